#pragma once
// The open pop-up (see SetActivePopup) may ask to close when the keyboard
// leaves the control it drops from: another control taking the focus, or
// the program's windows losing the activation to another program or
// window. It is told then through PressOutside, as of a press outside it.
#include "platform/forms.h"

namespace qs {

// popup asks while it is the active pop-up, keeper being the control that
// keeps the focus meanwhile (one pop-up at a time asks).
void CloseOnFocusLoss(TPopupKeyTarget* popup, TWinControl* keeper);
// popup no longer asks (it closed).
void EndCloseOnFocusLoss(TPopupKeyTarget* popup);

}  // namespace qs
