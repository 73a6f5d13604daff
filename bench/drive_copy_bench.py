#!/usr/bin/env python3
"""Times clone_drive against `cp -a SRC DST && sync` on the same file system,
and clone_drive's validation over two trees of a million files.

    bench/drive_copy_bench.py [--runs 3] [--paths 1000000] [--folder DIR]
                              [--timer build/bench/drive_copy_timer]
                              [--skip-clone] [--skip-validate]

Clone: a library of about 1 GB (50 files of 20 MB and 5,000 of 10 KB over
300 folders) under DIR, then R rounds, alternating which tool goes first,
each into a fresh destination on the same file system with the page cache
warm for both: drive_copy_timer clone (one clone_drive, which ends with a
syncfs) and `cp -a SRC DST && sync`. Reports the medians, their ratio
(target: at most 1.1) and the clone's peak resident memory.

Validation: two trees of PATHS empty files (the second made by `cp -al`),
then R runs of drive_copy_timer validate. Reports the median seconds and
the peak resident memory above the idle process per path (target: under
300 bytes), per path of one tree.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def make_library(root):
    big = os.urandom(20 * 1024 * 1024)
    small = os.urandom(10 * 1024)
    for i in range(50):
        folder = os.path.join(root, f"Video {i % 10}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"clip {i:02}.mp4"), "wb") as out:
            out.write(big[i:] + big[:i])
    for i in range(5000):
        folder = os.path.join(root, f"Artist {i % 300:03}", "Karaoke")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"SC{i:05} - Song {i}.cdg"), "wb") as out:
            out.write(small[i % 100:] + small[: i % 100])


def make_paths(root, count):
    per_folder = 1000
    for i in range(count):
        if i % per_folder == 0:
            folder = os.path.join(root, f"Artist {i // per_folder // 50:04}", f"Album {i // per_folder:05}")
            os.makedirs(folder, exist_ok=True)
        open(os.path.join(folder, f"SC{i:07} - Artist - Song Title {i}.mp3"), "wb").close()


def fields(line):
    return {k: v for k, v in (part.split("=", 1) for part in line.split()[1:])}


def run_clone(timer, source, destination):
    out = subprocess.run([timer, "clone", source, destination], check=True, capture_output=True, text=True).stdout
    return fields(out)


def run_cp(source, destination):
    started = time.monotonic()
    subprocess.run(["cp", "-a", source, destination], check=True)
    subprocess.run(["sync"], check=True)
    return time.monotonic() - started


def bench_clone(options, folder):
    source = os.path.join(folder, "library")
    print("making the library...", file=sys.stderr)
    make_library(source)
    subprocess.run(["sync"], check=True)
    ours, theirs, peaks = [], [], []
    for run in range(options.runs):
        order = ["ours", "cp"] if run % 2 == 0 else ["cp", "ours"]
        for tool in order:
            destination = os.path.join(folder, f"copy-{tool}-{run}")
            if tool == "ours":
                result = run_clone(options.timer, source, destination)
                ours.append(float(result["seconds"]))
                peaks.append(int(result["peak_rss_kb"]))
            else:
                theirs.append(run_cp(source, destination))
            shutil.rmtree(destination)
            subprocess.run(["sync"], check=True)
    mine, cp = statistics.median(ours), statistics.median(theirs)
    print(f"clone: clone_drive {mine:.2f} s, cp -a && sync {cp:.2f} s, ratio {mine / cp:.2f} (target <= 1.1)")
    print(f"clone: runs ours {['%.2f' % s for s in ours]} cp {['%.2f' % s for s in theirs]}")
    print(f"clone: peak resident memory {statistics.median(peaks) / 1024:.1f} MiB")
    shutil.rmtree(source)


def bench_validate(options, folder):
    source = os.path.join(folder, "paths")
    clone = os.path.join(folder, "paths-clone")
    print(f"making two trees of {options.paths} files...", file=sys.stderr)
    make_paths(source, options.paths)
    subprocess.run(["cp", "-al", source, clone], check=True)
    seconds, per_path = [], []
    for _ in range(options.runs):
        out = subprocess.run([options.timer, "validate", source, clone], check=True, capture_output=True,
                             text=True).stdout
        result = fields(out)
        seconds.append(float(result["seconds"]))
        above_idle = (int(result["peak_rss_kb"]) - int(result["idle_rss_kb"])) * 1024
        per_path.append(above_idle / options.paths)
    print(f"validate: {options.paths} paths per tree, {statistics.median(seconds):.2f} s, "
          f"{statistics.median(per_path):.0f} bytes per path above the idle process (target < 300)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--paths", type=int, default=1000000)
    parser.add_argument("--folder", default=None)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "drive_copy_timer"))
    parser.add_argument("--skip-clone", action="store_true")
    parser.add_argument("--skip-validate", action="store_true")
    options = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="velmaris-bench-copy-", dir=options.folder)
    try:
        if not options.skip_clone:
            bench_clone(options, folder)
        if not options.skip_validate:
            bench_validate(options, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
