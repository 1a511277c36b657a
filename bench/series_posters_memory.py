#!/usr/bin/env python3
"""Resident memory of the program with the series tab open, its posters sent at 5600 x 5600 pixels.

A loopback server made here stands in for the video back end: the series list answers --posters
series whose posters are as many addresses of one PNG of --side x --side pixels (5600 by default:
about 100 KB, 125 MB decoded whole; --side 280 gives the same list with posters of a sane size);
every other request answers an empty object. Each run starts the program on a
virtual X server (Xvfb, no window manager) with a fresh data root, logged in, its window made
--scale times the phone screen; once the home screen is up the series tab is clicked (xdotool) and
the program's resident memory is read from /proc for --seconds, the list scrolled down with
--scroll wheel steps meanwhile. Runs alternate between the
programs given (--program, repeatable; for example a build before a change). Prints each run (the
home screen before the click, the peak, and the figure at the end), the medians, and the machine's
load average at the start and the end.

usage: bench/series_posters_memory.py [--runs N] [--posters N] [--side N] [--seconds S] [--scale S]
                                      [--scroll N] [--screenshots DIR] [--build DIR] [--program PATH]...
"""
import argparse
import http.server
import json
import os
import plistlib
import random
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BASE = "/yarrovideo/1.1.2"
SIDE = 5600
CANVAS = (667, 375)
# The series tab's button, in points of the canvas (the second tab of the top bar).
SERIES_TAB = (149, 24)


def huge_poster(side=SIDE):
    """A palette PNG of side x side: four coloured quarters and a patch of noise in the middle."""
    half = side // 2
    top = b"\0" + bytes([0]) * half + bytes([1]) * (side - half)
    bottom = b"\0" + bytes([2]) * half + bytes([3]) * (side - half)
    noise = random.Random(7)
    patch = min(440, side // 4)
    rows = []
    for y in range(side):
        row = top if y < half else bottom
        if half - patch // 2 <= y < half + patch // 2:
            middle = bytes(noise.randrange(4) for _ in range(patch))
            start = 1 + half - patch // 2
            row = row[:start] + middle + row[start + patch:]
        rows.append(row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def serve(poster, count, fetched):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def reply(self, body, content_type):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            self.rfile.read(int(self.headers.get("Content-Length", 0)))
            if self.path.split("?")[0] == BASE + "/series":
                origin = f"http://127.0.0.1:{self.server.server_port}"
                datas = [{"cid": str(i), "serieName": f"剧集 {i + 1}", "imgUrl": f"{origin}/img/{i}.png"}
                         for i in range(count)]
                body = {"status": 0, "total": count, "datas": datas}
            else:
                body = {}
            self.reply(json.dumps(body).encode(), "application/json")

        def do_GET(self):
            if self.path.startswith("/img/"):
                fetched.add(self.path)
                self.reply(poster, "image/png")
            else:
                self.do_POST()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_display(size):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size[0]}x{size[1]}x24",
                             "-nolisten", "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + number


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def run(program, api, display, scale, seconds, scroll, work, screenshot=None):
    home = tempfile.mkdtemp(prefix="home-", dir=work)
    preferences = os.path.join(home, "Library", "Preferences")
    os.makedirs(preferences, mode=0o700)
    with open(os.path.join(preferences, "defaults.plist"), "wb") as f:
        plistlib.dump({"YarroisLoginV1.1.2": True, "userId": "u1", "phoneNo": "13800000000"}, f)
    conf = os.path.join(work, "yarro.conf")
    with open(conf, "w") as f:
        f.write(f"ApiBaseUrl={api}{BASE}\nApiRootUrl={api}/yarrovideo\nNetworkType=wifi\n"
                f"ReachabilityHost=127.0.0.1\n")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=display, YARRO_HOME=home)
    log = open(os.path.join(work, "program.log"), "w")
    process = subprocess.Popen([program, "--config", conf], env=env, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True)
    xenv = dict(os.environ, DISPLAY=display)
    try:
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(process.pid)],
                                env=xenv, capture_output=True, text=True, timeout=60).stdout.split()
        if not window:
            raise RuntimeError("no window")
        window = window[-1]
        width, height = round(CANVAS[0] * scale), round(CANVAS[1] * scale)
        subprocess.run(["xdotool", "windowsize", window, str(width), str(height)], env=xenv, check=True)
        # The splash, then the home screen and its first lists.
        time.sleep(8)
        at_home = resident_kb(process.pid)
        fit = min(width / CANVAS[0], height / CANVAS[1])
        x = (width - CANVAS[0] * fit) / 2 + SERIES_TAB[0] * fit
        y = (height - CANVAS[1] * fit) / 2 + SERIES_TAB[1] * fit
        subprocess.run(["xdotool", "mousemove", "--window", window, str(round(x)), str(round(y)), "click", "1"],
                       env=xenv, check=True)
        if scroll:
            # Down the list with the wheel, over its middle, a step every tenth of a second.
            time.sleep(2)
            subprocess.run(["xdotool", "mousemove", "--window", window, str(width // 2), str(height * 2 // 3),
                            "click", "--repeat", str(scroll), "--delay", "100", "5"], env=xenv, check=True)
        samples = []
        end = time.monotonic() + seconds
        while time.monotonic() < end and process.poll() is None:
            samples.append(resident_kb(process.pid))
            time.sleep(0.2)
        if process.poll() is not None:
            raise RuntimeError(f"the program ended ({process.returncode})")
        if screenshot:
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", f"{width}x{height}",
                            "-i", display + "+0,0", "-frames:v", "1", screenshot], check=True)
        return at_home / 1024, max(samples) / 1024, samples[-1] / 1024
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        log.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--posters", type=int, default=27, help="series in the list")
    parser.add_argument("--side", type=int, default=SIDE, help="the posters' width and height in pixels")
    parser.add_argument("--seconds", type=float, default=30, help="how long the tab is watched")
    parser.add_argument("--scale", type=float, default=1.0, help="the window's size, in phone screens")
    parser.add_argument("--scroll", type=int, default=0, help="wheel steps down the list once it is open")
    parser.add_argument("--screenshots", help="a folder for a picture of the window at the end of each program's last run")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--program", action="append", help="programs to measure (default: BUILD/yarro)")
    args = parser.parse_args()
    programs = args.program or [os.path.join(args.build, "yarro")]
    for path in programs:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} not found: build first (scripts/build)")
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)

    poster = huge_poster(args.side)
    print(f"poster: {args.side} x {args.side} pixels, {len(poster) / 1024:.0f} KB; {args.posters} series; "
          f"window {args.scale:g} x the phone screen; {args.scroll} wheel steps down the list")
    print(f"load average at the start: {load_average()}")
    fetched = set()
    server = serve(poster, args.posters, fetched)
    api = f"http://127.0.0.1:{server.server_port}"
    screen = (max(1600, round(CANVAS[0] * args.scale) + 64), max(1000, round(CANVAS[1] * args.scale) + 64))
    xvfb, display = start_display(screen)
    results = {p: [] for p in programs}
    try:
        with tempfile.TemporaryDirectory(prefix="series-posters-") as work:
            for i in range(args.runs):
                for program in programs:
                    try:
                        shot = None
                        if args.screenshots and i == args.runs - 1:
                            shot = os.path.join(args.screenshots, f"series-tab-{programs.index(program) + 1}.png")
                        home, peak, end = run(program, api, display, args.scale, args.seconds, args.scroll, work, shot)
                    except (RuntimeError, subprocess.SubprocessError) as error:
                        print(f"run {i + 1} {program}: {error}")
                        continue
                    results[program].append((home, peak, end))
                    print(f"run {i + 1} {program}: home {home:.0f} MB, series tab peak {peak:.0f} MB, "
                          f"after {args.seconds:g} s {end:.0f} MB; {len(fetched)} posters fetched "
                          f"(load {load_average()})")
                    fetched.clear()
    finally:
        xvfb.terminate()
        xvfb.wait()
        server.shutdown()
    print(f"load average at the end: {load_average()}")
    for program, runs in results.items():
        if runs:
            home, peak, end = (statistics.median(r[k] for r in runs) for k in range(3))
            print(f"median of {len(runs)}: {program}: home {home:.0f} MB, series tab peak {peak:.0f} MB, "
                  f"after {args.seconds:g} s {end:.0f} MB")


if __name__ == "__main__":
    main()
