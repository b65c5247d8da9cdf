#!/usr/bin/env python3
"""The demo server: the sample catalog and version documents, the web player and the demo movies,
on loopback.

usage: demo_server.py [--port N] [--root DIR] [--catalog FILE] [--movies DIR] [--ruffle DIR]
                      [--no-cors] [--fault MODE] [--gzip]
  /kest/config.html    -> FILE (default DIR/config.html)
  /kest/Vditionh.txt   -> DIR/Vditionh.txt                 (DIR default: demo/)
  /player/             -> web/player/index.html, and the page's other files beside it
  /player/ruffle/NAME  -> the Ruffle files: --ruffle DIR (default: where scripts/setup.sh
                          installs them, build/third_party/web-player/node_modules/@ruffle-rs/ruffle)
  /movies/NAME.swf     -> --movies DIR (the build makes them: BUILD/demo/movies); the answers
                          carry "Access-Control-Allow-Origin: *" unless --no-cors
Any other path answers 404. Binds 127.0.0.1 only.

The two /kest/ documents carry an ETag and a Last-Modified, and a request whose If-None-Match or
If-Modified-Since matches is answered 304 without a body. With --gzip they are sent gzipped to a
request that accepts gzip. --fault makes them misbehave, to see the program on a bad network:
  delay:MS   answer after MS milliseconds        hang       accept, read, never answer
  close      read the request, close at once     404, 500   answer with that error page
  truncated  announce the whole body, send half, close
"""
import argparse
import email.utils
import gzip
import hashlib
import http.server
import os
import re
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
DEFAULT_RUFFLE = os.path.join(ROOT, "build", "third_party", "web-player", "node_modules",
                              "@ruffle-rs", "ruffle")
NAME = re.compile(r"^[A-Za-z0-9_-][A-Za-z0-9._-]*$")  # one file name, no folders, no ".."
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".swf": "application/x-shockwave-flash",
    ".map": "application/json",
}


class Routes:
    """Where each path's file is: the documents by name, the folders by prefix."""

    def __init__(self, root, catalog=None, movies=None, ruffle=DEFAULT_RUFFLE,
                 player=os.path.join(ROOT, "web", "player"), cors=True, fault=None, gzip_documents=False):
        self.documents = {"/kest/config.html": catalog or os.path.join(root, "config.html"),
                          "/kest/Vditionh.txt": os.path.join(root, "Vditionh.txt")}
        # Longest prefix first: /player/ruffle/ before /player/.
        self.folders = [("/player/ruffle/", ruffle), ("/player/", player), ("/movies/", movies)]
        self.cors = cors
        self.fault = fault
        self.gzip_documents = gzip_documents

    def file_for(self, path):
        if path in self.documents:
            return self.documents[path], "text/html"
        if path == "/player/":
            path += "index.html"
        for prefix, folder in self.folders:
            if path.startswith(prefix):
                name = path[len(prefix):]
                if folder and NAME.match(name):
                    ext = os.path.splitext(name)[1]
                    return os.path.join(folder, name), TYPES.get(ext, "application/octet-stream")
                return None, None
        return None, None


def make_handler(routes, requests=None):
    """requests, when given, receives every request's path, query included, as it arrives."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if requests is not None:
                requests.append(self.path)
            path = self.path.split("?", 1)[0]
            if path == "/player":  # the page's own files are named relative to the folder
                self.send_response(301)
                self.send_header("Location", "/player/" + self.path[len(path):])
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if path in routes.documents and self.document_fault(routes.fault):
                return
            name, kind = routes.file_for(path)
            body, status = b"<html><body>Not Found</body></html>", 404
            if name:
                try:
                    with open(name, "rb") as f:
                        body, status = f.read(), 200
                except OSError:
                    kind = None
            if status == 200 and path in routes.documents:
                self.send_document(name, body, kind, routes)
                return
            self.send_response(status)
            self.send_header("Content-Type", kind if status == 200 else "text/html")
            self.send_header("Content-Length", str(len(body)))
            if routes.cors and path.startswith("/movies/"):
                self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()
            self.wfile.write(body)

        def document_fault(self, fault):
            """Misbehaves as --fault asks; True when the request has been dealt with."""
            if not fault:
                return False
            if fault.startswith("delay:"):
                time.sleep(int(fault[len("delay:"):]) / 1000)
                return False
            if fault == "hang":
                threading.Event().wait()
            if fault == "close":
                self.close_connection = True
                return True
            if fault in ("404", "500"):
                body = ("<html><body>%s</body></html>" % fault).encode()
                self.send_response(int(fault))
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return True
            return False

        def send_document(self, name, body, kind, routes):
            """A /kest/ document: validators, 304 when unchanged, gzip when asked, half when cut."""
            etag = '"%s"' % hashlib.sha1(body).hexdigest()[:16]
            modified = email.utils.formatdate(int(os.path.getmtime(name)), usegmt=True)
            unchanged = self.headers.get("If-None-Match") == etag or (
                not self.headers.get("If-None-Match") and self.headers.get("If-Modified-Since") == modified)
            if unchanged:
                self.send_response(304)
                self.send_header("ETag", etag)
                self.send_header("Last-Modified", modified)
                self.end_headers()
                return
            encoding = None
            if routes.gzip_documents and "gzip" in self.headers.get("Accept-Encoding", ""):
                body, encoding = gzip.compress(body, mtime=0), "gzip"
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("ETag", etag)
            self.send_header("Last-Modified", modified)
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.end_headers()
            self.wfile.write(body[:len(body) // 2] if routes.fault == "truncated" else body)

        def log_message(self, fmt, *args):
            pass

    return Handler


def make_server(routes, port=0, requests=None):
    """A server on 127.0.0.1 (port 0: a free one, server.server_address[1]); serve_forever runs it."""
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), make_handler(routes, requests))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--port", type=int, default=80)
    parser.add_argument("--root", default=os.path.join(ROOT, "demo"))
    parser.add_argument("--catalog", help="the catalog document (default ROOT/config.html)")
    parser.add_argument("--movies", help="the folder of the demo movies")
    parser.add_argument("--ruffle", default=DEFAULT_RUFFLE)
    parser.add_argument("--no-cors", dest="cors", action="store_false")
    parser.add_argument("--fault", help="delay:MS, hang, close, 404, 500 or truncated (the /kest/ documents)")
    parser.add_argument("--gzip", action="store_true", help="gzip the /kest/ documents where accepted")
    args = parser.parse_args()
    if args.fault and not re.match(r"^(delay:\d+|hang|close|404|500|truncated)$", args.fault):
        parser.error("unknown --fault " + args.fault)
    routes = Routes(args.root, args.catalog, args.movies, args.ruffle, cors=args.cors, fault=args.fault,
                    gzip_documents=args.gzip)
    make_server(routes, args.port).serve_forever()


if __name__ == "__main__":
    main()
