/*
 * A multi-column grid editing a tree of property nodes. Nodes are owned by roots_ and by each
 * node's children_; RebuildRows flattens the expanded ones depth-first into rows_ and stores each
 * node's rowIndex_, so grid row = FixedRows + rowIndex_ under the single title row. Column 0 shows
 * the captions with indentation and expand boxes, and column k > 0 shows node value k - 1. A
 * column item, where one exists, decides its cells' edit type, style and pick list, and otherwise
 * the node does. TPropInplaceEditor reads text through GetEditText and writes through SetEditText
 * and the node's SetValue. The flags settingEditText_, inButtonClick_, clearing_ and
 * restoringWidths_ tell those paths whether to refresh the editor or write into nodes.
 */
#include "uikit/propertygrid.h"

#include <algorithm>

#include "base/exceptions.h"
#include "platform/actions.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/canvasutil.h"
#include "platform/forms.h"
#include "uikit/frames.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/picker.h"

namespace qs {

namespace pv = ECPropertyView;

namespace {

// Pixels per tree level, and the room kept for the expand box.
constexpr int kIndent = 12;
// The interval passed to StartRepeat once the first step of a held up-down button is done.
constexpr int kStepNext = 50;
// Fill of the current cell while the grid or its editor has the focus; silver otherwise.
const TColor kSelectedFill = RGB(181, 213, 238);

// The value types that have a text form to check.
bool ChecksText(ECPropertyView::TEditType t, qs::TEditType& valueType) {
  // Gives the qs type used by EditTypeValidChar and TextFitsType. Other types, string and Boolean
  // among them, take any text.
  switch (t) {
    case pv::etInteger: valueType = qs::etInteger; return true;
    case pv::etReal: valueType = qs::etReal; return true;
    case pv::etCurrency: valueType = qs::etCurrency; return true;
    case pv::etDate: valueType = qs::etDate; return true;
    case pv::etTime: valueType = qs::etTime; return true;
    default: return false;
  }
}

// Reads no bool: a Boolean that went out through ToEditValue as 1 or 0 comes back as an int. Any
// other alternative gives an empty value.
TPropValue FromEditValue(const TEditValue& v) {
  if (const auto* i = std::get_if<int>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* dt = std::get_if<TDateValue>(&v)) return *dt;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

TEditValue ToEditValue(const TPropValue& v) {
  if (const auto* i = std::get_if<int>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* dt = std::get_if<TDateValue>(&v)) return *dt;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return {};
}

// Writes text in r at offset from the side it is aligned to, cut with
// "..." where it does not fit; dy from the top.
void TextWithEllipsis(TCanvas& c, const TRect& r, int offset, TAlignment alignment, std::string text, int dy) {
  // With avail 60, offset 2, a text 80 wide and dots 9 wide, 60 - 2 - 9 = 49 > 0, so the text is
  // cut to fit 57 pixels with its dots. When offset exceeds avail, nothing is drawn.
  const int avail = r.Width();
  if (offset + c.TextWidth(std::string_view(text)) > avail) {
    if (avail - offset < 0) return;
    // The text and its dots stay a pixel clear of the cell's edge; a cell
    // too narrow for the dots shows as much of the text's beginning as it
    // can.
    if (avail - offset - c.TextWidth(std::string_view("...")) > 0) text = TextCutToFit(c, text, avail - offset - 1, "...");
    else text += "...";
  }
  const int w = c.TextWidth(std::string_view(text));
  int x = r.Left + offset;
  // Centred text ignores offset.
  if (alignment == taRightJustify) x = r.Right - w - offset;
  else if (alignment == taCenter) x = r.Left + avail / 2 - w / 2;
  // A clear brush keeps the cell's fill behind the letters; solid is restored for the callers'
  // fills.
  c.Brush().Style = bsClear;
  c.TextOut(x, r.Top + dy, std::string_view(text));
  c.Brush().Style = bsSolid;
}

}  // namespace

// Booleans read "True" or "False"; every other value goes through the string formatting of
// EditValueToText.
std::string PropValueToText(const TPropValue& value) {
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  return EditValueToText(qs::etString, ToEditValue(value));
}

// ---------------------------------------------------------- TECPropertyNode

TECPropertyNode::TECPropertyNode(TECPropertyView* view, TECPropertyNode* parent)
    : view_(view), parent_(parent), level_(parent ? parent->level_ + 1 : 0) {}

// Children are freed one at a time from the last added back to the first, each with its own
// subtree.
TECPropertyNode::~TECPropertyNode() {
  while (!children_.empty()) children_.pop_back();
}

// Only the caption cell repaints: column 0 of grid row rowIndex_ + 1, below the title row.
void TECPropertyNode::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  view_->InvalidateCell(0, rowIndex_ + 1);
}

// The whole view repaints, since the grey of a disabled node touches every cell of its row.
void TECPropertyNode::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  view_->Invalidate();
}

// A childless node only remembers the flag; children added later show at once because RebuildRows
// reads it.
void TECPropertyNode::SetExpanded(bool v) {
  if (v == expanded_) return;
  expanded_ = v;
  if (!children_.empty()) {
    view_->RebuildRows();
    view_->Invalidate();
  }
}

// A value never set reads as an empty string.
TPropValue TECPropertyNode::GetValue(int index) const {
  if (index < 0 || index >= static_cast<int>(values_.size())) return std::string();
  return values_[index];
}

// Missing slots fill with empty strings: SetValue(2, 100) on a new node gives {"", "", 100}. An
// equal value fires nothing and repaints nothing.
void TECPropertyNode::SetValue(int index, const TPropValue& value) {
  if (index < 0) return;
  if (index >= static_cast<int>(values_.size())) values_.resize(index + 1, std::string());
  if (values_[index] == value) return;
  values_[index] = value;
  Fire(view_->OnChangeData, reinterpret_cast<TObject*>(this));
  // While typing, SetEditText raises settingEditText_, so the editor's text is not overwritten
  // under the user; inside an ellipsis handler it is refreshed all the same.
  if (!view_->settingEditText_ || view_->inButtonClick_) view_->RefreshEditor();
  // Value index k is shown in grid column k + 1.
  view_->InvalidateCell(index + 1, rowIndex_ + 1);
}

// Columns outside the list, negative ones included, count as visible.
bool TECPropertyNode::GetCellVisible(int column) const {
  return column < 0 || column >= static_cast<int>(cellVisible_.size()) || cellVisible_[column];
}

void TECPropertyNode::SetCellVisible(int column, bool visible) {
  if (column < 0) return;
  if (column >= static_cast<int>(cellVisible_.size())) cellVisible_.resize(column + 1, true);
  if (cellVisible_[column] == visible) return;
  cellVisible_[column] = visible;
  if (!view_->settingEditText_ || view_->inButtonClick_) view_->RefreshEditor();
  view_->InvalidateCell(column, rowIndex_ + 1);
}

// The position among its siblings, or among the roots for a root; -1 when it is not found there.
int TECPropertyNode::GetIndex() const {
  const auto& list = parent_ ? parent_->children_ : view_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

// The index is clamped against the sibling count before removal, which equals the last valid slot
// after the insert: among 3 siblings, SetIndex(7) moves the node to 2.
void TECPropertyNode::SetIndex(int newIndex) {
  auto& list = parent_ ? parent_->children_ : view_->roots_;
  const int old = GetIndex();
  if (old < 0) return;
  newIndex = std::clamp(newIndex, 0, static_cast<int>(list.size()) - 1);
  std::unique_ptr<TECPropertyNode> self = std::move(list[old]);
  list.erase(list.begin() + old);
  list.insert(list.begin() + newIndex, std::move(self));
  view_->RebuildRows();
  view_->Invalidate();
  // RebuildRows has given the node its new rowIndex_, so the focus follows it.
  view_->FocusCell(view_->Col(), view_->FixedRows() + rowIndex_);
}

// Copies setup and look only: values, children, enabled state, cell visibility and position stay.
// The caption is set directly, so the whole row is repainted at the end.
void TECPropertyNode::Assign(const TECPropertyNode& source) {
  caption_ = source.caption_;
  EditType = source.EditType;
  EditStyle = source.EditStyle;
  DropDownList = source.DropDownList;
  ImageIndex = source.ImageIndex;
  Data = source.Data;
  SetExpanded(source.expanded_);
  view_->InvalidateRow(rowIndex_ + 1);
}

// -------------------------------------------------------- TECPropertyColumn

void TECPropertyColumn::Assign(const TECPropertyColumn& source) {
  // The font is copied only from a source with its own font. The width goes into SavedWidth, which
  // SelectCell applies later. ChooseOnly, ButtonWidth and DefaultDrawing are not copied.
  Alignment = source.Alignment;
  Caption = source.Caption;
  Color = source.Color;
  if (!source.parentFont_) SetFont(source.font_);
  SavedWidth = source.Width();
  EditType = source.EditType;
  EditStyle = source.EditStyle;
  Hint = source.Hint;
  DropDownList = source.DropDownList;
  ImageIndex = source.ImageIndex;
  Spacing = source.Spacing;
  view_->InvalidateCell(index_, 0);
}

// A parent-font column follows the view's current font.
TFont TECPropertyColumn::Font() const { return parentFont_ ? view_->Font() : font_; }

// Any font set here detaches the column from the view's font.
void TECPropertyColumn::SetFont(const TFont& v) {
  font_ = v;
  parentFont_ = false;
  view_->InvalidateCell(index_, 0);
}

// Turning it on takes a snapshot of the view's font into font_.
void TECPropertyColumn::SetParentFont(bool v) {
  if (v == parentFont_) return;
  if (v) font_ = view_->Font();
  parentFont_ = v;
  view_->InvalidateCell(index_, 0);
}

// Color takes the view's colour once, when the flag is turned on.
void TECPropertyColumn::SetParentColor(bool v) {
  if (v == parentColor_) return;
  parentColor_ = v;
  if (v) Color = view_->Color();
  view_->InvalidateCell(index_, 0);
}

// 0 when the grid has no rows, no title row, or fewer columns than this index.
int TECPropertyColumn::Width() const {
  if (view_->RowCount() == 0 || view_->FixedRows() == 0 || index_ >= view_->ColCount()) return 0;
  return view_->ColWidths(index_);
}

void TECPropertyColumn::SetWidth(int v) {
  if (view_->RowCount() == 0 || view_->FixedRows() == 0 || index_ >= view_->ColCount()) return;
  view_->SetColWidths(index_, v);
}

// ---------------------------------------------------------- TECPropertyView

TECPropertyView::TECPropertyView(TComponent* owner) : TCustomGrid(owner) {
  // One title row, no fixed column, and one data row, which stays even when there are no nodes.
  SetFixedRows(1);
  SetFixedCols(0);
  SetRowCount(2);
  SetColCount(2);
}

// Set before the nodes go, so ClosedUp writes into none of them.
TECPropertyView::~TECPropertyView() {
  clearing_ = true;
  roots_.clear();
}

// Repaints only when the link reports a change.
void TECPropertyView::SetImages(TImageList* v) {
  if (!imageLink_.SetImages(v)) return;
  Invalidate();
}

void TECPropertyView::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  imageLink_.Notification(component, operation);
}

// ImageIndex 5 with 3 images gives -1, as does a view with no image list.
int TECPropertyView::ValidImage(int index) const {
  return Images() && index >= 0 && index < Images()->Count() ? index : -1;
}

// The new column's index is its position, the count before the push. The reference stays valid as
// columns_ grows, because each column lives in its own allocation.
TECPropertyColumn& TECPropertyView::AddColumn() {
  columns_.push_back(std::make_unique<TECPropertyColumn>(this, ColumnCount()));
  InvalidateRow(0);
  return *columns_.back();
}

void TECPropertyView::SetShowButtons(bool v) {
  showButtons_ = v;
  Invalidate();
}

// The node is appended last under its parent, or as the last root. Fields are set directly, and
// the rows are rebuilt once at the end.
TECPropertyNode* TECPropertyView::AddNode(TECPropertyNode* parent, const std::string& caption, void* data,
                                          ECPropertyView::TEditStyle style) {
  auto node = std::make_unique<TECPropertyNode>(this, parent);
  node->caption_ = caption;
  node->Data = data;
  node->EditStyle = style;
  TECPropertyNode* result = node.get();
  (parent ? parent->children_ : roots_).push_back(std::move(node));
  RebuildRows();
  Invalidate();
  return result;
}

void TECPropertyView::RebuildRows() {
  // The node shown in the current row stays current where it still shows;
  // an editor over a node that no longer shows there closes first.
  const TECPropertyNode* current = GetSelectedNode();
  // An open drop-down closes without accepting.
  if (EditorMode() && InplaceEditor() && InplaceEditor()->ListVisible()) InplaceEditor()->CloseUp(false);
  rows_.clear();
  // Depth-first, parents before children, skipping folded subtrees, whose nodes keep stale
  // rowIndex_ values. For root A (expanded) with children B (folded, with child C) and D, the rows
  // are A = 0, B = 1, D = 2.
  std::function<void(TECPropertyNode*)> visit = [&](TECPropertyNode* n) {
    n->rowIndex_ = static_cast<int>(rows_.size());
    rows_.push_back(n);
    if (n->expanded_)
      for (auto& c : n->children_) visit(c.get());
  };
  for (auto& r : roots_) visit(r.get());
  const auto found = std::find(rows_.begin(), rows_.end(), current);
  // The grid row of the node that was current, or -1 when it no longer shows.
  const int currentRow = current && found != rows_.end() ? FixedRows() + static_cast<int>(found - rows_.begin()) : -1;
  // An editor whose node vanished is hidden, and reopened after the count changes only with
  // goAlwaysShowEditor.
  const bool reopen = currentRow < 0 && EditorMode();
  if (reopen) HideEditor();
  // Set before the count changes when that row already exists, and again once the count has room
  // for it.
  if (currentRow >= 0 && currentRow < RowCount()) KeepCurrentAt(currentRow);
  const int counter = static_cast<int>(rows_.size());
  // At least one data row: 0 or 1 nodes give RowCount 2, and 5 nodes give 6.
  SetRowCount(counter > 1 ? counter + 1 : 2);
  if (currentRow >= 0) KeepCurrentAt(currentRow);
  if (Row() >= RowCount()) MoveColRow(Col(), RowCount() - 1, true);
  if (reopen && (Options() & goAlwaysShowEditor)) ShowEditor();
  else InvalidateEditor();
}

// Takes an index into rows_ (grid row minus FixedRows); nullptr outside it, as for the blank row
// of an empty view.
TECPropertyNode* TECPropertyView::GetRowNode(int index) const {
  return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[index] : nullptr;
}

TECPropertyNode* TECPropertyView::GetSelectedNode() const { return GetRowNode(Row() - FixedRows()); }

TECPropertyNode* TECPropertyView::GetRootNode(int index) const {
  return index >= 0 && index < GetRootCount() ? roots_[index].get() : nullptr;
}

// Opens every folded ancestor so the node gets a row. expanded_ is written directly so the rows
// are rebuilt once, not once per ancestor.
void TECPropertyView::SelectNode(TECPropertyNode* node) {
  bool changed = false;
  for (TECPropertyNode* p = node->parent_; p; p = p->parent_)
    if (!p->expanded_) {
      p->expanded_ = true;
      changed = true;
    }
  if (changed) {
    RebuildRows();
    Invalidate();
  }
  FocusCell(Col(), FixedRows() + node->rowIndex_);
}

// clearing_ covers hiding the editor and freeing the nodes, so ClosedUp writes into none of them.
void TECPropertyView::ClearNodes() {
  clearing_ = true;
  HideEditor();
  while (!roots_.empty()) roots_.pop_back();
  clearing_ = false;
  RebuildRows();
  Invalidate();
}

// The node is looked up only among its own siblings; one not found there is left alone.
void TECPropertyView::DeleteNode(TECPropertyNode* node) {
  if (!node) return;
  auto& list = node->parent_ ? node->parent_->children_ : roots_;
  const auto it = std::find_if(list.begin(), list.end(), [node](const auto& n) { return n.get() == node; });
  if (it == list.end()) return;
  // An editor over the node or one below it ends without writing into it:
  // what it stands for may be gone already.
  clearing_ = true;
  // Walks up from the current node, so an editor on any descendant of the deleted node is hidden
  // as well.
  for (const TECPropertyNode* n = GetSelectedNode(); n; n = n->parent_)
    if (n == node) {
      HideEditor();
      break;
    }
  clearing_ = false;
  // Held until the function returns: rows_ still points at it and its subtree until RebuildRows
  // replaces them.
  const std::unique_ptr<TECPropertyNode> gone = std::move(*it);
  list.erase(it);
  RebuildRows();
  Invalidate();
}

// With 4 grid columns and 2 column items, column 3 takes the node's own type.
ECPropertyView::TEditType TECPropertyView::CellEditType(int col, const TECPropertyNode* node) const {
  if (col < ColumnCount()) return columns_[col]->EditType;
  return node ? node->EditType : pv::etString;
}

ECPropertyView::TEditStyle TECPropertyView::CellEditStyle(int col, const TECPropertyNode* node) const {
  if (col < ColumnCount()) return columns_[col]->EditStyle;
  return node ? node->EditStyle : pv::esReadOnly;
}

bool TECPropertyView::CellChooseOnly(int col, const TECPropertyNode* node) const {
  if (col < ColumnCount()) return columns_[col]->ChooseOnly;
  return node && node->ChooseOnly;
}

// -1 means no width was set, and UpdatePicker picks one.
int TECPropertyView::CellButtonWidth(int col) const { return col < ColumnCount() ? columns_[col]->ButtonWidth : -1; }

const TStringList& TECPropertyView::CellPickList(int col, const TECPropertyNode* node) const {
  // A static empty list, so the returned reference stays valid.
  static const TStringList kEmpty;
  if (col < ColumnCount()) return columns_[col]->DropDownList;
  return node ? node->DropDownList : kEmpty;
}

TInplaceEdit* TECPropertyView::CreateEditor() { return new TPropInplaceEditor(this); }

// The editor opens only on a node row whose cell is visible, not read-only and not Boolean;
// Booleans toggle by click or space instead.
bool TECPropertyView::CanEditShow() {
  bool result = TCustomGrid::CanEditShow();
  TECPropertyNode* node = GetSelectedNode();
  if (result && node)
    result = CellEditStyle(Col(), node) != pv::esReadOnly && CellEditType(Col(), node) != pv::etBoolean &&
             node->GetCellVisible(Col());
  if (!node) result = false;
  // Not while SelectCell gives the columns their widths back: the row
  // about to become current is not current yet.
  if (AutoExpand && node && !restoringWidths_) {
    TECPropertyNode* root = node;
    while (root->parent_) root = root->parent_;
    // With AutoExpand only the current node's root stays open and every other root folds, each
    // through SetExpanded.
    for (auto& r : roots_) r->SetExpanded(r.get() == root);
  }
  return result;
}

bool TECPropertyView::CanEditModify() {
  TECPropertyNode* node = GetSelectedNode();
  // A column's own style rules its cells.
  if (!node || CellEditStyle(Col(), node) == pv::esReadOnly) return false;
  // A choose-only cell changes only through its list or picker.
  return !CellChooseOnly(Col(), node);
}

bool TECPropertyView::CanEditAcceptKey(char16_t key) {
  TECPropertyNode* node = GetSelectedNode();
  if (!node) return true;
  const auto type = CellEditType(Col(), node);
  // For real cells, E and e always pass (as in 1.5e3). For checked types, only ASCII is tested
  // further.
  if (type == pv::etReal && (key == 'E' || key == 'e')) return true;
  qs::TEditType vt;
  if (!ChecksText(type, vt)) return true;
  return key < 0x80 && EditTypeValidChar(vt, static_cast<char>(key));
}

std::string TECPropertyView::GetEditText(int col, int row) {
  TECPropertyNode* node = GetRowNode(row - FixedRows());
  // Column 0 asks for value -1 and so gets an empty string.
  return node ? PropValueToText(node->GetValue(col - 1)) : std::string();
}

void TECPropertyView::SetEditText(int col, int row, const std::string& text) {
  TECPropertyNode* node = GetRowNode(row - FixedRows());
  if (!node) return;
  // Tells SetValue not to rewrite the editor text that is being typed.
  settingEditText_ = true;
  node->SetValue(col - 1, text);
  settingEditText_ = false;
}

void TECPropertyView::EditStarted() {
  // The value that CancelEdit and a refused ValidateEdit restore.
  if (TECPropertyNode* node = GetSelectedNode()) editStartValue_ = node->GetValue(Col() - 1);
}

void TECPropertyView::CancelEdit() {
  TECPropertyNode* node = GetSelectedNode();
  if (!node) return;
  // A list still open closes without accepting, so its choice is not applied afterwards.
  if (InplaceEditor() && InplaceEditor()->ListVisible()) InplaceEditor()->CloseUp(false);
  node->SetValue(Col() - 1, editStartValue_);
  RefreshEditor();
}

// Only text values in checked types are tested; an int set by a picker passes. "12a" in an integer
// cell is put back to its start value, the user is told, and the result is false.
bool TECPropertyView::ValidateEdit() {
  TECPropertyNode* node = GetSelectedNode();
  qs::TEditType vt;
  if (!node || !ChecksText(CellEditType(Col(), node), vt)) return true;
  const TPropValue v = node->GetValue(Col() - 1);
  const auto* text = std::get_if<std::string>(&v);
  if (!text || TextFitsType(vt, *text)) return true;
  // The cell gets back the value it had, and the user is told why.
  const std::string refused = *text;
  node->SetValue(Col() - 1, editStartValue_);
  RefreshEditor();
  RefuseValue(vt, refused);
  return false;
}

void TECPropertyView::RefreshEditor() {
  if (InplaceEditor() && EditorMode()) InplaceEditor()->SetTextQuietly(GetEditText(Col(), Row()));
}

bool TECPropertyView::SelectCell(int col, int row) {
  const bool can = TCustomGrid::SelectCell(col, row);
  // Gives each column its SavedWidth back, undoing the widening that UpdateContents made for the
  // button. The flag stops UpdateContents and CanEditShow from reacting meanwhile.
  restoringWidths_ = true;
  for (auto& c : columns_)
    if (c->SavedWidth != 0) c->SetWidth(c->SavedWidth);
  restoringWidths_ = false;
  return can;
}

void TECPropertyView::Resize() {
  // Columns spread over the width leave nothing to scroll to sideways (the
  // grid lines between them would otherwise ask for a bar).
  SetHorzScrollBar(!AutoSize);
  if (AutoSize && ColCount() > 0) {
    // A client width of 301 over 4 columns gives 75, 75, 75 and 76; the last column takes the
    // remainder.
    const int w = ClientWidth() / ColCount();
    for (int c = 0; c < ColCount() - 1; ++c) SetColWidths(c, w);
    SetColWidths(ColCount() - 1, ClientWidth() - w * (ColCount() - 1));
  }
  TCustomGrid::Resize();
}

// The title row is drawn here or by OnDrawTitleCell; the other rows go to the owner-draw events
// when those apply, else to DrawNodeCell.
void TECPropertyView::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  TCanvas& c = Canvas();
  if (row == 0) {
    if (!DefaultDrawing && OnDrawTitleCell) {
      OnDrawTitleCell(this, col, row, rect, state);
      return;
    }
    if (col >= ColumnCount()) {
      // A title without a column item: the fixed cell's colour only.
      c.Brush().Color = ColorToRGB(FixedColor());
      c.FillRect(rect);
      return;
    }
    const TECPropertyColumn& column = *columns_[col];
    UseFont(c, column.Font());
    c.Brush().Color = ColorToRGB(column.Color);
    c.FillRect(rect);
    // The width of a space serves as the text margin.
    const int sp = c.TextWidth(std::string_view(" "));
    TRect text = rect;
    if (const int image = ValidImage(column.ImageIndex); image >= 0) {
      const int iw = Images()->Width();
      // The image is centred when there is no caption, otherwise placed at the left with the
      // caption after it.
      const int ix = column.Caption.empty() ? (rect.Left + rect.Right - iw) / 2 : rect.Left + sp;
      Images()->Draw(c, ix, (rect.Top + rect.Bottom - Images()->Height()) / 2, image);
      text.Left += iw + sp + std::max(0, column.Spacing);
    }
    TextWithEllipsis(c, text, sp, column.Alignment, column.Caption,
                     (rect.Height() - c.TextHeight(std::string_view("W"))) / 2);
    return;
  }
  if (col == 0 && !DefaultDrawing && OnDrawPropertyCell) {
    OnDrawPropertyCell(this, col, row, rect, state);
    return;
  }
  // Value cells go to OnDrawValueCell when default drawing is off for the grid, or for that column
  // alone.
  if (col > 0 && OnDrawValueCell && (!DefaultDrawing || (col < ColumnCount() && !columns_[col]->DefaultDrawing))) {
    OnDrawValueCell(this, col, row, rect, state);
    return;
  }
  if (TECPropertyNode* node = GetRowNode(row - FixedRows())) DrawNodeCell(node, col, rect, state);
}

void TECPropertyView::DrawNodeCell(TECPropertyNode* node, int col, const TRect& rect, TGridDrawState) {
  TCanvas& c = Canvas();
  UseFont(c, Font());
  if (!node->enabled_) c.Font().Color = ColorToRGB(RGB(128, 128, 128));
  // Only the single cell at the current column is marked, not the whole row.
  const bool current = node == GetSelectedNode() && col == Col();
  const bool focused = Focused() || (InplaceEditor() && InplaceEditor()->Focused());
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(current ? (focused ? kSelectedFill : clSilver) : Color());
  c.FillRect(rect);
  const int mid = rect.Top + rect.Height() / 2;
  std::string text;
  int indent = 0, offset = 2;
  if (col == 0) {
    text = node->caption_;
    indent = node->level_ * kIndent;
    // Leaves reserve the box's room too, so captions at one level line up.
    if (showButtons_) {
      if (!node->children_.empty()) {
        const int x = rect.Left + indent;
        c.Pen().Color = ColorToRGB(clBlack);
        c.Pen().Style = psSolid;
        c.Brush().Color = ColorToRGB(clWhite);
        // A 9 by 9 box with a minus; the extra vertical bar makes a plus on a folded node.
        c.Rectangle(x + 1, mid - 4, x + 10, mid + 5);
        c.MoveTo(x + 3, mid);
        c.LineTo(x + 8, mid);
        if (!node->expanded_) {
          c.MoveTo(x + 5, mid - 2);
          c.LineTo(x + 5, mid + 3);
        }
      }
      indent += kIndent;
    }
    if (const int image = ValidImage(node->ImageIndex); image >= 0) {
      Images()->Draw(c, rect.Left + 2 + indent, (rect.Top + rect.Bottom - Images()->Height()) / 2, image);
      offset = Images()->Width() + 4;
    }
  } else {
    text = PropValueToText(node->GetValue(col - 1));
  }
  // A hidden cell keeps its fill and shows nothing else.
  if (!node->GetCellVisible(col)) return;
  // Boolean values show as a centred box, with a check mark only for a true bool; a non-bool value
  // shows an empty box.
  if (CellEditType(col, node) == pv::etBoolean && col > 0) {
    const int x = (rect.Left + rect.Right - 8) / 2;
    c.Pen().Color = ColorToRGB(clBlack);
    c.Brush().Style = bsClear;
    c.Rectangle(x - 2, mid - 6, x + 10, mid + 6);
    const TPropValue v = node->GetValue(col - 1);
    if (const auto* b = std::get_if<bool>(&v); b && *b) {
      c.Brush().Style = bsSolid;
      c.Brush().Color = ColorToRGB(clBlack);
      c.Polygon({TPoint{x, mid}, TPoint{x, mid + 1}, TPoint{x + 2, mid + 3}, TPoint{x + 7, mid - 2},
                 TPoint{x + 7, mid - 3}, TPoint{x + 2, mid + 2}});
    }
    c.Brush().Style = bsSolid;
    return;
  }
  TextWithEllipsis(c, Rect(rect.Left + indent, rect.Top, rect.Right, rect.Bottom), offset, node->Alignment, text,
                   (rect.Height() - c.TextHeight(std::string_view("W"))) / 2);
}

// A value that is not a bool becomes false from the keyboard; from the mouse it only brings a
// warning.
void TECPropertyView::ToggleBoolean(TECPropertyNode* node, int col, bool fromMouse) {
  const TPropValue v = node->GetValue(col - 1);
  if (const auto* b = std::get_if<bool>(&v)) {
    node->SetValue(col - 1, !*b);
  } else if (fromMouse) {
    // An unset cell has no Boolean reading: the user is told, nothing changes.
    ShowMessageBlock(Application().Title, PickerText(8),
                     kMessageWarning, kMessageOk);
  } else {
    node->SetValue(col - 1, false);
  }
  InvalidateCell(col, node->rowIndex_ + 1);
}

void TECPropertyView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The cell pressed, as the rows lay when the button went down: making it
  // current may fold other rows away (AutoExpand) before it is acted on.
  int col = 0, row = 0;
  TECPropertyNode* node = nullptr;
  TRect r{};
  if (button == mbLeft && MouseToCell(x, y, col, row) && row >= FixedRows()) {
    node = GetRowNode(row - FixedRows());
    r = CellRect(col, row);
  }
  TCustomGrid::MouseDown(button, shift, x, y);
  // The base handler may have folded the pressed node away; it is then left alone.
  if (!node || std::find(rows_.begin(), rows_.end(), node) == rows_.end()) return;
  if (col == 0) {
    const int mid = r.Top + r.Height() / 2;
    const int indent = node->level_ * kIndent;
    // The expand box as DrawNodeCell places it. A double click anywhere in the caption cell
    // toggles as well.
    const TRect hit = Rect(r.Left + indent + 1, mid - 4, r.Left + indent + 11, mid + 5);
    if ((showButtons_ && !node->children_.empty() && hit.Contains({x, y})) || (shift & ssDouble))
      node->SetExpanded(!node->expanded_);
    FocusCell(col, FixedRows() + node->rowIndex_);
  } else if (node->GetCellVisible(col) && CellEditType(col, node) == pv::etBoolean && !(shift & ssDouble)) {
    ToggleBoolean(node, col, true);
  }
}

void TECPropertyView::MouseMove(TShiftState shift, int x, int y) {
  TCustomGrid::MouseMove(shift, x, y);
  int col = 0, row = 0;
  // The hint is set only when the pointer enters another column. A column without a hint keeps the
  // one shown before, and CancelHint makes the new one show.
  if (!MouseToCell(x, y, col, row) || col == lastHintCol_) return;
  if (col < ColumnCount() && !columns_[col]->Hint.empty()) {
    SetHint(columns_[col]->Hint);
    SetShowHint(true);
    Application().CancelHint();
  }
  lastHintCol_ = col;
}

void TECPropertyView::KeyDown(uint16_t& key, TShiftState shift) {
  if (TECPropertyNode* node = GetSelectedNode()) {
    // Enter on a caption only expands; it never folds.
    if (key == VK_RETURN && Col() == 0 && !EditorMode()) node->SetExpanded(true);
    if (key == VK_SPACE && Col() > 0 && CellEditType(Col(), node) == pv::etBoolean && node->GetCellVisible(Col())) {
      ToggleBoolean(node, Col(), false);
      // The space is consumed so the grid does not handle it further.
      key = 0;
      return;
    }
  }
  TCustomGrid::KeyDown(key, shift);
}

// ------------------------------------------------------- TPropInplaceEditor

TPropInplaceEditor::TPropInplaceEditor(TECPropertyView* view) : TInplaceEdit(view), view_(view) {}

// Only cells with no button style get a picker: a calculator, calendar or clock, depending on the
// type. The width is the column's ButtonWidth, else the picker glyph plus 6, else the system
// scroll-bar width.
void TPropInplaceEditor::UpdatePicker(TButtonKind kind) {
  pickerActive_ = false;
  TECPropertyNode* node = view_->GetSelectedNode();
  int width = view_->CellButtonWidth(view_->Col());
  if (kind == bkNone && node) {
    switch (view_->CellEditType(view_->Col(), node)) {
      case pv::etInteger:
      case pv::etReal:
      case pv::etCurrency: UsePicker(TPickerKind::Calculator); break;
      case pv::etDate: UsePicker(TPickerKind::Calendar); break;
      case pv::etTime: UsePicker(TPickerKind::Time); break;
      default: break;
    }
    if (pickerActive_ && width == -1) width = picker_->GetButtonGlyph()->Width() + 6;
  }
  SetButtonWidth(width == -1 ? GetSystemMetrics(SM_CXVSCROLL) : width);
}

void TPropInplaceEditor::UpdateContents() {
  TECPropertyNode* node = view_->GetSelectedNode();
  // Nothing changes while SelectCell restores widths or when there is no node.
  if (view_->restoringWidths_ || !node) return;
  const int col = view_->Col();
  const auto style = view_->CellEditStyle(col, node);
  TButtonKind kind = bkNone;
  switch (style) {
    // A drop-down style with an empty list gets no button.
    case pv::esDropDown: kind = view_->CellPickList(col, node).Empty() ? bkNone : bkPickList; break;
    case pv::esEllipsis: kind = bkEllipsis; break;
    case pv::esUpDown: kind = bkUpDown; break;
    case pv::esTrackBar: kind = bkTrackBar; break;
    default: break;
  }
  UpdatePicker(kind);
  SetButtonKind(kind);
  // The column grows by the button's width so the text keeps its room: SavedWidth 76 with a
  // 17-pixel button gives 93. SelectCell later restores 76.
  if (col < view_->ColumnCount() && HasButton()) {
    TECPropertyColumn& c = view_->Columns(col);
    if (c.SavedWidth == 0) c.SavedWidth = c.Width();
    c.SetWidth(c.SavedWidth + buttonWidth_);
    const TRect r = view_->CellRect(col, view_->Row());
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    UpdateEditRect();
  }
  TInplaceEdit::UpdateContents();
  // Neither typing nor the clipboard changes a choose-only cell.
  if (Choosing()) SetReadOnly(true);
  SetFont(view_->Font());
}

bool TPropInplaceEditor::Choosing() const {
  TECPropertyNode* node = view_->GetSelectedNode();
  return node && view_->CellEditStyle(view_->Col(), node) != pv::esReadOnly && view_->CellChooseOnly(view_->Col(), node);
}

// A picker remembers the cell's value for a cancel. A list is filled from the pick list, made 4
// pixels taller than its items and as wide as the widest item plus 8, and the entry equal to the
// text is selected.
bool TPropInplaceEditor::PrepareDropDown() {
  TECPropertyNode* node = view_->GetSelectedNode();
  if (!node) return false;
  if (pickerActive_) {
    beforeDropDown_ = node->GetValue(view_->Col() - 1);
    picker_->SetPopupValue(ToEditValue(beforeDropDown_));
    return true;
  }
  const TStringList& items = view_->CellPickList(view_->Col(), node);
  TPopupListbox& list = EnsurePickList();
  list.SetColor(Color());
  list.SetFont(Font());
  list.SetItems(items);
  list.SetHeight(items.Count() * list.ItemHeight() + 4);
  list.SetItemIndex(items.IndexOf(Text()));
  TBitmap probe(1, 1);
  probe.Canvas().Font() = Font();
  int widest = 0;
  for (const std::string& item : items) widest = std::max(widest, probe.Canvas().TextWidth(std::string_view(item)) + 8);
  list.SetWidth(std::max(list.ClientWidth(), widest));
  return true;
}

void TPropInplaceEditor::ClosedUp(bool accept, bool fromPicker, const std::string& listItem, bool hasItem) {
  TECPropertyNode* node = view_->GetSelectedNode();
  // While nodes are being freed, nothing is written.
  if (!node || view_->clearing_) return;
  const int index = view_->Col() - 1;
  if (fromPicker && picker_) {
    // The cell followed the picker while it was open; closed without
    // accepting, it keeps the value it had before.
    node->SetValue(index, accept ? FromEditValue(picker_->GetPopupValue()) : beforeDropDown_);
  } else if (accept && hasItem) {
    // A list writes only when accepted with an item.
    node->SetValue(index, listItem);
  } else {
    return;
  }
  SetTextQuietly(PropValueToText(node->GetValue(index)));
}

void TPropInplaceEditor::PickerChanged() {
  TECPropertyNode* node = view_->GetSelectedNode();
  if (!node || !picker_) return;
  // The cell follows the picker while it is open; ClosedUp then keeps or undoes that.
  inPickerChange_ = true;
  node->SetValue(view_->Col() - 1, FromEditValue(picker_->GetPopupValue()));
  SetTextQuietly(PropValueToText(node->GetValue(view_->Col() - 1)));
  inPickerChange_ = false;
  Invalidate();
}

void TPropInplaceEditor::Step() {
  TECPropertyNode* node = view_->GetSelectedNode();
  if (!node) return;
  int v = 0;
  // Text that is not an integer counts as 0, so "abc" stepped up gives 1, stored as an int.
  if (!TryTextToInteger(Text(), v)) v = 0;
  node->SetValue(view_->Col() - 1, v + (stepDown_ ? -1 : 1));
  SetTextQuietly(PropValueToText(node->GetValue(view_->Col() - 1)));
}

void TPropInplaceEditor::ButtonDown() {
  // An up-down button steps once and then repeats while held; other kinds except the track bar
  // open their pop-up.
  if (kind_ == bkUpDown && !pickerActive_) {
    Step();
    StartRepeat(kStepNext);
  } else if (kind_ != bkTrackBar && popup_) {
    DropDown();
  }
}

void TPropInplaceEditor::RepeatStep() {
  // Repeats act only while the button is still held.
  if (pressed_) Step();
}

void TPropInplaceEditor::ButtonUp(TMouseButton button, bool wasPressed) {
  TInplaceEdit::ButtonUp(button, wasPressed);
  // The ellipsis handler runs on a left release of a pressed button. inButtonClick_ lets SetValue
  // refresh the editor during it.
  if (button == mbLeft && wasPressed && kind_ == bkEllipsis && !pickerActive_ && view_->OnEditButtonClick) {
    view_->inButtonClick_ = true;
    view_->OnEditButtonClick(view_);
    view_->inButtonClick_ = false;
  }
}

void TPropInplaceEditor::EditKeyDown(uint16_t& key, TShiftState shift) {
  TECPropertyNode* node = view_->GetSelectedNode();
  // Delete would empty a choose-only cell, so it is swallowed.
  if (key == VK_DELETE && node && view_->CellChooseOnly(view_->Col(), node)) {
    key = 0;
  } else if (kind_ == bkEllipsis && shift == ssAlt && key == VK_DOWN) {
    Fire(view_->OnEditButtonClick, view_);
    key = 0;
  } else if (kind_ == bkUpDown && shift == ssAlt && (key == VK_UP || key == VK_DOWN)) {
    // Each key press steps once.
    stepDown_ = key == VK_DOWN;
    Step();
    key = 0;
  } else if (kind_ == bkTrackBar && shift == ssAlt && (key == VK_LEFT || key == VK_RIGHT)) {
    key = 0;
  }
}

void TPropInplaceEditor::EditKeyPress(char16_t& key) {
  TECPropertyNode* node = view_->GetSelectedNode();
  if (!node) return;
  const int col = view_->Col();
  // Control characters below 32, such as Backspace, pass the type check, but a choose-only cell
  // refuses every character, those included.
  bool valid = key < 32;
  if (!valid) {
    qs::TEditType vt;
    valid = !ChecksText(view_->CellEditType(col, node), vt) ||
            (key < 0x80 && EditTypeValidChar(vt, static_cast<char>(key)));
  }
  if (!valid || view_->CellChooseOnly(col, node)) {
    Beep();
    key = 0;
  }
}

// True only for a choose-only cell with a pick list.
bool TPropInplaceEditor::DrawsOwnText() const {
  TECPropertyNode* node = view_->GetSelectedNode();
  return node && kind_ == bkPickList && view_->CellChooseOnly(view_->Col(), node);
}

namespace {

// The sample property tree (a piece with its parts), its editor open in
// the cell at (col, row); with dropped, its pick list open as well.
std::unique_ptr<TCustomForm> PropertyViewSample(int col, int row, bool dropped) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName("FPropertyViewSample");
  form->SetClientWidth(380);
  form->SetClientHeight(150);
  auto* view = new TECPropertyView(form.get());
  view->SetParent(form.get());
  view->SetAlign(alClient);
  view->SetColCount(4);
  view->SetShowButtons(true);
  // The sample's texts: 0-3 the titles, 4-7 the instruments, 8-11 the rows.
  const TSampleTexts text(*form);
  // Column 0 holds read-only captions, 1 an instrument drop-down, 2 a Boolean and 3 an up-down
  // integer; value k lands in column k + 1.
  const ECPropertyView::TEditType types[4] = {pv::etString, pv::etString, pv::etBoolean, pv::etInteger};
  const ECPropertyView::TEditStyle styles[4] = {pv::esReadOnly, pv::esDropDown, pv::esEdit, pv::esUpDown};
  for (int c = 0; c < 4; ++c) {
    TECPropertyColumn& column = view->AddColumn();
    column.Caption = text(c);
    column.EditType = types[c];
    column.EditStyle = styles[c];
    column.SetWidth(c == 0 ? 120 : 76);
  }
  for (int i = 0; i < 4; ++i) view->Columns(1).DropDownList.Add(text(4 + i));
  TECPropertyNode* piece = view->AddNode(nullptr, text(8), nullptr, pv::esEdit);
  TECPropertyNode* part = view->AddNode(piece, text(9), nullptr, pv::esEdit);
  part->SetValue(0, text(4));
  part->SetValue(1, false);
  part->SetValue(2, 100);
  TECPropertyNode* staff = view->AddNode(part, text(10), nullptr, pv::esEdit);
  staff->SetValue(1, true);
  TECPropertyNode* part2 = view->AddNode(piece, text(11), nullptr, pv::esEdit);
  part2->SetValue(0, text(5));
  part2->SetValue(1, false);
  part2->SetValue(2, 90);
  // goAlwaysShowEditor opens the editor at the cell that FocusCell makes current.
  view->SetOptions(view->Options() | goEditing | goAlwaysShowEditor);
  view->FocusCell(col, row);
  // The list drops only once the form is shown.
  if (dropped)
    form->OnShow = [view](TObject*) {
      if (TInplaceEdit* editor = view->InplaceEditor()) editor->DropDown();
    };
  return form;
}

}  // namespace

void RegisterPropertyGridForms() {
  // The editor of a volume cell with its up-down button, and that of an
  // instrument cell with its pick list open.
  RegisterForm("ECPropertyView", [](const std::string&) { return PropertyViewSample(3, 2, false); });
  RegisterForm("ECPropertyViewList", [](const std::string&) { return PropertyViewSample(1, 4, true); });
}

}  // namespace qs
