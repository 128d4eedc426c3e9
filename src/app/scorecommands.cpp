// The main window's dynamics dialog, the moves of the cursor's staff or
// part, and the Edit menu's bookmarks.
#include <string>

#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "dialogs/measureproperties.h"
#include "editing/measureprops.h"
#include "editing/reorder.h"
#include "editing/structure.h"
#include "palettes/barunion.h"
#include "palettes/countdialog.h"
#include "platform/actions.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/catalogue.h"
#include "uikit/menuitem.h"

namespace qs {

namespace {
// Number of bookmark slots. ChooseBookmark ignores any index outside 0 to 9, and
// BuildBookmarkMenus gives each of its two menus this many items, captioned "&0" to "&9".
constexpr int kBookmarks = 10;
}  // namespace

// Gathers what the playback dialogs use: pointers into the Effects and Dinamics groups of
// Settings, and lambdas that pass changes back through the Settings setters and fetch term pages
// from the Library. Every lambda captures this, so the returned value is usable only while the
// module lives.
TPlaybackValues TFProgramModule::PlaybackValues() {
  TPlaybackValues values;
  values.Effects = &Settings.Effects;
  values.Dinamics = &Settings.Dinamics;
  // The field comes as a pointer to member, so this one lambda sets any int field of
  // TEffectsSettings. SetDynamic below does the same for TDynamicVelocitySettings.
  values.SetEffect = [this](int TEffectsSettings::*field, int value) { Settings.SetEffectValue(field, value); };
  values.SetDynamic = [this](int TDynamicVelocitySettings::*field, int value) {
    Settings.SetDynamicValue(field, value);
  };
  values.TermPage = [this](TComponent* owner, int kind) { return Commands().Library.TermPage(owner, kind); };
  return values;
}

namespace {

// The staff when its part has more than one, else the part.
void MoveCursorContainer(TQSScore& score, int delta) {
  // With no active window there is no current part, and nothing moves.
  TQSPart* part = score.ActiveWindow() ? score.CurrentPart() : nullptr;
  if (!part) return;
  // Example: a part with two staves moves its cursor staff by delta within the part, while a part
  // with one staff moves as a whole. Delta is -1 for up and 1 for down.
  if (part->StaffCount() > 1) MoveStaff(score, delta);
  else MovePart(score, delta);
}

}  // namespace

void TScoreCommands::AMoveUpExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) MoveCursorContainer(doc->Score(), -1);
}

void TScoreCommands::AMoveDownExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) MoveCursorContainer(doc->Score(), 1);
}

// Takes the slot chosen through ChooseBookmark and resets it to -1 before acting. If the command
// runs any other way, index is -1 and nothing is set.
void TEditCommands::AToggleBookmarksExecute() {
  const int index = main_.chosenBookmark_;
  main_.chosenBookmark_ = -1;
  if (TFFileEditor* doc = main_.ActiveEditor(); doc && index >= 0) doc->Score().SetBookmark(index);
}

// Works like the toggle command, but jumps to the chosen bookmark instead of setting it.
void TEditCommands::AGotoBookmarksExecute() {
  const int index = main_.chosenBookmark_;
  main_.chosenBookmark_ = -1;
  if (TFFileEditor* doc = main_.ActiveEditor(); doc && index >= 0) doc->Score().GotoBookmark(index);
}

// Command handlers take no argument, so the slot reaches them through main_.chosenBookmark_.
// Indices outside 0 to kBookmarks - 1 are dropped before anything is stored.
void TEditCommands::ChooseBookmark(bool set, int index) {
  if (index < 0 || index >= kBookmarks) return;
  main_.chosenBookmark_ = index;
  main_.RunCommand(set ? "AToggleBookmarks" : "AGotoBookmarks");
  // Cleared again in case the command did not run, for example with no document open, so a stale
  // slot is never used later.
  main_.chosenBookmark_ = -1;
}

void TEditCommands::BuildBookmarkMenus() {
  // The first pass (set = true) fills the toggle menu and the second fills the goto menu.
  for (const bool set : {true, false}) {
    // A menu the window lacks is skipped, and its items are never made.
    auto* menu = dynamic_cast<TECMenuItem*>(main_.FindComponent(set ? "MIToggleBookmarks" : "MIGotoBookmarks"));
    if (!menu) continue;
    for (int i = 0; i < kBookmarks; ++i) {
      TECMenuItem* item = menu->AddItem("&" + std::to_string(i));
      // The names come out as "MIToggleBookmark0" to "MIToggleBookmark9" and "MIGotoBookmark0" to
      // "MIGotoBookmark9".
      item->SetName((set ? "MIToggleBookmark" : "MIGotoBookmark") + std::to_string(i));
      // The keys that do the same.
      item->SetShortCutText(ShortCutCaption(true, set, false, std::to_string(i)));
      // Set and i are captured by value, so each item keeps its own mode and slot after the loop
      // ends.
      item->OnClick = [this, set, i](TObject*) { ChooseBookmark(set, i); };
    }
    // The bookmarks set are checked.
    menu->OnMenuShow = [this, menu](TObject*) {
      // Runs each time the menu opens, so the checks follow the editor that is active at that
      // moment. With no document, every item is unchecked.
      TFFileEditor* doc = main_.ActiveEditor();
      for (int i = 0; i < menu->Count() && i < kBookmarks; ++i)
        menu->Items(i)->SetChecked(doc && doc->Score().HasBookmark(i));
    };
  }
}

// Like the other add and delete commands below, this does nothing when no document is active.
void TScoreCommands::AAddPieceExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) AddPiece(doc->Score());
}

void TScoreCommands::AAddPartExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Score().AddPart();
}

void TScoreCommands::AAddStaffExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) AddStaff(doc->Score());
}

void TScoreCommands::AAddVoiceExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) AddVoice(doc->Score());
}

void TScoreCommands::ADeletePieceExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) DeletePiece(doc->Score());
}

void TScoreCommands::ADeletePartExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) DeletePart(doc->Score());
}

void TScoreCommands::ADeleteStaffExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) DeleteStaff(doc->Score());
}

void TScoreCommands::ADeleteVoiceExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) DeleteVoice(doc->Score());
}

// The document is tested first, so the count dialog never opens without one. If AskMeasureCount
// returns false (for example on cancel), nothing is inserted.
void TScoreCommands::AAddMeasureExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  int count = 0;
  bool partOnly = false;
  if (doc && AskMeasureCount(main_.settings_, count, partOnly))
    InsertMeasures(doc->Score(), count, partOnly);
}

void TScoreCommands::ADeleteMeasureExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  int count = 0;
  bool partOnly = false;
  if (doc && AskMeasureCount(main_.settings_, count, partOnly))
    DeleteMeasures(doc->Score(), count, partOnly);
}

// Reads the cursor's current join state and style, shows them in the union dialog, and writes them
// back only on OK.
void TScoreCommands::AMeasureUnionExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return;
  uint8_t active = 0, style = 0;
  GetMeasureJoinStyle(doc->Score(), active, style);
  TFBarUnion dialog(nullptr);
  // Suppress stays true while the starting values go in and is cleared before the dialog shows.
  dialog.Suppress = true;
  dialog.SetActive(active != 0);
  dialog.SetUnionStyle(style);
  dialog.Suppress = false;
  // The dialog's boolean goes back as 1 or 0, the form SetMeasureJoinStyle is given here.
  if (dialog.ShowModal() == mrOk) SetMeasureJoinStyle(doc->Score(), dialog.GetActive() ? 1 : 0, dialog.GetUnionStyle());
}

// Fills the properties dialog from the measure and writes all five values back together, only when
// the dialog ends with OK.
void TScoreCommands::AMeasurePropertiesExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return;
  TQSScore& score = doc->Score();
  uint16_t timeSignature = 0, staveBreak = 0, pageBreak = 0;
  uint8_t joinActive = 0, joinStyle = 0;
  GetMeasureProperties(score, timeSignature, staveBreak, pageBreak, joinActive, joinStyle);
  TFMeasureProperties dialog(nullptr);
  dialog.SetTimeSignature(timeSignature);
  // The stave break and join flags are shown as booleans, while the page break value is passed
  // through unchanged. On return the booleans become 1 or 0.
  dialog.SetStaveBreak(staveBreak != 0);
  dialog.SetJoinActive(joinActive != 0);
  dialog.SetJoinStyle(joinStyle);
  dialog.SetPageBreak(pageBreak);
  if (dialog.ShowModal() != mrOk) return;
  SetMeasureProperties(score, dialog.GetTimeSignature(), dialog.GetStaveBreak() ? 1 : 0, dialog.GetPageBreak(),
                       dialog.GetJoinActive() ? 1 : 0, dialog.GetJoinStyle());
}

// Counts from the larger of the set page count and the laid-out pages. Example: PageCount 0 and
// LaidOutPages 3 give 4.
void TScoreCommands::AAddPageExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor())
    doc->Score().SetPageCount(std::max(doc->Score().PageCount, doc->Score().LaidOutPages) + 1);
}

// Removes one page from the same base and never goes below 0. Example: PageCount 0 and
// LaidOutPages 3 give 2, and 0 and 0 stay 0.
void TScoreCommands::ADeletePageExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor())
    doc->Score().SetPageCount(std::max(std::max(doc->Score().PageCount, doc->Score().LaidOutPages) - 1, 0));
}

using namespace commandkeys;
using S = TCommandState;

// Adds one row per score command: its name, two numeric columns, the TCommandState it needs, and a
// handler reached through the Score area. The delete rows need the matching Several state, while
// most add and property rows need only a document.
void TScoreCommands::AddRows(std::vector<TCommand>& table) {
  using M = TScoreCommands;
  table.push_back({"ACompositionProperties", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::ACompositionPropertiesExecute)});
  table.push_back({"AAddPiece", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AAddPieceExecute)});
  table.push_back({"ADeletePiece", 0, -1, S::SeveralPieces, Handler(&TCommandAreas::Score, &M::ADeletePieceExecute)});
  table.push_back({"APieceProperties", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::APiecePropertiesExecute)});
  table.push_back({"AAddPart", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AAddPartExecute)});
  table.push_back({"ADeletePart", 0, -1, S::SeveralParts, Handler(&TCommandAreas::Score, &M::ADeletePartExecute)});
  table.push_back({"APartProperties", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::APartPropertiesExecute)});
  table.push_back({"AAddStaff", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AAddStaffExecute)});
  table.push_back({"ADeleteStaff", 0, -1, S::SeveralStaves, Handler(&TCommandAreas::Score, &M::ADeleteStaffExecute)});
  table.push_back({"AStaffProperties", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AStaffPropertiesExecute)});
  table.push_back({"AAddVoice", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AAddVoiceExecute)});
  table.push_back({"ADeleteVoice", 0, -1, S::SeveralVoices, Handler(&TCommandAreas::Score, &M::ADeleteVoiceExecute)});
  table.push_back({"AVoiceProperties", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AVoicePropertiesExecute)});
  table.push_back({"AAddMeasure", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AAddMeasureExecute)});
  table.push_back({"ADeleteMeasure", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::ADeleteMeasureExecute)});
  table.push_back({"AMeasureUnion", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AMeasureUnionExecute)});
  table.push_back({"AMeasureProperties", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AMeasurePropertiesExecute)});
  table.push_back({"AAddPage", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::AAddPageExecute)});
  table.push_back({"ADeletePage", 0, -1, S::Document, Handler(&TCommandAreas::Score, &M::ADeletePageExecute)});
  // The move commands need CanReorder, and each moves a staff or a part depending on
  // MoveCursorContainer.
  table.push_back({"AMoveUp", 0, -1, S::CanReorder, Handler(&TCommandAreas::Score, &M::AMoveUpExecute)});
  table.push_back({"AMoveDown", 0, -1, S::CanReorder, Handler(&TCommandAreas::Score, &M::AMoveDownExecute)});
}

}  // namespace qs
