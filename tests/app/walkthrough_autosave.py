#!/usr/bin/python3
"""An automatic save of a part named in Greek, which no code page of a
score file holds, in the German interface, in the program's window
maximised under a virtual X server with a window manager, by keys sent
through the X server.

keys.xml: two parts, "Πλήκτρα" and "Bass", as another program writes them.
Auto-save is on, its interval shortened to a few seconds in the settings
file.
  1. Datei > Speichern unter (Alt+A, U), the name typed: the program asks
     whether to save the Greek letters as "?"; Yes writes song.sfd;
  2. Komposition > Instrument hinzufügen (Alt+O, I): the document changes;
  3. the automatic save comes due: it says so in a note that stands beside
     the window, and writes nothing: song.sfd stays as it was and no
     backup copy is made;
  4. Ctrl+S asks again; Esc (Cancel) writes nothing;
  5. Datei > Beenden (Ctrl+E) asks whether to save the changed document:
     it was never counted as saved. Esc keeps the program running.

usage: walkthrough_autosave.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import sys

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import TITLE, alive, check, chapter, managed  # noqa: E402
from walkthrough_desktop import Desktop  # noqa: E402
from window_edit import windows  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import wait  # noqa: E402

LOST = "Buchstaben, die die Datei nicht aufnehmen kann"
SAVE_CHANGES = "Änderungen speichern"


def titled(d, title):
    """The shown windows whose title is title exactly."""
    found = []
    for w in windows(d, title):
        net = w.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
        name = net.value.decode("utf-8", "replace") if net is not None else w.get_wm_name()
        if str(name) == title and managed(w):
            found.append(w)
    return found


def answer(app, title, key, what):
    """Waits for the window titled title, answers it with key and waits
    until it has gone."""
    wait(what, lambda: titled(app.d, title), 60)
    box = titled(app.d, title)[0]
    app.idle()
    app.keys.press(key)
    wait(what + " to close", lambda: not alive(box), 30)
    app.idle()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(program, source, outdir):
    d = display.Display()
    wm = window_manager(d)
    app = Desktop(d, program, outdir)
    try:
        with open(os.path.join(os.path.dirname(app.program), "ProgramSetting.ini"), "w", encoding="utf-8") as f:
            f.write("[Tools]\nLanguage=DEU\nStartModule=0\n[FFileEditor]\nLeftPanel=0\n[FProgramModule]\nWindowState=2\n"
                    "[Editor]\nAutoSave=1\nAutoSaveInterval=3\nSaveBackUp=1\n")
        keys = os.path.join(outdir, "keys.xml")
        shutil.copyfile(source, keys)
        song = os.path.join(outdir, "song.sfd")
        backup = os.path.join(outdir, "song.v1.sfd")
        app.start(keys)
        app.maximised()

        # 1. Datei > Speichern unter, the name typed; Yes to the question.
        known = {w.id for w in windows(d, "")}
        app.keys.press("a", "Alt_L")
        app.popup(known)
        app.keys.press("u")
        dialogs = lambda: [w for w in windows(d, "") if w.id != app.main.id and managed(w)]
        wait("the save dialog", dialogs)
        app.idle()
        app.keys.enter(song)
        answer(app, LOST, "Return", "the question about the Greek letters")
        wait("the saved file", lambda: os.path.exists(song), 30)
        saved = read(song)
        check("Πλήκτρα".encode("utf-8") not in saved, "the file holds the name as the musician agreed (with \"?\")")

        # 2. Komposition > Instrument hinzufügen.
        app.hover(400, 300)
        known = {w.id for w in windows(d, "")}
        app.keys.press("o", "Alt_L")
        app.popup(known)
        app.keys.press("i")
        app.idle()

        # 3. The automatic save says it did not save, and writes nothing.
        answer(app, TITLE, "Return", "the note of the automatic save")
        app.shot("noted")
        check(read(song) == saved, "the automatic save left song.sfd as it was")
        check(not os.path.exists(backup), "the automatic save made no backup copy")

        # 4. Ctrl+S asks; Esc writes nothing.
        app.hover(400, 300)
        app.keys.press("s", "Control_L")
        answer(app, LOST, "Escape", "the question of Ctrl+S")
        check(read(song) == saved and not os.path.exists(backup), "Cancel wrote nothing")

        # 5. Datei > Beenden asks: the document is still changed.
        app.hover(400, 300)
        app.keys.press("e", "Control_L")
        answer(app, SAVE_CHANGES, "Escape", "the question before the program ends")
        check(app.proc.poll() is None, "Cancel keeps the program running")
        check(read(song) == saved and not os.path.exists(backup), "nothing was written in the end either")
    finally:
        app.kill()
        wm.terminate()
        wm.wait()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of an automatic save of letters the file cannot hold"))
