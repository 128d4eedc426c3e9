#!/usr/bin/python3
"""Words typed with the Design palette's text tools in the program's window
under a virtual X server and a window manager, with mouse and keys sent
through the X server (XTest), into a MusicXML score of quarter notes:

  1. the lyric tool chosen and words typed before any click ("Gloria in",
     no caret showing): the letters change nothing, the lyric tool stays
     chosen, so a click under the first note and "pax" typed make a
     syllable, and no inscription;
  2. the inscription tool, a click above the first note, "rit" typed,
     Esc, then Ctrl+Z: the inscription is taken back whole;
  3. the inscription tool, a click there again and Esc without
     typing: no empty inscription stays, and it was no undo step: Ctrl+Z
     takes the syllable back. Saved as MusicXML, there are no words, empty
     or not, and no lyrics.

usage: walkthrough_design_typing.py PROGRAM MUSICXML OUTDIR   (run under xvfb-run)
"""
import os
import shutil
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check  # noqa: E402
from walkthrough_design import tool_x  # noqa: E402
from walkthrough_desktop import Desktop  # noqa: E402
from walkthrough_choir_verses import staves  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import window_rect  # noqa: E402

INSCRIPTION_TOOL, LYRIC_TOOL = 1, 2
# The Design palette's tool row, above the main window's bottom edge.
TOOL_ROW_UP = 102


def run(program, source, outdir):
    from Xlib import display
    d = display.Display()
    wm = window_manager(d)
    app = Desktop(d, program, outdir)
    keys = app.keys
    song = os.path.join(outdir, "song.xml")
    shutil.copyfile(source, song)
    try:
        app.start(song)
        tool_y = window_rect(d, app.main)[3] - TOOL_ROW_UP
        app.hover(400, 300)
        keys.press("d", "Alt_L")
        keys.press("w", "Alt_L")
        for _ in range(7):
            keys.press("Down")
        keys.press("Return")
        app.idle()
        s0 = app.shot("start")
        lines = staves(s0, 150, 700)[0]
        top, bottom, gap = lines[0], lines[4], (lines[4] - lines[0]) / 4
        # Just before the first note (the click goes to the nearest one).
        x = min(x for x in range(s0.w) if all(s0.drawn(x + k, top) for k in range(0, 200, 5))) + 45

        def saved(name):
            path = os.path.join(outdir, name)
            app.save_as(path)
            root = ET.parse(path).getroot()
            return [w.text or "" for w in root.iter("words")], [l.findtext("text") for l in root.iter("lyric")]

        # 1. Words typed with the lyric tool before a click.
        app.click(tool_x(LYRIC_TOOL), tool_y)
        app.hover(x, int(bottom + 2 * gap))
        keys.type("Gloria in")
        app.click(x, int(bottom + 2 * gap))
        keys.type("pax")
        keys.press("Escape")
        words, lyrics = saved("typed.xml")
        check(lyrics == ["pax"] and not words,
              "letters typed before the click changed nothing, the click made a syllable: lyrics %s, words %s"
              % (lyrics, words))

        # 2. An inscription typed and undone.
        app.click(tool_x(INSCRIPTION_TOOL), tool_y)
        app.click(x, int(top - gap))
        keys.type("rit")
        keys.press("Escape")
        keys.press("z", "Control_L")
        # 3. An inscription left empty, then Ctrl+Z.
        app.click(tool_x(INSCRIPTION_TOOL), tool_y)
        app.click(x, int(top - gap))
        keys.press("Escape")
        keys.press("z", "Control_L")
        words, lyrics = saved("undone.xml")
        check(not words, "undo and Esc leave no inscription behind, empty or not: %s" % words)
        check(not lyrics, "the empty inscription was no undo step: Ctrl+Z took the syllable back: %s" % lyrics)
        return 0
    finally:
        app.kill()
        wm.kill()
        wm.wait()


def main():
    return chapter(run, "design typing walkthrough")


if __name__ == "__main__":
    sys.exit(main())
