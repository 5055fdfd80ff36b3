"""Serves the built page on 127.0.0.1 (./run-web.sh runs it) as a host should (docs/web-host.md,
"Hosting"): the page needs http:// to fetch its code and data.

- A file with a compressed twin (NAME.br, NAME.gz, made by make_site.py) is sent as that twin
  with Content-Encoding when the browser takes it, brotli first.
- Files named by their content (NAME.0123456789ab.EXT) may be kept for a year; everything else
  (index.html, sw.js, the manifest, the QA scripts) is asked for again each time (no-cache), so
  a new build is seen at once and its worker installs it.

    python3 host/web/serve.py SITE_FOLDER [PORT]     (PORT 0 or busy: any free one)

Importable: PageHandler serves a folder this way (the browser test counts its bytes).
"""

import email.utils
import functools
import http.server
import os
import re
import sys

CONTENT_NAMED = re.compile(r"\.[0-9a-f]{12}\.[A-Za-z0-9]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header takes (q=0 refuses)."""
    taken = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        if not fields[0]:
            continue
        q = 1.0
        for field in fields[1:]:
            if field.startswith("q="):
                try:
                    q = float(field[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            taken.add(fields[0].lower())
    return taken


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".css": "text/css", ".html": "text/html"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        sent, coding = path, None
        takes = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in takes and os.path.isfile(path + suffix):
                sent, coding = path + suffix, name
                break
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(f.fileno())
        since = self.headers.get("If-Modified-Since")
        if since and not self.headers.get("If-None-Match"):
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    f.close()
                    self.send_response(304)
                    self.send_cache_headers(path, coding is not None or os.path.isfile(path + ".gz"))
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError):
                pass
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
        self.send_cache_headers(path, coding is not None or os.path.isfile(path + ".gz"))
        self.end_headers()
        return f

    def send_cache_headers(self, path, has_twins):
        if CONTENT_NAMED.search(os.path.basename(path)):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        if has_twins:
            self.send_header("Vary", "Accept-Encoding")

    def log_message(self, format, *args):
        pass


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8080
    handler = functools.partial(PageHandler, directory=site)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as busy:
        print("port %d: %s; taking a free one" % (port, busy.strerror), file=sys.stderr)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    host, port = server.server_address[:2]
    print("bellhop in the browser: http://%s:%d/  (Ctrl-C stops the server)" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
