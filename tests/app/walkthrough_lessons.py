#!/usr/bin/python3
"""The lessons in the real program under a virtual X server, in each of the
five languages:

  1. Help > Quick tour (reached with Alt, End, Down and the arrows, the
     same in every language) lists the lessons in the Helper; each link
     starts its lesson, whose callouts are answered with Next and, at the
     end, Stop, as a user would; the lesson ends by itself and the list
     comes back. After each lesson the score is saved with Ctrl+S and
     --print-contents shows what the lesson entered: the title typed into
     the wizard, the notes, the dynamics, the lyric, the chord, the
     rectangle.
  2. Esc stops a lesson at any step: in its first callout (a modal one),
     while the pointer moves over the palettes and in the middle of the
     lesson; each time the lesson list comes back. The sample keeps its
     name through a change of the interface language, and afterwards a
     lesson still runs to its end in it and enters its notes, with nothing
     left of the lessons stopped, and File > Save As saves them; Esc at its
     last callout closes it as Stop does and keeps its notes. The chords
     lesson run twice in the sample leaves the Cm7 its callouts name.

With "maximised" the lessons run under a window manager with the main
window maximised, its palettes at the screen's foot (where the pickers
drop up): every lesson in each language, the Esc checks left out.

The lessons run fast: QUILLSTAVE_LESSON_SPEED divides their times.

usage: walkthrough_lessons.py PROGRAM OUTDIR [maximised]   (under tests/under_x.py)
"""
import os
import subprocess
import sys
import time

from Xlib import X, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Keys, check, contents, idle, wait  # noqa: E402
from walkthrough_help import red_rows  # noqa: E402
from window_edit import click_screen, windows  # noqa: E402
from window_faults import window_manager  # noqa: E402
from window_smoke import crop, fresh_folder, private_program, report_failure, screenshot, window_rect  # noqa: E402

TITLE = "Quillstave 4"
LANGUAGES = os.environ.get("LESSON_LANGUAGES", "ENU DEU FRA ITA RUS").split()
# The lessons in the order the Helper lists them; LESSON_NAMES runs only
# those named (and leaves out the Esc checks).
LESSONS = ["FirstScore", "Notes", "Symbols", "Texts", "Chords", "Design", "Playing", "Printing"]
RUN = os.environ.get("LESSON_NAMES", " ".join(LESSONS)).split()
SPEED = "10"
LANG_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "lang")


def caption(language, form):
    """The window caption a language file gives a form."""
    with open(os.path.join(LANG_DIR, language, form + ".txt"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.partition("=")
            if key.strip() == "Caption":
                return value.strip()
    raise AssertionError("no caption for %s in %s" % (form, language))


def button_face(d, x0, y0, x1, y1):
    """Whether most of a strip of the screen is a button's face rather than
    the callout's cream: light grey, or tinted blue where the button is
    marked as the one Enter presses (the focused one); the cream is
    yellowish (less blue than red)."""
    data = d.screen().root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xffffffff).data
    n = g = 0
    for i in range(0, len(data), 4):
        b, r = data[i], data[i + 2]
        n += 1
        g += 160 < r < 250 and b > r - 8
    return g * 2 > n


def callout_kind(d, w):
    """"modal" (Next and Stop), "stop" (Stop only) or "timed" (no buttons),
    from the buttons' row at the callout's bottom right."""
    x, y, cw, ch = window_rect(d, w)
    if cw < 220 or ch < 60:
        return "timed"
    buttons = (button_face(d, x + cw - 205, y + ch - 10, x + cw - 120, y + ch - 7),
               button_face(d, x + cw - 100, y + ch - 10, x + cw - 16, y + ch - 7))
    return {(True, True): "modal", (False, True): "stop"}.get(buttons, "timed")


def drawn_pointer(d):
    """Where the arrow the lesson draws stands (its small window of its
    own, shown over the others), or None while it is not shown."""
    for w in d.screen().root.query_tree().children:
        try:
            g = w.get_geometry()
            if (g.width, g.height) == (14, 22) and w.get_attributes().map_state == X.IsViewable:
                return g.x, g.y
        except Exception:
            continue
    return None


class Lessons:
    def __init__(self, d, program, outdir, language, speed=SPEED, name=None, maximised=False):
        self.d, self.keys, self.language = d, Keys(d), language
        self.outdir = os.path.join(outdir, name or language)
        os.makedirs(self.outdir, exist_ok=True)
        self.program = private_program(program, os.path.join(self.outdir, "bin"))
        with open(os.path.join(os.path.dirname(self.program), "ProgramSetting.ini"), "w", encoding="utf-8") as f:
            f.write("[Tools]\nLanguage=%s\nStartModule=0\n" % language)
            if maximised:
                f.write("[FProgramModule]\nWindowState=2\n")
        self.callout = caption(language, "FShowModule")
        self.helper_title = caption(language, "FHelperModule")
        home = os.path.join(self.outdir, "home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_CACHE_HOME=home, HOME=home,
                   QUILLSTAVE_LESSON_SPEED=speed)
        self.proc = subprocess.Popen([self.program], env=env)
        wait("the main window", lambda: self.proc.poll() is None and self.main())
        if maximised:
            screen = d.screen()

            def filled():
                self.idle()
                _, _, w, h = window_rect(d, self.main())
                return w * 10 >= screen.width_in_pixels * 9 and h * 10 >= screen.height_in_pixels * 8
            wait("the main window maximised", filled, 20)
        self.idle()
        self.saved = {}
        self.shots = 0

    def main(self):
        found = [w for w in windows(self.d, " - " + TITLE)]
        return found[0] if found else None

    def idle(self):
        """Waits until the program has handled the input sent so far (while
        a lesson runs, until it is between two of its steps' ticks)."""
        idle(self.d, self.main())

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def shot(self, name):
        self.shots += 1
        subprocess.run(["import", "-window", "root", os.path.join(self.outdir, "%02d-%s.png" % (self.shots, name))],
                       check=False)

    def helper(self):
        found = windows(self.d, self.helper_title)
        return found[0] if found else None

    def focus_main(self):
        self.main().set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()
        self.idle()

    def open_lessons(self):
        """Help > Quick tour by keys: Alt selects the menu bar, End its last
        entry (Help), Down opens it; End, Up, Up is Quick tour."""
        self.focus_main()
        for key in ("Alt_L", "End", "Down", "End", "Up", "Up", "Return"):
            self.keys.press(key)
        wait("the lesson list in the Helper", self.helper, 20)
        self.idle()

    def links(self):
        """The link lines of the Helper's page: (top, bottom, left)."""
        helper = self.helper()
        fw, _, full = screenshot(os.path.join(self.outdir, "helper.ppm"))
        lines = []
        for y, x in red_rows(crop(fw, full, window_rect(self.d, helper))):
            if lines and y - lines[-1][1] <= 1:
                lines[-1] = (lines[-1][0], y, min(lines[-1][2], x))
            else:
                lines.append((y, y, x))
        return lines

    def start(self, lesson):
        lines = []

        def listed():
            lines[:] = self.links()
            return len(lines) >= len(LESSONS)
        wait("the lesson links in the Helper", listed, 20)
        check(len(lines) >= len(LESSONS), "%s: the Helper lists the lessons (%d links)" % (self.language, len(lines)))
        top, bottom, left = lines[LESSONS.index(lesson)]
        hx, hy, _, _ = window_rect(self.d, self.helper())
        click_screen(self.d, hx + left + 3, hy + (top + bottom) // 2 - 1)
        wait("the lesson %s to start" % lesson, lambda: self.helper() is None, 20)

    def answer_message(self):
        """The program's own message (no sound output here), answered with
        its button; true when there was one."""
        for w in windows(self.d, TITLE):
            try:
                if w.get_wm_name() != TITLE:
                    continue
                x, y, cw, ch = window_rect(self.d, w)
            except Exception:
                continue  # gone meanwhile
            click_screen(self.d, x + cw - 50, y + ch - 22)
            wait("the message to go", lambda: w.id not in {m.id for m in windows(self.d, TITLE)}, 20)
            return True
        return False

    def run(self, lesson, answer=True, seconds=90, stop_key=None):
        """Runs the lesson to its end, answering its callouts that wait
        (and the program's messages), the last one with its Stop button or
        with stop_key typed; the lesson list comes back."""
        self.start(lesson)

        def ended():
            if self.helper() is not None:
                return True
            self.answer_message()
            for w in windows(self.d, self.callout):
                try:
                    kind = callout_kind(self.d, w)
                    x, y, cw, ch = window_rect(self.d, w)
                except Exception:
                    continue  # gone meanwhile
                if kind == "stop" and answer and stop_key:
                    self.keys.press(stop_key)
                    self.idle()
                elif kind != "timed" and answer:
                    click_screen(self.d, x + cw - (162 if kind == "modal" else 58), y + ch - 17)
                    # Taken before the next look, which then sees the
                    # callout of the step after it.
                    self.idle()
            return False
        try:
            wait("the lesson %s to end" % lesson, ended, seconds)
        except AssertionError:
            self.shot(lesson + "-stuck")
            raise AssertionError("%s: the lesson %s did not end" % (self.language, lesson))
        self.idle()

    def save(self, name):
        """Ctrl+S; the first time the file dialog takes the name. The
        score's contents as --print-contents reports them."""
        # The message that there is no sound output may come with the
        # first note the lesson entered.
        self.idle()
        self.answer_message()
        self.focus_main()
        path = self.saved.get(self.main().get_wm_name())
        before = os.path.getmtime(path) if path else None
        known = {w.id for w in windows(self.d, "")}
        if path is None:
            # File > Save As by keys: Alt, Down opens File; from its end
            # (Exit) up over Preview, Print, Mail, Templates and Export.
            for key in ("Alt_L", "Down", "End", "Up", "Up", "Up", "Up", "Up", "Up"):
                self.keys.press(key)
            self.shot(name + "-save-as")
            self.keys.press("Return")
            path = os.path.join(self.outdir, name + ".sfd")
            wait("the file dialog", lambda: any(w.id not in known for w in windows(self.d, "")), 20)
            self.idle()
            self.keys.enter(path)
            wait(path, lambda: (self.answer_message(), os.path.exists(path))[1], 20)
            wait("the file dialog to close", lambda: not any(w.id not in known for w in windows(self.d, "")), 20)
            self.idle()
            self.saved[self.main().get_wm_name()] = path
        else:
            self.keys.press("s", "Control_L")
            wait(path, lambda: os.path.getmtime(path) != before, 20)
            self.idle()
        return contents(self.program, path)


# What each lesson leaves in its score, as --print-contents counts it (its
# last line, "Music: ..."); the first score's title.
LEFT_BEHIND = {
    "FirstScore": ["Title: My first song"],
    # Four notes, the half note at the measure's end tied over the bar line.
    "Notes": ["5 notes", "1 slur or tie"],
    "Symbols": ["2 notes", "2 dynamics"],
    "Texts": ["1 note", "1 lyric syllable"],
    "Chords": ["1 note", "1 chord symbol"],
    "Design": ["1 line or shape"],
    "Playing": ["3 notes"],
    "Printing": [],
}
# The chord the chords lesson leaves, as its code stands in the score file:
# three elements, no bass, the root C, the minor written "m", the seventh.
CM7 = bytes([3, 0, 0x00, 0x20, 0x12])


def counts(report):
    """The report's lines and the counts of its "Music:" line."""
    out = [line.strip() for line in report]
    for line in report:
        if line.strip().startswith("Music:"):
            out += [c.strip() for c in line.strip()[len("Music:"):].split(",")]
    return out


def lessons_in(d, program, outdir, language, maximised=False):
    app = Lessons(d, program, outdir, language, maximised=maximised)
    try:
        app.open_lessons()
        for lesson in [name for name in LESSONS if name in RUN]:
            t0 = time.time()
            app.run(lesson)
            app.shot(lesson)
            report = app.save(lesson)
            with open(os.path.join(app.outdir, lesson + ".txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(report))
            have = counts(report)
            for want in LEFT_BEHIND[lesson]:
                check(want in have, "%s: the lesson %s leaves %s: %s" % (language, lesson, want, report[-1].strip()))
            if lesson == "Chords":
                with open(app.saved[app.main().get_wm_name()], "rb") as f:
                    check(CM7 in f.read(), "%s: the chords lesson leaves the chord Cm7 its callout names" % language)
            print("%s %s: %.1f s" % (language, lesson, time.time() - t0))
    finally:
        app.close()


def esc_stops(d, program, outdir):
    """Esc at three steps of three lessons; the program goes on taking
    notes and menu commands."""
    app = Lessons(d, program, outdir, "ENU", speed="2", name="esc")
    try:
        app.open_lessons()

        def stopped(what):
            t0 = time.time()
            wait("the lesson list after Esc " + what, app.helper, 20)
            check(True, "Esc %s stops the lesson (%.1f s)" % (what, time.time() - t0))

        # In the first callout, which waits for Next (it has the focus).
        app.start("Notes")
        wait("the first callout", lambda: any(callout_kind(d, w) == "modal" for w in windows(d, app.callout)), 20)
        app.keys.press("Escape")
        stopped("in a callout that waits")

        def past_welcome(lesson):
            app.start(lesson)
            wait("the first callout", lambda: any(callout_kind(d, w) == "modal" for w in windows(d, app.callout)), 20)
            app.idle()  # drawn in full
            w = windows(d, app.callout)[0]
            x, y, cw, ch = window_rect(d, w)
            click_screen(d, x + cw - 162, y + ch - 17)
            wait("the lesson to go on after Next",
                 lambda: not any(callout_kind(d, w) == "modal" for w in windows(d, app.callout)), 10)

        # While the pointer moves to the tool notebook's tab.
        past_welcome("Symbols")
        places = set()

        def moving():
            at = drawn_pointer(d)
            if at is not None:
                places.add(at)
            return len(places) > 1
        wait("the lesson's pointer to move", moving, 20)
        check(app.helper() is None, "the lesson runs")
        app.keys.press("Escape")
        stopped("while the pointer moves")

        # In the middle, while a timed callout explains the palette (the
        # message that there is no sound output answered on the way).
        past_welcome("Chords")
        wait("a callout in the middle of the lesson",
             lambda: app.answer_message() and False or
             any(callout_kind(d, w) == "timed" for w in windows(d, app.callout)), 30)
        app.keys.press("Escape")
        stopped("in the middle of the lesson")

        # The interface in German and back in English (Service menu, its
        # last entries, by keys): the sample keeps its name.
        sample = app.main().get_wm_name()
        for downs in (3, 4):
            app.focus_main()
            for key in ["Alt_L", "End", "Left", "Left", "Down", "End"] + ["Up"] * downs + ["Return"]:
                app.keys.press(key)
            app.idle()
        check(app.main().get_wm_name() == sample,
              "the sample keeps its name through a change of language: %s" % app.main().get_wm_name())

        # The program goes on: a whole lesson enters its notes in the same
        # sample, which holds nothing of the lessons stopped before, and
        # File > Save As (by keys) saves them. Its last callout is answered
        # with Esc, which closes it as its Stop button does: the lesson has
        # come to its end and its notes stay.
        app.run("Notes", stop_key="Escape")
        check(app.main().get_wm_name() == sample, "the next lesson goes on in the sample")
        have = counts(app.save("after-esc"))
        check("1 slur or tie" in have and "5 notes" in have,
              "after Esc a lesson runs to its end and leaves its notes alone: %s"
              % [line for line in have if line.startswith("Music:")])

        # The chords lesson twice in the sample: the second run finds the
        # chord the first one left at its note and still makes the Cm7 its
        # callouts name.
        # (The sample saved under a name of its own is no longer the
        # lessons' sample: they run in a new one, saved under its own name.)
        for _ in range(2):
            app.run("Chords")
        app.save("chords-twice")
        with open(app.saved[app.main().get_wm_name()], "rb") as f:
            check(CM7 in f.read(), "the chords lesson run again leaves the Cm7 its callouts name")
    finally:
        app.close()


def run(program, outdir, maximised):
    d = display.Display()
    wm = window_manager(d) if maximised else None
    try:
        if RUN == LESSONS and not maximised:
            esc_stops(d, program, outdir)
        for language in LANGUAGES:
            lessons_in(d, program, outdir, language, maximised)
    finally:
        if wm:
            wm.kill()
            wm.wait()


def main():
    program, outdir = sys.argv[1:3]
    maximised = sys.argv[3:] == ["maximised"]
    fresh_folder(outdir)
    try:
        run(program, outdir, maximised)
    except AssertionError as e:
        report_failure(e)
        return 1
    print("walkthrough of the lessons passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
