/*
 * Turns a recorded note or rest, given as a tick and a length in a measure, into score items in
 * the active view's cursor voice. The two public entry points fill a TRecording with pitch,
 * velocity and note-or-rest kind. InsertRecorded then quantises the position (or keeps it, in step
 * recording) and either places one item or splits the value over beats and bar lines into tied
 * pieces. PlaceNote and PlaceRest clear or take over what lies under the new item through
 * OverwriteWalk before inserting it, and TRecording::Finish refills rests and beams once a measure
 * is done. The view's record lock is held while the score is edited, and the score is laid out and
 * redrawn at the end.
 */
#include "editing/recording.h"

#include "editing/command.h"
#include "editing/entry.h"
#include "editing/placement.h"

#include <algorithm>
#include <cmath>

#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/score.h"
#include "score/slot.h"
#include "score/windowlink.h"

namespace qs {

namespace {

using namespace modifier;

bool IsDotCode(int code) { return code >= Dot && code <= TripleDot; }

// Holds the view's record lock for the life of the command.
class TRecordLock {
 public:
  // Without a view or play control nothing is locked, and the destructor then unlocks nothing, so
  // lock and unlock always pair.
  explicit TRecordLock(TQSWindowLink* view) : control_(view ? view->PlayControl : nullptr) {
    if (control_) control_->LockRecord();
  }
  ~TRecordLock() {
    if (control_) control_->UnlockRecord();
  }
  TRecordLock(const TRecordLock&) = delete;
  TRecordLock& operator=(const TRecordLock&) = delete;

 private:
  TQSPlayControl* control_;
};

// The nearest multiple of the quantum, halves to the even one.
int Quantised(int value, int quantum) {
  // The division is done in double: Quantised(100, 64) gives 1.5625, rounded to 2, so 128.
  return quantum * static_cast<int>(std::nearbyint(static_cast<double>(value) / quantum));
}

bool SameVoiceAt(const TQSMeasure& m, const TQSItem& item, int sv, int position) {
  // A measure with AllVoices set matches items of any voice at the position.
  return item.TimePosition() == position && (item.StaffVoice() == sv || m.AllVoices());
}

// What one recording command works with.
struct TRecording {
  TQSScore& Score;
  TQSPart* Part = nullptr;
  TQSMeasure* Measure = nullptr;
  TQSMeasureSlot* Slot = nullptr;
  int MeasureIndex = 0;
  uint8_t StaffVoice = 0;
  bool IsNote = true;
  // Velocity is clamped to 0..127 when written. PositionError is the signed distance from the
  // played tick to the quantised position and stays 0 in step recording.
  int Octave = 0, Step = 0, Velocity = 64, PositionError = 0;

  // Reads Slot, so it needs a successful Enter first.
  int MeasureLength() const { return Slot->LengthFor(MeasureIndex); }
  // Moves to measure index of the part, made when missing; false without
  // the measure or its layout record.
  bool Enter(int index) {
    MeasureIndex = index;
    Measure = Score.EnsureMeasure(index);
    // Without a part the slot stays null even if the measure exists, so Enter reports false.
    Slot = Measure && Part ? Part->GetMeasureRecord(index) : nullptr;
    return Measure && Slot;
  }
  void Finish() {
    // Needs a non-null Measure. Rests fill the gaps around the placed items, and beams are
    // recomputed only for notes.
    Measure->FillRests(IsNote, 0, false, -1);
    if (IsNote) Measure->UpdateBeams(0, true);
  }
};

TQSNote* PlaceNote(TRecording& r, int position, int written, int length, bool tiedOn, const TQSModifiers& mods) {
  TQSMeasure& m = *r.Measure;
  const int sv = r.StaffVoice;
  const TQSStaff* staff = r.Part->GetStaff(StaffOf(r.StaffVoice));
  // With two or more voices on the staff, every voice but the first points down. Otherwise the
  // pitch line decides: octave 5, step 6 gives 41, above 40, so down.
  bool down = staff && staff->VoiceCount() >= 2 ? VoiceOf(r.StaffVoice) != 0 : r.Octave * 7 + r.Step > 40;
  TQSNote* chordWith = nullptr;
  int index = 0, refillEnd = 0;
  // A note already at the same place and voice makes the new one a chord member. A rest or note
  // repeat of the same length is replaced, and anything else in the span is cleared.
  OverwriteWalk(m, sv, position, length, index, refillEnd, [&](TQSItem& item) {
    const bool here = SameVoiceAt(m, item, sv, position);
    if (auto* note = dynamic_cast<TQSNote*>(&item); note && here) {
      chordWith = note;
      return TDecision::Join;
    }
    if (auto* rest = dynamic_cast<TQSPause*>(&item); rest && here && rest->Fields.Length == length)
      return TDecision::Replace;
    if (item.ItemType == kind::NoteRepeat && here && static_cast<TQSMark&>(item).Fields.Value == length)
      return TDecision::Replace;
    return TDecision::Clear;
  });
  if (chordWith) {
    // A chord member takes the length and stem of the note it joins, not the recorded ones.
    length = chordWith->Fields.RealLength;
    down = chordWith->IsStemDown();
  }
  auto* note = NewUnregisteredItem<TQSNote>(m, kind::Note);
  TQSNote::TFields& f = note->Fields;
  f.Pitch = MakePitch(r.Octave, r.Step);
  f.StaffVoice = static_cast<uint8_t>(sv);
  f.Velocity = static_cast<uint8_t>(std::clamp(r.Velocity, 0, 127));
  f.Time = static_cast<uint16_t>(position);
  f.PlayOffset = static_cast<int16_t>(r.PositionError);
  f.Length = static_cast<uint16_t>(written);
  f.RealLength = static_cast<uint16_t>(length);
  note->SetStemDown(down);
  if (chordWith) {
    chordWith->SetChordMember(true);
    note->SetChordMember(true);
  }
  // The beams of the written value: a dotted sixteenth has the sixteenth's.
  note->SetExtraBeams(written == 32 ? 1 : written == 16 ? 2 : written == 8 ? 3 : written == 4 ? 4 : 0);
  // Clamping to ItemCount keeps the insert inside the list when the search returns a place past
  // its end.
  m.Items.Insert(std::min(TQSScore::FindItemInsertIndex(m, sv, position, 0), m.ItemCount()), note);
  if (chordWith) m.ArrangeChordNotes(sv, position, true);
  const int grouping = m.BeamingValue();
  // Grouping 1 beams each note to the next unless the note ends at the bar line.
  if (grouping > 1)
    m.AutoBeamNote(note, 0);
  else if (grouping == 1 && position + length < r.MeasureLength())
    note->SetBeamedToNext(true);
  if (tiedOn) {
    auto* tie = NewUnregisteredItem<TQSLiga>(*note, kind::Liga);
    // Flags 16 or 17 depend only on the stem direction; the tie spans the note's sounding length
    // in its own voice.
    tie->Fields.Flags = note->IsStemDown() ? 16 : 17;
    tie->Fields.Span = static_cast<uint16_t>(length);
    tie->Fields.EndStaffVoice = static_cast<uint8_t>(sv);
    note->Items.Add(tie);
  }
  for (int code : mods) {
    // Dots are left off chord members, whose length comes from the chord. Flat to DoubleSharp map
    // to accidental 0 upward, and Natural to NaturalSharp map to 4 upward with the last flag set.
    if (IsDotCode(code) && !note->IsChordMember())
      AttachMark(*note, kind::Dot, 0, code - Dot, false);
    else if (code >= Flat && code <= DoubleSharp)
      AttachMark(*note, kind::Accidental, code - Flat, 0, false);
    else if (code >= Natural && code <= NaturalSharp)
      AttachMark(*note, kind::Accidental, code - Natural + 4, 0, true);
  }
  return note;
}

void PlaceRest(TRecording& r, int position, int written, int length, const TQSModifiers& mods) {
  TQSMeasure& m = *r.Measure;
  const int sv = r.StaffVoice;
  int index = 0, refillEnd = 0;
  // A rest replaces any note at its place, and a rest or note repeat of equal length; everything
  // else in its span is cleared.
  OverwriteWalk(m, sv, position, length, index, refillEnd, [&](TQSItem& item) {
    const bool here = SameVoiceAt(m, item, sv, position);
    const auto* rest = dynamic_cast<const TQSPause*>(&item);
    if (here && (item.ItemType == kind::Note || (rest && rest->Fields.Length == length) ||
                 (item.ItemType == kind::NoteRepeat && static_cast<TQSMark&>(item).Fields.Value == length)))
      return TDecision::Replace;
    return TDecision::Clear;
  });
  auto* rest = NewUnregisteredItem<TQSPause>(m, kind::Pause);
  rest->Fields.Time = static_cast<uint16_t>(position);
  rest->Fields.Length = static_cast<uint16_t>(written);
  rest->Fields.RealLength = static_cast<uint16_t>(length);
  rest->Fields.StaffVoice = static_cast<uint8_t>(sv);
  m.Items.Insert(std::min(TQSScore::FindItemInsertIndex(m, sv, position, 0), m.ItemCount()), rest);
  for (int code : mods)
    if (IsDotCode(code)) AttachMark(*rest, kind::Dot, 0, code - Dot, false);
}

void InsertRecorded(TRecording& r, int measureIndex, int tick, int length, const TQSModifiers& modifiers) {
  TQSScore& score = r.Score;
  // Recording enters without undo: the measures the cursor's move after it
  // makes are none of an earlier entry's step.
  score.SetEntryStep(nullptr);
  TQSWindowLink* view = score.ActiveWindow();
  if (!view) return;
  const TRecordLock lock(view);
  // Keeping the quantum within 8..512 also rules out a division by zero in Quantised.
  const int q = std::clamp<int>(score.RecordQuantize, 8, 512);
  int position, lengthError = 0;
  const TQSPlayControl* control = view->PlayControl;
  if (control && control->IsRecording() && !control->IsRealTimeRecording()) {
    // Step recording: the note goes where it was played, one quantum long.
    position = tick;
    length = q;
  } else {
    // With q 64, tick 100 and length 150: position 128, PositionError -28, length 128 and
    // lengthError 22. A length never quantises below one quantum.
    position = Quantised(tick, q);
    const int quantised = std::max(q, Quantised(length, q));
    r.PositionError = tick - position;
    lengthError = length - quantised;
    length = quantised;
  }
  // written keeps the undotted value, and dotted is the full length the item occupies.
  const int written = length;
  const int dotted = DottedLength(length, modifiers);
  r.Part = score.CurrentPart();
  r.Enter(measureIndex);
  // When only the slot is missing, nothing is placed, but the score is still laid out.
  if (!r.Measure) return;
  const TQSCursorPosition& cursor = view->CursorPosition;
  r.StaffVoice = MakeStaffVoice(cursor.Staff, cursor.Voice);
  if (r.IsNote && score.TwoHandRecording && r.Part->StaffCount() == 2)
    r.StaffVoice = MakeStaffVoice(r.Octave * 7 + r.Step < kHandSplitLine ? 1 : 0, 0);
  score.LastEntryLength = static_cast<uint16_t>(dotted);

  TQSNote* last = nullptr;
  const auto place = [&](int at, int w, int l, bool tiedOn, const TQSModifiers& mods) {
    if (r.IsNote)
      last = PlaceNote(r, at, w, l, tiedOn, mods);
    else
      PlaceRest(r, at, w, l, mods);
  };
  // The value fits when it ends at or before the bar line.
  if (r.Slot && position + dotted <= r.MeasureLength()) {
    place(position, written, dotted, false, modifiers);
    r.Finish();
  } else if (r.Slot) {
    // Split over the bar lines into values that start on the beat grid.
    TQSModifiers plain = modifiers;
    // Dots are stripped because each piece gets its own dot from the beat grid below.
    std::erase_if(plain, IsDotCode);
    int remaining = dotted;
    while (remaining >= 1) {
      if (position >= r.MeasureLength()) {
        if (!r.Enter(r.MeasureIndex + 1)) break;
        position = 0;
      }
      const int end = r.MeasureLength();
      int value = 512;
      // value becomes the largest power of two, up to 512, that is no more than remaining and
      // still ends by the bar line. For example, position 96, remaining 200 and end 256 give 128.
      for (int s = 0; s <= 9; ++s)
        if ((1 << s) > remaining || position + (1 << s) > end) {
          value = s == 0 ? 512 : 1 << (s - 1);
          break;
        }
      const int beat = r.Slot->BeatFor(r.MeasureIndex);
      // The first beat line after position: with beat 64 and position 96 it is 128.
      const int nextBeat = (position / beat + 1) * beat;
      const auto fits = [&](int piece) {
        // Strict comparisons keep a dotted piece from reaching the beat or bar line. In the
        // example, neither 224 nor 192 fits, so 128 stays undotted.
        return position + piece < end && position + piece < nextBeat && remaining >= piece;
      };
      TQSModifiers mods = plain;
      int piece = value;
      if (fits(value * 7 / 4)) {
        piece = value * 7 / 4;
        mods.push_back(DoubleDot);
      } else if (fits(value * 3 / 2)) {
        piece = value * 3 / 2;
        mods.push_back(Dot);
      }
      // Every piece but the last is tied on to the next.
      place(position, value, piece, remaining > piece, mods);
      remaining -= piece;
      if (position + piece < end) {
        position += piece;
        continue;
      }
      // A measure is finished once a piece reaches its bar line, and the loop then enters the next
      // one.
      r.Finish();
      if (remaining < 1 || !r.Enter(r.MeasureIndex + 1)) break;
      position = 0;
    }
    // The measure in which the loop stopped is finished here as well.
    if (r.Measure && r.Slot) r.Finish();
  }
  // Only the last placed note, the final piece of a split, takes the length error, and its play
  // length is kept at 1 or more.
  if (last) last->Fields.PlayLength = static_cast<uint16_t>(std::max(1, last->Fields.RealLength + lengthError));
  // Layout starts from the cursor's page.
  score.Recalculate(cursor.Page, -1);
  score.RefreshWindows();
  score.FireChanged(&score);
}

}  // namespace

void InsertRecordedNote(TQSScore& score, int measureIndex, int tick, int octave, int step, int length,
                        const TQSModifiers& modifiers, int velocity) {
  TRecording r{score};
  r.Octave = octave;
  r.Step = step;
  r.Velocity = velocity;
  InsertRecorded(r, measureIndex, tick, length, modifiers);
}

void InsertRecordedRest(TQSScore& score, int measureIndex, int tick, int length, const TQSModifiers& modifiers) {
  TRecording r{score};
  // A rest leaves pitch and velocity at their defaults; IsNote false also keeps Finish from
  // updating beams.
  r.IsNote = false;
  InsertRecorded(r, measureIndex, tick, length, modifiers);
}

}  // namespace qs
