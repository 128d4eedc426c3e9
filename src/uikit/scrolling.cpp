/*
 * Gives a container two scroll bars whose ranges follow its child controls, and scrolls by moving
 * the children themselves. Each TItemScrollBar holds one axis's range, position and look, and owns
 * a pointer to the TECFlatScrollBar that draws it. Clicks, drags, timer repeats and wheel notches
 * on the bar become ScrollMessage calls, which go through SetPosition to TECScrolling::ScrollBy
 * and back to the bar's SetParams. Range changes flow from UpdateScrollRanges to UpdateScrollBars,
 * then each axis's Update, then LayoutBars. The updating_ and aligning_ flags keep these paths
 * from re-entering one another.
 */
#include "uikit/scrolling.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/keys.h"
#include "platform/timers.h"
#include "uikit/frames.h"

namespace qs {

namespace {
// Smooth scrolling: milliseconds between steps, steps of a line and of a
// page.
constexpr uint32_t kSmoothDelay = 10;
// In smooth mode a line step is split into 4 moves and a page step into 12; for example, a page
// increment of 80 gives 12 moves of 6 pixels, then the remaining 8 in one move.
constexpr int kLineSteps = 4, kPageSteps = 12;
// Smallest thumb length in pixels when the thumb is sized to the visible part.
constexpr int kMinThumb = 8;
}  // namespace

// ----------------------------------------------------------- TItemScrollBar

TItemScrollBar::TItemScrollBar(TECScrolling& control, TScrollBarKind kind) : control_(control), kind_(kind) {}

// Visible goes first so the later calls see it. SetRange switches AutoScroll off and runs
// UpdateScrollBars, which recomputes limit_, so the position that follows is clamped against the
// new range.
void TItemScrollBar::Assign(const TItemScrollBar& other) {
  SetVisible(other.visible_);
  SetRange(other.range_);
  SetPosition(other.position_);
  SetIncrement(other.increment_);
}

// Any visual change repaints the bar and places both bars again, because size and button size also
// change the geometry.
void TItemScrollBar::LookChanged() {
  if (bar_) bar_->Invalidate();
  control_.LayoutBars();
}

void TItemScrollBar::SetButtonSize(int v) {
  if (v == 0) v = kScrollBarMetric;
  if (v == buttonSize_) return;
  buttonSize_ = v;
  LookChanged();
}

void TItemScrollBar::SetColor(TColor v) {
  // Setting a colour always turns ParentColor off, even when the colour is unchanged.
  parentColor_ = false;
  if (v == color_) return;
  color_ = v;
  LookChanged();
}

void TItemScrollBar::SetParentColor(bool v) {
  if (v == parentColor_) return;
  parentColor_ = v;
  // Turning ParentColor on resets the colour to clBtnHighlight; turning it off keeps the current
  // colour.
  if (v) {
    color_ = clBtnHighlight;
    LookChanged();
  }
}

void TItemScrollBar::SetSmooth(bool v) {
  if (v == smooth_) return;
  smooth_ = v;
  control_.UpdateScrollBars();  // a smooth line is a tenth of the page
}

// In smooth mode, Update overwrites this value with a tenth of the page increment.
void TItemScrollBar::SetIncrement(int v) { increment_ = std::clamp(v, 1, 32767); }

void TItemScrollBar::SetMargin(int v) {
  v = std::clamp(v, 0, 65535);
  if (v == margin_) return;
  margin_ = v;
  // The margin is added to a range computed from the children, so the range must be computed
  // again.
  control_.UpdateScrollRanges();
}

void TItemScrollBar::SetSize(int v) {
  if (v == 0) v = kScrollBarMetric;
  if (v == size_) return;
  size_ = v;
  LookChanged();
  // The thickness changes both how the bar looks and the client extent of the other axis, so both
  // the look and the ranges are refreshed.
  control_.UpdateScrollBars();
}

void TItemScrollBar::SetStyle(TScrollBarStyle v) {
  if (v == style_) return;
  style_ = v;
  LookChanged();
}

void TItemScrollBar::SetThumbSize(int v) {
  // Negative sizes are ignored, and 0 asks for a thumb proportional to the visible part.
  if (v == thumbSize_ || v < 0) return;
  thumbSize_ = v;
  LookChanged();
}

void TItemScrollBar::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  control_.UpdateScrollBars();
}

// Stores the range without updating the bars or touching AutoScroll; callers follow it with
// UpdateScrollBars.
void TItemScrollBar::SetRangeOnly(int v) {
  v = std::max(0, v);
  if (v == range_) return;
  range_ = v;
}

void TItemScrollBar::SetRange(int v) {
  control_.autoScroll_ = false;
  SetRangeOnly(v);
  control_.UpdateScrollBars();
}

bool TItemScrollBar::IsScrollBarVisible() const { return bar_ && bar_->Visible(); }

int TItemScrollBar::PlainExtent() const {
  return kind_ == sbHorizontal ? control_.ClientWidth() : control_.ClientHeight();
}

// Client extent along this bar if the other bar were shown or hidden. For example, with a client
// height of 200, the horizontal bar hidden and a thickness of 16, asking with otherShown true
// gives 184.
int TItemScrollBar::VisibleExtent(bool otherShown) const {
  const TItemScrollBar& other = kind_ == sbHorizontal ? control_.vert_ : control_.horz_;
  const int thickness = other.size_;
  const bool shown = other.IsScrollBarVisible();
  int e = PlainExtent();
  if (otherShown && !shown) e -= thickness;
  if (!otherShown && shown) e += thickness;
  return e;
}

void TItemScrollBar::Update(int extent) {
  // The scrollable distance. For example, a range of 500 over an extent of 184 gives a limit of
  // 316; a hidden axis never scrolls.
  limit_ = visible_ ? std::max(0, range_ - extent) : 0;
  const bool show = visible_ && limit_ >= 1;
  if (bar_) {
    // Max is the range and the page is extent+1, so the bar's own limit (max - page + 1) equals
    // limit_; with nothing to scroll, max is 0.
    bar_->SetParams(limit_ < 1 ? 0 : range_, extent + 1, position_);
    if (bar_->Visible() != show) {
      bar_->SetVisible(show);
      control_.LayoutBars();
    }
  }
  // Clamps the current position to the new limit, which scrolls the children back if the range has
  // shrunk.
  SetPosition(position_);
  // Only smooth scrolling uses this 90% page; with a client extent of 200 it is 180, and the
  // smooth line becomes 18.
  pageIncrement_ = PlainExtent() * 9 / 10;
  if (smooth_) increment_ = std::max(1, pageIncrement_ / 10);
}

void TItemScrollBar::SetPosition(int v) {
  v = std::clamp(v, 0, limit_);
  if (v != position_) {
    // The children move opposite to the position: going from 0 to 30 moves them by -30.
    const int delta = position_ - v;
    position_ = v;
    if (kind_ == sbHorizontal)
      control_.ScrollBy(delta, 0);
    else
      control_.ScrollBy(0, delta);
  }
  // Keeps the drawn thumb in step when the position was set from code or clamped.
  if (bar_ && bar_->BarPosition() != position_) bar_->SetParams(bar_->Max(), bar_->Page(), position_);
}

void TItemScrollBar::ScrollMessage(TScrollCode code, int pos) {
  // While not Visible, every scroll code is ignored, including those from the wheel.
  if (!visible_) return;
  const bool line = code == scLineUp || code == scLineDown;
  const bool page = code == scPageUp || code == scPageDown;
  if (smooth_ && (line || page)) {
    const int total = line ? increment_ : pageIncrement_;
    const int steps = line ? kLineSteps : kPageSteps;
    const int sign = code == scLineUp || code == scPageUp ? -1 : 1;
    // If the total is smaller than the step count, each step is 0 and the whole move comes from
    // rest; for example, an increment of 3 over 4 steps.
    const int step = total / steps, rest = total % steps;
    uint64_t began = 0;
    for (int i = 0; i < steps; ++i) {
      // Between steps it waits at least 10 ms by polling the tick count in 1 ms sleeps, which
      // blocks the calling thread for the whole animation.
      if (i > 0)
        while (GetTickCount() - began < kSmoothDelay) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      began = GetTickCount();
      SetPosition(position_ + sign * step);
      control_.Update();
    }
    // The remainder is applied last, without a wait.
    if (rest >= 1) SetPosition(position_ + sign * rest);
    return;
  }
  switch (code) {
    case scLineUp: SetPosition(position_ - increment_); break;
    case scLineDown: SetPosition(position_ + increment_); break;
    case scPageUp: SetPosition(position_ - PlainExtent()); break;
    case scPageDown: SetPosition(position_ + PlainExtent()); break;
    case scPosition: SetPosition(pos); break;
    // Without Tracking, dragging only moves the thumb; the content moves on the scPosition sent by
    // MouseUp.
    case scTrack:
      if (tracking_) SetPosition(pos);
      break;
    case scTop: SetPosition(0); break;
    case scBottom: SetPosition(limit_); break;
    default: break;
  }
}

// --------------------------------------------------------- TECFlatScrollBar

TECFlatScrollBar::TECFlatScrollBar(TComponent* owner, TItemScrollBar& item)
    : TCustomControl(owner), FirstDelay(AutoRepeatDelay()), item_(item) {
  // The bar starts hidden; Update shows it once there is at least one pixel to scroll.
  SetVisible(false);
}

TECFlatScrollBar::~TECFlatScrollBar() = default;

void TECFlatScrollBar::Repeat() {
  // The first tick came after FirstDelay; from then on it repeats every RepeatDelay milliseconds.
  if (repeat_->Interval() != RepeatDelay) repeat_->SetInterval(RepeatDelay);
  // A held track part stops once the thumb has reached the pointer.
  if (repeatCode_ == scPageUp && lastP_ >= ThumbStart()) return;
  if (repeatCode_ == scPageDown && lastP_ < ThumbStart() + ThumbLength()) return;
  item_.ScrollMessage(repeatCode_);
}

void TECFlatScrollBar::SetParams(int max, int page, int position) {
  if (max == max_ && page == page_ && position == position_) return;
  // The page is kept at least 1, and the bar repaints only when a value really changed.
  max_ = max, page_ = std::max(1, page), position_ = position;
  Invalidate();
}

int TECFlatScrollBar::Length() const { return item_.Kind() == sbHorizontal ? Width() : Height(); }

// On a bar shorter than two buttons, each arrow takes half its length.
int TECFlatScrollBar::ArrowSize() const { return std::min(item_.ButtonSize(), Length() / 2); }

int TECFlatScrollBar::ThumbLength() const {
  const int track = std::max(0, Length() - 2 * ArrowSize());
  int t = item_.ThumbSize();
  // Proportional thumb: track * page / (max + 1). For example, a length of 200 with 16-pixel
  // arrows gives a track of 168; with a page of 185 and max 500 this is 168*185/501 = 62. The
  // 64-bit product avoids overflow.
  if (t <= 0) t = std::max(kMinThumb, int(int64_t(track) * page_ / std::max(1, max_ + 1)));
  return std::min(t, track);
}

int TECFlatScrollBar::ThumbStart() const {
  const int track = std::max(0, Length() - 2 * ArrowSize());
  const int limit = std::max(1, max_ - page_ + 1);
  // Continuing that example: the limit is 500-185+1 = 316, so position 158 puts the thumb at 16 +
  // 106*158/316 = 69.
  return ArrowSize() + int(int64_t(track - ThumbLength()) * std::clamp(position_, 0, limit) / limit);
}

int TECFlatScrollBar::PositionAt(int thumbStart) const {
  const int free = std::max(1, Length() - 2 * ArrowSize() - ThumbLength());
  const int limit = std::max(0, max_ - page_ + 1);
  // The inverse of ThumbStart, rounded to the nearest position: a free length of 106 and a start
  // of 69 give (53*316+53)/106 = 158. A free length of at least 1 keeps the division defined, and
  // a limit of 0 always yields 0.
  return std::clamp(int((int64_t(thumbStart - ArrowSize()) * limit + free / 2) / free), 0, limit);
}

TECFlatScrollBar::THot TECFlatScrollBar::PartAt(int p) const {
  // The arrows are tested first, so they win over an overlapping thumb; hNone means the plain
  // track.
  if (p < ArrowSize()) return hFirst;
  if (p >= Length() - ArrowSize()) return hSecond;
  if (p >= ThumbStart() && p < ThumbStart() + ThumbLength()) return hThumb;
  return hNone;
}

void TECFlatScrollBar::Paint() {
  TCanvas& c = Canvas();
  const bool horz = item_.Kind() == sbHorizontal;
  const int len = Length(), a = ArrowSize();
  auto span = [&](int from, int to) {
    return horz ? TRect{from, 0, to, Height()} : TRect{0, from, Width(), to};
  };
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(item_.Color());
  c.FillRect(ClientRect());
  const TScrollBarStyle style = item_.Style();
  // Flat parts: the face with a thin shadow line; hot-track parts rise
  // under the mouse.
  auto part = [&](const TRect& r, THot which) {
    // The thumb never draws as pressed, even while it is being dragged.
    const bool pressed = pressed_ == which && which != hThumb;
    if (style == ssRegular || (style == ssHotTrack && hot_ == which)) {
      DrawButtonFrame(c, r, pressed);
    } else {
      c.Brush().Color = ColorToRGB(clBtnFace);
      c.FillRect(r);
      c.Pen() = TPen{ColorToRGB(clBtnShadow), 1, psSolid, pmCopy};
      c.Brush().Style = bsClear;
      c.Rectangle(r);
      c.Brush().Style = bsSolid;
    }
  };
  const TRect first = span(0, a), second = span(len - a, len);
  part(first, hFirst);
  part(second, hSecond);
  const TColor arrow = Enabled() ? clBtnText : clGrayText;
  DrawArrow(c, first, horz ? asLeft : asUp, arrow);
  DrawArrow(c, second, horz ? asRight : asDown, arrow);
  // The thumb is skipped when the arrows fill the whole bar.
  if (ThumbLength() > 0) part(span(ThumbStart(), ThumbStart() + ThumbLength()), hThumb);
}

void TECFlatScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const int p = Along(x, y);
  lastP_ = p;
  pressed_ = PartAt(p);
  if (pressed_ == hThumb) {
    dragging_ = true;
    // The grab offset keeps the thumb fixed under the pointer where it was caught.
    grab_ = p - ThumbStart();
    dragPos_ = position_;
  } else {
    // Arrows step by a line; the track steps by a page toward the click, on the side of the thumb
    // it falls.
    repeatCode_ = pressed_ == hFirst ? scLineUp : pressed_ == hSecond ? scLineDown
                                                : p < ThumbStart() ? scPageUp : scPageDown;
    // The first step happens at once, and the timer takes over the repeats while the button is
    // held.
    item_.ScrollMessage(repeatCode_);
    repeat_ = std::make_unique<TTimer>(nullptr);
    repeat_->SetInterval(FirstDelay);
    repeat_->OnTimer = [this](TObject*) { Repeat(); };
  }
  Invalidate();
}

void TECFlatScrollBar::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  const int p = Along(x, y);
  lastP_ = p;
  if (dragging_) {
    // While dragging, hover is not tracked; the new position is sent as scTrack, which only
    // applies with Tracking on.
    dragPos_ = PositionAt(p - grab_);
    item_.ScrollMessage(scTrack, dragPos_);
    return;
  }
  const THot hot = PartAt(p);
  if (hot != hot_) {
    hot_ = hot;
    if (item_.Style() == ssHotTrack) Invalidate();
  }
}

void TECFlatScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  // Releasing destroys the repeat timer, which ends any held step.
  repeat_.reset();
  if (dragging_) {
    dragging_ = false;
    // Sends the final drag position so the content lands where the thumb was released.
    item_.ScrollMessage(scPosition, PositionAt(Along(x, y) - grab_));
  }
  pressed_ = hNone;
  Invalidate();
}

void TECFlatScrollBar::MouseLeave() {
  TCustomControl::MouseLeave();
  hot_ = hNone;
  if (item_.Style() == ssHotTrack) Invalidate();
}

// ------------------------------------------------------------- TECScrolling

TECScrolling::TECScrolling(TComponent* owner)
    : TCustomControl(owner), horz_(*this, sbHorizontal), vert_(*this, sbVertical) {
  // Both bars are owned by and parented to the control, and each axis keeps a raw pointer to its
  // own bar.
  horz_.bar_ = new TECFlatScrollBar(this, horz_);
  horz_.bar_->SetParent(this);
  vert_.bar_ = new TECFlatScrollBar(this, vert_);
  vert_.bar_->SetParent(this);
}

TECScrolling::~TECScrolling() { BeginDestroy(); }

bool TECScrolling::IsBar(const TControl* c) const { return c == horz_.bar_ || c == vert_.bar_; }

int TECScrolling::ClientWidth() const {
  // Subtracts the frame on both sides and the vertical bar's thickness while it shows.
  return Width() - 2 * FrameWidth() - (vert_.IsScrollBarVisible() ? vert_.size_ : 0);
}

int TECScrolling::ClientHeight() const {
  return Height() - 2 * FrameWidth() - (horz_.IsScrollBarVisible() ? horz_.size_ : 0);
}

void TECScrolling::LayoutBars() {
  // Returns early while a bar has not yet been created, as can happen during construction.
  if (!horz_.bar_ || !vert_.bar_) return;
  const bool h = horz_.IsScrollBarVisible(), v = vert_.IsScrollBarVisible();
  const int f = FrameWidth(), w = Width() - 2 * f, ht = Height() - 2 * f;
  // The horizontal bar runs along the bottom inside the frame and is shortened by the vertical
  // bar's thickness, leaving the corner free; the vertical bar runs along the right side.
  horz_.bar_->SetBounds(f, f + ht - horz_.size_, w - (v ? vert_.size_ : 0), horz_.size_);
  vert_.bar_->SetBounds(f + w - vert_.size_, f, vert_.size_, ht - (h ? horz_.size_ : 0));
  // Raised above the children, which are moved under them when scrolling.
  horz_.bar_->BringToFront();
  vert_.bar_->BringToFront();
}

void TECScrolling::SetAutoScroll(bool v) {
  if (v == autoScroll_) return;
  autoScroll_ = v;
  if (v) {
    UpdateScrollRanges();
  } else {
    // Turning AutoScroll off clears both ranges; turning it on recomputes them from the children.
    horz_.SetRangeOnly(0);
    vert_.SetRangeOnly(0);
    UpdateScrollBars();
  }
}

void TECScrolling::UpdateScrollRanges() {
  if (autoScroll_) {
    for (TItemScrollBar* bar : {&horz_, &vert_}) {
      const bool h = bar->kind_ == sbHorizontal;
      int extent = 0, aligned = 0;
      // Children stand in the control's coordinates; the range counts from
      // the client area's start inside the frame.
      const int f = FrameWidth();
      if (CanAutoScroll()) {
        for (int i = 0; i < ControlCount(); ++i) {
          const TControl* c = Controls(i);
          if (IsBar(c) || !c->Visible()) continue;
          const TAlign a = c->Align();
          if (a == alNone || a == (h ? alLeft : alTop))
            extent = std::max(extent, bar->position_ - f + (h ? c->Left() + c->Width() : c->Top() + c->Height()));
          else if (a == (h ? alRight : alBottom))
            aligned += h ? c->Width() : c->Height();
        }
      }
      // With CanAutoScroll false, the range is the margin alone.
      bar->SetRangeOnly(extent + aligned + bar->margin_);
    }
  }
  UpdateScrollBars();
}

void TECScrolling::UpdateScrollBars() {
  if (updating_ || !horz_.bar_ || !vert_.bar_ || Destroying()) return;
  // Stops nested calls that Update, SetPosition or LayoutBars may cause from running the whole
  // decision again.
  updating_ = true;
  // If the vertical range exceeds even the taller extent (horizontal bar hidden), the vertical bar
  // is surely needed, so the horizontal axis is sized with it shown. Otherwise, whether the
  // horizontal bar is needed decides the vertical extent, and the horizontal axis is sized last.
  if (vert_.range_ > vert_.VisibleExtent(false)) {
    horz_.Update(horz_.VisibleExtent(true));
    vert_.Update(vert_.PlainExtent());
  } else {
    const bool horzNeeded = horz_.range_ > horz_.VisibleExtent(false);
    vert_.Update(vert_.VisibleExtent(horzNeeded));
    horz_.Update(horz_.PlainExtent());
  }
  LayoutBars();
  updating_ = false;
}

void TECScrolling::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // Any AlignControls reached while the children are moved returns at once, so ranges are not
  // recomputed halfway through a scroll.
  aligning_ = true;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!IsBar(c)) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  aligning_ = false;
  Invalidate();
}

void TECScrolling::AlignControls(TRect& clientRect) {
  if (aligning_) return;
  aligning_ = true;
  UpdateScrollRanges();
  // Aligned children fill the whole scrolled area.
  TRect r{FrameWidth() - horz_.position_, FrameWidth() - vert_.position_, 0, 0};
  r.Right = r.Left + std::max(horz_.range_, ClientWidth());
  r.Bottom = r.Top + std::max(vert_.range_, ClientHeight());
  TCustomControl::AlignControls(r);
  clientRect = r;
  aligning_ = false;
  UpdateScrollBars();
}

void TECScrolling::ControlListChanged(TControl* child, bool inserted) {
  TCustomControl::ControlListChanged(child, inserted);
  // Adding or removing the bars themselves, or changes during destruction, do not trigger a
  // realign.
  if (IsBar(child) || Destroying() || !horz_.bar_ || !vert_.bar_) return;
  Realign();
}

bool TECScrolling::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  // A notch scrolls three lines, the vertical bar first.
  TItemScrollBar& bar = vert_.IsScrollBarVisible() || !horz_.IsScrollBarVisible() ? vert_ : horz_;
  if (!bar.IsScrollBarVisible()) return false;
  // With WHEEL_DELTA at 120, a delta of 120 gives 3 lines and 40 gives 1; a smaller delta still
  // gives at least 1 line.
  const int lines = std::max(1, 3 * std::abs(wheelDelta) / WHEEL_DELTA);
  for (int i = 0; i < lines; ++i) bar.ScrollMessage(wheelDelta > 0 ? scLineUp : scLineDown);
  return true;
}

// ------------------------------------------------------ TECScrollWinControl

TECScrollWinControl::TECScrollWinControl(TComponent* owner) : TECScrolling(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 185, 41);
}

void TECScrollWinControl::SetBorderStyle(TFormBorderStyle v) {
  // Only bsNone and bsSingle are accepted.
  if (v == borderStyle_ || (v != bsNone && v != bsSingle)) return;
  borderStyle_ = v;
  // The frame width changes the client size, so the bars are updated before the children realign.
  UpdateScrollBars();
  Realign();
  Invalidate();
}

void TECScrollWinControl::Paint() {
  TCanvas& c = Canvas();
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(Color());
  c.FillRect(ClientRect());
  if (borderStyle_ == bsSingle) DrawEdge(c, TRect{0, 0, Width(), Height()}, TEdgeKind::Sunken);
  TCustomControl::Paint();
}

}  // namespace qs
