#!/usr/bin/env python3
"""CPU cost of steady playback: the player view as the program plays (FMGVideoPlayView filling a
window of the video's size) against a bare libmpv client drawing every frame with the software
renderer at the same size into memory (bench/tools/bare_mpv_client.cpp), side by side.

Both play the same HLS stream, made here with ffmpeg and served over loopback HTTP, with null
audio; each measures its own CPU time (user and system, all threads) over the same seconds of
playback from its first frame on (a span that came out a little longer or shorter is scaled to
those seconds). Runs alternate; prints every run, the medians and the ratio
view / bare client (the aim is 1.1 or less). --compare DIR adds the view of another build.
--scale S draws the view at device pixel ratio S (the window made S times the phone's size): the
view keeps WxH in points, the video and the bare client are S times that in pixels. The views
also print the main thread's paint time per frame. --cpus pins every run to those cores (as
taskset -c takes them, for example 2,3), so that the programs compared get the same cores.

usage: bench/playback_cpu.py [--runs N] [--size WxH] [--scale S] [--seconds S] [--cpus LIST]
                             [--build DIR] [--compare DIR]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_frame import ROOT, make_stream, serve  # noqa: E402


def measure(command, seconds, env=None, tries=3):
    """CPU ms over exactly the given seconds of playback (a run whose span came out longer or
    shorter is scaled to it), frames and paint time per frame (us; 0 where not measured) of one
    run; a run that saw no frame (a stall on a loaded machine) is tried again."""
    for _ in range(tries):
        out = subprocess.run(command, capture_output=True, text=True, env=env)
        for line in out.stdout.splitlines():
            if line.startswith("cpu_ms "):
                fields = line.split()
                value = {fields[i]: float(fields[i + 1]) for i in range(0, len(fields) - 1, 2)}
                scale = seconds * 1000 / value["wall_ms"] if value.get("wall_ms") else 1.0
                return value["cpu_ms"] * scale, int(value["frames"]), value.get("paint_us_per_frame", 0.0)
    raise RuntimeError("no measurement from " + " ".join(command) + ": " + out.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--size", default="640x360", help="video, window and drawing size")
    parser.add_argument("--scale", type=float, default=1.0, help="device pixels per point of the view")
    parser.add_argument("--seconds", type=int, default=8, help="playback measured per run")
    parser.add_argument("--cpus", help="cores every run is pinned to (taskset -c LIST)")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--compare", help="another build whose view is measured in the same runs")
    args = parser.parse_args()

    tools = {"view": os.path.join(args.build, "bench", "player_view_bench")}
    if args.compare:
        tools["compared"] = os.path.join(args.compare, "bench", "player_view_bench")
    bare = os.path.join(args.build, "bench", "bare_mpv_client")
    for tool in list(tools.values()) + [bare]:
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} not found: build first (scripts/build)")

    width, height = (int(v) for v in args.size.split("x"))
    pixels = f"{round(width * args.scale)}x{round(height * args.scale)}"
    # Every view draws with the program's artwork, whichever build it comes from.
    view_env = dict(os.environ, QT_SCALE_FACTOR=str(args.scale),
                    YARRO_RESOURCES=os.path.join(ROOT, "resources"))
    pin = ["taskset", "-c", args.cpus] if args.cpus else []
    with tempfile.TemporaryDirectory(prefix="playback-cpu-") as work:
        make_stream(work, pixels, args.seconds + 6)
        server, base = serve(work)
        url = base + "/index.m3u8"
        commands = {name: pin + [tool, "cpu", url, str(args.seconds), args.size] for name, tool in tools.items()}
        commands["bare"] = pin + [bare, url, str(args.seconds), pixels]
        names = list(commands)
        results = {name: [] for name in names}
        print("run  " + "  ".join(f"{name + ' cpu ms':>16}" for name in names))
        for run in range(1, args.runs + 1):
            order = names if run % 2 else list(reversed(names))
            for name in order:
                results[name].append(measure(commands[name], args.seconds, None if name == "bare" else view_env))
            print(f"{run:>3}  " + "  ".join(
                f"{results[n][-1][0]:>9.0f} ({results[n][-1][1]:>3}f)" for n in names))
        server.shutdown()

    bare_med = statistics.median(r[0] for r in results["bare"])
    for name in tools:
        med = statistics.median(r[0] for r in results[name])
        ratios = [v[0] / b[0] for v, b in zip(results[name], results["bare"])]
        paint = statistics.median(r[2] for r in results[name])
        print(f"median {name} {med:.0f} ms  bare {bare_med:.0f} ms  ratio {med / bare_med:.2f} "
              f"(per-run ratios, median {statistics.median(ratios):.2f}; aim: 1.10 or less)  "
              f"paint {paint:.0f} us per frame")


if __name__ == "__main__":
    main()
