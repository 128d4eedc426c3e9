/*
 * Builds the count dialog, restores only its place from the settings when made and stores its
 * bounds when destroyed. AskCountDialog sets the label text and the up-down's lower bound, keeps
 * the start position inside the up-down's range, runs the dialog modally and returns what Count
 * reads from the field, or 0 when the dialog ends any other way than OK.
 */
#include "dialogs/pausecount.h"

#include <algorithm>
#include <memory>

#include "base/strings.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "uikit/formparts.h"

namespace qs {
namespace {
constexpr const char* kSection = "PauseCountForm";
}  // namespace

TFPauseCount::TFPauseCount(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetName("FPauseCount");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(212);
  SetClientHeight(104);
  ApplySkinTemplate(*this, skinkind::Normal);
  MakeControls(*this, {
      Row(LCount, "LCount", 12, 12, 188, 16),
      Row(ECount, "ECount", 12, 34, 60, 21).Tab(),
  });
  UDCount = MakeUpDown(this, this, "UDCount", ECount, 2, 20, 2);
  BBOk = MakeOkButton(this, 44, 70);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 125, 70);
  LPauseCount = MakeFormLanguage(this, "LPauseCount");

  // Only the place comes back: the dialog keeps its own size.
  RestoreFormPlace(*this, settings_, kSection);
}

TFPauseCount::~TFPauseCount() {
  StoreFormBounds(*this, settings_, kSection);
}

int TFPauseCount::Count() const { return TypedNumber(*ECount, *UDCount); }

int AskCountDialog(TSettings* settings, const std::string& caption, int minimum, int position) {
  TFPauseCount dialog(nullptr, settings);
  if (!caption.empty()) dialog.LCount->SetCaption(caption);
  dialog.UDCount->Min = minimum;
  // The start is pulled into minimum..Max, e.g. minimum 2 and position 1 start at 2.
  dialog.UDCount->SetPosition(std::clamp(position, minimum, dialog.UDCount->Max));
  // Cancel, Esc or closing the window all give a modal result other than mrOk, so each of them
  // returns 0.
  if (dialog.ShowModal() != mrOk) return 0;
  return dialog.Count();
}

void RegisterPauseCountForms() {
  RegisterForm("FPauseCount", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    // The registered factory makes the dialog with no owner and no settings.
    return std::make_unique<TFPauseCount>(nullptr, nullptr);
  });
}

}  // namespace qs
