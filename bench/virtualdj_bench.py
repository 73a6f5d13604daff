#!/usr/bin/env python3
"""Times scan_virtualdj_broken_paths and fix_virtualdj_paths on a VirtualDJ
database of a large library, against sed making the same prefix substitution.

    bench/virtualdj_bench.py [--songs 200000] [--runs 3] [--dir /tmp]
                             [--timer build/bench/virtualdj_timer]

Writes a drive folder GIGS holding VirtualDJ/database.xml of SONGS songs in
VirtualDJ's own shape (about 500 bytes a song: 200,000 songs make about
100 MB, with CRLF line ends and entities in the tags), every song named in
the macOS form "/Volumes/GIGS/Karaoke/…", and an empty file for each song
under GIGS/Karaoke. Then R rounds, each step in a fresh process on a fresh
copy of the database (the copy is not timed):
  scan      scan_virtualdj_broken_paths: reads the database, one existence
            test per entry (each found under GIGS through the /Volumes form)
  fix       fix_virtualdj_paths with the one mapping GIGS/Karaoke/ →
            GIGS/Songs/ as the interface builds it from the drive, which covers
            every entry (through the /Volumes form); backup and database
            written and fsynced
  fix-none  fix_virtualdj_paths with a mapping that covers nothing, so every
            entry gets its existence test
  sed       sed -i 's|FilePath="/Volumes/GIGS/Karaoke/|…Songs/|' on a copy
Reports the medians: seconds, the ratio to sed's, peak resident memory
(for the timer: above the idle process) against the database's size.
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
LINE = re.compile(r"(\w+) seconds=([\d.]+) idle_rss_kb=(\d+) peak_rss_kb=(\d+) entries=(\d+)")

SONG = (
    ' <Song FilePath="/Volumes/GIGS/Karaoke/Folder {folder}/SC{n:06} - Artist {artist} - Song Title {n}.mp3" '
    'FileSize="{size}" Flag="1">\r\n'
    '  <Tags Author="Artist {artist} &amp; Friends" Title="Song Title {n}" Genre="Karaoke" '
    'Album="Sound Choice Vol. {volume}" Year="2004" Bpm="0.468750" Key="Am" />\r\n'
    '  <Infos SongLength="215.300000" FirstSeen="1580000000" LastPlay="1600000000" PlayCount="3" '
    'Bitrate="320" />\r\n'
    '  <Scan Version="801" Bpm="0.468750" Volume="1.012345" Key="Am" Flag="32768" />\r\n'
    '  <Poi Pos="0.123456" Type="beatgrid" Bpm="0.468750" />\r\n'
    " </Song>\r\n"
)


def make_drive(root, songs):
    drive = os.path.join(root, "GIGS")
    os.makedirs(os.path.join(drive, "VirtualDJ"))
    for folder in range(300):
        os.makedirs(os.path.join(drive, "Karaoke", f"Folder {folder}"))
    pristine = os.path.join(root, "pristine.xml")
    with open(pristine, "w", encoding="utf-8", newline="") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\r\n<VirtualDJ_Database Version="8.2">\r\n')
        for n in range(songs):
            folder, artist = n % 300, n % 5000
            out.write(SONG.format(folder=folder, n=n, artist=artist, size=3_000_000 + n, volume=n % 40))
            name = f"SC{n:06} - Artist {artist} - Song Title {n}.mp3"
            open(os.path.join(drive, "Karaoke", f"Folder {folder}", name), "w").close()
        out.write("</VirtualDJ_Database>\r\n")
    return drive, pristine


def run_timer(timer, *args):
    done = subprocess.run([timer, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{timer} {' '.join(args)} failed: {done.stderr.strip()}")
    match = LINE.search(done.stdout)
    return float(match.group(2)), (int(match.group(4)) - int(match.group(3))) / 1024, int(match.group(5))


def run_reference(argv):
    """Seconds and peak resident MiB of one child process."""
    started = time.perf_counter()
    child = subprocess.Popen(argv)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - started
    if status != 0:
        sys.exit(f"{argv[0]} failed")
    return seconds, usage.ru_maxrss / 1024, 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--songs", type=int, default=200_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--dir", default=None)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "virtualdj_timer"))
    options = parser.parse_args()

    root = tempfile.mkdtemp(prefix="velmaris-bench-virtualdj-", dir=options.dir)
    try:
        drive, pristine = make_drive(root, options.songs)
        database = os.path.join(drive, "VirtualDJ", "database.xml")
        copy = os.path.join(root, "copy.xml")
        size = os.path.getsize(pristine) / (1024 * 1024)
        steps = {
            "scan": lambda: run_timer(options.timer, "scan", drive),
            "fix": lambda: run_timer(options.timer, "fix", drive, drive + "/Karaoke/", drive + "/Songs/"),
            "fix-none": lambda: run_timer(options.timer, "fix", drive, "/nowhere/", "/elsewhere/"),
            "sed": lambda: run_reference(
                ["sed", "-i", 's|FilePath="/Volumes/GIGS/Karaoke/|FilePath="/Volumes/GIGS/Songs/|', copy]),
        }
        results = {name: [] for name in steps}
        for _ in range(options.runs):
            for name, step in steps.items():
                shutil.copyfile(pristine, copy if name == "sed" else database)
                results[name].append(step())
        sed = statistics.median(r[0] for r in results["sed"])
        print(f"database {size:.1f} MiB, {options.songs} songs")
        print(f"{'step':>9} {'seconds':>8} {'× sed':>7} {'peak MiB':>9} {'× file':>7} {'counted':>8}")
        for name, runs in results.items():
            seconds = statistics.median(r[0] for r in runs)
            peak = statistics.median(r[1] for r in runs)
            print(f"{name:>9} {seconds:>8.3f} {seconds / sed:>7.2f} {peak:>9.1f} {peak / size:>7.2f} {runs[-1][2]:>8}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
