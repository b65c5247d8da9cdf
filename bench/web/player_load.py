#!/usr/bin/env python3
"""The web player's load figures in headless Chromium, served by Debian's nginx with the
package's own settings (precompressed files, caching), for a small movie and a 9 MB one, on
loopback and on an emulated link of 20 Mbit/s and 40 ms round trip, our page against a bare page
that only embeds the movie with Ruffle's defaults (the yardstick), in the same run:
- the time from asking for the page to its first progress on screen;
- the time to the movie's first frame, cold (nothing cached, a fresh browser profile) and warm
  (the same browser again, after the cold page has played for a few seconds as a viewer's would,
  in a new tab with the first one closed: the program opens each tutorial so, and a page kept
  for going back would keep its compiled WebAssembly in memory, which a new tab does not find);
- the bytes fetched on each visit, and what the cold visit's bytes alone take on the link;
- whether the warm visit took Ruffle's compiled WebAssembly from the browser's code cache (V8
  deserialising the module: "wasm.Deserialize" in the trace), and the WebAssembly compiling it
  still did on the page's thread ("wasm.CompileLazy");
- for our page's warm visit, where its time goes: the page's own files in, Ruffle's script in, the
  WebAssembly in (from the browser's cache), the first frame.
Medians over ROUNDS fresh browsers. The progress time is the browser's own (the page's first
contentful paint, from navigation start); the first frame comes from polling the screen (a
screenshot every few tens of milliseconds), so it is late by up to one poll.

usage: bench/web/player_load.py [ROUNDS [MOVIE...]]   (default 3, small.swf large.swf)
"""
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import ffmpeg_movies  # noqa: E402
from browser import Browser, Page, run_with_retry  # noqa: E402
from player_test import Nginx  # noqa: E402

BARE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><script src="/player/ruffle/ruffle.js"></script>
<style>html,body{margin:0;height:100%%;background:#424242}embed{width:1000px;height:600px;display:block}</style>
<script>window.RufflePlayer = {config: {autoplay: "on", unmuteOverlay: "hidden"}};</script>
</head><body><embed src="/movies/%s"></body></html>
"""
LINK_BITS = 20e6
LINKS = [("loopback", None), ("20 Mbit/s, 40 ms", {"offline": False, "latency": 40,
                                                    "downloadThroughput": LINK_BITS / 8, "uploadThroughput": LINK_BITS / 8})]
BOX = (300, 200)
# How long the cold page plays before the warm visit: the browser keeps the compiled WebAssembly
# once the page has run it a little.
PLAYED = 3.0
# The resource timing of the page's files, Ruffle's script and its WebAssembly, from navigation start.
PHASES = """(function () {
  var page = 0, script = 0, wasm = 0;
  performance.getEntriesByType("resource").forEach(function (e) {
    if (/\\/ruffle\\/ruffle\\.js$/.test(e.name)) script = e.responseEnd;
    else if (/\\.wasm$/.test(e.name)) wasm = e.responseEnd;
    else if (/\\/player\\/[a-z]+\\.(js|css)$/.test(e.name)) page = Math.max(page, e.responseEnd);
  });
  return [page, script, wasm];
})()"""


def trace_names(browser, since):
    """{event name: total milliseconds} of the trace collected since the events' index since."""
    browser.call("Tracing.end")
    browser.wait_for(lambda: browser.evaluate("0") is not None and any(
        e.get("method") == "Tracing.tracingComplete" for e in browser.events[since:]), "the trace", 60)
    names = {}
    for e in browser.events[since:]:
        if e.get("method") == "Tracing.dataCollected":
            for x in e["params"]["value"]:
                names[x.get("name")] = names.get(x.get("name"), 0) + x.get("dur", 0) / 1000
    return names


def visit(browser, url, page_progress):
    """{progress, frame, bytes, cached, lazy, phases} of one visit: seconds to the progress (or
    None) and to the first frame, bytes fetched, whether V8 took the compiled WebAssembly from the
    cache, milliseconds of WebAssembly compiled on the page's thread, and the phases."""
    browser.open("about:blank")
    browser.requests.clear()
    since = len(browser.events)
    browser.call("Tracing.start", {"traceConfig": {"includedCategories": ["v8.wasm"]}, "transferMode": "ReportEvents"})
    # Not browser.open: the page's load event waits for Ruffle's script.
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
            phases = [p / 1000 for p in browser.evaluate(PHASES)]
            names = trace_names(browser, since)
            return {"progress": progress, "frame": frame, "bytes": sum(r["bytes"] for r in browser.requests.values()),
                    "cached": "wasm.Deserialize" in names, "lazy": names.get("wasm.CompileLazy", 0), "phases": phases}
        time.sleep(0.02)
    raise RuntimeError("no first frame in 120 s: " + url)


def new_tab(browser, link):
    """A new tab in the browser's own profile, its other tabs closed; the browser works on it."""
    target = browser.command("Target.createTarget", {"url": "about:blank"})["targetId"]
    for info in browser.command("Target.getTargets")["targetInfos"]:
        if info["type"] == "page" and info["targetId"] != target:
            browser.command("Target.closeTarget", {"targetId": info["targetId"]})
    browser.pages.pop(browser.first.session, None)
    browser.first = Page(browser, target, 1000, 600, 300, True)
    if link:
        browser.call("Network.emulateNetworkConditions", link)


def measure(url, link, page_progress):
    def run():
        with Browser(deadline=300, cache=True) as browser:
            new_tab(browser, link)
            cold = visit(browser, url, page_progress)
            browser.evaluate("new Promise(function (done) { setTimeout(done, %d); })" % (PLAYED * 1000), wait=True)
            new_tab(browser, link)
            warm = visit(browser, url, page_progress)
            return cold, warm
    return run_with_retry(run)


def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main(rounds, names=("small.swf", "large.swf")):
    movies = tempfile.mkdtemp(prefix="jv-bench-movies-")
    ffmpeg_movies.make(os.path.join(movies, "small.swf"), "screen", False)
    ffmpeg_movies.make(os.path.join(movies, "large.swf"), "screen", False, seconds=10, noise=True)
    server = Nginx(movies)
    loads = []
    summary, where = [], []
    try:
        for name in ("small.swf", "large.swf"):
            with open(os.path.join(server.folder, "bare-" + name + ".html"), "w") as f:
                f.write(BARE % name)
        print("| movie | link | page | progress | first frame cold | first frame warm | bytes cold | bytes warm "
              "| cold bytes alone on the link | warm took the compiled code | WebAssembly compiled on the page's thread, cold / warm |")
        print("|---|---|---|---|---|---|---|---|---|---|---|")
        for name in names:
            for link_name, link in LINKS:
                figures = {}
                for page, url, has_progress in (
                        ("ours", server.page(server.origin + "/movies/" + name), True),
                        ("bare", server.origin + "/bare-" + name + ".html", False)):
                    runs = [measure(url, link, has_progress) for _ in range(rounds)]
                    loads.append(os.getloadavg()[0])
                    cold = {k: med([c[k] for c, _ in runs]) for k in ("progress", "frame", "bytes", "lazy")}
                    warm = {k: med([w[k] for _, w in runs]) for k in ("frame", "bytes", "lazy")}
                    cached = sum(1 for _, w in runs if w["cached"])
                    alone = cold["bytes"] * 8 / LINK_BITS if link else None
                    figures[page] = (cold, warm, alone)
                    print("| %s (%.1f MB) | %s | %s | %s | %.2f s | %.2f s | %.2f MB | %.3f MB | %s | %d of %d | %.0f / %.0f ms |" % (
                        name, os.path.getsize(os.path.join(movies, name)) / 1e6, link_name, page,
                        "%.2f s" % cold["progress"] if cold["progress"] is not None else "-", cold["frame"], warm["frame"],
                        cold["bytes"] / 1e6, warm["bytes"] / 1e6, "%.2f s" % alone if alone else "-", cached, rounds,
                        cold["lazy"], warm["lazy"]), flush=True)
                    if page == "ours":
                        phases = [med([w["phases"][i] for _, w in runs]) for i in range(3)]
                        where.append("| %s | %s | %.2f s | %.2f s | %.2f s | %.2f s |" % (
                            name, link_name, phases[0], phases[1], phases[2], warm["frame"]))
                (ours_cold, ours_warm, alone), (bare_cold, bare_warm, _) = figures["ours"], figures["bare"]
                summary.append("| %s | %s | %.2f | %.2f | %s |" % (
                    name, link_name, ours_cold["frame"] / bare_cold["frame"], ours_warm["frame"] / bare_warm["frame"],
                    "%+.2f s" % (ours_cold["frame"] - alone) if alone else "-"))
        print()
        print("Ours against the bare page (goals: cold <= 1, warm <= 0.3; on the link, cold <= bytes/link + 1 s):")
        print("| movie | link | cold, ours / bare | warm, ours / bare | cold, ours - bytes/link |")
        print("|---|---|---|---|---|")
        print("\n".join(summary))
        print()
        print("Where our warm visit's time goes (medians, from asking for the page; each phase ends at):")
        print("| movie | link | the page's own files in | Ruffle's script in | WebAssembly in | first frame |")
        print("|---|---|---|---|---|---|")
        print("\n".join(where))
        print("(median of %d fresh browsers; load average over the run, 1 min, after each row: %s)"
              % (rounds, " ".join("%.1f" % x for x in loads)))
    finally:
        server.stop()


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 3, *([sys.argv[2:]] if len(sys.argv) > 2 else []))
