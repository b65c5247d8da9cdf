#!/usr/bin/env python3
"""Stores pictures the way the program shows them, so it needs no image decoder at run time.

Usage: pack_pictures.py OUT_DIR PICTURE.png...

Each PNG (8-bit RGB or RGBA, not interlaced: what make_assets.sh writes) becomes OUT_DIR/NAME.px:
  "JVPX", width and height as 16-bit little-endian numbers, then the pixels, top row first, as
  32-bit B, G, R, A with the colours premultiplied by alpha (what AlphaBlend takes), in runs:
  a byte n below 128 is followed by n + 1 pixels as they are; a byte n from 128 on by one pixel
  that stands for n - 126 equal pixels.
Standard library only. A file is written only when its bytes change, so builds stay quiet.
"""
import os
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        sys.exit(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(row)
        previous = row
    pixels = []
    for row in rows:
        for x in range(width):
            r, g, b = row[x * channels:x * channels + 3]
            a = row[x * channels + 3] if channels == 4 else 255
            premultiply = lambda c: (c * a + 127) // 255
            pixels.append(bytes((premultiply(b), premultiply(g), premultiply(r), a)))
    return width, height, pixels


def pack(width, height, pixels):
    out = bytearray(b"JVPX" + struct.pack("<HH", width, height))
    i, n = 0, len(pixels)
    while i < n:
        run = 1
        while i + run < n and run < 129 and pixels[i + run] == pixels[i]:
            run += 1
        if run >= 2:
            out += bytes((run + 126,)) + pixels[i]
            i += run
            continue
        start = i
        while i < n and i - start < 128 and not (i + 1 < n and pixels[i + 1] == pixels[i]):
            i += 1
        if i == start:  # the next pixel starts a run
            i += 1
        out += bytes((i - start - 1,)) + b"".join(pixels[start:i])
    return bytes(out)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for path in sys.argv[2:]:
        packed = pack(*read_png(path))
        target = os.path.join(out_dir, os.path.splitext(os.path.basename(path))[0] + ".px")
        try:
            with open(target, "rb") as f:
                if f.read() == packed:
                    continue
        except OSError:
            pass
        with open(target, "wb") as f:
            f.write(packed)


if __name__ == "__main__":
    main()
