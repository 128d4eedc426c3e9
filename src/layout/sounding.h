#pragma once
// How a written note sounds, shared by the layout of notes, grace notes and
// marks: the key of a pitch, what written accidentals change, and the
// channel, program and voice a note plays with.
#include <algorithm>
#include <cstdint>

namespace qs {

class TQSScore;
class TQSPart;
class TQSStaff;
class TQSNote;
class TQSMark;
class TQSVoice;
struct TQSDrumMapEntry;

// The key of a pitch byte without any alteration: 12 x octave + the
// semitone of its step (steps beyond B count as B).
int NaturalKey(uint8_t pitch);
// The diatonic step of a pitch byte, 0-6 (steps beyond B count as B).
int SafeStep(uint8_t pitch);
// The row of a pitch in the accidental stacking table, 0-127.
int StackRow(uint8_t pitch);

// What a written accidental of kind k does to a note. The display byte
// holds the written accidental (bit 7 natural shown, bit 6 negative, bits
// 0-5 the size); the alteration is the note's, in semitones. While
// inForce is set, the first sharp- or flat-like accidental replaces the
// alteration the key or an earlier note put on the step (and clears
// inForce); later ones add to it. Naturals set it. Kinds that are no
// accidentals change nothing and give false.
bool ApplyAccidental(int k, uint8_t& display, int& alteration, bool& inForce);
// The change of a sharp- or flat-like accidental kind (-2..2); 0 for others.
int AccidentalAmount(int k);

// The voice of a staff/voice byte in the part, nullptr when it does not
// exist.
TQSVoice* FindVoice(const TQSPart* part, uint8_t staffVoice);

// Channel and program of a voice, or of the part when the voice's program
// is 255 or there is no voice; a channel above 15 becomes 0.
struct TSound {
  uint8_t Channel = 0;
  uint8_t Program = 0;
};
TSound VoiceSound(const TQSVoice* voice, const TQSPart* part);
// The percussion channel.
constexpr uint8_t kDrumChannel = 9;
// The drum map entry a drum note sounds, the one place that decides it for
// playback, the exports and the sound of a note being entered or dragged:
// `place` is the written key of its staff position (its step and octave,
// whatever the key signature, accidentals or a transposition make of it),
// `headStyle` its head style byte, whose drum head it takes (styles below 5
// or beyond the table take the entry without a head; a head without an
// entry of its own there takes the standard head's); nullptr when the map
// has none there.
const TQSDrumMapEntry* DrumEntryAt(const TQSScore& score, int place, int headStyle);
// That entry for a note on a percussion staff.
const TQSDrumMapEntry* DrumEntryOf(const TQSScore& score, const TQSNote& note);
// A note at a place with a head style about to be sounded at the active
// view's cursor: on a percussion staff the drum channel and the key of its
// DrumEntryAt (key unchanged where there is none); elsewhere nothing.
void MapDrumNote(TQSScore& score, int place, int headStyle, int& channel, int& key);
// The key of that entry; the note's sounding key when there is none.
int DrumKey(const TQSScore& score, const TQSNote& note);

// The octaves an octave line sounds the notes under it above where they
// are written: 1 for one above them (8va), -1 for one below them (8vb).
// A line moves by one octave; the layout, the sound and the exports ask
// here.
int OttavaOctaves(const TQSMark& line);

// Where an octave line stands in a measure: from its mark's tick in its own
// measure for as many ticks as its mark's value, up to its stop. The
// measure begins `measureStart` ticks after the line's own measure (0 for
// that one, the lengths of the measures between for a later one); From and
// To are ticks of the measure, From negative for a line begun in an earlier
// measure and To beyond the measure's length for a line that runs on into
// the next. A line whose stop stands at its measure's end (after its last
// note) ends there, whether a system ends there or not: the next measure's
// notes sound as written and the line is not drawn into it. The layout (the
// sound of the notes, so playback and the MIDI and WAVE exports, and where
// the line is drawn) and the MusicXML export ask here.
struct TOttavaReach {
  int From = 0, To = 0;
  // Whether the line runs on beyond a measure of that length.
  bool RunsOn(int measureLength) const { return To > measureLength; }
  // Whether it sounds a note of the measure struck at `tick` for `length`
  // ticks: every note it reaches while the note sounds in the measure, one
  // struck before the line begins too.
  bool Covers(int tick, int length, int measureLength) const {
    return tick < std::min(To, measureLength) && std::min(tick + std::max(length, 0), measureLength) > std::max(From, 0);
  }
};
TOttavaReach OttavaReach(const TQSMark& line, int64_t measureStart);

// The open strings of a six-string guitar in standard tuning as they
// sound, E2 A2 D3 G3 B3 E4, the lowest first: the strings of a tablature
// staff that no guitar of the library tunes.
inline constexpr uint8_t kStandardGuitarTuning[6] = {40, 45, 50, 55, 59, 64};

// The key a tablature staff of a part that sounds partShift semitones from
// its writing is tuned to for an open string that sounds `sounding`
// (0..127): the part's own transposition taken off, never an instrument's
// habit, so that the string sounds as it does on the instrument whether the
// part writes its octave by a transposition or by a clef with an 8 (which
// keeps notes at their sound).
int OpenStringWrittenKey(int sounding, int partShift);

// A staff's tuning gives the written pitch of each open string: a
// transposing part sounds its strings as far off as its notes. The key a
// string stopped at a fret (as notes store it: 1 the open string) is
// written with, and the key it sounds, 0..127.
int FretWrittenKey(const TQSStaff& staff, int string, int storedFret);
int FretSoundingKey(const TQSStaff& staff, int string, int storedFret);

// The key a tablature note with a fret (stored fret above 0) sounds: its
// string's tuning plus the fret and the part's transposition, whatever the
// key signature or the accidentals its pitch is written with.
int FretKey(const TQSStaff& staff, const TQSNote& note);

// Gives a tablature note without a fret (stored fret 0) the string and
// fret that play its written key: the lowest fret, the first string on
// equal frets. Without a string that reaches the key the fret stays at
// the staff's fret count - 1.
void ChooseString(const TQSStaff& staff, TQSNote& note);

}  // namespace qs
