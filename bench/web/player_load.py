#!/usr/bin/env python3
"""The web player's load figures in headless Chromium, served by Debian's nginx with the
package's own settings (precompressed files, caching), for a small movie and a 9 MB one, on
loopback and on an emulated link of 20 Mbit/s and 40 ms round trip:
- the time from asking for the page to its first progress on screen;
- the time to the movie's first frame, cold (nothing cached) and warm (the same browser again);
- the bytes fetched, cold and warm;
- the same for a bare page that only embeds the movie with Ruffle's defaults, as the yardstick;
- what the bytes alone take on the link.
Medians over ROUNDS fresh browsers. The progress time is the browser's own (the page's first
contentful paint, from navigation start); the first frame comes from polling the screen (a
screenshot every few tens of milliseconds), so it is late by up to one poll.

usage: bench/web/player_load.py [ROUNDS]   (default 3)
"""
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import ffmpeg_movies  # noqa: E402
from browser import Browser, run_with_retry  # noqa: E402
from player_test import Nginx  # noqa: E402

BARE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><script src="/player/ruffle/ruffle.js"></script>
<style>html,body{margin:0;height:100%%;background:#424242}embed{width:1000px;height:600px;display:block}</style>
<script>window.RufflePlayer = {config: {autoplay: "on", unmuteOverlay: "hidden"}};</script>
</head><body><embed src="/movies/%s"></body></html>
"""
LINKS = [("loopback", None), ("20 Mbit/s, 40 ms", {"offline": False, "latency": 40,
                                                    "downloadThroughput": 20e6 / 8, "uploadThroughput": 20e6 / 8})]
BOX = (300, 200)


def visit(browser, url, page_progress):
    """(seconds to progress or None, seconds to first frame, bytes fetched) for one visit."""
    browser.open("about:blank")
    browser.requests.clear()
    # Not browser.open: the page's load event waits for Ruffle's script and the hinted files.
    browser.opened = time.monotonic()
    browser.call("Page.navigate", {"url": url})
    progress = None
    end = time.monotonic() + 120
    while time.monotonic() < end:
        if browser.evaluate("location.href") != url:
            time.sleep(0.01)
            continue
        if page_progress and progress is None:
            # The progress is the page's first contentful paint: the browser's own time for it.
            progress = browser.evaluate("(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime")
            progress = progress / 1000 if progress else None
        if ffmpeg_movies.near(browser.pixel(*BOX), ffmpeg_movies.FIRST):
            frame = time.monotonic() - browser.opened
            return progress, frame, sum(r["bytes"] for r in browser.requests.values())
        time.sleep(0.02)
    raise RuntimeError("no first frame in 120 s: " + url)


def measure(url, link, page_progress):
    def run():
        with Browser(deadline=300, cache=True) as browser:
            if link:
                browser.call("Network.emulateNetworkConditions", link)
            cold = visit(browser, url, page_progress)
            warm = visit(browser, url, page_progress)
            return cold, warm
    return run_with_retry(run)


def main(rounds):
    movies = tempfile.mkdtemp(prefix="jv-bench-movies-")
    ffmpeg_movies.make(os.path.join(movies, "small.swf"), "screen", False)
    ffmpeg_movies.make(os.path.join(movies, "large.swf"), "screen", False, seconds=10, noise=True)
    server = Nginx(movies)
    try:
        for name in ("small.swf", "large.swf"):
            with open(os.path.join(server.folder, "bare-" + name + ".html"), "w") as f:
                f.write(BARE % name)
        print("| movie | link | page | progress | first frame cold | first frame warm | bytes cold | bytes warm | bytes alone on the link |")
        print("|---|---|---|---|---|---|---|---|---|")
        for name in ("small.swf", "large.swf"):
            for link_name, link in LINKS:
                for page, url, has_progress in (
                        ("ours", server.page(server.origin + "/movies/" + name), True),
                        ("bare", server.origin + "/bare-" + name + ".html", False)):
                    runs = [measure(url, link, has_progress) for _ in range(rounds)]
                    med = lambda values: statistics.median(values) if values else None  # noqa: E731
                    progress = med([c[0] for c, _ in runs if c[0] is not None])
                    cold, warm = med([c[1] for c, _ in runs]), med([w[1] for _, w in runs])
                    bytes_cold, bytes_warm = med([c[2] for c, _ in runs]), med([w[2] for _, w in runs])
                    alone = bytes_cold * 8 / 20e6 if link else None
                    print("| %s (%.1f MB) | %s | %s | %s | %.2f s | %.2f s | %.2f MB | %.3f MB | %s |" % (
                        name, os.path.getsize(os.path.join(movies, name)) / 1e6, link_name, page,
                        "%.2f s" % progress if progress is not None else "-", cold, warm,
                        bytes_cold / 1e6, bytes_warm / 1e6, "%.2f s" % alone if alone else "-"), flush=True)
        print("(median of %d fresh browsers; load average while measuring: %s)"
              % (rounds, " ".join("%.1f" % x for x in os.getloadavg())))
    finally:
        server.stop()


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 3)
