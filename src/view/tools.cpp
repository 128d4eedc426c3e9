// Drawing straight onto the page: the rubber figures of the shape tools and
// of the tie/slur tool, the ghost of an armed palette item under the mouse,
// and what a finished tool hands to the insertion commands. Everything here
// is drawn in XOR on the window; the tool figure's calls are kept, so that
// drawing them again takes it away even after the layout under it changed.
#include <algorithm>
#include <cmath>

#include "base/mathutil.h"
#include "layout/sounding.h"
#include "platform/canvas.h"
#include "platform/drawdevice.h"
#include "platform/forms.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/units.h"
#include "view/tools.h"
#include "view/window.h"

namespace qs {

namespace {

// Semitones above the octave's first step for each of the seven diatonic steps. The note played
// while dragging (below) adds the entry for the step to twelve times the octave.
constexpr int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

// The rectangle spanned by two drag corners, whichever way the drag went: a=(50,10), b=(20,40)
// gives (20,10,50,40).
TRect Normalized(TPoint a, TPoint b) {
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

}  // namespace

// ------------------------------------------------------------ figures

TBrush MakeBrush(TColor color, TBrushStyle style) {
  TBrush brush;
  brush.Color = color;
  brush.Style = style;
  return brush;
}

// A filled triangle at tip, pointing along from→tip. Its base lies 6 pixels back and reaches about
// one pixel to each side, so from (0,0) to tip (10,0) it is (10,0),(4,1),(4,-1). The pen's style
// and the brush are changed only for the polygon and then restored, but the pen mode is kept, so
// on the XOR overlay the head is XORed like the line.
void DrawArrowHead(TCanvas& canvas, TPoint from, TPoint tip) {
  const double angle = from.X == tip.X ? (tip.Y >= from.Y ? M_PI / 2 : -M_PI / 2)
                                       : std::atan2(static_cast<double>(tip.Y - from.Y), tip.X - from.X);
  const double c = std::cos(angle), s = std::sin(angle);
  const TPoint back{tip.X - Round(6 * c), tip.Y - Round(6 * s)};
  const TPoint a{back.X - Round(s), back.Y + Round(c)}, b{back.X + Round(s), back.Y - Round(c)};
  const TPen pen = canvas.Pen();
  const TBrush brush = canvas.Brush();
  canvas.Pen().Style = psSolid;
  canvas.Brush() = MakeBrush(pen.Color, bsSolid);
  canvas.Polygon({tip, a, b});
  canvas.Pen() = pen;
  canvas.Brush() = brush;
}

// One piece of the slur figure: a straight line for a slide, otherwise a cubic Bézier. Its control
// points lie one n-th of the chord in from each end, turned 20° up, or down with below. Example:
// a=(0,100), b=(200,100) gives n=5, dx=40, c1=(38,86), c2=(162,86), so the curve bows upward on
// screen. For a first piece, n of 2 or 3 becomes 4 and n below 2 becomes 2. For a later piece, any
// n below 4 becomes 4.
void DrawSlurSegment(TCanvas& canvas, TPoint a, TPoint b, bool below, bool slide, bool later) {
  if (slide) {
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
    return;
  }
  // The chord width divided by 40, in integer pixels.
  int n = (b.X - a.X) / 40;
  if (later)
    n = std::clamp(n, 4, 10);
  else
    n = n < 2 ? 2 : std::clamp(n, 4, 10);
  const double dx = (b.X - a.X) / n, dy = (b.Y - a.Y) / n;
  const double angle = (below ? -20.0 : 20.0) * M_PI / 180.0;
  const double sn = std::sin(angle), cs = std::cos(angle);
  const TPoint c1{a.X + Round(dx * cs + dy * sn), a.Y + Round(-dx * sn + dy * cs)};
  const TPoint c2{b.X - Round(dx * cs - dy * sn), b.Y - Round(dx * sn + dy * cs)};
  canvas.PolyBezier({a, c1, c2, b});
}

// ------------------------------------------------------------ tools

void TQSWindow::StartTool(uint8_t tool, int x, int y) {
  // The old figure must be taken away while ToolCode still describes it. All three points then
  // start at the press.
  HideToolFeedback();
  ToolCode = tool;
  DragStart = DragPoint = LastPoint = {x, y};
  ShowToolFeedback();
}

// Without a host screen the overlay does nothing. Otherwise it saves the device context, clips to
// the page area and sets the dotted white XOR pen with a hollow brush until it is destroyed.
TQSWindow::TXorOverlay::TXorOverlay(const TQSWindow& view)
    : screen_(view.Host() ? view.Host()->Screen() : nullptr) {
  if (!screen_) return;
  level_ = screen_->SaveDC();
  screen_->IntersectClipRect(view.GetPageAreaRect());
  screen_->Pen() = TPen{clWhite, 1, psDot, pmXor};
  screen_->Brush() = MakeBrush(clWhite, bsClear);
}

// Restoring the saved level also undoes the clip, pen and brush set above.
TQSWindow::TXorOverlay::~TXorOverlay() {
  if (screen_) screen_->RestoreDC(level_);
}

namespace {

// Passes the calls on to the screen and keeps them: the same calls drawn
// again in XOR take the figure away.
class TKeepingDevice : public TDrawDevice {
 public:
  TKeepingDevice(TDrawDevice& target, std::vector<TCanvasOp>& kept) : target_(target), kept_(kept) {}
  int PixelsPerInchX() const override { return target_.PixelsPerInchX(); }
  int PixelsPerInchY() const override { return target_.PixelsPerInchY(); }
  void Draw(const TCanvasOp& op) override {
    target_.Draw(op);
    kept_.push_back(op);
    // The kept copy drops its bitmap pointer, so the list holds only the drawing call itself.
    kept_.back().Bitmap = nullptr;
  }
  // Graphics ops reach the screen but are not kept, so hiding the figure does not undraw them.
  void Draw(const TGraphicsOp& op) override { target_.Draw(op); }

 private:
  TDrawDevice& target_;
  std::vector<TCanvasOp>& kept_;
};

}  // namespace

void TQSWindow::ShowToolFeedback() {
  TCanvas* target = Host() ? Host()->Screen() : nullptr;
  // A figure already shown is not drawn again, since a second XOR pass would erase it.
  if (!Score || !target || toolFigureShown_) return;
  toolFigure_.clear();
  toolFigureShown_ = true;
  // The whole figure, whatever part of the screen a repaint has clipped
  // to: it is taken away whole.
  TCanvas screen(std::make_shared<TKeepingDevice>(target->Device(), toolFigure_));
  screen.SetViewportOrg(target->ViewportOrg().X, target->ViewportOrg().Y);
  screen.IntersectClipRect(GetPageAreaRect());
  screen.Pen() = TPen{clWhite, 1, psDot, pmXor};
  screen.Brush() = MakeBrush(clWhite, bsClear);
  const TPoint s = DragStart, p = DragPoint;
  const TRect r = Normalized(s, p);
  switch (ToolCode) {
    // No shape tool: feedback for a dragged handle if one is held, otherwise the ghost of the
    // armed item on any staff (part -1).
    case 0:
      if (HandleDragging && HandleCode != 0)
        DrawHandleFeedback(screen);
      else if (ArmedItem != 0)
        DrawGhost(screen, -1);
      break;
    case kToolLine:
      screen.MoveTo(s.X, s.Y);
      screen.LineTo(p.X, p.Y);
      break;
    case kToolRectangle:
      screen.Rectangle(r);
      break;
    case kToolEllipse:
      screen.Ellipse(r);
      break;
    case kToolArc:
      // Arc, pie and chord take the rectangle's top-left and bottom-right corners as their start
      // and end points.
      screen.Arc(r.Left, r.Top, r.Right, r.Bottom, r.Left, r.Top, r.Right, r.Bottom);
      break;
    case kToolPie:
      screen.Pie(r.Left, r.Top, r.Right, r.Bottom, r.Left, r.Top, r.Right, r.Bottom);
      break;
    case kToolChordSegment:
      screen.Chord(r.Left, r.Top, r.Right, r.Bottom, r.Left, r.Top, r.Right, r.Bottom);
      break;
    // The ghost keeps to the cursor's part, and the curve runs from the press to the ghost.
    case kToolLiga:
      DrawGhost(screen, CursorPosition.Part);
      DrawSlurFeedback(screen);
      break;
    default:
      break;
  }
  // Flushed only when something was drawn.
  if (!toolFigure_.empty()) Host()->Flush(GetPageAreaRect());
}

void TQSWindow::HideToolFeedback() {
  // The flag is cleared before replaying, so a nested call cannot replay the figure twice.
  if (!toolFigureShown_) return;
  toolFigureShown_ = false;
  TCanvas* target = Host() ? Host()->Screen() : nullptr;
  if (target && !toolFigure_.empty()) {
    // Replaying the kept ops on the device, not through a canvas that a repaint may have clipped,
    // XORs every pixel of the figure back.
    for (const TCanvasOp& op : toolFigure_) target->Device().Draw(op);
    Host()->Flush(GetPageAreaRect());
  }
  toolFigure_.clear();
}

void TQSWindow::RefreshToolFeedback() {
  // Redraws a shown figure for the current layout and drag point. A hidden one stays hidden.
  if (!toolFigureShown_) return;
  HideToolFeedback();
  ShowToolFeedback();
}

void TQSWindow::FinishTool() {
  const uint8_t tool = ToolCode;
  // Both drag points go into page units of the cursor's page.
  const TPoint a = geometry_.ClientToPageUnits(DragStart, CursorPosition.Page),
               b = geometry_.ClientToPageUnits(DragPoint, CursorPosition.Page);
  const TRect r = Normalized(a, b);
  switch (tool) {
    case kToolLine:
      // The line handler receives the end point first, then the start.
      if (OnInsertLine) OnInsertLine(*this, b.X, b.Y, a.X, a.Y);
      break;
    case kToolRectangle: case kToolEllipse:
      // Shapes receive the normalized box as left, top, width and height.
      if (OnInsertRectangle) OnInsertRectangle(*this, tool, r.Left, r.Top, r.Width(), r.Height());
      break;
    case kToolArc: case kToolPie: case kToolChordSegment:
      if (OnInsertArc) OnInsertArc(*this, tool, r.Left, r.Top, r.Width(), r.Height());
      break;
    case kToolLiga:
      FinishSlurTool();
      break;
    default:
      break;
  }
  // Whatever the tool was, it ends here together with the rubber band and outline states.
  ToolCode = 0;
  RubberBand = false;
  OutlineFlag = false;
}

// ------------------------------------------------------------ ghost step

bool TQSWindow::LocateGhost(TPoint client, int part, TGhostPlace& g) const {
  const TPoint p = geometry_.ClientToCanvas(client);
  // Pages are searched up to both the page count and the size of the grid.
  for (int j = 0; j < geometry_.PageCount && j < static_cast<int>(geometry_.PageGrid.size()); ++j) {
    const TRect& pr = geometry_.PageGrid[static_cast<size_t>(j)].Rect;
    if (!pr.Contains(p)) continue;
    const TQSCalcPage* page = LayoutPage(j);
    // A page with no layout record (LayoutPage gives none while the layout is outdated) places no
    // ghost.
    if (!page) return false;
    const int y = p.Y - pr.Top, x = p.X - pr.Left;
    // The staff a click here would go to; the notes' ghost keeps to the
    // cursor's part.
    const TQSCalcStaff* row = part >= 0 ? nullptr : ClickedRow(*page, y);
    // For a given part, the loop keeps the last row of that part (of the cursor's piece when the
    // part has a piece). It stops at the first row of any part whose lower bound reaches the
    // mouse, once a match exists. With the part on rows 0 and 3 and the mouse in row 2, row 0 is
    // chosen.
    for (int i = 0; part >= 0 && i < page->StaffRowCount; ++i) {
      const TQSCalcStaff* sr = page->StaffRows.At(i);
      if (!sr || !sr->Staff || !sr->System) continue;
      const TQSPart* owner = sr->Staff->Part();
      if (owner && owner->Index == part && (!owner->Piece() || owner->Piece()->Index == CursorPosition.Piece))
        row = sr;
      if (row && (geometry_.Px(sr->LowerBound) >= y || i == page->StaffRowCount - 1)) break;
    }
    if (!row || !row->Staff || !row->System) return false;
    // Above the first staff's band (the top margin, the title) the armed
    // item shows no ghost.
    if (part < 0 && y < geometry_.Px(row->UpperBound)) return false;
    const TQSCalcSystem& system = *row->System;
    // The measure is the last one whose left edge is at or left of the mouse. If none is, the
    // first measure is used.
    const TQSCalcMeasure* slot = system.Measures.At(0);
    for (int k = 0; k < system.MeasureCount; ++k)
      if (const TQSCalcMeasure* m = system.Measures.At(k); m && geometry_.Px(m->Box.Left) <= x) slot = m;
    if (!slot) return false;
    int under = 0;
    const int length = std::min<int>(slot->Length, static_cast<int>(slot->Positions.size()));
    // under becomes the last tick index whose position is at or left of the mouse, bounded by both
    // Length and Positions.
    for (int t = 0; t < length; ++t)
      if (geometry_.Px(slot->Box.Left + slot->Positions[static_cast<size_t>(t)]) <= x) under = t;
    g = {};
    g.Page = j;
    g.PageLeft = pr.Left;
    g.PageTop = pr.Top;
    g.Row = row;
    g.Slot = slot;
    g.Staff = row->Staff->Index;
    g.Offset = static_cast<int16_t>(y * 8 - row->TopLine * Zoom / 100);
    g.Measure = slot->MeasureIndex;
    // The note, rest or note repeat of that staff (of any staff in a
    // measure whose operations take every voice) nearest the tick under the
    // mouse.
    const TQSPart* owner = row->Staff->Part();
    const TQSMeasure* measure = owner ? owner->GetMeasure(slot->MeasureIndex) : nullptr;
    // best starts at tick 0 and changes only when a candidate is strictly nearer. With under=7 and
    // items at 4 and 10, it stays 4.
    int best = 0;
    if (measure)
      for (const TQSItem* item : measure->Items) {
        const int k = item->ItemType;
        if (k != kind::Note && k != kind::Pause && k != kind::NoteRepeat) continue;
        // The high bits of StaffVoice hold the staff index, which is compared with the ghost's
        // staff.
        if (!measure->AllVoices() && (item->StaffVoice() >> 4) != g.Staff) continue;
        const int t = item->TimePosition();
        if (std::abs(t - under) < std::abs(best - under)) best = t;
      }
    g.Tick = best;
    // The tick is clamped into Positions before indexing. An empty Positions gives the measure's
    // left edge.
    const int tick = std::clamp(best, 0, std::max(0, static_cast<int>(slot->Positions.size()) - 1));
    g.X = geometry_.Px(slot->Box.Left + (slot->Positions.empty() ? 0 : slot->Positions[static_cast<size_t>(tick)])) +
          pr.Left;
    const TQSStaff& staff = *row->Staff;
    // At least one pixel, so the divisions below never divide by zero.
    const int sp = std::max(1, geometry_.StaffSpacePixels(staff));
    g.Spacing = sp;
    g.Tablature = staff.Fields.Tablature;
    const int top = geometry_.Px(row->TopLine) + pr.Top;
    // A tablature note snaps to a string, numbered from the lowest line up and clamped to the
    // strings present. Example: 6 lines, sp=8, top=100 gives bottom=140, and a mouse at y=125
    // rounds 1.875 to 2 with Y=124.
    if (ArmedItem == 1 && g.Tablature) {
      const int lines = std::max<int>(1, staff.Fields.LineCount);
      int bottom = top + sp * (lines - 1);
      if (lines == 1) bottom += 2 * sp;
      else if (lines == 2) bottom += sp;
      else if (lines == 4) bottom += sp / 2;
      g.Line = std::clamp(Round(static_cast<double>(bottom - p.Y) / sp), 0, lines - 1);
      g.Y = bottom - sp * g.Line;
    } else {
      const int reference = top + 5 * sp;
      g.Line = Round(2.0 * (reference - p.Y) / sp);
      g.Y = reference - g.Line * sp / 2;
    }
    g.MouseX = p.X;
    g.MouseY = p.Y;
    g.ClefShift = 0;
    // Only on a staff with notes: the shift comes from the clef that applies at the tick to the
    // staff's first voice, and only for clef kinds below 12.
    if (!g.Tablature && owner) {
      const auto* clef = dynamic_cast<const TQSMark*>(
          slot->ClefFor(owner, staff.SystemRow, MakeStaffVoice(g.Staff, 0), g.Tick));
      if (clef && clef->Fields.Kind < 12) g.ClefShift = ClefKindOffset(clef->Fields.Kind);
    }
    return true;
  }
  return false;
}

bool TQSWindow::GhostAt(TPoint p, int part) {
  TGhostPlace g;
  if (!LocateGhost(p, part, g)) return false;
  // Only the pitch line is taken from the placement, with the clef shift added.
  GhostLine = g.Line + g.ClefShift;
  return true;
}

// The ghost of the armed item (or of the tie/slur tool's end) at the drag
// point; updates the ghost fields, and on a new pitch line shows the hint
// and sounds a dragged note.
void TQSWindow::DrawGhost(TCanvas& screen, int part) {
  TGhostPlace g;
  if (!LocateGhost(DragPoint, part, g)) return;
  GhostStaff = g.Staff;
  GhostMeasure = g.Measure;
  GhostTick = g.Tick;
  GhostOffset = g.Offset;
  const TQSCalcStaff& row = *g.Row;
  const TQSCalcSystem& system = *row.System;
  const int level = screen.SaveDC();
  const int r = geometry_.RulerWidth();
  // Offsets the canvas by the ruler width minus the scroll positions, so page pixels land where
  // they show in the client.
  screen.SetViewportOrg(r - geometry_.HorzBar.Position, r - geometry_.VertBar.Position);
  screen.Pen().Width = 1;
  auto rowAt = [&](int i) { return system.PageRecord ? system.PageRecord->StaffRows.At(i) : nullptr; };
  auto py = [&](int v) { return geometry_.Px(v) + g.PageTop; };
  bool drawn = true;
  // With a part given and nothing armed (the tie/slur tool's end), the ghost is drawn as for code
  // 1.
  const int code = part >= 0 && ArmedItem == 0 ? 1 : ArmedItem;
  if (code == 1) {
    if (g.Tablature) {
      screen.Rectangle(g.X - g.Spacing / 2, g.Y - g.Spacing / 2, g.X + g.Spacing / 2, g.Y + g.Spacing / 2);
    } else {
      screen.Pen().Style = psSolid;
      const int top = py(row.TopLine);
      int y = top + 5 * g.Spacing;
      // Ledger lines one staff space apart, below the reference line for every two positions down
      // to Line and above the top line from position 12 up. Line -4 gives two, at top+5sp and
      // top+6sp.
      for (int pos = 0; pos > g.Line; pos -= 2, y += g.Spacing) {
        screen.MoveTo(g.X - 4, y);
        screen.LineTo(g.X + 4, y);
      }
      y = top - g.Spacing;
      for (int pos = 12; pos < g.Line; pos += 2, y -= g.Spacing) {
        screen.MoveTo(g.X - 4, y);
        screen.LineTo(g.X + 4, y);
      }
      screen.MoveTo(g.X - 6, g.Y);
      screen.LineTo(g.X + 6, g.Y);
    }
  } else {
    // The other codes draw a dotted arrow from the mouse to the column ax, aimed between heights v
    // and w, which start as the staff's top and bottom lines.
    int ax = g.X, v = py(row.TopLine), w = py(row.BottomLine);
    const TQSCalcSystemPart* sp = row.Staff->Part() ? system.Parts.At(row.Staff->Part()->Index) : nullptr;
    const TQSCalcStaff* firstRow = rowAt(system.FirstRow);
    const TQSCalcStaff* lastRow = rowAt(system.LastRow);
    const int sysTop = firstRow ? py(firstRow->TopLine) : v, sysBottom = lastRow ? py(lastRow->BottomLine) : w;
    const int left = geometry_.Px(g.Slot->Box.Left) + g.PageLeft, right = geometry_.Px(g.Slot->Box.Right) + g.PageLeft;
    switch (code) {
      // The anchor is the note (for code 3 also a rest) of the measure whose box centre is nearest
      // the mouse, by horizontal plus vertical distance. With none, nothing is drawn.
      case 2: case 3: {
        const TQSCalcItem* nearest = nullptr;
        int best = 100000;
        for (int i = 0; i < g.Slot->ItemCount; ++i) {
          const TQSCalcItem* e = g.Slot->Items.At(i);
          if (!e || !e->Item || e->ElementType != element::Item) continue;
          const int k = e->Item->ItemType;
          if (k != kind::Note && !(code == 3 && k == kind::Pause)) continue;
          const int cx = geometry_.Px((e->Box.Left + e->Box.Right) / 2) + g.PageLeft;
          const int cy = geometry_.Px((e->Box.Top + e->Box.Bottom) / 2) + g.PageTop;
          const int d = std::abs(cx - g.MouseX) + std::abs(cy - g.MouseY);
          if (d < best) best = d, nearest = e;
        }
        if (!nearest) drawn = false;
        else {
          ax = geometry_.Px((nearest->Box.Left + nearest->Box.Right) / 2) + g.PageLeft;
          v = geometry_.Px(nearest->Box.Top) + g.PageTop;
          w = geometry_.Px(nearest->Box.Bottom) + g.PageTop;
        }
        break;
      }
      case 4: break;
      case 5: case 6: {
        const TQSCalcStaff* a = sp ? rowAt(sp->FirstRow) : nullptr;
        const TQSCalcStaff* b = sp ? rowAt(sp->LastRow) : nullptr;
        // The span of all rows of the staff's part in this system. Code 6 narrows it to its middle
        // height at the first row's left edge.
        if (a && b) v = py(a->TopLine), w = py(b->BottomLine);
        if (code == 6) {
          ax = a ? geometry_.Px(a->Left) + g.PageLeft : ax;
          v = w = (v + w) / 2;
        }
        break;
      }
      case 7: v = sysTop, w = sysBottom; break;
      case 8: ax = left, v = sysTop, w = sysBottom; break;
      case 9: ax = right, v = sysTop, w = sysBottom; break;
      case 10: ax = (left + right) / 2, v = sysTop, w = sysBottom; break;
      default: drawn = false; break;
    }
    if (drawn) {
      screen.Pen().Style = psDot;
      // Above the span the arrow ends at its top, below it at its bottom, and inside it at its
      // middle.
      const int ty = g.MouseY < v ? v : g.MouseY > w ? w : (v + w) / 2;
      screen.MoveTo(g.MouseX, g.MouseY);
      screen.LineTo(ax, ty);
      DrawArrowHead(screen, {g.MouseX, g.MouseY}, {ax, ty});
    }
  }
  screen.RestoreDC(level);
  // When nothing was drawn, the placement fields above are already set but GhostLine keeps its old
  // value.
  if (!drawn) return;
  const int line = g.Line + g.ClefShift;
  // The hint and the sound follow only a change of pitch line, so moving along the same line
  // repeats neither.
  if (line == GhostLine) return;
  GhostLine = line;
  if (ArmedItem == 1) {
    if (GetPageAreaRect().Contains(DragPoint)) ShowPitchHint(g.Tablature);
    else Application().CancelHint();
  }
  if (MoveDragging && LastAddedElement && OnPlayNote)
    if (const auto* note = dynamic_cast<const TQSNote*>(LastAddedElement->Item)) {
      const TQSPart* owner = row.Staff->Part();
      const int index = line + 35;
      const int place = (index / 7) * 12 + kSemitones[((index % 7) + 7) % 7];
      int channel = owner ? owner->Channel() : 0, key = place + (owner ? owner->TransportShift() : 0);
      // On a drum staff the drum the dragged note's head has at its new place.
      MapDrumNote(*Score, place, note->Fields.HeadStyle, channel, key);
      OnPlayNote(*this, channel, owner ? owner->Fields.Instrument : 0, key, 16, note->Fields.Velocity);
    }
}

void TQSWindow::ShowPitchHint(bool tablature) {
  if (ArmedItem == 0 || !Score) return;
  if (tablature) {
    // Tablature shows the cursor's fret number, not the ghost's.
    SetHint(std::to_string(CursorFret));
  } else {
    const std::string& names = Score->NoteNames;
    // The step's letter from the score's note names: GhostLine 2 gives (37 mod 7)=2, the third
    // name. Names shorter than that give an empty hint.
    const int i = ((GhostLine + 35) % 7 + 7) % 7;
    SetHint(i < static_cast<int>(names.size()) ? std::string(1, names[static_cast<size_t>(i)]) : std::string());
  }
  // The pitch shows at once and follows the mouse.
  TApplication& app = Application();
  // Cancelling the old hint and setting a zero pause before activating makes the new one appear at
  // the drag point at once.
  app.CancelHint();
  SetShowHint(true);
  app.HintPause = 0;
  if (HasParent()) app.ActivateHint(ClientToScreen(DragPoint), Hint());
}

void TQSWindow::ArmPaletteItem(int code, bool lyrics) {
  // Arming what is already armed leaves the figure untouched.
  if (code == ArmedItem && lyrics == ArmedLyrics) return;
  // The shown figure depends on ArmedItem, so it is taken away before the change.
  HideToolFeedback();
  ArmedItem = code;
  ArmedLyrics = lyrics;
  // No real line equals this value, so the next ghost drawn counts as a new pitch line and shows
  // its hint.
  GhostLine = INT32_MIN;
  if (code == 0) {
    SetHint("");
    Application().CancelHint();
  }
  ShowToolFeedback();
}

// ------------------------------------------------------------ slur tool

void TQSWindow::DrawSlurFeedback(TCanvas& screen) {
  TGhostPlace g;
  if (!LocateGhost(DragPoint, CursorPosition.Part, g)) return;
  const TQSCalcSystem* start = CursorSystem();
  const TQSCalcSystem* end = g.Row->System;
  if (!start) return;
  const bool below = (LigaStyle & TQSLiga::kBelow) != 0, slide = (LigaStyle & TQSLiga::kSlide) != 0;
  const TPoint s = DragStart;
  const int r = geometry_.RulerWidth();
  // From a system's page units to client pixels through its page's origin, the ruler and the
  // scroll position.
  auto cx = [&](const TQSCalcSystem& sys, int v) {
    const TPoint o = geometry_.PageOrigin(sys.Page);
    return geometry_.Px(v) + o.X + r - geometry_.HorzBar.Position;
  };
  auto cy = [&](const TQSCalcSystem& sys, int v) {
    const TPoint o = geometry_.PageOrigin(sys.Page);
    return geometry_.Px(v) + o.Y + r - geometry_.VertBar.Position;
  };
  const int endX = g.X + r - geometry_.HorzBar.Position, endY = DragPoint.Y;
  if (start == end) {
    // An end left of the press on the same system draws nothing.
    if (endX < s.X) return;
    if (slide) {
      // At zoom 100 and scale 100, both ends of the slide line are trimmed by 8 pixels.
      const int inset = Zoom * Score->Scale * 8 / 10000;
      screen.MoveTo(s.X + inset, s.Y);
      screen.LineTo(endX - inset, endY);
    } else {
      DrawSlurSegment(screen, s, {endX, endY}, below, false, false);
    }
    return;
  }
  // A later system: to the start system's end, across every system between,
  // and from the end system's start to the end point.
  const int startRight = cx(*start, start->Right);
  if (startRight < s.X) return;
  DrawSlurSegment(screen, s, {startRight, s.Y}, below, slide, false);
  bool passed = false;
  // Pages are walked from the start system's page. Systems up to and including the start are
  // skipped, and each later system gets a segment at its first row's top line (bottom line when
  // below), from its first position to its right edge. The walk stops at the end system.
  for (int pi = start->Page; pi < Score->LaidOutPages; ++pi) {
    const TQSCalcPage* page = LayoutPage(pi);
    if (!page) continue;
    for (int si = 0; si < page->SystemCount; ++si) {
      const TQSCalcSystem* sys = page->Systems.At(si);
      if (!sys) continue;
      if (sys == start) {
        passed = true;
        continue;
      }
      if (!passed) continue;
      const TQSCalcMeasure* first = sys->Measures.At(0);
      const int left = first ? cx(*sys, first->Box.Left + (first->Positions.empty() ? 0 : first->Positions[0])) : 0;
      if (sys == end) {
        // The last piece is drawn only when the ghost's measure lies in the end system.
        if (g.Measure >= sys->FirstMeasure) DrawSlurSegment(screen, {left, endY}, {endX, endY}, below, slide, true);
        return;
      }
      const TQSCalcStaff* row = page->StaffRows.At(sys->FirstRow);
      if (!row) continue;
      const int y = cy(*sys, below ? row->BottomLine : row->TopLine);
      DrawSlurSegment(screen, {left, y}, {cx(*sys, sys->Right), y}, below, slide, true);
    }
  }
}

void TQSWindow::FinishSlurTool() {
  TQSPiece* piece = ActivePiece();
  TQSPart* part = ActivePart();
  if (!piece || !part || !Score) return;
  const TQSCursorPosition& c = CursorPosition;
  // A ghost before the cursor inserts nothing.
  if (GhostMeasure < c.Measure || (GhostMeasure == c.Measure && GhostTick < c.Tick)) return;
  auto slotLength = [&](int m) {
    const auto* slot = m >= 0 && m < static_cast<int>(piece->Slots.size())
                           ? dynamic_cast<const TQSCalcMeasure*>(piece->Slots[static_cast<size_t>(m)])
                           : nullptr;
    return slot ? static_cast<int>(slot->Length) : 0;
  };
  // The length in ticks runs from the cursor to the ghost. Example: cursor at measure 3, tick 30
  // and ghost at measure 5, tick 12, with measures of 96 ticks, gives 96-30+96+12=174.
  int length = GhostTick - c.Tick;
  if (GhostMeasure != c.Measure) {
    length = slotLength(c.Measure) - c.Tick + GhostTick;
    for (int m = c.Measure + 1; m < GhostMeasure; ++m) length += slotLength(m);
  }
  if (GhostStaff < 0 || GhostStaff >= part->StaffCount()) return;
  TQSNote* note = LastAddedElement ? dynamic_cast<TQSNote*>(LastAddedElement->Item) : nullptr;
  if (!note) return;
  int style = LigaStyle, offset = GhostOffset, shift = 0;
  // A zero length on a note outside a grace group ties from the note's own start over its
  // RealLength at offset 0, and marks it FromStart unless it is a slide.
  if (length == 0 && !note->GraceGroup()) {
    if (!(style & TQSLiga::kSlide)) style |= TQSLiga::kFromStart;
    offset = 0;
    length = note->Fields.RealLength;
  } else {
    const auto* slot = GhostMeasure < static_cast<int>(piece->Slots.size())
                           ? dynamic_cast<const TQSCalcMeasure*>(piece->Slots[static_cast<size_t>(GhostMeasure)])
                           : nullptr;
    const TQSStaff* staff = part->GetStaff(GhostStaff);
    if (!slot || !staff) return;
    // As the layout places the staff's notes: a staff without a clef (one
    // Add staff made) as one of a treble clef.
    shift = slot->ClefOffsetFor(part, staff->SystemRow, MakeStaffVoice(GhostStaff, 0), GhostTick, nullptr);
  }
  const TQSStaff* staff = part->GetStaff(GhostStaff);
  // One line space in screen pixels: ScreenPixelsPerInch times the page's line space in Tenths,
  // divided by 254.
  const int space = Round(static_cast<double>(ScreenPixelsPerInch) * Score->Page.Tenths(TQSPage::dLineSpace) / 254);
  // In 64 bits: the ghost offset at zoom 100, less half the clef shift times space*8.
  int64_t m = static_cast<int64_t>(offset) * 100 / Zoom - static_cast<int64_t>(shift) * space * 8 / 2;
  const int size = staff ? staff->Fields.Scale : 100;
  // Both scales are percentages; the max(1, …) keeps a zero scale from dividing by zero.
  if (!(Score->Scale == 100 && size == 100)) m = m * 10000 / std::max(1, Score->Scale) / std::max(1, size);
  if (OnInsertLiga)
    OnInsertLiga(*this, note, style, length, GhostStaff << 4, static_cast<int>(Score->Scale * m / 100));
}

}  // namespace qs
