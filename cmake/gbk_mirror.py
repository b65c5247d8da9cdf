#!/usr/bin/env python3
"""Mirror the given files of a source tree, re-encoding C/C++ sources from UTF-8 to code page 936.

usage: gbk_mirror.py SRC DST FILE...   (FILE relative to SRC). Unchanged outputs are left alone
so the build does not recompile them.
"""
import os
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")


def main():
    src, dst, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    for rel in files:
        with open(os.path.join(src, rel), "rb") as f:
            data = f.read()
        if rel.endswith(SOURCE_SUFFIXES):
            data = data.decode("utf-8").encode("gb18030")
        out = os.path.join(dst, rel)
        try:
            with open(out, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
