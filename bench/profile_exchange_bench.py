#!/usr/bin/env python3
"""Times export_drive_profile and import_drive_profile and shows that their
memory stays flat as the scan grows.

    bench/profile_exchange_bench.py [--files 50000,200000,400000] [--runs R]
                                    [--timer build/bench/profile_exchange_timer]

For each size: a fresh HOME with a stored scan of that many synthetic files
(profile_exchange_timer prepare), then R rounds, each step in a fresh process:
  export   export_drive_profile of the scan to a file
  import   import_drive_profile of that file (the imported database removed
           first, so every run is a first import)
  reimport import_drive_profile of the same file again (replacing its rows)
and, on the same data in the same run, two tools that do the same work whole
in memory, for reference:
  sqlite3  the sqlite3 shell writing the same rows as one JSON array
           (json_group_array: the whole text built in memory)
  json.load  Python reading and parsing the export whole (no database)
Reports the medians: seconds, and peak resident memory above the idle
process (for the reference tools: their whole peak).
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

HERE = os.path.dirname(os.path.abspath(__file__))
LINE = re.compile(r"(\w+) seconds=([\d.]+) idle_rss_kb=(\d+) peak_rss_kb=(\d+)")


def run_timer(timer, home, *args):
    done = subprocess.run([timer, *args], env=dict(os.environ, HOME=home), capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{timer} {' '.join(args)} failed: {done.stderr.strip()}")
    if args[0] == "prepare":
        return None
    match = LINE.search(done.stdout)
    return float(match.group(2)), (int(match.group(4)) - int(match.group(3))) / 1024


def run_reference(argv, stdout=subprocess.DEVNULL):
    """Seconds and peak resident MiB of one child process."""
    started = time.perf_counter()
    child = subprocess.Popen(argv, stdout=stdout)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - started
    if status != 0:
        sys.exit(f"{argv[0]} failed")
    return seconds, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", default="50000,200000,400000")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "profile_exchange_timer"))
    options = parser.parse_args()

    print(f"{'files':>8} {'step':>9} {'seconds':>8} {'files/s':>9} {'peak MiB':>9}")
    for files in (int(n) for n in options.files.split(",")):
        home = tempfile.mkdtemp(prefix="velmaris-bench-exchange-")
        try:
            run_timer(options.timer, home, "prepare", str(files))
            profiles = os.path.join(home, ".velmaris", "profiles")
            export_file = os.path.join(home, "export.json")
            results = {name: [] for name in ("export", "import", "reimport", "sqlite3", "json.load")}
            for _ in range(options.runs):
                results["export"].append(run_timer(options.timer, home, "export", export_file))
                imported_db = os.path.join(profiles, "Bench_Drive__imported_.db")
                if os.path.exists(imported_db):
                    os.remove(imported_db)
                results["import"].append(run_timer(options.timer, home, "import", export_file))
                results["reimport"].append(run_timer(options.timer, home, "import", export_file))
                with open(os.path.join(home, "sqlite3.json"), "wb") as sink:
                    results["sqlite3"].append(run_reference(
                        ["sqlite3", os.path.join(profiles, "Bench_Drive.db"),
                         "SELECT json_group_array(json_object('filename', filename, 'extension', extension, "
                         "'size_bytes', size_bytes, 'media_type', media_type, 'artist', artist, 'title', title, "
                         "'brand', brand)) FROM media_files WHERE scan_id = 'bench'"], stdout=sink))
                results["json.load"].append(run_reference(
                    [sys.executable, "-c", "import json, sys; json.load(open(sys.argv[1], encoding='utf-8'))",
                     export_file]))
            for step, runs in results.items():
                seconds = statistics.median(r[0] for r in runs)
                peak = statistics.median(r[1] for r in runs)
                print(f"{files:>8} {step:>9} {seconds:>8.2f} {files / seconds:>9.0f} {peak:>9.1f}")
            size = os.path.getsize(export_file) / (1024 * 1024)
            print(f"{files:>8} {'file':>9} {size:>8.1f} MiB")
        finally:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
