#pragma once
// A note's accidentals read and written exactly as the layout draws and
// plays them, for the commands that respell notes (transposition, key
// changes), so that what they write sounds what they meant.
//
// On a staff of notes an accidental states the note's alteration outright:
// the first sharp- or flat-like one replaces the alteration in force for
// the step, later ones add to it, naturals set it; the note's alteration
// then stays in force for its step, on its staff, to the measure's end (a
// grace note's does not). A key signature in the measure puts its key in
// force from where it stands in the first staff's items and for the whole
// measure on the other staves. On tablature the accidentals add to the
// key's alteration and leave nothing in force; a grace note there sounds
// the key's alteration whatever it carries.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "score/notes.h"

namespace qs {

class TQSMark;
class TQSMeasure;
class TQSNote;
class TQSPart;
class TQSScore;
class TQSGoneWatch;

// Whether the staff (by index in the measure's part) is tablature.
bool IsTablature(const TQSMeasure& measure, int staff);

// The key signature in force at the start of measure index of the part:
// the last one of its earlier measures, nullptr when there is none.
const TQSMark* KeyAtMeasureStart(const TQSPart& part, int measureIndex);

// The same for measures asked for one after the other: from a measure to
// the next of its part it follows on without going back over the part.
class TKeyAtMeasureStart {
 public:
  const TQSMark* For(const TQSMeasure& measure);

 private:
  const TQSMeasure* last_ = nullptr;
  const TQSMark* key_ = nullptr;
};

// A key in force as the readings take it: the Kind of its key signature,
// kNoKey while none is in force (a key of no accidentals then changes
// nothing).
constexpr int kNoKey = -1;
int KeyKindOf(const TQSMark* key);
struct TKeyKind {
  int Kind = kNoKey;
};

// The reading of one staff (by index in its part) of one measure.
class TAccidentalReading {
 public:
  TAccidentalReading(const TQSMeasure& measure, int staff);
  // The same with the key in force at the measure's start already known.
  TAccidentalReading(const TQSMeasure& measure, int staff, const TQSMark* keyAtStart);
  TAccidentalReading(const TQSMeasure& measure, int staff, TKeyKind keyAtStart);

  bool Tablature() const { return tablature_; }
  // The alteration in semitones the note sounds where inForce is in force
  // for its step.
  int Sounding(const TQSNote& note, int inForce) const;
  // Rewrites the note's accidentals so that it sounds `wanted` where
  // inForce is in force: the last one takes the accidental needed (or goes
  // when none is), every other one goes, and one is added when needed and
  // missing.
  void Write(TQSNote& note, int wanted, int inForce) const;
  // Calls visit(note, inForce) for the notes the layout plays on the staff,
  // in the order it reads them (a grace group with the chord at its tick),
  // with the alteration in force for the note's step; visit returns the
  // note's alteration, which then stays in force as the layout keeps it
  // (a grace note's return value is not used).
  void Walk(const std::function<int(TQSNote&, int)>& visit) const;
  // The alteration in force where the layout reads the note; for a note
  // it does not play, the key's at the staff's start.
  int InForceFor(const TQSNote& note) const;
  // The key the note is written for where inForce is in force: its step
  // with the alteration it sounds, on tablature with a fret its string and
  // fret (0..127).
  int WrittenKey(const TQSNote& note, int inForce) const;

 private:
  const TQSMeasure& measure_;
  int staff_;
  bool tablature_;
  int startKey_;
};

// The key signature in force at position on staff of the measure (0..7
// sharps, 10..17 K - 10 flats; 0 without one): the part's from the
// measures before, then the measure's own, on the first staff from where
// it stands, on the others for the whole measure.
int KeySignatureAt(const TQSMeasure& measure, int staff, int position);

// How a MIDI key is written at position on staff of the measure: spelled
// in the key signature in force there (SpellMidiKeyInKey). Every command
// that writes a pitch from a key (transposition, a tablature note's string
// and fret) asks here.
TSpelledKey SpellKeyAt(const TQSMeasure& measure, int staff, int position, int key);

// The alteration in semitones that applies to diatonic step (0 = C .. 6 = B)
// on staff at position of the measure: the key in force for its part,
// then the accidentals of the earlier notes of that step on that staff (on
// a tablature staff the key alone).
int AlterationInForce(const TQSMeasure& measure, int step, int staff, int position);

// How TKeptSounding::Keep goes about a key change: through it, the notes
// of a measure whose keys changed keep sounding too; and a note whose
// accidentals are naturals only, that the read found needed and that now
// sounds what is in force, loses them (the new key makes them needless).
struct TKeepOptions {
  bool ThroughKeyChanges = false;
  bool DropNeedlessNaturals = false;
};

// What the notes of the measures an edit changes sound before it, so that
// the notes the edit leaves alone sound the same after it: the one place
// that decides the signs an edit gives the notes it did not touch. The
// edit reads each measure before it first changes it and asks Keep once it
// is done, before the layout pass; Keep writes only into measures read, so
// the undo step that saved them takes its signs back with the rest.
//
// A note left alone is one still in the measure it was read in, with its
// written pitch and its accidentals as they were. Where what is in force
// for its step changed (an earlier note of the step moved, deleted, pasted
// over, given or stripped of a sign), it gets the accidental that keeps its
// sound: a natural where a sharp now stands before it, a sharp where the
// one that was in force went; a note that needs none keeps its signs. A
// note the edit wrote (a new one, a new pitch, a changed accidental)
// sounds as written, unless the edit says what it is to sound (Want). A
// measure whose key signatures changed (or the key in force at its start)
// is left as the edit leaves it, unless the keeping goes through key
// changes: a new key means its notes to sound by it, unless the musician
// asked the notes to keep their sound over key changes (ToneModify).
class TKeptSounding {
 public:
  explicit TKeptSounding(TQSScore& score);
  ~TKeptSounding();
  TKeptSounding(const TKeptSounding&) = delete;
  TKeptSounding& operator=(const TKeptSounding&) = delete;

  // Reads what the notes of every staff of the measure sound, unless it
  // was read already.
  void Read(const TQSMeasure& measure);
  bool Empty() const { return measures_.empty(); }
  // The note is to sound `alteration` in semitones where it stands now:
  // Keep writes the accidentals it needs, and those of the notes after it
  // follow it.
  void Want(const TQSNote& note, int alteration);
  // What the note is to sound, when it was wanted.
  std::optional<int> Wanted(const TQSNote& note) const;
  // The note the edit placed at a place that a note it wanted left: no
  // longer wanted.
  void Forget(const TQSNote& note);
  // Writes the signs; before changing a measure calls beforeChange with it
  // (the edit's snapshot, when it did not save the measure yet). True when
  // any sign was written.
  bool Keep(const std::function<void(TQSMeasure&)>& beforeChange = {}, TKeepOptions options = {});

 private:
  struct TRead {
    const TQSMeasure* Measure = nullptr;
    uint8_t Pitch = 0;
    uint64_t Signs = 0;
    int Alteration = 0;
    bool Needed = false;  // its accidentals made it sound other than what was in force
  };
  struct TMeasureRead {
    const TQSMeasure* Measure = nullptr;
    uint64_t Keys = 0;  // the key at its start and its key signatures
  };
  int StartKeyOf(const TQSMeasure& measure);
  std::unique_ptr<TQSGoneWatch> watch_;
  std::vector<TMeasureRead> measures_;
  std::unordered_set<const TQSMeasure*> read_;
  std::unordered_map<const TQSNote*, TRead> notes_;
  std::unordered_map<const TQSNote*, int> wanted_;
  // The key at the start of each measure of the parts read, from one pass
  // over each part as far as the measures read: the next measure to pass,
  // the key in force there and the last measure passed.
  struct TPartPass {
    int Next = 0;
    int Key = kNoKey;
    const TQSMeasure* Last = nullptr;
  };
  std::unordered_map<const TQSMeasure*, int> startKeys_;
  std::unordered_map<const TQSPart*, TPartPass> passes_;
};

}  // namespace qs
