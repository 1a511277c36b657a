#!/usr/bin/env python3
"""Zapping on the live channel screen against the mpv command-line player, side by side, cold
against cold and warm against warm. Aim: the zap, less the loopback round trips it makes beyond
mpv's, within 1.3x of mpv playing the chosen stream directly, cold and warm each.

A loopback HTTP server here plays the live-TV portal (guest login, play request, programme
guide), the back end's channel list and the streaming server: a master playlist of three
variants of one HLS stream made with ffmpeg.
  zap:  build/bench/live_zap, from the tap on the centre poster (play request, master playlist,
        variant choice, player) to the first frame of the chosen variant on the screen (put there
        directly or painted by the window).
        The first zap of its process is cold (nothing played in it yet); then back from the
        player (its item unloaded) and a second tap: the same player zaps again, warm.
  mpv:  mpv --vo=null playing the chosen variant's address twice in one process, each from its
        "Opening" log line to "first video frame after restart shown" (as in first_frame.py):
        the first cold, the second warm.
  round trips: the play request and the master playlist of that very zap, each from its arrival
        at the server to its reply (the time the screen waited for the peer; what the client
        itself does to send and read them counts against the zap).
One run is a zap process and an mpv process, in alternating order. The figures are the medians
of the runs' ratios (zap - round trips) / mpv, cold and warm, each with its 95 % interval; runs
are added until both intervals tell the aim (benchkit.py). Exits with 1 when one is missed.

--engine adds the media engine alone (build/bench/live_zap engine: a player on a surface, from
loading the variant to its first frame on the screen, cold, then warm on the same player) to each
run, to show what the screen adds to the engine. --compare DIR adds the zap of another build (for
example one from before a change) to the same runs. --proxy-share adds the same zap with its engine
reading the chosen variant from the server directly instead of through the program's media proxy
(a bench-only media module, see benchkit.direct_engine) and prints the proxy's share, cold and
warm: the median of the runs' ratios zap / direct zap (each less its round trips) and of their
differences.

Pin it to two cores (taskset -c 2,3 bench/live_zap.py).

usage: bench/live_zap.py [--least N] [--most N] [--size WxH] [--engine] [--proxy-share] [--build DIR]
                         [--compare DIR]
"""
import argparse
import json
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import (DIRECT_LOADS, ProxyShare, QuietHandler, Ratio, RequestLog, Verdict,  # noqa: E402
                      bench_tools, default_build, direct_engine, load_average, make_stream, mpv_run,
                      run_until_decided, serve, tool_values)

AIM = 1.3
KINDS = ("cold", "warm")


def handler(stream_folder):
    class Handler(QuietHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            self.rfile.read(length)
            base = f"http://127.0.0.1:{self.server.server_port}"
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
            base = f"http://127.0.0.1:{self.server.server_port}"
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

    return Handler


def zap_run(tool, server, base, variant, direct=None):
    """The cold and warm zaps of one process, and the round trips of each; direct: the environment
    of its direct engine."""
    server.requests.take()
    values = tool_values([tool, base, variant], ["cold_ms", "warm_ms"] + ([DIRECT_LOADS] if direct else []), direct)
    if direct and len(values[DIRECT_LOADS]) != 2:
        raise RuntimeError(f"two zaps loaded {len(values[DIRECT_LOADS])} items directly")
    requests = server.requests.take()
    plays = RequestLog.waits(requests, "/tvPlay")
    masters = RequestLog.waits(requests, "/live/master.m3u8")
    if len(plays) != 2 or len(masters) != 2:
        raise RuntimeError(f"two zaps made {len(plays)} play requests and {len(masters)} master playlist requests")
    return {kind: (values[f"{kind}_ms"][0], plays[i] + masters[i]) for i, kind in enumerate(KINDS)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--least", type=int, default=21, help="runs before the intervals may end them")
    parser.add_argument("--most", type=int, default=101, help="runs at most")
    parser.add_argument("--size", default="640x360")
    parser.add_argument("--engine", action="store_true", help="measure the media engine alone too")
    parser.add_argument("--build", default=default_build())
    parser.add_argument("--compare", help="another build whose zap is measured in the same runs")
    parser.add_argument("--proxy-share", action="store_true",
                        help="add the zap with its engine reading the server directly, not through the media proxy")
    args = parser.parse_args()

    tools = bench_tools("live_zap", "zap", args.build, args.compare)
    print(f"load average at the start: {load_average()}")
    with tempfile.TemporaryDirectory(prefix="live-zap-") as work:
        stream = os.path.join(work, "stream")
        make_stream(stream, args.size, 5)
        server, base = serve(handler=handler(stream))
        variant = base + "/v3/index.m3u8"
        direct = direct_engine(args.build, variant) if args.proxy_share else None
        # One unmeasured run of each warms the disk cache and the libraries.
        for tool in tools.values():
            zap_run(tool, server, base, variant)
        if direct:
            zap_run(tools["zap"], server, base, variant, direct)
        mpv_run([variant, variant], work)
        shares = {kind: ProxyShare(f"zap {kind}, less its round trips") for kind in KINDS} if direct else {}

        ratios = {(name, kind): Ratio(f"{name} {kind}: (zap - round trips) / mpv {kind}", AIM)
                  for name in tools for kind in KINDS}
        engines = {kind: [] for kind in KINDS}
        mpvs = {kind: [] for kind in KINDS}
        zaps = list(tools) + (["direct"] if direct else [])
        names = zaps + ["mpv"] + (["engine"] if args.engine else [])
        header = "".join(f"  {name + ' ' + kind:>13}  {'trips':>6}" for name in zaps for kind in KINDS)
        print(f"{'run':>3}{header}  {'mpv cold':>9}  {'mpv warm':>9}" +
              (f"  {'engine cold':>11}  {'engine warm':>11}" if args.engine else ""))

        def run_once(run):
            # Rotate which goes first.
            shift = (run - 1) % len(names)
            row = {}
            for name in names[shift:] + names[:shift]:
                if name == "mpv":
                    row[name] = dict(zip(KINDS, mpv_run([variant, variant], work)))
                elif name == "engine":
                    values = tool_values([tools["zap"], base, variant, "engine"], ["cold_ms", "warm_ms"])
                    row[name] = {kind: values[f"{kind}_ms"][0] for kind in KINDS}
                elif name == "direct":
                    row[name] = zap_run(tools["zap"], server, base, variant, direct)
                else:
                    row[name] = zap_run(tools[name], server, base, variant)
            for kind in KINDS:
                mpvs[kind].append(row["mpv"][kind])
                if args.engine:
                    engines[kind].append(row["engine"][kind])
                for name in tools:
                    zap, trips = row[name][kind]
                    ratios[(name, kind)].add((zap - trips) / row["mpv"][kind])
                if direct:
                    shares[kind].add(row["zap"][kind][0] - row["zap"][kind][1],
                                     row["direct"][kind][0] - row["direct"][kind][1])
            cells = "".join(f"  {row[name][kind][0]:>13.1f}  {row[name][kind][1]:>6.1f}" for name in zaps for kind in KINDS)
            engine = "".join(f"  {row['engine'][kind]:>11.1f}" for kind in KINDS) if args.engine else ""
            print(f"{run:>3}{cells}  {row['mpv']['cold']:>9.1f}  {row['mpv']['warm']:>9.1f}{engine}", flush=True)

        judged = [ratios[("zap", kind)] for kind in KINDS]
        run_until_decided(run_once, judged, args.least, args.most)
        server.shutdown()

    print(f"load average at the end: {load_average()}")
    for kind in KINDS:
        line = f"median mpv {kind} {statistics.median(mpvs[kind]):.1f} ms"
        if args.engine:
            line += f", engine alone {kind} {statistics.median(engines[kind]):.1f} ms"
        print(line)
    verdict = Verdict()
    for (name, kind), ratio in ratios.items():
        if name == "zap":
            verdict.ratio(ratio)
        else:
            print(ratio.line())
    for share in shares.values():
        print("the media proxy's share (no aim): " + share.line())
    verdict.exit()


if __name__ == "__main__":
    main()
