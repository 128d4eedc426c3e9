/*
 * Builds the bar-union form: a check box that turns the choice on, four grouped picture buttons
 * for None, Measure, By beats and Custom, and an edit with an up-down for a custom count from 2 to
 * 100. The style is one number: 0, 1 and 2 for the fixed buttons, and the custom count plus one
 * for Custom, so counts 2..100 give 3..101. The check box, the buttons and the edit all call
 * Changed, which updates the controls and reports OnChange unless Suppress is set. SetActive and
 * SetUnionStyle only update the controls.
 */
#include "palettes/barunion.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "base/strings.h"
#include "palettes/glyphpainters.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"

namespace qs {

TFBarUnion::TFBarUnion(TComponent* owner) : TForm(owner) {
  SetName("FBarUnion");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(320);
  SetClientHeight(188);
  ApplySkinTemplate(*this, skinkind::Small);

  CBActive = Make<TCheckBox>(this, this, "CBActive", 10, 6, 300, 20);
  GBBarUnion = Make<TGroupBox>(this, this, "GBBarUnion", 8, 30, 304, 116);
  // The pictures are drawn by their parent, which a group box is not.
  PBarUnion = Make<TPanel>(this, GBBarUnion, "PBarUnion", 8, 18, 288, 62);
  PBarUnion->SetBevelOuter(bvNone);
  TECCharButton** buttons[] = {&CBNone, &CBFull, &CBSize, &CBCustom};
  TLabel** labels[] = {&LNone, &LFull, &LSize, &LCustom};
  const char* buttonNames[] = {"CBNone", "CBFull", "CBSize", "CBCustom"};
  const char* labelNames[] = {"LNone", "LFull", "LSize", "LCustom"};
  const char* labelTexts[] = {"None", "Measure", "By beats", "Custom"};
  for (int i = 0; i < 4; ++i) {
    const int left = i * 72;
    TECCharButton* b = Make<TECCharButton>(this, PBarUnion, buttonNames[i], left + 16, 0, 40, 40);
    // Group index 1 makes the four buttons exclusive, with one down at a time.
    b->SetGroupIndex(1);
    b->SetCustomDraw(true);
    b->OnDrawCharButton = [this, b, i](TObject*, TCanvas& canvas, TRect rect) {
      // The Custom button shows the chosen style when Custom is already set, and otherwise the
      // up-down's count plus one: with the position at 5 it draws style 6.
      const int style = i < 3 ? i : GetUnionStyle() > 2 ? GetUnionStyle() : UDUnionCount->Position() + 1;
      DrawBarUnionStyle(*b, canvas, CBActive->Checked(), style, rect);
    };
    b->OnClick = [this](TObject*) { Changed(); };
    *buttons[i] = b;
    TLabel* l = Make<TLabel>(this, PBarUnion, labelNames[i], left, 44, 70, 16);
    l->SetCaption(labelTexts[i]);
    *labels[i] = l;
  }
  // None is down at first, so GetUnionStyle returns 0 until a style is set.
  CBNone->SetDown(true);
  EUnionCount = Make<TEdit>(this, GBBarUnion, "EUnionCount", 240, 86, 34, 21);
  UDUnionCount = Make<TUpDown>(this, GBBarUnion, "UDUnionCount", 274, 86, 17, 21);
  UDUnionCount->Min = 2;
  UDUnionCount->Max = 100;
  UDUnionCount->SetAssociate(EUnionCount);
  UDUnionCount->SetPosition(2);
  BBOk = MakeOkButton(this, 156, 156);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 237, 156);
  LBarUnion = MakeFormLanguage(this, "LBarUnion");

  CBActive->OnClick = [this](TObject*) { Changed(); };
  EUnionCount->OnChange = [this](TObject*) { Changed(); };
  UpdateControls();
}

void TFBarUnion::Changed() {
  UpdateControls();
  if (OnChange && !Suppress) OnChange(this);
}

void TFBarUnion::UpdateControls() {
  const bool active = CBActive->Checked();
  for (TControl* c : std::initializer_list<TControl*>{GBBarUnion, LNone, LFull, LSize, LCustom}) c->SetEnabled(active);
  // The count can be typed only while Custom is chosen.
  for (TControl* c : std::initializer_list<TControl*>{EUnionCount, UDUnionCount}) c->SetEnabled(active && CBCustom->Down());
  // An inactive style is drawn crossed out.
  for (TECCharButton* b : {CBNone, CBFull, CBSize, CBCustom}) b->Invalidate();
}

bool TFBarUnion::GetActive() const { return CBActive->Checked(); }

uint8_t TFBarUnion::GetUnionStyle() const {
  if (CBNone->Down()) return 0;
  if (CBFull->Down()) return 1;
  if (CBSize->Down()) return 2;
  // The typed count, clamped to the up-down's range, becomes the style: "7" gives 8 and "500"
  // gives 101.
  const int typed = StrToIntSafe(Trim(EUnionCount->Text()), UDUnionCount->Position());
  return static_cast<uint8_t>(std::clamp(typed, UDUnionCount->Min, UDUnionCount->Max) + 1);
}

void TFBarUnion::SetActive(bool active) {
  CBActive->SetChecked(active);
  UpdateControls();
}

void TFBarUnion::SetUnionStyle(uint8_t style) {
  TECCharButton* fixed[] = {CBNone, CBFull, CBSize};
  if (style < 3) {
    fixed[style]->SetDown(true);
  } else {
    CBCustom->SetDown(true);
    // Style 4 sets the count to 3, which GetUnionStyle turns back into 4.
    UDUnionCount->SetPosition(std::clamp(style - 1, UDUnionCount->Min, UDUnionCount->Max));
  }
  UpdateControls();
}

void TFBarUnion::SetDialogMode(bool dialog) {
  BBOk->SetVisible(dialog);
  BBCancel->SetVisible(dialog);
  // Without the dialog buttons, which sit at 156, the form ends above them at 150 pixels.
  SetClientHeight(dialog ? 188 : 150);
}

void RegisterBarUnionForms() {
  RegisterForm("FBarUnion", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFBarUnion>(nullptr);
    form->SetActive(true);
    form->SetUnionStyle(4);
    return form;
  });
}

}  // namespace qs
