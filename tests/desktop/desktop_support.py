"""What the desktop tests share: a scan made through `velmaris-web` into a
temporary HOME, the accessibility tree of the running program (AT-SPI on the
test's own D-Bus session), real pointer clicks on what it names, and the
files that land in a folder (inotify).

Nothing here waits on time: a look into the accessibility tree is repeated
when the tree reports a change, and a file's arrival is read from inotify.
ctest's time-out bounds every wait.
"""

import ctypes
import os
import struct
import subprocess
import urllib.parse
import urllib.request

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

IN_MOVED_TO = 0x80
IN_CLOSE_WRITE = 0x08

# The changes after which a look into the tree may find something new.
TREE_EVENTS = (
    "object:children-changed",
    "object:state-changed",
    "object:text-changed",
    "object:property-change",
    "object:bounds-changed",
    "window:",
)


def wait_for(find):
    """The first value of find() that is not None. find() runs now, and again
    after every burst of accessibility events until it finds something."""
    found = find()
    if found is not None:
        return found
    loop = GLib.MainLoop()
    state = {"found": None, "queued": False}

    def look():
        state["queued"] = False
        value = find()
        if value is not None and state["found"] is None:
            state["found"] = value
            loop.quit()
        return False

    def on_event(_event):
        if not state["queued"]:
            state["queued"] = True
            GLib.idle_add(look)

    listener = Atspi.EventListener.new(on_event)
    for kind in TREE_EVENTS:
        listener.register(kind)
    # A change between the first look and the listener has no event of its own.
    state["queued"] = True
    GLib.idle_add(look)
    loop.run()
    for kind in TREE_EVENTS:
        listener.deregister(kind)
    return state["found"]


def facts(node):
    """(role name, name, child count) of a node, or None for one that is gone."""
    try:
        return node.get_role_name(), node.get_name() or "", node.get_child_count()
    except GLib.Error:
        return None


def find_node(node, accept):
    """The first node, depth first from `node`, for which accept(role, name, node)."""
    if node is None:
        return None
    known = facts(node)
    if known is None:
        return None
    role, name, count = known
    if accept(role, name, node):
        return node
    for index in range(count):
        try:
            child = node.get_child_at_index(index)
        except GLib.Error:
            return None
        found = find_node(child, accept)
        if found is not None:
            return found
    return None


def find_anywhere(accept):
    """find_node over every application on the desktop."""
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        found = find_node(desktop.get_child_at_index(index), accept)
        if found is not None:
            return found
    return None


def text_of(node):
    """All the text a node carries itself (its Text interface), or ""."""
    try:
        return Atspi.Text.get_text(node, 0, -1) or ""
    except (GLib.Error, TypeError, AttributeError):
        return ""


def button_named(prefix):
    return lambda role, name, _node: role == "push button" and name.startswith(prefix)


def click(label):
    """A real pointer click in the middle of the first button whose name
    starts with `label`, once it is on screen."""

    def shown():
        found = find_anywhere(button_named(label))
        if found is None:
            return None
        found.scroll_to(Atspi.ScrollType.ANYWHERE)
        extents = found.get_extents(Atspi.CoordType.SCREEN)
        return extents if extents.width > 0 and extents.height > 0 else None

    extents = wait_for(shown)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
    print(f"clicked {label!r} at {x},{y}")


def press(node):
    """The first action of a GTK widget (a button's "click")."""
    Atspi.Action.do_action(node, 0)


class FolderWatch:
    """Names of files completed in a folder, read from inotify (blocking)."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, folder.encode(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def next_name(self):
        """The next file moved into the folder under its final name."""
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
    """Scans `folder` into the profiles of `home`, as the page would."""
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


def scan_gig_drive(velmaris_web, home):
    """A drive "GIG DRIVE" of one song in `home`, scanned into its profiles."""
    drive = os.path.join(home, "GIG DRIVE")
    os.mkdir(drive)
    open(os.path.join(drive, "SC1001-01 Artist - Song.mp3"), "w").close()
    scan_through_web(velmaris_web, home, drive)


def start_velmaris(velmaris, home):
    """`velmaris` with `home` as HOME and no other XDG folders, past the
    first-run guide (its three buttons clicked)."""
    env = dict(os.environ, HOME=home)
    for name in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
        env.pop(name, None)
    process = subprocess.Popen([velmaris], env=env, stdin=subprocess.DEVNULL)
    try:
        for label in ("Let's Get Started", "Skip for now", "Get Started"):
            click(label)
    except BaseException:
        process.kill()
        process.wait()
        raise
    return process
