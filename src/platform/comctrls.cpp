/*
 * Track bar, progress bar, tree view and list view each wrap a toolkit widget and keep no state of
 * their own: every getter reads the widget and every setter writes to it. Up-down and status bar
 * are program-drawn controls that keep their state in fields and paint it through Canvas in Paint.
 * Each Published table is built once and chains to the base class's table, so streaming sees the
 * base properties as well. The list view's Columns and the status bar's Panels report item changes
 * through the collection's OnChange, which rebuilds the header or repaints the bar.
 */
#include "platform/comctrls.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include "platform/qtcontrols.h"
#include "platform/stdctrls.h"

namespace qs {

namespace {
}  // namespace

// --------------------------------------------------------------- TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, WidgetImpl(new QSlider(Qt::Horizontal))) {
  SetTabStop(true);
  // SetTabStop changes the focus policy only for own-drawn widgets, so a wrapped slider has to be
  // given one here.
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  SetBounds(0, 0, 150, 45);
  auto* s = WidgetAs<QSlider>(*this);
  s->setRange(0, 10);
  s->setTickPosition(QSlider::TicksBelow);
  // The toolkit emits valueChanged for every change of value, so OnChange fires for SetPosition
  // and SetMax clamping as well as for the user's moves.
  QObject::connect(s, &QSlider::valueChanged, [this](int) { Fire(OnChange, this); });
}

const TPropTable& TTrackBar::Published() const {
  // The static table is built on the first call and shared by every track bar; only Position is
  // added to the inherited properties.
  static const TPropTable table(&TWinControl::Published(),
                                {IntProp<TTrackBar>(
                                    "Position", [](const TTrackBar& t) { return t.Position(); },
                                    [](TTrackBar& t, int v) { t.SetPosition(v); })});
  return table;
}

int TTrackBar::Min() const { return WidgetAs<QSlider>(*this)->minimum(); }
int TTrackBar::Max() const { return WidgetAs<QSlider>(*this)->maximum(); }
int TTrackBar::Position() const { return WidgetAs<QSlider>(*this)->value(); }
void TTrackBar::SetMin(int v) { WidgetAs<QSlider>(*this)->setMinimum(v); }
void TTrackBar::SetMax(int v) { WidgetAs<QSlider>(*this)->setMaximum(v); }
// The slider clamps the value to its range: with the default 0..10, SetPosition(15) leaves
// Position at 10.
void TTrackBar::SetPosition(int v) { WidgetAs<QSlider>(*this)->setValue(v); }
void TTrackBar::SetOrientation(TTrackBarOrientation v) {
  WidgetAs<QSlider>(*this)->setOrientation(v == trVertical ? Qt::Vertical : Qt::Horizontal);
}
void TTrackBar::SetFrequency(int v) { WidgetAs<QSlider>(*this)->setTickInterval(v); }
void TTrackBar::SetPageSize(int v) { WidgetAs<QSlider>(*this)->setPageStep(v); }

// ----------------------------------------------------------------- TUpDown

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 17, 21);
  WantArrows = true;
}

const TPropTable& TUpDown::Published() const {
  // Chains to TWinControl's table, so only Position is added on top of the windowed-control
  // properties.
  static const TPropTable table(&TWinControl::Published(),
                                {IntProp<TUpDown>(
                                    "Position", [](const TUpDown& u) { return u.Position(); },
                                    [](TUpDown& u, int v) { u.SetPosition(v); })});
  return table;
}

void TUpDown::SetPosition(int v) {
  // Clamps between the smaller and the larger of Min and Max, so a reversed range still works: Min
  // 10, Max 0 and v 15 give 10.
  v = std::clamp(v, std::min(Min, Max), std::max(Min, Max));
  position_ = v;
  // The associated edit is rewritten on every call, even when the value has not changed.
  if (associate_) associate_->SetText(std::to_string(v));
}

void TUpDown::SetAssociate(TEdit* edit) {
  // The old edit stops telling this control about its freeing before the pointer is replaced.
  if (associate_) associate_->RemoveFreeNotification(this);
  associate_ = edit;
  if (edit) {
    // With the free notification, Notification clears associate_ when the edit is freed.
    edit->FreeNotification(this);
    // Re-setting the current position writes it into the new edit at once.
    SetPosition(position_);
  }
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // Cleared so that later SetPosition calls never write to a freed edit.
  if (operation == opRemove && component == associate_) associate_ = nullptr;
}

// OnChanging may veto the step by setting its flag false; nothing then changes and OnClick does
// not fire. Past either end the value wraps with Wrap, or else sticks there: with Min 0, Max 100,
// Increment 1 and Position 100, btNext gives 101, which becomes 0 with Wrap or stays 100 without
// it. OnClick fires even when the position stayed where it was.
void TUpDown::Step(TUDBtnType button) {
  bool allow = true;
  Fire(OnChanging, this, std::ref(allow));
  if (!allow) return;
  int v = position_ + (button == btNext ? Increment : -Increment);
  const int lo = std::min(Min, Max), hi = std::max(Min, Max);
  if (v > hi) v = Wrap ? lo : hi;
  if (v < lo) v = Wrap ? hi : lo;
  SetPosition(v);
  Fire(OnClick, this, button);
}

// Draws two stacked button halves, each with a filled triangle in its centre, the upper one
// pointing up. The triangle's half-width d is a quarter of the smaller of the width and the half
// height, at least 2: at the default 17x21, half is 10 and d is 2, so the upper triangle has its
// base at y 6 and its tip at y 3.
void TUpDown::Paint() {
  TCanvas& c = Canvas();
  c.Brush().Color = ColorToRGB(clBtnFace);
  c.Pen().Color = ColorToRGB(clBtnShadow);
  const int half = Height() / 2;
  c.Rectangle(0, 0, Width(), half);
  c.Rectangle(0, half, Width(), Height());
  c.Brush().Color = ColorToRGB(Enabled() ? clBtnText : clGrayText);
  // A clear pen fills the triangles with the brush colour and no outline; the solid pen is put
  // back at the end.
  c.Pen().Style = psClear;
  const int cx = Width() / 2, d = std::max(2, std::min(Width(), half) / 4);
  c.Polygon({{cx - d, half / 2 + d / 2}, {cx + d + 1, half / 2 + d / 2}, {cx, half / 2 - d / 2 - 1}});
  c.Polygon({{cx - d, half + half / 2 - d / 2}, {cx + d + 1, half + half / 2 - d / 2}, {cx, half + half / 2 + d / 2 + 1}});
  c.Pen().Style = psSolid;
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // Only the left button steps: the upper half steps up, the lower half steps down, matching the
  // arrows Paint draws.
  if (button == mbLeft) Step(y < Height() / 2 ? btNext : btPrev);
}

void TUpDown::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == VK_UP) Step(btNext);
  else if (key == VK_DOWN) Step(btPrev);
  else return;
  // Zeroing the key marks the arrow as handled, so the key bridge stops there; any other key
  // returns above and stays untouched.
  key = 0;
}

// ------------------------------------------------------------ TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, WidgetImpl(new QProgressBar)) {
  SetBounds(0, 0, 150, 17);
  // The bar shows no percentage text and starts at 0 in a 0..100 range.
  WidgetAs<QProgressBar>(*this)->setTextVisible(false);
  WidgetAs<QProgressBar>(*this)->setRange(0, 100);
  WidgetAs<QProgressBar>(*this)->setValue(0);
}
int TProgressBar::Min() const { return WidgetAs<QProgressBar>(*this)->minimum(); }
int TProgressBar::Max() const { return WidgetAs<QProgressBar>(*this)->maximum(); }
int TProgressBar::Position() const { return WidgetAs<QProgressBar>(*this)->value(); }
// A max below min is raised to min, so the range never inverts: SetRange(50, 10) gives 50..50.
void TProgressBar::SetRange(int min, int max) { WidgetAs<QProgressBar>(*this)->setRange(min, std::max(min, max)); }
// Clamped to the current range before it reaches the widget.
void TProgressBar::SetPosition(int v) { WidgetAs<QProgressBar>(*this)->setValue(std::clamp(v, Min(), Max())); }

// --------------------------------------------------------------- TTreeView

namespace {
// A node handle is the tree item's own pointer, which is why a handle stays valid until its item
// is deleted.
QTreeWidgetItem* Node(TTreeView::TNode n) { return static_cast<QTreeWidgetItem*>(n); }
}  // namespace

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner, WidgetImpl(new QTreeWidget)) {
  SetTabStop(true);
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  color_ = clWindow;
  SetBounds(0, 0, 121, 97);
  auto* t = WidgetAs<QTreeWidget>(*this);
  t->setHeaderHidden(true);
  // Fires for every change of the current item, including SetSelected and the removal of the
  // current item.
  QObject::connect(t, &QTreeWidget::currentItemChanged, [this] { Fire(OnChange, this); });
}

TTreeView::TNode TTreeView::AddChild(TNode parent, const std::string& text) {
  auto* item = new QTreeWidgetItem(QStringList(ToQString(text)));
  if (parent)
    Node(parent)->addChild(item);
  else
    WidgetAs<QTreeWidget>(*this)->addTopLevelItem(item);
  // The handle handed out is the new item's pointer.
  return item;
}
// Deleting an item takes it out of its tree along with its children, so their handles become
// invalid too.
void TTreeView::Delete(TNode node) { delete Node(node); }
// Clearing deletes every item, so every handle given out before becomes invalid.
void TTreeView::Clear() { WidgetAs<QTreeWidget>(*this)->clear(); }
std::string TTreeView::Text(TNode node) const { return Node(node)->text(0).toStdString(); }
void TTreeView::SetText(TNode node, const std::string& text) { Node(node)->setText(0, ToQString(text)); }
TTreeView::TNode TTreeView::Parent(TNode node) const { return Node(node)->parent(); }
int TTreeView::ChildCount(TNode node) const {
  // A null node stands for the invisible root, whose children are the top-level items.
  return node ? Node(node)->childCount() : WidgetAs<QTreeWidget>(*this)->topLevelItemCount();
}
TTreeView::TNode TTreeView::Child(TNode node, int index) const {
  // The index is checked here, so a bad index raises the list index error rather than returning
  // null.
  if (index < 0 || index >= ChildCount(node)) RaiseListIndexError(index);
  return node ? Node(node)->child(index) : WidgetAs<QTreeWidget>(*this)->topLevelItem(index);
}
void TTreeView::SetExpanded(TNode node, bool v) { Node(node)->setExpanded(v); }
bool TTreeView::Expanded(TNode node) const { return Node(node)->isExpanded(); }
// Walks every non-hidden item in display order and counts only those whose ancestors are all
// expanded. With A expanded over A1 and A2, and B collapsed over B1, index 0 is A, 1 is A1, 2 is
// A2 and 3 is B; B1 is skipped, so index 4 gives null.
TTreeView::TNode TTreeView::ShownNode(int index) const {
  auto* w = WidgetAs<QTreeWidget>(*this);
  if (index < 0) return nullptr;
  for (QTreeWidgetItemIterator it(w, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
    bool shown = true;
    // The walk stops at the first collapsed ancestor, which hides the item.
    for (QTreeWidgetItem* p = (*it)->parent(); p && shown; p = p->parent()) shown = p->isExpanded();
    // Post-decrement: the count is compared first and then lowered, so the item is returned when
    // index reaches zero on it.
    if (shown && index-- == 0) return *it;
  }
  return nullptr;
}

TRect TTreeView::NodeRect(TNode node, bool wholeRow) const {
  auto* w = WidgetAs<QTreeWidget>(*this);
  auto* item = static_cast<QTreeWidgetItem*>(node);
  if (!item) return {};
  QRect r = w->visualItemRect(item);
  // An item inside a collapsed branch gives an empty rectangle, which is passed on as an empty
  // TRect.
  if (r.isEmpty()) return {};
  // The whole row runs from the viewport's left edge across its full width, at the item's height.
  if (wholeRow) r = QRect(0, r.top(), w->viewport()->width(), r.height());
  // Viewport coordinates are shifted to the widget's own coordinates, which include the frame
  // around the viewport.
  r.translate(w->viewport()->mapTo(w, QPoint(0, 0)));
  // Right and bottom are exclusive: left plus width and top plus height.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TTreeView::TNode TTreeView::Selected() const { return WidgetAs<QTreeWidget>(*this)->currentItem(); }
void TTreeView::SetSelected(TNode node) { WidgetAs<QTreeWidget>(*this)->setCurrentItem(Node(node)); }
bool TTreeView::MultiSelect() const { return qs::MultiSelect(WidgetAs<QTreeWidget>(*this)); }
void TTreeView::SetMultiSelect(bool v) { qs::SetMultiSelect(WidgetAs<QTreeWidget>(*this), v); }
std::vector<TTreeView::TNode> TTreeView::Selection() const {
  std::vector<TNode> nodes;
  // Holds the items in the order the toolkit reports them.
  for (QTreeWidgetItem* item : WidgetAs<QTreeWidget>(*this)->selectedItems()) nodes.push_back(item);
  return nodes;
}

// --------------------------------------------------------------- TListView

const TPropTable& TListColumn::Published() const {
  // Each setter tells the owning collection, whose OnChange makes the list view rebuild its
  // header; a column outside any collection only stores the value.
  static const TPropTable table(
      &TCollectionItem::Published(),
      {StringProp<TListColumn>(
           "Caption", [](const TListColumn& c) { return c.Caption; },
           [](TListColumn& c, const std::string& v) {
             c.Caption = v;
             if (c.Collection()) c.Collection()->Changed();
           }),
       IntProp<TListColumn>(
           "Width", [](const TListColumn& c) { return c.Width; },
           [](TListColumn& c, int v) {
             c.Width = v;
             if (c.Collection()) c.Collection()->Changed();
           })});
  return table;
}

TListView::TListView(TComponent* owner)
    : TWinControl(owner, WidgetImpl(new QTreeWidget)), Columns([] { return std::make_unique<TListColumn>(); }) {
  SetTabStop(true);
  Impl().Widget.data()->setFocusPolicy(Qt::StrongFocus);
  color_ = clWindow;
  SetBounds(0, 0, 250, 150);
  auto* t = WidgetAs<QTreeWidget>(*this);
  // Without root decoration the tree widget lays its items out as a flat list.
  t->setRootIsDecorated(false);
  // The header stays hidden until ShowHeader decides, which needs the report style.
  t->setHeaderHidden(true);
  // Any change to a column rebuilds the whole header.
  Columns.OnChange = [this](TObject*) { ColumnsChanged(); };
  QObject::connect(t, &QTreeWidget::currentItemChanged, [this] { Fire(OnSelectItem, this); });
  // Handles in-place edits of the caption column: OnEdited receives the text and may change it,
  // and the result is written back. AddItem and SetItemCaption block signals, so their own writes
  // never reach this handler.
  QObject::connect(t, &QTreeWidget::itemChanged, [this, t](QTreeWidgetItem* item, int column) {
    if (column != 0 || !OnEdited) return;
    std::string text = item->text(0).toStdString();
    const int index = t->indexOfTopLevelItem(item);
    OnEdited(this, index, text);
    // The write-back runs with signals blocked, so it does not call this handler again; the
    // blocker lifts at the end of the lambda.
    const QSignalBlocker block(t);
    item->setText(0, ToQString(text));
  });
}

const TPropTable& TListView::Published() const {
  static const TPropTable table(
      &TWinControl::Published(),
      {ObjectProp<TListView>("Columns", TPropKind::Collection,
                             [](const TListView& v) { return const_cast<TCollection*>(&v.Columns); })});
  return table;
}

void TListView::ColumnsChanged() {
  auto* t = WidgetAs<QTreeWidget>(*this);
  QStringList labels;
  for (int i = 0; i < Columns.Count(); ++i) labels << ToQString(static_cast<TListColumn*>(Columns.Items(i))->Caption);
  // At least one column is kept, so items still show their captions when no columns are defined: 0
  // columns give 1.
  t->setColumnCount(std::max<int>(1, static_cast<int>(labels.size())));
  t->setHeaderLabels(labels);
  // Widths are set after the column count, since a column must exist before its width can be set.
  for (int i = 0; i < Columns.Count(); ++i) t->setColumnWidth(i, static_cast<TListColumn*>(Columns.Items(i))->Width);
}

void TListView::SetViewStyle(TViewStyle v) {
  viewStyle_ = v;
  ShowHeader();
}
void TListView::SetShowColumnHeaders(bool v) {
  showColumnHeaders_ = v;
  ShowHeader();
}
void TListView::ShowHeader() {
  // The header is shown only in the report style with headers switched on; the vsIcon default
  // keeps it hidden.
  WidgetAs<QTreeWidget>(*this)->setHeaderHidden(viewStyle_ != vsReport || !showColumnHeaders_);
}
int TListView::ItemCount() const { return WidgetAs<QTreeWidget>(*this)->topLevelItemCount(); }

// The caption goes into column 0 and the sub-items into columns 1 onward. The editable flag
// follows ReadOnly at the moment the item is added; a later SetReadOnly changes only the edit
// triggers.
int TListView::AddItem(const std::string& caption, const std::vector<std::string>& subItems) {
  auto* t = WidgetAs<QTreeWidget>(*this);
  QStringList texts(ToQString(caption));
  for (const std::string& s : subItems) texts << ToQString(s);
  auto* item = new QTreeWidgetItem(texts);
  if (!ReadOnly()) item->setFlags(item->flags() | Qt::ItemIsEditable);
  // Blocks itemChanged while the item is inserted, so OnEdited does not see the insertion.
  const QSignalBlocker block(t);
  t->addTopLevelItem(item);
  // Items are appended, so the new one always has the last index.
  return t->topLevelItemCount() - 1;
}

void TListView::DeleteItem(int index) {
  if (index < 0 || index >= ItemCount()) RaiseListIndexError(index);
  // takeTopLevelItem only unlinks the item, so it is deleted here.
  delete WidgetAs<QTreeWidget>(*this)->takeTopLevelItem(index);
}
void TListView::Clear() { WidgetAs<QTreeWidget>(*this)->clear(); }
std::string TListView::ItemCaption(int index) const {
  if (index < 0 || index >= ItemCount()) RaiseListIndexError(index);
  return WidgetAs<QTreeWidget>(*this)->topLevelItem(index)->text(0).toStdString();
}
void TListView::SetItemCaption(int index, const std::string& caption) {
  if (index < 0 || index >= ItemCount()) RaiseListIndexError(index);
  // Blocks signals so a caption set from code is not reported through OnEdited.
  const QSignalBlocker block(Impl().Widget.data());
  WidgetAs<QTreeWidget>(*this)->topLevelItem(index)->setText(0, ToQString(caption));
}
std::string TListView::SubItem(int index, int column) const {
  if (index < 0 || index >= ItemCount()) RaiseListIndexError(index);
  // Sub-item column 0 is the widget's column 1; a column past the item's texts reads as empty.
  return WidgetAs<QTreeWidget>(*this)->topLevelItem(index)->text(column + 1).toStdString();
}
int TListView::ItemIndex() const {
  auto* t = WidgetAs<QTreeWidget>(*this);
  // -1 when there is no current item.
  return t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
}
void TListView::SetItemIndex(int v) {
  auto* t = WidgetAs<QTreeWidget>(*this);
  // An out-of-range index clears the current item rather than raising.
  t->setCurrentItem(v >= 0 && v < ItemCount() ? t->topLevelItem(v) : nullptr);
}
bool TListView::MultiSelect() const { return qs::MultiSelect(WidgetAs<QTreeWidget>(*this)); }
void TListView::SetMultiSelect(bool v) { qs::SetMultiSelect(WidgetAs<QTreeWidget>(*this), v); }
bool TListView::Selected(int index) const {
  if (index < 0 || index >= ItemCount()) RaiseListIndexError(index);
  return WidgetAs<QTreeWidget>(*this)->topLevelItem(index)->isSelected();
}
void TListView::SetSelected(int index, bool v) {
  if (index < 0 || index >= ItemCount()) RaiseListIndexError(index);
  WidgetAs<QTreeWidget>(*this)->topLevelItem(index)->setSelected(v);
}
// Only the NoEditTriggers setting counts as read-only, so any other trigger set, including the
// widget's default, reads as editable.
bool TListView::ReadOnly() const { return WidgetAs<QTreeWidget>(*this)->editTriggers() == QAbstractItemView::NoEditTriggers; }
void TListView::SetReadOnly(bool v) {
  // An editable view begins editing on a click on an already selected item, or on the platform's
  // edit key.
  WidgetAs<QTreeWidget>(*this)->setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                                            : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

// -------------------------------------------------------------- TStatusBar

const TPropTable& TStatusPanel::Published() const {
  static const TPropTable table(
      &TCollectionItem::Published(),
      {StringProp<TStatusPanel>(
           "Text", [](const TStatusPanel& p) { return p.Text; },
           [](TStatusPanel& p, const std::string& v) {
             p.Text = v;
             // The collection's OnChange makes the owning status bar repaint.
             if (p.Collection()) p.Collection()->Changed();
           })});
  return table;
}

TStatusBar::TStatusBar(TComponent* owner)
    : TCustomControl(owner), Panels([] { return std::make_unique<TStatusPanel>(); }) {
  SetBounds(0, 0, 200, 19);
  // The bar docks to the bottom of its parent's client area.
  SetAlign(alBottom);
  // Any change to a panel repaints the whole bar.
  Panels.OnChange = [this](TObject*) { Invalidate(); };
}

const TPropTable& TStatusBar::Published() const {
  static const TPropTable table(
      &TWinControl::Published(),
      {ObjectProp<TStatusBar>("Panels", TPropKind::Collection,
                              [](const TStatusBar& s) { return const_cast<TCollection*>(&s.Panels); }),
       StringProp<TStatusBar>(
           "SimpleText", [](const TStatusBar& s) { return s.SimpleText(); },
           [](TStatusBar& s, const std::string& v) { s.SetSimpleText(v); })});
  return table;
}

void TStatusBar::SetSimpleText(const std::string& v) {
  simpleText_ = v;
  Invalidate();
}

// Text is centred by the height of a sample string: a 19-pixel bar with 13-pixel text gives y 3.
// The brush is clear so the text does not paint its own background.
void TStatusBar::Paint() {
  TCanvas& c = Canvas();
  c.Font() = Font();
  c.Brush().Style = bsClear;
  const int y = (Height() - c.TextHeight(std::string_view("Ag"))) / 2;
  // In simple mode the single text is drawn 4 pixels in, and the panels are ignored.
  if (SimplePanel) {
    c.TextOut(4, y, std::string_view(simpleText_));
    return;
  }
  int x = 0;
  c.Pen().Color = ColorToRGB(clBtnShadow);
  for (int i = 0; i < Panels.Count(); ++i) {
    auto* p = static_cast<TStatusPanel*>(Panels.Items(i));
    // The last panel takes the rest of the bar.
    const int w = i + 1 == Panels.Count() ? Width() - x : p->Width;
    // The text is clipped to the panel minus its 2-pixel separator; SaveDC and RestoreDC(-1) bring
    // back the clip that was in force before.
    c.SaveDC();
    c.IntersectClipRect(Bounds(x, 0, w - 2, Height()));
    c.TextOut(x + 4, y, std::string_view(p->Text));
    c.RestoreDC(-1);
    // The separator is drawn 2 pixels left of the panel's right edge and stops 2 pixels short of
    // the top and bottom.
    c.MoveTo(x + w - 2, 2);
    c.LineTo(x + w - 2, Height() - 2);
    x += w;
  }
  // Puts back the solid brush that was cleared for the text.
  c.Brush().Style = bsSolid;
}

}  // namespace qs
