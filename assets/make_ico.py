#!/usr/bin/env python3
"""Builds a Windows icon file from raw pixels (standard library only).

Usage: make_ico.py OUT.ico SIZE RGBA RGB256 RGB16 [SIZE RGBA RGB256 RGB16 ...]

For each square SIZE:
  RGBA    straight 8-bit RGBA pixels, top row first: the 32-bit image (with alpha);
  RGB256  8-bit RGB pixels with at most 256 distinct colours: the 256-colour image;
  RGB16   8-bit RGB pixels with at most 16 distinct colours: the 16-colour image.
The transparency mask of all three comes from the alpha of RGBA (alpha below 128 is
transparent). Every image is stored as a DIB (BITMAPINFOHEADER, palette for the 4- and
8-bit ones, colour bits, AND mask), which every version of Windows reads.
"""
import struct
import sys


def read_pixels(path, size, channels):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != size * size * channels:
        sys.exit(f"{path}: expected {size * size * channels} bytes, got {len(data)}")
    return [tuple(data[i:i + channels]) for i in range(0, len(data), channels)]


def row_stride(width, bits):
    return (width * bits + 31) // 32 * 4


def and_mask(size, opaque):
    stride = row_stride(size, 1)
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if not opaque[y * size + x]:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def info_header(size, bits, image_bytes):
    # biHeight counts the colour bits and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, image_bytes, 0, 0, 0, 0)


def dib_32(size, rgba, opaque):
    colour = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = rgba[y * size + x]
            colour += bytes((b, g, r, a))
    mask = and_mask(size, opaque)
    return info_header(size, 32, len(colour) + len(mask)) + bytes(colour) + mask


def dib_palette(size, bits, rgb, opaque, path):
    black = (0, 0, 0)
    pixels = [p if o else black for p, o in zip(rgb, opaque)]
    # Black first: it is also the colour under the transparent parts.
    colours = [black] + sorted(set(pixels) - {black})
    if len(colours) > 1 << bits:
        sys.exit(f"{path}: {len(colours)} colours do not fit in {bits} bits")
    index = {c: i for i, c in enumerate(colours)}
    palette = bytearray()
    for i in range(1 << bits):
        r, g, b = colours[i] if i < len(colours) else black
        palette += bytes((b, g, r, 0))
    stride = row_stride(size, bits)
    colour = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            i = index[pixels[y * size + x]]
            if bits == 8:
                row[x] = i
            else:
                row[x // 2] |= i << (4 if x % 2 == 0 else 0)
        colour += row
    mask = and_mask(size, opaque)
    return info_header(size, bits, len(colour) + len(mask)) + bytes(palette) + bytes(colour) + mask


def main(argv):
    if len(argv) < 6 or (len(argv) - 2) % 4:
        sys.exit(__doc__)
    out = argv[1]
    entries = []  # (size, bits, colour count, data)
    for i in range(2, len(argv), 4):
        size = int(argv[i])
        if not 1 <= size <= 256:
            sys.exit(f"bad size {size}")
        rgba = read_pixels(argv[i + 1], size, 4)
        opaque = [p[3] >= 128 for p in rgba]
        entries.append((size, 32, 0, dib_32(size, rgba, opaque)))
        entries.append((size, 8, 0, dib_palette(size, 8, read_pixels(argv[i + 2], size, 3), opaque, argv[i + 2])))
        entries.append((size, 4, 16, dib_palette(size, 4, read_pixels(argv[i + 3], size, 3), opaque, argv[i + 3])))
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory = bytearray()
    body = bytearray()
    for size, bits, count, data in entries:
        side = size if size < 256 else 0
        directory += struct.pack("<BBBBHHII", side, side, count, 0, 1, bits, len(data), offset + len(body))
        body += data
    with open(out, "wb") as f:
        f.write(header + bytes(directory) + bytes(body))


if __name__ == "__main__":
    main(sys.argv)
