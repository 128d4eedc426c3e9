// The project tree of each document reaches the main window: a double
// click opens the properties of its row, a right click the tree's menu of
// moves and of adding, deleting and the properties of pieces, parts,
// staves and voices, and a row chosen moves the cursor as the view would.
#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "app/projecttree.h"
#include "uikit/menu.h"
#include "uikit/propertygrid.h"

namespace qs {

void TScoreCommands::BuildTreeMenu() {
  main_.CMTracks = new TECContextMenu(&main_);
  main_.CMTracks->SetName("CMTracks");
  // The moves take the row the menu was opened on, where the Edit menu's
  // take the cursor's staff or part: they are entries of their own, not
  // the commands'.
  for (const auto& [name, delta] : {std::pair{"CMTracksMoveUp", -1}, std::pair{"CMTracksMoveDown", 1}}) {
    auto* item = new TECMenuItem(&main_);
    item->SetName(name);
    item->OnClick = [this, delta = delta](TObject*) {
      if (TFFileEditor* doc = main_.ActiveEditor()) doc->Tree().MoveSelected(delta);
    };
    main_.CMTracks->Item()->Add(item);
  }
  for (const char* name : {"-", "AAddPiece", "ADeletePiece", "APieceProperties", "-", "AAddPart", "ADeletePart",
                           "APartProperties", "-", "AAddStaff", "ADeleteStaff", "AStaffProperties", "-",
                           "AAddVoice", "ADeleteVoice", "AVoiceProperties"})
    main_.CMTracks->Item()->Add(main_.Commands().Window.MenuItemFor(name, "CMTracks"));
}

void TScoreCommands::ConnectProjectTree(TFFileEditor& editor) {
  TProjectTree& tree = editor.Tree();
  tree.OnAction = [this](const std::string& name) { main_.RunCommand(name); };
  tree.OnContextMenu = [this, &tree](int x, int y) {
    if (!main_.CMTracks) return;
    main_.UpdateActionStates();
    main_.CMTracks->Popup(x, y, tree.PVTracks);
  };
  tree.OnCursorSynced = [this, &editor] {
    editor.SyncSideEditors();
    main_.UpdateActionStates();
    main_.CursorMoved(*editor.QSWindow);
  };
}

}  // namespace qs
