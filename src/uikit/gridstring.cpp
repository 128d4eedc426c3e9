/*
 * Provides a string grid whose text lives in a per-column vector of rows, plus an in-place editor
 * that acts on each column's edit style and value type. TECStringColumn keeps a column's edit
 * settings, but its caption and width are read from and written to the grid itself (row 0 and the
 * column widths). The grid decides whether the editor may open and which keys it takes, validates
 * text when editing ends and paints cells. The editor picks its button (pick list, ellipsis,
 * up-down or a picker for the value type) and writes chosen values back through WriteCell, which
 * fires OnChangeData. RegisterStringGridForms registers a four-column sample form.
 */
#include "uikit/gridstring.h"

#include <algorithm>
#include <cmath>

#include "base/exceptions.h"
#include "platform/actions.h"
#include "platform/bitmap.h"
#include "platform/forms.h"
#include "uikit/language.h"
#include "uikit/picker.h"

namespace qs {

namespace {

// The string grid's value types have the typed edit box's order.
qs::TEditType ValueType(ECStringGrid::TEditType t) { return static_cast<qs::TEditType>(t); }

// Numeric types get the calculator, dates the calendar and times the time picker; plain strings
// get no picker.
TPickerKind PickerFor(ECStringGrid::TEditType type) {
  switch (type) {
    case ECStringGrid::etInteger:
    case ECStringGrid::etReal:
    case ECStringGrid::etCurrency: return TPickerKind::Calculator;
    case ECStringGrid::etDate: return TPickerKind::Calendar;
    case ECStringGrid::etTime: return TPickerKind::Time;
    case ECStringGrid::etString: return TPickerKind::None;
  }
  // Reached only for a value outside the listed enumerators.
  return TPickerKind::None;
}

// Up-down buttons of the string grid repeat at one rate from the first tick.
constexpr int kStepRepeat = 150;

}  // namespace

// ---------------------------------------------------------- TECStringColumn

std::string TECStringColumn::Caption() const {
  // The caption is the text of row 0, and only when the grid has a fixed row; otherwise it reads
  // as empty.
  return grid_->RowCount() > 0 && grid_->FixedRows() > 0 ? grid_->Cells(index_, 0) : std::string();
}

// Without a fixed row the caption is dropped, so it never lands in a data row.
void TECStringColumn::SetCaption(const std::string& v) {
  if (grid_->RowCount() > 0 && grid_->FixedRows() > 0) grid_->SetCells(index_, 0, v);
}

int TECStringColumn::Width() const {
  return grid_->RowCount() > 0 && grid_->FixedRows() > 0 ? grid_->ColWidths(index_) : 0;
}

// Unlike Width(), this needs no fixed row; widths of zero or less are ignored.
void TECStringColumn::SetWidth(int v) {
  if (grid_->RowCount() > 0 && v > 0) grid_->SetColWidths(index_, v);
}

// Copies only the edit settings. Caption and width are kept by the grid, so they stay with the
// target column.
void TECStringColumn::Assign(const TECStringColumn& source) {
  DropDownList = source.DropDownList;
  EditStyle = source.EditStyle;
  EditType = source.EditType;
  DefaultDrawing = source.DefaultDrawing;
}

// The new column's index is the count before the push, so columns are numbered 0, 1, 2 in the
// order they are added.
TECStringColumn& TECStringColumns::Add() {
  items_.push_back(std::make_unique<TECStringColumn>(grid_, Count()));
  return *items_.back();
}

// Clearing first restarts the numbering at 0 on this grid, and the source columns' settings are
// copied in order.
void TECStringColumns::Assign(const TECStringColumns& source) {
  items_.clear();
  for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
}

// ------------------------------------------------------------ TECStringGrid

TECStringGrid::TECStringGrid(TComponent* owner) : TCustomGrid(owner), columns_(this) {}

TECStringGrid::~TECStringGrid() = default;

// Gives null for any column without a column item; callers treat that as a plain string column.
TECStringColumn* TECStringGrid::ColumnItem(int col) const {
  return col >= 0 && col < columns_.Count() ? &columns_.Items(col) : nullptr;
}

// cells_ is indexed by column, then row; a cell that was never set reads as empty.
std::string TECStringGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= static_cast<int>(cells_.size())) return {};
  const auto& column = cells_[col];
  return row < static_cast<int>(column.size()) ? column[row] : std::string();
}

// Storage grows only as far as the cell. For example, SetCells(3, 5, ...) on an empty grid makes 4
// columns, and column 3 gets 6 rows. Negative indexes are ignored.
void TECStringGrid::SetCells(int col, int row, const std::string& text) {
  if (col < 0 || row < 0) return;
  if (col >= static_cast<int>(cells_.size())) cells_.resize(col + 1);
  auto& column = cells_[col];
  if (row >= static_cast<int>(column.size())) column.resize(row + 1);
  // Same text: no repaint and no editor update.
  if (column[row] == text) return;
  column[row] = text;
  InvalidateCell(col, row);
  // An open editor on this cell is updated quietly, so it shows the new text without raising its
  // own change.
  if (col == Col() && row == Row() && EditorMode() && InplaceEditor() && InplaceEditor()->Text() != text)
    InplaceEditor()->SetTextQuietly(text);
}

// A column is owner-drawn only when it turns DefaultDrawing off and a cell-drawing handler is set.
bool TECStringGrid::OwnerDrawn(int col) const {
  const TECStringColumn* c = ColumnItem(col);
  return c && !c->DefaultDrawing && OnDrawCell;
}

TInplaceEdit* TECStringGrid::CreateEditor() {
  auto* editor = new TStringInplaceEdit(this);
  editor->OnEndInput = OnEndInput;
  return editor;
}

// Read-only columns refuse the editor; OnCanEditShow gets the result last and may override it.
bool TECStringGrid::CanEditShow() {
  bool accept = TCustomGrid::CanEditShow();
  if (accept)
    if (const TECStringColumn* c = ColumnItem(Col())) accept = c->EditStyle != ECStringGrid::esReadOnly;
  if (OnCanEditShow) OnCanEditShow(this, accept);
  return accept;
}

// 'E'/'e' is let through only for reals, for an exponent; other non-ASCII keys are refused on
// typed columns.
bool TECStringGrid::CanEditAcceptKey(char16_t key) {
  const TECStringColumn* c = ColumnItem(Col());
  if (!c || c->EditType == ECStringGrid::etString) return true;
  if (key == 'E' || key == 'e') return c->EditType == ECStringGrid::etReal;
  return key < 0x80 && EditTypeValidChar(ValueType(c->EditType), static_cast<char>(key));
}

// Owner-drawn columns give the editor no text.
std::string TECStringGrid::GetEditText(int col, int row) { return OwnerDrawn(col) ? std::string() : Cells(col, row); }

// Unchanged text returns early, so OnChangeData fires only on a real change.
void TECStringGrid::SetEditText(int col, int row, const std::string& text) {
  if (OwnerDrawn(col) || text == Cells(col, row)) return;
  SetCells(col, row, text);
  Fire(OnChangeData, this);
}

// Runs when an edit ends. A false return keeps the editor on the cell after the old text has been
// put back.
bool TECStringGrid::ValidateEdit() {
  const TECStringColumn* c = ColumnItem(Col());
  if (!c || OwnerDrawn(Col())) return true;
  const std::string text = Cells(Col(), Row());
  if (TextFitsType(ValueType(c->EditType), text)) return true;
  // The cell gets back the value it had, and the user is told why.
  SetCells(Col(), Row(), EditStartText());
  if (InplaceEditor()) InplaceEditor()->SetTextQuietly(EditStartText());
  Fire(OnChangeData, this);
  // The message comes last, after the cell and the editor already show the restored text.
  RefuseValue(ValueType(c->EditType), text);
  return false;
}

void TECStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  // Data cells of owner-drawn columns are painted only by the handler; fixed rows still get the
  // default caption drawing.
  if (row >= FixedRows() && OwnerDrawn(col)) {
    OnDrawCell(this, col, row, rect, state);
    return;
  }
  TCanvas& c = Canvas();
  // The highlight is skipped while the editor is open. A focused selection uses the system
  // highlight colours; an unfocused one uses silver with the grid's font colour.
  if ((state & gdSelected) && !(state & gdFixed) && !EditorMode()) {
    c.Brush().Color = ColorToRGB((state & gdFocused) ? clHighlight : clSilver);
    c.Font().Color = ColorToRGB((state & gdFocused) ? clHighlightText : Font().Color);
  }
  c.FillRect(rect);
  c.Brush().Style = bsClear;
  c.TextOut(rect.Left + 2, rect.Top + 2, std::string_view(Cells(col, row)));
  c.Brush().Style = bsSolid;
  // The handler may paint over the default drawing: on data cells always, and on fixed cells only
  // when DefaultDrawing is set.
  if (DefaultDrawing || !(state & gdFixed)) Fire(OnDrawCell, this, col, row, rect, state);
}

void TECStringGrid::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  Fire(OnScroll, this);
}

// ------------------------------------------------------- TStringInplaceEdit

TStringInplaceEdit::TStringInplaceEdit(TECStringGrid* grid) : TInplaceEdit(grid), sgrid_(grid) {}

TECStringColumn* TStringInplaceEdit::Column() const { return sgrid_->ColumnItem(sgrid_->Col()); }

// Drop-down styles get a pick-list button only when they have items. A column with no button at
// all gets the picker for its value type instead.
void TStringInplaceEdit::UpdateContents() {
  const TECStringColumn* c = Column();
  TButtonKind kind = bkNone;
  if (c) {
    switch (c->EditStyle) {
      case ECStringGrid::esDropDown:
      case ECStringGrid::esDropDownList: kind = c->DropDownList.Empty() ? bkNone : bkPickList; break;
      case ECStringGrid::esEllipsis:
      case ECStringGrid::esChooseEllipsis: kind = bkEllipsis; break;
      case ECStringGrid::esUpDown: kind = bkUpDown; break;
      default: break;
    }
  }
  // Cleared first, so a picker left from another column does not keep its button width here.
  pickerActive_ = false;
  if (kind == bkNone && c) UsePicker(PickerFor(c->EditType));
  // The button is sized to the picker's glyph plus 6 px, or otherwise to the system scroll-bar
  // width.
  SetButtonWidth(pickerActive_ ? picker_->GetButtonGlyph()->Width() + 6 : GetSystemMetrics(SM_CXVSCROLL));
  SetButtonKind(kind);
  TInplaceEdit::UpdateContents();
  // Font and colour are set after the base update, so the editor matches the grid.
  SetFont(sgrid_->Font());
  SetColor(sgrid_->Color());
}

// With a picker, the current text is remembered so a cancelled drop-down can restore it, and the
// picker starts from that text.
bool TStringInplaceEdit::PrepareDropDown() {
  const std::string text = sgrid_->Cells(sgrid_->Col(), sgrid_->Row());
  if (pickerActive_) {
    beforeDropDown_ = text;
    picker_->SetPopupValue(text);
    return true;
  }
  const TECStringColumn* c = Column();
  if (!c) return false;
  TPopupListbox& list = EnsurePickList();
  list.SetColor(Color());
  list.SetFont(Font());
  list.SetItems(c->DropDownList);
  // Sized to show every item: for example, 4 items at 16 px each give 4 × 16 + 4 = 68 px.
  list.SetHeight(c->DropDownList.Count() * list.ItemHeight() + 4);
  // If an item equals the cell text it is preselected; with duplicates, the last match wins.
  for (int i = 0; i < c->DropDownList.Count(); ++i)
    if (c->DropDownList[i] == text) list.SetItemIndex(i);
  // A 1×1 bitmap's canvas is used only to measure the items' text widths in the editor's font.
  TBitmap probe(1, 1);
  probe.Canvas().Font() = Font();
  int widest = 0;
  for (const std::string& item : c->DropDownList)
    widest = std::max(widest, probe.Canvas().TextWidth(std::string_view(item)) + 8);
  list.SetWidth(std::max(list.ClientWidth(), widest));
  return true;
}

// Turns the picker's value into a number, then formats it for the column's type. A string value is
// parsed as a real first, except on string and real columns.
void TStringInplaceEdit::WritePickerValue(bool onlyChange) {
  const TEditValue value = picker_->GetPopupValue();
  const TECStringColumn* c = Column();
  const ECStringGrid::TEditType type = c ? c->EditType : ECStringGrid::etString;
  std::string text;
  try {
    double number = 0;
    if (const auto* i = std::get_if<int>(&value)) number = *i;
    else if (const auto* d = std::get_if<double>(&value)) number = *d;
    else if (const auto* dt = std::get_if<TDateValue>(&value)) number = dt->Value;
    else if (const auto* s = std::get_if<std::string>(&value)) {
      if (type != ECStringGrid::etString && type != ECStringGrid::etReal) {
        const TEditValue v = EditTextToValue(qs::etReal, *s);
        number = std::get<double>(v);
      }
    }
    switch (type) {
      // Truncates toward zero, so -3.7 becomes "-3".
      case ECStringGrid::etInteger: text = std::to_string(static_cast<long long>(std::trunc(number))); break;
      // Truncates to cents, so 12.349 becomes 12.34.
      case ECStringGrid::etCurrency: text = FloatToText(std::trunc(number * 100) / 100); break;
      case ECStringGrid::etDate: text = DateToText(number); break;
      case ECStringGrid::etTime: text = TimeToText(number); break;
      default: text = EditValueToText(qs::etString, value); break;
    }
  } catch (const EConvertError&) {
    // The cell keeps its text.
    return;
  }
  WriteCell(text, onlyChange);
}

// OnEndInput fires however the drop-down closed, even when nothing was written.
void TStringInplaceEdit::ClosedUp(bool accept, bool fromPicker, const std::string& listItem, bool hasItem) {
  if (fromPicker && picker_) {
    if (accept) WritePickerValue(false);
    // The cell followed the picker while it was open; closed without
    // accepting, it keeps the text it had before.
    else WriteCell(beforeDropDown_, true);
  } else if (accept && hasItem) {
    WriteCell(listItem, false);
  }
  Fire(OnEndInput, this);
}

// With onlyChange, identical text writes nothing and fires nothing; otherwise OnChangeData fires
// with the editor as sender.
void TStringInplaceEdit::WriteCell(const std::string& text, bool onlyChange) {
  if (onlyChange && sgrid_->Cells(sgrid_->Col(), sgrid_->Row()) == text) return;
  sgrid_->SetCells(sgrid_->Col(), sgrid_->Row(), text);
  SetTextQuietly(text);
  Fire(sgrid_->OnChangeData, this);
}

void TStringInplaceEdit::PickerChanged() {
  if (!picker_) return;
  // inPickerChange_ stays set while the picker's live value is written into the cell.
  inPickerChange_ = true;
  WritePickerValue(true);
  inPickerChange_ = false;
  Invalidate();
}

// Text that is not an integer counts as 0, so "abc" steps up to "1"; "-4" steps down to "-5".
// OnChangeData is not fired here.
void TStringInplaceEdit::Step() {
  int v = 0;
  if (!TryTextToInteger(sgrid_->Cells(sgrid_->Col(), sgrid_->Row()), v)) v = 0;
  v += stepDown_ ? -1 : 1;
  const std::string text = std::to_string(v);
  sgrid_->SetCells(sgrid_->Col(), sgrid_->Row(), text);
  SetTextQuietly(text);
}

// An up-down click steps at once and then repeats every kStepRepeat ms; other buttons open the
// drop-down only when a popup exists.
void TStringInplaceEdit::ButtonDown() {
  if (kind_ == bkUpDown) {
    Step();
    StartRepeat(kStepRepeat);
  } else if (popup_) {
    DropDown();
  }
}

// Repeats stop as soon as the button is no longer pressed.
void TStringInplaceEdit::RepeatStep() {
  if (pressed_) Step();
}

void TStringInplaceEdit::ButtonUp(TMouseButton button, bool wasPressed) {
  TInplaceEdit::ButtonUp(button, wasPressed);
  // The ellipsis event fires on release, and only for a left press that began on the button.
  if (button == mbLeft && wasPressed && kind_ == bkEllipsis) Fire(sgrid_->OnEditButtonClick, sgrid_);
}

void TStringInplaceEdit::AltArrow() {
  if (UsesDropDownKeys()) TInplaceEdit::AltArrow();
}

void TStringInplaceEdit::EditKeyDown(uint16_t& key, TShiftState shift) {
  const TECStringColumn* c = Column();
  // Drop-down-list columns only take values from the list, so Delete and Backspace are swallowed;
  // Ctrl+Enter on an ellipsis column acts like a click on the button.
  if (c && c->EditStyle == ECStringGrid::esDropDownList && (key == VK_DELETE || key == VK_BACK)) {
    key = 0;
  } else if (kind_ == bkEllipsis && key == VK_RETURN && shift == ssCtrl) {
    Fire(sgrid_->OnEditButtonClick, sgrid_);
    key = 0;
  }
}

void TStringInplaceEdit::EditKeyPress(char16_t& key) {
  const TECStringColumn* c = Column();
  if (!c) return;
  bool valid = true;
  // Every typed character is refused in a drop-down-list column. Control characters (below 32)
  // pass in typed columns, so editing keys keep working.
  if (c->EditStyle == ECStringGrid::esDropDownList) valid = false;
  else if (key >= 32 && c->EditType != ECStringGrid::etString)
    valid = key < 0x80 && EditTypeValidChar(ValueType(c->EditType), static_cast<char>(key));
  if (!valid) {
    Beep();
    key = 0;
  }
}

bool TStringInplaceEdit::DrawsOwnText() const {
  const TECStringColumn* c = Column();
  if (!c) return false;
  // The editor draws the text itself for a drop-down list that shows a pick list, and for
  // owner-drawn columns.
  return (c->EditStyle == ECStringGrid::esDropDownList && kind_ == bkPickList) || sgrid_->OwnerDrawn(sgrid_->Col());
}

void TStringInplaceEdit::PaintFace(TCanvas& canvas, const TRect& rect) {
  // The handler paints the editor's face with the editor as sender and an empty draw state, over
  // the editor's own colour.
  if (sgrid_->OwnerDrawn(sgrid_->Col())) {
    canvas.Brush().Color = ColorToRGB(Color());
    canvas.FillRect(rect);
    sgrid_->OnDrawCell(this, sgrid_->Col(), sgrid_->Row(), rect, 0);
    return;
  }
  TInplaceEdit::PaintFace(canvas, rect);
}

void RegisterStringGridForms() {
  RegisterForm("ECStringGrid", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetName("FStringGridSample");
    form->SetClientWidth(330);
    form->SetClientHeight(130);
    auto* grid = new TECStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    // Five rows: row 0 is the fixed caption row and rows 1–4 hold the sample's data.
    grid->SetColCount(4);
    grid->SetRowCount(5);
    grid->SetFixedCols(0);
    // The sample's texts: 0-3 the titles, 4-7 the drums, 8-11 the heads.
    const TSampleTexts text(*form);
    const ECStringGrid::TEditType types[4] = {ECStringGrid::etInteger, ECStringGrid::etString,
                                              ECStringGrid::etString, ECStringGrid::etInteger};
    const ECStringGrid::TEditStyle styles[4] = {ECStringGrid::esEdit, ECStringGrid::esEdit,
                                                ECStringGrid::esDropDownList, ECStringGrid::esUpDown};
    const char* pitches[4] = {"35", "38", "42", "49"};
    const int rowHeads[4] = {0, 0, 1, 1};
    const char* positions[4] = {"-4", "1", "5", "6"};
    TStringList headList;
    for (int h = 0; h < 4; ++h) headList.Add(text(8 + h));
    for (int c = 0; c < 4; ++c) {
      TECStringColumn& col = grid->Columns().Add();
      col.EditType = types[c];
      col.EditStyle = styles[c];
      // Each column gets the heads list, but only the drop-down-list column (2) shows it.
      col.DropDownList = headList;
      col.SetCaption(text(c));
      col.SetWidth(c == 1 ? 110 : 70);
    }
    for (int r = 0; r < 4; ++r) {
      grid->SetCells(0, r + 1, pitches[r]);
      grid->SetCells(1, r + 1, text(4 + r));
      // Rows 1–2 get head 0 and rows 3–4 get head 1.
      grid->SetCells(2, r + 1, headList[rowHeads[r]]);
      grid->SetCells(3, r + 1, positions[r]);
    }
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
    // Starts on the up-down column, second data row, with the editor already shown.
    grid->FocusCell(3, 2);
    return form;
  });
}

}  // namespace qs
