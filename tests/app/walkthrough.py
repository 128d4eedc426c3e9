#!/usr/bin/python3
"""Drives the real program under a virtual X server with keys sent through
the X server (XTest), through its menus:

  1. File > Open reads a MusicXML file into a tab of its own;
  1a. the quarter note chosen on the Notes palette, three clicks into the
     second measure at the top, middle and bottom lines enter three
     quarter notes there (seen in the view; saved as MusicXML they are F5,
     B4 and E4); Ctrl+Z takes the last one back;
  2. File > Save As writes it as a native score, which holds what the
     document holds (--print-contents);
  3. File > Close closes it; File > Open reads the native file back, and
     saved again it holds the same;
  4. after an edit (Composition > Add part) File > Close asks whether to
     save; Cancel keeps the document open with the edit, so that Save As
     then writes it;
  5. zoomed out (Ctrl and the wheel), with the quarter note still chosen,
     a click in the grey beside the page enters nothing: saved again the
     score holds what it held.

usage: walkthrough.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import subprocess
import sys

from Xlib import X, XK, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_edit import Shot, Staff, click_screen, ink, press_key, windows  # noqa: E402
from window_smoke import (answer_first_run, check, crop, fresh_folder, idle, pointer_idle,  # noqa: E402, F401
                          private_program, program_idle, report_failure, screenshot, selection_text, wait,
                          window_rect)

TITLE = "Quillstave 4"
# The quarter-note button of the Notes palette, docked in the tool notebook
# at the main window's bottom (from the window's top-left corner, at its
# first size).
QUARTER = (152, 471)
QUESTION = "Save changes"


class Keys:
    """Keys typed through the X server; each press, and each text typed,
    waits until the program has handled it."""

    def __init__(self, d):
        self.d = d

    def press(self, name, *mods):
        press_key(self.d, name, *mods)
        program_idle(self.d)

    def type(self, text):
        """text typed as a quick hand types it: every key sent at once, then
        a wait until the program has handled them all. The program takes
        keys in the order they come, however fast (a file dialog's
        completion list that comes up in between passes them on); a wait
        after each key would make a long name take minutes on a busy
        machine."""
        names = {"/": "slash", ".": "period", "_": "underscore", "-": "minus", " ": "space", "<": "less",
                 ">": "greater", "@": "at", ";": "semicolon", ",": "comma", ":": "colon"}
        shift = self.d.keysym_to_keycode(XK.XK_Shift_L)
        for ch in text:
            sym = XK.string_to_keysym(names.get(ch, ch))
            code = self.d.keysym_to_keycode(sym)
            shifted = self.d.keycode_to_keysym(code, 0) != sym
            if shifted:
                xtest.fake_input(self.d, X.KeyPress, shift)
            xtest.fake_input(self.d, X.KeyPress, code)
            xtest.fake_input(self.d, X.KeyRelease, code)
            if shifted:
                xtest.fake_input(self.d, X.KeyRelease, shift)
        self.d.sync()
        program_idle(self.d)

    def fill(self, text):
        """text typed into the text field that has the focus, over what it
        held, until the field holds it: selected (Ctrl+A, which also offers
        it as the X server's PRIMARY selection) and read back. A field that
        holds something else (a key the machine was too busy to deliver) is
        typed into again; after three tries the step fails, saying what it
        held."""
        for _ in range(3):
            self.press("a", "Control_L")
            self.type(text)
            self.press("a", "Control_L")
            held = selection_text(self.d)
            if held == text:
                return
            print("the field held %r where %r was typed: typed again" % (held, text), flush=True)
        check(False, "the field holds what was typed (%r): it holds %r" % (text, held))

    def enter(self, text):
        """fill(text), then Return: a file dialog's name, a dialog's one
        value."""
        self.fill(text)
        self.press("Return")


def alive(window):
    """Whether the window still exists and is shown."""
    try:
        return window.get_attributes().map_state == X.IsViewable
    except Exception:
        return False


def managed(window):
    """Whether the window is one a window manager places (a form or a
    dialog), not a menu, list or hint that places itself."""
    try:
        return not window.get_attributes().override_redirect
    except Exception:
        return False


def drag_screen(d, start, end, steps=8):
    """Presses at the screen point start, moves to end in steps and lets
    go there, as a hand does: each event is handled before the next comes
    (a drag whose motions all arrive together is not one a window manager
    or the program sees as moved)."""
    xtest.fake_input(d, X.MotionNotify, x=int(start[0]), y=int(start[1]))
    pointer_idle(d)
    xtest.fake_input(d, X.ButtonPress, 1)
    pointer_idle(d)
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i / steps
        y = start[1] + (end[1] - start[1]) * i / steps
        xtest.fake_input(d, X.MotionNotify, x=int(x), y=int(y))
        pointer_idle(d)
    xtest.fake_input(d, X.ButtonRelease, 1)
    pointer_idle(d)
    program_idle(d)


def contents(program, path):
    """What --print-contents says of a file, without the lines that name
    the file and its format."""
    out = subprocess.run([program, "--print-contents", path], capture_output=True, text=True, check=True).stdout
    return [line for line in out.splitlines()[1:] if "format version" not in line and "file version" not in line]


def pitches(path):
    """The pitches of the notes of a MusicXML file, as "F5", in order."""
    import xml.etree.ElementTree as ET
    out = []
    for p in ET.parse(path).getroot().iter("pitch"):
        alter = p.findtext("alter")
        out.append(p.findtext("step") + {None: "", "1": "#", "-1": "b"}.get(alter, alter) + p.findtext("octave"))
    return out


CURSORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "cursors")


def pointer_shape(d):
    """The drawn points of the pointer's cursor as the X server shows it
    now, from its hot spot."""
    # The extension answers only a client that told its version first.
    d.xfixes_query_version()
    image = d.xfixes_get_cursor_image(d.screen().root)
    out = set()
    for i, argb in enumerate(image.cursor_image):
        alpha, r, g, b = argb >> 24 & 255, argb >> 16 & 255, argb >> 8 & 255, argb & 255
        if alpha > 128 and r < 100 and g < 100 and b < 100:
            out.add((i % image.width - image.xhot, i // image.width - image.yhot))
    return out


def cursor_shape(name):
    """The drawn points of a shipped tool cursor (its picture, white
    transparent) from its hot spot."""
    from PIL import Image
    spots = {}
    for line in open(os.path.join(CURSORS, "hotspots.txt"), encoding="utf-8"):
        parts = line.split()
        if len(parts) == 3 and not line.startswith("#"):
            spots[parts[0]] = (int(parts[1]), int(parts[2]))
    hx, hy = spots[name]
    picture = Image.open(os.path.join(CURSORS, name + ".png")).convert("RGBA")
    return {(x - hx, y - hy) for y in range(picture.height) for x in range(picture.width)
            if picture.getpixel((x, y))[3] > 128 and max(picture.getpixel((x, y))[:3]) < 100}


def show_page(keys, hide_key, downs):
    """A palette's page as the current tool page: its Alt key hides it, the
    Windows menu (its entry downs lines down) shows it again."""
    keys.press(hide_key, "Alt_L")
    keys.press("w", "Alt_L")
    for _ in range(downs):
        keys.press("Down")
    keys.press("Return")


class Window:
    """The program's main window under the virtual X server, and the mouse,
    keys and screenshots a chapter drives it with. The program runs from a
    folder of its own (self.folder), with settings as the text of its
    settings file when given."""

    def __init__(self, program, outdir, settings=None, name="shot"):
        self.d = display.Display()
        self.keys = Keys(self.d)
        self.outdir, self.name, self.step = outdir, name, 0
        self.folder = os.path.join(outdir, "program")
        self.program = private_program(program, self.folder, settings)
        self.env = dict(os.environ)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.proc = self.main = None

    def start(self, *arguments, title=TITLE):
        """Starts the program on the arguments and waits for its window
        titled title, and until it has handled what it started with; the
        process."""
        self.proc = subprocess.Popen([self.program, *arguments], env=self.env)
        try:
            wait("the main window", lambda: self.proc.poll() is None and windows(self.d, title))
            answer_first_run(self.d, self.program)
        except AssertionError:
            self.close()
            raise
        self.main = windows(self.d, title)[0]
        self.idle()
        return self.proc

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def idle(self):
        """Waits until the program has handled the input sent so far."""
        idle(self.d, self.main)

    def shot(self, name):
        """The main window as the screen shows it now."""
        fw, _, full = screenshot(os.path.join(self.outdir, name + ".ppm"))
        return Shot(*crop(fw, full, window_rect(self.d, self.main)))

    def settled(self, label):
        """The main window once the program has handled its input and the
        window has stopped changing (or after forty looks), the screenshots
        numbered in the order taken."""
        last = None
        for _ in range(40):
            self.idle()
            path = os.path.join(self.outdir, "%s-%02d-%s.ppm" % (self.name, self.step, label))
            fw, _, full = screenshot(path)
            cur = crop(fw, full, window_rect(self.d, self.main))
            if cur == last:
                break
            last = cur
        self.step += 1
        return Shot(*cur)

    def move(self, x, y, window=None):
        """The pointer to (x, y) of window, the main window if none."""
        ox, oy, _, _ = window_rect(self.d, window or self.main)
        xtest.fake_input(self.d, X.MotionNotify, x=int(ox + x), y=int(oy + y))
        self.d.sync()
        self.idle()

    def button(self, kind):
        xtest.fake_input(self.d, kind, 1)
        self.d.sync()

    def click(self, x, y, double=False):
        """A click (or a double click) at (x, y) of the main window."""
        self.move(x, y)
        for _ in range(2 if double else 1):
            self.button(X.ButtonPress)
            self.button(X.ButtonRelease)
        self.idle()

    def click_in(self, window, x, y):
        """A click at (x, y) of window, the pointer brought in from beside
        the point (menus and choosers take a click only after the pointer
        moved over them)."""
        self.move(x + 3, y + 3, window)
        ox, oy, _, _ = window_rect(self.d, window)
        click_screen(self.d, ox + x, oy + y)
        self.idle()

    def drag(self, a, b):
        """The left button pressed at a, moved through the middle and
        released at b."""
        self.move(*a)
        self.button(X.ButtonPress)
        self.move((a[0] + b[0]) // 2, (a[1] + b[1]) // 2)
        self.move(*b)
        self.button(X.ButtonRelease)
        self.idle()

    def menu(self, entry, letter):
        self.keys.press(entry, "Alt_L")
        self.keys.press(letter)

    def show_page(self, hide_key, downs):
        show_page(self.keys, hide_key, downs)

    def page(self, index):
        """The palette's page made current: its Windows menu item hides a
        shown page, a second time shows it and makes it current."""
        for _ in range(2):
            self.keys.press("w", "Alt_L")
            for _ in range(index + 1):
                self.keys.press("Down")
            self.keys.press("Return")

    def dialog(self, path):
        """A file dialog opened by the last keys: the name is typed into
        its name field and confirmed."""
        wait("the file dialog", lambda: any(w.id != self.main.id and managed(w) for w in windows(self.d, "")))
        self.idle()
        self.keys.enter(path)

    def reopen(self, path):
        """File > Close, then File > Open of path; waits for the window
        titled with the file's name."""
        self.menu("f", "c")
        self.menu("f", "o")
        self.dialog(path)
        self.opened(path)

    def opened(self, path):
        """Waits for the window titled with the name of the file path, and
        for the program to be done opening it."""
        name = os.path.splitext(os.path.basename(path))[0]
        wait("the window of " + name, lambda: windows(self.d, name + " - " + TITLE), 30)
        self.idle()

    def save_as(self, path, what):
        """File > Save As under the name typed; waits for the file and for
        the program to be done with it."""
        self.menu("f", "a")
        self.dialog(path)
        wait(what, lambda: os.path.exists(path))
        self.idle()


class Session(Window):
    """The program started on a copy of a score, with settings folders of
    its own, and the steps every chapter takes with it."""

    def __init__(self, program, source, outdir):
        super().__init__(program, outdir)
        home = os.path.join(outdir, "home")
        os.makedirs(home, exist_ok=True)
        self.env["XDG_CONFIG_HOME"] = home
        self.env["XDG_DATA_HOME"] = home
        self.song = os.path.join(outdir, "song.xml")
        shutil.copyfile(source, self.song)
        self.start()


def run(program, source, outdir):
    session = Session(program, source, outdir)
    d, keys, proc, song = session.d, session.keys, session.proc, session.song
    dialog, menu, save_as, shot, click = session.dialog, session.menu, session.save_as, session.shot, session.click
    try:
        # 1. File > Open the MusicXML file.
        menu("f", "o")
        dialog(song)
        session.opened(song)
        # 1a. Notes entered from the Notes palette.
        def band(s, staff, y):
            """Inked points of the second measure in the rows around y, the
            staff lines left out."""
            x0, x1 = staff.measure(1)
            return sum(1 for x in range(x0 + 2, x1 - 1) for yy in range(int(y) - 2, int(y) + 3)
                       if yy not in staff.line_rows and ink(s.p, s.at(x, yy)))

        before = shot("entry-0")
        staff = Staff(before)
        heights = [staff.lines[0][0], staff.lines[2][0], staff.lines[4][0]]
        click(*QUARTER)
        known = {w.id for w in windows(d, "")}
        x0, x1 = staff.measure(1)
        for i, y in enumerate(heights):
            click(x0 + (x1 - x0) * (0.15 + 0.25 * i), y)

            def drawn():
                # Without a sound card the first note says once that there
                # is no sound; entry goes on once it is answered.
                if any(w.id not in known for w in windows(d, "")):
                    keys.press("Return")
                    known.update(w.id for w in windows(d, ""))
                return band(shot("entry-note"), staff, y) > band(before, staff, y) + 4
            wait("the note at height %d" % y, drawn, 30)
        entered = shot("entry-1")
        check(all(band(entered, staff, y) > band(before, staff, y) + 4 for y in heights),
              "three notes are drawn in the second measure at the heights clicked")
        exported = os.path.join(outdir, "entered.xml")
        save_as(exported, "the MusicXML file")
        check(pitches(exported) == ["F5", "B4", "E4"], "the notes entered are F5, B4 and E4: %s" % pitches(exported))
        keys.press("z", "Control_L")
        wait("the last note taken back",
             lambda: band(shot("entry-2"), staff, heights[2]) < band(entered, staff, heights[2]) - 4, 30)
        undone = shot("entry-2")
        check(band(undone, staff, heights[2]) < band(entered, staff, heights[2]) - 4
              and band(undone, staff, heights[0]) > band(before, staff, heights[0]) + 4,
              "Ctrl+Z takes the last note back and keeps the others")
        # 2. File > Save As a native file.
        saved = os.path.join(outdir, "saved.sfd")
        save_as(saved, "the native file")
        notes = [line for line in contents(program, saved) if "Music:" in line]
        check(notes and "2 notes" in notes[0], "the native file holds the two notes left: %s" % notes)
        # 3. File > Close, File > Open the native file, saved again.
        menu("f", "c")
        menu("f", "o")
        dialog(saved)
        session.opened(saved)
        again = os.path.join(outdir, "again.sfd")
        save_as(again, "the second native file")
        check(contents(program, again) == contents(program, saved), "the native file reads back with the same content")
        # 4. An edit, then File > Close asks; Cancel keeps the document.
        menu("o", "a")
        menu("f", "c")
        wait("the question before closing", lambda: windows(d, QUESTION))
        keys.press("Escape")
        wait("the question to go", lambda: not windows(d, QUESTION))
        edited = os.path.join(outdir, "edited.sfd")
        save_as(edited, "the edited file")
        check(contents(program, edited) != contents(program, again), "Cancel kept the edited document open")
        # 5. A click beside the page.
        x0, _ = staff.measure(1)
        session.move(x0, heights[1])
        for _ in range(2):
            press = [d.keysym_to_keycode(XK.XK_Control_L)]
            xtest.fake_input(d, X.KeyPress, press[0])
            xtest.fake_input(d, X.ButtonPress, 5)
            xtest.fake_input(d, X.ButtonRelease, 5)
            xtest.fake_input(d, X.KeyRelease, press[0])
            d.sync()
            session.idle()
        zoomed = session.settled("beside")
        grey = [x for x in range(x0, zoomed.w - 30) if bytes(zoomed.p[zoomed.at(x, heights[1]):zoomed.at(x, heights[1]) + 3])
                == bytes((128, 128, 128))]
        check(len(grey) > 20, "zoomed out, grey stands beside the page")
        click(grey[len(grey) // 2], heights[1])
        beside = os.path.join(outdir, "beside.sfd")
        save_as(beside, "the score after the click beside the page")
        check(contents(program, beside) == contents(program, edited),
              "a click beside the page entered nothing:\n" + "\n".join(contents(program, beside)))
        check(proc.poll() is None, "the program still runs")
    finally:
        session.close()


def chapter(run, name):
    """Runs a chapter run(PROGRAM, SOURCE, OUTDIR) from the command line in
    a fresh OUTDIR; the exit status."""
    program, source, outdir = sys.argv[1:4]
    fresh_folder(outdir)
    try:
        run(program, source, outdir)
    except AssertionError as e:
        report_failure(e)
        return 1
    print(name, "passed")
    return 0


def main():
    return chapter(run, "walkthrough")


if __name__ == "__main__":
    sys.exit(main())
