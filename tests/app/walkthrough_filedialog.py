#!/usr/bin/python3
"""The file dialog under a window manager, in each of the five interface
languages: File > Open (Ctrl+O) and File > Save As (clicked in the File
menu) show a folder of scores, and what the dialog shows fits (a caption
of the file list's header or a name, size, type or date in it that does not
fit its column is drawn cut, with three dots), and the dialog with its frame
lies inside the screen.

usage: walkthrough_filedialog.py PROGRAM DATADIR OUTDIR   (under tests/under_x.py)
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Window, chapter, check, managed, wait  # noqa: E402
from window_edit import windows  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import crop, idle, screenshot, until, window_rect  # noqa: E402

LANGUAGES = ("ENU", "DEU", "FRA", "ITA", "RUS")
# The File menu in the menu bar, and its Save As entry, from the main
# window's top-left corner (the same rows in every language).
FILE_MENU, SAVE_AS = (25, 39), (40, 196)


def shade(p, i):
    return max(p[i], p[i + 1], p[i + 2])


def cut_texts(w, h, p):
    """The places (x, y) where the picture shows three dots side by side on
    one line, with nothing above them: the mark of a text drawn cut to fit
    its room."""
    inked = [shade(p, i * 3) < 160 for i in range(w * h)]
    seen = bytearray(w * h)
    dots = []
    for y in range(h):
        for x in range(w):
            if seen[y * w + x] or not inked[y * w + x]:
                continue
            stack, blob = [(x, y)], []
            seen[y * w + x] = 1
            while stack:
                bx, by = stack.pop()
                blob.append((bx, by))
                for nx in (bx - 1, bx, bx + 1):
                    for ny in (by - 1, by, by + 1):
                        if 0 <= nx < w and 0 <= ny < h and not seen[ny * w + nx] and inked[ny * w + nx]:
                            seen[ny * w + nx] = 1
                            stack.append((nx, ny))
            x0, x1 = min(b[0] for b in blob), max(b[0] for b in blob)
            y0, y1 = min(b[1] for b in blob), max(b[1] for b in blob)
            if x1 - x0 > 2 or y1 - y0 > 2 or y0 < 8:
                continue
            # Nothing drawn above it, as above a full stop.
            if any(shade(p, (yy * w + xx) * 3) < 200 for yy in range(y0 - 8, y0 - 1)
                   for xx in range(max(0, x0 - 1), min(w, x1 + 2))):
                continue
            dots.append((x0, y1))
    return [(x, y) for x, y in dots
            if all(any(abs(dy - y) <= 1 and dx - x in range(k * 2, k * 6 + 1) for dx, dy in dots) for k in (1, 2))]


def frame_inside_screen(d, window):
    """Whether the window with the frame the window manager gives it lies
    inside the screen; its rectangle with the frame."""
    x, y, w, h = window_rect(d, window)
    extents = None
    for shown in (window, window.query_tree().parent):
        prop = shown.get_full_property(d.intern_atom("_NET_FRAME_EXTENTS"), 0)
        if prop is not None:
            extents = prop.value
            break
    left, right, top, bottom = extents if extents is not None else (0, 0, 0, 0)
    rect = (x - left, y - top, w + left + right, h + top + bottom)
    screen = d.screen()
    return (rect[0] >= 0 and rect[1] >= 0 and rect[0] + rect[2] <= screen.width_in_pixels
            and rect[1] + rect[3] <= screen.height_in_pixels), rect


def look(app, wm, name, what):
    """The dialog opened by the last input: what it shows is checked, then
    it is cancelled."""
    d = app.d
    dialogs = lambda: [w for w in windows(d, "") if w.id != app.main.id and managed(w)]  # noqa: E731
    wait(what, lambda: dialogs(), 30)
    dialog = dialogs()[0]
    # The list fills from a thread of the toolkit's and its columns then take
    # their room: on a busy machine two equal pictures can come before that.
    # The dialog is looked at until a settled picture shows nothing cut; the
    # limit only ends a failing run, with the last picture's cut texts.
    looks = [None]
    cut = []

    def settled_whole():
        idle(d, dialog, others=[wm.pid])
        fw, _, full = screenshot(os.path.join(app.outdir, name + ".ppm"))
        looks.append(crop(fw, full, window_rect(d, dialog)))
        if looks[-1] != looks[-2]:
            return False
        looks[0] = True
        _, _, w, h = window_rect(d, dialog)
        cut[:] = cut_texts(w, h, looks[-1][2])
        return not cut
    until(settled_whole, 90)
    check(looks[0], "%s is drawn and stays as drawn" % what)
    inside, rect = frame_inside_screen(d, dialog)
    check(inside, "%s lies inside the screen (%d, %d, %d x %d)" % (what, *rect))
    check(not cut, "%s shows its header's captions and its files' names, sizes, types and dates whole "
          "(cut at %s)" % (what, cut[:6]))
    app.keys.press("Escape")
    wait(what + " to close", lambda: not dialogs(), 30)


def run(program, data, outdir):
    # A folder of what a musician keeps: scores, MusicXML and MIDI files,
    # and a folder. It has a short path of its own, whatever the checkout's:
    # the Look in box shortens a long path with three dots, as it should.
    folder = tempfile.mkdtemp(prefix="qs-scores-")
    try:
        files(program, data, outdir, folder)
    finally:
        os.chdir(outdir)
        shutil.rmtree(folder, ignore_errors=True)


def files(program, data, outdir, folder):
    os.makedirs(os.path.join(folder, "old"))
    for name in ("nocturne.sfd", "entry.xml", "duet.xml"):
        shutil.copyfile(os.path.join(data, name), os.path.join(folder, name))
    with open(os.path.join(folder, "take.mid"), "wb") as f:
        f.write(b"MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0")
    os.chdir(folder)
    d = None
    for language in LANGUAGES:
        app = Window(program, os.path.join(outdir, language),
                     "[Tools]\nLanguage=%s\nStartModule=0\n[FFileEditor]\nLeftPanel=0\n" % language, language)
        app.env["XDG_CONFIG_HOME"] = os.path.join(outdir, language, "home")
        d = app.d
        wm = window_manager(d)
        try:
            app.start(os.path.join(folder, "duet.xml"))
            idle(d, app.main, others=[wm.pid])
            app.keys.press("o", "Control_L")
            look(app, wm, language + "-open", "the open dialog in " + language)
            app.click(*FILE_MENU)
            wait("the File menu", lambda: windows(d, "quillstave4"), 20)
            menu = windows(d, "quillstave4")[0]
            idle(d, menu, others=[wm.pid])
            mx, my, _, _ = window_rect(d, menu)
            ox, oy, _, _ = window_rect(d, app.main)
            app.click_in(menu, SAVE_AS[0] - (mx - ox), SAVE_AS[1] - (my - oy))
            look(app, wm, language + "-save", "the save dialog in " + language)
        finally:
            app.close()
            wm.kill()
            wm.wait()


if __name__ == "__main__":
    sys.exit(chapter(run, "file dialog walkthrough"))
