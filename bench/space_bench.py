#!/usr/bin/env python3
"""Times analyze_drive_space and detect_format_upgrades on one stored scan,
with their peak memory, against the sqlite3 shell on the same database.

    bench/space_bench.py [--files 1000000] [--runs R]
                         [--timer build/bench/space_timer]

A fresh HOME with a stored scan of that many files like a DJ library (one
song in three formats every 300 files; space_timer prepare), then R rounds,
each step in a fresh process:
  space            analyze_drive_space of the scan
  sqlite3 space    the sqlite3 shell running the analysis's six statements
                   (its output thrown away): the peer of `space`
  upgrades         detect_format_upgrades of the scan
  sqlite3 upgrades the sqlite3 shell reading the scan's non-corrupt files in
                   file-name order, for reference
Reports the medians: seconds, peak resident memory above the idle process
(for sqlite3: its whole peak), and the ratio to the sqlite3 step.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The timer runs are the corrupt-file benchmark's.
from corrupt_bench import run_timer

HERE = os.path.dirname(os.path.abspath(__file__))

SPACE_SQL = ";".join(
    [
        "SELECT COALESCE(SUM(size_bytes), 0) FROM media_files WHERE scan_id = 'bench'",
        "SELECT media_type, SUM(size_bytes), COUNT(*) FROM media_files WHERE scan_id = 'bench' "
        "GROUP BY media_type ORDER BY SUM(size_bytes) DESC",
        "SELECT extension, SUM(size_bytes), COUNT(*) FROM media_files WHERE scan_id = 'bench' "
        "GROUP BY extension ORDER BY SUM(size_bytes) DESC LIMIT 20",
        "SELECT filename, path, size_bytes, media_type FROM media_files WHERE scan_id = 'bench' "
        "ORDER BY size_bytes DESC LIMIT 25",
        "SELECT drive_path FROM scans WHERE id = 'bench'",
        "SELECT path, size_bytes FROM media_files WHERE scan_id = 'bench'",
    ]
)
UPGRADES_SQL = (
    "SELECT filename, extension, size_bytes, path, artist, title "
    "FROM media_files WHERE scan_id = 'bench' AND is_corrupt = 0 ORDER BY filename"
)


def run_sqlite(database, sql):
    """Seconds and peak resident MiB of the sqlite3 shell running `sql`, in its
    plain list output (the cheapest to write), thrown away."""
    started = time.perf_counter()
    child = subprocess.Popen(["sqlite3", database, sql], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - started
    if status != 0:
        sys.exit("sqlite3 failed")
    return seconds, usage.ru_maxrss / 1024, 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "space_timer"))
    options = parser.parse_args()

    home = tempfile.mkdtemp(prefix="velmaris-bench-space-")
    try:
        run_timer(options.timer, home, "prepare", str(options.files))
        database = os.path.join(home, ".velmaris", "profiles", "Bench_Drive.db")
        results = {name: [] for name in ("space", "sqlite3 space", "upgrades", "sqlite3 upgrades")}
        for _ in range(options.runs):
            results["space"].append(run_timer(options.timer, home, "space"))
            results["sqlite3 space"].append(run_sqlite(database, SPACE_SQL))
            results["upgrades"].append(run_timer(options.timer, home, "upgrades"))
            results["sqlite3 upgrades"].append(run_sqlite(database, UPGRADES_SQL))
        medians = {name: (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs), runs[0][2])
                   for name, runs in results.items()}
        print(f"{options.files} files in the scan")
        print(f"{'step':>16} {'seconds':>8} {'peak MiB':>9} {'items':>8} {'x sqlite3':>9}")
        for name, (seconds, peak, items) in medians.items():
            peer = medians.get(f"sqlite3 {name}")
            ratio = f"{seconds / peer[0]:>9.2f}" if peer else ""
            print(f"{name:>16} {seconds:>8.2f} {peak:>9.1f} {items if items else '':>8} {ratio}")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
