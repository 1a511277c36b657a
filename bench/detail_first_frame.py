#!/usr/bin/env python3
"""Time from handing a detail page its content id to its first video frame on the screen, against
the mpv command-line player opening the same stream, side by side, cold against cold. Aim: the
page, less the round trip of its detail request, within 1.3x of mpv.

A loopback HTTP server made here stands in for the video back end and the streaming server: it
answers the detail request with a movie (or a hot clip) whose stream is an HLS stream made with
ffmpeg, and serves that stream. Audio goes to the null output.
  page:  build/bench/detail_first_frame, from setting the content id (the page presented, its
         detail request on loopback, the reply read, the stream chosen and loaded) to the first
         frame of its player on the screen (put there directly, or painted by the window); play
         is pressed as soon as the reply shows and the designed three-second countdown is
         skipped. The first page of its process is cold: the fonts are loaded and the media
         module is mapped (as mpv's libraries are when it starts), but no engine has started and
         no stream has been opened before it; the page starts its own player's engine while its
         request is out, as the program does.
  mpv:   mpv --vo=null opening the stream's address in a process of its own, timed from its log
         as in first_frame.py (its core set-up falls outside the span).
  round trip: the page's detail request, from its arrival at the server to its reply (the time
         the page waited for the peer).
One run is a page process and an mpv process (and a direct page process, see below), the order
rotated from run to run. The figure is the median of the runs' ratios (cold page - round trip) /
mpv, with its 95 % interval; runs are added until the interval tells the aim (benchkit.py). Exits
with 1 when it is missed. Each page process then opens a second page, warm (engine and codecs used
before in the process); its median is printed for reading, without an aim: mpv has nothing like
it to compare with (its second file reuses the player, where a new page makes a new one).

With --cycles N it measures memory instead: one process opens the page, plays it to its first
frame and closes it N times, and the resident memory after each close (once the page's engine has
shut down: no libmpv thread left) is printed with the growth from the 5th opening to the 30th and
to the last (the aim: within 10 %), and how long each close took to settle (a close that reaches
the tool's 5 s cap is counted and told). --compare DIR measures another build (for example one
from before a change) the same way, right after.

--proxy-share adds, to each run, the same page process with its engine reading the stream from
the server directly instead of through the program's media proxy (a bench-only media module, see
benchkit.direct_engine), and prints the proxy's share, cold and warm: the median of the runs'
ratios page / direct page (each less its round trip) and of their differences.

Pin it to two cores (taskset -c 2,3 bench/detail_first_frame.py).

usage: bench/detail_first_frame.py [--least N] [--most N] [--size WxH] [--seconds S] [--page movie|hot]
                                  [--proxy-share] [--build DIR]
       bench/detail_first_frame.py --cycles N [--compare DIR] [--page movie|hot] [--build DIR]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import (DIRECT_LOADS, ProxyShare, QuietHandler, Ratio, RequestLog, Verdict,  # noqa: E402
                      bench_tools, default_build, direct_engine, load_average, make_stream, mpv_run,
                      run_until_decided, serve, tool_values)

BASE = "/yarrovideo/1.1.2"
AIM = 1.3
MEMORY_AIM = 10  # per cent, from the 5th opening to the last
SETTLE_CAP_MS = 5000  # the longest the tool waits for a closed page's engine to shut down
KINDS = ("cold", "warm")
DETAIL_REQUEST = {"movie": BASE + "/movieContentView", "hot": BASE + "/hotVideoContentViewServlet"}


class Handler(QuietHandler):
    """The back end (the detail requests) and the streaming server (the folder)."""

    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        self.rfile.read(length)
        stream = f"http://127.0.0.1:{self.server.server_port}/index.m3u8"
        if self.path == DETAIL_REQUEST["movie"]:
            reply = {"movieData": {"contentId": "m1", "contentName": "bench", "sdPlayUrl": stream},
                     "recommendList": [], "watchingList": []}
        elif self.path == DETAIL_REQUEST["hot"]:
            reply = {"contentId": "h1", "contentName": "bench", "playUrl": stream,
                     "recommendList": [], "watchingList": []}
        else:
            reply = {"status": 0}
        self.reply(json.dumps(reply).encode(), "application/json")


def page_run(tool, server, api, page, direct=None):
    """The cold and the warm page of one process, each with its detail request's round trip;
    direct: the environment of its direct engine."""
    server.requests.take()
    values = tool_values([tool, api, "m1", "2", page], ["page_ms"] + ([DIRECT_LOADS] if direct else []), direct)
    times = values["page_ms"]
    if direct and len(values[DIRECT_LOADS]) != 2:
        raise RuntimeError(f"two pages loaded {len(values[DIRECT_LOADS])} items directly")
    trips = RequestLog.waits(server.requests.take(), DETAIL_REQUEST[page])
    if len(times) != 2 or len(trips) != 2:
        raise RuntimeError(f"two pages gave {len(times)} times and made {len(trips)} detail requests")
    return {kind: (times[i], trips[i]) for i, kind in enumerate(KINDS)}


def memory_run(tool, api, page, cycles):
    """Resident memory (kB), threads and the milliseconds the process took to settle after each of
    cycles openings in one process."""
    out = subprocess.run([tool, api, "m1", str(cycles), page], capture_output=True, text=True)
    rss, threads, settled = [], [], []
    for line in out.stdout.splitlines():
        fields = line.split()
        if fields and fields[0] == "rss_kb":
            rss.append(int(fields[2]))
            threads.append(int(fields[4]))
            settled.append(int(fields[6]) if len(fields) > 6 else -1)
    if out.returncode != 0 or len(rss) != cycles:
        raise RuntimeError(f"{tool} failed: " + out.stderr[-2000:])
    return rss, threads, settled


def memory_report(builds, api, page, cycles, verdict):
    results = {name: memory_run(tool, api, page, cycles) for name, tool in builds.items()}
    print("opening  " + "  ".join(f"{name + ' MB':>12}  {'threads':>7}" for name in builds))
    marks = sorted({1, 5, 10, 20, 30, 40, cycles} & set(range(1, cycles + 1)))
    for n in marks:
        print(f"{n:>7}  " + "  ".join(f"{results[name][0][n - 1] / 1024:>12.1f}  {results[name][1][n - 1]:>7}"
                                        for name in builds))
    for name, (rss, _, settled) in results.items():
        if min(settled) >= 0:
            capped = sum(1 for ms in settled if ms >= SETTLE_CAP_MS)
            print(f"{name}: settled after each closing in {statistics.median(settled):.0f} ms (median), "
                  f"{max(settled)} ms at most; the {SETTLE_CAP_MS} ms cap reached {capped} times")
        base = rss[min(5, cycles) - 1]
        line = f"{name}: 5th {base / 1024:.1f} MB"
        for n in (30, cycles):
            if n <= cycles:
                line += f", {n}th {rss[n - 1] / 1024:.1f} MB ({(rss[n - 1] - base) / base * 100:+.1f} %)"
        print(line)
        growth = (rss[-1] - base) / base * 100
        if name == "page":
            verdict.check(f"growth from the 5th opening to the {cycles}th", abs(growth), MEMORY_AIM, " %")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--least", type=int, default=21, help="runs before the intervals may end them")
    parser.add_argument("--most", type=int, default=101, help="runs at most")
    parser.add_argument("--size", default="640x360", help="video size")
    parser.add_argument("--seconds", type=int, default=5, help="length of the stream")
    parser.add_argument("--page", default="movie", choices=["movie", "hot"])
    parser.add_argument("--build", default=default_build())
    parser.add_argument("--cycles", type=int, help="measure resident memory over this many openings")
    parser.add_argument("--compare", help="with --cycles: another build measured the same way")
    parser.add_argument("--proxy-share", action="store_true",
                        help="add the page with its engine reading the server directly, not through the media proxy")
    args = parser.parse_args()

    tools = bench_tools("detail_first_frame", "page", args.build, args.compare)
    tool = tools["page"]
    verdict = Verdict()
    print(f"load average at the start: {load_average()}")

    with tempfile.TemporaryDirectory(prefix="detail-first-frame-") as work:
        stream = os.path.join(work, "stream")
        make_stream(stream, args.size, args.seconds)
        server, origin = serve(stream, Handler)
        api = origin + BASE
        url = origin + "/index.m3u8"
        if args.cycles:
            memory_report(tools, api, args.page, max(1, args.cycles), verdict)
            server.shutdown()
            verdict.exit()
        direct = direct_engine(args.build, url) if args.proxy_share else None
        # One unmeasured run of each warms the disk cache and the libraries.
        page_run(tool, server, api, args.page)
        if direct:
            page_run(tool, server, api, args.page, direct)
        mpv_run(url, work)
        shares = {kind: ProxyShare(f"page {kind}, less its round trip") for kind in KINDS} if direct else {}

        ratio = Ratio("(cold page - round trip) / mpv", AIM)
        pages = {kind: [] for kind in KINDS}
        mpvs = []
        print(f"{'run':>3}  {'page cold':>10}  {'trip':>5}  {'page warm':>10}  {'trip':>5}  {'mpv':>8}" +
              (f"  {'direct cold':>11}  {'direct warm':>11}" if direct else ""))
        sides = ["page", "mpv"] + (["direct"] if direct else [])

        def run_once(run):
            # Rotate which goes first.
            shift = (run - 1) % len(sides)
            row = {}
            for side in sides[shift:] + sides[:shift]:
                if side == "mpv":
                    row[side] = mpv_run(url, work)[0]
                else:
                    row[side] = page_run(tool, server, api, args.page, direct if side == "direct" else None)
            page, mpv = row["page"], row["mpv"]
            for kind in KINDS:
                pages[kind].append(page[kind][0])
            mpvs.append(mpv)
            p, trip = page["cold"]
            ratio.add((p - trip) / mpv)
            for kind, share in shares.items():
                share.add(page[kind][0] - page[kind][1], row["direct"][kind][0] - row["direct"][kind][1])
            print(f"{run:>3}" + "".join(f"  {page[kind][0]:>10.1f}  {page[kind][1]:>5.1f}" for kind in KINDS) +
                  f"  {mpv:>8.1f}" + "".join(f"  {row['direct'][kind][0]:>11.1f}" for kind in shares), flush=True)

        run_until_decided(run_once, [ratio], args.least, args.most)
        server.shutdown()

    print(f"load average at the end: {load_average()}")
    print(f"medians: page cold {statistics.median(pages['cold']):.1f} ms, mpv {statistics.median(mpvs):.1f} ms; "
          f"page warm {statistics.median(pages['warm']):.1f} ms (no aim)")
    verdict.ratio(ratio)
    for share in shares.values():
        print("the media proxy's share (no aim): " + share.line())
    verdict.exit()

if __name__ == "__main__":
    main()
