#!/usr/bin/python3
"""The help and the news, driven through the X server:

  1. the news window shows the news of this version the program ships;
  2. Help > Helper opens the Helper beside the main window; with a score
     open its page follows the tool page chosen, and comes back with it;
  3. a topic link in the Helper leads to another topic, its back button
     returns;
  4. F1 in a dialog (the question before closing) opens the help page in
     the browser;
  5. the new-score wizard brings the Helper beside it with its topic, F1
     there opens the wizard's own page, and the main topic comes back
     when it closes;
  6. with the news served from 127.0.0.1 the program fetches them at
     start, the news button blinks, and the news window shows the served
     items; then the blinking stops.

usage: walkthrough_help.py PROGRAM OUTDIR   (run under tests/under_x.py)
"""
import http.server
import os
import shutil
import subprocess
import sys
import threading

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Keys, check, idle, wait  # noqa: E402
from window_edit import click_screen, windows  # noqa: E402
from window_smoke import answer_first_run, crop, fresh_folder, private_program, screenshot, window_rect  # noqa: E402

TITLE = "Quillstave 4"
HELPER = "Helper"
MENU_HEIGHT = 22  # the main window's menu bar, at the top of its client area
NEWS = "News"
QUESTION = "Save changes"
WIZARD = "New score"
# Where the tool pages' tabs are (from the window's top-left corner) and
# the Helper's back button in its caption (from its top-right corner: the
# close, forward and back buttons, right to left).
NOTES_TAB = (27, 544)
SYMBOLS_TAB = (63, 544)
BACK_FROM_RIGHT, BACK_FROM_TOP = 40, 8
# The menu and tool bars are above this row of the main window.
TOOLBAR_BOTTOM = 100
SERVED_FEED = """<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Served</title>
<item><title>Served from this computer</title><description>The first served item</description>
<pubDate>Sat, 12 Dec 2026 10:00:00 GMT</pubDate><link>https://example.org/one</link></item>
<item><title>A second served item &amp; more</title><description>The second</description>
<pubDate>Sat, 12 Dec 2026 09:00:00 +0100</pubDate></item>
</channel></rss>
"""


class FeedServer:
    """Plain HTTP on 127.0.0.1 serving one feed; it notes the paths asked."""

    def __init__(self, folder):
        self.paths = []
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def do_GET(self):
                outer.paths.append(self.path)
                super().do_GET()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()


class Session:
    def __init__(self, d, exe, env):
        self.d, self.keys = d, Keys(d)
        self.proc = subprocess.Popen([exe], env=env)
        wait("the main window", lambda: self.proc.poll() is None and windows(d, TITLE))
        answer_first_run(d, exe)
        self.main = windows(d, TITLE)[0]
        self.idle()

    def idle(self):
        """Waits until the program has handled the input sent so far."""
        idle(self.d, self.main)

    def menu(self, entry, letter):
        """The menu opened by its Alt key, and its entry by its letter once
        the menu is up."""
        known = {w.id for w in windows(self.d, "")}
        self.keys.press(entry, "Alt_L")
        wait("the menu of Alt+" + entry, lambda: any(w.id not in known for w in windows(self.d, "")))
        self.idle()
        self.keys.press(letter)

    def shot(self, window, name, outdir):
        fw, _, full = screenshot(os.path.join(outdir, name + ".ppm"))
        return crop(fw, full, window_rect(self.d, window))

    def click(self, window, x, y):
        ox, oy, _, _ = window_rect(self.d, window)
        click_screen(self.d, ox + x, oy + y)
        self.idle()

    def wheel(self, window, x, y, down):
        ox, oy, _, _ = window_rect(self.d, window)
        xtest.fake_input(self.d, X.MotionNotify, x=int(ox + x), y=int(oy + y))
        button = 5 if down else 4
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()
        self.idle()

    def end(self):
        self.proc.kill()
        self.proc.wait()


def page(shot):
    """The page of a Helper or news window picture: without its caption
    (active or not, with its buttons) and the row of its check box."""
    w, h, p = shot
    return p[w * 3 * 22:w * 3 * (h - 26)]


def title_lines(shot):
    """The number of lines of navy text (the news titles) on a window's page."""
    w, h, p = shot
    lines, last = 0, -2
    for y in range(22, h - 26):
        for x in range(w):
            i = (y * w + x) * 3
            if p[i + 2] > 90 and p[i] < 40 and p[i + 1] < 40:
                if y > last + 1:
                    lines += 1
                last = y
                break
    return lines


def red_rows(shot):
    """Rows of a window picture holding the red of links, with the first
    such pixel's x."""
    w, h, p = shot
    rows = []
    for y in range(h):
        for x in range(w):
            i = (y * w + x) * 3
            if p[i] > 150 and p[i + 1] < 60 and p[i + 2] < 60:
                rows.append((y, x))
                break
    return rows


def run(program, outdir):
    d = display.Display()
    os.makedirs(outdir, exist_ok=True)
    exe = private_program(program, os.path.join(outdir, "bin"))
    settings = os.path.join(os.path.dirname(exe), "ProgramSetting.ini")
    home = os.path.join(outdir, "home")
    os.makedirs(home, exist_ok=True)
    browser_log = os.path.join(outdir, "browser.log")
    browser = os.path.join(outdir, "browser.sh")
    with open(browser, "w") as f:
        f.write('#!/bin/sh\necho "$@" >> \'%s\'\n' % browser_log)
    os.chmod(browser, 0o755)
    if os.path.exists(browser_log):
        os.remove(browser_log)
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env.update(XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_CACHE_HOME=os.path.join(outdir, "cache"),
               HOME=home, BROWSER=browser, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    shutil.rmtree(os.path.join(outdir, "cache"), ignore_errors=True)

    # 1. The news of this version, shipped with the program.
    s = Session(d, exe, env)
    try:
        s.menu("h", "n")
        wait("the news window", lambda: windows(d, NEWS))
        news = windows(d, NEWS)[0]
        s.idle()
        shipped = s.shot(news, "news-shipped", outdir)
        check(title_lines(shipped) == 3, "the news window shows the three items of this version")
        s.keys.press("Escape")

        # 2. The Helper follows the tool page (the program starts with a
        # new score open on the Notes page).
        s.menu("h", "h")
        wait("the Helper", lambda: windows(d, HELPER))
        helper = windows(d, HELPER)[0]
        s.idle()
        hx, hy, hw, hh = window_rect(d, helper)
        mx, my, mw, mh = window_rect(d, s.main)
        check(hx + hw <= mx + 16 or hx >= mx + mw - 16, "the Helper stands beside the main window")
        # Inside the screen (no window manager: the work area is all of
        # it), and not over the main window's menu bar.
        screen = d.screen()
        check(hx >= 0 and hy >= 0 and hx + hw <= screen.width_in_pixels and hy + hh <= screen.height_in_pixels,
              "the Helper stands inside the work area: %s" % ((hx, hy, hw, hh),))
        check(hy >= my + MENU_HEIGHT or hy + hh <= my or hx >= mx + mw or hx + hw <= mx,
              "the Helper keeps clear of the main window's menus: %s, main %s" % ((hx, hy, hw, hh), (mx, my, mw, mh)))
        notes = s.shot(helper, "helper-notes", outdir)
        shown = {}

        def showing(name, test, window=None):
            """Whether the Helper's picture (or window's) passes test; the
            picture is kept as shown[name]."""
            shown[name] = s.shot(window or helper, name, outdir)
            return test(shown[name])

        s.click(s.main, *SYMBOLS_TAB)
        other = lambda shot: page(shot) != page(notes)
        wait("the Helper to change with the Symbols page", lambda: showing("helper-symbols", other))
        check(page(shown["helper-symbols"]) != page(notes), "on the Symbols page the Helper shows another topic")
        s.click(s.main, *NOTES_TAB)
        same = lambda shot: page(shot) == page(notes)
        wait("the Notes topic again", lambda: showing("helper-notes-again", same))
        check(page(shown["helper-notes-again"]) == page(notes), "back on the Notes page it shows the Notes topic")

        # 3. A topic link (at the end of the page: scrolled there with the
        # wheel), and back.
        for _ in range(6):
            s.wheel(helper, hw // 2, hh // 2, down=True)
        wait("the Helper's page to scroll", lambda: showing("helper-scrolled", other))
        scrolled = shown["helper-scrolled"]
        check(page(scrolled) != page(notes), "the wheel scrolls the Helper's page")
        links = red_rows(scrolled)
        check(len(links) >= 2, "the Helper's page shows its links")
        y, x = links[-1]
        s.click(helper, x + 3, y - 5)  # above the underline, on the word
        wait("the linked topic", lambda: showing("helper-linked", lambda shot: page(shot) != page(scrolled)))
        linked = shown["helper-linked"]
        check(page(linked) != page(scrolled) and len(red_rows(linked)) < len(links), "the topic link leads to its topic")
        s.click(helper, hw - BACK_FROM_RIGHT, BACK_FROM_TOP)
        wait("the page before", lambda: showing("helper-back", same))
        check(page(shown["helper-back"]) == page(notes),
              "the back button returns to the page before, at its top")

        # 4. F1 in a dialog opens the help page.
        s.click(s.main, mw // 2, 8)  # the main window's caption: the keys go there
        s.menu("o", "a")  # an edit, so that closing asks
        s.menu("f", "c")
        wait("the question before closing", lambda: windows(d, QUESTION))
        s.keys.press("F1")
        wait("the browser", lambda: os.path.exists(browser_log))
        with open(browser_log) as f:
            opened = f.read()
        check("help/ENU/Entrance.htm" in opened, "F1 in the dialog opens the help page: %s" % opened.strip())
        s.keys.press("Escape")
        wait("the question to go", lambda: not windows(d, QUESTION))

        # 5. The new-score wizard: the Helper explains it beside it, F1
        # opens its own page, and the main topic comes back after it.
        os.remove(browser_log)
        s.menu("f", "n")
        wait("the wizard", lambda: windows(d, WIZARD), 20)
        s.idle()
        wizard = windows(d, WIZARD)[0]
        wait("the Helper beside the wizard", lambda: windows(d, HELPER))
        helper = windows(d, HELPER)[0]
        s.idle()
        hx, hy, hw, hh = window_rect(d, helper)
        wx, wy, ww, wh = window_rect(d, wizard)
        check(hx + hw <= wx + 16 or hx >= wx + ww - 16, "the Helper stands beside the wizard")
        wait("the wizard's topic", lambda: showing("helper-wizard", other))
        check(page(shown["helper-wizard"]) != page(notes), "the Helper shows the wizard's topic")
        s.keys.press("F1")
        wait("the browser", lambda: os.path.exists(browser_log))
        with open(browser_log) as f:
            opened = f.read()
        check("help/ENU/NewInstrument.htm" in opened, "F1 in the wizard opens its page: %s" % opened.strip())
        s.keys.press("Escape")
        wait("the wizard to go", lambda: not windows(d, WIZARD))
        s.idle()
        wait("the Notes topic after the wizard",
             lambda: windows(d, HELPER) and showing("helper-after-wizard", same, windows(d, HELPER)[0]))
        check(page(shown["helper-after-wizard"]) == page(notes),
              "after the wizard the Helper shows the Notes topic again")
    finally:
        s.end()

    # 6. News served from this computer: fetched at start, the news button
    # blinks, the news window shows them.
    feed_dir = os.path.join(outdir, "feed")
    os.makedirs(feed_dir, exist_ok=True)
    with open(os.path.join(feed_dir, "music_notation_software.rss"), "w") as f:
        f.write(SERVED_FEED)
    server = FeedServer(feed_dir)
    with open(settings, "w") as f:
        f.write("[News]\nAddress=http://127.0.0.1:%d/\n" % server.port)
    s = Session(d, exe, env)
    try:
        cache = os.path.join(outdir, "cache", "quillstave4", "News", "music_notation_software.rss")
        wait("the news fetched", lambda: os.path.exists(cache), 30)
        check(server.paths == ["/music_notation_software.rss"], "the English feed is asked: %s" % server.paths)

        def bar():
            w, _, p = s.shot(s.main, "blink", outdir)
            return p[:w * 3 * TOOLBAR_BOTTOM]

        # Blinking, the button is seen in one picture, then in another, then
        # in the first again: a whole round. The looks that took say how
        # many show a round at this machine's pace, however busy it is.
        looks = []

        def round_seen():
            looks.append(bar())
            return len(set(looks)) > 1 and looks[-1] == looks[0]
        wait("the news button to blink", round_seen, 120)
        frames = set(looks)
        check(len(frames) > 1, "the news button blinks (a round in %d looks)" % len(looks))
        s.menu("h", "n")
        wait("the news window", lambda: windows(d, NEWS))
        s.idle()
        served = s.shot(windows(d, NEWS)[0], "news-served", outdir)
        check(page(served) != page(shipped) and title_lines(served) == 2, "the news window shows the two items served")
        s.keys.press("Escape")
        wait("the news window to go", lambda: not windows(d, NEWS))
        s.idle()
        # Still, it stays the same for twice as many looks as a round took
        # while it blinked.
        frames = {bar() for _ in range(max(6, 2 * len(looks)))}
        check(len(frames) == 1, "the news button no longer blinks")
    finally:
        s.end()
        server.stop()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    fresh_folder(sys.argv[2])
    run(sys.argv[1], sys.argv[2])
    print("walkthrough of the help passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
