#!/usr/bin/python3
"""The properties of a score, driven under a virtual X server with keys and
clicks sent through the X server:

  1. Composition > Composition properties: on the Page page the paper
     becomes A4 across, on the Layout page the scale its smallest; OK lays
     the score out again (the view changes) and the saved file has the
     page 297 x 210 mm, landscape, at 50 %;
  2. Composition > Part properties: the part becomes a B-flat instrument,
     sounding a major second lower than written, which the saved file
     keeps; Ctrl+Z takes it back.

usage: walkthrough_properties.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import sys

from Xlib import X
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Window, chapter, check, contents, wait  # noqa: E402
from window_edit import windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402

COMPOSITION = ("Composition properties", 384, 478)  # title, client width and height
PART = ("Part properties", 360, 268)


def run(program, source, outdir):
    app = Window(program, outdir, "[Tools]\nLanguage=ENU\nStartModule=0\n")
    d, keys, program, menu = app.d, app.keys, app.program, app.menu
    song = os.path.join(outdir, "song.xml")
    shutil.copyfile(source, song)

    def move(x, y):
        xtest.fake_input(d, X.MotionNotify, x=int(x), y=int(y))
        d.sync()
        app.idle()

    def click_at(x, y):
        move(x, y)
        app.button(X.ButtonPress)
        app.button(X.ButtonRelease)
        app.idle()

    def others():
        return {w.id for w in windows(d, "")}

    def opened(known, what):
        """Waits for a window that was not among known (a menu or a
        list) and until the program is done showing it."""
        wait(what, lambda: others() - known)
        app.idle()

    def dialog(form):
        """The dialog's window once it shows, and a click at a point of its
        client area (the frame the program draws around it is as wide at
        the sides and the bottom)."""
        title, width, height = form
        wait(title, lambda: windows(d, title))
        app.idle()
        x, y, w, h = window_rect(d, windows(d, title)[0])
        side = (w - width) // 2
        top = h - height - side
        move(x + w // 2, y + h // 2)
        return lambda cx, cy: click_at(x + side + cx, y + top + cy)

    def choose(click, cx, cy, downs):
        """Entry downs of the list box at (cx, cy): the list opens, Home
        goes to the first entry."""
        known = others()
        click(cx, cy)
        opened(known, "the list to open")
        keys.press("Home")
        for _ in range(downs):
            keys.press("Down")
        keys.press("Return")
        wait("the list to close", lambda: not (others() - known))
        app.idle()

    def save_as(path):
        app.save_as(path, os.path.basename(path))
        return contents(program, path)

    def line(report, start):
        return next((l.strip() for l in report if l.strip().startswith(start)), "")

    try:
        app.start(song)
        before = save_as(os.path.join(outdir, "before.sfd"))
        check(line(before, "Page:") == "Page: 210 x 297 mm, portrait, scale 100%",
              "the score starts on A4 upright: %s" % line(before, "Page:"))
        view_before = app.settled("before").p

        # 1. The page across, the music at half size.
        menu("o", "c")
        click = dialog(COMPOSITION)
        click(68, 9)  # the Page tab
        choose(click, 240, 90, 9)  # paper: A4 (the tenth name)
        click(200, 122)  # landscape
        click(20, 9)  # the Layout tab
        click(60, 85)  # the scale's bar, then its smallest
        keys.press("Home")
        click(177, 456)  # OK
        wait("the dialog to close", lambda: not windows(d, COMPOSITION[0]))
        view_after = app.settled("after").p
        check(view_after != view_before, "the view shows the score laid out again")
        after = save_as(os.path.join(outdir, "after.sfd"))
        check(line(after, "Page:") == "Page: 297 x 210 mm, landscape, scale 50%",
              "the saved file has A4 across at half size: %s" % line(after, "Page:"))

        # 2. The part in B flat.
        known = others()
        keys.press("o", "Alt_L")
        opened(known, "the Composition menu")
        keys.press("Home")
        for _ in range(4):  # properties, add piece, piece properties, add part, part properties
            keys.press("Down")
        keys.press("Return")
        click = dialog(PART)
        choose(click, 230, 208, 1)  # the first preset: B flat
        click(154, 246)  # OK
        wait("the dialog to close", lambda: not windows(d, PART[0]))
        transposed = save_as(os.path.join(outdir, "transposed.sfd"))
        parts = [l.strip() for l in transposed if "sounding" in l]
        check(parts and "sounding 2 semitones lower" in parts[0],
              "the saved part sounds a major second lower: %s" % parts)
        check(line(transposed, "Page:") == line(after, "Page:"), "the page stays as it was set")
        keys.press("z", "Control_L")
        undone = save_as(os.path.join(outdir, "undone.sfd"))
        check(not any("sounding" in l for l in undone), "Ctrl+Z takes the transposition back")
        check(app.proc.poll() is None, "the program still runs")
    finally:
        app.close()


def main():
    return chapter(run, "walkthrough of the properties")


if __name__ == "__main__":
    sys.exit(main())
