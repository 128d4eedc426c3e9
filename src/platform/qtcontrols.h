#pragma once
// For the platform's own .cpp files only: how controls sit on the
// toolkit's widgets.
#include <QDialog>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <map>
#include <memory>
#include <utility>

#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/keys.h"

class QAbstractItemView;
class QMouseEvent;

namespace qs {

class TFormFrame;

// The widget of a control drawn by the program itself: shows the back
// buffer, and passes input to the control through the bridge.
class TControlWidget : public QWidget {
 public:
  explicit TControlWidget(TWinControl* control) : control_(control) {}
  TWinControl* Control() const { return control_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TWinControl* control_;
};

struct TWinControl::TImpl {
  QPointer<QWidget> Widget;
  bool OwnDrawn = false;   // a TControlWidget
  QObject* Bridge = nullptr;
  std::unique_ptr<TBitmap> Buffer;
  std::unique_ptr<TCanvas> Canvas;  // on the buffer; shows what it draws
  QRegion Invalid;
  QRegion Erase;
  TControl* Hover = nullptr;        // graphic child under the mouse
  TControl* Pressed = nullptr;      // graphic child the press went to
  int TabOrder = -1;
  // A form's own frame: its widths (Left, Top, Right, Bottom), the frame
  // itself, whether a press on it holds the mouse and whether the pointer
  // is over it.
  TRect Inset;
  TFormFrame* Frame = nullptr;
  bool FrameHeld = false;
  bool FrameHover = false;
  // A form shown above the program's windows that stay on top, as one the
  // user must answer at once.
  bool AboveStayOnTop = false;
};

TShiftState ShiftFromQt(int modifiers, int buttons);
// The toolkit's modifiers for a shift state.
int QtModifiersFromShift(TShiftState shift);
QCursor QtCursor(TCursor cursor);
// The program's own cursor shapes by number.
std::map<TCursor, QCursor>& CursorRegistry();
inline QString ToQString(const std::string& utf8) { return QString::fromStdString(utf8); }

// Single or extended selection in a list, tree or list view.
void SetMultiSelect(QAbstractItemView* view, bool multi);
bool MultiSelect(const QAbstractItemView* view);

// The platform's part of a control shown by that widget of the toolkit
// (null: a widget the control paints itself).
std::unique_ptr<TWinControl::TImpl> WidgetImpl(QWidget* widget);
// The control found at a window of the toolkit.
TWinControl* FindControl(QWidget* widget);

// Marks as the default the button Enter presses once focused has the focus
// in form: the focused button, or each button's own default while the
// focus is on a control that is no button. Forms inside form keep theirs.
void ShowDefaultButton(TWinControl& form, TWinControl* focused);

// The toolkit widget a standard control is made of.
template <class W>
W* WidgetAs(const TWinControl& c) {
  return static_cast<W*>(c.Impl().Widget.data());
}

// Queues a message for the control's window (PostMessage).
void PostControlMessage(TWinControl* control, const TMessage& message);

// The window a toolkit dialog belongs to: the modal form the user is
// answering, else the main window, else none. Never a window that may go
// while the dialog is open (one that closes when it loses the focus, as the
// news window does when the dialog comes up): the dialog would go with it.
QWidget* DialogOwner();

// A toolkit dialog made for one run. It lives on the heap, so that the
// window it belongs to may delete it, and goes at the end of the run if it
// still lives; a dialog that went during its run answers as cancelled.
template <class D>
class TDialogRun {
 public:
  template <class... A>
  explicit TDialogRun(A&&... args) : dialog_(new D(std::forward<A>(args)...)) {}
  ~TDialogRun() { delete dialog_.data(); }
  TDialogRun(const TDialogRun&) = delete;
  TDialogRun& operator=(const TDialogRun&) = delete;
  D* operator->() const { return dialog_.data(); }
  // The dialog's answer (exec's), or QDialog::Rejected when it is gone.
  int Exec() {
    if (!dialog_) return QDialog::Rejected;
    const int answer = dialog_->exec();
    return dialog_ ? answer : QDialog::Rejected;
  }
  bool Accepted() { return Exec() == QDialog::Accepted; }

 private:
  QPointer<D> dialog_;
};

}  // namespace qs
