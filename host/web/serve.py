"""Serves the built page on 127.0.0.1 (./run-web.sh runs it): a plain local server, as the page
needs http:// to fetch its code and data. Never cached, so a reload after a rebuild gets the new
build.

    python3 host/web/serve.py SITE_FOLDER [PORT]     (PORT 0 or busy: any free one)
"""

import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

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
