/*
 * Sends test input through the window system and reads back what dialogs show. Mouse helpers turn
 * a control's client point into a point in its top-level window with Locate. EnterWindow then
 * sends Enter and Leave events, using g_pointerWindow as the state shared across calls. The event
 * itself goes out through QTest or sendEvent. Key helpers derive the key's text from the virtual
 * key code. Every input call finishes with ProcessMessages so handlers have run before it returns,
 * and the modal helpers poll activeModalWidget while processing events until their time runs out.
 */
#include "platform/testdriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTreeView>
#include <QTest>
#include <QInputMethodEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/forms.h"
#include "platform/qtcontrols.h"
#include "platform/stdctrls.h"

namespace qs::testdriver {

namespace {

// The window and the position in it of a control's client point.
struct TWindowPoint {
  // Set by Locate to the top-level window's handle, together with the position in that window and
  // the widget that hosts the control.
  QWindow* Window = nullptr;
  QPoint Pos;
  QWidget* Widget = nullptr;
};

// Adds the control's offset in its parent (non-windowed controls only) and the host's inset, then
// maps into the top-level widget. Example: a non-windowed control at Left 10, Top 5, with a host
// inset of (4, 20), turns client (3, 3) into (17, 28) in the host widget. Throws EInvalidOperation
// when there is no host, or when the window has no handle or is hidden.
TWindowPoint Locate(TControl& control, int x, int y) {
  TWinControl* host = control.IsWindowed() ? static_cast<TWinControl*>(&control) : control.Parent();
  if (!host) throw EInvalidOperation("Control '" + control.Name() + "' is not on a window");
  if (!control.IsWindowed()) {
    x += control.Left();
    y += control.Top();
  }
  // Client coordinates lie inside a form's own frame.
  x += host->Impl().Inset.Left;
  y += host->Impl().Inset.Top;
  QWidget* w = host->Impl().Widget.data();
  QWidget* top = w->window();
  QWindow* window = top->windowHandle();
  if (!window || !top->isVisible())
    throw EInvalidOperation("Control '" + control.Name() + "' is not on a shown window");
  return {window, w->mapTo(top, QPoint(x, y)), w};
}

// The window the pointer is in: entering another one tells both, as the
// window system does when the pointer crosses into a window.
QPointer<QWindow> g_pointerWindow;

// Does nothing when the pointer is already in this window. The events are marked spontaneous so
// receivers treat them as coming from the window system. Because g_pointerWindow is a QPointer, a
// destroyed window reads as null, and no Leave is sent to it.
void EnterWindow(const TWindowPoint& p) {
  if (g_pointerWindow == p.Window) return;
  if (QWindow* old = g_pointerWindow) {
    QEvent leave(QEvent::Leave);
    QSpontaneKeyEvent::setSpontaneous(&leave);
    QCoreApplication::sendEvent(old, &leave);
  }
  g_pointerWindow = p.Window;
  const QPointF global = p.Window->mapToGlobal(QPointF(p.Pos));
  QEnterEvent enter(QPointF(p.Pos), QPointF(p.Pos), global);
  QSpontaneKeyEvent::setSpontaneous(&enter);
  QCoreApplication::sendEvent(p.Window, &enter);
}

Qt::MouseButton QtButton(TMouseButton b) {
  return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

// Turns the shift state into the toolkit's modifier flags through QtModifiersFromShift.
Qt::KeyboardModifiers Mods(TShiftState s) { return Qt::KeyboardModifiers(QtModifiersFromShift(s)); }

// Unlike Locate, it does not require the window to be visible: it throws only when there is no
// host or no window handle.
QWindow* KeyWindow(TControl& control) {
  TWinControl* host = control.IsWindowed() ? static_cast<TWinControl*>(&control) : control.Parent();
  if (!host) throw EInvalidOperation("Control '" + control.Name() + "' is not on a window");
  QWindow* window = host->Impl().Widget.data()->window()->windowHandle();
  if (!window) throw EInvalidOperation("Control '" + control.Name() + "' is not on a shown window");
  return window;
}

// Declared ahead of SendKey, which is defined first and calls it.
void SendKeyTo(bool press, QWindow* window, uint16_t vk, TShiftState shift);

void SendKey(bool press, TControl& control, uint16_t vk, TShiftState shift) {
  SendKeyTo(press, KeyWindow(control), vk, shift);
}

// Builds the text a keyboard would attach to the key. Example: the key A with ssShift gives "A";
// without shift, key - 'A' + 'a' gives "a". Digits, Space, Enter, Escape, Backspace and keypad
// plus and minus bring their own character, and every other key gets empty text. Keypad keys also
// carry KeypadModifier.
void SendKeyTo(bool press, QWindow* window, uint16_t vk, TShiftState shift) {
  bool keypad = false;
  const int key = QtKeyFromVirtualKey(vk, &keypad);
  if (!key) throw EInvalidOperation("No key for virtual key code " + std::to_string(vk));
  Qt::KeyboardModifiers mods = Mods(shift);
  if (keypad) mods |= Qt::KeypadModifier;
  QString text;
  if (key >= Qt::Key_A && key <= Qt::Key_Z && !(shift & (ssCtrl | ssAlt)))
    text = QChar((shift & ssShift) ? key : key - 'A' + 'a');
  else if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
    text = QChar(key);
  else if (key == Qt::Key_Return || key == Qt::Key_Enter)
    text = QChar('\r');
  else if (key == Qt::Key_Escape)
    text = QChar(27);
  else if (key == Qt::Key_Backspace)
    text = QChar(8);
  else if (keypad && key == Qt::Key_Plus)
    text = QChar('+');
  else if (keypad && key == Qt::Key_Minus)
    text = QChar('-');
  // With Ctrl or Alt held, no key brings text, including digits and Space, which the branches
  // above gave text to.
  if (shift & (ssCtrl | ssAlt)) text.clear();
  if (press)
    QTest::sendKeyEvent(QTest::Press, window, Qt::Key(key), text, mods);
  else
    QTest::sendKeyEvent(QTest::Release, window, Qt::Key(key), text, mods);
  ProcessMessages();
}

}  // namespace

void ProcessMessages() { Application().ProcessMessages(); }

// Reads the button's QPushButton default flag, that is, how the widget draws it, not
// TButton::Default.
bool ShownAsDefault(const TButton& button) { return WidgetAs<QPushButton>(button)->isDefault(); }

// Takes the bounding box of the form and of every visible floating form except itself, all in
// outer-frame screen coordinates. Example: the form at (100, 100) sized 200×150 and a floating
// form at (250, 80) sized 100×100 give a 250×170 picture. The form is drawn at (0, 20), the
// floating form at (150, 0), and clBackground fills the rest.
std::unique_ptr<TBitmap> GrabAsShown(TCustomForm& form) {
  std::unique_ptr<TBitmap> shot = GrabControl(form);
  struct TPiece {
    TPoint at;
    std::unique_ptr<TBitmap> picture;
  };
  std::vector<TPiece> pieces;
  // The top-left of a form's outer frame on screen: its client origin moved back by the frame
  // insets.
  auto origin = [](TCustomForm& f) {
    const TPoint client = f.ClientToScreen({0, 0});
    const TRect frame = f.FrameInsets();
    return TPoint{client.X - frame.Left, client.Y - frame.Top};
  };
  const TPoint at = origin(form);
  TRect all = Rect(at.X, at.Y, at.X + shot->Width(), at.Y + shot->Height());
  for (int i = 0; i < Screen().FormCount(); ++i) {
    TCustomForm* f = Screen().Forms(i);
    // A docked form is in the host's picture already, under what covers it
    // there (a palette on a tool page that is not the current one).
    if (f == &form || !f->Visible() || !f->Floating()) continue;
    TPiece piece{origin(*f), GrabControl(*f)};
    all = Rect(std::min(all.Left, piece.at.X), std::min(all.Top, piece.at.Y),
               std::max(all.Right, piece.at.X + piece.picture->Width()),
               std::max(all.Bottom, piece.at.Y + piece.picture->Height()));
    pieces.push_back(std::move(piece));
  }
  // With no floating form open, the form's own grab comes back unchanged.
  if (pieces.empty()) return shot;
  auto picture = std::make_unique<TBitmap>(all.Width(), all.Height());
  TCanvas& c = picture->Canvas();
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(clBackground);
  c.FillRect(Rect(0, 0, all.Width(), all.Height()));
  c.Draw(at.X - all.Left, at.Y - all.Top, *shot);
  for (const TPiece& piece : pieces) c.Draw(piece.at.X - all.Left, piece.at.Y - all.Top, *piece.picture);
  return picture;
}

// Waits up to 2 s for the window to be exposed. It waits for activation only when the widget is
// allowed to take it, since otherwise that wait would just time out. Neither wait's result is
// checked.
void ShowAndWait(TCustomForm& form) {
  form.Show();
  QWidget* w = form.Impl().Widget.data();
  (void)QTest::qWaitForWindowExposed(w, 2000);
  if (!w->testAttribute(Qt::WA_ShowWithoutActivating) && !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus))
    (void)QTest::qWaitForWindowActive(w, 2000);
  ProcessMessages();
}

// Each mouse call first moves the pointer into the target window so that enter and leave order
// matches real input.
void MouseDown(TControl& control, int x, int y, TMouseButton button, TShiftState shift) {
  TWindowPoint p = Locate(control, x, y);
  EnterWindow(p);
  QTest::mousePress(p.Window, QtButton(button), Mods(shift), p.Pos);
  ProcessMessages();
}

// The shift parameter is unused; the move carries no modifiers.
void MouseMove(TControl& control, int x, int y, TShiftState) {
  TWindowPoint p = Locate(control, x, y);
  EnterWindow(p);
  QTest::mouseMove(p.Window, p.Pos);
  ProcessMessages();
}

void MouseUp(TControl& control, int x, int y, TMouseButton button, TShiftState shift) {
  TWindowPoint p = Locate(control, x, y);
  EnterWindow(p);
  QTest::mouseRelease(p.Window, QtButton(button), Mods(shift), p.Pos);
  ProcessMessages();
}

void Click(TControl& control, int x, int y, TMouseButton button, TShiftState shift) {
  TWindowPoint p = Locate(control, x, y);
  EnterWindow(p);
  QTest::mouseClick(p.Window, QtButton(button), Mods(shift), p.Pos);
  ProcessMessages();
}

void DoubleClick(TControl& control, int x, int y, TShiftState shift) {
  TWindowPoint p = Locate(control, x, y);
  EnterWindow(p);
  QTest::mouseDClick(p.Window, Qt::LeftButton, Mods(shift), p.Pos);
  ProcessMessages();
}

// The global position is taken before EnterWindow. angleDelta is (0, delta), which is a vertical
// turn, pixelDelta is empty, and the turn is not marked inverted.
void Wheel(TControl& control, int x, int y, int delta, TShiftState shift) {
  TWindowPoint p = Locate(control, x, y);
  const QPointF global = p.Window->mapToGlobal(p.Pos);
  EnterWindow(p);
  // The buttons still held from earlier presses come with the turn, as the
  // window system sends them.
  QWheelEvent e(QPointF(p.Pos), global, QPoint(), QPoint(0, delta), QGuiApplication::mouseButtons(), Mods(shift),
                Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  QCoreApplication::sendEvent(p.Window, &e);
  ProcessMessages();
}

void KeyDown(TControl& control, uint16_t vk, TShiftState shift) { SendKey(true, control, vk, shift); }
void KeyUp(TControl& control, uint16_t vk, TShiftState shift) { SendKey(false, control, vk, shift); }
// A press followed by a release, each one processed before the next.
void PressKey(TControl& control, uint16_t vk, TShiftState shift) {
  KeyDown(control, vk, shift);
  KeyUp(control, vk, shift);
}

// Converts the UTF-8 to UTF-16, so a character outside the Basic Multilingual Plane is sent as two
// surrogate QChars, each with its own press and release. Example: 'a' upper-cases to 65, giving
// Key_A with text "a"; a space (32) gets key 0 with text " "; '\n' gets Key_Return with text "\n".
void TypeText(TControl& control, const std::string& utf8, TShiftState shift) {
  QWindow* window = KeyWindow(control);
  const Qt::KeyboardModifiers mods = Mods(shift);
  for (QChar ch : QString::fromStdString(utf8)) {
    // A keyboard sends the key with the character: printable ASCII keys
    // have their (upper-case) character code, Backspace, Tab and Enter
    // theirs; others come as text alone.
    const char16_t u = ch.toUpper().unicode();
    Qt::Key key = u > 32 && u < 127 ? Qt::Key(u) : Qt::Key(0);
    if (ch == QChar('\b')) key = Qt::Key_Backspace;
    else if (ch == QChar('\t')) key = Qt::Key_Tab;
    else if (ch == QChar('\r') || ch == QChar('\n')) key = Qt::Key_Return;
    QTest::sendKeyEvent(QTest::Press, window, key, QString(ch), mods);
    QTest::sendKeyEvent(QTest::Release, window, key, QString(ch), mods);
  }
  ProcessMessages();
}

// KeyWindow is called only for its checks. The commit goes to the application's focus widget,
// which need not be on the control's form.
void ComposeText(TControl& control, const std::string& utf8) {
  KeyWindow(control);
  QWidget* target = QApplication::focusWidget();
  if (!target) throw EInvalidOperation("No control has the keyboard focus");
  QInputMethodEvent event;
  event.setCommitString(QString::fromStdString(utf8));
  QCoreApplication::sendEvent(target, &event);
  ProcessMessages();
}

// The timer lives on the application object, so fn runs whenever any event loop turns, including a
// modal window's own loop.
void Later(std::function<void()> fn, int ms) {
  QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
}

namespace {
// Null when no modal widget is active or it has no window handle yet.
QWindow* ModalWindow() {
  QWidget* w = QApplication::activeModalWidget();
  return w ? w->windowHandle() : nullptr;
}
}  // namespace

// Each pass processes events for at most 20 ms. A modal widget counts once it is visible and has
// an exposed window, and up to 1 s more is then given for activation, whose outcome is ignored.
bool WaitForModal(int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) {
      (void)QTest::qWaitForWindowActive(w, 1000);
      return true;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return false;
}

// The modal wait uses its 3 s default. The press is always sent, and the release only if the same
// modal window is still active afterwards.
void KeyToModal(uint16_t vk, TShiftState shift) {
  if (!WaitForModal()) throw EInvalidOperation("No modal window is shown");
  QWindow* window = ModalWindow();
  SendKeyTo(true, window, vk, shift);
  // The key may have closed the window.
  if (ModalWindow() == window) SendKeyTo(false, window, vk, shift);
}

// Texts follow findChildren order, and only children visible within the dialog count. Headers of
// both orientations add one entry per section, while headers without a model add nothing.
std::vector<std::string> ModalTexts() {
  if (!WaitForModal()) throw EInvalidOperation("No modal window is shown");
  std::vector<std::string> texts;
  QWidget* dialog = QApplication::activeModalWidget();
  if (!dialog) return texts;
  texts.push_back(dialog->windowTitle().toStdString());
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(dialog)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) texts.push_back(label->text().toStdString());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts.push_back(button->text().toStdString());
    if (auto* box = qobject_cast<QGroupBox*>(w)) texts.push_back(box->title().toStdString());
    if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
      for (int i = 0; i < header->count(); ++i)
        texts.push_back(header->model()->headerData(i, header->orientation()).toString().toStdString());
  }
  return texts;
}

// The first WaitForModal uses its own 3 s default, separate from timeoutMs. Only rows at each
// view's root are searched. A matching row with any empty cell is skipped and polled again, so an
// empty result means no fully filled row with that name appeared in time.
std::vector<std::string> ModalListRow(const std::string& name, int timeoutMs) {
  if (!WaitForModal()) throw EInvalidOperation("No modal window is shown");
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    if (QWidget* dialog = QApplication::activeModalWidget())
      for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model) continue;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
          if (model->index(row, 0, root).data().toString().toStdString() != name) continue;
          std::vector<std::string> cells;
          for (int column = 0; column < model->columnCount(root); ++column)
            cells.push_back(model->index(row, column, root).data().toString().toStdString());
          if (std::none_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); })) return cells;
        }
      }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return {};
}

bool ModalIsFileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }

// Held in a QPointer because the dialog may close while events are processed below; every later
// use checks it first.
std::vector<std::vector<std::string>> ModalFileList(const std::string& folder, int typeIndex, int sortColumn,
                                                    int timeoutMs) {
  if (!WaitForModal()) throw EInvalidOperation("No modal window is shown");
  QPointer<QFileDialog> dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!dialog) throw EInvalidOperation("The modal window is no file dialog");
  // The type chosen in its box, as the user's choice there tells the dialog.
  if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"); types && typeIndex >= 0 && typeIndex < types->count()) {
    types->setCurrentIndex(typeIndex);
    // Setting the index alone does not emit activated, so the signal is emitted here as a user's
    // choice would.
    emit types->activated(typeIndex);
  }
  dialog->setDirectory(QString::fromStdString(folder));
  // What it lists: the folders and the files of the type chosen ("Scores
  // (*.sfd *.xml)" names its patterns in its last brackets).
  QStringList patterns;
  const QString type = dialog->selectedNameFilter();
  // Example: "Scores (*.sfd *.xml)" gives "*.sfd *.xml", split into two patterns. A filter without
  // brackets falls back to "*".
  if (const qsizetype open = type.lastIndexOf('('), close = type.lastIndexOf(')'); open >= 0 && close > open)
    patterns = type.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts);
  if (patterns.isEmpty()) patterns << "*";
  // Names only, no paths, to be compared with the first cell of each listed line.
  const QStringList wanted = QDir(QString::fromStdString(folder))
                                 .entryList(patterns, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
  // The list as its detail view shows it: each line's cells, the lines in
  // the view's order.
  const auto lines = [&dialog]() {
    std::vector<std::vector<std::string>> shown;
    auto* list = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
    const QAbstractItemModel* model = list ? list->model() : nullptr;
    if (!model) return shown;
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
      std::vector<std::string> cells;
      for (int column = 0; column < model->columnCount(root); ++column)
        cells.push_back(model->index(row, column, root).data().toString().toStdString());
      shown.push_back(std::move(cells));
    }
    return shown;
  };
  // Every one listed with its type, which the list fills after the names.
  const auto filled = [&wanted](const std::vector<std::vector<std::string>>& shown) {
    return std::all_of(wanted.begin(), wanted.end(), [&shown](const QString& name) {
      return std::any_of(shown.begin(), shown.end(), [&name](const auto& cells) {
        return cells.size() > 2 && cells[0] == name.toStdString() && !cells[2].empty();
      });
    });
  };
  QElapsedTimer clock;
  clock.start();
  // Reads and checks the whole list on every pass, polling in 20 ms steps.
  while (dialog && !filled(lines()) && clock.elapsed() < timeoutMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!dialog || !filled(lines())) return {};
  // A click on the column's header sorts by it, as the user's would.
  if (auto* list = dialog->findChild<QTreeView*>("treeView"); list && sortColumn >= 0) {
    QHeaderView* header = list->header();
    if (sortColumn < header->count() && !header->isSectionHidden(sortColumn)) {
      const QPoint at(header->sectionViewportPosition(sortColumn) + header->sectionSize(sortColumn) / 2,
                      header->height() / 2);
      QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      ProcessMessages();
    }
  }
  // Read again after the click so the lines come in the newly sorted order, or empty if the dialog
  // has closed.
  return dialog ? lines() : std::vector<std::vector<std::string>>{};
}

// Like TypeText, but with no modifiers, and Backspace, Tab and Enter get no key of their own, so
// they come as text alone.
void TypeToModal(const std::string& utf8) {
  if (!WaitForModal()) throw EInvalidOperation("No modal window is shown");
  QWindow* window = ModalWindow();
  for (QChar ch : QString::fromStdString(utf8)) {
    // A keyboard sends the key with the character: printable ASCII keys
    // have their (upper-case) character code; others come as text alone.
    const char16_t u = ch.toUpper().unicode();
    const Qt::Key key = u > 32 && u < 127 ? Qt::Key(u) : Qt::Key(0);
    QTest::sendKeyEvent(QTest::Press, window, key, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window, key, QString(ch), Qt::NoModifier);
  }
  ProcessMessages();
}

}  // namespace qs::testdriver
