#!/usr/bin/python3
"""Runs a command under a virtual X server of its own:

  under_x.py WIDTHxHEIGHT COMMAND [ARGUMENT...]

The server takes a display nobody else holds (-displayfd: it picks a free
one itself and says which, so two tests started at once never race for the
same number), listens on no network port, and repeats no key: a walkthrough
sends each key's press and release together, and on a busy machine the
server may get to the release more than its repeat delay after the press,
which would type the key twice. The command runs with DISPLAY set to the
server's display; its exit status is this script's. The server ends with
the command.
"""
import os
import signal
import subprocess
import sys


def main():
    if len(sys.argv) < 3 or "x" not in sys.argv[1]:
        print(__doc__, file=sys.stderr)
        return 2
    screen, command = sys.argv[1], sys.argv[2:]
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", screen + "x24", "-nolisten", "tcp",
                               "-r", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    # The server writes its display number once it accepts connections; an
    # empty read means it ended before that.
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.wait()
        print("under_x: the virtual X server did not start (Xvfb exit status %s)" % server.returncode,
              file=sys.stderr)
        return 1
    env = dict(os.environ)
    env["DISPLAY"] = ":" + number.decode().strip()
    # Whether the server is still busy with what a walkthrough sent is read
    # from its process.
    env["UNDER_X_SERVER_PID"] = str(server.pid)
    # No cookie of another server applies to this one, which asks for none.
    env.pop("XAUTHORITY", None)
    # A walkthrough killed at its time limit has said every step it took.
    env["PYTHONUNBUFFERED"] = "1"
    try:
        return subprocess.call(command, env=env)
    finally:
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
