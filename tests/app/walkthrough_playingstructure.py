#!/usr/bin/python3
"""Structural commands given while the score plays, in the program's window
under a virtual X server with a window manager, by keys sent through the X
server. The program plays into a silent sound device of the test's own (an
ALSA configuration in the test's home whose default device is the null
plugin), so that playback runs without a sound card.

nocturne.sfd: one piece of 32 measures for piano, 75 notes.
  1. Ctrl+L plays it: the green playhead shows and moves on;
  2. while it plays, Composition > Add piece, and once the playhead has
     moved on (the cursor follows it back into piece 1), Composition >
     Delete piece: the new piece goes, the playhead still moves on;
  3. Ctrl+T stops, Ctrl+S saves: the file holds piece 1 with all its notes
     and no second piece;
  4. Ctrl+Z gives the new piece back: saved again, the file holds two
     pieces, piece 1 still with all its notes.

usage: walkthrough_playingstructure.py PROGRAM SFD OUTDIR   (run under tests/under_x.py)
"""
import os
import re
import shutil
import sys

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Session, chapter, check, contents  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import wait  # noqa: E402

PLAYHEAD = (0, 142, 0)


def playhead(shot, colour=PLAYHEAD):
    """The column of the green playhead line in the window, or None: the
    leftmost column with a long run of its colour (the green Play button
    of the toolbar is far shorter)."""
    counts = {}
    pixels = bytes(shot.p)
    for m in re.finditer(re.escape(bytes(colour)), pixels):
        if m.start() % 3 == 0:
            x = m.start() // 3 % shot.w
            counts[x] = counts.get(x, 0) + 1
    columns = [x for x, n in counts.items() if n >= 80]
    return min(columns) if columns else None


class Player(Session):
    """The session with a home of its own whose ALSA configuration plays
    into the null device."""

    def __init__(self, program, source, outdir):
        home = os.path.join(outdir, "home")
        os.makedirs(home, mode=0o700, exist_ok=True)
        os.chmod(home, 0o700)
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        super(Session, self).__init__(program, outdir)
        self.env.update(HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home)
        # No audio server of the machine answers in place of the null device.
        self.env.pop("PULSE_SERVER", None)
        self.env["XDG_RUNTIME_DIR"] = home
        self.song = os.path.join(outdir, "nocturne.sfd")
        shutil.copyfile(source, self.song)
        self.start()

    def moved_on(self, what, since):
        """Waits until the playhead shows at another column than since; its
        column."""
        seen = []

        def moved():
            seen[:] = [playhead(self.shot("playing"))]
            return seen[0] is not None and seen[0] != since
        wait(what, moved, 30)
        return seen[0]

    def saved(self, what):
        """Ctrl+S; waits until the file is written anew; what it holds."""
        before = os.stat(self.song).st_mtime_ns
        self.keys.press("s", "Control_L")
        held = []

        def written():
            if os.stat(self.song).st_mtime_ns == before:
                return False
            try:
                held[:] = contents(self.program, self.song)
            except Exception:
                return False
            return any(line.strip().startswith("Music:") for line in held)
        wait(what, written)
        return held


def pieces(held):
    return [line.strip() for line in held if line.strip().startswith("Piece ")]


def notes(held):
    return [line.strip().split(",")[0] for line in held if line.strip().startswith("Music:")]


def run(program, source, outdir):
    d = display.Display()
    wm = window_manager(d)
    s = None
    try:
        s = Player(program, source, outdir)
        s.menu("f", "o")
        s.dialog(s.song)
        s.opened(s.song)
        s.settled("opened")
        before = contents(program, s.song)
        print("\n".join(pieces(before) + notes(before)))
        check(len(pieces(before)) == 1 and notes(before) == ["Music: 75 notes"], "one piece with 75 notes opened")

        # 1. Playback with the null device.
        check(playhead(s.shot("stopped")) is None, "no playhead before playback")
        s.keys.press("l", "Control_L")
        start = s.moved_on("the playhead to show (playback runs)", None)
        at = s.moved_on("the playhead to move on (playback runs)", start)
        check(s.proc.poll() is None, "the program plays (playhead at %d, then %d)" % (start, at))

        # 2. Add piece, the playhead moves on, Delete piece.
        s.menu("o", "p")
        at = s.moved_on("the playhead to move on after Add piece", at)
        s.menu("o", "d")
        # Whether playback still runs is checked once the file has told what
        # the command deleted.
        try:
            at = s.moved_on("the playhead to move on after Delete piece", at)
            still = True
        except AssertionError:
            still = False

        # 3. Stopped and saved.
        s.keys.press("t", "Control_L")
        wait("the playhead to go (playback stopped)", lambda: playhead(s.shot("stopped")) is None)
        held = s.saved("the saved file")
        print("\n".join(pieces(held) + notes(held)))
        check(pieces(held) == pieces(before), "piece 1 is kept as it was and the new piece is gone: %s" % pieces(held))
        check(notes(held) == notes(before), "piece 1 keeps all its notes: %s" % notes(held))
        check(still, "playback ran on after Delete piece (the playhead moved on to column %s)" % at)

        # 4. Undo gives the new piece back.
        s.keys.press("z", "Control_L")
        held = s.saved("the file saved after Ctrl+Z")
        print("\n".join(pieces(held) + notes(held)))
        check(len(pieces(held)) == 2 and pieces(held)[0] == pieces(before)[0],
              "Ctrl+Z gives the new piece back after piece 1: %s" % pieces(held))
        check(notes(held) == notes(before), "piece 1 still has all its notes: %s" % notes(held))
        check(s.proc.poll() is None, "the program still runs")
    finally:
        if s:
            s.close()
        wm.terminate()
        wm.wait()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of structural commands while the score plays"))
