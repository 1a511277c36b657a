#!/usr/bin/env python3
"""Resident memory while a hot clip's web page is opened and closed many times in one process.

A loopback HTTP server made here stands in for the video back end (a hot clip whose address is a
web page) and serves that page, a small page with a script and a picture. build/bench/
detail_web_memory presents the hot-clip page, plays the clip (its web view opens and loads the
page), goes back, and reports the resident memory after each close. Prints the figure after each
close and the growth from the first close to the last (the aim: within 10 %).

usage: bench/detail_web_memory.py [--cycles N] [--build DIR]
"""
import argparse
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_frame import ROOT, QuietHandler  # noqa: E402

BASE = "/yarrovideo/1.1.2"
PAGE = """<!doctype html><html><head><title>clip</title></head>
<body style="margin:0;background:#222;color:#eee">
<canvas id="c" width="480" height="270"></canvas>
<script>
const c = document.getElementById('c').getContext('2d');
let t = 0;
setInterval(() => { c.fillStyle = `hsl(${t++ % 360},60%,40%)`; c.fillRect(0, 0, 480, 270); }, 40);
</script></body></html>"""


def serve(folder):
    class Handler(QuietHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", 0))
            self.rfile.read(length)
            page = f"http://127.0.0.1:{self.server.server_port}/clip.html"
            if self.path == BASE + "/hotVideoContentViewServlet":
                reply = {"contentId": "h1", "contentName": "bench", "playUrl": page, "format": ".html",
                         "recommendList": [], "watchingList": []}
            else:
                reply = {"status": 0}
            body = json.dumps(reply).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cycles", type=int, default=20)
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    args = parser.parse_args()

    tool = os.path.join(args.build, "bench", "detail_web_memory")
    if not os.access(tool, os.X_OK):
        sys.exit(f"{tool} not found: build first (scripts/build)")
    env = dict(os.environ, YARRO_MODULES=os.path.join(args.build, "modules"))
    with tempfile.TemporaryDirectory(prefix="detail-web-memory-") as work:
        with open(os.path.join(work, "clip.html"), "w", encoding="utf-8") as f:
            f.write(PAGE)
        server = serve(work)
        api = f"http://127.0.0.1:{server.server_port}{BASE}"
        out = subprocess.run([tool, api, "h1", str(args.cycles)], capture_output=True, text=True, env=env)
        server.shutdown()
    rss = [int(line.split()[2]) for line in out.stdout.splitlines() if line.startswith("rss_kb ")]
    if len(rss) < 2:
        sys.exit("no measurement: " + out.stderr[-2000:])
    for cycle, kb in enumerate(rss, 1):
        print(f"{cycle:>3}  {kb / 1024:8.1f} MB")
    growth = (rss[-1] - rss[0]) / rss[0] * 100
    print(f"after close 1: {rss[0] / 1024:.1f} MB; after close {len(rss)}: {rss[-1] / 1024:.1f} MB; "
          f"growth {growth:+.1f} % ({'within' if abs(growth) <= 10 else 'over'} 10 %)")
    if out.returncode != 0:
        print(out.stderr[-2000:], file=sys.stderr)
        sys.exit(out.returncode)


if __name__ == "__main__":
    main()
