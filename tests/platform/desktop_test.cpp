// A URL handed to the desktop: whether a program really took it is known
// only from the desktop's opener, which may start and then find no browser.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop.h"
#include "platform/testdriver.h"
#include "../common/environment.h"
#include "../common/temp_folder.h"

namespace qs {
namespace {

namespace td = testdriver;

using test::TEnvironment;

TEST(OpenUrl, TellsWhetherTheDesktopFoundAProgramForTheUrl) {
  test::TTempFolder folder("qs_opener_");
  const std::string url = "file:///usr/share/quillstave4/help/ENU/Introduction.htm";
  struct TCase {
    const char* Opener;  // the opener's script, "" for none on the path
    bool Started;        // what OpenUrl returns
    bool Opened;         // what it tells later, when it started
  };
  const TCase cases[] = {
      // The opener hands the URL to a program: its argument is written.
      {"echo \"$1\" > \"${0%/*}/handed\"\nexit 0\n", true, true},
      // The opener runs but finds no browser (its status for a missing tool).
      {"exit 3\n", true, false},
      // No opener, no browser named: nothing can start.
      {"", false, false},
  };
  TEnvironment browser("BROWSER", std::nullopt), defaultBrowser("DEFAULT_BROWSER", std::nullopt);
  for (const TCase& c : cases) {
    const std::string bin = folder.NewFolder("bin");
    if (*c.Opener) {
      std::ofstream(bin + "xdg-open") << "#!/bin/sh\n" << c.Opener;
      ::chmod((bin + "xdg-open").c_str(), 0755);
    }
    TEnvironment path("PATH", bin);
    std::optional<bool> told;
    const bool started = OpenUrl(url, [&told](bool opened) { told = opened; });
    EXPECT_EQ(started, c.Started) << c.Opener;
    if (!started) continue;
    // Until the opener has ended (the limit only ends a failing run).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!told && std::chrono::steady_clock::now() < deadline) {
      td::ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(told.has_value()) << c.Opener;
    EXPECT_EQ(*told, c.Opened) << c.Opener;
    if (c.Opened) {
      std::ifstream in(bin + "handed");
      std::string handed;
      std::getline(in, handed);
      EXPECT_EQ(handed, url);
    }
  }
}

}  // namespace
}  // namespace qs
