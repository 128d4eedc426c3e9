#!/usr/bin/python3
"""A band named in Russian, saved after a switch of the interface language,
in the program's window maximised under a virtual X server with a window
manager, by mouse and keys sent through the X server.

band.xml: three parts named "Вокал", "Электрогитара" and "Бас-гитара", as
another program writes them.
  1. Opened in the Russian interface;
  2. Сервис > Немецкий clicked in the menu bar and its list;
  3. Datei > Speichern unter (Alt+A, U: the menus speak German), the name
     typed into the file dialog: the score file is written without a
     question or a note;
  4. the file read back (--print-contents, the program's settings now
     German) names the three parts in Cyrillic, and holds them in the
     Cyrillic code page.

usage: walkthrough_languagesave.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import sys

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, contents, managed  # noqa: E402
from walkthrough_desktop import Desktop  # noqa: E402
from walkthrough_playingmeasure import entries  # noqa: E402
from window_edit import Shot, windows  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import crop, screenshot, wait, window_rect  # noqa: E402

NAMES = ["Вокал", "Электрогитара", "Бас-гитара"]
# The menu bar's entries: File, Edit, View, Composition, Playback,
# Libraries, Service, Windows, Help.
SERVICE = 6
# Service's list: Settings, (a line), English, German, French, Italian,
# Russian.
GERMAN = 2


def dark(p, i):
    """A pixel of a caption's letters: dark on the bar's light ground."""
    return max(p[i], p[i + 1], p[i + 2]) < 110


def bar_entries(shot):
    """The middles (x, y) of the menu bar's captions in a shot of the main
    window: the first band of rows from the top whose dark pixels fall into
    as many groups as the bar has entries."""
    def groups(y0, y1):
        xs = [x for x in range(shot.w) if any(dark(shot.p, shot.at(x, y)) for y in range(y0, y1))]
        found = []
        for x in xs:
            if found and x - found[-1][-1] <= 8:
                found[-1].append(x)
            else:
                found.append([x])
        return [(g[0] + g[-1]) // 2 for g in found]

    for y in range(4, min(shot.h, 140)):
        if len(groups(y, y + 1)) >= SERVICE + 2:
            top = y
            while len(groups(top + 1, top + 2)) >= 3:
                top += 1
            xs = groups(y, top + 1)
            return [(x, (y + top) // 2) for x in xs]
    return []


def run(program, source, outdir):
    d = display.Display()
    wm = window_manager(d)
    app = Desktop(d, program, outdir)
    try:
        with open(os.path.join(os.path.dirname(app.program), "ProgramSetting.ini"), "w", encoding="utf-8") as f:
            f.write("[Tools]\nLanguage=RUS\nStartModule=0\n[FFileEditor]\nLeftPanel=0\n[FProgramModule]\nWindowState=2\n")
        band = os.path.join(outdir, "band.xml")
        shutil.copyfile(source, band)
        saved = os.path.join(outdir, "band.sfd")

        # 1. Opened in Russian, the window maximised.
        app.start(band)
        app.maximised()

        # 2. Сервис > Немецкий by mouse.
        bar = bar_entries(app.shot("russian"))
        check(len(bar) > SERVICE, "the menu bar shows its entries: %s" % bar)
        known = {w.id for w in windows(d, "")}
        app.click(*bar[SERVICE])
        popup = app.popup(known)
        rows, (px, py, pw, _) = entries(d, popup, os.path.join(outdir, "service-menu.ppm"))
        check(len(rows) > GERMAN, "the Service menu lists its entries (%d rows)" % len(rows))
        app.click_at(px + pw // 3, py + rows[GERMAN])
        wait("the menu to close", lambda: not any(w.id not in known for w in windows(d, "")), 20)
        app.hover(400, 300)

        # 3. Datei > Speichern unter, the name typed.
        known = {w.id for w in windows(d, "")}
        app.keys.press("a", "Alt_L")
        app.popup(known)
        app.keys.press("u")
        others = lambda: [w for w in windows(d, "") if w.id != app.main.id and managed(w)]
        wait("the save dialog", others)
        app.idle()
        check(windows(d, "Speichern unter"), "the interface speaks German: Datei > Speichern unter opened the dialog")
        dialog = others()[0].id
        app.keys.enter(saved)
        wait("the saved file", lambda: os.path.exists(saved), 30)
        wait("the save dialog to close", lambda: dialog not in [w.id for w in others()], 30)
        app.idle()
        app.shot("saved")
        check(not others(), "the save wrote the file without a question or a note (see the shot)")
        check(app.proc.poll() is None, "the program still runs")
    finally:
        app.kill()
        wm.terminate()
        wm.wait()

    # 4. Read back, as the program now reads it (in German).
    lines = contents(app.program, saved)
    print("\n".join(lines))
    missing = [name for name in NAMES if not any(name in line for line in lines)]
    check(not missing, "the file names the parts in Cyrillic: missing %s" % missing)
    with open(saved, "rb") as f:
        data = f.read()
    check(all(name.encode("cp1251") in data for name in NAMES), "the file holds the names in Windows-1251")
    check(b"?????" not in data, "no name written as question marks")


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of a save after a switch of the interface language"))
