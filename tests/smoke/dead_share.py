# A share whose server never answers, as a stale sshfs mount after a network change: a FUSE mount
# at the folder given, whose daemon (this process) takes the kernel's requests and answers none
# but the first handshake. A stat or statfs of the mount then waits in the kernel, past any
# signal, until this process ends; then it fails. Needs root and /dev/fuse; prints "mounted"
# once the mount is there, and goes on until it is killed.
import ctypes
import os
import struct
import sys

MS_NOSUID, MS_NODEV = 2, 4
FUSE_INIT = 26

point = sys.argv[1]
device = os.open("/dev/fuse", os.O_RDWR)
libc = ctypes.CDLL(None, use_errno=True)
options = f"fd={device},rootmode=40000,user_id=0,group_id=0,allow_other".encode()
if libc.mount(b"me@nas:/photos", point.encode(), b"fuse.sshfs", MS_NOSUID | MS_NODEV, options):
    print("mount failed:", os.strerror(ctypes.get_errno()), file=sys.stderr)
    sys.exit(1)
print("mounted", flush=True)
while True:
    request = os.read(device, 1 << 20)
    # fuse_in_header: length, opcode, unique, node, uid, gid, pid, padding.
    _, opcode, unique = struct.unpack_from("<IIQ", request)
    if opcode == FUSE_INIT:
        # fuse_init_out of protocol 7.31: major, minor, max_readahead, flags, max_background,
        # congestion_threshold, max_write, time_gran, max_pages, map_alignment, flags2, unused.
        readahead = struct.unpack_from("<I", request, 48)[0]
        body = struct.pack("<IIIIHHIIHHI", 7, 31, readahead, 0, 16, 12, 4096, 1, 0, 0, 0)
        body += bytes(28)
        os.write(device, struct.pack("<IiQ", 16 + len(body), 0, unique) + body)
        print("answered the handshake", flush=True)
    # Every other request is taken and left unanswered: its caller cannot be interrupted.
