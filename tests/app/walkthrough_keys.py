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
     menu bar after its last menu.

usage: walkthrough_keys.py PROGRAM MUSICXML OUTDIR   (run under xvfb-run)
"""
import os
import sys

from Xlib import X
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, program_idle, Session, wait  # noqa: E402
from window_edit import click_screen, count, windows  # noqa: E402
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


def run(program, source, outdir):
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
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of the keys and lists"))
