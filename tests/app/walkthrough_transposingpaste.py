#!/usr/bin/python3
"""Music copied from a flute to a clarinet in B flat, in the program's
window under a virtual X server with a window manager, by mouse and keys
sent through the X server.

winds.xml: a flute in B-flat major over a clarinet in B flat (written a
tone above its sound, without sharps or flats), four bars of the flute's
melody over the clarinet's rests.
  1. a band from the left margin over the flute's four bars, Ctrl+C;
  2. a click in the clarinet's first bar, Ctrl+V;
  3. saved as a MIDI file: the clarinet plays the flute's keys at the
     flute's times; saved as MusicXML: the clarinet's notes are written a
     tone above the flute's and its key stays without sharps or flats (no
     key of the flute comes with the band).

usage: walkthrough_transposingpaste.py PROGRAM MUSICXML OUTDIR   (run under tests/under_x.py)
"""
import os
import sys
import xml.etree.ElementTree as ET

import mido
from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walkthrough import Session, chapter, check  # noqa: E402
from walkthrough_movepaste import lower_staff  # noqa: E402
from window_edit import Staff  # noqa: E402
from window_faults import window_manager  # noqa: E402

FLUTE, CLARINET = 0, 1  # MIDI channels
STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def struck(path):
    """The keys each channel of a MIDI file strikes: {channel: [(tick, key)]}."""
    out = {}
    for track in mido.MidiFile(path).tracks:
        tick = 0
        for m in track:
            tick += m.time
            if m.type == "note_on" and m.velocity > 0:
                out.setdefault(m.channel, []).append((tick, m.note))
    return {c: sorted(keys) for c, keys in out.items()}


def written(path, part):
    """The keys of a part of a MusicXML file (as MIDI numbers of the
    written pitches) and the fifths of each of its key signatures."""
    root = ET.parse(path).getroot()
    node = root.findall("part")[part]
    keys = []
    for p in node.iter("pitch"):
        keys.append(12 * (int(p.findtext("octave")) + 1) + STEPS[p.findtext("step")] + int(p.findtext("alter") or 0))
    return keys, [int(k.findtext("fifths")) for k in node.iter("key")]


def run(program, source, outdir):
    d = display.Display()
    wm = window_manager(d)
    session = None
    try:
        session = Session(program, source, outdir)
        session.menu("f", "o")
        session.dialog(session.song)
        session.opened(session.song)
        shown = session.settled("opened")
        flute = Staff(shown)
        clarinet = lower_staff(shown, flute)
        check(len(flute.bars) >= 5, "the flute's four bars in the first system (barlines at %s)" % flute.bars)

        # 1. The band from the left margin, above the flute's staff, to the
        # end of its fourth bar below it, clear of the clarinet.
        below = int(min(flute.bottom + 2 * flute.gap, (flute.bottom + clarinet.top) / 2))
        session.drag((flute.bars[0][0] - 12, int(flute.top - 3 * flute.gap)), (flute.bars[4][0] - 3, below))
        session.settled("band")
        session.keys.press("c", "Control_L")
        session.idle()

        # 2. The clarinet's first bar, just after its start, on its middle
        # line; then the paste.
        x0, _ = clarinet.measure(0)
        session.click(x0 + 8, clarinet.lines[2][0])
        session.keys.press("v", "Control_L")
        session.settled("pasted")

        # 3. Heard and written.
        midi = os.path.join(outdir, "winds.mid")
        session.save_as(midi, "the MIDI file")
        keys = struck(midi)
        print("flute", keys.get(FLUTE), "clarinet", keys.get(CLARINET))
        check(len(keys.get(FLUTE, [])) == 14, "the flute plays its fourteen notes")
        check(keys.get(CLARINET) == keys.get(FLUTE), "the clarinet plays the flute's keys at the flute's times")
        xml = os.path.join(outdir, "winds.xml")
        session.save_as(xml, "the MusicXML file")
        flute_keys, _ = written(xml, 0)
        clarinet_keys, fifths = written(xml, 1)
        print("written: flute", flute_keys, "clarinet", clarinet_keys, "clarinet's keys", fifths)
        check(clarinet_keys == [k + 2 for k in flute_keys], "the clarinet's notes are written a tone above the flute's")
        check(fifths == [0], "the clarinet keeps its one key signature, without sharps or flats")
        check(session.proc.poll() is None, "the program still runs")
    finally:
        if session:
            session.close()
        wm.terminate()
        wm.wait()


if __name__ == "__main__":
    sys.exit(chapter(run, "walkthrough of a paste between transposing parts"))
