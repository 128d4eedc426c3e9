#!/usr/bin/python3
"""A session of random editing by mouse and keys sent through the X server
to the real program under a virtual X server, the choices drawn from a
seed given on the command line (so a failing session can be run again):
notes entered from the Notes palette by mouse and by its keys, undo and
redo in bursts, the Undo and Redo lists, copy and paste, the Notes
palette floated and docked again, Save As of every file type, and the
menus. After every step the program must still run; at the end every
saved file must read back (--print-contents).

Run from a build with AddressSanitizer, a fault the session reaches ends
the program with a report (on its error output) and the session fails.

usage: walkthrough_random.py PROGRAM MUSICXML OUTDIR [SEED [STEPS]]
       (run under tests/under_x.py)
"""
import os
import random
import subprocess
import sys

from Xlib import X
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import QUARTER, Session, chapter, check, drag_screen, wait  # noqa: E402
from walkthrough_desktop import BELOW_TOOLS, NOTES_TAB, ON_TOOLS  # noqa: E402
from walkthrough_keys import FILE_MENU, REDO_ARROW, UNDO_ARROW  # noqa: E402
from window_edit import Staff, click_screen, windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402

# The Notes palette's note-value buttons: the quarter's row, 30 pixels apart
# (whole to 1/64).
VALUES = [(QUARTER[0] + 30 * (i - 2), QUARTER[1]) for i in range(7)]
MENUS = [FILE_MENU, (58, 38), (100, 38), (160, 38)]
TYPES = ["sfd", "mid", "kar", "xml", "mxl"]


class Random(Session):
    def __init__(self, program, source, outdir, seed):
        super().__init__(program, source, outdir)
        self.rng = random.Random(seed)
        self.known = {w.id for w in windows(self.d, "")}
        self.saved = []
        self.staff = None

    # ---------------------------------------------------------- helpers

    def alive(self):
        return self.proc.poll() is None

    def answer(self):
        """Answers a message or question that opened (no sound, a value to
        confirm) with its default button: each comes while the program
        handles what was sent before it (the presses wait for that)."""
        for _ in range(3):
            self.idle()
            new = [w for w in windows(self.d, "") if w.id not in self.known and str(w.get_wm_name() or "").strip()]
            if not new:
                return
            self.keys.press("Return")
        self.known.update(w.id for w in windows(self.d, ""))

    def lists(self):
        found = []
        for w in windows(self.d, ""):
            try:
                if w.id != self.main.id and not str(w.get_wm_name() or "").strip():
                    found.append(w)
            except Exception:
                continue
        return found

    def score_point(self):
        """A point on a staff line or space of the first staff, in one of
        its first measures."""
        if self.staff is None:
            self.staff = Staff(self.shot("staff"))
        # Of the first four measures those the window shows whole.
        m = self.rng.randrange(max(1, min(4, len(self.staff.bars) - 1)))
        x0, x1 = self.staff.measure(m)
        top, bottom = self.staff.lines[0][0], self.staff.lines[4][0]
        return x0 + (x1 - x0) * self.rng.uniform(0.1, 0.9), top + (bottom - top) * self.rng.randrange(9) / 8

    def press_release_together(self):
        self.d.grab_server()
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.ungrab_server()
        self.idle()

    # ---------------------------------------------------------- steps

    def palette_note(self):
        self.click(*self.rng.choice(VALUES))
        self.click(*self.score_point())
        self.answer()

    def key_note(self):
        self.keys.press("q")
        self.click(*self.score_point())
        for key in self.rng.sample(["n", "p", "u", "j", "s", "3", "4", "5"], 2):
            self.keys.press(key)
        for _ in range(self.rng.randrange(1, 4)):
            self.keys.press(self.rng.choice(["Return", "space"]))
            self.keys.press(self.rng.choice("1234567"))
        self.answer()
        self.keys.press("q")

    def undo_burst(self):
        mods = ["Control_L"] + (["Shift_L"] if self.rng.random() < 0.4 else [])
        for _ in range(self.rng.randrange(1, 6)):
            self.keys.press("z", *mods)

    def history_list(self):
        arrow = self.rng.choice([UNDO_ARROW, REDO_ARROW])
        self.click(*arrow)
        if self.rng.random() < 0.3:
            self.press_release_together()
        if not self.lists():
            return  # nothing to undo or redo
        x, y, w, h = window_rect(self.d, self.lists()[0])
        how = self.rng.choice(["footer", "line", "escape", "score", "key", "menu"])
        if how == "footer":
            click_screen(self.d, x + w // 2, y + h - 6)
        elif how == "line":
            click_screen(self.d, x + 20, y + self.rng.randrange(max(1, h - 25)))
        elif how == "escape":
            self.keys.press("Escape")
        elif how == "score":
            self.click(*self.score_point())
        elif how == "key":
            self.keys.press(self.rng.choice(["Right", "Left", "Insert", "Insert"]))
        else:
            self.click(*FILE_MENU)
            self.keys.press("Escape")
        self.idle()

    def copy_paste(self):
        self.keys.press("q")
        self.click(*self.score_point())
        for _ in range(self.rng.randrange(1, 4)):
            self.keys.press("Right", "Shift_L")
        self.keys.press("c", "Control_L")
        for _ in range(self.rng.randrange(1, 4)):
            self.keys.press("Right")
        self.keys.press("v", "Control_L")
        self.answer()

    def float_and_dock(self):
        ox, oy, _, _ = window_rect(self.d, self.main)
        drag_screen(self.d, (ox + NOTES_TAB[0], oy + NOTES_TAB[1]), (ox + BELOW_TOOLS[0], oy + BELOW_TOOLS[1]))
        found = [w for w in windows(self.d, "Notes") if w.id != self.main.id]
        if found:
            px, py, _, _ = window_rect(self.d, found[0])
            drag_screen(self.d, (px + 40, py + 8), (ox + ON_TOOLS[0], oy + ON_TOOLS[1]))
            wait("the Notes palette to dock", lambda: not [w for w in windows(self.d, "Notes")
                                                             if w.id != self.main.id] or not self.alive(), 20)
        self.known.update(w.id for w in windows(self.d, ""))

    def save(self):
        path = os.path.join(self.outdir, "saved-%02d.%s" % (len(self.saved), self.rng.choice(TYPES)))
        self.menu("f", "a")
        self.dialog(path)
        wait("the saved file " + path, lambda: os.path.exists(path) or not self.alive(), 60)
        self.answer()
        self.saved.append(path)
        self.staff = None  # the score may be drawn anew

    def menus(self):
        self.click(*self.rng.choice(MENUS))
        for _ in range(self.rng.randrange(3)):
            self.keys.press(self.rng.choice(["Down", "Right", "Left"]))
        self.keys.press("Escape")
        if self.rng.random() < 0.5:
            self.keys.press("Escape")


STEPS = [("palette_note", 5), ("key_note", 4), ("undo_burst", 3), ("history_list", 4), ("copy_paste", 2),
         ("float_and_dock", 1), ("save", 1), ("menus", 2)]


def run_seed(program, source, outdir, seed, steps):
    session = Random(program, source, outdir, seed)
    try:
        session.menu("f", "o")
        session.dialog(session.song)
        wait("the score", lambda: windows(session.d, "song - Quillstave 4"))
        session.idle()
        session.known.update(w.id for w in windows(session.d, ""))
        names = [n for n, w in STEPS for _ in range(w)]
        done = []
        for _ in range(steps):
            name = session.rng.choice(names)
            getattr(session, name)()
            done.append(name)
            if not session.alive():
                break
        print("seed %d: %s" % (seed, " ".join(done)))
        check(session.alive(), "the program runs after %d random steps (seed %d)" % (len(done), seed))
        session.save()
        for path in session.saved:
            out = subprocess.run([program, "--print-contents", path], capture_output=True, text=True)
            check(out.returncode == 0 and out.stdout.strip(), "the saved file %s reads back" % os.path.basename(path))
    finally:
        session.close()


def main():
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    steps = int(sys.argv[5]) if len(sys.argv) > 5 else 40
    return chapter(lambda program, source, outdir: run_seed(program, source, outdir, seed, steps),
                   "random session (seed %d)" % seed)


if __name__ == "__main__":
    sys.exit(main())
