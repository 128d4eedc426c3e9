#!/usr/bin/python3
"""The item edits of the view's context menu: the real program under a
virtual X server, driven by mouse and keys sent through the X server.

Into a MusicXML score of four empty measures:
  1. a tempo mark from the Notes palette (I and a click into the first
     measure): saved as MusicXML it holds the palette's 120 to the quarter;
  2. the mark clicked with the Point tool, a right click on it, and the
     menu's first entry, Tempo..., chosen by keys: the tempo dialog shows;
     76 typed over its tempo and Return pressed;
  3. saved as MusicXML again, the metronome mark says 76 and the sound 76
     quarters a minute; Ctrl+Z brings back 120.

usage: walkthrough_itemedit.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, program_idle, Session, wait  # noqa: E402
from walkthrough_files import private_program  # noqa: E402
from walkthrough_tree import click as click_button  # noqa: E402
from window_edit import VIEW_LEFT, Staff, windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402


def tempos(path):
    """The metronome marks of a MusicXML file as (beat unit, per minute),
    and the tempos of its sounds."""
    root = ET.parse(path).getroot()
    marks = [(m.findtext("beat-unit"), m.findtext("per-minute")) for m in root.iter("metronome")]
    sounds = [s.get("tempo") for s in root.iter("sound") if s.get("tempo")]
    return marks, sounds


def ink_above(shot, staff, x0, x1):
    """The inked points above the staff between the columns."""
    return {(x, y) for y in range(max(0, int(staff.top - 8 * staff.gap)), staff.top - 1)
            for x in range(x0, x1) if shot.ink(x, y)}


def run(program, source, outdir):
    program = private_program(program, os.path.join(outdir, "program"))
    session = Session(program, source, outdir)
    d, keys, proc, song = session.d, session.keys, session.proc, session.song
    menu, dialog, shot, click = session.menu, session.dialog, session.shot, session.click
    try:
        known = {w.id for w in windows(d, "")}

        def save_as(path, what):
            session.save_as(path, what)
            known.update(w.id for w in windows(d, ""))

        menu("f", "o")
        dialog(song)
        program_idle(d)
        known.update(w.id for w in windows(d, ""))

        # 1. The tempo mark from the Notes palette, into the first measure.
        staff = Staff(shot("before"))
        x0, x1 = staff.measure(0)
        x0 = max(x0, VIEW_LEFT)
        before = ink_above(shot("empty"), staff, x0, x1)
        keys.press("q")
        keys.press("i")
        click(x0 + (x1 - x0) * 0.05, staff.lines[0][0])
        keys.press("q")
        program_idle(d)
        mark = ink_above(shot("entered"), staff, x0, x1) - before
        check(len(mark) > 20, "the tempo mark is drawn above the staff (%d points)" % len(mark))
        first = os.path.join(outdir, "entered.xml")
        save_as(first, "the MusicXML file with the mark")
        marks, sounds = tempos(first)
        check(marks == [("quarter", "120")], "the mark is 120 to the quarter: %s" % marks)

        # 2. Selected by a click on it, then Tempo... from the context menu.
        xs = sorted(x for x, _ in mark)
        ys = sorted(y for _, y in mark)
        at = xs[len(xs) // 2], ys[len(ys) // 2]
        # The point of the mark nearest its middle: a click there hits it.
        at = min(mark, key=lambda p: (p[0] - at[0]) ** 2 + (p[1] - at[1]) ** 2)
        click(*at)
        ox, oy, _, _ = window_rect(d, session.main)
        click_button(d, ox + at[0], oy + at[1], 3)
        program_idle(d)
        keys.press("Down")
        keys.press("Return")
        wait("the tempo dialog", lambda: any(w.id not in known for w in windows(d, "Tempo")), 20)
        program_idle(d)
        tempo_dialog = [w for w in windows(d, "Tempo") if w.id not in known][0]
        keys.enter("76")
        wait("the tempo dialog to close", lambda: all(w.id != tempo_dialog.id for w in windows(d, "")), 20)
        program_idle(d)

        # 3. The file says the new tempo; undo gives the old one back.
        second = os.path.join(outdir, "edited.xml")
        save_as(second, "the MusicXML file after the edit")
        marks, sounds = tempos(second)
        check(marks == [("quarter", "76")], "the mark is 76 to the quarter: %s" % marks)
        check("76" in sounds, "the sound plays 76 quarters a minute: %s" % sounds)
        keys.press("z", "Control_L")
        program_idle(d)
        third = os.path.join(outdir, "undone.xml")
        save_as(third, "the MusicXML file after undo")
        marks, _ = tempos(third)
        check(marks == [("quarter", "120")], "undo brings back 120: %s" % marks)
        check(proc.poll() is None, "the program still runs")
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of the item edits"))
