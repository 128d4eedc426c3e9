#include "editing/palette.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "editing/command.h"
#include "editing/entry.h"
#include "editing/marks.h"
#include "layout/dynamics.h"
#include "layout/effects.h"
#include "score/durations.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/slot.h"
#include "score/tree.h"
#include "score/undo.h"

namespace qs {

namespace {

// Toggles the enclosure bits of a flag byte: cleared when set, else set to
// the palette's style.
void ToggleEnclosure(uint8_t& flags, int subKind) {
  constexpr uint8_t kMask = 0x0C;
  if (flags & kMask) flags = static_cast<uint8_t>(flags & ~kMask);
  else flags = static_cast<uint8_t>((flags & ~kMask) | (((subKind + 1) * 4) & kMask));
}

// The length of the item's measure as laid out; 0 when not laid out.
int LaidOutLength(const TQSMeasure& m) {
  const TQSPart* part = m.Part();
  TQSMeasureSlot* slot = part ? part->GetMeasureRecord(m.Index) : nullptr;
  return slot ? slot->LengthFor(m.Index) : 0;
}

bool IsColumnMarkKind(int k) {
  return k == kind::Meter || k == kind::Tempo || k == kind::MeasureNumbering || k == kind::MultiRest || k == 76 ||
         k == 150 || k == 151 || (k >= 153 && k <= 159) || k == kind::Volta;
}

// Dots on a note or rest: the written (shown) length and a half, or three
// quarters with the double dot; inside a tuplet that much of its slots.
TQSMark* ApplyDots(TQSEditCommand& cmd, TQSItemHolder& item, TQSMeasure& m, int doubleDot) {
  auto* note = dynamic_cast<TQSNote*>(&item);
  auto* rest = dynamic_cast<TQSPause*>(&item);
  uint16_t& real = note ? note->Fields.RealLength : rest->Fields.RealLength;
  const int time = item.TimePosition();
  const int length = RealLengthWithDots(m, item, doubleDot ? 2 : 1);
  // The item's own position decides whether the dots still fit, in the
  // measure and in the tuplet.
  const int measureLength = LaidOutLength(m);
  if (length < 0 || (measureLength > 0 && time + length > measureLength)) return nullptr;
  if (length > real) m.ClearVoiceRange(item.StaffVoice(), time + real, length - real);
  real = static_cast<uint16_t>(length);
  for (int i = item.ItemCount() - 1; i >= 0; --i)
    if (item.GetItem(i)->ItemType == kind::Dot) delete item.GetItem(i);
  TQSMark* dot = AttachMark(item, kind::Dot, 0, doubleDot, false);
  m.FillRests(true, 0, false, -1);
  cmd.Finish();
  return dot;
}

}  // namespace

bool IsPageObjectKind(int k) { return (k >= kind::Text && k <= kind::ChordSegment) || k == kind::PageMark; }

TQSMark* ApplySymbolToItem(TQSScore& score, TQSItem* item, int symbol, int subKind, int doubleDot, int bracket) {
  score.ClearSelections();
  TQSEditCommand cmd(score, undoaction::SymbolApplied);
  if (!cmd.HasView() || !item) return nullptr;
  TQSMeasure* m = item->GetMeasure();
  cmd.SaveMeasure(m);
  auto* note = item->ItemType == kind::Note ? static_cast<TQSNote*>(item) : nullptr;
  auto* rest = item->ItemType == kind::Pause ? static_cast<TQSPause*>(item) : nullptr;
  auto* accidental = item->ItemType == kind::Accidental ? dynamic_cast<TQSMark*>(item) : nullptr;
  TQSMark* added = nullptr;
  auto newMark = [&](TQSItemType k, bool first) {
    added = AttachMark(*note, k, subKind, doubleDot, first);
    added->Fields.Style = static_cast<uint8_t>(added->Fields.Style | ((bracket * 4) & 0xFF));
  };
  using namespace palettesymbol;
  switch (symbol) {
    case Bracket:
      if (note) {
        ToggleEnclosure(note->Fields.FlagsB, subKind);
        if (score.AutoVelocity) CalcNoteVelocity(score, note);
      } else if (rest) {
        ToggleEnclosure(rest->Fields.Flags, subKind);
      } else if (accidental) {
        ToggleEnclosure(accidental->Fields.Style, subKind);
      }
      break;
    case DrumHead:
    case BlankHead:
      if (note) note->Fields.HeadStyle = static_cast<uint8_t>(note->Fields.HeadStyle ? 0 : subKind);
      break;
    case Flageolet:
      if (note) note->Fields.HeadStyle = static_cast<uint8_t>(note->Fields.HeadStyle ? 0 : headstyle::Harmonic);
      break;
    case Small:
      if (note) note->Fields.FlagsA ^= TQSNote::kSmall;
      break;
    case Dot:
      if ((note || rest) && m) return ApplyDots(cmd, *static_cast<TQSItemHolder*>(item), *m, doubleDot);
      break;
    case palettesymbol::Accidental:
      if (note) newMark(kind::Accidental, subKind == 4);
      break;
    case palettesymbol::Glissando:
    case palettesymbol::Fall:
    case palettesymbol::Lift:
      if (note) newMark(static_cast<TQSItemType>(symbol), false);
      break;
    default:
      break;
  }
  cmd.Finish();
  return added;
}

namespace {

// The keys of the chord of a voice that a span of ticks from a note's
// position reaches, in its measure or a later one.
std::vector<uint8_t> KeysReached(const TQSNote& from, int span) {
  std::vector<uint8_t> keys;
  const TQSMeasure* m = from.GetMeasure();
  TQSPart* part = m ? m->Part() : nullptr;
  int tick = from.Fields.Time + span;
  while (m && part && tick >= m->MeasureLength() && m->MeasureLength() > 0) {
    tick -= m->MeasureLength();
    m = part->GetMeasure(m->Index + 1);
  }
  if (!m) return keys;
  for (const TQSItem* item : m->Items)
    if (const auto* n = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item) : nullptr;
        n && n->Fields.StaffVoice == from.Fields.StaffVoice && n->Fields.Time == tick)
      keys.push_back(n->SoundingKey);
  return keys;
}

// A tie drawn from a note of a chord into the next chord of its voice ties
// every note of the chord whose key the next chord holds, as a musician
// reads it: each other such note gets a tie of its own on the same side
// (one made on the note itself), unless it is tied on already.
void TieTheChord(TQSNote& note, const TQSLiga& drawn) {
  TQSMeasure* m = note.GetMeasure();
  if (!m || note.GraceGroup() || drawn.EndFromStart() || drawn.IsSlide() || !drawn.TiesOnwardsFrom(note)) return;
  const std::vector<uint8_t> keys = KeysReached(note, drawn.Fields.Span);
  auto reached = [&](uint8_t key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
  if (!reached(note.SoundingKey)) return;
  for (TQSItem* item : m->Items) {
    auto* other = item->ItemType == kind::Note ? static_cast<TQSNote*>(item) : nullptr;
    if (!other || other == &note || other->Fields.StaffVoice != note.Fields.StaffVoice ||
        other->Fields.Time != note.Fields.Time || other->Fields.RealLength != note.Fields.RealLength ||
        !reached(other->SoundingKey))
      continue;
    const bool tied = std::any_of(other->Items.begin(), other->Items.end(), [&](const TQSItem* a) {
      return a->ItemType == kind::Liga && static_cast<const TQSLiga*>(a)->TiesOnwardsFrom(*other);
    });
    if (tied) continue;
    auto* tie = NewUnregisteredChild<TQSLiga>(*other);
    other->Items.Add(tie);
    tie->Fields.EndStaffVoice = other->Fields.StaffVoice;
    tie->Fields.Flags = static_cast<uint8_t>((drawn.Fields.Flags & TQSLiga::kBelow) | TQSLiga::kFromStart);
    tie->Fields.Span = other->Fields.RealLength;
  }
}

}  // namespace

TQSLiga* InsertLiga(TQSScore& score, TQSItem* item, uint8_t flags, int length, uint8_t staffVoice, int yOffset) {
  TQSEditCommand cmd(score, undoaction::TieAttached);
  auto* holder = dynamic_cast<TQSItemHolder*>(item);
  if (!cmd.HasView() || !holder) return nullptr;
  cmd.SaveMeasure(item->GetMeasure());
  auto* liga = NewUnregisteredChild<TQSLiga>(*holder);
  holder->Items.Add(liga);
  liga->Fields.EndStaffVoice = staffVoice;
  liga->Fields.Flags = flags;
  liga->Fields.Span = static_cast<uint16_t>(std::clamp(length, 0, 0xFFFF));
  liga->Fields.EndY = static_cast<int16_t>(std::clamp(yOffset, -32768, 32767));
  if (auto* note = dynamic_cast<TQSNote*>(item)) TieTheChord(*note, *liga);
  cmd.Finish();
  return liga;
}

TQSMark* InsertUserSymbol(TQSScore& score, const std::string& name, const std::vector<TQSItem*>& items, int first,
                          int second, int yOffset) {
  score.ClearSelections();
  TQSEditCommand cmd(score, undoaction::SymbolApplied);
  if (!cmd.HasView()) return nullptr;
  TQSMeasure* m = cmd.EnsureMeasure(-1);
  if (!m) return nullptr;
  // The name as the score keeps it, the one it is found by again.
  const std::string kept = KeptText(name, true);
  int index = score.IndexOfUserSymbol(kept);
  if (index < 0) {
    TQSUserSymbol* symbol = score.AddUserSymbol(kept);
    symbol->CopyItems(items);
    symbol->Fields.First = static_cast<int16_t>(first);
    symbol->Fields.Second = static_cast<int16_t>(second);
    index = score.UserSymbolCount() - 1;
  }
  cmd.SaveMeasure(m);
  const TQSCursorPosition c = cmd.Cursor();
  const uint8_t sv = MakeStaffVoice(c.Staff, c.Voice);
  auto* mark = NewUnregisteredItem<TQSMark>(*m, kind::UserSymbolMark);
  mark->Fields.Value = static_cast<uint16_t>(index);
  mark->Fields.StaffVoice = sv;
  mark->Fields.Time = static_cast<uint16_t>(c.Tick);
  mark->Fields.OffsetY = static_cast<int16_t>(yOffset);
  m->Items.Insert(TQSScore::FindItemInsertIndex(*m, sv, c.Tick, 0), mark);
  cmd.Finish();
  return mark;
}

void EraseItem(TQSScore& score, TQSItem* item) {
  TQSEditCommand cmd(score, undoaction::ItemErased);
  if (!item || !cmd.HasView()) return;
  const int k = item->ItemType;
  TQSMeasure* m = item->GetMeasure();
  // The layout starts again no later than the item's measure, wherever the
  // cursor stands.
  cmd.LowerPageToItem(*item);
  // What holds the item goes into the undo record before anything changes,
  // whatever the erasing does to it: a column's mark its column, a page
  // object itself, anything else of a measure (a rest that is only hidden
  // too) its measure.
  auto* column = dynamic_cast<TQSColumn*>(item->Owner());
  const bool ofMeasure = m && (k == kind::Key || k == kind::Note || k == kind::Pause || k == kind::Dot);
  const bool ofColumn = !ofMeasure && column && IsColumnMarkKind(k);
  if (ofColumn) {
    cmd.SaveColumn(column);
  } else if (ofMeasure || (m && !IsPageObjectKind(k))) {
    cmd.SaveMeasure(m);
  } else if (IsPageObjectKind(k)) {
    cmd.Open();
    score.SaveUndoItem(cmd.Record, item);
  }
  if (k == kind::Key && m) {
    // The notes of its part after it keep sounding as they did under it.
    TNotesBeforeKeyChange keyChange;
    if (TQSPart* part = m->Part()) keyChange.Read(*part, m->Index);
    delete item;
    ModifyNotesForKeyChange(cmd, keyChange);
  } else if (ofColumn) {
    delete item;
  } else if (k == kind::Note && m) {
    auto* grace = dynamic_cast<TQSVorschlag*>(item->Owner());
    TQSItemList& list = grace ? grace->Items : m->Items;
    if (!list.Remove(item)) {
      cmd.Finish();
      return;
    }
    const auto* note = static_cast<TQSNote*>(item);
    m->ArrangeChordNotes(note->Fields.StaffVoice, note->Fields.Time, true);
    m->FillRests(true, 0, false, -1);
    m->UpdateBeams(0, true);
    delete item;
  } else if (k == kind::Pause) {
    auto* rest = static_cast<TQSPause*>(item);
    rest->Fields.Flags ^= TQSPause::kHidden;
  } else if (k == kind::Dot && m) {
    if (auto* holder = dynamic_cast<TQSItemHolder*>(item->Owner())) TakeUndottedLength(m, *holder);
    delete item;
    m->FillRests(true, 0, false, -1);
  } else if (IsPageObjectKind(k) || m) {
    const int tick = item->TimePosition();
    cmd.VelocitiesChangeAt(*item);
    delete item;
    // The notes at a playing mark taken away sound as written again.
    if (m && score.AutoEffect && IsPlayingMarkKind(k)) cmd.CalcEffectsAt(*m, tick);
  }
  cmd.Finish();
}

}  // namespace qs
