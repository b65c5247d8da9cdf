#!/usr/bin/env python3
"""Writes a demo movie for every /movies/NAME.swf address in a catalog document.

usage: make_movies.py CATALOG OUT_DIR

Each movie is 1000 x 600 at 12 fps: a coloured panel showing NAME's digits (other characters are
left out) and a bar along the bottom that fills in two seconds, then starts again. The demo
server serves OUT_DIR at /movies/.
"""
import colorsys
import os
import re
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swf_writer import Movie, Rect  # noqa: E402

MOVIE_ADDRESS = re.compile(rb"/movies/([A-Za-z0-9_-][A-Za-z0-9._-]*\.swf)")
WIDTH, HEIGHT, FPS, FRAMES = 1000, 600, 12, 24
WHITE = 0xFFFFFF
# Seven segments: top, upper right, lower right, bottom, lower left, upper left, middle.
DIGITS = {"0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg", "5": "acdfg",
          "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg"}
DIGIT_W, DIGIT_H, STROKE, GAP = 110, 200, 24, 50


def movie_names(catalog):
    return sorted(set(m.decode("ascii") for m in MOVIE_ADDRESS.findall(catalog)))


def segments(digit, x, y):
    half = (DIGIT_H - STROKE) // 2
    places = {
        "a": (x, y, DIGIT_W, STROKE),
        "b": (x + DIGIT_W - STROKE, y, STROKE, half + STROKE),
        "c": (x + DIGIT_W - STROKE, y + half, STROKE, half + STROKE),
        "d": (x, y + 2 * half, DIGIT_W, STROKE),
        "e": (x, y + half, STROKE, half + STROKE),
        "f": (x, y, STROKE, half + STROKE),
        "g": (x, y + half, DIGIT_W, STROKE),
    }
    return [Rect(*places[s], WHITE) for s in DIGITS[digit]]


def demo_movie(name):
    stem = name[:-len(".swf")]
    digits = [c for c in stem if c in DIGITS]
    hue = (zlib.crc32(stem.encode()) % 360) / 360.0
    panel = int.from_bytes(bytes(round(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.55, 0.6)), "big")
    movie = Movie(WIDTH, HEIGHT, fps=FPS, background=panel)
    label = [Rect(0, 0, WIDTH, HEIGHT, panel)]
    left = (WIDTH - len(digits) * DIGIT_W - max(len(digits) - 1, 0) * GAP) // 2
    for i, d in enumerate(digits):
        label += segments(d, left + i * (DIGIT_W + GAP), (HEIGHT - DIGIT_H) // 2 - 30)
    for frame in range(FRAMES):
        bar = Rect(0, HEIGHT - 20, WIDTH * (frame + 1) // FRAMES, 20, WHITE)
        movie.frame(label + [bar])
    return movie


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    with open(argv[0], "rb") as f:
        names = movie_names(f.read())
    os.makedirs(argv[1], exist_ok=True)
    for old in os.listdir(argv[1]):
        if old.endswith(".swf") and old not in names:
            os.remove(os.path.join(argv[1], old))
    for name in names:
        data = demo_movie(name).build(compressed=True)
        path = os.path.join(argv[1], name)
        # Written only when changed, so that a rebuild leaves the files alone.
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
