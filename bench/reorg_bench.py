#!/usr/bin/env python3
"""Times the reorganisation commands against find/mv on the same trees.

    bench/reorg_bench.py BUILD_DIR [--rows N] [--files N] [--folders N] [--runs R]

- generate_reorg_plan and simulate_reorg over a stored scan of N rows
  (default 500,000), with their peak memory: the functions alone, then the
  commands through their handlers (the plan written to JSON and read back);
  wall and CPU seconds (the CPU figure is steadier on a loaded machine);
- execute_reorg_phase of --files moves (default 100,000, in --folders
  subfolders, default 5,000) and flatten_folder of the same tree, each
  against `find ROOT -mindepth 2 -type f -exec mv -n -t ROOT {} +` on a fresh
  copy of the tree in the same run. Medians of R runs (default 3).
Everything is made in a scratch folder under /tmp and removed afterwards.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def make_tree(root, files, folders):
    for folder in range(folders):
        os.makedirs(os.path.join(root, f"Folder {folder:05d}", "Sub"), exist_ok=True)
    for i in range(files):
        folder = i % folders
        inner = "Sub" if i % 2 else ""
        with open(os.path.join(root, f"Folder {folder:05d}", inner, f"Track {i:06d}.mp3"), "wb") as out:
            out.write(b"x")


def timer(build, env, *args):
    out = subprocess.run([os.path.join(build, "bench", "reorg_timer"), *args], env=env, check=True,
                         capture_output=True, text=True).stdout
    return {line.split()[0]: dict(kv.split("=") for kv in line.split()[1:]) for line in out.splitlines()}


def find_mv(root):
    start = time.monotonic()
    subprocess.run(["find", root, "-mindepth", "2", "-type", "f", "-exec", "mv", "-n", "-t", root, "{}", "+"],
                   check=True)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rows", type=int, default=500_000)
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--folders", type=int, default=5_000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="reorg-bench-")
    try:
        env = dict(os.environ, HOME=os.path.join(scratch, "home"))
        os.makedirs(env["HOME"])
        timer(args.build, env, "fill", "Bench", str(args.rows))
        plan_file = os.path.join(scratch, "plan.json")
        plans = []
        for _ in range(args.runs):
            steps = timer(args.build, env, "plan", "Bench")
            steps.update(timer(args.build, env, "generate_command", "Bench", plan_file))
            steps.update(timer(args.build, env, "simulate_command", plan_file))
            plans.append(steps)
        # The functions alone, then the commands as the page calls them
        # (the plan read from and written to JSON).
        for step in ("generate", "simulate", "generate_command", "simulate_command"):
            seconds = statistics.median(float(p[step]["seconds"]) for p in plans)
            cpu = statistics.median(float(p[step]["cpu_seconds"]) for p in plans)
            peak = max(int(p[step]["peak_rss_kb"]) for p in plans)
            print(f"{step} rows={args.rows} median_s={seconds:.3f} median_cpu_s={cpu:.3f} "
                  f"peak_rss_mib={peak / 1024:.0f}")

        master = os.path.join(scratch, "master")
        make_tree(master, args.files, args.folders)
        for mode in ("execute", "flatten"):
            ours, theirs = [], []
            for _ in range(args.runs):
                tree = os.path.join(scratch, "ours")
                peer = os.path.join(scratch, "peer")
                subprocess.run(["cp", "-a", master, tree], check=True)
                subprocess.run(["cp", "-a", master, peer], check=True)
                result = timer(args.build, env, mode, tree)[mode]
                ours.append(float(result["seconds"]))
                theirs.append(find_mv(peer))
                subprocess.run(["rm", "-rf", tree, peer], check=True)
            a, b = statistics.median(ours), statistics.median(theirs)
            print(f"{mode} files={args.files} folders={args.folders} velmaris_s={a:.3f} find_mv_s={b:.3f} "
                  f"ratio={a / b:.2f} last={result}")
    finally:
        subprocess.run(["rm", "-rf", scratch], check=False)


if __name__ == "__main__":
    sys.exit(main())
