#!/usr/bin/env python3
"""Writes the MIDI fixtures of this folder as other programs write their
files: running status, note-ons of velocity 0 as note-offs, a conductor
track, system-exclusive packets, RIFF wrappers, and the faults some writers
leave (bytes after the last track, a wrong track length).

Run it from anywhere; it rewrites the .mid and .rmi files beside it."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


class Track:
    """Events as (tick, order, bytes); written in time order with running
    status where a writer would use it."""

    def __init__(self):
        self.events = []

    def add(self, tick, data, order=1):
        self.events.append((tick, order, len(self.events), bytes(data)))
        return self

    def meta(self, tick, kind, data):
        if isinstance(data, str):
            data = data.encode('latin-1')
        return self.add(tick, bytes([0xFF, kind]) + varlen(len(data)) + data, 0)

    def name(self, tick, text):
        return self.meta(tick, 0x03, text)

    def tempo(self, tick, bpm):
        us = round(60000000 / bpm)
        return self.meta(tick, 0x51, us.to_bytes(3, 'big'))

    def meter(self, tick, num, den):
        return self.meta(tick, 0x58, bytes([num, den.bit_length() - 1, 24, 8]))

    def key(self, tick, sf, minor=0):
        return self.meta(tick, 0x59, bytes([sf & 0xFF, minor]))

    def program(self, tick, ch, prog):
        return self.add(tick, [0xC0 | ch, prog], 0)

    def control(self, tick, ch, cc, value):
        return self.add(tick, [0xB0 | ch, cc, value], 0)

    def note(self, ch, key, start, length, vel=90, off_zero=True):
        self.add(start, [0x90 | ch, key, vel], 2)
        if off_zero:
            self.add(start + length, [0x90 | ch, key, 0], 1)
        else:
            self.add(start + length, [0x80 | ch, key, 64], 1)
        return self

    def body(self, running=True):
        out = bytearray()
        now = 0
        status = None
        for tick, _, _, data in sorted(self.events):
            out += varlen(tick - now)
            now = tick
            if running and data[0] < 0xF0 and data[0] == status:
                out += data[1:]
            else:
                out += data
            if data[0] < 0xF0:
                status = data[0]
            elif data[0] in (0xF0, 0xF7):
                # Writers differ here; a sysex ends running status for most.
                status = None
        out += b'\x00\xFF\x2F\x00'
        return bytes(out)


def chunk(name, body):
    return name + struct.pack('>I', len(body)) + body


def smf(fmt, division, tracks, running=True):
    out = chunk(b'MThd', struct.pack('>HHH', fmt, len(tracks), division))
    for t in tracks:
        out += chunk(b'MTrk', t.body(running))
    return out


def rmid(data):
    body = b'RMID' + chunk(b'data', data)
    if len(data) % 2:
        body += b'\x00'
    return b'RIFF' + struct.pack('<I', len(body)) + body


def riff_chunk(name, body):
    pad = b'\x00' if len(body) % 2 else b''
    return name + struct.pack('<I', len(body)) + body + pad


def tune(track, ch, ppq, start=0, octave=0, off_zero=True):
    """Two bars of 4/4 in C minor: C quarter, E-flat and F eighths, G
    dotted half tied over the bar line, then F, E-flat and D quarters."""
    q = ppq
    notes = [(60, 0, q), (63, q, q // 2), (65, q + q // 2, q // 2), (67, 2 * q, 3 * q),
             (65, 5 * q, q), (63, 6 * q, q), (62, 7 * q, q)]
    for key, s, l in notes:
        track.note(ch, key + 12 * octave, start + s, l, off_zero=off_zero)
    return track


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def main():
    # A sequencer's format 0 file: every channel in one track, GM reset
    # first, lyrics on the melody, drums on channel 10.
    q = 480
    t = Track()
    t.name(0, 'Song in one track')
    t.add(0, [0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7], 0)
    t.tempo(0, 96).meter(0, 4, 4).key(0, -3, 1)
    t.program(0, 0, 73).program(0, 1, 32).control(0, 9, 7, 100)
    tune(t, 0, q, octave=1)
    for i, word in enumerate(['Sing ', 'a ', 'lit', 'tle ', 'song ', 'for ', 'me ']):
        t.meta([0, q, q + q // 2, 2 * q, 5 * q, 6 * q, 7 * q][i], 0x05, word)
    for bar in range(2):
        for beat in range(4):
            t.note(1, 36 if beat % 2 == 0 else 43, bar * 4 * q + beat * q, q - 10)
    for bar in range(2):
        for e in range(8):
            at = bar * 4 * q + e * q // 2
            t.note(9, 42, at, q // 4)
            if e % 4 == 0:
                t.note(9, 36, at, q // 4)
            if e % 4 == 2:
                t.note(9, 38, at, q // 4)
    write('format0_channels.mid', smf(0, q, [t]))

    # A notation program's format 1 file: the tempo map first, then a
    # track per instrument with its name and instrument name; metre
    # changes to 6/8 and 5/4, key changes to D major and B-flat minor.
    q = 960
    c = Track()
    c.name(0, 'Tempo map')
    c.meter(0, 4, 4).key(0, 2, 0).tempo(0, 120)
    c.meta(0, 0x06, 'Intro')
    c.meter(4 * q, 6, 8).tempo(4 * q, 90)
    c.meta(4 * q, 0x06, 'Verse')
    c.meter(4 * q + 3 * q, 5, 4).key(4 * q + 3 * q, -5, 1)
    c.tempo(4 * q + 3 * q + 2 * q, 100)
    vn = Track().name(0, 'Violin I').meta(0, 0x04, 'Violin').program(0, 0, 40)
    vc = Track().name(0, 'Cello').meta(0, 0x04, 'Violoncello').program(0, 1, 42)
    # 4/4: D major scale in quarters.
    for i, k in enumerate([74, 76, 78, 79]):
        vn.note(0, k, i * q, q)
    vc.note(1, 50, 0, 4 * q)
    # 6/8: two dotted-quarter groups of eighths.
    at = 4 * q
    for i, k in enumerate([81, 79, 78, 76, 74, 73]):
        vn.note(0, k, at + i * q // 2, q // 2)
    vc.note(1, 45, at, 3 * q // 2).note(1, 38, at + 3 * q // 2, 3 * q // 2)
    # 5/4 in B-flat minor: a dotted half and a half.
    at = 7 * q
    vn.note(0, 77, at, 3 * q).note(0, 73, at + 3 * q, 2 * q)
    vc.note(1, 46, at, 5 * q)
    write('format1_tempo_map.mid', smf(1, q, [c, vn, vc]))

    # A pickup bar as notation programs export it: a 1/4 bar, then 3/4.
    q = 192
    c = Track().meter(0, 1, 4).meter(q, 3, 4).tempo(0, 100).key(0, 1, 0)
    m = Track().name(0, 'Flute')
    at = 0
    for k, l in [(74, 1), (79, 2), (81, 1), (83, 2), (79, 1), (78, 3)]:
        m.note(0, k, at, l * q - 8)
        at += l * q
    write('pickup_meter.mid', smf(1, q, [c, m]))

    # The same pickup as sequencers leave it: a whole 3/4 bar, the tune
    # beginning on its last beat.
    c = Track().meter(0, 3, 4).tempo(0, 100).key(0, 1, 0)
    m = Track().name(0, 'Flute')
    at = 2 * q
    for k, l in [(74, 1), (79, 2), (81, 1), (83, 2), (79, 1), (78, 3)]:
        m.note(0, k, at, l * q - 8)
        at += l * q
    write('pickup_rest.mid', smf(1, q, [c, m]))

    # The tune at the resolutions writers use.
    for ppq in (96, 120, 192, 384, 480, 960, 1920, 15360):
        c = Track().meter(0, 4, 4).tempo(0, 120).key(0, -3, 1)
        m = Track().name(0, 'Oboe').program(0, 0, 68)
        tune(m, 0, ppq, off_zero=(ppq % 192 != 0))
        write('resolution_%d.mid' % ppq, smf(1, ppq, [c, m], running=(ppq != 384)))

    # Bytes after the last track: padding some writers add, or a
    # transfer that appended junk.
    base = smf(1, 480, [Track().meter(0, 4, 4).tempo(0, 120), tune(Track().name(0, 'Horn'), 0, 480)])
    write('trailing_garbage.mid', base + b'\x00' * 37 + b'garbage after the tracks\r\n')

    # A track whose stated length is too long: the last track's length
    # runs past the end of the file (written before the track was done).
    body0 = Track().meter(0, 4, 4).tempo(0, 120).body()
    body1 = tune(Track().name(0, 'Horn'), 0, 480).body()
    data = chunk(b'MThd', struct.pack('>HHH', 1, 2, 480)) + chunk(b'MTrk', body0)
    data += b'MTrk' + struct.pack('>I', len(body1) + 100) + body1
    write('track_length_long.mid', data)

    # A track whose stated length is 0, as a writer that never came back
    # to fill it in leaves it, followed by a second track.
    data = chunk(b'MThd', struct.pack('>HHH', 1, 3, 480)) + chunk(b'MTrk', body0)
    data += b'MTrk' + struct.pack('>I', 0) + body1
    data += chunk(b'MTrk', tune(Track().name(0, 'Bassoon'), 1, 480, octave=-2).body())
    write('track_length_zero.mid', data)

    # A track whose stated length ends inside a note-off, and one whose
    # length leaps over the next track's header.
    data = chunk(b'MThd', struct.pack('>HHH', 1, 3, 480)) + chunk(b'MTrk', body0)
    data += b'MTrk' + struct.pack('>I', 11) + body1
    data += b'MTrk' + struct.pack('>I', 40) + tune(Track().name(0, 'Bassoon'), 1, 480, octave=-2).body()
    write('track_length_short.mid', data)

    # A track whose stated length runs 12 bytes into the next track.
    data = chunk(b'MThd', struct.pack('>HHH', 1, 3, 480)) + chunk(b'MTrk', body0)
    data += b'MTrk' + struct.pack('>I', len(body1) + 12) + body1
    data += chunk(b'MTrk', tune(Track().name(0, 'Bassoon'), 1, 480, octave=-2).body())
    write('track_length_over.mid', data)

    # A RIFF wrapper with a list chunk before the data, as Windows tools
    # write .rmi files.
    inner = smf(0, 96, [tune(Track().name(0, 'Clarinet').meter(0, 4, 4), 0, 96)])
    info = riff_chunk(b'LIST', b'INFO' + riff_chunk(b'INAM', b'Clarinet tune\x00'))
    body = b'RMID' + info + riff_chunk(b'data', inner)
    write('riff_wrapped.rmi', b'RIFF' + struct.pack('<I', len(body)) + body)

    # System-exclusive data sent in packets: F0 opens, F7 continues, and a
    # lone F7 escape carries other bytes.
    t = Track().name(0, 'Synth')
    t.add(0, [0xF0, 0x03, 0x43, 0x12, 0x00], 0)
    t.add(0, [0xF7, 0x04, 0x43, 0x12, 0x00, 0xF7], 0)
    t.add(0, [0xF7, 0x02, 0xF3, 0x01], 0)
    t.meter(0, 4, 4)
    tune(t, 0, 480)
    write('sysex_packets.mid', smf(0, 480, [t]))

    # Harmonic minor scales in eighths, a bar each, under key changes to
    # E minor, B minor, G minor and D minor: the raised leading notes.
    q = 480
    c = Track().meter(0, 4, 4).tempo(0, 100)
    # A name from a fixed buffer: a zero byte ends it, old bytes follow.
    m = Track().name(0, 'Piano\x00ano 1').program(0, 0, 0)
    scales = [(1, [64, 66, 67, 69, 71, 72, 75, 76]), (2, [71, 73, 74, 76, 78, 79, 82, 83]),
              (-2, [67, 69, 70, 72, 74, 75, 78, 79]), (-1, [62, 64, 65, 67, 69, 70, 73, 74])]
    for bar, (sf, keys) in enumerate(scales):
        c.key(bar * 4 * q, sf, 1)
        for i, k in enumerate(keys):
            m.note(0, k, bar * 4 * q + i * q // 2, q // 2)
    write('minor_keys.mid', smf(1, q, [c, m]))

    # Repeated notes as some sequencers and recorders order them: at the
    # tick where one note ends and the next of the same key begins, the
    # note-on stands before the note-off.
    q = 480
    t = Track().name(0, 'Strings  ').meter(0, 4, 4)
    for i in range(4):
        t.add(i * q, [0x90, 67, 90], 1)
        t.add((i + 1) * q, [0x80, 67, 0], 2)
    for i in range(4):
        t.add(4 * q + i * q, [0x90, 67, 90], 1)
        t.add(4 * q + (i + 1) * q, [0x90, 67, 0], 2)
    write('repeated_notes.mid', smf(0, q, [t]))

    # Eighths through the meters of other writers' music: 3/8, 5/8, 7/8,
    # 9/8, 12/8 and 2/2, a bar each.
    q = 480
    c = Track().tempo(0, 120)
    m = Track().name(0, 'Marimba').program(0, 0, 12)
    at = 0
    for num, den in [(3, 8), (5, 8), (7, 8), (9, 8), (12, 8), (2, 2)]:
        c.meter(at, num, den)
        count = num * 8 // den
        for i in range(count):
            m.note(0, 72 + (i % 5), at + i * q // 2, q // 2)
        at += count * q // 2
    write('eighth_meters.mid', smf(1, q, [c, m]))

    # Rhythms of a played melody in 4/4 at 960 a quarter, a few ticks off
    # the beat as a player's are: syncopation, dotted notes, rests inside
    # the bar, eighth triplets, sixteenths and a note held over two bars.
    q = 960
    c = Track().meter(0, 4, 4).tempo(0, 84).key(0, -1, 0)
    m = Track().name(0, 'Alto Sax').program(0, 0, 65)
    bars = [
        [(0, 0.5, 65), (0.5, 1, 67), (1.5, 1, 69), (2.5, 1, 70), (3.5, 0.5, 72)],
        [(0, 1.5, 74), (1.5, 0.5, 72), (3, 1, 69)],
        [(0, 1, 65), (3, 0.5, 67), (3.5, 0.5, 69)],
        [(0, 1 / 3, 70), (1 / 3, 1 / 3, 72), (2 / 3, 1 / 3, 74), (1, 0.25, 72), (1.25, 0.25, 70),
         (1.5, 0.25, 69), (1.75, 0.25, 67), (2, 2, 65)],
        [(0, 10, 77)],
    ]
    jitter = [7, -11, 4, -6, 13, -3, 9, -8]
    n = 0
    for bar, notes in enumerate(bars):
        for start, length, key in notes:
            at = bar * 4 * q + round(start * q)
            j = jitter[n % len(jitter)]
            n += 1
            m.note(0, key, max(0, at + j), round(length * q) - 40 - j, vel=70 + j)
    write('played_rhythms.mid', smf(1, q, [c, m]))

    # A DAW's export: every track on channel 1, named; the words in the
    # vocal track; the piano's two hands in one track.
    q = 480
    c = Track().name(0, 'Demo').meter(0, 3, 4).tempo(0, 72).key(0, 3, 0)
    v = Track().name(0, 'Vocals').program(0, 0, 52)
    for i, (key, start, length, word) in enumerate([(73, 0, 2, 'Hel'), (71, 2, 1, 'lo '), (69, 3, 3, 'world ')]):
        v.note(0, key, start * q, length * q - 20)
        v.meta(start * q, 0x05, word)
    p = Track().name(0, 'Piano').program(0, 0, 0)
    for bar, (root, third, fifth) in enumerate([(57, 61, 64), (52, 56, 59)]):
        p.note(0, root - 12, bar * 3 * q, 3 * q - 10)
        for beat in (1, 2):
            for k in (third, fifth, root + 12):
                p.note(0, k, bar * 3 * q + beat * q, q - 10)
    b = Track().name(0, 'Bass').program(0, 0, 33)
    b.note(0, 33, 0, 3 * q - 30).note(0, 28, 3 * q, 3 * q - 30)
    write('daw_one_channel.mid', smf(1, q, [c, v, p, b]))

    # A recorder's file timed in seconds: 25 frames of 40 ticks, 1000
    # ticks a second; at its tempo of 100 a quarter lasts 600 ticks.
    c = Track().meter(0, 4, 4).tempo(0, 100)
    m = Track().name(0, 'Vibraphone')
    tune(m, 0, 600)
    data = smf(1, 480, [c, m])
    write('time_code.mid', data[:12] + bytes([0x100 - 25, 40]) + data[14:])

    # Key changes back to no accidentals: D major, C major, B-flat major,
    # A minor, a bar each, with the notes the keys alter.
    q = 480
    c = Track().meter(0, 4, 4).tempo(0, 120)
    m = Track().name(0, 'Guitar').program(0, 0, 24)
    for bar, (sf, minor, keys) in enumerate([(2, 0, [66, 73]), (0, 0, [65, 72]), (-2, 0, [70, 75]), (0, 1, [71, 76])]):
        c.key(bar * 4 * q, sf, minor)
        m.note(0, keys[0], bar * 4 * q, 2 * q).note(0, keys[1], bar * 4 * q + 2 * q, 2 * q)
    write('key_to_c.mid', smf(1, q, [c, m]))

    # A key stated in the conductor track and again in the part's own, and
    # once more in the second bar.
    q = 480
    c = Track().meter(0, 4, 4).tempo(0, 100).key(0, 2, 0)
    m = Track().name(0, 'Oboe').program(0, 0, 68)
    m.add(0, [0xFF, 0x59, 2, 2, 0], 1)
    m.add(4 * q, [0xFF, 0x59, 2, 2, 0], 1)
    for i, k in enumerate([74, 76, 78, 79, 81, 79, 78, 76]):
        m.note(0, k, i * q, q - 20)
    write('key_restated.mid', smf(1, q, [c, m]))

    # A tempo map of a DAW: the tempo stated at every bar, changing once.
    q = 960
    c = Track().meter(0, 3, 4)
    for bar, bpm in enumerate([132, 132, 132, 110, 110, 110]):
        c.tempo(bar * 3 * q, bpm)
    m = Track().name(0, 'Harp').program(0, 0, 46)
    for bar in range(6):
        m.note(0, 67 + bar, bar * 3 * q, 3 * q - 60)
    write('tempo_every_bar.mid', smf(1, q, [c, m]))

    # Words as notation programs write them: a syllable that goes on ends
    # in a hyphen, a word in nothing; one ends its lines with a return.
    q = 480
    t = Track().name(0, 'Voice').meter(0, 3, 4).key(0, 0, 0)
    words = ['Hap-', 'py', 'birth-', 'day', 'to', 'you\r']
    for i, (key, beats, word) in enumerate(zip([67, 67, 69, 67, 72, 71], [1, 1, 1, 1, 1, 1], words)):
        t.note(0, key, i * q, q - 10)
        t.meta(i * q, 0x05, word)
    write('lyrics_hyphens.mid', smf(0, q, [t]))

    # A legato line played on a keyboard: each key let go a little after
    # the next is struck, some struck a little early.
    q = 480
    c = Track().meter(0, 4, 4).tempo(0, 96)
    m = Track().name(0, 'Cello').program(0, 0, 42)
    early = [0, 40, 0, 0, 30, 45, 0, 0]
    overlap = [25, 50, 35, 60, 20, 45, 30, 55]
    for i, key in enumerate([48, 50, 52, 53, 55, 57, 59, 60]):
        m.note(0, key, i * q - early[i], q + early[i] + overlap[i])
    write('legato_overlap.mid', smf(1, q, [c, m]))

    # A format 1 file made format 0: the tracks' names, each before the
    # first message of its instrument, all in the one track.
    q = 480
    t = Track().name(0, 'Merged song').meter(0, 2, 4)
    for name, ch, prog, keys in [('Trumpet', 0, 56, [72, 74, 76, 77]), ('Tuba', 1, 58, [36, 43, 36, 43]),
                                 ('Snare', 9, None, [38, 38, 38, 38])]:
        t.name(0, name)
        if prog is not None:
            t.program(0, ch, prog)
        for i, k in enumerate(keys):
            t.note(ch, k, i * q, q - 20)
    write('format0_track_names.mid', smf(0, q, [t]))

    # The same merged in the order of the tracks, each instrument's name,
    # program and first note together, and no name for the song.
    t = Track().meter(0, 2, 4)
    for name, ch, prog, keys in [('Trumpet', 0, 56, [72, 74, 76, 77]), ('Tuba', 1, 58, [36, 43, 36, 43]),
                                 ('Snare', 9, None, [38, 38, 38, 38])]:
        t.name(0, name)
        if prog is not None:
            t.program(0, ch, prog)
        t.add(0, [0x90 | ch, keys[0], 90], 0)
        t.add(q - 20, [0x90 | ch, keys[0], 0], 1)
        for i, k in enumerate(keys[1:], 1):
            t.note(ch, k, i * q, q - 20)
    write('format0_track_order.mid', smf(0, q, [t]))

    # A DAW's export on one channel whose tracks set volume, pan and
    # program before they name themselves.
    q = 480
    c = Track().meter(0, 4, 4).tempo(0, 100)
    tracks = [c]
    for name, prog, keys in [('Flute', 73, [79, 81, 83, 84]), ('Clarinet', 71, [67, 69, 71, 72]),
                             ('Bassoon', 70, [43, 45, 47, 48])]:
        t = Track().control(0, 0, 7, 100).control(0, 0, 10, 64).program(0, 0, prog)
        t.add(0, bytes([0xFF, 0x03]) + varlen(len(name)) + name.encode(), 1)
        for i, k in enumerate(keys):
            t.note(0, k, i * q, q - 20)
        tracks.append(t)
    write('daw_setup_first.mid', smf(1, q, tracks))

    # Half-note chords played on a keyboard: the notes of a chord struck
    # and let go a few ticks apart, a key of one chord struck again just
    # before the chord before it lets it go.
    q = 480
    c = Track().meter(0, 4, 4).tempo(0, 90)
    m = Track().name(0, 'Organ').program(0, 0, 19)
    for key, start, end in [(60, 0, 975), (64, 9, 916), (67, 0, 977), (60, 965, 1940), (65, 972, 1868),
                            (69, 973, 1861), (59, 1925, 2853), (62, 1930, 2849), (67, 1907, 2911),
                            (60, 2885, 3849), (64, 2890, 3840), (67, 2880, 3861)]:
        m.note(0, key, start, end - start)
    write('played_chords.mid', smf(1, q, [c, m]))

    # A band's guitar and bass guitar at their sound: the guitar's open E
    # chord spread from its low E, the bass from its lowest string.
    q = 480
    c = Track().meter(0, 4, 4).tempo(0, 100)
    g = Track().name(0, 'Guitar').program(0, 0, 25)
    b = Track().name(0, 'Bass').program(0, 1, 33)
    for i, (gk, bk) in enumerate(zip([52, 55, 59, 64], [28, 33, 35, 40])):
        g.note(0, gk, i * q, q - 20)
        b.note(1, bk, i * q, q - 20)
    write('guitar_bass.mid', smf(1, q, [c, g, b]))

    # A sequencer's bar of silence before the music: tempo, key and meter
    # stated at its start, the tune's upbeat on the last beat of the bar
    # after it, the bass coming in a bar later.
    q = 480
    bar = 4 * q
    c = Track().meter(0, 4, 4).tempo(0, 90).key(0, 1, 0)
    m = Track().name(0, 'Flute').program(0, 0, 73)
    at = bar + 3 * q
    for k, l in [(74, 1), (79, 2), (81, 2), (83, 4)]:
        m.note(0, k, at, l * q - 20)
        at += l * q
    b = Track().name(0, 'Cello').program(0, 1, 42)
    b.note(1, 43, 2 * bar, 4 * q - 20).note(1, 50, 3 * bar, 4 * q - 20)
    write('empty_first_bar.mid', smf(1, q, [c, m, b]))

    # The same with a count-in on the drums in that bar: it stays.
    d = Track().name(0, 'Drums')
    for i in range(4):
        d.note(9, 42, i * q, q // 2)
    write('count_in.mid', smf(1, q, [c, m, b, d]))


    # Triplets inside triplets at 480 a quarter: a bar of 4/4 whose
    # quarter-note triplet has its first quarter as three eighths, then a
    # bar of 2/4 whose eighth triplet has its last eighth as three
    # sixteenths. Places are in ninths of a beat. A notation program's
    # export puts every note on its exact tick, rounded; a player's onsets
    # lie up to 5 ticks off and the keys are let go a little early.
    q = 480
    bars = [(4, [(72, 0, 2), (74, 2, 2), (76, 4, 2), (77, 6, 6), (79, 12, 6), (69, 18, 18)]),
            (2, [(72, 0, 3), (74, 3, 3), (76, 6, 1), (77, 7, 1), (79, 8, 1), (81, 9, 9)])]
    late = [3, -4, 5, -2, 4, -5, 2, -3, 1, -1, 5, -4]
    for name, played in [('nested_triplets_exact.mid', False), ('nested_triplets_played.mid', True)]:
        c = Track().tempo(0, 80)
        m = Track().name(0, 'Flute').program(0, 0, 73)
        at = 0
        n = 0
        for beats, notes in bars:
            c.meter(at, beats, 4)
            for key, start, length in notes:
                on, off = at + round(start * q / 9), at + round((start + length) * q / 9)
                if played:
                    on += late[n % len(late)]
                    off -= min((off - on) // 6, 24)
                m.note(0, key, on, off - on, vel=80 + (late[n % len(late)] if played else 0))
                n += 1
            at += beats * q
        write(name, smf(1, q, [c, m]))


if __name__ == '__main__':
    main()
