#pragma once
// The project tree at the left of a document window: the score's pieces,
// their parts, each part's staves and each staff's voices, with the
// playback settings of parts and voices (instrument, channel, mute,
// volume, pan) in cells beside them. Selecting a row moves the view's
// cursor there and the tree follows the cursor; a cell edit, the General
// MIDI picker and the volume and pan popup change the score as one undo
// step each; dragging a part, staff or voice onto another row moves it
// there once the user agrees.
#include <functional>
#include <string>

#include "platform/forms.h"

namespace qs {

class TECPropertyNode;
class TECPropertyView;
class TECFormLanguage;
class TFVolumeBalance;
class TQSScore;
class TQSWindow;
class TSplitter;
class TWinControl;

class TProjectTree {
 public:
  // The grid and its splitter go on parent's left side; texts come from
  // the document window's language record.
  TProjectTree(TComponent* owner, TWinControl* parent, TQSScore& score, TQSWindow& view,
               TECFormLanguage& language);
  ~TProjectTree();
  TProjectTree(const TProjectTree&) = delete;
  TProjectTree& operator=(const TProjectTree&) = delete;

  TECPropertyView* PVTracks = nullptr;
  TSplitter* SLeft = nullptr;

  // Runs a command of the main window by its action name (the properties
  // dialogs on a double click).
  std::function<void(const std::string& action)> OnAction;
  // A right click: the tree's context menu at the screen point.
  std::function<void(int x, int y)> OnContextMenu;
  // The cursor moved to what the user selected in the tree.
  std::function<void()> OnCursorSynced;
  // Asks the user before a drop moves anything; the message box unless
  // replaced.
  std::function<bool(const std::string& title, const std::string& question)> Confirm;

  // Grid columns beside the names.
  enum TColumn { kName = 0, kInstrument = 1, kChannel = 2, kMute = 3, kVolume = 4, kPan = 5 };

  // The node that shows a piece, part, staff or voice (null when none).
  TECPropertyNode* NodeOf(const TObject* container) const;
  // The score object a node shows.
  static TObject* ObjectOf(const TECPropertyNode* node);
  // Shows the tree at the width it was hidden at (at least 30 pixels), or
  // hides it; either is kept for the next start.
  void Show(bool show);
  bool Shown() const;
  // The tree was shown, hidden or its splitter moved.
  std::function<void()> OnShownChanged;
  // A piece, part, staff or voice goes: its row goes (the document window
  // passes on the score's OnDeleteItem; other objects are not shown).
  void ObjectGoing(TObject* object);
  // Reads the whole tree from the score again.
  void Rebuild();
  // The interface language changed: the column titles and hints and the
  // names the tree gives rows follow it.
  void LanguageChanged();
  // Whether dragged may be dropped onto target, and the drop itself: asks
  // the user, then moves; true when something moved.
  bool CanDrop(TObject* dragged, TObject* target) const;
  bool Drop(TObject* dragged, TObject* target);
  // The selected row's container one place up or down in its list.
  void MoveSelected(int delta);
  // The texts of a cell as the tree shows them ("--" for not set).
  std::string CellText(const TObject* container, int column) const;

 private:
  void MakeGrid(TComponent* owner, TWinControl* parent);
  void MakeColumns();
  void MakeSplitter(TComponent* owner, TWinControl* parent);
  // Shows the tree at the width kept for it (height: the parent's), or
  // hides it when none is kept.
  void RestoreWidth(int height);
  void ConnectGrid();
  void Hook();
  void Unhook();
  void AddItem(TObject* sender);
  void ItemChanged(TObject* sender);
  void ItemMoved(TObject* sender);
  void ActiveChanged(TObject* sender);
  TECPropertyNode* AddNode(TObject* container);
  void ForgetNodes(TObject* container);
  void FillNode(TECPropertyNode* node, TObject* container, bool added);
  void SelectRow(TECPropertyNode* node);
  void ChangeData();
  void EditButtonClick();
  void MouseDown(int button, int x, int y);
  void DoubleClick();
  std::string Message(int index) const;
  void ShowColumnTexts();
  // The name column takes the room the value columns leave, so that the
  // last of them (pan) ends inside the tree, also while the current cell
  // widens its column for its button and while the rows need a scroll bar.
  void FitColumns();

  TQSScore& score_;
  TQSWindow& view_;
  TECFormLanguage& language_;
  TFVolumeBalance* volumeBalance_ = nullptr;
  // The volume or pan popup has recorded its undo step: its further
  // changes belong to it.
  bool popupRecorded_ = false;
  // Set while the tree moves the cursor or follows it, and while cell
  // values are written from the score or applied to it: the two sides
  // must not feed back into each other.
  bool syncing_ = false;
  bool updating_ = false;
  bool destroying_ = false;
  // The view's own handler of a change of the active item, which the tree
  // calls before its own and gives back when it goes.
  TNotifyEvent viewActiveChanged_;
};

}  // namespace qs
