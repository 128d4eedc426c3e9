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

  laststaff: the SATB choir as File > New makes it, of 16 measures and of
    4 (the systems below then show the empty measures after the music)
    (MUSICXML is not read):
    1. eight quarter notes in the bass, the last staff of the first
       system (Enter 3 at a click into it);
    2. the lyric tool, a click under the bass's first note and verse 1
       typed ("la" eight times), Esc;
    3. the lyric tool again, a click 12 pixels under the words of verse 1
       (where the next system's band begins): the caret shows there;
       verse 2 typed ("lu" eight times), Esc: it stands
       where the caret showed, and the MusicXML export sings both verses on
       the bass's eight notes and nothing in the other voices.

  emptied: MUSICXML, a copy of the nocturne (a native score whose first
    page holds "M. Copyist" twice):
    1. one "M. Copyist" double-clicked, End, Backspace until it is empty,
       Esc: the saved score holds 10 of its 11 texts; Ctrl+Z twice: all
       11, and the MusicXML export's texts of the first page are as they
       were;
    2. the text tool, a click on the paper and "Fine" typed, Esc (the
       export holds it); double-clicked, End, Backspace four times, a click
       elsewhere: gone; Ctrl+Z: "Fine" is back whole.

usage: walkthrough_words.py CHAPTER PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import check, contents, show_page, wait  # noqa: E402
from walkthrough_design import tool_x  # noqa: E402
from walkthrough_desktop import Desktop, message_once  # noqa: E402
from walkthrough_wizard import MEASURES, SHIPPED, Wizard  # noqa: E402
from window_edit import count, dark, windows  # noqa: E402
from window_faults import NOTES_TAB_UP, window_manager  # noqa: E402
from window_smoke import fresh_folder, report_failure, window_rect  # noqa: E402

TEXT_TOOL, INSCRIPTION_TOOL, LYRIC_TOOL = 0, 1, 2
# The Design palette's tool row, above the main window's bottom edge.
TOOL_ROW_UP = 102


def staves(shot, x0, x1):
    """The staves of the window as lists of their five line rows, top to
    bottom: rows drawn all along from x0 to x1, five at equal gaps."""
    rows = [y for y in range(shot.h) if all(shot.drawn(x, y) for x in range(x0, x1, 7))]
    # A line drawn thicker than a pixel (at a larger zoom) is one row: its
    # first.
    rows = [y for y in rows if y - 1 not in rows]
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
        # The program's own first start maximises its main window: every
        # click below is where the musician's would be on this screen.
        screen = self.d.screen()

        def filled():
            self.app.idle()
            _, _, width, height = window_rect(self.d, self.app.main)
            return width * 10 >= screen.width_in_pixels * 9 and height * 10 >= screen.height_in_pixels * 8
        wait("the main window maximised", filled, 20)
        self.tool_y = window_rect(self.d, self.app.main)[3] - TOOL_ROW_UP

    def open_copy(self, source, name):
        """The program started on a copy of source named name in the output
        folder, the Design page shown: the window's first shot."""
        copy = os.path.join(self.outdir, name)
        shutil.copyfile(source, copy)
        self.start(copy)
        self.design_page()
        return self.shot("start")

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

    def words(before, after, right=500, to=None):
        """The rows between the soprano's staff and the alto's bottom line
        (or the row to) where after has more ink than before (from the first
        note to right pixels further)."""
        return [y for y in range(soprano[4] + 2, to or alto[4])
                if count(after, dark, (x - 30, y, x + right, y + 1)) > count(before, dark, (x - 30, y, x + right, y + 1))]

    # 2. Verse 1 low under the soprano: the alto's staff moves down as far
    # as the words above it need.
    _, s2 = lyric_at(x, int(alto[0] - 2.5 * gap), " ".join(["la"] * 8), "verse1")
    alto = staves(s2, 150, 700)[1]
    verse1 = words(s1, s2, to=alto[0])
    check(verse1 and verse1[-1] < alto[0], "verse 1 stands above the alto's staff: rows %s, the alto's top line %d"
          % (verse1, alto[0]))
    # 3. Verse 2 just under it, on the alto's top line.
    below = max(verse1[-1] + int(gap), alto[0])
    check(below - verse1[-1] <= 2 * gap, "the click for verse 2 is just under verse 1 (%d, %d)" % (below, verse1[-1]))
    clicked, s3 = lyric_at(x, below, " ".join(["lu"] * 8), "verse2")

    def under_verse1(shot, right):
        """The rows with ink between verse 1 and the alto's top line as the
        shot shows it (the staff moves down for the words above it)."""
        top = staves(shot, 150, 700)[1][0]
        return [y for y in range(verse1[-1] + 1, top) if count(shot, dark, (x - 30, y, x + right, y + 1))]

    caret = under_verse1(clicked, 30)
    verse2 = under_verse1(s3, 500)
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


def laststaff(w, source):
    app, keys = w.app, w.keys
    w.start()
    for measures, systems in ((16, "16 measures"), (4, "4 measures and the empty ones the page shows after them")):
        wizard = Wizard(app)
        wizard.template(SHIPPED, "SATB choir")
        wizard.type_into(MEASURES, str(measures))
        wizard.ok()
        name = "choir%d" % measures
        choir = staves(w.shot(name), 150, 700)
        check(len(choir) >= 4, "%s: the choir's four staves show: %s" % (systems, choir))
        bass = choir[3]
        gap = (bass[4] - bass[0]) / 4
        # 1. The bass's notes, entered at a click into its first measure.
        known = {win.id for win in windows(w.d, "")}
        app.click(160, bass[0] + 8)
        for n in range(8):
            keys.press("Return")
            keys.press("3")
            if n == 0:
                message_once(app, known)
        w.design_page()
        s1 = w.shot(name + "-notes")
        heads = [x for x in range(120, 400) if any(dark(s1.p, s1.at(x, y)) for y in range(bass[1], bass[4] + 4))]
        x = heads[0] + 3
        # Where the next system's staves begin (or the window's foot).
        below = choir[4][0] if len(choir) > 4 else s1.h - 150

        def words(before, after, right=500):
            """The rows under the bass where after has more ink than before."""
            return [y for y in range(bass[4] + 2, below)
                    if count(after, dark, (x - 30, y, x + right, y + 1)) > count(before, dark, (x - 30, y, x + right, y + 1))]

        def lyric_at(y, text, step):
            w.tool(LYRIC_TOOL)
            app.click(x, y)
            clicked = w.shot("%s-%s-clicked" % (name, step))
            keys.type(text)
            keys.press("Escape")
            return clicked, w.shot("%s-%s" % (name, step))

        # 2. Verse 1 under the bass.
        _, s2 = lyric_at(int(bass[4] + 3 * gap), " ".join(["la"] * 8), "verse1")
        verse1 = words(s1, s2)
        check(verse1, "%s: verse 1 stands under the bass" % systems)
        # 3. Verse 2 clicked 12 pixels under it.
        at = verse1[-1] + 12
        check(at < below, "%s: the click for verse 2 is above the next staff (%d, %d)" % (systems, at, below))
        clicked, s3 = lyric_at(at, " ".join(["lu"] * 8), "verse2")
        caret = words(s2, clicked, 30)
        verse2 = words(s2, s3)
        check(caret and abs(caret[0] - at) <= 2 * gap, "%s: the caret shows where clicked: rows %s, clicked at %d"
              % (systems, caret, at))
        check(verse2 and set(verse2) & set(caret) and min(verse2) > verse1[-1] - 3,
              "%s: verse 2 stands where the caret showed, under verse 1: rows %s, the caret's %s, verse 1's %s"
              % (systems, verse2, caret, verse1))
        root = w.saved(name + ".xml")
        sung = {p.get("id"): [(l.get("number"), l.findtext("text")) for l in p.iter("lyric")] for p in root.iter("part")}
        parts = sorted(sung)
        check(sung[parts[3]] == [("1", "la"), ("2", "lu")] * 8,
              "%s: the bass sings both verses on its eight notes: %s" % (systems, sung[parts[3]]))
        check(not any(sung[p] for p in parts[:3]), "%s: the other voices sing nothing: %s" % (systems, sung))
        check(not [e.text for e in root.iter("words")], "%s: no words stand as inscriptions" % systems)
        # The Notes page again, for the next score's notes.
        app.click(NOTES_TAB_UP[0], window_rect(w.d, app.main)[3] - NOTES_TAB_UP[1])


def paper(shot):
    """The left, top and right edge of the first page shown: where a long
    run of white from the left begins that goes on down the page."""
    def white(x, y):
        i = shot.at(x, y)
        return min(shot.p[i], shot.p[i + 1], shot.p[i + 2]) >= 250

    for y in range(shot.h - 60):
        run = 0
        for x in range(shot.w):
            run = run + 1 if white(x, y) else 0
            if run >= 400:
                left = x - run + 1
                if all(white(left + d, y + k) for k in range(60) for d in (0, 5, 10)):
                    right = left
                    while right + 1 < shot.w and white(right + 1, y):
                        right += 1
                    return left, y, right
                break
    raise AssertionError("no page in the window")


def emptied(w, source):
    app, keys = w.app, w.keys
    s0 = w.open_copy(source, "nocturne.sfd")
    left, top, right = paper(s0)
    first = staves(s0, left + 200, left + 700)[0]

    def texts(name):
        """The count of texts in the score saved under name."""
        path = os.path.join(w.outdir, name)
        app.save_as(path)
        music = [line for line in contents(app.program, path) if "Music:" in line]
        found = [part.split()[0] for line in music for part in line.split(", ") if part.endswith(" texts")]
        return int(found[0]) if found else 0

    def credits(name):
        return [c.text or "" for c in w.saved(name).iter("credit-words")]

    def empty(x, y, characters, leave):
        """A double click at (x, y), End, Backspace characters times; left
        by leave()."""
        app.double_click(x, y)
        w.shot("double-clicked")
        keys.press("End")
        for _ in range(characters):
            keys.press("BackSpace")
        w.shot("emptied")
        leave()

    # 1. A text of the file: the rightmost ink above the music, beside the
    # title (the columns of ink parted by 25 pixels or more).
    rows = range(top + 20, first[0] - 30)
    columns = [x for x in range(left + 500, right - 2) if any(dark(s0.p, s0.at(x, y)) for y in rows)]
    check(columns, "there is ink right of the title")
    x0 = columns[-1]
    for x in reversed(columns):
        if x0 - x >= 25:
            break
        x0 = x
    y0 = min(y for y in rows for x in range(x0, x0 + 40) if dark(s0.p, s0.at(x, y)))
    check(texts("before.sfd") == 11, "the nocturne holds 11 texts")
    named = credits("before.xml")
    empty(x0 + 12, y0 + 4, len("M. Copyist"), lambda: keys.press("Escape"))
    check(texts("emptied.sfd") == 10, "the emptied text is gone from the saved score")
    keys.press("z", "Control_L")
    keys.press("z", "Control_L")
    check(texts("undone.sfd") == 11, "Ctrl+Z gives the text back: 11 texts")
    check(credits("undone.xml") == named, "the first page's texts are as they were: %s" % named)

    # 2. A text made with the text tool.
    w.tool(TEXT_TOOL)
    at = (left + 60, top + 24)
    app.click(*at)
    keys.type("Fine")
    keys.press("Escape")
    check("Fine" in credits("typed.xml"), "the text typed is on the page")
    empty(at[0] + 8, at[1] + 5, len("Fine"), lambda: app.click(left + 300, top + 30))
    check("Fine" not in credits("gone.xml"), "the emptied text is gone")
    keys.press("z", "Control_L")
    back = credits("back.xml")
    check("Fine" in back, "Ctrl+Z gives the text back whole: %s" % back)


def typing(w, source):
    app, keys = w.app, w.keys
    s0 = w.open_copy(source, "song.xml")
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
        {"verses": verses, "typing": typing, "laststaff": laststaff, "emptied": emptied}[chapter](w, source)
    except AssertionError as e:
        report_failure(e)
        return 1
    finally:
        w.close()
    print("words walkthrough", chapter, "passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
