// The main window's Window commands.
#include "app/actionstates.h"
#include "app/commandareas.h"
#include "app/commands.h"
#include "app/fileeditor.h"
#include "app/helpcommands.h"
#include "app/mainwindow.h"
#include "app/pageviewer.h"
#include "app/startup.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "chords/chordspalette.h"
#include "chords/guitarpalette.h"
#include "dialogs/libraries.h"
#include "dialogs/measureproperties.h"
#include "editing/measureprops.h"
#include "editing/structure.h"
#include "interchange/importmidiform.h"
#include "palettes/barunion.h"
#include "palettes/expanded.h"
#include "palettes/countdialog.h"
#include "palettes/notes.h"
#include "palettes/symbolpickers.h"
#include "palettes/terms.h"
#include "platform/actions.h"
#include "platform/comctrls.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/paths.h"
#include "playback/messages.h"
#include "playback/midiports.h"
#include "playback/noteports.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/catalogue.h"
#include "uikit/formparts.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/messagebox.h"
#include "uikit/pagecontrol.h"
#include "view/window.h"
#include <algorithm>
#include <exception>

namespace qs {

using namespace commandkeys;
using S = TCommandState;

// The numbers 0 to 10 passed to HidePalette follow the order of the rows in AddRows, from Notes to
// Navigator; changing one makes the command act on another palette page.
void TWindowCommands::ANotesExecute() { HidePalette(0); }

void TWindowCommands::ASymbolsExecute() { HidePalette(1); }

void TWindowCommands::AExpandedExecute() { HidePalette(2); }

void TWindowCommands::ATermsExecute() { HidePalette(3); }

void TWindowCommands::AChordsExecute() { HidePalette(4); }

void TWindowCommands::AIntervalsExecute() { HidePalette(5); }

void TWindowCommands::ADesignExecute() { HidePalette(6); }

void TWindowCommands::APianoExecute() { HidePalette(7); }

void TWindowCommands::AGuitarExecute() { HidePalette(8); }

void TWindowCommands::AModifyExecute() { HidePalette(9); }

void TWindowCommands::ANavigatorExecute() { HidePalette(10); }

// Recording and Playing are not given to HidePalette: they go to the Play command area as the last
// two pages counted by kToolPageCount, so they stay the last two however many pages come before
// them.
void TWindowCommands::ARecordingExecute() { main_.Commands().Play.HidePlayPage(kToolPageCount - 2); }

// kToolPageCount - 1 is the very last page and Recording's kToolPageCount - 2 the one before it;
// swapping the two offsets swaps what the two commands act on.
void TWindowCommands::APlayingExecute() { main_.Commands().Play.HidePlayPage(kToolPageCount - 1); }

// Appends thirteen rows to the shared command table, one per Execute method above. Each handler
// pairs TCommandAreas::Window with a member pointer, so the table reaches this object through the
// main window's command areas rather than holding a pointer to it.
void TWindowCommands::AddRows(std::vector<TCommand>& table) {
  using M = TWindowCommands;
  // Every row uses S::Always, -1 and true alike; the rows differ only in name, Alt letter and
  // handler. The thirteen Alt letters are all different: Navigator takes V and Playing takes L
  // because Notes already has N and Piano has P. A new row needs a letter not yet on this list.
  table.push_back({"ANotes", Alt('N'), -1, S::Always, Handler(&TCommandAreas::Window, &M::ANotesExecute), true});
  table.push_back({"ASymbols", Alt('S'), -1, S::Always, Handler(&TCommandAreas::Window, &M::ASymbolsExecute), true});
  table.push_back({"AExpanded", Alt('E'), -1, S::Always, Handler(&TCommandAreas::Window, &M::AExpandedExecute), true});
  table.push_back({"ATerms", Alt('T'), -1, S::Always, Handler(&TCommandAreas::Window, &M::ATermsExecute), true});
  table.push_back({"AChords", Alt('C'), -1, S::Always, Handler(&TCommandAreas::Window, &M::AChordsExecute), true});
  table.push_back({"AIntervals", Alt('I'), -1, S::Always, Handler(&TCommandAreas::Window, &M::AIntervalsExecute), true});
  table.push_back({"ADesign", Alt('D'), -1, S::Always, Handler(&TCommandAreas::Window, &M::ADesignExecute), true});
  table.push_back({"APiano", Alt('P'), -1, S::Always, Handler(&TCommandAreas::Window, &M::APianoExecute), true});
  table.push_back({"AGuitar", Alt('G'), -1, S::Always, Handler(&TCommandAreas::Window, &M::AGuitarExecute), true});
  table.push_back({"AModify", Alt('M'), -1, S::Always, Handler(&TCommandAreas::Window, &M::AModifyExecute), true});
  table.push_back({"ANavigator", Alt('V'), -1, S::Always, Handler(&TCommandAreas::Window, &M::ANavigatorExecute), true});
  table.push_back({"ARecording", Alt('R'), -1, S::Always, Handler(&TCommandAreas::Window, &M::ARecordingExecute), true});
  table.push_back({"APlaying", Alt('L'), -1, S::Always, Handler(&TCommandAreas::Window, &M::APlayingExecute), true});
}

}  // namespace qs
