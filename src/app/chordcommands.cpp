// The chord library's commands: the chord list, saving the selected notes
// as a library chord or into a chord file of the user's choice, the name
// of the selected chord symbols edited in a dialog, and the guitar
// library's editor.
#include <memory>
#include <utility>
#include <vector>

#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "chords/chorddialogs.h"
#include "chords/chordfile.h"
#include "chords/chordspalette.h"
#include "chords/guitarlist.h"
#include "chords/guitarpalette.h"
#include "dialogs/libraries.h"
#include "editing/properties.h"
#include "uikit/settings.h"
#include "view/window.h"

namespace qs {

TFChords* TLibraryCommands::ChordsPalette() {
  return dynamic_cast<TFChords*>(main_.Palette(main_.PaletteIndex("Chords")));
}

void TLibraryCommands::AChordListExecute() {
  TFChords* chords = ChordsPalette();
  if (!chords) return;
  TFChordList dialog(nullptr, main_.settings_, *chords);
  dialog.ShowModal();
}

void TFileCommands::SaveChord(bool exportMode) {
  TFChords* chords = main_.Commands().Library.ChordsPalette();
  TQSWindow* view = main_.ActiveScoreWindow();
  if (!chords || !view) return;
  auto chord = std::make_unique<TQSChordDescription>();
  chord->FixedOctave = 1;
  chord->Loaded = true;
  CopySelectedChordNotes(*view, *chord);
  TFChordProperties dialog(nullptr, main_.settings_, *chords);
  dialog.SetChord(chord.get());
  dialog.SetExportMode(exportMode);
  dialog.SetFileNameVisible(true);
  if (dialog.ShowModal() == mrOk) chords->AddChord(std::move(chord));
}

void TFileCommands::ASaveChordExecute() { SaveChord(false); }

void TFileCommands::ASaveChordAsExecute() { SaveChord(true); }

void TLibraryCommands::AGuitarsExecute() {
  auto* guitar = dynamic_cast<TFGuitar*>(main_.Palette(main_.PaletteIndex("Guitar")));
  if (!guitar) return;
  {
    std::vector<TGuitarTransport> transports;
    if (main_.Transports)
      for (const auto& t : main_.Transports->Items) transports.push_back({t->Name, t->Values});
    TFGuitarList dialog(nullptr, main_.settings_, guitar->Guitars(), std::move(transports));
    dialog.ShowModal();
  }
  // Whichever way the dialog closed, its changes are kept.
  guitar->SaveGuitars();
  guitar->ApplyGuitar();
  if (TFChords* chords = ChordsPalette()) chords->UseGuitars(guitar->Guitars());
}

void EditSelectedChord(TQSScore& score, TSettings* settings) {
  std::vector<TQSChordFragment> name;
  GetSelectedChord(score, name);
  TFChordEditor dialog(nullptr, settings);
  dialog.SetFragments(name);
  if (dialog.ShowModal() != mrOk) return;
  SetSelectedChord(score, dialog.GetFragments());
}

}  // namespace qs
