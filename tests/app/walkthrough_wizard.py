#!/usr/bin/python3
"""The new-score chapter of the walkthrough: the real program under a
virtual X server, driven by mouse and keys sent through the X server.

  1. File > New opens the wizard; the string quartet is chosen from the
     templates, the time signature set to 3/4, the key to D major and the
     length to 16 measures on the Score page, the Layout and Page pages
     looked at; OK makes the document. A note entered at the cursor and
     the score exported as MusicXML: four parts with their instruments,
     clefs (G, G, C, F), two sharps, 3/4 and the note; saved as a native
     score it has sixteen measures.
  2. File > New again: the quartet with 5 beats saved as the template
     "My quartet"; the wizard cancelled.
  3. File > New once more: "My quartet" chosen from the list gives a score
     of the quartet's four parts in 5/4.
  4. File > New with the guitar template: the guitar chooser opened for
     the tablature staff stands above the wizard and a click chooses.
  5. In German: Datei > Neu lists the shipped templates by their German
     names (the quartet is "Streichquartett" at its place in their order,
     and the name the prompt to save it as a template starts with); the
     score it sets up has the German title and part names.

usage: walkthrough_wizard.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, contents, wait  # noqa: E402
from walkthrough_desktop import Desktop, message_once  # noqa: E402
from window_edit import windows  # noqa: E402
from window_smoke import window_rect  # noqa: E402

WIZARD = "New score"
CLIENT = (780, 540)  # the wizard's client size
# The pages' controls stand this far into the client.
SHEET = (2, 58)
TEMPLATES = (228, 18)
TABS = {"Score": (20, 46), "Layout": (66, 46), "Page": (109, 46)}
NOTES = (145, 158)  # on the Score page
TONE = (180, 186)
MEASURES = (145, 214)
TAB_STAFF = (68, 379)  # "Staff 2" in the tree of the guitar template's part
GUITARS = (58, 384)  # "Guitar...", below the tree, for a staff with tablature
OK = (653, 518)
SAVE = (516, 518)
# The templates in their order in the box, after "(none)".
SHIPPED = ["Guitar with tablature", "Lead sheet", "Rock band", "SATB choir", "Solo piano", "String quartet",
           "Voice and piano"]
# The same in German, and the wizard's caption.
SHIPPED_DEU = ["Chor SATB", "Gesang und Klavier", "Gitarre mit Tabulatur", "Klavier solo", "Leadsheet", "Rockband",
               "Streichquartett"]
WIZARD_DEU = "Neue Partitur"


class Wizard:
    def __init__(self, app, title=WIZARD, menu="f"):
        """File > New; title the wizard's caption, menu the File menu's
        letter in the interface language."""
        self.app, self.d, self.title = app, app.d, title
        app.hover(400, 300)
        known = {w.id for w in windows(self.d, "")}
        app.keys.press(menu, "Alt_L")
        app.popup(known)
        app.keys.press("n")
        wait("the wizard", lambda: windows(self.d, title), 20)
        app.idle()
        self.window = windows(self.d, title)[0]
        x, y, w, h = window_rect(self.d, self.window)
        # The frame is as wide on the left as on the right and the bottom.
        side = (w - CLIENT[0]) // 2
        self.origin = (x + side, y + h - side - CLIENT[1])

    def click(self, point, sheet=False):
        px, py = point
        if sheet:
            px, py = px + SHEET[0], py + SHEET[1]
        self.app.click_at(self.origin[0] + px, self.origin[1] + py)

    def choose(self, point, steps, sheet=False):
        """A drop-down box opened by a click, steps down from the first
        entry and taken with Enter."""
        known = {w.id for w in windows(self.d, "")}
        self.click(point, sheet)
        # Keys sent before the list is up would go to the dialog (Return
        # to its default button).
        self.app.popup(known)
        for _ in range(12):
            self.app.keys.press("Up")
        for _ in range(steps):
            self.app.keys.press("Down")
        self.app.keys.press("Return")
        wait("the list to close", lambda: not any(w.id not in known for w in windows(self.d, "")), 10)
        self.app.idle()

    def type_into(self, point, text):
        self.click(point, sheet=True)
        self.app.keys.fill(text)

    def template(self, names, name):
        self.choose(TEMPLATES, 1 + sorted(names, key=str.upper).index(name))

    def ok(self):
        self.click(OK)
        wait("the wizard to close", lambda: not windows(self.d, self.title), 20)
        self.app.idle()

    def save_template(self):
        """Save as template, the name the prompt starts with taken with
        Enter; the name of the file saved."""
        folder = os.path.join(os.path.dirname(self.app.program), "Templates")
        before = set(os.listdir(folder)) if os.path.isdir(folder) else set()
        known = {w.id for w in windows(self.d, "")}
        self.click(SAVE)
        wait("the name prompt", lambda: any(w.id not in known for w in windows(self.d, "")), 20)
        self.app.idle()
        self.app.keys.press("Return")
        added = lambda: os.path.isdir(folder) and set(os.listdir(folder)) - before
        wait("the template file", added, 20)
        self.app.idle()
        return sorted(added())[0]


def title(path):
    return ET.parse(path).getroot().findtext("work/work-title")


def parts(path):
    """Per part of a MusicXML file: name, the clef signs, fifths, beats,
    beat type, measures and notes."""
    root = ET.parse(path).getroot()
    names = {p.get("id"): p.findtext("part-name") for p in root.iter("score-part")}
    out = []
    for part in root.iter("part"):
        measures = part.findall("measure")
        attrs = measures[0].find("attributes")
        out.append({
            "name": names.get(part.get("id")),
            "clefs": [c.findtext("sign") for c in attrs.iter("clef")],
            "fifths": attrs.findtext("key/fifths"),
            "time": (attrs.findtext("time/beats"), attrs.findtext("time/beat-type")),
            "measures": len(measures),
            "notes": sum(1 for n in part.iter("note") if n.find("pitch") is not None),
        })
    return out


def run(program, source, outdir):
    from Xlib import display
    app = Desktop(display.Display(), program, outdir)
    app.start()
    try:
        # 1. The quartet through the wizard's pages.
        wizard = Wizard(app)
        wizard.template(SHIPPED, "String quartet")
        wizard.type_into(NOTES, "3")
        wizard.choose(TONE, 2, sheet=True)  # C, G, D major
        wizard.type_into(MEASURES, "16")
        wizard.click(TABS["Layout"])
        wizard.click(TABS["Page"])
        wizard.click(TABS["Score"])
        wizard.ok()
        known = {w.id for w in windows(app.d, "")}
        app.keys.press("Return")
        app.keys.press("4")
        message_once(app, known)
        quartet = os.path.join(outdir, "quartet.xml")
        app.save_as(quartet)
        got = parts(quartet)
        check([p["name"] for p in got] == ["Violin I", "Violin II", "Viola", "Violoncello"],
              "four parts with their instruments: %s" % [p["name"] for p in got])
        check([p["clefs"] for p in got] == [["G"], ["G"], ["C"], ["F"]], "their clefs: %s" % [p["clefs"] for p in got])
        check(all(p["fifths"] == "2" for p in got), "D major in every part")
        check(all(p["time"] == ("3", "4") for p in got), "3/4 in every part")
        check(got[0]["notes"] == 1, "the note entered is there")
        # The native file keeps the empty measures too (MusicXML ends at the
        # last one with music).
        native = os.path.join(outdir, "quartet.sfd")
        app.save_as(native)
        piece = next(line for line in contents(app.program, native) if "Piece 1:" in line)
        check("16 measures, 4 parts" in piece, "sixteen measures of four parts in the native file: " + piece.strip())

        # 2. A template saved from the wizard.
        wizard = Wizard(app)
        wizard.template(SHIPPED, "String quartet")
        wizard.type_into(NOTES, "5")
        known = {w.id for w in windows(app.d, "")}
        wizard.click(SAVE)
        wait("the name prompt", lambda: any(w.id not in known for w in windows(app.d, "")), 20)
        app.idle()
        # The prompt starts with the chosen template's name.
        app.keys.enter("My quartet")
        saved = os.path.join(os.path.dirname(app.program), "Templates", "My quartet.ctf")
        wait("the template file", lambda: os.path.exists(saved), 20)
        check(True, "the template was saved as %s" % saved)
        app.idle()
        app.keys.press("Escape")
        wait("the wizard to close", lambda: not windows(app.d, WIZARD), 20)

        # 3. A new score from it.
        wizard = Wizard(app)
        wizard.template(SHIPPED + ["My quartet"], "My quartet")
        wizard.ok()
        mine = os.path.join(outdir, "mine.xml")
        app.save_as(mine)
        got = parts(mine)
        check(len(got) == 4 and all(p["time"] == ("5", "4") for p in got),
              "the new score from the template holds four parts in 5/4: %s" % [(p["name"], p["time"]) for p in got])

        # 4. The guitar chooser opened from the wizard (a modal dialog)
        # stands above it and takes the click that chooses.
        wizard = Wizard(app)
        wizard.template(SHIPPED + ["My quartet"], "Guitar with tablature")
        wizard.click(TAB_STAFF)  # "Staff 2", the tablature
        known = {w.id for w in windows(app.d, "")}
        wizard.click(GUITARS, sheet=True)
        opened = lambda: [w for w in windows(app.d, "") if w.id not in known]
        wait("the guitar chooser", opened, 20)
        app.idle()
        chooser = opened()[0]
        check(stacked_above(app.d, chooser, wizard.window), "the guitar chooser stands above the wizard")
        cx, cy, cw, ch = window_rect(app.d, chooser)
        app.click_at(cx + 60, cy + 28)  # the first guitar of the list, below the caption
        wait("the chooser to close after the choice", lambda: chooser.id not in {w.id for w in windows(app.d, "")}, 10)
        check(True, "the click chose a guitar")
        app.keys.press("Escape")
        wait("the wizard to close", lambda: not windows(app.d, WIZARD), 20)

        # 5. The shipped templates in German.
        app.kill()
        with open(os.path.join(os.path.dirname(app.program), "ProgramSetting.ini"), "r+", encoding="utf-8") as f:
            text = f.read().replace("Language=ENU", "Language=DEU")
            f.seek(0)
            f.write(text)
            f.truncate()
        app.start()
        listed = SHIPPED_DEU + ["My quartet"]
        wizard = Wizard(app, WIZARD_DEU, menu="a")  # Datei
        wizard.template(listed, "Streichquartett")
        wizard.ok()
        quartett = os.path.join(outdir, "quartett.xml")
        app.save_as(quartett, menu="a", key="u")  # Datei > Speichern unter
        got = [p["name"] for p in parts(quartett)]
        check(got == ["Violine I", "Violine II", "Bratsche", "Violoncello"], "the parts named in German: %s" % got)
        check(title(quartett) == "Streichquartett", "the title in German: %s" % title(quartett))
        wizard = Wizard(app, WIZARD_DEU, menu="a")
        wizard.template(listed, "Streichquartett")
        saved = wizard.save_template()
        check(saved == "Streichquartett.ctf", "the list shows the template's German name: %s" % saved)
        app.keys.press("Escape")
        wait("the wizard to close", lambda: not windows(app.d, WIZARD_DEU), 20)
    finally:
        app.kill()


def stacked_above(d, upper, lower):
    """Whether upper's top-level window stands above lower's (later in the
    root window's stacking order)."""
    def top(window):
        while True:
            parent = window.query_tree().parent
            if parent.id == d.screen().root.id:
                return window.id
            window = parent
    order = [w.id for w in d.screen().root.query_tree().children]
    return order.index(top(upper)) > order.index(top(lower))


if __name__ == "__main__":
    sys.exit(chapter(run, "the new-score chapter"))
