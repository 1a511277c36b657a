#!/usr/bin/env python3
"""Resident memory while a hot clip's web page is opened and closed many times in one process.

A loopback HTTP server made here stands in for the video back end (a hot clip whose address is a
web page) and serves that page, a small page with a script and a picture. build/bench/
detail_web_memory presents the hot-clip page, plays the clip (its web view opens and loads the
page), goes back, and reports the resident memory after each close. Prints the figure after each
close and the growth from the 5th close to the last (the aim: within 10 %); exits with 1 past it.

usage: bench/detail_web_memory.py [--cycles N (50)] [--build DIR]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import QuietHandler, Verdict, default_build, serve  # noqa: E402

BASE = "/yarrovideo/1.1.2"
MEMORY_AIM = 10  # per cent, from the 5th close to the last
PAGE = """<!doctype html><html><head><title>clip</title><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#222;color:#eee">
<canvas id="c" width="480" height="270"></canvas>
<script>
const c = document.getElementById('c').getContext('2d');
let t = 0;
setInterval(() => { c.fillStyle = `hsl(${t++ % 360},60%,40%)`; c.fillRect(0, 0, 480, 270); }, 40);
</script></body></html>"""


class Handler(QuietHandler):
    """The back end (a hot clip whose address is the page) and the page's folder."""

    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        self.rfile.read(length)
        page = f"http://127.0.0.1:{self.server.server_port}/clip.html"
        if self.path == BASE + "/hotVideoContentViewServlet":
            reply = {"contentId": "h1", "contentName": "bench", "playUrl": page, "format": ".html",
                     "recommendList": [], "watchingList": []}
        else:
            reply = {"status": 0}
        self.reply(json.dumps(reply).encode(), "application/json")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cycles", type=int, default=50)
    parser.add_argument("--build", default=default_build())
    args = parser.parse_args()

    tool = os.path.join(args.build, "bench", "detail_web_memory")
    if not os.access(tool, os.X_OK):
        sys.exit(f"{tool} not found: build first (scripts/build)")
    with tempfile.TemporaryDirectory(prefix="detail-web-memory-") as work:
        with open(os.path.join(work, "clip.html"), "w", encoding="utf-8") as f:
            f.write(PAGE)
        server, origin = serve(work, Handler)
        api = origin + BASE
        out = subprocess.run([tool, api, "h1", str(args.cycles)], capture_output=True, text=True)
        server.shutdown()
    rss = [int(line.split()[2]) for line in out.stdout.splitlines() if line.startswith("rss_kb ")]
    if out.returncode != 0 or len(rss) < 5:
        sys.exit(f"no measurement ({len(rss)} closes): " + out.stderr[-2000:])
    for cycle, kb in enumerate(rss, 1):
        print(f"{cycle:>3}  {kb / 1024:8.1f} MB")
    base = rss[4]
    growth = (rss[-1] - base) / base * 100
    print(f"after close 5: {base / 1024:.1f} MB; after close {len(rss)}: {rss[-1] / 1024:.1f} MB")
    verdict = Verdict()
    verdict.check(f"growth from the 5th close to the {len(rss)}th", abs(growth), MEMORY_AIM, " %")
    verdict.exit()

if __name__ == "__main__":
    main()
