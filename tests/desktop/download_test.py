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

import ctypes
import datetime
import os
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

IN_MOVED_TO = 0x80
IN_CLOSE_WRITE = 0x08


def wait_for(find, what):
    # The accessible tree fills in as the page renders; ctest's time-out
    # bounds the wait.
    while True:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)


def find_named(node, prefix):
    try:
        name = node.get_name() or ""
        role = node.get_role_name()
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return None
    if role == "push button" and name.startswith(prefix):
        return node
    for index in range(count):
        found = find_named(node.get_child_at_index(index), prefix)
        if found is not None:
            return found
    return None


def click(label):
    def find():
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            found = find_named(desktop.get_child_at_index(index), label)
            if found is not None:
                found.scroll_to(Atspi.ScrollType.ANYWHERE)
                extents = found.get_extents(Atspi.CoordType.SCREEN)
                if extents.width > 0 and extents.height > 0:
                    return extents
        return None

    extents = wait_for(find, label)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
    print(f"clicked {label!r} at {x},{y}")


class FolderWatch:
    """Names of files completed in a folder, read from inotify (blocking)."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, folder.encode(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def next_name(self):
        while True:
            data = os.read(self.fd, 4096)
            offset = 0
            while offset < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode()
                offset += 16 + length
                if mask & IN_MOVED_TO:
                    return name


def scan_through_web(velmaris_web, home, folder):
    server = subprocess.Popen([velmaris_web], env=dict(os.environ, HOME=home), stdout=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, text=True)
    try:
        address = server.stdout.readline().strip()
        origin, _, fragment = address.partition("/#key=")
        request = urllib.request.Request(
            f"{origin}/ipc/scan_drive", data=f'{{"path": "{folder}"}}'.encode(), method="POST",
            headers={"X-Velmaris-Key": urllib.parse.unquote(fragment), "Content-Type": "application/json"})
        with urllib.request.urlopen(request) as answer:
            assert answer.status == 200, answer.status
    finally:
        server.terminate()
        server.wait()


def main():
    velmaris, velmaris_web = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        drive = os.path.join(home, "GIG DRIVE")
        os.mkdir(drive)
        open(os.path.join(drive, "SC1001-01 Artist - Song.mp3"), "w").close()
        scan_through_web(velmaris_web, home, drive)
        downloads = os.path.join(home, "Downloads")
        os.mkdir(downloads)
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        older = os.path.join(downloads, f"velmaris-fleet-report-{today}.txt")
        with open(older, "w") as file:
            file.write("older report")
        watch = FolderWatch(downloads)

        env = dict(os.environ, HOME=home)
        for name in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
            env.pop(name, None)
        process = subprocess.Popen([velmaris], env=env, stdin=subprocess.DEVNULL)
        try:
            for label in ("Let's Get Started", "Skip for now", "Get Started", "Export All"):
                click(label)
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
