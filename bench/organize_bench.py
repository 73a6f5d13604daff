#!/usr/bin/env python3
"""Times the organisation analysis and the type-folder breakdown end to end.

    bench/organize_bench.py [--files 500000] [--runs 3] [--tree-files 200000]
                            [--build build]

Writes, in a fresh HOME, the profile database of one scan of FILES rows
directly (Python's sqlite3, in the order a scan would insert them): realistic
paths over about 5,000 folders (karaoke by brand and artist, music by genre,
artist and album, music videos, DJ-service edits whose versions of one song lie
in different folders, desktop dumps and downloads), a few thousand junk folders
($RECYCLE.BIN, .Trashes, System Volume Information, ...) at many depths and a
thousand junk-file rows. Its drive path does not exist, so the analysis walks
no disk. Then, each call in a fresh process (build/bench/comparison_timer call),
RUNS rounds of, in the same run:
  analyze_drive_organization          against  sqlite3 DB "SELECT filename, path, extension,
                                                 size_bytes, media_type, content_tag ..." > /dev/null
  get_type_folder_breakdown (audio)   against  sqlite3 DB "SELECT path, size_bytes ... audio ..." > /dev/null
and reports the medians (wall seconds, peak resident memory above the idle
process, per row). The "._" walk is timed apart (build/bench/organize_timer) on
a tree from bench/make_library.py of TREE_FILES files, against
find TREE -type f -name '._*' > /dev/null, after one warming run of each.
"""

import argparse
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import comparison_bench  # noqa: E402  (its command timer's call)

DRIVE = "GIG"
DRIVE_PATH = "/media/bench-absent/GIG"
SCAN = "main"
BRANDS = ["SC", "SF", "PHM", "CB", "DK", "ZOOM", "SGB", "MRH", "ZZK", "KV"]
GENRES = ["Pop", "Rock", "Hip-Hop", "Country", "Latin", "Dance", "R&B", "Oldies", "Reggaeton", "House"]
WORDS = ["Open", "Road", "Night", "Drive", "Love", "Heart", "Fire", "Rain", "Dance", "Tonight", "Forever", "Summer",
         "Dreams", "Gold", "Light", "Home", "Wild", "Run", "Stay", "Lost", "Found", "Caf\u00e9", "Bj\u00f6rk"]
EDIT_FOLDERS = ["Clean", "Dirty", "Extended"]
JUNK_DIRS = ["$RECYCLE.BIN", ".Trashes", "System Volume Information", ".Spotlight-V100", ".fseventsd"]
JUNK_FILES = ["Thumbs.db", "desktop.ini", ".DS_Store", "song.mp3.crdownload"]


def name(rng, low, high):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high)))


def folders(rng):
    """(folder relative to the drive, extension, media type, content tag): about 5,000 folders."""
    out = []
    for brand in BRANDS:
        for a in range(150):
            out.append((f"Karaoke/{brand}/{name(rng, 1, 2)} {a}", "zip", "karaoke", None))
    for genre in GENRES:
        for a in range(100):
            artist = f"{name(rng, 1, 3)} {a}"
            for album in range(2):
                out.append((f"Music/{genre}/{artist}/Album {album}", "mp3", "audio", None))
    for pool in ["Promo Only", "Hits HD", "Video Top 20"]:
        for genre in GENRES:
            out.append((f"Music Videos/{pool}/{genre}", "mp4", "music_video", "promo_pack"))
    for genre in GENRES:
        for edit in EDIT_FOLDERS:
            out.append((f"DJ Edits/{genre}/{edit}", "mp4", "music_video", "dj_service"))
    for top, ext, kind in [("Videos", "mp4", "music_video"), ("Desktop Stuff", "mp3", "audio"),
                           ("Downloads", "mp3", "audio"), ("Assorted Shit", "mp3", "audio"),
                           ("Country", "mp4", "music_video"), ("VJ Street", "mp4", "music_video"),
                           ("Karoake Old", "zip", "karaoke"), ("Backups", "mp3", "audio")]:
        for n in range(60):
            out.append((f"{top}/{name(rng, 1, 2)} {n}", ext, kind, None))
    for n in range(1000):
        out.append((f"Misc/{n // 100}/{name(rng, 1, 2)} {n}", "mp3", "audio", None))
    return out


def rows(files, seed):
    rng = random.Random(seed)
    places = folders(rng)
    out = []

    def add(folder, filename, ext, kind, tag):
        out.append((f"r{len(out)}", SCAN, filename, f"{DRIVE_PATH}/{folder}/{filename}", ext,
                    rng.randint(100_000, 60_000_000), kind, None, None, None, 0, tag))

    # Junk folders at many depths below existing folders, a few files each.
    for n in range(3000):
        folder = rng.choice(places)[0]
        depth = rng.randint(0, folder.count("/"))
        base = "/".join(folder.split("/")[:depth + 1])
        junk = f"{base}/{rng.choice(JUNK_DIRS)}/S-1-5-{n}"
        for k in range(rng.randint(1, 3)):
            add(junk, f"junk{k}.dat", "dat", "other", None)
    # Junk files.
    for n in range(1000):
        junk = rng.choice(JUNK_FILES)
        add(rng.choice(places)[0], junk, junk.rsplit(".", 1)[-1], "other", None)
    # DJ-service edits of one song in several edit folders.
    for n in range(3000):
        song = f"{name(rng, 1, 3)} {n}"
        for edit in rng.sample(EDIT_FOLDERS, 2):
            genre = rng.choice(GENRES)
            add(f"DJ Edits/{genre}/{edit}", f"{song} ({edit}).mp4", "mp4", "music_video", "dj_service")
    # The rest, folder by folder, as a scan walks.
    remaining = files - len(out)
    per_folder = max(1, remaining // len(places))
    while len(out) < files:
        for folder, ext, kind, tag in places:
            for k in range(per_folder):
                if len(out) >= files:
                    break
                add(folder, f"{name(rng, 1, 3)} - {name(rng, 1, 4)} {k}.{ext}", ext, kind, tag)
    return out


def write_database(timer, home, files, seed):
    done = subprocess.run([timer, "prepare", DRIVE, SCAN, DRIVE_PATH], input=b"", env=dict(os.environ, HOME=home),
                          capture_output=True)
    if done.returncode != 0:
        sys.exit(f"prepare failed: {done.stderr.decode().strip()}")
    path = os.path.join(home, ".velmaris", "profiles", f"{DRIVE}.db")
    db = sqlite3.connect(path)
    with db:
        db.executemany("INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type,"
                       " artist, title, brand, is_corrupt, content_tag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                       rows(files, seed))
        db.execute("UPDATE scans SET total_files = ?", (files,))
    db.close()
    return path


def call(timer, home, command, args):
    seconds, _, peak_mib, answer = comparison_bench.call(timer, home, command, args)
    return seconds, peak_mib, answer


def timed(command, **kwargs):
    started = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, **kwargs)
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed")
    return time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=500_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tree-files", type=int, default=200_000)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    options = parser.parse_args()
    timer = os.path.join(options.build, "bench", "comparison_timer")
    walker = os.path.join(options.build, "bench", "organize_timer")

    home = tempfile.mkdtemp(prefix="velmaris-bench-organize-")
    try:
        started = time.perf_counter()
        database = write_database(timer, home, options.files, 11)
        print(f"{options.files} rows written in {time.perf_counter() - started:.0f} s")
        analysis_args = f'{{"scanId":"{SCAN}","driveName":"{DRIVE}"}}'
        breakdown_args = f'{{"scanId":"{SCAN}","driveName":"{DRIVE}","mediaType":"audio"}}'
        analysis_sql = ("SELECT filename, path, extension, size_bytes, media_type, content_tag"
                        f" FROM media_files WHERE scan_id = '{SCAN}'")
        breakdown_sql = (f"SELECT path, size_bytes FROM media_files WHERE scan_id = '{SCAN}'"
                         " AND media_type = 'audio' AND is_corrupt = 0")
        results = {"analysis": [], "analysis read": [], "breakdown": [], "breakdown read": []}
        for _ in range(options.runs):
            seconds, peak, answer = call(timer, home, "analyze_drive_organization", analysis_args)
            results["analysis"].append((seconds, peak))
            results["analysis read"].append((timed(["sqlite3", database, analysis_sql]), 0.0))
            seconds, peak, _ = call(timer, home, "get_type_folder_breakdown", breakdown_args)
            results["breakdown"].append((seconds, peak))
            results["breakdown read"].append((timed(["sqlite3", database, breakdown_sql]), 0.0))
        print(f"analysis answer begins: {answer[:160]}")
        print(f"{'step':>16} {'seconds':>8} {'peak MiB':>9} {'bytes/row':>10}")
        wall = {}
        for step, runs in results.items():
            wall[step] = statistics.median(r[0] for r in runs)
            peak = statistics.median(r[1] for r in runs)
            per_row = peak * 1024 * 1024 / options.files
            print(f"{step:>16} {wall[step]:>8.3f} {peak:>9.1f} {per_row:>10.0f}")
        print(f"analysis / sqlite3 read: {wall['analysis'] / wall['analysis read']:.2f}; "
              f"breakdown / sqlite3 read: {wall['breakdown'] / wall['breakdown read']:.2f}")

        tree = os.path.join(home, "tree")
        started = time.perf_counter()
        subprocess.run([sys.executable, os.path.join(HERE, "make_library.py"), tree, "--files",
                        str(options.tree_files)], check=True, stdout=subprocess.DEVNULL)
        print(f"tree of {options.tree_files} files made in {time.perf_counter() - started:.0f} s")
        find = ["find", tree, "-type", "f", "-name", "._*"]
        timed(find)
        done = subprocess.run([walker, "walk", tree], capture_output=True, text=True, check=True)
        found = sum(1 for _ in subprocess.run(find, capture_output=True, check=True).stdout.splitlines())
        print(f"walk: {done.stdout.strip()}; find lists {found}")
        walks = []
        finds = []
        for _ in range(options.runs):
            done = subprocess.run([walker, "walk", tree], capture_output=True, text=True, check=True)
            walks.append(float(done.stdout.split()[0].split("=")[1]))
            finds.append(timed(find))
        walk_s = statistics.median(walks)
        find_s = statistics.median(finds)
        print(f"walk {walk_s:.3f} s, find {find_s:.3f} s: {walk_s / find_s:.2f}")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
