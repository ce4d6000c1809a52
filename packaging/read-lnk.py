#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) points at, one field a line:
target=, arguments=, workdir=. For the installer test, which checks the Start
menu and Send to shortcuts from Linux without a Windows helper program.
Reads the shell link format's LinkInfo (the local path) and its string data."""

import struct
import sys


def read_lnk(data):
    assert struct.unpack_from("<I", data, 0)[0] == 0x4C, "not a shell link"
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    fields = {"target": "", "arguments": "", "workdir": ""}
    if flags & 0x02:  # HasLinkInfo
        size, header, info_flags, _, local_base = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 1:
            if header >= 0x24:  # the Unicode path
                at = pos + struct.unpack_from("<I", data, pos + 0x1C)[0]
                end = at
                while data[end:end + 2] != b"\0\0":
                    end += 2
                fields["target"] = data[at:end].decode("utf-16-le")
            else:
                end = data.index(b"\0", pos + local_base)
                fields["target"] = data[pos + local_base:end].decode("mbcs" if sys.platform == "win32" else "gbk")
        pos += size
    unicode = bool(flags & 0x80)
    # NAME, RELATIVE_PATH, WORKING_DIR, ARGUMENTS, ICON_LOCATION, in this order.
    for bit, name in ((0x04, None), (0x08, None), (0x10, "workdir"), (0x20, "arguments"), (0x40, None)):
        if not flags & bit:
            continue
        count = struct.unpack_from("<H", data, pos)[0]
        pos += 2
        width = 2 if unicode else 1
        text = data[pos:pos + count * width].decode("utf-16-le" if unicode else "gbk")
        pos += count * width
        if name:
            fields[name] = text
    return fields


if __name__ == "__main__":
    for key, value in read_lnk(open(sys.argv[1], "rb").read()).items():
        print(f"{key}={value}")
