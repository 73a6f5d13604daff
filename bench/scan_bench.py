#!/usr/bin/env python3
"""Times scan_drive against find(1) on the same warm tree, in the same run.

    bench/scan_bench.py [--tree TREE] [--files N] [--runs R] [--timer build/bench/scan_timer] [--rescan]
                        [--web build/velmaris-web]

Generates TREE with make_library.py when it does not exist (default
/tmp/velmaris-bench-library with N = 200,000 files), warms it with one find,
then alternates R rounds of:
  find TREE -type f -printf '%s %p\\n' > /dev/null
  scan_timer TREE traverse | walk | scan [| rescan]   (each in a fresh process)
and reports the medians: the ratio scan/find, files per second, the split
between walking (traverse), parsing and classifying (walk - traverse) and the
database (scan - walk), and the scan's peak memory above the idle process,
per scanned file. Each scan goes into a fresh HOME, so every run stores a
first scan of the drive. With --rescan, also the time of a second scan of the
drive into the database the first one made. With --web, also through the
user's path: velmaris-web started with a fresh HOME, scan_drive posted as the
page posts it and timed until its whole reply has been read, then the same
scan again (the rescan), each round in a fresh server.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))


def run_find(tree):
    started = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        subprocess.run(["find", tree, "-type", "f", "-printf", "%s %p\\n"], stdout=sink, check=True)
    return time.perf_counter() - started


def run_timer(timer, tree, mode):
    home = tempfile.mkdtemp(prefix="velmaris-bench-home-")
    try:
        env = dict(os.environ, HOME=home)
        out = subprocess.run([timer, tree, mode], env=env, check=True, capture_output=True, text=True).stdout
    finally:
        shutil.rmtree(home, ignore_errors=True)
    fields = dict(re.findall(r"(\w+)=([\d.]+)", out))
    return {"files": int(fields["files"]), "seconds": float(fields["seconds"]),
            "idle_kb": int(fields["idle_rss_kb"]), "peak_kb": int(fields["peak_rss_kb"])}


def run_web(server, tree):
    """Seconds of a first scan and of a rescan of `tree` posted to a fresh velmaris-web."""
    home = tempfile.mkdtemp(prefix="velmaris-bench-home-")
    process = subprocess.Popen([server, "--port", "0"], env=dict(os.environ, HOME=home), stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, text=True)
    try:
        origin, _, key = process.stdout.readline().strip().partition("/#key=")
        headers = {"X-Velmaris-Key": urllib.parse.unquote(key), "Content-Type": "application/json"}
        body = ('{"path": %s, "quickScan": false}' % json_text(tree)).encode()
        seconds = []
        for _ in range(2):
            request = urllib.request.Request(f"{origin}/ipc/scan_drive", data=body, headers=headers, method="POST")
            started = time.perf_counter()
            with urllib.request.urlopen(request) as answer:
                answer.read()
            seconds.append(time.perf_counter() - started)
        return seconds
    finally:
        process.terminate()
        process.wait()
        shutil.rmtree(home, ignore_errors=True)


def json_text(text):
    import json
    return json.dumps(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tree", default="/tmp/velmaris-bench-library")
    parser.add_argument("--files", type=int, default=200_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "scan_timer"))
    parser.add_argument("--rescan", action="store_true", help="also time a second scan into an existing database")
    parser.add_argument("--web", help="also time scan_drive through this velmaris-web, as the page calls it")
    args = parser.parse_args()
    modes = ("traverse", "walk", "scan") + (("rescan",) if args.rescan else ())

    if not os.path.exists(args.tree):
        subprocess.run([sys.executable, os.path.join(HERE, "make_library.py"), args.tree, "--files",
                        str(args.files)], check=True)
    run_find(args.tree)  # warm the caches

    times = {"find": [], **{mode: [] for mode in modes}}
    if args.web:
        times.update({"web scan": [], "web rescan": []})
    scan_runs = []
    for _ in range(args.runs):
        times["find"].append(run_find(args.tree))
        for mode in modes:
            result = run_timer(args.timer, args.tree, mode)
            times[mode].append(result["seconds"])
            if mode == "scan":
                scan_runs.append(result)
        if args.web:
            first, second = run_web(args.web, args.tree)
            times["web scan"].append(first)
            times["web rescan"].append(second)

    median = {name: statistics.median(values) for name, values in times.items()}
    files = scan_runs[0]["files"]
    extra_bytes = statistics.median((run["peak_kb"] - run["idle_kb"]) * 1024 for run in scan_runs)
    print(f"tree: {args.tree} ({files} files recorded), {args.runs} runs, medians")
    print(f"find:          {median['find']:.3f} s")
    print(f"scan_drive:    {median['scan']:.3f} s  ratio {median['scan'] / median['find']:.2f}  "
          f"{files / median['scan']:,.0f} files/s")
    print(f"  walk:        {median['traverse']:.3f} s  (listing and metadata)")
    print(f"  parse:       {median['walk'] - median['traverse']:.3f} s  (classification, names, tags, warnings)")
    print(f"  database:    {median['scan'] - median['walk']:.3f} s  (what the storing adds to the walk: "
          "open, the rows not stored during the walk, commit)")
    if args.rescan:
        print(f"second scan:   {median['rescan']:.3f} s  ratio {median['rescan'] / median['find']:.2f}  "
              "(into the database of the first)")
    if args.web:
        print(f"web scan:      {median['web scan']:.3f} s  ratio {median['web scan'] / median['find']:.2f}  "
              "(velmaris-web, until the reply is read)")
        print(f"web rescan:    {median['web rescan']:.3f} s  ratio {median['web rescan'] / median['find']:.2f}")
    print(f"peak memory:   {extra_bytes / 2**20:.1f} MiB above the idle process, "
          f"{extra_bytes / files:.0f} bytes per scanned file")
    print("all runs (s): " + ", ".join(f"{name} " + " ".join(f"{v:.2f}" for v in values)
                                       for name, values in times.items()))


if __name__ == "__main__":
    main()
