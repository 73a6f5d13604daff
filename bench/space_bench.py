#!/usr/bin/env python3
"""Times analyze_drive_space and detect_format_upgrades on one stored scan,
with their peak memory, against the sqlite3 shell on the same database.

    bench/space_bench.py [--files 1000000] [--runs R]
                         [--timer build/bench/space_timer]

A fresh HOME with a stored scan of that many files like a DJ library (one
song in three formats every 300 files; space_timer prepare), then R rounds,
each step in a fresh process:
  space            analyze_drive_space of the scan
  sqlite3 space    the sqlite3 shell running the analysis's six statements
                   (its output thrown away): the peer of `space`
  upgrades         detect_format_upgrades of the scan
  sqlite3 upgrades the sqlite3 shell reading the scan's non-corrupt files in
                   file-name order, for reference
Reports the medians: seconds, peak resident memory above the idle process
(for sqlite3: its whole peak), and the ratio to the sqlite3 step.
"""

# The runs and the comparison are the corrupt-file benchmark's.
from corrupt_bench import compare_with_sqlite

SPACE_SQL = ";".join(
    [
        "SELECT COALESCE(SUM(size_bytes), 0) FROM media_files WHERE scan_id = 'bench'",
        "SELECT media_type, SUM(size_bytes), COUNT(*) FROM media_files WHERE scan_id = 'bench' "
        "GROUP BY media_type ORDER BY SUM(size_bytes) DESC",
        "SELECT extension, SUM(size_bytes), COUNT(*) FROM media_files WHERE scan_id = 'bench' "
        "GROUP BY extension ORDER BY SUM(size_bytes) DESC LIMIT 20",
        "SELECT filename, path, size_bytes, media_type FROM media_files WHERE scan_id = 'bench' "
        "ORDER BY size_bytes DESC LIMIT 25",
        "SELECT drive_path FROM scans WHERE id = 'bench'",
        "SELECT path, size_bytes FROM media_files WHERE scan_id = 'bench'",
    ]
)
UPGRADES_SQL = (
    "SELECT filename, extension, size_bytes, path, artist, title "
    "FROM media_files WHERE scan_id = 'bench' AND is_corrupt = 0 ORDER BY filename"
)


if __name__ == "__main__":
    # The sqlite3 shell's plain list output is the cheapest for it to write.
    compare_with_sqlite(__doc__, "space", [("space", SPACE_SQL), ("upgrades", UPGRADES_SQL)], sqlite_mode=())
