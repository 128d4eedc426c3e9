// WAVE export of the score a new document starts with: one measure and no
// note in it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/pageviewer.h"
#include "common/temp_folder.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "playback/synthesizer.h"
#include "playback/waveexportform.h"
#include "score/score.h"

namespace qs {
namespace {

namespace td = testdriver;

// Ends the test process, as failed, when the block it guards runs on past
// a generous limit: a hang is reported instead of stopping the suite.
class THangGuard {
 public:
  explicit THangGuard(const char* what)
      : watcher_([this, what] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::minutes(2), [this] { return finished_; })) {
            std::fprintf(stderr, "FAILED: %s did not end\n", what);
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~THangGuard() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    watcher_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watcher_;
};

// The start-up score sounds for no time: the export ends, says so, and
// writes no file.
TEST(ExportWave, TheStartUpScoreHasNothingToPlay) {
  if (GeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  TQSScore score;
  MakeNewScore(score);
  score.Recalculate(0);
  test::TTempFolder folder("qs_wave_startup_");
  const std::string file = folder.File("empty.wav");
  TFExportWaveSettings form(nullptr, nullptr, &score, file);
  td::ShowAndWait(form);
  std::vector<std::string> said;
  td::Later([&said] {
    if (!td::WaitForModal()) return;
    said = td::ModalTexts();
    td::KeyToModal(VK_RETURN);
  });
  {
    THangGuard guard("the WAVE export of the start-up score");
    td::Click(*form.BBOk, 10, 10);
  }
  EXPECT_NE(form.ModalResult(), mrOk);
  EXPECT_FALSE(form.Exporting());
  // The box wraps its text into lines as it shows it.
  std::string text;
  for (const std::string& t : said) text += t;
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  EXPECT_NE(text.find("Thescorehasnothingtoplay,sonofilewaswritten."), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path));
}

}  // namespace
}  // namespace qs
