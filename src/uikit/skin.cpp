/*
 * Draws a form's own frame in place of the window system's: the caption band with its pictures,
 * icon, title and buttons, tiled border pictures and a wallpaper behind the client area. It also
 * answers the mouse over that frame. TECFormDesigner attaches to its owner form through SetFrame,
 * and the form then calls PaintFrame, PaintClient, FrameMouse, FrameActivation, FrameResized and
 * FrameCaptionChanged. Before each paint, hit test and title measurement, PlaceButtons lays out
 * the buttons again from the form's width and window state, and the result is kept in each
 * button's shown_ and rect_. HitTest sorts a point by FrameInsets, and FrameMouse uses that to
 * hand a move or size to the window system or to follow the pointer itself. FitTitle widens the
 * form until its whole title fits, and widened_ lets a later refit take that widening back.
 */
#include "uikit/skin.h"

#include <algorithm>

#include "base/text.h"
#include "platform/bitmap.h"
#include "platform/canvasutil.h"

namespace qs {

namespace {

// Sizing from the top edge: the caption's top rows.
constexpr int kTopGrip = 4;
// How far along an edge from a corner the pointer sizes both edges.
constexpr int kCornerGrip = 16;
// A window's own icon in the caption.
constexpr int kIconSize = 16;

// Tiles a picture over [left, right) x [top, bottom), cut at the edges.
void Tile(TCanvas& canvas, const TSkinPicture& p, int left, int top, int right, int bottom) {
  // PictureWidth and PictureHeight give 0 for a null picture, so the guard covers a missing
  // picture and also stops the loops from never ending at a step of 0. For example, with w 10,
  // left 0 and right 25, the picture is drawn at x 0, 10 and 20, and the clip cuts the last one to
  // 5 pixels.
  const int w = PictureWidth(p), h = PictureHeight(p);
  if (w <= 0 || h <= 0 || right <= left || bottom <= top) return;
  // The clip narrowed here is undone by RestoreDC(-1), so later drawing by the caller is not cut
  // to this rectangle.
  canvas.SaveDC();
  canvas.IntersectClipRect(TRect{left, top, right, bottom});
  for (int y = top; y < bottom; y += h)
    for (int x = left; x < right; x += w) canvas.Draw(x, y, *p);
  canvas.RestoreDC(-1);
}

// The picture of an inactive window where there is one, else the active one.
const TSkinPicture& Pick(bool active, const TSkinPicture& on, const TSkinPicture& off) {
  // The inactive picture is used only when the window is inactive and that picture exists.
  return !active && off ? off : on;
}

}  // namespace

// A missing picture measures 0, so layout code can add the widths of optional pictures without
// checking them first.
int PictureWidth(const TSkinPicture& p) { return p ? p->Width() : 0; }
int PictureHeight(const TSkinPicture& p) { return p ? p->Height() : 0; }

// ----------------------------------------------------------------- settings

TECFormCaption::TECFormCaption() {
  Font.Name = "Times new roman";
  Font.Style = fsBold;
  Font.Color = clCaptionText;
}

// Copies the caption settings field by field; assigning an object to itself does nothing.
void TECFormCaption::Assign(const TECFormCaption& s) {
  if (&s == this) return;
  Height = s.Height;
  TextLeft = s.TextLeft;
  TextRight = s.TextRight;
  Icon = s.Icon;
  IconVisible = s.IconVisible;
  IconLeft = s.IconLeft;
  IconTop = s.IconTop;
  Color = s.Color;
  Font = s.Font;
  ActiveLeftPicture = s.ActiveLeftPicture;
  DeactiveLeftPicture = s.DeactiveLeftPicture;
  ActiveCenterPicture = s.ActiveCenterPicture;
  DeactiveCenterPicture = s.DeactiveCenterPicture;
  ActiveRightPicture = s.ActiveRightPicture;
  DeactiveRightPicture = s.DeactiveRightPicture;
  ActiveMinRightPicture = s.ActiveMinRightPicture;
  DeactiveMinRightPicture = s.DeactiveMinRightPicture;
}

void TECFormBorder::Assign(const TECFormBorder& s) {
  if (&s == this) return;
  *this = s;
}

// The collection's factory makes each item it adds a TECFormButton.
TECFormButtons::TECFormButtons() : TCollection([] { return std::make_unique<TECFormButton>(); }) {}

// ----------------------------------------------------------------- designer

TECFormDesigner::TECFormDesigner(TComponent* owner) : TComponent(owner), form_(dynamic_cast<TCustomForm*>(owner)) {
  // Every other method uses form_ without checking it, which relies on these two throws.
  if (!owner) throw DException("Component must be have class");
  if (!form_) throw DException("Owner must be a TForm class");
  // One skin per form: a second designer would fight the first over the frame.
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (c != this && dynamic_cast<TECFormDesigner*>(c))
      throw DException("May be only one TECFormDisigner component on the Form");
  }
  // Clears the form's window region; a region is set again only once the skin is active and the
  // form has no parent.
  UpdateRegion();
}

TECFormDesigner::~TECFormDesigner() {
  active_ = false;
  // The frame is handed back only if it is still this designer, and the region is left alone while
  // the form itself is being destroyed.
  if (form_->Frame() == this) form_->SetFrame(nullptr);
  if (!form_->Destroying()) form_->ClearWindowRegion();
}

void TECFormDesigner::Assign(const TECFormDesigner& s) {
  // While assigning_ is set, SetActive does not attach the frame and RecalcFrame returns at once,
  // so the frame is rebuilt a single time, at the end, with every field copied.
  assigning_ = true;
  border_.Assign(s.border_);
  caption_.Assign(s.caption_);
  // hot_ and pressed_ point into buttons_, which Clear is about to empty.
  hot_ = pressed_ = nullptr;
  buttons_.Clear();
  for (int i = 0; i < s.buttons_.Count(); ++i) {
    const TECFormButton& from = *s.buttons_.Items(i);
    TECFormButton& to = *buttons_.Add();
    to.Left = from.Left;
    to.Top = from.Top;
    to.Width = from.Width;
    to.Height = from.Height;
    to.Style = from.Style;
    to.RightAlign = from.RightAlign;
    to.BottomAlign = from.BottomAlign;
    to.Picture = from.Picture;
    // A skin's transparent buttons stay transparent in its copies.
    to.Transparent = from.Transparent;
  }
  wallPaper_ = s.wallPaper_;
  SetActive(s.active_);
  SetWidthEllipse(s.widthEllipse_);
  SetHeightEllipse(s.heightEllipse_);
  assigning_ = false;
  RecalcFrame();
}

void TECFormDesigner::SetActive(bool v) {
  // Setting the same value again does nothing. Activating records whether the form is active so
  // the first paint picks the right pictures; deactivating drops hover, press and drag before
  // giving the frame back and clearing the region.
  if (v == active_) return;
  active_ = v;
  if (v) {
    frameActive_ = form_->Active();
    if (!assigning_) form_->SetFrame(this);
    UpdateRegion();
    RecalcFrame();
    form_->Invalidate();
  } else {
    hot_ = pressed_ = nullptr;
    EndDrag();
    form_->SetFrame(nullptr);
    form_->ClearWindowRegion();
    form_->Invalidate();
  }
}

void TECFormDesigner::SetWallPaper(TSkinPicture p) {
  wallPaper_ = std::move(p);
  form_->Invalidate();
}

void TECFormDesigner::SetWidthEllipse(int v) {
  // Each ellipse setter reshapes the window region at once.
  widthEllipse_ = v;
  UpdateRegion();
}

void TECFormDesigner::SetHeightEllipse(int v) {
  heightEllipse_ = v;
  UpdateRegion();
}

void TECFormDesigner::RecalcFrame() {
  // Does nothing while inactive, during Assign or while loading. Otherwise it attaches the frame
  // if it is not attached, or tells the form the frame changed so the insets are read again.
  if (!active_ || assigning_ || (ComponentState() & csLoading)) return;
  if (form_->Frame() != this)
    form_->SetFrame(this);
  else
    form_->FrameChanged();
}

// A form that has a parent keeps no skinned frame, even while the skin is active.
bool TECFormDesigner::Skinned() const { return active_ && !form_->Parent(); }

void TECFormDesigner::UpdateRegion() {
  // The region is cleared first, so every path that sets none leaves a plain rectangular window.
  form_->ClearWindowRegion();
  if (!active_ || form_->Parent()) return;
  // An OnCreateRgn handler takes precedence over the ellipse; an empty polygon from it leaves the
  // rectangle. The round corners apply only when both ellipse sizes are nonzero.
  if (OnCreateRgn) {
    std::vector<TPoint> region;
    OnCreateRgn(this, region);
    if (!region.empty()) form_->SetWindowRegion(region);
  } else if (widthEllipse_ != 0 && heightEllipse_ != 0) {
    form_->SetWindowRoundRect(TRect{0, 0, form_->Width(), form_->Height()}, widthEllipse_, heightEllipse_);
  }
}

TRect TECFormDesigner::FrameInsets() const {
  // No insets means the whole window counts as client area.
  if (FullScreen || !Skinned()) return {};
  const int top = std::max(0, caption_.Height);
  if (border_.Simple) {
    // The pen is at least 1 wide, and the right and bottom insets get one pixel more. For example,
    // a pen of width 0 gives insets of 1, the caption height, 2 and 2.
    const int pen = std::max(1, border_.Pen.Width);
    return TRect{pen, top, pen + 1, pen + 1};
  }
  return TRect{border_.LeftWidth(), top, border_.RightWidth(), border_.BottomHeight()};
}

TWindowState TECFormDesigner::PaintState() const { return form_->WindowState(); }

// ------------------------------------------------------------------ buttons

bool TECFormDesigner::ButtonVisible(TECFormButton& b, TWindowState state, int& x, int& y) {
  // A state button shows only while the window is not in that state, so maximize is hidden while
  // maximized. Close and custom buttons start out visible.
  bool visible = true;
  switch (b.Style) {
    case TECButtonStyle::bsNormal: visible = state != TWindowState::wsNormal; break;
    case TECButtonStyle::bsMinimized: visible = state != TWindowState::wsMinimized; break;
    case TECButtonStyle::bsMaximized: visible = state != TWindowState::wsMaximized; break;
    case TECButtonStyle::bsClose: break;
    case TECButtonStyle::bsCustom: break;
  }
  int left = b.Left;
  // While minimized, the restore button's offset shrinks by 16. For a right-aligned button this
  // moves it 16 pixels right: with a form 200 wide, Left 50 and Width 16, x is 134 normally and
  // 150 when minimized.
  if (b.Style == TECButtonStyle::bsNormal && state == TWindowState::wsMinimized) left -= 16;
  // RightAlign measures Left from the form's right edge, and BottomAlign measures Top up from the
  // caption's bottom. For example, caption 24, Top 4 and Height 16 give y 4.
  x = b.RightAlign ? form_->Width() - left - b.Width : left;
  y = b.BottomAlign ? caption_.Height - b.Top - b.Height : b.Top;
  // A custom button's OnShow may hide it or move it.
  if (visible && b.Style == TECButtonStyle::bsCustom && b.OnShow) b.OnShow(&b, visible, x, y);
  // A button pushed to x 0 or less, as on a narrow form, counts as hidden.
  return visible && x > 0;
}

void TECFormDesigner::PlaceButtons() {
  const TWindowState state = PaintState();
  for (int i = 0; i < buttons_.Count(); ++i) {
    TECFormButton& b = *buttons_.Items(i);
    int x = 0, y = 0;
    b.shown_ = ButtonVisible(b, state, x, y);
    // A hidden button gets an empty rectangle, so hit tests and painting skip it.
    b.rect_ = b.shown_ ? Bounds(x, y, b.Width, b.Height) : TRect{};
  }
}

TECFormButton* TECFormDesigner::ButtonAt(TPoint p) const {
  if (!Skinned()) return nullptr;
  // The layout kept in the buttons is refreshed even from this const method, because width and
  // window state may have changed since the last paint.
  const_cast<TECFormDesigner*>(this)->PlaceButtons();
  for (int i = 0; i < buttons_.Count(); ++i) {
    TECFormButton* b = buttons_.Items(i);
    if (b->shown_ && b->rect_.Contains(p)) return b;
  }
  return nullptr;
}

void TECFormDesigner::PaintButton(TCanvas& canvas, TECFormButton& b) {
  if (!b.shown_ || !b.Picture || b.Width <= 0) return;
  // Picture is a strip of frames, each b.Width wide: 0 normal, 1 hot, 2 pressed, 3 inactive. A
  // frame the strip lacks falls back to 0. For example, a strip 64 wide with Width 16 holds 4
  // frames, and a hot button on an inactive window shows frame 3.
  const int frames = b.Picture->Width() / b.Width;
  const bool minimized = PaintState() == TWindowState::wsMinimized;
  int frame = 0;
  switch (b.state_) {
    case TECButtonState::Normal: frame = (frameActive_ || minimized) ? 0 : frames > 3 ? 3 : 0; break;
    case TECButtonState::Hot: frame = frameActive_ ? (frames > 1 ? 1 : 0) : (frames > 3 ? 3 : 0); break;
    case TECButtonState::Pressed: frame = frames > 2 ? 2 : 0; break;
  }
  canvas.SaveDC();
  canvas.IntersectClipRect(b.rect_);
  // The strip is shared by every copy of the skin: its key colour applies
  // only while this button draws.
  b.Picture->Transparent = b.Transparent;
  // Shifting the strip left by frame × Width under the clip shows only the chosen frame; frame 2
  // at Width 16 is drawn 32 pixels left of the button.
  canvas.Draw(b.rect_.Left - frame * b.Width, b.rect_.Top, *b.Picture);
  b.Picture->Transparent = false;
  canvas.RestoreDC(-1);
}

void TECFormDesigner::SetButtonState(TECFormButton* b, TECButtonState s) {
  // A null button or an unchanged state does nothing, so callers may pass hot_ or pressed_ when
  // they are null.
  if (!b || b->state_ == s) return;
  b->state_ = s;
  form_->InvalidateFrame();
}

void TECFormDesigner::RunButton(TECFormButton& b) {
  // The three state buttons set the window state, close closes the form, and a custom button fires
  // its OnClick.
  switch (b.Style) {
    case TECButtonStyle::bsNormal: form_->SetWindowState(TWindowState::wsNormal); break;
    case TECButtonStyle::bsMinimized: form_->SetWindowState(TWindowState::wsMinimized); break;
    case TECButtonStyle::bsMaximized: form_->SetWindowState(TWindowState::wsMaximized); break;
    case TECButtonStyle::bsClose: form_->Close(); break;
    case TECButtonStyle::bsCustom: Fire(b.OnClick, &b); break;
  }
}

// ---------------------------------------------------------------- hit test

TECHitTest TECFormDesigner::HitTest(TPoint p) const {
  const int w = form_->Width(), h = form_->Height();
  // Points outside the window region, such as cut-off round corners, count as Nowhere.
  if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h || !form_->WindowRegionContains(p)) return TECHitTest::Nowhere;
  const TRect in = FrameInsets();
  if (TRect{in.Left, in.Top, w - in.Right, h - in.Bottom}.Contains(p)) return TECHitTest::Client;
  if (ButtonAt(p)) return TECHitTest::Button;
  const TFormBorderStyle bs = form_->BorderStyle();
  // Sizing is offered only for sizeable border styles and only in the normal state.
  const bool sizeable = (bs == bsSizeable || bs == bsSizeToolWin) && form_->WindowState() == TWindowState::wsNormal;
  const bool left = p.X < in.Left, right = p.X >= w - in.Right, bottom = p.Y >= h - in.Bottom;
  // The caption has no border of its own above it, so its top kTopGrip rows act as the top edge.
  const bool top = p.Y < kTopGrip;
  const bool inCaption = p.Y < in.Top;
  if (sizeable) {
    // Within kCornerGrip of a corner, an edge sizes both directions: on a form 300 wide, (2, 1) is
    // TopLeft. A side edge counts as a corner only below the caption, so with a caption 24 high,
    // (2, 10) falls through to Caption.
    const bool nearTop = p.Y < kCornerGrip, nearBottom = p.Y >= h - kCornerGrip;
    const bool nearLeft = p.X < kCornerGrip, nearRight = p.X >= w - kCornerGrip;
    if ((top && nearLeft) || (left && nearTop && !inCaption)) return TECHitTest::TopLeft;
    if ((top && nearRight) || (right && nearTop && !inCaption)) return TECHitTest::TopRight;
    if ((bottom && nearLeft) || (left && nearBottom)) return TECHitTest::BottomLeft;
    if ((bottom && nearRight) || (right && nearBottom)) return TECHitTest::BottomRight;
    if (top) return TECHitTest::Top;
  }
  // The order is caption, then plain border when not sizeable, then each side, and anything else
  // is border.
  if (inCaption) return TECHitTest::Caption;
  if (!sizeable) return TECHitTest::Border;
  if (left) return TECHitTest::Left;
  if (right) return TECHitTest::Right;
  return bottom ? TECHitTest::Bottom : TECHitTest::Border;
}

namespace {
// Gives the edges a sizing hit moves. Every other hit gives 0, which FrameMouse uses to tell
// sizing from other presses.
TAnchors EdgesOf(TECHitTest h) {
  switch (h) {
    case TECHitTest::Left: return akLeft;
    case TECHitTest::Right: return akRight;
    case TECHitTest::Top: return akTop;
    case TECHitTest::Bottom: return akBottom;
    case TECHitTest::TopLeft: return akTop | akLeft;
    case TECHitTest::TopRight: return akTop | akRight;
    case TECHitTest::BottomLeft: return akBottom | akLeft;
    case TECHitTest::BottomRight: return akBottom | akRight;
    default: return 0;
  }
}
}  // namespace

TCursor TECFormDesigner::FrameCursor(TPoint p) const {
  switch (HitTest(p)) {
    case TECHitTest::Left: case TECHitTest::Right: return crSizeWE;
    case TECHitTest::Top: case TECHitTest::Bottom: return crSizeNS;
    case TECHitTest::TopLeft: case TECHitTest::BottomRight: return crSizeNWSE;
    case TECHitTest::TopRight: case TECHitTest::BottomLeft: return crSizeNESW;
    default: return crDefault;
  }
}

// -------------------------------------------------------------------- mouse

void TECFormDesigner::EndDrag() { drag_ = TECHitTest::Nowhere; }

void TECFormDesigner::FrameMouse(TMouse kind, TMouseButton button, TShiftState, TPoint p) {
  if (!Skinned()) return;
  switch (kind) {
    case TMouse::Move: {
      if (drag_ != TECHitTest::Nowhere) {
        // The window system did not take the move or size: follow the
        // pointer here.
        const TPoint screen{form_->Left() + p.X, form_->Top() + p.Y};
        const int dx = screen.X - dragStart_.X, dy = screen.Y - dragStart_.Y;
        TRect r = dragBounds_;
        if (drag_ == TECHitTest::Caption) {
          r.Offset(dx, dy);
        } else {
          const TAnchors e = EdgesOf(drag_);
          // An edge never crosses the opposite one: with Left 400, Right 500 and dx -150 on the
          // right edge, Right becomes max(350, 401) = 401.
          if (e & akLeft) r.Left = std::min(r.Left + dx, r.Right - 1);
          if (e & akRight) r.Right = std::max(r.Right + dx, r.Left + 1);
          if (e & akTop) r.Top = std::min(r.Top + dy, r.Bottom - 1);
          if (e & akBottom) r.Bottom = std::max(r.Bottom + dy, r.Top + 1);
        }
        // The bounds are rebuilt from dragBounds_ and the total offset each time, not added up
        // move by move.
        form_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        return;
      }
      // While a button is held, hovering does not move the hot state.
      if (pressed_) return;
      TECFormButton* b = ButtonAt(p);
      if (b == hot_) return;
      SetButtonState(hot_, TECButtonState::Normal);
      hot_ = b;
      SetButtonState(hot_, TECButtonState::Hot);
      return;
    }
    case TMouse::Down: {
      if (button != mbLeft) return;
      // A press on a button only marks it; its action waits for the release.
      if (TECFormButton* b = ButtonAt(p)) {
        pressed_ = b;
        SetButtonState(b, TECButtonState::Pressed);
        return;
      }
      const TECHitTest h = HitTest(p);
      // A caption press asks the window system to move and an edge press asks it to size; any
      // other hit counts as started. When the window system declines, the hit, start point and
      // bounds are kept so Move can follow the pointer here.
      const bool started = h == TECHitTest::Caption ? form_->BeginMove()
                           : EdgesOf(h)             ? form_->BeginSize(EdgesOf(h))
                                                    : true;
      if (!started) {
        drag_ = h;
        dragStart_ = {form_->Left() + p.X, form_->Top() + p.Y};
        dragBounds_ = form_->BoundsRect();
      }
      return;
    }
    case TMouse::Up: {
      if (button != mbLeft) return;
      // drag_ is Caption only when this designer followed the move itself, so OnMoveEnd fires only
      // then, with the release point in screen coordinates.
      const bool moved = drag_ == TECHitTest::Caption;
      EndDrag();
      if (moved && OnMoveEnd) OnMoveEnd(TPoint{form_->Left() + p.X, form_->Top() + p.Y});
      TECFormButton* b = pressed_;
      pressed_ = nullptr;
      if (!b) return;
      // Released off the button: nothing happens.
      const bool over = ButtonAt(p) == b;
      hot_ = over ? b : nullptr;
      SetButtonState(b, over ? TECButtonState::Hot : TECButtonState::Normal);
      if (over) RunButton(*b);
      return;
    }
    case TMouse::DoubleClick:
      // The skin takes the window's own caption buttons away, so a double
      // click on its caption neither maximizes nor restores.
      return;
    case TMouse::Leave:
      // While a button is held, leaving keeps it pressed, so coming back and releasing over it
      // still runs it.
      if (pressed_) return;
      SetButtonState(hot_, TECButtonState::Normal);
      hot_ = nullptr;
      return;
  }
}

void TECFormDesigner::FrameActivation(bool active) {
  // Another window took over: a press on a caption button or a drag of the
  // frame ends without its action.
  if (!active) {
    SetButtonState(pressed_, TECButtonState::Normal);
    pressed_ = nullptr;
    EndDrag();
  }
  // frameActive_ changes only while skinned, but OnChangeActive fires either way.
  if (Skinned()) {
    frameActive_ = active;
    form_->InvalidateFrame();
  }
  if (OnChangeActive) OnChangeActive(this, active);
}

// No form is narrower than its whole title needs: it widens when its
// title is set or translated, when the skin comes, and when it is made
// narrower.
void TECFormDesigner::FrameResized() {
  // A resize that FitTitle did not cause, to a width other than the last fitted one, is the form's
  // own width, so the widening is measured afresh from it. The region is rebuilt after, since
  // round corners follow the width.
  if (!fitting_ && form_->Width() != fittedWidth_) widened_ = 0;  // a width of the form's own
  FitTitle();
  UpdateRegion();
  form_->InvalidateFrame();
}

void TECFormDesigner::FrameCaptionChanged() {
  // A title change refits and repaints only a skinned frame.
  if (!Skinned()) return;
  FitTitle();
  form_->InvalidateFrame();
}

// ----------------------------------------------------------------- painting

void TECFormDesigner::PaintFrame(TCanvas& canvas) {
  if (FullScreen || !Skinned()) return;
  const int w = form_->Width(), h = form_->Height();
  const int ch = std::max(0, caption_.Height);
  // While minimized, no borders are drawn, and the caption keeps its active look.
  const bool minimized = PaintState() == TWindowState::wsMinimized;
  const bool active = frameActive_;
  canvas.SaveDC();
  if (caption_.Color != clBtnFace) {
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = ColorToRGB(caption_.Color);
    canvas.FillRect(TRect{0, 0, w, ch});
  }
  // Borders.
  if (!minimized) {
    if (border_.Simple) {
      canvas.Pen() = border_.Pen;
      canvas.Brush().Style = bsClear;
      // The outline uses the same ellipse as the window region, so it follows the cut corners.
      canvas.RoundRect(0, 0, w - 1, h - 1, widthEllipse_, heightEllipse_);
    } else {
      const TECFormBorder& b = border_;
      // Each side puts its corner picture just under the caption and tiles the side picture below
      // it to the form's bottom. For example, caption 24 and a corner 10 high start the tiling at
      // y 34.
      auto edge = [&](int x, const TSkinPicture& corner, const TSkinPicture& side) {
        int y = ch;
        if (corner) {
          canvas.Draw(x, y, *corner);
          y += corner->Height();
        }
        Tile(canvas, side, x, y, x + PictureWidth(side), h);
      };
      if (b.LeftWidth() > 0) edge(0, Pick(active, b.LeftTopPicture, b.DeLeftTopPicture), Pick(active, b.LeftPicture, b.DeLeftPicture));
      if (b.RightWidth() > 0)
        edge(w - b.RightWidth(), Pick(active, b.RightTopPicture, b.DeRightTopPicture),
             Pick(active, b.RightPicture, b.DeRightPicture));
      if (b.BottomHeight() > 0) {
        const int y = h - b.BottomHeight();
        const TSkinPicture& lb = Pick(active, b.LeftBottomPicture, b.DeLeftBottomPicture);
        const TSkinPicture& rb = Pick(active, b.RightBottomPicture, b.DeRightBottomPicture);
        if (lb) canvas.Draw(0, y, *lb);
        // The bottom picture is tiled between the two bottom corners, whose widths count as 0 when
        // they are missing.
        Tile(canvas, Pick(active, b.BottomPicture, b.DeBottomPicture), PictureWidth(lb), y, w - PictureWidth(rb), h);
        if (rb) canvas.Draw(w - rb->Width(), y, *rb);
      }
    }
  }
  if (ch > 0) {
    const bool inactiveLook = !active && !minimized;
    const TSkinPicture& left = Pick(!inactiveLook, caption_.ActiveLeftPicture, caption_.DeactiveLeftPicture);
    const TSkinPicture& centre = Pick(!inactiveLook, caption_.ActiveCenterPicture, caption_.DeactiveCenterPicture);
    // CaptionRightPicture returns by value, so the picture is held in a local and not as a
    // reference.
    const TSkinPicture right = CaptionRightPicture(active);
    canvas.SaveDC();
    canvas.IntersectClipRect(TRect{0, 0, w, ch});
    if (left) canvas.Draw(0, 0, *left);
    const int rightX = w - PictureWidth(right);
    // The centre picture fills the band between the left and right pictures.
    Tile(canvas, centre, PictureWidth(left), 0, rightX, ch);
    if (right) canvas.Draw(rightX, 0, *right);
    if (caption_.IconVisible) {
      // The skin's own icon is drawn at its natural size; without one, the program's icon is
      // stretched to kIconSize square.
      if (caption_.Icon) canvas.Draw(caption_.IconLeft, caption_.IconTop, *caption_.Icon);
      else if (const TSkinPicture icon = ProgramIcon())
        canvas.StretchDraw(Bounds(caption_.IconLeft, caption_.IconTop, kIconSize, kIconSize), *icon);
    }
    // The title, cut with ".." where it does not fit (FitTitle widens the
    // form so that it does).
    const TRect room = TitleRoom();
    TFont font = caption_.Font;
    font.Color = ColorToRGB(font.Color);
    canvas.Font() = font;
    canvas.Brush().Style = bsClear;
    const std::string title = TextCutToFit(canvas, form_->Caption(), room.Width(), "..");
    // The title is centred in the caption: caption 24 and text 14 high give y 5.
    canvas.TextOut(room.Left, (ch - canvas.TextHeight(title)) / 2, title);
    // The buttons are laid out afresh and drawn last, over the title.
    PlaceButtons();
    for (int i = 0; i < buttons_.Count(); ++i) PaintButton(canvas, *buttons_.Items(i));
    canvas.RestoreDC(-1);
  }
  canvas.RestoreDC(-1);
}

TSkinPicture TECFormDesigner::CaptionRightPicture(bool active) const {
  const bool minimized = PaintState() == TWindowState::wsMinimized;
  // A minimized caption uses the min-right picture if there is one, else the active right picture,
  // whatever the activation.
  if (minimized) return caption_.ActiveMinRightPicture ? caption_.ActiveMinRightPicture : caption_.ActiveRightPicture;
  return Pick(active, caption_.ActiveRightPicture, caption_.DeactiveRightPicture);
}

TRect TECFormDesigner::TitleRoom() const {
  const int w = form_->Width(), ch = std::max(0, caption_.Height);
  // By default the text starts right after the left caption picture.
  int textStart = PictureWidth(Pick(frameActive_ || PaintState() == TWindowState::wsMinimized,
                                    caption_.ActiveLeftPicture, caption_.DeactiveLeftPicture));
  if (caption_.IconVisible) {
    // After the program's icon, the text gets the same gap as before the icon: IconLeft 4 gives a
    // start of 24, used only when it passes the left picture.
    if (caption_.Icon) textStart = caption_.IconLeft + caption_.Icon->Width();
    else if (ProgramIcon() && caption_.IconLeft + kIconSize > textStart)
      textStart = caption_.IconLeft + kIconSize + caption_.IconLeft;
  }
  // A TextLeft or TextRight of 0 or more replaces the measured start or end.
  if (caption_.TextLeft >= 0) textStart = caption_.TextLeft;
  int limit = caption_.TextRight >= 0 ? w - caption_.TextRight : w - PictureWidth(CaptionRightPicture(frameActive_));
  // Nor under a caption button at the right.
  auto* self = const_cast<TECFormDesigner*>(this);
  self->PlaceButtons();
  for (int i = 0; i < buttons_.Count(); ++i) {
    const TECFormButton& b = *buttons_.Items(i);
    // A shown right-aligned button that reaches past the start cuts the room at its left edge.
    if (b.shown_ && b.RightAlign && b.rect_.Right > textStart) limit = std::min(limit, b.rect_.Left);
  }
  // The room is never of negative width: the end is clamped to the start.
  return TRect{textStart, 0, std::max(textStart, limit), ch};
}

int TECFormDesigner::TitleWidth() const {
  // A static 1×1 bitmap gives a canvas to measure with, apart from the form's own.
  static TBitmap measure(1, 1);
  measure.Canvas().Font() = caption_.Font;
  return measure.Canvas().TextWidth(form_->Caption());
}

void TECFormDesigner::FitTitle() {
  // Only a skinned, normal-state form with a caption is widened; a maximized or minimized one is
  // not.
  if (fitting_ || !Skinned() || FullScreen || caption_.Height <= 0 || PaintState() != TWindowState::wsNormal) return;
  // Widened as far as the title needs beyond the form's own width, no
  // further: a title shortened (translated) takes the widening back.
  const int own = form_->Width() - widened_;
  // With widened_ 0, a form 300 wide, room 200 and a title 260 wide give widened 60 and a width of
  // 360. A title later shortened to 220 finds room 260 and gives 220 − (260 − 60) = 20, so the
  // width becomes 320.
  const int widened = std::max(0, TitleWidth() - (TitleRoom().Width() - widened_));
  fittedWidth_ = own + widened;
  // No change means no SetBounds call, which also ends refitting.
  if (widened == widened_) return;
  widened_ = widened;
  // fitting_ is set around SetBounds so that the FrameResized it causes neither resets widened_
  // nor fits again.
  fitting_ = true;
  form_->SetBounds(form_->Left(), form_->Top(), fittedWidth_, form_->Height());
  fitting_ = false;
}

bool TECFormDesigner::PaintClient(TCanvas& canvas) {
  // Returns false when it draws nothing, leaving the client background to the form.
  if (!Skinned() || !wallPaper_ || wallPaper_->Width() <= 0 || wallPaper_->Height() <= 0) return false;
  Tile(canvas, wallPaper_, 0, 0, form_->ClientWidth(), form_->ClientHeight());
  return true;
}

}  // namespace qs
