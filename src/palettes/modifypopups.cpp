/*
 * Builds the Modify palette's two small forms and the packing of a row-alignment choice into one
 * byte. TFHeightTranspose is a drop-down picker: a typed value or a picked preset reports a
 * semitone shift through OnChoose, and its loading_ flag keeps values set from code from being
 * reported. TFAlignMeasure pairs an active check box with three custom-drawn style buttons and two
 * number fields; each change re-enables the dependent controls and then fires OnChange unless
 * Suppress is set. RegisterModifyPopupForms registers a factory for each form under its name,
 * which builds it with sample values.
 */
#include "palettes/modifypopups.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "base/strings.h"
#include "base/text.h"
#include "palettes/glyphpainters.h"
#include "platform/actions.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/settings.h"

namespace qs {

// ------------------------------------------------------- transposition

namespace {
// What a list row takes beside its text: the margins on both sides.
constexpr int kListTextMargins = 8;
}  // namespace

TFHeightTranspose::TFHeightTranspose(TComponent* owner, std::vector<TTransposePreset> presets)
    : TDropDownPicker(owner, "FHeightTranspose", 200, 190), presets_(std::move(presets)) {
  LPitch = Make<TLabel>(this, "LPitch", 8, 10, 110, 16);
  EPitch = Make<TEdit>(this, "EPitch", 122, 8, 52, 21);
  EPitch->SetTabStop(true);
  UDPitch = Make<TUpDown>(this, "UDPitch", 174, 8, 17, 21);
  UDPitch->Min = -127;
  UDPitch->Max = 127;
  UDPitch->SetAssociate(EPitch);
  LVNames = Make<TListBox>(this, "LVNames", 8, 36, 184, 146);
  LVNames->SetTabStop(true);
  TStringList names;
  for (const TTransposePreset& p : presets_) names.Add(p.Name);
  loading_ = true;
  LVNames->SetItems(names);
  if (!presets_.empty()) LVNames->SetItemIndex(0);
  UDPitch->SetPosition(0);
  loading_ = false;
  EPitch->OnChange = [this](TObject*) {
    if (loading_) return;
    // Text that is not a number falls back to the up-down's current position, and the result is
    // clamped to its range, so typing 200 reports 127.
    const int typed = StrToIntSafe(Trim(EPitch->Text()), UDPitch->Position());
    Report(std::clamp(typed, UDPitch->Min, UDPitch->Max));
  };
  LVNames->OnClick = [this](TObject*) {
    const int index = LVNames->ItemIndex();
    // Index is -1 when no row is selected; that and any index past the presets report nothing.
    if (loading_ || index < 0 || index >= static_cast<int>(presets_.size())) return;
    const int shift = presets_[static_cast<size_t>(index)].Shift;
    // Going down, a preset's shift is reported negated: a preset of shift 7 reports 7 when up_ is
    // set and -7 when it is not.
    Report(up_ ? shift : -shift);
    // Only a picked preset closes the drop-down; a typed value reports but leaves it open for
    // further typing.
    CloseAfterChoice();
  };
  Finish();
  FitNames();
}

void TFHeightTranspose::FitNames() {
  // A translated library names its presets at length ("Mi bemolle: ottava
  // e sesta maggiore sotto"): the list, and the picker with it, grows to
  // show every name whole, room kept for the list's scroll bar, up to half
  // the screen.
  int widest = 0;
  for (const TTransposePreset& p : presets_)
    widest = std::max(widest, LimitedTextWidth(TextWidth(LVNames->Font(), Utf8ToUtf16(p.Name))));
  // The list's border and frame: its outer width less its client width.
  const int frame = LVNames->Width() - LVNames->ClientWidth();
  // Example: a widest name of 240, plus 8 for margins, a frame of 4 and a scroll bar of 17 gives
  // 269, unless half the work area is narrower.
  const int needed = std::min(Screen().WorkAreaRect().Width() / 2,
                              widest + kListTextMargins + frame + GetSystemMetrics(SM_CXVSCROLL));
  // The list never shrinks below its designed width of 184.
  if (needed <= LVNames->Width()) return;
  const int grow = needed - LVNames->Width();
  LVNames->SetWidth(needed);
  // The form grows by the same amount as the list, so the list keeps its right margin. In the
  // example above, both grow by 85.
  SetClientWidth(ClientWidth() + grow);
}

void TFHeightTranspose::SetDirection(bool up) { up_ = up; }

void TFHeightTranspose::SetValue(int value) {
  // Setting the up-down's position updates the associated edit, whose OnChange would otherwise
  // report the value back as a choice.
  loading_ = true;
  UDPitch->SetPosition(std::clamp(value, UDPitch->Min, UDPitch->Max));
  // The preset search uses the unclamped value with the direction's sign. The first preset whose
  // shift matches is selected. When none matches, the previous selection stays.
  const int shift = up_ ? value : -value;
  for (size_t i = 0; i < presets_.size(); ++i)
    if (presets_[i].Shift == shift) {
      LVNames->SetItemIndex(static_cast<int>(i));
      break;
    }
  loading_ = false;
}

// Reads the up-down's position, not the edit's text.
int TFHeightTranspose::Value() const { return UDPitch->Position(); }

void TFHeightTranspose::Report(int value) {
  if (OnChoose) OnChoose(this, value);
}

// ------------------------------------------------------- row alignment

uint8_t AlignStyleByte(bool active, int style, int noteInterval, int measureCount) {
  // An inactive system gets 0, whatever its style and numbers are.
  if (!active) return 0;
  switch (style) {
    // Example: interval 12 gives 22; interval 50 is clamped to 39 and gives 49, so the byte stays
    // below the proportional 50.
    case 0: return static_cast<uint8_t>(10 + std::clamp(noteInterval, 0, kMaxEvenNoteInterval));
    case 1: return 50;
    // Example: 3 measures give 103; the largest, 100, gives 200, which still fits in a byte.
    case 2: return static_cast<uint8_t>(100 + std::clamp(measureCount, 1, kMaxRowMeasures));
    default: return 0;
  }
}

TFAlignMeasure::TFAlignMeasure(TComponent* owner) : TForm(owner) {
  SetName("FAlignMeasure");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(340);
  SetClientHeight(214);
  ApplySkinTemplate(*this, skinkind::Small);

  CBActive = Make<TCheckBox>(this, this, "CBActive", 10, 6, 320, 20);
  GBNoteInterval = Make<TGroupBox>(this, this, "GBNoteInterval", 8, 30, 324, 142);
  // The pictures are drawn by their parent, which a group box is not.
  PAlign = Make<TPanel>(this, GBNoteInterval, "PAlign", 8, 18, 308, 62);
  PAlign->SetBevelOuter(bvNone);
  TECCharButton** buttons[] = {&CBEvenly, &CBProportional, &CBPositional};
  TLabel** labels[] = {&LEvenly, &LProportional, &LPositional};
  const char* buttonNames[] = {"CBEvenly", "CBProportional", "CBPositional"};
  const char* labelNames[] = {"LEvenly", "LProportional", "LPositional"};
  // Three columns, each 102 wide. Each 40-wide button is centred in its column at left + 31, and
  // its label spans the whole column.
  for (int i = 0; i < 3; ++i) {
    const int left = i * 102;
    TECCharButton* b = Make<TECCharButton>(this, PAlign, buttonNames[i], left + 31, 0, 40, 40);
    // All three buttons share group 1. GetAlignStyle reads whichever of them is down.
    b->SetGroupIndex(1);
    b->SetCustomDraw(true);
    // The capture of i passes the picture's own style index. The check box's state is passed so
    // each picture can show whether alignment is active. UpdateControls invalidates the buttons to
    // redraw them.
    b->OnDrawCharButton = [this, b, i](TObject*, TCanvas& canvas, TRect rect) {
      DrawAlignMeasureStyle(*b, canvas, CBActive->Checked(), i, rect);
    };
    b->OnClick = [this](TObject*) { Changed(); };
    *buttons[i] = b;
    TLabel* l = Make<TLabel>(this, PAlign, labelNames[i], left, 44, 102, 16);
    l->SetAlignment(taCenter);
    *labels[i] = l;
  }
  // Evenly starts down, matching style 0.
  CBEvenly->SetDown(true);
  LNoteInterval = Make<TLabel>(this, GBNoteInterval, "LNoteInterval", 8, 88, 246, 16);
  ENoteInterval = Make<TEdit>(this, GBNoteInterval, "ENoteInterval", 262, 86, 36, 21);
  UDNoteInterval = Make<TUpDown>(this, GBNoteInterval, "UDNoteInterval", 298, 86, 17, 21);
  UDNoteInterval->Min = 0;
  UDNoteInterval->Max = kMaxEvenNoteInterval;
  UDNoteInterval->SetAssociate(ENoteInterval);
  UDNoteInterval->SetPosition(0);
  LMeasureCount = Make<TLabel>(this, GBNoteInterval, "LMeasureCount", 8, 114, 246, 16);
  EMeasureCount = Make<TEdit>(this, GBNoteInterval, "EMeasureCount", 262, 112, 36, 21);
  UDMeasureCount = Make<TUpDown>(this, GBNoteInterval, "UDMeasureCount", 298, 112, 17, 21);
  UDMeasureCount->Min = 1;
  UDMeasureCount->Max = kMaxRowMeasures;
  UDMeasureCount->SetAssociate(EMeasureCount);
  UDMeasureCount->SetPosition(3);
  BBOk = MakeOkButton(this, 176, 182);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 257, 182);
  LAlignMeasure = MakeFormLanguage(this, "LAlignMeasure");

  CBActive->OnClick = [this](TObject*) { Changed(); };
  ENoteInterval->OnChange = [this](TObject*) { Changed(); };
  EMeasureCount->OnChange = [this](TObject*) { Changed(); };
  // Sets the first enabled states from the check box before any change arrives.
  UpdateControls();
}

void TFAlignMeasure::Changed() {
  // Runs even while Suppress is set, so the enabled states always follow the controls.
  UpdateControls();
  if (OnChange && !Suppress) OnChange(this);
}

void TFAlignMeasure::UpdateControls() {
  const bool active = CBActive->Checked();
  for (TControl* c : std::initializer_list<TControl*>{GBNoteInterval, LEvenly, LProportional, LPositional})
    c->SetEnabled(active);
  for (TControl* c : std::initializer_list<TControl*>{LNoteInterval, ENoteInterval, UDNoteInterval})
    c->SetEnabled(active && CBEvenly->Down());
  for (TControl* c : std::initializer_list<TControl*>{LMeasureCount, EMeasureCount, UDMeasureCount})
    c->SetEnabled(active && CBPositional->Down());
  for (TECCharButton* b : {CBEvenly, CBProportional, CBPositional}) b->Invalidate();
}

bool TFAlignMeasure::GetActive() const { return CBActive->Checked(); }

int TFAlignMeasure::GetAlignStyle() const {
  // Positional is tested first, so it wins if more than one button reads as down.
  if (CBPositional->Down()) return 2;
  if (CBProportional->Down()) return 1;
  return 0;
}

int TFAlignMeasure::GetNoteInterval() const { return TypedNumber(*ENoteInterval, *UDNoteInterval); }
int TFAlignMeasure::GetMeasureCount() const { return TypedNumber(*EMeasureCount, *UDMeasureCount); }

void TFAlignMeasure::SetActive(bool active) {
  // The setters call UpdateControls directly rather than Changed, so a value set from code does
  // not fire OnChange.
  CBActive->SetChecked(active);
  UpdateControls();
}

void TFAlignMeasure::SetAlignStyle(int style) {
  (style == 2 ? CBPositional : style == 1 ? CBProportional : CBEvenly)->SetDown(true);
  UpdateControls();
}

void TFAlignMeasure::SetNoteInterval(int interval) {
  UDNoteInterval->SetPosition(std::clamp(interval, UDNoteInterval->Min, UDNoteInterval->Max));
}

void TFAlignMeasure::SetMeasureCount(int count) {
  UDMeasureCount->SetPosition(std::clamp(count, UDMeasureCount->Min, UDMeasureCount->Max));
}

void TFAlignMeasure::SetDialogMode(bool dialog) {
  BBOk->SetVisible(dialog);
  BBCancel->SetVisible(dialog);
  // 178 is 214 less the 36-pixel strip that holds OK and Cancel, which sit at 182.
  SetClientHeight(dialog ? 214 : 178);
}

void RegisterModifyPopupForms() {
  // The transpose form is built with three sample presets. The direction is up by default, so
  // SetValue(7) selects the preset of shift 7. It hides rather than frees when closed.
  RegisterForm("FHeightTranspose", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFHeightTranspose>(
        nullptr, std::vector<TTransposePreset>{{"B♭ → C", 2}, {"F → C", 7}, {"E♭ → C", 9}});
    form->SetValue(7);
    form->DefaultCloseAction = caHide;
    return form;
  });
  RegisterForm("FAlignMeasure", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFAlignMeasure>(nullptr);
    form->SetActive(true);
    form->SetAlignStyle(0);
    form->SetNoteInterval(12);
    return form;
  });
}

}  // namespace qs
