#!/usr/bin/env python3
"""Times find_content_duplicates against jdupes and rdfind on the same warm tree, in the same run.

    bench/content_duplicates_bench.py [--tree TREE] [--files N] [--runs R] [--timer build/bench/duplicates_timer]

Generates TREE with make_duplicate_tree.py when it does not exist (default
/tmp/velmaris-dedup-bench, N = 200,000 files), scans it once into a fresh
HOME, warms the tree, then runs R rounds of, each in a fresh process:
  jdupes -r -q TREE
  rdfind -dryrun true TREE        (in a temporary folder, for its results.txt)
  duplicates_timer content DRIVE  (find_content_duplicates over the scan)
and reports the medians, the ratio to jdupes, our bytes read and peak memory
above the idle process, and whether the three found the same duplicate sets.
jdupes and rdfind are Debian packages (apt-get install jdupes rdfind); they
are needed here only.
"""

import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, cwd=None, stdout=subprocess.DEVNULL, env=None):
    """Wall seconds, peak RSS in KiB and the child's standard output."""
    started = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, stdout=stdout, env=env, text=True)
    out = child.stdout.read() if stdout == subprocess.PIPE else None
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed")
    return seconds, usage.ru_maxrss, out


def jdupes_sets(output):
    sets, current = set(), []
    for line in output.splitlines() + [""]:
        if line:
            current.append(line)
        elif current:
            sets.add(frozenset(current))
            current = []
    return sets


def rdfind_sets(results):
    groups = {}
    with open(results, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split(" ", 7)
            groups.setdefault(abs(int(fields[1])), []).append(fields[7])
    return {frozenset(paths) for paths in groups.values() if len(paths) > 1}


def our_sets(sets_file):
    with open(sets_file, encoding="utf-8") as lines:
        return {frozenset(line.rstrip("\n").split("\t")) for line in lines if line.strip()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tree", default="/tmp/velmaris-dedup-bench")
    parser.add_argument("--files", type=int, default=200_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "duplicates_timer"))
    args = parser.parse_args()
    tree = os.path.abspath(args.tree)
    for tool in ("jdupes", "rdfind"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed: apt-get install jdupes rdfind")
    if not os.path.exists(tree):
        subprocess.run([sys.executable, os.path.join(HERE, "make_duplicate_tree.py"), tree, "--files",
                        str(args.files)], check=True)

    work = tempfile.mkdtemp(prefix="velmaris-dedup-bench-")
    env = dict(os.environ, HOME=os.path.join(work, "home"))
    os.makedirs(env["HOME"])
    try:
        scanned = subprocess.run([args.timer, "scan", tree], env=env, check=True, capture_output=True,
                                 text=True).stdout
        print(scanned.strip())
        drive = os.path.basename(tree)
        sets_file = os.path.join(work, "sets.txt")
        rdfind_dir = os.path.join(work, "rdfind")
        os.makedirs(rdfind_dir)

        def run_jdupes():
            return timed(["jdupes", "-r", "-q", tree], stdout=subprocess.PIPE)

        def run_rdfind():
            return timed(["rdfind", "-dryrun", "true", tree], cwd=rdfind_dir)

        def run_ours():
            seconds, peak, out = timed([args.timer, "content", drive, sets_file], stdout=subprocess.PIPE, env=env)
            return seconds, peak, dict(re.findall(r"(\w+)=([\d.]+)", out))

        # Warm the tree (and each tool's first run) before anything is timed.
        _, _, jdupes_out = run_jdupes()
        run_rdfind()
        run_ours()

        times = {"jdupes": [], "rdfind": [], "velmaris": []}
        peaks = {"jdupes": [], "rdfind": [], "velmaris": []}
        ours = []
        for _ in range(args.runs):
            for name, run in (("jdupes", run_jdupes), ("rdfind", run_rdfind), ("velmaris", run_ours)):
                seconds, peak, extra = run()
                times[name].append(seconds)
                peaks[name].append(peak)
                if name == "velmaris":
                    ours.append(extra)
                elif name == "jdupes":
                    jdupes_out = extra

        median = {name: statistics.median(values) for name, values in times.items()}
        found = {"jdupes": jdupes_sets(jdupes_out), "rdfind": rdfind_sets(os.path.join(rdfind_dir, "results.txt")),
                 "velmaris": our_sets(sets_file)}
        last = ours[-1]
        extra_kb = statistics.median(int(run["peak_rss_kb"]) - int(run["idle_rss_kb"]) for run in ours)
        read = statistics.median(int(run["read_bytes"]) for run in ours)
        print(f"tree: {tree}, {last['files']} files scanned, {args.runs} runs, medians; "
              f"{last['threads']} hashing threads")
        for name in ("jdupes", "rdfind", "velmaris"):
            print(f"{name:9s} {median[name]:7.3f} s  ratio to jdupes {median[name] / median['jdupes']:.2f}  "
                  f"peak RSS {statistics.median(peaks[name]) / 1024:.1f} MiB  sets {len(found[name])}")
        print(f"velmaris: {last['groups']} groups, {last['duplicates']} extra copies, {int(last['wasted']):,} bytes "
              f"wasted; read {read / 2**20:.1f} MiB through read calls; peak memory {extra_kb / 1024:.1f} MiB above "
              "the idle process")
        same = found["velmaris"] == found["jdupes"] == found["rdfind"]
        print("same duplicate sets as jdupes and rdfind: " + ("yes" if same else "NO"))
        if not same:
            for name in ("jdupes", "rdfind"):
                print(f"  only {name}: {len(found[name] - found['velmaris'])}, "
                      f"only velmaris: {len(found['velmaris'] - found[name])}")
        print("all runs (s): " + ", ".join(f"{name} " + " ".join(f"{v:.2f}" for v in values)
                                           for name, values in times.items()))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
