/*
 * Builds a selection command's work list from the view's selected layout elements and keeps it
 * consistent while items change: each item appears once, dropped items become nullptr slots, freed
 * items leave the view's selection, and FromPage tracks the earliest page touched. SaveItem takes
 * the undo snapshot before a change. Done then lays out from FromPage, puts signs back at chords
 * whose pitch changed and fires the change events. Shared helpers set an item's time or shift its
 * offsets by type.
 */
#include "editing/selection.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/piece.h"

namespace qs {

// At zoom 100 a step of 1 gives 8, at zoom 400 it gives 2, and at zoom 1000 the raw 0 is lifted to
// 1; step 3 at zoom 100 gives 24, capped at 8. A step of 0 gives +1; a zoom of 0 or less uses step
// × 8.
int PixelStep(int step, int zoom) {
  const int raw = zoom > 0 ? step * 800 / zoom : step * 8;
  const int magnitude = std::clamp(std::abs(raw), 1, 8);
  return step < 0 ? -magnitude : magnitude;
}

TQSSelectionCommand::TQSSelectionCommand(TQSScore& score, uint8_t action) : TQSEditCommand(score, action) {
  FromPage = kNoAffectedPage;
}

void TQSSelectionCommand::LowerPageTo(const TQSCalcItem* element) {
  const TQSCalcPage* page = element ? element->PageOf() : nullptr;
  // Only lowers: a later page never raises FromPage.
  if (page && page->PageIndex < FromPage) FromPage = page->PageIndex;
}

void TQSSelectionCommand::Add(TQSItem* item) {
  // present_ keeps duplicates out whatever order items arrive in.
  if (item && present_.insert(item).second) Work.push_back(item);
}

void TQSSelectionCommand::Gather(bool notesInTime, bool measuresOnly, TQSItemType onlyKind) {
  if (!View) return;
  auto take = [&](TQSCalcItem* element) {
    // Each taken element lowers FromPage even when its item is already listed.
    if (!element || !element->Item || (onlyKind && element->Item->ItemType != onlyKind)) return;
    LowerPageTo(element);
    TQSItem* item = element->Item;
    auto* note = notesInTime ? dynamic_cast<TQSNote*>(item) : nullptr;
    // Non-notes and notes already present go through Add, which ignores duplicates. A new note
    // goes before the first listed note of its staff/voice with a later time, so each voice stays
    // in time order: notes met at 0, 32, then 16 end as 0, 16, 32.
    if (!note || !present_.insert(item).second) {
      Add(item);
      return;
    }
    auto later = std::find_if(Work.begin(), Work.end(), [&](TQSItem* other) {
      auto* n = dynamic_cast<TQSNote*>(other);
      return n && n->Fields.StaffVoice == note->Fields.StaffVoice && n->Fields.Time > note->Fields.Time;
    });
    Work.insert(later, item);
  };
  for (TQSCalcItem* element : View->SelectedMeasureElements()) take(element);
  if (measuresOnly) return;
  for (TQSCalcItem* element : View->SelectedPageElements())
    if (element && element->ElementType == element::Item) take(element);
}

void TQSSelectionCommand::Drop(const TQSItem* item) {
  // The slot becomes nullptr rather than being erased, so indexes held by loops over Work stay
  // valid; an item not present only leaves signs_.
  std::erase_if(signs_, [item](const TSignAtNote& s) { return s.Sign == item; });
  if (!present_.erase(item)) return;
  auto at = std::find(Work.begin(), Work.end(), item);
  if (at != Work.end()) *at = nullptr;
}

// A measure item snapshots its measure, a column item its column, any other item is saved alone in
// the opened record; a failed snapshot is swallowed and the change goes on.
void TQSSelectionCommand::SaveItem(TQSItem* item) {
  if (!item) return;
  try {
    if (TQSMeasure* measure = item->GetMeasure()) {
      SaveMeasure(measure);
    } else if (auto* column = dynamic_cast<TQSColumn*>(item->Owner())) {
      SaveColumn(column);
    } else {
      Open();
      Score.SaveUndoItem(Record, item);
    }
  } catch (...) {
    // A snapshot that cannot be taken does not stop the change.
  }
}

void TQSSelectionCommand::ClearSpan(TQSMeasure& measure, int staffVoice, int start, int length) {
  Freeing(measure, [&] { measure.ClearVoiceRange(staffVoice, start, length); });
}

void TQSSelectionCommand::Freeing(TQSMeasure& measure, const std::function<void()>& change) {
  // Held items are read before the change, while every holder is still in the measure. Whatever is
  // in before but not after is freed: it and what it held leave the work list and signs_, and
  // their selected elements are unselected.
  const std::vector<TQSItem*> before(measure.Items.begin(), measure.Items.end());
  // What each item holds goes with it.
  std::unordered_map<const TQSItem*, std::vector<const TQSItem*>> held;
  for (TQSItem* item : before)
    if (auto* holder = dynamic_cast<TQSItemHolder*>(item))
      held[item].assign(holder->Items.begin(), holder->Items.end());
  change();
  const std::unordered_set<const TQSItem*> kept(measure.Items.begin(), measure.Items.end());
  std::unordered_set<const TQSItem*> freed;
  for (TQSItem* item : before)
    if (!kept.count(item)) {
      Drop(item);
      freed.insert(item);
      for (const TQSItem* child : held[item]) {
        Drop(child);
        freed.insert(child);
      }
    }
  // The layout reuses the elements: a selected element of a freed item
  // would be left pointing at it.
  if (!View || freed.empty()) return;
  for (TQSCalcItem* element : View->SelectedMeasureElements())
    if (element && freed.count(element->Item)) View->UnselectElement(element);
}

TQSCalcItem* ElementOf(const TQSItem& item) {
  // An item's own layout link wins; a note without one falls back to its laid-out head.
  if (item.LayoutLink) return item.LayoutLink;
  auto* note = dynamic_cast<const TQSNote*>(&item);
  return note ? note->LaidOutHead() : nullptr;
}

void TQSSelectionCommand::Reselect(TQSNote& note) {
  // The flag is set even when there is no view.
  note.SelectFlags |= TQSNote::kSelectReselect;
  if (!View) return;
  // Every element of the note goes, its stem too: the layout builds the
  // measure's elements anew in another order, and an element left in the
  // selection would then show another item.
  for (TQSCalcItem* element : View->SelectedMeasureElements())
    if (element && element->Item == &note) View->UnselectElement(element);
}

void TQSSelectionCommand::AfterPitchChange(TQSNote& note) {
  TQSMeasure* measure = note.GetMeasure();
  // Grace notes and notes outside a measure are skipped.
  if (!measure || note.GraceGroup()) return;
  // The note is reselected only when rearranging the chord reports a change and the note has a
  // layout element.
  if (note.IsChordMember() && measure->ArrangeChordNotes(note.Fields.StaffVoice, note.Fields.Time, false) &&
      ElementOf(note))
    Reselect(note);
  if (note.BeamGroup > 0) measure->UpdateBeams(note.BeamGroup, true);
  // What its marks make it sound (a trill's upper note) follows the pitch.
  if (Score.AutoEffect) CalcEffectsAt(*measure, note.Fields.Time);
  // Where its chord's signs stand at it, read from the layout before the
  // chord moves; a chord's signs once.
  for (TQSItem* item : measure->Items) {
    if (!IsSignAtNote(*item)) continue;
    auto* sign = static_cast<TQSMark*>(item);
    const TQSNote* at = NoteOfSign(*measure, *sign);
    if (!at || at->Fields.StaffVoice != note.Fields.StaffVoice || at->Fields.Time != note.Fields.Time) continue;
    // Each sign is snapshotted and its place recorded once, even when several notes of its chord
    // change pitch.
    if (std::any_of(signs_.begin(), signs_.end(), [&](const TSignAtNote& s) { return s.Sign == sign; })) continue;
    const std::optional<TSignPlace> place = SignPlaceOf(*sign);
    if (!place) continue;
    SaveItem(sign);
    signs_.push_back({sign, *place});
  }
}

// The notes of a note's chord, itself included: the same staff/voice and
// time (the note alone when it is no chord member).
std::vector<TQSNote*> ChordOf(TQSNote& note) {
  // The note comes first; partners are found by scanning the measure for the same staff/voice and
  // time.
  std::vector<TQSNote*> out{&note};
  TQSMeasure* m = note.GetMeasure();
  if (!m || !note.IsChordMember()) return out;
  for (TQSItem* item : m->Items) {
    auto* other = dynamic_cast<TQSNote*>(item);
    if (other && other != &note && other->Fields.StaffVoice == note.Fields.StaffVoice &&
        other->Fields.Time == note.Fields.Time)
      out.push_back(other);
  }
  return out;
}

void TQSSelectionCommand::Done() {
  // Nothing gathered: no layout, repaint or events.
  if (FromPage >= kNoAffectedPage) return;
  if (KeepSounding()) Changed = true;
  if (Changed) Score.Recalculate(FromPage, -1);
  // A second layout runs when signs were put back at their chords, since they move only after the
  // first layout placed the chords.
  if (Changed && PutSignsAtNotes(signs_)) Score.Recalculate(FromPage, -1);
  Score.RefreshWindowsFrom(FromPage);
  // Velocities are settled after the repaint; OnRecalculate fires after FireChanged only when
  // SettleVelocities returns true.
  const bool settled = SettleVelocities();
  Score.FireChanged(&Score);
  if (settled) Fire(Score.OnRecalculate, &Score);
}

}  // namespace qs

#include "score/marks.h"
#include "score/pageobjects.h"

namespace qs {

namespace {

// False when the item is not a T, so SetItemTime can try the next type; the position is narrowed
// to the field's type.
template <class T>
bool SetTimeOf(TQSItem& item, int position) {
  auto* typed = dynamic_cast<T*>(&item);
  if (!typed) return false;
  typed->Fields.Time = static_cast<decltype(typed->Fields.Time)>(position);
  return true;
}

}  // namespace

void SetItemTime(TQSItem& item, int position) {
  // The || chain stops at the first type that matches; items of none of these types keep their
  // time.
  SetTimeOf<TQSMark>(item, position) || SetTimeOf<TQSNote>(item, position) || SetTimeOf<TQSPause>(item, position) ||
      SetTimeOf<TQSVorschlag>(item, position) || SetTimeOf<TQSBend>(item, position) ||
      SetTimeOf<TQSChord>(item, position) || SetTimeOf<TQSFrame>(item, position) || SetTimeOf<TQSLyric>(item, position);
}

// The ranges rely on the order of kind values: every kind between each pair of bounds counts.
bool IsOffsetMark(TQSItemType k) {
  if (k >= kind::Dynamics && k <= kind::Bracket) return true;
  if (k >= kind::Vibrato && k <= kind::Breath) return true;
  if (k >= kind::Muting && k <= kind::Bowing) return true;
  if (k >= kind::Ottava && k <= kind::BarreBracket) return true;
  switch (k) {
    case kind::Accolade: case kind::Clef: case kind::Key: case kind::Meter: case kind::Tempo:
    case kind::MeasureNumbering: case kind::Rehearsal: case kind::NoteRepeat: case kind::BarRepeat:
    case kind::MultiRest: case kind::Dot: case kind::Accidental:
    case kind::Tuplet: case kind::Staccato: case kind::Portamento: case kind::Tremolo: case kind::Hand:
    case kind::Segno: case kind::Coda: case kind::DaCapo: case kind::DalSegno: case kind::UserSymbolMark:
      return true;
    default:
      return false;
  }
}

namespace {

// Saturates at the int16 range: 32760 plus 10 gives 32767.
void Add16(int16_t& value, int delta) {
  value = static_cast<int16_t>(std::clamp(value + delta, -32768, 32767));
}

template <class T>
bool ShiftOffsetFields(TQSSelectionCommand& c, TQSItem* item, int dx, int dy) {
  auto* it = dynamic_cast<T*>(item);
  if (!it) return false;
  c.SaveItem(item);
  Add16(it->Fields.OffsetX, dx);
  Add16(it->Fields.OffsetY, dy);
  return true;
}

template <class T>
bool ShiftPosition(TQSSelectionCommand& c, TQSItem* item, int dx, int dy) {
  auto* it = dynamic_cast<T*>(item);
  if (!it) return false;
  c.SaveItem(item);
  Add16(it->Fields.X, dx);
  Add16(it->Fields.Y, dy);
  return true;
}

}  // namespace

// item must not be null. Offset marks are checked before the switch; a kind whose object is not of
// the expected type returns false without a snapshot.
bool ShiftItemOffsets(TQSSelectionCommand& c, TQSItem* item, int dx, int dy) {
  const TQSItemType k = item->ItemType;
  if (IsOffsetMark(k)) return ShiftOffsetFields<TQSMark>(c, item, dx, dy);
  switch (k) {
    // Both ends move by the same dx, dy, so the tie keeps its shape.
    case kind::Liga: {
      auto* tie = dynamic_cast<TQSLiga*>(item);
      if (!tie) return false;
      c.SaveItem(item);
      Add16(tie->Fields.StartX, dx);
      Add16(tie->Fields.EndX, dx);
      Add16(tie->Fields.StartY, dy);
      Add16(tie->Fields.EndY, dy);
      return true;
    }
    case kind::Chord: return ShiftOffsetFields<TQSChord>(c, item, dx, dy);
    case kind::Lyric: case kind::Term: case kind::InstrumentName: return ShiftOffsetFields<TQSLyric>(c, item, dx, dy);
    case kind::Frame: return ShiftOffsetFields<TQSFrame>(c, item, dx, dy);
    case kind::Bend: return ShiftOffsetFields<TQSBend>(c, item, dx, dy);
    case kind::Text: return ShiftPosition<TQSText>(c, item, dx, dy);
    case kind::Image: return ShiftPosition<TQSImage>(c, item, dx, dy);
    case kind::Rectangle: case kind::Ellipse: return ShiftPosition<TQSRectangle>(c, item, dx, dy);
    case kind::PageMark: return ShiftPosition<TQSPageMark>(c, item, dx, dy);
    case kind::Line: {
      auto* line = dynamic_cast<TQSLine*>(item);
      if (!line) return false;
      c.SaveItem(item);
      Add16(line->Fields.X1, dx);
      Add16(line->Fields.X2, dx);
      Add16(line->Fields.Y1, dy);
      Add16(line->Fields.Y2, dy);
      return true;
    }
    // X, Y and the A and B points move together, so the shape keeps its form.
    case kind::Arc: case kind::Pie: case kind::ChordSegment: {
      auto* arc = dynamic_cast<TQSArc*>(item);
      if (!arc) return false;
      c.SaveItem(item);
      for (int16_t* x : {&arc->Fields.X, &arc->Fields.AX, &arc->Fields.BX}) Add16(*x, dx);
      for (int16_t* y : {&arc->Fields.Y, &arc->Fields.AY, &arc->Fields.BY}) Add16(*y, dy);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace qs
