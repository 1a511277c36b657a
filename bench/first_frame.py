#!/usr/bin/env python3
"""Time from starting an HLS stream to its first frame on screen, over loopback HTTP: the player
view as the program plays it (FMGVideoPlayView, its MediaPlayer and VideoSurface) against the mpv
command-line player, side by side.

The stream, made here with ffmpeg, is served by a local HTTP server; both open the same address,
in alternating runs, audio to the null output.
  view: build/bench/player_view_bench first-frame: from setting the address and play to the
        first frame painted by the window, the player's engine started beforehand.
  mpv:  mpv --vo=null (frames decoded and dropped: the reference that does the least) --frames=1, from
        its log: from the first "Opening <address>" line, when mpv starts on the stream, to
        "first video frame after restart shown", which mpv writes once the output has the frame.
        Process start and mpv's core set-up fall outside the span, as the view's engine is
        started before its clock starts.
Prints every run, the medians and the ratio view / mpv (the aim is 1.1 or less). --compare DIR
adds the view of another build (for example one from before a change) to the same runs.

usage: bench/first_frame.py [--runs N] [--size WxH] [--seconds S] [--build DIR] [--compare DIR]
"""
import argparse
import functools
import http.server
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def make_stream(folder, size, seconds):
    subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-nostdin",
         "-f", "lavfi", "-i", f"testsrc2=size={size}:rate=25",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
         "-t", str(seconds), "-c:v", "libx264", "-preset", "veryfast", "-g", "25",
         "-keyint_min", "25", "-sc_threshold", "0", "-pix_fmt", "yuv420p",
         "-c:a", "aac", "-b:a", "64k",
         "-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod",
         "-hls_segment_filename", os.path.join(folder, "seg%d.ts"),
         os.path.join(folder, "index.m3u8")],
        check=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # A reply goes out as two writes (head, then body): with Nagle's algorithm the body would wait
    # for the client's delayed acknowledgement, up to 40 ms on every playlist and segment request.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass


def serve(folder):
    """A threaded HTTP server for folder on 127.0.0.1 and a free port; returns it and its address."""
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


LOG_LINE = re.compile(r"^\[\s*([0-9.]+)\]")


def mpv_run(url, work):
    log = os.path.join(work, "mpv.log")
    if os.path.exists(log):
        os.remove(log)
    subprocess.run(
        ["mpv", "--no-config", "--ytdl=no", "--load-scripts=no", "--osc=no",
         "--load-stats-overlay=no", "--load-osd-console=no", "--load-auto-profiles=no",
         "--input-default-bindings=no", "--terminal=no", "--hwdec=no",
         "--ao=null", "--vo=null",
         "--frames=1", f"--log-file={log}", "--", url],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = shown = None
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = LOG_LINE.match(line)
            if not m:
                continue
            if start is None and f"Opening {url}" in line:
                start = float(m.group(1))
            elif start is not None and "first video frame after restart shown" in line:
                shown = float(m.group(1))
                break
    if start is None or shown is None:
        raise RuntimeError("mpv's log has no start or first-frame line: " + log)
    return (shown - start) * 1000.0


def view_run(tool, url, size):
    out = subprocess.run([tool, "first-frame", url, "1", size], check=True, capture_output=True, text=True)
    for line in out.stdout.splitlines():
        if line.startswith("first_frame_ms "):
            return float(line.split()[1])
    raise RuntimeError("no measurement from " + tool + ": " + out.stderr)


def bench_tools(program, name, build, compare=None):
    """The bench program of the build (under name) and of the compared build (under "compared"),
    exiting when one is missing or ffmpeg or mpv is not installed."""
    tools = {name: os.path.join(build, "bench", program)}
    if compare:
        tools["compared"] = os.path.join(compare, "bench", program)
    for tool in tools.values():
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} not found: build first (scripts/build)")
    for needed in ("ffmpeg", "mpv"):
        if not shutil.which(needed):
            sys.exit(f"{needed} is not installed (scripts/install-deps)")
    return tools


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--size", default="640x360", help="video and window size")
    parser.add_argument("--seconds", type=int, default=5, help="length of the stream")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--compare", help="another build whose view is measured in the same runs")
    args = parser.parse_args()

    tools = bench_tools("player_view_bench", "view", args.build, args.compare)

    with tempfile.TemporaryDirectory(prefix="first-frame-") as work:
        stream = os.path.join(work, "stream")
        os.mkdir(stream)
        make_stream(stream, args.size, args.seconds)
        server, base = serve(stream)
        url = base + "/index.m3u8"
        # One unmeasured run of each warms the disk cache and the libraries.
        for tool in tools.values():
            view_run(tool, url, args.size)
        mpv_run(url, work)

        names = list(tools) + ["mpv"]
        results = {name: [] for name in names}
        print("run  " + "  ".join(f"{name + ' ms':>12}" for name in names))
        for run in range(1, args.runs + 1):
            # Alternate the order, so that none always follows another.
            order = names if run % 2 else list(reversed(names))
            for name in order:
                results[name].append(mpv_run(url, work) if name == "mpv" else view_run(tools[name], url, args.size))
            print(f"{run:>3}  " + "  ".join(f"{results[name][-1]:>12.1f}" for name in names))
        server.shutdown()

    m_med = statistics.median(results["mpv"])
    for name in tools:
        med = statistics.median(results[name])
        print(f"median {name} {med:.1f} ms  mpv {m_med:.1f} ms  ratio {med / m_med:.2f} (aim: 1.10 or less)")


if __name__ == "__main__":
    main()
