// What a musician enters is what the exports and playback send, where two
// features meet: notes entered with a drum style sound the drum map's
// instruments. Each case goes through the main window's own paths and
// reads the MIDI export back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../common/library_support.h"
#include "app/fileeditor.h"
#include "dialogs/compositionproperties.h"
#include "dialogs/newscore.h"
#include "export_readback.h"
#include "main_window_fixture.h"
#include "palettes/drums.h"
#include "palettes/notes.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "score/calcrecords.h"
#include "score/part.h"
#include "score/piece.h"
#include "uikit/charbutton.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

class SoundsAsEntered : public test::TMainWindowTest {
 protected:
  // The shipped libraries: drum styles, the drum map, the templates.
  test::TProgramFolder program_{true};
  TFFileEditor* doc_ = nullptr;
  TQSWindow* view_ = nullptr;

  void SetUp() override { StartMainWindow("qs_soundsasentered", 1600, 1000); }

  // A new document as File > New makes it from a shipped template, with
  // every part in the key of `sharps` sharps.
  void NewFromTemplate(const std::string& name, int sharps, int measures) {
    TScoreSetup setup;
    LoadScoreTemplate(program_.Dir() + "resources/Templates/" + name + ".ctf", setup);
    for (TSetupPart& part : setup.Parts) part.Key = static_cast<uint8_t>(sharps);
    auto editor = std::make_unique<TFFileEditor>(main_.get());
    BuildSetupScore(editor->Score(), setup, measures);
    FinishScore(editor->Score());
    editor->Score().Recalculate(0);
    doc_ = main_->AddNewDocument(std::move(editor));
    td::ShowAndWait(*main_);
    view_ = doc_->QSWindow;
    view_->SetFocus();
  }
  TQSPiece& Piece() const { return *doc_->Score().CurrentPiece(); }
  // A click at the start of measure m on a part's staff, `steps` staff
  // steps below its top line (a negative count above it).
  void ClickStaff(int m, int part, int staff, int steps) {
    const TQSCalcStaff& row = test::StaffRowAt(Piece(), m, part, staff);
    const TQSCalcMeasure& slot = test::MeasureSlot(Piece(), m);
    const TPoint page{slot.Box.Left + slot.Positions.at(0), row.TopLine + steps * (row.BottomLine - row.TopLine) / 8};
    TPoint p = view_->Geometry().PageToScreen(page, slot.System->Page);
    if (p.Y < 40 || p.Y > view_->ClientHeight() - 40) {
      view_->ScrollBoth(view_->Geometry().HorzBar.Position, view_->Geometry().VertBar.Position + p.Y - 200);
      td::ProcessMessages();
      p = view_->Geometry().PageToScreen(page, slot.System->Page);
    }
    td::Click(*view_, p.X, p.Y);
  }
  TFNotes& Notes() const { return *dynamic_cast<TFNotes*>(main_->PaletteOf(main_->ToolSheets[0])); }
  // The index of the palette's style whose name begins so.
  int Style(const std::string& name) const {
    const TDrumStyles& styles = Notes().DrumStyles();
    for (size_t i = 0; i < styles.size(); ++i)
      if (styles[i]->Name.rfind(name, 0) == 0) return static_cast<int>(i);
    ADD_FAILURE() << "no style " << name;
    return 0;
  }
  std::vector<int> Keys() const {
    std::vector<int> keys;
    for (const test::TStruck& s : test::StruckKeys(doc_->Score())) keys.push_back(s.Key);
    return keys;
  }
};

// On the drum staff of a rock band in E major, notes entered with the drum
// note and a style sound the keys the score's drum map gives that style at
// their places, and the composition properties' drum map, shown and taken
// back, keeps them so.
TEST_F(SoundsAsEntered, DrumStylesSoundTheDrumMapsInstruments) {
  NewFromTemplate("Rock band", 4, 8);
  const int drums = 4;
  struct TCase {
    const char* Style;  // nullptr: the standard head
    int Steps;          // below the top line
    int Key;            // the shipped map's
  };
  const TCase cases[] = {
      {"Cross", 0, 59},   // top line: ride cymbal 2
      {"Cross", -2, 42},  // first ledger line: closed hi-hat
      {"Open head", -2, 46},  // there too: open hi-hat
      {nullptr, 8, 36},   // bottom line: bass drum 1
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The style picker's choice, then the eighth.
    Notes().DrumStyleChosen(cases[i].Style ? Style(cases[i].Style) : kStandardDrumHead);
    if (!Notes().IsDown(TFNotes::bNote8)) td::Click(*Notes().Button(TFNotes::bNote8), 8, 8);
    ASSERT_TRUE(Notes().IsDown(TFNotes::bDrumNote));
    ASSERT_TRUE(Notes().IsDown(TFNotes::bNote8));
    ClickStaff(static_cast<int>(i), drums, 0, cases[i].Steps);
  }
  std::vector<int> wanted;
  for (const TCase& c : cases) wanted.push_back(c.Key);
  EXPECT_EQ(Keys(), wanted);
  TFCompositionProperties properties(nullptr, nullptr);
  properties.SetScore(&doc_->Score());
  properties.Apply();
  EXPECT_EQ(Keys(), wanted);
}

}  // namespace
