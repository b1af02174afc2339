# A mouse for a headless Wayland compositor, which has none: a virtual pointer of the
# wlr-virtual-pointer protocol, spoken on the compositor's socket without a library. It reads
# commands from standard input, one a line, and prints "done" once the compositor has taken each:
#   move X Y     the pointer to that point of the 1280 x 1024 output
#   wheel N      N notches of the wheel, down for N > 0, up for N < 0
#   click        a press and release of the left button
import os
import socket
import struct
import sys
import time

WIDTH, HEIGHT = 1280, 1024
BTN_LEFT = 0x110


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + bytes(-len(data) % 4)


def fixed(value):
    return struct.pack("<i", int(value * 256))


class Connection:
    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.buffer = b""
        self.next_id = 2

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, target, opcode, payload=b""):
        self.socket.sendall(struct.pack("<II", target, (8 + len(payload)) << 16 | opcode) + payload)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                target, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                payload, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield target, word & 0xFFFF, payload
            chunk = self.socket.recv(65536)
            if not chunk:
                raise SystemExit("the compositor closed the connection")
            self.buffer += chunk

    # wl_display.sync, then every event up to its callback's done.
    def round_trip(self, seen=lambda target, opcode, payload: None):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        for target, opcode, payload in self.events():
            if target == callback:
                return
            seen(target, opcode, payload)


def stamp():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


def main():
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
    wayland = Connection(path)
    registry = wayland.new_id()
    wayland.send(1, 1, struct.pack("<I", registry))
    globals_ = {}

    def global_(target, opcode, payload):
        if target == registry and opcode == 0:
            name, length = struct.unpack_from("<II", payload)
            interface = payload[8 : 8 + length - 1].decode()
            globals_[interface] = name

    wayland.round_trip(global_)
    interface = "zwlr_virtual_pointer_manager_v1"
    if interface not in globals_:
        raise SystemExit("the compositor has no virtual pointers")
    manager = wayland.new_id()
    wayland.send(registry, 0, struct.pack("<I", globals_[interface]) + string(interface)
                 + struct.pack("<II", 1, manager))
    pointer = wayland.new_id()
    wayland.send(manager, 0, struct.pack("<II", 0, pointer))  # on the default seat
    wayland.round_trip()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words[:1] == ["move"]:
            x, y = int(words[1]), int(words[2])
            wayland.send(pointer, 1, struct.pack("<IIIII", stamp(), x, y, WIDTH, HEIGHT))
            wayland.send(pointer, 4)
        elif words[:1] == ["wheel"]:
            notches = int(words[1])
            step = 1 if notches > 0 else -1
            for _ in range(abs(notches)):
                wayland.send(pointer, 5, struct.pack("<I", 0))  # axis_source: wheel
                wayland.send(pointer, 7, struct.pack("<II", stamp(), 0) + fixed(15 * step)
                             + struct.pack("<i", step))
                wayland.send(pointer, 4)
        elif words[:1] == ["click"]:
            for state in (1, 0):
                wayland.send(pointer, 2, struct.pack("<III", stamp(), BTN_LEFT, state))
                wayland.send(pointer, 4)
        wayland.round_trip()
        print("done", flush=True)


main()
