/*
 * Builds the control tree on top of toolkit widgets. A TControl keeps its bounds, parent, font,
 * colour, hint and mouse events; a TGraphicControl has no widget and draws into its parent's
 * buffer; a TWinControl owns a widget, either a wrapped toolkit widget or an own-drawn
 * TControlWidget painted from an off-screen bitmap. A TControlBridge event filter on each widget
 * turns toolkit events into control calls: it routes the mouse to graphic children, capture and
 * the one drag session in gDrag, and sends keys through the application's preview, popups, menus,
 * the form's preview, dialog keys and Tab navigation. Invalidated areas collect in a region until
 * the paint event runs PaintBuffer and copies the bitmap to the screen.
 */
#include "platform/controls.h"

#include <QPointer>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "platform/drawdevice.h"
#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/gui.h"
#include "platform/qtcontrols.h"
#include "platform/qtsurface.h"
#include "platform/typedletter.h"

namespace qs {

// Messages posted to a control travel as events of this type.
constexpr QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::User + 101);

// Carries its own copy of the message, so the sender's TMessage may go out of scope before the
// event is delivered.
struct TPostedMessage : QEvent {
  explicit TPostedMessage(const TMessage& m) : QEvent(kPostedMessageEvent), Message(m) {}
  TMessage Message;
};

namespace {

// Drawing on a control's buffer outside Paint shows at once.
class TShownDevice : public TDrawDevice {
 public:
  TShownDevice(std::shared_ptr<TDrawDevice> target, QWidget* widget) : target_(std::move(target)), widget_(widget) {}
  int PixelsPerInchX() const override { return target_->PixelsPerInchX(); }
  int PixelsPerInchY() const override { return target_->PixelsPerInchY(); }
  // Each drawing call is forwarded and then asks for a repaint, unless PaintBuffer is running,
  // since that pass ends with the paint event copying the buffer anyway.
  void Draw(const TCanvasOp& op) override {
    target_->Draw(op);
    Shown();
  }
  void Draw(const TGraphicsOp& op) override {
    target_->Draw(op);
    Shown();
  }
  bool Painting = false;

 private:
  void Shown() {
    if (!Painting && widget_) widget_->update();
  }
  std::shared_ptr<TDrawDevice> target_;
  // The guarded pointer goes null when the widget is deleted, so Shown then asks nothing of it.
  QPointer<QWidget> widget_;
};

// The letter of the key press being handled. A press handled inside
// another's handling (in a modal window the first one opened) gives the
// outer one back when it is done.
char16_t gTypedLetter = 0;
// Each scope saves the letter in force and restores it on destruction; copying is forbidden so
// each saved value is restored exactly once.
struct TTypedLetterScope {
  explicit TTypedLetterScope(char16_t letter) : Saved(gTypedLetter) { gTypedLetter = letter; }
  ~TTypedLetterScope() { gTypedLetter = Saved; }
  TTypedLetterScope(const TTypedLetterScope&) = delete;
  TTypedLetterScope& operator=(const TTypedLetterScope&) = delete;
  char16_t Saved;
};

// The property by which a widget names its control.
constexpr const char* kControlProperty = "qsControl";

// TRect keeps edges, while the toolkit's rectangle keeps an origin and a size.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
TRect FromQRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

// The family comes from ResolveFont. The pixel size is the magnitude of Height, with 0 read as 12
// and at least 1 kept: Height -16 gives 16 pixels. Each style flag maps to the matching font
// attribute.
QFont ToQFont(const TFont& font) {
  QFont f(QString::fromStdString(ResolveFont(font).Family));
  const int h = font.Height == 0 ? 12 : std::abs(font.Height);
  f.setPixelSize(std::max(1, h));
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  f.setUnderline(font.Style & fsUnderline);
  f.setStrikeOut(font.Style & fsStrikeOut);
  return f;
}

}  // namespace

// 0 outside the handling of a key press, and for keys that type no letter or digit.
char16_t TypedLetter() { return gTypedLetter; }

// A colour whose top byte is not clSystemColor keeps only its low 24 bits. A system colour's low
// byte picks a role from the application palette, and any value not listed falls back to the
// window colour. The GUI application has to exist before the palette is read.
TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000) != clSystemColor) return color & 0xFFFFFF;
  EnsureGuiApplication();
  const QPalette pal = QApplication::palette();
  QColor c;
  switch (color & 0xFF) {
    case 0: c = pal.color(QPalette::Mid); break;
    case 1: c = pal.color(QPalette::Dark); break;
    case 2: case 13: c = pal.color(QPalette::Highlight); break;
    case 3: c = pal.color(QPalette::Mid); break;
    case 4: c = pal.color(QPalette::Window); break;
    case 5: c = pal.color(QPalette::Base); break;
    case 6: case 21: c = pal.color(QPalette::Shadow); break;
    case 7: case 8: c = pal.color(QPalette::Text); break;
    case 9: case 14: c = pal.color(QPalette::HighlightedText); break;
    case 15: c = pal.color(QPalette::Button); break;
    case 16: c = pal.color(QPalette::Dark); break;
    case 17: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    case 18: c = pal.color(QPalette::ButtonText); break;
    case 20: c = pal.color(QPalette::Light); break;
    case 22: c = pal.color(QPalette::Midlight); break;
    case 23: c = pal.color(QPalette::ToolTipText); break;
    case 24: c = pal.color(QPalette::ToolTipBase); break;
    default: c = pal.color(QPalette::Window); break;
  }
  // The palette colour's alpha is dropped.
  return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

// The one drag between controls there can be at a time.
struct TDragSession {
  // The control that called BeginDrag; null while no drag is armed.
  TControl* Source = nullptr;
  // False until the pointer has moved Threshold pixels from Start, or from the start with an
  // immediate drag.
  bool Started = false;
  int Threshold = 0;
  QPoint Start, Last;  // screen positions
  // The control last sent dsDragEnter, and Accepted holds its latest answer.
  TControl* Target = nullptr;
  bool Accepted = false;
  // Whether an override cursor has been pushed, so EndDrag pops exactly one.
  bool CursorSet = false;
};
// A drag is ended by resetting this to its defaults.
TDragSession gDrag;
// Where the last mouse button went down, on the screen.
QPoint gLastPress;

// Passes the toolkit's events of a control's widget to the control.
struct TControlBridge : QObject {
  // The windowed control whose own widget this filter watches.
  explicit TControlBridge(TWinControl* control) : Control(control) {}
  TWinControl* Control;

  // The graphic child at a point of the control's client area.
  TControl* GraphicAt(QPoint p) const {
    // Searched from the back of controls_, the top of the stacking order that BringToFront builds
    // up. Windowed children are skipped because their widgets get their own events.
    for (auto it = Control->controls_.rbegin(); it != Control->controls_.rend(); ++it) {
      TControl* c = *it;
      if (!c->IsWindowed() && c->Visible() && c->BoundsRect().Contains({p.x(), p.y()})) return c;
    }
    return nullptr;
  }
  // The control under a screen point: the deepest graphic child of the
  // windowed control there.
  static TControl* ControlAtScreen(QPoint g, TControl* source) {
    // The source's own window first: the window system's idea of which
    // window lies on top is not known everywhere (a window system without
    // a screen keeps none).
    QWidget* w = nullptr;
    // The source's window is found from the source itself when it is windowed, or from its parent
    // when it is graphic.
    TWinControl* sourceHost = source && source->IsWindowed() ? static_cast<TWinControl*>(source)
                                                             : source ? source->Parent() : nullptr;
    if (QWidget* top = sourceHost && sourceHost->Impl().Widget ? sourceHost->Impl().Widget->window() : nullptr) {
      const QPoint local = top->mapFromGlobal(g);
      if (top->rect().contains(local)) {
        // childAt gives the deepest widget at the point; a point on the window's own area gives
        // the window itself.
        w = top->childAt(local);
        if (!w) w = top;
      }
    }
    // Falls back to the window system's answer when the point is outside the source's window.
    if (!w) w = QApplication::widgetAt(g);
    // FindControl climbs widget parents to the first that carries a control, so a toolkit widget's
    // inner parts map to their control.
    TWinControl* host = FindControl(w);
    if (!host) return nullptr;
    const TPoint c = host->ScreenToClient({g.x(), g.y()});
    for (auto it = host->controls_.rbegin(); it != host->controls_.rend(); ++it)
      if (!(*it)->IsWindowed() && (*it)->Visible() && (*it)->BoundsRect().Contains(c)) return *it;
    return host;
  }

  // The first call pushes an override cursor and later calls replace it, so only one is ever
  // pushed per drag.
  static void ShowDragCursor(bool accepted) {
    const QCursor cursor = QtCursor(accepted ? crDrag : crNoDrop);
    if (gDrag.CursorSet) {
      QApplication::changeOverrideCursor(cursor);
    } else {
      QApplication::setOverrideCursor(cursor);
      gDrag.CursorSet = true;
    }
  }

  // Asks the control under the pointer whether it takes the drop.
  static void DragTo(QPoint g) {
    // Recorded as the drop position EndDrag uses.
    gDrag.Last = g;
    // A control that does not hear of drops (an in-place editor over a
    // grid cell, a label on a panel) leaves them to the parent that does.
    TControl* over = ControlAtScreen(g, gDrag.Source);
    // Climbs to the nearest control with an OnDragOver handler; if none has one, over stays the
    // control under the pointer, which the default DragOver then refuses.
    for (TControl* c = over; c; c = c->Parent())
      if (c->OnDragOver) {
        over = c;
        break;
      }
    TControl* source = gDrag.Source;
    if (over != gDrag.Target) {
      if (TControl* old = gDrag.Target) {
        const TPoint p = old->ScreenToClient({g.x(), g.y()});
        bool ignored = false;
        // Cleared before the leave is sent, so an EndDrag from inside the handler does not send
        // the old target a second dsDragLeave.
        gDrag.Target = nullptr;
        old->DragOver(source, p.X, p.Y, dsDragLeave, ignored);
      }
      // The source is compared after each handler: a handler that ended the drag, or began a new
      // one, has replaced gDrag, and nothing more may be written to it.
      if (gDrag.Source != source) return;  // the handler ended the drag
      gDrag.Target = over;
      // Reset before the new target is asked, so a move onto empty space leaves the drop refused.
      gDrag.Accepted = false;
      if (over) {
        const TPoint p = over->ScreenToClient({g.x(), g.y()});
        bool accept = false;
        over->DragOver(source, p.X, p.Y, dsDragEnter, accept);
        if (gDrag.Source != source) return;
        gDrag.Accepted = accept;
      }
    } else if (over) {
      const TPoint p = over->ScreenToClient({g.x(), g.y()});
      bool accept = false;
      over->DragOver(source, p.X, p.Y, dsDragMove, accept);
      if (gDrag.Source != source) return;
      gDrag.Accepted = accept;
    }
    // The cursor shows the latest answer, whether the target changed or not.
    ShowDragCursor(gDrag.Accepted);
  }

  // The source's mouse input while its drag is armed or under way; false
  // for a release before the drag started, which goes on as a release.
  static bool DragMouse(QMouseEvent* e) {
    const QPoint g = e->globalPosition().toPoint();
    if (e->type() == QEvent::MouseMove) {
      if (!gDrag.Started) {
        if ((g - gDrag.Start).manhattanLength() < gDrag.Threshold) return true;
        gDrag.Started = true;
      }
      DragTo(g);
      return true;
    }
    if (e->type() != QEvent::MouseButtonRelease) return true;
    if (!gDrag.Started) {
      // A release before the drag started ends it without a drop, and the false return lets Mouse
      // handle the release, so a click still happens.
      gDrag.Source->EndDrag(false);
      return false;
    }
    gDrag.Last = g;
    gDrag.Source->EndDrag(true);
    return true;
  }

  // The host works in its own client coordinates; a graphic child's coordinates are shifted by its
  // position in the host.
  static TPoint Local(TControl* target, TWinControl* host, QPoint p) {
    if (target == host) return {p.x(), p.y()};
    return {p.x() - target->Left(), p.y() - target->Top()};
  }
  // Any button that is neither right nor middle is reported as the left.
  static TMouseButton Button(Qt::MouseButton b) {
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
  }
  // The old child gets MouseLeave before the new one gets MouseEnter, and Hover is cleared first
  // so a handler never sees a stale hover. The widget's cursor then becomes the hovered child's
  // cursor, unless that is crDefault, in which case the host's cursor is used.
  void SetHover(TControl* c) {
    auto& im = Control->Impl();
    if (im.Hover == c) return;
    if (TControl* old = im.Hover) {
      old->mouseInside_ = false;
      im.Hover = nullptr;
      old->MouseLeave();
    }
    im.Hover = c;
    if (c) {
      c->mouseInside_ = true;
      c->MouseEnter();
    }
    if (QWidget* w = Control->Impl().Widget.data()) w->setCursor(QtCursor(c && c->Cursor() != crDefault ? c->Cursor() : Control->Cursor()));
  }

  // Mouse input over a form's own frame goes to the frame, in window
  // coordinates; true when it went there.
  bool FrameMouse(QMouseEvent* e, QPoint client, TControl* capture) {
    auto& im = Control->Impl();
    // Only forms with a program-drawn frame get here, and not while another control holds the
    // capture.
    if (!im.Frame || (capture && capture != Control)) return false;
    // A press with no other button held starts afresh: the release of a
    // press the window system took over for moving or sizing never came.
    if (e->type() == QEvent::MouseButtonPress && e->buttons() == e->button()) im.FrameHeld = false;
    const bool inClient = QRect(0, 0, Control->ClientWidth(), Control->ClientHeight()).contains(client);
    QWidget* w = Control->Impl().Widget.data();
    // Input over the client area, under capture or during a press on a child belongs to the
    // client. If the frame was hovered it is told Leave and the cursor reset, then false hands the
    // event on.
    if (!im.FrameHeld && (inClient || capture || im.Pressed)) {
      if (im.FrameHover) {
        im.FrameHover = false;
        w->setCursor(QtCursor(Control->Cursor()));
        im.Frame->FrameMouse(TFormFrame::TMouse::Leave, mbLeft, 0, {});
      }
      return false;
    }
    // Frame coordinates are window coordinates, with no inset taken off.
    const QPoint wp = e->position().toPoint();
    const TPoint p{wp.x(), wp.y()};
    const TShiftState shift = ShiftFromQt(e->modifiers(), e->buttons());
    im.FrameHover = true;
    TFormFrame::TMouse kind = TFormFrame::TMouse::Move;
    switch (e->type()) {
      // FrameHeld keeps every event of a press that began on the frame going to the frame, even
      // over the client, until all buttons are released.
      case QEvent::MouseButtonPress: kind = TFormFrame::TMouse::Down; im.FrameHeld = true; break;
      case QEvent::MouseButtonDblClick: kind = TFormFrame::TMouse::DoubleClick; im.FrameHeld = true; break;
      case QEvent::MouseButtonRelease:
        kind = TFormFrame::TMouse::Up;
        if (e->buttons() == Qt::NoButton) im.FrameHeld = false;
        break;
      default: break;
    }
    // The frame cursor is updated only while no button is held, so it stays the same during a move
    // or size.
    if (!im.FrameHeld) w->setCursor(QtCursor(im.Frame->FrameCursor(p)));
    im.Frame->FrameMouse(kind, Button(e->button()), shift, p);
    return true;
  }

  // Returns whether the toolkit should drop the event. p is in client coordinates, the widget
  // position less the frame inset. The event goes to the frame first, then to a captor elsewhere,
  // then to this control's own captor, the child that took the press, the graphic child under the
  // pointer, or the control itself.
  bool Mouse(QMouseEvent* e) {
    auto& im = Control->Impl();
    const QPoint p = e->position().toPoint() - QPoint(im.Inset.Left, im.Inset.Top);
    TShiftState shift = ShiftFromQt(e->modifiers(), e->buttons());
    TControl* target = Control;
    TControl* capture = Application().CaptureControl();
    if (FrameMouse(e, p, capture)) return true;
    TPoint lp;
    // A captor that is this control, or one of its own graphic children, is handled below in local
    // coordinates; any other captor gets screen-converted coordinates.
    if (capture && capture != Control && !(capture->Parent() == Control && !capture->IsWindowed())) {
      // Captured elsewhere: the captor gets the input wherever the pointer is.
      const QPoint g = e->globalPosition().toPoint();
      target = capture;
      lp = capture->ScreenToClient({g.x(), g.y()});
    } else {
      if (capture)
        target = capture;
      else if (im.Pressed)
        target = im.Pressed;
      else if (TControl* g = GraphicAt(p))
        target = g;
      lp = Local(target, Control, p);
    }
    // A disabled target gets nothing; an own-drawn widget swallows the event, while a wrapped
    // toolkit widget still receives it.
    if (!target->Enabled()) return im.OwnDrawn;
    // BeginDrag starts its drag from this position.
    if (e->type() == QEvent::MouseButtonPress) gLastPress = e->globalPosition().toPoint();
    if (gDrag.Source && target == gDrag.Source &&
        (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease) && DragMouse(e)) {
      // Once the drag has taken the event, no child is held pressed any longer.
      im.Pressed = nullptr;
      return true;
    }
    // A handler may close the window the input came to (a menu entry
    // chosen, a link that starts something in another window) or free the
    // control: nothing more is read from either then.
    const bool ownDrawn = im.OwnDrawn;
    QPointer<QObject> alive(this);
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        // A press anywhere closes the open popup, unless the press lands in a form that never
        // activates, such as the popup's own window.
        if (TPopupKeyTarget* popup = ActivePopup()) {
          TCustomForm* f = Control->ParentForm();
          if (!f || !f->NoActivate()) popup->PressOutside();
        }
        // The child that takes the press is held, so the following moves and the release go to it
        // even off its bounds.
        if (target != Control && !im.Pressed) im.Pressed = target;
        // Marks a possible click, which the release turns into Click; CancelMode clears it.
        if (e->button() == Qt::LeftButton) target->clickPending_ = true;
        target->MouseDown(Button(e->button()), shift, lp.X, lp.Y);
        break;
      case QEvent::MouseButtonDblClick:
        if (target != Control && !im.Pressed) im.Pressed = target;
        // A double click reaches the control as a MouseDown with ssDouble, followed by DblClick
        // for the left button.
        target->MouseDown(Button(e->button()), shift | ssDouble, lp.X, lp.Y);
        if (!alive) return true;
        if (e->button() == Qt::LeftButton) target->DblClick();
        break;
      case QEvent::MouseMove:
        // Hover changes only when nothing is held pressed and no other control holds the capture.
        if (!im.Pressed && !(capture && capture != Control)) SetHover(target == Control ? nullptr : target);
        target->MouseMove(shift, lp.X, lp.Y);
        break;
      case QEvent::MouseButtonRelease: {
        // The held child is let go only when the last button is released.
        if (e->buttons() == Qt::NoButton) im.Pressed = nullptr;
        const bool click = e->button() == Qt::LeftButton && target->clickPending_;
        target->clickPending_ = false;
        target->MouseUp(Button(e->button()), shift, lp.X, lp.Y);
        if (!alive) return true;
        // The target has to still be this control, one of its children or the captor, since a
        // handler may have removed it.
        bool present = target == Control;
        for (int i = 0; !present && i < Control->ControlCount(); ++i) present = Control->Controls(i) == target;
        if (!present && capture == target) present = true;
        // A toolkit widget reports its own clicks.
        if (present && click && ownDrawn && TRect{0, 0, target->Width(), target->Height()}.Contains(lp)) target->Click();
        // An own-drawn widget swallows the event; a wrapped toolkit widget handles it itself.
        return ownDrawn;
      }
      default: break;
    }
    // When the bridge was freed, true keeps the toolkit from delivering the event to a freed
    // widget.
    return alive ? ownDrawn : true;
  }

  // The committed text of the input method, character by character as
  // typed text; the text still being composed is not shown.
  bool ComposedText(QInputMethodEvent* e) {
    // Own-drawn widgets only; wrapped toolkit widgets take composed text themselves.
    if (!Control->Impl().OwnDrawn) return false;
    TCustomForm* form = Control->ParentForm();
    // A form does not preview its own keys, since KeyPress already reaches it.
    if (form == Control) form = nullptr;
    for (QChar ch : e->commitString()) {
      // Control characters in committed text are dropped.
      if (ch.unicode() < 0x20) continue;
      TMessage cm{WM_CHAR, ch.unicode(), reinterpret_cast<intptr_t>(Control)};
      if (Application().PreviewMessage(cm)) continue;
      char16_t key = ch.unicode();
      if (form && form->PreviewKeyPress(key)) continue;
      Control->KeyPress(key);
    }
    e->accept();
    return true;
  }

  bool Key(QKeyEvent* e) {
    // A key a toolkit widget left alone travels on to its parents, which
    // must not handle it a second time.
    if (FindControl(QApplication::focusWidget()) != Control && QApplication::focusWidget()) return false;
    const bool down = e->type() == QEvent::KeyPress;
    // The keypad flag keeps keypad keys apart from their main-keyboard twins.
    uint16_t vk = VirtualKeyFromQt(e->key(), e->modifiers() & Qt::KeypadModifier);
    const TShiftState shift = ShiftFromQt(e->modifiers(), 0);
    TMessage m{static_cast<uint32_t>(down ? WM_KEYDOWN : WM_KEYUP), vk, reinterpret_cast<intptr_t>(Control)};
    if (Application().PreviewMessage(m)) return true;
    // Esc cancels a running drag before any control sees it.
    if (down && vk == VK_ESCAPE && gDrag.Source) {
      gDrag.Source->EndDrag(false);
      return true;
    }
    TCustomForm* form = Control->ParentForm();
    // The letter stays readable through TypedLetter for every handler below, menus included, and
    // is restored when this method returns.
    const TTypedLetterScope typed(down ? LetterOf(*e) : 0);
    if (TPopupKeyTarget* popup = ActivePopup()) {
      if (down ? popup->MenuKeyDown(vk, shift) : popup->MenuKeyUp(vk, shift)) return true;
    }
    if (TMenuKeyTarget* menu = MenuOf(form)) {
      if (down ? menu->MenuKeyDown(vk, shift) : menu->MenuKeyUp(vk, shift)) return true;
    }
    // From here on a form does not preview its own keys.
    if (form == Control) form = nullptr;
    // A key may close and free the window it came to (Esc, Return): nothing
    // more is read from it then.
    QPointer<QObject> alive(this);
    if (down) {
      // Text from the window system's text input comes without a key.
      if (vk != 0) {
        if (form && form->PreviewKeyDown(vk, shift)) return true;
        Control->KeyDown(vk, shift);
        // A handler that zeroed the key, or freed the control, ends the handling.
        if (vk == 0 || !alive) return true;
      }
      const QString text = e->text();
      for (QChar ch : text) {
        // Control characters are dropped except backspace, carriage return and escape.
        if (ch.unicode() < 0x20 && ch.unicode() != 8 && ch.unicode() != 13 && ch.unicode() != 27) continue;
        TMessage cm{WM_CHAR, ch.unicode(), reinterpret_cast<intptr_t>(Control)};
        if (Application().PreviewMessage(cm)) return true;
        char16_t key = ch.unicode();
        if (form && form->PreviewKeyPress(key)) return true;
        Control->KeyPress(key);
        if (key == 0 || !alive) return true;
      }
      // Esc, and Return when the control does not want it, both without Ctrl or Alt, are offered
      // to the form's controls as dialog keys.
      if ((vk == VK_ESCAPE || (vk == VK_RETURN && !Control->WantReturns)) && !(shift & (ssCtrl | ssAlt))) {
        TCustomForm* f = Control->ParentForm();
        if (f && BroadcastDialogKey(f, vk)) return true;
      }
      // Tab moves the focus through the form's tab order, backwards with Shift, unless the control
      // wants tabs.
      if (vk == VK_TAB && !Control->WantTabs && !(shift & (ssCtrl | ssAlt))) {
        TCustomForm* form = Control->ParentForm();
        // With no form, the control's own children are searched.
        TWinControl* root = form ? static_cast<TWinControl*>(form) : Control;
        root->SelectNext(Control, !(shift & ssShift));
        return true;
      }
    } else {
      if (form && form->PreviewKeyUp(vk, shift)) return true;
      Control->KeyUp(vk, shift);
      if (vk == 0 || !alive) return true;
    }
    // Own-drawn widgets swallow the key; wrapped toolkit widgets still get it for their own
    // handling.
    return Control->Impl().OwnDrawn;
  }

  // The letter or digit a key types in the keyboard's layout, which the
  // toolkit gives also with Alt held; 0 for any other key.
  static char16_t LetterOf(const QKeyEvent& e) {
    const QString text = e.text();
    // Only a single letter or digit counts, so dead keys and multi-character text give 0.
    return text.size() == 1 && text[0].isLetterOrNumber() ? text[0].unicode() : 0;
  }

  // The menu bar that takes a form's keys: its own, or that of the window
  // it is docked in (a tool page, a document).
  static TMenuKeyTarget* MenuOf(TCustomForm* form) {
    // Climbs through the forms a form is docked in, and returns the first menu that takes keys.
    for (TCustomForm* f = form; f; f = f->Parent() ? f->Parent()->ParentForm() : nullptr)
      if (auto* menu = dynamic_cast<TMenuKeyTarget*>(f->Menu)) return menu;
    return nullptr;
  }

  // The parent is asked first, then each visible, enabled windowed child with its subtree; the
  // first that takes the key ends the search.
  static bool BroadcastDialogKey(TWinControl* parent, uint16_t vk) {
    if (parent->DialogKey(vk)) return true;
    for (TControl* c : parent->controls_)
      if (c->IsWindowed() && c->Visible() && c->Enabled() && BroadcastDialogKey(static_cast<TWinControl*>(c), vk))
        return true;
    return false;
  }

  // A handler's error must not unwind through the toolkit: the user is
  // told and the program goes on, as after any message.
  bool eventFilter(QObject* watched, QEvent* e) override {
    try {
      // true tells the toolkit the event was handled, so it goes no further once a handler has
      // failed.
      return Dispatch(watched, e);
    } catch (const std::exception& error) {
      Application().HandleException(error);
      return true;
    }
  }

  bool Dispatch(QObject* watched, QEvent* e) {
    // The filter acts only on its own control's widget, and not once the control has begun to be
    // destroyed.
    if (watched != Control->Impl().Widget.data() || Control->Destroying()) return false;
    auto& im = Control->Impl();
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return Mouse(static_cast<QMouseEvent*>(e));
      case QEvent::Enter:
        // Enter and Leave return false so the widget also sees them.
        Control->mouseInside_ = true;
        Control->MouseEnter();
        return false;
      case QEvent::Leave:
        if (im.FrameHover && im.Frame) {
          im.FrameHover = false;
          im.Frame->FrameMouse(TFormFrame::TMouse::Leave, mbLeft, 0, {});
        }
        SetHover(nullptr);
        Control->mouseInside_ = false;
        Control->MouseLeave();
        return false;
      case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        const QPoint g = w->globalPosition().toPoint();
        const TShiftState shift = ShiftFromQt(w->modifiers(), w->buttons());
        // The vertical wheel amount is used, or else the horizontal one. The event is offered to
        // the control and then to each enabled parent until one handles it.
        const int delta = w->angleDelta().y() != 0 ? w->angleDelta().y() : w->angleDelta().x();
        for (TControl* c = Control; c; c = c->Parent())
          if (c->Enabled() && c->DoMouseWheel(shift, delta, {g.x(), g.y()})) return true;
        return im.OwnDrawn;
      }
      case QEvent::InputMethod:
        return ComposedText(static_cast<QInputMethodEvent*>(e));
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
        // The shortcut check passes through untouched; only the key press and release that follow
        // are handled.
        if (e->type() == QEvent::ShortcutOverride) return false;
        return Key(static_cast<QKeyEvent*>(e));
      case QEvent::FocusIn:
        // The form learns which control has the focus before the control's OnEnter runs.
        if (TCustomForm* f = Control->ParentForm()) f->FocusChanged(Control);
        Control->DoEnter();
        return false;
      case QEvent::FocusOut:
        Control->DoExit();
        return false;
      case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(e);
        TControl* target = Control;
        // A graphic child under the point gets the menu request first; its OnContextPopup may
        // handle it, else the nearest control up the parent chain that has a popup menu shows it.
        if (TControl* g = GraphicAt(c->pos() - QPoint(im.Inset.Left, im.Inset.Top))) target = g;
        bool handled = false;
        Fire(target->OnContextPopup, target, TPoint{c->pos().x(), c->pos().y()}, std::ref(handled));
        for (TControl* t = target; !handled && t; t = t->Parent())
          if (t->PopupMenu()) {
            // From the position in the window: the event's own global
            // position is not reliable on every window system.
            const TPoint g = Control->ClientToScreen(TPoint{c->pos().x(), c->pos().y()});
            t->PopupMenu()->Popup(g.X, g.Y);
            handled = true;
          }
        return handled || im.OwnDrawn;
      }
      case QEvent::ToolTip: {
        auto* h = static_cast<QHelpEvent*>(e);
        TControl* target = Control;
        if (TControl* g = GraphicAt(h->pos() - QPoint(im.Inset.Left, im.Inset.Top))) target = g;
        // No hint is shown when the application turns hints off; an empty hint hides any tooltip
        // on display. The event is always swallowed.
        const std::string hint = Application().ShowHint ? target->ShownHint() : std::string();
        if (hint.empty())
          QToolTip::hideText();
        else
          QToolTip::showText(h->globalPos(), QString::fromStdString(hint), Control->Impl().Widget.data());
        return true;
      }
      case QEvent::Resize:
      case QEvent::Move: {
        QWidget* w = Control->Impl().Widget.data();
        // A top-level window uses its frame position; a child widget uses its geometry less the
        // parent's inset.
        TRect now = w->isWindow() ? Bounds(w->x(), w->y(), w->width(), w->height()) : FromQRect(w->geometry());
        if (TWinControl* p = Control->Parent(); p && !w->isWindow()) now.Offset(-p->Impl().Inset.Left, -p->Impl().Inset.Top);
        // Moved or sized by the window system (a form's frame).
        if (now != Control->bounds_) {
          const bool resized = now.Width() != Control->Width() || now.Height() != Control->Height();
          Control->bounds_ = now;
          if (resized) Control->SizeChanged();
        }
        return false;
      }
      default:
        // A posted message goes first to the application's preview, then to WndProc, and is always
        // swallowed.
        if (e->type() == kPostedMessageEvent) {
          TMessage m = static_cast<TPostedMessage*>(e)->Message;
          if (!Application().PreviewMessage(m)) Control->WndProc(m);
          return true;
        }
        return false;
    }
  }
};

// An error from PaintBuffer is reported and the buffer is copied anyway; only the area the event
// asks for is copied.
void TControlWidget::paintEvent(QPaintEvent* event) {
  try {
    control_->PaintBuffer();
  } catch (const std::exception& error) {
    Application().HandleException(error);
  }
  QPainter p(this);
  auto& im = control_->Impl();
  if (im.Buffer) p.drawImage(event->rect(), BitmapImage(*im.Buffer), event->rect());
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // The GUI application must exist before any widget, font or palette is touched.
  EnsureGuiApplication();
  font_.PixelsPerInch = ScreenPixelsPerInch();
}

// The drag this control was running ends without a drop and without any handler, and its cursor is
// popped. A target, the capture and the parent's list all let go of the control.
TControl::~TControl() {
  BeginDestroy();
  if (gDrag.Source == this) {
    if (gDrag.CursorSet) QApplication::restoreOverrideCursor();
    gDrag = {};
  }
  if (gDrag.Target == this) gDrag.Target = nullptr;
  TApplication& app = Application();
  if (app.CaptureControl() == this) app.SetCaptureControl(nullptr);
  if (parent_) parent_->RemoveControl(this);
}

const TPropTable& TControl::Published() const {
  static const TPropTable table(
      &TComponent::Published(),
      {StringProp<TControl>(
           "Caption", [](const TControl& c) { return c.Caption(); },
           [](TControl& c, const std::string& v) { c.SetCaption(v); }),
       StringProp<TControl>(
           "Hint", [](const TControl& c) { return c.Hint(); }, [](TControl& c, const std::string& v) { c.SetHint(v); }),
       IntProp<TControl>(
           "Left", [](const TControl& c) { return c.Left(); }, [](TControl& c, int v) { c.SetLeft(v); }),
       IntProp<TControl>(
           "Top", [](const TControl& c) { return c.Top(); }, [](TControl& c, int v) { c.SetTop(v); }),
       IntProp<TControl>(
           "Width", [](const TControl& c) { return c.Width(); }, [](TControl& c, int v) { c.SetWidth(v); }),
       IntProp<TControl>(
           "Height", [](const TControl& c) { return c.Height(); }, [](TControl& c, int v) { c.SetHeight(v); }),
       BoolProp<TControl>(
           "Visible", [](const TControl& c) { return c.Visible(); }, [](TControl& c, bool v) { c.SetVisible(v); }),
       BoolProp<TControl>(
           "Enabled", [](const TControl& c) { return c.Enabled(); }, [](TControl& c, bool v) { c.SetEnabled(v); }),
       BoolProp<TControl>(
           "ShowHint", [](const TControl& c) { return c.ShowHint(); }, [](TControl& c, bool v) { c.SetShowHint(v); }),
       BoolProp<TControl>(
           "ParentFont", [](const TControl& c) { return c.ParentFont(); },
           [](TControl& c, bool v) { c.SetParentFont(v); }),
       IntProp<TControl>(
           "Color", [](const TControl& c) { return static_cast<int>(c.Color()); },
           [](TControl& c, int v) { c.SetColor(static_cast<TColor>(v)); }),
       FontProp<TControl>(
           "Font", [](const TControl& c) { return c.Font(); }, [](TControl& c, const TFont& v) { c.SetFont(v); }),
       ObjectProp<TControl>("PopupMenu", TPropKind::Component,
                            [](const TControl& c) -> TPersistent* { return c.PopupMenu(); })});
  return table;
}

// A control cannot become its own parent. Moving to a new parent takes on its font and colour
// where those are inherited, measures the anchor distances again, realigns when aligned, and
// repaints the area it now covers.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
  if (parentFont_) ParentFontChanged();
  if (parentColor_) ParentColorChanged();
  TakeAnchorDistances();
  if (parent_ && align_ != alNone) parent_->Realign();
  if (parent_) parent_->InvalidateRect(bounds_);
}

// Starts with the control itself, so a form is its own ParentForm.
TCustomForm* TControl::ParentForm() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (auto* f = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(f);
  return nullptr;
}

// Negative sizes become 0, and unchanged bounds do nothing. The anchor distances are measured
// again, since the new bounds are where the user put the control.
void TControl::SetBounds(int left, int top, int width, int height) {
  const TRect r = Bounds(left, top, std::max(0, width), std::max(0, height));
  if (r == bounds_) return;
  SetAlignedBounds(r);
  TakeAnchorDistances();
  if (parent_ && align_ != alNone) parent_->Realign();
}

// Realign places controls through this method, so alignment keeps the anchor distances. A graphic
// control repaints its old and new areas in the parent; BoundsChanged runs on a resize, or on any
// move for a windowed control, whose widget has to follow.
void TControl::SetAlignedBounds(const TRect& r) {
  if (r == bounds_) return;
  const TRect old = bounds_;
  const bool resized = r.Width() != old.Width() || r.Height() != old.Height();
  bounds_ = r;
  if (!IsWindowed() && parent_) {
    parent_->InvalidateRect(old);
    parent_->InvalidateRect(r);
  }
  if (resized || IsWindowed()) BoundsChanged();
}

void TControl::TakeAnchorDistances() {
  if (!parent_) return;
  // The distances to the parent's right and bottom client edges: a 400-wide client and a right
  // edge at 380 give 20.
  anchorRight_ = parent_->ClientWidth() - bounds_.Right;
  anchorBottom_ = parent_->ClientHeight() - bounds_.Bottom;
}

void TControl::BoundsChanged() { Resize(); }

// Adds each control's position on the way up to the top-level window, which maps the point through
// the window system. A graphic control with no parent returns the point unchanged.
TPoint TControl::ClientToScreen(TPoint p) const {
  if (!parent_) {
    // A window of its own: where the window system has put it, its client
    // area inside the frame the program draws, if any.
    if (!IsWindowed()) return p;
    const auto* window = static_cast<const TWinControl*>(this);
    const TRect& in = window->Impl().Inset;
    const QPoint g = window->Impl().Widget.data()->mapToGlobal(QPoint(p.X + in.Left, p.Y + in.Top));
    return {g.x(), g.y()};
  }
  return parent_->ClientToScreen({p.X + Left(), p.Y + Top()});
}

TPoint TControl::ScreenToClient(TPoint p) const {
  // The control's own client origin on the screen, taken off the point.
  const TPoint o = ClientToScreen({0, 0});
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (parent_) {
    // Hiding or showing an aligned control changes the space left for its siblings.
    if (align_ != alNone) parent_->Realign();
    parent_->InvalidateRect(bounds_);
  }
}

// A windowed control asks its widget; a graphic control needs to be visible itself with a parent
// that is showing.
bool TControl::Showing() const {
  if (IsWindowed()) {
    QWidget* w = static_cast<const TWinControl*>(this)->Impl().Widget.data();
    return w && w->isVisible();
  }
  return visible_ && parent_ && parent_->Showing();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Invalidate();
}

void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  align_ = v;
  if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors v) {
  anchors_ = v;
  TakeAnchorDistances();
}

void TControl::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  CaptionChanged();
  Invalidate();
}

void TControl::SetParentShowHint(bool v) {
  parentShowHint_ = v;
}

std::string TControl::ShownHint() const {
  const TControl* c = this;
  while (c->parentShowHint_ && c->parent_) c = c->parent_;
  if (!c->showHint_ || hint_.empty()) return {};
  // Only the text before the first '|' is shown: "Open|Opens a file" gives "Open".
  return hint_.substr(0, hint_.find('|'));
}

void TControl::SetCursor(TCursor v) { cursor_ = v; }

void TControl::SetPopupMenu(TPopupComponent* menu) {
  // The old menu stops telling this control about its freeing; the new one will, so Notification
  // can clear the pointer.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TControl::SetColor(TColor v) {
  // Setting a colour always stops inheriting one, even when the value is unchanged.
  parentColor_ = false;
  if (v == color_) return;
  color_ = v;
  ColorChanged();
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parentColor_ || !parent_) return;
  // Takes on the parent's colour only when it differs, so an unchanged colour does not repaint.
  if (color_ != parent_->color_) {
    color_ = parent_->color_;
    ColorChanged();
  }
}

void TControl::ColorChanged() { Invalidate(); }

void TControl::SetFont(const TFont& v) {
  // Setting a font always stops inheriting one, even when the value is unchanged.
  parentFont_ = false;
  if (v == font_) return;
  font_ = v;
  FontChanged();
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  if (!(font_ == parent_->font_)) {
    font_ = parent_->font_;
    FontChanged();
  }
}

void TControl::FontChanged() { Invalidate(); }

void TControl::BringToFront() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  // The end of controls_ is the top: GraphicAt searches from the back, and PaintBuffer paints in
  // list order.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  if (IsWindowed()) {
    if (QWidget* w = static_cast<TWinControl*>(this)->Impl().Widget.data()) w->raise();
  } else {
    parent_->InvalidateRect(bounds_);
  }
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.insert(list.begin(), this);
  if (IsWindowed()) {
    if (QWidget* w = static_cast<TWinControl*>(this)->Impl().Widget.data()) w->lower();
  } else {
    parent_->InvalidateRect(bounds_);
  }
}

void TControl::Invalidate() {
  if (parent_) parent_->InvalidateRect(bounds_);
}
// The rectangle is in the control's own coordinates; it is moved into the parent's and clipped to
// the bounds. At (10,20), size 50x30, the rectangle (0,0)-(100,100) becomes (10,20)-(110,120) and
// is clipped to (10,20)-(60,50).
void TControl::InvalidateRect(const TRect& r, bool erase) {
  if (!parent_) return;
  TRect pr = r;
  pr.Offset(Left(), Top());
  TRect clipped;
  if (IntersectRect(clipped, pr, bounds_)) parent_->InvalidateRect(clipped, erase);
}
void TControl::Update() {
  if (parent_) parent_->Update();
}

// Runs WndProc at once and returns the Result it left.
intptr_t TControl::Perform(uint32_t msg, intptr_t wParam, intptr_t lParam) {
  TMessage m{msg, wParam, lParam};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) {
  // The base class handles only WM_CANCELMODE; other messages are ignored.
  if (message.Msg == WM_CANCELMODE) CancelMode();
}

bool TControl::MouseCapture() const { return Application().CaptureControl() == this; }

void TControl::SetMouseCapture(bool v) {
  TApplication& app = Application();
  if (v)
    app.SetCaptureControl(this);
  else if (app.CaptureControl() == this)
    app.SetCaptureControl(nullptr);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(OnMouseDown, this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) { Fire(OnMouseMove, this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(OnMouseUp, this, button, shift, x, y);
}
void TControl::Click() { Fire(OnClick, this); }
void TControl::DblClick() { Fire(OnDblClick, this); }
void TControl::MouseEnter() { Fire(OnMouseEnter, this); }
void TControl::MouseLeave() { Fire(OnMouseLeave, this); }
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  bool handled = false;
  Fire(OnMouseWheel, this, shift, wheelDelta, mousePos, std::ref(handled));
  return handled;
}
// Drops any pending click, ends this control's own drag without a drop, and gives up the capture.
void TControl::CancelMode() {
  clickPending_ = false;
  if (Dragging()) EndDrag(false);
  SetMouseCapture(false);
}

void TControl::BeginDrag(bool immediate, int threshold) {
  // At most one drag runs: the previous one ends without a drop.
  if (gDrag.Source) gDrag.Source->EndDrag(false);
  gDrag = {};
  gDrag.Source = this;
  // A negative threshold takes the platform's start distance.
  gDrag.Threshold = threshold >= 0 ? threshold : QApplication::startDragDistance();
  gDrag.Start = gDrag.Last = gLastPress;
  // The capture brings every move and the release to the source, wherever the pointer is.
  SetMouseCapture(true);
  if (immediate) {
    gDrag.Started = true;
    // An immediate drag asks the control under the press point straight away.
    TControlBridge::DragTo(gDrag.Start);
  }
}

bool TControl::Dragging() const { return gDrag.Source == this; }

void TControl::EndDrag(bool drop) {
  if (gDrag.Source != this) return;
  const TDragSession session = gDrag;
  // The capture and the pointer are free again before the handlers run: a
  // drop may well ask the user first.
  gDrag = {};
  if (session.CursorSet) QApplication::restoreOverrideCursor();
  SetMouseCapture(false);
  // A drag that never started tells no target and fires no OnEndDrag.
  if (!session.Started) return;
  const QPoint g = session.Last;
  // Only a drop that the current target accepted reaches it; otherwise the target is told the drag
  // left it.
  TControl* target = drop && session.Accepted ? session.Target : nullptr;
  if (target) {
    const TPoint p = target->ScreenToClient({g.x(), g.y()});
    target->DragDrop(this, p.X, p.Y);
  } else if (session.Target) {
    const TPoint p = session.Target->ScreenToClient({g.x(), g.y()});
    bool ignored = false;
    session.Target->DragOver(this, p.X, p.Y, dsDragLeave, ignored);
  }
  const TPoint p = ScreenToClient({g.x(), g.y()});
  // OnEndDrag gets the target, or null when nothing was dropped, in the source's coordinates.
  Fire(OnEndDrag, this, target, p.X, p.Y);
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  // The default accepts only when an OnDragOver handler exists, and the handler may change the
  // answer.
  accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) { Fire(OnDragDrop, this, source, x, y); }
void TControl::Resize() { Fire(OnResize, this); }

// --------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl() {
  BeginDestroy();
  canvas_.reset();
}

// The canvas draws onto the parent's buffer device and is rebuilt whenever the parent changes.
// Each call moves its origin to the control's place in the parent's widget, frame inset included,
// and clips to the client area. With no parent it throws.
TCanvas& TGraphicControl::Canvas() {
  if (!parent_) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  if (!canvas_ || canvasParent_ != parent_) {
    canvas_ = std::make_unique<TCanvas>(parent_->BufferCanvas().DevicePtr());
    canvas_->Font() = font_;
    canvasParent_ = parent_;
  }
  canvas_->SetViewportOrg(Left() + parent_->Impl().Inset.Left, Top() + parent_->Impl().Inset.Top);
  canvas_->ResetClip();
  canvas_->IntersectClipRect(ClientRect());
  return *canvas_;
}

void TGraphicControl::Paint() { Fire(OnPaint, this); }

// Skips when hidden or outside the clip. Paint is clipped to the repaint area in the control's own
// coordinates; afterwards the clip goes back to the client rectangle, so later drawing stays
// inside the control.
void TGraphicControl::PaintOn(TCanvas&, const TRect& clip) {
  TRect r;
  if (!visible_ || !IntersectRect(r, clip, bounds_)) return;
  TCanvas& c = Canvas();
  c.ResetClip();
  r.Offset(-Left(), -Top());
  c.IntersectClipRect(r);
  Paint();
  c.ResetClip();
  c.IntersectClipRect(ClientRect());
}

void TGraphicControl::Invalidate() { TControl::Invalidate(); }
void TGraphicControl::InvalidateRect(const TRect& r, bool erase) { TControl::InvalidateRect(r, erase); }
void TGraphicControl::Update() { TControl::Update(); }

// ------------------------------------------------------------- TWinControl

void TWinControl::SetWantsComposedText(bool value) {
  // Only a widget with input-method input enabled receives the composed text that ComposedText
  // handles.
  if (QWidget* w = Impl().Widget.data()) w->setAttribute(Qt::WA_InputMethodEnabled, value);
}

TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, WidgetImpl(nullptr)) {}

std::unique_ptr<TWinControl::TImpl> WidgetImpl(QWidget* widget) {
  auto impl = std::make_unique<TWinControl::TImpl>();
  impl->Widget = widget;
  return impl;
}

// With no wrapped widget, the control makes its own widget: it tracks the mouse with no button
// held, paints opaquely because the buffer covers all of it, and takes no focus until SetTabStop.
// The stored property lets FindControl map the widget back, and the widget stays hidden until it
// gets a parent. Setting the default size goes through SetBounds, and the whole area is marked for
// painting.
TWinControl::TWinControl(TComponent* owner, std::unique_ptr<TImpl> impl) : TControl(owner), impl_(std::move(impl)) {
  QWidget* widget = impl_->Widget;
  if (!widget) {
    auto* own = new TControlWidget(this);
    own->setMouseTracking(true);
    own->setAttribute(Qt::WA_OpaquePaintEvent);
    own->setFocusPolicy(Qt::NoFocus);
    impl_->OwnDrawn = true;
    widget = own;
  }
  impl_->Widget = widget;
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
  widget->hide();
  widget->setFont(ToQFont(font_));
  auto* bridge = new TControlBridge(this);
  impl_->Bridge = bridge;
  widget->installEventFilter(bridge);
  bounds_ = FromQRect(widget->geometry());
  SetBounds(0, 0, 100, 40);
  impl_->Invalid = QRegion(0, 0, Width(), Height());
}

TWinControl::~TWinControl() {
  BeginDestroy();
  // Children go first, while the window is still there.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    delete c;  // removes itself from controls_
  }
  TApplication& app = Application();
  if (app.CaptureControl() == this) app.SetCaptureControl(nullptr);
  if (parent_) {
    parent_->RemoveControl(this);
    parent_ = nullptr;
  }
  impl_->Canvas.reset();
  impl_->Buffer.reset();
  // The filter is taken off before the widget goes, and the bridge is deleted only after that.
  if (QWidget* w = impl_->Widget) {
    w->removeEventFilter(impl_->Bridge);
    delete w;
  }
  delete impl_->Bridge;
}

const TPropTable& TWinControl::Published() const {
  static const TPropTable table(
      &TControl::Published(),
      {BoolProp<TWinControl>(
           "TabStop", [](const TWinControl& c) { return c.TabStop(); },
           [](TWinControl& c, bool v) { c.SetTabStop(v); }),
       IntProp<TWinControl>(
           "TabOrder", [](const TWinControl& c) { return c.TabOrder(); },
           [](TWinControl& c, int v) { c.SetTabOrder(v); })});
  return table;
}

bool TWinControl::HasWindow() const { return !impl_->Widget.isNull(); }

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) RaiseListIndexError(index);
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* c) {
  // Windowed controls lie above the graphic ones.
  if (c->IsWindowed()) {
    controls_.push_back(c);
    auto* w = static_cast<TWinControl*>(c);
    int order = 0;
    for (TControl* o : controls_)
      if (o != c && o->IsWindowed()) order = std::max(order, static_cast<TWinControl*>(o)->impl_->TabOrder + 1);
    w->impl_->TabOrder = order;
    w->Impl().Widget.data()->setParent(Impl().Widget.data());
    // The child's widget is placed inside this control's frame inset.
    w->Impl().Widget.data()->setGeometry(ToQRect(w->bounds_).translated(impl_->Inset.Left, impl_->Inset.Top));
    w->Impl().Widget.data()->setVisible(w->visible_);
  } else {
    auto it = std::find_if(controls_.begin(), controls_.end(), [](TControl* o) { return o->IsWindowed(); });
    controls_.insert(it, c);
  }
  c->parent_ = this;
  // The list-change notice is skipped while this control is being destroyed.
  if (!Destroying()) ControlListChanged(c, true);
}

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  controls_.erase(it);
  // Hover and press pointers to the removed control are cleared, so no later event reaches it.
  if (impl_->Hover == c) impl_->Hover = nullptr;
  if (impl_->Pressed == c) impl_->Pressed = nullptr;
  if (c->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(c);
    if (QWidget* cw = w->Impl().Widget.data()) {
      cw->hide();
      cw->setParent(nullptr);
    }
    const int order = w->impl_->TabOrder;
    // Later tab orders close the gap: removing 1 from 0, 1, 2, 3 leaves 0, 1, 2.
    for (TControl* o : controls_)
      if (o->IsWindowed() && static_cast<TWinControl*>(o)->impl_->TabOrder > order)
        --static_cast<TWinControl*>(o)->impl_->TabOrder;
    w->impl_->TabOrder = -1;
  } else {
    InvalidateRect(c->BoundsRect());
  }
  c->parent_ = nullptr;
  if (c->align_ != alNone && !Destroying()) Realign();
  if (!Destroying()) ControlListChanged(c, false);
}

void TWinControl::SetParent(TWinControl* parent) {
  TControl::SetParent(parent);
}

void TWinControl::SetVisible(bool v) {
  if (v == visible_) return;
  TControl::SetVisible(v);
  // Only a child's widget is shown or hidden here; a parentless window's widget is left as it is.
  if (parent_ && Impl().Widget.data()) Impl().Widget.data()->setVisible(v);
}

void TWinControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  // The widget is disabled too, so a wrapped widget stops taking input.
  if (Impl().Widget.data()) Impl().Widget.data()->setEnabled(v);
  Invalidate();
}

void TWinControl::SetBounds(int left, int top, int width, int height) { TControl::SetBounds(left, top, width, height); }

void TWinControl::SetCursor(TCursor v) {
  TControl::SetCursor(v);
  if (Impl().Widget.data()) Impl().Widget.data()->setCursor(QtCursor(v));
}

bool TWinControl::CanFocus() const {
  // Every control up the chain must be visible and enabled.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  return true;
}

bool TWinControl::Focused() const { return Impl().Widget.data() && Impl().Widget.data()->hasFocus(); }

void TWinControl::SetFocus() {
  // A popup's controls never take the focus from the window that opened it.
  if (TCustomForm* f = ParentForm(); f && f->NoActivate()) return;
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  TCustomForm* form = ParentForm();
  if (form && form != this) form->SetActiveControl(this);
  if (form && form->Visible()) {
    // Only a visible, undocked form's window is raised to the active window.
    if (QWidget* top = form->Impl().Widget.data(); top && !top->isActiveWindow() && !form->Parent()) top->activateWindow();
  }
  Impl().Widget.data()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetTabStop(bool v) {
  tabStop_ = v;
  // Only own-drawn widgets change their focus policy; wrapped widgets keep the one their
  // constructors set, as the track bar's does.
  if (impl_->OwnDrawn) Impl().Widget.data()->setFocusPolicy(v ? Qt::TabFocus : Qt::NoFocus);
}

int TWinControl::TabOrder() const { return impl_->TabOrder; }

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_)
    if (c->IsWindowed()) list.push_back(static_cast<TWinControl*>(c));
  // The stable sort keeps list order between equal tab orders.
  std::stable_sort(list.begin(), list.end(),
                   [](TWinControl* a, TWinControl* b) { return a->impl_->TabOrder < b->impl_->TabOrder; });
  return list;
}

namespace {
// Flattens the tree depth-first: each child is followed by its own descendants.
void TabOrderList(const TWinControl* parent, std::vector<TWinControl*>& out) {
  for (TWinControl* c : parent->TabList()) {
    out.push_back(c);
    TabOrderList(c, out);
  }
}
}  // namespace

// Searches round the flattened list after current, skipping controls without TabStop or that
// cannot take the focus. With A, B, C, forward from B gives C and from C gives A. A current that
// is not in the list starts the search at the first control, and the only focusable control
// returns itself.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward) const {
  std::vector<TWinControl*> list;
  TabOrderList(this, list);
  if (list.empty()) return nullptr;
  if (!forward) std::reverse(list.begin(), list.end());
  auto it = std::find(list.begin(), list.end(), current);
  const size_t start = it == list.end() ? list.size() - 1 : static_cast<size_t>(it - list.begin());
  for (size_t i = 1; i <= list.size(); ++i) {
    TWinControl* c = list[(start + i) % list.size()];
    if (c->TabStop() && c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward) {
  TWinControl* next = FindNextControl(current, forward);
  if (!next) return;
  // Moved by the keyboard: the control shows that it has the focus (a
  // button its focus frame), as after Tab in any window.
  if (QWidget* w = next->Impl().Widget.data()) w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  next->SetFocus();
}

void TWinControl::SetTabOrder(int v) {
  if (!parent_) return;
  std::vector<TWinControl*> list = parent_->TabList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The position is clamped to the sibling count, and every sibling is then renumbered from 0
  // upward.
  v = std::clamp(v, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + v, this);
  for (size_t i = 0; i < list.size(); ++i) list[i]->impl_->TabOrder = static_cast<int>(i);
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) { Fire(OnKeyDown, this, std::ref(key), shift); }
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) { Fire(OnKeyUp, this, std::ref(key), shift); }
void TWinControl::KeyPress(char16_t& key) { Fire(OnKeyPress, this, std::ref(key)); }
void TWinControl::DoEnter() { Fire(OnEnter, this); }
bool TWinControl::DialogKey(uint16_t) { return false; }
void TWinControl::DoExit() { Fire(OnExit, this); }

void TWinControl::DockDrop(TControl* client) {
  client->SetParent(this);
  // The docked control fills the site's client area.
  client->SetAlign(alClient);
}

namespace {
// The innermost shown windowed control under the screen point, starting at
// control (which contains it), whose DockSite is set.
TWinControl* SiteIn(TWinControl* control, TPoint screenPos, const TControl* except) {
  for (int i = control->ControlCount() - 1; i >= 0; --i) {
    TControl* c = control->Controls(i);
    if (c == except || !c->IsWindowed() || !c->Visible()) continue;
    const TPoint p = c->ScreenToClient(screenPos);
    if (p.X < 0 || p.Y < 0 || p.X >= c->Width() || p.Y >= c->Height()) continue;
    if (TWinControl* inner = SiteIn(static_cast<TWinControl*>(c), screenPos, except)) return inner;
    break;
  }
  return control->DockSite ? control : nullptr;
}
}  // namespace

TWinControl* TWinControl::DockSiteAt(TPoint screenPos, const TControl* except) {
  TScreen& screen = Screen();
  for (int i = 0; i < screen.FormCount(); ++i) {
    TCustomForm* f = screen.Forms(i);
    // Only floating, showing forms that can be activated are searched, in the screen's order, and
    // the form being docked is left out.
    if (f == except || !f->Floating() || !f->Showing() || f->NoActivate()) continue;
    const TPoint p = f->ScreenToClient(screenPos);
    if (p.X < 0 || p.Y < 0 || p.X >= f->ClientWidth() || p.Y >= f->ClientHeight()) continue;
    if (TWinControl* site = SiteIn(f, screenPos, except)) return site;
  }
  return nullptr;
}

void TWinControl::Realign() {
  TRect r = ClientRect();
  AlignControls(r);
}

// Aligned children are placed in the order top, bottom, left, right, client, each taking space
// from the rest of r. Within one kind they keep their current order of position. In a 400x300
// client, a 30-high top bar and a 19-high bottom bar leave the client control (0,30)-(400,281);
// several client-aligned controls all get that same rectangle.
void TWinControl::AlignControls(TRect& r) {
  auto place = [](TControl* c, const TRect& b) { c->SetAlignedBounds(b); };
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == a && c->visible_) list.push_back(c);
    std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case alTop: return x->Top() < y->Top();
        case alBottom: return x->bounds_.Bottom > y->bounds_.Bottom;
        case alLeft: return x->Left() < y->Left();
        case alRight: return x->bounds_.Right > y->bounds_.Right;
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (a) {
        case alTop:
          place(c, Bounds(r.Left, r.Top, r.Width(), c->Height()));
          r.Top += c->Height();
          break;
        case alBottom:
          place(c, Bounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height()));
          r.Bottom -= c->Height();
          break;
        case alLeft:
          place(c, Bounds(r.Left, r.Top, c->Width(), r.Height()));
          r.Left += c->Width();
          break;
        case alRight:
          place(c, Bounds(r.Right - c->Width(), r.Top, c->Width(), r.Height()));
          r.Right -= c->Width();
          break;
        default:
          place(c, Bounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height())));
          break;
      }
    }
  }
  // Anchored controls keep their distances to the edges they are tied to.
  for (TControl* c : controls_) {
    if (c->align_ != alNone) continue;
    TRect b = c->bounds_;
    const TAnchors an = c->anchors_;
    // akRight with akLeft stretches the control; akRight alone moves it. With anchorRight 20 and
    // width 100, a client widened to 500 gives right 480 and left 380.
    if (an & akRight) {
      const int right = ClientWidth() - c->anchorRight_;
      if (an & akLeft)
        b.Right = std::max(b.Left, right);
      else
        b = Bounds(right - c->Width(), b.Top, c->Width(), c->Height());
    }
    if (an & akBottom) {
      const int bottom = ClientHeight() - c->anchorBottom_;
      if (an & akTop)
        b.Bottom = std::max(b.Top, bottom);
      else
        b = Bounds(b.Left, bottom - c->Height(), c->Width(), c->Height());
    }
    place(c, b);
  }
}

void TWinControl::Invalidate() { InvalidateRect(ClientRect()); }

// The rectangle is shifted into widget coordinates by the frame inset and added to the pending
// region, and to the erase region when asked; the widget then schedules a paint.
void TWinControl::InvalidateRect(const TRect& r, bool erase) {
  const QRect q = ToQRect(r).translated(impl_->Inset.Left, impl_->Inset.Top);
  impl_->Invalid += q;
  if (erase) impl_->Erase += q;
  if (Impl().Widget.data()) Impl().Widget.data()->update(q);
}

void TWinControl::Update() {
  // Repaints at once, but only while the widget is visible.
  if (Impl().Widget.data() && Impl().Widget.data()->isVisible()) Impl().Widget.data()->repaint();
}

TCanvas& TWinControl::BufferCanvas() {
  auto& im = *impl_;
  // The bitmap and canvas are made on first use, at least 1x1, and the first paint covers and
  // erases everything. The shown device means drawing outside Paint reaches the screen too.
  if (!im.Canvas) {
    im.Buffer = std::make_unique<TBitmap>(std::max(1, Width()), std::max(1, Height()));
    im.Canvas = std::make_unique<TCanvas>(std::make_shared<TShownDevice>(im.Buffer->Canvas().DevicePtr(), Impl().Widget.data()));
    im.Canvas->Font() = font_;
    im.Canvas->Brush().Color = ColorToRGB(color_);
    im.Invalid = QRegion(0, 0, Width(), Height());
    im.Erase = im.Invalid;
  }
  return *im.Canvas;
}

void TWinControl::PaintWindow(TCanvas&) {}

void TWinControl::BoundsChanged() {
  QWidget* w = Impl().Widget.data();
  if (!w) return;
  const QSize old = w->size();
  // A window moves and resizes as a whole; a child widget is placed inside its parent's frame
  // inset.
  if (w->isWindow()) {
    w->move(Left(), Top());
    w->resize(Width(), Height());
  } else {
    QRect g = ToQRect(bounds_);
    if (parent_) g.translate(parent_->impl_->Inset.Left, parent_->impl_->Inset.Top);
    w->setGeometry(g);
  }
  // SizeChanged runs only when the widget's size really changed.
  if (old != QSize(Width(), Height())) SizeChanged();
}

void TWinControl::SizeChanged() {
  auto& im = *impl_;
  // The buffer follows the size; then children realign, everything repaints and OnResize fires.
  if (im.Buffer) im.Buffer->SetSize(std::max(1, Width()), std::max(1, Height()));
  Realign();
  Invalidate();
  Resize();
}

void TWinControl::PaintBuffer() {
  auto& im = *impl_;
  TCanvas& canvas = BufferCanvas();
  if (im.Buffer->Width() != std::max(1, Width()) || im.Buffer->Height() != std::max(1, Height()))
    im.Buffer->SetSize(std::max(1, Width()), std::max(1, Height()));
  // The pending regions are taken and cleared before painting, so any invalidation made during
  // painting asks for another pass.
  const QRegion invalid = im.Invalid & QRect(0, 0, Width(), Height());
  const QRegion erase = im.Erase & invalid;
  im.Invalid = QRegion();
  im.Erase = QRegion();
  if (invalid.isEmpty()) return;
  auto* device = static_cast<TShownDevice*>(canvas.DevicePtr().get());
  // While Painting is set, drawing does not request more paints.
  device->Painting = true;
  const QPoint inset(im.Inset.Left, im.Inset.Top);
  // The whole bounding rectangle of the region is repainted, not just its parts.
  TRect r = FromQRect(invalid.boundingRect());
  canvas.SetViewportOrg(0, 0);
  canvas.ResetClip();
  if (im.Frame) {
    // The frame in window coordinates; the client area inside it.
    canvas.IntersectClipRect(r);
    try {
      im.Frame->PaintFrame(canvas);
    } catch (...) {
      canvas.ResetClip();
      device->Painting = false;
      throw;
    }
    canvas.ResetClip();
    // The client area is then painted in client coordinates, clipped to the client.
    r = FromQRect(invalid.boundingRect().translated(-inset) & QRect(0, 0, ClientWidth(), ClientHeight()));
  }
  canvas.SetViewportOrg(inset.x(), inset.y());
  canvas.IntersectClipRect(r);
  if (!erase.isEmpty()) {
    // The area is erased in the control's colour, and the caller's brush is put back afterwards.
    const TBrush saved = canvas.Brush();
    canvas.Brush().Color = ColorToRGB(color_);
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Bitmap.reset();
    canvas.FillRect(FromQRect(erase.boundingRect().translated(-inset)));
    canvas.Brush() = saved;
  }
  try {
    // PaintWindow runs unless the frame painted the client itself. Graphic children are painted
    // after it, so they lie on top.
    if (!im.Frame || !im.Frame->PaintClient(canvas)) PaintWindow(canvas);
    for (TControl* c : controls_)
      if (!c->IsWindowed()) static_cast<TGraphicControl*>(c)->PaintOn(canvas, r);
  } catch (...) {
    // On an error the clip and the Painting flag are reset before the error goes on, so later
    // drawing still shows.
    canvas.ResetClip();
    device->Painting = false;
    throw;
  }
  canvas.ResetClip();
  device->Painting = false;
}

void TWinControl::FontChanged() {
  if (Impl().Widget.data()) Impl().Widget.data()->setFont(ToQFont(font_));
  if (impl_->Canvas) impl_->Canvas->Font() = font_;
  // Each child that inherits its font takes on the new one.
  for (TControl* c : controls_) c->ParentFontChanged();
  Invalidate();
}

void TWinControl::ColorChanged() {
  for (TControl* c : controls_) c->ParentColorChanged();
  Invalidate();
}

void TWinControl::CaptionChanged() {}

// ---------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

void TCustomControl::Paint() { Fire(OnPaint, this); }

// Paint fires OnPaint by default, so a custom control without an override draws from its handler.
void TCustomControl::PaintWindow(TCanvas&) { Paint(); }

// ------------------------------------------------------------------ helpers

std::unique_ptr<TBitmap> GrabControl(TControl& control) {
  // A windowed control is sized to its bounds and its widget grabbed; a graphic control is grabbed
  // from its parent's widget; a graphic control without a parent gives an empty bitmap. The image
  // is converted to 32-bit RGB and copied row by row, 4 bytes per pixel.
  QImage image;
  if (control.IsWindowed()) {
    QWidget* w = static_cast<TWinControl&>(control).Impl().Widget.data();
    if (w->size() != QSize(control.Width(), control.Height())) w->resize(control.Width(), control.Height());
    image = w->grab().toImage();
  } else if (TWinControl* p = control.Parent()) {
    image = p->Impl().Widget.data()->grab(ToQRect(control.BoundsRect())).toImage();
  }
  image = image.convertToFormat(QImage::Format_RGB32);
  auto bitmap = std::make_unique<TBitmap>(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(bitmap->ScanLine(y), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
  return bitmap;
}

TWinControl* FindControl(QWidget* widget) {
  // Climbs widget parents, so a toolkit widget's inner parts find their control.
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kControlProperty);
    if (v.isValid()) return static_cast<TWinControl*>(v.value<void*>());
  }
  return nullptr;
}

void PostControlMessage(TWinControl* control, const TMessage& message) {
  // The toolkit owns the event once posted; it arrives later through Dispatch. Nothing is posted
  // when the control or its widget is missing.
  if (control && control->Impl().Widget.data()) QCoreApplication::postEvent(control->Impl().Widget.data(), new TPostedMessage(message));
}

}  // namespace qs
