// The Libraries menu's transpositions and instruments: their lists edit
// the program's libraries, which the new-score wizard and the part
// properties offer.
#include "app/mainwindow.h"
#include "dialogs/libraries.h"
#include "dialogs/librarydialogs.h"

namespace qs {

void TFProgramModule::ATransportsExecute() {
  if (!Transports) return;
  TFTransportList dialog(nullptr, *Transports);
  dialog.ShowModal();
}

void TFProgramModule::AInstrumentsExecute() {
  if (!Instruments) return;
  TFInstrumentList dialog(nullptr, *Instruments, Transports.get());
  dialog.ShowModal();
}

}  // namespace qs
