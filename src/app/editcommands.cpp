// The main window's Edit commands that are more than one call, the undo and
// redo lists below the tool bar, the tempo and volume bars, and what the
// open documents follow when the interface language changes.
#include <algorithm>

#include "app/commandareas.h"
#include "app/documentscore.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "base/strings.h"
#include "editing/notation.h"
#include "playback/noteports.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "score/score.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/menuitem.h"
#include "uikit/popuplist.h"
#include "view/window.h"

namespace qs {

namespace {

// The numbered texts of these commands (record "MEditLists").
enum TEditMessage {
  kTempoHint = 0,  // the tempo bar's hint: "Tempo"
  kUndoSteps = 1,  // the undo list's footer: "Undo" <count> "steps"
  kStepsWord = 2,
  kRedoSteps = 3,
};

// The index is one of TEditMessage; the undo list's footer and the tempo bar's hint both read
// their words this way.
std::string EditText(int index) { return LanguageMessage("MEditLists", index); }

// The tempo bar is a percentage of the piece's own tempo, in steps of 25: its positions run 25,
// 50, ... 200.
constexpr int kTempoMin = 25, kTempoMax = 200, kTempoStep = 25;
constexpr int kBarWidth = 110, kBarHeight = 26;

}  // namespace

// Without an active document these Edit commands do nothing.
void TEditCommands::AHideExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) ToggleHiddenRests(doc->Score());
}
// True selects the design items of the whole score and false those of the page, as
// ASelectDesignAll and ASelectDesignPage pair them.
void TEditCommands::ASelectDesignAllExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().SelectDesignItems(true);
}
void TEditCommands::ASelectDesignPageExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().SelectDesignItems(false);
}

// ------------------------------------------------------------ undo lists

TECPopupMenu* TEditCommands::ShowUndoList(bool redo) {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return nullptr;
  const std::vector<std::string> captions = redo ? doc->RedoCaptions() : doc->UndoCaptions();
  // No document, or nothing to undo or redo, shows no list and returns nullptr.
  if (captions.empty()) return nullptr;
  auto* list = new TECPopupMenu(doc->QSWindow);
  list->SetItems(captions);
  list->OnGetMessage = [list, redo](TObject*, std::string& text) {
    // CurrentIndex may be below zero while no entry is marked; it is clamped to 0, so the footer
    // then counts one step. With the third entry marked it reads the Undo text, 3, then the steps
    // word.
    const int marked = std::max(list->CurrentIndex(), 0);
    text = EditText(redo ? kRedoSteps : kUndoSteps) + " " + std::to_string(marked + 1) + " " + EditText(kStepsWord);
  };
  list->OnClick = [this, redo](TObject*, int index) {
    if (TFFileEditor* editor = main_.ActiveEditor()) {
      // The captions are newest first, so the clicked index plus one is the number of steps: the
      // top entry undoes or redoes one step, the third three.
      if (redo) editor->Score().Redo(index + 1);
      else editor->Score().Undo(index + 1);
    }
    // The Undo and Redo commands are enabled again from the score's new undo and redo lists.
    main_.UpdateActionStates();
  };
  // Below the Edit tool bar, at its left edge.
  TECMenu* bar = main_.ToolBars.size() > 1 ? main_.ToolBars[1] : nullptr;
  // Without a second tool bar the list opens at the main window's client top left.
  const TPoint at = bar ? bar->ClientToScreen(TPoint{0, bar->Height()}) : main_.ClientToScreen(TPoint{0, 0});
  list->Popup(at.X, at.Y);
  return list;
}

// ------------------------------------------------------------ track bars

int TFProgramModule::VolumeAtClick(int x, int clientWidth) {
  // Steps of a sixth of the bar from a quiet floor; a bar too narrow for
  // steps gives the full volume.
  const int step = clientWidth / 6;
  // A bar narrower than 6 pixels has no steps.
  if (step <= 0) return 65535;
  // With a client width of 120 the step is 20: x = 0 gives 1 * 8800 + 21200 = 30000, x = 50 gives
  // 3 * 8800 + 21200 = 47600, and x = 100 gives 74000, clamped to 65535.
  return std::min(65535, (x + step) / step * 8800 + 21200);
}

int TFProgramModule::TempoAtClick(int x, int clientWidth, int leftOffset, int min, int max) {
  // The track is the client width less the left offset on both sides; a track of zero or less, or
  // an empty range, gives the minimum.
  const int track = clientWidth - 2 * leftOffset;
  if (track <= 0 || max <= min) return min;
  // With a client width of 110 and an offset of 8 the track is 94; x = 55 gives 47 * 175 / 94 =
  // 87, which rounds down to 75 and becomes 75 + 25 = 100.
  const int at = std::clamp(x - leftOffset, 0, track) * (max - min) / track;
  // Rounding to whole steps above the minimum keeps the result on a tick: between 25 and 200 in
  // steps of 25 for the tempo bar.
  return at / kTempoStep * kTempoStep + min;
}

void TPlayCommands::BuildTrackBars() {
  // The bars go into the component named "CBProgram", or into the main window when it is not
  // found.
  auto* bars = dynamic_cast<TWinControl*>(main_.FindComponent("CBProgram"));
  main_.TBTempo = new TTrackBar(&main_);
  main_.TBTempo->SetName("TBTempo");
  main_.TBVolume = new TTrackBar(&main_);
  main_.TBVolume->SetName("TBVolume");
  for (TTrackBar* bar : {main_.TBTempo, main_.TBVolume}) {
    bar->SetParent(bars ? bars : &main_);
    bar->SetBounds(0, 0, kBarWidth, kBarHeight);
    bar->SetShowHint(true);
  }
  main_.TBTempo->SetMin(kTempoMin);
  main_.TBTempo->SetMax(kTempoMax);
  main_.TBTempo->SetFrequency(kTempoStep);
  // 100 percent plays the piece at its own tempo.
  main_.TBTempo->SetPosition(100);
  main_.TBVolume->SetMin(0);
  main_.TBVolume->SetMax(65535);
  // The volume runs over the full 0 to 65535, with a tick at each eighth.
  main_.TBVolume->SetFrequency(65535 / 8);
  main_.TBVolume->SetPosition(65535);
  main_.TBTempo->OnChange = [this](TObject*) { TBTempoChange(); };
  main_.TBVolume->OnChange = [this](TObject*) { TBVolumeChange(); };
  // A click below the track sets the position there at once.
  main_.TBVolume->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
    if (y > 16) main_.TBVolume->SetPosition(main_.VolumeAtClick(x, main_.TBVolume->ClientWidth()));
  };
  main_.TBTempo->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
    if (y > 16) main_.TBTempo->SetPosition(main_.TempoAtClick(x, main_.TBTempo->ClientWidth(), 8, kTempoMin, kTempoMax));
  };
  // The undo and redo buttons drop their lists down.
  for (const auto& [name, redo] : {std::pair{"MITUndo", false}, std::pair{"MITRedo", true}})
    if (auto* item = dynamic_cast<TECMenuItem*>(main_.FindComponent(name))) {
      item->SetKind(ikDropDown);
      // The structured binding is copied into its own capture, as C++17 lambdas cannot capture
      // structured bindings.
      item->OnDropDownClick = [this, redo = redo](TObject*) { main_.Commands().Edit.ShowUndoList(redo); };
    }
}

void TPlayCommands::TBTempoChange() {
  // UpdateTempoHint moves the bar while tempoBusy_ is set; the OnChange that this fires must not
  // send the position back to the view.
  if (main_.tempoBusy_) return;
  main_.tempoBusy_ = true;
  // Without a score view only the hint and the full play time are updated.
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->SetTempoScale(main_.TBTempo->Position());
  main_.tempoBusy_ = false;
  UpdateTempoHint();
  ShowFullPlayTime();
}

void TPlayCommands::UpdateTempoHint() {
  if (!main_.TBTempo) return;
  TQSWindow* view = main_.ActiveScoreWindow();
  // Without a score view the hint shows the bar's position and a tempo of 60.
  const int scale = view ? view->TempoScale : main_.TBTempo->Position();
  const int tempo = view ? view->ActivePieceTempo() : 60;
  main_.TBTempo->SetHint(EditText(kTempoHint) + " = " + std::to_string(scale) + "% * " +
                   std::to_string(tempo) + " = " + std::to_string(tempo * scale / 100));
  // When the bar already shows the view's scale, or a change is under way, the bar is left alone.
  if (main_.tempoBusy_ || main_.TBTempo->Position() == scale) return;
  // The bar follows the view without acting on it.
  main_.tempoBusy_ = true;
  main_.TBTempo->SetPosition(scale);
  main_.tempoBusy_ = false;
}

void TPlayCommands::TBVolumeChange() {
  // Position 32768 gives 3276800 / 65535 = 50, shown as "50%".
  main_.TBVolume->SetHint(std::to_string(main_.TBVolume->Position() * 100 / 65535) + "%");
  // Without ports or an open output only the hint changes; the volume reaches the output at the
  // next move of the bar once one is open.
  if (main_.ports_ && main_.ports_->Output) main_.ports_->Output->SetVolume(main_.TBVolume->Position());
}

// ------------------------------------------------------------ language

void TFProgramModule::LanguageChanged() {
  // The presets' names are those of the language's translation.
  Commands().Library.LoadLibraries();
  for (int i = 0; i < DocumentCount(); ++i)
    if (TFFileEditor* editor = Document(i)) {
      // The entry-mode names are set again before the document window follows the language.
      ApplyInterfaceTexts(editor->Score());
      editor->LanguageChanged();
    }
  for (TPalette* palette : palettes_)
    if (palette) palette->LanguageChanged();
  Commands().Service.ShowShortCutTexts();
  Commands().Window.PlaceToolBars();
  // The presets, shortcut texts and tool bars must be done first, so that the enabled states are
  // worked out on what now stands.
  UpdateActionStates();
  Commands().Play.UpdateTempoHint();
}

void TEditCommands::AUndoExecute() {
  // Undo and Redo from the menu or the keys move one step; the drop-down lists move several.
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().Undo(1);
}

void TEditCommands::ARedoExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().Redo(1);
}

void TEditCommands::ACutExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->CutToClipboard();
}

void TEditCommands::ACopyExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->CopyToClipboard();
}

void TEditCommands::APasteExecute() {
  // 0, 1 and 2 pair with APaste, AToActiveStaff and AToActiveVoice.
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->PasteFromClipboard(0);
}

void TEditCommands::AToActiveStaffExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->PasteFromClipboard(1);
}

void TEditCommands::AToActiveVoiceExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->PasteFromClipboard(2);
}

void TEditCommands::ADeleteExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->DeleteAtCursor(false);
}

void TEditCommands::ASelectSymbolsAllExecute() {
  // 0 to 4 pair with the commands for all, the piece, the part, the staff and the voice.
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().SelectSymbols(0);
}

void TEditCommands::ASelectSymbolsPieceExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().SelectSymbols(1);
}

void TEditCommands::ASelectSymbolsPartExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().SelectSymbols(2);
}

void TEditCommands::ASelectSymbolsStaffExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().SelectSymbols(3);
}

void TEditCommands::ASelectSymbolsVoiceExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().SelectSymbols(4);
}

using namespace commandkeys;
using S = TCommandState;

// The rows are appended in the order of the Edit menu; each handler is bound to the Edit area's
// object the window keeps.
void TEditCommands::AddRows(std::vector<TCommand>& table) {
  using M = TEditCommands;
  table.push_back({"AUndo", Ctrl('Z'), -1, S::CanUndo, Handler(&TCommandAreas::Edit, &M::AUndoExecute)});
  // The two false values are Hidden and Check, left at their defaults so that Ctrl+Y can be given
  // as the second key.
  table.push_back({"ARedo", ShiftCtrl('Z'), -1, S::CanRedo, Handler(&TCommandAreas::Edit, &M::ARedoExecute), false,
                   false, Ctrl('Y')});
  // Cut and Copy share one state: both need a selection, of the typed text while one is typed.
  table.push_back({"ACut", Ctrl('X'), -1, S::CanCopy, Handler(&TCommandAreas::Edit, &M::ACutExecute)});
  table.push_back({"ACopy", Ctrl('C'), -1, S::CanCopy, Handler(&TCommandAreas::Edit, &M::ACopyExecute)});
  table.push_back({"APaste", Ctrl('V'), -1, S::CanPaste, Handler(&TCommandAreas::Edit, &M::APasteExecute)});
  // The pastes into the active staff or voice never go into a typed text.
  table.push_back({"AToActiveStaff", 0, -1, S::PasteInto, Handler(&TCommandAreas::Edit, &M::AToActiveStaffExecute)});
  table.push_back({"AToActiveVoice", 0, -1, S::PasteInto, Handler(&TCommandAreas::Edit, &M::AToActiveVoiceExecute)});
  table.push_back({"ADelete", Ctrl('D'), -1, S::Selecting, Handler(&TCommandAreas::Edit, &M::ADeleteExecute)});
  table.push_back({"AHide", 0, -1, S::Document, Handler(&TCommandAreas::Edit, &M::AHideExecute)});
  // Ctrl+A selects every symbol of the score.
  table.push_back({"ASelectSymbolsAll", Ctrl('A'), -1, S::Selecting, Handler(&TCommandAreas::Edit, &M::ASelectSymbolsAllExecute)});
  table.push_back({"ASelectSymbolsPiece", 0, -1, S::Selecting, Handler(&TCommandAreas::Edit, &M::ASelectSymbolsPieceExecute)});
  table.push_back({"ASelectSymbolsPart", 0, -1, S::Selecting, Handler(&TCommandAreas::Edit, &M::ASelectSymbolsPartExecute)});
  table.push_back({"ASelectSymbolsStaff", 0, -1, S::Selecting, Handler(&TCommandAreas::Edit, &M::ASelectSymbolsStaffExecute)});
  table.push_back({"ASelectSymbolsVoice", 0, -1, S::Selecting, Handler(&TCommandAreas::Edit, &M::ASelectSymbolsVoiceExecute)});
  table.push_back({"ASelectDesignAll", 0, -1, S::Selecting, Handler(&TCommandAreas::Edit, &M::ASelectDesignAllExecute)});
  table.push_back({"ASelectDesignPage", 0, -1, S::Selecting, Handler(&TCommandAreas::Edit, &M::ASelectDesignPageExecute)});
  table.push_back({"AToggleBookmarks", 0, -1, S::Document, Handler(&TCommandAreas::Edit, &M::AToggleBookmarksExecute)});
  table.push_back({"AGotoBookmarks", 0, -1, S::Document, Handler(&TCommandAreas::Edit, &M::AGotoBookmarksExecute)});
}

}  // namespace qs
