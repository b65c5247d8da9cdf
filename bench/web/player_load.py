#!/usr/bin/env python3
"""The web player's load figures in headless Chromium: requests, bytes fetched (as served here,
uncompressed, and what gzip would make of them), and the time from asking for the page to the
movie's first frame on screen, over several rounds with a fresh browser each (nothing cached).

usage: bench/web/player_load.py [ROUNDS]   (default 5)
"""
import gzip
import os
import statistics
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from browser import Browser, run_with_retry  # noqa: E402
from player_test import FIRST, Server, wait_for_colour  # noqa: E402


def main(rounds):
    site = Server()
    movie = site.origin + "/movies/packed.swf"
    times, requests = [], {}
    direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))  # loopback, whatever the proxy
    try:
        for _ in range(rounds):
            def run():
                with Browser() as browser:
                    browser.open(site.page(movie))
                    wait_for_colour(browser, 250, 200, FIRST)
                    return time.monotonic() - browser.opened, browser.requests
            seconds, requests = run_with_retry(run)
            times.append(seconds)
        print("first frame after asking for the page, %d rounds: median %.2f s, min %.2f s, max %.2f s"
              % (rounds, statistics.median(times), min(times), max(times)))
        total = zipped = 0
        for r in sorted(requests.values(), key=lambda r: r["start"]):
            with direct.open(r["url"]) as answer:
                body = answer.read()
            packed = len(gzip.compress(body, 6))
            total, zipped = total + r["bytes"], zipped + packed
            print("  %10d  %10d gzipped  %s" % (r["bytes"], packed, r["url"].replace(site.origin, "")))
        print("  %10d  %10d gzipped  in %d requests (bytes fetched include the answers' headers)"
              % (total, zipped, len(requests)))
    finally:
        site.stop()


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 5)
