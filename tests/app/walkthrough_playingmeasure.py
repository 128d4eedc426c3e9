#!/usr/bin/python3
"""Composition > Measure properties given while the score plays, in the
program's window maximised under a virtual X server with a window manager,
by mouse and keys sent through the X server. The program plays into a
silent sound device of the test's own.

nocturne.sfd: one piece of 32 measures for piano.
  1. Saved as MusicXML as it was opened: the systems its measures begin;
  2. Ctrl+L plays it; a click into the fourth measure (the last of the first system)
     (ahead of the playhead), and once the playhead has moved on (the
     cursor follows it back), Composition > Measure properties: the dialog
     shows the clicked measure, "New system after the measure" is clicked
     and OK;
  3. Ctrl+T stops; saved as MusicXML again: the fifth measure begins a
     new system, and no other measure's system start has changed (the
     measure the playhead stood in keeps its own).

usage: walkthrough_playingmeasure.py PROGRAM SFD OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import sys
import xml.etree.ElementTree as ET

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import check, chapter  # noqa: E402
from walkthrough_desktop import Desktop  # noqa: E402
from walkthrough_playingstructure import playhead  # noqa: E402
from window_edit import Shot, Staff, ink, windows  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import crop, screenshot, wait, window_rect  # noqa: E402

# Where the dialog's "New system after the measure" box stands in its
# client area.
NEW_SYSTEM_BOX = (20, 104)
DIALOG_CLIENT = (360, 356)
# Composition > Measure properties is the fifth entry from the menu's foot
# (Add page, Delete page, Move up and Move down follow it).
FROM_FOOT = 5


def system_starts(root):
    """The numbers of the measures that begin a system or a page of their
    own in a MusicXML file's first part."""
    part = root.find("part")
    return {m.get("number") for m in part.iter("measure")
            if any(p.get("new-system") == "yes" or p.get("new-page") == "yes" for p in m.iter("print"))}


def entries(d, popup, name, drawn=ink):
    """The rows of the menu list's entries (their middles), top to bottom:
    bands of drawn text (by drawn: black, or with greyed entries), separators
    left out by their height."""
    x0, y0, w, h = window_rect(d, popup)
    fw, _, full = screenshot(name)
    shot = Shot(*crop(fw, full, (x0, y0, w, h)))
    rows = [y for y in range(h) if any(drawn(shot.p, shot.at(x, y)) for x in range(24, w - 24))]
    bands = []
    for y in rows:
        if bands and y - bands[-1][-1] <= 2:
            bands[-1].append(y)
        else:
            bands.append([y])
    return [(b[0] + b[-1]) // 2 for b in bands if b[-1] - b[0] >= 4], (x0, y0, w, h)


def new_system_after(d, app, outdir, drawn=ink):
    """Composition > Measure properties (the menu's entries found by drawn),
    "New system after the measure" checked and OK; once the dialog has
    closed."""
    known = {w.id for w in windows(d, "")}
    app.keys.press("o", "Alt_L")
    popup = app.popup(known)
    rows, (px, py, pw, _) = entries(d, popup, os.path.join(outdir, "composition-menu.ppm"), drawn)
    check(len(rows) > FROM_FOOT, "the Composition menu lists its entries (%d rows)" % len(rows))
    app.click_at(px + pw // 3, py + rows[-FROM_FOOT])
    wait("the Measure properties dialog", lambda: windows(d, "Measure properties"), 30)
    dialog = windows(d, "Measure properties")[0]
    app.idle()
    screenshot(os.path.join(outdir, "measure-properties.ppm"))
    dx, dy = client_origin(d, dialog)
    app.click_at(dx + NEW_SYSTEM_BOX[0], dy + NEW_SYSTEM_BOX[1])
    app.idle()
    screenshot(os.path.join(outdir, "new-system-checked.ppm"))
    app.keys.press("Return")
    wait("the dialog to close", lambda: not windows(d, "Measure properties"), 30)


def page_part(shot):
    """The shot cut off where the grey beside the page begins (at the
    window's middle row), which would count as drawn rows."""
    y = shot.h // 2
    for x in range(shot.w // 2, shot.w - 20):
        if all(shot.p[shot.at(x + i, y)] == shot.p[shot.at(x + i, y) + 1] == shot.p[shot.at(x + i, y) + 2] < 200
               for i in range(20)):
            break
    else:
        return shot
    cut = bytearray()
    for row in range(shot.h):
        cut += shot.p[shot.at(0, row):shot.at(x, row)]
    return Shot(x, shot.h, bytes(cut))


def client_origin(d, window):
    """Where the dialog's client area begins on the screen: the program
    draws the dialog's caption and border itself, as wide at the foot and
    the sides."""
    x, y, w, h = window_rect(d, window)
    border = (w - DIALOG_CLIENT[0]) // 2
    return x + border, y + h - DIALOG_CLIENT[1] - border


def run(program, source, outdir):
    d = display.Display()
    wm = window_manager(d)
    app = Desktop(d, program, outdir)
    try:
        with open(os.path.join(os.path.dirname(app.program), "ProgramSetting.ini"), "a", encoding="utf-8") as f:
            f.write("[FProgramModule]\nWindowState=2\n")
        song = os.path.join(outdir, "nocturne.sfd")
        shutil.copyfile(source, song)
        app.start(song)
        app.maximised()

        # 1. As opened.
        before = system_starts(app_saved(app, outdir, "before.xml"))
        print("systems begin at measures", sorted(before, key=int))
        check("5" not in before, "the fifth measure does not begin a system as opened")

        # 2. Playback, a click into the fourth measure, Measure properties.
        staff = Staff(page_part(app.shot("opened")))
        # The last measure of the first system, the fourth.
        x0, x1 = staff.bars[-2][1] + 1, staff.bars[-1][0]
        check(playhead(app.shot("stopped")) is None, "no playhead before playback")
        seen = []
        ox, oy = app.origin()

        def moved(since):
            def test():
                seen[:] = [playhead(app.shot("playing"))]
                return seen[0] is not None and seen[0] != since
            return test
        # The measure must still lie ahead of the playhead when it is
        # clicked. On a busy machine the first look at the playing score may
        # come when the playhead has already reached it: then playback is
        # stopped and started again from the first measure.
        for attempt in range(5):
            app.keys.press("l", "Control_L")
            wait("the playhead to show (playback runs)", moved(None), 120)
            start = seen[0]
            if start < x0:
                break
            print("the playhead was first seen at %d, the fourth measure at %d: again" % (start, x0))
            app.keys.press("t", "Control_L")
            wait("the playhead to go (playback stopped)", lambda: playhead(app.shot("stopped")) is None)
            app.click_at(ox + staff.bars[0][1] + (staff.bars[1][0] - staff.bars[0][1]) * 3 // 4,
                         oy + int((staff.top + staff.bottom) / 2))
            app.idle()
        check(start < x0, "the playhead starts left of the fourth measure (at %d, the measure at %d)" % (start, x0))
        app.click_at(ox + x0 + (x1 - x0) // 4, oy + int((staff.top + staff.bottom) / 2))
        wait("the playhead to move on after the click", moved(start), 120)
        at = seen[0]
        check(at < x0, "the playhead stands left of the clicked measure (at %d)" % at)

        new_system_after(d, app, outdir)
        check(app.proc.poll() is None, "the program plays on")

        # 3. Stopped and saved.
        app.hover(400, 300)
        app.keys.press("t", "Control_L")
        wait("the playhead to go (playback stopped)", lambda: playhead(app.shot("stopped")) is None)
        after = system_starts(app_saved(app, outdir, "after.xml"))
        print("systems begin at measures", sorted(after, key=int))
        check(after == before | {"5"},
              "the clicked fourth measure is followed by a new system, nothing else changed: %s became %s"
              % (sorted(before, key=int), sorted(after, key=int)))
        check(app.proc.poll() is None, "the program still runs")
    finally:
        app.kill()
        wm.terminate()
        wm.wait()


def app_saved(app, outdir, name):
    path = os.path.join(outdir, name)
    app.save_as(path)
    return ET.parse(path).getroot()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of Measure properties while the score plays"))
