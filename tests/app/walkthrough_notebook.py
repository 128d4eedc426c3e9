#!/usr/bin/python3
"""The main window's notebooks, driven through the X server:

  1. the tool notebook lies along the window's bottom, its eleven tabs in
     one row below the page, each with a picture of its own; the pointer
     on a tab shows the page's name as a hint, and a click on a tab shows
     its page; the documents' tabs stand in a column at the left, the
     open document's name written up it;
  2. the Notes page at the tool area's first height: its down arrow moves
     the rows up, and dragging the panel moves them back, so every row can
     be reached; the note values and the dot, triplet and tie buttons are
     in view as the page opens;
  3. a change in the velocity editor marks the document modified, so that
     File > Close asks before closing;
  4. without sound output a note clicked into the staff is entered at once
     and nothing is said; Play says that sound is missing in a box that
     leaves the main window working.

usage: walkthrough_notebook.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py;
MUSICXML a score of quarter notes)
"""
import os
import sys

from Xlib import X

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, program_idle, wait, Window  # noqa: E402
from window_edit import Staff, count, windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402

QUESTION = "Save changes"
# The main window's client area within its frame, and the tool notebook
# at the bottom of it at its first height: its tab strip, a tab's extent
# along it, and the Notes page's panel of rows (from the window's
# top-left corner and its bottom edge).
CLIENT_LEFT, FRAME_BOTTOM = 9, 8
TOOLS_HEIGHT, STRIP, TAB = 110, 36, 36
SHOWN_TABS = 11
PANEL_LEFT, PANEL_TOP = CLIENT_LEFT + 1 + 34, 2
# The down arrow of the Notes panel, from the panel's bottom-right corner.
ARROW_FROM_CORNER = 13
ROW = 30
# The documents' tab column and the toolbars' bottom.
DOCUMENT_STRIP = 24
BARS_BOTTOM = 90
# The Windows menu's velocity editor item (after the eleven palettes), the
# editor's bars, its first bar and its + button (at the view's bottom left,
# right of the project tree at its first width and of the view's own
# buttons).
VELOCITY_ITEM = 12
VELOCITY_BARS = (40, 300, 300, 425)
FIRST_BAR, RAISE = (62, 400), (367, 441)


def colour(p, i):
    """A picture's pixel: anything but the grey, white and face tones."""
    r, g, b = p[i], p[i + 1], p[i + 2]
    return max(r, g, b) < 150 or max(r, g, b) - min(r, g, b) > 60


def maroon(p, i):
    """The active tab's caption (dark red, smoothed)."""
    r, g, b = p[i], p[i + 1], p[i + 2]
    return r > 110 and r - g > 50 and r - b > 50


def bar(p, i):
    """A velocity bar: blue, or red when chosen."""
    r, g, b = p[i], p[i + 1], p[i + 2]
    return (b > 150 and r < 80 and g < 80) or (r > 150 and g < 80 and b < 80)


def popups(d):
    """The shown windows that stand over others without a frame (hints)."""
    found = []
    for w in d.screen().root.query_tree().children:
        try:
            a = w.get_attributes()
            if a.map_state == X.IsViewable and a.override_redirect:
                found.append(w)
        except Exception:
            continue
    return found


def run(program, source, outdir):
    win = Window(program, outdir, settings="[Tools]\nLanguage=ENU\nStartModule=0\n", name="notebook")
    home = os.path.join(outdir, "home")
    os.makedirs(home, exist_ok=True)
    win.env.update(XDG_CONFIG_HOME=home, XDG_DATA_HOME=home)
    try:
        win.start(source)
        _, _, ww, wh = window_rect(win.d, win.main)
        bottom = wh - FRAME_BOTTOM
        strip = (bottom - STRIP, bottom)
        tools_top = bottom - TOOLS_HEIGHT

        def tab_box(i):
            return (CLIENT_LEFT + TAB * i + 2, strip[0] + 2, CLIENT_LEFT + TAB * (i + 1) - 2, strip[1] - 2)

        def page(shot):
            return bytes(shot.p[shot.at(0, tools_top) : shot.at(0, strip[0])])

        # 1. The tool tabs along the bottom, a picture each, all different.
        shot = win.settled("start")
        pictures = [count(shot, colour, tab_box(i)) for i in range(SHOWN_TABS + 1)]
        check(all(n > 20 for n in pictures[:SHOWN_TABS]) and pictures[SHOWN_TABS] == 0,
              "eleven picture tabs stand in a row along the window's bottom: %s" % pictures)
        tiles = set()
        for i in range(SHOWN_TABS):
            x0, y0, x1, y1 = tab_box(i)
            tiles.add(tuple(colour(shot.p, shot.at(x, y)) for y in range(y0, y1) for x in range(x0, x1)))
        check(len(tiles) == SHOWN_TABS, "no two tabs show the same picture")
        column = (CLIENT_LEFT, BARS_BOTTOM, CLIENT_LEFT + DOCUMENT_STRIP, tools_top)
        right = (ww - CLIENT_LEFT - DOCUMENT_STRIP, BARS_BOTTOM, ww - CLIENT_LEFT, tools_top)
        check(count(shot, maroon, column) > 10 and count(shot, maroon, right) == 0,
              "the document's name is written up its tab in the column at the left")
        # The pointer on the Symbols tab shows its name; a click shows its page.
        before = len(popups(win.d))
        win.move(CLIENT_LEFT + TAB + TAB // 2, (strip[0] + strip[1]) // 2)
        wait("the hint of the Symbols tab", lambda: len(popups(win.d)) > before, 20)
        hint = popups(win.d)[-1]
        hx, hy, hw, hh = window_rect(win.d, hint)
        check(hw > 30 and hh > 8, "a hint with the page's name shows over the tab (%dx%d)" % (hw, hh))
        notes = page(shot)
        win.click(CLIENT_LEFT + TAB + TAB // 2, (strip[0] + strip[1]) // 2)
        wait("the Symbols page", lambda: page(win.settled("symbols")) != notes, 20)
        win.click(CLIENT_LEFT + TAB // 2, (strip[0] + strip[1]) // 2)
        wait("the Notes page again", lambda: page(win.settled("notes")) == notes, 20)
        check(True, "a click on a tab shows its page, and the Notes tab the Notes page again")

        # 2. The Notes rows: the values and the dot row in view; the down
        # arrow moves the rows up, dragging moves them back down.
        panel_bottom = strip[0] - 2
        arrow = (ww - CLIENT_LEFT - 3 - ARROW_FROM_CORNER, panel_bottom - ARROW_FROM_CORNER)
        rows = (PANEL_LEFT, tools_top + PANEL_TOP, PANEL_LEFT + 9 * 30, panel_bottom)

        def rows_pixels(s):
            x0, y0, x1, y1 = rows
            return [tuple(s.p[s.at(x0, y) : s.at(x1, y)]) for y in range(y0, y1)]

        # The dot's letter puts the dot button down where it is seen.
        win.keys.press("u")
        first = rows_pixels(win.settled("notes-dot"))
        check(first != rows_pixels(shot), "U puts the dot button down in view")
        for _ in range(4):
            win.click(*arrow)
        moved = rows_pixels(win.settled("notes-scrolled"))
        check(moved != first, "the down arrow moves the Notes rows")
        # Half a row a click: four clicks move the rows up by two rows.
        shift = 4 * ROW // 2
        grip = (PANEL_LEFT + 9 * 30 + 40, tools_top + 20)
        win.drag(grip, (grip[0], grip[1] + shift))
        back = rows_pixels(win.settled("notes-dragged"))
        check(back == first, "dragging the panel down by as much brings the first rows back")

        # 3. The velocity editor (Windows > Velocity editor): a bar chosen
        # and raised by its + button; File > Close then asks.
        win.keys.press("w", "Alt_L")
        program_idle(win.d)
        for _ in range(VELOCITY_ITEM):
            win.keys.press("Down")
        win.keys.press("Return")
        wait("the velocity editor", lambda: count(win.settled("velocity"), bar, VELOCITY_BARS) > 200, 20)
        win.click(*FIRST_BAR)
        bars = count(win.settled("velocity-chosen"), bar, VELOCITY_BARS)
        win.click(*RAISE)
        wait("the bar raised", lambda: count(win.settled("velocity-raised"), bar, VELOCITY_BARS) != bars, 20)
        win.menu("f", "c")
        wait("the question before closing", lambda: windows(win.d, QUESTION), 20)
        check(True, "after the velocity editor's change File > Close asks whether to save")
        win.keys.press("Escape")
        wait("the question to go", lambda: not windows(win.d, QUESTION), 20)

        # 4. Without sound output a note enters at once and silently; Play
        # (Ctrl+L) says what is missing in a box that lets the work go on.
        known = {w.id for w in windows(win.d, "")}
        win.click(PANEL_LEFT + 3 * ROW + 14, tools_top + PANEL_TOP + ROW // 2)  # the quarter note
        before = win.settled("before-entry")
        staff = Staff(before)
        x0, x1 = staff.measure(1)
        win.click((x0 + x1) // 2, staff.lines[4][0])
        after = win.settled("entered")
        check(before.p != after.p and not [w for w in windows(win.d, "") if w.id not in known],
              "the note is entered at once, and nothing is said about sound")
        win.keys.press("l", "Control_L")
        wait("the message about the sound output", lambda: [w for w in windows(win.d, "") if w.id not in known], 30)
        box = [w for w in windows(win.d, "") if w.id not in known][0]
        shown = page(win.settled("with-message"))
        win.click(CLIENT_LEFT + TAB + TAB // 2, (strip[0] + strip[1]) // 2)
        wait("the Symbols page behind the message", lambda: page(win.settled("symbols-again")) != shown, 20)
        check(box.get_attributes().map_state == X.IsViewable, "the message stands while the main window works on")
        check(win.proc.poll() is None, "the program still runs")
    finally:
        win.close()


def main():
    return chapter(run, "walkthrough_notebook")


if __name__ == "__main__":
    sys.exit(main())
