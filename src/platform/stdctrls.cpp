/*
 * Wraps toolkit widgets as the program's standard controls. Each constructor creates one widget,
 * hands it to TWinControl through WidgetImpl, sets tab stop, focus policy and default bounds, and
 * connects the widget's signals to Click or to Fire with the control's events. Most properties are
 * read and written straight on the widget through WidgetAs, so the widget holds that state;
 * default_, alignment_, style_ and the scroll bar's range and position are also kept in fields.
 * Each Published table chains to TWinControl's, so streamed properties pass through the same
 * getters and setters. The Enter and Escape keys and the default-button frame are shared out
 * between TButton::SetDefault, TButton::DialogKey and ShowDefaultButton.
 */
#include "platform/stdctrls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/bitmap.h"
#include "platform/qtcontrols.h"
#include "platform/qtsurface.h"

namespace qs {

namespace {
// "&" marks the access key in captions of both systems; "&&" is a plain "&".
QString CaptionText(const std::string& caption) { return ToQString(caption); }
}  // namespace

// For a radio button or check box, the area its caption covers: the style's contents rectangle,
// cut off at the caption's drawn width. Any other control gets its whole client area.
TRect CaptionRect(const TWinControl& control) {
  QWidget* w = control.Impl().Widget.data();
  const auto* box = qobject_cast<QAbstractButton*>(w);
  const bool radio = qobject_cast<QRadioButton*>(w) != nullptr, check = qobject_cast<QCheckBox*>(w) != nullptr;
  if (!box || !(radio || check)) return TRect{0, 0, control.ClientWidth(), control.ClientHeight()};
  QStyleOptionButton option;
  option.initFrom(w);
  option.text = box->text();
  // The option is filled from the widget itself, so the style measures with the widget's state,
  // font and text.
  const QRect r = w->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                             &option, w);
  // The text's own extent in the font the widget draws it with.
  QString shown = box->text();
  // Removes each "&" not followed by another, so access-key marks add no width and "&&" keeps one
  // "&": "Save && &Quit" is measured as "Save & Quit".
  shown.remove(QRegularExpression("&(?!&)"));
  const QRect ink = QFontMetrics(w->font()).boundingRect(shown);
  // The right edge is exclusive: with a contents left of 20 and an ink right of 49, the rectangle
  // ends at 70.
  return TRect{r.left(), r.top(), r.left() + ink.right() + 1, r.bottom() + 1};
}

TButton::TButton(TComponent* owner) : TWinControl(owner, WidgetImpl(new QPushButton)) {
  SetTabStop(true);
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  SetBounds(0, 0, 75, 25);
  // Mouse clicks go through Click, so a ModalResult is applied the same way as for Enter and
  // Escape in DialogKey.
  QObject::connect(WidgetAs<QPushButton>(*this), &QPushButton::clicked, [this] { Click(); });
}

const TPropTable& TButton::Published() const {
  // Built once and shared by every button; the first argument chains the table to the base
  // control's properties.
  static const TPropTable table(
      &TWinControl::Published(),
      {IntProp<TButton>(
           "ModalResult", [](const TButton& b) { return b.ModalResult; },
           [](TButton& b, int v) { b.ModalResult = v; }),
       BoolProp<TButton>(
           "Default", [](const TButton& b) { return b.Default(); }, [](TButton& b, bool v) { b.SetDefault(v); }),
       BoolProp<TButton>(
           "Cancel", [](const TButton& b) { return b.Cancel; }, [](TButton& b, bool v) { b.Cancel = v; })});
  return table;
}

namespace {
// The button of form that has the focus, if a button has it.
const TButton* FocusedButton(const TCustomForm* form) {
  // FindControl maps the focused widget back to its control; the cast yields null when no widget
  // has focus or it is not a button.
  const auto* focused = dynamic_cast<const TButton*>(FindControl(QApplication::focusWidget()));
  // A focused button on another form does not count, so it never takes Enter from this form.
  return focused && focused->ParentForm() == form ? focused : nullptr;
}
}  // namespace

// Enter presses the focused button while a button has the focus, and the
// default one otherwise; the button it presses is the one drawn as the
// default, so that one button at a time shows that frame.
void TButton::SetDefault(bool v) {
  // The stored flag is what Default() and DialogKey read, whatever frame is drawn.
  default_ = v;
  const TButton* focused = FocusedButton(ParentForm());
  // While a button of this form has the focus, only that button is drawn as default; otherwise the
  // frame follows v.
  WidgetAs<QPushButton>(*this)->setDefault(focused ? focused == this : v);
}

// Walks the form's controls depth-first and sets the default frame on each button: on the focused
// button alone when focused is a button, otherwise on every button whose Default is set. Nested
// forms are skipped and keep their own frames.
void ShowDefaultButton(TWinControl& form, TWinControl* focused) {
  const auto* button = dynamic_cast<const TButton*>(focused);
  for (int i = 0; i < form.ControlCount(); ++i) {
    TControl* c = form.Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c))
      WidgetAs<QPushButton>(*b)->setDefault(button ? b == button : b->Default());
    else if (auto* w = dynamic_cast<TWinControl*>(c); w && !dynamic_cast<TCustomForm*>(w))
      ShowDefaultButton(*w, focused);
  }
}

void TButton::SetGlyph(const TBitmap& glyph) {
  auto* button = WidgetAs<QPushButton>(*this);
  // An empty bitmap clears the icon instead of setting one.
  if (glyph.Width() <= 0 || glyph.Height() <= 0) {
    button->setIcon(QIcon());
    return;
  }
  // ARGB32 makes each scanline a run of QRgb words, so a pixel can be cleared by storing 0.
  QImage image = BitmapImage(glyph).convertToFormat(QImage::Format_ARGB32);
  // The bottom-left pixel's colour, alpha ignored, is the transparent key: with a magenta corner
  // every magenta pixel of the glyph becomes fully transparent.
  const QRgb key = image.pixel(0, image.height() - 1) & 0xFFFFFF;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  button->setIcon(QIcon(QPixmap::fromImage(image)));
  // The icon is shown at the glyph's own size.
  button->setIconSize(QSize(glyph.Width(), glyph.Height()));
}

void TButton::Click() {
  // The form's modal result is set before the base Click runs; mrNone leaves the form's result as
  // it is.
  if (ModalResult != mrNone)
    if (TCustomForm* form = ParentForm()) form->SetModalResult(ModalResult);
  TWinControl::Click();
}

// Returns true only when the key pressed this button.
bool TButton::DialogKey(uint16_t key) {
  if (key == VK_RETURN) {
    // Enter presses the button that has the focus; the default button
    // only while no other button has it.
    const TButton* focused = FocusedButton(ParentForm());
    // Another focused button on the form refuses Enter; with none focused, only the default button
    // takes it. A focused button takes Enter even when it is not the default.
    if (focused ? focused != this : !default_) return false;
  } else if (key != VK_ESCAPE || !Cancel) {
    return false;
  }
  Click();
  return true;
}

// Access keys are written as in the caption, since CaptionText passes "&" through.
void TButton::CaptionChanged() { WidgetAs<QPushButton>(*this)->setText(CaptionText(caption_)); }

TEdit::TEdit(TComponent* owner) : TWinControl(owner, WidgetImpl(new QLineEdit)) {
  SetTabStop(true);
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  color_ = clWindow;
  SetBounds(0, 0, 121, 21);
  // The signal fires for text set by code as well as for typing, so SetText also fires OnChange.
  QObject::connect(WidgetAs<QLineEdit>(*this), &QLineEdit::textChanged, [this] { Fire(OnChange, this); });
}

const TPropTable& TEdit::Published() const {
  static const TPropTable table(
      &TWinControl::Published(),
      {StringProp<TEdit>(
           "Text", [](const TEdit& e) { return e.Text(); }, [](TEdit& e, const std::string& v) { e.SetText(v); }),
       IntProp<TEdit>(
           "MaxLength", [](const TEdit& e) { return e.MaxLength(); }, [](TEdit& e, int v) { e.SetMaxLength(v); }),
       BoolProp<TEdit>(
           "ReadOnly", [](const TEdit& e) { return e.ReadOnly(); }, [](TEdit& e, bool v) { e.SetReadOnly(v); })});
  return table;
}

std::string TEdit::Text() const { return WidgetAs<QLineEdit>(*this)->text().toStdString(); }
void TEdit::SetText(const std::string& v) {
  QLineEdit* edit = WidgetAs<QLineEdit>(*this);
  // Setting the text this way does not change the read-only state, so the check below sees the
  // field as it is.
  edit->setText(QString::fromStdString(v));
  // A field that only shows a text shows its start, as a name reads,
  // where the text is longer than the field.
  if (edit->isReadOnly()) edit->setCursorPosition(0);
}
int TEdit::MaxLength() const {
  const int n = WidgetAs<QLineEdit>(*this)->maxLength();
  // 32767 is the widget's own limit for no limit and reads back as 0, matching SetMaxLength, which
  // stores 0 or less as 32767.
  return n >= 32767 ? 0 : n;
}
void TEdit::SetMaxLength(int v) { WidgetAs<QLineEdit>(*this)->setMaxLength(v <= 0 ? 32767 : v); }
bool TEdit::ReadOnly() const { return WidgetAs<QLineEdit>(*this)->isReadOnly(); }
void TEdit::SetReadOnly(bool v) { WidgetAs<QLineEdit>(*this)->setReadOnly(v); }
int TEdit::SelStart() const {
  auto* e = WidgetAs<QLineEdit>(*this);
  // Without a selection the caret position stands for the selection start.
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
void TEdit::SetSelStart(int v) { WidgetAs<QLineEdit>(*this)->setCursorPosition(v); }
// Counted in UTF-16 units, as the widget holds the text.
int TEdit::SelLength() const { return static_cast<int>(WidgetAs<QLineEdit>(*this)->selectedText().size()); }
// The selection starts at SelStart: with the caret at 3, SetSelLength(4) selects characters 3 to
// 6.
void TEdit::SetSelLength(int v) { WidgetAs<QLineEdit>(*this)->setSelection(SelStart(), v); }
void TEdit::SelectAll() { WidgetAs<QLineEdit>(*this)->selectAll(); }

void TEdit::SetFormatRect(const TRect& r) {
  // r is given in control coordinates and turned into margins, each at least 0: with a width of
  // 121 and r.Right 115, the right margin is 6.
  WidgetAs<QLineEdit>(*this)->setTextMargins(std::max(0, r.Left), std::max(0, r.Top), std::max(0, Width() - r.Right),
                                        std::max(0, Height() - r.Bottom));
}

TRect TEdit::FormatRect() const {
  const QMargins m = WidgetAs<QLineEdit>(*this)->textMargins();
  // The inverse of SetFormatRect, built from the margins and the current size.
  return Rect(m.left(), m.top(), Width() - m.right(), Height() - m.bottom());
}

void TEdit::SetPasswordChar(char16_t ch) {
  // Only whether ch is zero counts; the widget draws its own mask character.
  WidgetAs<QLineEdit>(*this)->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}

// ------------------------------------------------------------------ TLabel

TLabel::TLabel(TComponent* owner) : TWinControl(owner, WidgetImpl(new QLabel)) {
  Impl().Widget.data()->setFocusPolicy(Qt::NoFocus);
  // No background fill, so the parent's background shows behind the label's text.
  Impl().Widget.data()->setAutoFillBackground(false);
  SetBounds(0, 0, 40, 13);
}

void TLabel::SetAlignment(TAlignment v) {
  alignment_ = v;
  // Vertical alignment is always top; only the horizontal part follows v.
  WidgetAs<QLabel>(*this)->setAlignment((v == taCenter ? Qt::AlignHCenter : v == taRightJustify ? Qt::AlignRight : Qt::AlignLeft) |
                                  Qt::AlignTop);
}

bool TLabel::WordWrap() const { return WidgetAs<QLabel>(*this)->wordWrap(); }
void TLabel::SetWordWrap(bool v) {
  WidgetAs<QLabel>(*this)->setWordWrap(v);
  // Turning wrapping off refits the label to its one-line size when AutoSize is set.
  Fit();
}

// The height one more text line adds, measured by briefly setting "A\nA" and then "A" and
// restoring the text: size hints of 32 and 16 give 16.
int TLabel::LineStep() const {
  // Measured as the label lays its text out: two lines against one.
  QLabel* label = WidgetAs<QLabel>(*this);
  const QString text = label->text();
  label->setText(QStringLiteral("A\nA"));
  const int two = label->sizeHint().height();
  label->setText(QStringLiteral("A"));
  const int one = label->sizeHint().height();
  label->setText(text);
  return two - one;
}

void TLabel::Fit() {
  // A wrapping label or one without AutoSize keeps its set size; an AutoSize label keeps its
  // position and takes the widget's size hint.
  if (!AutoSize || WordWrap()) return;
  const QSize hint = WidgetAs<QLabel>(*this)->sizeHint();
  SetBounds(Left(), Top(), hint.width(), hint.height());
}

void TLabel::CaptionChanged() {
  // "&" marks the access key, as in the toolkit's labels with a buddy.
  WidgetAs<QLabel>(*this)->setText(CaptionText(caption_));
  // Refits after the text changes, so an AutoSize label grows or shrinks with its caption.
  Fit();
}

void TLabel::FontChanged() {
  // The base handler runs first so the hint that Fit reads is measured in the new font.
  TWinControl::FontChanged();
  Fit();
}

void TLabel::ColorChanged() {
  TWinControl::ColorChanged();
  QPalette pal = Impl().Widget.data()->palette();
  // ColorToRGB turns system colours into RGB before the channels are split out.
  const TColor c = ColorToRGB(Font().Color);
  // The label's text colour is taken from its font and placed in the palette's WindowText role.
  pal.setColor(QPalette::WindowText, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
  Impl().Widget.data()->setPalette(pal);
}

// ------------------------------------------------------------------- TMemo

namespace {
// Splits the text into lines with TStringList::SetText.
TStringList LinesOf(const QString& text) {
  TStringList lines;
  lines.SetText(text.toStdString());
  return lines;
}
}  // namespace

TMemo::TMemo(TComponent* owner) : TWinControl(owner, WidgetImpl(new QPlainTextEdit)) {
  SetTabStop(true);
  // Enter is set to go into the text rather than being left to the form.
  WantReturns = true;
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  color_ = clWindow;
  SetBounds(0, 0, 185, 89);
  // Fires OnChange for edits and for text set by SetText or SetLines alike.
  QObject::connect(WidgetAs<QPlainTextEdit>(*this), &QPlainTextEdit::textChanged, [this] { Fire(OnChange, this); });
}

const TPropTable& TMemo::Published() const {
  static const TPropTable table(
      &TWinControl::Published(),
      {StringsProp<TMemo>(
           "Lines", [](const TMemo& m) { return m.Lines(); }, [](TMemo& m, const TStringList& v) { m.SetLines(v); }),
       BoolProp<TMemo>(
           "ReadOnly", [](const TMemo& m) { return m.ReadOnly(); }, [](TMemo& m, bool v) { m.SetReadOnly(v); }),
       BoolProp<TMemo>(
           "WordWrap", [](const TMemo& m) { return m.WordWrap(); }, [](TMemo& m, bool v) { m.SetWordWrap(v); })});
  return table;
}

// Built from the widget's text on each call; changing the returned list does not change the memo.
TStringList TMemo::Lines() const { return LinesOf(WidgetAs<QPlainTextEdit>(*this)->toPlainText()); }
// The lines are joined by TStringList::Text and replace the whole text.
void TMemo::SetLines(const TStringList& lines) { SetText(lines.Text()); }
std::string TMemo::Text() const { return WidgetAs<QPlainTextEdit>(*this)->toPlainText().toStdString(); }
void TMemo::SetText(const std::string& v) { WidgetAs<QPlainTextEdit>(*this)->setPlainText(QString::fromStdString(v)); }
void TMemo::InsertAtCaret(const std::string& text) {
  WidgetAs<QPlainTextEdit>(*this)->insertPlainText(QString::fromStdString(text));
}
bool TMemo::ReadOnly() const { return WidgetAs<QPlainTextEdit>(*this)->isReadOnly(); }
void TMemo::SetReadOnly(bool v) { WidgetAs<QPlainTextEdit>(*this)->setReadOnly(v); }
// Any wrap mode other than NoWrap counts as wrapping.
bool TMemo::WordWrap() const { return WidgetAs<QPlainTextEdit>(*this)->lineWrapMode() != QPlainTextEdit::NoWrap; }
void TMemo::SetWordWrap(bool v) {
  WidgetAs<QPlainTextEdit>(*this)->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// --------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, WidgetImpl(new QCheckBox)) {
  SetTabStop(true);
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  SetBounds(0, 0, 97, 17);
  // The clicked signal comes from user clicks; SetChecked and SetState do not emit it, so Click
  // does not run for them.
  QObject::connect(WidgetAs<QCheckBox>(*this), &QCheckBox::clicked, [this] { Click(); });
}

const TPropTable& TCheckBox::Published() const {
  static const TPropTable table(&TWinControl::Published(),
                                {BoolProp<TCheckBox>(
                                    "Checked", [](const TCheckBox& c) { return c.Checked(); },
                                    [](TCheckBox& c, bool v) { c.SetChecked(v); })});
  return table;
}

// A grayed box reads as not checked.
bool TCheckBox::Checked() const { return WidgetAs<QCheckBox>(*this)->checkState() == Qt::Checked; }
void TCheckBox::SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
TCheckBoxState TCheckBox::State() const {
  switch (WidgetAs<QCheckBox>(*this)->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
  }
}
void TCheckBox::SetState(TCheckBoxState v) {
  // Unknown states map to Qt::Unchecked.
  WidgetAs<QCheckBox>(*this)->setCheckState(v == cbChecked ? Qt::Checked : v == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}
bool TCheckBox::AllowGrayed() const { return WidgetAs<QCheckBox>(*this)->isTristate(); }
// Only a tristate widget lets the user reach the grayed state by clicking.
void TCheckBox::SetAllowGrayed(bool v) { WidgetAs<QCheckBox>(*this)->setTristate(v); }
void TCheckBox::CaptionChanged() { WidgetAs<QCheckBox>(*this)->setText(CaptionText(caption_)); }

// ------------------------------------------------------------ TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner, WidgetImpl(new QRadioButton)) {
  SetTabStop(true);
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  SetBounds(0, 0, 113, 17);
  QObject::connect(WidgetAs<QRadioButton>(*this), &QRadioButton::clicked, [this] { Click(); });
}

const TPropTable& TRadioButton::Published() const {
  static const TPropTable table(&TWinControl::Published(),
                                {BoolProp<TRadioButton>(
                                    "Checked", [](const TRadioButton& c) { return c.Checked(); },
                                    [](TRadioButton& c, bool v) { c.SetChecked(v); })});
  return table;
}

bool TRadioButton::Checked() const { return WidgetAs<QRadioButton>(*this)->isChecked(); }
void TRadioButton::SetChecked(bool v) {
  auto* rb = WidgetAs<QRadioButton>(*this);
  // The toolkit keeps one button of a group checked; code may leave none.
  if (!v && rb->isChecked() && rb->autoExclusive()) {
    rb->setAutoExclusive(false);
    rb->setChecked(false);
    rb->setAutoExclusive(true);
    return;
  }
  rb->setChecked(v);
}
void TRadioButton::CaptionChanged() { WidgetAs<QRadioButton>(*this)->setText(CaptionText(caption_)); }

// --------------------------------------------------------------- TComboBox

namespace {
QStringList ToQStrings(const TStringList& items) {
  QStringList list;
  for (const std::string& s : items) list << QString::fromStdString(s);
  return list;
}
}  // namespace

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, WidgetImpl(new QComboBox)) {
  SetTabStop(true);
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  color_ = clWindow;
  SetBounds(0, 0, 145, 21);
  auto* box = WidgetAs<QComboBox>(*this);
  // Editable with NoInsert: typed text never adds an item to the list.
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  // A choice made by the user fires OnSelect and then OnChange.
  QObject::connect(box, &QComboBox::activated, [this] {
    Fire(OnSelect, this);
    Fire(OnChange, this);
  });
  QObject::connect(box, &QComboBox::editTextChanged, [this](const QString&) {
    // Edit-text changes fire OnChange only in the csDropDown style.
    if (style_ == csDropDown) Fire(OnChange, this);
  });
}

const TPropTable& TComboBox::Published() const {
  static const TPropTable table(
      &TWinControl::Published(),
      {StringsProp<TComboBox>(
           "Items", [](const TComboBox& c) { return c.Items(); },
           [](TComboBox& c, const TStringList& v) { c.SetItems(v); }),
       StringProp<TComboBox>(
           "Text", [](const TComboBox& c) { return c.Text(); },
           [](TComboBox& c, const std::string& v) { c.SetText(v); }),
       IntProp<TComboBox>(
           "ItemIndex", [](const TComboBox& c) { return c.ItemIndex(); },
           [](TComboBox& c, int v) { c.SetItemIndex(v); })});
  return table;
}

void TComboBox::SetStyle(TComboBoxStyle v) {
  style_ = v;
  // Only csDropDown keeps an edit box; other styles choose from the list alone.
  WidgetAs<QComboBox>(*this)->setEditable(v == csDropDown);
}

TStringList TComboBox::Items() const {
  TStringList list;
  auto* box = WidgetAs<QComboBox>(*this);
  for (int i = 0; i < box->count(); ++i) list.Add(box->itemText(i).toStdString());
  return list;
}

void TComboBox::SetItems(const TStringList& items) {
  auto* box = WidgetAs<QComboBox>(*this);
  const int index = box->currentIndex();
  const QString text = box->currentText();
  box->clear();
  box->addItems(ToQStrings(items));
  // A translated list keeps the chosen entry; an edit box keeps its text.
  if (style_ == csDropDownList)
    box->setCurrentIndex(index < box->count() ? index : -1);
  else
    box->setEditText(text);
}

int TComboBox::ItemIndex() const {
  auto* box = WidgetAs<QComboBox>(*this);
  // In csDropDown, text edited away from the current item means no item is chosen: current item
  // "Red" with text "Re" gives -1.
  if (style_ == csDropDown && box->currentIndex() >= 0 && box->currentText() != box->itemText(box->currentIndex()))
    return -1;
  return box->currentIndex();
}
// An index past the end clears the choice; negative values pass straight to the widget.
void TComboBox::SetItemIndex(int v) { WidgetAs<QComboBox>(*this)->setCurrentIndex(v < WidgetAs<QComboBox>(*this)->count() ? v : -1); }
std::string TComboBox::Text() const { return WidgetAs<QComboBox>(*this)->currentText().toStdString(); }
void TComboBox::SetText(const std::string& v) {
  auto* box = WidgetAs<QComboBox>(*this);
  if (style_ == csDropDown)
    box->setEditText(QString::fromStdString(v));
  else
    box->setCurrentIndex(box->findText(QString::fromStdString(v)));
}

// ---------------------------------------------------------------- TListBox

TListBox::TListBox(TComponent* owner) : TWinControl(owner, WidgetImpl(new QListWidget)) {
  SetTabStop(true);
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  color_ = clWindow;
  SetBounds(0, 0, 121, 97);
  // Selection changes fire OnSelectionChange, including those made by code, while only item clicks
  // run Click.
  QObject::connect(WidgetAs<QListWidget>(*this), &QListWidget::itemSelectionChanged,
                   [this] { Fire(OnSelectionChange, this); });
  QObject::connect(WidgetAs<QListWidget>(*this), &QListWidget::itemClicked, [this] { Click(); });
}

const TPropTable& TListBox::Published() const {
  static const TPropTable table(
      &TWinControl::Published(),
      {StringsProp<TListBox>(
           "Items", [](const TListBox& c) { return c.Items(); },
           [](TListBox& c, const TStringList& v) { c.SetItems(v); }),
       IntProp<TListBox>(
           "ItemIndex", [](const TListBox& c) { return c.ItemIndex(); },
           [](TListBox& c, int v) { c.SetItemIndex(v); })});
  return table;
}

TStringList TListBox::Items() const {
  TStringList list;
  auto* w = WidgetAs<QListWidget>(*this);
  for (int i = 0; i < w->count(); ++i) list.Add(w->item(i)->text().toStdString());
  return list;
}

void TListBox::SetItems(const TStringList& items) {
  auto* w = WidgetAs<QListWidget>(*this);
  const int index = w->currentRow();
  w->clear();
  w->addItems(ToQStrings(items));
  // The current row survives a new list only when it is still within it.
  if (index >= 0 && index < w->count()) w->setCurrentRow(index);
}

int TListBox::ItemIndex() const { return WidgetAs<QListWidget>(*this)->currentRow(); }
// An index past the end clears the current row.
void TListBox::SetItemIndex(int v) { WidgetAs<QListWidget>(*this)->setCurrentRow(v < Count() ? v : -1); }
int TListBox::Count() const { return WidgetAs<QListWidget>(*this)->count(); }
bool TListBox::MultiSelect() const { return qs::MultiSelect(WidgetAs<QListWidget>(*this)); }
void TListBox::SetMultiSelect(bool v) { qs::SetMultiSelect(WidgetAs<QListWidget>(*this), v); }

// Extended selection, with Shift and Ctrl, counts as multiple selection; anything else is set as
// single selection.
void SetMultiSelect(QAbstractItemView* view, bool multi) {
  view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool MultiSelect(const QAbstractItemView* view) {
  return view->selectionMode() == QAbstractItemView::ExtendedSelection;
}
bool TListBox::Selected(int index) const {
  auto* w = WidgetAs<QListWidget>(*this);
  // Out-of-range indexes go to RaiseListIndexError before any item is read.
  if (index < 0 || index >= w->count()) RaiseListIndexError(index);
  return w->item(index)->isSelected();
}
void TListBox::SetSelected(int index, bool v) {
  auto* w = WidgetAs<QListWidget>(*this);
  if (index < 0 || index >= w->count()) RaiseListIndexError(index);
  w->item(index)->setSelected(v);
}
TRect TListBox::ItemRect(int index) const {
  auto* w = WidgetAs<QListWidget>(*this);
  QListWidgetItem* item = w->item(index);
  if (!item) return {};
  // The item's rectangle is given in viewport coordinates and is shifted by the viewport's offset
  // within the widget, so the frame is counted.
  const QRect r = w->visualItemRect(item).translated(w->viewport()->mapTo(w, QPoint(0, 0)));
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int TListBox::TopIndex() const {
  auto* w = WidgetAs<QListWidget>(*this);
  // The first visible row is taken as the item at a point just inside the viewport's corner; an
  // empty list or blank space gives 0.
  QListWidgetItem* item = w->itemAt(2, 2);
  return item ? w->row(item) : 0;
}

// --------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, WidgetImpl(new QGroupBox)) {
  Impl().Widget.data()->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 185, 105);
}

void TGroupBox::CaptionChanged() { WidgetAs<QGroupBox>(*this)->setTitle(CaptionText(caption_)); }

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner, WidgetImpl(new QScrollBar(Qt::Horizontal))) {
  SetBounds(0, 0, 121, 16);
  auto* bar = WidgetAs<QScrollBar>(*this);
  bar->setFocusPolicy(Qt::NoFocus);
  // Pushes the fields' starting range, page and position into the widget before any signal is
  // connected.
  Apply();
  QObject::connect(bar, &QScrollBar::actionTriggered, [this, bar](int action) {
    // Actions caused by Apply are not reported as scrolling.
    if (applying_) return;
    TScrollCode code = scPosition;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
      case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
      case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
      case QAbstractSlider::SliderToMinimum: code = scTop; break;
      case QAbstractSlider::SliderToMaximum: code = scBottom; break;
      case QAbstractSlider::SliderMove: code = scTrack; break;
      default: break;
    }
    int pos = bar->sliderPosition();
    // sliderPosition is where the action is taking the thumb; OnScroll may change pos through the
    // reference, and a changed value is written back.
    Fire(OnScroll, this, code, std::ref(pos));
    if (pos != bar->sliderPosition()) bar->setSliderPosition(pos);
  });
  QObject::connect(bar, &QScrollBar::valueChanged, [this](int v) {
    // position_ is updated before OnChange fires, so handlers read the new position; values set by
    // Apply or already held fire nothing.
    if (applying_ || v == position_) return;
    position_ = v;
    Fire(OnChange, this);
  });
}

const TPropTable& TScrollBar::Published() const {
  static const TPropTable table(
      &TWinControl::Published(),
      {IntProp<TScrollBar>(
           "Position", [](const TScrollBar& b) { return b.Position(); },
           [](TScrollBar& b, int v) { b.SetPosition(v); }),
       IntProp<TScrollBar>(
           "Max", [](const TScrollBar& b) { return b.Max(); }, [](TScrollBar& b, int v) { b.SetMax(v); }),
       IntProp<TScrollBar>(
           "Min", [](const TScrollBar& b) { return b.Min(); }, [](TScrollBar& b, int v) { b.SetMin(v); }),
       IntProp<TScrollBar>(
           "PageSize", [](const TScrollBar& b) { return b.PageSize(); },
           [](TScrollBar& b, int v) { b.SetPageSize(v); })});
  return table;
}

void TScrollBar::SetKind(TScrollBarKind v) {
  kind_ = v;
  WidgetAs<QScrollBar>(*this)->setOrientation(v == sbVertical ? Qt::Vertical : Qt::Horizontal);
}

void TScrollBar::SetParams(int position, int min, int max, int pageSize) {
  // Worked through: min 0, max 100, pageSize 10 gives a last position of 100 - 9 = 91, so a
  // position of 95 becomes 91. The page is clamped to 0..101.
  max = std::max(max, min);
  pageSize = std::clamp(pageSize, 0, max - min + 1);
  const int last = std::max(min, max - std::max(pageSize - 1, 0));
  position = std::clamp(position, min, last);
  const bool moved = position != position_;
  min_ = min;
  max_ = max;
  pageSize_ = pageSize;
  position_ = position;
  Apply();
  // OnChange fires only when the position as clamped differs from the one held before.
  if (moved) Fire(OnChange, this);
}

void TScrollBar::Apply() {
  auto* bar = WidgetAs<QScrollBar>(*this);
  applying_ = true;
  // The widget's range ends at the last position where a whole page still fits, the same bound
  // SetParams clamps to.
  bar->setRange(min_, std::max(min_, max_ - std::max(pageSize_ - 1, 0)));
  // With no page size, LargeChange is the page step; each step is at least 1.
  bar->setPageStep(std::max(1, pageSize_ > 0 ? pageSize_ : LargeChange));
  bar->setSingleStep(std::max(1, SmallChange));
  // applying_ stays set through these calls, so the valueChanged and actionTriggered handlers
  // ignore them.
  bar->setValue(position_);
  applying_ = false;
}

}  // namespace qs
