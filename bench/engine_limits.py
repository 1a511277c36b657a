#!/usr/bin/env python3
"""What the media engine reads for one item when a server makes it read without end, as a page
plays the item (a MediaPlayer given the address): its peak memory and the requests it makes.

A loopback HTTP server here plays the hostile servers and counts every request it gets (all of
them, and those with the engine's user agent, "libmpv"):
  a  master-behind-master  a master of one variant, which is a master of 200,000 variants
  b  two-faced             200,000 variants to the engine's user agent, 2 to anyone else
  c  chain                 masters three levels deep, the last of 200,000 variants
  d  self                  a master that lists itself
  e  rewritten-huge        a media playlist under 4 MiB of 322,000 entries with two-byte
                           relative addresses, reached through a redirect to a path of 3,800
                           characters (each address 3.9 KB once made absolute)
  f  dash                  a DASH manifest of 450 representations, each a small TS segment
  g  master-33             a master of 33 variants (VOD streams made with ffmpeg), which plays
  h  master-64             a master of 64 variants, which plays
  i  master-65             a master of 65 variants, one more than a player plays
Every variant of the floods answers 404 at once. build/bench/engine_limits plays each case's
address until the item fails, --seconds pass, its resident memory passes --limit MB (then the
run is stopped: the reading had no bound), or (a case that plays) it has shown 3 frames; then the
item goes and, 3 s later, its memory is read.

Prints per case and build: how it ended and when, resident memory before, at the peak and after
the item went, the requests until the item failed (or the run ended) and in the 3 s after.
Aim: every case but g and h fails within 10 s, its peak within 100 MB of where it stood (and
under 400 MB), memory back within 100 MB of where it stood once the item went, and no request
comes once it failed; g and h show their frames within 30 s. The script fails past it.
--compare DIR runs another build's tool (for example one from before a change) on the same
cases, not held to the aim.

usage: bench/engine_limits.py [--seconds S] [--limit MB] [--build DIR] [--compare DIR] [--cases abcdefghi]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MPEGURL = "application/vnd.apple.mpegurl"
LONG_PATH = "/" + "p" * 3800 + "/list.m3u8"
# name, path, whether the item is to play
CASES = {
    "a": ("master-behind-master", "/one.m3u8", False),
    "b": ("two-faced", "/two-faced.m3u8", False),
    "c": ("chain", "/level0.m3u8", False),
    "d": ("self", "/self.m3u8", False),
    "e": ("rewritten-huge", "/movie.m3u8", False),
    "f": ("dash", "/manifest.mpd", False),
    "g": ("master-33", "/master33.m3u8", True),
    "h": ("master-64", "/master64.m3u8", True),
    "i": ("master-65", "/master65.m3u8", False),
}
# Frames a case that plays shows before it counts as playing.
FRAMES = 3


def master(variants, address):
    lines = ["#EXTM3U"]
    for i in range(variants):
        lines.append(f"#EXT-X-STREAM-INF:BANDWIDTH={100000 + i},RESOLUTION=320x180")
        lines.append(address.format(i=i))
    return ("\n".join(lines) + "\n").encode()


def two_byte_names():
    digits = "0123456789abcdefghijklmnopqrstuvwxyz"
    return [a + b for a in digits for b in digits]


def rewritten_huge():
    names = two_byte_names()
    lines = ["#EXTM3U", "#EXT-X-TARGETDURATION:1"]
    for i in range(322000):
        lines.append("#EXTINF:1")
        lines.append(names[i % len(names)])
    return ("\n".join(lines) + "\n").encode()


def dash(representations):
    text = ('<?xml version="1.0"?>\n<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" type="static" '
            'mediaPresentationDuration="PT4S" minBufferTime="PT1S" '
            'profiles="urn:mpeg:dash:profile:isoff-on-demand:2011">\n'
            '<Period><AdaptationSet mimeType="video/mp2t">\n')
    for i in range(representations):
        text += (f'<Representation id="{i}" bandwidth="{100000 + i}">'
                 f'<BaseURL>seg/{i}.ts</BaseURL></Representation>\n')
    return (text + "</AdaptationSet></Period></MPD>\n").encode()


def make_variant(folder):
    """A 4-second VOD HLS stream of the test picture in folder (index.m3u8, seg<N>.ts)."""
    if not shutil.which("ffmpeg"):
        sys.exit("ffmpeg is needed for the variants of the masters")
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-nostdin",
                    "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-t", "4",
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25",
                    "-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod",
                    "-hls_segment_filename", os.path.join(folder, "seg%d.ts"),
                    os.path.join(folder, "index.m3u8")], check=True)


def serve(variant_folder):
    flood = master(200000, "v{i}.m3u8")
    playlists = {
        "/one.m3u8": master(1, "flood.m3u8"),
        "/flood.m3u8": flood,
        "/level0.m3u8": master(1, "level1.m3u8"),
        "/level1.m3u8": master(1, "level2.m3u8"),
        "/level2.m3u8": flood,
        "/self.m3u8": master(1, "self.m3u8"),
        LONG_PATH: rewritten_huge(),
        "/manifest.mpd": dash(450),
    }
    for count in (33, 64, 65):
        playlists[f"/master{count}.m3u8"] = master(count, "variant/index.m3u8?copy={i}")
    small = master(2, "v{i}.m3u8")
    files = {}
    for name in os.listdir(variant_folder):
        with open(os.path.join(variant_folder, name), "rb") as f:
            files["/variant/" + name] = f.read()
    segment = files.get("/variant/seg0.ts", b"")
    requests = []
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        disable_nagle_algorithm = True

        def log_message(self, *args):
            pass

        def do_GET(self):
            agent = self.headers.get("User-Agent", "")
            with lock:
                requests.append((time.monotonic(), self.path, agent))
            path = self.path.split("?")[0]
            if path == "/movie.m3u8":
                self.send_response(302)
                self.send_header("Location", LONG_PATH)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            body = playlists.get(path)
            if path == "/two-faced.m3u8":
                body = flood if "libmpv" in agent else small
            if body is None:
                body = files.get(path)
            if body is None and path.startswith("/seg/"):
                body = segment
            if body is None:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", "application/dash+xml" if path.endswith(".mpd")
                             else "video/mp2t" if path.endswith(".ts") else MPEGURL)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass

    class Server(ThreadingHTTPServer):
        daemon_threads = True

        def handle_error(self, request, client_address):
            # An engine that stops reading mid-reply (as the item fails) resets its connection.
            if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
                super().handle_error(request, client_address)

    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}", requests, lock


# The masters that must play show their frames within this many seconds.
PLAY_AIM_SECONDS = 30


def run(tool, url, seconds, limit, plays, requests, lock):
    with lock:
        requests.clear()
    arguments = [tool, url, str(seconds), str(limit)] + ([str(FRAMES)] if plays else [])
    process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    failed_at = None
    result = {}
    for line in process.stdout:
        fields = line.split()
        if fields and fields[0] == "failed_at":
            failed_at = time.monotonic()
        elif fields and fields[0] == "outcome":
            result = dict(zip(fields[0::2], fields[1::2]))
    process.wait()
    ended = time.monotonic()
    with lock:
        seen = list(requests)
    # What the engine had under way when it heard of the failure may still come in: 0.5 s.
    cut = (failed_at + 0.5) if failed_at is not None else ended
    result["requests"] = sum(1 for t, _, _ in seen if t <= cut)
    result["engine"] = sum(1 for t, _, agent in seen if t <= cut and "libmpv" in agent)
    result["after"] = sum(1 for t, _, _ in seen if t > cut)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=int, default=20, help="longest a case plays")
    parser.add_argument("--limit", type=int, default=2000, help="resident MB at which a run is stopped")
    parser.add_argument("--build", default=os.environ.get("YARRO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--compare", help="another build whose tool plays the same cases")
    parser.add_argument("--cases", default="abcdefghi")
    args = parser.parse_args()

    tools = {"build": os.path.join(args.build, "bench", "engine_limits")}
    if args.compare:
        tools["compared"] = os.path.join(args.compare, "bench", "engine_limits")
    for tool in tools.values():
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} not found: build first (scripts/build)")

    variant_folder = tempfile.mkdtemp(prefix="engine-limits-")
    make_variant(variant_folder)
    server, base, requests, lock = serve(variant_folder)
    missed = []
    print(f"{'case':<22} {'build':<9} {'outcome':<8} {'at s':>6} {'before':>7} {'peak':>7} {'after':>7}"
          f" {'requests':>9} {'engine':>7} {'later':>6}")
    try:
        for key in args.cases:
            name, path, plays = CASES[key]
            for label, tool in tools.items():
                # A case that plays is given the time its aim allows.
                seconds = max(args.seconds, PLAY_AIM_SECONDS) if plays else args.seconds
                r = run(tool, base + path, seconds, args.limit, plays, requests, lock)
                print(f"{key} {name:<20} {label:<9} {r.get('outcome', '?'):<8} {float(r.get('seconds', 0)):>6.1f}"
                      f" {r.get('before_mb', '?'):>5}MB {r.get('peak_mb', '?'):>5}MB {r.get('after_mb', '?'):>5}MB"
                      f" {r['requests']:>9} {r['engine']:>7} {r['after']:>6}", flush=True)
                if label != "build":
                    continue
                before = float(r.get("before_mb", 0))
                peak = float(r.get("peak_mb", 1e9))
                after = float(r.get("after_mb", 1e9))
                if plays:
                    if r.get("outcome") != "played" or float(r.get("seconds", 99)) > PLAY_AIM_SECONDS:
                        missed.append(name)
                elif (r.get("outcome") != "failed" or float(r.get("seconds", 99)) > 10 or peak - before > 100
                        or peak > 400 or after - before > 100 or r["after"] > 0):
                    missed.append(name)
    finally:
        server.shutdown()
        shutil.rmtree(variant_folder, ignore_errors=True)
    print("aim: each case but master-33 and master-64 fails within 10 s, its peak within 100 MB of before"
          " and under 400 MB, back within 100 MB of before once the item went, no request after the"
          " failure; master-33 and master-64 show frames within 30 s")
    if missed:
        sys.exit("past the aim: " + ", ".join(missed))


if __name__ == "__main__":
    main()
