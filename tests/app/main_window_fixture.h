#pragma once
// A main window of the program over a settings file in a folder of the
// test's own, in the interface's default language, with the layout and the
// MusicXML importer installed: what the tests of the application stand on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "common/temp_folder.h"
#include "dialogs/newscore.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "playback/midiports.h"
#include "playback/noteports.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "score/calcrecords.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/settings.h"

namespace qs::test {

// The main window as the tests drive it: over settings, at a known size,
// with the test's MIDI output and keys played arriving at once.
inline std::unique_ptr<TFProgramModule> MakeMainWindow(TSettings* settings, std::unique_ptr<TMidiOutput> output) {
  SetProgramSettings(settings);
  auto main = std::make_unique<TFProgramModule>(nullptr, settings);
  main->SetWindowState(TWindowState::wsNormal);
  main->SetBounds(0, 0, 1000, 800);
  main->SetMidiDevices("", kTestMidiInput);
  main->Ports().Output = std::move(output);
  main->Ports().Input.Post = nullptr;
  return main;
}

// The message notes standing, with their texts (lines wrapped where the
// text had a space or a line break, joined again by a space).
inline std::vector<std::string> ShownNotes() {
  std::vector<std::string> notes;
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (auto* box = dynamic_cast<TFMessageBlock*>(Screen().Forms(i)); box && box->Visible()) {
      std::string text;
      for (char c : box->MMessageBlock->Caption())
        if (c != '\n' && c != ' ') text += c;
        else if (!text.empty() && text.back() != ' ') text += ' ';
      notes.push_back(text);
    }
  return notes;
}

// The layout's record of measure m of the piece, and the staff row of a
// part's staff in that measure's system.
inline const TQSCalcMeasure& MeasureSlot(const TQSPiece& piece, int m) {
  return *static_cast<const TQSCalcMeasure*>(piece.Slots.at(static_cast<size_t>(m)));
}
inline const TQSCalcStaff& StaffRowAt(const TQSPiece& piece, int m, int part, int staff) {
  const TQSCalcSystem& system = *MeasureSlot(piece, m).System;
  const TQSStaff* wanted = piece.GetPart(part)->GetStaff(staff);
  for (int r = system.FirstRow; r <= system.LastRow; ++r)
    if (const TQSCalcStaff* row = system.PageRecord->StaffRows.At(r); row && row->Staff == wanted) return *row;
  throw std::runtime_error("no such staff row");
}

// A new document as File > New makes it from a template's setup, of so
// many measures, laid out and shown.
inline TFFileEditor* AddSetupDocument(TFProgramModule& main, const TScoreSetup& setup, int measures) {
  auto editor = std::make_unique<TFFileEditor>(&main);
  BuildSetupScore(editor->Score(), setup, measures);
  FinishScore(editor->Score());
  editor->Score().Recalculate(0);
  return main.AddNewDocument(std::move(editor));
}

class TMainWindowTest : public ::testing::Test {
 protected:
  // folder: a name of the test's own, under the temporary folder.
  void StartMainWindow(const std::string& folder, int width = 1000, int height = 800) {
    InstallLayout();
    InstallMusicXmlImporter();
    if (!GlobalLanguage()) (new TECLanguage(&languageOwner_))->SetLanguage(kDefaultLanguage);
    GlobalLanguage()->SetLanguage(kDefaultLanguage);
    folder_ = std::make_unique<TTempFolder>(folder + "_");
    dir_ = folder_->Path;
    settings_ = std::make_unique<TSettings>(dir_ + "ProgramSetting.ini");
    main_ = std::make_unique<TFProgramModule>(nullptr, settings_.get());
    main_->SetWindowState(TWindowState::wsNormal);
    main_->SetBounds(0, 0, width, height);
  }
  // Nothing is left to ask about.
  void TearDown() override {
    if (!main_) return;
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->Document(i)->SetModified(false);
    main_.reset();
    settings_.reset();
  }

  TComponent languageOwner_{nullptr};
  // Goes after the window and the settings, which may still write to it.
  std::unique_ptr<TTempFolder> folder_;
  std::string dir_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<TFProgramModule> main_;
};

}  // namespace qs::test
