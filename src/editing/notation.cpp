/*
 * Implements the selection commands that notation.h declares. Each public command builds a
 * TQSSelectionCommand with its undo action code and returns at once when there is no view. It then
 * gathers the selection into Work, and some commands fall back to the item at the cursor through
 * AddAtCursor. Every item or measure is saved before it changes, Changed is set, and the command
 * ends with Done, either directly or through Finish. The helpers in the anonymous namespace do the
 * per-item work: offsets for aligning, stem and mark directions, beam rebuilding, and splitting or
 * uniting notes inside a measure's item list.
 */
#include "editing/notation.h"

#include <algorithm>

#include "editing/selection.h"
#include "editing/transpose.h"
#include "layout/dynamics.h"
#include "layout/effects.h"
#include "layout/sounding.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/legacyreader.h"
#include "score/part.h"
#include "score/undo.h"

namespace qs {

namespace {

// Undo action codes.
constexpr uint8_t kActionSplit = 27, kActionUnite = 28;
constexpr uint8_t kActionHideRests = 17, kActionFret = 18, kActionStems = 19, kActionJoin = 21,
                  kActionStemLength = 29, kActionAlign = 32;
// Flag bits of a tie or slur this command sets: its curve below (bit 0) and
// the mark of a broken join (bit 1).
constexpr uint8_t kTieCurveBelow = 0x01, kTieUnjoined = 0x02;
// The flag byte of a tuplet: its bracket below; of an arpeggio: its arrow.
constexpr uint8_t kTupletBelow = 0x10;
// Bit 4 of a tie or slur's flags: it is a tie.
constexpr uint8_t kTieIsTie = 0x10;
// The shortest written length a split still halves.
constexpr int kShortestSplit = 8;
// The join bits of a note's second flag byte, and those cleared by unjoining.
constexpr uint8_t kJoinBits = 0x03, kJoinClear = 0x07;

// True when the item directly follows, in its measure's order, an item of
// the same kind, staff/voice and time: the later notes of a chord.
bool FollowsItsTwin(const TQSItem& item) {
  TQSMeasure* m = item.GetMeasure();
  // Only the directly preceding item in the measure list is compared. A chord's first note
  // therefore returns false and its later notes true, so AddAtCursor picks one item per chord. An
  // item with no measure, or at index 0, also returns false.
  const int at = m ? m->Items.IndexOf(&item) : -1;
  const TQSItem* before = at > 0 ? m->Items.Get(at - 1) : nullptr;
  return before && before->ItemType == item.ItemType && before->StaffVoice() == item.StaffVoice() &&
         before->TimePosition() == item.TimePosition();
}

// The end of a command of this group: relayout, refresh and OnChanged when
// something was gathered (always) or only when something changed.
void Finish(TQSSelectionCommand& c, bool onlyWhenChanged) {
  // Every caller in this file passes true, so a command that changed nothing ends without calling
  // Done.
  if (onlyWhenChanged && !c.Changed) return;
  c.Done();
}

// Marks whose offsets align.
bool AlignsMark(TQSItemType k) {
  // Relies on the order of the kind enumeration: each range takes every kind between its two ends,
  // inclusive.
  if ((k >= kind::Hang && k <= kind::Bracket) || (k >= kind::Vibrato && k <= kind::Breath) ||
      (k >= kind::Muting && k <= kind::Bowing) || (k >= kind::Hand && k <= kind::Coda) ||
      (k >= kind::Ottava && k <= kind::BarreBracket))
    return true;
  switch (k) {
    case kind::Tempo: case kind::MeasureNumbering: case kind::Rehearsal: case kind::Tuplet: case kind::Dynamics:
    case kind::Tremolo: case kind::DaCapo: case kind::DalSegno: case kind::UserSymbolMark: return true;
    default: return false;
  }
}

template <class T>
int16_t* Offset(TQSItem* item, bool vertical) {
  // dynamic_cast returns nullptr when the item is not a T, so a kind paired with the wrong class
  // gives no offset instead of a wrong field.
  auto* it = dynamic_cast<T*>(item);
  if (!it) return nullptr;
  return vertical ? &it->Fields.OffsetY : &it->Fields.OffsetX;
}

// The offset that aligning reads and writes, nullptr for items it leaves.
int16_t* AlignedOffset(TQSItem* item, bool vertical) {
  const TQSItemType k = item->ItemType;
  if (AlignsMark(k)) return Offset<TQSMark>(item, vertical);
  switch (k) {
    // A rest has only a vertical offset here, so horizontal aligning leaves rests where they are.
    case kind::Pause: return vertical ? &static_cast<TQSPause*>(item)->Fields.OffsetY : nullptr;
    case kind::Chord: return Offset<TQSChord>(item, vertical);
    case kind::Lyric: case kind::Term: return Offset<TQSLyric>(item, vertical);
    // Instrument names take part only in horizontal aligning; their vertical offset is left alone.
    case kind::InstrumentName: return vertical ? nullptr : Offset<TQSLyric>(item, vertical);
    case kind::Frame: return Offset<TQSFrame>(item, vertical);
    case kind::Bend: return Offset<TQSBend>(item, vertical);
    default: return nullptr;
  }
}

// vertical: the items take the first one's vertical offset (rests the
// first rest's); otherwise its horizontal offset.
void Align(TQSScore& score, bool vertical) {
  TQSSelectionCommand c(score, kActionAlign);
  if (!c.HasView()) return;
  c.Gather(false, true);
  const int16_t* reference = nullptr;
  const int16_t* restReference = nullptr;
  for (TQSItem* item : c.Work) {
    int16_t* offset = AlignedOffset(item, vertical);
    if (!offset) continue;
    // ref binds to one of the two pointers, so assigning through it below records the first offset
    // of that group. That first item becomes the reference and is never changed itself. Example:
    // vertical offsets 5, 9, 5 leave the first as it is, save and set the second to 5, and skip
    // the third.
    const int16_t*& ref = vertical && item->ItemType == kind::Pause ? restReference : reference;
    if (!ref) {
      ref = offset;
      continue;
    }
    // Items already at the reference value are skipped, so they get no undo save.
    if (*offset == *ref) continue;
    c.SaveItem(item);
    *offset = *ref;
    c.Changed = true;
  }
  c.Done();
}

void SetNoteStem(TQSSelectionCommand& c, TQSNote& note, bool down) {
  TQSMeasure* m = note.GetMeasure();
  if (!m) return;
  // The whole measure is saved because every note of a beam group, and the group's beams, may
  // change.
  c.SaveMeasure(m);
  const int group = note.BeamGroup;
  // Group 0 or an index outside BeamGroups counts as unbeamed, and only the chord turns. The loop
  // clips First..Last to BeamNotes and skips negative indices.
  if (group > 0 && group < static_cast<int>(m->BeamGroups.size())) {
    const TQSBeamGroup& g = m->BeamGroups[static_cast<size_t>(group)];
    for (int i = g.First; i <= g.Last && i < static_cast<int>(m->BeamNotes.size()); ++i)
      if (i >= 0) m->BeamNotes[static_cast<size_t>(i)]->SetStemDown(down);
    m->UpdateBeams(group, true);
  } else {
    for (TQSNote* n : ChordOf(note)) n->SetStemDown(down);
  }
  c.Changed = true;
}

void SetMarkDirection(TQSSelectionCommand& c, TQSMark& mark, int direction) {
  // The new style and variant are worked out on copies. The mark is saved and written only when
  // one of them differs, so a mark already in that direction adds nothing to undo.
  uint8_t style = mark.Fields.Style;
  uint8_t variant = mark.Fields.Kind;
  switch (mark.ItemType) {
    // Variant 1 means down (direction > 0); up and 0 give variant 0.
    case kind::Glissando: case kind::Fall: case kind::Bracket: variant = direction > 0 ? 1 : 0; break;
    case kind::Tuplet:
      // Only a negative direction clears the below bit; 0 sets it, as +1 does.
      style = static_cast<uint8_t>(direction < 0 ? style & ~kTupletBelow : style | kTupletBelow);
      break;
    case kind::Arpeggio: {
      const int arrow = style & TQSMark::kArpeggioArrowMask;
      // Down: an arrow of 0 or 1 becomes 2, any other becomes 0. Up: 0 or 2 becomes 1, any other
      // becomes 0. Pressing down twice therefore goes 0 → 2 → 0.
      const int next = direction > 0 ? (arrow <= 1 ? 2 : 0) : (arrow == 0 || arrow == 2 ? 1 : 0);
      style = static_cast<uint8_t>((style & ~TQSMark::kArpeggioArrowMask) | next);
      break;
    }
    default: return;
  }
  if (style == mark.Fields.Style && variant == mark.Fields.Kind) return;
  c.SaveItem(&mark);
  mark.Fields.Style = style;
  mark.Fields.Kind = variant;
  c.Changed = true;
}

// The beams of the measures a join change reaches, rebuilt with stems.
void RebuildBeamsAround(TQSSelectionCommand& c, TQSNote& note) {
  TQSMeasure* m = note.GetMeasure();
  if (!m) return;
  // A note beamed from the previous measure changes that measure's beams, and a beam that runs on
  // changes the next measure's. Each neighbour is saved before its UpdateBeams(0, true).
  if (note.BeamFromPrevious())
    if (TQSMeasure* previous = m->Previous()) {
      c.SaveMeasure(previous);
      previous->UpdateBeams(0, true);
    }
  m->UpdateBeams(note.BeamGroup, true);
  if (m->BeamRunsOn())
    if (TQSMeasure* next = m->Next()) {
      c.SaveMeasure(next);
      next->UpdateBeams(0, true);
    }
}

// The flag count follows a written length of 4 to 64 ticks; others keep it.
void FollowFlagCount(TQSNote& note) {
  switch (note.Fields.Length) {
    case 4: case 8: case 16: case 32: case 64: note.SetExtraBeams(ExtraBeamsFor(note.Fields.Length)); break;
    default: break;
  }
}

// Cuts a note in two of half its length each, the second inserted after
// it with its glissando, fall or lift and its tie.
void SplitNote(TQSScore& score, TQSMeasure& m, TQSNote& old) {
  // Example: Length 15 leaves 8 on old and gives 7 to the new note, because halve gives the new
  // note the rounded-down half. The new note's Time is old's time plus old's halved RealLength, so
  // it starts where the shortened old note ends.
  const int oldTime = old.Fields.Time;
  std::unique_ptr<TQSNote> made = NewMeasureItem<TQSNote>(&m, kind::Note);
  TQSNote& n = *made;
  n.Fields.Pitch = old.Fields.Pitch;
  n.Fields.StaffVoice = old.Fields.StaffVoice;
  n.Fields.Velocity = old.Fields.Velocity;
  n.Fields.HeadStyle = old.Fields.HeadStyle;
  n.Fields.StemLength = old.Fields.StemLength;
  n.Fields.FlagsA = old.Fields.FlagsA;
  n.Fields.Color = old.Fields.Color;
  n.Fields.PlayOffset = old.Fields.PlayOffset;
  auto halve = [](uint16_t& kept, uint16_t& half) {
    half = static_cast<uint16_t>(kept / 2);
    kept = static_cast<uint16_t>(kept - half);
  };
  halve(old.Fields.Length, n.Fields.Length);
  halve(old.Fields.RealLength, n.Fields.RealLength);
  halve(old.Fields.PlayLength, n.Fields.PlayLength);
  n.Fields.Time = static_cast<uint16_t>(oldTime + old.Fields.RealLength);
  FollowFlagCount(old);
  // FlagsB is copied after FollowFlagCount(old), so it carries whatever old holds after that
  // update.
  n.Fields.FlagsB = old.Fields.FlagsB;
  const int sv = n.Fields.StaffVoice;
  // The measure's list takes ownership through release(). The index follows the staff/voice and
  // time order.
  m.Items.Insert(TQSScore::FindItemInsertIndex(m, sv, n.Fields.Time, 0), made.release());
  if (n.IsChordMember()) m.ArrangeChordNotes(sv, n.Fields.Time, false);

  // Grouping comes from the measure's own beaming when it has one, otherwise from the score.
  // Inside a tuplet, each of the two notes that ends before the tuplet's end is beamed to the
  // next; outside one, both are auto-beamed.
  const int grouping = m.Fields.OwnBeaming ? m.Fields.Beaming : score.AutoJoin;
  if (grouping > 1) {
    if (const TQSMark* tuplet = m.FindTuplet(sv, oldTime)) {
      const int end = tuplet->Fields.Time + tuplet->TupletSpan();
      for (TQSNote* x : {&old, &n})
        if (x->Fields.Time + x->Fields.RealLength < end) x->SetBeamedToNext(true);
    } else {
      m.AutoBeamNote(&old, 0);
      m.AutoBeamNote(&n, 0);
    }
  } else if (grouping == 1 && (m.Fields.OwnBeaming || n.Fields.Time + n.Fields.RealLength < m.MeasureLength())) {
    old.SetBeamedToNext(true);
    n.SetBeamedToNext(true);
  }

  const std::vector<TQSItem*> attached(old.Items.begin(), old.Items.end());
  for (TQSItem* item : attached) {
    const TQSItemType k = item->ItemType;
    auto* tie = dynamic_cast<TQSLiga*>(item);
    const bool isTie = tie && (tie->Fields.Flags & kTieIsTie);
    // Only glissandos, falls, lifts and ties are copied; slurs and other attached items stay on
    // old alone. The originals also remain on old.
    if (k != kind::Glissando && k != kind::Fall && k != kind::Lift && !isTie) continue;
    TQSItem* copy = CreateItemByKind(k, &n);
    copy->Assign(*item);
    // A tie reaching past the new note is cut in two. Example: old RealLength 16 split into 8 + 8
    // with a tie span of 24 gives the copy a span of 16 and old a span of 8.
    if (isTie && tie->Fields.Span > n.Fields.RealLength) {
      static_cast<TQSLiga*>(copy)->Fields.Span = static_cast<uint16_t>(tie->Fields.Span - n.Fields.RealLength);
      tie->Fields.Span = old.Fields.RealLength;
    }
  }
}

// Joins the next note of the voice on the same line with the same written
// length onto note; false when there is none.
bool UniteWithNext(TQSSelectionCommand& c, TQSMeasure& m, TQSNote& note) {
  TQSNote* other = nullptr;
  // The first match in item order is taken: same staff/voice and line position, same written
  // length, and starting exactly where note ends.
  for (TQSItem* item : m.Items) {
    auto* n = dynamic_cast<TQSNote*>(item);
    if (n && n != &note && n->Fields.StaffVoice == note.Fields.StaffVoice &&
        n->Fields.Time == note.Fields.Time + note.Fields.RealLength && n->StaffPosition == note.StaffPosition &&
        n->Fields.Length == note.Fields.Length) {
      other = n;
      break;
    }
  }
  if (!other) return false;
  c.SaveMeasure(&m);
  // other is handed to Drop, has its attached items moved to note, and is deleted only at the end.
  c.Drop(other);
  note.Fields.Length = static_cast<uint16_t>(note.Fields.Length + other->Fields.Length);
  note.Fields.RealLength = static_cast<uint16_t>(note.Fields.RealLength + other->Fields.RealLength);
  // PlayLength is summed only when both notes have one; otherwise note keeps its own.
  if (note.Fields.PlayLength && other->Fields.PlayLength)
    note.Fields.PlayLength = static_cast<uint16_t>(note.Fields.PlayLength + other->Fields.PlayLength);
  FollowFlagCount(note);
  note.SetBeamedToNext(other->BeamedToNext());
  const std::vector<TQSItem*> carried(other->Items.begin(), other->Items.end());
  for (TQSItem* item : carried) {
    auto* tie = dynamic_cast<TQSLiga*>(item);
    if (!tie) continue;
    // When other carries a tie, note's own ties are deleted first, so the carried tie replaces
    // them.
    if (tie->Fields.Flags & kTieIsTie) {
      const std::vector<TQSItem*> own(note.Items.begin(), note.Items.end());
      for (TQSItem* mine : own)
        if (auto* t = dynamic_cast<TQSLiga*>(mine); t && (t->Fields.Flags & kTieIsTie)) delete t;
    }
    tie->SetOwner(&note);
    // Each carried slur or tie now starts at note's earlier time, so its span grows by other's
    // RealLength. Example: a span of 8 on an 8-tick note becomes 16.
    tie->Fields.Span = static_cast<uint16_t>(tie->Fields.Span + other->Fields.RealLength);
  }
  delete other;
  return true;
}

}  // namespace

int SteppedStemLength(const TQSNote& note, int step) {
  // Example: StemLength 10 with step +1 gives 11 on a down stem and 9 on an up stem. The clamp
  // keeps the result within uint8_t for MoveBeam's cast.
  return std::clamp(note.Fields.StemLength + (note.IsStemDown() ? step : -step), 0, 255);
}

void ToggleHiddenRests(TQSScore& score) {
  TQSSelectionCommand c(score, kActionHideRests);
  if (!c.HasView()) return;
  c.Gather(false, true);
  if (c.Work.empty() && !c.AddAtCursor([](TQSItem& item) {
        return item.ItemType == kind::Pause && !FollowsItsTwin(item);
      }))
    return;
  for (TQSItem* item : c.Work) {
    auto* rest = dynamic_cast<TQSPause*>(item);
    if (!rest) continue;
    c.SaveItem(rest);
    // XOR flips each rest on its own, so a mixed selection swaps hidden and shown rests. Done runs
    // even when no rest was found.
    rest->Fields.Flags ^= TQSPause::kHidden;
    c.Changed = true;
  }
  c.Done();
}

// Passing true shares the vertical offset, which puts the items on one horizontal line.
void AlignHorizontal(TQSScore& score) { Align(score, true); }
void AlignVertical(TQSScore& score) { Align(score, false); }

void SetStemDirection(TQSScore& score, int direction) {
  TQSSelectionCommand c(score, kActionStems);
  if (!c.HasView()) return;
  c.Gather(false, true);
  if (c.Work.empty() &&
      !c.AddAtCursor([](TQSItem& item) { return item.ItemType == kind::Note && !FollowsItsTwin(item); }))
    return;
  for (TQSItem* item : c.Work) {
    if (auto* note = dynamic_cast<TQSNote*>(item)) {
      // Any positive direction turns stems down; 0 and negative turn them up.
      SetNoteStem(c, *note, direction > 0);
    } else if (auto* tie = dynamic_cast<TQSLiga*>(item)) {
      c.SaveItem(item);
      tie->Fields.Flags = static_cast<uint8_t>(direction < 0 ? tie->Fields.Flags & ~kTieCurveBelow
                                                             : tie->Fields.Flags | kTieCurveBelow);
      // The curve's end and control offsets are zeroed so the curve takes its default shape on its
      // new side. Ties are saved and changed even when already on that side.
      tie->Fields.CurveStartDX = tie->Fields.CurveStartDY = tie->Fields.CurveEndDX = tie->Fields.CurveEndDY = 0;
      c.Changed = true;
    } else if (auto* mark = dynamic_cast<TQSMark*>(item)) {
      SetMarkDirection(c, *mark, direction);
    }
  }
  c.Done();
}

void JoinNotes(TQSScore& score, uint8_t unjoin) {
  TQSSelectionCommand c(score, kActionJoin);
  if (!c.HasView()) return;
  c.Gather(false, true);
  for (TQSItem* item : c.Work) {
    if (auto* note = dynamic_cast<TQSNote*>(item)) {
      // A note counts as joined when either join bit is set. Joining skips joined notes and
      // unjoining skips unjoined ones, so only notes that would change are saved.
      const bool joined = note->Fields.FlagsB & kJoinBits;
      if (unjoin ? !joined : joined) continue;
      c.SaveItem(note);
      // The flags of every chord note change, so the chord stays beamed as one.
      for (TQSNote* n : ChordOf(*note))
        n->Fields.FlagsB = static_cast<uint8_t>(unjoin ? n->Fields.FlagsB & ~kJoinClear
                                                       : n->Fields.FlagsB | TQSNote::kBeamedToNext);
      RebuildBeamsAround(c, *note);
      c.Changed = true;
    } else if (auto* tie = dynamic_cast<TQSLiga*>(item)) {
      c.SaveItem(item);
      tie->Fields.Flags = static_cast<uint8_t>(unjoin ? tie->Fields.Flags | kTieUnjoined
                                                      : tie->Fields.Flags & ~kTieUnjoined);
      c.Changed = true;
    }
  }
  Finish(c, true);
}

void MoveBeam(TQSScore& score, int step) {
  TQSSelectionCommand c(score, kActionStemLength);
  if (!c.HasView()) return;
  c.Gather(false, true);
  // Unlike the other commands, any note at the cursor qualifies, including the later notes of a
  // chord.
  if (c.Work.empty() && !c.AddAtCursor([](TQSItem& item) { return item.ItemType == kind::Note; })) return;
  for (TQSItem* item : c.Work) {
    auto* note = dynamic_cast<TQSNote*>(item);
    if (!note) continue;
    const int length = SteppedStemLength(*note, step);
    // At the clamp limits, 0 or 255, the length stops changing, and the note is skipped without an
    // undo save.
    if (length == note->Fields.StemLength) continue;
    c.SaveItem(note);
    note->Fields.StemLength = static_cast<uint8_t>(length);
    c.Changed = true;
  }
  Finish(c, true);
}

void OffsetNotes(TQSScore& score) {
  TQSSelectionCommand c(score, kActionStemLength);
  if (!c.HasView()) return;
  c.Gather(false, true);
  if (c.Work.empty() && !c.AddAtCursor(IsNoteOrRest)) return;
  for (TQSItem* item : c.Work) {
    if (!item) continue;
    if (auto* note = dynamic_cast<TQSNote*>(item)) {
      c.SaveItem(note);
      // The new state comes from the selected note and is set on its whole chord. Example: an
      // unshifted note with a shifted partner leaves both shifted.
      const bool shifted = !note->IsHeadShifted();
      for (TQSNote* n : ChordOf(*note)) {
        n->SetHeadShifted(shifted);
        if (n != note) c.Drop(n);
      }
      c.Changed = true;
    } else if (auto* rest = dynamic_cast<TQSPause*>(item)) {
      c.SaveItem(rest);
      rest->Fields.Flags ^= TQSPause::kShiftedRight;
      c.Changed = true;
    }
  }
  Finish(c, true);
}

void UnionNotePair(TQSScore& score, uint8_t split) {
  TQSSelectionCommand c(score, split ? kActionSplit : kActionUnite);
  if (!c.HasView()) return;
  c.Gather(false, true);
  for (size_t i = 0; i < c.Work.size(); ++i) {
    auto* note = dynamic_cast<TQSNote*>(c.Work[i]);
    TQSMeasure* m = note ? note->GetMeasure() : nullptr;
    // Grace notes are skipped. Changed is set before the length test.
    if (!m || note->GraceGroup()) continue;
    c.Changed = true;
    // Example: a written length of 16 splits into 8 + 8; 8 or shorter is left alone.
    if (split && note->Fields.Length <= kShortestSplit) continue;
    // The measure is saved once, before any note of the chord is split.
    if (split) c.SaveMeasure(m);
    bool changed = split;
    for (TQSNote* n : ChordOf(*note)) {
      if (n != note) c.Drop(n);
      if (split)
        SplitNote(score, *m, *n);
      else
        changed = UniteWithNext(c, *m, *n) || changed;
    }
    // Beams are rebuilt when any chord note split or united.
    if (changed) m->UpdateBeams(0, true);
  }
  Finish(c, true);
}

void ChangeFret(TQSScore& score, uint8_t up) {
  TQSSelectionCommand c(score, kActionFret);
  if (!c.HasView()) return;
  c.Gather(false, true);
  for (TQSItem* item : c.Work) {
    auto* note = dynamic_cast<TQSNote*>(item);
    TQSMeasure* m = note ? note->GetMeasure() : nullptr;
    TQSPart* part = m ? m->Part() : nullptr;
    // The staff index is the high nibble of StaffVoice. Notes on staves without tablature, and
    // non-notes, are skipped.
    TQSStaff* staff = part ? part->GetStaff(note->Fields.StaffVoice >> 4) : nullptr;
    if (!staff || !staff->Fields.Tablature) continue;
    const int frets = std::max<int>(staff->Fields.FretCount, 1);
    int fret = note->Fields.TabFret;
    if (up)
      fret = fret + 1 > frets ? 1 : fret + 1;
    else
      fret = fret < 2 ? frets : fret - 1;
    c.SaveItem(note);
    note->Fields.TabFret = static_cast<uint8_t>(fret);
    // Rewrites the note's pitch from its new fret on that staff.
    WriteFrettedPitch(*note, *staff);
    c.Changed = true;
  }
  Finish(c, true);
}

void CalcSelectedVelocities(TQSScore& score) {
  TQSSelectionCommand c(score, undoaction::PropertiesChanged);
  if (!c.HasView()) return;
  c.Gather(false, true);
  // A velocity changes no layout: the score tells its change itself.
  CalcVelocity(score, c.Work, [&c](TQSNote& note) { c.SaveItem(&note); });
}

void CalcSelectedEffects(TQSScore& score) {
  TQSSelectionCommand c(score, undoaction::PropertiesChanged);
  if (!c.HasView()) return;
  c.Gather(false, true);
  // Each note's place, a grace note's that of its group.
  for (TQSItem* item : c.Work) {
    TQSMeasure* m = item ? item->GetMeasure() : nullptr;
    if (!m || item->ItemType != kind::Note) continue;
    const TQSVorschlag* group = static_cast<TQSNote*>(item)->GraceGroup();
    // A grace note's group time is used, so the reach saved for effects covers its whole group.
    // CalcEffects then works on all of Work, and no Done follows.
    c.SaveEffectsReach(*m, group ? group->Fields.Time : item->TimePosition());
  }
  CalcEffects(score, c.Work);
}

}  // namespace qs
