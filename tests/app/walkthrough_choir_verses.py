#!/usr/bin/python3
"""A soprano's second verse, typed with the Design palette's lyric tool in
the program's window under a virtual X server and a window manager (the
main window maximised), with mouse and keys sent through the X server
(XTest), into the SATB choir as File > New makes it:

  1. eight quarter notes in the soprano and four half notes in the alto
     (Enter 3 and Enter 2 at the cursor);
  2. the lyric tool, a click under the soprano's first note, low, just
     above the alto's staff, and verse 1 typed ("la" eight times), Esc;
  3. the lyric tool again, a click just under the words of verse 1, where
     the next line goes (on the alto's top line), and verse 2 typed ("lu"
     eight times), Esc: the words stand where the caret showed, and the
     MusicXML export sings both verses on the soprano's eight notes and
     nothing on the alto.

usage: walkthrough_choir_verses.py PROGRAM MUSICXML OUTDIR   (run under
xvfb-run; the score is made new, MUSICXML is not read)
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check  # noqa: E402
from walkthrough_design import tool_x  # noqa: E402
from walkthrough_desktop import Desktop, message_once  # noqa: E402
from walkthrough_wizard import SHIPPED, Wizard  # noqa: E402
from window_edit import count, dark, windows  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import window_rect  # noqa: E402

LYRIC_TOOL = 2
# The Design palette's tool row, above the main window's bottom edge.
TOOL_ROW_UP = 102


def staves(shot, x0, x1):
    """The staves of the window as lists of their five line rows, top to
    bottom: rows drawn all along from x0 to x1, five at equal gaps."""
    rows = [y for y in range(shot.h) if all(shot.drawn(x, y) for x in range(x0, x1, 7))]
    groups = []
    for y in rows:
        if groups and y - groups[-1][-1] <= 12:
            groups[-1].append(y)
        else:
            groups.append([y])
    return [g for g in groups if len(g) == 5]


def run(program, source, outdir):
    from Xlib import display
    d = display.Display()
    wm = window_manager(d)
    app = Desktop(d, program, outdir)
    keys = app.keys
    try:
        app.start()
        tool_y = window_rect(d, app.main)[3] - TOOL_ROW_UP

        def shot(name):
            app.idle()
            return app.shot(name)

        def lyric_at(x, y, text, name):
            """The lyric tool, a click at (x, y), the text typed and Esc; the
            window before the typing and after it."""
            app.click(tool_x(LYRIC_TOOL), tool_y)
            app.click(x, y)
            before = shot(name + "-clicked")
            keys.type(text)
            keys.press("Escape")
            return before, shot(name)

        wizard = Wizard(app)
        wizard.template(SHIPPED, "SATB choir")
        wizard.ok()
        s0 = shot("choir")
        soprano, alto = staves(s0, 150, 700)[:2]
        gap = (soprano[4] - soprano[0]) / 4
        # 1. The notes, entered at the cursor (the soprano's first measure),
        # then at a click into the alto's.
        known = {w.id for w in windows(d, "")}
        app.hover(400, 300)
        for n in range(8):
            keys.press("Return")
            keys.press("3")
            if n == 0:
                message_once(app, known)
        app.click(160, alto[0] + 8)
        for _ in range(4):
            keys.press("Return")
            keys.press("2")
        app.hover(400, 300)
        keys.press("d", "Alt_L")
        keys.press("w", "Alt_L")
        for _ in range(7):
            keys.press("Down")
        keys.press("Return")
        s1 = shot("notes")
        # The soprano's first note head, the leftmost ink under its staff.
        heads = [x for x in range(120, 400) if any(dark(s1.p, s1.at(x, y)) for y in range(soprano[3], soprano[4] + 4))]
        x = heads[0] + 3

        def words(before, after, right=500):
            """The rows between the soprano's staff and the alto's bottom line
            where after has more ink than before (from the first note to
            right pixels further)."""
            return [y for y in range(soprano[4] + 2, alto[4])
                    if count(after, dark, (x - 30, y, x + right, y + 1)) > count(before, dark, (x - 30, y, x + right, y + 1))]

        # 2. Verse 1 low under the soprano.
        _, s2 = lyric_at(x, int(alto[0] - 2.5 * gap), " ".join(["la"] * 8), "verse1")
        verse1 = words(s1, s2)
        check(verse1 and verse1[-1] < alto[0], "verse 1 stands above the alto's staff: rows %s, the alto's top line %d"
              % (verse1, alto[0]))
        # 3. Verse 2 just under it.
        below = verse1[-1] + int(gap)
        check(below >= alto[0], "the click for verse 2 is on or below the alto's top line (%d, %d)" % (below, alto[0]))
        clicked, s3 = lyric_at(x, below, " ".join(["lu"] * 8), "verse2")
        caret = words(s2, clicked, 30)
        verse2 = words(s2, s3)
        check(caret and abs(caret[0] - below) <= 2 * gap, "the caret shows where clicked: rows %s, clicked at %d"
              % (caret, below))
        check(verse2 and set(verse2) & set(caret), "verse 2 stands where the caret showed: rows %s, the caret's %s"
              % (verse2, caret))
        saved = os.path.join(outdir, "verses.xml")
        app.save_as(saved)
        sung = {p.get("id"): [(l.get("number"), l.findtext("text")) for l in p.iter("lyric")]
                for p in ET.parse(saved).getroot().iter("part")}
        parts = sorted(sung)
        check(sung[parts[0]] == [("1", "la"), ("2", "lu")] * 8,
              "the soprano sings both verses on its eight notes: %s" % sung[parts[0]])
        check(not any(sung[p] for p in parts[1:]), "the other voices sing nothing: %s" % sung)
        return 0
    finally:
        app.kill()
        wm.kill()
        wm.wait()


def main():
    return chapter(run, "choir verses walkthrough")


if __name__ == "__main__":
    sys.exit(main())
