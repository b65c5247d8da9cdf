"""Headless Chromium driven through the DevTools protocol on a pipe (no sockets, no extra
packages): open a page, read what it shows, take pixels, watch its network requests.

One browser process serves many pages: Browser.page() opens a tab in a browser context of its
own (its own cache, storage and user activation, as a fresh browser has), so tests can share the
process and its start-up. Each page has a deadline; a browser that does not answer a page's call
by then is killed and BrowserTimeout raised, so a hung run ends and can be tried again in a new
browser. A Browser used as a page itself (browser.open(...)) works on the tab it opened with.
"""
import base64
import json
import os
import select
import shutil
import struct
import subprocess
import tempfile
import time
import zlib


class BrowserTimeout(Exception):
    pass


def chromium_path():
    return shutil.which("chromium") or shutil.which("chromium-browser")


class Page:
    """One tab: navigate it, read it, click and type into it; its network requests and events."""

    def __init__(self, browser, target, width, height, deadline, cache, context=None):
        self.browser = browser
        self.deadline = time.monotonic() + deadline
        self.context = context
        self.session = None
        self.events = []
        self.requests = {}  # request id -> {"url", "status", "bytes", "failed", "start", "end"}
        self.session = browser.command("Target.attachToTarget", {"targetId": target, "flatten": True},
                                       deadline=self.deadline)["sessionId"]
        browser.pages[self.session] = self
        for domain in ("Page", "Network", "Runtime"):
            self.call(domain + ".enable")
        self.call("Network.setCacheDisabled", {"cacheDisabled": not cache})
        # The page's viewport exactly, whatever the headless window's frame takes.
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def call(self, method, params=None):
        return self.browser.command(method, params, self.session, self.deadline)

    def _note(self, event):
        method, params = event.get("method"), event.get("params", {})
        rid = params.get("requestId")
        if method == "Network.requestWillBeSent":
            self.requests[rid] = {"url": params["request"]["url"], "status": None, "bytes": 0,
                                  "failed": None, "start": params["timestamp"], "end": None}
        elif rid in self.requests:
            if method == "Network.responseReceived":
                self.requests[rid]["status"] = params["response"]["status"]
            elif method == "Network.loadingFinished":
                self.requests[rid]["bytes"] = params["encodedDataLength"]
                self.requests[rid]["end"] = params["timestamp"]
            elif method == "Network.loadingFailed":
                self.requests[rid]["failed"] = params.get("blockedReason") or params.get("errorText") or "failed"
        self.events.append(event)

    def navigate(self, url):
        """Starts the navigation and returns at once."""
        self.opened = time.monotonic()
        self.loads = len(self.events)
        self.call("Page.navigate", {"url": url})

    def open(self, url):
        """Navigates and returns once the page has loaded (its own scripts may still be busy)."""
        self.navigate(url)
        self.wait_for(self.loaded, "the page to load")

    def loaded(self):
        """Whether the page navigate() started has fired its load event."""
        self.call("Runtime.evaluate", {"expression": "0"})
        return any(e.get("method") == "Page.loadEventFired" for e in self.events[self.loads:])

    def evaluate(self, expression, wait=False):
        """The expression's value; with wait, the value of the promise it gives, once settled."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": wait})
        return result.get("result", {}).get("value")

    def click(self, x, y):
        """A real left click at a point of the page, in CSS pixels: it counts as the user's."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def press(self, key, code, key_code, text=""):
        """A real key press (down and up) on the focused element; text is what the key types."""
        for kind in ("keyDown", "keyUp"):
            event = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code}
            if kind == "keyDown" and text:
                event["text"] = text
            self.call("Input.dispatchKeyEvent", event)

    def pixel(self, x, y):
        """The colour (0xRRGGBB) shown at a point of the page, in CSS pixels."""
        shot = self.call("Page.captureScreenshot",
                         {"format": "png", "clip": {"x": x, "y": y, "width": 1, "height": 1, "scale": 1}})
        return png_pixel(base64.b64decode(shot["data"]))

    def wait_for(self, condition, what, timeout=20.0, interval=0.03):
        """Polls condition() until it gives a true value; that value, or BrowserTimeout."""
        end = min(self.deadline, time.monotonic() + timeout)
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() + interval >= end:
                raise BrowserTimeout("waited in vain for " + what)
            time.sleep(interval)

    def close(self):
        """Closes the tab with its browser context; the browser itself stays."""
        self.browser.pages.pop(self.session, None)
        if self.context and self.browser.alive():
            try:
                self.browser.command("Target.disposeBrowserContext", {"browserContextId": self.context},
                                     deadline=time.monotonic() + 30)
            except BrowserTimeout:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Browser:
    def __init__(self, width=1000, height=600, deadline=60.0, args=(), cache=False):
        self.profile = tempfile.mkdtemp(prefix="jv-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def wire():
            # The browser reads commands on descriptor 3 and writes answers to 4.
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        args = [chromium_path(), "--headless=new", "--no-sandbox", "--disable-gpu",
                "--remote-debugging-pipe", "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "--hide-scrollbars", "--mute-audio",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-features=Translate,MediaRouter",
                "--proxy-server=direct://", "--proxy-bypass-list=*"] + list(args) + ["about:blank"]
        self.process = subprocess.Popen(args, preexec_fn=wire, pass_fds=(3, 4),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.pages = {}  # session id -> Page
        start = time.monotonic() + deadline
        # The window the browser opened with, so screenshots have a visible page to take.
        while True:
            targets = self.command("Target.getTargets", deadline=start)["targetInfos"]
            first = [t["targetId"] for t in targets if t["type"] == "page"]
            if first:
                break
            if time.monotonic() >= start:
                self.close()
                raise BrowserTimeout("waited in vain for the browser's first page")
            time.sleep(0.03)
        self.first = Page(self, first[0], width, height, deadline, cache)

    # --- the protocol

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                self.close()
                raise BrowserTimeout("the browser did not answer in time")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                self.close()
                raise BrowserTimeout("the browser went away")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def command(self, method, params=None, session=None, deadline=None):
        """Sends a command (to a page's session, or to the browser) and waits for its answer;
        events that arrive meanwhile go to their pages."""
        if not self.alive():
            raise BrowserTimeout("the browser has gone")
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message(deadline or time.monotonic() + 60)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            page = self.pages.get(answer.get("sessionId"))
            if page and "method" in answer:
                page._note(answer)

    def page(self, width=1000, height=600, deadline=120.0, cache=False):
        """A new tab in a browser context of its own, closed with the page (use it in a with)."""
        end = time.monotonic() + deadline
        context = self.command("Target.createBrowserContext", deadline=end)["browserContextId"]
        target = self.command("Target.createTarget", {"url": "about:blank", "browserContextId": context,
                                                      "newWindow": True}, deadline=end)["targetId"]
        return Page(self, target, width, height, deadline, cache, context)

    def alive(self):
        return self.process.poll() is None and self.to_browser is not None

    # --- the first tab's page calls, for a browser used as one page

    def __getattr__(self, name):
        if name in ("call", "open", "navigate", "loaded", "evaluate", "click", "press", "pixel", "wait_for",
                    "requests", "events", "opened"):
            return getattr(self.__dict__["first"], name)
        raise AttributeError(name)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        for fd in (self.to_browser, self.from_browser):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.to_browser = self.from_browser = None
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def png_pixel(data):
    """The first pixel of a PNG of 8-bit RGB or RGBA (what the screenshots are), as 0xRRGGBB."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    width, _, depth, color, _, _, interlace = header
    assert depth == 8 and color in (2, 6) and interlace == 0
    raw = zlib.decompress(idat)
    # The first row's first pixel: every filter but "up"/"Paeth"/"average" with a zero row above
    # leaves it as stored, and with no row above those reduce to the same.
    filt, pixel = raw[0], raw[1:4]
    assert filt in (0, 1, 2, 3, 4)
    return int.from_bytes(pixel, "big")


def run_with_retry(test, attempts=2):
    """Runs test() again once if the browser timed out or hung (test() opens its own page, in a
    browser that is started afresh when the last one hung)."""
    for attempt in range(attempts):
        try:
            return test()
        except BrowserTimeout as e:
            if attempt + 1 == attempts:
                raise
            print("browser run timed out (%s); trying once more" % e, flush=True)
