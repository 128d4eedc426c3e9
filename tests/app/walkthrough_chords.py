#!/usr/bin/python3
"""The Chords palette, driven under a virtual X server with the mouse and
keys sent through the X server:

  1. the Chords page is the current tool page; "maj" clicked, the base
     stepped to 7 with the page's keys and the raised eleventh (its style
     "#" kept in the settings) clicked: Cmaj7#11 is entered as a chord
     symbol;
  2. Esc releases the palette's buttons; the cursor moved off the symbol
     and back onto it, the palette shows Cmaj7#11 again;
  3. the mode button twice, then the frame drop-down: a click on its frame
     enters a guitar frame of that chord; the mode button twice again, then
     the root's face: the chord is entered as notes (C E G B F#);
  4. the score is selected and the palette's save button saves the notes
     as a library chord "Mine" named "maj7": "Chords.ini" lists it first;
  5. the program started again: the first button of the library row is the
     saved chord, and a click on it enters a symbol named "Cmaj7";
  6. the saved scores hold what was entered (--print-contents and the
     chord code in the native file);
  7. the notes of C7#11 and of C13 entered on the Piano page's keys in
     chord mode: with the cursor on each the palette, in its chord-notes
     mode, shows the chord's name as it shows the chord built on its
     buttons.

The program runs from a folder of its own (its files linked there), so that
its settings file and its library are this test's alone.

usage: walkthrough_chords.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import configparser
import os
import shutil
import sys

from Xlib import X

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import TITLE, Window, chapter, check, contents, pitches, wait  # noqa: E402
from walkthrough_piano import Keyboard, dark  # noqa: E402
from window_edit import Staff, windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402

CHORDS_PAGE, PIANO_PAGE = 4, 7  # Notes, Symbols, Expanded, Terms, Chords, Intervals, Design, Piano, ...
# The palette's controls in the main window: the palette's own place plus
# (11, 448) while it is docked (the window's frame, the menu and tool bars
# and the document above the tool notebook at the window's bottom).
OFFSET = (11, 448)
MODE_BUTTON = (18, 13)
MAJOR_FACE = (100, 40)
ROOT_FACE = (55, 13)
ADD11_FACE = (400, 13)
SAVE_BUTTON = (445, 40)
CHORDS_BUTTON = (445, 67)
FIRST_LIBRARY_BUTTON = (536, 13)
# The buttons' row and the chord's name under them, compared before and
# after the cursor comes back to the symbol.
BUTTONS_AREA = (40, 0, 500, 84)
# The chord's name under the buttons, after the root letter (where the
# name's editor shows its caret while it has the focus).
NAME_AREA = (60, 56, 430, 83)
# Cmaj7#11 as its chord code: four elements, no bass, root C, "maj", base
# 7, the eleventh raised with the style "#".
CMAJ7S11 = bytes([4, 0, 0x00, 0x30, 0x12, 0xD5])


def on_palette(x, y):
    return x + OFFSET[0], y + OFFSET[1]


def run(program, source, outdir):
    app = Window(program, outdir, "[Tools]\nLanguage=ENU\nStartModule=0\n[FProgramModule]\nActiveTool=%d\n"
                 "[Chords]\nChordAddition=0\nChordAdd11=1\nChordAddStyle=2\n[Effects]\nPlayGuitar=0\nPlayPiano=0\n" % CHORDS_PAGE)
    d, keys, program, folder = app.d, app.keys, app.program, app.folder
    shot, click_in, save_as = app.shot, app.click_in, app.save_as
    song = os.path.join(outdir, "song.xml")
    shutil.copyfile(source, song)
    app.start(song, title="song - " + TITLE)
    try:
        def area(s, box):
            x0, y0, x1, y1 = box
            x0, y0 = on_palette(x0, y0)
            x1, y1 = on_palette(x1, y1)
            return bytes(s.p[s.at(x, y):s.at(x, y) + 3][i] for y in range(y0, y1) for x in range(x0, x1) for i in range(3))

        def click(place):
            click_in(app.main, *on_palette(*place))

        # 1. Cmaj7#11 built on the palette and entered as a symbol.
        click(MAJOR_FACE)
        keys.press("m")
        keys.press("m")
        click(ADD11_FACE)
        built = area(shot("chords-1-built"), BUTTONS_AREA)
        symbol = os.path.join(outdir, "symbol.sfd")
        save_as(symbol, "the native file with the symbol")
        check(CMAJ7S11 in open(symbol, "rb").read(), "Cmaj7#11 is entered as a chord symbol")
        check(any("1 chord symbol" in line for line in contents(program, symbol)),
              "the score holds one chord symbol")

        # 2. The palette follows the cursor back onto the symbol.
        keys.press("Escape")
        released = area(shot("chords-2-released"), BUTTONS_AREA)
        check(released != built, "Esc releases the palette's buttons")
        keys.press("Right")
        keys.press("Left")
        shown = area(shot("chords-3-cursor"), BUTTONS_AREA)
        check(shown == built, "with the cursor on the symbol the palette shows Cmaj7#11 again")

        # 3. As a frame (the mode button twice), then as notes.
        click(MODE_BUTTON)
        click(MODE_BUTTON)
        before = {w.id for w in d.screen().root.query_tree().children}
        click(CHORDS_BUTTON)
        shot("chords-4-frame")
        wait("the frame drop-down", lambda: any(
            w.id not in before and w.get_attributes().map_state == X.IsViewable
            for w in d.screen().root.query_tree().children))
        app.idle()
        drop = [w for w in d.screen().root.query_tree().children
                if w.id not in before and w.get_attributes().map_state == X.IsViewable][0]
        _, _, dw, dh = window_rect(d, drop)
        click_in(drop, dw // 2, dh // 2)
        shot("chords-5-frame-drawn")
        click_in(drop, dw - 9, 8)  # its close button
        wait("the frame drop-down to close", lambda: drop.id not in {
            w.id for w in d.screen().root.query_tree().children if w.get_attributes().map_state == X.IsViewable}, 10)
        framed = os.path.join(outdir, "framed.sfd")
        save_as(framed, "the native file with the frame")
        held = contents(program, framed)
        music = [line for line in held if "Music:" in line]
        check(music and "1 guitar frame" in music[0] and "1 chord symbol" in music[0],
              "the score holds the symbol and a frame: %s" % music)
        check(open(framed, "rb").read().count(CMAJ7S11) >= 2, "the frame carries the chord Cmaj7#11")

        click(MODE_BUTTON)
        click(MODE_BUTTON)
        click(ROOT_FACE)
        exported = os.path.join(outdir, "notes.xml")
        save_as(exported, "the MusicXML file")
        found = pitches(exported)
        check(sorted(found) == sorted(["C4", "E4", "G4", "B4", "F#5"]),
              "Cmaj7#11 is entered as the notes C E G B F#: %s" % found)
        # 4. The notes saved as a library chord.
        click(MODE_BUTTON)
        click(MODE_BUTTON)  # back to symbols
        keys.press("a", "Control_L")
        click(SAVE_BUTTON)
        wait("the Chord dialog", lambda: windows(d, "Chord"))
        app.idle()
        keys.type("maj7")
        keys.press("Tab")
        keys.press("Tab")
        keys.type("my chord")
        keys.press("Tab")
        keys.type("Mine")
        keys.press("Return")
        index = os.path.join(folder, "Chords.ini")
        wait("Chords.ini", lambda: os.path.exists(index))
        app.idle()
        check(not windows(d, "Chord"), "Save closes the Chord dialog")
        ini = configparser.ConfigParser(strict=False, interpolation=None)
        ini.optionxform = str
        ini.read(index, encoding="utf-8")
        check(ini.get("Chords", "Chord0", fallback="") == "Mine"
              and os.path.exists(os.path.join(folder, "Templates", "Mine.chd")),
              "the saved chord heads the library: %s" % dict(ini["Chords"]) if ini.has_section("Chords") else "")
        check(b"maj7" in open(os.path.join(folder, "Templates", "Mine.chd"), "rb").read(),
              "the chord file keeps the name typed")
        app.close()

        # 5. After a restart the library row begins with the saved chord.
        empty = os.path.join(outdir, "empty.xml")
        shutil.copyfile(source, empty)
        app.start(empty, title="empty - " + TITLE)
        click(FIRST_LIBRARY_BUTTON)
        library = os.path.join(outdir, "library.sfd")
        save_as(library, "the native file with the library chord")
        data = open(library, "rb").read()
        check(any("1 chord symbol" in line for line in contents(program, library)) and b"maj7" in data,
              "the first button of the library row enters the saved chord after a restart")

        # 7. Chords entered as notes on the piano's keys, recognised. The
        # names to expect, built on the palette's buttons in its chord-notes
        # mode (they enter their notes at the cursor, in the first measure):
        # the base is 7 and the eleventh raised with "#" since step 1.
        def name(label="chords-name"):
            return area(shot(label), NAME_AREA)

        def built(what, act):
            before = name()
            act()
            wait("the palette to show " + what, lambda: name() != before)
            app.idle()
            return name("chords-7-" + what.replace("#", "s"))

        click(MODE_BUTTON)  # chord notes: the palette reads the notes at the cursor
        keys.press("Escape")  # nothing held: the symbol at the cursor pressed maj and #11
        sharp11 = built("C7#11", lambda: click(ADD11_FACE))
        click(ADD11_FACE)  # released: C7
        thirteen = built("C13", lambda: [keys.press("m") for _ in range(3)])  # 9, 11, 13
        check(sharp11 != thirteen, "the palette names C7#11 and C13 apart")

        app.page(PIANO_PAGE)
        piano = shot("chords-piano")
        kb = Keyboard(piano)
        staff = Staff(shot("chords-staff"))
        x0, x1 = staff.measure(1)
        app.click(x0 + (x1 - x0) * 0.1, staff.lines[2][0])
        def black(octave, step):
            """A point low on the black key after a white one (the value a
            key enters depends on the height), beside the line between the
            white keys, which runs on below it."""
            x = kb.black(octave, step)[0] + 2
            y = kb.y
            while y < kb.bottom and dark(piano, x, y + 1):
                y += 1
            return x, y - 3

        chords = [("C7#11", sharp11, ["C4", "E4", "G4", "A#4", "F#5"],
                   [kb.white(5, 0), kb.white(5, 2), kb.white(5, 4), black(5, 5), black(6, 3)]),
                  ("C13", thirteen, ["C4", "E4", "G4", "A#4", "D5", "A5"],
                   [kb.white(5, 0), kb.white(5, 2), kb.white(5, 4), black(5, 5), kb.white(6, 1), kb.white(6, 5)])]
        for i, (what, shown, notes, keys_struck) in enumerate(chords):
            if i:
                app.page(PIANO_PAGE)
                keys.press("Right", "Control_L")  # past the chord before
            app.click(*kb.panel(2, 0))  # chord mode
            for point in keys_struck:
                app.click(*point)
            app.click(*kb.panel(2, 0))
            entered = os.path.join(outdir, "entered-%d.xml" % i)
            save_as(entered, "the MusicXML file with " + what)
            found = pitches(entered)[-len(notes):]
            found = [p.replace("Bb4", "A#4") for p in found]
            check(sorted(found) == sorted(notes), "the keys struck enter %s: %s" % (" ".join(notes), found))
            # The page shown again reads the chord at the cursor.
            app.page(CHORDS_PAGE)
            wait("the palette to name the notes at the cursor " + what, lambda: name() == shown, 30)
            check(True, "with the notes of %s at the cursor the palette shows %s" % (what, what))
        check(app.proc.poll() is None, "the program still runs")
    finally:
        app.close()


def main():
    return chapter(run, "walkthrough of the chords")


if __name__ == "__main__":
    sys.exit(main())
