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
     eighth;
  5. the buttons over the view: the tree hidden and shown again (seen on
     the screen and in the settings file), the tool pages hidden and shown
     again; the part view chosen, the PDF export holds the cello's staves
     alone; back in the piece view the other voices drawn grey;
  6. Down from the cello's voice into the flute's: the tree selects the
     flute's voice row;
  7. a volume typed into the cello's cell: the WAVE export sounds the cello
     softer;
  8. the cello's instrument picker opened from its cell, the violin chosen
     and Test pressed: the MIDI output (the program's test output, which
     writes what it is sent to the error output) gets the violin's program
     change and its test note;
  9. Playback > Record (from the test input) shows the Recording page;
     Alt+R hides it, Windows > Recording shows it again, Stop ends it.

usage: walkthrough_tree.py PROGRAM SCORE OUTDIR   (run under tests/under_x.py)
"""
import math
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import check, program_idle, wait  # noqa: E402
from walkthrough_print import Session, private_program, read_wave  # noqa: E402
from window_edit import click_screen  # noqa: E402
from window_smoke import fresh_folder, screenshot, window_rect  # noqa: E402

# From the main window's top-left corner: the project tree's left edge and
# the middle of its title row; the quarter note of the Notes palette.
TREE = (35, 112)
QUARTER = (147, 473)
ROW_PITCH = 19          # 18 pixels a row and the grid line
INSTRUMENT_COLUMN = 111  # the middle of the instrument cells; once the
INSTRUMENT_BUTTON = 132  # cell is edited, its button widens it to the right
MUTE_COLUMN = 163       # the middle of the mute cells, from the tree's left edge
NAME_COLUMN = 40
VOLUME_COLUMN = 192     # the middle of the volume cells
SHADE_COLUMN = 20       # left in the name cells: the current row's shade
# The buttons over the view: the tree's at its top left, the others in a
# row at its bottom left, this far above the tool notebook (TOOLS pixels
# high with its tabs, along the window's bottom edge; with the tool pages
# hidden the row comes down to the edge); the view begins right of the
# tree and its splitter.
VIEW_LEFT = 255
BOTTOM_ROW = 17
TOOLS = 110
BUTTON = 16
# In the instrument picker, from its top-left corner: the violin (program
# 40) and the Test button.
VIOLIN = (230, 162)
# The main menu's Playback entry, from the main window's top-left corner.
PLAYBACK_MENU = (201, 39)
TEST = (52, 544)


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
    """The pointer to (x, y) of the screen, then a press or release of
    button; each once the program has handled the one before."""
    xtest.fake_input(d, X.MotionNotify, x=int(x), y=int(y))
    d.sync()
    program_idle(d)
    if button is not None:
        xtest.fake_input(d, X.ButtonPress if press else X.ButtonRelease, button)
        d.sync()
        program_idle(d)


def click(d, x, y, button=1):
    mouse(d, x, y)
    click_screen(d, x, y, button)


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
    program_idle(s.d)
    rate, frames, samples = read_wave(path)
    return power(samples, rate, 1.0, 740), power(samples, rate, 1.0, 220)


def region(shot, rect):
    """The pixels of a rectangle (x, y, w, h in screen pixels) of a shot."""
    fw, _, pixels = shot
    x0, y0, w, h = rect
    return b"".join(pixels[((y * fw) + x0) * 3:((y * fw) + x0 + w) * 3] for y in range(y0, y0 + h))


def ini_value(outdir, key):
    path = os.path.join(outdir, "bin", "ProgramSetting.ini")
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip().startswith(key + "="):
                return line.strip().split("=", 1)[1]
    return None


def ink(shot, rect):
    """The black and the grey pixels of a rectangle."""
    data = region(shot, rect)
    black = grey = 0
    for i in range(0, len(data), 3):
        r, g, b = data[i:i + 3]
        if max(r, g, b) - min(r, g, b) > 30:
            continue
        if r < 70:
            black += 1
        elif 100 <= r <= 200:
            grey += 1
    return black, grey


def buttons(s, d, outdir, left, title):
    wx, wy, ww, wh = window_rect(d, s.main)
    top = title + 3                   # the middle of the tree's buttons
    bottom = wy + wh - TOOLS - BOTTOM_ROW     # the middle of the bottom row

    def shot(name):
        return screenshot(os.path.join(outdir, name + ".ppm"))

    def bottom_button(view_left, slot, row=None):
        return view_left + 12 + slot * BUTTON, bottom if row is None else row

    tree_rect = (left + 2, title - 8, 200, 120)
    palette_rect = (wx + QUARTER[0] - 60, wy + QUARTER[1] - 20, 160, 40)
    before = shot("buttons-0")
    # The tree hidden: the view takes its place; shown again at its width.
    click(d, left + VIEW_LEFT + 12, top)
    wait("the tree to go", lambda: region(shot("buttons-1"), tree_rect) != region(before, tree_rect), 20)
    check(ini_value(outdir, "LeftPanel") == "0", "the hidden tree is kept in the settings")
    click(d, left + 12, top)
    wait("the tree back", lambda: region(shot("buttons-2"), tree_rect) == region(before, tree_rect), 20)
    check(ini_value(outdir, "LeftPanel") == str(VIEW_LEFT - 3), "the tree shown again at its width")

    # The tool pages hidden: the palette goes, the document grows down to
    # the window's bottom edge; shown again at their height.
    click(d, *bottom_button(left + VIEW_LEFT, 0))
    wait("the tool pages to go",
         lambda: region(shot("buttons-3"), palette_rect) != region(before, palette_rect), 20)
    click(d, *bottom_button(left + VIEW_LEFT, 0, wy + wh - BOTTOM_ROW))
    wait("the tool pages back", lambda: region(shot("buttons-4"), palette_rect) == region(before, palette_rect), 20)

    # The part view: the PDF holds the part at the cursor (the cello, moved
    # first and clicked) alone.
    click(d, *bottom_button(left + VIEW_LEFT, 2))
    pdf = os.path.join(outdir, "part.pdf")
    if os.path.exists(pdf):
        os.remove(pdf)
    chooser_before = s.others()
    s.menu("f", "e", "d")
    chooser = s.save_dialog(chooser_before, pdf)
    options = s.new_window(chooser_before | {chooser.id}, "the PDF options")
    s.keys.press("Return")
    wait("the PDF", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, 60)
    s.gone(options, "the PDF options to close")
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=True).stdout
    check("Cello" in text and "Flute" not in text, "the part view prints the cello alone: %r" % text.split())

    # The piece view again, then the other voices grey: the flute's staff
    # loses its black.
    click(d, *bottom_button(left + VIEW_LEFT, 1))
    s.point_at(s.main)
    view_rect = (left + VIEW_LEFT + 30, title + 20, wx + ww - 60 - (left + VIEW_LEFT + 30), bottom - 40 - title)
    wait("both parts in the view", lambda: ink(shot("buttons-5"), view_rect)[0] > 0, 20)
    black, grey = ink(shot("buttons-5"), view_rect)
    click(d, *bottom_button(left + VIEW_LEFT, 3))
    s.point_at(s.main)
    wait("the other voices grey", lambda: ink(shot("buttons-6"), view_rect)[0] < 0.8 * black, 20)
    black2, grey2 = ink(shot("buttons-6"), view_rect)
    check(grey2 > grey, "the flute's notes and staff drawn grey: black %d -> %d, grey %d -> %d"
          % (black, black2, grey, grey2))


def run(program, score_source, outdir):
    d = display.Display()
    # The files of an earlier run would answer the waits at once.
    for name in ("both.wav", "muted.wav", "saved.xml", "loud.wav", "soft.wav"):
        if os.path.exists(os.path.join(outdir, name)):
            os.remove(os.path.join(outdir, name))
    # What the program sends to its MIDI output comes on its error output.
    # The test input lets recording start without a MIDI device.
    program = private_program(program, os.path.join(outdir, "bin"),
                              "[Devices]\nOutputDevice=Test output\nInputDevice=Test input\n")
    errors = open(os.path.join(outdir, "errors.txt"), "w")
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["XDG_CONFIG_HOME"] = env["XDG_DATA_HOME"] = os.path.join(outdir, "home")
    score = os.path.join(outdir, "duet.xml")
    shutil.copyfile(score_source, score)
    s = Session(d, program, score, env, errors)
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
        before = s.others()
        click(d, note[0], note[1], 3)
        # Left where it is, the pointer does not choose an entry of the menu.
        wait("the view's context menu", lambda: s.others() - before)
        program_idle(d)
        for key in ["Down", "Down", "Right", "Down", "Down", "Down", "Down", "Return"]:
            s.keys.press(key)
        click(d, note[0], note[1])

        # 4. Saved as MusicXML.
        saved = os.path.join(outdir, "saved.xml")
        before = s.others()
        s.menu("f", "a")
        s.save_dialog(before, saved)
        wait("the saved file", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 60)
        program_idle(d)
        root = ET.parse(saved).getroot()
        names = [p.findtext("part-name") for p in root.iter("score-part")]
        check(names[:2] == ["Cello", "Flute"], "the cello comes first in the saved file: %s" % names)
        types = [n.findtext("type") for n in root.find("part").iter("note") if n.find("rest") is None]
        check(types and types[0] == "eighth", "the first note became an eighth: %s" % types)

        # 5. The buttons over the view.
        buttons(s, d, outdir, left, title)

        # 6. Down from the cello's voice (row 4) into the flute's (row 7):
        # the tree selects the flute's voice.
        def selected(i):
            fw, _, pixels = screenshot(os.path.join(outdir, "rows.ppm"))
            at = ((row(i) * fw) + left + SHADE_COLUMN) * 3
            return max(pixels[at:at + 3]) < 240
        check(selected(4) and not selected(7), "the cello's voice row is the tree's current row")
        s.point_at(s.main)
        click(d, note[0], note[1] + 30)  # the view has the keys, the cursor stays
        s.keys.press("Down")
        wait("the flute's voice row selected", lambda: selected(7) and not selected(4), 20)

        # 7. A volume typed into the cello's cell is kept: the cello's
        # second note (its first is an eighth now) sounds softer in the
        # WAVE export.
        def second_cello_note(name):
            path = os.path.join(outdir, name)
            export_wave(s, path)
            rate, _, samples = read_wave(path)
            return power(samples, rate, 5.0, 220)
        loud_cello = second_cello_note("loud.wav")
        click(d, left + NAME_COLUMN, row(2))
        click(d, left + VOLUME_COLUMN, row(2))
        screenshot(os.path.join(outdir, "volume-cell.ppm"))
        s.keys.type("90")
        s.keys.press("Return")
        click(d, left + NAME_COLUMN, row(2))
        soft_cello = second_cello_note("soft.wav")
        check(0 < soft_cello < 0.5 * loud_cello, "the typed volume makes the cello softer: A3 %.3g (before %.3g)"
              % (soft_cello, loud_cello))

        # 8. The instrument picker's Test, from the cello's cell.
        def sent():
            with open(os.path.join(outdir, "errors.txt"), encoding="utf-8", errors="replace") as f:
                return [line.strip() for line in f if line.startswith("MIDI out:")]
        click(d, left + INSTRUMENT_COLUMN, row(2))
        before = s.others()
        click(d, left + INSTRUMENT_BUTTON, row(2))
        picker = s.new_window(before, "the instrument picker", "MIDI instruments")
        px, py, _, _ = window_rect(d, picker)
        screenshot(os.path.join(outdir, "picker.ppm"))
        click(d, px + VIOLIN[0], py + VIOLIN[1])
        earlier = len(sent())
        click(d, px + TEST[0], py + TEST[1])
        wait("the test note", lambda: "MIDI out: 90 28 40" in sent()[earlier:], 20)
        got = sent()[earlier:]
        check("MIDI out: C0 28" in got and got.index("MIDI out: C0 28") < got.index("MIDI out: 90 28 40"),
              "Test sends the violin's program change, then its note E2: %s" % got[:4])
        s.keys.press("Escape")
        s.gone(picker, "the picker to close")

        # 9. The Recording page while recording: Alt+R hides it, the
        # Windows menu brings it back.
        def record():
            before = s.others()
            click(d, wx + PLAYBACK_MENU[0], wy + PLAYBACK_MENU[1])
            menu = s.new_window(before, "the Playback menu")
            mx, my, _, _ = window_rect(d, menu)
            click(d, mx + 40, my + 2 + 2 * 20 + 10)  # Play, Stop, Record
        s.play_page_round(outdir, "Recording", record, "r")
    finally:
        s.stop()
        errors.close()


def main():
    program, score, outdir = sys.argv[1:4]
    fresh_folder(outdir)
    run(program, score, outdir)
    print("walkthrough_tree: all steps passed")


if __name__ == "__main__":
    main()
