// The "Import MIDI" window: what it shows from the settings file, what it
// stores back, and what it gives the score, driven by real clicks.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/inifile.h"
#include "common/temp_folder.h"
#include "interchange/importmidiform.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "platform/timers.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/settings.h"

namespace qs {
namespace {

namespace td = testdriver;

// Tests of the Import MIDI window. Each test gets a fresh temporary folder and a settings path
// inside it; the file does not exist until a test's TSettings store writes it. A form built on
// that store shows what the file holds, and writes its choices back when it is destroyed, so a
// second form on the same store reads what the first one left. Clicks go through the test driver,
// so a form is shown before it is clicked.
class ImportMidiFormTest : public ::testing::Test {
 protected:
  test::TTempFolder folder_{"qs_import_midi_"};
  std::string file_ = folder_.File("settings.ini");
};

TEST_F(ImportMidiFormTest, WithoutASettingsFileNothingIsReadOrStored) {
  {
    TFImportMIDI form(nullptr, nullptr);
    EXPECT_TRUE(form.CBNote16->Down());
    EXPECT_EQ(form.GetQuantize(), 32);
    for (TCheckBox* box : {form.CBOneStaff, form.CBTrackNames, form.CBAutoClefs, form.CBTriplet})
      EXPECT_FALSE(box->Checked());
  }
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(ImportMidiFormTest, MissingSectionGivesTheDefaultsAndABadQuantizeIsReplaced) {
  TSettings store(file_);
  TIniFile& settings = store.Ini();
  // Only Quantize is present, and 24 matches no note button, so the form falls back to the
  // sixteenth, which stores 32.
  settings.WriteInteger("ImportMIDIForm", "Quantize", 24);
  {
    TFImportMIDI form(nullptr, &store);
    EXPECT_TRUE(form.CBNote16->Down());
    EXPECT_FALSE(form.CBOneStaff->Checked());
    EXPECT_TRUE(form.CBTrackNames->Checked());
    EXPECT_TRUE(form.CBTriplet->Checked());
    EXPECT_TRUE(form.CBAutoClefs->Checked());
  }
  EXPECT_EQ(settings.ReadInteger("ImportMIDIForm", "Quantize", 0), 32);
  EXPECT_TRUE(settings.ValueExists("ImportMIDIForm", "Bounds"));
}

// Cancel does not undo the choices: the form on the same store shows the eighth and one staff.
TEST_F(ImportMidiFormTest, ChoicesMadeAndCancelledAreKeptAndGoIntoTheScoreOnOk) {
  TSettings store(file_);
  {
    TFImportMIDI form(nullptr, &store);
    td::ShowAndWait(form);
    td::Click(*form.CBNote8, 10, 10);
    td::Click(*form.CBOneStaff, 5, 8);
    EXPECT_EQ(form.GetQuantize(), 64);
    EXPECT_FALSE(form.CBNote16->Down());
    td::Click(*form.BBCancel, 10, 10);
    EXPECT_EQ(form.ModalResult(), mrCancel);
  }
  TFImportMIDI again(nullptr, &store);
  EXPECT_TRUE(again.CBNote8->Down());
  EXPECT_TRUE(again.CBOneStaff->Checked());

  // OK from a modal run: the score takes the choices.
  td::ShowAndWait(again);
  again.Hide();
  // ShowModal runs its own loop, so a timer started before it does the clicks from inside that
  // loop. The timer disables itself first so it fires only once.
  TTimer press(nullptr);
  press.SetInterval(10);
  press.OnTimer = [&](TObject*) {
    press.SetEnabled(false);
    td::Click(*again.CBNote64, 10, 10);
    td::Click(*again.BBOk, 10, 10);
  };
  press.SetEnabled(true);
  ASSERT_EQ(again.ShowModal(), mrOk);
  TQSScore score;
  again.ApplyTo(score);
  EXPECT_EQ(score.RecordQuantize, 8);
  EXPECT_EQ(score.ImportStaffPerTrack, 1);
  EXPECT_EQ(score.ImportTrackNames, 1);
}

TEST_F(ImportMidiFormTest, APositionFarOffScreenComesBackOnThatAxis) {
  TSettings store(file_);
  TIniFile& settings = store.Ini();
  // Left -5000 is off every screen and is set to 0, while Top 120 is kept. The stored size of 10
  // by 10 is ignored.
  settings.WriteString("ImportMIDIForm", "Bounds", "-5000,120,10,10");
  TFImportMIDI form(nullptr, &store);
  EXPECT_EQ(form.Left(), 0);
  EXPECT_EQ(form.Top(), 120);
  EXPECT_GT(form.Width(), 10);  // the size is the window's own
}

TEST(ImportMidiOptions, AskedForMidAndKarFilesButNotRmi) {
  // The extension is matched without regard to case, and a bare "mid" with no dot does not count.
  for (const char* name : {"a.mid", "B.MID", "c.Midi", "song.kar"}) EXPECT_TRUE(AsksForMidiImportOptions(name)) << name;
  for (const char* name : {"a.rmi", "a.xml", "a.sfd", "mid"}) EXPECT_FALSE(AsksForMidiImportOptions(name)) << name;
}

}  // namespace
}  // namespace qs
