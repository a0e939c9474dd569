#!/usr/bin/python3
"""Where the space went, as a user meets it: the low-space notification and the Growth tab's
sentence on the drop in free space, in the real program on a real desktop stack.

    where_space_went_e2e.py --host sni --program build/src/quillmere --artifacts DIR

The home holds 30 days of records up to today: free space fell 12 GB since yesterday while the
watched folders grew 2.5 GB, most of it a folder whose name is markup with a line break and a
right-to-left override, 255 bytes long. The warning line is above the free space. Then:
- exactly one low-space notification reaches dunst, on one line, naming that folder visibly
  (escaped for the server's markup, cut in its middle) with its growth since yesterday;
- its default action opens the main window, whose Growth tab says "Free space fell 12 GB since
  <yesterday>: watched folders explain 2.5 GB, 9.5 GB is elsewhere (...)" and offers "Examine";
- "Examine" asks the file manager for the home folder (no disk explorer is installed here).
Screenshots of the notification and the main window go to DIR. Exits 0 when every step
passed, 1 naming the failed step, 77 when the display stack cannot start here.
"""

import datetime
import json
import os
import sys
import urllib.parse

SKIPPED = 77
try:
    from desktopstack import e2e_main, StepFailed
except ImportError as missing:  # python3-dbus, which `make deps` installs
    print("SKIPPED: the display stack cannot start here: %s" % missing, flush=True)
    sys.exit(SKIPPED)
from screens_attack_e2e import visible
from tray_e2e import program_window, today, wait_for_tray_item, free_bytes

GB = 10**9
PREFIX = "<b>R&D<br>\n\u202eabc "
# Padded to 255 bytes in UTF-8, the longest name a Linux file system takes.
HOSTILE = PREFIX + "ü" * ((255 - len(PREFIX.encode())) // 2)
HOSTILE += "x" * (255 - len(HOSTILE.encode()))
WATCHED = {"~/Downloads": 1 * GB, "~/" + HOSTILE: 1500 * 10**6}


def write_home(stack):
    """Records up to today (so the program measures nothing at startup) and settings with the
    warning line above the free space."""
    free = free_bytes(stack.home)
    os.makedirs(os.path.join(stack.home, "Downloads"))
    os.makedirs(stack.data_dir, exist_ok=True)
    day0 = today()
    snapshots = []
    for back in range(29, -1, -1):
        day = day0 - datetime.timedelta(days=back)
        snapshots.append({
            "date": day.isoformat(),
            # Down 100 MB a day, then 12 GB since yesterday.
            "free": 100 * GB + max(back, 1) * 100 * 10**6 - (12 * GB if back == 0 else 0),
            "entries": {path: 5 * GB + (grown if back == 0 else 0)
                        for path, grown in WATCHED.items()},
            "scannedAt": day.isoformat() + "T00:42:05Z",
        })
    with open(os.path.join(stack.data_dir, "snapshots.json"), "w") as f:
        json.dump(snapshots, f)
    settings = {"watchEntries": [{"path": path, "enabled": True} for path in WATCHED],
                "thresholdGB": free // GB + 10, "criticalGB": 1, "notifyEnabled": True}
    with open(os.path.join(stack.data_dir, "settings.json"), "w") as f:
        json.dump(settings, f)


def escaped(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def run(stack, program, arguments):
    with stack.step("start the desktop"):
        stack.start_desktop()
        write_home(stack)
    with stack.step("the notification names the folder that grew most, on one line"):
        stack.start_program(program)
        wait_for_tray_item(stack, stack.program.pid)
        shown = stack.wait_until("the low-space notification", stack.notifications)
        stack.screenshot("notification")
        body = shown[0]["body"]
        # The name is cut in its middle to 40 characters and isolated, so that a right-to-left
        # name keeps the sentence in order.
        name = visible(HOSTILE[:20] + "\u2026" + HOSTILE[-19:])
        expected = "\u2068%s\u2069 grew 1.5 GB since yesterday." % escaped(name)
        if "\n" in body or expected not in body:
            raise StepFailed("the body is not one line ending in %r: %r" % (expected, body))
        if len(shown) != 1 or today().isoformat() not in stack.snapshot_dates():
            raise StepFailed("expected one notification over today's record: %r" % shown)
    with stack.step("the Growth tab says where the drop went and offers Examine"):
        stack.invoke_notification_default_action()
        window = stack.wait_until("the main window on screen",
                                  lambda: program_window(stack, popup=False, name="Quillmere"))
        yesterday = today() - datetime.timedelta(days=1)
        sentence = ("Free space fell 12 GB since %s %d: watched folders explain 2.5 GB, 9.5 GB is "
                    "elsewhere (the system, other folders, other users)."
                    % (yesterday.strftime("%b"), yesterday.day))

        def widgets():
            names = {w["name"].replace("\u00a0", " "): w for w in stack.widgets(stack.program.pid)
                     if window["x"] <= w["x"] < window["x"] + window["width"]}
            return names if sentence in names and "Examine" in names else None

        found = stack.wait_until("the sentence and Examine", widgets)
        stack.screenshot("main-window-growth")
        stack.click_widget(found["Examine"])
        home = urllib.parse.quote(stack.home)
        calls = stack.wait_until(
            "the file manager asked for the home folder",
            lambda: [c for c in stack.file_manager_calls()
                     if [urllib.parse.urlparse(u).path for u in c["uris"]] == [home]])
        if len(calls) != 1:
            raise StepFailed("the home folder was asked for %d times" % len(calls))


if __name__ == "__main__":
    sys.exit(e2e_main(__doc__, "where the space went", run))
