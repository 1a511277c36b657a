#!/usr/bin/env python3
"""Disk syncs of a logged-in launch, by thread: how long the main thread waits in fsync/fdatasync
during a launch into the home screen, and how many files it replaces, against what other threads
do, traced with strace.

Each run makes a fresh data root holding a logged-in account record, launches the program once
unmeasured (the first launch's reports and the home lists' first caches), then launches it again
under `strace -f -T` for a few seconds against the local stand-in of the back ends
(build/yarro-standin), offscreen. More than one program may be given (--program, repeatable; for
example a build before a change) to measure them side by side, in alternating order. Prints every
run and the medians. Aim: no disk sync on the main thread in any launch (a sync waits on the disk
for as long as it takes, far past a frame); the first program is judged, and the bench exits with
1 past it.

usage: bench/launch_syncs.py [--runs N] [--seconds S] [--build DIR] [--program PATH]...
"""
import argparse
import collections
import os
import plistlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import Verdict, default_build, end_process_group  # noqa: E402

# A whole call, a call another thread's call interrupted, and the end of such a call.
LINE = re.compile(r'(\d+)\s+[\d.]+\s+(\w+)\((.*)\)\s+=\s+.*<([\d.]+)>$')
UNFINISHED = re.compile(r'(\d+)\s+[\d.]+\s+(\w+)\((.*) <unfinished \.\.\.>$')
RESUMED = re.compile(r'(\d+)\s+[\d.]+\s+<\.\.\. (\w+) resumed>(.*)\)\s+=\s+.*<([\d.]+)>$')
SYNCS = ("fsync", "fdatasync")
RENAMES = ("rename", "renameat", "renameat2")


def start_standin(build, work):
    conf = os.path.join(work, "yarro.conf")
    standin = subprocess.Popen([os.path.join(build, "yarro-standin"), "--write-config", conf],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(conf):
            return standin, conf
        time.sleep(0.1)
    standin.kill()
    sys.exit("the stand-in did not start")


def logged_in_root(work):
    home = tempfile.mkdtemp(prefix="home-", dir=work)
    preferences = os.path.join(home, "Library", "Preferences")
    os.makedirs(preferences, mode=0o700)
    with open(os.path.join(preferences, "defaults.plist"), "wb") as f:
        plistlib.dump({"YarroisLoginV1.1.2": True, "userId": "u1", "phoneNo": "13800000000"}, f)
    return home


def launch(command, env, seconds):
    """Runs command in a process group of its own for seconds, then ends the group."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        end_process_group(process, timeout=30)


def measure(program, conf, work, seconds):
    home = logged_in_root(work)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", YARRO_HOME=home)
    launch([program, "--config", conf], env, seconds)
    trace = os.path.join(work, "trace")
    launch(["strace", "-f", "-T", "-ttt", "-e", "trace=execve," + ",".join(SYNCS + RENAMES), "-o", trace,
            program, "--config", conf], env, seconds)
    main = None
    sync_ms = collections.Counter()
    syncs = collections.Counter()
    replaced = {"main": collections.Counter(), "other": collections.Counter()}
    started = {}
    with open(trace) as f:
        for line in f:
            line = line.rstrip("\n")
            m = LINE.match(line)
            if m:
                pid, call, args, duration = m.groups()
            elif m := UNFINISHED.match(line):
                started[m.group(1)] = m.group(3)
                continue
            elif m := RESUMED.match(line):
                pid, call, rest, duration = m.groups()
                args = started.pop(pid, "") + rest
            else:
                continue
            if call == "execve":
                main = main or pid
                continue
            who = "main" if pid == main else "other"
            if call in SYNCS:
                syncs[who] += 1
                sync_ms[who] += float(duration) * 1000
            elif call in RENAMES:
                names = re.findall(r'"([^"]+)"', args)
                replaced[who][os.path.basename(names[-1]) if names else "?"] += 1
    return {"main_ms": sync_ms["main"], "main_syncs": syncs["main"], "other_ms": sync_ms["other"],
            "other_syncs": syncs["other"], "replaced": replaced}


def describe(replaced):
    return ", ".join(f"{name} x{count}" for name, count in sorted(replaced.items())) or "none"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=8, help="how long each launch runs")
    parser.add_argument("--build", default=default_build())
    parser.add_argument("--program", action="append", help="programs to measure (default: BUILD/yarro)")
    args = parser.parse_args()

    programs = args.program or [os.path.join(args.build, "yarro")]
    for path in [os.path.join(args.build, "yarro-standin")] + programs:
        if not os.path.exists(path):
            sys.exit(f"{path} not found: build first (scripts/build)")
    results = {p: [] for p in programs}
    with tempfile.TemporaryDirectory(prefix="launch-syncs-") as work:
        standin, conf = start_standin(args.build, work)
        try:
            for i in range(args.runs):
                for program in programs if i % 2 == 0 else list(reversed(programs)):
                    r = measure(program, conf, work, args.seconds)
                    results[program].append(r)
                    print(f"run {i + 1} {program}: main thread {r['main_syncs']} syncs {r['main_ms']:.1f} ms, "
                          f"replacing {describe(r['replaced']['main'])}; other threads {r['other_syncs']} syncs "
                          f"{r['other_ms']:.1f} ms, replacing {describe(r['replaced']['other'])}")
        finally:
            standin.terminate()
            standin.wait()
    for program, rows in results.items():
        print(f"{program}: main thread in syncs {statistics.median(r['main_ms'] for r in rows):.1f} ms "
              f"({statistics.median(r['main_syncs'] for r in rows):.0f} syncs); other threads "
              f"{statistics.median(r['other_ms'] for r in rows):.1f} ms "
              f"({statistics.median(r['other_syncs'] for r in rows):.0f} syncs) (medians of {len(rows)})")
    verdict = Verdict()
    verdict.check(f"{programs[0]}: disk syncs on the main thread in a launch (the most of {args.runs})",
                  max(r["main_syncs"] for r in results[programs[0]]), 0)
    verdict.exit()


if __name__ == "__main__":
    main()
