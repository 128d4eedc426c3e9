#include "editing/transpose.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

#include "editing/selection.h"
#include "layout/effects.h"
#include "layout/spelling.h"
#include "layout/sounding.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/units.h"

namespace qs {

namespace {

constexpr uint8_t kActionTranspose = 21;

// A tablature note keeps its string and moves its fret with the pitch while
// the fret stays on the fingerboard; otherwise the layout chooses string
// and fret for the new pitch.
void FollowOnFingerboard(TQSNote& note, int semitones) {
  TQSMeasure* m = note.GetMeasure();
  if (!m || !IsTablature(*m, StaffOf(note.Fields.StaffVoice)) || note.Fields.TabFret == 0) return;
  const TQSStaff* staff = m->Part()->GetStaff(StaffOf(note.Fields.StaffVoice));
  const int fret = note.Fields.TabFret + semitones;
  note.Fields.TabFret = static_cast<uint8_t>(fret >= 1 && fret <= staff->Fields.FretCount ? fret : 0);
}

// The trill with a sign on its upper note standing over the note: a trill
// of the note's staff at its position, when the note is the highest of
// that staff there (the sign is written for the top note's upper note).
TQSMark* SignedTrillOver(TQSMeasure& m, const TQSNote& note) {
  const int staff = StaffOf(note.Fields.StaffVoice);
  TQSMark* trill = nullptr;
  for (TQSItem* item : m.Items) {
    if (item->ItemType == kind::Note) {
      const auto* other = static_cast<const TQSNote*>(item);
      if (other->Fields.Time == note.Fields.Time && StaffOf(other->Fields.StaffVoice) == staff &&
          PitchLine(other->Fields.Pitch) > PitchLine(note.Fields.Pitch))
        return nullptr;
    } else if (item->ItemType == kind::Trill) {
      auto* mark = static_cast<TQSMark*>(item);
      if (mark->Fields.Time == note.Fields.Time && StaffOf(mark->Fields.StaffVoice) == staff &&
          mark->Fields.Kind >= kTrillFlat && mark->Fields.Kind <= kTrillNatural)
        trill = mark;
    }
  }
  return trill;
}

// The pitch byte of the diatonic step above.
uint8_t StepAbove(uint8_t pitch) {
  const int line = PitchLine(pitch) + 1;
  return MakePitch(line / 7, line % 7);
}

// What the upper note of a trill with a sign sounds over a note of that
// pitch: its step, altered by the sign alone.
int SignedUpperKey(const TQSMark& trill, uint8_t pitch) {
  const int sign = trill.Fields.Kind == kTrillFlat ? -1 : trill.Fields.Kind == kTrillSharp ? 1 : 0;
  return NaturalKey(StepAbove(pitch)) + sign;
}

// The sign that makes the trill's upper note over the new pitch sound key
// (a flat or sharp at most, as the sign can show no more).
void RespellTrill(TQSMark& trill, uint8_t pitch, int key) {
  const int alteration = std::clamp(key - NaturalKey(StepAbove(pitch)), -1, 1);
  trill.Fields.Kind = static_cast<uint8_t>(alteration < 0 ? kTrillFlat : alteration > 0 ? kTrillSharp : kTrillNatural);
}

}  // namespace

void SetTablatureKey(TQSNote& note, int key) {
  key = std::clamp(key, 0, 127);
  TQSMeasure* m = note.GetMeasure();
  if (!m) {
    note.SetMidiKey(static_cast<uint8_t>(key));
    return;
  }
  const int staff = StaffOf(note.Fields.StaffVoice);
  const TSpelledKey spelled = SpellKeyAt(*m, staff, note.Fields.Time, key);
  note.Fields.Pitch = MakePitch(spelled.Octave, spelled.Step);
  const TAccidentalReading reading(*m, staff);
  reading.Write(note, spelled.Alteration, reading.InForceFor(note));
}

void WriteFrettedPitch(TQSNote& note, const TQSStaff& staff) {
  if (note.Fields.TabFret == 0) return;
  SetTablatureKey(note, FretWrittenKey(staff, note.Fields.TabString, note.Fields.TabFret));
}

void Transpose(TQSScore& score, int interval) {
  TQSSelectionCommand c(score, kActionTranspose);
  if (!c.HasView()) return;
  c.Gather(false, false, kind::Note);
  std::vector<TQSNote*> notes;
  std::vector<TQSMeasure*> measures;
  for (TQSItem* item : c.Work) {
    auto* note = static_cast<TQSNote*>(item);
    TQSMeasure* m = note->GetMeasure();
    if (!m) continue;
    notes.push_back(note);
    if (std::find(measures.begin(), measures.end(), m) == measures.end()) measures.push_back(m);
  }
  // Every staff of those measures is read, as the layout reads them, the
  // measures of a part in their order.
  std::sort(measures.begin(), measures.end(), [](const TQSMeasure* a, const TQSMeasure* b) {
    if (a->Part() != b->Part()) return std::less<const TQSPart*>()(a->Part(), b->Part());
    return a->Index < b->Index;
  });
  auto eachStaff = [&](const std::function<void(const TAccidentalReading&)>& f) {
    TKeyAtMeasureStart key;
    for (TQSMeasure* m : measures)
      for (int staff = 0; staff < m->Part()->StaffCount(); ++staff) f(TAccidentalReading(*m, staff, key.For(*m)));
  };
  // Before anything changes: what every note of those staves sounds.
  std::unordered_map<const TQSNote*, int> sounding;
  eachStaff([&](const TAccidentalReading& reading) {
    reading.Walk([&](TQSNote& note, int inForce) { return sounding[&note] = reading.Sounding(note, inForce); });
  });
  // The selected notes take their new pitches, spelled in the key in force
  // at them, and are to sound the alterations that gives; the accidentals
  // are written against what is then in force once all have moved, and a
  // note left where it was gets one only when a moved note before it
  // changed what is in force for its step (the command's KeepSounding).
  for (TQSNote* note : notes) {
    TQSMeasure* m = note->GetMeasure();
    c.SaveMeasure(m);
    const int before = std::clamp(NaturalKey(note->Fields.Pitch) + sounding[note], 0, 127);
    const int key = std::clamp(before + interval, 0, 127);
    const TSpelledKey spelled = SpellKeyAt(*m, StaffOf(note->Fields.StaffVoice), note->Fields.Time, key);
    // A trill whose sign says what its upper note is keeps its interval:
    // the sign is written again for the upper note of the new pitch.
    TQSMark* trill = SignedTrillOver(*m, *note);
    const int upper = trill ? SignedUpperKey(*trill, note->Fields.Pitch) + key - before : 0;
    note->Fields.Pitch = MakePitch(spelled.Octave, spelled.Step);
    if (trill) RespellTrill(*trill, note->Fields.Pitch, upper);
    c.WantSounding(*note, spelled.Alteration);
    FollowOnFingerboard(*note, key - before);
    c.AfterPitchChange(*note);
    c.Changed = true;
  }
  c.Done();
}

}  // namespace qs
