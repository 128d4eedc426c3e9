#!/usr/bin/python3
"""Starts the program on a score under a virtual X server, waits for its
window, takes a screenshot through the X server and checks that it shows a
page with staff lines, then closes the window as a window manager would and
expects the program to end by itself with status 0.

usage: window_smoke.py PROGRAM SCORE OUTDIR   (run under tests/under_x.py)
"""
import os
import shutil
import subprocess
import sys
import time
import traceback

from Xlib import X, XK, Xatom, display, protocol
from Xlib.ext import xtest

TITLE = "Quillstave 4"


# The folder of the chapter under way (the first fresh_folder made): a step
# that fails leaves the screen's picture there.
_chapter_folder = None


def fresh_folder(folder):
    """folder made anew and empty: nothing of an earlier run (settings,
    libraries, saved files) reaches this one."""
    global _chapter_folder
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    if _chapter_folder is None:
        _chapter_folder = folder


def failure_shot():
    """The screen as a failed step found it, in the chapter's folder
    ("failure-1.png", "failure-2.png", ...): taken at the failure, while
    the program and the virtual X server still run."""
    if _chapter_folder is None:
        return
    n = 1
    while os.path.exists(os.path.join(_chapter_folder, "failure-%d.png" % n)):
        n += 1
    try:
        subprocess.run(["import", "-window", "root", os.path.join(_chapter_folder, "failure-%d.png" % n)],
                       timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.SubprocessError):
        pass


def check(ok, what):
    """A step's outcome: said when it holds, else the chapter fails here."""
    if not ok:
        failure_shot()
        raise AssertionError(what)
    print("ok:", what)


def selection_text(d, selection="PRIMARY", seconds=30):
    """The text the owner of an X selection gives (UTF-8), or None when
    nobody owns it or the owner refuses."""
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    try:
        prop = d.intern_atom("QS_WALKTHROUGH_SELECTION")
        window.convert_selection(d.intern_atom(selection), d.intern_atom("UTF8_STRING"), prop, X.CurrentTime)
        d.flush()
        answer = []

        def answered():
            while d.pending_events():
                e = d.next_event()
                if e.type == X.SelectionNotify and e.requestor == window:
                    answer.append(e)
            return answer
        if not until(answered, seconds) or answer[0].property == X.NONE:
            return None
        value = window.get_full_property(prop, X.AnyPropertyType)
        return value.value.decode("utf-8", "replace") if value is not None else None
    finally:
        window.destroy()
        d.flush()


def report_failure(error):
    """A failed chapter said, with the step of the walkthrough it failed
    at."""
    print("FAILED:", error)
    traceback.print_exc()


def private_program(program, folder, settings=None):
    """The program in a folder of its own: the executable hard-linked (or
    copied) and its language files, help containers and resources linked
    beside it. The program keeps its settings and libraries beside itself
    when it may write there, so they are then this test's alone; settings,
    when given, is the text of its settings file. Called again with the
    same folder (a second copy of the program) it only writes settings."""
    os.makedirs(folder, exist_ok=True)
    source = os.path.dirname(os.path.realpath(program))
    target = os.path.join(folder, os.path.basename(program))
    if not os.path.exists(target):
        try:
            os.link(os.path.realpath(program), target)
        except OSError:
            shutil.copy2(program, target)
    for name in os.listdir(source):
        link = os.path.join(folder, name)
        if (name.endswith((".lrf", ".xcf")) or name == "resources") and not os.path.lexists(link):
            os.symlink(os.path.realpath(os.path.join(source, name)), link)
    if settings is not None:
        with open(os.path.join(folder, "ProgramSetting.ini"), "w", encoding="utf-8") as f:
            f.write(settings)
    return target


def find_window(d, title):
    stack = [d.screen().root]
    while stack:
        w = stack.pop()
        try:
            name = w.get_wm_name()
            net = w.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
            if net is not None:
                name = net.value.decode("utf-8", "replace")
            attrs = w.get_attributes()
            if name and title in str(name) and attrs.map_state == X.IsViewable:
                return w
            stack.extend(w.query_tree().children)
        except Exception:
            continue
    return None


def until(test, seconds=60):
    """Looks at test until it holds; its last value, false when the limit
    came first (the limit only ends a failing run)."""
    deadline = time.time() + seconds
    while True:
        found = test()
        if found or time.time() > deadline:
            return found
        time.sleep(0.2)


def wait(what, test, seconds=180):
    """Waits until test holds; the limit only ends a failing run."""
    if not until(test, seconds):
        failure_shot()
        raise AssertionError("waited in vain for " + what)


def _busy(pid):
    """Whether a thread of the process runs or waits for the processor (or
    for the disk); None when the process is gone. The thread that feeds
    the sound output ("alsa-audio") does not count: it plays on its own,
    never for the input, and on a sound device that never makes it wait
    (the tests' null device) it runs all the time the score plays."""
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return None
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        if stat[stat.rindex(")") + 2] in "RD" and not name.endswith("-audio"):
            return True
    return False


def _busy_names(pid):
    """The threads of pid that are running, to say what kept it busy."""
    names = []
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                stat = f.read()
        except OSError:
            continue
        if stat[stat.rindex(")") + 2] in "RD":
            names.append(stat[stat.index("(") + 1:stat.rindex(")")])
    return names


def _server_pid():
    """The X server's process for this display (DISPLAY), once found."""
    if "pid" not in _server_pid.__dict__:
        # A server started by tests/under_x.py says its process itself.
        _server_pid.pid = int(os.environ["UNDER_X_SERVER_PID"]) if os.environ.get("UNDER_X_SERVER_PID") else None
        if _server_pid.pid:
            return _server_pid.pid
        shown = os.environ.get("DISPLAY", ":0")
        shown = shown[shown.index(":"):].split(".")[0]
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % name, "rb") as f:
                    args = f.read().decode("utf-8", "replace").split("\0")
            except OSError:
                continue
            if args and os.path.basename(args[0]) in ("Xvfb", "Xorg", "Xephyr", "Xwayland") and shown in args:
                _server_pid.pid = int(name)
                break
    return _server_pid.pid


def owner(d, window):
    """The process that made window (the one its toolkit names), or None."""
    try:
        return window.get_full_property(d.intern_atom("_NET_WM_PID"), X.AnyPropertyType).value[0]
    except Exception:
        return None


# Processes every idle() waits for besides the program and the X server:
# the window manager of the chapter under way (window_faults.window_manager
# adds it), which places, frames and focuses the windows the program shows.
helpers = []


def idle(d, window, seconds=60, others=()):
    """Waits until the program owning window has handled the mouse and
    keys sent so far and what they set going: the X server has taken them
    (a round trip), and then neither the program nor the X server nor the
    window manager has a thread that runs or waits for the processor, in
    several looks one after the other (a program that waits for the
    server's answer leaves the server busy, and the other way round). A
    program that is gone counts as idle; one that stays busy on its own
    otherwise is left to the waits for the states that follow (said once
    the limit has passed: on a busy machine a program may take long for
    what it does at once on a quiet one). The processes others must be idle
    as well."""
    pid = owner(d, window)
    if pid is None:
        return
    d.sync()
    server = _server_pid()
    deadline = time.time() + seconds
    quiet = 0
    while quiet < 5:
        busy = _busy(pid)
        if busy is None:
            return
        quiet = 0 if busy or (server and _busy(server)) or any(_busy(o) for o in list(others) + helpers) else quiet + 1
        if time.time() > deadline:
            print("idle: the program was still busy after %d s (running: %s)"
                  % (seconds, ", ".join(_busy_names(pid)) or "only the X server or a helper"), flush=True)
            return
        time.sleep(0.01)


def program_idle(d):
    """idle() for the program's main window, when it has one."""
    shown = find_window(d, TITLE)
    if shown is not None:
        idle(d, shown)


def pointer_idle(d):
    """idle() for the program whose window lies under the pointer (where
    the mouse's events go: a second copy of the program has a window of
    its own), else for the program's main window."""
    under = d.screen().root.query_pointer().child
    if under and owner(d, under) is not None:
        idle(d, under)
    else:
        program_idle(d)


# The dialog of the program's first start: it comes with the main window
# while the settings file beside the program does not say it came already.
FIRST_RUN = "Main settings"


def first_run_due(program):
    """Whether the program's first start dialog will come: its settings
    file does not say "StartModule=0"."""
    try:
        with open(os.path.join(os.path.dirname(program), "ProgramSetting.ini"), encoding="utf-8") as f:
            return "StartModule=0" not in f.read().replace(" ", "")
    except OSError:
        return True


def answer_first_run(d, program):
    """Closes the dialog of the first start (every choice in it is
    optional) when the program's settings say it comes; true when it did."""
    if not first_run_due(program):
        return False
    wait("the dialog of the first start", lambda: find_window(d, FIRST_RUN) is not None)
    code = d.keysym_to_keycode(XK.string_to_keysym("Escape"))
    for _ in range(20):
        dialog = find_window(d, FIRST_RUN)
        if dialog is None:
            # The keys go to the main window again.
            main = find_window(d, TITLE)
            if main is not None:
                main.set_input_focus(X.RevertToParent, X.CurrentTime)
                idle(d, main)
            return True
        # The main window comes at the same time and may take the focus
        # while the program is still showing them: the focus is given to
        # the dialog once the program is done with that.
        idle(d, dialog)
        try:
            dialog.set_input_focus(X.RevertToParent, X.CurrentTime)
            d.sync()
        except Exception:
            continue
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        # Handled, the key has closed the dialog, unless the focus went
        # elsewhere before it came: then it is given again.
        idle(d, dialog)
    raise AssertionError("the dialog of the first start did not close")


def screenshot(path):
    subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    # P6 header: magic, width, height, maxval, each ended by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P6", fields[0]
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def staff_rows(width, height, pixels, min_run):
    """Rows holding a dark horizontal run of at least min_run pixels with
    white three rows above or below it (a staff line on a page)."""
    def white(x, y):
        if y < 0 or y >= height:
            return False
        i = (y * width + x) * 3
        return min(pixels[i:i + 3]) > 200

    rows = []
    for y in range(height):
        run = 0
        base = y * width * 3
        for x in range(width):
            i = base + x * 3
            if max(pixels[i:i + 3]) < 200:
                run += 1
                if run >= min_run and (white(x, y - 3) or white(x, y + 3)):
                    rows.append(y)
                    break
            else:
                run = 0
    return rows


def window_rect(d, window):
    g = window.get_geometry()
    pos = window.translate_coords(d.screen().root, 0, 0)
    return -pos.x, -pos.y, g.width, g.height


def staves(rows):
    """The number of staves: five line rows, equally spaced."""
    lines = []
    for y in rows:  # neighbouring rows are one line
        if not lines or y - lines[-1] > 1:
            lines.append(y)
    count, i = 0, 0
    while i + 4 < len(lines):
        gaps = [lines[i + k + 1] - lines[i + k] for k in range(4)]
        if max(gaps) - min(gaps) <= 1 and 3 <= min(gaps) <= 30:
            count += 1
            i += 5
        else:
            i += 1
    return count


def crop(width, pixels, rect):
    x0, y0, w, h = rect
    out = bytearray()
    for y in range(y0, y0 + h):
        out += pixels[(y * width + x0) * 3:(y * width + x0 + w) * 3]
    return w, h, bytes(out)


def main():
    program, score, outdir = sys.argv[1:4]
    fresh_folder(outdir)
    program = private_program(program, os.path.join(outdir, "program"))
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    proc = subprocess.Popen([program, score], env=env)
    d = display.Display()
    # The limits only end a failing run: a busy machine may be slow to start
    # the program and to paint its page, and each wait ends as soon as what
    # it waits for has come.
    try:
        wait("a window titled " + TITLE, lambda: proc.poll() is not None or find_window(d, TITLE) is not None)
    except AssertionError as e:
        print(e)
        proc.kill()
        return 1
    if proc.poll() is not None:
        print("the program ended before showing a window, status", proc.returncode)
        return 1
    window = find_window(d, TITLE)
    answer_first_run(d, program)

    shot = os.path.join(outdir, "window.ppm")
    rows = []
    deadline = time.time() + 60
    while time.time() < deadline:
        full_w, full_h, full = screenshot(shot)
        width, height, pixels = crop(full_w, full, window_rect(d, window))
        white = sum(1 for i in range(0, len(pixels), 3 * 7) if min(pixels[i:i + 3]) > 250)
        rows = staff_rows(width, height, pixels, 150)
        if white > (width * height // 7) // 20 and staves(rows) >= 2:
            break
        time.sleep(0.3)
    subprocess.run(["import", "-window", "root", os.path.join(outdir, "window.png")], check=False)
    if staves(rows) < 2:
        print("the screenshot shows no page with staves (%d line rows, %d staves, %d white samples)"
              % (len(rows), staves(rows), white))
        proc.kill()
        return 1

    # Close the window as a window manager does.
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    d.flush()
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        print("the program did not end after its window was closed")
        proc.kill()
        return 1
    if status != 0:
        print("the program ended with status", status)
        return 1
    print("window shown with %d staves; closed cleanly" % staves(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
