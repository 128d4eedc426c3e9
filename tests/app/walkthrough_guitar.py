#!/usr/bin/python3
"""The Guitar palette, driven under a virtual X server with the mouse and
keys sent through the X server:

  1. the Guitar page is the current tool page (as the settings say); six
     clicks on its fretboard hold a G major chord (the top and bottom E
     strings at the third fret, the A string at the second, the others
     open), and each click enters the held notes at the cursor as one
     chord: saved as MusicXML the chord stands in the score's part (a
     flute, which sounds as written) as the strings sound: G2 B2 D3 G3 B3
     G4;
  2. File > Save As writes a native file; closed and opened again it holds
     the same (--print-contents) and exports the same chord.

The program runs from a folder of its own (its files linked there), so that
its settings file is this test's alone.

usage: walkthrough_guitar.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import struct
import sys
import xml.etree.ElementTree as ET

from Xlib import X

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import TITLE, chapter, check, contents, pitches, program_idle, wait, Window  # noqa: E402
from window_edit import windows  # noqa: E402
from window_smoke import until, window_rect  # noqa: E402

GUITAR_PAGE = 8  # the tool pages' order: Notes, Symbols, ..., Piano, Guitar
# Places in the main window (from its top-left corner): the Chords item of
# the Windows menu; from the top of the tool page (the tool notebook, 110
# high, stands on the window's bottom frame of 8): the Chords page's mode
# button, the frame-editor button and the first two buttons of the frame
# row.
CHORDS_ITEM = (382, 140)
TOOLS_FROM_BOTTOM = 8 + 110
MODE_BUTTON, EDIT_FRAME = (29, 9), (455, 36)
FRAME_BUTTONS = ((550, 28), (608, 28))
# Places in the Frame Editor's window: the barre box of the third shown
# fret, the finger box of the top string, the OK button.
BARRE_FRET3, FINGER_TOP_STRING, EDITOR_OK = (285, 224), (267, 284), (298, 333)
OLIVE, WHITE, GREY, BLACK, STRING = (128, 128, 0), (255, 255, 255), (128, 128, 128), (0, 0, 0), (66, 64, 64)


def pixel(s, x, y):
    i = s.at(x, y)
    return tuple(s.p[i:i + 3])


class Fretboard:
    """The fretboard as drawn: the black panel of the open strings, the fret
    wires (a white line after a grey one) and the string lines."""

    def __init__(self, s, top, bottom):
        rows = [y for y in range(top, bottom) if sum(pixel(s, x, y) == OLIVE for x in range(s.w)) > 200]
        check(rows, "the fretboard is drawn")
        self.top, self.bottom = rows[0], rows[-1]
        # The row with the most olive passes between the strings.
        row = max(rows, key=lambda y: sum(pixel(s, x, y) == OLIVE for x in range(s.w)))
        self.wires = [x for x in range(1, s.w) if pixel(s, x, row) == WHITE and pixel(s, x - 1, row) == GREY]
        black = [x for x in range(0, self.wires[0]) if pixel(s, x, row) == BLACK]
        self.panel = (black[0] + black[-1]) // 2
        self.panel_right = black[-1] + 1
        x = (self.wires[0] + self.wires[1]) // 2
        lines = [y for y in range(self.top, self.bottom + 1) if pixel(s, x, y) == STRING]
        self.strings = [y - 1 for i, y in enumerate(lines) if i == 0 or lines[i - 1] != y - 1]

    def point(self, string, fret):
        """Fret 0: the open string on the panel; fret k: the middle of cell k."""
        if fret == 0:
            return self.panel, self.strings[string]
        left = self.panel_right if fret == 1 else self.wires[fret - 2]
        return (left + self.wires[fret - 1]) // 2, self.strings[string]


def chord_of(path):
    """The pitches of a MusicXML file, low to high, and how many notes are
    tied into chords (the <chord/> mark)."""
    order = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    found = pitches(path)
    key = lambda p: int(p[-1]) * 12 + order[p[0]] + p[1:-1].count("#") - p[1:-1].count("b")  # noqa: E731
    chorded = sum(1 for _ in ET.parse(path).getroot().iter("chord"))
    return sorted(found, key=key), chorded


def added_frame(old, new, strings=6):
    """The frame a guitar file gained: (start fret, barre bytes, string
    entries as (further, finger, fret)), the file otherwise the same but for
    its frame count; None when it gained no frame."""
    for at in range(len(new)):
        if new[at] != ord("$") or len(new) - at < 10:
            continue
        used = new[at + 5]
        code = struct.unpack_from("<H", new, at + 8)[0]
        end = at + 10 + code + used + 3 * strings
        if end > len(new) or len(new) - (end - at) != len(old) or new[end:] != old[at:]:
            continue
        differ = [i for i in range(at) if new[i] != old[i]]
        if len(differ) > 2:
            continue
        barre = list(new[at + 10 + code:at + 10 + code + used])
        entries = new[at + 10 + code + used:end]
        return new[at + 4], barre, [tuple(entries[3 * i:3 * i + 3]) for i in range(strings)]
    return None


def viewable(d):
    """The top-level windows shown now, titled or not."""
    found = []
    for w in d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state == X.IsViewable:
                found.append(w)
        except Exception:
            continue
    return found


def run(program, source, outdir):
    # Fretboard clicks stay silent: no message about a missing sound card
    # comes between the clicks.
    app = Window(program, outdir, "[Tools]\nLanguage=ENU\nStartModule=0\n[FProgramModule]\nActiveTool=%d\n"
                 "[Effects]\nPlayGuitar=0\n" % GUITAR_PAGE)
    d, keys, program, folder = app.d, app.keys, app.program, app.folder
    shot, click_in, save_as = app.shot, app.click_in, app.save_as
    song = os.path.join(outdir, "song.xml")
    shutil.copyfile(source, song)
    try:
        app.start(song, title="song - " + TITLE)

        def click(x, y):
            click_in(app.main, x, y)

        # 1. A G major chord held on the fretboard of the docked palette.
        page_top = window_rect(d, app.main)[3] - TOOLS_FROM_BOTTOM

        def on_page(point):
            return point[0], page_top + point[1]

        board = Fretboard(shot("guitar-0"), page_top, page_top + TOOLS_FROM_BOTTOM)
        check(len(board.strings) == 6 and len(board.wires) >= 5,
              "the fretboard shows six strings and its frets: %s, %d wires" % (board.strings, len(board.wires)))
        for string, fret in ((0, 3), (1, 0), (2, 0), (3, 0), (4, 2), (5, 3)):
            click(*board.point(string, fret))
        shot("guitar-1")
        exported = os.path.join(outdir, "guitar.xml")
        save_as(exported, "the MusicXML file")
        held, chorded = chord_of(exported)
        check(held == ["G2", "B2", "D3", "G3", "B3", "G4"] and chorded == 5,
              "the held G major chord is entered as one chord: %s (%d notes joined)" % (held, chorded))
        # 2. The Chords page in frame mode, on G.
        for _ in range(2):
            # Hidden, then shown again: shown, its page comes to the front.
            menu_open = len(viewable(d))
            keys.press("w", "Alt_L")
            wait("the Windows menu", lambda: len(viewable(d)) > menu_open)
            program_idle(d)
            # On a busy machine a click can reach the menu before it takes
            # the pointer and be lost: the menu still stands, and the
            # click is given again.
            for _ in range(3):
                click(*CHORDS_ITEM)
                if until(lambda: len(viewable(d)) == menu_open, 20):
                    break
                program_idle(d)
            wait("the Windows menu to close", lambda: len(viewable(d)) == menu_open)
        click(*on_page(MODE_BUTTON))
        click(*on_page(MODE_BUTTON))
        for _ in range(4):
            keys.press("n")
        program_idle(d)
        click(*on_page(FRAME_BUTTONS[0]))
        click(*on_page(EDIT_FRAME))
        wait("the Frame Editor", lambda: windows(d, "Frame Editor"))
        editor = windows(d, "Frame Editor")[0]
        program_idle(d)
        shipped = os.path.join(folder, "resources", "Templates", "Guitar6.gtr")
        kept = os.path.join(folder, "Templates", "Guitar6.gtr")
        before = open(kept if os.path.exists(kept) else shipped, "rb").read()
        click_in(editor, *BARRE_FRET3)
        known = {w.id for w in viewable(d)}
        click_in(editor, *FINGER_TOP_STRING)
        wait("the finger chooser", lambda: [w for w in viewable(d) if w.id not in known])
        chooser = [w for w in viewable(d) if w.id not in known][0]
        program_idle(d)
        _, _, cw, ch = window_rect(d, chooser)
        click_in(chooser, cw // 2, ch - 33)  # "4", above "T"
        shot("frame-editor")
        click_in(editor, *EDITOR_OK)
        wait("the guitar file to keep the frame", lambda: os.path.exists(kept) and open(kept, "rb").read() != before, 20)
        check(not windows(d, "Frame Editor"), "OK closes the Frame Editor")
        frame = added_frame(before, open(kept, "rb").read())
        check(frame is not None, "the guitar's file gains one frame")
        start, barre, entries = frame
        check(start == 0 and barre[2] == 1 and barre.count(1) == 1 and entries[5][1] == 4
              and [e[2] for e in entries] == [3, 2, 0, 0, 0, 3],
              "the frame kept is the G chord with a barre at the third fret and finger 4 on the top string:"
              " start %d, barre %s, strings %s" % frame)
        click(*on_page(FRAME_BUTTONS[1]))
        # 3. Saved, closed, opened again.
        saved = os.path.join(outdir, "guitar.sfd")
        save_as(saved, "the native file")
        held_there = contents(program, saved)
        notes = [line for line in held_there if "Music:" in line]
        check(notes and "6 notes" in notes[0] and "1 guitar frame" in notes[0],
              "the native file holds the six notes and the frame: %s" % notes)
        # The frame's string entries are stored as the guitar keeps them:
        # the edited frame is the one at the cursor, not the library's.
        edited = bytes(b for e in entries for b in e)
        library = edited[:-2] + bytes([3, edited[-1]])
        stored = open(saved, "rb").read()
        check(edited in stored and library not in stored, "the frame entered is the edited one")
        app.reopen(saved)
        again_native = os.path.join(outdir, "again.sfd")
        save_as(again_native, "the native file of the reopened score")
        check(contents(program, again_native) == held_there and edited in open(again_native, "rb").read(),
              "the reopened score holds the notes and the edited frame again")
        again = os.path.join(outdir, "again.xml")
        save_as(again, "the MusicXML file of the reopened score")
        check(chord_of(again) == (held, chorded), "the reopened score holds the same chord: %s" % (chord_of(again),))
        check(app.proc.poll() is None, "the program still runs")
    finally:
        app.close()


def main():
    return chapter(run, "walkthrough of the guitar")


if __name__ == "__main__":
    sys.exit(main())
