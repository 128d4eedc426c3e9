// File > New: the new-score wizard makes the score of a new document.
#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "chords/guitarpalette.h"
#include "dialogs/libraries.h"
#include "dialogs/newcomposition.h"
#include "score/score.h"

namespace qs {

TFFileEditor* TFileCommands::NewDocumentFromWizard() {
  auto editor = std::make_unique<TFFileEditor>(&main_);
  // A tablature staff may take the strings of a guitar of the guitar page.
  const TFNewComposition::TGuitarList* guitars = nullptr;
  if (auto* page = dynamic_cast<TFGuitar*>(main_.Palette(main_.PaletteIndex("Guitar")))) guitars = &page->Guitars();
  if (!RunNewCompositionWizard(main_.settings_, main_.Instruments.get(), main_.Transports.get(), guitars,
                               editor->Score()))
    return nullptr;
  editor->Score().Recalculate(0);
  return main_.AddNewDocument(std::move(editor));
}

}  // namespace qs
