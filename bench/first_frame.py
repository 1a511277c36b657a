#!/usr/bin/env python3
"""Time from starting an HLS stream to its first frame on screen, over loopback HTTP: the player
view as the program plays it (FMGVideoPlayView, its MediaPlayer and VideoSurface) against the mpv
command-line player, side by side. Aim: the view within 1.1x of mpv.

The stream, made here with ffmpeg, is served by a local HTTP server; both open the same address,
one right after the other in alternating order, audio to the null output, each in a process of
its own (cold against cold).
  view: build/bench/player_view_bench first-frame: from setting the address and play to the
        first frame on the screen (put there directly or painted by the window), the player's
        engine started beforehand.
  mpv:  mpv --vo=null (frames decoded and dropped: the reference that does the least) --frames=1, from
        its log: from the first "Opening <address>" line, when mpv starts on the stream, to
        "first video frame after restart shown", which mpv writes once the output has the frame.
        Process start and mpv's core set-up fall outside the span, as the view's engine is
        started before its clock starts.
The figure is the median of the runs' ratios view / mpv, with its 95 % interval. How many runs:
telling 1.05 from 1.15 around the aim needs the interval's half width at 0.05, which takes about
(1.96 x 1.25 x s / 0.05) squared runs when one run's ratio spreads with a standard deviation s.
Sittings of 9 runs on a quiet machine gave medians from 0.98 to 1.22, an s of about 0.19: about
90 runs. On a machine kept busy (load 20 to 36 on 8 cores) 60 runs gave an s of 0.39 (one run's
ratio 0.4 to 1.9), which would take about 370. So runs are added until the interval is that
narrow, or lies wholly on one side of the aim, from --least 21 to --most 151 runs (benchkit.py);
a busy machine stops at --most with the interval printed and the note that the runs did not settle
it. Prints every run, the medians, the ratio against the aim, and exits with 1 when it is missed.
--compare DIR adds the view of another build (for example one from before a change) to the same
runs. --proxy-share adds the same view with its engine reading the server directly instead of
through the program's media proxy (a bench-only media module, see benchkit.direct_engine) and
prints the proxy's share: the median of the runs' ratios view / direct and of their differences.

Pin it to two cores (taskset -c 2,3 bench/first_frame.py) so that both sides get the same.

usage: bench/first_frame.py [--least N] [--most N] [--size WxH] [--seconds S] [--build DIR] [--compare DIR]
                            [--proxy-share]
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import (DIRECT_LOADS, ProxyShare, Ratio, Verdict, bench_tools, default_build,  # noqa: E402
                      direct_engine, load_average, make_stream, mpv_run, run_until_decided, serve,
                      tool_values)

AIM = 1.1


def view_run(tool, url, size, direct=None):
    """The first frame of one view process; direct: the environment of its direct engine."""
    keys = ["first_frame_ms"] + ([DIRECT_LOADS] if direct else [])
    return tool_values([tool, "first-frame", url, "1", size], keys, direct)["first_frame_ms"][0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--least", type=int, default=21, help="runs before the interval may end them")
    parser.add_argument("--most", type=int, default=151, help="runs at most")
    parser.add_argument("--size", default="640x360", help="video and window size")
    parser.add_argument("--seconds", type=int, default=5, help="length of the stream")
    parser.add_argument("--build", default=default_build())
    parser.add_argument("--compare", help="another build whose view is measured in the same runs")
    parser.add_argument("--proxy-share", action="store_true",
                        help="add the view with its engine reading the server directly, not through the media proxy")
    args = parser.parse_args()

    tools = bench_tools("player_view_bench", "view", args.build, args.compare)
    print(f"load average at the start: {load_average()}")
    with tempfile.TemporaryDirectory(prefix="first-frame-") as work:
        stream = os.path.join(work, "stream")
        make_stream(stream, args.size, args.seconds)
        server, base = serve(stream)
        url = base + "/index.m3u8"
        direct = direct_engine(args.build, url) if args.proxy_share else None
        # One unmeasured run of each warms the disk cache and the libraries.
        for tool in tools.values():
            view_run(tool, url, args.size)
        if direct:
            view_run(tools["view"], url, args.size, direct)
        mpv_run(url, work)

        names = list(tools) + ["mpv"] + (["direct"] if direct else [])
        share = ProxyShare("first frame") if direct else None
        times = {name: [] for name in names}
        ratios = {name: Ratio(f"{name} / mpv", AIM) for name in tools}
        print("run  " + "  ".join(f"{name + ' ms':>12}" for name in names) + "  " +
              "  ".join(f"{r.name:>14}" for r in ratios.values()))

        def run_once(run):
            # Alternate the order, so that none always follows another.
            order = names if run % 2 else list(reversed(names))
            row = {}
            for name in order:
                if name == "mpv":
                    row[name] = mpv_run(url, work)[0]
                elif name == "direct":
                    row[name] = view_run(tools["view"], url, args.size, direct)
                else:
                    row[name] = view_run(tools[name], url, args.size)
                times[name].append(row[name])
            for name, ratio in ratios.items():
                ratio.add(row[name] / row["mpv"])
            if share:
                share.add(row["view"], row["direct"])
            print(f"{run:>3}  " + "  ".join(f"{row[name]:>12.1f}" for name in names) + "  " +
                  "  ".join(f"{r.values[-1]:>14.2f}" for r in ratios.values()), flush=True)

        run_until_decided(run_once, [ratios["view"]], args.least, args.most)
        server.shutdown()

    print(f"load average at the end: {load_average()}")
    print("medians: " + ", ".join(f"{name} {statistics.median(times[name]):.1f} ms" for name in names))
    verdict = Verdict()
    verdict.ratio(ratios["view"])
    if "compared" in ratios:
        print(ratios["compared"].line())
    if share:
        print("the media proxy's share (no aim): " + share.line())
    verdict.exit()


if __name__ == "__main__":
    main()
