#!/usr/bin/env python3
"""Sets the summary information of an .msi that wixl wrote: the package code
(the revision number) to the one given, and the created and last-saved dates to
SOURCE_DATE_EPOCH. wixl draws the first at random and takes the others from the
clock, so two builds of the same sources would otherwise differ in them.

Usage: fix-msi-summary.py MSI SUMMARY_STREAM PACKAGE_CODE
SUMMARY_STREAM is the SummaryInformation stream as `msidump -s` writes it out.
The values keep their size, so they are overwritten where they lie in the file;
each old value must be found there as often as it is in the stream."""

import os
import struct
import sys


def properties(stream):
    """{property id: (offset of the value in the stream, type)} of the first section."""
    section = struct.unpack_from("<I", stream, 28 + 16)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    found = {}
    for i in range(count):
        pid, offset = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        found[pid] = (section + offset + 4, struct.unpack_from("<I", stream, section + offset)[0])
    return found


def main():
    msi_path, stream_path, package_code = sys.argv[1:4]
    stream = open(stream_path, "rb").read()
    msi = bytearray(open(msi_path, "rb").read())
    props = properties(stream)
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    filetime = struct.pack("<Q", (epoch + 11644473600) * 10_000_000)
    changes = []
    offset, kind = props[9]  # PID_REVNUMBER, a string: "{GUID}"
    assert kind == 30, kind
    length = struct.unpack_from("<I", stream, offset)[0]
    old = stream[offset + 4:offset + 4 + length]
    new = ("{" + package_code.upper() + "}").encode("ascii") + b"\0"
    assert len(new) == len(old), (old, new)
    changes.append((old, new))
    for pid in (12, 13):  # PID_CREATE_DTM, PID_LASTSAVE_DTM
        offset, kind = props[pid]
        assert kind == 64, kind
        changes.append((stream[offset:offset + 8], filetime))
    # The two dates are often the same value: it is then in the file twice.
    for old, new in dict(changes).items():
        expected = sum(1 for o, _ in changes if o == old)
        if msi.count(old) != expected:
            sys.exit(f"fix-msi-summary: {old!r} is in {msi_path} {msi.count(old)} times, not {expected}")
        msi = msi.replace(old, new)
    open(msi_path, "wb").write(msi)


if __name__ == "__main__":
    main()
