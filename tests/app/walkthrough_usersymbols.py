#!/usr/bin/python3
"""A user symbol made from page graphics and stamped into another score, in
the program's window under a virtual X server, with mouse and keys sent
through it (XTest):

  1. on the Design page a text ("Solo") and a line are placed below the
     first system and selected together with a band;
  2. File > Templates > Save symbol asks for the symbol's name, group and
     file name: the symbol file lands in the program's Templates folder,
     holding the text and the line moved to its own origin, and
     "Symbols.ini" lists it;
  3. a second score is opened; on the User symbols page the new symbol's
     button is chosen and two clicks into the first staff stamp it twice;
  4. File > Save As writes a native score whose contents report counts the
     two user symbols.

usage: walkthrough_usersymbols.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import configparser
import os
import struct
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, contents, program_idle, wait, Window  # noqa: E402
from window_edit import Staff, count, dark, windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402

TITLE = "Quillstave 4"
# The Design palette's tools on its page (from the window's top-left
# corner): 0 the text, 6 the line.
DESIGN_Y = 471


def design_x(index):
    return 93 + 30 * index


# The User symbols page: the first symbol button (top left of the symbol
# buttons).
FIRST_SYMBOL = (96, 473)


def read_string(data, at):
    n = struct.unpack_from("<H", data, at)[0]
    return data[at + 2:at + 2 + n].decode("utf-8", "replace"), at + 2 + n


def symbol_file(path):
    """Description, group, width, height and the item kinds of a symbol file."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[0] == 160, "the symbol file has the current signature")
    _, at = read_string(data, 1)
    version, fields = struct.unpack_from("<HH", data, at)
    at += 4
    description, at = read_string(data, at)
    group, at = read_string(data, at)
    width, height, count = struct.unpack_from("<iiH", data, at)
    # Only the first item's kind is at a known place; the others follow
    # records of their own length.
    first = data[at + 10] if count else None
    return description, group, width, height, count, first, fields


def run(program, source, outdir):
    app = Window(program, outdir, "[Tools]\nLanguage=ENU\nStartModule=0\n", "usersymbols")
    d, keys, program, folder = app.d, app.keys, app.program, app.folder
    shot, move, click, drag, menu, file_dialog = app.settled, app.move, app.click, app.drag, app.menu, app.dialog
    first_score = os.path.join(outdir, "song.xml")
    second_score = os.path.join(outdir, "other.xml")
    for path in (first_score, second_score):
        shutil.copyfile(source, path)
    saved = os.path.join(outdir, "stamped.sfd")
    template = os.path.join(folder, "Templates", "SoloLine.smb")
    app.start(first_score)
    try:
        # 1. A text and a line on the Design page, selected with a band.
        app.show_page("d", 7)
        s0 = shot("start")
        staff = Staff(s0)
        below = int(staff.bottom + 7 * staff.gap)
        left = staff.measure(1)[0]
        click(design_x(0), DESIGN_Y)
        text_at = (left, below)
        click(*text_at)
        keys.type("Solo")
        keys.press("Escape")
        line_a, line_b = (left + 120, below + 6), (left + 260, below + 6)
        click(design_x(6), DESIGN_Y)
        drag(line_a, line_b)
        click(design_x(6), DESIGN_Y)  # back to the pointer
        s1 = shot("drawn")
        check(count(s1, dark, (left - 5, below - 30, line_b[0] + 10, below + 40)) > 80,
              "a text and a line stand below the first system")
        drag((text_at[0] - 14, text_at[1] - 16), (line_b[0] + 12, line_b[1] + 24))

        # 2. File > Templates > Save symbol.
        shot("selected")
        menu("f", "t")
        program_idle(d)
        shot("menu")
        keys.press("s")
        wait("the symbol dialog", lambda: windows(d, "Symbol"))
        program_idle(d)
        dialog = windows(d, "Symbol")[0]
        _, _, dw, dh = window_rect(d, dialog)
        # Without a window manager the keys go to the window under the pointer.
        move(dw // 2, dh // 2, dialog)
        keys.type("Solo line")
        keys.press("Tab")
        keys.type("Walk")
        keys.press("Tab")
        keys.type("SoloLine")
        keys.press("Return")
        wait("the symbol file", lambda: os.path.exists(template))
        wait("the dialog to close", lambda: not windows(d, "Symbol"))
        description, group, width, height, items, first_kind, fields = symbol_file(template)
        check((description, group, fields) == ("Solo line", "Walk", 5),
              "the symbol file holds the name and group typed: %r" % ((description, group, fields),))
        check(items == 2 and first_kind in (200, 202),
              "...and the text and the line (%d items, the first of kind %s)" % (items, first_kind))
        # The line alone is 140 pixels long: 1120 layout units and more.
        check(width >= 8 * 140 and 0 < height < 8 * 100, "...in a box of their size: %d x %d" % (width, height))
        index = configparser.ConfigParser(strict=False, interpolation=None)
        index.read(os.path.join(folder, "Symbols.ini"), encoding="utf-8")
        check(index.get("Symbols", "SymbolMax", fallback="") == "1"
              and index.get("Symbols", "Symbol0", fallback="") == "SoloLine",
              "Symbols.ini lists the new symbol")

        # 3. Another score; the symbol stamped twice from the User symbols page.
        keys.press("o", "Control_L")
        file_dialog(second_score)
        program_idle(d)
        app.show_page("e", 3)
        s2 = shot("other")
        staff = Staff(s2)
        click(*FIRST_SYMBOL)
        targets = [staff.measure(n) for n in (1, 2)]
        y = int(staff.top + staff.gap)
        for x0, x1 in targets:
            click(x0 + (x1 - x0) // 3, y)
        s3 = shot("stamped")
        band = (staff.measure(1)[0], int(staff.top - 12 * staff.gap), staff.measure(2)[1],
                int(staff.bottom + 12 * staff.gap))
        more = count(s3, dark, band) - count(s2, dark, band)
        check(more > 60, "the two stamps show in the staff (%d more dark points)" % more)

        # 4. Saved as a native score.
        app.save_as(saved, "the native file")
        listed = "\n".join(contents(program, saved))
        check("2 user symbols" in listed, "the saved score holds the two stamps:\n" + listed)
        return 0
    finally:
        app.close()


def main():
    return chapter(run, "user symbols walkthrough")


if __name__ == "__main__":
    sys.exit(main())
