#!/usr/bin/python3
"""Places chosen while the score plays, in the program's window maximised
under a virtual X server with a window manager, by mouse and keys sent
through the X server. The program plays into a silent sound device of the
test's own. The score: a chorale for soprano, alto, tenor and bass of 16
bars of quarter notes at a quarter = 72, every note with its syllable.

  selection:
    1. saved as MusicXML as it was opened;
    2. a click on the soprano's first note, Ctrl+L plays; a click on the
       soprano's E4 in bar 4 (ahead of the playhead), and once the playhead
       has moved on (the cursor follows it back), Shift+Right and Delete;
    3. Ctrl+T stops; saved as MusicXML again: beats 3 and 4 of bar 4 are
       rests in all four parts, without their syllables, and every other
       bar is as it was (bar 1, where the playhead stood, above all).

  tree (the project tree shown):
    1. Composition > Add piece and Add measures (one): piece 2 of two bars,
       saved; the program started again on the saved file;
    2. a click into bar 1 of piece 1, Ctrl+L plays; once the playhead stands
       in bar 3, piece 2's "Voice 1" clicked in the project tree, and once
       the playhead has moved on (the cursor follows it back), Composition
       > Measure properties, "New system after the measure", OK; once the
       playhead has moved on again, Composition > Delete measures, one, OK;
    3. Ctrl+T stops, Ctrl+S saves: piece 1 keeps its 16 bars and its notes,
       piece 2 has one bar left (its first was deleted, no bar was added);
    4. Ctrl+Z gives piece 2's first bar back; piece 2 saved as MusicXML has
       two bars, the second on a new system: the break followed bar 1, the
       bar the musician chose, as when nothing plays.

usage: walkthrough_playingselection.py CHAPTER PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import re
import shutil
import sys
import xml.etree.ElementTree as ET

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, contents, managed  # noqa: E402
from walkthrough_desktop import Desktop  # noqa: E402
from walkthrough_playingmeasure import new_system_after, page_part, system_starts  # noqa: E402
from walkthrough_playingstructure import PLAYHEAD, playhead  # noqa: E402
from window_edit import Staff, windows  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import wait  # noqa: E402

# From the main window's top-left corner: the middle of the project tree's
# title row and a point in its name column; its rows' pitch.
TREE_TITLE_Y = 86
TREE_NAME_X = 60
ROW_PITCH = 19
# The playhead of a view without the keys (the project tree has them).
UNFOCUSED_PLAYHEAD = (255, 127, 127)
# The tree's rows: each piece, then each of its parts with its staff and
# the staff's voice.
PARTS = 4


def bars(path):
    """A MusicXML file's bars, part by part: each as its notes, rests and
    syllables in order ("E4 la", "rest")."""
    out = []
    for part in ET.parse(path).getroot().iter("part"):
        measures = []
        for m in part.iter("measure"):
            notes = []
            for n in m.iter("note"):
                if n.find("rest") is not None:
                    notes.append("rest")
                    continue
                pitch = n.find("pitch")
                words = " ".join(t.text or "" for t in n.iter("text"))
                notes.append((pitch.findtext("step") + pitch.findtext("octave") + " " + words).strip())
            measures.append(notes)
        out.append(measures)
    return out


def pieces(held):
    """The pieces --print-contents names, each with its bars."""
    return [re.sub(r",.*", "", line.strip()) for line in held if line.strip().startswith("Piece ")]


def notes(held):
    return [line.strip().split(",")[0] for line in held if line.strip().startswith("Music:")]


def bars_and_systems(path):
    """A MusicXML file's number of bars and the bars that begin a system of
    their own."""
    root = ET.parse(path).getroot()
    return len(root.find("part").findall("measure")), system_starts(root)


def any_playhead(shot):
    """The playhead drawn by a view with the keys or without (the project
    tree has them), as (column, its top row), or None: the leftmost column
    with a long run of its colour."""
    found = []
    for colour in (PLAYHEAD, UNFOCUSED_PLAYHEAD):
        x = playhead(shot, colour)
        if x is not None:
            top = next(y for y in range(shot.h) if bytes(shot.p[shot.at(x, y):shot.at(x, y) + 3]) == bytes(colour))
            found.append((x, top))
    return min(found) if found else None


def heads(staff, shot, n):
    """The note heads of bar n (0 the first) of the staff, left to right:
    clusters of inked columns on and near the staff (the syllables below
    it left out), each as (x middle, y of its lowest ink)."""
    x0, x1 = staff.measure(n)
    y0, y1 = int(staff.top - 3 * staff.gap), int(staff.bottom + 1.5 * staff.gap)
    clusters, current = [], []
    for x in range(x0 + 2, x1 - 1):
        ys = [y for y in range(y0, y1) if y not in staff.line_rows and shot.ink(x, y)]
        if ys:
            current.append((x, max(ys)))
        elif current:
            clusters.append(current)
            current = []
    if current:
        clusters.append(current)
    return [((c[0][0] + c[-1][0]) // 2, max(y for _, y in c)) for c in clusters if len(c) >= 3]


class Chorale:
    """The program on a copy of the chorale, its main window maximised,
    playing into the null device."""

    def __init__(self, d, program, source, outdir, tree):
        self.d, self.outdir = d, outdir
        self.app = Desktop(d, program, outdir)
        settings = os.path.join(os.path.dirname(self.app.program), "ProgramSetting.ini")
        with open(settings, encoding="utf-8") as f:
            text = f.read()
        if tree:
            text = text.replace("[FFileEditor]\nLeftPanel=0\n", "")
        with open(settings, "w", encoding="utf-8") as f:
            f.write(text + "[FProgramModule]\nWindowState=2\n")
        self.song = os.path.join(outdir, "chorale.xml")
        shutil.copyfile(source, self.song)
        self.seen = None
        self.start(self.song)

    def start(self, path):
        """The program started on the file; once its window is maximised,
        the first staff of the page it shows, which is the soprano's of the
        first system."""
        self.app.start(path)
        self.app.maximised()
        self.staff = Staff(page_part(self.app.shot("opened")))
        check(len(self.staff.bars) >= 5, "the first system shows four bars (bar lines at %s)" % (self.staff.bars,))
        self.heads = self.app.shot("heads")

    def head(self, bar, n):
        """Where a click takes note n of the soprano's bar (0 the first; -1
        the last) in the first system: the middle of its head."""
        x, lowest = heads(self.staff, self.heads, bar)[n]
        return x, lowest - int(self.staff.gap / 2)

    def look(self, name):
        """The playhead now, as any_playhead."""
        self.seen = any_playhead(self.app.shot(name))
        return self.seen

    def in_bar(self, at, bar):
        """Whether the playhead at stands in that bar of the first system."""
        x0, x1 = self.staff.measure(bar)
        return at is not None and at[1] <= self.staff.bottom and x0 < at[0] < x1

    def moved_on(self, what, since, test=lambda at: True):
        """Waits until the playhead shows at another column than since, and
        passes test; where it shows."""
        wait(what, lambda: self.look("playing") is not None and self.seen[0] != since and test(self.seen), 120)
        return self.seen[0]

    def play_from(self, point):
        """Ctrl+L plays from the note clicked at point (of the main window)
        once the playhead is seen in the first bar; on a busy machine the
        first look may come later, and playback starts again. The
        playhead's first column."""
        for attempt in range(5):
            self.app.keys.press("l", "Control_L")
            start = self.moved_on("the playhead to show (playback runs)", None)
            if self.in_bar(self.seen, 0):
                return start
            print("the playhead was first seen at %s, beyond the first bar: again" % (self.seen,))
            self.stop()
            self.app.click(*point)
        check(False, "the playhead is seen in the first bar")

    def stop(self):
        self.app.hover(400, 300)
        self.app.keys.press("t", "Control_L")
        wait("the playhead to go (playback stopped)", lambda: any_playhead(self.app.shot("stopped")) is None)

    def one_measure(self, letter):
        """Composition > Add measures (letter m) or Delete measures (u),
        their count dialog answered with one."""
        dialogs = lambda: [w for w in windows(self.d, "") if w.id != self.app.main.id and managed(w)]
        self.app.keys.press("o", "Alt_L")
        self.app.keys.press(letter)
        wait("the count dialog", dialogs, 30)
        self.app.idle()
        self.app.keys.enter("1")
        wait("the count dialog to close", lambda: not dialogs(), 30)

    def saved(self, name):
        path = os.path.join(self.outdir, name)
        self.app.save_as(path)
        return path

    def saved_again(self, path):
        """Ctrl+S; once the file is written anew, what it holds."""
        before = os.stat(path).st_mtime_ns
        self.app.hover(900, 400)
        self.app.keys.press("s", "Control_L")
        held = []

        def written():
            if os.stat(path).st_mtime_ns == before:
                return False
            try:
                held[:] = contents(self.app.program, path)
            except Exception:
                return False
            return any(line.strip().startswith("Music:") for line in held)
        wait("the saved file", written)
        return held


def chorale_chapter(tree, steps):
    """A chapter on the chorale (with the project tree shown or hidden):
    steps(d, s, outdir) with the program started (s, a Chorale) under a
    window manager of its own; the program runs on to the end."""
    def run(program, source, outdir):
        d = display.Display()
        wm = window_manager(d)
        s = Chorale(d, program, source, outdir, tree)
        try:
            steps(d, s, outdir)
            check(s.app.proc.poll() is None, "the program still runs")
        finally:
            s.app.kill()
            wm.terminate()
            wm.wait()
    return run


def selection(d, s, outdir):
    app = s.app
    # 1. As opened.
    before = bars(s.saved("before.xml"))
    check(len(before) == 4 and all(len(p) == 16 for p in before), "four parts of 16 bars opened")
    check(before[0][3][2] == "E4 um cor", "the soprano's bar 4 sings E4 on its third beat: %s" % before[0][3])
    first, e4 = s.head(0, -4), s.head(3, 2)
    print("the soprano's first note at %s, its E4 in bar 4 at %s" % (first, e4))
    check(s.look("stopped") is None, "no playhead before playback")

    # 2. The first note clicked, playback, the E4 clicked; once the
    # cursor has followed the playhead back, Shift+Right and Delete.
    app.click(*first)
    start = s.play_from(first)
    app.click(*e4)
    at = s.moved_on("the playhead to move on after the click (the cursor follows it back)", start,
                    lambda at: at[1] <= s.staff.bottom and at[0] < s.staff.bars[3][1])
    print("the cursor followed the playhead back, left of bar 4 (at %d)" % at)
    app.keys.press("Right", "Shift_L")
    app.keys.press("Delete")
    check(app.proc.poll() is None and s.look("still playing") is not None, "the program plays on")

    # 3. Stopped and saved.
    s.stop()
    after = bars(s.saved("after.xml"))
    for p, name in enumerate(["soprano", "alto", "tenor", "bass"]):
        check(after[p][0] == before[p][0], "the %s's bar 1 is as it was: %s" % (name, after[p][0]))
        check(len(after[p][3]) >= 3 and after[p][3][:2] == before[p][3][:2]
              and after[p][3][2:] == ["rest"] * (len(after[p][3]) - 2),
              "the %s's bar 4 keeps its first two beats, its last two are rests: %s (was %s)"
              % (name, after[p][3], before[p][3]))
        others = [m + 1 for m in range(16) if m != 3 and after[p][m] != before[p][m]]
        check(not others, "no other bar of the %s changed (changed: %s)" % (name, others))


def tree(d, s, outdir):
    app = s.app
    # 1. Piece 2 of two bars, saved; the program started again on it.
    app.keys.press("o", "Alt_L")
    app.keys.press("p")
    s.one_measure("m")
    song = s.saved("two-pieces.sfd")
    held = contents(app.program, song)
    print("\n".join(held))
    check(pieces(held) == ["Piece 1: 16 measures", "Piece 2: 2 measures"], "piece 2 of two bars: %s" % pieces(held))
    app.exit()
    s.start(song)

    # 2. Bar 1 of piece 1 clicked, playback to bar 3; piece 2's "Voice 1"
    # in the tree; Measure properties, then Delete measures, each once
    # the cursor has followed the playhead back.
    first = s.head(0, -4)
    app.click(*first)
    start = s.play_from(first)
    at = s.moved_on("the playhead to reach bar 3", start, lambda at: s.in_bar(at, 2))
    # The tree's rows: piece 1, its four parts each with a staff and a
    # voice, then piece 2, its part, staff and voice.
    voice_row = TREE_TITLE_Y + (1 + 3 * PARTS + 4) * ROW_PITCH
    app.click(TREE_NAME_X, voice_row)
    at = s.moved_on("the playhead to move on after the tree's row", at)

    # Entries greyed for the place count among the menu's as well.
    new_system_after(d, app, outdir, lambda p, i: min(p[i:i + 3]) < 235)
    at = s.moved_on("the playhead to move on after Measure properties", at)
    s.one_measure("u")
    check(app.proc.poll() is None and s.look("still playing") is not None, "the program plays on")

    # 3. Stopped and saved: piece 1 whole, piece 2 of one bar.
    s.stop()
    held = s.saved_again(song)
    check(pieces(held) == ["Piece 1: 16 measures", "Piece 2: 1 measure"] and notes(held) == ["Music: 256 notes"],
          "piece 1 keeps its 16 bars and its notes, piece 2 lost its first bar, none was added: %s %s"
          % (pieces(held), notes(held)))
    # 4. Ctrl+Z gives piece 2's first bar back; piece 2 (the last page's
    # last piece: Ctrl+PgDn and Ctrl+End in the view) saved as MusicXML:
    # two bars, the second on a new system.
    app.keys.press("z", "Control_L")
    app.click(*first)
    app.keys.press("Next", "Control_L")
    app.keys.press("End", "Control_L")
    second = bars_and_systems(s.saved("piece2.xml"))
    check(second == (2, {"2"}), "piece 2 has two bars, a new system after the first (bars, system starts: %s)"
          % (second,))


if __name__ == "__main__":
    name = sys.argv.pop(1)
    sys.exit(chapter({"selection": chorale_chapter(False, selection), "tree": chorale_chapter(True, tree)}[name],
                     "walkthrough of a place chosen while the score plays: " + name))
