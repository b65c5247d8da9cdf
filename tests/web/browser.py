"""Headless Chromium driven through the DevTools protocol on a pipe (no sockets, no extra
packages): open a page, read what it shows, take pixels, watch its network requests.

Every call waits at most until the browser's deadline; a browser that does not answer by then is
killed and BrowserTimeout raised, so a hung run ends and can be tried again.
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


class Browser:
    def __init__(self, width=1000, height=600, deadline=60.0, args=(), cache=False):
        self.deadline = time.monotonic() + deadline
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
        self.events = []
        self.session = None
        self.requests = {}  # request id -> {"url", "status", "bytes", "failed"}
        # The window the browser opened with, so screenshots have a visible page to take.
        target = self.wait_for(self._first_page, "the browser's first page")
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Network", "Runtime"):
            self.call(domain + ".enable")
        self.call("Network.setCacheDisabled", {"cacheDisabled": not cache})
        # The page's viewport exactly, whatever the headless window's frame takes.
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def _first_page(self):
        pages = [t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
        return pages[0]["targetId"] if pages else None

    # --- the protocol

    def _read_message(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                self.close()
                raise BrowserTimeout("the browser did not answer in time")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise BrowserTimeout("the browser went away")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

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
                self.requests[rid]["failed"] = params.get("errorText") or "failed"
        self.events.append(event)

    def call(self, method, params=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self._note(answer)

    # --- what a test asks

    def open(self, url):
        """Navigates and returns once the page has loaded (its own scripts may still be busy)."""
        self.opened = time.monotonic()
        mark = len(self.events)
        self.call("Page.navigate", {"url": url})
        self.wait_for(lambda: self.call("Runtime.evaluate", {"expression": "0"}) is not None and any(
            e.get("method") == "Page.loadEventFired" for e in self.events[mark:]), "the page to load")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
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

    def wait_for(self, condition, what, timeout=20.0):
        """Polls condition() until it gives a true value; that value, or BrowserTimeout."""
        end = min(self.deadline, time.monotonic() + timeout)
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() >= end:
                raise BrowserTimeout("waited in vain for " + what)
            time.sleep(0.03)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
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
    """Runs test() (which opens its own Browser) again once if the browser timed out or hung."""
    for attempt in range(attempts):
        try:
            return test()
        except BrowserTimeout as e:
            if attempt + 1 == attempts:
                raise
            print("browser run timed out (%s); trying once more" % e, flush=True)
