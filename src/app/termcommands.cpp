// The Templates menu's expressions: the library editor and the tempo
// values of the expressions; the dynamics dialog with the values of the
// dynamic expressions on its second page.
#include "app/fileeditor.h"
#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "palettes/dynamics.h"
#include "palettes/terms.h"
#include "palettes/termsettings.h"
#include "score/score.h"

namespace qs {

namespace {

// The open scores play their expressions as the library now says.
void RelayoutDocuments(TFProgramModule& main) {
  for (int i = 0; i < main.DocumentCount(); ++i)
    if (TFFileEditor* doc = main.Document(i)) doc->Score().Recalculate(0);
}

}  // namespace

void TLibraryCommands::ATermListExecute() {
  auto* terms = dynamic_cast<TFTerms*>(main_.Palette(main_.PaletteIndex("Terms")));
  if (terms && terms->EditLibrary()) RelayoutDocuments(main_);
}

void TLibraryCommands::ATempoExecute() {
  auto* terms = dynamic_cast<TFTerms*>(main_.Palette(main_.PaletteIndex("Terms")));
  if (!terms) return;
  TFTermSettings dialog(nullptr, terms, tkTempo);
  // Closing saves the values.
  dialog.ShowModal();
  RelayoutDocuments(main_);
}

void TLibraryCommands::ADynamicExecute() {
  TFDynamics dialog(nullptr, main_.PlaybackValues());
  dialog.ShowModal();
}

TCustomForm* TLibraryCommands::TermPage(TComponent* owner, int kind) {
  auto* terms = dynamic_cast<TFTerms*>(main_.Palette(main_.PaletteIndex("Terms")));
  if (!terms) return nullptr;
  // The page edits the library's expressions of its kind and writes the
  // library when its window goes; the open scores then play them so.
  auto* page = new TFTermSettings(owner, terms, kind);
  page->SaveWhenFreed = true;
  page->OnSaved = [this] { RelayoutDocuments(main_); };
  return page;
}

}  // namespace qs
