/*
 * Builds a dialog that asks for one number, laid out from a TCountForm. It holds a label and an
 * edit with an up-down over the form's range, plus a part-only check box for the measure-number
 * form, and OK and Cancel. The constructor loads the check box's choice through TFormBindings and
 * restores the form's place, and the destructor stores both back. The three Ask functions each
 * pick their form, show it modally and return the count or their own cancel value.
 */
#include "palettes/countdialog.h"

#include <algorithm>
#include <memory>

#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "uikit/formparts.h"

namespace qs {

const TCountForm kPageCountForm{"FPageCount", "PauseCountForm", 232, "LCount", "ECount", "UDCount", 0, 20};
const TCountForm kMeasureNumberForm{"FMeasureNumber", "BarNumberForm", 232, "LStart", "EStart", "UDStart", 1, 100, true};
const TCountForm kPauseCountForm{"FPauseCount", "PauseCountForm", 212, "LCount", "ECount", "UDCount", 2, 20};

TFCountDialog::TFCountDialog(TComponent* owner, TSettings* settings, const TCountForm& form)
    : TForm(owner), settings_(settings), section_(form.Section) {
  // The part-only box adds a row of 24 pixels above the buttons.
  const int width = form.Width, height = form.PartOnly ? 128 : 104;
  SetUpDialog(*this, form.Name, width, height);
  MakeControls(*this, {
                          Row(LCount, form.Label, 12, 12, width - 24, 16),
                          Row(ECount, form.Edit, 12, 34, 60, 21).Tab(),
                      });
  UDCount = MakeUpDown(this, this, form.UpDown, ECount, form.Min, form.Max);
  if (form.PartOnly) MakeControls(*this, {Row(CBActivePartOnly, "CBActivePartOnly", 12, 62, 208, 20).Tab()});
  BBOk = MakeOkButton(this, width - 168, height - 34);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, width - 87, height - 34);
  // The language record swaps the form name's first letter for an L: FPageCount gives LPageCount.
  Language = MakeFormLanguage(this, (std::string("L") + (form.Name + 1)).c_str());

  bindings_ = std::make_unique<TFormBindings>(settings_);
  if (form.PartOnly) {
    partOnly_ = std::make_unique<TMeasureNumberSettings>();
    bindings_->Check(CBActivePartOnly, *partOnly_, &TMeasureNumberSettings::ActivePartOnly);
  }
  bindings_->Load();
  // Only the place comes back: the dialog keeps its own size.
  RestoreFormPlace(*this, settings_, section_);
}

TFCountDialog::~TFCountDialog() {
  // These run when the dialog goes out of scope, so the Ask functions store the place after
  // reading the count.
  StoreFormBounds(*this, settings_, section_);
  bindings_->Store();
}

void TFCountDialog::AskMessage(int n) { LCount->SetCaption(Language->GetMessage(n)); }

int TFCountDialog::Count() const { return TypedNumber(*ECount, *UDCount); }

// False when the form has no such box.
bool TFCountDialog::ActivePartOnly() const { return CBActivePartOnly && CBActivePartOnly->Checked(); }

int AskPageCount(TSettings* settings) {
  TFCountDialog dialog(nullptr, settings, kPageCountForm);
  if (dialog.ShowModal() != mrOk) return -1;
  return dialog.Count();
}

bool AskMeasureCount(TSettings* settings, int& count, bool& partOnly) {
  TFCountDialog dialog(nullptr, settings, kMeasureNumberForm);
  dialog.AskMessage(0);
  if (dialog.ShowModal() != mrOk) return false;
  count = dialog.Count();
  partOnly = dialog.ActivePartOnly();
  return true;
}

int AskCountDialog(TSettings* settings, const std::string& caption, int minimum, int position) {
  TFCountDialog dialog(nullptr, settings, kPauseCountForm);
  if (!caption.empty()) dialog.LCount->SetCaption(caption);
  // The minimum is set before the position is clamped to it, so minimum 3 with position 1 starts
  // at 3.
  dialog.UDCount->Min = minimum;
  dialog.UDCount->SetPosition(std::clamp(position, minimum, dialog.UDCount->Max));
  if (dialog.ShowModal() != mrOk) return 0;
  return dialog.Count();
}

void RegisterCountDialogForms() {
  for (const TCountForm* form : {&kPageCountForm, &kMeasureNumberForm, &kPauseCountForm})
    RegisterForm(form->Name, [form](const std::string&) -> std::unique_ptr<TCustomForm> {
      return std::make_unique<TFCountDialog>(nullptr, nullptr, *form);
    });
}

}  // namespace qs
