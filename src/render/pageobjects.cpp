// Free page objects: texts, pictures, lines, rectangles and ellipses,
// arcs, pies and chord segments, page marks.
#include "render/pageobjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/mathutil.h"
#include "base/text.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/graphics.h"
#include "platform/imagedecode.h"
#include "render/primitives.h"
#include "render/surface.h"
#include "render/textblock.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/pageobjects.h"

namespace qs {

// Returns the angle of p around centre in whole degrees, counted clockwise on screen from the
// positive x axis. For example, from (0, 0): (10, 10) gives 45, (-10, 10) gives 135 and (10, -10)
// gives 315.
int RadialAngle(TPoint centre, TPoint p) {
  const int dx = p.X - centre.X, dy = p.Y - centre.Y;
  // Straight above the centre (y grows downward) is 270, below it 90.
  if (dx == 0) return dy < 0 ? 270 : 90;
  // atan alone covers only -90 to 90; the corrections below move the left half and the upper-right
  // quarter into place.
  int a = Round(std::atan(static_cast<double>(dy) / dx) * 180 / M_PI);
  if (dx < 0) a += 180;
  else if (dy < 0) a += 360;
  return a;
}

namespace {

// Fill style byte: 0 solid, 1 none, 2 and up the hatch patterns in the
// canvas's order; values past the last pattern fill nothing.
TBrushStyle FillBrushStyle(uint8_t fill) { return fill <= bsDiagCross ? static_cast<TBrushStyle>(fill) : bsClear; }
// Only fills that map to bsClear count as empty.
bool Fills(uint8_t fill) { return FillBrushStyle(fill) != bsClear; }
// Fill 0 gives a solid brush. Other values select hatch pattern fill - 2 in the colour, on white.
// DrawShape and DrawArc call it only after Fills.
TGBrush SurfaceBrush(TColor color, uint8_t fill) {
  if (fill == 0) return SolidBrush(ColorToARGB(color));
  return HatchBrush(static_cast<THatchStyle>(fill - 2), ColorToARGB(color), 0xFFFFFFFF);
}

// Pen style values past psInsideFrame fall back to a solid pen.
TPenStyle CanvasPenStyle(uint8_t style) { return style <= psInsideFrame ? static_cast<TPenStyle>(style) : psSolid; }

// Sets the canvas font from a stored face, point size and style: 0 points
// mean 8; on screen the size follows the vertical zoom.
void UseObjectFont(const TQSPaintContext& c, const std::string& name, int size, uint8_t style, TColor color) {
  // On print the stored point size is used as is; otherwise it scales with ZoomY. For example, 10
  // points at ZoomY 150 become 15. An empty face name gives Arial, and only the four style bits
  // are kept. The brush is cleared so the text has no background box.
  TFont& f = c.Canvas->Font();
  f.Name = name.empty() ? "Arial" : name;
  if (size == 0) size = 8;
  f.SetSize(c.Style == wsPrint ? size : size * c.ZoomY / 100);
  f.Style = style & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
  f.Color = color;
  c.Canvas->Brush().Style = bsClear;
}

TRect Moved(TRect r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// A stored position and size in layout units as a pixel box.
TRect UnitBox(const TQSPaintContext& c, int x, int y, int w, int h, int dx, int dy) {
  return Moved(ScaleRect(c, {x, y, x + w, y + h}), dx, dy);
}

// Paints one page object on the context's canvas, or on its surface when there is one. Coordinates
// are scaled and moved by dx, dy. The layout element is optional; without it, boxes come from the
// object's stored fields and no selection is shown.
class TPageObjectPainter {
 public:
  TPageObjectPainter(TQSPaintContext& c, const TQSCalcItem* element, int dx, int dy)
      : c_(c), cv_(*c.Canvas), e_(element), dx_(dx), dy_(dy) {}

  void Draw(const TQSItem& item);

 private:
  // The layout element's box is preferred; the stored fields are used only without an element.
  TRect ElementBox(int x, int y, int w, int h) const {
    return e_ ? Moved(ScaleRect(c_, e_->Box), dx_, dy_) : UnitBox(c_, x, y, w, h, dx_, dy_);
  }
  TPoint Point(int x, int y) const { return {ScaleX(c_, x) + dx_, ScaleY(c_, y) + dy_}; }
  // For example, width 5 at Scale 100 and ZoomX 150 gives 7.5 on the surface, where the integer
  // canvas pen gets 7.
  float SurfaceWidth(int lineWidth) const { return static_cast<float>(lineWidth) * c_.Scale * c_.ZoomX / 10000; }

  bool DrawText(const TQSText& text);
  void DrawImage(const TQSImage& image);
  void DrawLine(const TQSLine& line);
  void DrawEnd(TQSLineEnd shape, TColor color, TPoint at, int sign, int ex, int ey, double cs, double sn);
  void DrawShape(const TQSRectangle& shape);
  void DrawArc(const TQSArc& arc);
  void DrawPageMark(const TQSPageMark& mark);

  TQSPaintContext& c_;
  TCanvas& cv_;
  const TQSCalcItem* e_;
  int dx_, dy_;
};

void TPageObjectPainter::Draw(const TQSItem& item) {
  // Selection is shown only when a layout element exists. The handle box is the element's scaled
  // box.
  const bool selected = e_ && IsPageObjectSelected(c_, *e_);
  const TRect handles = e_ ? Moved(ScaleRect(c_, e_->Box), dx_, dy_) : TRect{};
  switch (item.ItemType) {
    case kind::Text:
      // A text under in-place editing returns before the box handles are drawn.
      if (auto* text = dynamic_cast<const TQSText*>(&item); text && DrawText(*text)) return;  // edited: no handles
      break;
    case kind::Image:
      if (auto* image = dynamic_cast<const TQSImage*>(&item)) DrawImage(*image);
      break;
    case kind::Line:
      if (auto* line = dynamic_cast<const TQSLine*>(&item)) {
        DrawLine(*line);
        if (selected) {
          const TPoint a = Point(line->Fields.X1, line->Fields.Y1), b = Point(line->Fields.X2, line->Fields.Y2);
          DrawEndHandles(c_, {a.X, a.Y, b.X, b.Y});
        }
      }
      // Lines draw their own end handles and skip the box handles below.
      return;
    case kind::Rectangle:
    case kind::Ellipse:
      if (auto* shape = dynamic_cast<const TQSRectangle*>(&item)) DrawShape(*shape);
      break;
    case kind::Arc:
    case kind::Pie:
    case kind::ChordSegment:
      if (auto* arc = dynamic_cast<const TQSArc*>(&item)) {
        DrawArc(*arc);
        if (selected) {
          DrawBoxHandles(c_, handles);
          const auto& f = arc->Fields;
          const TRect box = UnitBox(c_, f.X, f.Y, f.Width, f.Height, dx_, dy_);
          // The line handles run from the centre of the stored box, not the element box, to the
          // two stored points.
          const TPoint centre{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
          const TPoint a = Point(f.AX, f.AY), b = Point(f.BX, f.BY);
          DrawLineHandle(c_, {centre.X, centre.Y, a.X, a.Y});
          DrawLineHandle(c_, {centre.X, centre.Y, b.X, b.Y});
        }
      }
      return;
    case kind::PageMark:
      if (auto* mark = dynamic_cast<const TQSPageMark*>(&item)) DrawPageMark(*mark);
      break;
    default:
      // Unknown item types draw nothing and no handles.
      return;
  }
  if (selected) DrawBoxHandles(c_, handles);
}

// Returns true when the text is the one under in-place editing.
bool TPageObjectPainter::DrawText(const TQSText& text) {
  const auto& f = text.Fields;
  const bool edited = e_ && c_.Window && c_.Window->EditedElement == e_;
  UseObjectFont(c_, text.FontName, f.FontSize, f.FontStyle, f.Color);
  TTextBlock block;
  // While edited, all stored lines are shown as typed; otherwise ShownTextLines decides which
  // lines appear.
  for (const std::string& line : edited ? text.Lines : ShownTextLines(text.Lines))
    block.Lines.push_back(Utf8ToUtf16(line));
  // Bits 4 and 5 of Align give the alignment. For example, Align 0x25 gives 2.
  block.Alignment = (f.Align >> 4) & 3;
  block.Angle = f.Angle;
  block.Color = f.Color;
  block.SignFont = c_.MusicFontName;
  if (edited) block.Edit = &c_.Window->EditSelection;
  DrawTextBlock(cv_, ElementBox(f.X, f.Y, f.Width, f.Height), block);
  cv_.Font().Style = 0;
  return edited;
}

void TPageObjectPainter::DrawImage(const TQSImage& image) {
  // An empty picture, or one whose bytes do not decode, draws nothing.
  if (image.Picture.Empty()) return;
  TBitmap picture;
  if (!LoadBitmapFromBytes(picture, image.Picture.Data())) return;
  const auto& f = image.Fields;
  picture.Transparent = (f.Flags & TQSImage::kTransparent) != 0;
  TRect box = ElementBox(f.X, f.Y, f.Width, f.Height);
  // Centring applies only without stretching. For example, a 100-pixel picture at ZoomX 50 in a
  // box from 0 to 200 spans 75 to 125. In every other case the picture fills the box.
  if ((f.Flags & TQSImage::kCenter) && !(f.Flags & TQSImage::kStretch)) {
    // At its own size, zoomed, in the middle of the box.
    const int w = picture.Width() * c_.ZoomX / 100, h = picture.Height() * c_.ZoomY / 100;
    const int sumX = box.Left + box.Right, sumY = box.Top + box.Bottom;
    box = {(sumX - w) / 2, (sumY - h) / 2, (sumX + w) / 2, (sumY + h) / 2};
  }
  cv_.StretchDraw(box, picture);
}

void TPageObjectPainter::DrawLine(const TQSLine& line) {
  const auto& f = line.Fields;
  const TPoint a = Point(f.X1, f.Y1), b = Point(f.X2, f.Y2);
  TGraphics* g = c_.Graphics;
  // On the surface a pen style that draws no outline skips the line, but the end shapes below are
  // still drawn.
  if (g) {
    TSurfaceOrigin origin(c_);
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    if (DrawsOutline(f.PenStyle))
      g->DrawLine(SurfacePen(f.Color, SurfaceWidth(f.LineWidth), f.PenStyle), static_cast<float>(a.X),
                  static_cast<float>(a.Y), static_cast<float>(b.X), static_cast<float>(b.Y));
  } else {
    cv_.Pen() = TPen{f.Color, f.LineWidth * c_.Scale * c_.ZoomX / 10000, CanvasPenStyle(f.PenStyle), pmCopy};
    cv_.MoveTo(a.X, a.Y);
    cv_.LineTo(b.X, b.Y);
    // After the line, the canvas pen and brush are set to the line's colour for the end shapes.
    cv_.Pen() = TPen{f.Color, 1, psSolid, pmCopy};
    cv_.Brush().Color = f.Color;
    cv_.Brush().Style = bsSolid;
  }
  const TQSLineEnd start = line.StartShape(), end = line.EndShape();
  if (start == TQSLineEnd::None && end == TQSLineEnd::None) return;
  // The direction of the line, folded into the first quadrant, and the
  // signs that turn the shapes toward the line's inside.
  const int ddx = a.X - b.X, ddy = a.Y - b.Y;
  // The angle is folded into 0 to π/2; a vertical line gives π/2.
  const double angle = ddx == 0 ? M_PI / 2 : std::fabs(std::atan(static_cast<double>(ddy) / ddx));
  // ex and ey turn the shapes at a toward b, and sign -1 in DrawEnd turns them at b toward a. For
  // example, a (0, 0) and b (100, 0) give ex = ey = 1 and angle 0. An arrow at a then has its base
  // 6 widths to the right.
  const int ex = ddx < 1 ? 1 : -1, ey = ddy < 1 ? 1 : -1;
  DrawEnd(start, f.Color, a, 1, ex, ey, std::cos(angle), std::sin(angle));
  DrawEnd(end, f.Color, b, -1, ex, ey, std::cos(angle), std::sin(angle));
}

// Draws an arrow, dot or diamond at one end; other shapes draw nothing. Sizes are in surface
// widths when there is a surface, and in damped widths on the canvas.
void TPageObjectPainter::DrawEnd(TQSLineEnd shape, TColor color, TPoint at, int sign, int ex, int ey, double cs, double sn) {
  if (shape != TQSLineEnd::Arrow && shape != TQSLineEnd::Dot && shape != TQSLineEnd::Diamond) return;
  TGraphics* g = c_.Graphics;
  // Arrow length and half width, dot length, diamond's far point.
  const int length = g ? (shape == TQSLineEnd::Diamond ? c_.Width3 : c_.Width6)
                  : (shape == TQSLineEnd::Diamond ? c_.Damped5 : c_.Damped10);
  const int halfWidth = g ? c_.Width2 : c_.Damped3;
  const int dotLength = g ? c_.Width4 : c_.Damped6;
  const int farPoint = g ? c_.Width7 : c_.Damped10;
  // x is measured along the line and y across it, before the signs turn them toward the line's
  // inside.
  auto at2 = [&](double x, double y) { return TPoint{at.X + sign * ex * Round(x), at.Y + sign * ey * Round(y)}; };
  const TPoint side1 = at2(cs * length + sn * halfWidth, sn * length - cs * halfWidth),
               side2 = at2(cs * length - sn * halfWidth, sn * length + cs * halfWidth);
  if (shape == TQSLineEnd::Dot) {
    const TPoint p = at2(-sn * halfWidth, -cs * halfWidth),
                 q = at2(cs * dotLength + sn * halfWidth, sn * dotLength + cs * halfWidth);
    // The two corners are sorted, so the ellipse box is well-formed whatever the line's direction.
    const TRect r{std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)};
    if (g) {
      TSurfaceOrigin origin(c_);
      const TRectF fr = ToFloat(r);
      g->FillEllipse(SolidBrush(ColorToARGB(color)), fr.X, fr.Y, fr.Width, fr.Height);
    } else {
      cv_.Ellipse(r);
    }
    return;
  }
  std::vector<TPoint> points{at, side1};
  // A diamond adds its far point between the arrow's two sides, making four corners.
  if (shape == TQSLineEnd::Diamond) points.push_back(at2(cs * farPoint, sn * farPoint));
  points.push_back(side2);
  if (g) {
    TSurfaceOrigin origin(c_);
    std::vector<TPointF> fp;
    for (TPoint p : points) fp.push_back(ToFloat(p));
    g->FillPolygon(SolidBrush(ColorToARGB(color)), fp);
  } else {
    cv_.Polygon(points);
  }
}

void TPageObjectPainter::DrawShape(const TQSRectangle& shape) {
  const auto& f = shape.Fields;
  const bool ellipse = shape.ItemType == kind::Ellipse;
  const TRect box = UnitBox(c_, f.X, f.Y, f.Width, f.Height, dx_, dy_);
  if (TGraphics* g = c_.Graphics) {
    TSurfaceOrigin origin(c_);
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    const TRectF r = ToFloat(box);
    // On the surface the fill is drawn before the outline, so the outline stays on top.
    if (Fills(f.FillStyle)) {
      const TGBrush brush = SurfaceBrush(f.FillColor, f.FillStyle);
      if (ellipse) g->FillEllipse(brush, r.X, r.Y, r.Width, r.Height);
      else g->FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
    }
    if (DrawsOutline(f.PenStyle)) {
      const TGPen pen = SurfacePen(f.LineColor, SurfaceWidth(f.LineWidth), f.PenStyle);
      if (ellipse) g->DrawEllipse(pen, r.X, r.Y, r.Width, r.Height);
      else g->DrawRectangle(pen, r.X, r.Y, r.Width, r.Height);
    }
    return;
  }
  // The canvas outline always uses LinePen; the stored line width applies only on the surface.
  cv_.Pen() = TPen{f.LineColor, c_.LinePen, CanvasPenStyle(f.PenStyle), pmCopy};
  cv_.Brush().Color = f.FillColor;
  cv_.Brush().Style = FillBrushStyle(f.FillStyle);
  if (ellipse) cv_.Ellipse(box);
  else cv_.Rectangle(box);
  // The pen style goes back to solid so later canvas drawing is not dashed.
  cv_.Pen().Style = psSolid;
}

void TPageObjectPainter::DrawArc(const TQSArc& arc) {
  const auto& f = arc.Fields;
  const TRect box = UnitBox(c_, f.X, f.Y, f.Width, f.Height, dx_, dy_);
  const TPoint a = Point(f.AX, f.AY), b = Point(f.BX, f.BY);
  TGraphics* g = c_.Graphics;
  // A chord segment has no counterpart on the surface.
  if (g && arc.ItemType != kind::ChordSegment) {
    TSurfaceOrigin origin(c_);
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    const TPoint centre{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    // On the surface the arc starts at B and sweeps clockwise to A. For example, B at 300 and A at
    // 30 give a sweep of -270 + 360 = 90.
    const int start = RadialAngle(centre, b);
    int sweep = RadialAngle(centre, a) - start;
    if (sweep < 0) sweep += 360;
    const TRectF r = ToFloat(box);
    if (arc.ItemType == kind::Pie && Fills(f.FillStyle))
      g->FillPie(SurfaceBrush(f.FillColor, f.FillStyle), r.X, r.Y, r.Width, r.Height, static_cast<float>(start),
                 static_cast<float>(sweep));
    if (DrawsOutline(f.PenStyle)) {
      const TGPen pen = SurfacePen(f.LineColor, SurfaceWidth(f.LineWidth), f.PenStyle);
      if (arc.ItemType == kind::Pie)
        g->DrawPie(pen, r.X, r.Y, r.Width, r.Height, static_cast<float>(start), static_cast<float>(sweep));
      else
        g->DrawArc(pen, r.X, r.Y, r.Width, r.Height, static_cast<float>(start), static_cast<float>(sweep));
    }
    return;
  }
  // A stored width of 0 uses Width1. Otherwise the canvas width scales with ZoomX only, not Scale.
  const int width = f.LineWidth == 0 ? c_.Width1 : f.LineWidth * c_.ZoomX / 100;
  cv_.Pen() = TPen{f.LineColor, width, CanvasPenStyle(f.PenStyle), pmCopy};
  cv_.Brush().Color = f.FillColor;
  cv_.Brush().Style = FillBrushStyle(f.FillStyle);
  switch (arc.ItemType) {
    case kind::Arc: cv_.Arc(box.Left, box.Top, box.Right, box.Bottom, a.X, a.Y, b.X, b.Y); break;
    case kind::Pie: cv_.Pie(box.Left, box.Top, box.Right, box.Bottom, a.X, a.Y, b.X, b.Y); break;
    // The default branch draws chord segments, the only arc kind that also reaches the canvas
    // while a surface exists.
    default: cv_.Chord(box.Left, box.Top, box.Right, box.Bottom, a.X, a.Y, b.X, b.Y); break;
  }
  cv_.Pen().Style = psSolid;
}

void TPageObjectPainter::DrawPageMark(const TQSPageMark& mark) {
  // The text (page number or date) is the layout's.
  if (!e_ || e_->Text.empty()) return;
  const auto& f = mark.Fields;
  UseObjectFont(c_, mark.FontName, f.FontSize, f.FontStyle, f.Color);
  TTextBlock block;
  block.Lines.push_back(Utf8ToUtf16(e_->Text));
  block.Angle = f.Angle;
  block.Color = f.Color;
  DrawTextBlock(cv_, ElementBox(f.X, f.Y, f.Width, f.Height), block);
  cv_.Font().Style = 0;
}

}  // namespace

void DrawPageObject(TQSPaintContext& c, const TQSItem& item, const TQSCalcItem* element, int dx, int dy) {
  // Without a canvas nothing is drawn. Otherwise a short-lived painter draws the item at the given
  // offset.
  if (!c.Canvas) return;
  TPageObjectPainter(c, element, dx, dy).Draw(item);
}

}  // namespace qs
