/*
 * Resizes or restyles the selected items of the active view through two commands with one shape:
 * gather the selection, snapshot each item before its first change, step the value that belongs to
 * its kind, then lay out again from the first affected page. ChangeSize doubles or halves notes,
 * widens ties, bends and page objects, and snaps length marks to the part. ChangeItemValue steps
 * staff groups, stems, tie and bend heights, mark values, tuplet angles and hairpin openings.
 * Chord partners of a changed note leave the work list, so each chord changes once.
 */
#include "editing/resize.h"

#include <algorithm>

#include "editing/notation.h"
#include "editing/selection.h"
#include "layout/dynamics.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/calcrecords.h"

namespace qs {

namespace {

constexpr uint8_t kActionChangeSize = 22, kActionChangeItemValue = 23;
// The shortest written length halving leaves.
constexpr int kShortestHalved = 8;
// Hairpin subkinds of a dynamics mark, and the widest opening.
constexpr int kCrescendo = 50, kDiminuendo = 51, kMaxOpening = 96, kFirstOpening = 4;

// Halves (shift right) or doubles (shift left) the written, real and played lengths together, then
// derives the extra beams from the new written length; a written length of 32 becomes 16 when
// halved and 64 when doubled.
void ScaleLengths(TQSNote& n, bool halve) {
  auto scale = [halve](uint16_t v) { return static_cast<uint16_t>(halve ? v >> 1 : v << 1); };
  n.Fields.Length = scale(n.Fields.Length);
  n.Fields.RealLength = scale(n.Fields.RealLength);
  n.Fields.PlayLength = scale(n.Fields.PlayLength);
  n.SetExtraBeams(ExtraBeamsFor(n.Fields.Length));
}

// Halves a note for a negative step and doubles it otherwise, together with its chord; grace
// notes, notes outside a measure and notes at a tuplet are left alone.
void ResizeNote(TQSSelectionCommand& c, TQSNote& note, int step) {
  TQSMeasure* m = note.GetMeasure();
  if (!m || note.GraceGroup()) return;
  const int sv = note.Fields.StaffVoice;
  const int pos = note.Fields.Time;
  if (m->FindTuplet(sv, pos)) return;
  const int real = note.Fields.RealLength;
  if (step < 0) {
    // A written length of kShortestHalved or less is not halved, and no snapshot is taken for it.
    if (note.Fields.Length <= kShortestHalved) return;
    c.SaveMeasure(m);
  } else {
    // Doubling must still fit the measure: a note at 64 with written length 32 needs a
    // MeasureLength of at least 128. A tuplet at pos + real + 8 also refuses the change. ClearSpan
    // then frees [pos + real, pos + 2 × real), the span the note grows into.
    if (pos + 2 * note.Fields.Length > m->MeasureLength() || m->FindTuplet(sv, pos + real + 8)) return;
    c.SaveMeasure(m);
    c.ClearSpan(*m, sv, pos + real, real);
  }
  // Partners leave the work list, so the loop in ChangeSize, which meets them later, does not
  // scale them a second time.
  for (TQSNote* n : ChordOf(note)) {
    ScaleLengths(*n, step < 0);
    if (n != &note) c.Drop(n);
  }
  // RealLength is already halved here: a real length of 32 at time 0 is now 16, and rests fill
  // 16..32, the half the note gave up.
  if (step < 0) m->InsertRests(sv, pos + note.Fields.RealLength, pos + 2 * note.Fields.RealLength, 0, 0);
  c.Changed = true;
}

// Kinds whose Value is a length that ChangeSize snaps through the part.
bool IsLengthMark(TQSItemType k) {
  switch (k) {
    case 110: case 113: case 118: case 120: case 130: case 169: case 170: case 172: return true;
    default: return false;
  }
}

// Adds d to the width of an item of type T after its snapshot, saturating at the int16 range.
template <class T>
void AddWidth(TQSSelectionCommand& c, TQSItem* item, int d) {
  auto* it = static_cast<T*>(item);
  c.SaveItem(item);
  it->Fields.Width = static_cast<int16_t>(std::clamp(it->Fields.Width + d, -32768, 32767));
  c.Changed = true;
}

// Same as AddWidth, for the height.
template <class T>
void AddHeight(TQSSelectionCommand& c, TQSItem* item, int d) {
  auto* it = static_cast<T*>(item);
  c.SaveItem(item);
  it->Fields.Height = static_cast<int16_t>(std::clamp(it->Fields.Height + d, -32768, 32767));
  c.Changed = true;
}

// Width (or height) of the page objects that have one.
bool ResizePageObject(TQSSelectionCommand& c, TQSItem* item, int d, bool height) {
  // Returns false for kinds without a width or height, and the caller then changes nothing;
  // rectangles and ellipses share one type, as do arcs, pies and chord segments.
  switch (item->ItemType) {
    case kind::Image: height ? AddHeight<TQSImage>(c, item, d) : AddWidth<TQSImage>(c, item, d); return true;
    case kind::Rectangle: case kind::Ellipse:
      height ? AddHeight<TQSRectangle>(c, item, d) : AddWidth<TQSRectangle>(c, item, d);
      return true;
    case kind::Arc: case kind::Pie: case kind::ChordSegment:
      height ? AddHeight<TQSArc>(c, item, d) : AddWidth<TQSArc>(c, item, d);
      return true;
    default:
      return false;
  }
}

// A stored value stepped when the result stays within lo..hi.
template <class V>
void StepValue(TQSSelectionCommand& c, TQSItem* item, V& value, int step, int lo, int hi) {
  // Out of range, the value, the snapshot and Changed stay untouched: a volta Value of 1 with step
  // -1 gives 0, below lo 1, so nothing happens.
  const int next = value + step;
  if (next < lo || next > hi) return;
  c.SaveItem(item);
  value = static_cast<V>(next);
  c.Changed = true;
}

// The staves of the piece, part by part, staff by staff.
std::vector<TQSStaff*> PieceStaves(const TQSPiece& piece) {
  std::vector<TQSStaff*> out;
  for (int p = 0; p < piece.PartCount(); ++p)
    for (int s = 0; s < piece.GetPart(p)->StaffCount(); ++s) out.push_back(piece.GetPart(p)->GetStaff(s));
  return out;
}

// The group of staff ends one staff earlier (step < 0: its last staff goes
// to the next group, or, when the group ends the piece, gets a group of its
// own) or takes in the next staff (step >= 0). False when nothing changed.
bool StepStaffGroup(TQSStaff& staff, int step) {
  // A staff outside any part or piece, or missing from the piece's list, is left alone.
  const TQSPiece* piece = staff.Part() ? staff.Part()->Piece() : nullptr;
  if (!piece) return false;
  const std::vector<TQSStaff*> staves = PieceStaves(*piece);
  const auto at = std::find(staves.begin(), staves.end(), &staff);
  if (at == staves.end()) return false;
  const uint16_t g = staff.Fields.Group;
  // other is the first staff at or after this one in a different group, just past the end of its
  // group: with groups [0,0,1] and the first staff, other is the third staff.
  const auto other = std::find_if(at, staves.end(), [g](const TQSStaff* s) { return s->Fields.Group != g; });
  // Shrinking [0,0,1]: the second staff takes group 1, giving [0,1,1]. When the group runs to the
  // piece's last staff, that staff gets g + 1 instead.
  if (step < 0) {
    if (other == staves.end())
      staves.back()->Fields.Group = static_cast<uint16_t>(g + 1);
    else
      (*std::prev(other))->Fields.Group = (*other)->Fields.Group;
    return true;
  }
  // Growing needs a following staff: [0,0,1] becomes [0,0,0]; a group that ends the piece cannot
  // grow.
  if (other == staves.end()) return false;
  (*other)->Fields.Group = g;
  return true;
}

// The staff whose group a selected element stands for: the joining barline
// of a group, or a repeat, section or composition barline of a staff row.
TQSStaff* GroupedStaff(const TQSCalcItem& e) {
  if (e.ElementType == element::PartBarline) return e.Staff;
  const TQSItemType k = e.Item ? e.Item->ItemType : 0;
  // An element without a row gives nullptr even for a barline kind.
  if (e.ElementType == element::Item && k >= kind::RepeatOpen && k <= kind::CompositionEnd)
    return e.Row ? e.Row->Staff : nullptr;
  return nullptr;
}

}  // namespace

// Notes follow only the sign of step; ties, bends and page objects move by d, the zoom-scaled
// pixel step; voltas move by step and length marks to the next snap point.
void ChangeSize(TQSScore& score, int step) {
  TQSSelectionCommand c(score, kActionChangeSize);
  if (!c.HasView()) return;
  const int d = PixelStep(step, c.View->Zoom);
  c.Gather();
  // With an empty selection the notes of the cursor's staff and voice at its tick are taken
  // instead; sv packs them as Staff << 4 | Voice, so staff 2, voice 1 gives 33. No measure at the
  // cursor ends the command.
  if (c.Work.empty()) {
    const int sv = c.Cursor().Staff << 4 | c.Cursor().Voice;
    if (!c.AddAtCursor([sv](TQSItem& item) { return item.ItemType == kind::Note && item.StaffVoice() == sv; }))
      return;
  }
  TQSMark* velocityFrom = nullptr;
  for (size_t i = 0; i < c.Work.size(); ++i) {
    TQSItem* item = c.Work[i];
    // Entries nulled by ResizeNote (dropped chord partners) are skipped.
    if (!item) continue;
    const TQSItemType k = item->ItemType;
    if (auto* note = dynamic_cast<TQSNote*>(item)) {
      ResizeNote(c, *note, step);
    } else if (auto* tie = dynamic_cast<TQSLiga*>(item)) {
      c.SaveItem(item);
      tie->Fields.CurveStartDX = static_cast<int16_t>(tie->Fields.CurveStartDX + d);
      tie->Fields.CurveEndDX = static_cast<int16_t>(tie->Fields.CurveEndDX + d);
      c.Changed = true;
    } else if (auto* bend = dynamic_cast<TQSBend*>(item)) {
      const std::initializer_list<uint16_t*> widths{&bend->Fields.RiseWidth, &bend->Fields.SecondWidth,
                                                     &bend->Fields.ReleaseWidth};
      // A bend changes only when some width stays above 0 after adding d; widths that would reach
      // 0 or less keep their value, the others are capped at 0xFFFF.
      if (std::none_of(widths.begin(), widths.end(), [d](uint16_t* w) { return *w + d > 0; })) continue;
      c.SaveItem(item);
      for (uint16_t* w : widths)
        if (*w + d > 0) *w = static_cast<uint16_t>(std::min(*w + d, 0xFFFF));
      c.Changed = true;
    } else if (k == kind::Volta) {
      auto* volta = static_cast<TQSMark*>(item);
      StepValue(c, item, volta->Fields.Value, step, 1, 0xFFFF);
    } else if (IsLengthMark(k)) {
      auto* mark = static_cast<TQSMark*>(item);
      TQSMeasure* m = item->GetMeasure();
      if (!m || !m->Part()) continue;
      // The part snaps the mark's Value back or forward from its measure and time; an equal or
      // negative result leaves the mark without a snapshot.
      const int length = step < 0 ? m->Part()->SnapLengthBack(m->Index, mark->Fields.Time, mark->Fields.Value)
                                  : m->Part()->SnapLengthForward(m->Index, mark->Fields.Time, mark->Fields.Value);
      if (length == mark->Fields.Value || length < 0) continue;
      c.SaveItem(item);
      mark->Fields.Value = static_cast<uint16_t>(length);
      c.Changed = true;
      // With automatic velocity, the earliest changed dynamics mark (lower measure index, then
      // lower time) is kept as the start of the velocity recomputation.
      if (k == kind::Dynamics && score.AutoVelocity) {
        TQSMeasure* was = velocityFrom ? velocityFrom->GetMeasure() : nullptr;
        if (!was || m->Index < was->Index || (m->Index == was->Index && mark->Fields.Time < velocityFrom->Fields.Time))
          velocityFrom = mark;
      }
    } else {
      ResizePageObject(c, item, d, false);
    }
  }
  // Nothing gathered leaves FromPage at kNoAffectedPage: no layout, repaint or change event.
  if (c.FromPage >= kNoAffectedPage) return;
  if (c.Changed) {
    // Recalculate events are held back during layout and velocities, then OnRecalculate fires
    // once; the catch restores the counter and fires before rethrowing, so the counter stays
    // balanced on failure.
    ++score.RecalculateEventSuppressed;
    try {
      c.Recalculate();
      if (velocityFrom)
        if (TQSMeasure* m = velocityFrom->GetMeasure())
          c.CalcVelocities(*m->Part(), m->Index, velocityFrom->Fields.Time, true);
    } catch (...) {
      --score.RecalculateEventSuppressed;
      Fire(score.OnRecalculate, &score);
      throw;
    }
    --score.RecalculateEventSuppressed;
    Fire(score.OnRecalculate, &score);
  }
  score.RefreshWindowsFrom(c.FromPage);
  score.FireChanged(&score);
}

// Steps a second value of each selected item; group changes are applied first, straight from the
// selected measure elements, before the work list is gathered.
void ChangeItemValue(TQSScore& score, int step) {
  TQSSelectionCommand c(score, kActionChangeItemValue);
  if (!c.HasView()) return;
  const int d = PixelStep(step, c.View->Zoom);
  // Group lines and barlines change the staff groups at once; a change of
  // the groups is not recorded for undo.
  std::vector<TQSStaff*> stepped;
  for (const TQSCalcItem* e : c.View->SelectedMeasureElements()) {
    TQSStaff* staff = e ? GroupedStaff(*e) : nullptr;
    // stepped keeps each staff once, so a barline and a repeat of the same staff step its group
    // only once.
    if (!staff || std::find(stepped.begin(), stepped.end(), staff) != stepped.end()) continue;
    stepped.push_back(staff);
    if (StepStaffGroup(*staff, step)) {
      // A group change can move any system, so the layout starts at page 0.
      c.FromPage = 0;
      c.Changed = true;
    }
  }
  c.Gather();
  for (size_t i = 0; i < c.Work.size(); ++i) {
    TQSItem* item = c.Work[i];
    if (!item) continue;
    const TQSItemType k = item->ItemType;
    // Barline items were handled by the group step above.
    if (k >= kind::RepeatOpen && k <= kind::CompositionEnd) continue;
    if (auto* note = dynamic_cast<TQSNote*>(item)) {
      TQSMeasure* m = note->GetMeasure();
      const auto length = static_cast<uint8_t>(SteppedStemLength(*note, step));
      if (length == note->Fields.StemLength) continue;
      c.SaveItem(item);
      note->Fields.StemLength = length;
      // The snapshot of the note's measure covers its partners, which take the same length and
      // leave the work list.
      if (m)
        for (TQSNote* partner : ChordOf(*note)) {
          partner->Fields.StemLength = length;
          if (partner != note) c.Drop(partner);
        }
      c.Changed = true;
    } else if (auto* tie = dynamic_cast<TQSLiga*>(item)) {
      c.SaveItem(item);
      tie->Fields.CurveStartDY = static_cast<int16_t>(tie->Fields.CurveStartDY + d);
      tie->Fields.CurveEndDY = static_cast<int16_t>(tie->Fields.CurveEndDY + d);
      c.Changed = true;
    } else if (auto* bend = dynamic_cast<TQSBend*>(item)) {
      // A height that would reach 0 stays, and takes no undo entry.
      if (bend->Fields.Height - d <= 0) continue;
      c.SaveItem(item);
      // The height moves opposite to d: Height 10 with d 8 becomes 2, while Height 8 with d 8
      // would reach 0.
      bend->Fields.Height = static_cast<uint16_t>(bend->Fields.Height - d);
      c.Changed = true;
    } else if (auto* mark = dynamic_cast<TQSMark*>(item)) {
      switch (k) {
        case kind::Accolade: StepValue(c, item, mark->Fields.Value, step, 0, 100); break;
        case kind::Arpeggio: StepValue(c, item, mark->Fields.Value, step, 1, 100); break;
        case kind::Hang: case kind::Hand: case kind::BarreBracket:
          StepValue(c, item, mark->Fields.Value, step, 1, 1000);
          break;
        case kind::Tuplet: {
          // The angle moves by d within -90..90; a clamped angle equal to the old one takes no
          // snapshot.
          const auto angle = static_cast<int16_t>(std::clamp(mark->Fields.Angle + d, -90, 90));
          if (angle == mark->Fields.Angle) break;
          c.SaveItem(item);
          mark->Fields.Angle = angle;
          c.Changed = true;
          break;
        }
        case kind::Dynamics: {
          // Only crescendo and diminuendo hairpins have an opening, kept in Style.
          if (mark->Fields.Kind != kCrescendo && mark->Fields.Kind != kDiminuendo) break;
          const int o = mark->Fields.Style;
          int next = o;
          // An opening of 0 jumps to step + kFirstOpening (step 1 gives 5); otherwise it moves by
          // step while it stays within 0..kMaxOpening: 96 with step 1 stays 96, and 2 with step -3
          // stays 2.
          if (step > 0 && o + step <= kMaxOpening) next = o == 0 ? step + kFirstOpening : o + step;
          if (step < 0 && o + step >= 0) next = o + step;
          if (next == o) break;
          c.SaveItem(item);
          mark->Fields.Style = static_cast<uint8_t>(next);
          c.Changed = true;
          break;
        }
        default:
          break;
      }
    } else {
      ResizePageObject(c, item, d, true);
    }
  }
  // Done lays out from FromPage, repaints and fires the change events.
  c.Done();
}

}  // namespace qs
