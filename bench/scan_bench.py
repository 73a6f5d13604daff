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
drive into the database the first one made, and of delete_scan of that second
scan. With --web, also through the user's path: velmaris-web started with a
fresh HOME, scan_drive posted as the page posts it and timed until its whole
reply has been read, then the same scan again (the rescan), then delete_scan
of the rescan's scan (its id from list_scans), each round in a fresh server;
beside it, as the engine's own figure, the sqlite3 shell deleting the same
scan from a copy of that database with the same two statements in one
transaction and the engine's defaults.
"""

import argparse
import json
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
            "idle_kb": int(fields["idle_rss_kb"]), "peak_kb": int(fields["peak_rss_kb"]),
            "delete_seconds": float(fields.get("delete_seconds", "nan"))}


def run_web(server, tree):
    """Seconds of a first scan, a rescan and the rescan's delete_scan, posted to a fresh velmaris-web, and of
    the sqlite3 shell deleting the same scan from a copy of the database."""
    home = tempfile.mkdtemp(prefix="velmaris-bench-home-")
    process = subprocess.Popen([server, "--port", "0"], env=dict(os.environ, HOME=home), stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, text=True)
    try:
        origin, _, key = process.stdout.readline().strip().partition("/#key=")
        headers = {"X-Velmaris-Key": urllib.parse.unquote(key), "Content-Type": "application/json"}

        def post(command, arguments):
            request = urllib.request.Request(f"{origin}/ipc/{command}", data=json.dumps(arguments).encode(),
                                             headers=headers, method="POST")
            started = time.perf_counter()
            with urllib.request.urlopen(request) as answer:
                reply = answer.read()
            return time.perf_counter() - started, reply

        seconds = [post("scan_drive", {"path": tree, "quickScan": False})[0] for _ in range(2)]
        drive = os.path.basename(tree.rstrip("/"))
        newest = json.loads(post("list_scans", {"driveName": drive})[1])[0]["id"]
        profiles = os.path.join(home, ".velmaris", "profiles")
        database = os.path.join(profiles, next(name for name in os.listdir(profiles) if name.endswith(".db")))
        anchor_copy = database + ".anchor"
        shutil.copyfile(database, anchor_copy)
        seconds.append(post("delete_scan", {"scanId": newest, "driveName": drive})[0])
        seconds.append(run_sqlite_delete(anchor_copy, newest))
        return seconds
    finally:
        process.terminate()
        process.wait()
        shutil.rmtree(home, ignore_errors=True)


def run_sqlite_delete(database, scan_id):
    """Seconds of the sqlite3 shell deleting one scan with delete_scan's two statements."""
    script = ("PRAGMA foreign_keys = ON;\nBEGIN;\n"
              f"DELETE FROM media_files WHERE scan_id = '{scan_id}';\nDELETE FROM scans WHERE id = '{scan_id}';\n"
              "COMMIT;\n")
    started = time.perf_counter()
    subprocess.run(["sqlite3", database], input=script, text=True, check=True)
    return time.perf_counter() - started


def load_average():
    with open("/proc/loadavg") as loadavg:
        return " ".join(loadavg.read().split()[:3])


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
    load_before = load_average()

    times = {"find": [], **{mode: [] for mode in modes}}
    if args.rescan:
        times["delete"] = []
    if args.web:
        times.update({"web scan": [], "web rescan": [], "web delete": [], "sqlite3 delete": []})
    scan_runs = []
    for _ in range(args.runs):
        times["find"].append(run_find(args.tree))
        for mode in modes:
            result = run_timer(args.timer, args.tree, mode)
            times[mode].append(result["seconds"])
            if mode == "scan":
                scan_runs.append(result)
            if mode == "rescan":
                times["delete"].append(result["delete_seconds"])
        if args.web:
            first, second, deletion, anchor = run_web(args.web, args.tree)
            times["web scan"].append(first)
            times["web rescan"].append(second)
            times["web delete"].append(deletion)
            times["sqlite3 delete"].append(anchor)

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
        print(f"delete_scan:   {median['delete']:.3f} s  (the second scan, from the database of both)")
    if args.web:
        print(f"web scan:      {median['web scan']:.3f} s  ratio {median['web scan'] / median['find']:.2f}  "
              "(velmaris-web, until the reply is read)")
        print(f"web rescan:    {median['web rescan']:.3f} s  ratio {median['web rescan'] / median['find']:.2f}")
        print(f"web delete:    {median['web delete']:.3f} s  (delete_scan of the rescan's scan; "
              f"the sqlite3 shell on a copy: {median['sqlite3 delete']:.3f} s)")
    print(f"peak memory:   {extra_bytes / 2**20:.1f} MiB above the idle process, "
          f"{extra_bytes / files:.0f} bytes per scanned file")
    print(f"load average (1, 5, 15 min): before {load_before}, after {load_average()}")
    print("all runs (s): " + ", ".join(f"{name} " + " ".join(f"{v:.2f}" for v in values)
                                       for name, values in times.items()))


if __name__ == "__main__":
    main()
