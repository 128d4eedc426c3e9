/*
 * Runs the program's windows (forms), its message loop and its screen services on top of Qt
 * widgets. Each TCustomForm turns its border style, stay-on-top, no-activate, frame and
 * popup-parent settings into Qt window flags in ApplyWindowFlags, and each setter of those
 * settings calls it again. A TFormBridge event filter routes the window system's close and
 * activation events to the form. Forms add themselves to Screen().forms_ when built and leave it
 * when destroyed; placement, cascading and the stay-on-top checks scan that list. ShowModal and
 * TApplication::Run both drive HandleMessage, which handles waiting Qt events and, when none are
 * waiting, fires OnIdle before it blocks.
 */
#include "platform/forms.h"

#include "platform/popupwatch.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

#include "platform/bitmap.h"
#include "platform/gui.h"
#include "platform/qtcontrols.h"
#include "platform/qtsurface.h"

namespace qs {

namespace {

// The last window activated that takes activation.
QPointer<QWidget> g_lastActive;

// Window-level events of a form: closing, activation.
struct TFormBridge : QObject {
  explicit TFormBridge(TCustomForm* form) : Form(form) {}
  TCustomForm* Form;
  // Only Close is consumed (true); every other event still reaches the widget. Events for another
  // object, or that arrive once the form has begun destroying itself, are passed on untouched, so
  // no form method runs during teardown.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != Form->Impl().Widget.data() || Form->Destroying()) return false;
    switch (e->type()) {
      case QEvent::Close:
        // The window system asks: the form decides.
        e->ignore();
        // A modal form answers by setting mrCancel, which ends its ShowModal loop; any other form
        // runs CloseQuery and its close action.
        Form->Close();
        return true;
      case QEvent::WindowActivate:
        // Where the window system activates a window that asked not to be,
        // the window that was active gets it back.
        if (Form->NoActivate()) {
          if (QWidget* back = g_lastActive) back->activateWindow();
          return false;
        }
        // Only windows that take activation are recorded, so a no-activate popup is never the
        // window that activation is handed back to.
        g_lastActive = Form->Impl().Widget.data();
        Form->Activated();
        return false;
      case QEvent::WindowDeactivate:
        Form->Deactivated();
        return false;
      case QEvent::WindowStateChange:
        // A frame of the form's own shows other buttons for the new state.
        if (Form->Frame()) Form->InvalidateFrame();
        return false;
      default:
        return false;
    }
  }
};

// Keeps a newly shown window, frame and all, inside the screen's work
// area. The frame a window manager adds is known only once the window is
// on the screen: the first move or resize that shows it shrinks and moves
// the window where it reaches past the work area. The watch ends there,
// so that later moves and sizes stay the user's.
struct TFitToWorkArea : QObject {
  // Parented to the window, so the filter is deleted with it even if a frame never appears.
  explicit TFitToWorkArea(QWidget* window) : QObject(window), Window(window) { window->installEventFilter(this); }
  QWidget* Window;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != Window || (e->type() != QEvent::Move && e->type() != QEvent::Resize && e->type() != QEvent::Show))
      return false;
    // geometry() is the client area and frameGeometry() includes the window manager's frame; they
    // are equal until the frame is known.
    const QRect inner = Window->geometry(), outer = Window->frameGeometry();
    // No frame (yet): nothing to fit around.
    if (outer == inner) return false;
    // The watch acts once: deleteLater is used because the filter is still inside its own
    // eventFilter call.
    Window->removeEventFilter(this);
    deleteLater();
    if (Window->isMaximized() || Window->isFullScreen()) return false;
    const QScreen* screen = Window->screen();
    if (!screen) return false;
    const QRect area = screen->availableGeometry();
    // The excess is taken off the client size, so the frame plus client just fits. For example, a
    // 1040-wide frame on a 1000-wide work area gives excessW 40, and the client shrinks by 40.
    const int excessW = std::max(0, outer.width() - area.width());
    const int excessH = std::max(0, outer.height() - area.height());
    if (excessW || excessH) Window->resize(inner.width() - excessW, inner.height() - excessH);
    const int w = outer.width() - excessW, h = outer.height() - excessH;
    // The upper bound is never below area.left, so clamp always gets lo <= hi. For example, with
    // an area from 0 to 999 and w 800, the highest x is 200, so a window at x 300 moves to 200.
    const int x = std::clamp(outer.x(), area.left(), std::max(area.left(), area.right() + 1 - w));
    const int y = std::clamp(outer.y(), area.top(), std::max(area.top(), area.bottom() + 1 - h));
    // move() places the frame's top-left corner, the same corner that outer.x() and outer.y()
    // give.
    if (x != outer.x() || y != outer.y()) Window->move(x, y);
    return false;
  }
};

// Frees a component later unless it went before.
class TReleaser : public TComponent {
 public:
  // The releaser has no owner. Its free notification on the target lets Notification clear target_
  // if the target is deleted before Run.
  explicit TReleaser(TComponent* target) : TComponent(nullptr), target_(target) { target->FreeNotification(this); }
  void Run() {
    TComponent* t = target_;
    target_ = nullptr;
    if (t) {
      // The notification is removed before deleting, so the target's destruction does not call
      // back into this releaser.
      t->RemoveFreeNotification(this);
      delete t;
    }
  }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove && c == target_) target_ = nullptr;
  }

 private:
  TComponent* target_;
};

// Whether a floating window of the program that stays on top is shown
// (except left out).
bool StayOnTopShown(const TCustomForm* except) {
  // Only floating, visible, stay-on-top forms that take activation count; no-activate popups never
  // raise other windows above themselves.
  for (int i = 0; i < Screen().FormCount(); ++i) {
    const TCustomForm* f = Screen().Forms(i);
    if (f != except && f->Floating() && f->FormStyle() == fsStayOnTop && !f->NoActivate() && f->Visible())
      return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) {
  visible_ = false;
  QWidget* w = Impl().Widget.data();
  // Detached from any parent, the widget is a top-level window. With WA_QuitOnClose off, closing
  // one window never ends Qt's loop; ending the program goes through Application().Terminate.
  w->setParent(nullptr);
  w->setAttribute(Qt::WA_QuitOnClose, false);
  auto* bridge = new TFormBridge(this);
  // Parented to the widget, the bridge is destroyed along with it.
  bridge->setParent(w);
  w->installEventFilter(bridge);
  SetBounds(0, 0, 320, 240);
  // Recorded so that a form docked before it is ever moved floats back at this default size.
  undockBounds_ = BoundsRect();
  ApplyWindowFlags();
  Screen().forms_.push_back(this);
}

TCustomForm::~TCustomForm() {
  // Marked as destroying first, so the bridge and the notifications below ignore this form while
  // it tears down.
  BeginDestroy();
  Fire(OnDestroy, this);
  // A docked form that goes tells its site, which may release what it made
  // for it.
  if (TWinControl* host = dockHost_) {
    // The host is cleared and unsubscribed before the host is called, so nothing sends a
    // notification back to this dying form. A host that is itself being destroyed is not called at
    // all.
    dockHost_ = nullptr;
    host->RemoveFreeNotification(this);
    if (!host->Destroying()) {
      host->UndockClient(this);
      host->RemoveDockClient(this);
    }
  }
  auto& forms = Screen().forms_;
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  TApplication& app = Application();
  // Cleared so that Run, Close and DialogOwner never reach a destroyed main form.
  if (app.mainForm_ == this) app.mainForm_ = nullptr;
}

const TPropTable& TCustomForm::Published() const {
  // Built once and chained to TWinControl's table, so that a lookup by name also finds the
  // inherited properties.
  static const TPropTable table(
      &TWinControl::Published(),
      {BoolProp<TCustomForm>(
           "KeyPreview", [](const TCustomForm& f) { return f.KeyPreview; },
           [](TCustomForm& f, bool v) { f.KeyPreview = v; }),
       IntProp<TCustomForm>(
           "ModalResult", [](const TCustomForm& f) { return f.ModalResult(); },
           [](TCustomForm& f, int v) { f.SetModalResult(v); }),
       IntProp<TCustomForm>(
           "ClientWidth", [](const TCustomForm& f) { return f.ClientWidth(); },
           [](TCustomForm& f, int v) { f.SetClientWidth(v); }),
       IntProp<TCustomForm>(
           "ClientHeight", [](const TCustomForm& f) { return f.ClientHeight(); },
           [](TCustomForm& f, int v) { f.SetClientHeight(v); })});
  return table;
}

void TCustomForm::ApplyWindowFlags() {
  QWidget* w = Impl().Widget.data();
  // A docked form is a child widget and keeps its child flags; it gets window flags again when it
  // floats.
  if (parent_) return;
  Qt::WindowFlags flags = Qt::Window;
  switch (borderStyle_) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    // A dialog replaces the flags outright, so only the title and close button show.
    case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow: case bsSizeToolWin: flags = Qt::Tool; break;
    default: break;
  }
  // A frame of the form's own replaces the window system's.
  if (frame_) flags = (flags & Qt::WindowType_Mask) | Qt::FramelessWindowHint;
  // AboveStayOnTop is set by SetVisible for modal, dialog and borderless forms shown while a
  // stay-on-top window is up.
  if (formStyle_ == fsStayOnTop || Impl().AboveStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (noActivate_) {
    // A frameless popup is a window the window system never activates;
    // a bordered one asks not to be.
    if (borderStyle_ == bsNone)
      flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    else
      flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool | Qt::WindowDoesNotAcceptFocus;
  }
  w->setAttribute(Qt::WA_ShowWithoutActivating, noActivate_);
  // Qt hides a widget whose parent or window flags change, so a window that was shown is shown
  // again at the end.
  const bool shown = w->isVisible();
  QWidget* owner = popupParent_ ? popupParent_->Impl().Widget.data() : nullptr;
  // A popup parent makes the window a top-level child of that form's widget, which Qt keeps in
  // front of it.
  if (w->parentWidget() != owner)
    w->setParent(owner, flags);  // a window with a parent widget is that window's transient
  else
    w->setWindowFlags(flags);
  // Fixed borders keep the size the form gives.
  if (borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow)
    w->setFixedSize(Width(), Height());
  else
    w->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), w->setMinimumSize(0, 0);
  if (shown) w->show();
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
  QWidget* w = Impl().Widget.data();
  const bool fixed =
      w && w->isWindow() && (borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow);
  // Computed before the base call changes Width and Height; negative sizes count as 0.
  const bool resized = std::max(0, width) != Width() || std::max(0, height) != Height();
  // A fixed-size window must be given its new fixed size before it can take the new bounds.
  if (fixed) w->setFixedSize(std::max(0, width), std::max(0, height));
  TCustomControl::SetBounds(left, top, width, height);
  // Fixing the size has sized the window already, so the control saw no
  // change of size: its children and OnResize must still follow.
  if (fixed && resized) SizeChanged();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  ApplyWindowFlags();
}

void TCustomForm::SetPopupParent(TCustomForm* owner) {
  // Setting the same owner, or the form itself, does nothing. The free notification lets
  // Notification drop an owner that is destroyed.
  if (owner == popupParent_ || owner == this) return;
  if (popupParent_) popupParent_->RemoveFreeNotification(this);
  popupParent_ = owner;
  if (owner) owner->FreeNotification(this);
  ApplyWindowFlags();
}

void TCustomForm::SetNoActivate(bool v) {
  if (v == noActivate_) return;
  noActivate_ = v;
  ApplyWindowFlags();
}

void TCustomForm::ManualDock(TWinControl* site, TAlign align) {
  if (!site || site == HostDockSite()) return;
  // A form docked elsewhere first floats, so the old host undocks it before the new one takes it.
  if (dockHost_) ManualFloat();
  // Only floating bounds are kept, so docking from one site to another keeps the size the form had
  // when it last floated.
  if (!parent_) undockBounds_ = BoundsRect();
  const bool shown = visible_;
  // A site that accepts docking places the form through DockDrop; any other control simply becomes
  // the parent, with the form aligned as asked.
  if (site->DockSite) {
    // The site places the form; it stays shown or hidden as it was.
    dockHost_ = site;
    site->FreeNotification(this);
    // If DockDrop throws, the form does not stay linked to a host that never took it.
    try {
      site->DockDrop(this);
    } catch (...) {
      dockHost_ = nullptr;
      site->RemoveFreeNotification(this);
      throw;
    }
    // The site did not take the form as its child, so the link is undone and the form stays
    // floating.
    if (!parent_) {
      dockHost_ = nullptr;
      site->RemoveFreeNotification(this);
      return;
    }
    FrameChanged();
    if (visible_ != shown) SetVisible(shown);
  } else {
    SetParent(site);
    // A window of fixed size keeps its size through setFixedSize; docked,
    // its site's alignment sizes it.
    if (QWidget* w = Impl().Widget.data()) {
      w->setMinimumSize(0, 0);
      w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    FrameChanged();
    SetAlign(align);
    SetVisible(shown);
  }
  // OnEndDock fires with the site only when the form was docked; the early returns above skip it.
  Fire(OnEndDock, this, site);
}

void TCustomForm::ManualFloat(const TRect* screenRect) {
  // A form that is already floating is left as it is.
  if (!parent_) return;
  TWinControl* host = dockHost_;
  if (host) host->UndockClient(this);
  const bool shown = visible_;
  SetAlign(alNone);
  SetParent(nullptr);
  // Marked hidden so that the SetVisible(true) below takes the top-level path and shows the new
  // window.
  visible_ = false;
  ApplyWindowFlags();
  // The stored or given rectangle is shrunk and moved into the work area and out from under the
  // menu band.
  const TRect r = Screen().PlaceInWorkArea(screenRect ? *screenRect : undockBounds_);
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  FrameChanged();
  // The host is told only after the form has left it, so the host may then release what it made
  // for the form.
  if (host) {
    dockHost_ = nullptr;
    host->RemoveFreeNotification(this);
    host->RemoveDockClient(this);
  }
  if (shown) SetVisible(true);
  Fire(OnEndDock, this, nullptr);
}

void TCustomForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (DockDrag && button == mbLeft) {
    dockDragging_ = false;
    dockDragStart_ = ClientToScreen(TPoint{x, y});
    // The drag is armed on a left press; the form only counts as dragging once MouseMove passes
    // the threshold.
    dockDragArmed_ = true;
  }
}

void TCustomForm::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (!dockDragArmed_ || !(shift & ssLeft)) return;
  const TPoint p = ClientToScreen(TPoint{x, y});
  // A small jitter of the hand is no drag.
  if (std::abs(p.X - dockDragStart_.X) > 4 || std::abs(p.Y - dockDragStart_.Y) > 4) dockDragging_ = true;
}

void TCustomForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Read before the flags are reset on the next line.
  const bool dragged = dockDragArmed_ && dockDragging_ && button == mbLeft;
  if (button == mbLeft) dockDragArmed_ = dockDragging_ = false;
  if (dragged) {
    const TPoint p = ClientToScreen(TPoint{x, y});
    // DockSiteAt leaves this form out. Dropping on the form's current host does nothing.
    if (TWinControl* site = DockSiteAt(p, this)) {
      if (site != HostDockSite()) ManualDock(site);
    } else if (!Floating()) {
      // Floating by drag puts the window's top-left at the pointer and keeps its floating size.
      const TRect r{p.X, p.Y, p.X + undockBounds_.Width(), p.Y + undockBounds_.Height()};
      ManualFloat(&r);
    }
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomForm::SetWindowRegion(const std::vector<TPoint>& polygon) {
  QPolygon p;
  for (const TPoint& pt : polygon) p << QPoint(pt.X, pt.Y);
  Impl().Widget.data()->setMask(QRegion(p));
}

void TCustomForm::SetWindowRoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
  QPainterPath path;
  // The corner sizes are ellipse diameters, while Qt takes radii: a cornerWidth of 10 gives a
  // radius of 5.
  path.addRoundedRect(QRectF(r.Left, r.Top, r.Width(), r.Height()), cornerWidth / 2.0, cornerHeight / 2.0);
  Impl().Widget.data()->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TCustomForm::ClearWindowRegion() { Impl().Widget.data()->clearMask(); }

bool TCustomForm::WindowRegionContains(TPoint p) const {
  const QRegion mask = Impl().Widget.data()->mask();
  // Without a mask the whole widget counts. For example, on a 320x240 form, 319,239 is inside and
  // 320,0 is not.
  if (mask.isEmpty()) return p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height();
  return mask.contains(QPoint(p.X, p.Y));
}

TFormFrame* TCustomForm::Frame() const { return frame_; }

void TCustomForm::SetFrame(TFormFrame* frame) {
  if (frame == frame_) return;
  frame_ = frame;
  // A dying form only drops the frame pointer and changes no window flags of the widget that is
  // going.
  if (Destroying()) {
    Impl().Frame = nullptr;
    return;
  }
  // The new frame starts with no button held or hovered.
  Impl().FrameHeld = Impl().FrameHover = false;
  ApplyWindowFlags();
  FrameChanged();
}

TRect TCustomForm::FrameInsets() const { return Impl().Inset; }

void TCustomForm::FrameChanged() {
  auto& im = Impl();
  TRect in;
  // Insets apply only while floating: docked, the site's own border surrounds the form.
  if (frame_ && !parent_) in = frame_->FrameInsets();
  im.Frame = parent_ ? nullptr : frame_;
  if (in != im.Inset) {
    // The client area keeps its size; the window takes the frame around it.
    const int cw = ClientWidth(), ch = ClientHeight();
    im.Inset = in;
    // Windowed children have client-relative Left and Top, so their widgets move by the new
    // insets.
    for (int i = 0; i < ControlCount(); ++i)
      if (Controls(i)->IsWindowed()) {
        auto* c = static_cast<TWinControl*>(Controls(i));
        c->Impl().Widget.data()->setGeometry(QRect(c->Left() + in.Left, c->Top() + in.Top, c->Width(), c->Height()));
      }
    // For example, a 300x200 client with insets of 4,24,4,4 gives a 308x228 window.
    SetBounds(Left(), Top(), cw + in.Left + in.Right, ch + in.Top + in.Bottom);
  }
  // Docked, the form loses the outline its frame gave the window (it would
  // cut the form to its floating size); floating again, it gets it back.
  if (frame_) frame_->FrameResized();
  InvalidateFrame();
  Invalidate();
}

void TCustomForm::InvalidateFrame() {
  // The whole window is invalidated so the frame area, not only the client, repaints.
  Impl().Invalid += QRect(0, 0, Width(), Height());
  Impl().Widget.data()->update();
}

// Never negative, even when the insets are larger than the window.
int TCustomForm::ClientWidth() const { return std::max(0, Width() - Impl().Inset.Left - Impl().Inset.Right); }
int TCustomForm::ClientHeight() const { return std::max(0, Height() - Impl().Inset.Top - Impl().Inset.Bottom); }

void TCustomForm::Resize() {
  // The frame reshapes itself before the children realign and OnResize fires.
  if (Impl().Frame) Impl().Frame->FrameResized();
  TCustomControl::Resize();
}

bool TCustomForm::HasWindowRegion() const { return !Impl().Widget.data()->mask().isEmpty(); }

bool TCustomForm::BeginMove() {
  QWindow* w = Impl().Widget.data()->windowHandle();
  // Only a floating window can be moved by the window system; docked forms return false.
  return w && !parent_ && w->startSystemMove();
}

bool TCustomForm::BeginSize(TAnchors edges) {
  QWindow* w = Impl().Widget.data()->windowHandle();
  if (!w || parent_) return false;
  Qt::Edges e;
  if (edges & akLeft) e |= Qt::LeftEdge;
  if (edges & akTop) e |= Qt::TopEdge;
  if (edges & akRight) e |= Qt::RightEdge;
  if (edges & akBottom) e |= Qt::BottomEdge;
  // Returns false when no edge is given.
  return e && w->startSystemResize(e);
}

void TCustomForm::SetFormStyle(TFormStyle v) {
  if (v == formStyle_) return;
  formStyle_ = v;
  ApplyWindowFlags();
}

TWindowState TCustomForm::WindowState() const {
  QWidget* w = Impl().Widget.data();
  // Minimized is checked first, so a maximized window that is minimized reports wsMinimized.
  if (w->isMinimized()) return TWindowState::wsMinimized;
  if (w->isMaximized()) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

void TCustomForm::SetWindowState(TWindowState v) {
  QWidget* w = Impl().Widget.data();
  // Only the minimized and maximized bits change; other state bits stay. wsNormal clears both.
  Qt::WindowStates s = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (v == TWindowState::wsMinimized) s |= Qt::WindowMinimized;
  if (v == TWindowState::wsMaximized) s |= Qt::WindowMaximized;
  w->setWindowState(s);
}

void TCustomForm::CaptionChanged() {
  Impl().Widget.data()->setWindowTitle(QString::fromStdString(caption_));
  if (Impl().Frame) Impl().Frame->FrameCaptionChanged();
  // A dock host shows the caption too, and is told when it changes.
  if (dockHost_) dockHost_->DockClientTextChanged(this, caption_);
}

void TCustomForm::PlaceOnShow() {
  // Placement happens once, on the first show, and only for floating forms.
  if (placed_ || parent_) return;
  placed_ = true;
  const TRect area = Screen().WorkAreaRect();
  TRect around = area;
  if (position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
    // An owner that is not a form falls back to the main form; if the chosen form is this one or
    // hidden, the form centres in the work area.
    TCustomForm* other = position_ == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
    if (!other) other = Application().MainForm();
    if (other && other != this && other->Visible()) around = other->BoundsRect();
  } else if (position_ != poScreenCenter && position_ != poDesktopCenter) {
    return;
  }
  // For example, a 1920x1040 work area and an 800x600 form give left 560 and top 220.
  int left = around.Left + (around.Width() - Width()) / 2, top = around.Top + (around.Height() - Height()) / 2;
  // Windows placed alike (two files opened together) step down and to the
  // right from one another, as cards in a cascade, so that each one shows;
  // a step that leaves the work area starts again at its corner.
  constexpr int kCascadeStep = 32;
  // There are at most one more step than there are forms, so the loop ends even when every spot is
  // taken.
  for (size_t tries = 0; tries <= Screen().forms_.size(); ++tries) {
    const bool taken = std::any_of(Screen().forms_.begin(), Screen().forms_.end(), [&](TCustomForm* f) {
      return f != this && !f->parent_ && f->Visible() && std::abs(f->Left() - left) < kCascadeStep &&
             std::abs(f->Top() - top) < kCascadeStep;
    });
    if (!taken) break;
    left += kCascadeStep;
    top += kCascadeStep;
    // Each restart moves one step further in, cycling through four offsets, so restarts do not
    // pile onto one spot.
    if (left + Width() > area.Right || top + Height() > area.Bottom) {
      left = area.Left + kCascadeStep * static_cast<int>(tries % 4);
      top = area.Top + kCascadeStep * static_cast<int>(tries % 4);
    }
  }
  SetBounds(left, top, Width(), Height());
}

void TCustomForm::SetVisible(bool v) {
  QWidget* w = Impl().Widget.data();
  // A docked form is shown or hidden as a child, and its dock host is told when this changes.
  if (parent_) {
    const bool was = visible_;
    TWinControl::SetVisible(v);
    if (dockHost_ && was != v) dockHost_->DockClientVisibleChanged(this, v);
    return;
  }
  // Both the flag and the widget must already agree, so a widget that Qt has hidden is still shown
  // again.
  if (v == visible_ && v == w->isVisible()) return;
  visible_ = v;
  if (v) {
    // A window the user must answer now (a modal one, a dialog, a
    // drop-down) opened while a window of the program stays on top would
    // open under it: it stays on top as well, for as long as it is shown.
    const bool above = formStyle_ != fsStayOnTop && !noActivate_ &&
                       (modal_ || borderStyle_ == bsDialog || borderStyle_ == bsNone) && StayOnTopShown(this);
    if (above != Impl().AboveStayOnTop) {
      Impl().AboveStayOnTop = above;
      ApplyWindowFlags();
    }
    // Read before PlaceOnShow sets placed_, so the work-area watch starts only on the first show.
    const bool first = !placed_;
    PlaceOnShow();
    // Drawn offscreen (tests, review tools) there is no screen to fit.
    if (first && QGuiApplication::platformName() != QLatin1String("offscreen")) new TFitToWorkArea(w);
    w->show();
    w->raise();
    if (!noActivate_) w->activateWindow();
    DoShow();
    // A no-activate form never takes the focus from the window that has it.
    if (noActivate_) return;
    // Focus goes to the last active control if it can still take it, else to the first control in
    // tab order.
    if (activeControl_ && activeControl_->CanFocus())
      activeControl_->SetFocus();
    else if (TWinControl* first = FindNextControl(nullptr, true))
      first->SetFocus();
  } else {
    TApplication& app = Application();
    // A mouse capture held by a control of this form is released, so a hidden window keeps no
    // grab.
    if (TControl* c = app.CaptureControl(); c && c->ParentForm() == this) app.SetCaptureControl(nullptr);
    w->hide();
    DoHide();
  }
}

void TCustomForm::SetModalResult(TModalResult v) {
  modalResult_ = v;
  // Waking the dispatcher lets a ShowModal loop blocked in WaitForMoreEvents see the new result.
  if (modal_ && v != mrNone)
    if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

TModalResult TCustomForm::ShowModal() {
  // Throws if the form is already modal or already shown.
  if (modal_ || Visible()) throw EInvalidOperation("Cannot make a visible window modal");
  TApplication& app = Application();
  if (app.CaptureControl()) app.SetCaptureControl(nullptr);
  QWidget* w = Impl().Widget.data();
  // The window that was active gets the activation back afterwards, as
  // the owner of a closed dialog does.
  const QPointer<QWidget> before = QApplication::activeWindow();
  w->setWindowModality(Qt::ApplicationModal);
  modal_ = true;
  modalResult_ = mrNone;
  // modalLevel_ counts nested modal loops; each path out of this function lowers it again.
  ++app.modalLevel_;
  TModalResult result = mrCancel;
  try {
    SetVisible(true);
    for (;;) {
      // Terminate ends every modal loop with mrCancel.
      if (app.Terminated()) modalResult_ = mrCancel;
      if (modalResult_ != mrNone) {
        // The form may refuse to close: then the loop goes on.
        TCloseAction action = caNone;
        // A refused CloseQuery, or a DoClose that sets caNone, resets the result and keeps the
        // loop running, unless the application is terminating.
        if (CloseQuery()) {
          action = caHide;
          DoClose(action);
        }
        if (action != caNone || app.Terminated()) break;
        modalResult_ = mrNone;
      }
      app.HandleMessage();
    }
    result = modalResult_;
  } catch (...) {
    --app.modalLevel_;
    modal_ = false;
    w->setWindowModality(Qt::NonModal);
    SetVisible(false);
    throw;
  }
  --app.modalLevel_;
  modal_ = false;
  SetVisible(false);
  w->setWindowModality(Qt::NonModal);
  // Activation goes back only if the earlier window is still shown and nothing else has become
  // active.
  if (before && before != w && before->isVisible() && !QApplication::activeWindow()) before->activateWindow();
  return result;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  Fire(OnCloseQuery, this, std::ref(canClose));
  return canClose;
}

void TCustomForm::Close() {
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  // OnClose may change the action. caFree hides and then deletes the form later; every action
  // other than caNone and caMinimize hides it.
  TCloseAction action = DefaultCloseAction;
  DoClose(action);
  switch (action) {
    case caNone: return;
    case caMinimize: SetWindowState(TWindowState::wsMinimized); return;
    case caFree:
      SetVisible(false);
      // Closing the main form ends the application's loop.
      if (Application().MainForm() == this) Application().Terminate();
      Release();
      return;
    default:
      SetVisible(false);
      if (Application().MainForm() == this) Application().Terminate();
      return;
  }
}

// Deletion is deferred, so a form may release itself from its own event handler.
void TCustomForm::Release() { ReleaseComponent(this); }

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == activeControl_) return;
  // The free notification moves with the pointer, so Notification clears a control that is
  // destroyed.
  if (activeControl_) activeControl_->RemoveFreeNotification(this);
  activeControl_ = control;
  if (control) control->FreeNotification(this);
}

bool TCustomForm::Active() const { return Impl().Widget.data()->isActiveWindow(); }

// Each stored pointer to a component that goes is cleared here.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == activeControl_) activeControl_ = nullptr;
  if (operation == opRemove && component == Menu) Menu = nullptr;
  if (operation == opRemove && component == dockHost_) dockHost_ = nullptr;
  if (operation == opRemove && component == popupParent_) {
    // Out from under the window before it goes, which would take this
    // window's widget with it.
    popupParent_ = nullptr;
    ApplyWindowFlags();
  }
}

// A handler consumes the key by setting it to 0, and true is returned. Without KeyPreview, the
// result is true only if the key was already 0.
bool TCustomForm::PreviewKeyDown(uint16_t& key, TShiftState shift) {
  if (KeyPreview) Fire(OnKeyDown, this, std::ref(key), shift);
  return key == 0;
}
bool TCustomForm::PreviewKeyUp(uint16_t& key, TShiftState shift) {
  if (KeyPreview) Fire(OnKeyUp, this, std::ref(key), shift);
  return key == 0;
}
bool TCustomForm::PreviewKeyPress(char16_t& key) {
  if (KeyPreview) Fire(OnKeyPress, this, std::ref(key));
  return key == 0;
}

void TCustomForm::Activated() {
  if (Impl().Frame) Impl().Frame->FrameActivation(true);
  Fire(OnActivate, this);
  Fire(Screen().OnActiveFormChange, this);
}

namespace {
// The pop-up that closes when the focus leaves keeper (CloseOnFocusLoss).
struct TFocusWatch {
  // One watch at a time: a later CloseOnFocusLoss replaces the earlier watch.
  TPopupKeyTarget* Popup = nullptr;
  TWinControl* Keeper = nullptr;
};
TFocusWatch& FocusWatch() {
  static TFocusWatch watch;
  return watch;
}
void FocusLeft(const TCustomForm& form, TWinControl* to) {
  TFocusWatch& w = FocusWatch();
  // The popup closes only while it is still the active one, when the form that lost the focus
  // takes activation, and when the focus did not go to the keeper.
  if (!w.Popup || w.Popup != ActivePopup() || form.NoActivate() || (to && to == w.Keeper)) return;
  TPopupKeyTarget* popup = w.Popup;
  // The watch is cleared before PressOutside, so a nested focus change does not close the popup
  // twice.
  w = TFocusWatch{};
  popup->PressOutside();
}
}  // namespace

void TCustomForm::Deactivated() {
  // A drag in progress in the form ends when another window takes over.
  TApplication& app = Application();
  // The control holding the capture gets WM_CANCELMODE, so it can end its drag state.
  if (TControl* c = app.CaptureControl(); c && c->ParentForm() == this) {
    app.SetCaptureControl(nullptr);
    c->Perform(WM_CANCELMODE);
  }
  if (Impl().Frame) Impl().Frame->FrameActivation(false);
  FocusLeft(*this, nullptr);
  Fire(OnDeactivate, this);
}

void TCustomForm::FocusChanged(TWinControl* control) {
  FocusLeft(*this, control);
  // The form itself is never recorded as its own active control.
  if (control != this) SetActiveControl(control);
  ShowDefaultButton(*this, control);
  Fire(Screen().OnActiveControlChange, this);
}

// ------------------------------------------------------------ TApplication

struct TApplication::TImpl {};

TApplication::TApplication() : TComponent(nullptr), impl_(std::make_unique<TImpl>()) {
  EnsureGuiApplication();
  SetName("Application");
}

TApplication::~TApplication() { BeginDestroy(); }

TApplication& Application() {
  // Lives as long as the process, like the toolkit's application object.
  static TApplication* app = new TApplication;
  return *app;
}

void TApplication::Run() {
  // The main form is shown if needed, then events are handled until Terminate.
  if (mainForm_ && !mainForm_->Visible()) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

void TApplication::ProcessMessages() {
  // Posted events are delivered first, then waiting events are handled without blocking.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A handler that sets done to false is called again on the next turn, without any wait.
bool TApplication::Idle() {
  bool done = true;
  Fire(OnIdle, this, std::ref(done));
  return done;
}

void TApplication::HandleMessage() {
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  if (!d) return;
  // processEvents returns true when it handled something; only a turn with nothing to handle runs
  // OnIdle.
  if (d->processEvents(QEventLoop::AllEvents)) return;
  // It waits for events only when idle work is done and the application is still running;
  // otherwise the next turn polls again.
  if (Idle() && !terminated_) d->processEvents(QEventLoop::WaitForMoreEvents);
}

void TApplication::Terminate() {
  terminated_ = true;
  // Waking the dispatcher frees a loop blocked in WaitForMoreEvents so it sees terminated_.
  if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void TApplication::SetMainForm(TCustomForm* form) { mainForm_ = form; }

void TApplication::HandleException(const std::exception& e) {
  // An OnException handler replaces the default message box.
  if (OnException) {
    OnException(this, e);
    return;
  }
  ShowMessage(e.what());
}

void TApplication::ActivateHint(TPoint screenPos, const std::string& text) {
  if (text.empty()) {
    CancelHint();
    return;
  }
  // HintHidePause is passed as Qt's display time for the tooltip.
  QToolTip::showText(QPoint(screenPos.X, screenPos.Y), QString::fromStdString(text), nullptr, QRect(),
                     HintHidePause);
}

void TApplication::CancelHint() {
  QToolTip::hideText();
  // The toolkit lets a hint fade out later; a cancelled hint goes now.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel")) w->hide();
}

bool TApplication::HintShowing() const { return QToolTip::isVisible(); }

TWinControl* TApplication::FocusedControl() const { return FindControl(QApplication::focusWidget()); }

bool TApplication::PreviewMessage(TMessage& message) {
  if (!OnMessage) return false;
  bool handled = false;
  OnMessage(message, handled);
  return handled;
}

void TApplication::SetCaptureControl(TControl* control) {
  TControl* old = captureControl_;
  if (old == control) return;
  captureControl_ = control;
  auto hostOf = [](TControl* c) -> TWinControl* {
    // A control without a window captures through the windowed control that contains it.
    return c->IsWindowed() ? static_cast<TWinControl*>(c) : c->Parent();
  };
  if (old) {
    if (TWinControl* host = hostOf(old)) {
      // The grab is released only if this widget holds it.
      if (QWidget* w = host->Impl().Widget.data(); w && QWidget::mouseGrabber() == w) w->releaseMouse();
      if (host->Impl().Pressed == old) host->Impl().Pressed = nullptr;
    }
  }
  if (control) {
    if (TWinControl* host = hostOf(control)) {
      // The window system's grab also brings the pointer's moves outside
      // the program's windows; the offscreen platform has none to give.
      if (QWidget* w = host->Impl().Widget.data(); w && w->isVisible() && QGuiApplication::platformName() != "offscreen")
        w->grabMouse();
      // Pressed records the windowless control so that its host sends it the mouse events.
      if (!control->IsWindowed()) host->Impl().Pressed = control;
    }
    // The control that had the mouse learns that it lost it.
    if (old) old->Perform(WM_CANCELMODE);
  }
}

namespace {
TPopupKeyTarget*& ActivePopupSlot() {
  static TPopupKeyTarget* popup = nullptr;
  return popup;
}
}  // namespace

void SetActivePopup(TPopupKeyTarget* popup) { ActivePopupSlot() = popup; }
void CloseOnFocusLoss(TPopupKeyTarget* popup, TWinControl* keeper) { FocusWatch() = TFocusWatch{popup, keeper}; }
// Only the popup being watched can end the watch, so an old popup cannot cancel a newer one's
// watch.
void EndCloseOnFocusLoss(TPopupKeyTarget* popup) {
  if (FocusWatch().Popup == popup) FocusWatch() = TFocusWatch{};
}
TPopupKeyTarget* ActivePopup() { return ActivePopupSlot(); }

void PostMessage(TWinControl* control, uint32_t msg, intptr_t wParam, intptr_t lParam) {
  PostControlMessage(control, TMessage{msg, wParam, lParam});
}

void ReleaseComponent(TComponent* component) {
  if (!component) return;
  auto* releaser = new TReleaser(component);
  // A zero-delay timer runs after the current event returns. The releaser deletes the component
  // unless it was already destroyed, then deletes itself.
  QTimer::singleShot(0, QCoreApplication::instance(), [releaser] {
    releaser->Run();
    delete releaser;
  });
}

// ----------------------------------------------------------------- TScreen

TScreen& Screen() {
  static TScreen* screen = new TScreen;
  return *screen;
}

TCustomForm* TScreen::Forms(int index) const {
  // An index out of range raises a list index error.
  if (index < 0 || index >= FormCount()) RaiseListIndexError(index);
  return forms_[static_cast<size_t>(index)];
}

TCustomForm* TScreen::ActiveForm() const {
  for (TCustomForm* f : forms_)
    if (f->Impl().Widget.data()->isActiveWindow() && !f->Parent()) return f;
  return nullptr;
}

TWinControl* TScreen::ActiveControl() const { return Application().FocusedControl(); }

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  // Screen keeps at most one of its own Qt override cursors: the old one is restored before a new
  // one is set.
  if (cursor_ != crDefault) QGuiApplication::restoreOverrideCursor();
  cursor_ = cursor;
  if (cursor != crDefault) QGuiApplication::setOverrideCursor(QtCursor(cursor));
}

void TScreen::SetCursorImage(TCursor id, const TBitmap& image, int hotX, int hotY, bool transparentWhite) {
  // Zero and negative numbers are left to the built-in shapes.
  if (id <= 0) throw EInvalidOperation("Cursor numbers of the program's own shapes must be positive");
  QPixmap pm = QPixmap::fromImage(BitmapImage(image));
  // With transparentWhite, white pixels become transparent through the mask.
  if (transparentWhite) pm.setMask(pm.createMaskFromColor(Qt::white));
  CursorRegistry()[id] = QCursor(pm, hotX, hotY);
}

// Zero and negative numbers count as built-in and always exist.
bool TScreen::HasCursor(TCursor id) const { return id <= 0 || CursorRegistry().count(id); }

int TScreen::Width() const {
  EnsureGuiApplication();
  QScreen* s = QGuiApplication::primaryScreen();
  // Without a screen a 1024x768 size stands in.
  return s ? s->geometry().width() : 1024;
}

int TScreen::Height() const {
  EnsureGuiApplication();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

TRect TScreen::WorkAreaRect() const {
  EnsureGuiApplication();
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return Bounds(0, 0, 1024, 768);
  const QRect r = s->availableGeometry();
  return Bounds(r.x(), r.y(), r.width(), r.height());
}

int TScreen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

TRect TScreen::PlaceInWorkArea(const TRect& r) const {
  const TRect area = WorkAreaRect();
  // The window is first shrunk to the work area, then clamped inside it.
  const int w = std::min(r.Width(), area.Width()), h = std::min(r.Height(), area.Height());
  int left = std::clamp(r.Left, area.Left, area.Right - w), top = std::clamp(r.Top, area.Top, area.Bottom - h);
  const TRect menus = MenuBand ? MenuBand() : TRect{};
  const bool covers = menus.Width() > 0 && menus.Height() > 0 && left < menus.Right && left + w > menus.Left &&
                      top < menus.Bottom && top + h > menus.Top;
  // A window over the menu band moves below it, but never so low that its bottom leaves the area.
  // For example, with a 1040-high area, a height of 600 and a band ending at 30, top becomes
  // min(30, 440) = 30.
  if (covers) top = std::min(menus.Bottom, std::max(area.Top, area.Bottom - h));
  return Bounds(left, top, w, h);
}

namespace {
// Counts the ShowMessage boxes open at once, including nested ones.
int g_messagesShowing = 0;
}

bool MessageShowing() { return g_messagesShowing > 0; }

QWidget* DialogOwner() {
  // A modal active form owns the dialog, so the dialog opens above it; otherwise the main form
  // does.
  if (TCustomForm* active = Screen().ActiveForm(); active && active->Modal()) return active->Impl().Widget.data();
  if (TCustomForm* main = Application().MainForm()) return main->Impl().Widget.data();
  return nullptr;
}

void ShowMessage(const std::string& text) {
  EnsureGuiApplication();
  TDialogRun<QMessageBox> box(QMessageBox::NoIcon, QString::fromStdString(Application().Title),
                              QString::fromStdString(text), QMessageBox::Ok, DialogOwner());
  // A message opened while a stay-on-top window is shown stays on top too, so that it is not
  // hidden.
  if (StayOnTopShown(nullptr)) box->setWindowFlag(Qt::WindowStaysOnTopHint);
  ++g_messagesShowing;
  box.Exec();
  --g_messagesShowing;
}

namespace {
std::vector<TRegisteredForm>& FormRegistry() {
  static std::vector<TRegisteredForm> forms;
  return forms;
}
}  // namespace

void RegisterForm(const std::string& name, TFormFactory factory) {
  // Registering a name again replaces its factory and keeps its place in the list.
  for (TRegisteredForm& f : FormRegistry())
    if (f.Name == name) {
      f.Factory = std::move(factory);
      return;
    }
  FormRegistry().push_back({name, std::move(factory)});
}

const std::vector<TRegisteredForm>& RegisteredForms() { return FormRegistry(); }

}  // namespace qs
