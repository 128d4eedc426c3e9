// Composition > properties: the score's own settings, and the piece, part,
// staff and voice at the cursor of the active document.
#include "app/fileeditor.h"
#include "app/mainsettings.h"
#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "chords/guitarpalette.h"
#include "dialogs/compositionproperties.h"
#include "dialogs/libraries.h"
#include "dialogs/objectproperties.h"
#include "score/score.h"

namespace qs {

namespace {

// Shows the dialog filled with the object; nothing without one.
template <class Dialog, class Object, class Fill>
void ShowFor(Dialog& dialog, Object* object, Fill fill) {
  if (!object) return;
  (dialog.*fill)(object);
  dialog.ShowModal();
}

}  // namespace

void TScoreCommands::ACompositionPropertiesExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return;
  TFCompositionProperties dialog(nullptr, main_.settings_);
  dialog.SetScore(&doc->Score());
  // OK writes without an undo record, which is what marks other edits:
  // the document is modified all the same, so that closing it asks.
  if (dialog.ShowModal() == mrOk) doc->SetModified(true);
}

void TScoreCommands::APiecePropertiesExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return;
  TFPieceProperties dialog(nullptr, main_.settings_);
  ShowFor(dialog, doc->Score().CurrentPiece(), &TFPieceProperties::SetPiece);
}

void TScoreCommands::APartPropertiesExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return;
  TFPartProperties dialog(nullptr, main_.settings_, main_.Transports.get());
  ShowFor(dialog, doc->Score().CurrentPart(), &TFPartProperties::SetPart);
}

void TScoreCommands::AStaffPropertiesExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return;
  const TFStaffProperties::TGuitarList* guitars = nullptr;
  if (auto* page = dynamic_cast<TFGuitar*>(main_.Palette(main_.PaletteIndex("Guitar")))) guitars = &page->Guitars();
  TFStaffProperties dialog(nullptr, main_.settings_, guitars);
  ShowFor(dialog, doc->Score().CurrentStaff(), &TFStaffProperties::SetStaff);
}

void TScoreCommands::AVoicePropertiesExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return;
  TFVoiceProperties dialog(nullptr, main_.settings_);
  ShowFor(dialog, doc->Score().CurrentVoice(), &TFVoiceProperties::SetVoice);
}

}  // namespace qs
