// Painting the view: the visible pages through an off-screen bitmap, the
// grey around them, the page button bar with the entry-mode caption, and
// the input cursor as an XOR overlay with its show/hide counter.
#include <algorithm>
#include <memory>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/graphics.h"
#include "platform/gui.h"
#include "score/calcrecords.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "view/window.h"

namespace qs {

namespace {

// Fill colour for the button bar strip and the corner box below the vertical scroll bar.
constexpr TColor kBtnFace = 0xF0F0F0;
constexpr TColor kBackground = 0x000000;
// Pen colour of the arrow glyphs on buttons 1 to 5.
constexpr TColor kGlyph = 0x84614A;
// Used instead of cursorColor_ while the view does not have focus.
constexpr TColor kUnfocusedCursor = 0x808000;
// A counter value for which a hide in DrawCursor draws nothing: the counter goes straight to -1,
// since no XOR stroke is on screen to erase.
constexpr int kNeverDrawn = 9999;

// A canvas to measure texts on before the view has a screen.
TCanvas& MeasuringCanvas() {
  // Built once on first use and shared by every measuring call. Each caller sets its font through
  // UseFont, so nothing carries over from the call before.
  static TBitmap bitmap(1, 1);
  return bitmap.Canvas();
}

// Resets the whole font first so that no style or colour from an earlier text stays on the canvas.
// The screen resolution is set before the point size is given.
void UseFont(TCanvas& canvas, const char* name, int points) {
  canvas.Font() = TFont{};
  canvas.Font().Name = name;
  canvas.Font().PixelsPerInch = ScreenPixelsPerInch();
  canvas.Font().SetSize(points);
}

TBrush Solid(TColor color) {
  TBrush brush;
  brush.Color = color;
  return brush;
}

// Page and count joined by a hyphen: PageIndicator(3, 12) gives "3-12".
std::string PageIndicator(int page, int count) { return std::to_string(page) + "-" + std::to_string(count); }

}  // namespace

// ------------------------------------------------------------ button bar

void TQSWindow::LayoutButtonBar() {
  // Needs a score for its mode names and a parent for ClientHeight; without either the old
  // rectangles stay.
  if (!Score || !HasParent()) return;
  const int h = geometry_.HorzBar.Thickness, o = buttonsOffset_, b = ClientHeight();
  TCanvas& measure = MeasuringCanvas();
  UseFont(measure, "Arial", 10);
  // The indicator field is sized for the label of the last page, "count-count", so it does not
  // resize as the shown page changes.
  const int w = measure.TextWidth(PageIndicator(geometry_.PageCount, geometry_.PageCount));
  // Layout along the bottom edge, with h = 16, o = 0 and w = 30: buttons 1 and 2 at 0..16 and
  // 16..32, the indicator at 34..64, then buttons 3 to 7 each h wide from 66, so button 7 ends at
  // 146.
  Buttons[1] = {o, b - h, o + h, b};
  Buttons[2] = {o + h, b - h, o + 2 * h, b};
  Buttons[0] = {Buttons[2].Left + h + 2, b - h, Buttons[2].Left + h + 2 + w, b};
  int left = Buttons[0].Left + w + 2;
  for (int i = 3; i <= 7; ++i, left += h) Buttons[static_cast<size_t>(i)] = {left, b - h, left + h, b};
  UseFont(measure, "MS Sans Serif", 8);
  // The mode caption starts 2 pixels right of button 7 and leaves room for the wider of the two
  // mode names, plus 6 pixels.
  modeTextRight_ = Buttons[7].Right + 2 +
                   std::max(measure.TextWidth(Score->InsertName), measure.TextWidth(Score->OverwriteName)) + 6;
  // Resyncs only when the horizontal scroll bar no longer starts where HorzBarRect now places it.
  if (HorzScrollBar && HorzScrollBar->Left() != HorzBarRect().Left) SyncScrollBars();
}

int TQSWindow::ButtonBarRight() const {
  const int half = ClientWidth() / 2;
  // Without a score, or in preview and view styles, the bar takes half the width, as no buttons or
  // caption are shown.
  if (!Score || Style == wsPreview || Style == wsView) return half;
  // The bar gives way to the mode's name rather than cover it, down to a
  // bar of a few arrows' width.
  const int most = ClientWidth() - geometry_.VertBar.Thickness - 3 * geometry_.HorzBar.Thickness;
  // With width 800 and both bar thicknesses 16: half = 400 and most = 736. A caption ending at 300
  // gives 400, one at 600 gives 600, and one at 900 is cut to 736.
  return std::max(half, std::min(modeTextRight_, most));
}

int TQSWindow::ShownPage() const {
  // Bounded by the grid as well, so a page count running ahead of the grid never indexes past it.
  const int count = std::min(geometry_.PageCount, static_cast<int>(geometry_.PageGrid.size()));
  const TRect a = GetPageAreaRect();
  const TRect seen = geometry_.ClientRectToCanvas(a);
  auto inView = [&](int j) {
    const TRect& r = geometry_.PageGrid[static_cast<size_t>(j)].Rect;
    // Overlap test of a page rectangle with the visible part of the canvas; touching edges do not
    // count.
    return r.Left < seen.Right && r.Right > seen.Left && r.Top < seen.Bottom && r.Bottom > seen.Top;
  };
  // The page the cursor is drawn on: the playhead's while it follows.
  const int shown = ShownPlace().Page;
  if (shown >= 0 && shown < count && inView(shown)) return shown;
  // Otherwise the first page in grid order that shows in the page area.
  for (int j = 0; j < count; ++j)
    if (geometry_.PageGrid[static_cast<size_t>(j)].Rect.Bottom > seen.Top && inView(j)) return j;
  // No page in view: the cursor's page, kept within 0..count-1. With no pages, a shown page of -1
  // gives 0.
  return std::clamp(shown, 0, std::max(0, count - 1));
}

void TQSWindow::UpdatePageButtons() {
  if (!Score || !HasParent()) return;
  const int page = ShownPage();
  // Buttons 1 and 2 need a page before the shown one, and buttons 4 and 5 one after it. Button 3
  // needs more than one page. Buttons 6 and 7 are always usable.
  ButtonEnabled[1] = ButtonEnabled[2] = page > 0;
  ButtonEnabled[3] = geometry_.PageCount > 1;
  ButtonEnabled[4] = ButtonEnabled[5] = page < geometry_.PageCount - 1;
  ButtonEnabled[6] = ButtonEnabled[7] = true;
  // The rectangle runs from button 1 past button 7, so it includes the page indicator that lies
  // between buttons 2 and 3.
  InvalidateClient({Buttons[1].Left, Buttons[1].Top, Buttons[7].Right + 10, Buttons[7].Bottom}, true);
}

void TQSWindow::DrawButtonBar(TCanvas& canvas) {
  const int h = geometry_.HorzBar.Thickness, b = ClientHeight();
  canvas.Brush() = Solid(kBtnFace);
  // The strip starts one pixel above the buttons and covers the bar area up to ButtonBarRight.
  canvas.FillRect({0, b - h - 1, ButtonBarRight(), b});
  canvas.FillRect({ClientWidth() - geometry_.VertBar.Thickness, b - h - 1, ClientWidth(), b});
  // Preview and view styles get the bare strip only.
  if (!Score || Style == wsPreview || Style == wsView) return;

  for (int i = 1; i <= 7; ++i) {
    const TRect r = Buttons[static_cast<size_t>(i)];
    const bool pressed = PressedButton == i;
    // A push button: raised, or sunk while held.
    canvas.Pen() = TPen{pressed ? clGray : clWhite};
    // Light top and left edges with dark bottom and right edges; the two colours swap while the
    // button is held.
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right - 1, r.Top);
    canvas.Pen() = TPen{pressed ? clWhite : clGray};
    canvas.LineTo(r.Right - 1, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Bottom - 1);

    // A held button's glyph moves one pixel right and down, along with the sunk edges.
    const int d = pressed ? 1 : 0;
    // The glyph box spans 7 pixels from (5, 5) inside the button; with a button top of 0, y0 = 5,
    // y1 = 12 and my = 8.
    const int x0 = r.Left + 5 + d, y0 = r.Top + 5 + d, x1 = r.Left + 12 + d, y1 = r.Top + 12 + d;
    const int my = (y0 + y1) / 2, mx = (x0 + x1) / 2;
    canvas.Pen() = TPen{kGlyph};
    // A chevron of three one-pixel strokes, pointing left (-1), right (1) or down (0).
    auto chevron = [&](int x, int dir) {
      // Three strokes, each one pixel further along, make a glyph three pixels thick.
      for (int k = 0; k < 3; ++k) {
        if (dir == 0)
          canvas.Polyline({TPoint{x0 + k - 1, my - 2 + k}, TPoint{mx, my + 1 + k}, TPoint{x1 - k + 2, my - 3 + k}});
        else
          canvas.Polyline({TPoint{x + dir * 3 + k, y0}, TPoint{x + k, my}, TPoint{x + dir * 3 + k, y1 + 1}});
      }
    };
    switch (i) {
      // Buttons 1 and 5 add a straight bar at the outer edge of their chevron.
      case 1: canvas.MoveTo(x0, y0); canvas.LineTo(x0, y1 + 1); chevron(x0 + 3, 1); break;
      case 2: chevron(x0 + 1, 1); break;
      case 3: chevron(0, 0); break;
      case 4: chevron(x1 - 2, -1); break;
      case 5: chevron(x1 - 5, -1); canvas.MoveTo(x1, y0); canvas.LineTo(x1, y1 + 1); break;
      // Buttons 6 and 7 get a 6 by 2 bar; button 6 adds a 2 by 6 upright, making a cross.
      default: {
        canvas.Brush() = Solid(kBackground);
        canvas.FillRect({mx - 3, my - 1, mx + 3, my + 1});
        if (i == 6) canvas.FillRect({mx - 1, my - 3, mx + 1, my + 3});
        break;
      }
    }
  }
  UseFont(canvas, "Arial", 10);
  canvas.Brush().Style = bsClear;
  // The indicator counts pages from 1: shown page 0 of 5 reads "1-5".
  canvas.TextOut(Buttons[0].Left, Buttons[0].Top, PageIndicator(ShownPage() + 1, geometry_.PageCount));
  UseFont(canvas, "MS Sans Serif", 8);
  canvas.Brush().Style = bsClear;
  const TRect& last = Buttons[7];
  // The caption is centred on the bar's height by the height of a capital letter.
  canvas.TextOut(last.Right + 2, (last.Top + last.Bottom - canvas.TextHeight(std::string_view("A"))) / 2,
                 Score->AddState == TQSAddState::asInsert ? Score->InsertName : Score->OverwriteName);
}

// ---------------------------------------------------------------- pages

void TQSWindow::DrawPageBackground(TCanvas& canvas) {
  // Nothing is painted while the score is updating, and the caller's canvas stays as it was.
  if (!Score || Score->Updating()) return;
  const TRect size = geometry_.PagePixelRect();
  canvas.Pen() = TPen{clBlack};
  // The paper is the page format's stored colour, the one the painter
  // erases with and score files keep; the brush gives the fill style.
  canvas.Brush() = Solid(Score->Page.Color());
  canvas.Brush().Style = static_cast<TBrushStyle>(Score->Page.Brush().Style());
  // Covers the whole page image from the origin, with a black outline.
  canvas.Rectangle(0, 0, size.Right, size.Bottom);
}

void TQSWindow::Paint() { PaintTo(Canvas()); }

// Images are kept per page index in pageImages_. A kept image is returned as it stands only when
// its size still matches the page and it is marked current.
const TBitmap& TQSWindow::PageImage(int index) {
  const TRect size = geometry_.PagePixelRect();
  const int width = std::max(1, size.Right), height = std::max(1, size.Bottom);
  TPageImage& page = pageImages_[index];
  const bool sized = page.Bitmap && page.Bitmap->Width() == width && page.Bitmap->Height() == height;
  if (sized && page.Current) return *page.Bitmap;
  // The page's calls are kept with its image. An image kept from before
  // gets only the calls that reach into the band where they differ from
  // those that painted it.
  TDrawingList drawing;
  // Records the page's drawing calls into drawing. With a device given, they also reach that
  // device; with nullptr, they are only recorded.
  const auto paint = [&](TDrawDevice* through, const TDrawDevice& like) {
    TCanvas canvas(std::make_shared<TListingDevice>(drawing, through, like.PixelsPerInchX(), like.PixelsPerInchY()));
    std::unique_ptr<TGraphics> graphics;
    if (UseAntiAliasedSurface()) {
      graphics = std::make_unique<TGraphics>(canvas);
      graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    }
    DrawPageBackground(canvas);
    PaintPage(index, canvas, graphics.get(), Zoom, Zoom, 0, 0);
  };
  TRect band{0, 0, width, height};
  // Repaint into the kept bitmap: record the new calls without drawing them, then replay on the
  // bitmap only the band where the new list differs from the kept one.
  if (sized && page.Drawing.Redrawable()) {
    paint(nullptr, page.Bitmap->Canvas().Device());
    if (drawing.Redrawable()) {
      band = TDrawingList::ChangedBand(page.Drawing, drawing, width, height);
      drawing.DrawBand(page.Bitmap->Canvas().Device(), band);
    } else {
      // A new list that cannot be replayed by band is dropped, which sends the page down the full
      // repaint below.
      drawing = TDrawingList();
    }
  }
  // Also taken when there was no reusable image, or its size changed: a fresh bitmap, painted
  // whole.
  if (drawing.Empty()) {
    page.Bitmap = std::make_unique<TBitmap>(width, height);
    paint(&page.Bitmap->Canvas().Device(), page.Bitmap->Canvas().Device());
  }
  page.Drawing = std::move(drawing);
  // Painted while the records may name what a command freed, the page is
  // bare paper (see PaintPage): the pass's LayoutChanged paints it anew.
  page.Current = !Score->LayoutOutdated();
  if (!page.Current) pagesPaintedBare_ = true;
  // Counters of images painted and of pixel rows painted; a band repaint adds only its own height.
  ++pageImagesPainted_;
  pageRowsPainted_ += band.Height();
  return *page.Bitmap;
}

// Marks stale every kept image whose page meets the given client rectangle. The bitmap is kept, so
// that PageImage can repaint it by band.
void TQSWindow::DropPageImages(const TRect& client) {
  // Many elements invalidated in a row (a selection) find every image
  // invalidated after the first.
  if (std::none_of(pageImages_.begin(), pageImages_.end(), [](const auto& page) { return page.second.Current; }))
    return;
  // Rulers, buttons and bars lie outside the pages.
  TRect inside;
  if (!IntersectRect(inside, client, GetPageAreaRect())) return;
  const TRect canvas = geometry_.ClientRectToCanvas(inside);
  for (auto it = pageImages_.begin(); it != pageImages_.end();) {
    const int j = it->first;
    TRect common;
    // An image whose index is beyond the grid has no known place and is always marked stale.
    const bool hit = j >= static_cast<int>(geometry_.PageGrid.size()) ||
                     IntersectRect(common, geometry_.PageGrid[static_cast<size_t>(j)].Rect, canvas);
    if (hit) it->second.Current = false;
    ++it;
  }
}

void TQSWindow::DropPageImagesFrom(int firstPage) {
  // pageImages_ is ordered by index, so this marks firstPage and every later page stale.
  for (auto it = pageImages_.lower_bound(firstPage); it != pageImages_.end(); ++it) it->second.Current = false;
}

void TQSWindow::PaintTo(TCanvas& screen) {
  // Without a score, the whole client area is plain white.
  if (!Score) {
    screen.Brush() = Solid(clWhite);
    screen.FillRect({0, 0, ClientWidth(), ClientHeight()});
    return;
  }
  const TRect a = GetPageAreaRect();
  const int aw = std::max(0, a.Width()), ah = std::max(0, a.Height());
  // Only what the repaint asked for: pages outside the screen's clip are
  // left as they are.
  TRect wanted = a;
  // With a screen clip that misses the page area, wanted is empty, and the buffer is not painted
  // at all.
  if (screen.HasClip() && !IntersectRect(wanted, a, screen.ClipRect())) wanted = TRect{};
  if (Score->Optimization && aw > 0 && ah > 0 && !wanted.IsEmpty()) {
    // The buffer is the size of the page area, and its origin is the area's top-left corner.
    if (!buffer_) buffer_ = std::make_unique<TBitmap>(aw, ah);
    if (buffer_->Width() != aw || buffer_->Height() != ah) buffer_->SetSize(aw, ah);
    TBitmap& buffer = *buffer_;
    TCanvas& canvas = buffer.Canvas();
    canvas.ResetClip();
    canvas.SetViewportOrg(0, 0);
    const int H = geometry_.HorzBar.Position, V = geometry_.VertBar.Position;
    int first = 0, last = geometry_.PageCount - 1;
    if (Style == wsPreview) {
      // Preview shows only the row holding the cursor's page: with 3 pages per row and the cursor
      // on page 4, pages 3 to 5, capped at the last page.
      first = geometry_.PagePerHorz() * (CursorPosition.Page / geometry_.PagePerHorz());
      last = std::min(last, first + geometry_.PagePerHorz() - 1);
    }
    int maxRight = 0, maxBottom = 0, rowEnd = -1;
    std::vector<int> visible;
    for (int j = first; j <= last && j < static_cast<int>(geometry_.PageGrid.size()); ++j) {
      const TRect& r = geometry_.PageGrid[static_cast<size_t>(j)].Rect;
      // Page position in client coordinates: its canvas position, less the scroll offsets, plus
      // the area's origin. Only pages meeting the wanted rectangle are drawn.
      const int left = r.Left - H + a.Left, top = r.Top - V + a.Top;
      if (!(left < wanted.Right && top < wanted.Bottom && left + r.Width() > wanted.Left &&
            top + r.Height() > wanted.Top))
        continue;
      canvas.Draw(r.Left - H, r.Top - V, PageImage(j));
      visible.push_back(j);
      maxRight = std::max(maxRight, r.Right - H);
      maxBottom = std::max(maxBottom, r.Bottom - V);
      // When the last row is short, for example 5 pages at 3 per row, the right edge of the last
      // page marks where the grey starts beside it.
      if (j == last && geometry_.PageCount % geometry_.PagePerHorz() != 0) rowEnd = r.Right - H;
    }
    // Pages scrolled out of sight are painted again when they come back;
    // under the update lock nothing painted is kept.
    if (Score->Updating()) pageImages_.clear();
    for (auto it = pageImages_.begin(); it != pageImages_.end();) {
      const int j = it->first;
      const TRect& r =
          j < static_cast<int>(geometry_.PageGrid.size()) ? geometry_.PageGrid[static_cast<size_t>(j)].Rect : TRect{};
      // Kept only while the page meets the scrolled window, in canvas coordinates from (H, V) to
      // (H + aw, V + ah).
      const bool inView = r.Left < H + aw && r.Top < V + ah && r.Right > H && r.Bottom > V;
      it = inView ? std::next(it) : pageImages_.erase(it);
    }
    // The canvas that no page covers.
    canvas.SetViewportOrg(0, 0);
    canvas.Brush() = Solid(clGray);
    // Grey to the right of the rightmost drawn page, and below the lowest one.
    canvas.FillRect({std::max(0, maxRight), 0, aw, ah});
    canvas.FillRect({0, std::max(0, maxBottom), std::max(0, maxRight), ah});
    // Grey beside the last page of a short row, over that row's height.
    if (rowEnd >= 0 && last < static_cast<int>(geometry_.PageGrid.size()) && geometry_.PageCount > 0) {
      const TRect& r = geometry_.PageGrid[static_cast<size_t>(last)].Rect;
      canvas.FillRect({std::max(0, rowEnd), std::max(0, r.Top - V), std::max(0, maxRight), std::min(ah, r.Bottom - V)});
    }
    // The XOR cursor is hidden before the buffer is copied over it and shown again after. Drawing
    // it over the fresh copy while still counted as shown would leave it erased or doubled.
    DrawCursor(screen, false);
    DrawOverlays(screen, true);
    const int level = screen.SaveDC();
    screen.Draw(a.Left, a.Top, buffer);
    screen.RestoreDC(level);
    DrawCursor(screen, true);
    DrawOverlays(screen, false);
  }
  if (Rule.Visible) {
    const TRect v = GetViewRect();
    DrawRulers(screen, false, {0, 0, v.Right, v.Bottom});
  }
  DrawButtonBar(screen);
}

// ---------------------------------------------------------------- cursor

void TQSWindow::ShowCursor(bool show) {
  // Without a parent there is no host screen; the navigator marker and listeners are not told
  // either.
  if (!HasParent()) return;
  DrawNavigatorMarker(show);
  if (TCanvas* screen = Host()->Screen()) DrawCursor(*screen, show);
  Fire(OnCursorChanged, this, show);
}

bool TQSWindow::CursorStroke(TPoint& top, TPoint& bottom, int& markerY, bool& marker) const {
  // Until the layout pass has run, the pages may name what a command freed;
  // the repaint after the pass draws the cursor.
  if (!Score || Score->LayoutOutdated()) return false;
  // Where the cursor is drawn: the playhead while it follows playback.
  const TQSCursorPosition c = ShownPlace();
  const TQSPiece* piece = Score->GetPiece(c.Piece);
  // Fails for a missing piece or a measure outside the piece's slots.
  if (!piece || c.Measure < 0 || c.Measure >= static_cast<int>(piece->Slots.size())) return false;
  const auto* slot = dynamic_cast<const TQSCalcMeasure*>(piece->Slots[static_cast<size_t>(c.Measure)]);
  // The slot must be a calculated measure of nonzero length, placed in a system on a page.
  if (!slot || slot->Length == 0 || !slot->System || !slot->System->PageRecord) return false;
  const TQSCalcSystem& system = *slot->System;
  const TQSCalcPage& page = *system.PageRecord;
  // The cursor is drawn on its own page only.
  if (page.PageIndex != c.Page || c.Page >= static_cast<int>(geometry_.PageGrid.size())) return false;
  const TRect& pr = geometry_.PageGrid[static_cast<size_t>(c.Page)].Rect;
  // The tick is kept within the slot's positions: with 4 positions, tick 7 uses the last one,
  // index 3.
  const int tick = std::clamp(c.Tick, 0, std::max(0, static_cast<int>(slot->Positions.size()) - 1));
  const int offset = slot->Positions.empty() ? 0 : slot->Positions[static_cast<size_t>(tick)];
  // Pixel x of the measure's left edge plus the tick's offset, moved onto the cursor's page in the
  // grid.
  const int x = geometry_.Px(slot->Box.Left + offset) + pr.Left;
  marker = false;
  // The piece cursor spans the whole system from top to bottom, with no marker.
  if (cursorType_ == TQSCursorType::ctPiece) {
    top = {x, geometry_.Px(system.Top) + pr.Top};
    bottom = {x, geometry_.Px(system.Bottom) + pr.Top};
    return true;
  }
  const TQSCalcSystemPart* sp = system.Parts.At(c.Part);
  if (!sp || sp->System != &system) return false;
  const int rowIndex = sp->FirstRow + c.Staff;
  // Row indexes at or beyond the page's staff row count are treated as missing rows.
  const TQSCalcStaff* row = rowIndex < page.StaffRowCount ? page.StaffRows.At(rowIndex) : nullptr;
  if (!row || !row->Staff) return false;
  const TQSStaff& staff = *row->Staff;
  const int s = geometry_.StaffSpacePixels(staff);
  // On a staff with more than one voice, voice 0's stroke is raised one staff space and every
  // other voice's is lowered one.
  const int b = staff.VoiceCount() > 1 ? (c.Voice == 0 ? -s : s) : 0;
  const int rowTop = geometry_.Px(row->Top) + pr.Top;
  top = {x, rowTop + b};
  bottom = {x, geometry_.Px(row->Bottom) + pr.Top + b};
  if (!EditedElement && Style != wsView) {
    marker = true;
    // Tablature: with 6 lines and string 5, the marker sits at the row top. Otherwise, cursorLine_
    // 60 puts it 5 spaces below the row top, and each step of cursorLine_ moves it half a space.
    markerY = staff.Fields.Tablature ? rowTop + b - s * (CursorString - staff.Fields.LineCount + 1)
                                     : rowTop + b + 5 * s - ((cursorLine_ - 60) * s) / 2;
  }
  return true;
}

// Shows and hides nest: show adds 1, hide takes 1. Only a show reaching 0 or a hide reaching -1
// draws. From -1: show draws, a second show does nothing, one hide does nothing, and the next hide
// draws again. As the pen is XOR, that second drawing erases the first.
void TQSWindow::DrawCursor(TCanvas& canvas, bool show) {
  if (Style == wsPreview || Style == wsPrint || Style == wsExport) return;
  if (show) {
    ++CursorCounter;
  } else if (CursorCounter == kNeverDrawn) {
    CursorCounter = -1;
    return;
  } else {
    --CursorCounter;
  }
  if (!((show && CursorCounter == 0) || (!show && CursorCounter == -1))) return;
  if (!Score || geometry_.PageGrid.empty() || geometry_.PageCount == 0) return;
  // While an element is being edited, its text caret stands in for the cursor, under the same
  // counter.
  if (EditedElement) {
    textEditor_->DrawTextCaret(canvas);
    return;
  }
  TPoint top, bottom;
  int markerY = 0;
  bool marker = false;
  if (!CursorStroke(top, bottom, markerY, marker)) return;

  const TRect a = GetPageAreaRect();
  // Maps canvas coordinates to client ones: the ruler width less the scroll position, on each
  // axis.
  const int dx = geometry_.RulerWidth() - geometry_.HorzBar.Position,
            dy = geometry_.RulerWidth() - geometry_.VertBar.Position;
  const int level = canvas.SaveDC();
  canvas.IntersectClipRect(a);
  canvas.SetViewportOrg(dx, dy);
  const int scale = Score->Scale;
  // Width scales with zoom and score scale: zoom 100 at scale 100 gives 2 pixels, and never less
  // than 1.
  canvas.Pen() = TPen{hasFocus_ ? cursorColor_ : kUnfocusedCursor, std::max(1, Zoom * scale * 2 / 10000), psSolid, pmXor};
  canvas.MoveTo(top.X, top.Y);
  canvas.LineTo(bottom.X, bottom.Y);
  if (marker) {
    // Half-length of the marker tick: 4 pixels at zoom 100 and scale 100.
    const int m = Zoom * scale * 4 / 10000;
    canvas.Pen().Width = std::max(1, Zoom / 100);
    canvas.MoveTo(top.X - m, markerY);
    canvas.LineTo(top.X + m, markerY);
  }
  // Copy mode is set back so that later drawing on this canvas does not XOR.
  canvas.Pen().Mode = pmCopy;
  canvas.RestoreDC(level);
  // The flushed rectangle covers the stroke and marker in client coordinates, padded by reach, 12
  // pixels at zoom and scale 100, to cover the pen width and the marker.
  const int reach = 8 + Zoom * scale * 4 / 10000;
  if (Host())
    Host()->Flush({top.X + dx - reach, std::min(top.Y, marker ? markerY : top.Y) + dy - reach, top.X + dx + reach,
                  std::max(bottom.Y, marker ? markerY : bottom.Y) + dy + reach});
}

}  // namespace qs
