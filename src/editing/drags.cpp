/*
 * Turns mouse drags in a view into score edits. MoveSelection shifts every gathered item by a
 * pixel delta, and DragHandle reshapes the one grabbed element according to its handle code.
 * ConnectDragCommands and ConnectToolCommands bind these and the insertion tools to the view's
 * callbacks. Each drag runs inside one selection command and converts pixels to layout units with
 * TDragUnits. It ends in FinishDrag, which relays out from the lowest touched page when something
 * changed, then refreshes the windows and fires OnChanged with the view as sender.
 */
#include "editing/drags.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "editing/move.h"
#include "layout/dynamics.h"
#include "editing/pageobjects.h"
#include "editing/palette.h"
#include "editing/selection.h"
#include "editing/transpose.h"
#include "layout/sounding.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/units.h"
#include "view/grabhandles.h"
#include "view/window.h"

namespace qs {

namespace {

// Undo action code of both drag commands. The two bounds limit the pitch-line index a dragged note
// can reach.
constexpr uint8_t kActionDrag = 21;
constexpr int kLowestIndex = 6, kHighestIndex = 57;

// Nearest integer, halves to the even neighbour.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Adds in 64 bits and saturates, so a large drag pins the field at -32768 or 32767 instead of
// wrapping. Example: 32000 + 1000 stays 32767.
void Add16(int16_t& field, int64_t d) { field = static_cast<int16_t>(std::clamp<int64_t>(field + d, -32768, 32767)); }

struct TDragUnits {
  int Zoom, Scale;
  // Layout units at zoom 100 (page objects, sizes), and before the score's
  // scale (offsets of marks and curves).
  int P(int v) const { return static_cast<int>(static_cast<int64_t>(v) * 800 / Zoom); }
  // Divides by the score scale before the zoom, truncating at each step. Example: at Scale 50 and
  // Zoom 200, v = 10 gives 10*100/50 = 20, then 20*800/200 = 80.
  int S(int v) const { return static_cast<int>(static_cast<int64_t>(v) * 100 / Scale * 800 / Zoom); }
};

TQSStaff* StaffOf(const TQSNote& note) {
  TQSMeasure* m = note.GetMeasure();
  TQSPart* part = m ? m->Part() : nullptr;
  // The upper four bits of StaffVoice pick the staff within the part. Null when the note has no
  // measure or part.
  return part ? part->GetStaff(note.Fields.StaffVoice >> 4) : nullptr;
}

void MoveNote(TQSSelectionCommand& c, TQSWindow& view, TQSNote& note, int dy, bool dragged) {
  TQSStaff* staff = StaffOf(note);
  if (!staff) return;
  // Kept at 1 or more so the divisions below never divide by zero.
  const int sp = std::max(1, view.Geometry().StaffSpacePixels(*staff));
  if (staff->Fields.Tablature) {
    const int lines = std::max<int>(1, staff->Fields.LineCount);
    // Each staff space of drag moves one string, rounded half to even, and the string stays within
    // the staff's lines. A downward drag lowers the string number.
    const int string = std::clamp(note.Fields.TabString - RoundEven(static_cast<double>(dy) / sp), 0, lines - 1);
    if (string == note.Fields.TabString) return;
    c.SaveItem(&note);
    note.Fields.TabString = static_cast<uint8_t>(string);
    WriteFrettedPitch(note, *staff);
  } else {
    const int old = PitchLine(note.Fields.Pitch);
    // The note the drag started on takes the view's ghost line plus 35. Every other note moves two
    // lines per staff space. Example: sp 8 and dy 12 give 2*12/8 = 3, so the line index drops by
    // three.
    const int target = std::clamp(dragged ? view.GhostLine + 35 : old - RoundEven(2.0 * dy / sp), kLowestIndex,
                                  kHighestIndex);
    // An unchanged position returns before SaveItem, so a jitter adds nothing to undo.
    if (target == old) return;
    c.SaveItem(&note);
    note.Fields.TabFret = 0;
    // The line index splits into octave and step at seven steps per octave. Example: 30 gives
    // octave 4, step 2.
    note.Fields.Pitch = MakePitch(target / 7, target % 7);
  }
  c.AfterPitchChange(note);
  c.Changed = true;
}

// x, y, width and height of a box dragged by one of its eight handles;
// limited: the width stays above 0 and the height at least 100, else 64.
template <class Width>
void DragBox(int code, int d, int e, int16_t& x, int16_t& y, Width& w, Width& h, bool limited) {
  // Read as unsigned 16 bits, so an int16_t size still counts as 0..65535.
  const int W = static_cast<uint16_t>(w), H = static_cast<uint16_t>(h);
  // When limited, a width of 0 or less, or a height under 100, becomes 64 instead of being kept.
  auto width = [&](int v) { return !limited || v > 0 ? v : 64; };
  auto height = [&](int v) { return !limited || v >= 100 ? v : 64; };
  const bool left = grab::GrabsLeft(code), right = grab::GrabsRight(code);
  const bool top = grab::GrabsTop(code), bottom = grab::GrabsBottom(code);
  // A left or top handle moves the origin by the delta and shrinks the size by the same amount, so
  // the opposite edge stays put.
  if (left) Add16(x, d), w = static_cast<Width>(width(W - d));
  if (right) w = static_cast<Width>(width(W + d));
  if (top) Add16(y, e), h = static_cast<Width>(height(H - e));
  if (bottom) h = static_cast<Width>(height(H + e));
}

// A direct manipulation tells the views it was the view that changed the
// score: the layout pass from the first page touched when something
// changed, a repaint and OnChanged with the view as sender.
void FinishDrag(TQSSelectionCommand& c, TQSScore& score, TQSWindow& view,
                const std::function<void()>& afterLayout = {}) {
  // No page was touched: no relayout, no repaint and no event.
  if (c.FromPage >= kNoAffectedPage) return;
  if (c.Changed) {
    c.Recalculate();
    // Runs after Recalculate so its work reads the new layout. It is skipped when nothing changed.
    if (afterLayout) afterLayout();
  }
  score.RefreshWindowsFrom(c.FromPage);
  score.FireChanged(&view);
}

// The staves of a piece in order, part by part.
std::vector<TQSStaff*> PieceStaves(const TQSPiece& piece) {
  // Staves are listed part by part in staff order; DragBracket's indices count in this list.
  std::vector<TQSStaff*> out;
  for (int p = 0; p < piece.PartCount(); ++p)
    if (const TQSPart* part = piece.GetPart(p))
      for (int s = 0; s < part->StaffCount(); ++s) out.push_back(part->GetStaff(s));
  return out;
}

}  // namespace

// Moves the end of a bracket by giving staves its Group number. When the target lies past the run
// of staves that share the number, every staff up to the target joins. Otherwise the staves from
// the end of the run back to just after the target take the number of the staff after the run, or
// g + 1 when the run reaches the last staff.
void DragBracket(TQSStaff& bracket, const TQSStaff& targetStaff) {
  const TQSPart* part = bracket.Part();
  const TQSPiece* piece = part ? part->Piece() : nullptr;
  if (!piece) return;
  const std::vector<TQSStaff*> staves = PieceStaves(*piece);
  const int count = static_cast<int>(staves.size());
  auto indexOf = [&](const TQSStaff* staff) {
    const auto at = std::find(staves.begin(), staves.end(), staff);
    return at == staves.end() ? -1 : static_cast<int>(at - staves.begin());
  };
  const int own = indexOf(&bracket);
  // A bracket spans its own staff at least.
  const int target = std::max(indexOf(&targetStaff), own);
  // The target is already computed, but a bracket staff missing from its piece's list changes
  // nothing.
  if (own < 0) return;
  const uint16_t g = bracket.Fields.Group;
  int first = own + 1;  // F: the first staff after the bracket's with another number
  while (first < count && staves[static_cast<size_t>(first)]->Fields.Group == g) ++first;
  // Example: five staves, with the bracket on staff 0 and group 1 covering staves 0 and 1. Then
  // first is 2, and dragging to staff 3 gives staves 2 and 3 group 1.
  if (first < count && target >= first) {
    for (int i = first; i <= target; ++i) staves[static_cast<size_t>(i)]->Fields.Group = g;
    return;
  }
  // Shrinking, with the same run and target 0: v is staff 2's group and staff 1 takes it, so the
  // bracket covers staff 0 alone. When the run ends at the last staff, v is g + 1 and the loop
  // starts at count - 1.
  const uint16_t v = first < count ? staves[static_cast<size_t>(first)]->Fields.Group : static_cast<uint16_t>(g + 1);
  for (int i = std::min(first, count - 1); i > target; --i) staves[static_cast<size_t>(i)]->Fields.Group = v;
}

void MoveSelection(TQSScore& score, TQSWindow& view, int dx, int dy) {
  TQSSelectionCommand c(score, kActionDrag);
  if (!c.HasView()) return;
  c.Gather();
  if (c.Work.empty()) return;
  // Zoom and scale are kept at 1 or more because TDragUnits divides by both.
  const TDragUnits u{std::max(1, view.Zoom), std::max(1, score.Scale)};
  // Only the element last added to the selection follows the ghost line; all other notes move by
  // dy.
  const TQSItem* dragged = view.LastAddedElement ? view.LastAddedElement->Item : nullptr;
  try {
    for (TQSItem* item : c.Work) {
      if (!item) continue;
      const int k = item->ItemType;
      if (auto* note = dynamic_cast<TQSNote*>(item); note && k == kind::Note) {
        MoveNote(c, view, *note, dy, item == dragged);
      } else if (auto* rest = dynamic_cast<TQSPause*>(item); rest && k == kind::Pause) {
        // Rests move only vertically, and a delta that converts to zero saves nothing.
        if (u.S(dy) == 0) continue;
        c.SaveItem(item);
        Add16(rest->Fields.OffsetY, u.S(dy));
        c.Changed = true;
      } else if (k >= kind::Text) {
        if (ShiftItemOffsets(c, item, u.P(dx), u.P(dy))) c.Changed = true;
      } else if (ShiftItemOffsets(c, item, u.S(dx), u.S(dy))) {
        c.Changed = true;
      }
    }
  } catch (...) {
    FinishDrag(c, score, view);
    throw;
  }
  FinishDrag(c, score, view);
}

void DragHandle(TQSScore& score, TQSWindow& view, int dx, int dy) {
  TQSCalcItem* e = view.GrabbedElement;
  // Every handle except a bracket's needs an item behind the element.
  if (!e || (!e->Item && e->ElementType != element::PartBarline)) return;
  TQSSelectionCommand c(score, kActionDrag);
  if (!c.HasView()) return;
  const TDragUnits u{std::max(1, view.Zoom), std::max(1, score.Scale)};
  TQSItem* item = e->Item;
  const int k = item ? item->ItemType : 0;
  const int code = view.HandleCode;
  // Saves the item, lowers the relayout start to the element's page and marks the command changed.
  // Every branch that edits an item calls it before writing.
  auto save = [&] {
    c.SaveItem(item);
    c.LowerPageTo(e);
    c.Changed = true;
  };
  if (e->ElementType == element::PartBarline) {
    // The staves the bracket joins: no snapshot is taken of staff settings.
    if (!e->Staff || !view.TargetStaff) return;
    DragBracket(*e->Staff, *view.TargetStaff);
    c.LowerPageTo(e);
    c.Changed = true;
    FinishDrag(c, score, view);
    return;
  }
  if (e->ElementType == element::Stem) {
    auto* note = dynamic_cast<TQSNote*>(item);
    TQSStaff* staff = note ? StaffOf(*note) : nullptr;
    if (!note || !staff) return;
    const int size = std::max(1, static_cast<int>(staff->Fields.Scale));
    // dy is scaled by the zoom, the score scale and the staff's own Scale. Example: dy 10 with all
    // three at 100 gives 10*1000000/100/100/100 = 10.
    const int step = static_cast<int>(static_cast<int64_t>(dy) * 1000000 / u.Zoom / u.Scale / size);
    // The sign follows the stem direction, so dragging away from the head lengthens either stem.
    const int d = note->IsStemDown() ? step : -step;
    save();
    // The notes of a chord share one stem: each follows the drag alike. A
    // stem dragged past its head stops at length 0 rather than wrapping
    // round to a giant one.
    for (TQSNote* n : ChordOf(*note)) {
      // Each chord member is saved before its length changes, so undo restores every stem.
      c.SaveItem(n);
      n->Fields.StemLength = static_cast<uint8_t>(std::clamp(n->Fields.StemLength + d, 0, 255));
    }
  } else if (e->ElementType != element::Item) {
    return;
  } else if (auto* tie = dynamic_cast<TQSLiga*>(item); tie && k == kind::Liga) {
    auto& f = tie->Fields;
    const bool isTie = !tie->IsSlur();
    // Endpoint offsets convert as, for example, dx 5 at zoom 100 and scale 100 to 5*80000/100/100
    // = 40.
    auto off = [&](int v) { return static_cast<int64_t>(v) * 80000 / u.Zoom / u.Scale; };
    // t is the square root of the drawn box width over Param2, or 1 when Param2 is 0.
    // Control-point deltas are divided by it.
    const double t = e->Param2 == 0 ? 1.0 : std::sqrt(std::abs(static_cast<double>(e->Box2.Right - e->Box2.Left) / e->Param2));
    auto curve = [&](int v) { return RoundEven(v / t * 10000 * 8 / u.Zoom / u.Scale); };
    save();
    switch (code) {
      case grab::Start:
        Add16(f.StartX, off(dx)), Add16(f.StartY, off(dy));
        // A tie keeps both ends at one height: moving either end copies its new Y to the other. A
        // slur's ends stay independent.
        if (isTie) f.EndY = f.StartY;
        break;
      case grab::End:
        Add16(f.EndX, off(dx)), Add16(f.EndY, off(dy));
        if (isTie) f.StartY = f.EndY;
        break;
      case grab::FirstControl: Add16(f.CurveStartDX, curve(dx)), Add16(f.CurveStartDY, curve(dy)); break;
      case grab::SecondControl: Add16(f.CurveEndDX, curve(dx)), Add16(f.CurveEndDY, curve(dy)); break;
      default: break;
    }
  } else if (auto* lyric = dynamic_cast<TQSLyric*>(item);
             lyric && (k == kind::Lyric || k == kind::Term || k == kind::InstrumentName)) {
    save();
    auto& f = lyric->Fields;
    DragBox(code, u.P(dx), u.P(dy), f.OffsetX, f.OffsetY, f.Width, f.Height, true);
  } else if (auto* text = dynamic_cast<TQSText*>(item); text && k == kind::Text) {
    save();
    DragBox(code, u.P(dx), u.P(dy), text->Fields.X, text->Fields.Y, text->Fields.Width, text->Fields.Height, true);
  } else if (auto* image = dynamic_cast<TQSImage*>(item); image && k == kind::Image) {
    save();
    DragBox(code, u.P(dx), u.P(dy), image->Fields.X, image->Fields.Y, image->Fields.Width, image->Fields.Height, true);
  } else if (auto* rect = dynamic_cast<TQSRectangle*>(item); rect && (k == kind::Rectangle || k == kind::Ellipse)) {
    save();
    DragBox(code, u.P(dx), u.P(dy), rect->Fields.X, rect->Fields.Y, rect->Fields.Width, rect->Fields.Height, true);
  } else if (auto* line = dynamic_cast<TQSLine*>(item); line && k == kind::Line) {
    save();
    if (code == grab::Start) Add16(line->Fields.X1, u.P(dx)), Add16(line->Fields.Y1, u.P(dy));
    if (code == grab::End) Add16(line->Fields.X2, u.P(dx)), Add16(line->Fields.Y2, u.P(dy));
  } else if (auto* arc = dynamic_cast<TQSArc*>(item); arc && k >= kind::Arc && k <= kind::ChordSegment) {
    save();
    auto& f = arc->Fields;
    // Arc control points move freely; any other handle resizes the box without the size limits.
    if (code == grab::FirstControl) Add16(f.AX, u.P(dx)), Add16(f.AY, u.P(dy));
    else if (code == grab::SecondControl) Add16(f.BX, u.P(dx)), Add16(f.BY, u.P(dy));
    else DragBox(code, u.P(dx), u.P(dy), f.X, f.Y, f.Width, f.Height, false);
  } else if (auto* mark = dynamic_cast<TQSMark*>(item)) {
    auto& f = mark->Fields;
    if (k == kind::Accolade) {
      const TQSMeasure* measure = mark->GetMeasure();
      const int own = measure && measure->Part() ? measure->Part()->Index : 0;
      // The accolade's Value is its distance in parts to the target part. A target before its own
      // part is refused before anything is saved.
      if (view.TargetPart < own) return;
      save();
      f.Value = static_cast<uint16_t>(view.TargetPart - own);
    } else if (code == 4) {
      save();
      // A length before the mark's own start would wrap round: it ends at
      // the start instead.
      f.Value = static_cast<uint16_t>(std::clamp(view.TargetLength, 0, 65535));
      // A hairpin changes the velocities of the notes from its start on.
      if (k == kind::Dynamics && score.AutoVelocity) {
        // Velocities are recomputed after the relayout, from the hairpin's measure and time. The
        // return keeps FinishDrag from running a second time.
        FinishDrag(c, score, view, [&] {
          if (TQSMeasure* m = mark->GetMeasure(); m && m->Part()) c.CalcVelocities(*m->Part(), m->Index, f.Time, true);
        });
        return;
      }
    } else if (k == kind::Arpeggio) {
      save();
      // dy is scaled to zoom 100 and divided by 8, truncating. Example: dy 20 at zoom 100 adds 2.
      f.Value = static_cast<uint16_t>(f.Value + (dy * 100 / u.Zoom) / 8);
    } else if (k == kind::Hang || k == kind::BarreBracket) {
      save();
      f.Value = static_cast<uint16_t>(f.Value + u.P(dy));
    } else if (k == kind::Hand) {
      const int d = dy * 100 / u.Zoom;
      // With Kind 0, dragging down raises Value; with any other Kind it lowers it. The result
      // never drops below 0, and an unchanged value leaves no undo step.
      const int v = std::max(0, f.Kind == 0 ? f.Value + d : f.Value - d);
      if (v == f.Value) return;
      save();
      f.Value = static_cast<uint16_t>(v);
    } else {
      return;
    }
  } else {
    return;
  }
  FinishDrag(c, score, view);
}

void ConnectDragCommands(TQSWindow& view) {
  // Each callback forwards the delta only when the view has a score.
  view.OnMoveSelection = [](TQSWindow& v, int dx, int dy) {
    if (v.Score) MoveSelection(*v.Score, v, dx, dy);
  };
  view.OnDragHandle = [](TQSWindow& v, int dx, int dy) {
    if (v.Score) DragHandle(*v.Score, v, dx, dy);
  };
}

void ConnectToolCommands(TQSWindow& view) {
  view.OnInsertLine = [](TQSWindow& v, int x1, int y1, int x2, int y2) {
    // Each insertion takes the view's current tool pen settings; rectangles and arcs also take its
    // brush.
    if (v.Score)
      InsertLine(*v.Score, x1, y1, x2, y2, v.ToolPenWidth, v.ToolPenColor, v.ToolPenStyle,
                 static_cast<uint8_t>(v.ToolLineEnds));
  };
  view.OnInsertRectangle = [](TQSWindow& v, int kind, int left, int top, int width, int height) {
    if (v.Score)
      InsertRectangle(*v.Score, kind, left, top, width, height, v.ToolPenWidth, v.ToolPenColor, v.ToolPenStyle,
                      v.ToolBrushColor, v.ToolBrushStyle);
  };
  view.OnInsertArc = [](TQSWindow& v, int kind, int left, int top, int width, int height) {
    if (v.Score)
      InsertArc(*v.Score, kind, left, top, width, height, v.ToolPenWidth, v.ToolPenColor, v.ToolPenStyle,
                v.ToolBrushColor, v.ToolBrushStyle);
  };
  view.OnInsertLiga = [](TQSWindow& v, TQSNote* note, int style, int length, int staffByte, int yOffset) {
    if (v.Score && note)
      InsertLiga(*v.Score, note, static_cast<uint8_t>(style), length, static_cast<uint8_t>(staffByte), yOffset);
  };
}

}  // namespace qs
