#!/usr/bin/env python3
"""Times the cleanup wizard's survey against du(1) on the same warm tree, in
the same run, shows that its memory stays flat as the tree grows, and counts
the work of trashing one large folder.

    bench/wizard_bench.py [--files 50000,200000] [--runs R] [--root /tmp]
                          [--folder-files 100000] [--timer build/bench/wizard_timer]

Survey: for each size N, a tree made by make_library.py (ROOT/velmaris-wizard-
bench-N, kept between runs) whose top-level folders "Karaoke" and "Videos" are
renamed "Karaoke 2018" (stale) and "Movies 2021" (stale and not DJ content),
so that flagged folders, which the survey sizes whole, hold most of the files.
After one warming du, R rounds of
  du -sb TREE
  wizard_timer TREE survey        (run_wizard_scan without the speed test)
each in a fresh process. Reports the medians, their ratio, and the survey's
peak memory above the idle process.

Trash: a folder of --folder-files files (100 sub-folders) under ROOT/velmaris-
wizard-bench-trash, trashed with wizard_delete_folders R times (moved back in
between), reporting the median time and the file-system calls of one run:
folder listings (one measuring walk lists each folder once) and renames.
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
FIELDS = re.compile(r"(\w+)=([\d.]+)")


def run_du(tree):
    started = time.perf_counter()
    subprocess.run(["du", "-sb", tree], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - started


def run_timer(timer, *args, home=None):
    env = dict(os.environ, HOME=home) if home else None
    done = subprocess.run([timer, *args], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{timer} {' '.join(args)} failed: {done.stderr.strip()}")
    return {key: float(value) for key, value in FIELDS.findall(done.stdout)}


def survey_tree(root, files):
    tree = os.path.join(root, f"velmaris-wizard-bench-{files}")
    if not os.path.exists(tree):
        subprocess.run([sys.executable, os.path.join(HERE, "make_library.py"), tree, "--files", str(files)],
                       check=True)
        os.rename(os.path.join(tree, "Karaoke"), os.path.join(tree, "Karaoke 2018"))
        os.rename(os.path.join(tree, "Videos"), os.path.join(tree, "Movies 2021"))
    return tree


def trash_tree(root, files):
    drive = os.path.join(root, "velmaris-wizard-bench-trash")
    folder = os.path.join(drive, "Stale 2018")
    if not os.path.exists(folder):
        for index in range(files):
            sub = os.path.join(folder, f"disc{index % 100:03d}")
            os.makedirs(sub, exist_ok=True)
            with open(os.path.join(sub, f"track{index:06d}.mp3"), "wb") as out:
                out.truncate(1000 + index % 5000)
    return drive, folder


def bench_survey(args, timer):
    print("survey (run_wizard_scan, no speed test) against du -sb, medians:")
    for files in (int(n) for n in args.files.split(",")):
        tree = survey_tree(args.root, files)
        run_du(tree)  # warm the caches
        du_times, survey_times, extra_mib = [], [], []
        for _ in range(args.runs):
            du_times.append(run_du(tree))
            result = run_timer(timer, tree, "survey")
            survey_times.append(result["seconds"])
            extra_mib.append((result["peak_rss_kb"] - result["idle_rss_kb"]) / 1024)
        du_median, survey_median = statistics.median(du_times), statistics.median(survey_times)
        print(f"  {files:>7} files: du {du_median:.3f} s, survey {survey_median:.3f} s, "
              f"ratio {survey_median / du_median:.2f}, peak memory {statistics.median(extra_mib):.1f} MiB "
              f"above idle")
        print("    all runs (s): du " + " ".join(f"{t:.2f}" for t in du_times) +
              ", survey " + " ".join(f"{t:.2f}" for t in survey_times))


def bench_trash(args, timer):
    drive, folder = trash_tree(args.root, args.folder_files)
    trash = os.path.join(drive, ".kelv_trash")
    home = tempfile.mkdtemp(prefix="velmaris-bench-home-")
    try:
        times, calls = [], None
        for _ in range(args.runs):
            run_du(folder)  # warm
            result = run_timer(timer, drive, "delete", folder, home=home)
            times.append(result["seconds"])
            calls = calls or result
            for name in os.listdir(trash):  # put it back for the next round
                os.rename(os.path.join(trash, name), folder)
            os.remove(os.path.join(drive, ".kelv_undo_manifest.json"))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print(f"trash a folder of {args.folder_files} files in 100 sub-folders (wizard_delete_folders), medians:")
    print(f"  {statistics.median(times):.3f} s; one run: {int(calls['listings'])} folder listings "
          f"(101 folders), {int(calls['renames'])} rename(s), {int(calls['bytes'])} bytes measured")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", default="50000,200000")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--root", default="/tmp")
    parser.add_argument("--folder-files", type=int, default=100_000)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "wizard_timer"))
    args = parser.parse_args()
    bench_survey(args, args.timer)
    bench_trash(args, args.timer)


if __name__ == "__main__":
    main()
