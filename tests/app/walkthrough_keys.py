#!/usr/bin/python3
"""The keyboard and the drop-down lists of the main window, by mouse and
keys sent through the X server to the real program under a virtual X
server (run it also from a build with AddressSanitizer):

  1. after an edit, two quick clicks on the arrow beside the Undo button
     (the second one while the first list shows), then the list's footer "Undo 1 step(s)": the step is undone, and a
     click on the File menu, a key and a click in the score still work;
  2. the Redo list closes on Esc, a click in the score and a key for the
     score (which acts there);
  4. a menu opened by a click and closed by Esc gives the keys back to
     the main window: Insert switches insert and overwrite;
  6. the interface language switched to French and back to English from
     the Service menu: nothing of the longer French captions stays on the
     menu bar after its last menu;
  7. with a note value chosen on the Notes page, a click on a rest's glyph
     enters the note there;
  8. after a note entered with the mouse, 5, U and J choose the sixteenth,
     the dot and the triplet for the next note (the page shows them down)
     and leave the note just entered as it is;
  9. keys mean the same wherever the last click was: U after a click on
     a palette button dots the next note; a click in the score gives it the
     keys back (Right and Left move its cursor); on the Piano page
     U works after a click in the score.

usage: walkthrough_keys.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import sys
import time
import xml.etree.ElementTree as ET

from Xlib import X
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import QUARTER, Session, chapter, check, private_program, program_idle, wait  # noqa: E402
from walkthrough_notes import button  # noqa: E402
from window_edit import Staff, click_screen, count, windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402

# Points of the main window (from its client's top-left corner): the
# arrows beside the Undo and Redo buttons of the Edit tool bar (right
# below the menu bar, the tool notebook lying at the window's bottom), the
# File menu, a point of the score's paper and the mode text of the view's
# bottom line.
UNDO_ARROW, REDO_ARROW = (215, 63), (270, 63)
FILE_MENU = (20, 38)
PAPER = (560, 300)
MODE_TEXT = (498, 432, 568, 449)
# The menu bar after its last English menu, Help.
BAR_END = (430, 30, 800, 46)
# The Windows menu's entry of the Piano page, and the tool area (where
# the current tool page shows) at the window's bottom.
PIANO = 7
# The first staff of the score in the view.
VIEW = (300, 200, 800, 290)
# The Notes page's Point button, left of the note values.
POINT = (24, QUARTER[1])
TOOL_AREA = (0, 440, 780, 500)


def measures(path):
    """The notes of a MusicXML file by measure: (type, dotted, in a
    tuplet) of each note that is not a rest."""
    out = {}
    for m in ET.parse(path).getroot().iter("measure"):
        out[int(m.get("number"))] = [(n.findtext("type"), n.find("dot") is not None,
                                      n.find("time-modification") is not None)
                                     for n in m.iter("note") if n.find("rest") is None]
    return out


def run(program, source, outdir):
    # A folder of its own: the Notes palette starts in its default regime.
    program = private_program(program, os.path.join(outdir, "program"))
    session = Session(program, source, outdir)
    d, keys, proc = session.d, session.keys, session.proc
    menu, click = session.menu, session.click

    def others():
        return [w for w in windows(d, "") if w.id != session.main.id]

    def lists():
        """The drop-down lists shown: windows without a title."""
        found = []
        for w in others():
            try:
                if not str(w.get_wm_name() or "").strip():
                    found.append(w)
            except Exception:
                continue  # gone meanwhile
        return found

    def alive():
        return proc.poll() is None

    def list_opened(at):
        click(*at)
        wait("the drop-down list", lambda: lists() or not alive(), 20)
        check(alive(), "the program runs")
        return lists()[0]

    def closed(what):
        wait(what, lambda: not lists() or not alive(), 20)
        check(alive() and not lists(), what)

    def mode():
        """The status line's mode text, as dark points."""
        shot = session.shot("mode")
        return count(shot, lambda p, i: max(p[i], p[i + 1], p[i + 2]) < 100, MODE_TEXT)

    try:
        menu("f", "o")
        session.dialog(session.song)
        wait("the score", lambda: windows(d, "song - Quillstave 4"))
        program_idle(d)
        # 1. One edit, then the Undo list twice in quick succession.
        menu("o", "a")
        program_idle(d)
        list_opened(UNDO_ARROW)
        # The second click at once, its press and release together: the
        # first list closes on the press but goes only later.
        d.grab_server()
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.ungrab_server()
        d.sync()
        program_idle(d)
        wait("the second list", lambda: lists() or not alive(), 20)
        second = lists()[0]
        x, y, w, h = window_rect(d, second)
        click_screen(d, x + w // 2, y + h - 6)  # the footer "Undo 1 step(s)"
        closed("the footer closes the list")
        click(*FILE_MENU)
        wait("the File menu", lambda: others() or not alive(), 20)
        check(alive(), "a click on the File menu after the Undo lists")
        keys.press("Escape")
        keys.press("Escape")
        click(*PAPER)
        keys.press("Right")
        program_idle(d)
        check(alive(), "a key and a click in the score after the Undo lists")
        # The edit was undone: the Redo list holds it.
        redo = list_opened(REDO_ARROW)
        check(window_rect(d, redo)[3] == h, "the footer undid the step: the Redo list holds one line")
        # 2. The Redo list closes on Esc, a click in the score and a key.
        keys.press("Escape")
        closed("Esc closes the Redo list")
        list_opened(REDO_ARROW)
        click(*PAPER)
        closed("a click in the score closes the Redo list")
        before = mode()
        list_opened(REDO_ARROW)
        keys.press("Insert")
        closed("a key for the score closes the Redo list")
        wait("Insert to reach the score", lambda: mode() != before, 10)
        check(mode() != before, "Insert with the Redo list open switched the mode")
        keys.press("Insert")
        # 4. A menu opened by a click, closed by Esc: the keys come back.
        before = mode()
        click(*FILE_MENU)
        wait("the File menu", lambda: others(), 20)
        keys.press("Escape")
        wait("the File menu to close", lambda: not others(), 20)
        keys.press("Insert")
        wait("Insert to switch the mode", lambda: mode() != before, 10)
        check(mode() != before, "after a menu closed by Esc, Insert switches insert and overwrite")
        # 6. French, then English again, chosen from the Service menu by keys.
        def bar_end():
            return count(session.shot("bar"), lambda p, i: max(p[i], p[i + 1], p[i + 2]) < 100, BAR_END)

        def captions():
            """The dark points of the menu bar up to the end of Help, by column."""
            shot = session.shot("bar")
            return [sum(1 for y in range(BAR_END[1], BAR_END[3]) if max(shot.p[shot.at(x, y):shot.at(x, y) + 3]) < 100)
                    for x in range(0, BAR_END[0])]

        def language(downs):
            """Alt selects the bar, End and two Lefts the Service menu,
            Down opens it; the language downs entries further down."""
            for key in ["Alt_L", "End", "Left", "Left", "Down"] + ["Down"] * downs + ["Return"]:
                keys.press(key)

        check(bar_end() == 0, "nothing on the English menu bar after Help")
        english = captions()
        language(4)
        wait("the French menu bar", lambda: bar_end() > 0, 20)
        language(2)
        wait("the English menu bar", lambda: captions() == english, 20)
        check(bar_end() == 0, "back in English, nothing of the French captions stays after Help: %d" % bar_end())
        check(alive(), "the program still runs")

        known = {w.id for w in windows(d, "")}

        def answered():
            """Answers the one message that there is no sound, once."""
            for w in windows(d, ""):
                if w.id not in known:
                    keys.press("Return")
                    wait("the message to go", lambda: not [x for x in windows(d, "") if x.id == w.id], 20)
            known.update(w.id for w in windows(d, ""))

        saved = {"n": 0}

        def notes():
            """The notes of the score, saved as MusicXML."""
            saved["n"] += 1
            path = os.path.join(outdir, "keys-%d.xml" % saved["n"])
            session.save_as(path, "the MusicXML file")
            known.update(w.id for w in windows(d, ""))
            return measures(path)

        def entered(measure, count):
            wait("a note in measure %d" % measure, lambda: answered() or len(notes().get(measure, [])) == count, 30)

        def cells(points):
            """The looks of the palette's buttons around the points."""
            shot = session.shot("cells")
            return [bytes(shot.p[shot.at(x - 12, y + dy):shot.at(x + 12, y + dy)]) for x, y in points
                    for dy in range(-12, 13, 3)]

        staff = Staff(session.shot("staff"))

        def measure_x(n, fraction):
            """A point of measure n as the staff now stands (notes entered
            widen their measures)."""
            x0, x1 = Staff(session.shot("staff")).measure(n)
            return x0 + (x1 - x0) * fraction

        # 7. The Multiply regime keeps the value chosen; the quarter note
        # chosen by a click, then a click on the first measure's whole rest,
        # at its glyph (hanging from the second line), enters a quarter.
        def regime():
            """The Notes page's regime as its settings file holds it (the
            default, Multiply, while it holds none)."""
            with open(os.path.join(session.folder, "ProgramSetting.ini"), encoding="utf-8") as f:
                for line in f:
                    if line.strip().lower().startswith("notesregime="):
                        return int(line.split("=", 1)[1])
            return 1

        keys.press("q")
        for _ in range(3):
            if regime() == 1:
                break
            was = regime()
            keys.press("w")
            wait("W to change the regime", lambda: regime() != was, 10)
        check(regime() == 1, "the Notes page enters in the Multiply regime")
        click(*QUARTER)
        x0, x1 = staff.measure(0)
        shot = session.shot("rest")
        rest = [(x, y) for x in range(x0 + 3, x1 - 3) for y in range(staff.lines[1][-1] + 1, staff.lines[2][0])
                if shot.ink(x, y)]
        check(rest, "the whole rest of the first measure is drawn")
        click(sum(x for x, _ in rest) // len(rest), sum(y for _, y in rest) // len(rest))
        entered(1, 1)
        check(notes()[1] == [("quarter", False, False)], "a click on the rest entered the quarter: %s" % notes()[1])
        # 8. 5, U and J after the note: the next note's value, dot and
        # triplet, shown down on the page; the note entered stays a quarter.
        sixteenth, quarter, dot, triplet = button(5, 1), button(3, 1), button(0, 4), button(2, 4)
        before = cells([sixteenth, quarter, dot, triplet])
        for key in ["5", "u", "j"]:
            keys.press(key)
        per = len(before) // 4

        def changed():
            after = cells([sixteenth, quarter, dot, triplet])
            return [before[i * per:(i + 1) * per] != after[i * per:(i + 1) * per] for i in range(4)]
        wait("the page to show the keys", lambda: all(changed()), 10)
        check(all(changed()), "the sixteenth, quarter, dot and triplet buttons show the keys: %s" % changed())
        click(measure_x(1, 0.15), staff.lines[2][0])
        entered(2, 1)
        got = notes()
        check(got[1] == [("quarter", False, False)], "the note entered before the keys stays a plain quarter: %s" % got[1])
        check(got[2][0] == ("16th", True, True), "the next note is a dotted sixteenth of a triplet: %s" % got[2])
        # 9. U after clicks on the palette: the Point button, the quarter,
        # and the triplet number's arrows, up and down again (a control of
        # the palette's that takes the keyboard); U; the next note in the
        # third measure is dotted.
        keys.press("q")
        click(*POINT)
        click(*QUARTER)
        click(triplet[0] + 9, triplet[1] - 7)
        click(triplet[0] + 9, triplet[1] + 7)
        keys.press("u")
        click(measure_x(2, 0.15), staff.lines[2][0])
        entered(3, 1)
        check(notes()[3] == [("quarter", True, False)], "U after a palette click dotted the next note: %s" % notes()[3])
        # A click in the score after the palette's: its keys go to the score
        # (Right moves the cursor on, Left brings it back).
        keys.press("q")
        click(*POINT)
        click(measure_x(2, 0.15), staff.lines[2][0])

        def score():
            shot = session.shot("score")
            return [bytes(shot.p[shot.at(VIEW[0], y):shot.at(VIEW[2], y)]) for y in range(VIEW[1], VIEW[3])]

        placed = score()
        keys.press("Right")
        wait("Right to move the cursor", lambda: score() != placed, 10)
        keys.press("Left")
        wait("Left to bring the cursor back", lambda: score() == placed, 10)
        # The Piano page: its U steps the dot after a click in the score.
        session.page(PIANO)
        click(measure_x(3, 0.3), staff.lines[2][0])

        def tools():
            shot = session.shot("tools")
            return [bytes(shot.p[shot.at(TOOL_AREA[0], y):shot.at(TOOL_AREA[2], y)])
                    for y in range(TOOL_AREA[1], TOOL_AREA[3])]

        plain = tools()
        keys.press("u")
        wait("U to show the dot on the Piano page", lambda: tools() != plain, 10)
        keys.press("u")
        keys.press("u")
        wait("two more U to take it back", lambda: tools() == plain, 10)
        check(alive(), "the program still runs")
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of the keys and lists"))
