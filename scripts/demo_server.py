#!/usr/bin/env python3
"""The demo catalog server: serves the sample catalog and version documents on loopback.

usage: demo_server.py [--port N] [--root DIR] [--catalog FILE]
  /kest/config.html   -> FILE, or DIR/config.html
  /kest/Vditionh.txt  -> DIR/Vditionh.txt
Any other path answers 404. Binds 127.0.0.1 only.
"""
import argparse
import http.server
import os

DOCUMENTS = {"/kest/config.html": "config.html", "/kest/Vditionh.txt": "Vditionh.txt"}


def make_handler(root, catalog=None):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            name = DOCUMENTS.get(self.path)
            body, status = b"<html><body>Not Found</body></html>", 404
            if name:
                path = catalog if catalog and name == "config.html" else os.path.join(root, name)
                try:
                    with open(path, "rb") as f:
                        body, status = f.read(), 200
                except OSError:
                    pass
            self.send_response(status)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, fmt, *args):
            pass

    return Handler


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=80)
    parser.add_argument("--root", default=os.path.join(here, "..", "tools", "demo"))
    parser.add_argument("--catalog", help="the catalog document to serve (the native build makes the demo one)")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(args.root, args.catalog))
    server.serve_forever()


if __name__ == "__main__":
    main()
