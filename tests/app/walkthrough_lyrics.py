#!/usr/bin/python3
"""Lyrics typed in place in the program's window under a virtual X
server, with mouse and keys sent through it (XTest). Into a MusicXML score
of four measures of quarter notes, with the Design palette's lyric tool:

  1. a syllable clicked under the last note and typed ("Ky"): the Undo
     button of the Edit tool bar is enabled while the syllable is typed,
     and a click on it ends the edit and takes the typing back;
  2. a syllable under the third note of the last measure, typed on past
     the last note ("Glo-ri-"): the syllables stop at the last note, the
     next one is refused with a message, the score keeps its four
     measures;
  3. a syllable typed and ended with Esc, then Ctrl+Z: the syllable is
     taken back with its typing (an empty one is no text to keep) and no
     text is edited any more, so that Ctrl+S saves the score.

usage: walkthrough_lyrics.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Window, chapter, check, contents, wait  # noqa: E402
from walkthrough_design import TOOL_Y, tool_x  # noqa: E402
from walkthrough_desktop import message_once  # noqa: E402
from window_edit import Staff, count, dark, windows  # noqa: E402

# The Undo button of the Edit tool bar (from the main window's top-left
# corner), left of the arrow of its list.
UNDO_BUTTON = (186, 63)
UNDO_BOX = (170, 56, 204, 70)
LYRIC_TOOL = 2


def run(program, source, outdir):
    app = Window(program, outdir, "[Tools]\nLanguage=ENU\nStartModule=0\n[FFileEditor]\nLeftPanel=0\n", "lyrics")
    keys, program, shot, click = app.keys, app.program, app.settled, app.click
    song = os.path.join(outdir, "song.xml")
    shutil.copyfile(source, song)
    app.start(song)

    def saved(name):
        path = os.path.join(outdir, name)
        app.save_as(path, "the score " + name)
        return contents(program, path)

    try:
        app.show_page("d", 7)
        s0 = shot("start")
        staff = Staff(s0)
        below = int(staff.bottom + 2 * staff.gap)
        x0, x1 = staff.measure(3)

        def note_x(n):
            """The n-th quarter of the last measure (0 the first)."""
            return x0 + (x1 - x0) * (0.2 + 0.21 * n)

        def undo_ink():
            return count(app.shot("undo"), dark, UNDO_BOX)

        greyed = undo_ink()

        # 1. A syllable typed under the last note; the Undo button takes
        # the typing back.
        click(tool_x(LYRIC_TOOL), TOOL_Y)
        click(note_x(3), below)
        keys.type("Ky")
        wait("the Undo button enabled while the syllable is typed", lambda: undo_ink() > greyed + 10, 10)
        click(*UNDO_BUTTON)
        keys.press("Escape")
        listed = "\n".join(saved("undone.sfd"))
        check("lyric syllable" not in listed, "the Undo button took the typed syllable back:\n" + listed)

        # 2. Syllables typed on past the last note.
        click(tool_x(LYRIC_TOOL), TOOL_Y)
        click(note_x(2), below)
        known = {w.id for w in windows(app.d, "")}
        keys.type("Glo-ri-")
        check(message_once(app, known), "the syllable past the last note is refused with a message")
        keys.press("Escape")
        listed = "\n".join(saved("lyrics.sfd"))
        check("4 measures" in listed and "2 lyric syllables" in listed,
              "the syllables stop at the last note, the score keeps its four measures:\n" + listed)

        # 3. Esc, then Ctrl+Z: the keys are the commands' again.
        click(tool_x(LYRIC_TOOL), TOOL_Y)
        click(note_x(0), below)
        keys.type("Sanc")
        keys.press("Escape")
        keys.press("z", "Control_L")
        saved_file = os.path.join(outdir, "lyrics.sfd")
        os.remove(saved_file)
        keys.press("s", "Control_L")
        wait("Ctrl+S to save the score after Ctrl+Z", lambda: os.path.exists(saved_file), 20)
        app.idle()
        listed = "\n".join(contents(program, saved_file))
        check("2 lyric syllables" in listed, "Ctrl+Z took the syllable back whole, typing and all:\n" + listed)
        return 0
    finally:
        app.close()


def main():
    return chapter(run, "lyrics walkthrough")


if __name__ == "__main__":
    sys.exit(main())
