#!/usr/bin/python3
"""The slur tool of the Notes palette, driven by mouse through the X server:
a curve drawn from a note to the next note of its pitch is one note held,
and the MusicXML and MIDI files say so; a curve to a note of another pitch
stays a slur.

Into a score whose second measure holds A4 A4 C5 E5 (quarters): the tool
dragged from the first A to the second, then from the C to the E. Saved as
MusicXML, the two A's are tied (<tie> and <tied>, start and stop) and the
C and E slurred, with no tie; saved as MIDI, the A is struck once and held
for a half.

usage: walkthrough_ties.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import QUARTER, Session, chapter, check, wait  # noqa: E402
from window_edit import Staff  # noqa: E402

# The Notes palette's tool panel (as walkthrough_notes.py measures it): the
# slur tool drawn above the notes is the button of column 4 of the row of
# dots and ties, the second row shown.
CELL = 30
PANEL = (QUARTER[0] - (1 + 3 * CELL + 19), QUARTER[1] - (2 + 14))
SLUR_ABOVE = (PANEL[0] + 1 + 4 * CELL + (CELL - 2) // 2, PANEL[1] + 2 + CELL + (CELL - 2) // 2)


def midi_notes(path):
    """(key, tick on, tick off) of every note of a MIDI file."""
    data = open(path, "rb").read()
    pos, out = 14, []
    while pos < len(data):
        length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        track, pos = data[pos + 8:pos + 8 + length], pos + 8 + length
        i, tick, status, sounding = 0, 0, 0, {}
        while i < len(track):
            delta = 0
            while True:
                b = track[i]
                i += 1
                delta = (delta << 7) | (b & 0x7F)
                if b < 0x80:
                    break
            tick += delta
            if track[i] >= 0x80:
                status = track[i]
                i += 1
            kind = status & 0xF0
            if status == 0xFF:
                i += 1
                n = 0
                while True:
                    b = track[i]
                    i += 1
                    n = (n << 7) | (b & 0x7F)
                    if b < 0x80:
                        break
                i += n
            elif status in (0xF0, 0xF7):
                n = 0
                while True:
                    b = track[i]
                    i += 1
                    n = (n << 7) | (b & 0x7F)
                    if b < 0x80:
                        break
                i += n
            elif kind in (0xC0, 0xD0):
                i += 1
            else:
                key, value = track[i], track[i + 1]
                i += 2
                if kind == 0x90 and value > 0:
                    sounding[key] = tick
                elif kind in (0x80, 0x90) and key in sounding:
                    out.append((key, sounding.pop(key), tick))
    return sorted(out, key=lambda n: (n[1], n[0]))


def run(program, source, outdir):
    session = Session(program, source, outdir)
    keys = session.keys
    try:
        session.menu("f", "o")
        session.dialog(session.song)
        session.opened(session.song)

        staff = Staff(session.shot("staff"))
        heads = staff.blobs(session.shot("notes"), 1)
        check(len(heads) == 4, "four notes in the second measure (%s)" % heads)
        line = [sum(g) / len(g) for g in staff.lines]

        def head(i, between):
            """The head of note i, in the space between two staff lines."""
            x0 = heads[i][0]
            return int(x0 + staff.gap * 0.6), int((line[between[0]] + line[between[1]]) / 2)

        a1, a2, c, e = head(0, (2, 3)), head(1, (2, 3)), head(2, (1, 2)), head(3, (0, 1))
        session.click(*SLUR_ABOVE)
        session.drag(a1, a2)
        session.drag(c, e)
        keys.press("q")
        session.shot("drawn")

        exported = os.path.join(outdir, "ties.xml")
        session.save_as(exported, "the MusicXML file")
        notes = ET.parse(exported).getroot().find("part").findall("measure")[1].findall("note")

        def marks(note, tag):
            found = [t.get("type") for t in note.iter(tag)]
            return sorted(found)

        check(marks(notes[0], "tie") == ["start"] and marks(notes[0], "tied") == ["start"],
              "the first A starts a tie (%s, %s)" % (marks(notes[0], "tie"), marks(notes[0], "tied")))
        check(marks(notes[1], "tie") == ["stop"] and marks(notes[1], "tied") == ["stop"],
              "the second A ends it (%s, %s)" % (marks(notes[1], "tie"), marks(notes[1], "tied")))
        check(not marks(notes[0], "slur") and not marks(notes[1], "slur"), "the A's have no slur")
        check(marks(notes[2], "slur") == ["start"] and marks(notes[3], "slur") == ["stop"],
              "the C and the E are slurred")
        check(not marks(notes[2], "tie") and not marks(notes[3], "tie"), "the C and the E are not tied")

        midi = os.path.join(outdir, "ties.mid")
        session.save_as(midi, "the MIDI file")

        def written():
            try:
                return len(midi_notes(midi)) == 15
            except (IndexError, struct.error):
                return False

        wait("the MIDI file written whole: fifteen notes, the A's one", written)
        played = midi_notes(midi)
        a = [n for n in played if n[0] == 69]
        check(len(a) == 1, "the A is struck once (%s)" % a)
        quarter = played[2][1] - played[1][1] if len(played) > 2 else 0
        check(a and a[0][2] - a[0][1] >= 2 * quarter - quarter // 8, "the A is held for a half (%s)" % a)
        check(session.proc.poll() is None, "the program still runs")
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of the slur tool drawing a tie"))
