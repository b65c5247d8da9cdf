#!/usr/bin/env python3
"""A small writer of Flash movies (SWF): a background colour, solid rectangles, frames.

Enough for the demo tutorials and for the web player's tests, no more: each frame lists the
rectangles it shows, and the writer turns that into SetBackgroundColor, DefineShape, PlaceObject2,
RemoveObject2 and ShowFrame tags, with a DoAction "stop" on the last frame when asked.

    from swf_writer import Movie, Rect
    movie = Movie(1000, 600, fps=12, background=0x336699)
    movie.frame([Rect(100, 100, 300, 200, 0xFF0000)])
    movie.frame([Rect(100, 100, 300, 200, 0x00FF00)], stop=True)
    data = movie.build(compressed=True)   # CWS; False gives FWS

usage: swf_writer.py OUT.swf [--fws]   writes a two-frame sample movie
"""
import struct
import sys
import zlib

TWIPS = 20  # a pixel is 20 twips

TAG_END = 0
TAG_SHOW_FRAME = 1
TAG_DEFINE_SHAPE = 2
TAG_SET_BACKGROUND_COLOR = 9
TAG_DO_ACTION = 12
TAG_PLACE_OBJECT2 = 26
TAG_REMOVE_OBJECT2 = 28
ACTION_STOP = 0x07


class Rect:
    """A solid rectangle in pixels, colour as 0xRRGGBB."""

    def __init__(self, x, y, width, height, color):
        self.x, self.y, self.width, self.height, self.color = x, y, width, height, color

    def key(self):
        return (self.x, self.y, self.width, self.height, self.color)


class _Bits:
    """Writes bit fields most significant bit first, as SWF packs them."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def unsigned(self, value, bits):
        assert 0 <= value < (1 << bits) or bits == 0
        for i in range(bits - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                self.acc = self.count = 0

    def signed(self, value, bits):
        assert -(1 << (bits - 1)) <= value < (1 << (bits - 1))
        self.unsigned(value & ((1 << bits) - 1), bits)

    def align(self):
        if self.count:
            self.unsigned(0, 8 - self.count)
        return bytes(self.out)


def _signed_bits(*values):
    """The fewest bits that hold every value as a signed field (at least 1)."""
    return max([1] + [max(v, ~v).bit_length() + 1 for v in values])


def _rect(xmin, xmax, ymin, ymax):
    bits = _Bits()
    n = _signed_bits(xmin, xmax, ymin, ymax)
    bits.unsigned(n, 5)
    for v in (xmin, xmax, ymin, ymax):
        bits.signed(v, n)
    return bits.align()


def _tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def _define_shape(shape_id, rect):
    """A rectangle drawn from its top-left corner, filled with one solid colour, no outline."""
    x, y = rect.x * TWIPS, rect.y * TWIPS
    w, h = rect.width * TWIPS, rect.height * TWIPS
    body = struct.pack("<H", shape_id) + _rect(x, x + w, y, y + h)
    body += bytes([1, 0x00]) + rect.color.to_bytes(3, "big")  # one solid fill style
    body += bytes([0])  # no line styles
    bits = _Bits()
    bits.unsigned(1, 4)  # fill style index bits
    bits.unsigned(0, 4)  # line style index bits
    # Style change: move to the corner and pick the fill for the right-hand side of the edges
    # (fill style 1): going clockwise in SWF's y-down space, the inside lies on the right.
    bits.unsigned(0, 1)
    bits.unsigned(0b00101, 5)  # new styles, line style, fill style 1, fill style 0, move-to
    n = _signed_bits(x, y)
    bits.unsigned(n, 5)
    bits.signed(x, n)
    bits.signed(y, n)
    bits.unsigned(1, 1)  # fill style 1: the first in the array
    for dx, dy in ((w, 0), (0, h), (-w, 0), (0, -h)):
        n = max(_signed_bits(dx, dy), 2)
        bits.unsigned(1, 1)  # edge
        bits.unsigned(1, 1)  # straight
        bits.unsigned(n - 2, 4)
        bits.unsigned(0, 1)  # not a general line: vertical or horizontal
        bits.unsigned(1 if dx == 0 else 0, 1)
        bits.signed(dy if dx == 0 else dx, n)
    bits.unsigned(0, 6)  # end of shape
    return _tag(TAG_DEFINE_SHAPE, body + bits.align())


def _place(depth, shape_id, replace):
    flags = 0x02 | (0x01 if replace else 0)  # has character; move = replace what is there
    return _tag(TAG_PLACE_OBJECT2, struct.pack("<BHH", flags, depth, shape_id))


class Movie:
    def __init__(self, width, height, fps=12, background=0xFFFFFF, version=10):
        self.width, self.height, self.fps = width, height, fps
        self.background, self.version = background, version
        self.frames = []

    def frame(self, rects, stop=False):
        """Adds a frame showing exactly these rectangles, the first one at the bottom."""
        self.frames.append((list(rects), stop))
        return self

    def build(self, compressed=False):
        tags = [_tag(TAG_SET_BACKGROUND_COLOR, self.background.to_bytes(3, "big"))]
        shapes = {}  # rectangle -> its shape id, each defined once
        shown = {}  # depth -> shape id on the stage
        for rects, stop in self.frames:
            for depth in range(1, max(len(rects), len(shown)) + 1):
                if depth > len(rects):
                    tags.append(_tag(TAG_REMOVE_OBJECT2, struct.pack("<H", depth)))
                    del shown[depth]
                    continue
                rect = rects[depth - 1]
                if rect.key() not in shapes:
                    shapes[rect.key()] = len(shapes) + 1
                    tags.append(_define_shape(shapes[rect.key()], rect))
                shape_id = shapes[rect.key()]
                if shown.get(depth) != shape_id:
                    tags.append(_place(depth, shape_id, depth in shown))
                    shown[depth] = shape_id
            if stop:
                tags.append(_tag(TAG_DO_ACTION, bytes([ACTION_STOP, 0])))
            tags.append(_tag(TAG_SHOW_FRAME))
        tags.append(_tag(TAG_END))
        body = _rect(0, self.width * TWIPS, 0, self.height * TWIPS)
        body += struct.pack("<HH", round(self.fps * 256), len(self.frames)) + b"".join(tags)
        length = 8 + len(body)
        if compressed:
            return b"CWS" + struct.pack("<BI", self.version, length) + zlib.compress(body, 9)
        return b"FWS" + struct.pack("<BI", self.version, length) + body


def sample(background=0x336699, first=0xFF0000, second=0x00FF00):
    """Two frames at 12 fps: a rectangle in one colour, then the same rectangle in another."""
    movie = Movie(1000, 600, fps=12, background=background)
    movie.frame([Rect(100, 100, 300, 200, first)])
    movie.frame([Rect(100, 100, 300, 200, second)], stop=True)
    return movie


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--fws"]):
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(sample().build(compressed=sys.argv[2:] != ["--fws"]))
