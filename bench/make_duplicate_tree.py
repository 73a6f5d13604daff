#!/usr/bin/env python3
"""Generates a tree of files with real random contents for the content-duplicate benchmark.

    bench/make_duplicate_tree.py TREE [--files N] [--seed S]

N files (default 200,000) in folders of 200. Most files (85%) share six sizes
(2, 4, 8, 12, 16 and 52 KiB); 14.7% have varied sizes between 12 and 200 KB;
0.3% are larger than 1 MiB (1.1 to 2 MiB). A further 3% of the N are true
copies of earlier files (any kind, big ones too). Every size lies above the
corrupt threshold of its extension (cdg, jpg, zip, mp3, mp4), so the scan
flags none; there are no empty files, hidden files or hard links. Contents
come from os.urandom: sparse or repeated bytes would make every file of a
size equal. About 6.5 GB; an existing TREE is left as it is.
"""

import argparse
import os
import random

COMMON = [(2_048, "cdg"), (4_096, "cdg"), (8_192, "jpg"), (12_288, "zip"), (16_384, "zip"), (53_248, "mp3")]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tree")
    parser.add_argument("--files", type=int, default=200_000)
    parser.add_argument("--seed", type=int, default=12)
    args = parser.parse_args()
    if os.path.exists(args.tree):
        return
    rng = random.Random(args.seed)
    copies = args.files * 3 // 100
    originals = args.files - copies
    made = []  # (path, extension) of the originals, for copies to draw on
    for i in range(args.files):
        folder = os.path.join(args.tree, f"Folder {i // 200:04d}")
        if i % 200 == 0:
            os.makedirs(folder)
        if i < originals:
            roll = rng.random()
            if roll < 0.85:
                size, extension = rng.choice(COMMON)
            elif roll < 0.997:
                size, extension = rng.randint(12_000, 200_000), "jpg"
            else:
                size, extension = rng.randint(1_150_000, 2_097_152), "mp4"
            content = os.urandom(size)
        else:
            source, extension = made[rng.randrange(len(made))]
            with open(source, "rb") as original:
                content = original.read()
        path = os.path.join(folder, f"File {i:06d}.{extension}")
        with open(path, "wb") as out:
            out.write(content)
        if i < originals:
            made.append((path, extension))


if __name__ == "__main__":
    main()
