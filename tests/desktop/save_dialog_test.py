#!/usr/bin/python3
"""Desktop save dialog test, run by ctest under dbus-run-session and
xvfb-run. A drive is scanned through `velmaris-web` into a temporary HOME;
`velmaris` then exports its profile from Drive Profiles through the GTK save
dialog, whose only filter is JSON, with the bare name "gig copy" typed:

1. A file "gig copy" (no extension) is already there: nothing is asked, the
   profile lands as "gig copy.json", "gig copy" is untouched, and the success
   toast's text is in the accessibility tree, where a screen reader reads it.
2. The same name again: now "gig copy.json" exists, so the completed name is
   asked about; Yes replaces it.

Usage: save_dialog_test.py PATH_TO_VELMARIS PATH_TO_VELMARIS_WEB
"""

import json
import os
import subprocess
import sys
import tempfile

from desktop_support import (Atspi, FolderWatch, button_named, click, find_anywhere, find_node, press,
                             scan_gig_drive, start_velmaris, text_of, wait_for)


def save_dialog():
    """The GTK save dialog's name entry and Save button, once it shows."""

    def find():
        widget = find_anywhere(lambda role, name, _node: role == "file chooser" and name == "File Chooser Widget")
        if widget is None:
            return None
        entry = find_node(widget, lambda role, _name, _node: role == "text")
        dialog = widget.get_parent()
        while dialog is not None and dialog.get_role_name() != "file chooser":
            dialog = dialog.get_parent()
        save = None if dialog is None else find_node(dialog, button_named("Save"))
        return None if entry is None or save is None else (entry, save)

    return wait_for(find)


def export_as(path):
    """Exports the drive's profile through the save dialog, `path` typed as its name."""
    click("Export")
    entry, save = save_dialog()
    assert Atspi.EditableText.set_text_contents(entry, path), f"could not type {path!r}"
    press(save)


def question(node):
    """True for a question about replacing a file: ours, or GTK's own."""
    return node.get_role_name() == "alert" and find_node(
        node, lambda role, name, _node: role == "label" and "already exists" in name) is not None


def toast(text):
    return lambda role, _name, node: role == "paragraph" and text_of(node) == text


def main():
    velmaris, velmaris_web = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        scan_gig_drive(velmaris_web, home)
        exchange = os.path.join(home, "exchange")
        os.mkdir(exchange)
        bare = os.path.join(exchange, "gig copy")
        with open(bare, "w") as file:
            file.write("not a profile")
        saved = bare + ".json"
        watch = FolderWatch(exchange)

        process = start_velmaris(velmaris, home)
        try:
            subprocess.run(["xdotool", "key", "ctrl+d"], check=True)

            # 1. A bare name is completed before anything is asked.
            export_as(bare)
            exported = toast(f"Exported to {saved}")
            found = wait_for(lambda: find_anywhere(lambda role, name, node: exported(role, name, node) or question(node)))
            assert found.get_role_name() == "paragraph", "asked about replacing a file before completing the name"
            print(f"toast read from the accessibility tree: {text_of(found)!r}")
            assert watch.next_name() == "gig copy.json"
            with open(saved) as file:
                assert json.load(file)["drive_name"] == "GIG DRIVE"
            with open(bare) as file:
                assert file.read() == "not a profile", "the file without the extension was changed"

            # 2. The completed name exists: it is asked about, and Yes replaces it.
            with open(saved, "w") as file:
                file.write("an older export")
            export_as(bare)
            asked = wait_for(lambda: find_anywhere(lambda _role, _name, node: question(node)))
            label = find_node(asked, lambda role, name, _node: role == "label" and "already exists" in name)
            assert label.get_name() == "A file named \u201cgig copy.json\u201d already exists. Do you want to replace it?", \
                label.get_name()
            press(find_node(asked, button_named("Yes")))
            assert watch.next_name() == "gig copy.json"
            with open(saved) as file:
                assert json.load(file)["drive_name"] == "GIG DRIVE"
        finally:
            process.kill()
            process.wait()

        names = sorted(os.listdir(exchange))
        print(f"exchange holds {names}")
        assert names == ["gig copy", "gig copy.json"], names
    return 0


if __name__ == "__main__":
    sys.exit(main())
