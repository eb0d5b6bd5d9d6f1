#!/usr/bin/env python3
"""Prints the command-line arguments that a Windows shortcut (.lnk, the
Shell Link format) passes to its target, and nothing when it passes none;
exit 1, saying why, for a file that is no shortcut.

  scripts/lnk-arguments.py FILE.lnk

The standard library only. The format: a 76-byte header whose link flags
say which parts follow: the target's ID list (a 2-byte size, then the
list), the link info (its 4-byte size counts itself), then the strings in
their order, name, relative path, working folder, arguments, icon, each a
2-byte count of characters, UTF-16 when the header says so.
"""
import struct
import sys

HEADER_SIZE = 0x4C
HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
STRINGS = [(0x04, "name"), (0x08, "relative path"), (0x10, "working folder"),
           (0x20, "arguments"), (0x40, "icon")]
IS_UNICODE = 0x80


def arguments(data):
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE:
        raise ValueError("no shell link header")
    flags = struct.unpack_from("<I", data, 20)[0]
    at = HEADER_SIZE
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & HAS_LINK_INFO:
        at += struct.unpack_from("<I", data, at)[0]
    width = 2 if flags & IS_UNICODE else 1
    for flag, name in STRINGS:
        if not flags & flag:
            continue
        count = struct.unpack_from("<H", data, at)[0]
        raw = data[at + 2:at + 2 + count * width]
        if len(raw) != count * width:
            raise ValueError("the %s runs past the file's end" % name)
        at += 2 + count * width
        if name == "arguments":
            # Some writers count the terminating null in.
            return raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
    return ""


def main():
    if len(sys.argv) != 2:
        print("usage: lnk-arguments.py FILE.lnk", file=sys.stderr)
        return 2
    try:
        with open(sys.argv[1], "rb") as f:
            print(arguments(f.read()))
    except (OSError, ValueError, struct.error) as e:
        print("lnk-arguments: %s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
