/*
 * Builds the measure properties dialog in code and maps its controls to and from a measure's
 * packed values: a time signature word, a page break value, a line break flag and a bar join
 * style. Each setter fills controls from a value and ends in UpdateEnabled, which enables the
 * controls that each check box governs. The getters read the values back from the controls. The
 * four join buttons share group index 1 and draw their own pictures, the custom one using the
 * group size typed in EJoinCount.
 */
#include "dialogs/measureproperties.h"

#include <algorithm>
#include <memory>

#include "base/strings.h"
#include "palettes/glyphpainters.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/interface.h"

namespace qs {

namespace {

// The note units CBSizeDoles offers; an item's index selects its text here.
constexpr const char* kUnits[] = {"2", "4", "8", "16", "32", "64"};

}  // namespace

TFMeasureProperties::TFMeasureProperties(TComponent* owner) : TForm(owner) {
  SetName("FMeasureProperties");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(360);
  SetClientHeight(356);
  ApplySkinTemplate(*this, skinkind::Normal);

  MakeControls(*this, {
      Row(GBSize, "GBSize", 8, 8, 344, 78),
      Row(CBSizeActive, "CBSizeActive", 10, 18, 324, 20).In(GBSize),
      Row(LNotesCount, "LNotesCount", 26, 48, 76, 16).In(GBSize),
      Row(ENotesCount, "ENotesCount", 104, 44, 40, 21).In(GBSize),
      Row(LSizeDoles, "LSizeDoles", 170, 48, 100, 16).In(GBSize),
      Row(CBSizeDoles, "CBSizeDoles", 276, 44, 56, 21).In(GBSize),
      Row(CBLineBreak, "CBLineBreak", 10, 94, 342, 20),
      Row(CBPageBreak, "CBPageBreak", 10, 116, 342, 20),
      Row(LPageCount, "LPageCount", 26, 144, 200, 16),
      Row(EPageCount, "EPageCount", 230, 140, 40, 21),
      Row(GBJoin, "GBJoin", 8, 170, 344, 140),
      Row(CBJoinActive, "CBJoinActive", 10, 18, 324, 20).In(GBJoin),
      // The join pictures are drawn by their parent, which a group box is
      // not.
      Row(PJoin, "PJoin", 8, 42, 328, 62).In(GBJoin),
      Row(CBJoinNone, "CBJoinNone", 22, 0, 40, 40).In(PJoin),
      Row(LJoinNone, "LJoinNone", 0, 44, 82, 16).In(PJoin),
      Row(CBJoinFull, "CBJoinFull", 106, 0, 40, 40).In(PJoin),
      Row(LJoinFull, "LJoinFull", 84, 44, 82, 16).In(PJoin),
      Row(CBJoinSize, "CBJoinSize", 190, 0, 40, 40).In(PJoin),
      Row(LJoinSize, "LJoinSize", 168, 44, 82, 16).In(PJoin),
      Row(CBJoinCustom, "CBJoinCustom", 274, 0, 40, 40).In(PJoin),
      Row(LJoinCustom, "LJoinCustom", 252, 44, 82, 16).In(PJoin),
      Row(EJoinCount, "EJoinCount", 268, 108, 34, 21).In(GBJoin),
  });
  // Ranges: 1..128 beats, a page count of 0..100 and a custom join size of 2..100.
  UDNotesCount = MakeUpDown(this, GBSize, "UDNotesCount", ENotesCount, 1, 128);
  UDPageCount = MakeUpDown(this, this, "UDPageCount", EPageCount, 0, 100);
  UDJoinCount = MakeUpDown(this, GBJoin, "UDJoinCount", EJoinCount, 2, 100);
  CBSizeDoles->SetStyle(csDropDownList);
  TStringList units;
  for (const char* u : kUnits) units.Add(u);
  CBSizeDoles->SetItems(units);
  PJoin->SetBevelOuter(bvNone);
  BBOk = MakeOkButton(this, 116, 322);
  // OK closes with mrOk directly, with no check of the values first.
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 196, 322);
  MakeControls(*this, {Row(BBHelp, "BBHelp", 276, 322, 75, 25)});
  LMeasureProperties = MakeFormLanguage(this, "LMeasureProperties");

  BindJoinButtons();
  EJoinCount->OnChange = [this](TObject*) { CBJoinCustom->Invalidate(); };
  BBHelp->OnClick = [](TObject*) { ShowHelpTopic("MeasureProp"); };
  for (TCheckBox* box : {CBSizeActive, CBPageBreak, CBJoinActive})
    box->OnClick = [this](TObject*) { UpdateEnabled(); };
  // Starts from the 4/4 default with the size box unchecked.
  SetTimeSignature(0);
}

// Each join style's button draws its picture; the custom one shows the
// group size typed beside it.
void TFMeasureProperties::BindJoinButtons() {
  TECCharButton* buttons[] = {CBJoinNone, CBJoinFull, CBJoinSize, CBJoinCustom};
  for (int i = 0; i < 4; ++i) {
    TECCharButton* b = buttons[i];
    b->SetGroupIndex(1);
    b->SetCustomDraw(true);
    b->OnDrawCharButton = [this, b, i](TObject*, TCanvas& canvas, TRect rect) {
      // Buttons 0..2 draw styles 0..2, and the custom button draws the typed size + 1 (4 typed
      // draws style 5), the same encoding GetJoinStyle returns.
      const int style = i < 3 ? i : TypedNumber(*EJoinCount, *UDJoinCount) + 1;
      // The join box's state is passed so the pictures draw differently while joins are off.
      DrawBarUnionStyle(*b, canvas, CBJoinActive->Checked(), style, rect);
    };
    b->OnClick = [this](TObject*) { UpdateEnabled(); };
  }
  for (TLabel* l : {LJoinNone, LJoinFull, LJoinSize, LJoinCustom}) l->SetAlignment(taCenter);
  // None is the style selected by default.
  CBJoinNone->SetDown(true);
}

void TFMeasureProperties::UpdateEnabled() {
  const bool page = CBPageBreak->Checked(), size = CBSizeActive->Checked(), join = CBJoinActive->Checked();
  for (TControl* c : std::initializer_list<TControl*>{LPageCount, EPageCount, UDPageCount}) c->SetEnabled(page);
  for (TControl* c : std::initializer_list<TControl*>{LNotesCount, ENotesCount, UDNotesCount, LSizeDoles, CBSizeDoles})
    c->SetEnabled(size);
  for (TControl* c : std::initializer_list<TControl*>{LJoinNone, LJoinFull, LJoinSize, LJoinCustom}) c->SetEnabled(join);
  // The size edit works only while joins are active and the custom style is chosen.
  for (TControl* c : std::initializer_list<TControl*>{EJoinCount, UDJoinCount})
    c->SetEnabled(join && CBJoinCustom->Down());
  // The pictures are crossed out while the measure has no style of its own.
  for (TECCharButton* b : {CBJoinNone, CBJoinFull, CBJoinSize, CBJoinCustom}) b->Invalidate();
}

void TFMeasureProperties::SetTimeSignature(uint16_t word) {
  // A zero word leaves the check box as it was.
  if (word != 0) CBSizeActive->SetChecked(true);
  // The high byte holds the beat count and the low byte the unit, so 0x0308 gives 3 beats of 8;
  // zero gives 4/4.
  const int beats = word ? word >> 8 : 4;
  const int unit = word ? word & 0xFF : 4;
  UDNotesCount->SetPosition(std::clamp(beats, UDNotesCount->Min, UDNotesCount->Max));
  int index = -1;
  for (int i = 0; i < 6; ++i)
    if (StrToIntSafe(kUnits[i], 0) == unit) index = i;
  CBSizeDoles->SetItemIndex(index);
  UpdateEnabled();
}

void TFMeasureProperties::SetStaveBreak(bool flag) {
  CBLineBreak->SetChecked(flag);
  UpdateEnabled();
}

void TFMeasureProperties::SetJoinActive(bool flag) {
  CBJoinActive->SetChecked(flag);
  UpdateEnabled();
}

void TFMeasureProperties::SetPageBreak(uint16_t value) {
  CBPageBreak->SetChecked(value != 0);
  // The stored value is the count + 1 so that 0 can mean no break: 2 shows 1. Zero leaves the
  // typed count as it was.
  if (value > 0) UDPageCount->SetPosition(std::clamp(value - 1, UDPageCount->Min, UDPageCount->Max));
  UpdateEnabled();
}

void TFMeasureProperties::SetJoinStyle(uint8_t style) {
  TECCharButton* buttons[] = {CBJoinNone, CBJoinFull, CBJoinSize};
  if (style < 3) {
    buttons[style]->SetDown(true);
  } else {
    CBJoinCustom->SetDown(true);
    // Styles from 3 up are custom with size style - 1, so 4 shows 3 and 255 is clamped to 100.
    UDJoinCount->SetPosition(std::clamp(style - 1, UDJoinCount->Min, UDJoinCount->Max));
  }
  UpdateEnabled();
}

uint16_t TFMeasureProperties::GetTimeSignature() const {
  if (!CBSizeActive->Checked()) return 0;
  const int index = CBSizeDoles->ItemIndex();
  // Falls back to a unit of 4 when no unit is selected.
  const int unit = index >= 0 && index < 6 ? StrToIntSafe(kUnits[index], 4) : 4;
  return static_cast<uint16_t>(TimeWord(TypedNumber(*ENotesCount, *UDNotesCount), unit));
}

bool TFMeasureProperties::GetStaveBreak() const { return CBLineBreak->Checked(); }
bool TFMeasureProperties::GetJoinActive() const { return CBJoinActive->Checked(); }

uint16_t TFMeasureProperties::GetPageBreak() const {
  // Inverse of SetPageBreak: a typed 1 returns 2.
  return CBPageBreak->Checked() ? static_cast<uint16_t>(TypedNumber(*EPageCount, *UDPageCount) + 1) : 0;
}

uint8_t TFMeasureProperties::GetJoinStyle() const {
  if (CBJoinNone->Down()) return 0;
  if (CBJoinFull->Down()) return 1;
  if (CBJoinSize->Down()) return 2;
  // The custom style is the typed size + 1, so the smallest size, 2, returns 3, just above the
  // three fixed styles.
  return static_cast<uint8_t>(TypedNumber(*EJoinCount, *UDJoinCount) + 1);
}

void RegisterMeasurePropertiesForms() {
  RegisterForm("FMeasureProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFMeasureProperties>(nullptr);
    // A 3/4 sample with a stored page break of 2 and custom join style 4.
    form->SetTimeSignature(TimeWord(3, 4));
    form->SetPageBreak(2);
    form->SetJoinActive(true);
    form->SetJoinStyle(4);
    return form;
  });
}

}  // namespace qs
