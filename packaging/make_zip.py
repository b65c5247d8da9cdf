#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on the names and contents of the files in it.

usage: make_zip.py ARCHIVE ROOT EPOCH NAME...

Each NAME is a path relative to ROOT, stored under that name in the order given. Every entry
carries the time EPOCH (seconds since 1970), the Windows "archive" attribute and no extra fields:
nothing of the machine, the user, the time zone or the moment of packing. A zip entry's time is a
local time without a zone; it is written in China Standard Time (UTC+8, no daylight saving), the
zone of the program's users, whose unpacking tools show it as it stands.
"""
import os
import sys
import time
import zipfile

ZIP_EPOCH = 315532800  # 1980-01-01, the earliest time a zip entry can hold
CHINA_STANDARD_TIME = 8 * 3600  # seconds ahead of UTC
FILE_ATTRIBUTE_ARCHIVE = 0x20
MSDOS = 0  # "made by" system whose attributes external_attr holds


def main(argv):
    if len(argv) < 4 or not argv[2].isdigit():
        sys.exit(__doc__)
    archive, root, epoch, names = argv[0], argv[1], int(argv[2]), argv[3:]
    stamp = time.gmtime(max(epoch + CHINA_STANDARD_TIME, ZIP_EPOCH))[:6]
    with zipfile.ZipFile(archive, "w") as out:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = MSDOS
            info.external_attr = FILE_ATTRIBUTE_ARCHIVE
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(root, name), "rb") as f:
                out.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main(sys.argv[1:])
