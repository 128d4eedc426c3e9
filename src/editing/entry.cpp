/*
 * Enters notes, rests and grace notes at the active view's cursor, each call as one undo step.
 * InsertNote and InsertRest share Prepare, which fixes the target measure, voice and tick, creates
 * a tuplet when asked and sizes the entry within it, and gives earlier empty staves whole rests.
 * PlaceNote and PlaceRest then either shift the voice's later items (insert mode) or overwrite
 * what lies under the span, attach modifiers, beam and refill rests. An entry past the bar line is
 * split into pieces, tied for notes, that continue in following measures made as needed.
 * InsertGraceNote works without TEntry, adding to or creating the grace group at the cursor and
 * optionally slurring it.
 */
#include "editing/entry.h"

#include <algorithm>

#include "editing/command.h"
#include "editing/placement.h"
#include "editing/split.h"
#include "editing/transpose.h"
#include "layout/dynamics.h"
#include "score/accidentals.h"
#include "score/calcrecords.h"
#include "score/durations.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/undo.h"

namespace qs {

// Builds a mark with the given kind, variant and value. It inserts the mark at the front of the
// holder's items when first is set, else at the end.
TQSMark* AttachMark(TQSItemHolder& holder, TQSItemType k, int variant, int value, bool first) {
  auto* mark = NewUnregisteredItem<TQSMark>(holder, k);
  mark->Fields.Kind = static_cast<uint8_t>(variant);
  mark->Fields.Value = static_cast<uint16_t>(value);
  holder.Items.Insert(first ? 0 : holder.ItemCount(), mark);
  return mark;
}

namespace {

void Remove(TQSModifiers& list, std::initializer_list<int> codes) {
  // Erases every occurrence of each code, so repeated dot codes all go.
  for (int c : codes) std::erase(list, c);
}

// The dot mark value of a dot code, -1 for other codes.
int DotValue(int code) { return code >= modifier::Dot && code <= modifier::TripleDot ? code - modifier::Dot : -1; }

// The number of dots the modifier codes ask for: the last dot code wins.
int DotsAskedFor(const TQSModifiers& modifiers) {
  // The result is the value of the last dot code plus one. A list with no dot code gives 0, and a
  // last code equal to Dot gives 1.
  int dots = 0;
  for (int code : modifiers)
    if (DotValue(code) >= 0) dots = DotValue(code) + 1;
  return dots;
}

// Accidentals, microtones, glissando, fall and lift marks of a note or grace
// note; false for other codes.
// The modifier codes that give a note an accidental.
bool IsAccidentalCode(int code) {
  using namespace modifier;
  return (code >= Flat && code <= DoubleSharp) || (code >= Natural && code <= NaturalSharp) ||
         (code >= accidental::QuarterToneFlat && code <= accidental::ThreeQuarterToneSharp) ||
         (code >= accidental::EighthToneFlat && code <= accidental::ThreeEighthToneSharp);
}

bool ApplyPitchModifier(TQSNote& note, int code) {
  using namespace modifier;
  // Plain accidentals and microtonal ones go after the note's other marks. Naturals (variant
  // shifted by 4), glissando, fall and lift marks go in front.
  if (code >= Flat && code <= DoubleSharp) AttachMark(note, kind::Accidental, code - Flat, 0, false);
  else if (code >= Natural && code <= NaturalSharp) AttachMark(note, kind::Accidental, code - Natural + 4, 0, true);
  else if (code == GlissandoUp || code == GlissandoDown) AttachMark(note, kind::Glissando, code - GlissandoUp, 0, true);
  else if (code == FallUp || code == FallDown) AttachMark(note, kind::Fall, code - FallUp, 0, true);
  else if (code == Lift) AttachMark(note, kind::Lift, 0, 0, true);
  // The microtonal accidentals' codes are their mark kinds.
  else if ((code >= accidental::QuarterToneFlat && code <= accidental::ThreeQuarterToneSharp) ||
           (code >= accidental::EighthToneFlat && code <= accidental::ThreeEighthToneSharp))
    AttachMark(note, kind::Accidental, code, 0, false);
  else return false;
  // True tells the caller that the code was used, so ApplyNoteModifier and the grace-note loop
  // skip their own handling.
  return true;
}

// Everything the entry of a note or rest at the cursor works with.
struct TEntry {
  // The command, and with it the undo record, is made on construction. Prepare fills in the other
  // fields.
  explicit TEntry(TQSScore& score, uint8_t action) : Cmd(score, action) {}
  TQSEditCommand Cmd;
  TQSPiece* Piece = nullptr;
  TQSPart* Part = nullptr;
  TQSStaff* Staff = nullptr;
  TQSMeasure* Measure = nullptr;
  int MeasureIndex = 0;
  uint8_t StaffVoice = 0;
  int Tick = 0;
  int Length = 0;   // real length
  int Written = 0;  // written length
  // The modifier codes entered with: without the dots where they do not
  // fit in the tuplet the entry goes into.
  TQSModifiers Modifiers;
  // Either a tuplet already at the tick or one that Prepare creates; null outside tuplets.
  TQSMark* Tuplet = nullptr;
  // The record MeasureLength reads; while it is null, MeasureLength is 0.
  TQSMeasureSlot* Slot = nullptr;

  TQSScore& Score() { return Cmd.Score; }
  int MeasureLength() const { return Slot ? Slot->LengthFor(MeasureIndex) : 0; }
  bool Overwrite() const { return Cmd.Score.AddState == TQSAddState::asOverwrite; }
  // The per-staff event count of the layout; -1 when the layout keeps none.
  static int StaffEvents(const TQSMeasure& m, int staff) {
    // A staff index past the end of the counts list gives -1.
    return staff < static_cast<int>(m.StaffNoteCounts.size()) ? m.StaffNoteCounts[static_cast<size_t>(staff)] : -1;
  }
  // Also what an entry since the last layout wrote there (the earlier
  // tones of a chord) counts.
  bool StaffEmpty(const TQSMeasure& m) const {
    // Only timed items with a staff voice of 0 or more count.
    const int staff = StaffOf(StaffVoice);
    if (StaffEvents(m, staff) > 0) return false;
    return std::none_of(m.Items.begin(), m.Items.end(), [staff](const TQSItem* item) {
      const int sv = item->StaffVoice();
      return IsTimedItem(*item) && sv >= 0 && StaffOf(static_cast<uint8_t>(sv)) == staff;
    });
  }
  // Moves on to the next measure of the part (made when missing).
  bool NextMeasure(bool save) {
    // The measure being left gets its beams redone before the entry moves on.
    Measure->UpdateBeams(0, true);
    ++MeasureIndex;
    Measure = Cmd.EnsureMeasureIn(*Part, MeasureIndex);
    Slot = Part->GetMeasureRecord(MeasureIndex);
    // False makes the split loops stop where they are.
    if (!Measure || !Slot) return false;
    Tick = 0;
    // The new measure is saved before anything goes into it, so undo restores it.
    if (save) Cmd.SaveMeasure(Measure);
    return true;
  }
};

// The cursor's target and the undo record; false when there is nothing to
// enter into (nothing has been changed then).
bool Prepare(TEntry& e, int duration, const TQSModifiers& modifiers, int lastTupletCode, bool rest) {
  TQSScore& score = e.Score();
  // The old entry step is cleared before any early return, so a failed preparation leaves none
  // set.
  score.SetEntryStep(nullptr);
  score.ClearSelections();
  if (!e.Cmd.HasView() || !score.CurrentVoice()) return false;
  const TQSCursorPosition c = e.Cmd.Cursor();
  e.Piece = score.CurrentPiece();
  e.Part = score.CurrentPart();
  e.Staff = score.CurrentStaff();
  e.Measure = e.Cmd.EnsureMeasure(-1);
  if (!e.Measure) return false;
  e.MeasureIndex = c.Measure;
  e.StaffVoice = MakeStaffVoice(c.Staff, c.Voice);
  e.Tick = c.Tick;
  e.Length = duration;
  e.Written = duration;
  // The measure is saved before a tuplet mark or any item goes in.
  e.Cmd.SaveMeasure(e.Measure);

  e.Modifiers = modifiers;
  e.Tuplet = e.Measure->FindTuplet(e.StaffVoice, e.Tick);
  // Outside a tuplet, the real length is the duration with the dots asked for.
  const int dots = DotsAskedFor(modifiers);
  e.Length = DottedTicks(duration, dots);
  for (int code : modifiers) {
    // A tuplet code creates a tuplet only when none exists at the tick yet, so later tuplet codes
    // are ignored.
    if (code >= modifier::Tuplet && code <= lastTupletCode && !e.Tuplet) {
      // Types 0 and 1 hold no slots to enter into. A tuplet stays within
      // its measure, as a pasted one does: its later notes would lie
      // beyond the bar line, where nothing shows, plays or exports them.
      // The note of one that does not fit is entered plain.
      const int type = code - modifier::Tuplet;
      const int span = TupletLength(static_cast<uint8_t>(type), static_cast<uint16_t>(duration));
      // Example: a span of 480 at tick 1500 in a measure of 1920 ends at 1980, past the bar line,
      // so the note is entered plain.
      if (type >= 2 && e.Tick + span <= e.Measure->MeasureLength())
        e.Tuplet = CreateTupletMark(*e.Measure, e.StaffVoice, e.Tick, type, duration);
    }
  }

  if (e.Tuplet) {
    // Finds the slot holding the cursor's offset into the tuplet: the first slot whose running end
    // lies beyond it.
    const int offset = e.Tick - e.Tuplet->Fields.Time;
    int start = 0;
    for (int16_t slot : e.Tuplet->TupletLengths) {
      if (start + slot > offset) {
        const int unit = e.Tuplet->Fields.Value;
        int shift = 0;
        if (rest) {
          // A rest snaps to the start of its slot.
          e.Tick = e.Tuplet->Fields.Time + start;
        } else if (unit > duration) {
          // A note shorter than the unit is written one halving past the deepest shift still
          // longer than it. Example: unit 240 and duration 60 give largest 1 (120 > 60, but 60 is
          // not), so shift 2 and written 60.
          int largest = 0;
          for (int s = 0; s <= 8; ++s)
            if ((unit >> s) > duration) largest = s;
          shift = 1 + largest;
        }
        e.Written = unit >> shift;
        // A dotted member reaches into the next slot; where the tuplet
        // has no room for its dots it is entered without them.
        e.Length = RealLengthIn(*e.Measure, e.StaffVoice, e.Tick, e.Written, dots);
        if (e.Length < 0 && dots > 0) {
          Remove(e.Modifiers, {modifier::Dot, modifier::DoubleDot, modifier::TripleDot});
          e.Length = RealLengthIn(*e.Measure, e.StaffVoice, e.Tick, e.Written, 0);
        }
        // When even the undotted value has no room, the slot's own length at the same shift is
        // used.
        if (e.Length < 0) e.Length = slot >> shift;
        break;
      }
      start += slot;
    }
  }

  // Earlier measures where the staff is still empty get a whole-measure rest.
  for (int i = 0; i < e.MeasureIndex; ++i) {
    TQSMeasure* m = e.Part->GetMeasure(i);
    if (!m || !e.StaffEmpty(*m)) continue;
    e.Cmd.SaveMeasure(m);
    auto* whole = NewUnregisteredItem<TQSPause>(*m, kind::Pause);
    whole->Fields.Time = 0;
    whole->Fields.Length = whole->Fields.RealLength = kTicksWhole;
    whole->Fields.StaffVoice = e.StaffVoice;
    // The rest goes at the voice's insertion index for tick 0.
    m->Items.Insert(TQSScore::FindItemInsertIndex(*m, e.StaffVoice, 0, 0), whole);
    // Each filled measure also lowers the page the layout restarts from.
    e.Cmd.LowerPageToMeasure(*e.Piece, i);
  }

  // Holds the real length; InsertNote sounds the note with it at the end.
  score.LastEntryLength = static_cast<uint16_t>(e.Length);
  // The entry step is set only once preparation has succeeded.
  score.SetEntryStep(e.Cmd.Record);
  // Read last, for the measure index that Prepare settled on.
  e.Slot = e.Part->GetMeasureRecord(e.MeasureIndex);
  return true;
}

// The stem of a new note: 4 (down) or 0 (up).
bool EntryStemDown(TQSScore& score, const TEntry& e, int octave, int step) {
  // The choice rests on tablature, the all-voices flag, whether the staff has more than one voice,
  // the pitch and the clef shift at the cursor.
  return NoteEntryStemDown(e.Staff->Fields.Tablature, e.Measure->AllVoices(), e.Staff->VoiceCount() > 1,
                           static_cast<uint8_t>(e.StaffVoice), MakePitch(octave, step), ClefShiftAtCursor(score));
}

// Clears the column's multi-measure rests before music goes into the measure.
void DropMeasureRests(TEntry& e, TQSMeasure& m) {
  TQSColumn* column = e.Piece->GetColumn(m.Index);
  if (!column) return;
  // A column without them stays as it is (and unsaved).
  const bool rests = std::any_of(column->Items.begin(), column->Items.end(),
                                 [](const TQSItem* item) { return item->ItemType == kind::MultiRest; });
  if (!rests) return;
  // The column is saved only when it holds multi-measure rests, just before they are deleted.
  e.Cmd.SaveColumn(column);
  column->DeleteMeasureRests();
}

// A mark of the measure placed just before the note, at its tick and voice.
void MeasureMarkBefore(TQSMeasure& m, TQSNote& note, TQSItemType k, int variant, int value) {
  auto* mark = NewUnregisteredItem<TQSMark>(m, k);
  mark->Fields.Kind = static_cast<uint8_t>(variant);
  mark->Fields.Value = static_cast<uint16_t>(value);
  mark->Fields.Time = note.Fields.Time;
  mark->Fields.StaffVoice = note.Fields.StaffVoice;
  mark->Fields.Style = TQSMark::kStyleAttached;
  // A note not found (-1) puts the mark at index 0.
  m.Items.Insert(std::max(0, m.IndexOfItem(&note)), mark);
}

void ApplyNoteModifier(TQSMeasure& m, TQSNote& note, int code, bool joinedChord) {
  using namespace modifier;
  // Pitch modifiers end here. The other codes attach to the note or sit in the measure just before
  // it.
  if (ApplyPitchModifier(note, code)) return;
  if (code == Slide || code == TieUp || code == TieDown) {
    auto* tie = NewUnregisteredItem<TQSLiga>(note, kind::Liga);
    // Span is the note's real length, and the tie ends in the same staff and voice.
    tie->Fields.Flags = code == Slide ? 8 : (note.IsStemDown() ? 16 : 17);
    tie->Fields.Span = note.Fields.RealLength;
    tie->Fields.EndStaffVoice = note.Fields.StaffVoice;
    note.Items.Add(tie);
  } else if (code == Small) {
    note.SetSmall(true);
  } else if (DotValue(code) >= 0) {
    // A note joining a chord already has its partner's dot copied in PlaceNote, so dot codes are
    // skipped for it.
    if (!joinedChord) AttachMark(note, kind::Dot, 0, DotValue(code), false);
  } else if (code == OpenHiHat || code == HalfOpenHiHat || code == Staccato || code == Portamento) {
    // These codes are used directly as mark kinds.
    MeasureMarkBefore(m, note, static_cast<TQSItemType>(code), 0, 0);
  } else if (code >= Tremolo && code <= LastTremolo) {
    // The tremolo variant is stored in Value as the offset from the first tremolo code.
    MeasureMarkBefore(m, note, kind::Tremolo, 0, code - Tremolo);
  } else if (code == HandUp || code == HandDown) {
    MeasureMarkBefore(m, note, kind::Hand, code - HandUp, 0);
  }
}

// The pitch, modifiers, enclosure and head a note is entered with. Modifiers may be null.
struct TNoteRequest {
  int Octave, Step;
  const TQSModifiers* Modifiers;
  int Bracket, Head;
  bool Tablature;
};

// A note of the voice at the tick that sounds and shows as the request
// would: the same line, value, head and string, and no accidental on
// either.
TQSNote* SameChordNote(const TQSMeasure& m, int sv, int tick, int written, const TNoteRequest& r) {
  // Any accidental code in the request rules out a match.
  if (r.Modifiers && std::any_of(r.Modifiers->begin(), r.Modifiers->end(), IsAccidentalCode)) return nullptr;
  for (TQSItem* item : m.Items) {
    auto* n = dynamic_cast<TQSNote*>(item);
    // A tablature request never matches.
    if (!n || n->Fields.StaffVoice != sv || n->Fields.Time != tick || n->Fields.Length != written ||
        n->Fields.Pitch != MakePitch(r.Octave, r.Step) || n->Fields.HeadStyle != r.Head || r.Tablature)
      continue;
    const bool marked = std::any_of(n->Items.begin(), n->Items.end(),
                                    [](const TQSItem* a) { return a->ItemType == kind::Accidental; });
    if (!marked) return n;
  }
  return nullptr;
}

TQSNote* PlaceNote(TEntry& e, int written, int length, const TNoteRequest& r) {
  TQSScore& score = e.Score();
  TQSMeasure& m = *e.Measure;
  const int tick = e.Tick, sv = e.StaffVoice;
  const bool allVoices = m.AllVoices();
  int index = 0, refillEnd = 0;
  bool overlapBefore = false;
  TQSNote* chordWith = nullptr;

  if (!e.Overwrite()) {
    // Insert mode: the voice's items from the tick on are shifted by the length, and the note goes
    // at the voice's insertion index for the tick.
    m.ShiftVoiceItems(sv, tick, length);
    index = TQSScore::FindItemInsertIndex(m, sv, tick, 0);
  } else {
    // The chord holds the note already: a unison of one voice would add
    // nothing to hear and draw a second head.
    if (TQSNote* same = SameChordNote(m, sv, tick, written, r)) return same;
    // The walk decides item by item. A note of the same written value at the tick, in the voice or
    // in any voice when all voices share, becomes the chord partner. A rest of equal length, or a
    // note repeat of equal value, at the tick in the voice is replaced. Anything else in the way
    // is cleared. The walk also sets index and refillEnd.
    overlapBefore = ClearOverlapBefore(m, sv, tick, length);
    OverwriteWalk(m, sv, tick, length, index, refillEnd, [&](TQSItem& item) {
      const int pos = item.TimePosition(), isv = item.StaffVoice();
      auto* note = dynamic_cast<TQSNote*>(&item);
      if (note && pos == tick && note->Fields.Length == written && (isv == sv || allVoices)) {
        chordWith = note;
        return TDecision::Join;
      }
      auto* rest = dynamic_cast<TQSPause*>(&item);
      auto* repeat = item.ItemType == kind::NoteRepeat ? dynamic_cast<TQSMark*>(&item) : nullptr;
      const bool replaced = pos == tick && isv == sv &&
                            ((rest && rest->Fields.Length == length) || (repeat && repeat->Fields.Value == length));
      return replaced ? TDecision::Replace : TDecision::Clear;
    });
  }

  // Multi-measure rests are cleared after the walk and before the note is made.
  DropMeasureRests(e, m);

  auto* note = NewUnregisteredItem<TQSNote>(m, kind::Note);
  TQSNote::TFields& f = note->Fields;
  f.Pitch = MakePitch(r.Octave, r.Step);
  // A chord member takes its partner's stem direction and real length, so the chord keeps one stem
  // and one duration.
  note->SetStemDown(chordWith ? chordWith->IsStemDown() : EntryStemDown(score, e, r.Octave, r.Step));
  f.Length = static_cast<uint16_t>(written);
  f.RealLength = static_cast<uint16_t>(chordWith ? chordWith->Fields.RealLength : length);
  f.Time = static_cast<uint16_t>(tick);
  f.HeadStyle = static_cast<uint8_t>(r.Head);
  f.StaffVoice = static_cast<uint8_t>(sv);
  f.StemLength = static_cast<uint8_t>(score.StemLength);
  note->SetEnclosure(r.Bracket);
  note->SetExtraBeams(ExtraBeamsFor(written));
  if (r.Tablature && e.Staff->Fields.Tablature) {
    // The cursor fret is stored plus one, so TabFret 0 means no fret. WriteFrettedPitch runs only
    // for a fretted note.
    f.TabString = static_cast<uint8_t>(e.Cmd.View->CursorString);
    f.TabFret = static_cast<uint8_t>(e.Cmd.View->CursorFret + 1);
  }
  if (chordWith) {
    chordWith->SetChordMember(true);
    note->SetChordMember(true);
  }
  // The index is capped at the item count, so it never points past the end.
  m.Items.Insert(std::min(index, m.ItemCount()), note);

  // Only the partner's first dot is copied, settings and all, so both heads show the same dots.
  if (chordWith)
    for (TQSItem* a : chordWith->Items)
      if (a->ItemType == kind::Dot) {
        auto* dot = NewUnregisteredItem<TQSMark>(*note, kind::Dot);
        dot->Assign(*a);
        note->Items.Add(dot);
        break;
      }
  if (r.Modifiers)
    for (int code : *r.Modifiers) ApplyNoteModifier(m, *note, code, chordWith != nullptr);
  // A note on a string is the string's sound at its fret, written as every
  // tablature note is, in the key in force, whatever spelling it came with.
  if (f.TabFret > 0) WriteFrettedPitch(*note, *e.Staff);
  // Chord notes are arranged after the modifiers are attached.
  if (chordWith) m.ArrangeChordNotes(sv, tick, true);

  const int grouping = m.BeamingValue();
  const int mlen = e.MeasureLength();
  // With grouping above 1, a tuplet note beams to the next unless it ends the tuplet's span;
  // outside tuplets, automatic beaming decides. With grouping 1, a note beams to the next unless
  // it reaches the bar line, and always when the measure has its own beaming.
  if (grouping > 1) {
    if (e.Tuplet) {
      if (tick + length < e.Tuplet->Fields.Time + e.Tuplet->TupletSpan())
        note->SetBeamedToNext(true);
    } else {
      m.AutoBeamNote(note, 0);
    }
  } else if (grouping == 1) {
    if (m.Fields.OwnBeaming || tick + length < mlen) note->SetBeamedToNext(true);
  }

  // Insert mode, or an overlap cleared before the tick, refills the whole measure.
  if (!e.Overwrite() || overlapBefore) {
    m.FillRests(true, 0, false, -1);
  } else if (!chordWith) {
    // A note joining a chord takes no time of its own.
    const int events = TEntry::StaffEvents(m, StaffOf(uint8_t(sv)));
    // Overwrite refills only from the note's end to refillEnd. refillEnd becomes the measure end
    // when the walk gave 0 or the staff has at most one event. Example: measure 1920, a note at 0
    // of length 480 and refillEnd 0 give rests over 480..1920.
    if (refillEnd == 0 || (events >= 0 && events <= 1)) refillEnd = mlen;
    if (tick + length < refillEnd) m.InsertRests(sv, tick + length, refillEnd, m.IndexOfItem(note), 0);
  }

  // Velocity and playing effects are set last, on the note as placed.
  if (score.AutoVelocity) CalcNoteVelocity(score, note);
  if (score.AutoEffect) e.Cmd.CalcEffectsAt(m, tick);
  return note;
}

TQSPause* PlaceRest(TEntry& e, int written, int length, const TQSModifiers& modifiers, int bracket) {
  TQSMeasure& m = *e.Measure;
  const int tick = e.Tick, sv = e.StaffVoice;
    // -1 means the walk gave no end. After a successful walk it becomes the measure length.
    int index = 0, refillEnd = -1;
  bool overlapBefore = false;

  if (!e.Overwrite()) {
    m.ShiftVoiceItems(sv, tick, length);
    index = TQSScore::FindItemInsertIndex(m, sv, tick, 0);
  } else {
    overlapBefore = ClearOverlapBefore(m, sv, tick, length);
    const bool placed = OverwriteWalk(m, sv, tick, length, index, refillEnd, [&](TQSItem& item) {
      const int pos = item.TimePosition(), isv = item.StaffVoice();
      // A note repeat of the voice that overlaps the span returns Cancel, and other note repeats
      // are kept. When the walk reports no placement, no rest is made.
      if (item.ItemType == kind::NoteRepeat)
        // A note repeat of the voice over the span keeps its place.
        return isv == sv && pos < tick + length && TimedItemEnd(item) > tick ? TDecision::Cancel : TDecision::Keep;
      auto* rest = dynamic_cast<TQSPause*>(&item);
      return rest && pos == tick && isv == sv && rest->Fields.RealLength == length ? TDecision::Replace
                                                                                    : TDecision::Clear;
    });
    if (!placed) return nullptr;
    if (refillEnd < 0) refillEnd = e.MeasureLength();
  }

  DropMeasureRests(e, m);

  auto* rest = NewUnregisteredItem<TQSPause>(m, kind::Pause);
  TQSPause::TFields& f = rest->Fields;
  f.Time = static_cast<uint16_t>(tick);
  f.Length = static_cast<uint16_t>(written);
  f.RealLength = static_cast<uint16_t>(length);
  f.StaffVoice = static_cast<uint8_t>(sv);
  // In a staff with several voices, voice 0 gets OffsetY -96 and every other voice +96.
  if (e.Staff->VoiceCount() > 1) f.OffsetY = VoiceOf(uint8_t(sv)) != 0 ? 96 : -96;
  // The bracket's low two bits replace the enclosure bits at shift 2; the other flags stay.
  f.Flags = static_cast<uint8_t>((f.Flags & ~TQSPause::kEnclosureMask) | ((bracket & 3) << 2));
  m.Items.Insert(std::min(index, m.ItemCount()), rest);
  for (int code : modifiers)
    if (DotValue(code) >= 0) AttachMark(*rest, kind::Dot, 0, DotValue(code), false);

  if (!e.Overwrite() || overlapBefore) m.FillRests(true, 0, false, -1);
  else if (tick + length < refillEnd) m.InsertRests(sv, tick + length, refillEnd, m.IndexOfItem(rest), 0);
  return rest;
}

}  // namespace

// The same dot rule as Prepare: the last dot code decides.
int DottedLength(int duration, const TQSModifiers& modifiers) { return DottedTicks(duration, DotsAskedFor(modifiers)); }

int ClefShiftAtCursor(TQSScore& score) {
  TQSWindowLink* view = score.ActiveWindow();
  TQSMeasure* measure = score.CurrentMeasure();
  TQSStaff* staff = score.CurrentStaff();
  // Without an active view, current measure and staff, the shift is 0.
  if (!view || !measure || !staff) return 0;
  TQSMeasureSlot* slot = measure->MeasureRecord();
  const TQSCursorPosition& c = view->CursorPosition;
  // Looked up for the staff's system row and the cursor's staff, voice and tick.
  return slot ? slot->ClefOffsetAt(*measure, staff->SystemRow, MakeStaffVoice(c.Staff, c.Voice), c.Tick) : 0;
}

TQSMark* CreateTupletMark(TQSMeasure& measure, int staffVoice, int position, int type, int unit) {
  auto* mark = NewUnregisteredItem<TQSMark>(measure, kind::Tuplet);
  mark->Fields.Kind = static_cast<uint8_t>(type);
  mark->Fields.Time = static_cast<uint16_t>(position);
  mark->Fields.Value = static_cast<uint16_t>(unit);
  mark->Fields.StaffVoice = static_cast<uint8_t>(staffVoice);
  // The slot lengths are computed before insertion, so Prepare can walk TupletLengths right away.
  mark->CalcTupletLengths();
  measure.Items.Insert(TQSScore::FindItemInsertIndex(measure, staffVoice, position, 0), mark);
  return mark;
}

TQSNote* InsertNote(TQSScore& score, int octave, int step, int duration, const TQSModifiers& modifiers,
                    int bracket, int head, bool tablature) {
  TEntry e(score, undoaction::NoteEntered);
  e.Cmd.OnlyMeasureItems = true;
  TQSNote* last = nullptr;
  bool prepared = false;
  try {
    prepared = Prepare(e, duration, modifiers, modifier::LastNoteTuplet, false);
    if (prepared && e.Slot) {
      TNoteRequest r{octave, step, &e.Modifiers, bracket, head, tablature};
      const int mlen = e.MeasureLength();
      // Inside a tuplet, or when it fits the measure, the note goes in whole.
      if (e.Tuplet || e.Tick + e.Length <= mlen) {
        last = PlaceNote(e, e.Written, e.Length, r);
      } else {
        // Across the bar line: tied pieces of plain and dotted values.
        TQSModifiers list = modifiers;
        r.Modifiers = &list;
        int remaining = e.Length;
        while (remaining > 0) {
          // Dot and tie codes are removed each round and then set for this piece alone. Only a
          // piece followed by another gets a tie.
          Remove(list, {modifier::Dot, modifier::DoubleDot, modifier::TripleDot, modifier::TieUp, modifier::TieDown});
          const TSplitPiece piece =
              NextSplitPiece(e.Tick, remaining, e.MeasureLength(), e.Slot->BeatFor(e.MeasureIndex));
          if (piece.Value <= 0) break;
          if (piece.Dots == 2) list.push_back(modifier::DoubleDot);
          else if (piece.Dots == 1) list.push_back(modifier::Dot);
          const bool more = remaining - piece.Length > 0;
          if (more) list.push_back(modifier::TieDown);
          last = PlaceNote(e, piece.Value, piece.Length, r);
          // At the bar line with more to place, the entry moves to tick 0 of the next measure,
          // saving it first; otherwise the tick advances.
          if (e.Tick + piece.Length >= e.MeasureLength() && more) {
            if (!e.NextMeasure(true)) break;
          } else {
            e.Tick += piece.Length;
          }
          remaining -= piece.Length;
        }
      }
      // A beam running on from the previous measure is redone too, since the new notes may
      // continue it.
      if (e.MeasureIndex > 0)
        if (TQSMeasure* previous = e.Part->GetMeasure(e.MeasureIndex - 1); previous && previous->BeamRunsOn())
          previous->UpdateBeams(0, true);
      e.Measure->UpdateBeams(0, true);
      if (e.Tuplet && last) {
        TQSMark::TFields& t = e.Tuplet->Fields;
        // The tuplet's attached style follows the stem of the last note: set for stem down,
        // cleared for stem up.
        t.Style = static_cast<uint8_t>(last->IsStemDown() ? t.Style | TQSMark::kStyleAttached
                                                          : t.Style & ~TQSMark::kStyleAttached);
      }
    }
  } catch (...) {
    // The command is finished before the exception goes on, so the partly entered step is still
    // closed.
    if (prepared) e.Cmd.Finish();
    throw;
  }
  if (!prepared) return nullptr;
  e.Cmd.Finish();
  // The note sounds only after Finish and only when one was placed, at the stored entry length.
  if (last) e.Cmd.View->SoundNote(octave, step, score.LastEntryLength);
  return last;
}

TQSPause* InsertRest(TQSScore& score, int duration, const TQSModifiers& modifiers, int bracket) {
  TEntry e(score, undoaction::RestEntered);
  e.Cmd.OnlyMeasureItems = true;
  TQSPause* last = nullptr;
  bool prepared = false;
  try {
    prepared = Prepare(e, duration, modifiers, modifier::LastRestTuplet, true);
    if (prepared && e.Slot) {
      const int mlen = e.MeasureLength();
      // The comparison is strict here: a rest ending exactly at the bar line takes one of the
      // branches below.
      if (e.Tuplet || e.Tick + e.Length < mlen) {
        last = PlaceRest(e, e.Written, e.Length, e.Modifiers, bracket);
      } else if (duration == kTicksWhole && e.StaffEmpty(*e.Measure)) {
        last = PlaceRest(e, kTicksWhole, kTicksWhole, e.Modifiers, bracket);
      } else {
        TQSModifiers list = modifiers;
        Remove(list, {modifier::Dot, modifier::DoubleDot, modifier::TripleDot});
        int remaining = e.Length;
        while (remaining > 0) {
          int value = 0;
          // Takes the largest power of two up to 512 that fits both the rest still to place and
          // the room left in the measure. Example: 360 to place at tick 1800 of 1920 gives 64,
          // since 256 and 128 would pass 1920.
          for (int s = 0; s < 10; ++s)
            if ((1 << s) <= remaining && e.Tick + (1 << s) <= e.MeasureLength()) value = 1 << s;
          // When no power of two fits, the loop stops.
          if (value <= 0) break;
          last = PlaceRest(e, value, value, list, bracket);
          remaining -= value;
          if (e.Tick + value >= e.MeasureLength() && remaining > 0) {
            if (!e.NextMeasure(true)) break;
          } else {
            e.Tick += value;
          }
        }
      }
    }
  } catch (...) {
    if (prepared) e.Cmd.Finish();
    throw;
  }
  if (!prepared) return nullptr;
  e.Cmd.Finish();
  return last;
}

TQSNote* InsertGraceNote(TQSScore& score, int octave, int step, int duration, uint8_t flags, int /*reserved*/,
                     uint16_t value, bool slur, const TQSModifiers& modifiers, int /*bracket*/, int head) {
  score.ClearSelections();
  TQSEditCommand cmd(score, undoaction::NoteEntered);
  if (!cmd.HasView() || !score.CurrentVoice()) return nullptr;
  TQSMeasure* m = cmd.EnsureMeasure(-1);
  if (!m) return nullptr;
  const TQSCursorPosition c = cmd.Cursor();
  const uint8_t sv = MakeStaffVoice(c.Staff, c.Voice);
  TQSStaff* staff = score.CurrentStaff();
  TQSPart* part = score.CurrentPart();

  TQSVorschlag* group = nullptr;
  TQSNote* mainNote = nullptr;
  int index = -1;
  // The scan follows item order. A grace group of the voice at the tick on the same side is
  // reused. Otherwise the first note or rest at or after the tick gives the insertion index and,
  // if it is a note, the main note. Whichever comes first ends the scan.
  for (int i = 0; i < m->ItemCount(); ++i) {
    TQSItem* item = m->GetItem(i);
    if (auto* g = dynamic_cast<TQSVorschlag*>(item); g && g->Fields.StaffVoice == sv && g->Fields.Time == c.Tick &&
                                                     g->IsAfter() == bool(flags & TQSVorschlag::kAfter)) {
      group = g;
      break;
    }
    if ((item->ItemType == kind::Note || item->ItemType == kind::Pause) && item->TimePosition() >= c.Tick) {
      index = i;
      mainNote = dynamic_cast<TQSNote*>(item);
      break;
    }
  }

  cmd.SaveMeasure(m);
  // Short-style grace notes also save a neighbouring measure: the previous one for grace notes
  // before, the next one for after.
  if (flags & TQSVorschlag::kShortStyle) {
    if (!(flags & TQSVorschlag::kAfter) && m->Index > 0) cmd.SaveMeasure(part->GetMeasure(m->Index - 1));
    else if ((flags & TQSVorschlag::kAfter) && m->Index < part->MeasureCount() - 1)
      cmd.SaveMeasure(part->GetMeasure(m->Index + 1));
  }

  const bool isNew = group == nullptr;
  if (isNew) {
    group = NewUnregisteredItem<TQSVorschlag>(*m, kind::Vorschlag);
    group->Fields.StaffVoice = sv;
    group->Fields.Time = static_cast<uint16_t>(c.Tick);
    // With no later note or rest, the group goes at the end.
    m->Items.Insert(index < 0 ? m->ItemCount() : index, group);
  }
  // Flags and duration are rewritten on a reused group as well.
  group->Fields.Flags = flags;
  group->Fields.Duration = value;

  auto* grace = static_cast<TQSNote*>(CreateItemByKind(kind::Note, group));
  TQSNote::TFields& f = grace->Fields;
  f.StaffVoice = sv;
  f.Length = f.RealLength = static_cast<uint16_t>(duration);
  f.Pitch = MakePitch(octave, step);
  f.HeadStyle = static_cast<uint8_t>(head);
  f.StemLength = static_cast<uint8_t>(score.StemLength);
  // Every grace note is marked beamed to the next.
  grace->SetBeamedToNext(true);
  if (staff->Fields.Tablature) {
    f.TabString = static_cast<uint8_t>(cmd.View->CursorString);
    f.TabFret = static_cast<uint8_t>(cmd.View->CursorFret + 1);
  }
  grace->SetExtraBeams(ExtraBeamsFor(duration));
  for (int code : modifiers) {
    // Only pitch modifiers and tremolos apply to grace notes; other codes are ignored.
    if (ApplyPitchModifier(*grace, code)) continue;
    if (code >= modifier::Tremolo && code <= modifier::LastTremolo)
      AttachMark(*grace, kind::Tremolo, 0, code - modifier::Tremolo, false);
  }
  if (f.TabFret > 0) WriteFrettedPitch(*grace, *staff);

  const bool after = flags & TQSVorschlag::kAfter;
  // An after-grace's slur starts on the main note, any other on the grace note. A slur is added
  // only when the group is new.
  TQSNote* slurred = after ? mainNote : grace;
  if (isNew && slur && slurred) {
    auto* liga = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, slurred));
    liga->Fields.Flags = 1;
    liga->Fields.EndStaffVoice = sv;
    // The slur starts at its own note's head (the start offset is measured
    // from it) and ends by the other note: the end height is measured from
    // the top line under the clef in force there, which the layout adds, so
    // it holds the note's line without the clef's shift.
    int offset;
    if (staff->Fields.Tablature) {
      const TQSNote* stringOf = !after && mainNote && mainNote->Fields.TabFret ? mainNote : grace;
      offset = (staff->Fields.LineCount - stringOf->Fields.TabString - 1) * 64 + 32;
    } else if (!after && mainNote) {
      offset = (45 - PitchLine(mainNote->Fields.Pitch)) * 24 + 40;
    } else {
      offset = (45 - 7 * octave - step) * 24 + 24;
    }
    liga->Fields.StartY = 0;
    liga->Fields.EndY = static_cast<int16_t>(offset);
  }

  if (score.AutoVelocity) CalcNoteVelocity(score, grace);
  if (score.AutoEffect) cmd.CalcEffectsAt(*m, group->Fields.Time);
  m->UpdateBeams(0, true);
  cmd.Finish();
  cmd.View->SoundNote(octave, step, duration);
  return grace;
}

}  // namespace qs
