#!/usr/bin/env python3
"""Start-up of the program against the login-text window, side by side: the time from exec to the
first window flush, and the resident memory and shared libraries mapped a while after start (the
first screen), in alternating runs, offscreen.

The login-text window (bench/tools/login_text_window.cpp) is the toolkit's share of the first
screen with none of the program: the login screen's texts in one label, a text field and one
request. The aims are stated against it: first flush 1.1x or less, resident memory 1.25x or less.
A plain Qt window of the same size (bench/tools/plain_window.cpp) is measured beside them as a
second reference.

All run with build/bench/libstartup_probe.so preloaded, which reports the first flush and samples
the memory (see bench/tools/startup_probe.cpp). Each program gets a fresh data root. Prints every
run, the medians, the ratios program / login-text window against the aims, and the ratios to the
plain window.
More than one program may be given (--program, repeatable; for example a build before a change)
to measure them in the same run.

usage: bench/startup.py [--runs N] [--seconds S] [--size WxH] [--build DIR] [--program PATH]...
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The aims, as ratios of the program to the login-text window.
FIRST_FLUSH_AIM = 1.1
RESIDENT_AIM = 1.25


def run(command, probe, seconds, work):
    out = os.path.join(work, "probe.out")
    if os.path.exists(out):
        os.remove(out)
    home = tempfile.mkdtemp(prefix="home-", dir=work)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LD_PRELOAD=probe, YARRO_HOME=home,
               STARTUP_PROBE_OUT=out, STARTUP_PROBE_SECONDS=str(seconds))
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--seconds", type=float, default=10, help="when the memory is sampled")
    parser.add_argument("--size", default="667x375", help="the program's default window size")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--program", action="append", help="programs to measure (default: BUILD/yarro)")
    args = parser.parse_args()

    probe = os.path.join(args.build, "bench", "libstartup_probe.so")
    plain = os.path.join(args.build, "bench", "plain_window")
    login_text = os.path.join(args.build, "bench", "login_text_window")
    programs = args.program or [os.path.join(args.build, "yarro")]
    for path in [probe, plain, login_text] + programs:
        if not os.path.exists(path):
            sys.exit(f"{path} not found: build first (scripts/build)")

    subjects = [("plain", [plain, args.size]), ("login-text", [login_text, args.size])] + [(p, [p]) for p in programs]
    results = {name: [] for name, _ in subjects}
    with tempfile.TemporaryDirectory(prefix="startup-") as work:
        for name, command in subjects:  # one unmeasured run each warms the disk cache
            try:
                run(command, probe, 2, work)
            except RuntimeError:
                pass  # a loaded machine may not flush within the warming run; only the cache matters
        for i in range(args.runs):
            order = subjects if i % 2 == 0 else list(reversed(subjects))
            for name, command in order:
                results[name].append(run(command, probe, args.seconds, work))
            print(f"run {i + 1}: " + "  ".join(
                f"{os.path.basename(os.path.dirname(n)) or n}/{os.path.basename(n)} {r[-1][0]:.0f} ms {r[-1][1]:.1f} MB {r[-1][2]} libs"
                for n, r in results.items()))

    def medians(name):
        rows = results[name]
        return (statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows),
                statistics.median(r[2] for r in rows))

    base = medians("plain")
    text = medians("login-text")
    print(f"plain window: first flush {base[0]:.0f} ms, resident {base[1]:.1f} MB, {base[2]:.0f} libraries")
    print(f"login-text window: first flush {text[0]:.0f} ms ({text[0] / base[0]:.2f}x), resident {text[1]:.1f} MB "
          f"({text[1] / base[1]:.2f}x), {text[2]:.0f} libraries")

    def against(ratio, aim):
        return f"{ratio:.2f}x the login-text window, aim {aim}x: {'met' if ratio <= aim else 'MISSED'}"

    for name in programs:
        m = medians(name)
        print(f"{name}: first flush {m[0]:.0f} ms ({against(m[0] / text[0], FIRST_FLUSH_AIM)}; "
              f"{m[0] / base[0]:.2f}x the plain window), "
              f"resident {m[1]:.1f} MB ({against(m[1] / text[1], RESIDENT_AIM)}; {m[1] / base[1]:.2f}x the plain window), "
              f"{m[2]:.0f} libraries")


if __name__ == "__main__":
    main()
