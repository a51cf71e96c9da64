"""python3's http.server on a folder, except that every ".hex" address gets an
Intel HEX image of --size bytes streamed without a length (a server that does
not say how much is coming). How many bytes went out before the client closed
is written to --log (which appears whole, once the client has closed)."""
import argparse
import functools
import http.server
import os
import sys

LINES = b":10000000000102030405060708090A0B0C0D0E0F78\r\n" * 1024


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        if not self.path.endswith(".hex"):
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.end_headers()
        sent = 0
        try:
            while sent < self.server.size:
                self.wfile.write(LINES)
                sent += len(LINES)
        except (BrokenPipeError, ConnectionResetError):
            pass
        with open(self.server.log + ".tmp", "w", encoding="ascii") as f:
            f.write("%d\n" % sent)
        os.replace(self.server.log + ".tmp", self.server.log)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("port", type=int)
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--directory", required=True)
    p.add_argument("--size", type=int, required=True)
    p.add_argument("--log", required=True)
    a = p.parse_args()
    server = http.server.ThreadingHTTPServer((a.bind, a.port), functools.partial(Handler, directory=a.directory))
    server.size = a.size
    server.log = a.log
    print("Serving HTTP on %s port %d" % server.server_address, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
