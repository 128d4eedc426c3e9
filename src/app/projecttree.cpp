/*
 * Keeps a grid beside the score in step with its pieces, parts, staves and voices: one row each,
 * nested in that order, with instrument, channel, mute, volume and pan cells wherever a container
 * has that setting. Each container holds its row in its TreeNode field and each row holds its
 * container in Data, so both lookups are direct, and ForgetNodes clears those fields before rows
 * go. The score's add, change and move events and the view's active-voice event update the rows.
 * Row selection, cell edits and name drags go back to the view's cursor and to the score. The
 * syncing_, updating_ and destroying_ flags keep these two directions from feeding each other, and
 * the tree's width and visibility are kept in the side editor settings.
 */
#include "app/projecttree.h"

#include <algorithm>

#include "base/strings.h"
#include "dialogs/exportdialogs.h"
#include "editing/containersettings.h"
#include "editing/reorder.h"
#include "palettes/symbolpickers.h"
#include "platform/extctrls.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/formparts.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/names.h"
#include "uikit/propertygrid.h"
#include "uikit/settings.h"
#include "view/window.h"

namespace qs {

namespace {

namespace pv = ECPropertyView;

// The tree's texts in the document window's language record.
enum TTreeMessage {
  kPieceCaption = 9,   // "Piece %d"
  kStaffCaption = 10,  // "Staff %d"
  kVoiceCaption = 11,  // "Voice %d"
  kDrums = 12,
  kMoveTitle = 13,
  kMovePart = 14,   // move the part to "%s"?
  kMoveStaff = 15,  // move the staff to staff %d?
  kMoveVoice = 16,  // move the voice to voice %d?
  // Column captions are read from 17 to 22, one per column. Hints are read from 23 to 27 for
  // columns 1 to 5, because the name column has none.
  kColumnFirst = 17,  // the six column titles, then their five hints
  kHintFirst = 23,
};

// The starting widths, from the name column to pan. FitColumns later recomputes the name column's
// width from the space the others leave.
constexpr int kColumnWidths[] = {114, 30, 26, 20, 30, 28};
// The name column is never narrower than this, however narrow the tree.
constexpr int kLeastNameWidth = 40;

// The setting a value cell shows.
TContainerSetting SettingOfColumn(int column) {
  // Any column outside instrument to mute falls to Pan, the name column included, so callers check
  // the range before asking.
  switch (column) {
    case TProjectTree::kInstrument: return TContainerSetting::Instrument;
    case TProjectTree::kChannel: return TContainerSetting::Channel;
    case TProjectTree::kMute: return TContainerSetting::Mute;
    case TProjectTree::kVolume: return TContainerSetting::Volume;
    default: return TContainerSetting::Pan;
  }
}

// Walks up the parent links; null when one of them is missing or the object is not a piece, part,
// staff or voice.
TQSPiece* PieceOf(TObject* o) {
  if (auto* piece = dynamic_cast<TQSPiece*>(o)) return piece;
  if (auto* part = dynamic_cast<TQSPart*>(o)) return part->Piece();
  if (auto* staff = dynamic_cast<TQSStaff*>(o)) return staff->Part() ? staff->Part()->Piece() : nullptr;
  if (auto* voice = dynamic_cast<TQSVoice*>(o)) return voice->Staff() ? PieceOf(voice->Staff()) : nullptr;
  return nullptr;
}

// Returns a reference so that callers can also store the node. For any other object it returns a
// static slot, cleared on every call, so a write there is dropped and a read sees null.
void*& TreeNodeOf(TObject* o) {
  static void* none = nullptr;
  none = nullptr;
  if (auto* piece = dynamic_cast<TQSPiece*>(o)) return piece->TreeNode;
  if (auto* part = dynamic_cast<TQSPart*>(o)) return part->TreeNode;
  if (auto* staff = dynamic_cast<TQSStaff*>(o)) return staff->TreeNode;
  if (auto* voice = dynamic_cast<TQSVoice*>(o)) return voice->TreeNode;
  return none;
}

// The container a container belongs to (the score for a piece).
TObject* ParentOf(TObject* o) {
  // A piece, like any other object, falls through to null; AddNode accepts a null parent only for
  // a piece, as a top-level row.
  if (auto* part = dynamic_cast<TQSPart*>(o)) return part->Piece();
  if (auto* staff = dynamic_cast<TQSStaff*>(o)) return staff->Part();
  if (auto* voice = dynamic_cast<TQSVoice*>(o)) return voice->Staff();
  return nullptr;
}

// The container's place among its siblings; 0 for anything else.
int IndexOf(TObject* o) {
  if (auto* piece = dynamic_cast<TQSPiece*>(o)) return piece->Index;
  if (auto* part = dynamic_cast<TQSPart*>(o)) return part->Index;
  if (auto* staff = dynamic_cast<TQSStaff*>(o)) return staff->Index;
  if (auto* voice = dynamic_cast<TQSVoice*>(o)) return voice->Index;
  return 0;
}

// One level down only; a voice has no children, which ends the recursion in ForgetNodes, AddNode
// and LanguageChanged.
std::vector<TObject*> ChildrenOf(TObject* o) {
  std::vector<TObject*> out;
  if (auto* piece = dynamic_cast<TQSPiece*>(o))
    for (int i = 0; i < piece->PartCount(); ++i) out.push_back(piece->GetPart(i));
  else if (auto* part = dynamic_cast<TQSPart*>(o))
    for (int i = 0; i < part->StaffCount(); ++i) out.push_back(part->GetStaff(i));
  else if (auto* staff = dynamic_cast<TQSStaff*>(o))
    for (int i = 0; i < staff->VoiceCount(); ++i) out.push_back(staff->GetVoice(i));
  return out;
}

// A value typed or chosen into a program, volume or pan cell: the empty
// text changes nothing, "--" and "-" mean not set, any other text must be
// a number.
bool ParseCell(const std::string& text, int& value) {
  // Trimmed first, so " -- " means not set and " 64 " gives 64. False means the caller leaves the
  // score unchanged.
  const std::string t = Trim(text);
  if (t.empty()) return false;
  if (t == "--" || t == "-") {
    value = kSettingNotSet;
    return true;
  }
  return TryStrToInt(t, value);
}

}  // namespace

TProjectTree::TProjectTree(TComponent* owner, TWinControl* parent, TQSScore& score, TQSWindow& view,
                           TECFormLanguage& language)
    : score_(score), view_(view), language_(language) {
  // The grid and its columns must exist before their texts are set. The splitter must exist before
  // RestoreWidth, which may hide or move it.
  MakeGrid(owner, parent);
  MakeColumns();
  ShowColumnTexts();
  MakeSplitter(owner, parent);
  RestoreWidth(parent->ClientHeight());
  ConnectGrid();
  // A replaceable callback; Drop asks it before every move, and this default answers with a Yes/No
  // message box.
  Confirm = [](const std::string& title, const std::string& question) {
    return ShowMessageBlock(title, question, kMessageQuestion, kMessageYes | kMessageNo) == mrYes;
  };
  // Rebuild comes after Hook, and it ends by selecting the row of the score's current voice.
  Hook();
  Rebuild();
}

void TProjectTree::MakeGrid(TComponent* owner, TWinControl* parent) {
  // The width 252 matches the splitter's left edge; RestoreWidth then applies the saved width.
  PVTracks = Make<TECPropertyView>(owner, parent, "PVTracks", 0, 0, 252, parent->ClientHeight());
  PVTracks->SetAlign(alLeft);
  PVTracks->SetColCount(6);
  PVTracks->SetDefaultRowHeight(18);
  PVTracks->SetFixedColor(static_cast<TColor>(15855340));
  // goEditing with goAlwaysShowEditor lets the value cells be edited in place.
  PVTracks->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                       goEditing | goAlwaysShowEditor);
  PVTracks->AutoExpand = true;
  PVTracks->SetShowButtons(true);
}

void TProjectTree::MakeColumns() {
  for (int c = 0; c < 6; ++c) {
    PVTracks->AddColumn();
    PVTracks->SetColWidths(c, kColumnWidths[c]);
  }
  TECPropertyColumn& instrument = PVTracks->Columns(kInstrument);
  instrument.EditType = pv::etString;
  // A program number is typed, or chosen by name with the button.
  instrument.EditStyle = pv::esEllipsis;
  TECPropertyColumn& channel = PVTracks->Columns(kChannel);
  channel.EditType = pv::etString;
  channel.EditStyle = pv::esDropDown;
  channel.ChooseOnly = true;
  // ChooseOnly limits the channel to the listed 0 to 15.
  for (int i = 0; i < 16; ++i) channel.DropDownList.Add(std::to_string(i));
  // A boolean cell, so ChangeData reads a bool rather than text from it.
  PVTracks->Columns(kMute).EditType = pv::etBoolean;
  PVTracks->Columns(kMute).EditStyle = pv::esEdit;
  // Their ellipsis button opens the volume/balance popup in EditButtonClick; FitColumns also
  // counts its 16 pixels.
  for (int c : {kVolume, kPan}) {
    TECPropertyColumn& column = PVTracks->Columns(c);
    column.EditType = pv::etString;
    column.EditStyle = pv::esEllipsis;
    column.ButtonWidth = 16;
  }
}

void TProjectTree::MakeSplitter(TComponent* owner, TWinControl* parent) {
  SLeft = Make<TSplitter>(owner, parent, "SLeft", 252, 0, 3, parent->ClientHeight());
  SLeft->SetAlign(alLeft);
  // Listeners are told first. The new width is then saved as LeftPanel, so that RestoreWidth
  // reopens the tree at it; a width of zero or less is not saved.
  SLeft->OnMoved = [this](TObject*) {
    if (OnShownChanged) OnShownChanged();
    if (!ProgramSettings() || PVTracks->Width() <= 0) return;
    TSideEditorSettings s;
    ProgramSettings()->Load(s);
    ProgramSettings()->Set(s, &TSideEditorSettings::LeftPanel, PVTracks->Width());
  };
}

void TProjectTree::RestoreWidth(int height) {
  // The width the user left the tree at; none hides it.
  TSideEditorSettings settings;
  if (ProgramSettings()) ProgramSettings()->Load(settings);
  // A stored LeftPanel of zero, which Show(false) writes, keeps the tree hidden.
  if (settings.LeftPanel <= 0) {
    PVTracks->SetVisible(false);
    SLeft->SetVisible(false);
  } else {
    PVTracks->SetBounds(0, 0, settings.LeftPanel, height);
    SLeft->SetLeft(settings.LeftPanel);
  }
}

void TProjectTree::ConnectGrid() {
  PVTracks->OnResize = [this](TObject*) { FitColumns(); };
  // Selection is always allowed. While the tree itself selects a row (syncing_), the cursor is
  // left alone, so that it is not moved back. The row minus the fixed rows is the node's index.
  PVTracks->OnSelectCell = [this](TObject*, int, int row, bool& can) {
    can = true;
    if (syncing_ || row < PVTracks->FixedRows()) return;
    SelectRow(PVTracks->GetRowNode(row - PVTracks->FixedRows()));
  };
  PVTracks->OnChangeData = [this](TObject*) { ChangeData(); };
  PVTracks->OnEditButtonClick = [this](TObject*) { EditButtonClick(); };
  PVTracks->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    // Any double click returns here before MouseDown, so it never starts a drag.
    if (shift & ssDouble) {
      if (button == mbLeft) DoubleClick();
      return;
    }
    MouseDown(button, x, y);
  };
  PVTracks->OnDragOver = [this](TObject*, TObject* source, int x, int y, TDragState, bool& accept) {
    int col = 0, row = 0;
    accept = false;
    // Only a drag from this grid onto a data row is accepted, and then only as CanDrop judges the
    // selected row against the row under the mouse.
    if (source != PVTracks || !PVTracks->MouseToCell(x, y, col, row) || row < PVTracks->FixedRows()) return;
    accept = CanDrop(ObjectOf(PVTracks->GetSelectedNode()),
                     ObjectOf(PVTracks->GetRowNode(row - PVTracks->FixedRows())));
  };
  PVTracks->OnDragDrop = [this](TObject*, TObject* source, int x, int y) {
    int col = 0, row = 0;
    if (source != PVTracks || !PVTracks->MouseToCell(x, y, col, row) || row < PVTracks->FixedRows()) return;
    Drop(ObjectOf(PVTracks->GetSelectedNode()), ObjectOf(PVTracks->GetRowNode(row - PVTracks->FixedRows())));
  };
}

TProjectTree::~TProjectTree() {
  // Set first, so that score or view events raised while the window closes return at once.
  destroying_ = true;
  // The grid outlives the tree while the window goes, and is laid out
  // again as its neighbours go.
  PVTracks->OnResize = nullptr;
  Unhook();
  // No piece, part, staff or voice is left pointing at a row the grid deletes.
  for (TQSPiece* piece : score_.PieceList()) ForgetNodes(piece);
}

void TProjectTree::Hook() {
  score_.OnAddItem = [this](TObject* sender) { AddItem(sender); };
  score_.OnItemChanged = [this](TObject* sender) { ItemChanged(sender); };
  score_.OnItemMoved = [this](TObject* sender) { ItemMoved(sender); };
  // The view's previous handler is kept and called first, so both it and the tree hear of each
  // change of the active voice.
  viewActiveChanged_ = view_.OnActiveChanged;
  view_.OnActiveChanged = [this](TObject* sender) {
    if (viewActiveChanged_) viewActiveChanged_(sender);
    ActiveChanged(sender);
  };
}

void TProjectTree::Unhook() {
  score_.OnAddItem = nullptr;
  score_.OnItemChanged = nullptr;
  score_.OnItemMoved = nullptr;
  // The view outlives the tree: it must not call into it afterwards.
  view_.OnActiveChanged = std::move(viewActiveChanged_);
}

void TProjectTree::ShowColumnTexts() {
  for (int c = 0; c < 6; ++c) {
    PVTracks->Columns(c).Caption = language_.GetMessage(kColumnFirst + c);
    // For example, c = 5 (pan) takes hint 23 + 4 = 27.
    if (c > 0) PVTracks->Columns(c).Hint = language_.GetMessage(kHintFirst + c - 1);
  }
}

void TProjectTree::FitColumns() {
  // OnResize can fire before the columns exist.
  if (!PVTracks || PVTracks->ColCount() <= kPan) return;
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  // The name column gets what is left of the client width after the five value columns (their
  // saved width when set), one grid line per column, the widest edit button and, when rows
  // overflow, the scroll bar. With widths 30+26+20+30+28, lines of 1, a 16-pixel button and a
  // client width of 252: 252 − 140 − 16 = 96. At a client width of 150 the result is below the
  // floor and gives 40.
  int taken = PVTracks->ColCount() * PVTracks->GridLineWidth(), widening = 0;
  for (int c = kInstrument; c <= kPan; ++c) {
    const TECPropertyColumn& column = PVTracks->Columns(c);
    taken += column.SavedWidth != 0 ? column.SavedWidth : column.Width();
    if (column.EditStyle != pv::esEdit && column.EditStyle != pv::esReadOnly)
      widening = std::max(widening, column.ButtonWidth < 0 ? bar : column.ButtonWidth);
  }
  // The rows need the bar at the grid's present height (it may not be
  // shown yet while the grid is being resized).
  if (PVTracks->VertScrollBar() && PVTracks->RowCount() - PVTracks->FixedRows() > PVTracks->VisibleRowCount())
    taken += bar;
  PVTracks->SetColWidths(kName, std::max(kLeastNameWidth, PVTracks->ClientWidth() - taken - widening));
}

void TProjectTree::LanguageChanged() {
  ShowColumnTexts();
  // The rows keep their place, selection and folding; only the names the
  // tree makes itself are written again, as a new row would get them.
  const std::function<void(TObject*)> refill = [&](TObject* container) {
    // added = true, so an unnamed part gets the drums or instrument name in the new language, as a
    // newly added row would.
    if (TECPropertyNode* node = NodeOf(container)) FillNode(node, container, true);
    for (TObject* child : ChildrenOf(container)) refill(child);
  };
  for (TQSPiece* piece : score_.PieceList()) refill(piece);
  PVTracks->Invalidate();
}

std::string TProjectTree::Message(int index) const { return language_.GetMessage(index); }

TECPropertyNode* TProjectTree::NodeOf(const TObject* container) const {
  // The const_cast is only there to reach TreeNodeOf's reference; nothing is written through it
  // here.
  return static_cast<TECPropertyNode*>(TreeNodeOf(const_cast<TObject*>(container)));
}

TObject* TProjectTree::ObjectOf(const TECPropertyNode* node) { return node ? static_cast<TObject*>(node->Data) : nullptr; }

void TProjectTree::Rebuild() {
  // Saved and restored rather than cleared, so a Rebuild called while syncing_ is already set
  // leaves it set.
  const bool saved = syncing_;
  syncing_ = true;
  // The containers are cleared before ClearNodes, so none of them keeps a deleted row.
  for (TQSPiece* piece : score_.PieceList()) ForgetNodes(piece);
  PVTracks->ClearNodes();
  for (TQSPiece* piece : score_.PieceList()) AddNode(piece);
  syncing_ = saved;
  FitColumns();
  // This runs after syncing_ is restored; otherwise ActiveChanged would return without selecting
  // the current voice's row.
  ActiveChanged(score_.CurrentVoice());
}

void TProjectTree::ForgetNodes(TObject* container) {
  TreeNodeOf(container) = nullptr;
  for (TObject* child : ChildrenOf(container)) ForgetNodes(child);
}

// A node for the container where it stands among its siblings, with nodes
// for what it holds; nothing while its parent has no node.
TECPropertyNode* TProjectTree::AddNode(TObject* container) {
  // A second add of the same container returns its existing row.
  if (TECPropertyNode* node = NodeOf(container)) return node;
  TObject* parent = ParentOf(container);
  TECPropertyNode* parentNode = parent ? NodeOf(parent) : nullptr;
  // A child of a container without a row gets none; it is added later by the recursion when its
  // parent's row is made.
  if (parent && !parentNode) return nullptr;
  if (!parent && !dynamic_cast<TQSPiece*>(container)) return nullptr;
  const bool saved = syncing_;
  syncing_ = true;
  TECPropertyNode* node = PVTracks->AddNode(parentNode, "", container, pv::esReadOnly);
  TreeNodeOf(container) = node;
  // All value cells start hidden; FillNode then shows those the container has.
  for (int c = 1; c < 6; ++c) node->SetCellVisible(c, false);
  FillNode(node, container, true);
  const int index = IndexOf(container);
  // Puts the row at its sibling place: a part inserted at index 1 among three moves from last to
  // second.
  if (node->GetIndex() != index) node->SetIndex(index);
  // The children are added after the row exists, since each needs its parent's row.
  for (TObject* child : ChildrenOf(container)) AddNode(child);
  syncing_ = saved;
  return node;
}

std::string TProjectTree::CellText(const TObject* container, int column) const {
  // The name and mute columns have no text; mute is a boolean value.
  if (column < kInstrument || column > kPan || column == kMute) return "";
  const int value = ContainerSetting(*container, SettingOfColumn(column));
  // A negative value gives an empty cell. Otherwise kSettingNotSet shows as "--" outside the
  // channel column, and any other value as its number.
  if (value < 0) return "";
  if (value == kSettingNotSet && column != kChannel) return "--";
  return std::to_string(value);
}

// The caption and values of the node; a part without a name is called by
// its program's instrument (its channel's drums when it is added there).
void TProjectTree::FillNode(TECPropertyNode* node, TObject* container, bool added) {
  const bool saved = updating_;
  // Set while captions and values are written, so that ItemChanged and ChangeData ignore what this
  // raises; it is restored, not cleared, in case of nesting.
  updating_ = true;
  if (auto* piece = dynamic_cast<TQSPiece*>(container)) {
    node->SetCaption(piece->Name.empty() ? Format(Message(kPieceCaption).c_str(), piece->Index + 1) : piece->Name);
  } else if (auto* part = dynamic_cast<TQSPart*>(container)) {
    // A name wins. Drums are shown for channel 9 only on an add. For an update, the instrument
    // caption is written only when the program is within the percussion program; otherwise the row
    // keeps its caption.
    if (!part->Name.empty())
      node->SetCaption(part->Name);
    else if (added && part->Channel() == 9)
      node->SetCaption(Message(kDrums));
    else if (part->Fields.Instrument <= kPercussionProgram || added) {
      // A program beyond the table of names (a damaged or foreign file)
      // shows its number.
      const std::string name = InstrumentName(part->Fields.Instrument);
      node->SetCaption(name.empty() ? std::to_string(part->Fields.Instrument) : name);
    }
  } else if (auto* staff = dynamic_cast<TQSStaff*>(container)) {
    node->SetCaption(Format(Message(kStaffCaption).c_str(), staff->Index + 1));
  } else if (auto* voice = dynamic_cast<TQSVoice*>(container)) {
    // A voice shows its Number, not its Index.
    node->SetCaption(Format(Message(kVoiceCaption).c_str(), voice->Number + 1));
  }
  for (int c = kInstrument; c <= kPan; ++c) {
    const bool has = HasContainerSetting(*container, SettingOfColumn(c));
    node->SetCellVisible(c, has);
    if (!has) continue;
    // Value slots are counted from the first value column, so column c is stored at c − 1.
    if (c == kMute)
      node->SetValue(c - 1, ContainerSetting(*container, TContainerSetting::Mute) != 0);
    else
      node->SetValue(c - 1, CellText(container, c));
  }
  updating_ = saved;
}

void TProjectTree::AddItem(TObject* sender) {
  if (destroying_ || !sender) return;
  if (TECPropertyNode* node = NodeOf(sender)) {
    // added = false: this is a refresh of a row that already exists.
    FillNode(node, sender, false);
    return;
  }
  AddNode(sender);
  FitColumns();
}

void TProjectTree::ObjectGoing(TObject* sender) {
  if (destroying_ || !sender) return;
  TECPropertyNode* node = NodeOf(sender);
  // The containers are cleared before the row is deleted. syncing_ keeps the selection change that
  // the deletion causes from moving the cursor.
  ForgetNodes(sender);
  if (!node) return;
  const bool saved = syncing_;
  syncing_ = true;
  PVTracks->DeleteNode(node);
  syncing_ = saved;
  FitColumns();
}

void TProjectTree::ItemChanged(TObject* sender) {
  // updating_ drops the events raised by the tree's own FillNode and ChangeContainerSetting calls.
  if (destroying_ || updating_ || !sender) return;
  if (TECPropertyNode* node = NodeOf(sender)) FillNode(node, sender, false);
  // A voice's number follows its place in the part.
}

void TProjectTree::ItemMoved(TObject* sender) {
  if (destroying_ || !sender) return;
  // A move renumbers its siblings and may carry the container (and what
  // it holds) into another parent: the tree is read again.
  Rebuild();
}

void TProjectTree::ActiveChanged(TObject* sender) {
  // Only a voice with a row selects anything. Its ancestors are expanded so that the row can be
  // seen, and syncing_ keeps OnSelectCell from moving the cursor back.
  if (syncing_ || destroying_ || !sender) return;
  auto* voice = dynamic_cast<TQSVoice*>(sender);
  TECPropertyNode* node = voice ? NodeOf(voice) : nullptr;
  if (!node || node == PVTracks->GetSelectedNode()) return;
  syncing_ = true;
  for (TECPropertyNode* p = node->Parent(); p; p = p->Parent()) p->SetExpanded(true);
  PVTracks->SelectNode(node);
  syncing_ = false;
}

bool TProjectTree::Shown() const { return PVTracks->Visible() && PVTracks->Width() > 0; }

void TProjectTree::Show(bool show) {
  // Nothing happens when the tree is already shown or hidden as asked.
  if (show == Shown()) return;
  // Narrower than this the tree could not be found again to widen it.
  constexpr int kLeastWidth = 30;
  TSideEditorSettings s;
  if (ProgramSettings()) ProgramSettings()->Load(s);
  if (show) {
    // Reopens at the width saved when the tree was hidden, e.g. 180, or at least 30. LeftPanel
    // records this width so that the next start shows the tree.
    const int width = std::max(kLeastWidth, s.LeftWidth);
    PVTracks->SetWidth(width);
    PVTracks->SetVisible(true);
    // The splitter goes back to the tree's right edge.
    SLeft->SetLeft(width);
    SLeft->SetVisible(true);
    if (ProgramSettings()) ProgramSettings()->Set(s, &TSideEditorSettings::LeftPanel, width);
  } else {
    if (ProgramSettings()) {
      // The width is kept in LeftWidth for the next Show(true), and LeftPanel is set to 0, which
      // hides the tree at the next start.
      ProgramSettings()->Set(s, &TSideEditorSettings::LeftWidth, PVTracks->Width());
      ProgramSettings()->Set(s, &TSideEditorSettings::LeftPanel, 0);
    }
    SLeft->SetVisible(false);
    PVTracks->SetVisible(false);
  }
  if (OnShownChanged) OnShownChanged();
}

// The cursor goes to the row's container, keeping what the row does not
// name, its measure, tick and pitch line: those of the musician's place,
// not the playhead's while the score plays.
void TProjectTree::SelectRow(TECPropertyNode* node) {
  TObject* o = ObjectOf(node);
  if (!o) return;
  TQSPiece* piece = PieceOf(o);
  if (!piece) return;
  const TQSCursorPosition c = view_.CursorPosition;
  // The row sets part, staff and voice; page, measure and tick stay where the cursor is.
  int part = c.Part, staff = c.Staff, voice = c.Voice;
  if (auto* p = dynamic_cast<TQSPart*>(o)) part = p->Index;
  if (auto* s = dynamic_cast<TQSStaff*>(o)) {
    part = s->Part()->Index;
    staff = s->Index;
  }
  if (auto* v = dynamic_cast<TQSVoice*>(o)) {
    part = v->Staff()->Part()->Index;
    staff = v->Staff()->Index;
    voice = v->Index;
  }
  // What the row does not name is kept where the piece, part or staff has it.
  TQSPart* partObject = piece->GetPart(std::clamp(part, 0, std::max(0, piece->PartCount() - 1)));
  if (!partObject) return;
  part = partObject->Index;
  TQSStaff* staffObject = partObject->GetStaff(std::clamp(staff, 0, std::max(0, partObject->StaffCount() - 1)));
  if (!staffObject) return;
  staff = staffObject->Index;
  // For example, a cursor in voice 2 moved to a staff with one voice gets voice 0.
  voice = std::clamp(voice, 0, std::max(0, staffObject->VoiceCount() - 1));
  syncing_ = true;
  try {
    view_.SetCursor(c.Page, piece->Index, part, c.Measure, staff, voice, c.Tick, view_.CursorLine());
  } catch (...) {
    // syncing_ is cleared before the exception goes on, so the tree does not keep ignoring
    // selections; OnCursorSynced runs only on success.
    syncing_ = false;
    throw;
  }
  syncing_ = false;
  if (OnCursorSynced) OnCursorSynced();
}

void TProjectTree::ChangeData() {
  if (updating_ || destroying_) return;
  TECPropertyNode* node = PVTracks->GetSelectedNode();
  TObject* o = ObjectOf(node);
  const int column = PVTracks->Col();
  // Only value columns of the selected row with that setting are written.
  if (!o || column < kInstrument || column > kPan) return;
  const TContainerSetting setting = SettingOfColumn(column);
  if (!HasContainerSetting(*o, setting)) return;
  const TPropValue value = node->GetValue(column - 1);
  int v = 0;
  if (column == kMute) {
    const bool* b = std::get_if<bool>(&value);
    if (!b) return;
    v = *b ? 1 : 0;
  } else if (!ParseCell(PropValueToText(value), v)) {
    FillNode(node, o, false);
    return;
  }
  // Keeps ItemChanged from refilling the row in the middle of the change.
  updating_ = true;
  try {
    // The popup's later changes belong to the step its first change made.
    const bool fromPopup = volumeBalance_ && volumeBalance_->Visible();
    ChangeContainerSetting(score_, *o, setting, v, !(fromPopup && popupRecorded_));
    // The first change from an open popup passes true and each later one false, until
    // EditButtonClick reopens the popup.
    if (fromPopup) popupRecorded_ = true;
  } catch (...) {
    // A value the score refuses leaves the cell to show what it holds.
  }
  updating_ = false;
  // The cell shows what the score now holds, including after a refused value.
  FillNode(node, o, false);
}

void TProjectTree::EditButtonClick() {
  TECPropertyNode* node = PVTracks->GetSelectedNode();
  TObject* o = ObjectOf(node);
  const int column = PVTracks->Col();
  if (!o) return;
  if (column == kInstrument && HasContainerSetting(*o, TContainerSetting::Instrument)) {
    TFChooseTembr chooser(nullptr, nullptr);
    const bool part = dynamic_cast<TQSPart*>(o) != nullptr;
    // "None" is offered only when the row is not a part; a negative choice is stored as not set.
    chooser.SetNoneVisible(!part);
    chooser.SetTembr(ContainerSetting(*o, TContainerSetting::Instrument));
    if (chooser.ShowModal() != mrOk) return;
    const int chosen = chooser.GetTembr();
    ChangeContainerSetting(score_, *o, TContainerSetting::Instrument, chosen < 0 ? kSettingNotSet : chosen);
    FillNode(node, o, false);
    return;
  }
  if ((column != kVolume && column != kPan) || !dynamic_cast<TQSPart*>(o)) return;
  // The popup is made once and owned by the grid's owner. Its changes are written into the
  // selected row's current cell, a negative value as "--".
  if (!volumeBalance_) {
    volumeBalance_ = new TFVolumeBalance(PVTracks->Owner());
    volumeBalance_->OnChange = [this](TObject*, int value) {
      TECPropertyNode* selected = PVTracks->GetSelectedNode();
      if (!selected) return;
      selected->SetValue(PVTracks->Col() - 1, value < 0 ? std::string("--") : std::to_string(value));
    };
  }
  int value = -1;
  // The popup starts at −1 when the cell is empty, not a number or not set.
  if (!ParseCell(PropValueToText(node->GetValue(column - 1)), value) || value == kSettingNotSet) value = -1;
  // Cleared so that this opening's first change is recorded on its own.
  popupRecorded_ = false;
  volumeBalance_->SetValue(value);
  // The popup's top-right corner at the cell's bottom-right corner.
  const TRect cell = PVTracks->CellRect(column, PVTracks->Row());
  const TPoint corner = PVTracks->ClientToScreen(TPoint{cell.Right, cell.Bottom});
  volumeBalance_->SetBounds(corner.X - volumeBalance_->Width(), corner.Y, volumeBalance_->Width(),
                            volumeBalance_->Height());
  volumeBalance_->Show();
}

void TProjectTree::MouseDown(int button, int x, int y) {
  if (button == mbLeft) {
    int col = 0, row = 0;
    // Only the names start a drag: the value cells are edited.
    if (PVTracks->MouseToCell(x, y, col, row) && row >= PVTracks->FixedRows() && col == kName)
      PVTracks->BeginDrag(false, 4);
    return;
  }
  // The context menu is offered only while a row is selected, at the click's screen point.
  if (button == mbRight && ObjectOf(PVTracks->GetSelectedNode()) && OnContextMenu) {
    const TPoint at = PVTracks->ClientToScreen(TPoint{x, y});
    OnContextMenu(at.X, at.Y);
  }
}

void TProjectTree::DoubleClick() {
  TObject* o = ObjectOf(PVTracks->GetSelectedNode());
  if (!o || !OnAction) return;
  // Each kind opens its own properties command by action name.
  if (dynamic_cast<TQSPiece*>(o)) OnAction("APieceProperties");
  else if (dynamic_cast<TQSPart*>(o)) OnAction("APartProperties");
  else if (dynamic_cast<TQSStaff*>(o)) OnAction("AStaffProperties");
  else if (dynamic_cast<TQSVoice*>(o)) OnAction("AVoiceProperties");
}

bool TProjectTree::CanDrop(TObject* dragged, TObject* target) const {
  // A row is never dropped on itself. A part goes onto a piece or part, a staff onto a part or
  // staff, and a voice onto a staff or voice, and only while its parent holds more than one.
  if (!dragged || !target || dragged == target) return false;
  if (auto* part = dynamic_cast<TQSPart*>(dragged))
    return (dynamic_cast<TQSPiece*>(target) || dynamic_cast<TQSPart*>(target)) && part->Piece()->PartCount() > 1;
  if (auto* staff = dynamic_cast<TQSStaff*>(dragged))
    return (dynamic_cast<TQSPart*>(target) || dynamic_cast<TQSStaff*>(target)) && staff->Part()->StaffCount() > 1;
  if (auto* voice = dynamic_cast<TQSVoice*>(dragged))
    return (dynamic_cast<TQSStaff*>(target) || dynamic_cast<TQSVoice*>(target)) && voice->Staff()->VoiceCount() > 1;
  return false;
}

bool TProjectTree::Drop(TObject* dragged, TObject* target) {
  if (!CanDrop(dragged, target)) return false;
  std::string question;
  // Dropped on a piece or part, a part is asked about by the target's row caption, or by its name
  // when it has no row.
  if (auto* piece = dynamic_cast<TQSPiece*>(target))
    question = Format(Message(kMovePart).c_str(), (NodeOf(piece) ? NodeOf(piece)->Caption() : piece->Name).c_str());
  else if (auto* part = dynamic_cast<TQSPart*>(target); part && dynamic_cast<TQSPart*>(dragged))
    question = Format(Message(kMovePart).c_str(), (NodeOf(part) ? NodeOf(part)->Caption() : part->Name).c_str());
  else if (dynamic_cast<TQSStaff*>(dragged))
    // Dropped on a part, the staff goes last there: its number then.
    question = Format(Message(kMoveStaff).c_str(), dynamic_cast<TQSStaff*>(target)
                                                       ? static_cast<TQSStaff*>(target)->Index + 1
                                                       : static_cast<TQSPart*>(target)->StaffCount() + 1);
  else
    question = Format(Message(kMoveVoice).c_str(), dynamic_cast<TQSVoice*>(target)
                                                       ? static_cast<TQSVoice*>(target)->Index + 1
                                                       : static_cast<TQSStaff*>(target)->VoiceCount() + 1);
  // Without a Confirm callback nothing is moved.
  if (!Confirm || !Confirm(Message(kMoveTitle), question)) return false;
  // The move commands act at the cursor: it goes to the dragged row first.
  SelectRow(NodeOf(dragged));
  // Within the same parent the move is relative: part 1 dropped on part 3 gives MovePart(+2). Into
  // another parent it goes to the target's index there, and onto a container it goes with −1,
  // last.
  if (auto* part = dynamic_cast<TQSPart*>(dragged)) {
    if (auto* piece = dynamic_cast<TQSPiece*>(target))
      MovePartToPiece(score_, piece, -1);
    else if (auto* other = static_cast<TQSPart*>(target); other->Piece() == part->Piece())
      MovePart(score_, other->Index - part->Index);
    else
      MovePartToPiece(score_, other->Piece(), other->Index);
  } else if (auto* staff = dynamic_cast<TQSStaff*>(dragged)) {
    if (auto* part = dynamic_cast<TQSPart*>(target))
      MoveStaffToPart(score_, part, -1);
    else if (auto* other = static_cast<TQSStaff*>(target); other->Part() == staff->Part())
      MoveStaff(score_, other->Index - staff->Index);
    else
      MoveStaffToPart(score_, other->Part(), other->Index);
  } else if (auto* voice = dynamic_cast<TQSVoice*>(dragged)) {
    if (auto* staff = dynamic_cast<TQSStaff*>(target))
      MoveVoiceToStaff(score_, staff, -1);
    else if (auto* other = static_cast<TQSVoice*>(target); other->Staff() == voice->Staff())
      MoveVoice(score_, other->Index - voice->Index);
    else
      MoveVoiceToStaff(score_, other->Staff(), other->Index);
  }
  // The move renumbers siblings and may change parents, so every row is made again.
  Rebuild();
  return true;
}

void TProjectTree::MoveSelected(int delta) {
  TObject* o = ObjectOf(PVTracks->GetSelectedNode());
  if (!o) return;
  // The move commands act at the cursor, so the cursor goes to the row first.
  SelectRow(PVTracks->GetSelectedNode());
  if (dynamic_cast<TQSPiece*>(o)) MovePiece(score_, delta);
  else if (dynamic_cast<TQSPart*>(o)) MovePart(score_, delta);
  else if (dynamic_cast<TQSStaff*>(o)) MoveStaff(score_, delta);
  else if (dynamic_cast<TQSVoice*>(o)) MoveVoice(score_, delta);
  Rebuild();
  // Rebuild only reselects the current voice's row, so the moved container's new row is selected
  // again here, without moving the cursor.
  if (TECPropertyNode* node = NodeOf(o)) {
    syncing_ = true;
    PVTracks->SelectNode(node);
    syncing_ = false;
  }
}

}  // namespace qs
