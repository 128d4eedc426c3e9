/*
 * Builds the two drop-down pickers of the symbols palette: one for rehearsal-mark numeration, kind
 * and border, one for the measure-number style. It also registers both as forms. Each picker
 * reports a user's choice through OnChange. Preset and SetStyle check radio buttons from stored
 * codes while presetting_ is raised, so that setting a value in code reports nothing. The getters
 * turn the checked buttons back into the same integer codes the setters take. The number picker
 * closes after a choice, while the rehearsal picker stays open across clicks.
 */
#include "palettes/symbolsoptions.h"

#include <memory>

#include "platform/stdctrls.h"
#include "uikit/formparts.h"

namespace qs {

namespace {

// Every choice is a 20-pixel-high radio button that takes part in the tab order.
TRadioButton* Choice(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width) {
  auto* rb = Make<TRadioButton>(owner, parent, name, left, top, width, 20);
  rb->SetTabStop(true);
  return rb;
}

}  // namespace

TFRehearsalMark::TFRehearsalMark(TComponent* owner) : TDropDownPicker(owner, "FRehearsalMark", 420, 104) {
  RGNumeration = Make<TGroupBox>(this, "RGNumeration", 4, 2, 144, 98);
  RBAutomatic = Choice(this, RGNumeration, "RBAutomatic", 8, 22, 130);
  RBCustom = Choice(this, RGNumeration, "RBCustom", 8, 46, 130);
  RGKind = Make<TGroupBox>(this, "RGKind", 152, 2, 124, 98);
  RBLetters = Choice(this, RGKind, "RBLetters", 8, 22, 110);
  RBDigits = Choice(this, RGKind, "RBDigits", 8, 46, 110);
  RGBorder = Make<TGroupBox>(this, "RGBorder", 280, 2, 136, 98);
  RBNone = Choice(this, RGBorder, "RBNone", 8, 22, 122);
  RBRectangle = Choice(this, RGBorder, "RBRectangle", 8, 46, 122);
  RBCircle = Choice(this, RGBorder, "RBCircle", 8, 70, 122);
  for (TRadioButton* rb : {RBAutomatic, RBCustom, RBLetters, RBDigits, RBNone, RBRectangle, RBCircle})
    rb->OnClick = [this](TObject*) {
      // presetting_ is raised only inside Preset, so only a user's click reaches OnChange.
      if (!presetting_ && OnChange) OnChange(*this);
    };
  // Starts at automatic numeration, letters and a rectangle border, the same codes
  // TSymbolsSettings gives by default.
  Preset(0, 0, 1);
  Finish();
}

// Any numeration other than 1 counts as automatic and any kind other than 1 as letters. A border
// kind other than 0 or 2 checks the rectangle; for example, border 5 checks RBRectangle.
void TFRehearsalMark::Preset(int numeration, int kind, int border) {
  presetting_ = true;
  (numeration == 1 ? RBCustom : RBAutomatic)->SetChecked(true);
  (kind == 1 ? RBDigits : RBLetters)->SetChecked(true);
  (border == 0 ? RBNone : border == 2 ? RBCircle : RBRectangle)->SetChecked(true);
  presetting_ = false;
}

int TFRehearsalMark::GetNumeration() const { return RBCustom->Checked() ? 1 : 0; }
int TFRehearsalMark::GetKind() const { return RBDigits->Checked() ? 1 : 0; }
int TFRehearsalMark::GetBorderKind() const { return RBCircle->Checked() ? 2 : RBRectangle->Checked() ? 1 : 0; }

TFNumber::TFNumber(TComponent* owner) : TDropDownPicker(owner, "FNumber", 224, 104) {
  RBBar = Choice(this, this, "RBBar", 8, 4, 210);
  RBRow = Choice(this, this, "RBRow", 8, 28, 210);
  RBPage = Choice(this, this, "RBPage", 8, 52, 210);
  RBTen = Choice(this, this, "RBTen", 8, 76, 210);
  for (TRadioButton* rb : {RBBar, RBRow, RBPage, RBTen})
    rb->OnClick = [this](TObject*) {
      if (presetting_) return;
      if (OnChange) OnChange(*this);
      // Closes as soon as a style is picked, after OnChange has reported it.
      CloseAfterChoice();
    };
  SetStyle(0);
  Finish();
}

int TFNumber::GetStyle() const { return RBTen->Checked() ? 3 : RBPage->Checked() ? 2 : RBRow->Checked() ? 1 : 0; }

// A style outside 1 to 3 falls back to RBBar, code 0.
void TFNumber::SetStyle(int style) {
  presetting_ = true;
  (style == 3 ? RBTen : style == 2 ? RBPage : style == 1 ? RBRow : RBBar)->SetChecked(true);
  presetting_ = false;
}

void RegisterSymbolsOptionForms() {
  // Shown alone by the form tools, which free them: closing only hides.
  RegisterForm("FRehearsalMark", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFRehearsalMark>(nullptr);
    form->DefaultCloseAction = caHide;
    return form;
  });
  RegisterForm("FNumber", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFNumber>(nullptr);
    form->DefaultCloseAction = caHide;
    return form;
  });
}

}  // namespace qs
