#!/usr/bin/env python3
"""The web player in headless Chromium, served by the demo server on an ephemeral loopback port.

Each browser run has a deadline and is tried once more when the browser hangs or times out.
usage: player_test.py [unittest arguments, e.g. PlayTest]
"""
import os
import sys
import tempfile
import threading
import time
import unittest
import re
import urllib.parse
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path[:0] = [HERE, os.path.join(ROOT, "demo"),
                os.path.join(ROOT, "packaging")]
import demo_server  # noqa: E402
import make_movies  # noqa: E402
import make_web_player  # noqa: E402
from browser import Browser, chromium_path, run_with_retry  # noqa: E402
from swf_writer import Movie, Rect  # noqa: E402

GREY = 0x424242
FIRST, SECOND, SHAPE_BG = 0xE03020, 0x20C040, 0x3366AA


def test_movie():
    """A rectangle in one colour for a second at 12 fps, then in another, where it stops."""
    movie = Movie(1000, 600, fps=12, background=SHAPE_BG)
    for _ in range(12):
        movie.frame([Rect(100, 100, 300, 200, FIRST)])
    movie.frame([Rect(100, 100, 300, 200, SECOND)], stop=True)
    return movie


class Server:
    """A demo server in this process: its own movies folder and page, every request recorded."""

    def __init__(self, hosts=None, cors=True):
        self.movies = tempfile.mkdtemp(prefix="jv-movies-")
        for name, compressed in (("plain.swf", False), ("packed.swf", True)):
            with open(os.path.join(self.movies, name), "wb") as f:
                f.write(test_movie().build(compressed=compressed))
        player = os.path.join(ROOT, "web", "player")
        if hosts is not None:  # the page as the release writes it, with another list
            player = tempfile.mkdtemp(prefix="jv-page-")
            os.rmdir(player)
            make_web_player.stage_player(player, os.path.join(ROOT, "web", "player"),
                                         demo_server.DEFAULT_RUFFLE, hosts)
            player_ruffle = os.path.join(player, "ruffle")
        else:
            player_ruffle = demo_server.DEFAULT_RUFFLE
        self.requests = []
        routes = demo_server.Routes(os.path.join(ROOT, "demo"), movies=self.movies,
                                    ruffle=player_ruffle, player=player, cors=cors)
        self.server = demo_server.make_server(routes, 0, self.requests)
        self.port = self.server.server_address[1]
        self.origin = "http://127.0.0.1:%d" % self.port
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def page(self, movie=None):
        url = self.origin + "/player/"
        if movie is not None:
            url += "?movie=" + urllib.parse.quote(movie, safe="")
        return url

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def wait_for_message(browser):
    return browser.wait_for(
        lambda: browser.evaluate("document.readyState === 'complete' && !message.hidden && message.textContent"),
        "the page's message")


def wait_for_colour(browser, x, y, colour, timeout=20.0):
    return browser.wait_for(lambda: browser.pixel(x, y) == colour, "0x%06X at %d,%d" % (colour, x, y), timeout)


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
            with Browser(*size) as browser:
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
            with Browser() as browser:
                for movie, expected in cases:
                    del site.requests[:]
                    browser.open(site.page(movie))
                    text = wait_for_message(browser)
                    self.assertIn(expected, text, movie)
                    if movie:
                        self.assertIn(movie, text)
                    self.assertEqual(browser.evaluate("document.title"), "Jorvane 教程播放器")
                    fetched = sorted(p for p in site.requests if not p.startswith("/player/?") and p != "/player/")
                    self.assertEqual(fetched, ["/player/player.css", "/player/player.js"], movie)
        run_with_retry(run)

    def test_a_host_with_a_port_allows_that_port_only(self):
        other = Server(hosts=["127.0.0.1:%d" % self.site.port])
        try:
            self.expect_plays(other, self.site.origin + "/movies/plain.swf")

            def run():
                with Browser() as browser:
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
            with Browser() as browser:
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
                with Browser() as browser:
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

    @unittest.skipUnless(os.path.isfile(os.path.join(demo_server.DEFAULT_RUFFLE, "ruffle.js")),
                         "Ruffle is not installed (scripts/setup.sh installs it)")
    def test_package_contents(self):
        folder = tempfile.mkdtemp(prefix="jv-package-")
        archive = self.make(folder)
        with zipfile.ZipFile(archive) as z:
            names = z.namelist()
            top = "Jorvane-1.2.3-web-player/"
            self.assertEqual(names, sorted(names))
            self.assertTrue(all(n.startswith(top) for n in names))
            short = [n[len(top):] for n in names]
            for name in ("README.txt", "player/index.html", "player/player.css", "player/player.js",
                         "player/ruffle/ruffle.js", "player/ruffle/LICENSE_MIT", "player/ruffle/LICENSE_APACHE"):
                self.assertIn(name, short)
            self.assertEqual(len([n for n in short if n.endswith(".wasm")]), 2)
            self.assertFalse([n for n in short if n.endswith(".map")])
            page = z.read(top + "player/index.html").decode()
            self.assertIn('<meta name="movie-hosts" content="www.example.com,movies.example.com:8080">', page)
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
