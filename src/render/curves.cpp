// Ties and slurs, tuplet brackets, dynamics and hairpins: the elements
// that go through the anti-aliased surface when there is one.
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/mathutil.h"
#include "platform/graphics.h"
#include "render/measurerenderer.h"
#include "render/primitives.h"
#include "render/surface.h"
#include "score/calcrecords.h"
#include "score/dynamics.h"
#include "score/marks.h"
#include "score/notes.h"

namespace qs {

namespace {

constexpr uint8_t kTupletBelow = 0x10;

TPointF Shifted(TPoint p, int dy) { return {static_cast<float>(p.X), static_cast<float>(p.Y + dy)}; }

}  // namespace

// The tie runs between opposite corners of box_ as Begin leaves it (top-left to bottom-right), and
// the control points come from the unscaled e.Box2 plus the user's offsets. The curve is filled on
// the surface, or stroked on the canvas, and then the tie draws its own selection marks.
bool TQSMeasureRenderer::DrawTie(const TQSCalcItem& e, const TQSLiga& tie) {
  // A tie takes the colour and voice of the note it starts at.
  const auto* note = dynamic_cast<const TQSNote*>(tie.Owner());
  const TQSItem& subject = note ? static_cast<const TQSItem&>(*note) : tie;
  const TColor color = Begin(e, e.Box2, note ? note->Fields.Color : tie.Fields.Color, TQSActiveTest::StaffVoice,
                             subject);
  // The user's control offsets grow with the square root of the stretch
  // since they were set.
  const TRect& u = e.Box2;
  // Param2 holds the span width at the time the offsets were set. If it is now 400 and Param2 is
  // 100, f = sqrt(4) = 2 and the offsets double. A Param2 of zero or less keeps f at 1, which also
  // avoids a division by zero.
  const double f = e.Param2 <= 0 ? 1.0 : std::sqrt(std::abs(u.Right - u.Left) / static_cast<double>(e.Param2));
  // Offsets are in hundredths, scaled by the score's Scale percent and the stretch. For example,
  // 50 at Scale 100 and f 2 gives 100 layout units, which ScaleX/ScaleY then turn into pixels.
  auto offset = [&](int v) { return Round(v * c_.Scale * f / 100); };
  const auto& F = tie.Fields;
  const TPoint p1{box_.Left, box_.Top}, p4{box_.Right, box_.Bottom};
  TPoint c1{ScaleX(c_, u.Left + offset(F.CurveStartDX)), ScaleY(c_, u.Top + offset(F.CurveStartDY))};
  TPoint c2{ScaleX(c_, u.Right + offset(F.CurveEndDX)), ScaleY(c_, u.Bottom + offset(F.CurveEndDY))};
  // A control point dragged beyond the far end comes back into the span.
  if (c1.X > p4.X) c1.X = p1.X + (p4.X - p1.X) / 3;
  // For example, with p1.X 100 and p4.X 400, a wayward c1 moves to 200 and a wayward c2 to 300,
  // the thirds of the span.
  if (c2.X < p1.X) c2.X = p1.X + 2 * ((p4.X - p1.X) / 3);
  // A slide is drawn as a straight line from end to end, without control points or line handles.
  const bool straight = tie.IsSlide();
  // Pen width grows with zoom, scale and element size. For example, ZoomX 300, Scale 100 and size_
  // 100 give 3,000,000 / 1,500,000 = 2 pixels.
  const int thin = RoundRatio(static_cast<long long>(c_.ZoomX) * c_.Scale * size_, 1500000);

  if (TGraphics* g = c_.Graphics) {
    TSurfaceOrigin origin(c_);
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    if (straight) {
      // The hairline pen is used only at 100 % element size and 100 % scale; any other combination
      // uses the computed thin width.
      const float width = static_cast<float>(size_ == 100 && c_.Scale == 100 ? c_.HairlinePen : thin);
      g->DrawLine(TGPen{ColorToARGB(color), width}, ToFloat(p1).X, ToFloat(p1).Y, ToFloat(p4).X, ToFloat(p4).Y);
    } else {
      // A crescent: thin at the ends, thickest in the middle, growing away
      // from the notes.
      const int side = c1.Y < p1.Y ? -1 : 1;
      // The end points move by Width05 and the control points by Width15, on the side the curve
      // bulges toward. The second edge therefore lies farther from the first in the middle than at
      // the ends.
      const int end = side * c_.Width05, middle = side * c_.Width15;
      TGraphicsPath path;
      // The outline runs along the outer curve to p4, steps across, and returns along the shifted
      // curve with its control points in reverse order, so the closed figure fills the band
      // between the two curves.
      path.AddBezier(ToFloat(p1), ToFloat(c1), ToFloat(c2), ToFloat(p4));
      path.AddLine(ToFloat(p4), Shifted(p4, end));
      path.AddBezier(Shifted(p4, end), Shifted(c2, middle), Shifted(c1, middle), Shifted(p1, end));
      path.AddLine(Shifted(p1, end), ToFloat(p1));
      path.CloseFigure();
      g->FillPath(SolidBrush(ColorToARGB(color)), path);
    }
  } else {
    // On the canvas the hairline pen depends only on size_ being 100, unlike the surface branch,
    // which also requires Scale 100.
    cv_.Pen().Width = size_ == 100 ? c_.HairlinePen : thin;
    if (straight) cv_.Polyline({p1, p4});
    else cv_.PolyBezier({p1, c1, c2, p4});
  }

  ownSelection_ = true;
  if (IsElementSelected(c_, e)) {
    // The selection frame encloses the scaled e.Box, not the Box2 span the tie was drawn in.
    box_ = ScaleRect(c_, e.Box);
    DrawSelectionFrame(c_, box_);
    DrawEndHandles(c_, {p1.X, p1.Y, p4.X, p4.Y});
    if (!straight) {
      DrawLineHandle(c_, {p1.X, p1.Y, c1.X, c1.Y});
      DrawLineHandle(c_, {p4.X, p4.Y, c2.X, c2.Y});
    }
  }
  return true;
}

// Draws the number of a tuplet and, unless the element's State says otherwise, a bracket broken
// around the number. The bracket may slope from (left, top) to (right, bottom). Returns false
// without drawing when the box has no width.
bool TQSMeasureRenderer::DrawTuplet(const TQSCalcItem& e, const TQSMark& mark) {
  const TColor color = Begin(e, e.Box2, mark.Fields.Color, TQSActiveTest::StaffVoice, mark);
  // The corners are read from box_ as Begin leaves it, before box_ is replaced by the scaled e.Box
  // for the selection.
  const int left = box_.Left, top = box_.Top, right = box_.Right, bottom = box_.Bottom;
  box_ = ScaleRect(c_, e.Box);
  if (left == right) return false;
  // slope_ is the rise per pixel. For example, top 100, bottom 80, left 0 and right 200 give 0.1,
  // so across(100) = 10 and the line at the middle lies at y = 90.
  slope_ = static_cast<long double>(top - bottom) / (right - left);
  auto across = [&](int dx) { return Round(static_cast<double>(dx * slope_)); };
  const int w1 = W(1), w2 = W(2), w4 = W(4);
  // e1 and e4 are the vertical change of the slope over w1 and w4 pixels. Integer division
  // truncates them toward zero.
  const int e1 = ((bottom - top) * w1) / (left - right), e4 = ((bottom - top) * w4) / (left - right);

  // The number in the gap in the middle of the bracket, or the ratio
  // where the file shows one.
  UseFont(c_.TextFontName, FontK(7));
  // The number is shown unless the mark's show bits carry kTupletNumberNone; without it the gap is
  // zero and the bracket halves meet.
  const bool numbered = !(mark.TupletShow() & TQSMark::kTupletNumberNone);
  std::string number = std::to_string(mark.Fields.Kind);
  // For example, Kind 3 with a shown normal of 2 prints "3:2"; a shown normal of 0 or less prints
  // "3" alone.
  if (mark.TupletShownNormal() > 0) number += ":" + std::to_string(mark.TupletShownNormal());
  const int gap = numbered ? cv_.TextWidth(std::string_view(number)) + w2 : 0;
  const int halfLength = (right - left) / 2, half = gap / 2;
  // The text starts w1 inside the left edge of the gap, w4 above the sloped line at that x, and is
  // raised further by e4.
  if (numbered) Text(left + halfLength - half + w1, top - w4 - across(halfLength - half) - e4, number);
  if (e.State == kTupletWithoutBracket) return true;

  // (xa, ya) and (xb, yb) are the ends of the gap on the sloped line; each half of the bracket
  // runs from its hook to one of them.
  const int xa = left + halfLength - half, ya = top - across(halfLength - half);
  const int xb = left + halfLength + half, yb = top - across(halfLength + half);
  // Hooks point toward the notes: down for a bracket above them.
  const int v = (mark.Fields.Style & kTupletBelow) ? -1 : 1;
  if (TGraphics* g2 = c_.Graphics) {
    TSurfaceOrigin origin(c_);
    g2->SetSmoothingMode(SmoothingModeAntiAlias);
    const TGPen pen{ColorToARGB(color), static_cast<float>(c_.LinePen)};
    g2->DrawLines(pen, ToFloat({{left, top + v * w4}, {left, top}, {xa, ya}}));
    g2->DrawLines(pen, ToFloat({{right, bottom + v * w4}, {right, bottom}, {xb, yb}}));
  } else {
    // On the canvas each half is a filled polygon instead of a pen stroke. The polygon covers the
    // hook's outer edge, the corner, and the gap end, then runs back Width1 toward the notes. Its
    // inner corner sits w1 inside and is corrected by e1 for the slope.
    FillPolygon({{left, top + v * w4}, {left, top}, {xa, ya}, {xa, ya + v * c_.Width1},
                 {left + w1, top + v * (w1 - e1)},
                 {left + w1, top + v * w4}});
    FillPolygon({{right, bottom + v * w4}, {right, bottom}, {xb, yb}, {xb, yb + v * c_.Width1},
                 {right - w1, bottom + v * (w1 + e1)},
                 {right - w1, bottom + v * w4}});
  }
  return true;
}

bool TQSMeasureRenderer::DrawDynamics(const TQSCalcItem& e, const TQSMark& mark) {
  // Dynamics use the Voice active test and e.Box, where ties and tuplets use StaffVoice and Box2.
  const TColor color = Begin(e, e.Box, mark.Fields.Color, TQSActiveTest::Voice, mark);
  const int kind = mark.Fields.Kind;
  if (dynamic::IsLetterKind(kind)) {
    UseMusicFont(FontK(16));
    // Letter dynamics are consecutive glyphs from kFirstGlyph on; kind selects the glyph, and the
    // baseline lies W(6) below the box top.
    Glyph(box_.Left, box_.Top + W(6), static_cast<uint8_t>(dynamic::kFirstGlyph + kind), c_.GlyphQuality);
    return true;
  }
  // Other kinds show nothing but their selection.
  if (!dynamic::IsHairpinKind(kind)) return true;
  // The shape is inset by one line width on each side, so the stroke stays inside box_.
  const int lineWidth = W(1);
  const int left = box_.Left + lineWidth, right = box_.Right - lineWidth;
  const int top = box_.Top + lineWidth, bottom = box_.Bottom - lineWidth;
  // The open end and the tip.
  const int open = kind == dynamic::kCrescendo ? right : left, tip = kind == dynamic::kCrescendo ? left : right;
  const TPoint points[3] = {{open, top}, {tip, Mid()}, {open, bottom}};
  if (TGraphics* g = c_.Graphics) {
    // The canvas state is saved before the surface draws and restored after the surface scope has
    // ended.
    const int saved = cv_.SaveDC();
    {
      TSurfaceOrigin origin(c_);
      g->SetSmoothingMode(SmoothingModeAntiAlias);
      g->DrawLines(TGPen{ColorToARGB(color), static_cast<float>(lineWidth)},
                   ToFloat({points[0], points[1], points[2]}));
    }
    cv_.RestoreDC(saved);
  } else {
    cv_.Pen().Width = lineWidth;
    cv_.Polyline({points[0], points[1], points[2]});
  }
  hasHandle_ = true;
  // The handle sits at the right edge, at mid height, for both directions of hairpin.
  handle_ = {box_.Right, Mid()};
  return true;
}

}  // namespace qs
