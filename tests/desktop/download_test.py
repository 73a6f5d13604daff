#!/usr/bin/python3
"""Desktop download test, run by ctest under dbus-run-session and xvfb-run:
scans a small folder through `velmaris-web` into a temporary HOME (so the
dashboard has a drive), whose Downloads folder already holds a fleet report
of today; then starts `velmaris` with that HOME, clicks through the first-run
guide and the dashboard's "Export All" with real pointer clicks (each button
found by its accessible name through AT-SPI), and expects the page's download
to land in Downloads as "<name> (1).txt", the older file untouched and no
temporary file left.

Usage: download_test.py PATH_TO_VELMARIS PATH_TO_VELMARIS_WEB
"""

import datetime
import os
import sys
import tempfile

from desktop_support import FolderWatch, click, scan_gig_drive, start_velmaris


def main():
    velmaris, velmaris_web = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        scan_gig_drive(velmaris_web, home)
        downloads = os.path.join(home, "Downloads")
        os.mkdir(downloads)
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        older = os.path.join(downloads, f"velmaris-fleet-report-{today}.txt")
        with open(older, "w") as file:
            file.write("older report")
        watch = FolderWatch(downloads)

        process = start_velmaris(velmaris, home)
        try:
            click("Export All")
            saved = watch.next_name()
        finally:
            process.kill()
            process.wait()

        print(f"saved {saved!r}")
        names = sorted(os.listdir(downloads))
        print(f"Downloads holds {names}")
        with open(older) as file:
            assert file.read() == "older report", "the older file was changed"
        assert saved == f"velmaris-fleet-report-{today} (1).txt", saved
        with open(os.path.join(downloads, saved)) as file:
            text = file.read()
        assert "FLEET" in text.upper(), text[:200]
        assert names == sorted([os.path.basename(older), saved]), names
    return 0


if __name__ == "__main__":
    sys.exit(main())
