#!/usr/bin/python3
"""The program in German, driven with the mouse alone under a virtual X
server:

  0. at the first start German, then Italian chosen in its dialog: the
     untitled document is named in each ("Unbenannt", "Senza titolo"),
     and the tool bars and the project tree look as in a start in Italian;
  1. Datei > Exportieren > PDF... clicked in the menu and in its cascade
     opens the file dialog, which speaks German ("Speichern unter", not the
     toolkit's "Save As");
  2. the name typed and the PDF options ("PDF-Optionen") confirmed with a
     click on OK, the PDF file is written where the dialog said;
  3. Ansicht > Maßstab > 200 % clicked in the cascade zooms the view: the
     staff lines lie twice as far apart.

usage: walkthrough_german.py PROGRAM MUSICXML OUTDIR   (under tests/under_x.py)
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, program_idle, wait, Window  # noqa: E402
from window_edit import Staff, windows  # noqa: E402
from window_smoke import FIRST_RUN, crop, find_window, idle, screenshot, window_rect  # noqa: E402

SETTINGS = "[Tools]\nLanguage=DEU\nStartModule=0\n[FFileEditor]\nLeftPanel=0\n"
# Places in the main window at its first size (from its top-left corner):
# the menu bar's Datei and Ansicht, Datei's Exportieren and Ansicht's
# Maßstab.
DATEI, ANSICHT = (25, 39), (131, 39)
EXPORTIEREN, MASSSTAB = (40, 216), (140, 256)
# The menus' lists are windows of their own named after the program.
LIST = "quillstave4"
# The first start's dialog: its German and Italian choices and its Close
# button (from its top-left corner). The main window's menus and tool bars,
# and its project tree (from its top-left corner at its first size).
GERMAN, ITALIAN, CLOSE = (162, 212), (32, 242), (381, 320)
BARS, TREE = (10, 30, 770, 65), (30, 108, 240, 300)


def first_start_languages(program, outdir):
    """Step 0: the language chosen in the first start's dialog is the
    whole program's at once."""
    def looks(app, name):
        fw, _, full = screenshot(os.path.join(outdir, name + ".ppm"))
        ox, oy, _, _ = window_rect(app.d, app.main)
        return [crop(fw, full, (ox + x, oy + y, w, h)) for x, y, w, h in (BARS, TREE)]

    first = Window(program, os.path.join(outdir, "first"), "[Tools]\nLanguage=ENU\n", "first")
    d = first.d
    first.proc = subprocess.Popen([first.program], env=first.env)
    try:
        wait("the dialog of the first start", lambda: find_window(d, FIRST_RUN) is not None)
        dialog = find_window(d, FIRST_RUN)
        idle(d, dialog)
        first.click_in(dialog, *GERMAN)
        wait("the untitled document named in German", lambda: windows(d, "Unbenannt - Quillstave 4"), 20)
        check(True, "German chosen in the first start's dialog names the untitled document Unbenannt")
        first.click_in(dialog, *ITALIAN)
        wait("the untitled document named in Italian", lambda: windows(d, "Senza titolo - Quillstave 4"), 20)
        check(True, "then Italian: Senza titolo")
        first.click_in(dialog, *CLOSE)
        wait("the dialog to close", lambda: find_window(d, FIRST_RUN) is None, 20)
        first.main = windows(d, "Senza titolo - Quillstave 4")[0]
        chosen = looks(first, "first-start-italian")
    finally:
        first.close()
    italian = Window(program, os.path.join(outdir, "italian"), "[Tools]\nLanguage=ITA\nStartModule=0\n", "italian")
    italian.start(title="Senza titolo - Quillstave 4")
    try:
        started = looks(italian, "start-italian")
    finally:
        italian.close()
    check(chosen[0] == started[0], "the tool bars in Italian as in a start in Italian, none cut or overlapping")
    check(chosen[1] == started[1], "the project tree in Italian as in a start in Italian")


def lists(d):
    return windows(d, LIST)


def cascade(app, bar_entry, entry, row):
    """Clicks a bar entry, rests on an entry of its list until the cascade
    opens and clicks the cascade's row (0 the first; rows are 20 pixels
    high below a one-pixel border)."""
    app.click(*bar_entry)
    wait("the menu's list", lambda: len(lists(app.d)) == 1, 20)
    app.move(entry[0] + 4, entry[1])
    app.move(*entry)
    wait("the cascade", lambda: len(lists(app.d)) == 2, 20)
    inner = max(lists(app.d), key=lambda w: window_rect(app.d, w)[0])
    app.click_in(inner, 20, 11 + 20 * row)


def run(program, source, outdir):
    first_start_languages(program, outdir)
    app = Window(program, outdir, SETTINGS, "german")
    song = os.path.join(outdir, "song.xml")
    shutil.copyfile(source, song)
    pdf = os.path.join(outdir, "song.pdf")
    app.start(song)
    d = app.d
    try:
        # 1. Datei > Exportieren > PDF... by mouse.
        cascade(app, DATEI, EXPORTIEREN, 1)
        wait("the file dialog", lambda: windows(d, "Speichern unter") or windows(d, "Save As"), 30)
        app.shot("german-file-dialog")
        check(windows(d, "Speichern unter") and not windows(d, "Save As"),
              "the cascade's entry opened the file dialog, titled in German")
        # 2. The name typed over the proposed one; the options confirmed.
        program_idle(d)
        app.keys.enter(pdf)
        wait("the PDF options", lambda: windows(d, "PDF-Optionen"), 30)
        options = windows(d, "PDF-Optionen")[0]
        _, _, w, h = window_rect(d, options)
        app.click_in(options, w - 135, h - 29)  # OK, left of Abbrechen
        wait("the PDF file", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, 60)
        with open(pdf, "rb") as f:
            check(f.read(5) == b"%PDF-", "the PDF file was written where the dialog said")
        # 3. Ansicht > Maßstab > 200 % by mouse.
        wait("the options to close", lambda: not windows(d, "PDF-Optionen"), 30)
        program_idle(d)
        before = Staff(app.settled("zoom-100"))
        gap = before.lines[1][0] - before.lines[0][0]
        cascade(app, ANSICHT, MASSSTAB, 7)  # 25, 50, 75, 100, 125, 150, 175, 200 %
        wait("the lists to close", lambda: not lists(d), 20)
        after = Staff(app.settled("zoom-200"))
        wider = after.lines[1][0] - after.lines[0][0]
        check(abs(wider - 2 * gap) <= 2, "200 %% doubled the staff lines' distance: %d to %d" % (gap, wider))
        check(app.proc.poll() is None, "the program still runs")
    finally:
        app.close()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough in German"))
