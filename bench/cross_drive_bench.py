#!/usr/bin/env python3
"""Times find_cross_drive_duplicates over five profiles of 200,000 rows and measures its peak memory.

    bench/cross_drive_bench.py [--databases D] [--rows N] [--runs R] [--timer build/bench/duplicates_timer]

Makes D profile databases (default 5) of N file rows each (default 200,000)
in a temporary folder, half of each one's names shared with every other
drive (one drive writes them in capitals, a tenth carry an accent), then runs
the search R times, each in a fresh process, and reports the median time and
the peak memory above the idle process, which must stay under 200 MB.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--databases", type=int, default=5)
    parser.add_argument("--rows", type=int, default=200_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "duplicates_timer"))
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="velmaris-cross-bench-")
    try:
        subprocess.run([args.timer, "make-profiles", folder, str(args.databases), str(args.rows)], check=True,
                       stdout=subprocess.DEVNULL)
        runs = []
        for _ in range(args.runs):
            out = subprocess.run([args.timer, "cross", folder], check=True, capture_output=True, text=True).stdout
            runs.append(dict(re.findall(r"(\w+)=([\d.]+)", out)))
        seconds = statistics.median(float(run["seconds"]) for run in runs)
        extra_kb = statistics.median(int(run["peak_rss_kb"]) - int(run["idle_rss_kb"]) for run in runs)
        total_rows = args.databases * args.rows
        print(f"{args.databases} profiles of {args.rows:,} rows, {args.runs} runs, medians")
        print(f"find_cross_drive_duplicates: {seconds:.3f} s ({total_rows / seconds:,.0f} rows/s over three reads), "
              f"{runs[0]['groups']} groups of {runs[0]['copies']} copies")
        print(f"peak memory: {extra_kb / 1024:.1f} MiB above the idle process (limit 200 MB)")
        print("all runs (s): " + " ".join(f"{float(run['seconds']):.2f}" for run in runs))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
