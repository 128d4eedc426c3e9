// The Libraries menu's transpositions and instruments: their lists edit
// the program's libraries, which the new-score wizard and the part
// properties offer.
#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "dialogs/libraries.h"
#include "dialogs/librarydialogs.h"

namespace qs {

// Does nothing without a loaded transpositions library; otherwise the list dialog gets that
// library and runs modally, and is destroyed when it closes.
void TLibraryCommands::ATransportsExecute() {
  if (!main_.Transports) return;
  TFTransportList dialog(nullptr, *main_.Transports);
  dialog.ShowModal();
}

// The instruments dialog also gets the transpositions library, as a pointer that is null when none
// is loaded.
void TLibraryCommands::AInstrumentsExecute() {
  if (!main_.Instruments) return;
  TFInstrumentList dialog(nullptr, *main_.Instruments, main_.Transports.get());
  dialog.ShowModal();
}



using namespace commandkeys;
using S = TCommandState;

// Appends the Libraries area's nine commands, all in the Always state with the same numeric
// fields, each bound through the Library command area.
void TLibraryCommands::AddRows(std::vector<TCommand>& table) {
  using M = TLibraryCommands;
  table.push_back({"ASymbolList", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::ASymbolListExecute)});
  table.push_back({"ATermList", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::ATermListExecute)});
  table.push_back({"ADynamic", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::ADynamicExecute)});
  table.push_back({"ATempo", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::ATempoExecute)});
  table.push_back({"AChordList", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::AChordListExecute)});
  table.push_back({"ADrumMap", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::ADrumMapExecute)});
  table.push_back({"AGuitars", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::AGuitarsExecute)});
  table.push_back({"ATransports", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::ATransportsExecute)});
  table.push_back({"AInstruments", 0, -1, S::Always, Handler(&TCommandAreas::Library, &M::AInstrumentsExecute)});
}

}  // namespace qs
