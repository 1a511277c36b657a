#!/usr/bin/env python3
"""Zapping on the live channel screen against the mpv command-line player, side by side.

A loopback HTTP server here plays the live-TV portal (guest login, play request, programme
guide), the back end's channel list and the streaming server: a master playlist of three
variants of one HLS stream made with ffmpeg.
  zap:  build/bench/live_zap, from the tap on the centre poster (play request, master playlist,
        variant choice, player) to the first frame of the chosen variant on the screen's player;
        it also times the play request and the playlist alone (the two loopback round trips),
        and the media engine alone loading the chosen variant to its first frame.
  mpv:  mpv --vo=null on the chosen variant's address directly, from its "Opening" log line to
        "first video frame after restart shown" (as in first_frame.py).
Prints every run, the medians, the ratio (zap - round trips) / mpv (the aim is 1.3 or less) and,
to show what the screen adds to the engine, (zap - round trips) / engine.

--compare DIR adds the zap of another build (for example one from before a change) to the same
runs.

usage: bench/live_zap.py [--runs N] [--size WxH] [--build DIR] [--compare DIR]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_frame import bench_tools, make_stream, mpv_run  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def serve(stream_folder):
    state = {}

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # A reply goes out as two writes (head, then body): with Nagle's algorithm the body
        # waits for the client's delayed acknowledgement, up to 40 ms a request, at random.
        disable_nagle_algorithm = True

        def log_message(self, *args):
            pass

        def reply(self, body, content_type):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            self.rfile.read(length)
            base = state["base"]
            if self.path.endswith("/guestLogin"):
                body = {"token": "bench"}
            elif self.path.endswith("/tvPlay"):
                body = {"serviceinfo": {"name": "CCTV-1", "playLink": base + "/live/master.m3u8"}}
            elif self.path.endswith("/channelList"):
                body = {"status": 0, "datas": {"zhujiang": [
                    {"id": "601", "imageLink": "", "name": "CCTV-1", "posterLink": ""}]}}
            else:
                body = {}
            self.reply(json.dumps(body).encode(), "application/json")

        def do_GET(self):
            base = state["base"]
            if self.path == "/live/master.m3u8":
                lines = ["#EXTM3U"]
                for n in (1, 2, 3):
                    lines.append(f"#EXT-X-STREAM-INF:BANDWIDTH={n}000000,RESOLUTION=640x360")
                    lines.append(f"{base}/v{n}/index.m3u8")
                self.reply(("\n".join(lines) + "\n").encode(), "application/vnd.apple.mpegurl")
                return
            parts = self.path.split("/")
            if len(parts) == 3 and parts[1] in ("v1", "v2", "v3") and "/" not in parts[2] and parts[2] != "..":
                path = os.path.join(stream_folder, parts[2])
                if os.path.isfile(path):
                    with open(path, "rb") as f:
                        data = f.read()
                    kind = "application/vnd.apple.mpegurl" if path.endswith(".m3u8") else "video/mp2t"
                    self.reply(data, kind)
                    return
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    state["base"] = f"http://127.0.0.1:{server.server_address[1]}"
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, state["base"]


def zap_run(tool, base, variant, engine_first):
    command = [tool, base, variant] + (["engine-first"] if engine_first else [])
    out = subprocess.run(command, check=True, capture_output=True, text=True)
    for line in out.stdout.splitlines():
        if line.startswith("zap_ms "):
            fields = line.split()
            return float(fields[1]), float(fields[3]), float(fields[5]), fields[7]
    raise RuntimeError("live_zap gave no measurement: " + out.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--size", default="640x360")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--compare", help="another build whose zap is measured in the same runs")
    args = parser.parse_args()

    tools = bench_tools("live_zap", "zap", args.build, args.compare)

    with tempfile.TemporaryDirectory(prefix="live-zap-") as work:
        stream = os.path.join(work, "stream")
        os.mkdir(stream)
        make_stream(stream, args.size, 5)
        server, base = serve(stream)
        try:
            # One unmeasured run of each warms the caches and the libraries.
            variant = base + "/v3/index.m3u8"
            for tool in tools.values():
                zap_run(tool, base, variant, False)
            mpv_run(variant, work)

            results = {name: ([], [], []) for name in tools}  # zap, round trips, engine
            mpvs = []
            header = "".join(f"  {name + ' ms':>12}  {'trips ms':>8}  {'engine ms':>9}" for name in tools)
            print(f"{'run':>3}{header}  {'mpv ms':>8}")
            order = list(tools) + ["mpv"]
            for run in range(1, args.runs + 1):
                # Rotate which goes first, here and (engine first or not) inside the zap program.
                shift = (run - 1) % len(order)
                row = {}
                for name in order[shift:] + order[:shift]:
                    if name == "mpv":
                        row[name] = mpv_run(variant, work)
                        continue
                    z, t, e, chosen = zap_run(tools[name], base, variant, run % 2 == 1)
                    if chosen != variant:
                        raise RuntimeError(f"the screen played {chosen}, not {variant}")
                    row[name] = (z, t, e)
                    for values, value in zip(results[name], row[name]):
                        values.append(value)
                mpvs.append(row["mpv"])
                cells = "".join(f"  {row[name][0]:>12.1f}  {row[name][1]:>8.1f}  {row[name][2]:>9.1f}" for name in tools)
                print(f"{run:>3}{cells}  {row['mpv']:>8.1f}")
        finally:
            server.shutdown()

    m_med = statistics.median(mpvs)
    print(f"median mpv {m_med:.1f} ms")
    for name, (zaps, trips, engines) in results.items():
        z_med, t_med, e_med = statistics.median(zaps), statistics.median(trips), statistics.median(engines)
        ratio = (z_med - t_med) / m_med if m_med > 0 else float("inf")
        layer = (z_med - t_med) / e_med if e_med > 0 else float("inf")
        print(f"{name}: median {z_med:.1f} ms  round trips {t_med:.1f} ms  engine {e_med:.1f} ms; "
              f"(zap - trips) / mpv {ratio:.2f} (aim: 1.30 or less); (zap - trips) / engine {layer:.2f}")


if __name__ == "__main__":
    main()
