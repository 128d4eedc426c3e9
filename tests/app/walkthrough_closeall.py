#!/usr/bin/python3
"""File > Close all with two changed documents, driven under a virtual X
server with the mouse and keys sent through the X server: a double click
on "No" in the first document's question answers that question alone.
Its second click comes once the next document's question is on the
screen (a hand's double click is that quick), and that question stays,
unanswered; Esc in it (Cancel) ends Close all with its document open.

usage: walkthrough_closeall.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import sys

from Xlib import X
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, program_idle, wait, Window  # noqa: E402
from window_edit import windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402

TITLE = "Quillstave 4"
QUESTION = "Save changes"
# The middle of the question's "No" button, from the box's bottom-right
# corner: Cancel stands rightmost, No to its left.
NO_FROM_CORNER = (130, 18)


def run(program, source, outdir):
    app = Window(program, outdir, "[Tools]\nLanguage=ENU\nStartModule=0\n[Editor]\nAutoSave=0\n")
    d, menu = app.d, app.menu
    first, second = os.path.join(outdir, "first.xml"), os.path.join(outdir, "second.xml")
    for path in (first, second):
        shutil.copyfile(source, path)

    def press_release():
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()

    app.start(first)
    try:
        # Two documents, each changed (Composition > Add part).
        menu("o", "a")
        menu("f", "o")
        app.dialog(second)
        app.opened(second)
        menu("o", "a")
        # File > Close all asks about the last tab's document first.
        menu("f", "l")
        wait("the first question", lambda: windows(d, QUESTION))
        box = windows(d, QUESTION)[0]
        x, y, w, h = window_rect(d, box)
        xtest.fake_input(d, X.MotionNotify, x=x + w - NO_FROM_CORNER[0], y=y + h - NO_FROM_CORNER[1])
        d.sync()
        program_idle(d)
        # The double click: its second half once the next question is up.
        press_release()
        wait("the second question", lambda: any(b.id != box.id for b in windows(d, QUESTION)), 30)
        press_release()
        program_idle(d)
        asked = windows(d, QUESTION)
        check(len(asked) == 1 and asked[0].id != box.id,
              "the second click of the double click leaves the next question unanswered")
        # Cancel ends Close all; the first document stays, changed.
        app.keys.press("Escape")
        wait("the question to go", lambda: not windows(d, QUESTION))
        program_idle(d)
        check(windows(d, "first - " + TITLE) and not windows(d, QUESTION),
              "Cancel keeps the first document open and asks nothing more")
        check(app.proc.poll() is None, "the program still runs")
    finally:
        app.close()


def main():
    return chapter(run, "walkthrough of Close all")


if __name__ == "__main__":
    sys.exit(main())
