#!/usr/bin/python3
"""Desktop smoke test, run by ctest under xvfb-run: starts `velmaris` with a
temporary HOME, waits until its window is titled "Velmaris — Dashboard",
sends the window a close request (WM_DELETE_WINDOW) and expects the process
to end with status 0.

Usage: smoke_test.py PATH_TO_VELMARIS
"""

import os
import subprocess
import sys
import tempfile

from Xlib import X, display, protocol

TITLE = "Velmaris — Dashboard"


def find_window(process):
    # xdotool's --sync waits until a window with the title exists; ctest's
    # time-out bounds the wait.
    found = subprocess.run(
        ["xdotool", "search", "--sync", "--name", f"^{TITLE}$"],
        check=True, capture_output=True, text=True)
    if process.poll() is not None:
        raise SystemExit(f"velmaris ended early with status {process.returncode}")
    return int(found.stdout.split()[0])


def request_close(window_id):
    connection = display.Display()
    window = connection.create_resource_object("window", window_id)
    protocols = connection.intern_atom("WM_PROTOCOLS")
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    # Without a round trip the request may be lost when the connection closes.
    connection.sync()
    connection.close()


def main():
    velmaris = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        env.pop("XDG_CACHE_HOME", None)
        process = subprocess.Popen([velmaris], env=env, stdin=subprocess.DEVNULL)
        try:
            window_id = find_window(process)
            print(f"window {window_id:#x} titled {TITLE!r}")
            request_close(window_id)
            status = process.wait(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        print(f"velmaris ended with status {status}")
        return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
