#!/usr/bin/env python3
"""Start-up of the program against plain Qt windows, side by side: the time from exec to the first
window flush against a window drawing the same picture (offscreen), and the resident memory at
the first screen against a window showing that screen's texts, offscreen and on a virtual X
display. Aims: the first flush within 150 ms and within 1.1x of the splash window's; resident
memory within 1.25x of the login-text window's, on each.

  On an X display (Xvfb with openbox, as the desktop tests run; benchkit.VirtualDisplay) the
        program may map what the offscreen platform never does, such as the OpenGL driver, which
        there draws on the processor and brings a code compiler of some 50 MB: each side is
        measured there too, against the other side there.

  splash window (bench/tools/splash_window.cpp): the reference for the first flush. The program's
        first picture is its launch splash (the splash and the first logo as the animation
        starts); this window draws that picture from the same SVG files, placed by the launch's
        own LaunchLayout, with nothing of the program. Before the runs, the first picture of each
        is saved and compared: the bench stops when they differ (a reference that draws another
        picture, say text that must load a font first, would not compare like with like).
  login-text window (bench/tools/login_text_window.cpp): the reference for memory: the toolkit's
        share of the first screen (the login screen's texts in one label, a text field and one
        request) with none of the program, measured --seconds after start, when the program
        shows its login screen.
  plain window (bench/tools/plain_window.cpp): an empty Qt window, beside them for scale.

All run with build/bench/libstartup_probe.so preloaded, which reports the first flush and samples
the memory (see bench/tools/startup_probe.cpp); each program gets a fresh data root. The flush runs
(each a process of every window and program, in alternating order) go on until the interval of
the ratio's median tells the aim (benchkit.py), between --least and --most; then --memory-runs
runs sample the memory, each offscreen and on the X display. Prints every run, the medians and the ratios against the aims, and exits
with 1 when one is missed. More than one program may be given (--program, repeatable; for
example a build before a change) to measure them in the same runs; the first is judged.

Pin it to two cores (taskset -c 2,3 bench/startup.py).

usage: bench/startup.py [--least N] [--most N] [--memory-runs N] [--seconds S] [--size WxH]
                        [--build DIR] [--program PATH]...
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import ROOT, Ratio, Verdict, VirtualDisplay, default_build, load_average, run_until_decided  # noqa: E402

FIRST_FLUSH_MS = 150
FIRST_FLUSH_AIM = 1.1
RESIDENT_AIM = 1.25
# The most two first pictures may differ, as the mean difference of a colour channel (of 255):
# the same artwork drawn along two paths (scaled images or straight from the files) differs a
# little at the edges.
PICTURE_TOLERANCE = 1.0


def run(command, probe, seconds, work, picture=None, display=None):
    """One start, offscreen or on display (a VirtualDisplay): (first flush ms, resident MB,
    libraries) from the probe."""
    out = os.path.join(work, "probe.out")
    if os.path.exists(out):
        os.remove(out)
    home = tempfile.mkdtemp(prefix="home-", dir=work)
    base = display.env if display else dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env = dict(base, LD_PRELOAD=probe, YARRO_HOME=home, STARTUP_PROBE_OUT=out, STARTUP_PROBE_SECONDS=str(seconds))
    if picture:
        env["STARTUP_PROBE_PICTURE"] = picture
    env["STARTUP_PROBE_T0_NS"] = str(time.monotonic_ns())
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=seconds + 60)
    values = {}
    with open(out) as f:
        for line in f:
            key, _, value = line.strip().partition(" ")
            values[key] = value
    if "first_flush_ms" not in values or "rss_kb" not in values:
        raise RuntimeError(f"{command[0]} reported {values}")
    return float(values["first_flush_ms"]), int(values["rss_kb"]) / 1024.0, int(values["libraries"])


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError(f"{path} is not an 8-bit PPM picture")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def picture_difference(a, b):
    """The mean difference of a colour channel between two PPM pictures of one size."""
    wa, ha, pa = read_ppm(a)
    wb, hb, pb = read_ppm(b)
    if (wa, ha) != (wb, hb):
        return float("inf")
    return sum(abs(x - y) for x, y in zip(pa, pb)) / len(pa)


def name_of(path):
    return f"{os.path.basename(os.path.dirname(path))}/{os.path.basename(path)}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--least", type=int, default=15, help="flush runs before the interval may end them")
    parser.add_argument("--most", type=int, default=61, help="flush runs at most")
    parser.add_argument("--memory-runs", type=int, default=6)
    parser.add_argument("--seconds", type=float, default=10, help="when the memory is sampled")
    parser.add_argument("--size", default="667x375", help="the program's default window size")
    parser.add_argument("--build", default=default_build())
    parser.add_argument("--program", action="append", help="programs to measure (default: BUILD/yarro)")
    args = parser.parse_args()

    tools = {name: os.path.join(args.build, "bench", name)
             for name in ("libstartup_probe.so", "plain_window", "splash_window", "login_text_window")}
    programs = args.program or [os.path.join(args.build, "yarro")]
    for path in list(tools.values()) + programs:
        if not os.path.exists(path):
            sys.exit(f"{path} not found: build first (scripts/build)")
    probe = tools["libstartup_probe.so"]
    resources = os.path.join(ROOT, "resources")
    splash = ("splash", [tools["splash_window"], args.size, resources])
    login_text = ("login-text", [tools["login_text_window"], args.size])
    plain = ("plain", [tools["plain_window"], args.size])
    judged = programs[0]
    print(f"load average at the start: {load_average()}")

    verdict = Verdict()
    with tempfile.TemporaryDirectory(prefix="startup-") as work:
        # One unmeasured start of each warms the disk cache; the splash window and the programs
        # save their first pictures, which must be the same.
        pictures = {}
        for name, command in [splash, login_text, plain] + [(p, [p]) for p in programs]:
            picture = os.path.join(work, f"first-{len(pictures)}.ppm")
            try:
                run(command, probe, 3, work, picture)
                pictures[name] = picture
            except RuntimeError:
                pass  # a loaded machine may not flush within the warming run
        for program in programs:
            if program not in pictures or "splash" not in pictures:
                sys.exit("no first picture to compare: run again")
            difference = picture_difference(pictures[program], pictures["splash"])
            print(f"first pictures of {name_of(program)} and the splash window differ by {difference:.2f} of 255")
            if difference > PICTURE_TOLERANCE:
                kept = tempfile.mkdtemp(prefix="startup-pictures-")
                shutil.copy(pictures[program], os.path.join(kept, "program.ppm"))
                shutil.copy(pictures["splash"], os.path.join(kept, "splash-window.ppm"))
                sys.exit(f"the splash window does not draw {name_of(program)}'s first picture: see {kept}")

        # The first flush.
        subjects = [splash, plain] + [(p, [p]) for p in programs]
        flushes = {name: [] for name, _ in subjects}
        ratios = {p: Ratio(f"{name_of(p)} first flush / the splash window's", FIRST_FLUSH_AIM) for p in programs}

        def flush_run(number):
            order = subjects if number % 2 else list(reversed(subjects))
            for name, command in order:
                flushes[name].append(run(command, probe, 3, work)[0])
            for p in programs:
                ratios[p].add(flushes[p][-1] / flushes["splash"][-1])
            print(f"flush run {number}: " + "  ".join(
                f"{name_of(n) if n in programs else n} {values[-1]:.0f} ms" for n, values in flushes.items()),
                flush=True)

        run_until_decided(flush_run, [ratios[judged]], args.least, args.most)

        # The memory at the first screen, offscreen and on an X display.
        subjects = [login_text] + [(p, [p]) for p in programs]
        transports = ("offscreen", "X display")
        memory = {(name, t): [] for name, _ in subjects for t in transports}
        memory_ratios = {(p, t): Ratio(f"{name_of(p)} resident / the login-text window's, {t}", RESIDENT_AIM)
                         for p in programs for t in transports}
        with VirtualDisplay() as display:
            for number in range(1, args.memory_runs + 1):
                for transport in transports:
                    order = subjects if number % 2 else list(reversed(subjects))
                    on = display if transport == "X display" else None
                    for name, command in order:
                        memory[(name, transport)].append(run(command, probe, args.seconds, work, display=on)[1:])
                    for p in programs:
                        memory_ratios[(p, transport)].add(memory[(p, transport)][-1][0] /
                                                          memory[("login-text", transport)][-1][0])
                    print(f"memory run {number}, {transport}: " + "  ".join(
                        f"{name_of(n) if n in programs else n} {values[-1][0]:.1f} MB {values[-1][1]} libs"
                        for (n, t), values in memory.items() if t == transport), flush=True)

    print(f"load average at the end: {load_average()}")
    for name, values in flushes.items():
        print(f"median first flush {name_of(name) if name in programs else name}: {statistics.median(values):.0f} ms")
    for (name, transport), values in memory.items():
        print(f"median resident {name_of(name) if name in programs else name}, {transport}: "
              f"{statistics.median(v[0] for v in values):.1f} MB, {statistics.median(v[1] for v in values):.0f} libraries")
    for p in programs:
        if p != judged:
            print(ratios[p].line())
            for transport in transports:
                print(memory_ratios[(p, transport)].line())
    verdict.check(f"{name_of(judged)} first flush (median, ms)", statistics.median(flushes[judged]), FIRST_FLUSH_MS)
    verdict.ratio(ratios[judged])
    for transport in transports:
        verdict.ratio(memory_ratios[(judged, transport)])
    verdict.exit()


if __name__ == "__main__":
    main()
