#!/usr/bin/python3
"""Drives the real program under a virtual X server with the desktop's
secret store running: a keyring of the test's own (gnome-keyring-daemon)
on a message bus of its own.

  1. a password an older version left in the settings file is moved into
     the keyring at the start and out of the settings file;
  2. the password typed in Service > Settings goes into the keyring, not
     into a file nor into the settings;
  3. File > Send by e-mail to a local SMTP server (127.0.0.1, STARTTLS)
     logs in with the password from the keyring.

(walkthrough_print.py sends mail with no store running: there the password
is kept in a file of its own.)

usage: walkthrough_mail.py PROGRAM SCOREDIR OUTDIR   (run under tests/under_x.py)
exit status 77: no keyring program on this machine
"""
import os
import shutil
import subprocess
import sys

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import chapter, check, program_idle, wait  # noqa: E402
from walkthrough_print import MailServer, Session, private_program, self_signed_certificate  # noqa: E402
from window_edit import click_screen  # noqa: E402
from window_smoke import window_rect  # noqa: E402

SECRET_KEY = "MailPassword"  # the name the program keeps its password under

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class PrivateKeyring:
    """A message bus in a folder of its own and an unlocked keyring on it,
    its files in that folder too."""

    def __init__(self, folder):
        self.folder = folder
        self.bus = self.keyring = None
        os.makedirs(os.path.join(folder, "data"), exist_ok=True)
        os.chmod(folder, 0o700)  # also the session's runtime folder: the user's alone
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG % folder)
        self.bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, text=True)
        self.address = self.bus.stdout.readline().strip()
        self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address, HOME=folder,
                        XDG_DATA_HOME=os.path.join(folder, "data"), XDG_RUNTIME_DIR=folder)
        self.keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=self.env)
        self.keyring.stdin.write(b"keyring password")
        self.keyring.stdin.close()
        import dbus
        self.connection = dbus.bus.BusConnection(self.address)
        wait("the keyring on the bus", self.unlocked, 30)

    def service(self):
        import dbus
        return dbus.Interface(self.connection.get_object("org.freedesktop.secrets", "/org/freedesktop/secrets"),
                              "org.freedesktop.Secret.Service")

    def unlocked(self):
        try:
            return str(self.service().ReadAlias("default")) != "/"
        except Exception:
            return False

    def lookup(self, key):
        """The secret stored under the program's key, or None."""
        import dbus
        service = self.service()
        unlocked, _ = service.SearchItems({"key": key})
        if not unlocked:
            return None
        _, session = service.OpenSession("plain", dbus.String("", variant_level=1))
        secrets = service.GetSecrets(unlocked, session)
        return bytes(secrets[unlocked[0]][2]).decode()

    def stop(self):
        for p in (self.keyring, self.bus):
            if p and p.poll() is None:
                p.terminate()
                p.wait()


def run(program, scores, outdir):
    d = display.Display()
    keyring = mail = s = None
    try:
        keyring = PrivateKeyring(os.path.join(outdir, "keyring"))
        mail = MailServer(self_signed_certificate(outdir))
        program = private_program(program, os.path.join(outdir, "bin"))
        bindir = os.path.dirname(program)
        env = dict(keyring.env)
        env.pop("QT_QPA_PLATFORM", None)
        env["XDG_CONFIG_HOME"] = os.path.join(outdir, "home")
        env["SSL_CERT_FILE"] = os.path.join(outdir, "cert.pem")
        settings_file = os.path.join(bindir, "ProgramSetting.ini")
        with open(settings_file, "w", encoding="utf-8") as ini:
            # As an older version left it: the password in plain text.
            ini.write("[Mail]\nSMTPServer=127.0.0.1\nPort=%d\nAuthentication=1\nUserId=composer\n"
                      "Password=old s3cret\nAddress=composer@example.org\nUseSmtp=1\n"
                      "[SettingsForm]\nPageIndex=2\n" % mail.port)
        score = os.path.join(outdir, "pages.xml")
        shutil.copyfile(os.path.join(scores, "pages.xml"), score)
        password_file = os.path.join(bindir, "MailPassword")

        def settings_text():
            with open(settings_file, encoding="utf-8") as f:
                return f.read()

        # 1. Moved at the start.
        s = Session(d, program, score, env)
        wait("the old password out of the settings", lambda: "s3cret" not in settings_text(), 20)
        check(keyring.lookup(SECRET_KEY) == "old s3cret", "the old password is in the keyring")
        check(not os.path.exists(password_file), "no password file where a keyring runs")

        # 2. Typed in Service > Settings, in place of the old one.
        before = s.others()
        s.menu("w")  # Service has no access key: from Windows one to the left
        for key in ("Left", "Left", "Down", "s"):
            s.keys.press(key)
            program_idle(d)
        dialog = s.new_window(before, "the settings dialog", "Settings")
        x, y, _, _ = window_rect(d, dialog)
        click_screen(d, x + 330, y + 283)  # the password field, below the choice of the server
        program_idle(d)
        s.keys.press("End")
        for _ in range(len("old s3cret")):
            s.keys.press("BackSpace")
        s.keys.type("n3w")
        s.keys.press("Return")
        s.gone(dialog, "the settings dialog to close")
        wait("the new password in the keyring", lambda: keyring.lookup(SECRET_KEY) == "n3w", 20)
        check(not os.path.exists(password_file), "still no password file")
        check("n3w" not in settings_text(), "the settings file does not hold the password")

        # 3. Sent with the keyring's password.
        native = os.path.join(outdir, "Etude.sfd")
        before = s.others()
        s.menu("f", "a")
        s.save_dialog(before, native)
        wait("the native file", lambda: os.path.exists(native))
        program_idle(d)
        before = s.others()
        s.menu("f", "m")
        dialog = s.new_window(before, "the mail dialog")
        s.keys.type("anna@example.org")
        s.keys.press("Return")
        s.gone(dialog, "the mail dialog to close after sending")
        wait("the message at the server", lambda: mail.messages, 30)
        check([(user, password) for _, user, password in mail.logins] == [(b"composer", b"n3w")],
              "the account logged in with the keyring's password: %s" % mail.logins)
    finally:
        for started in (s, mail, keyring):
            if started:
                started.stop()


def main():
    if not shutil.which("gnome-keyring-daemon") or not shutil.which("dbus-daemon"):
        print("skipped: no gnome-keyring-daemon or dbus-daemon (tools/install-deps.sh installs them)")
        return 77
    return chapter(run, "the walkthrough of the mail password in the keyring")


if __name__ == "__main__":
    sys.exit(main())
