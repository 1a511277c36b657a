"""What the Python benches share: the test stream and the loopback server that serves it, the mpv
command-line player as the reference, the bench programs of a build, and the verdict of a figure
against its aim.

Ratios are taken run by run (each run measures both sides one right after the other, in
alternating order) and summed up by their median, with a distribution-free 95 % interval: the
order statistics that hold the true median with that confidence (binomial). A bench adds runs
until that interval is narrow enough to tell the aim (its half width at most PRECISION, so that
1.05 and 1.15 are told apart around an aim of 1.1) or lies wholly on one side of the aim, between
a least and a most number of runs. A figure past its aim makes the bench exit with 1.
"""
import functools
import http.server
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Half the width of an interval of a ratio that tells its aim: 1.05 from 1.15 around 1.1.
PRECISION = 0.05


def default_build():
    return os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build"))


def make_stream(folder, size, seconds):
    """An HLS stream of size (WxH) and seconds, one-second segments, made with ffmpeg in folder
    (made when missing)."""
    os.makedirs(folder, exist_ok=True)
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


class RequestLog:
    """The requests a loopback server answered, in order: (path, arrived, replied), CLOCK_MONOTONIC
    seconds. The time between a request's arrival and its reply is the time its client waited for
    the peer."""

    def __init__(self):
        self._lock = threading.Lock()
        self._entries = []

    def add(self, path, arrived, replied):
        with self._lock:
            self._entries.append((path, arrived, replied))

    def take(self):
        with self._lock:
            entries, self._entries = self._entries, []
        return entries

    @staticmethod
    def waits(entries, ending):
        """The waits (ms) of the requests whose path ends with ending, in order."""
        return [(replied - arrived) * 1000.0 for path, arrived, replied in entries if path.endswith(ending)]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves a folder over HTTP/1.1 and logs each request's arrival and reply (server.requests).
    A reply goes out as two writes (head, then body): without Nagle's algorithm, so that the body
    never waits for the client's delayed acknowledgement (up to 40 ms a request)."""
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def handle_one_request(self):
        self.arrived = None
        try:
            super().handle_one_request()
        except (BrokenPipeError, ConnectionResetError):
            # The client went before the reply was whole (a page closed while its player read).
            self.close_connection = True

    def parse_request(self):
        self.arrived = time.monotonic()
        return super().parse_request()

    def finish_request_log(self):
        log = getattr(self.server, "requests", None)
        if log is not None and self.arrived is not None:
            log.add(self.path, self.arrived, time.monotonic())

    def reply(self, body, content_type):
        """A whole reply of body, logged."""
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.finish_request_log()

    def do_GET(self):
        super().do_GET()
        self.finish_request_log()


def serve(folder=None, handler=QuietHandler):
    """A threaded server of handler (a QuietHandler) on 127.0.0.1 and a free port, serving folder;
    returns it and its address. Its requests are logged in server.requests."""
    factory = functools.partial(handler, directory=folder) if folder else handler
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), factory)
    server.daemon_threads = True
    server.requests = RequestLog()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


LOG_LINE = re.compile(r"^\[\s*([0-9.]+)\]")


def mpv_run(urls, work):
    """mpv --vo=null (frames decoded and dropped: the reference that does the least) playing each
    address in turn in one process, the first frame of each: from its "Opening <address>" line,
    when mpv starts on the stream, to "first video frame after restart shown", which mpv writes
    once the output has the frame. Process start and mpv's core set-up fall outside the spans.
    Returns the milliseconds of each address: the first cold, the later ones warm."""
    if isinstance(urls, str):
        urls = [urls]
    log = os.path.join(work, "mpv.log")
    if os.path.exists(log):
        os.remove(log)
    subprocess.run(
        ["mpv", "--no-config", "--ytdl=no", "--load-scripts=no", "--osc=no",
         "--load-stats-overlay=no", "--load-osd-console=no", "--load-auto-profiles=no",
         "--input-default-bindings=no", "--terminal=no", "--hwdec=no",
         "--ao=null", "--vo=null",
         "--frames=1", f"--log-file={log}", "--"] + list(urls),
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    spans = []
    start = None
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = LOG_LINE.match(line)
            if not m:
                continue
            if start is None and len(spans) < len(urls) and f"Opening {urls[len(spans)]}" in line:
                start = float(m.group(1))
            elif start is not None and "first video frame after restart shown" in line:
                spans.append((float(m.group(1)) - start) * 1000.0)
                start = None
    if len(spans) != len(urls):
        raise RuntimeError(f"mpv's log has {len(spans)} first frames of {len(urls)}: {log}")
    return spans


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


def direct_engine(build, address):
    """The environment of a bench program of build whose media engine reads address straight from
    its server, not through the program's media proxy: the build's bench-only module
    bench/direct-engine/libyarro_media.so in place of its media module (see
    tools/direct_engine/DirectEngineFactory.h). Everything else is the client as it is, the proxy
    started and its session opened; the engine only never reads through it. The program prints
    "engine_direct 1" for each item loaded so (see DIRECT_LOADS)."""
    folder = os.path.join(build, "bench", "direct-engine")
    if not os.path.isfile(os.path.join(folder, "libyarro_media.so")):
        sys.exit(f"{folder}/libyarro_media.so not found: build first (scripts/build)")
    return dict(os.environ, YARRO_MODULES=folder, YARRO_BENCH_DIRECT_ADDRESS=address)


# The key of the line a program with the direct engine prints for each item it loaded directly.
DIRECT_LOADS = "engine_direct"


def tool_values(command, keys, env=None):
    """Runs a bench program (in env, when given) and reads "key value" lines of its output: the
    values of each key, in order."""
    out = subprocess.run(command, capture_output=True, text=True, env=env)
    values = {key: [] for key in keys}
    for line in out.stdout.splitlines():
        key, _, value = line.partition(" ")
        if key in values:
            values[key].append(float(value.split()[0]))
    if out.returncode != 0 or not all(values.values()):
        raise RuntimeError(f"{os.path.basename(command[0])} gave {values}: {out.stderr[-2000:]}")
    return values


def end_process_group(process, timeout=20):
    """Ends a process started in a session of its own, and everything it started."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def median_interval(values, confidence=0.95):
    """The median of values and the interval of order statistics that holds the true median with
    the given confidence (None at either end when there are too few values for it)."""
    xs = sorted(values)
    n = len(xs)
    median = statistics.median(xs)
    # The largest k with P(Binomial(n, 1/2) < k) at most half of what the confidence leaves out.
    tail = (1 - confidence) / 2
    k, below = 0, 0.0
    while k < n:
        below_next = below + math.comb(n, k) / 2 ** n
        if below_next > tail:
            break
        below, k = below_next, k + 1
    if k == 0:
        return median, None, None
    return median, xs[k - 1], xs[n - k]


class Ratio:
    """A ratio measured run by run against an aim (at most aim), or only for reading (aim None)."""

    def __init__(self, name, aim=None):
        self.name = name
        self.aim = aim
        self.values = []

    def add(self, value):
        self.values.append(value)

    def summary(self):
        return median_interval(self.values)

    def decided(self):
        """Whether the runs so far tell the ratio against its aim (without one: whether its
        interval is narrow enough)."""
        median, low, high = self.summary()
        if low is None:
            return False
        if self.aim is None:
            return high - low <= 2 * PRECISION
        return high - low <= 2 * PRECISION or high <= self.aim or low > self.aim

    def met(self):
        return self.summary()[0] <= self.aim

    def line(self):
        median, low, high = self.summary()
        interval = "too few runs for an interval" if low is None else f"95 % interval {low:.2f} to {high:.2f}"
        told = "" if self.decided() else "; the runs did not settle it"
        # A median that rounds to its aim shows which side of it it lies.
        shown = f"{median:.3f}" if self.aim is not None and round(median, 2) == round(self.aim, 2) else f"{median:.2f}"
        return f"{self.name}: median {shown} ({interval}, {len(self.values)} runs{told})"


def run_until_decided(run_once, ratios, least, most):
    """Calls run_once(number) for runs 1, 2, ... until every ratio is decided, at least least and
    at most most runs that count. A run_once that returns False measured nothing that counts (its
    figures are not added): it is not counted, and at most most such runs are tried besides.
    Returns the runs that counted."""
    counted = tried = 0
    while counted < most and tried < 2 * most:
        tried += 1
        if run_once(tried) is False:
            continue
        counted += 1
        if counted >= least and all(ratio.decided() for ratio in ratios):
            break
    return counted


class ProxyShare:
    """The media proxy's share of a time, run by run: the same client with the proxy in front
    (measured) and with its engine reading the server directly (direct, see direct_engine); the
    median of the runs' ratios measured / direct and of their differences, each with its 95 %
    interval. For reading: it has no aim of its own."""

    def __init__(self, name):
        self.name = name
        self.ratio = Ratio(f"{name}: with the proxy / direct")
        self.differences = []

    def add(self, measured, direct):
        self.ratio.add(measured / direct)
        self.differences.append(measured - direct)

    def line(self):
        median, low, high = median_interval(self.differences)
        interval = "" if low is None else f" (95 % interval {low:+.1f} to {high:+.1f})"
        return f"{self.ratio.line()}; with the proxy - direct: median {median:+.1f} ms{interval}"


class Verdict:
    """The aims a bench checks, printed as they are checked; exit() ends the bench with 1 when one
    was missed."""

    def __init__(self):
        self.missed = []

    def ratio(self, ratio):
        print(f"{ratio.line()}; aim {ratio.aim:.2f} or less: {'met' if ratio.met() else 'MISSED'}")
        if not ratio.met():
            self.missed.append(ratio.name)

    def check(self, name, value, aim, unit="", at_most=True):
        met = value <= aim if at_most else value >= aim
        print(f"{name}: {value:.2f}{unit}; aim {aim:g}{unit} or {'less' if at_most else 'more'}: "
              f"{'met' if met else 'MISSED'}")
        if not met:
            self.missed.append(name)
        return met

    def exit(self):
        if self.missed:
            print("MISSED: " + ", ".join(self.missed))
            sys.exit(1)
        print("every aim met")
        sys.exit(0)


def load_average():
    """The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them."""
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


# The root window's property openbox's start-up command sets: it names itself to other programs
# (wmctrl -m) before it manages windows, and a window mapped in between may never be shown.
WM_READY_PROPERTY = "YARRO_WINDOW_MANAGER_READY"


class VirtualDisplay:
    """Xvfb with openbox on it, as tests/support/VirtualDisplay starts them: the program runs there
    as on a desktop without a GPU (the xcb platform, OpenGL drawn by the processor), where what it
    maps of OpenGL counts in its memory; the offscreen platform never maps any. Use it in a with
    statement; env is the environment of a program run on it."""

    def __init__(self, size=(1920, 1080)):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size[0]}x{size[1]}x24",
                                        "-nolisten", "tcp", "-noreset"], pass_fds=[write],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.server.kill()
            self.server.wait()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable", "--startup",
                                    f"xprop -root -f {WM_READY_PROPERTY} 8s -set {WM_READY_PROPERTY} 1"],
                                   env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and self.wm.poll() is None:
            marked = subprocess.run(["xprop", "-root", WM_READY_PROPERTY], env=self.env, capture_output=True, text=True)
            if '= "1"' in marked.stdout:
                return
            time.sleep(0.05)
        self.close()
        raise RuntimeError("the window manager did not start")

    def close(self):
        for process in (self.wm, self.server):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def opengl_driver_mapped(pid):
    """Whether the process maps an OpenGL driver of Mesa's (its DRI driver or the code compiler
    llvmpipe brings)."""
    try:
        with open(f"/proc/{pid}/maps") as f:
            maps = f.read()
    except OSError:
        return False
    return "_dri.so" in maps or "libLLVM" in maps
