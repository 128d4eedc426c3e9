// The main window's View commands.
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

namespace {
// Zoom moves in steps of 25 percent between 25 and 900; from 100, eight steps up reach 900 and
// three steps down reach 25.
constexpr int kZoomStep = 25, kZoomMin = 25, kZoomMax = 900;
}  // namespace

using namespace commandkeys;
using S = TCommandState;

// Each View command acts on the active score window and does nothing when no window is active.
void TViewCommands::AGotoBeginExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->GotoScoreStart();
}

void TViewCommands::AGotoEndExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->GotoScoreEnd();
}

void TViewCommands::AFirstExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->GotoPage(0);
}

// The page is counted from the cursor's page, and no bound is checked here, so on page 0 this asks
// for page -1.
void TViewCommands::APrevExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->GotoPage(view->CursorPosition.Page - 1);
}

void TViewCommands::ANextExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->GotoPage(view->CursorPosition.Page + 1);
}

// This command goes through the active editor's window and the score's count of laid-out pages.
// Pages count from zero, as AFirst's GotoPage(0) shows, so with 5 pages the last is page 4.
void TViewCommands::ALastExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->QSWindow->GotoPage(doc->Score().LaidOutPages - 1);
}

void TViewCommands::AZoomInExecute() {
  // The limit is tested before the step is added, so one more step is taken whenever the zoom is
  // still under 900.
  if (TQSWindow* view = main_.ActiveScoreWindow())
    if (view->Zoom < kZoomMax) view->SetZoom(view->Zoom + kZoomStep);
}

void TViewCommands::AZoomOutExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow())
    if (view->Zoom > kZoomMin) view->SetZoom(view->Zoom - kZoomStep);
}

// This sets 100 directly, whatever steps were taken before.
void TViewCommands::AActualScaleExecute() {
  if (TQSWindow* view = main_.ActiveScoreWindow()) view->SetZoom(100);
}

// Each row gives the action's name, its shortcut (0 for none), -1, the command state S::Document,
// and a handler that reaches the method through the TCommandAreas::View member.
void TViewCommands::AddRows(std::vector<TCommand>& table) {
  using M = TViewCommands;
  table.push_back({"AGotoBegin", 0, -1, S::Document, Handler(&TCommandAreas::View, &M::AGotoBeginExecute)});
  table.push_back({"AGotoEnd", 0, -1, S::Document, Handler(&TCommandAreas::View, &M::AGotoEndExecute)});
  table.push_back({"AFirst", 0, -1, S::Document, Handler(&TCommandAreas::View, &M::AFirstExecute)});
  table.push_back({"APrev", 0, -1, S::Document, Handler(&TCommandAreas::View, &M::APrevExecute)});
  table.push_back({"ANext", 0, -1, S::Document, Handler(&TCommandAreas::View, &M::ANextExecute)});
  table.push_back({"ALast", 0, -1, S::Document, Handler(&TCommandAreas::View, &M::ALastExecute)});
  table.push_back({"AZoomIn", Ctrl('I'), -1, S::Document, Handler(&TCommandAreas::View, &M::AZoomInExecute)});
  table.push_back({"AZoomOut", Ctrl('U'), -1, S::Document, Handler(&TCommandAreas::View, &M::AZoomOutExecute)});
  table.push_back({"AActualScale", Ctrl('Q'), -1, S::Document, Handler(&TCommandAreas::View, &M::AActualScaleExecute)});
}

}  // namespace qs
