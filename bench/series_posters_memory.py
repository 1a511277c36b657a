#!/usr/bin/env python3
"""Resident memory of the program with the series tab open, its posters sent at 5600 x 5600 pixels,
against the same with posters of an ordinary size. Aims: under 120 MB resident at the home screen,
with either; the series tab with the huge posters within 1.1x of the same tab with ordinary ones,
at the end of the watch (memory follows what is on screen, not what a server sends).

A loopback server made here stands in for the video back end: the series list answers --posters
series whose posters are as many addresses of one PNG (--side x --side pixels, 5600 by default:
about 100 KB and 125 MB decoded whole; or 300 x 420 pixels, the ordinary size, the same picture); every other
request answers an empty object. Each run starts the program on a virtual X server with a window
manager (Xvfb and openbox, as the desktop tests run; its OpenGL is drawn by the processor, whose
driver counts in the memory of a program that maps it) with a fresh data root, logged in, its
window made --scale times the phone screen; once the home screen is up the series tab is clicked (xdotool) and the program's
resident memory is read from /proc for --seconds, the list scrolled down with --scroll wheel
steps meanwhile. A run counts only when the tab is on the screen at its end (a grab of the window
shows the posters' colours, which the home screen does not): a run where it did not open is told
and makes the bench fail. Each run measures every program given (--program, repeatable; for example a
build before a change) with both posters, in alternating order; the first program is judged.
Prints each run (the home screen before the click, whether an OpenGL driver is mapped there, the
peak, and the figure at the end), the
medians and the aims, and the machine's load average at the start and the end; exits with 1 when
an aim is missed.

usage: bench/series_posters_memory.py [--runs N] [--posters N] [--side N] [--seconds S] [--scale S]
                                      [--scroll N] [--screenshots DIR] [--build DIR] [--program PATH]...
"""
import argparse
import json
import os
import plistlib
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import (QuietHandler, Verdict, VirtualDisplay, default_build, end_process_group, load_average,  # noqa: E402
                      opengl_driver_mapped)
from benchkit import serve as serve_on_loopback  # noqa: E402

BASE = "/yarrovideo/1.1.2"
# The posters: huge (--side), and of the size a poster ordinarily comes in.
HUGE_SIDE = 5600
ORDINARY = (300, 420)
HOME_MB = 120
TAB_AIM = 1.1
CANVAS = (667, 375)
# The series tab's button, in points of the canvas (the second tab of the top bar).
SERIES_TAB = (149, 24)
# The posters' four colours (see poster()). The home screen's first tab shows none of them; the
# series tab, open, shows its posters: at least this share of the window's pixels in them.
POSTER_COLOURS = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0))
TAB_SHOWN_SHARE = 0.02


def poster(width, height):
    """A palette PNG: four coloured quarters and a patch of noise in the middle."""
    half_w, half_h = width // 2, height // 2
    top = b"\0" + bytes([0]) * half_w + bytes([1]) * (width - half_w)
    bottom = b"\0" + bytes([2]) * half_w + bytes([3]) * (width - half_w)
    noise = random.Random(7)
    patch = max(2, min(width, height) * 11 // 140)
    rows = []
    for y in range(height):
        row = top if y < half_h else bottom
        if half_h - patch // 2 <= y < half_h + patch // 2:
            middle = bytes(noise.randrange(4) for _ in range(patch))
            start = 1 + half_w - patch // 2
            row = row[:start] + middle + row[start + patch:]
        rows.append(row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def serve(pictures, count, fetched):
    """The back end; pictures["now"] is the poster served."""
    class Handler(QuietHandler):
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
                self.reply(pictures["now"], "image/png")
            else:
                self.do_POST()

    return serve_on_loopback(handler=Handler)[0]


class TabNotShown(RuntimeError):
    """The series tab was not on the screen at the end of a run: its figures would be the home
    screen's."""


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def window_origin(window, xenv):
    """Where the window's top-left corner lies on the screen (inside the window manager's frame)."""
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=xenv, capture_output=True,
                           text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
    return int(values["X"]), int(values["Y"])


def grab(display, origin, size, picture=None):
    """The window's pixels on the display (its top-left corner at origin), as rgb24 bytes; also
    written to picture (a PNG) when given."""
    source = ["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", f"{size[0]}x{size[1]}",
              "-i", f"{display}+{origin[0]},{origin[1]}", "-frames:v", "1"]
    if picture:
        subprocess.run(source + [picture], check=True)
    return subprocess.run(source + ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"], check=True,
                          capture_output=True).stdout


def poster_share(pixels):
    """The share of the pixels (rgb24) in one of the posters' colours."""
    count = len(pixels) // 3
    near = 0
    for i in range(0, count * 3, 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if any(abs(r - pr) + abs(g - pg) + abs(b - pb) <= 60 for pr, pg, pb in POSTER_COLOURS):
            near += 1
    return near / max(count, 1)


def run(program, api, screen, scale, seconds, scroll, work, screenshot=None):
    display = screen.name
    home = tempfile.mkdtemp(prefix="home-", dir=work)
    preferences = os.path.join(home, "Library", "Preferences")
    os.makedirs(preferences, mode=0o700)
    with open(os.path.join(preferences, "defaults.plist"), "wb") as f:
        plistlib.dump({"YarroisLoginV1.1.2": True, "userId": "u1", "phoneNo": "13800000000"}, f)
    conf = os.path.join(work, "yarro.conf")
    with open(conf, "w") as f:
        f.write(f"ApiBaseUrl={api}{BASE}\nApiRootUrl={api}/yarrovideo\nNetworkType=wifi\n"
                f"ReachabilityHost=127.0.0.1\n")
    env = dict(screen.env, YARRO_HOME=home)
    log = open(os.path.join(work, "program.log"), "w")
    process = subprocess.Popen([program, "--config", conf], env=env, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True)
    xenv = screen.env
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
        driver = opengl_driver_mapped(process.pid)
        origin = window_origin(window, xenv)
        home_share = poster_share(grab(display, origin, (width, height)))
        if home_share >= TAB_SHOWN_SHARE:
            raise RuntimeError(f"the home screen shows the posters' colours already ({home_share:.1%} of the "
                               "window): the check of the series tab would tell nothing")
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
        # Measured on the series tab only if it is on the screen: its posters show.
        tab_share = poster_share(grab(display, window_origin(window, xenv), (width, height), screenshot))
        if tab_share < TAB_SHOWN_SHARE:
            raise TabNotShown(f"the series tab did not open: {tab_share:.1%} of the window in the posters' "
                              f"colours at the end, {TAB_SHOWN_SHARE:.0%} at least when it shows them")
        return at_home / 1024, max(samples) / 1024, samples[-1] / 1024, tab_share, driver
    finally:
        end_process_group(process)
        log.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--posters", type=int, default=27, help="series in the list")
    parser.add_argument("--side", type=int, default=HUGE_SIDE, help="the huge posters' width and height in pixels")
    parser.add_argument("--seconds", type=float, default=30, help="how long the tab is watched")
    parser.add_argument("--scale", type=float, default=1.0, help="the window's size, in phone screens")
    parser.add_argument("--scroll", type=int, default=0, help="wheel steps down the list once it is open")
    parser.add_argument("--screenshots", help="a folder for a picture of the window at the end of each program's last run")
    parser.add_argument("--build", default=default_build())
    parser.add_argument("--program", action="append", help="programs to measure (default: BUILD/yarro)")
    args = parser.parse_args()
    programs = args.program or [os.path.join(args.build, "yarro")]
    for path in programs:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} not found: build first (scripts/build)")
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)

    sizes = {"huge": (args.side, args.side), "ordinary": ORDINARY}
    pictures = {kind: poster(*size) for kind, size in sizes.items()}
    print("posters: " + ", ".join(f"{kind} {w} x {h} pixels, {len(pictures[kind]) / 1024:.0f} KB"
                                  for kind, (w, h) in sizes.items()) +
          f"; {args.posters} series; window {args.scale:g} x the phone screen; {args.scroll} wheel steps down the list")
    print(f"load average at the start: {load_average()}")
    fetched = set()
    served = {"now": pictures["huge"]}
    server = serve(served, args.posters, fetched)
    api = f"http://127.0.0.1:{server.server_port}"
    size = (max(1600, round(CANVAS[0] * args.scale) + 64), max(1000, round(CANVAS[1] * args.scale) + 64))
    screen = VirtualDisplay(size)
    cases = [(program, kind) for program in programs for kind in sizes]
    results = {case: [] for case in cases}
    not_shown = []
    try:
        with tempfile.TemporaryDirectory(prefix="series-posters-") as work:
            for i in range(args.runs):
                for program, kind in (cases if i % 2 == 0 else list(reversed(cases))):
                    served["now"] = pictures[kind]
                    try:
                        shot = None
                        if args.screenshots and i == args.runs - 1:
                            shot = os.path.join(args.screenshots, f"series-tab-{programs.index(program) + 1}-{kind}.png")
                        home, peak, end, share, driver = run(program, api, screen, args.scale, args.seconds,
                                                             args.scroll, work, shot)
                    except (RuntimeError, subprocess.SubprocessError) as error:
                        print(f"run {i + 1} {program} {kind} posters: {error}; {len(fetched)} posters fetched",
                              flush=True)
                        if isinstance(error, TabNotShown):
                            not_shown.append(f"run {i + 1} {os.path.basename(program)} {kind}")
                        fetched.clear()
                        continue
                    results[(program, kind)].append((home, peak, end))
                    print(f"run {i + 1} {program} {kind} posters: home {home:.0f} MB (OpenGL driver "
                          f"{'mapped' if driver else 'not mapped'}), series tab peak {peak:.0f} MB, "
                          f"after {args.seconds:g} s {end:.0f} MB; {len(fetched)} posters fetched, "
                          f"{share:.0%} of the window in their colours (load {load_average()})", flush=True)
                    fetched.clear()
    finally:
        screen.close()
        server.shutdown()
    print(f"load average at the end: {load_average()}")
    medians = {}
    for (program, kind), runs in results.items():
        if runs:
            medians[(program, kind)] = tuple(statistics.median(r[k] for r in runs) for k in range(3))
            home, peak, end = medians[(program, kind)]
            print(f"median of {len(runs)}: {program} {kind} posters: home {home:.0f} MB, series tab peak {peak:.0f} MB, "
                  f"after {args.seconds:g} s {end:.0f} MB")
    verdict = Verdict()
    if not_shown:
        print("the series tab did not open in " + ", ".join(not_shown) + ": those runs measured the home screen")
        verdict.missed.append("the series tab shown in every run")
    judged = programs[0]
    if any((judged, kind) not in medians for kind in sizes):
        print("no measurement of every case")
        sys.exit(1)
    for kind in sizes:
        verdict.check(f"home with {kind} posters (MB)", medians[(judged, kind)][0], HOME_MB)
    verdict.check("series tab at the end, huge posters / ordinary posters", medians[(judged, "huge")][2] /
                  medians[(judged, "ordinary")][2], TAB_AIM)
    verdict.exit()

if __name__ == "__main__":
    main()
