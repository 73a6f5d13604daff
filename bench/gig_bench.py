#!/usr/bin/env python3
"""Times the gig checks on a large profile database against grep and the
sqlite3 shell doing the same work on the same data, in the same run.

    bench/gig_bench.py [--files 1000000] [--runs 3] [--dir /tmp]
                       [--timer build/bench/gig_timer]

Writes the profile database of a drive BENCH directly (one scan of FILES
files: 30 % karaoke tracks under brand folders with their brand, a tenth of
them without one; 50 % music; 20 % music videos; 1 % of the names hold a
song of half of the built-in songs, so that every list is partly covered and
its search reads every name; 1 % of the paths have a naming issue), exports
the scan's lower-cased names to a text file, and then, R times each, every
step in a fresh process:
  match LIST     the title and artist matching of one list over the names
                 (read into memory first, untimed), against
                 grep -c -F -f TITLES names.txt with the list's lower-cased titles
  coverage LIST  check_missing_songs as a whole (reading the names included)
  shopping       export_shopping_list with all nine types, against one
                 coverage of the largest list
  ready          check_gig_ready, against the sqlite3 shell running its three
                 statements
  brands         analyze_brand_health, against the sqlite3 shell running its
                 statement
Reports the medians and their ratios (readiness and brand health as whole
processes against the shell's, and their work alone), and the peak resident memory of the
coverage and the shopping list above the idle process against the bytes of
the names.
"""

import argparse
import os
import random
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_library import EDITS, GENRES, artist, title  # noqa: E402

LINE = re.compile(r"(\w+) seconds=([\d.]+) idle_rss_kb=(\d+) peak_rss_kb=(\d+) count=(\d+)")
LISTS = ["kids", "linedance", "rock", "hiphop", "country", "bar", "corporate", "wedding", "karaoke"]
DRIVE, SCAN = "BENCH", "bench-scan"
# Brand codes with a long tail, as a real karaoke collection has them.
BRANDS = [("SC", 30), ("SF", 15), ("PHM", 10), ("CB", 8), ("ZM", 8), ("DK", 6), ("SGB", 5), ("MRH", 4),
          ("ZZK", 3), ("KV", 2), ("AH", 1), ("NUK", 1)]

READY_SQL = f"""
SELECT drive_name, drive_path, total_files, total_size_bytes, karaoke_count,
       music_video_count, audio_count, corrupt_count, scan_duration_ms, scanned_at
  FROM scans WHERE id = '{SCAN}';
SELECT COUNT(DISTINCT path) FROM media_files WHERE scan_id = '{SCAN}' AND (
       path LIKE '% /%' OR path LIKE '%  %' OR filename LIKE '% .%');
SELECT COUNT(DISTINCT brand) FROM media_files WHERE scan_id = '{SCAN}' AND brand IS NOT NULL AND brand != '';
"""
BRANDS_SQL = f"""
SELECT COALESCE(brand, 'Unknown'), COUNT(*), COALESCE(SUM(size_bytes), 0)
FROM media_files
WHERE scan_id = '{SCAN}' AND media_type = 'karaoke'
GROUP BY brand
ORDER BY COUNT(*) DESC, brand;
"""


def timer_output(timer, home, *args):
    done = subprocess.run([timer, *args], capture_output=True, text=True, env={**os.environ, "HOME": home})
    if done.returncode != 0:
        sys.exit(f"{timer} {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def run_timer(timer, home, *args):
    """Seconds of the work, peak MiB above idle, count, wall seconds of the whole process."""
    started = time.perf_counter()
    output = timer_output(timer, home, *args)
    wall = time.perf_counter() - started
    match = LINE.search(output)
    return float(match.group(2)), (int(match.group(4)) - int(match.group(3))) / 1024, int(match.group(5)), wall


def run_peer(argv, stdin=None):
    """Wall seconds of one child process, its output thrown away."""
    started = time.perf_counter()
    done = subprocess.run(argv, input=stdin, capture_output=True, text=True)
    seconds = time.perf_counter() - started
    if done.returncode not in (0, 1):  # grep -c answers 1 when no line matches
        sys.exit(f"{argv[0]} failed: {done.stderr.strip()}")
    return seconds


def make_rows(count, songs, rng):
    """(filename, path, extension, size, media_type, artist, title, brand, corrupt) of `count` files."""
    brand_codes = [code for code, weight in BRANDS for _ in range(weight)]
    disc = 1000
    made = 0
    while made < count:
        roll = rng.random()
        famous = rng.random() < 0.01
        who, what = rng.choice(songs) if famous else (artist(rng), title(rng))
        issue = rng.random() < 0.01
        if roll < 0.30:
            brand = rng.choice(brand_codes) if rng.random() < 0.9 else None
            disc += 1
            code = brand or "KAR"
            stem = f"{code}{disc:05d}-{rng.randint(1, 20):02d} - {who} - {what}"
            extension = rng.choice(["cdg", "zip", "mp3"])
            folder = f"/media/{DRIVE}/Karaoke/{code} Karaoke{' ' if issue else ''}/{code}{disc:05d}"
            media, brand_value = "karaoke", brand
        elif roll < 0.80:
            stem = f"{rng.randint(1, 16):02d} {who} - {what}{rng.choice(EDITS)}"
            extension = "mp3"
            folder = f"/media/{DRIVE}/Music/{rng.choice(GENRES)}/{who}{'  Live' if issue else ''}"
            media, brand_value = "audio", None
        else:
            stem = f"{who} - {what}{rng.choice(['', ' (Official Video)', ' (Karaoke Version)'])}"
            extension = rng.choice(["mp4", "mkv"])
            folder = f"/media/{DRIVE}/Videos/{rng.randint(2005, 2024)}"
            media, brand_value = "music_video", None
        name = f"{stem}.{extension}"
        corrupt = rng.random() < 0.01
        size = 0 if corrupt else rng.randint(200_000, 60_000_000)
        yield name, f"{folder}/{name}", extension, size, media, who, what, brand_value, int(corrupt)
        made += 1


def write_database(path, files, songs, seed):
    rng = random.Random(seed)
    db = sqlite3.connect(path)
    db.execute("PRAGMA cache_size = -262144")
    counts = {"karaoke": 0, "music_video": 0, "audio": 0}
    totals = {"size": 0, "corrupt": 0, "name_bytes": 0}

    def rows():
        for n, row in enumerate(make_rows(files, songs, rng)):
            counts[row[4]] += 1
            totals["size"] += row[3]
            totals["corrupt"] += row[8]
            totals["name_bytes"] += len(row[0].encode("utf-8"))
            yield (f"{n:08x}-0000-4000-8000-000000000000", SCAN) + row

    with db:
        db.execute(
            "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
            "music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms) "
            "VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0)", (SCAN, DRIVE, f"/media/{DRIVE}"))
        db.executemany(
            "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, artist, "
            "title, brand, is_corrupt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows())
        db.execute(
            "UPDATE scans SET total_files = ?, total_size_bytes = ?, karaoke_count = ?, music_video_count = ?, "
            "audio_count = ?, corrupt_count = ? WHERE id = ?",
            (files, totals["size"], counts["karaoke"], counts["music_video"], counts["audio"], totals["corrupt"],
             SCAN))
    db.close()
    return totals["name_bytes"]


def median(runs, at=0):
    return statistics.median(run[at] for run in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--dir", default=None)
    parser.add_argument("--seed", type=int, default=22)
    parser.add_argument("--timer", default=os.path.join(HERE, "..", "build", "bench", "gig_timer"))
    options = parser.parse_args()
    timer = options.timer

    root = tempfile.mkdtemp(prefix="velmaris-bench-gigs-", dir=options.dir)
    try:
        home = os.path.join(root, "home")
        os.makedirs(home)
        timer_output(timer, home, "create", DRIVE)
        database = os.path.join(home, ".velmaris", "profiles", f"{DRIVE}.db")
        songs = [tuple(line.split("\t")) for line in timer_output(timer, home, "songs").splitlines()]
        started = time.perf_counter()
        owned = random.Random(options.seed).sample(sorted(set(songs)), len(set(songs)) // 2)
        name_bytes = write_database(database, options.files, [(a, t) for t, a in owned], options.seed)
        print(f"wrote {options.files} files ({name_bytes / 2**20:.1f} MiB of names) in "
              f"{time.perf_counter() - started:.0f} s; database {os.path.getsize(database) / 2**20:.0f} MiB")

        names = os.path.join(root, "names.txt")
        with open(names, "w") as out:
            subprocess.run(["sqlite3", database, f"SELECT LOWER(filename) FROM media_files WHERE scan_id = '{SCAN}'"],
                           stdout=out, check=True)
        titles = {}
        for keyword in LISTS:
            titles[keyword] = os.path.join(root, f"titles-{keyword}.txt")
            with open(titles[keyword], "w") as out:
                out.write(timer_output(timer, home, "titles", keyword))

        # Warm the page cache once for both sides.
        run_timer(timer, home, "coverage", DRIVE, SCAN, "karaoke")
        run_peer(["grep", "-c", "-F", "-f", titles["karaoke"], names])

        results = {}
        for _ in range(options.runs):
            for keyword in LISTS:
                results.setdefault(f"match {keyword}", []).append(run_timer(timer, home, "match", DRIVE, SCAN, keyword))
                results.setdefault(f"grep {keyword}", []).append(
                    (run_peer(["grep", "-c", "-F", "-f", titles[keyword], names]),))
                results.setdefault(f"coverage {keyword}", []).append(
                    run_timer(timer, home, "coverage", DRIVE, SCAN, keyword))
            results.setdefault("shopping", []).append(run_timer(timer, home, "shopping", DRIVE, SCAN))
            results.setdefault("ready", []).append(run_timer(timer, home, "ready", DRIVE, SCAN))
            results.setdefault("ready sqlite3", []).append((run_peer(["sqlite3", database], READY_SQL),))
            results.setdefault("brands", []).append(run_timer(timer, home, "brands", DRIVE, SCAN))
            results.setdefault("brands sqlite3", []).append((run_peer(["sqlite3", database], BRANDS_SQL),))

        names_mib = name_bytes / 2**20
        print(f"\n{'list':>10} {'match s':>8} {'grep s':>8} {'× grep':>7} {'coverage s':>11} {'found':>6} "
              f"{'peak MiB':>9} {'× names':>8}")
        for keyword in LISTS:
            match, grep = results[f"match {keyword}"], results[f"grep {keyword}"]
            coverage = results[f"coverage {keyword}"]
            peak = median(coverage, 1)
            print(f"{keyword:>10} {median(match):>8.3f} {median(grep):>8.3f} {median(match) / median(grep):>7.2f} "
                  f"{median(coverage):>11.3f} {coverage[-1][2]:>6} {peak:>9.1f} {peak / names_mib:>8.2f}")
        one = median(results["coverage karaoke"])
        shopping = results["shopping"]
        print(f"\nshopping (nine types) {median(shopping):.3f} s = {median(shopping) / one:.2f} × one coverage "
              f"({one:.3f} s); {shopping[-1][2]} items; peak {median(shopping, 1):.1f} MiB "
              f"= {median(shopping, 1) / names_mib:.2f} × names")
        # Both sides as whole processes (start, open, statements, exit), and
        # our work alone.
        for step in ("ready", "brands"):
            ours, wall, peer = median(results[step]), median(results[step], 3), median(results[f"{step} sqlite3"])
            print(f"{step:>6} process {wall:.3f} s, sqlite3 shell {peer:.3f} s: {wall / peer:.2f} × "
                  f"(the work alone {ours:.3f} s: {ours / peer:.2f} ×; count {results[step][-1][2]})")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
