#!/usr/bin/env python3
"""Times the drive comparisons end to end through their command handlers.

    bench/comparison_bench.py [--files 500000] [--runs 3]
                              [--steps compare_drives,compare_multi_drives,generate_changelog]
                              [--timer build/bench/comparison_timer]

Builds, in a fresh HOME, five profile databases of FILES files each, named as
bench/make_library.py names a library (no files are created): 80 % of the
names are common to all five drives, 20 % each drive's own; and a second scan
of the first drive sharing 80 % of its names, 1 % of those with another size.
Then, each step in a fresh process, R rounds of:
  compare_drives        drive 1 against drive 2
  compare_multi_drives  the five drives
  generate_changelog    the two scans of drive 1
(--steps picks some of them) and, in the same run, the peer pipeline for
compare_drives' name sets:
  comm <(sqlite3 A "SELECT filename ..." | LC_ALL=C sort -u) <(... B ...)
(the missing, extra and common names; both sides run at once). Reports the medians: wall seconds,
CPU seconds (user and system; the pipeline's summed over its processes, which
run side by side on several cores), and peak resident memory above the idle
process (the pipeline: its largest process); and the load average (1 min)
before each round, since a busy machine slows the pipeline and the command
differently. Pin it to a set of cores to compare runs:
    taskset -c 0-5 bench/comparison_bench.py --steps compare_drives --runs 5
"""

import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_library  # noqa: E402

LINE_PREFIX = "seconds="


class NameLibrary(make_library.Library):
    """make_library's library, recorded as (relative path, size) instead of written."""

    def __init__(self, root, target, rng):
        super().__init__(root, target, rng)
        self.files = []

    def folder(self, *parts):
        self.folders += 1
        return "/".join(parts)

    def file(self, folder, name, kind):
        if self.count >= self.target:
            return
        self.files.append((folder + "/" + name.replace("/", "-"), make_library.size_for(self.rng, kind)))
        self.count += 1


def library(files, seed):
    make_library.Library = NameLibrary
    return make_library.build("", files, seed).files


def prepare(timer, home, drive, scan_id, files):
    lines = "".join(f"/media/bench/{drive}/{path}\t{size}\n" for path, size in files)
    done = subprocess.run([timer, "prepare", drive, scan_id, f"/media/bench/{drive}"], input=lines.encode(),
                          env=dict(os.environ, HOME=home), capture_output=True)
    if done.returncode != 0:
        sys.exit(f"prepare {drive} failed: {done.stderr.decode().strip()}")


def call(timer, home, command, args):
    done = subprocess.run([timer, "call", command, args], env=dict(os.environ, HOME=home), capture_output=True,
                          text=True)
    if done.returncode != 0:
        sys.exit(f"{command} failed: {done.stderr.strip()}")
    figures, answer = done.stdout.split("\n", 1)
    values = dict(item.split("=") for item in figures.split())
    seconds = float(values["seconds"])
    peak = (int(values["peak_rss_kb"]) - int(values["idle_rss_kb"])) / 1024
    return seconds, float(values["cpu_seconds"]), peak, answer


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def pipeline(home, a, b):
    """Seconds, CPU seconds, largest process in MiB, and (only in A, only in B, in both) name counts.

    The same as comm <(sqlite3 A "..." | sort -u) <(sqlite3 B "..." | sort -u),
    its processes started here so that their CPU time is counted."""
    query = "SELECT filename FROM media_files WHERE scan_id = 'main'"
    profiles = os.path.join(home, ".velmaris", "profiles")
    env = dict(os.environ, LC_ALL="C")
    out_path = os.path.join(home, "comm.txt")
    cpu_before = children_cpu()
    started = time.perf_counter()
    children = []
    sorted_paths = []
    for drive in (a, b):
        sorted_path = os.path.join(home, f"{drive}.sorted")
        sorted_paths.append(sorted_path)
        reader = subprocess.Popen(["sqlite3", os.path.join(profiles, f"{drive}.db"), query], stdout=subprocess.PIPE)
        with open(sorted_path, "wb") as sink:
            children.append(subprocess.Popen(["sort", "-u"], stdin=reader.stdout, stdout=sink, env=env))
        reader.stdout.close()
        children.append(reader)
    with open(out_path, "wb") as out:
        peak_kb = 0
        for child in children:
            _, status, usage = os.wait4(child.pid, 0)
            if status != 0:
                sys.exit("the pipeline failed")
            peak_kb = max(peak_kb, usage.ru_maxrss)
        comm = subprocess.Popen(["comm", *sorted_paths], stdout=out, env=env)
        _, status, usage = os.wait4(comm.pid, 0)
        if status != 0:
            sys.exit("comm failed")
        peak_kb = max(peak_kb, usage.ru_maxrss)
    seconds = time.perf_counter() - started
    cpu = children_cpu() - cpu_before
    only_a = only_b = both = 0
    with open(out_path, "rb") as lines:
        for line in lines:
            if line.startswith(b"\t\t"):
                both += 1
            elif line.startswith(b"\t"):
                only_b += 1
            else:
                only_a += 1
    return seconds, cpu, peak_kb / 1024, (only_a, only_b, both)


def figure(answer, key):
    start = answer.index(f'"{key}":') + len(key) + 3
    end = start
    while answer[end].isdigit():
        end += 1
    return int(answer[start:end])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=500_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--steps", default="compare_drives,compare_multi_drives,generate_changelog")
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "comparison_timer"))
    options = parser.parse_args()
    files = options.files
    shared = files * 4 // 5

    home = tempfile.mkdtemp(prefix="velmaris-bench-compare-")
    try:
        started = time.perf_counter()
        common = library(shared, 4)
        drives = [f"Drive{k}" for k in range(1, 6)]
        for k, drive in enumerate(drives, start=1):
            prepare(options.timer, home, drive, "main", common + library(files - shared, 100 + k))
        rng = random.Random(7)
        resized = [(path, size + 1 if rng.random() < 0.01 else size) for path, size in common]
        prepare(options.timer, home, "Drive1", "later", resized + library(files - shared, 200))
        print(f"{files} files per scan, {shared} common names; prepared in {time.perf_counter() - started:.0f} s")

        compare_args = ('{"masterScanId":"main","masterDriveName":"Drive1",'
                        '"compareScanId":"main","compareDriveName":"Drive2"}')
        multi_args = '{"drives":[' + ",".join(f'{{"scan_id":"main","drive_name":"{d}"}}' for d in drives) + "]}"
        changelog_args = '{"currentScanId":"later","previousScanId":"main","driveName":"Drive1"}'
        every_step = {
            "compare_drives": ("compare_drives", compare_args),
            "compare_multi_drives": ("compare_multi_drives", multi_args),
            "generate_changelog": ("generate_changelog", changelog_args),
        }
        wanted = options.steps.split(",")
        unknown = [name for name in wanted if name not in every_step]
        if unknown:
            sys.exit(f"unknown steps: {', '.join(unknown)}")
        steps = {name: step for name, step in every_step.items() if name in wanted}
        results = {name: [] for name in [*steps, "pipeline"]}
        loads = []
        matching = None
        for _ in range(options.runs):
            loads.append(os.getloadavg()[0])
            for name, (command, args) in steps.items():
                seconds, cpu, peak, answer = call(options.timer, home, command, args)
                results[name].append((seconds, cpu, peak))
                if name == "compare_drives":
                    matching = figure(answer, "matching_files")
            seconds, cpu, peak, (only_a, only_b, both) = pipeline(home, "Drive1", "Drive2")
            results["pipeline"].append((seconds, cpu, peak))
            if matching is not None and both != matching:
                sys.exit(f"compare_drives matched {matching} names, the pipeline {both}")

        agrees = " (matching_files agrees)" if matching is not None else ""
        print(f"pipeline names: {only_a} only on Drive1, {only_b} only on Drive2, {both} on both{agrees}")
        print("load average (1 min) before each round: " + ", ".join(f"{load:.1f}" for load in loads))
        print(f"{'step':>22} {'seconds':>8} {'cpu s':>7} {'peak MiB':>9}")
        wall = {}
        cpu = {}
        for name, runs in results.items():
            wall[name] = statistics.median(r[0] for r in runs)
            cpu[name] = statistics.median(r[1] for r in runs)
            print(f"{name:>22} {wall[name]:>8.2f} {cpu[name]:>7.2f} {statistics.median(r[2] for r in runs):>9.1f}")
        if "compare_drives" in wall:
            print(f"compare_drives / pipeline: {wall['compare_drives'] / wall['pipeline']:.2f} in seconds, "
                  f"{cpu['compare_drives'] / cpu['pipeline']:.2f} in CPU seconds")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
