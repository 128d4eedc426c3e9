#!/usr/bin/python3
"""Words typed with the Design palette's text tools in the program's window
under a virtual X server and a window manager (the main window maximised),
with mouse and keys sent through the X server (XTest).

  verses: the SATB choir as File > New makes it (MUSICXML is not read):
    1. eight quarter notes in the soprano and four half notes in the alto
       (Enter 3 and Enter 2 at the cursor);
    2. the lyric tool, a click under the soprano's first note, low, just
       above the alto's staff, and verse 1 typed ("la" eight times), Esc;
    3. the lyric tool again, a click just under the words of verse 1,
       where the next line goes (on the alto's top line), and verse 2 typed
       ("lu" eight times), Esc: the words stand where the caret showed,
       and the MusicXML export sings both verses on the soprano's eight
       notes and nothing on the alto.

  typing: MUSICXML, a score of quarter notes:
    1. the lyric tool chosen and words typed before any click ("Gloria
       in", no caret showing): the letters change nothing, the lyric tool
       stays chosen, so a click under the first note and "pax" typed make a
       syllable, and no inscription;
    2. the inscription tool, a click above the first note, "rit" typed,
       Esc, then Ctrl+Z: the inscription is taken back whole;
    3. the inscription tool, a click there again and Esc without typing:
       no empty inscription stays, and it was no undo step: Ctrl+Z takes
       the syllable back. Saved as MusicXML, there are no words, empty or
       not, and no lyrics.

usage: walkthrough_words.py CHAPTER PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import check, show_page  # noqa: E402
from walkthrough_design import tool_x  # noqa: E402
from walkthrough_desktop import Desktop, message_once  # noqa: E402
from walkthrough_wizard import SHIPPED, Wizard  # noqa: E402
from window_edit import count, dark, windows  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import fresh_folder, report_failure, window_rect  # noqa: E402

INSCRIPTION_TOOL, LYRIC_TOOL = 1, 2
# The Design palette's tool row, above the main window's bottom edge.
TOOL_ROW_UP = 102


def staves(shot, x0, x1):
    """The staves of the window as lists of their five line rows, top to
    bottom: rows drawn all along from x0 to x1, five at equal gaps."""
    rows = [y for y in range(shot.h) if all(shot.drawn(x, y) for x in range(x0, x1, 7))]
    groups = []
    for y in rows:
        if groups and y - groups[-1][-1] <= 12:
            groups[-1].append(y)
        else:
            groups.append([y])
    return [g for g in groups if len(g) == 5]


class Words:
    """The program under a window manager of its own, and the Design
    palette's tools it is driven with."""

    def __init__(self, program, outdir):
        from Xlib import display
        self.d = display.Display()
        self.wm = window_manager(self.d)
        self.app = Desktop(self.d, program, outdir)
        self.keys, self.outdir = self.app.keys, outdir

    def start(self, *files):
        self.app.start(*files)
        self.tool_y = window_rect(self.d, self.app.main)[3] - TOOL_ROW_UP

    def close(self):
        self.app.kill()
        self.wm.kill()
        self.wm.wait()

    def shot(self, name):
        self.app.idle()
        return self.app.shot(name)

    def design_page(self):
        self.app.hover(400, 300)
        show_page(self.keys, "d", 7)

    def tool(self, index):
        self.app.click(tool_x(index), self.tool_y)

    def saved(self, name):
        """Saved as MusicXML under name: its root element."""
        path = os.path.join(self.outdir, name)
        self.app.save_as(path)
        return ET.parse(path).getroot()


def verses(w, source):
    app, keys = w.app, w.keys
    w.start()

    def lyric_at(x, y, text, name):
        """The lyric tool, a click at (x, y), the text typed and Esc; the
        window before the typing and after it."""
        w.tool(LYRIC_TOOL)
        app.click(x, y)
        before = w.shot(name + "-clicked")
        keys.type(text)
        keys.press("Escape")
        return before, w.shot(name)

    wizard = Wizard(app)
    wizard.template(SHIPPED, "SATB choir")
    wizard.ok()
    soprano, alto = staves(w.shot("choir"), 150, 700)[:2]
    gap = (soprano[4] - soprano[0]) / 4
    # 1. The notes, entered at the cursor (the soprano's first measure),
    # then at a click into the alto's.
    known = {win.id for win in windows(w.d, "")}
    app.hover(400, 300)
    for n in range(8):
        keys.press("Return")
        keys.press("3")
        if n == 0:
            message_once(app, known)
    app.click(160, alto[0] + 8)
    for _ in range(4):
        keys.press("Return")
        keys.press("2")
    w.design_page()
    s1 = w.shot("notes")
    # Left of the soprano's first note head: the click goes to the nearest.
    heads = [x for x in range(120, 400) if any(dark(s1.p, s1.at(x, y)) for y in range(soprano[3], soprano[4] + 4))]
    x = heads[0] + 3

    def words(before, after, right=500):
        """The rows between the soprano's staff and the alto's bottom line
        where after has more ink than before (from the first note to right
        pixels further)."""
        return [y for y in range(soprano[4] + 2, alto[4])
                if count(after, dark, (x - 30, y, x + right, y + 1)) > count(before, dark, (x - 30, y, x + right, y + 1))]

    # 2. Verse 1 low under the soprano.
    _, s2 = lyric_at(x, int(alto[0] - 2.5 * gap), " ".join(["la"] * 8), "verse1")
    verse1 = words(s1, s2)
    check(verse1 and verse1[-1] < alto[0], "verse 1 stands above the alto's staff: rows %s, the alto's top line %d"
          % (verse1, alto[0]))
    # 3. Verse 2 just under it.
    below = verse1[-1] + int(gap)
    check(below >= alto[0], "the click for verse 2 is on or below the alto's top line (%d, %d)" % (below, alto[0]))
    clicked, s3 = lyric_at(x, below, " ".join(["lu"] * 8), "verse2")
    caret = words(s2, clicked, 30)
    verse2 = words(s2, s3)
    check(caret and abs(caret[0] - below) <= 2 * gap, "the caret shows where clicked: rows %s, clicked at %d"
          % (caret, below))
    check(verse2 and set(verse2) & set(caret), "verse 2 stands where the caret showed: rows %s, the caret's %s"
          % (verse2, caret))
    sung = {p.get("id"): [(l.get("number"), l.findtext("text")) for l in p.iter("lyric")]
            for p in w.saved("verses.xml").iter("part")}
    parts = sorted(sung)
    check(sung[parts[0]] == [("1", "la"), ("2", "lu")] * 8,
          "the soprano sings both verses on its eight notes: %s" % sung[parts[0]])
    check(not any(sung[p] for p in parts[1:]), "the other voices sing nothing: %s" % sung)


def typing(w, source):
    app, keys = w.app, w.keys
    song = os.path.join(w.outdir, "song.xml")
    shutil.copyfile(source, song)
    w.start(song)
    w.design_page()
    s0 = w.shot("start")
    lines = staves(s0, 150, 700)[0]
    top, bottom, gap = lines[0], lines[4], (lines[4] - lines[0]) / 4
    # Just before the first note (the click goes to the nearest one).
    x = min(x for x in range(s0.w) if all(s0.drawn(x + k, top) for k in range(0, 200, 5))) + 45

    def saved(name):
        root = w.saved(name)
        return [e.text or "" for e in root.iter("words")], [l.findtext("text") for l in root.iter("lyric")]

    # 1. Words typed with the lyric tool before a click.
    w.tool(LYRIC_TOOL)
    app.hover(x, int(bottom + 2 * gap))
    keys.type("Gloria in")
    app.click(x, int(bottom + 2 * gap))
    keys.type("pax")
    keys.press("Escape")
    words, lyrics = saved("typed.xml")
    check(lyrics == ["pax"] and not words,
          "letters typed before the click changed nothing, the click made a syllable: lyrics %s, words %s"
          % (lyrics, words))

    # 2. An inscription typed and undone.
    w.tool(INSCRIPTION_TOOL)
    app.click(x, int(top - gap))
    keys.type("rit")
    keys.press("Escape")
    keys.press("z", "Control_L")
    # 3. An inscription left empty, then Ctrl+Z.
    w.tool(INSCRIPTION_TOOL)
    app.click(x, int(top - gap))
    keys.press("Escape")
    keys.press("z", "Control_L")
    words, lyrics = saved("undone.xml")
    check(not words, "undo and Esc leave no inscription behind, empty or not: %s" % words)
    check(not lyrics, "the empty inscription was no undo step: Ctrl+Z took the syllable back: %s" % lyrics)


def main():
    chapter, program, source, outdir = sys.argv[1:5]
    fresh_folder(outdir)
    w = Words(program, outdir)
    try:
        {"verses": verses, "typing": typing}[chapter](w, source)
    except AssertionError as e:
        report_failure(e)
        return 1
    finally:
        w.close()
    print("words walkthrough", chapter, "passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
