"""Tutorial-like movies made by Debian's ffmpeg: video in SWF (Screen Video or Sorenson H.263),
with or without an MP3 sound stream. The picture is a box in FIRST for the first second and in
SECOND after it, on dark grey, or on noise for a large movie.
"""
import shutil
import subprocess

FIRST, SECOND = 0xE03020, 0x20C040
WIDTH, HEIGHT, FPS = 320, 192, 12  # 1000 x 600 in shape, so the box fills the same part of the stage
CODECS = {"screen": ["-c:v", "flashsv", "-g", "12"], "h263": ["-c:v", "flv1", "-q:v", "2", "-g", "12"]}
# The box, in movie pixels, and a point inside it on the 1000 x 600 stage.
BOX = (80, 48, 160, 96)
BOX_POINT = (500, 300)


def ffmpeg_path():
    return shutil.which("ffmpeg")


def make(path, codec, sound, seconds=6, noise=False):
    """Writes the movie to path. codec: "screen" or "h263"; sound: an MP3 stream of a tone."""
    x, y, w, h = BOX
    if noise:
        ground = "nullsrc=s=%dx%d:r=%d:d=%d,geq=lum='random(1)*255':cb=128:cr=128" % (WIDTH, HEIGHT, FPS, seconds)
    else:
        ground = "color=c=0x424242:s=%dx%d:r=%d:d=%d" % (WIDTH, HEIGHT, FPS, seconds)
    video = (ground + ",format=yuv420p,"
             "drawbox=x=%d:y=%d:w=%d:h=%d:t=fill:c=0x%06X:enable='lt(t,1)',"
             "drawbox=x=%d:y=%d:w=%d:h=%d:t=fill:c=0x%06X:enable='gte(t,1)'"
             % (x, y, w, h, FIRST, x, y, w, h, SECOND))
    args = [ffmpeg_path(), "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", video]
    if sound:
        args += ["-f", "lavfi", "-i", "sine=f=440:r=22050:d=%d" % seconds, "-c:a", "libmp3lame", "-b:a", "64k"]
    if codec == "screen":
        args += ["-pix_fmt", "bgr24"]
    args += CODECS[codec] + ["-f", "swf", path]
    subprocess.run(args, check=True, timeout=300)
    return path


def near(colour, expected, tolerance=48):
    """Whether a shown colour is the expected one as far as a lossy codec keeps it."""
    return all(abs(((colour >> s) & 255) - ((expected >> s) & 255)) <= tolerance for s in (16, 8, 0))
