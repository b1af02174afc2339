#!/usr/bin/python3
"""A medium that stops answering, for the tests: SOURCE shown read-only at MOUNTPOINT.

Reads of a file whose name starts with "stall" never answer. Once the file STALL_FLAG exists,
no request answers at all, as a network share gone with its server; removing it lets the
requests waiting so far answer. The daemon ends at its unmount.

    stalling_fs.py SOURCE MOUNTPOINT STALL_FLAG
"""

import errno
import os
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations


class Stalling(Operations):
    def __init__(self, source, flag):
        self.source = source
        self.flag = flag
        self.never = threading.Event()

    def _hold(self):
        # Polled rather than waited on, so that the flag's removal lets every request go.
        while os.path.exists(self.flag):
            time.sleep(0.05)

    def _path(self, path):
        self._hold()
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        return {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_size", "st_uid", "st_gid",
            "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        self._hold()
        if os.path.basename(path).startswith("stall"):
            self.never.wait()
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {key: getattr(st, key) for key in (
            "f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail",
            "f_files", "f_ffree", "f_favail", "f_namemax")}


if __name__ == "__main__":
    source, mountpoint, flag = sys.argv[1:4]
    # Nothing cached in the kernel: every stat asks the daemon, as a share revalidates.
    FUSE(Stalling(source, flag), mountpoint, foreground=True, ro=True, nothreads=False,
         attr_timeout=0, entry_timeout=0, negative_timeout=0)
