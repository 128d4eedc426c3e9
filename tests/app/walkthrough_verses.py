#!/usr/bin/python3
"""A second verse typed with the Design palette's lyric tool, in the
program's window under a virtual X server, with mouse and keys sent
through it (XTest), into a score of the program's own (File > New, where
the layout keeps every mark where the user put it, with room between the
systems):

  1. a syllable in 16 points clicked under the first system and typed
     ("Glo"): it reaches down past the middle between the first two
     systems;
  2. a click on the lower part of that syllable with the lyric tool and
     "Lau" typed: the second verse stands on a line of its own under the
     first, in its measure (the click went to the next system's staff);
  3. saved as MusicXML, both verses are sung in the first measure.

usage: walkthrough_verses.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py; the score
is made new, MUSICXML is not read)
"""
import os
import sys
import xml.etree.ElementTree as ET

from Xlib import X
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, show_page  # noqa: E402
from walkthrough_design import ATTR_Y, TOOL_Y, tool_x  # noqa: E402
from walkthrough_desktop import Desktop, message_once  # noqa: E402
from walkthrough_wizard import MEASURES, Wizard  # noqa: E402
from window_edit import Staff, count, dark, windows  # noqa: E402

LYRIC_TOOL = 2
# The font size field of the Design palette (from the main window's
# top-left corner).
SIZE_FIELD = (209, ATTR_Y)


def next_staff_top(shot, staff):
    """The top line of the staff below the first one: the first long grey
    row below it with the next line a staff space further down."""
    def long_row(y):
        run = 0
        for x in range(shot.w):
            run = run + 1 if shot.drawn(x, y) else 0
            if run >= 200:
                return True
        return False
    gap = int(round(staff.gap))
    for y in range(int(staff.bottom + 2 * staff.gap), shot.h - gap - 1):
        if long_row(y) and any(long_row(y + gap + d) for d in (-1, 0, 1)):
            return y
    raise AssertionError("no second system found in the window")


def run(program, source, outdir):
    from Xlib import display
    app = Desktop(display.Display(), program, outdir)
    # New scores with 30 mm between the systems.
    with open(os.path.join(os.path.dirname(app.program), "ProgramSetting.ini"), "a", encoding="utf-8") as f:
        f.write("[FNewComposition]\nInterval=30\n")
    app.start()
    keys = app.keys

    def shot(name):
        app.idle()
        return app.shot(name)

    def lyric_at(x, y, text):
        app.click(tool_x(LYRIC_TOOL), TOOL_Y)
        app.click(x, y)
        keys.type(text)
        keys.press("Escape")

    try:
        wizard = Wizard(app)
        wizard.type_into(MEASURES, "16")
        wizard.ok()
        # A whole note at the start (Enter 1 on the Notes page) for the
        # verses to be sung on.
        known = {w.id for w in windows(app.d, "")}
        app.hover(400, 300)
        keys.press("Return")
        keys.press("1")
        message_once(app, known)
        # The Design page as the current tool page: Alt+D hides it, the
        # Windows menu shows it again.
        app.hover(400, 300)
        show_page(keys, "d", 7)
        app.click(*SIZE_FIELD)
        keys.enter("16")
        # One turn of the wheel down: the first two systems in the view.
        app.hover(500, 300)
        for kind in (X.ButtonPress, X.ButtonRelease):
            xtest.fake_input(app.d, kind, 5)
        app.d.sync()
        s0 = shot("start")
        staff = Staff(s0)
        below = next_staff_top(s0, staff)
        # Where the click bands of the two systems met, whatever stood
        # between them.
        middle = (staff.bottom + below) // 2
        # Clicked at the note head's left edge, the syllables are the note's.
        x = staff.blobs(s0, 0)[-1][0] - 1
        box = (x - 40, staff.bottom + 2, x + 60, below - 2)

        def rows_added(before, after):
            """The rows of the box where after has more dark points."""
            return [y for y in range(box[1], box[3])
                    if count(after, dark, (box[0], y, box[2], y + 1)) > count(before, dark, (box[0], y, box[2], y + 1))]

        # 1. The first verse, low under the first system.
        lyric_at(x, int(middle - staff.gap), "Glo")
        s1 = shot("first")
        glo = rows_added(s0, s1)
        check(glo and glo[-1] - 2 > middle, "the first verse reaches past the middle between the systems: rows %s, "
              "middle %d" % (glo, middle))

        # 2. The second verse, clicked on the lower part of the first.
        lyric_at(x, glo[-1] - 2, "Lau")
        s2 = shot("second")
        lau = rows_added(s1, s2)
        check(lau and lau[0] > glo[-1] - 3, "the second verse stands on a line under the first: rows %s, the first's %s"
              % (lau, glo))

        # 3. Both verses are the first measure's.
        saved = os.path.join(outdir, "verses.xml")
        app.save_as(saved)
        sung = [(m.get("number"), l.get("number"), l.findtext("text"))
                for m in ET.parse(saved).getroot().iter("measure") for l in m.iter("lyric")]
        check(sung == [("1", "1", "Glo"), ("1", "2", "Lau")], "both verses are sung in the first measure: %s" % sung)
        return 0
    finally:
        app.kill()


def main():
    return chapter(run, "verses walkthrough")


if __name__ == "__main__":
    sys.exit(main())
