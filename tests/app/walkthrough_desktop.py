#!/usr/bin/python3
"""The walkthrough's desktop chapter: the real program under a virtual X
server, driven only through X events.

  1. The Notes palette's tab dragged out of the tool notebook floats the
     palette in a window of its own, its bottom-left corner where the
     mouse let go; after File > Exit and a new start it is there again;
     moved by its caption onto the tool notebook it docks, and after the
     next start it is docked; let go at the screen's corner it floats
     inside the screen.
  2. Two files given on the command line: the Windows menu lists both and
     switches between their tabs.
  3. Letters and digits work the Notes page: N and 3 choose the quarter
     note and a click enters one; Enter 4 enters an eighth note and
     Space 3 a quarter rest at the cursor, as the saved MusicXML shows.
  4. Insert switches between overwrite and insert: the status line shows
     it, the settings keep it.
  5. Service > German: without a restart the menus (Alt+A opens "Datei"),
     the floating palette's title ("Noten") and the status line (the longer
     "Überschreiben") speak German;
  6. (before 5) the Service menu marks English, the language chosen, and
     Playback > Repeats shows its check once chosen.

usage: walkthrough_desktop.py PROGRAM MUSICXML OTHER_MUSICXML OUTDIR   (under tests/under_x.py)
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Keys, check, drag_screen, idle, managed, wait  # noqa: E402
from walkthrough_files import private_program, settings  # noqa: E402
from window_edit import Shot, Staff, click_screen, ink, windows  # noqa: E402
from window_smoke import crop, fresh_folder, report_failure, screenshot, window_rect  # noqa: E402

TITLE = "Quillstave 4"
# Places in the main window (from its top-left corner, at its first size):
# the Notes tab of the tool notebook, a point below the notebook, one on
# it, and the Service menu.
NOTES_TAB = (27, 544)
BELOW_TOOLS = (420, 400)
ON_TOOLS = (600, 480)
SERVICE_MENU = (308, 38)
# The tool notebook's height below the document at the window's bottom.
TOOLS = 110
PLAYBACK_MENU = (200, 38)


class Desktop:
    def __init__(self, d, program, outdir):
        self.d, self.outdir = d, outdir
        self.program = private_program(program, os.path.join(outdir, "program"))
        # English whatever the locale, the first start behind it.
        with open(os.path.join(os.path.dirname(self.program), "ProgramSetting.ini"), "w", encoding="utf-8") as f:
            f.write("[Tools]\nLanguage=ENU\nStartModule=0\n[FFileEditor]\nLeftPanel=0\n")
        self.keys = Keys(d)
        self.proc = None
        self.main = None
        self.home = os.path.join(outdir, "home")
        os.makedirs(self.home, exist_ok=True)
        self.shots = 0

    # ------------------------------------------------------------ program

    def start(self, *files):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env["XDG_CONFIG_HOME"] = self.home
        env["XDG_DATA_HOME"] = self.home
        # A sound output of the test's own that plays into nothing: the
        # notes entered sound at once, and no message about a missing sound
        # device can come at a moment the steps do not expect.
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        env["HOME"] = self.home
        env.pop("PULSE_SERVER", None)
        self.proc = subprocess.Popen([self.program] + list(files), env=env)
        wait("the main window", lambda: self.proc.poll() is None and windows(self.d, TITLE))
        self.main = windows(self.d, TITLE)[0]
        self.idle()
        self.hover(400, 300)

    def maximised(self):
        """Waits until the main window fills the screen, as a window manager
        maximises it."""
        screen = self.d.screen()

        def filled():
            self.idle()
            _, _, w, h = window_rect(self.d, self.main)
            return w * 10 >= screen.width_in_pixels * 9 and h * 10 >= screen.height_in_pixels * 8
        wait("the main window maximised", filled, 20)
        check(True, "the main window maximised on the %dx%d screen" % (screen.width_in_pixels, screen.height_in_pixels))

    def exit(self):
        """File > Exit (Ctrl+E); waits for the program to end."""
        self.hover(400, 300)
        self.keys.press("e", "Control_L")
        wait("the program to end after File > Exit", lambda: self.proc.poll() is not None, 30)
        check(self.proc.poll() == 0, "File > Exit ends the program")

    def idle(self):
        """Waits until the program has handled the input sent so far."""
        idle(self.d, self.main)

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def settings(self):
        return settings(os.path.dirname(self.program))

    # ------------------------------------------------------------ mouse and screen

    def origin(self):
        x, y, _, _ = window_rect(self.d, self.main)
        return x, y

    def hover(self, x, y):
        ox, oy = self.origin()
        xtest.fake_input(self.d, X.MotionNotify, x=ox + x, y=oy + y)
        self.d.sync()
        self.idle()

    def click_at(self, sx, sy):
        click_screen(self.d, sx, sy)
        self.idle()

    def click(self, x, y):
        ox, oy = self.origin()
        self.click_at(ox + x, oy + y)

    def double_click(self, x, y):
        """Two clicks at (x, y) of the main window sent together, as one
        double click however slowly the program takes them."""
        self.hover(x, y)
        for _ in range(2):
            xtest.fake_input(self.d, X.ButtonPress, 1)
            xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()
        self.idle()

    def drag_screen(self, start, end, steps=8):
        drag_screen(self.d, start, end, steps)

    def shot(self, name):
        self.shots += 1
        fw, _, full = screenshot(os.path.join(self.outdir, "%02d-%s.ppm" % (self.shots, name)))
        return Shot(*crop(fw, full, window_rect(self.d, self.main)))

    def palette(self, title):
        """The floating palette's window, or None."""
        found = [w for w in windows(self.d, title) if w.id != self.main.id]
        return found[0] if found else None

    def popup(self, known):
        """The menu list that opened after known was taken."""
        wait("a menu list", lambda: any(w.id not in known for w in windows(self.d, "")), 30)
        self.idle()
        return [w for w in windows(self.d, "") if w.id not in known][0]

    def save_as(self, path, menu="f", key="a"):
        """File > Save As by keys (menu and key their letters in the
        interface language), the name typed into its file dialog; waits for
        the file and until the program is done with it."""
        self.hover(400, 300)
        known = {w.id for w in windows(self.d, "")}
        self.keys.press(menu, "Alt_L")
        self.popup(known)
        self.keys.press(key)
        dialogs = lambda: [w for w in windows(self.d, "") if w.id != self.main.id and managed(w)]
        wait("the save dialog", dialogs)
        self.idle()
        self.keys.enter(path)
        wait("the saved file " + os.path.basename(path), lambda: os.path.exists(path), 30)
        wait("the save dialog to close", lambda: not dialogs(), 30)
        self.idle()


def message_once(app, known):
    """Without a sound card the first note says once that there is none;
    the program shows it while it handles the input, so once it is idle
    the message is there or does not come. Answered; whether it came."""
    app.idle()
    if any(w.id not in known for w in windows(app.d, "")):
        app.keys.press("Return")
        wait("the message to go", lambda: not any(w.id not in known for w in windows(app.d, "")), 10)
        return True
    return False


def status_ink_right(s):
    """The rightmost inked column of the status line's text (the mode name
    after the page bar, bottom left of the document, before the scroll bar)."""
    right = -1
    for y in range(s.h - TOOLS - 26, s.h - TOOLS - 16):
        for x in range(177, 405):
            if ink(s.p, s.at(x, y)):
                right = max(right, x)
    return right


def status_row(s):
    return bytes(s.p[s.at(0, s.h - TOOLS - 26):s.at(0, s.h - TOOLS - 16)])


def xml_notes(path):
    """The notes and rests of a MusicXML file as "quarter", "eighth rest"."""
    out = []
    for n in ET.parse(path).getroot().iter("note"):
        out.append(n.findtext("type", "") + (" rest" if n.find("rest") is not None else ""))
    return out


def run(program, first, second, outdir):
    d = display.Display()
    app = Desktop(d, program, outdir)
    try:
        # 1. Tear the Notes palette off by its tab, restart, dock it back.
        app.start(first)
        ox, oy = app.origin()
        check(app.palette("Notes") is None, "the Notes palette starts docked")
        app.drag_screen((ox + NOTES_TAB[0], oy + NOTES_TAB[1]), (ox + BELOW_TOOLS[0], oy + BELOW_TOOLS[1]))
        wait("the floating Notes palette", lambda: app.palette("Notes") is not None, 20)
        px, py, pw, ph = window_rect(d, app.palette("Notes"))
        check(abs(px - (ox + BELOW_TOOLS[0])) <= 2 and abs(py + ph - (oy + BELOW_TOOLS[1])) <= 2,
              "the palette floats with its bottom-left corner where the tab was let go: %s" % ((px, py, pw, ph),))
        check(app.settings().get("FProgramModule", "NotesAttached", fallback="1") == "0",
              "the settings keep it floating")
        app.exit()
        app.start(first)
        wait("the Notes palette after the restart", lambda: app.palette("Notes") is not None, 20)
        again = window_rect(d, app.palette("Notes"))
        check(again == (px, py, pw, ph), "after a restart it floats where it was left: %s" % (again,))
        ox, oy = app.origin()
        app.drag_screen((px + 40, py + 8), (ox + ON_TOOLS[0], oy + ON_TOOLS[1]))
        wait("the palette to dock", lambda: app.palette("Notes") is None, 20)
        check(app.settings().get("FProgramModule", "NotesAttached", fallback="0") == "1",
              "moved by its caption onto the tool notebook it docks")
        app.exit()
        app.start(first, second)
        check(app.palette("Notes") is None, "after the next start it is docked")
        # Let go at the screen's top-right corner: it floats inside the
        # screen all the same, and docks again by its caption.
        ox, oy = app.origin()
        screen = d.screen()
        corner = (screen.width_in_pixels - 4, 6)
        app.drag_screen((ox + NOTES_TAB[0], oy + NOTES_TAB[1]), corner)
        wait("the floating Notes palette", lambda: app.palette("Notes") is not None, 20)
        px, py, pw, ph = window_rect(d, app.palette("Notes"))
        check(px >= 0 and py >= 0 and px + pw <= screen.width_in_pixels and py + ph <= screen.height_in_pixels,
              "let go at the corner, the palette floats inside the screen: %s" % ((px, py, pw, ph),))
        app.drag_screen((px + 40, py + 8), (ox + ON_TOOLS[0], oy + ON_TOOLS[1]))
        wait("the palette to dock", lambda: app.palette("Notes") is None, 20)

        # 2. Two documents: the Windows menu lists both and switches.
        first_title = os.path.splitext(os.path.basename(first))[0]
        second_title = os.path.splitext(os.path.basename(second))[0]
        check(windows(d, second_title + " - " + TITLE), "the second file is the active tab")

        def windows_menu(line_from_bottom):
            known = {w.id for w in windows(d, "")}
            app.keys.press("w", "Alt_L")
            menu = app.popup(known)
            mx, my, mw, mh = window_rect(d, menu)
            app.click_at(mx + 40, my + mh - 12 - 20 * line_from_bottom)

        windows_menu(1)
        wait("the first tab", lambda: windows(d, first_title + " - " + TITLE), 10)
        check(True, "Windows > %s shows the first document" % first_title)
        windows_menu(0)
        wait("the second tab", lambda: windows(d, second_title + " - " + TITLE), 10)
        check(True, "Windows > %s shows the second document" % second_title)
        windows_menu(1)
        wait("the first tab again", lambda: windows(d, first_title + " - " + TITLE), 10)

        # 3. Letters and digits of the Notes page: at the cursor (the start
        # of the first measure) Enter 4 and Space 3, then N 3 and a click
        # into the second measure.
        staff = Staff(app.shot("keys-0"))
        app.hover(400, 300)
        known = {w.id for w in windows(d, "")}
        app.keys.press("Return")
        app.keys.press("4")
        said = message_once(app, known)
        app.keys.press("space")
        app.keys.press("3")
        app.keys.press("n")
        app.keys.press("3")
        x0, x1 = staff.measure(1)
        app.click(x0 + (x1 - x0) * 0.4, staff.lines[2][0])
        if not said:
            message_once(app, known)
        saved = os.path.join(outdir, "keys.xml")
        app.save_as(saved)
        notes = xml_notes(saved)
        original = xml_notes(first)
        check("eighth" in notes and "eighth" not in original, "Enter 4 entered an eighth note: %s" % notes)
        check(notes.count("quarter") > original.count("quarter"),
              "N 3 and a click entered a quarter note: %s" % notes)
        check("quarter rest" in notes and "quarter rest" not in original, "Space 3 entered a quarter rest: %s" % notes)

        # 4. Insert switches the mode; the status line says which.
        app.hover(400, 300)
        overwrite = app.shot("mode-overwrite")
        app.keys.press("Insert")
        wait("the insert mode in the status line",
             lambda: status_row(app.shot("mode-insert")) != status_row(overwrite), 20)
        check(True, "the status line shows the insert mode")
        check(app.settings().get("Tools", "AddState", fallback="0") == "1", "the settings keep the insert mode")
        app.keys.press("Insert")
        wait("the overwrite mode again", lambda: status_row(app.shot("mode-back")) == status_row(overwrite), 20)
        check(True, "Insert again: overwrite")
        english_status = status_ink_right(overwrite)

        # 6. Check marks: the language chosen, Repeats once chosen.
        def marked_rows(open_menu, name):
            """The menu opened: the rows (from its top) that show a check
            mark left of their caption, and its height."""
            known = {w.id for w in windows(d, "")}
            open_menu()
            app.popup(known)
            # The menu list furthest right (one moved through may linger).
            menu = max((w for w in windows(d, "") if w.id not in known), key=lambda w: window_rect(d, w)[0])
            fw, _, full = screenshot(os.path.join(outdir, name + ".ppm"))
            w, h, p = crop(fw, full, window_rect(d, menu))
            rows = sorted({y for y in range(3, h - 3) for x in range(2, 14) if ink(p, (y * w + x) * 3)})
            app.keys.press("Escape")
            app.keys.press("Escape")
            wait("the menu to close", lambda: not any(w.id not in known for w in windows(d, "")), 10)
            return rows, h

        def language_marked(language, index):
            """Settings, a separator, then English, German, French, Italian
            and Russian in rows of equal height to the bottom: only the
            language's row (index from English) is marked."""
            def service():
                app.click(*SERVICE_MENU)

            rows, h = marked_rows(service, "service-" + language)
            row = (h - 4) / 6.3
            bottom = h - 4 - (4 - index) * row
            ok = rows and all(bottom - row < y < bottom for y in rows)
            check(ok, "the Service menu marks %s alone: rows %s of %d" % (language, rows, h))

        def playback():
            app.click(*PLAYBACK_MENU)

        language_marked("English", 0)
        rows, h = marked_rows(playback, "playback")
        check(not rows, "Repeats is not marked before it is chosen: %s" % rows)
        known = {w.id for w in windows(d, "")}
        playback()
        app.popup(known)
        app.keys.press("End")
        app.keys.press("Return")
        wait("the menu to close", lambda: not any(w.id not in known for w in windows(d, "")), 10)
        check(app.settings().get("Tools", "Reverce", fallback="0") == "1", "Repeats chosen")
        rows, h = marked_rows(playback, "playback-repeats")
        check(rows and min(rows) > h * 0.6, "Repeats, the last entry, is marked: rows %s of %d" % (rows, h))

        # 5. Service > German, with the Notes palette floating to show its title.
        # In English Alt+D opens no menu (it hides the Design page).
        known = {w.id for w in windows(d, "")}
        app.keys.press("d", "Alt_L")
        app.idle()
        check(not any(w.id not in known for w in windows(d, "")), "in English Alt+D opens no menu")
        ox, oy = app.origin()
        app.drag_screen((ox + NOTES_TAB[0], oy + NOTES_TAB[1]), (ox + BELOW_TOOLS[0], oy + BELOW_TOOLS[1]))
        wait("the floating Notes palette", lambda: app.palette("Notes") is not None, 20)
        pid = app.proc.pid
        known = {w.id for w in windows(d, "")}
        app.click(*SERVICE_MENU)
        app.popup(known)
        app.keys.press("g")
        wait("the palette's German title", lambda: app.palette("Noten") is not None, 20)
        check(True, "the floating palette's title is German: Noten")
        app.hover(400, 300)
        wait("the German status line", lambda: status_ink_right(app.shot("german")) > english_status + 10, 20)
        check(True, "the status line speaks German (Überschreiben is longer than Overwrite)")
        known = {w.id for w in windows(d, "")}
        app.keys.press("a", "Alt_L")
        app.popup(known)
        check(True, "Alt+A opens the German menu Datei (Alt+D stays the Design page's)")
        app.keys.press("Escape")
        check(app.settings().get("Tools", "Language", fallback="") == "DEU", "the settings keep German")
        check(app.proc.poll() is None and app.proc.pid == pid, "all without a restart")

    finally:
        app.kill()


def main():
    program, first, second, outdir = sys.argv[1:5]
    fresh_folder(outdir)
    try:
        run(program, first, second, outdir)
    except AssertionError as e:
        report_failure(e)
        return 1
    print("desktop walkthrough passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
