#!/usr/bin/env python3
"""Times generate_songbook on a scan of 100,000 karaoke rows, against the
sqlite3 shell reading the same rows to a file, and then one search of the
written page in Chromium.

    bench/songbook_bench.py [--rows 100000] [--runs 3] [--dir /tmp]
                            [--timer build/bench/songbook_timer]
                            [--no-browser]

Writes a data folder whose profile database (made by the timer's "init",
so the schema is the product's) holds one scan with ROWS karaoke rows
written directly: a brand code with disc and track, artist and title in the
file name; about a third without stored artist and title (so the name is
parsed), a tenth repeats of an earlier song under another brand, and names
that need cleaning (underscores, genre tags, "Surname, Name" artists, a
trailing brand code, a leading track number). Then R rounds, each in a fresh
process:
  songbook  write_songbook_html: query, entries, page, atomic write
  sqlite3   the sqlite3 shell running the same query into a file
Reports the medians: seconds (and the songbook's CPU seconds), the ratio to sqlite3's, and the peak resident
memory above the idle process, with the load average (1 min) before each
round. The issue's size, pinned to a set of cores:
    taskset -c 0-5 bench/songbook_bench.py --rows 500000 --runs 5 --no-browser Last, unless --no-browser, opens the written
page from file:// in Chromium (bench/songbook_search_bench.mjs) and reports
the time of one search without its 150 ms typing pause.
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
ROOT = os.path.dirname(HERE)
DRIVE = "BENCH KJ"
SCAN = "bench-scan"

BRANDS = ["SC", "SF", "PHM", "CB", "ZOO", "DK", "SGB", "MM", "KAR", "POW", "CAVE", "SUN", "AH", "THM"]
FIRST = ["john", "mary", "kelly", "james", "ana", "luis", "zoë", "björn", "chloé", "mike", "nina", "omar",
         "sam", "tina", "victor", "wendy", "xavier", "yara", "ed", "lou", "ray", "dolly", "elton", "cher"]
LAST = ["smith", "jones", "brown", "garcía", "müller", "o'brien", "mcdonald", "lee", "nguyen", "patel",
        "rossi", "dubois", "kowalski", "andersson", "novak", "silva", "wright", "king", "hill", "stone"]
BAND = ["the", "dj", "mc", "lil'", "big", "electric", "velvet", "midnight", "golden", "silver", "crazy",
        "neon", "wild", "rolling", "blue", "red", "iron", "paper", "glass", "stone", "river", "city"]
WORDS = ["love", "heart", "night", "dance", "fire", "rain", "dream", "road", "home", "baby", "girl", "boy",
         "time", "light", "sky", "world", "summer", "blue", "wild", "free", "stay", "away", "forever", "of",
         "the", "in", "my", "your", "don't", "stop", "believin'", "rock", "party", "country", "hip", "hop"]
TAGS = ["(Duet)", "(Party)", "(Country)", "(Rock)", "(Hip Hop)", "(Kids)", "(Christmas)"]


def make_artists(rng, count):
    names = set()
    while len(names) < count:
        kind = rng.random()
        if kind < 0.5:
            names.add(f"{rng.choice(FIRST)} {rng.choice(LAST)}")
        elif kind < 0.6:
            names.add(f"{rng.choice(LAST)}, {rng.choice(FIRST)}")
        elif kind < 0.7:
            names.add(f"{rng.choice(FIRST)} {rng.choice(LAST)} feat. {rng.choice(FIRST)} {rng.choice(LAST)}")
        else:
            names.add(" ".join(rng.choice(BAND) for _ in range(rng.randint(2, 3))) + f" {rng.randint(1, 99)}x")
    return sorted(names)


def make_rows(rng, count):
    artists = make_artists(rng, max(10, count // 8))
    songs = []
    rows = []
    for index in range(count):
        if songs and rng.random() < 0.1:
            artist, title = rng.choice(songs)  # a repeat under another brand
        else:
            artist = rng.choice(artists)
            title = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 5)))
            if rng.random() < 0.08:
                title += " " + rng.choice(TAGS)
            songs.append((artist, title))
        brand = rng.choice(BRANDS)
        stem = f"{brand}{rng.randint(1, 9999):04d}-{rng.randint(1, 20):02d} - {artist} - {title}"
        shape = rng.random()
        if shape < 0.1:
            stem = stem.replace(" ", "_").replace("_-_", " - ")
        elif shape < 0.15:
            stem = f"{artist} - {title} - {brand}"
        elif shape < 0.2:
            stem = f"{rng.randint(1, 20):02d} {artist} - {title}"
        filename = f"{stem}.{rng.choice(['cdg', 'zip', 'mp4'])}"
        stored = rng.random() >= 0.35
        rows.append((f"row-{index}", SCAN, filename, f"/media/{DRIVE}/{filename}", filename.rsplit(".", 1)[1],
                     1000 + index, "karaoke", artist if stored else None, title if stored else None, brand))
    return rows


def write_database(timer, home, count):
    env = dict(os.environ, HOME=home)
    subprocess.run([timer, "init", DRIVE], env=env, check=True)
    database = os.path.join(home, ".velmaris", "profiles", "BENCH_KJ.db")
    rows = make_rows(random.Random(23), count)
    with sqlite3.connect(database) as db:
        db.execute(
            "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
            "music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms) "
            "VALUES (?, ?, ?, ?, 0, ?, 0, 0, 0, 0, 0, 0)", (SCAN, DRIVE, f"/media/{DRIVE}", count, count))
        db.executemany(
            "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, artist, "
            "title, brand) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
    return database


def run_songbook(timer, home, output):
    env = dict(os.environ, HOME=home)
    line = subprocess.run([timer, "write", DRIVE, SCAN, output], env=env, check=True, capture_output=True,
                          text=True).stdout.strip()
    fields = dict(part.split("=", 1) for part in line.split()[1:])
    return (float(fields["seconds"]), float(fields["cpu_seconds"]),
            int(fields["peak_rss_kb"]) - int(fields["idle_rss_kb"]), int(fields["songs"]), int(fields["duplicates"]))


def run_sqlite(database, output):
    query = (f"SELECT filename, artist, title FROM media_files WHERE scan_id = '{SCAN}' "
             "AND media_type = 'karaoke' ORDER BY filename")
    started = time.perf_counter()
    with open(output, "w") as out:
        subprocess.run(["sqlite3", database, query], stdout=out, check=True)
    return time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--dir", default=tempfile.gettempdir())
    parser.add_argument("--timer", default=os.path.join(ROOT, "build", "bench", "songbook_timer"))
    parser.add_argument("--no-browser", action="store_true")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="songbook-bench-", dir=args.dir)
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        database = write_database(args.timer, home, args.rows)
        output = os.path.join(work, "songbook.html")
        songbook, cpu, memory, sqlite, loads = [], [], [], [], []
        for _ in range(args.runs):
            loads.append(os.getloadavg()[0])
            seconds, cpu_seconds, peak_kb, songs, duplicates = run_songbook(args.timer, home, output)
            songbook.append(seconds)
            cpu.append(cpu_seconds)
            memory.append(peak_kb)
            sqlite.append(run_sqlite(database, os.path.join(work, "rows.txt")))
        page_mb = os.path.getsize(output) / 1e6
        print(f"rows {args.rows}: {songs} songs on the page, {duplicates} duplicates removed, page {page_mb:.1f} MB")
        print("load average (1 min) before each round: " + ", ".join(f"{load:.1f}" for load in loads))
        print(f"songbook  median {statistics.median(songbook):.3f} s (CPU {statistics.median(cpu):.3f} s)  "
              f"peak memory above idle {statistics.median(memory) / 1024:.1f} MiB")
        print(f"sqlite3   median {statistics.median(sqlite):.3f} s  "
              f"(songbook / sqlite3 = {statistics.median(songbook) / statistics.median(sqlite):.1f})")
        if not args.no_browser:
            subprocess.run(["node", os.path.join(HERE, "songbook_search_bench.mjs"), output], check=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
