#!/usr/bin/env python3
"""Times get_corrupt_report and apply_quarantine_rules (the built-in rules) on
one stored scan, with their peak memory.

    bench/corrupt_bench.py [--files 1000000] [--runs R]
                           [--timer build/bench/corrupt_timer]

A fresh HOME with a stored scan of that many synthetic files, every 20th one
flagged corrupt (corrupt_timer prepare), then R rounds, each step in a fresh
process:
  report   get_corrupt_report of the scan (the flagged files, sorted, with
           the summary)
  rules    apply_quarantine_rules of the scan with the three built-in rules
and, on the same database in the same run, the sqlite3 shell doing the same
reading for reference (its JSON output thrown away):
  sqlite3 report  the report's query
  sqlite3 rules   the built-in rules as SQL (ASCII lower-casing only)
Reports the medians: seconds, peak resident memory above the idle process
(for sqlite3: its whole peak), and the ratio to the sqlite3 step.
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
LINE = re.compile(r"(\w+) seconds=([\d.]+) idle_rss_kb=(\d+) peak_rss_kb=(\d+) items=(\d+)")

REPORT_SQL = (
    "SELECT id, filename, path, extension, size_bytes, media_type, scan_id FROM media_files "
    "WHERE scan_id = 'bench' AND is_corrupt = 1 ORDER BY size_bytes ASC, filename ASC"
)
RULES_SQL = (
    "SELECT 'zero_byte', filename, path, size_bytes FROM media_files WHERE scan_id = 'bench' AND size_bytes = 0 "
    "UNION ALL SELECT 'tiny_media', filename, path, size_bytes FROM media_files WHERE scan_id = 'bench' "
    "AND size_bytes < 1024 AND lower(extension) NOT IN ('cdg', 'txt', 'nfo') "
    "UNION ALL SELECT 'incomplete_downloads', filename, path, size_bytes FROM media_files WHERE scan_id = 'bench' "
    "AND lower(extension) IN ('crdownload', 'part', 'tmp', 'download')"
)


def run_timer(timer, home, *args):
    done = subprocess.run([timer, *args], env=dict(os.environ, HOME=home), capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{timer} {' '.join(args)} failed: {done.stderr.strip()}")
    if args[0] == "prepare":
        return None
    match = LINE.search(done.stdout)
    return float(match.group(2)), (int(match.group(4)) - int(match.group(3))) / 1024, int(match.group(5))


def run_sqlite(database, sql, mode=("-json",)):
    """Seconds and peak resident MiB of the sqlite3 shell running `sql` in the
    output `mode` given, its output thrown away."""
    started = time.perf_counter()
    child = subprocess.Popen(["sqlite3", *mode, database, sql], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - started
    if status != 0:
        sys.exit("sqlite3 failed")
    return seconds, usage.ru_maxrss / 1024, 0


def compare_with_sqlite(doc, name, steps, sqlite_mode=("-json",)):
    """The benchmark of `{name}_timer`: a prepared scan, then each (step, sql)
    of `steps` timed against the sqlite3 shell running `sql`, medians printed."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", f"{name}_timer"))
    options = parser.parse_args()

    home = tempfile.mkdtemp(prefix=f"velmaris-bench-{name}-")
    try:
        run_timer(options.timer, home, "prepare", str(options.files))
        database = os.path.join(home, ".velmaris", "profiles", "Bench_Drive.db")
        results = {}
        for step, _ in steps:
            results[step] = []
            results[f"sqlite3 {step}"] = []
        for _ in range(options.runs):
            for step, sql in steps:
                results[step].append(run_timer(options.timer, home, step))
                results[f"sqlite3 {step}"].append(run_sqlite(database, sql, sqlite_mode))
        medians = {step: (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs), runs[0][2])
                   for step, runs in results.items()}
        width = max(len(step) for step in medians)
        print(f"{options.files} files in the scan")
        print(f"{'step':>{width}} {'seconds':>8} {'peak MiB':>9} {'items':>8} {'x sqlite3':>9}")
        for step, (seconds, peak, items) in medians.items():
            peer = medians.get(f"sqlite3 {step}")
            ratio = f"{seconds / peer[0]:>9.2f}" if peer else ""
            print(f"{step:>{width}} {seconds:>8.2f} {peak:>9.1f} {items if items else '':>8} {ratio}")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    compare_with_sqlite(__doc__, "corrupt", [("report", REPORT_SQL), ("rules", RULES_SQL)])
