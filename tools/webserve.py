#!/usr/bin/env python3
"""Serves the browser build as a real server would: each file with its content type, and the
brotli or gzip copy that tools/web.sh writes beside it when the browser accepts that encoding.
Only on 127.0.0.1, which browsers treat as secure, so the offline worker runs there too.
Usage: webserve.py [--port PORT] FOLDER     (PORT 0 picks a free one; the first line says which)"""

import argparse
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}
# Encodings by preference, with the suffix of their copy.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def answer(self, body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = path.lstrip("/") or "index.html"
        # Only the build's own files, by plain name: nothing outside the folder.
        _, extension = os.path.splitext(name)
        file = os.path.join(self.root, name)
        if "/" in name or "\\" in name or name.startswith(".") or extension not in TYPES \
                or not os.path.isfile(file):
            self.send_error(404)
            return
        accepted = {part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")}
        encoding = None
        for candidate, suffix in ENCODINGS:
            if candidate in accepted and os.path.isfile(file + suffix):
                encoding, file = candidate, file + suffix
                break
        # The copy sent names its version, so that a browser which has it is told so in a few
        # bytes (the offline worker asks again for every file the page just downloaded).
        info = os.stat(file)
        tag = '"%x-%x"' % (info.st_mtime_ns, info.st_size)
        fresh = tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
        self.send_response(304 if fresh else 200)
        self.send_header("ETag", tag)
        self.send_header("Vary", "Accept-Encoding")
        # The page and its worker are checked on every visit; the worker decides what is new.
        self.send_header("Cache-Control", "no-cache")
        if fresh:
            self.end_headers()
            return
        with open(file, "rb") as f:
            data = f.read()
        self.send_header("Content-Type", TYPES[extension])
        self.send_header("Content-Length", str(len(data)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if body:
            self.wfile.write(data)

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), format % args))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("folder")
    args = parser.parse_args()
    Handler.root = os.path.abspath(args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    print("serving %s on http://127.0.0.1:%d/" % (Handler.root, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
