#!/usr/bin/env python3
"""CPU cost of steady playback: the player view as the program plays (FMGVideoPlayView filling a
window of the video's size) against a reference player, side by side.

Both play the same HLS stream, made here with ffmpeg and served over loopback HTTP, with null
audio; each is measured over the same seconds of steady playback: from the moment its engine has
read the stream to its end (the read-ahead of the first seconds, through the program's media
proxy for the view, falls before the span), a little after the first frame. A span that came out
a little longer or shorter is scaled to those seconds. Runs alternate which side goes first.

The figure is the median of the runs' ratios view / reference with its distribution-free 95 %
interval, as in benchkit's other benches: runs are added until the interval tells the aim (half
width 0.05 or less, or wholly on one side of it), between --least and --most runs. Prints every
run, the figure against its aim, and exits with 1 when it is missed. --compare DIR adds the view
of another build (with that build's media module) to the same runs, printed beside it.

Two modes:
  offscreen (the default): the view draws offscreen; the reference is a bare libmpv client
      drawing every frame with the software renderer at the same size into memory
      (bench/tools/bare_mpv_client.cpp). Each measures its own CPU time (user and system, all
      threads). Aim: 1.2 or less (the one copy of each frame into the window is the difference).
  --display x11: a virtual X display (Xvfb with openbox, as the desktop tests run) shows the
      view's window; the reference is `mpv --vo=x11` showing the stream in a window of the same
      size. The CPU of the player and of the X server is counted over the same seconds (from
      /proc for mpv and the X server). Aim: 1.1 or less, player and X server together (the
      player alone is printed too, for reading).
      Both sides must hand their frames to the X server the same way, in shared memory: mpv's
      X output uses it only on displays :0 to :9 (on a higher one it sends every frame through
      the socket and looks costlier), so the display is taken from those, and each run checks
      what each side wrote per frame. A run where a side sent its frames through the socket
      fails the bench; a run where what a side wrote could not be read is not counted.

--scale S draws the view at device pixel ratio S (the window made S times the phone's size): the
view keeps WxH in points, the video and the reference are S times that in pixels. The views also
print the main thread's time painting the window per frame. --cpus pins every run to those cores
(as taskset -c takes them, for example 2,3), so that the programs compared get the same cores;
with --display x11 the X server is pinned to them too. The machine's load average is printed
before and after.

usage: bench/playback_cpu.py [--display offscreen|x11] [--least N] [--most N] [--size WxH]
                             [--scale S] [--seconds S] [--cpus LIST] [--build DIR] [--compare DIR]
"""
import argparse
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import (ROOT, Ratio, Verdict, load_average, make_stream, run_until_decided,  # noqa: E402
                      serve)


def span_values(line):
    """The "key value" pairs of a program's "cpu_ms ..." line."""
    fields = line.split()
    return {fields[i]: float(fields[i + 1]) for i in range(0, len(fields) - 1, 2)}


def measure(command, seconds, env=None, tries=3):
    """One run of an offscreen side: CPU ms over exactly the given seconds of steady playback (a
    span that came out longer or shorter is scaled to it), frames and paint time per frame (us; 0
    where not measured); a run that saw no frame (a stall on a loaded machine) is tried again."""
    for _ in range(tries):
        out = subprocess.run(command, capture_output=True, text=True, env=env)
        for line in out.stdout.splitlines():
            if line.startswith("cpu_ms "):
                value = span_values(line)
                scale = seconds * 1000 / value["wall_ms"] if value.get("wall_ms") else 1.0
                return {"cpu": value["cpu_ms"] * scale, "x": 0.0, "frames": int(value["frames"]),
                        "paint": value.get("paint_us_per_frame", 0.0), "written": 0}
    raise RuntimeError("no measurement from " + " ".join(command) + ": " + out.stderr[-2000:])


def process_cpu_ms(pid):
    """CPU time (user and system, all threads) of a running process, from /proc."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def process_written_bytes(pid):
    """Bytes a running process has written so far (to files and sockets), from /proc; None when
    they cannot be read."""
    try:
        with open(f"/proc/{pid}/io") as io:
            for line in io:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return None


# The X displays on which mpv's X output hands frames over in shared memory.
SHARED_MEMORY_DISPLAYS = range(10)


def transport(written_bytes, frames, pixels):
    """How a side handed its frames to the X server, from what it wrote meanwhile: through the
    socket it writes each frame whole (4 bytes a pixel), in shared memory only the requests. None
    when that is unknown (what it wrote could not be read, or it showed no frame to judge by)."""
    if written_bytes is None or written_bytes < 0 or frames <= 0:
        return None
    width, height = (int(v) for v in pixels.split("x"))
    per_frame = written_bytes / frames
    return "socket" if per_frame > width * height * 4 / 4 else "shared memory"


class VirtualDisplay:
    """Xvfb with openbox on it, as tests/support/VirtualDisplay starts them, on the first free
    display of :0 to :9 (see SHARED_MEMORY_DISPLAYS)."""

    def __init__(self, pin):
        self.server = None
        for number in SHARED_MEMORY_DISPLAYS:
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            server = subprocess.Popen(
                pin + ["Xvfb", f":{number}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Xvfb takes the display by writing its process id into the display's lock file; a
            # display taken meanwhile (other programs start servers too) makes it exit.
            deadline = time.monotonic() + 15
            while server.poll() is None and time.monotonic() < deadline and not self.owns(number, server.pid):
                time.sleep(0.05)
            if server.poll() is None and self.owns(number, server.pid) and self.answers(f":{number}"):
                self.server = server
                self.name = f":{number}"
                break
            if server.poll() is None:
                server.kill()
            server.wait()
        if self.server is None:
            raise RuntimeError("no X display of :0 to :9 is free: mpv's X output would send its frames "
                               "through the socket on a higher one, and the comparison would be unfair")
        self.env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while time.monotonic() < deadline:
            if subprocess.run(["wmctrl", "-m"], env=self.env, capture_output=True).returncode == 0:
                return
            time.sleep(0.05)
        self.close()
        raise RuntimeError("the window manager did not start")

    @staticmethod
    def owns(number, pid):
        """Whether the server with that process id holds the display's lock."""
        try:
            with open(f"/tmp/.X{number}-lock") as lock:
                return lock.read().strip() == str(pid)
        except (OSError, ValueError):
            return False

    @staticmethod
    def answers(name):
        """Whether the X server at name takes clients yet."""
        deadline = time.monotonic() + 15
        env = dict(os.environ, DISPLAY=name)
        while time.monotonic() < deadline:
            probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True)
            if probe.returncode == 0:
                return True
            time.sleep(0.05)
        return False

    def cpu_ms(self):
        return process_cpu_ms(self.server.pid)

    def close(self):
        for process in (getattr(self, "wm", None), self.server):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def view_on_display(command, seconds, env, display):
    """One run of the view on the display: its CPU ms and the X server's over the same span, frames,
    paint time per frame (us) and bytes written (None when unknown). The view times its own span
    and says at its end how long it was; the X server's CPU is sampled all along and taken over
    that span."""
    samples = []
    stop = threading.Event()

    def sample():
        while not stop.is_set():
            samples.append((time.monotonic(), display.cpu_ms()))
            stop.wait(0.02)

    sampler = threading.Thread(target=sample)
    sampler.start()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=None, text=True)
    result = None
    for line in process.stdout:
        if line.startswith("cpu_ms "):
            ended = time.monotonic()
            value = span_values(line)
            started = ended - value["wall_ms"] / 1000
            first = min(samples, key=lambda s: abs(s[0] - started))
            last = samples[-1]
            scale = seconds * 1000 / value["wall_ms"]
            x_ms = (last[1] - first[1]) * seconds / max(last[0] - first[0], 1e-3)
            written = value.get("written_bytes", -1)
            result = {"cpu": value["cpu_ms"] * scale, "x": x_ms, "frames": int(value["frames"]),
                      "paint": value.get("paint_us_per_frame", 0.0), "written": None if written < 0 else written}
    process.wait()
    stop.set()
    sampler.join()
    if result is None:
        raise RuntimeError("no measurement from " + " ".join(command))
    return result


def mpv_property(path, name):
    """A property of the mpv that listens at path (its JSON IPC), or None."""
    with socket.socket(socket.AF_UNIX) as connection:
        connection.settimeout(5)
        connection.connect(path)
        connection.sendall(json.dumps({"command": ["get_property", name], "request_id": 1}).encode() + b"\n")
        buffer = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                return None
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                message = json.loads(line)
                if message.get("request_id") == 1:
                    return message.get("data")


def mpv_on_display(url, seconds, pixels, pin, display, work):
    """One run of mpv showing the stream with --vo=x11 in a window of the given size: its CPU ms and
    the X server's over the same span of steady playback (from the moment its demuxer has read the
    stream to its end), the frames it showed and the bytes it wrote meanwhile (None when
    unknown)."""
    ipc = os.path.join(work, "mpv.socket")
    if os.path.exists(ipc):
        os.remove(ipc)
    width, height = pixels.split("x")
    process = subprocess.Popen(
        pin + ["mpv", "--no-config", "--ytdl=no", "--load-scripts=no", "--osc=no",
               "--load-stats-overlay=no", "--load-osd-console=no", "--load-auto-profiles=no",
               "--input-default-bindings=no", "--terminal=no", "--hwdec=no", "--ao=null",
               "--vo=x11", f"--geometry={width}x{height}+0+0",
               f"--input-ipc-server={ipc}", "--", url],
        env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def steady():
        """Whether mpv shows frames and has read the stream to its end."""
        try:
            if not mpv_property(ipc, "estimated-frame-number"):
                return False
            return bool((mpv_property(ipc, "demuxer-cache-state") or {}).get("eof"))
        except OSError:
            return False

    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and process.poll() is None and not steady():
            time.sleep(0.01)
        if process.poll() is not None or not steady():
            raise RuntimeError("mpv did not play steadily")
        frames = mpv_property(ipc, "estimated-frame-number")
        written_start = process_written_bytes(process.pid)
        player_start, x_start, started = process_cpu_ms(process.pid), display.cpu_ms(), time.monotonic()
        time.sleep(seconds)
        player_ms, x_ms = process_cpu_ms(process.pid) - player_start, display.cpu_ms() - x_start
        span = time.monotonic() - started
        written_end = process_written_bytes(process.pid)
        shown = mpv_property(ipc, "estimated-frame-number") - frames
    finally:
        process.terminate()
        process.wait()
    written = None if written_start is None or written_end is None else written_end - written_start
    return {"cpu": player_ms * seconds / span, "x": x_ms * seconds / span, "frames": shown, "paint": 0.0,
            "written": written}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--display", choices=["offscreen", "x11"], default="offscreen",
                        help="where the view draws, and with that the reference (see above)")
    parser.add_argument("--least", type=int, default=7, help="runs before the interval may end them")
    parser.add_argument("--most", type=int, default=41, help="runs at most")
    parser.add_argument("--size", default="640x360", help="video, window and drawing size")
    parser.add_argument("--scale", type=float, default=1.0, help="device pixels per point of the view")
    parser.add_argument("--seconds", type=int, default=8, help="steady playback measured per run")
    parser.add_argument("--cpus", help="cores every run is pinned to (taskset -c LIST)")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--compare", help="another build whose view is measured in the same runs")
    args = parser.parse_args()
    on_x11 = args.display == "x11"

    tools = {"view": os.path.join(os.path.abspath(args.build), "bench", "player_view_bench")}
    if args.compare:
        tools["compared"] = os.path.join(os.path.abspath(args.compare), "bench", "player_view_bench")
    bare = os.path.join(args.build, "bench", "bare_mpv_client")
    for tool in list(tools.values()) + ([] if on_x11 else [bare]):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} not found: build first (scripts/build)")

    width, height = (int(v) for v in args.size.split("x"))
    pixels = f"{round(width * args.scale)}x{round(height * args.scale)}"
    pin = ["taskset", "-c", args.cpus] if args.cpus else []
    print(f"load average at the start: {load_average()}")
    display = VirtualDisplay(pin) if on_x11 else None
    display_name = display.name if display else None
    # Every view draws with the program's artwork, whichever build it comes from.
    view_env = dict(display.env if display else os.environ, QT_SCALE_FACTOR=str(args.scale),
                    YARRO_RESOURCES=os.path.join(ROOT, "resources"))
    reference = "mpv" if on_x11 else "bare"
    aim = 1.10 if on_x11 else 1.20
    # On X the figure counts the player and the X server together; the player alone is printed.
    total = (lambda r: r["cpu"] + r["x"]) if on_x11 else (lambda r: r["cpu"])
    ratios = {name: Ratio(f"{name} / {reference}" + (" (player and X server)" if on_x11 else ""), aim)
              for name in tools}
    alone = {name: Ratio(f"{name} / {reference} (player alone, no aim)", aim) for name in tools} if on_x11 else {}
    names = list(tools) + [reference]
    results = {name: [] for name in names}
    unfair = []
    uncounted = []
    try:
        with tempfile.TemporaryDirectory(prefix="playback-cpu-") as work:
            # Long enough for the read-ahead, the span and a margin after it.
            make_stream(work, pixels, args.seconds + 10)
            server, base = serve(work)
            url = base + "/index.m3u8"
            commands = {name: pin + [tool, "cpu", url, str(args.seconds), args.size] for name, tool in tools.items()}
            commands["bare"] = pin + [bare, url, str(args.seconds), pixels]

            # Each view loads the media module of its own build.
            envs = {name: dict(view_env, YARRO_MODULES=os.path.join(os.path.dirname(os.path.dirname(tool)), "modules"))
                    for name, tool in tools.items()}

            def run(name):
                if name == "mpv":
                    return mpv_on_display(url, args.seconds, pixels, pin, display, work)
                if on_x11:
                    return view_on_display(commands[name], args.seconds, envs[name], display)
                return measure(commands[name], args.seconds, None if name == "bare" else envs[name])

            columns = "  ".join(f"{name + (' cpu ms (+X)' if on_x11 else ' cpu ms'):>22}" for name in names)
            print("run  " + columns + "  " + "  ".join(f"{name + ' / ' + reference:>14}" for name in tools))

            def run_once(number):
                order = names if number % 2 else list(reversed(names))
                row = {name: run(name) for name in order}
                cells = "  ".join(f"{r['cpu']:>7.0f}" + (f" +{r['x']:>5.0f}" if on_x11 else "") + f" ({r['frames']:>3}f)"
                                  for r in (row[n] for n in names))
                if on_x11:
                    ways = {n: transport(row[n]["written"], row[n]["frames"], pixels) for n in names}
                    if None in ways.values():
                        # Without what a side wrote its transport is unknown: the run tells nothing.
                        uncounted.append(number)
                        print(f"{number:>3}  {cells}  not counted: what "
                              f"{', '.join(n for n, way in ways.items() if way is None)} wrote is unknown", flush=True)
                        return False
                    if set(ways.values()) != {"shared memory"}:
                        unfair.append(f"run {number}: " + ", ".join(f"{n} {way}" for n, way in ways.items()))
                for name in tools:
                    ratios[name].add(total(row[name]) / total(row[reference]))
                    if on_x11:
                        alone[name].add(row[name]["cpu"] / row[reference]["cpu"])
                for name in names:
                    results[name].append(row[name])
                print(f"{number:>3}  {cells}  " + "  ".join(f"{r.values[-1]:>14.2f}" for r in ratios.values()),
                      flush=True)
                return True

            run_until_decided(run_once, [ratios["view"]], args.least, args.most)
            server.shutdown()
    finally:
        if display:
            display.close()
    print(f"load average at the end: {load_average()}")
    if uncounted:
        print(f"runs not counted (what a side wrote unknown): {len(uncounted)}")
    if not results[reference]:
        print("no run counted")
        sys.exit(1)
    print("medians, for reading: " + ", ".join(
        f"{name} {statistics.median(total(r) for r in results[name]):.0f} ms" for name in names) +
        (" (player and X server)" if on_x11 else "") + "; painting the window " + ", ".join(
        f"{name} {statistics.median(r['paint'] for r in results[name]):.0f} us per frame" for name in tools))
    verdict = Verdict()
    for name in tools:
        if on_x11:
            print(alone[name].line())
        if name == "view":
            verdict.ratio(ratios[name])
        else:
            print(ratios[name].line())
    if on_x11:
        print(f"display {display_name}; frames handed to the X server in shared memory by every side: "
              f"{'no' if unfair else 'yes'}")
    if unfair:
        print(f"frames went through the socket ({'; '.join(unfair)}): not a fair comparison")
        verdict.missed.append("the same transport on both sides")
    verdict.exit()


if __name__ == "__main__":
    main()
