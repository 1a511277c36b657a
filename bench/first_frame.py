#!/usr/bin/env python3
"""Time from loading a local HLS stream to its first rendered frame: the media engine (libmpv
under MediaPlayer and VideoSurface) against the mpv command-line player, side by side.

Both open the same stream, made here with ffmpeg, in alternating runs, audio to the null output.
  engine: build/bench/media_first_frame, from replaceCurrentItem to the first frame the surface
          has rendered (libmpv's software renderer at the video's size) on the main thread.
  mpv:    mpv --vo=image (frames converted and written as JPEG files on the CPU) --frames=1, from
          its log: from the first "Opening <stream>" line, when mpv starts on the file, to "first
          video frame after restart shown", which mpv writes once the output has the frame.
          Process start and mpv's core set-up fall outside the span, as the engine's player is
          made before its clock starts.
Prints every run, the medians and the ratio engine / mpv (the aim is 1.1 or less).

usage: bench/first_frame.py [--runs N] [--size WxH] [--seconds S] [--build DIR]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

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
    return os.path.join(folder, "index.m3u8")


LOG_LINE = re.compile(r"^\[\s*([0-9.]+)\]")


def mpv_run(playlist, work):
    images = os.path.join(work, "images")
    shutil.rmtree(images, ignore_errors=True)
    log = os.path.join(work, "mpv.log")
    if os.path.exists(log):
        os.remove(log)
    subprocess.run(
        ["mpv", "--no-config", "--ytdl=no", "--load-scripts=no", "--osc=no",
         "--load-stats-overlay=no", "--load-osd-console=no", "--load-auto-profiles=no",
         "--input-default-bindings=no", "--terminal=no", "--hwdec=no",
         "--ao=null", "--vo=image", "--vo-image-format=jpg", f"--vo-image-outdir={images}",
         "--frames=1", f"--log-file={log}", "--", playlist],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = shown = None
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = LOG_LINE.match(line)
            if not m:
                continue
            if start is None and f"Opening {playlist}" in line:
                start = float(m.group(1))
            elif start is not None and "first video frame after restart shown" in line:
                shown = float(m.group(1))
                break
    if start is None or shown is None:
        raise RuntimeError("mpv's log has no start or first-frame line: " + log)
    return (shown - start) * 1000.0


def engine_run(tool, playlist, size):
    out = subprocess.run([tool, playlist, "1", size], check=True, capture_output=True, text=True)
    for line in out.stdout.splitlines():
        if line.startswith("engine_ms "):
            return float(line.split()[1])
    raise RuntimeError("no measurement from " + tool + ": " + out.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--size", default="640x360", help="video and surface size")
    parser.add_argument("--seconds", type=int, default=5, help="length of the stream")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    args = parser.parse_args()

    tool = os.path.join(args.build, "bench", "media_first_frame")
    if not os.access(tool, os.X_OK):
        sys.exit(f"{tool} not found: build first (scripts/build)")
    for program in ("ffmpeg", "mpv"):
        if not shutil.which(program):
            sys.exit(f"{program} is not installed (scripts/install-deps)")

    with tempfile.TemporaryDirectory(prefix="first-frame-") as work:
        stream = os.path.join(work, "stream")
        os.mkdir(stream)
        playlist = make_stream(stream, args.size, args.seconds)
        # One unmeasured run of each warms the disk cache and the libraries.
        engine_run(tool, playlist, args.size)
        mpv_run(playlist, work)

        engine, mpv = [], []
        print(f"{'run':>3}  {'engine ms':>10}  {'mpv ms':>10}")
        for run in range(1, args.runs + 1):
            # Alternate which goes first, so that neither always follows the other.
            if run % 2:
                e = engine_run(tool, playlist, args.size)
                m = mpv_run(playlist, work)
            else:
                m = mpv_run(playlist, work)
                e = engine_run(tool, playlist, args.size)
            engine.append(e)
            mpv.append(m)
            print(f"{run:>3}  {e:>10.1f}  {m:>10.1f}")

    e_med, m_med = statistics.median(engine), statistics.median(mpv)
    ratio = e_med / m_med if m_med > 0 else float("inf")
    print(f"median  engine {e_med:.1f} ms  mpv {m_med:.1f} ms  ratio {ratio:.2f} (aim: 1.10 or less)")


if __name__ == "__main__":
    main()
