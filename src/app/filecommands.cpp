// The main window's File commands.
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
// The main window's message of the open dialog's file types.
constexpr int kOpenFilter = 2;
}  // namespace

using namespace commandkeys;
using S = TCommandState;

void TFileCommands::ANewExecute() { NewDocumentFromWizard(); }

void TFileCommands::AOpenExecute() {
  TOpenDialog dialog(nullptr);
  // The file types come from message 2 of the main window's language component.
  dialog.Filter = main_.LProgramModule->GetMessage(kOpenFilter);
  // Several files may be chosen; each chosen file and its folder must exist.
  dialog.Options = ofAllowMultiSelect | ofFileMustExist | ofPathMustExist;
  dialog.Language = InterfaceLanguage();
  if (!dialog.Execute()) return;
  // When Files is empty the one FileName is opened.
  const std::vector<std::string> files = dialog.Files.empty() ? std::vector<std::string>{dialog.FileName} : dialog.Files;
  // Each file is opened in the order the dialog gives; the active tool is applied once, after the
  // last.
  for (const std::string& file : files) main_.OpenDocument(file, true);
  main_.ApplyActiveTool();
}

void TFileCommands::ACloseExecute() { main_.CloseEditor(main_.ActiveEditor()); }

void TFileCommands::ACloseAllExecute() {
  // From the last tab to the first. A document kept open (Cancel in its
  // question, or a save that failed) ends the command: the user turns to
  // it, and the documents before it stay as they are. Imported files go
  // into the reopen list too.
  for (int i = main_.DocumentCount() - 1; i >= 0; --i) {
    TFFileEditor* editor = main_.Document(i);
    // The name is read before closing, as the editor is gone once CloseEditor has closed it.
    const std::string imported = editor && editor->Imported ? editor->FileName() : std::string();
    // A document that stays open stops the loop, so the documents before it are not asked about.
    if (!main_.CloseEditor(editor)) return;
    if (!imported.empty()) AddToReopen(imported);
  }
}

void TFileCommands::ASaveExecute() {
  // Without an active editor Save and Save As do nothing.
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->Save();
}

void TFileCommands::ASaveAsExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) doc->SaveAs();
}

void TFileCommands::AExitExecute() { main_.Close(); }

// The rows are appended in the order of the File menu; each handler is bound to the File area's
// object.
void TFileCommands::AddRows(std::vector<TCommand>& table) {
  using M = TFileCommands;
  table.push_back({"ANew", Ctrl('N'), -1, S::Always, Handler(&TCommandAreas::File, &M::ANewExecute)});
  table.push_back({"AOpen", Ctrl('O'), -1, S::Always, Handler(&TCommandAreas::File, &M::AOpenExecute)});
  table.push_back({"AClose", 0, -1, S::Document, Handler(&TCommandAreas::File, &M::ACloseExecute)});
  table.push_back({"ACloseAll", 0, -1, S::Document, Handler(&TCommandAreas::File, &M::ACloseAllExecute)});
  // Save is enabled only while the document is modified; Save As is enabled whenever one is open.
  table.push_back({"ASave", Ctrl('S'), -1, S::Modified, Handler(&TCommandAreas::File, &M::ASaveExecute)});
  table.push_back({"ASaveAs", 0, -1, S::Document, Handler(&TCommandAreas::File, &M::ASaveAsExecute)});
  table.push_back({"AExportImage", 0, -1, S::Document, Handler(&TCommandAreas::File, &M::AExportImageExecute)});
  table.push_back({"AExportPDF", 0, -1, S::Document, Handler(&TCommandAreas::File, &M::AExportPDFExecute)});
  table.push_back({"AExportWave", 0, -1, S::Document, Handler(&TCommandAreas::File, &M::AExportWaveExecute)});
  // Saving a symbol or a chord depends on what the document can save from its selection, not on
  // whether it is modified.
  table.push_back({"ASaveSymbol", 0, -1, S::CanSaveSymbol, Handler(&TCommandAreas::File, &M::ASaveSymbolExecute)});
  table.push_back({"ASaveSymbolAs", 0, -1, S::CanSaveSymbol, Handler(&TCommandAreas::File, &M::ASaveSymbolAsExecute)});
  table.push_back({"ASaveChord", 0, -1, S::CanSaveChord, Handler(&TCommandAreas::File, &M::ASaveChordExecute)});
  table.push_back({"ASaveChordAs", 0, -1, S::CanSaveChord, Handler(&TCommandAreas::File, &M::ASaveChordAsExecute)});
  table.push_back({"AMailTo", 0, -1, S::Document, Handler(&TCommandAreas::File, &M::AMailToExecute)});
  table.push_back({"APrint", Ctrl('P'), -1, S::Document, Handler(&TCommandAreas::File, &M::APrintExecute)});
  table.push_back({"APreview", 0, -1, S::Document, Handler(&TCommandAreas::File, &M::APreviewExecute)});
  // New, Open and Exit are always enabled, even with no document open.
  table.push_back({"AExit", Ctrl('E'), -1, S::Always, Handler(&TCommandAreas::File, &M::AExitExecute)});
}

}  // namespace qs
