#!/usr/bin/env python3
"""The web player in headless Chromium, served by the demo server on an ephemeral loopback port,
and by Debian's nginx and Apache with the package's settings.

The run shares one browser (one for each set of flags) among its cases; each case has a tab in a
browser context of its own, as a fresh browser would. Each case has a deadline and is tried once
more, in a new browser, when the browser hangs or times out.
usage: player_test.py [unittest arguments, e.g. PlayTest]
"""
import gzip
import http.client
import http.server
import os
import sys
import tempfile
import threading
import time
import unittest
import re
import shutil
import socket
import ssl
import struct
import subprocess
import urllib.parse
import zipfile
import zlib
from xml.etree import ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path[:0] = [HERE, os.path.join(ROOT, "demo"),
                os.path.join(ROOT, "packaging")]
import demo_server  # noqa: E402
import make_movies  # noqa: E402
import make_web_player  # noqa: E402
import ffmpeg_movies  # noqa: E402
from browser import Browser, BrowserTimeout, chromium_path, run_with_retry  # noqa: E402
from swf_writer import Movie, Rect  # noqa: E402

GREY = 0x424242
# What the page itself fetches, whatever the address: its style, its script and the script's modules.
PAGE_OWN_FILES = sorted("/player/" + n for n in make_web_player.PAGE_FILES if n != "index.html")
_browsers = {}  # browser flags -> the run's browser with them


def new_page(args=(), **page):
    """A new tab, in a browser context of its own, in the run's browser with these flags (started
    when first asked for, and again after one hung); use it in a with."""
    browser = _browsers.get(tuple(args))
    if browser is None or not browser.alive():
        browser = _browsers[tuple(args)] = Browser(args=args)
    return browser.page(**page)


def tearDownModule():
    for browser in _browsers.values():
        browser.close()
    _browsers.clear()
FIRST, SECOND, SHAPE_BG = 0xE03020, 0x20C040, 0x3366AA


def test_movie():
    """A rectangle in one colour for a second at 12 fps, then in another, where it stops."""
    movie = Movie(1000, 600, fps=12, background=SHAPE_BG)
    for _ in range(12):
        movie.frame([Rect(100, 100, 300, 200, FIRST)])
    movie.frame([Rect(100, 100, 300, 200, SECOND)], stop=True)
    return movie


def with_event_sound(swf):
    """An uncompressed movie with a short silent sound it starts on its first frame: a sound that
    the frames do not wait for."""
    rect = (5 + 4 * (swf[8] >> 3) + 7) // 8
    at = 8 + rect + 4
    while struct.unpack_from("<H", swf, at)[0] >> 6 in (69, 9):  # after FileAttributes and the background
        at += 2 + (struct.unpack_from("<H", swf, at)[0] & 0x3F)
    samples = 1100  # 0.1 s of 16-bit mono at 11 kHz, uncompressed
    define = struct.pack("<HBI", 900, (3 << 4) | (1 << 2) | (1 << 1), samples) + bytes(2 * samples)
    tags = (struct.pack("<HI", (14 << 6) | 0x3F, len(define)) + define +
            struct.pack("<H", (15 << 6) | 3) + struct.pack("<HB", 900, 0))
    out = bytearray(swf[:at] + tags + swf[at:])
    out[4:8] = struct.pack("<I", len(out))
    return bytes(out)


def swf_tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def zlib_bomb(swf, size):
    """The movie compressed, with size bytes of zeros after it inside the zlib stream, and a
    header that declares 17 bytes."""
    z = zlib.compressobj(9)
    parts = [z.compress(swf[8:])]
    zeros = bytes(1 << 20)
    parts += [z.compress(zeros) for _ in range(size >> 20)]
    return b"CWS" + swf[3:4] + struct.pack("<I", 17) + b"".join(parts) + z.flush()


def nested_sprites(swf, depth):
    """An uncompressed movie with sprites nested depth deep before its first shape."""
    inner = b""
    for level in range(depth):
        inner = swf_tag(39, struct.pack("<HH", 1000 + level, 1) + inner + swf_tag(1) + swf_tag(0))
    rect = (5 + 4 * (swf[8] >> 3) + 7) // 8
    at = 8 + rect + 4
    while struct.unpack_from("<H", swf, at)[0] >> 6 in (69, 9):  # after FileAttributes and the background
        at += 2 + (struct.unpack_from("<H", swf, at)[0] & 0x3F)
    out = bytearray(swf[:at] + inner + swf[at:])
    out[4:8] = struct.pack("<I", len(out))
    return bytes(out)


class Server:
    """A demo server in this process: its own movies folder and page, every request recorded.
    hang(path) may answer "silent" (the request is read and never answered) or "partial" (an
    answer's head and its first bytes, then nothing) for the paths where the server stalls."""

    def __init__(self, hosts=None, cors=True, tls=None, hang=None):
        self.movies = tempfile.mkdtemp(prefix="jv-movies-")
        for name, compressed in (("plain.swf", False), ("packed.swf", True)):
            with open(os.path.join(self.movies, name), "wb") as f:
                f.write(test_movie().build(compressed=compressed))
        player = os.path.join(ROOT, "web", "player")
        if hosts is not None:  # the page as the release writes it, with another list
            player = tempfile.mkdtemp(prefix="jv-page-")
            os.rmdir(player)
            make_web_player.stage_player(player, os.path.join(ROOT, "web", "player"),
                                         demo_server.DEFAULT_RUFFLE, hosts, compress=False)
            player_ruffle = os.path.join(player, "ruffle")
        else:
            player_ruffle = demo_server.DEFAULT_RUFFLE
        self.ruffle = player_ruffle
        self.requests = []
        routes = demo_server.Routes(os.path.join(ROOT, "demo"), movies=self.movies,
                                    ruffle=player_ruffle, player=player, cors=cors)
        self.released = threading.Event()
        released, requests = self.released, self.requests

        class Handler(demo_server.make_handler(routes, self.requests)):
            def do_GET(self):
                how = hang and hang(self.path.split("?", 1)[0])
                if not how:
                    return super().do_GET()
                requests.append(self.path)
                if how == "partial":
                    self.send_response(200)
                    self.send_header("Content-Length", "100000000")
                    self.end_headers()
                    self.wfile.write(bytes(1000))
                    self.wfile.flush()
                released.wait()
                self.close_connection = True
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.origin = "http://127.0.0.1:%d" % self.port
        if tls:  # (certificate, key): the same over https
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)
            self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
            self.origin = "https://127.0.0.1:%d" % self.port
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def page(self, movie=None):
        url = self.origin + "/player/"
        if movie is not None:
            url += "?movie=" + urllib.parse.quote(movie, safe="")
        return url

    def stop(self):
        self.released.set()
        self.server.shutdown()
        self.server.server_close()


def wait_for_message(browser):
    return browser.wait_for(
        lambda: browser.evaluate("document.readyState === 'complete' && !message.hidden && message.textContent"),
        "the page's message")


def wait_for_colour(browser, x, y, colour, timeout=60.0):
    """Waits for the player's page to show colour at x, y: no screenshot is taken while the page
    still shows its progress, which gives way to the movie's first frame."""
    return browser.wait_for(lambda: browser.evaluate("progress.hidden") and browser.pixel(x, y) == colour,
                            "0x%06X at %d,%d" % (colour, x, y), timeout)


needs_browser = unittest.skipUnless(
    chromium_path() and os.path.isfile(os.path.join(demo_server.DEFAULT_RUFFLE, "ruffle.js")),
    "chromium or Ruffle is not installed (scripts/setup.sh installs both)")


class BrowserCase(unittest.TestCase):
    """One demo server for the class's tests; every browser run is tried once more on a hang."""

    @classmethod
    def setUpClass(cls):
        cls.site = Server()

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def expect_plays(self, server, movie_url, size=(1000, 600), scale=1.0, top=0):
        """The movie's first frame, then its second, at the stage's place and scale."""
        def inside(x, y):
            return round(x * scale), round(top + y * scale)

        def run():
            with new_page(width=size[0], height=size[1]) as browser:
                browser.open(server.page(movie_url))
                wait_for_colour(browser, *inside(250, 200), FIRST)
                first_frame = time.monotonic() - browser.opened
                # The page's grey, not the movie's own background colour, around the shape.
                for x, y in ((50, 50), (950, 550), (450, 350)):
                    self.assertEqual(browser.pixel(*inside(x, y)), GREY, (x, y))
                wait_for_colour(browser, *inside(250, 200), SECOND)
                name = urllib.parse.urlsplit(movie_url).path.rsplit("/", 1)[-1]
                self.assertEqual(browser.evaluate("document.title"), "正在播放：" + name)
                return first_frame, browser.requests
        return run_with_retry(run)


@needs_browser
class PlayTest(BrowserCase):
    def test_plays_an_uncompressed_movie_and_reports_load_figures(self):
        first_frame, requests = self.expect_plays(self.site, self.site.origin + "/movies/plain.swf")
        fetched = sum(r["bytes"] for r in requests.values())
        print("load figures: %d requests, %d bytes fetched, first frame %.2f s after the page was asked for"
              % (len(requests), fetched, first_frame))
        for r in sorted(requests.values(), key=lambda r: r["start"]):
            print("  %9d  %s" % (r["bytes"], r["url"].replace(self.site.origin, "")))
        wasm = [r for r in requests.values() if r["url"].endswith(".wasm")]
        self.assertEqual(len(wasm), 1, "a browser fetches one of Ruffle's two WebAssembly files")

    def test_plays_a_compressed_movie(self):
        self.expect_plays(self.site, self.site.origin + "/movies/packed.swf")

    def test_a_smaller_window_shows_the_whole_stage_scaled(self):
        # 600 wide: the stage is 600 x 360, centred in the 600 x 600 window.
        self.expect_plays(self.site, self.site.origin + "/movies/plain.swf", size=(600, 600), scale=0.6, top=120)


@needs_browser
class RefusalTest(BrowserCase):
    def test_refused_addresses_make_no_request(self):
        site, port = self.site, self.site.port
        cases = [
            (None, "缺少 movie 参数"),
            ("", "缺少 movie 参数"),
            ("javascript:alert(1)", "这个地址以“javascript:”开头"),
            ("file:///C:/movies/plain.swf", "这个地址以“file:”开头"),
            ("data:application/x-shockwave-flash;base64,RldT", "这个地址以“data:”开头"),
            ("movies/plain.swf", "不是完整的网址"),
            ("http://localhost:%d/movies/plain.swf" % port, "这个地址的主机是 localhost，端口 %d" % port),
            ("http://user:pw@127.0.0.1:%d/movies/plain.swf" % port, "用户名或密码"),
        ]

        def run():
            with new_page() as browser:
                for movie, expected in cases:
                    del site.requests[:]
                    browser.open(site.page(movie))
                    text = wait_for_message(browser)
                    self.assertIn(expected, text, movie)
                    if movie:
                        self.assertIn(movie, text)
                    self.assertEqual(browser.evaluate("document.title"), "Jorvane 教程播放器")
                    fetched = sorted(p for p in site.requests if not p.startswith("/player/?") and p != "/player/")
                    self.assertEqual(fetched, PAGE_OWN_FILES, movie)
        run_with_retry(run)

    def test_a_host_with_a_port_allows_that_port_only(self):
        other = Server(hosts=["127.0.0.1:%d" % self.site.port])
        try:
            self.expect_plays(other, self.site.origin + "/movies/plain.swf")

            def run():
                with new_page() as browser:
                    del other.requests[:]
                    browser.open(other.page(other.origin + "/movies/plain.swf"))
                    self.assertIn("本页只播放这些主机上的教程：127.0.0.1:%d" % self.site.port, wait_for_message(browser))
                    self.assertFalse([p for p in other.requests if p.startswith("/movies/")])
            run_with_retry(run)
        finally:
            other.stop()


@needs_browser
class LoadErrorTest(BrowserCase):
    def expect_load_message(self, movie_url, expected):
        def run():
            with new_page() as browser:
                browser.open(self.site.page(movie_url))
                self.assertIn(expected, wait_for_message(browser))
                self.assertIn(movie_url, browser.evaluate("message.textContent"))
        run_with_retry(run)

    def test_a_missing_movie_says_404(self):
        self.expect_load_message(self.site.origin + "/movies/none.swf", "服务器上没有这个文件（HTTP 404）")

    def test_a_movie_host_that_cannot_be_reached_says_so(self):
        probe = demo_server.make_server(demo_server.Routes(ROOT), 0)
        port = probe.server_address[1]
        probe.server_close()  # a port where nothing listens any more
        self.expect_load_message("http://127.0.0.1:%d/movies/plain.swf" % port, "连接不上影片所在的服务器")

    def test_another_origin_plays_only_with_the_cross_origin_header(self):
        without, with_header = Server(cors=False), Server(cors=True)
        try:
            self.expect_load_message(without.origin + "/movies/plain.swf", "缺少 Access-Control-Allow-Origin 头")
            self.expect_plays(self.site, with_header.origin + "/movies/plain.swf")
        finally:
            without.stop()
            with_header.stop()



needs_ffmpeg = unittest.skipUnless(ffmpeg_movies.ffmpeg_path(), "ffmpeg is not installed (scripts/setup.sh installs it)")
ALLOW_SOUND = ["--autoplay-policy=no-user-gesture-required"]
BOX_X, BOX_Y = 300, 200  # inside the box of the ffmpeg movies, clear of the sound button


def near_colour(browser, colour):
    return ffmpeg_movies.near(browser.pixel(BOX_X, BOX_Y), colour)


def sound_button(browser):
    """The sound button's label and centre while it shows, else None."""
    return browser.evaluate("(function(){var b=document.getElementById('sound'); if (b.hidden) return null;"
                            "var r=b.getBoundingClientRect(); return [b.getAttribute('aria-label'),"
                            "r.x+r.width/2, r.y+r.height/2, document.activeElement===b]})()")


def drawn_for(browser, seconds, fps=12):
    """Returns once the page has drawn frames for that long, and at least as many as a movie of
    fps frames a second shows in it."""
    browser.evaluate("new Promise(function (done) { var first = null, count = 0;"
                     "requestAnimationFrame(function tick(t) { if (first === null) first = t; count += 1;"
                     "if (t - first >= %d && count >= %d) done(); else requestAnimationFrame(tick); }); })"
                     % (seconds * 1000, seconds * fps), wait=True)


# Counts what the page's DecompressionStreams give, and how each stream ends.
INFLATE_WATCH = """(function () {
  var Native = window.DecompressionStream;
  window.inflated = { bytes: 0, over: null };
  window.DecompressionStream = function (format) {
    var inner = new Native(format), reader = inner.readable.getReader();
    return { writable: inner.writable, readable: new ReadableStream({
      pull: function (c) {
        return reader.read().then(function (p) {
          if (p.done) { inflated.over = "end"; c.close(); }
          else { inflated.bytes += p.value.byteLength; c.enqueue(p.value); }
        }, function (e) { inflated.over = "error"; c.error(e); });
      },
      cancel: function (why) { inflated.over = "cancelled"; return reader.cancel(why); }
    }, { highWaterMark: 0 }) };
  };
})();"""


def page_exceptions(browser):
    """The exceptions the page's own scripts threw and left unhandled."""
    return [e["params"]["exceptionDetails"] for e in browser.events if e.get("method") == "Runtime.exceptionThrown"
            and urllib.parse.urlsplit(e["params"]["exceptionDetails"].get("url", "")).path in PAGE_OWN_FILES]


def audio_states(browser):
    return [e["params"]["context"]["contextState"] for e in browser.events
            if e.get("method") in ("WebAudio.contextCreated", "WebAudio.contextChanged")]


@needs_browser
@needs_ffmpeg
class MovieCase(BrowserCase):
    """Movies of video in SWF made by ffmpeg, in the class's demo server."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        folder = cls.site.movies
        for codec in ("screen", "h263"):
            for sound in (False, True):
                ffmpeg_movies.make(os.path.join(folder, "%s%s.swf" % (codec, "-mp3" if sound else "")), codec, sound)
        ffmpeg_movies.make(os.path.join(folder, "large.swf"), "screen", True, seconds=4, noise=True)
        with open(os.path.join(folder, "plain.swf"), "rb") as f:
            event = with_event_sound(f.read())
        with open(os.path.join(folder, "event.swf"), "wb") as f:
            f.write(event)

    def movie(self, name):
        return self.site.page(self.site.origin + "/movies/" + name)


class SoundTest(MovieCase):
    def test_a_movie_held_for_its_sound_starts_with_one_click_or_key(self):
        for name, how in (("h263-mp3.swf", "click"), ("screen-mp3.swf", "key")):
            def run():
                with new_page() as browser:
                    browser.call("WebAudio.enable")
                    browser.open(self.movie(name))
                    label, x, y, focused = browser.wait_for(lambda: sound_button(browser), "the sound button", 60)
                    self.assertEqual(label, "点击开始播放（含声音）")
                    self.assertTrue(focused, "the button takes the keyboard focus")
                    self.assertTrue(browser.evaluate("progress.hidden"), "the button comes over the picture")
                    # The movie stands on its first frame while its sound is held, for as long as
                    # the page draws more than a second's worth of its frames.
                    browser.wait_for(lambda: near_colour(browser, ffmpeg_movies.FIRST), "the first frame")
                    drawn_for(browser, 1.5)
                    self.assertTrue(near_colour(browser, ffmpeg_movies.FIRST), name)
                    self.assertNotIn("running", audio_states(browser))
                    if how == "click":
                        browser.click(x, y)
                    else:
                        browser.press("Enter", "Enter", 13, "\r")
                    browser.wait_for(lambda: near_colour(browser, ffmpeg_movies.SECOND), "the movie to move", 30)
                    self.assertIsNone(sound_button(browser))
                    self.assertEqual(audio_states(browser)[-1], "running")
            with self.subTest(name=name, how=how):
                run_with_retry(run)

    def test_no_button_where_sound_is_allowed_or_the_movie_is_silent(self):
        for name, args in (("screen-mp3.swf", ALLOW_SOUND), ("h263.swf", []), ("screen.swf", [])):
            def run():
                with new_page(args) as browser:
                    browser.open(self.movie(name))
                    browser.wait_for(lambda: near_colour(browser, ffmpeg_movies.FIRST), "the first frame", 60)
                    browser.wait_for(lambda: near_colour(browser, ffmpeg_movies.SECOND), "the movie to move", 30)
                    self.assertIsNone(sound_button(browser))
            with self.subTest(name=name, args=args):
                run_with_retry(run)

    def test_a_hostile_movie_neither_takes_the_tab_down_nor_goes_without_the_button(self):
        """A zlib movie whose header declares 17 bytes and that unpacks to 200 MB: the page unpacks
        no more than a few chunks and ends with a message or the button. A movie of 10,000 sprites
        nested: the page's scan gives up on it, and the movie gets the button all the same."""
        with open(os.path.join(self.site.movies, "plain.swf"), "rb") as f:
            plain = f.read()
        with open(os.path.join(self.site.movies, "bomb.swf"), "wb") as f:
            f.write(zlib_bomb(plain, 200 << 20))
        with open(os.path.join(self.site.movies, "nested.swf"), "wb") as f:
            f.write(nested_sprites(with_event_sound(plain), 10000))

        def run(name):
            with new_page() as browser:
                browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": INFLATE_WATCH})
                browser.open(self.movie(name))
                if name == "bomb.swf":
                    over = browser.wait_for(lambda: browser.evaluate("inflated.over"), "the scan to end", 60)
                    self.assertLessEqual(browser.evaluate("inflated.bytes"), 1 << 20, over)
                    browser.wait_for(lambda: sound_button(browser) or browser.evaluate("!message.hidden"),
                                     "the sound button or a message", 60)
                else:
                    label = browser.wait_for(lambda: sound_button(browser), "the sound button", 60)[0]
                    self.assertEqual(label, "点击开启声音")
                self.assertEqual(page_exceptions(browser), [])
        for name in ("bomb.swf", "nested.swf"):
            with self.subTest(name=name):
                run_with_retry(lambda: run(name))

    def test_a_movie_with_sounds_it_does_not_wait_for_moves_under_the_button(self):
        def run():
            with new_page() as browser:
                browser.open(self.movie("event.swf"))
                label = browser.wait_for(lambda: sound_button(browser), "the sound button", 60)[0]
                self.assertEqual(label, "点击开启声音")
                wait_for_colour(browser, 250, 200, SECOND)
                self.assertIsNotNone(sound_button(browser))
        run_with_retry(run)


class RealMovieTest(MovieCase):
    def test_video_movies_play_after_the_progress(self):
        """Each of ffmpeg's two video codecs, with and without sound, and a movie of several MB:
        progress first, then the first frame in its place, then the frames advance."""
        for name in ("screen.swf", "screen-mp3.swf", "h263.swf", "h263-mp3.swf", "large.swf"):
            def run():
                with new_page(ALLOW_SOUND) as browser:
                    browser.open(self.movie(name))
                    browser.wait_for(lambda: browser.evaluate("!progress.hidden"), "the progress", 10)
                    self.assertIn("播放组件", browser.evaluate("progress.textContent"))
                    self.assertIn("教程", browser.evaluate("progress.textContent"))
                    browser.wait_for(lambda: browser.evaluate("progress.hidden") and near_colour(
                        browser, ffmpeg_movies.FIRST), "the first frame in place of the progress", 60)
                    browser.wait_for(lambda: near_colour(browser, ffmpeg_movies.SECOND), "the movie to move", 30)
                    self.assertEqual(browser.evaluate("document.title"), "正在播放：" + name)
            with self.subTest(name=name):
                run_with_retry(run)


def with_load_from(swf, url):
    """An uncompressed movie that, on its first frame, loads url into level 1."""
    rect = (5 + 4 * (swf[8] >> 3) + 7) // 8
    at = 8 + rect + 4
    while struct.unpack_from("<H", swf, at)[0] >> 6 in (69, 9):
        at += 2 + (struct.unpack_from("<H", swf, at)[0] & 0x3F)
    get_url = url.encode() + b"\0_level1\0"
    action = b"\x83" + struct.pack("<H", len(get_url)) + get_url + b"\0"  # GetURL, then the end
    tag = struct.pack("<HI", (12 << 6) | 0x3F, len(action)) + action  # DoAction
    out = bytearray(swf[:at] + tag + swf[at:])
    out[4:8] = struct.pack("<I", len(out))
    return bytes(out)


class Quiet:
    """A server that takes connections and never answers."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.port = self.socket.getsockname()[1]

    def stop(self):
        self.socket.close()


class Redirect:
    """A server that answers every request with a redirect to target."""

    def __init__(self, target):
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


@needs_browser
class FailureTest(BrowserCase):
    def expect_message(self, page, expected, args=()):
        def run():
            with new_page(args) as browser:
                browser.open(page)
                text = browser.wait_for(
                    lambda: browser.evaluate("!message.hidden && message.textContent"), "the page's message", 80)
                self.assertIn(expected, text)
        run_with_retry(run)

    def test_a_server_that_stops_answering_is_given_up_after_30_seconds(self):
        """The movie's host, or the page's server for each file of the player component, taking
        the request and then sending nothing more: side by side, in a tab each."""
        core, wasm = make_web_player.ruffle_files(demo_server.DEFAULT_RUFFLE)
        stalls = {"/player/ruffle/ruffle.js": "silent", "/player/ruffle/" + core: "silent",
                  "/player/ruffle/" + wasm: "partial"}
        quiet = Quiet()
        servers = {path: Server(hosts=["127.0.0.1"], hang=lambda p, path=path, how=how: how if p == path else None)
                   for path, how in stalls.items()}
        cases = [(self.site.page("http://127.0.0.1:%d/movies/plain.swf" % quiet.port),
                  "影片所在的服务器 30 秒内没有送来任何数据")]
        cases += [(server.page(server.origin + "/movies/plain.swf"), "播放组件没有加载成功：文件 %s（服务器 30 秒内%s）"
                   % (path[len("/player/"):], "没有送来任何数据" if stalls[path] == "partial" else "没有送完这个文件"))
                  for path, server in servers.items()]

        def run():
            pages = [new_page() for _ in cases]
            try:
                for page, (url, _) in zip(pages, cases):
                    page.navigate(url)
                for page, (url, expected) in zip(pages, cases):
                    text = page.wait_for(lambda: page.evaluate("!message.hidden && message.textContent"),
                                         "the page's message", 90)
                    self.assertIn(expected, text, url)
            finally:
                for page in pages:
                    page.close()
        try:
            run_with_retry(run)
        finally:
            quiet.stop()
            for server in servers.values():
                server.stop()

    def test_a_missing_webassembly_is_blamed_on_the_component(self):
        _, wasm = make_web_player.ruffle_files(demo_server.DEFAULT_RUFFLE)
        broken = Server(hosts=["127.0.0.1"])
        os.remove(os.path.join(broken.ruffle, wasm))
        try:
            self.expect_message(broken.page(broken.origin + "/movies/plain.swf"),
                                "播放组件没有加载成功：文件 ruffle/%s（HTTP 404）" % wasm)
        finally:
            broken.stop()

    def test_a_redirect_to_another_host_is_refused(self):
        redirect = Redirect("http://localhost:%d/movies/plain.swf" % self.site.port)
        try:
            self.expect_message(self.site.page("http://127.0.0.1:%d/movies/plain.swf" % redirect.port),
                                "影片地址被转到了另一台主机（localhost:%d）" % self.site.port)
        finally:
            redirect.stop()

    def test_an_http_movie_on_an_https_page_is_mixed_content(self):
        folder = tempfile.mkdtemp(prefix="jv-tls-")
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        secure = Server(tls=(cert, key))
        try:
            self.expect_message(secure.page(self.site.origin + "/movies/plain.swf"),
                                "发布者需要用 https 提供影片，或者用 http 提供本页", args=["--ignore-certificate-errors"])
        finally:
            secure.stop()

    def test_the_policy_keeps_what_the_movie_loads_on_the_hosts(self):
        other = Server()
        page = Server(hosts=["127.0.0.1:%d" % self.site.port])
        try:
            with open(os.path.join(self.site.movies, "loader.swf"), "wb") as f:
                f.write(with_load_from(test_movie().build(), other.origin + "/movies/plain.swf"))

            def run(site, policy):
                with new_page() as browser:
                    del other.requests[:]
                    browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": "window.refused = [];"
                                 "document.addEventListener('securitypolicyviolation', function (e) {"
                                 "refused.push([e.blockedURI, e.effectiveDirective]); });"})
                    browser.open(site.page(self.site.origin + "/movies/loader.swf"))
                    wait_for_colour(browser, 250, 200, SECOND)
                    csp = browser.evaluate("(document.querySelector('meta[http-equiv=Content-Security-Policy]') || {}).content")
                    if policy:
                        self.assertIn("connect-src 'self' http://127.0.0.1:%d" % self.site.port, csp)
                        # The movie's load is made, and stopped by the browser before it leaves.
                        self.assertIn([other.origin + "/movies/plain.swf", "connect-src"], browser.wait_for(
                            lambda: browser.evaluate("refused.length && refused"), "the policy to refuse the load", 30))
                        self.assertEqual(other.requests, [])
                    else:
                        # Without the policy (the page as it stands in the source) the movie's load
                        # does reach the other server: the movie does try.
                        self.assertIsNone(csp)
                        browser.wait_for(lambda: other.requests, "the movie's request to the other host", 30)
            run_with_retry(lambda: run(self.site, False))
            run_with_retry(lambda: run(page, True))
        finally:
            other.stop()
            page.stop()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


SETTINGS = os.path.join(ROOT, "packaging", "web-player-server")
# The site's own headers, which the player's settings must leave in place.
SITE_HEADERS = {"X-Content-Type-Options": "nosniff", "Referrer-Policy": "same-origin"}


def readme_cors(server):
    """The lines the package's read-me gives for the movies' cross-origin header on a server."""
    with open(os.path.join(ROOT, "packaging", "web-player-README.txt.in"), encoding="utf-8") as f:
        text = f.read()
    english = text[text.index("【English】"):]
    if server == "apache":
        block = re.search(r"^( +)(<FilesMatch .*?</FilesMatch>)$", english, re.M | re.S)
        return "\n".join(line.strip() for line in block.group(2).splitlines())
    return re.search(r"^ +(add_header Access-Control-Allow-Origin .*;)$", english, re.M).group(1)


class WebServer:
    """A web server from a temporary folder on two loopback ports, two origins: the package's
    player (with the .gz copies) at /player/ of a site with its own pages, locations and security
    headers, and a movies folder at /movies/ of both."""

    def __init__(self, movies, hosts=("127.0.0.1",), brotli=()):
        self.folder = self.site = tempfile.mkdtemp(prefix="jv-%s-" % self.name)
        os.chmod(self.folder, 0o755)  # a server's workers may run as another user
        self.player = os.path.join(self.site, "player")
        make_web_player.stage_player(self.player, os.path.join(ROOT, "web", "player"),
                                     demo_server.DEFAULT_RUFFLE, list(hosts), compress="gz")
        for name in brotli:
            with open(os.path.join(self.player, name + ".br"), "wb") as f:
                f.write(make_web_player.brotli_bytes(os.path.join(self.player, name)))
        with open(os.path.join(self.site, "index.html"), "w") as f:
            f.write("<!DOCTYPE html><title>site</title>")
        self.movies = movies
        os.chmod(movies, 0o755)
        self.port, self.other_port = free_port(), free_port()
        self.origin = "http://127.0.0.1:%d" % self.port
        self.other_origin = "http://127.0.0.1:%d" % self.other_port
        self.process = subprocess.Popen(self.start(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 30
        for port in (self.port, self.other_port):
            while True:
                try:
                    socket.create_connection(("127.0.0.1", port), 1).close()
                    break
                except OSError:
                    if time.monotonic() > end or self.process.poll() is not None:
                        self.stop()
                        raise RuntimeError("%s did not start: %s" % (self.name, self.log()))
                    time.sleep(0.1)

    def log(self):
        try:
            with open(os.path.join(self.folder, "error.log"), errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return "(no error log)"

    def page(self, movie):
        return self.origin + "/player/?movie=" + urllib.parse.quote(movie, safe="")

    def get(self, path, encoding=None, port=None):
        """(status, headers with lower-case names, body as sent) of a GET on loopback."""
        connection = http.client.HTTPConnection("127.0.0.1", port or self.port, timeout=30)
        try:
            connection.request("GET", path, headers={"Accept-Encoding": encoding} if encoding else {})
            response = connection.getresponse()
            headers = {}
            for name, value in response.getheaders():
                name = name.lower()
                headers[name] = headers[name] + ", " + value if name in headers else value
            return response.status, headers, response.read()
        finally:
            connection.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


class Nginx(WebServer):
    """Debian's nginx, the package's nginx.conf included in the site's server { }."""
    name = "nginx"

    def start(self):
        d = self.folder
        conf = os.path.join(d, "nginx.conf")
        with open(conf, "w") as f:
            f.write("""daemon off; user root; worker_processes 1; pid %(d)s/nginx.pid;
error_log %(d)s/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path %(d)s/body; proxy_temp_path %(d)s/proxy; fastcgi_temp_path %(d)s/fcgi;
  uwsgi_temp_path %(d)s/uwsgi; scgi_temp_path %(d)s/scgi;
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:%(port)d;
    listen 127.0.0.1:%(other)d;
    root %(site)s;
    add_header X-Content-Type-Options "nosniff" always;
    add_header Referrer-Policy "same-origin" always;
    location / { try_files $uri $uri/ =404; }
    location ~* \.(?:css|js)$ { expires 7d; }
    location /movies/ {
      alias %(movies)s/;
      %(cors)s
      add_header X-Content-Type-Options "nosniff" always;
      add_header Referrer-Policy "same-origin" always;
    }
    location /lessons/ { proxy_pass http://127.0.0.1:%(other)d/movies/; }
    include %(settings)s;
  }
}
""" % {"d": d, "port": self.port, "other": self.other_port, "site": self.site, "movies": self.movies,
       "cors": readme_cors("nginx"), "settings": os.path.join(SETTINGS, "nginx.conf")})
        return ["nginx", "-p", d, "-c", conf]


class Apache(WebServer):
    """Debian's apache2, the package's htaccess as the player folder's .htaccess, with what its
    comment asks of the site and nothing more; the read-me's lines in the movies' .htaccess."""
    name = "apache"
    MODULES = ["mpm_event", "authz_core", "mime", "dir", "alias", "headers", "rewrite", "env", "filter", "deflate"]

    def start(self):
        d = self.folder
        shutil.copyfile(os.path.join(SETTINGS, "htaccess"), os.path.join(self.player, ".htaccess"))
        with open(os.path.join(self.movies, ".htaccess"), "w") as f:
            f.write(readme_cors("apache") + "\n")
        conf = os.path.join(d, "apache2.conf")
        modules = "".join("LoadModule %s_module /usr/lib/apache2/modules/mod_%s.so\n" % (m, m) for m in self.MODULES)
        # Started as root, Apache hands the requests to workers running as User.
        user = "User nobody\nGroup nogroup\n" if os.geteuid() == 0 else ""
        with open(conf, "w") as f:
            f.write("""ServerRoot %(d)s
ServerName 127.0.0.1
Listen 127.0.0.1:%(port)d
Listen 127.0.0.1:%(other)d
PidFile %(d)s/apache2.pid
DefaultRuntimeDir %(d)s
ErrorLog %(d)s/error.log
%(user)s%(modules)sTypesConfig /etc/mime.types
AddOutputFilterByType DEFLATE text/html text/css text/javascript application/javascript
DirectoryIndex index.html
DocumentRoot %(site)s
Header always set X-Content-Type-Options "nosniff"
Header always set Referrer-Policy "same-origin"
<Directory />
  AllowOverride None
  Require all denied
</Directory>
<Directory %(site)s>
  Options SymLinksIfOwnerMatch
  AllowOverride FileInfo
  Require all granted
</Directory>
Alias /movies/ %(movies)s/
<Directory %(movies)s>
  AllowOverride FileInfo
  Require all granted
</Directory>
""" % {"d": d, "port": self.port, "other": self.other_port, "site": self.site, "movies": self.movies,
       "user": user, "modules": modules})
        return ["apache2", "-f", conf, "-DFOREGROUND"]


class SettingsCase(unittest.TestCase):
    """The package's settings for a server, in a site of its own: what each answer carries."""
    server = None  # the WebServer class
    year = None  # the Cache-Control of the files kept for a year

    @classmethod
    def setUpClass(cls):
        cls.movie_folder = tempfile.mkdtemp(prefix="jv-movies-")
        with open(os.path.join(cls.movie_folder, "plain.swf"), "wb") as f:
            f.write(test_movie().build())
        cls.site = cls.server(cls.movie_folder, brotli=cls.brotli)
        cls.core, cls.wasm = make_web_player.ruffle_files(demo_server.DEFAULT_RUFFLE)

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def answer(self, path, encoding=None, port=None):
        status, headers, body = self.site.get(path, encoding, port)
        self.assertEqual(status, 200, (path, self.site.log()))
        return headers, body

    def test_the_player_files_take_nothing_from_the_site(self):
        """Types, caching, precompressed copies with Vary, and the site's own headers on each."""
        player = self.site.player
        cases = [  # path, file, type, cached for a year
            ("/player/", "index.html", "text/html", False),
            ("/player/player.js", "player.js", "text/javascript", False),
            ("/player/player.css", "player.css", "text/css", False),
            ("/player/ruffle/ruffle.js", "ruffle/ruffle.js", "text/javascript", False),
            ("/player/ruffle/" + self.core, "ruffle/" + self.core, "text/javascript", True),
            ("/player/ruffle/" + self.wasm, "ruffle/" + self.wasm, "application/wasm", True),
        ]
        for path, name, kind, year in cases:
            with open(os.path.join(player, name), "rb") as f:
                plain = f.read()
            packed = [("gzip", gzip.decompress)] if os.path.isfile(os.path.join(player, name + ".gz")) else []
            if os.path.isfile(os.path.join(player, name + ".br")):
                packed.append(("br", lambda b: subprocess.run(["brotli", "-d", "-c"], input=b, check=True,
                                                              stdout=subprocess.PIPE).stdout))
            for encoding, unpack in [(None, None)] + packed:
                with self.subTest(path=path, encoding=encoding):
                    headers, body = self.answer(path, encoding)
                    self.assertTrue(headers["content-type"].startswith(kind), headers)
                    for header, value in SITE_HEADERS.items():
                        self.assertEqual(headers.get(header.lower()), value, headers)
                    self.assertEqual(headers.get("cache-control"), self.year if year else "no-cache", headers)
                    if encoding:
                        self.assertEqual(headers.get("content-encoding"), encoding, headers)
                        self.assertEqual(unpack(body), plain)
                    else:
                        self.assertNotIn("content-encoding", headers)
                        self.assertEqual(body, plain)
                    if packed:
                        self.assertIn("Accept-Encoding", headers.get("vary", ""), headers)

    def test_the_site_keeps_its_own_locations(self):
        """The site's page, and the movies where the site serves them (a folder of its own, or
        another server behind it), with the cross-origin header as the read-me gives it."""
        headers, _ = self.answer("/")
        for header, value in SITE_HEADERS.items():
            self.assertEqual(headers.get(header.lower()), value, headers)
        with open(os.path.join(self.movie_folder, "plain.swf"), "rb") as f:
            movie = f.read()
        for path in self.movie_paths:
            with self.subTest(path=path):
                headers, body = self.answer(path)
                self.assertEqual(body, movie)
                self.assertEqual(headers.get("access-control-allow-origin"), "*", headers)

    def test_a_movie_of_another_origin_plays(self):
        """In the browser: the page, Ruffle's compressed WebAssembly, a movie of the other origin."""
        def run():
            with new_page() as browser:
                browser.open(self.site.page(self.site.other_origin + "/movies/plain.swf"))
                wait_for_colour(browser, 250, 200, FIRST)
                wait_for_colour(browser, 250, 200, SECOND)
                wasm = [r for r in browser.requests.values() if r["url"].endswith(".wasm")]
                self.assertEqual([r["status"] for r in wasm], [200])
                self.assertLess(wasm[0]["bytes"], os.path.getsize(os.path.join(self.site.player, "ruffle", self.wasm)) / 2)
        run_with_retry(run)


@needs_browser
@unittest.skipUnless(shutil.which("nginx") and shutil.which("brotli"), "nginx or brotli is not installed")
class NginxTest(SettingsCase):
    """The package as nginx serves it with the package's settings, in a site with its own
    locations and headers; over an emulated link too. nginx sends no .br without a module that
    Debian's nginx lacks, and no immutable (that takes an add_header, which would drop the site's
    own headers in the player's location)."""
    server = Nginx
    brotli = ()
    year = "max-age=31536000"
    movie_paths = ["/movies/plain.swf", "/lessons/plain.swf"]

    def test_a_slow_link_loads_side_by_side_and_a_second_visit_fetches_no_component(self):
        server = self.site
        def run():
            with new_page(deadline=180, cache=True) as browser:
                # 20 Mbit/s each way, 40 ms there and back.
                browser.call("Network.emulateNetworkConditions", {
                    "offline": False, "latency": 40, "downloadThroughput": 20e6 / 8,
                    "uploadThroughput": 20e6 / 8})
                page = server.page(server.origin + "/movies/plain.swf")
                browser.open(page)
                wait_for_colour(browser, 250, 200, FIRST, 120)
                first = dict(browser.requests)
                wasm = [r for r in first.values() if r["url"].endswith(".wasm")]
                movie = [r for r in first.values() if r["url"].endswith("/movies/plain.swf")]
                self.assertEqual(len(wasm), 1)
                self.assertEqual(len(movie), 1)
                self.assertLess(movie[0]["start"], wasm[0]["end"], "the movie is asked for before the WebAssembly is in")
                plain = os.path.getsize(os.path.join(demo_server.DEFAULT_RUFFLE, wasm[0]["url"].rsplit("/", 1)[1]))
                self.assertLess(wasm[0]["bytes"], plain / 2, "the WebAssembly comes compressed")
                browser.requests.clear()
                browser.open(page)
                wait_for_colour(browser, 250, 200, FIRST, 120)
                again = [r for r in browser.requests.values() if "/player/ruffle/" in r["url"]]
                self.assertTrue(again)
                for r in again:
                    self.assertLess(r["bytes"], 1000, r)  # answered from the cache or with 304
        run_with_retry(run)


    def test_a_later_visit_takes_the_compiled_component_from_the_browser(self):
        """The browser keeps the code it compiled from Ruffle's WebAssembly (V8 deserialises the
        module on a later visit, in a profile on disk as a user's is; a browser context of the
        protocol's own keeps none), where an answer rebuilt around the body is never kept."""
        page = self.site.page(self.site.origin + "/movies/plain.swf")

        def traced_visit(browser):
            """The names of the WebAssembly's trace events over one visit, to the movie's stop."""
            since = len(browser.events)
            browser.call("Tracing.start", {"traceConfig": {"includedCategories": ["v8.wasm"]},
                                           "transferMode": "ReportEvents"})
            browser.open(page)
            wait_for_colour(browser, 250, 200, SECOND, 120)
            browser.call("Tracing.end")
            browser.wait_for(lambda: browser.evaluate("0") is not None and any(
                e.get("method") == "Tracing.tracingComplete" for e in browser.events[since:]), "the trace", 60)
            return {x.get("name") for e in browser.events[since:] if e.get("method") == "Tracing.dataCollected"
                    for x in e["params"]["value"]}

        def run():
            with Browser(deadline=300, cache=True) as browser:
                first = traced_visit(browser)
                self.assertIn("wasm.StartStreamingCompilation", first)
                self.assertNotIn("wasm.Deserialize", first)
                # The browser writes the compiled code a little after the page has run it: each
                # later visit is a chance for it to be there, and the third is long after.
                for _ in range(3):
                    if "wasm.Deserialize" in traced_visit(browser):
                        return
                self.fail("no later visit took the compiled WebAssembly from the browser's cache")
        run_with_retry(run)


@needs_browser
@unittest.skipUnless(shutil.which("apache2") and shutil.which("brotli"), "apache2 or brotli is not installed")
class ApacheTest(SettingsCase):
    """The package as Apache serves it with the package's .htaccess, in a site with its own headers
    and Debian's usual modules (deflate among them); the .br copies of the scripts as well."""
    server = Apache
    brotli = ("player.js", "ruffle/ruffle.js")
    year = "public, max-age=31536000, immutable"
    movie_paths = ["/movies/plain.swf"]


class DemoMoviesTest(unittest.TestCase):
    """The build writes a movie for every play address of the demo catalog, and each plays."""

    def test_every_play_address_has_a_movie_that_plays(self):
        catalog = os.environ.get("JV_DEMO_CATALOG", os.path.join(ROOT, "build", "native", "demo", "config.html"))
        with open(catalog, "rb") as f:
            records = re.findall(rb"_([^_\\]+)_(http://127\.0\.0\.1/movies/[^\\]*)\\", f.read())
        self.assertTrue(records)
        site = Server()
        try:
            make_movies.main([catalog, site.movies])
            for code, address in records:
                name = address.decode().rsplit("/", 1)[1]
                self.assertTrue(os.path.isfile(os.path.join(site.movies, name)), address)
            if not chromium_path():
                self.skipTest("chromium is not installed")
            movie = make_movies.demo_movie(records[0][1].decode().rsplit("/", 1)[1])
            panel, stroke = movie.frames[0][0][0], movie.frames[0][0][1]  # the first digit's first stroke

            def run():
                with new_page() as browser:
                    name = records[0][1].decode().rsplit("/", 1)[1]
                    browser.open(site.page(site.origin + "/movies/" + name))
                    wait_for_colour(browser, 20, 20, panel.color)
                    self.assertEqual(browser.pixel(stroke.x + stroke.width // 2, stroke.y + stroke.height // 2),
                                     stroke.color)
            run_with_retry(run)
        finally:
            site.stop()


class PackageTest(unittest.TestCase):
    """The web player package: its files, its read-me, the hosts written into the page."""

    def make(self, folder, hosts="www.example.com,movies.example.com:8080"):
        archive = os.path.join(folder, "Jorvane-1.2.3-web-player.zip")
        make_web_player.main([archive, os.path.join(ROOT, "web", "player"), demo_server.DEFAULT_RUFFLE,
                              os.path.join(ROOT, "packaging", "web-player-README.txt.in"), "1.2.3",
                              "http://www.example.com/player/", hosts, "1700000000"])
        return archive

    @unittest.skipUnless(os.path.isfile(os.path.join(demo_server.DEFAULT_RUFFLE, "ruffle.js")) and shutil.which("brotli"),
                         "Ruffle or brotli is not installed (scripts/setup.sh installs both)")
    def test_package_contents(self):
        folder = tempfile.mkdtemp(prefix="jv-package-")
        archive = self.make(folder)
        with zipfile.ZipFile(archive) as z:
            names = z.namelist()
            top = "Jorvane-1.2.3-web-player/"
            self.assertEqual(names, sorted(names))
            self.assertTrue(all(n.startswith(top) for n in names))
            short = [n[len(top):] for n in names]
            for name in ["README.txt", "player/ruffle/ruffle.js", "player/ruffle/LICENSE_MIT", "player/ruffle/LICENSE_APACHE"] + [
                    "player/" + n for n in make_web_player.PAGE_FILES]:
                self.assertIn(name, short)
            self.assertEqual(len([n for n in short if n.endswith(".wasm")]), 2)
            self.assertFalse([n for n in short if n.endswith(".map")])
            for name in ("nginx.conf", "player/.htaccess", "player/web.config"):
                self.assertIn(name, short)
            self.check_iis_settings(z.read(top + "player/web.config"), short)
            # Each large file has its precompressed copies, which give back its bytes.
            for name in [n for n in short if n.endswith((".wasm", ".js"))
                         and z.getinfo(top + n).file_size >= make_web_player.COMPRESS_FROM]:
                plain = z.read(top + name)
                self.assertEqual(gzip.decompress(z.read(top + name + ".gz")), plain, name)
                self.assertIn(name + ".br", short)
                if name.endswith("player.js"):
                    brotli = subprocess.run(["brotli", "-d", "-c"], input=z.read(top + name + ".br"),
                                            stdout=subprocess.PIPE, check=True).stdout
                    self.assertEqual(brotli, plain)
            page = z.read(top + "player/index.html").decode()
            self.assertIn('<meta name="movie-hosts" content="www.example.com,movies.example.com:8080">', page)
            csp = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page).group(1)
            self.assertIn("script-src 'self' 'wasm-unsafe-eval';", csp)
            self.assertIn("connect-src 'self' http://www.example.com:* https://www.example.com:* "
                          "http://movies.example.com:8080 https://movies.example.com:8080;", csp)
            core = re.search(r'<meta name="ruffle-core" content="([^"]+)">', page).group(1)
            wasm = re.search(r'<meta name="ruffle-wasm" content="([^ "]+) ([0-9]+)">', page)
            self.assertIn("player/ruffle/" + core, short)
            self.assertEqual(int(wasm.group(2)), len(z.read(top + "player/ruffle/" + wasm.group(1))))
            readme = z.read(top + "README.txt")
            self.assertTrue(readme.startswith(b"\xef\xbb\xbf"))
            text = readme.decode("utf-8-sig")
            self.assertNotIn("\n", text.replace("\r\n", ""))
            for part in ("http://www.example.com/player/?movie=", "application/wasm",
                         "Access-Control-Allow-Origin", "www.example.com, movies.example.com:8080"):
                self.assertIn(part, text)
            self.assertNotIn("@", text.replace("user@", ""))
        with open(archive, "rb") as f:
            first = f.read()
        with open(self.make(tempfile.mkdtemp(prefix="jv-package-")), "rb") as f:
            self.assertEqual(first, f.read(), "the same inputs give the same bytes")
        for bad in ("", "a b", "host;rm", "h:99999999", "a,,b", 'x"'):
            with self.assertRaises(ValueError, msg=bad):
                make_web_player.parse_hosts(bad)

    def check_iis_settings(self, text, names):
        """What IIS would do with web.config, as far as reading it tells (IIS does not run here):
        no-cache by default; a year, public and immutable for exactly the package's hashed files
        and their copies (not ruffle.js); the .wasm type; Vary on the rewritten answers."""
        config = ElementTree.fromstring(text)
        web = config.find("system.webServer")
        self.assertEqual(web.find("staticContent/clientCache").get("cacheControlCustom"), "no-cache")
        self.assertIn(("application/wasm", ".wasm"), [(m.get("mimeType"), m.get("fileExtension"))
                                                     for m in web.findall("staticContent/mimeMap")])
        hashed = sorted("ruffle/" + n[len("player/ruffle/"):] for n in names if n.startswith("player/ruffle/")
                        and re.match(r"^(core\.ruffle\.[0-9a-f]+\.js|[0-9a-f]+\.wasm)(\.br|\.gz)?$", n[len("player/ruffle/"):]))
        self.assertEqual(len(hashed), 12)  # two cores and two WebAssembly builds, each with .gz and .br
        locations = config.findall("location")
        self.assertEqual(sorted(l.get("path") for l in locations), hashed)
        for location in locations:
            cache = location.find("system.webServer/staticContent/clientCache")
            self.assertEqual((cache.get("cacheControlMaxAge"), cache.get("cacheControlCustom")),
                             ("365.00:00:00", "public, immutable"))
        rules = web.findall("rewrite/rules/rule")
        self.assertEqual(len(rules), 2)
        for rule in rules:
            variables = {v.get("name"): v.get("value") for v in rule.findall("serverVariables/set")}
            self.assertEqual(variables, {"RESPONSE_Content_Encoding": rule.get("name"), "RESPONSE_Vary": "Accept-Encoding"})

    @unittest.skipUnless(os.path.isfile(os.path.join(demo_server.DEFAULT_RUFFLE, "ruffle.js")),
                         "Ruffle is not installed (scripts/setup.sh installs it)")
    def test_a_page_without_its_charset_line_is_refused(self):
        """The policy goes in after the charset line: without that line the release stops."""
        with open(os.path.join(ROOT, "web", "player", "index.html"), encoding="utf-8") as f:
            page = f.read()
        charset = '<meta charset="utf-8">'
        self.assertIn(charset, page)
        for line in ("<meta charset=utf-8>", '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">',
                     "", charset + "\n" + charset):
            with self.subTest(line=line):
                source = tempfile.mkdtemp(prefix="jv-page-")
                for name in make_web_player.PAGE_FILES:
                    shutil.copyfile(os.path.join(ROOT, "web", "player", name), os.path.join(source, name))
                with open(os.path.join(source, "index.html"), "w", encoding="utf-8") as f:
                    f.write(page.replace(charset, line))
                dest = os.path.join(tempfile.mkdtemp(prefix="jv-stage-"), "player")
                with self.assertRaisesRegex(ValueError, "Content-Security-Policy"):
                    make_web_player.stage_player(dest, source, demo_server.DEFAULT_RUFFLE, ["127.0.0.1"],
                                                 compress=False)


if __name__ == "__main__":
    unittest.main(verbosity=2)
