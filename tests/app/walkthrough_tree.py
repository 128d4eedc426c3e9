#!/usr/bin/python3
"""Drives the real program under a virtual X server through its project
tree and the view's context menu, with the mouse and keys sent through the
X server (XTest):

  1. a score of a flute and a cello: File > Export > WAVE sounds both; the
     flute's mute box clicked in the project tree, the export sounds the
     cello alone;
  2. the cello's row dragged onto the flute's row and the question
     answered Yes: the cello comes first;
  3. the eighth chosen in the Duration list of the view's context menu
     (opened by a right click on a note) and the note clicked: it becomes
     an eighth;
  4. File > Save As MusicXML: the file holds the cello first and the
     eighth.

usage: walkthrough_tree.py PROGRAM SCORE OUTDIR   (run under xvfb-run)
"""
import math
import os
import shutil
import sys
import time
import xml.etree.ElementTree as ET

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import check, wait  # noqa: E402
from walkthrough_print import Session, private_program, read_wave  # noqa: E402
from window_edit import windows  # noqa: E402
from window_smoke import screenshot, window_rect  # noqa: E402

# From the main window's top-left corner: the project tree's left edge and
# the middle of its title row; the quarter note of the Notes palette.
TREE = (35, 112)
QUARTER = (147, 473)
ROW_PITCH = 19          # 18 pixels a row and the grid line
MUTE_COLUMN = 181       # the middle of the mute cells, from the tree's left edge
NAME_COLUMN = 40


def power(samples, rate, start_s, hz):
    """The Goertzel power of one frequency over a quarter second."""
    n = rate // 4
    first = int(start_s * rate)
    coeff = 2 * math.cos(2 * math.pi * hz / rate)
    s1 = s2 = 0.0
    for i in range(n):
        s0 = samples[first + i] / 32768.0 + coeff * s1 - s2
        s2, s1 = s1, s0
    return s1 * s1 + s2 * s2 - coeff * s1 * s2


def mouse(d, x, y, button=None, press=None):
    xtest.fake_input(d, X.MotionNotify, x=int(x), y=int(y))
    d.sync()
    time.sleep(0.08)
    if button is not None:
        xtest.fake_input(d, X.ButtonPress if press else X.ButtonRelease, button)
        d.sync()
        time.sleep(0.08)


def click(d, x, y, button=1):
    mouse(d, x, y, button, True)
    mouse(d, x, y, button, False)
    time.sleep(0.3)


def tree_origin(d, main):
    """The tree's left edge and the middle of its title row."""
    wx, wy, _, _ = window_rect(d, main)
    return wx + TREE[0], wy + TREE[1]


def cursor_note(fw, pixels, x0, x1, y0, y1):
    """The note at the view's cursor: the cursor is the one coloured upright
    line in the view (its colour follows the tool); the head of a note on
    the staff's top space stands just over it."""
    coloured = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * fw + x) * 3
            if max(pixels[i:i + 3]) - min(pixels[i:i + 3]) > 120:
                coloured.setdefault(x, []).append(y)
    if not coloured:
        return None
    x = max(coloured, key=lambda k: len(coloured[k]))
    return x, min(coloured[x]) - 5


def export_wave(s, path):
    before = s.others()
    s.menu("f", "e", "w")
    try:
        chooser = s.save_dialog(before, path)
    except AssertionError:
        screenshot(path + ".ppm")
        raise
    options = s.new_window(before | {chooser.id}, "the WAVE export")
    s.keys.press("Return")
    wait("the WAVE file", lambda: os.path.exists(path) and os.path.getsize(path) > 0, 120)
    s.gone(options, "the WAVE export to close")
    time.sleep(0.5)
    rate, frames, samples = read_wave(path)
    return power(samples, rate, 1.0, 740), power(samples, rate, 1.0, 220)


def run(program, score_source, outdir):
    d = display.Display()
    # The files of an earlier run would answer the waits at once.
    for name in ("both.wav", "muted.wav", "saved.xml"):
        if os.path.exists(os.path.join(outdir, name)):
            os.remove(os.path.join(outdir, name))
    program = private_program(program, outdir)
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["XDG_CONFIG_HOME"] = env["XDG_DATA_HOME"] = os.path.join(outdir, "home")
    score = os.path.join(outdir, "duet.xml")
    shutil.copyfile(score_source, score)
    s = Session(d, program, score, env)
    try:
        left, title = tree_origin(d, s.main)

        def row(i):
            return title + i * ROW_PITCH
        # Rows: 1 the piece, 2 the flute, 3 its staff, 4 its voice, 5 the cello.

        # 1. Both sound; the flute muted in the tree, the cello alone.
        flute, cello = export_wave(s, os.path.join(outdir, "both.wav"))
        check(flute > 0.005 * cello and cello > 0, "both parts sound: F#5 %.3g, A3 %.3g" % (flute, cello))
        click(d, left + MUTE_COLUMN, row(2))
        muted_flute, muted_cello = export_wave(s, os.path.join(outdir, "muted.wav"))
        check(muted_flute < 0.01 * flute, "the muted flute is silent: F#5 %.3g (before %.3g)" % (muted_flute, flute))
        check(muted_cello > 0.5 * cello, "the cello still sounds: A3 %.3g" % muted_cello)

        # 2. The cello dragged onto the flute; Yes moves it above.
        before = s.others()
        mouse(d, left + NAME_COLUMN, row(5), 1, True)
        for step in range(1, 7):
            mouse(d, left + NAME_COLUMN, row(5) - step * (row(5) - row(2)) / 6)
        mouse(d, left + NAME_COLUMN, row(2), 1, False)
        question = s.new_window(before, "the question before the move", "Move")
        s.keys.press("Return")
        s.gone(question, "the question to close")

        # 3. The eighth from the view's context menu, then a click on the
        # first note: it becomes an eighth.
        wx, wy, ww, wh = window_rect(d, s.main)
        # The quarter note of the Notes palette gives the menu its Duration list.
        click(d, wx + QUARTER[0], wy + QUARTER[1])
        fw, fh, pixels = screenshot(os.path.join(outdir, "view.ppm"))
        note = cursor_note(fw, pixels, left + 270, wx + ww - 40, title, wy + wh - 40)
        check(note is not None, "the view's cursor is seen at the first note")
        click(d, note[0], note[1], 3)
        time.sleep(0.8)
        for key in ["Down", "Down", "Right", "Down", "Down", "Down", "Down", "Return"]:
            s.keys.press(key)
        time.sleep(0.5)
        before = s.others()
        click(d, note[0], note[1])
        time.sleep(0.5)
        # The note entered sounds: without a sound output the program says
        # so once.
        deadline = time.time() + 3
        while time.time() < deadline and not (s.others() - before):
            time.sleep(0.2)
        for window in [w for w in windows(d, "") if w.id in s.others() - before]:
            s.point_at(window)
            s.keys.press("Return")
            s.gone(window, "the message to close")

        # 4. Saved as MusicXML.
        saved = os.path.join(outdir, "saved.xml")
        before = s.others()
        s.menu("f", "a")
        s.save_dialog(before, saved)
        wait("the saved file", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 60)
        time.sleep(0.5)
        root = ET.parse(saved).getroot()
        names = [p.findtext("part-name") for p in root.iter("score-part")]
        check(names[:2] == ["Cello", "Flute"], "the cello comes first in the saved file: %s" % names)
        types = [n.findtext("type") for n in root.find("part").iter("note") if n.find("rest") is None]
        check(types and types[0] == "eighth", "the first note became an eighth: %s" % types)
    finally:
        s.stop()


def main():
    program, score, outdir = sys.argv[1:4]
    os.makedirs(outdir, exist_ok=True)
    run(program, score, outdir)
    print("walkthrough_tree: all steps passed")


if __name__ == "__main__":
    main()
