// The WAVE export dialog through clicks: its choices kept in the settings
// file, the right level bar for stereo only, the progress range from the
// score's time, and an export that Stop ends without a file, after which
// Save writes it.
#include <gtest/gtest.h>

#include "uikit/settings.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "base/inifile.h"
#include "common/temp_folder.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "playback/synthesizer.h"
#include "playback/waveexportform.h"
#include "walk_fixture.h"

namespace qs::test {
namespace {

namespace fs = std::filesystem;
namespace td = testdriver;

class ExportWaveForm : public ::testing::Test {
 protected:
  TTempFolder folder_{"qs_wave_form_"};
  fs::path dir_ = folder_.Path;
};

TEST_F(ExportWaveForm, ChoicesAreKeptAndStereoShowsTheRightBar) {
  TSettings kept((dir_ / "settings.ini").string());
  TIniFile& settings = kept.Ini();
  {
    TFExportWaveSettings form(nullptr, &kept, nullptr, "");
    EXPECT_EQ(form.SampleRateIndex(), 2);
    EXPECT_EQ(form.ChannelsIndex(), 1);
    EXPECT_EQ(form.ResolutionIndex(), 1);
    td::ShowAndWait(form);
    EXPECT_TRUE(form.PRightVolume->Visible());
    EXPECT_FALSE(form.TBRightVolume->Visible());
    td::Click(*form.SampleRates[4], 5, 8);
    td::Click(*form.Channels[0], 5, 8);
    td::Click(*form.Resolutions[0], 5, 8);
    EXPECT_FALSE(form.PRightVolume->Visible());
    // Without a score nothing is exported.
    EXPECT_EQ(form.TBPlay->Max(), 0);
    td::Click(*form.BBOk, 10, 10);
    EXPECT_EQ(form.ModalResult(), mrNone);
  }
  EXPECT_EQ(settings.ReadInteger("ExportWaweSettingForm", "SampleRate", -1), 4);
  TFExportWaveSettings again(nullptr, &kept, nullptr, "");
  EXPECT_EQ(again.SampleRateIndex(), 4);
  EXPECT_EQ(again.ChannelsIndex(), 0);
  EXPECT_EQ(again.ResolutionIndex(), 0);
}

TEST_F(ExportWaveForm, StopKeepsNoFileAndSaveWritesIt) {
  if (GeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  TContentScore s(8);
  for (int m = 0; m < 8; ++m) s.Note(s.Measure(m), 0, 512, 0x55);
  s.Layout();
  const std::string file = (dir_ / "song.wav").string();
  TFExportWaveSettings form(nullptr, nullptr, &s.Score, file);
  EXPECT_EQ(form.TBPlay->Max(), static_cast<int>(s.Score.TotalMs) / 100);
  EXPECT_GT(form.TBPlay->Max(), 100);
  td::ShowAndWait(form);
  td::Click(*form.Channels[0], 5, 8);
  // Stop, pressed as soon as the export shows its first progress.
  bool stopShown = false;
  td::Later([&] {
    stopShown = form.BBStop->Visible() && !form.BBOk->Visible();
    td::Click(*form.BBStop, 10, 10);
  });
  td::Click(*form.BBOk, 10, 10);
  EXPECT_TRUE(stopShown);
  EXPECT_FALSE(form.Exporting());
  EXPECT_TRUE(form.BBOk->Visible());
  EXPECT_FALSE(form.BBStop->Visible());
  EXPECT_EQ(form.ModalResult(), mrNone);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);

  td::Click(*form.BBOk, 10, 10);
  EXPECT_EQ(form.ModalResult(), mrOk);
  EXPECT_EQ(form.TBPlay->Position(), form.TBPlay->Max());
  ASSERT_TRUE(fs::exists(file));
  // Mono, 16-bit, 32 kHz: the whole score's frames after a 44-byte header.
  EXPECT_NEAR(double(fs::file_size(file) - 44) / 2 / 32000 * 1000, s.Score.TotalMs, 20);
}

// A tempo mark within the first measure sets the pace from the start, as
// playback plays it: the dialog announces the length the file then has.
TEST_F(ExportWaveForm, TheLengthAnnouncedIsTheLengthWritten) {
  if (GeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  TContentScore s(2);
  s.Note(s.Measure(0), 0, 512, 0x55);
  s.Note(s.Measure(1), 0, 512, 0x55);
  s.Mark(s.Column(0), kind::Tempo, 256, 240, 2);  // quarter = 240, half a measure in
  s.Layout();
  const std::string file = (dir_ / "song.wav").string();
  TFExportWaveSettings form(nullptr, nullptr, &s.Score, file);
  td::ShowAndWait(form);
  const std::string announced = form.LEndTime->Caption();
  const int range = form.TBPlay->Max();
  td::Click(*form.Channels[0], 5, 8);
  td::Click(*form.BBOk, 10, 10);
  ASSERT_EQ(form.ModalResult(), mrOk);
  // Mono, 16-bit, 32 kHz, after a 44-byte header.
  const double written = double(fs::file_size(file) - 44) / 2 / 32000 * 1000;
  const int seconds = static_cast<int>(written / 1000);
  char shown[8];
  std::snprintf(shown, sizeof shown, "%02d:%02d", seconds / 60, seconds % 60);
  EXPECT_EQ(announced, shown);
  EXPECT_NEAR(range * 100, written, 100);
}

}  // namespace
}  // namespace qs::test
