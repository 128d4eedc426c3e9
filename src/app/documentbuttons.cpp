// The small buttons laid over a document's view: the project tree's show
// and hide at the top left; at the bottom left the tool area's show and
// hide (pointing the way the tool area at the window's bottom moves), the
// piece view (every part) or the part view (the part under the cursor
// alone) and the other voices drawn grey.
#include "app/fileeditor.h"
#include "app/projecttree.h"
#include "platform/extctrls.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "view/window.h"

namespace qs {

namespace {

constexpr int kButton = 16;

// The buttons of a panel, left to right: name, face, radio group (0: a
// push button; the group of CBSelecting may be all up) and place. The
// show and hide buttons of one area share a place; one of them is seen.
struct THideButton {
  const char* Name;
  const char* Face;
  int Group;
  int Slot;
};
constexpr THideButton kLeftButtons[] = {
    {"SBShowInstruments", "\xC2\xBB", 0, 0},
    {"SBHideInstruments", "\xC2\xAB", 0, 0},
};
constexpr THideButton kBottomButtons[] = {
    {"SBShowTools", "\xE2\x96\xB4", 0, 0},  {"SBHideTools", "\xE2\x96\xBE", 0, 0},
    {"CBPiece", "\xE2\x89\xA1", 1, 1},      {"CBPart", "\xE2\x80\x93", 1, 2},
    {"CBSelecting", "\xE2\x97\x90", 2, 3},
};

}  // namespace

void TFFileEditor::BuildHideButtons() {
  auto build = [this](const char* panelName, const auto& buttons) {
    auto* panel = Make<TPanel>(this, PClient, panelName, 0, 0, kButton, kButton);
    panel->SetBevelOuter(bvNone);
    int slots = 0;
    for (const THideButton& b : buttons) {
      auto* button = Make<TECCharButton>(this, panel, b.Name, b.Slot * kButton, 0, kButton, kButton);
      button->SetFlat(true);
      button->SetCaption(b.Face);
      button->SetShowHint(true);
      button->SetGroupIndex(b.Group);
      button->SetAllowAllUp(b.Group == 2);
      const std::string name = b.Name;
      button->OnClick = [this, name](TObject*) { HideButtonClick(name); };
      slots = std::max(slots, b.Slot + 1);
    }
    panel->SetWidth(slots * kButton);
    return panel;
  };
  PLeftHide = build("PLeftHide", kLeftButtons);
  PBottomHide = build("PBottomHide", kBottomButtons);
  ToolsShown(true);
  ShowViewStyle();
}

void TFFileEditor::ConnectHideButtons() {
  tree_->OnShownChanged = [this] {
    TreeShown();
    PlaceEditorPanels();
  };
  TreeShown();
}

void TFFileEditor::HideButtonClick(const std::string& name) {
  if (name == "SBShowInstruments" || name == "SBHideInstruments") {
    tree_->Show(name == "SBShowInstruments");
  } else if (name == "SBShowTools" || name == "SBHideTools") {
    if (OnShowTools) OnShowTools(name == "SBShowTools");
  } else if (name == "CBPiece" || name == "CBPart") {
    score_->SetViewStyle(name == "CBPart" ? TQSViewStyle::vsPart : TQSViewStyle::vsComposition);
    ShowViewStyle();
  } else if (name == "CBSelecting") {
    auto* button = static_cast<TECCharButton*>(FindComponent(name));
    // The view the user works in: the second one when it has the cursor.
    auto* view = dynamic_cast<TQSWindow*>(score_->ActiveWindow());
    (view ? view : QSWindow)->SetDataStyle(button->Down() ? dsActiveVoice : dsAll);
  }
}

void TFFileEditor::ToolsShown(bool shown) {
  if (auto* show = dynamic_cast<TControl*>(FindComponent("SBShowTools"))) show->SetVisible(!shown);
  if (auto* hide = dynamic_cast<TControl*>(FindComponent("SBHideTools"))) hide->SetVisible(shown);
}

void TFFileEditor::ShowViewStyle() {
  const bool part = score_->ViewStyle == TQSViewStyle::vsPart;
  static_cast<TECCharButton*>(FindComponent(part ? "CBPart" : "CBPiece"))->SetDown(true);
}

void TFFileEditor::TreeShown() {
  const bool treeShown = tree_->Shown();
  static_cast<TControl*>(FindComponent("SBShowInstruments"))->SetVisible(!treeShown);
  static_cast<TControl*>(FindComponent("SBHideInstruments"))->SetVisible(treeShown);
}

void TFFileEditor::LanguageChanged() {
  NameUntitled();
  tree_->LanguageChanged();
}

}  // namespace qs
