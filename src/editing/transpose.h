#pragma once
// Transposing the selected notes of the active view by a chromatic interval,
// their accidentals rewritten so that the written notes sound the new
// pitches under the key and the accidentals in force in the measure, read
// as the layout draws and plays them; one undo step.
namespace qs {

class TQSScore;
class TQSNote;
class TQSStaff;

// interval: semitones, up positive. Nothing without a selected note. Notes
// of the same staves and measures that were not selected keep sounding as
// they did: one gets an accidental when a moved note changed what is in
// force for its step.
void Transpose(TQSScore& score, int interval);

// Gives a tablature note the pitch of MIDI key (0..127), spelled in the key
// signature in force at it as a note of a staff of notes is (SpellKeyAt),
// with the accidental that makes it sound that key under the key
// signature, to which a tablature staff adds its accidentals.
void SetTablatureKey(TQSNote& note, int key);

// A note on a tablature staff is its string and fret: its written pitch is
// the string's tuning and the fret (FretWrittenKey), given here as
// SetTablatureKey spells it. A note without a fret keeps its pitch (the
// layout chooses string and fret for it).
void WriteFrettedPitch(TQSNote& note, const TQSStaff& staff);

}  // namespace qs
