#!/usr/bin/env python3
"""Time from handing a detail page its content id to the first video frame, against the mpv
command-line player opening the same stream, side by side.

A loopback HTTP server made here stands in for the video back end and the streaming server: it
answers the detail request with a movie (or a hot clip) whose stream is an HLS stream made with
ffmpeg, and serves that stream. In alternating runs, audio to the null output:
  page:  build/bench/detail_first_frame, from setting the content id (the page presented, its
         detail request on loopback, the reply read, the stream chosen and loaded) to the first
         frame its player shows; play is pressed as soon as the reply shows and the designed
         three-second countdown is skipped. It also reports when the reply showed (reply_ms).
         Each measured page is the second of its process: the first loads the fonts, the
         artwork and the media module, as mpv's own start falls outside its span.
  mpv:   mpv --vo=null opening the stream's address on the same server, timed from its log as
         in first_frame.py.
Prints every run, the medians, and the page's time against 1.3 x mpv plus the round trip.

With --cycles N it measures memory instead: one process opens the page, plays it to its first
frame and closes it N times, and the resident memory after each close is printed with the growth
from the 5th opening to the 30th and to the last (the aim: within 10 %). --compare DIR measures
another build (for example one from before a change) the same way, right after.

usage: bench/detail_first_frame.py [--runs N] [--size WxH] [--seconds S] [--page movie|hot] [--build DIR]
       bench/detail_first_frame.py --cycles N [--compare DIR] [--page movie|hot] [--build DIR]
"""
import argparse
import functools
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_frame import ROOT, QuietHandler, bench_tools, make_stream, mpv_run  # noqa: E402

BASE = "/yarrovideo/1.1.2"


def serve(folder):
    """The back end and the streaming server on 127.0.0.1 and a free port."""
    class Handler(QuietHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", 0))
            self.rfile.read(length)
            stream = f"http://127.0.0.1:{self.server.server_port}/index.m3u8"
            if self.path == BASE + "/movieContentView":
                reply = {"movieData": {"contentId": "m1", "contentName": "bench", "sdPlayUrl": stream},
                         "recommendList": [], "watchingList": []}
            elif self.path == BASE + "/hotVideoContentViewServlet":
                reply = {"contentId": "h1", "contentName": "bench", "playUrl": stream,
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


def page_run(tool, api, page):
    out = subprocess.run([tool, api, "m1", "2", page], check=True, capture_output=True, text=True)
    values = {}  # the last run's
    for line in out.stdout.splitlines():
        key, _, value = line.partition(" ")
        if key in ("page_ms", "reply_ms"):
            values[key] = float(value)
    if "page_ms" not in values:
        raise RuntimeError("no measurement from " + tool + ": " + out.stderr)
    return values["page_ms"], values["reply_ms"]


def memory_run(tool, api, page, cycles):
    """Resident memory (kB) and threads after each of cycles openings in one process."""
    out = subprocess.run([tool, api, "m1", str(cycles), page], capture_output=True, text=True)
    rss, threads = [], []
    for line in out.stdout.splitlines():
        fields = line.split()
        if fields and fields[0] == "rss_kb":
            rss.append(int(fields[2]))
            threads.append(int(fields[4]))
    if out.returncode != 0 or len(rss) != cycles:
        raise RuntimeError(f"{tool} failed: " + out.stderr[-2000:])
    return rss, threads


def memory_report(builds, api, page, cycles):
    results = {name: memory_run(tool, api, page, cycles) for name, tool in builds.items()}
    print("opening  " + "  ".join(f"{name + ' MB':>12}  {'threads':>7}" for name in builds))
    marks = sorted({1, 5, 10, 20, 30, 40, cycles} & set(range(1, cycles + 1)))
    for n in marks:
        print(f"{n:>7}  " + "  ".join(f"{results[name][0][n - 1] / 1024:>12.1f}  {results[name][1][n - 1]:>7}"
                                        for name in builds))
    for name, (rss, _) in results.items():
        base = rss[min(5, cycles) - 1]
        line = f"{name}: 5th {base / 1024:.1f} MB"
        for n in (30, cycles):
            if n <= cycles:
                line += f", {n}th {rss[n - 1] / 1024:.1f} MB ({(rss[n - 1] - base) / base * 100:+.1f} %)"
        growth = (rss[-1] - base) / base * 100
        print(line + f"; {'within' if abs(growth) <= 10 else 'over'} 10 % from the 5th to the {cycles}th")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--size", default="640x360", help="video size")
    parser.add_argument("--seconds", type=int, default=5, help="length of the stream")
    parser.add_argument("--page", default="movie", choices=["movie", "hot"])
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--cycles", type=int, help="measure resident memory over this many openings")
    parser.add_argument("--compare", help="with --cycles: another build measured the same way")
    args = parser.parse_args()

    tools = bench_tools("detail_first_frame", "page", args.build, args.compare)
    tool = tools["page"]

    with tempfile.TemporaryDirectory(prefix="detail-first-frame-") as work:
        stream = os.path.join(work, "stream")
        os.mkdir(stream)
        make_stream(stream, args.size, args.seconds)
        server = serve(stream)
        api = f"http://127.0.0.1:{server.server_port}{BASE}"
        url = f"http://127.0.0.1:{server.server_port}/index.m3u8"
        if args.cycles:
            memory_report(tools, api, args.page, max(1, args.cycles))
            server.shutdown()
            return
        # One unmeasured run of each warms the caches and the libraries.
        page_run(tool, api, args.page)
        mpv_run(url, work)

        pages, replies, mpvs = [], [], []
        print(f"{'run':>3}  {'page ms':>9}  {'reply ms':>9}  {'mpv ms':>9}")
        for run in range(1, args.runs + 1):
            if run % 2:
                p, r = page_run(tool, api, args.page)
                m = mpv_run(url, work)
            else:
                m = mpv_run(url, work)
                p, r = page_run(tool, api, args.page)
            pages.append(p)
            replies.append(r)
            mpvs.append(m)
            print(f"{run:>3}  {p:>9.1f}  {r:>9.1f}  {m:>9.1f}")
        server.shutdown()

    p_med, r_med, m_med = statistics.median(pages), statistics.median(replies), statistics.median(mpvs)
    budget = 1.3 * m_med + r_med
    print(f"median  page {p_med:.1f} ms  reply {r_med:.1f} ms  mpv {m_med:.1f} ms")
    print(f"page after the reply / mpv: {(p_med - r_med) / m_med:.2f}; "
          f"page {p_med:.1f} ms against 1.3 x mpv + reply = {budget:.1f} ms "
          f"({'within' if p_med <= budget else 'over'})")


if __name__ == "__main__":
    main()
