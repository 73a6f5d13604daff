#!/usr/bin/env python3
"""Generates a synthetic DJ/karaoke library for the scan benchmark.

    bench/make_library.py TREE [--files N] [--seed S]

N files (default 200,000) over a few thousand folders: karaoke discs of
zip/cdg pairs and mp3+g tracks under brand folders, music by genre, artist and
album with DJ-pool edits, music videos with promo-pool folders, cover art,
playlists and text files; a share of empty or tiny (corrupt) files, hidden and
"._" files, names with accents (some decomposed), shell characters and long
titles. File contents are sparse: only sizes matter to a scan. The tree is
deterministic for a given seed; an existing TREE is left as it is.
"""

import argparse
import os
import random
import sys

BRANDS = ["SC", "SF", "PHM", "CB", "DK", "ZOOM", "SGB", "MRH", "ZZK", "KV"]
ARTIST_WORDS = ["The", "Midnight", "Rivals", "Scarlet", "Sky", "Electric", "Velvet", "Stone", "River", "Neon",
                "Kings", "Queen", "Lady", "Young", "Brothers", "Sisters", "Band", "Crew", "Orchestra", "DJ",
                "Caf\u00e9", "Beyonc\u00e9", "Mot\u00f6rhead", "Sigur", "R\u00f3s", "Bj\u00f6rk", "Ros\u00e9"]
TITLE_WORDS = ["Open", "Road", "Night", "Drive", "Love", "Heart", "Fire", "Rain", "Dance", "Tonight", "Forever",
               "Summer", "Dreams", "Gold", "Light", "Home", "Wild", "Run", "Stay", "Lost", "Found", "Again",
               "Rock", "Roll", "Blue", "Moon", "Sun", "Star", "Hold", "On", "Never", "Let", "Go"]
GENRES = ["Pop", "Rock", "Hip-Hop", "Country", "Latin", "Dance", "R&B", "Oldies", "Reggaeton", "House"]
EDITS = ["", "", "", " (Clean)", " (Dirty)", " (Extended)", " (Intro Edit)", " (Quick Edit)",
         " (BPM Supreme Edit)", " (Club Killers Remix)", " (Radio Edit)"]
VIDEO_POOLS = ["Promo Only Express Video", "Hits HD", "MV1023-Hits", "Video Top 20", "Plain Videos"]


def words(rng, table, low, high):
    return " ".join(rng.choice(table) for _ in range(rng.randint(low, high)))


def artist(rng):
    return words(rng, ARTIST_WORDS, 1, 3)


def title(rng):
    name = words(rng, TITLE_WORDS, 1, 5)
    if rng.random() < 0.01:
        name += " & Friends {Live}!"
    if rng.random() < 0.002:
        name = name + " " + words(rng, TITLE_WORDS, 12, 16)
    return name


def size_for(rng, kind):
    roll = rng.random()
    if roll < 0.01:
        return 0
    if roll < 0.03:
        return rng.randint(1, 900)
    return {"zip": rng.randint(20_000, 4_000_000), "cdg": rng.randint(2_000, 900_000),
            "mp3": rng.randint(60_000, 12_000_000), "mp4": rng.randint(600_000, 300_000_000),
            "jpg": rng.randint(5_000, 400_000), "txt": rng.randint(10, 5_000)}.get(kind, 1000)


class Library:
    def __init__(self, root, target, rng):
        self.root, self.target, self.rng, self.count, self.folders = root, target, rng, 0, 0

    def folder(self, *parts):
        path = os.path.join(self.root, *parts)
        os.makedirs(path, exist_ok=True)
        self.folders += 1
        return path

    def file(self, folder, name, kind):
        if self.count >= self.target:
            return
        path = os.path.join(folder, name.replace("/", "-"))
        with open(path, "wb") as out:
            out.truncate(size_for(self.rng, kind))
        self.count += 1

    def full(self):
        return self.count >= self.target


def build(root, target, seed):
    rng = random.Random(seed)
    lib = Library(root, target, rng)
    disc = 1000
    while not lib.full():
        section = rng.random()
        if section < 0.40:  # karaoke discs: zip/cdg pairs and mp3+g
            brand = rng.choice(BRANDS)
            disc += 1
            folder = lib.folder("Karaoke", f"{brand} Karaoke", f"{brand}{disc:04d}")
            for track in range(1, rng.randint(8, 20)):
                stem = f"{brand}{disc:04d}-{track:02d} {artist(rng)} - {title(rng)}"
                if rng.random() < 0.5:
                    lib.file(folder, stem + ".zip", "zip")
                lib.file(folder, stem + ".cdg", "cdg")
                lib.file(folder, stem + ".mp3", "mp3")
        elif section < 0.75:  # music by genre / artist / album
            who = artist(rng)
            folder = lib.folder("Music", rng.choice(GENRES), who, words(rng, TITLE_WORDS, 1, 3))
            for track in range(1, rng.randint(6, 16)):
                lib.file(folder, f"{track:02d} {who} - {title(rng)}{rng.choice(EDITS)}.mp3", "mp3")
            lib.file(folder, "cover.jpg", "jpg")
            if rng.random() < 0.3:
                lib.file(folder, "playlist.m3u", "txt")
            if rng.random() < 0.1:
                lib.file(folder, "._cover.jpg", "jpg")
                lib.file(folder, ".DS_Store", "txt")
        else:  # music videos
            pool = rng.choice(VIDEO_POOLS)
            folder = lib.folder("Videos", pool, f"{rng.randint(2005, 2024)}-{rng.randint(1, 12):02d}")
            for _ in range(rng.randint(5, 15)):
                name = f"{artist(rng)} - {title(rng)}{rng.choice(['', ' (Official Video)', ' (Karaoke Version)'])}"
                if rng.random() < 0.02:
                    name = name.replace("\u00e9", "e\u0301")  # decomposed accents
                lib.file(folder, name + rng.choice([".mp4", ".mp4", ".mkv", ".avi", ".mov"]), "mp4")
            if rng.random() < 0.2:
                lib.file(folder, "readme.txt", "txt")
    return lib


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tree")
    parser.add_argument("--files", type=int, default=200_000)
    parser.add_argument("--seed", type=int, default=4)
    args = parser.parse_args()
    if os.path.exists(args.tree):
        print(f"{args.tree} exists; left as it is", file=sys.stderr)
        return
    lib = build(args.tree, args.files, args.seed)
    print(f"{lib.count} files in {lib.folders} folders under {args.tree}", file=sys.stderr)


if __name__ == "__main__":
    main()
