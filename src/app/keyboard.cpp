// The main window's keyboard dispatcher. Every key typed in the main window
// or on a palette comes here first; what it acts on goes no further, so a
// key never acts twice (the view's own keys for the same commands are not
// reached).
#include <exception>

#include "app/commandareas.h"
#include "app/commands.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "palettes/notes.h"
#include "platform/actions.h"
#include "platform/keys.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "score/score.h"
#include "uikit/menu.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/pagecontrol.h"
#include "view/texteditor.h"
#include "view/window.h"

namespace qs {

void TWindowCommands::FormKeyDown(uint16_t& key, TShiftState shift) {
  if (!key) return;
  // The command whose shortcut the key is runs (key is then 0), also when
  // it cannot run now: the key belongs to it.
  auto runShortcut = [this](uint16_t& k, TShiftState s) {
    const uint16_t shortCut = ShortCut(k, s);
    for (const auto& [command, action] : main_.actions_) {
      if (action->ShortCut != shortCut && command->OtherShortCut != shortCut) continue;
      main_.RunCommand(command->Name);
      main_.keyPrefix_ = 0;
      k = 0;
      return true;
    }
    return false;
  };
  // An open menu or list takes its keys itself (Enter chooses there).
  if (ActivePopup() || (main_.MMProgramModule && main_.MMProgramModule->Armed())) return;
  for (TECMenu* bar : main_.ToolBars)
    if (bar->Armed()) return;
  TFFileEditor* doc = main_.ActiveEditor();
  TQSWindow* view = doc ? doc->QSWindow : nullptr;
  // A text edited in the score takes its keys itself; of the others only
  // the commands' shortcuts act (Save and Open save and open, Undo ends
  // the typing), never a palette's letters.
  if (view && view->EditedElement) {
    if (!view->TextEditor().TakesKey(key, shift)) runShortcut(key, shift);
    return;
  }
  const bool ctrl = shift & ssCtrl, alt = shift & ssAlt, shifted = shift & ssShift;
  const bool digit = key >= '0' && key <= '9';
  // What is typed into an edit box (a cell of the project tree, a count on
  // a tool page) is the box's: a tool page's letters and digits and the
  // plain keys of commands stay out of it; with Ctrl or Alt, and the
  // function keys, the commands act as anywhere.
  const bool functionKey = key >= VK_F1 && key <= VK_F24;
  if (!ctrl && !alt && !functionKey) {
    const auto* edit = dynamic_cast<const TEdit*>(Application().FocusedControl());
    if (edit && !edit->ReadOnly()) return;
  }
  // Bookmarks: Ctrl+digit goes there, Ctrl+Shift+digit sets it.
  if (doc && digit && ctrl && !alt) {
    if (shifted) doc->Score().SetBookmark(key - '0');
    else doc->Score().GotoBookmark(key - '0');
    key = 0;
    return;
  }
  if (key == VK_F1) {
    ShowHelpTopic(kHelpEntranceTopic);
    key = 0;
    return;
  }
  // Insert alone switches insert and overwrite; with Ctrl or Shift it is
  // the view's copy and paste.
  if (key == VK_INSERT && !ctrl && !shifted) {
    main_.Commands().Edit.ToggleAddState();
    key = 0;
    return;
  }
  // Alt+digit shows the document of that tab (0 the first).
  if (alt && digit && !ctrl) {
    if (key - '0' < main_.DocumentCount()) main_.PCFiles->SetActivePage(main_.PCFiles->Pages(key - '0'));
    key = 0;
    return;
  }
  // Alt and a letter typed where a palette's own control has the keys open
  // the main menu, as anywhere in the main window.
  if (alt && !ctrl && main_.MMProgramModule && main_.MMProgramModule->MenuKeyDown(key, shift)) {
    key = 0;
    return;
  }
  if (runShortcut(key, shift) || alt) return;
  // The current tool page's own keys; Enter and Space, where the page takes
  // them, are the prefix of the very next key only.
  const uint16_t prefix = main_.keyPrefix_;
  bool acted = false;
  try {
    if (main_.Commands().Play.PlayPageKey(key, shift)) acted = true;
    else if (TPalette* palette = main_.PaletteOf(main_.ActiveTool()); palette && palette->PageKey(key, shift, prefix)) acted = true;
    // The pages without letters of their own (layout and navigation) take
    // Enter or Space and a digit as a quick entry.
    else acted = QuickEntryKey(key, prefix);
  } catch (const std::exception& e) {
    main_.ShowError(UserErrorText(e));
    acted = true;
  }
  main_.keyPrefix_ = acted && (key == VK_RETURN || key == VK_SPACE) ? key : 0;
  if (acted) {
    main_.UpdateActionStates();
    key = 0;
  }
}

bool TWindowCommands::QuickEntryKey(uint16_t key, uint16_t prefix) {
  // The pages of the layout commands and the navigator: Enter or Space,
  // then 0 (whole) .. 6 (1/64), enters a note at the cursor's pitch line
  // or a rest, as the Notes palette's quick entry does.
  const TECTabSheet* page = main_.ActiveTool();
  if (page != main_.ToolSheets[9] && page != main_.ToolSheets[10]) return false;
  if (key == VK_RETURN || key == VK_SPACE) return true;
  auto* notes = dynamic_cast<TFNotes*>(main_.Palette(0));
  if (key < '0' || key > '6' || !notes || !prefix || !main_.ActiveEditor()) return false;
  const int value = key - '0';
  notes->QuickInsert(static_cast<TFNotes::TButton>((prefix == VK_RETURN ? TFNotes::bNote : TFNotes::bPause) + value));
  return true;
}

bool TEditCommands::InsertMode() const { return main_.tools_.AddState == 1; }

void TEditCommands::ToggleAddState() {
  // Every open document enters in the mode; each view's status line says it.
  main_.Settings.SetAddState(InsertMode() ? 0 : 1);
}

}  // namespace qs
