#!/usr/bin/env python3
"""Times one sync progress poll over a large rsync log, with `wc -l` on the
same file in the same run for scale.

    bench/sync_progress_bench.py [--files 1000000] [--runs 5]
                                 [--timer build/bench/sync_progress_timer]

Writes, in a fresh HOME, the log that `rsync -avh --progress` writes for a
library of FILES files (a folder line per 100 files, each file's name, and
its progress line: segments joined by carriage returns, the last with
"xfr#" and "to-chk="), and an active_sync.json that names it. Then R rounds,
each a fresh process: sync_progress_timer (one sync_check_progress) and
`wc -l`. Reports the medians: seconds, and the poll's peak resident memory
above the idle process. Targets: under 0.5 s per poll, memory flat (one line
held).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def write_log(path, files):
    with open(path, "w", encoding="utf-8", newline="") as log:
        log.write("sending incremental file list\ncreated directory /media/Backup/Music\n./\n")
        chunk = []
        for i in range(files):
            if i % 100 == 0:
                chunk.append(f"Artist {i // 100}/Karaoke/\n")
            chunk.append(f"Artist {i // 100}/Karaoke/SC{i:07d} - Artist {i // 100} - Song Title {i}.mp3\n")
            chunk.append(
                f"\r   32.77K   0%   31.25MB/s    0:00:00\r    4.10M 100%  120.00MB/s    0:00:00"
                f" (xfr#{i + 1}, to-chk={files - i - 1}/{files + files // 100 + 1})\n"
            )
            if len(chunk) >= 30000:
                log.write("".join(chunk))
                chunk = []
        log.write("".join(chunk))
        log.write("\nsent 4.10T bytes  received 19.20M bytes  120.00M bytes/sec\n")
        log.write("total size is 4.10T  speedup is 1.00\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "sync_progress_timer"))
    options = parser.parse_args()

    home = tempfile.mkdtemp(prefix="velmaris-bench-sync-")
    try:
        data = os.path.join(home, ".velmaris")
        os.makedirs(os.path.join(data, "sync_logs"))
        log = os.path.join(data, "sync_logs", "sync_0badc0de.log")
        write_log(log, options.files)
        record = {
            "id": "0badc0de-0000-4000-8000-000000000000", "source": "/media/Library", "destination": "/media/Backup",
            "status": "running", "total_files": None, "files_transferred": 0, "bytes_transferred": 0,
            "total_bytes": None, "files_skipped": 0, "pid": None, "log_path": log,
            "started_at": "2026-03-05T21:14:07+01:00", "completed_at": None, "error": None,
        }
        with open(os.path.join(data, "active_sync.json"), "w", encoding="utf-8") as store:
            json.dump(record, store, indent=2)

        polls, memory, wc = [], [], []
        for _ in range(options.runs):
            done = subprocess.run([options.timer], env=dict(os.environ, HOME=home), capture_output=True, text=True)
            if done.returncode != 0:
                sys.exit(f"{options.timer} failed: {done.stderr.strip()}")
            fields = dict(part.split("=") for part in done.stdout.split()[1:])
            if int(fields["files"]) != options.files + 1:  # the files and the "created directory" line
                sys.exit(f"the poll counted {fields['files']} lines, expected {options.files + 1}")
            polls.append(float(fields["seconds"]))
            memory.append((int(fields["peak_rss_kb"]) - int(fields["idle_rss_kb"])) / 1024)
            started = time.perf_counter()
            subprocess.run(["wc", "-l", log], stdout=subprocess.DEVNULL, check=True)
            wc.append(time.perf_counter() - started)

        size = os.path.getsize(log) / 1e6
        poll, lines = statistics.median(polls), statistics.median(wc)
        print(f"log: {options.files:,} files, {size:.0f} MB; medians of {options.runs} runs")
        print(f"  sync_check_progress  {poll:.3f} s   peak +{statistics.median(memory):.1f} MiB")
        print(f"  wc -l                {lines:.3f} s")
        print(f"  ratio                {poll / lines:.1f}x wc -l")
    finally:
        shutil.rmtree(home)


if __name__ == "__main__":
    main()
