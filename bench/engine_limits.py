#!/usr/bin/env python3
"""What the media engine reads for one item when a server makes it read without end, as a page
plays the item (a MediaPlayer given the address): its peak memory and the requests it makes.

A loopback HTTP server here plays the hostile servers and counts every request it gets (all of
them, and those with the engine's user agent, "libmpv"):
  a  master-behind-master  a master of one variant, which is a master of 200,000 variants
  b  two-faced             200,000 variants to the engine's user agent, 2 to anyone else
  c  chain                 masters three levels deep, the last of 200,000 variants
  d  self                  a master that lists itself
Every variant of the floods answers 404 at once. build/bench/engine_limits plays each case's
address until the item fails, --seconds pass, or its resident memory passes --limit MB (then the
run is stopped: the reading had no bound); then the item goes and, 3 s later, its memory is read.

Prints per case and build: how it ended and when, resident memory before, at the peak and after
the item went, the requests until the item failed (or the run ended) and in the 3 s after.
Aim: every case fails within 10 s, its peak within 100 MB of where it stood, and no request
comes once it failed; the script fails past it. --compare DIR runs another build's tool (for
example one from before a change) on the same cases, not held to the aim.

usage: bench/engine_limits.py [--seconds S] [--limit MB] [--build DIR] [--compare DIR] [--cases abcd]
"""
import argparse
import os
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MPEGURL = "application/vnd.apple.mpegurl"
CASES = {
    "a": ("master-behind-master", "/one.m3u8"),
    "b": ("two-faced", "/two-faced.m3u8"),
    "c": ("chain", "/level0.m3u8"),
    "d": ("self", "/self.m3u8"),
}


def master(variants, address):
    lines = ["#EXTM3U"]
    for i in range(variants):
        lines.append(f"#EXT-X-STREAM-INF:BANDWIDTH={100000 + i},RESOLUTION=320x180")
        lines.append(address.format(i=i))
    return ("\n".join(lines) + "\n").encode()


def serve():
    flood = master(200000, "v{i}.m3u8")
    playlists = {
        "/one.m3u8": master(1, "flood.m3u8"),
        "/flood.m3u8": flood,
        "/level0.m3u8": master(1, "level1.m3u8"),
        "/level1.m3u8": master(1, "level2.m3u8"),
        "/level2.m3u8": flood,
        "/self.m3u8": master(1, "self.m3u8"),
    }
    small = master(2, "v{i}.m3u8")
    requests = []
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        disable_nagle_algorithm = True

        def log_message(self, *args):
            pass

        def do_GET(self):
            agent = self.headers.get("User-Agent", "")
            with lock:
                requests.append((time.monotonic(), self.path, agent))
            body = playlists.get(self.path)
            if self.path == "/two-faced.m3u8":
                body = flood if "libmpv" in agent else small
            if body is None:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", MPEGURL)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass

    class Server(ThreadingHTTPServer):
        daemon_threads = True

        def handle_error(self, request, client_address):
            # An engine that stops reading mid-reply (as the item fails) resets its connection.
            if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
                super().handle_error(request, client_address)

    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}", requests, lock


def run(tool, url, seconds, limit, requests, lock):
    with lock:
        requests.clear()
    process = subprocess.Popen([tool, url, str(seconds), str(limit)], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    failed_at = None
    result = {}
    for line in process.stdout:
        fields = line.split()
        if fields and fields[0] == "failed_at":
            failed_at = time.monotonic()
        elif fields and fields[0] == "outcome":
            result = dict(zip(fields[0::2], fields[1::2]))
    process.wait()
    ended = time.monotonic()
    with lock:
        seen = list(requests)
    # What the engine had under way when it heard of the failure may still come in: 0.5 s.
    cut = (failed_at + 0.5) if failed_at is not None else ended
    result["requests"] = sum(1 for t, _, _ in seen if t <= cut)
    result["engine"] = sum(1 for t, _, agent in seen if t <= cut and "libmpv" in agent)
    result["after"] = sum(1 for t, _, _ in seen if t > cut)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=int, default=20, help="longest a case plays")
    parser.add_argument("--limit", type=int, default=2000, help="resident MB at which a run is stopped")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--compare", help="another build whose tool plays the same cases")
    parser.add_argument("--cases", default="abcd")
    args = parser.parse_args()

    tools = {"build": os.path.join(args.build, "bench", "engine_limits")}
    if args.compare:
        tools["compared"] = os.path.join(args.compare, "bench", "engine_limits")
    for tool in tools.values():
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} not found: build first (scripts/build)")

    server, base, requests, lock = serve()
    missed = []
    print(f"{'case':<22} {'build':<9} {'outcome':<8} {'at s':>6} {'before':>7} {'peak':>7} {'after':>7}"
          f" {'requests':>9} {'engine':>7} {'later':>6}")
    try:
        for key in args.cases:
            name, path = CASES[key]
            for label, tool in tools.items():
                r = run(tool, base + path, args.seconds, args.limit, requests, lock)
                print(f"{key} {name:<20} {label:<9} {r.get('outcome', '?'):<8} {float(r.get('seconds', 0)):>6.1f}"
                      f" {r.get('before_mb', '?'):>5}MB {r.get('peak_mb', '?'):>5}MB {r.get('after_mb', '?'):>5}MB"
                      f" {r['requests']:>9} {r['engine']:>7} {r['after']:>6}", flush=True)
                if label != "build":
                    continue
                if (r.get("outcome") != "failed" or float(r.get("seconds", 99)) > 10
                        or float(r.get("peak_mb", 1e9)) - float(r.get("before_mb", 0)) > 100 or r["after"] > 0):
                    missed.append(name)
    finally:
        server.shutdown()
    print("aim: each case fails within 10 s, peak within 100 MB of before, no request after the failure")
    if missed:
        sys.exit("past the aim: " + ", ".join(missed))


if __name__ == "__main__":
    main()
