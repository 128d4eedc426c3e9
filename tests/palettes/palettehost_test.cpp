// What the palette pages hand to the main window: their docking, drops,
// activation and keys, each under the palette's own name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/palette_host.h"
#include "palettes/expanded.h"
#include "palettes/intervals.h"
#include "palettes/modify.h"
#include "palettes/navigator.h"
#include "palettes/notes.h"
#include "palettes/piano.h"
#include "palettes/symbols.h"
#include "palettes/terms.h"

namespace qs::test {
namespace {

// Turns each call from a page into a line of text ending with the name the page reports under, so
// a test can compare the calls and their order as one vector.
struct TRecordingHost : TQuietPaletteHost {
  std::vector<std::string> Calls;
  void PaletteActivated(const std::string& name) override { Calls.push_back("activated " + name); }
  void SetPaletteAttached(const std::string& name, bool attached) override {
    Calls.push_back((attached ? "attached " : "floating ") + name);
  }
  void PaletteDropped(const std::string& name, int x, int y) override {
    Calls.push_back("dropped " + name + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void PaletteKeyDown(uint16_t& key, uint16_t) override {
    Calls.push_back("key " + std::to_string(key));
    // Setting the key to zero tells the page the host took it; Report checks for that zero.
    key = 0;
  }
};

// A page with no settings and its own name "FBare", which reports to a host only once ReportToHost
// ties it to one.
struct TBarePage : TQSToolPage {
  TBarePage() : TQSToolPage(nullptr, static_cast<TSettings*>(nullptr), "FBare") {}
};

// Everything the page reports, in order.
void Report(TQSToolPage& page) {
  // The calls go in this order so the recorded lines can be compared with the expected vector as
  // they stand.
  page.OnSetAttached(false);
  page.OnDropped(TPoint{5, 6});
  page.OnActivate(nullptr);
  uint16_t key = 65;
  page.OnKeyDown(nullptr, key, TShiftState{});
  EXPECT_EQ(key, 0) << "the host takes the key";
}

struct TCase {
  const char* Name;
  std::function<std::unique_ptr<TQSToolPage>(TPaletteHost*)> Make;
};

template <class T>
std::function<std::unique_ptr<TQSToolPage>(TPaletteHost*)> Palette() {
  // Each factory gives the palette a host but no settings, so the test covers only what it hands
  // on.
  return [](TPaletteHost* host) { return std::make_unique<T>(nullptr, TPaletteContext{host, nullptr}); };
}

TEST(PaletteHost, EveryPageReportsUnderItsOwnName) {
  const TCase cases[] = {
      {"Notes", Palette<TFNotes>()},
      {"Symbols", Palette<TFSymbols>()},
      {"Expanded", Palette<TFExpanded>()},
      {"Intervals", Palette<TFIntervals>()},
      {"Modify", Palette<TFModify>()},
      {"Navigator", Palette<TFNavigator>()},
      {"Piano", Palette<TFPiano>()},
      {"Terms", Palette<TFTerms>()},
      {"Bare",
       [](TPaletteHost* host) -> std::unique_ptr<TQSToolPage> {
         auto page = std::make_unique<TBarePage>();
         // The host hears the name given here, "Bare", not the page's own "FBare".
         ReportToHost(*page, host, "Bare");
         return page;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingHost host;
    auto page = c.Make(&host);
    Report(*page);
    const std::string name = c.Name;
    // OnSetAttached(false) shows as "floating"; the key is recorded as 65 before the host sets it
    // to zero.
    const std::vector<std::string> expected = {"floating " + name, "dropped " + name + " 5,6", "activated " + name,
                                               "key 65"};
    EXPECT_EQ(host.Calls, expected);
  }
}

TEST(PaletteHost, WithoutAHostNothingIsHandedOn) {
  TBarePage page;
  ReportToHost(page, nullptr, "Bare");
  uint16_t key = 65;
  page.OnSetAttached(true);
  page.OnDropped(TPoint{1, 2});
  page.OnActivate(nullptr);
  page.OnKeyDown(nullptr, key, TShiftState{});
  // With a null host the key stays 65: no call took it.
  EXPECT_EQ(key, 65);
}

}  // namespace
}  // namespace qs::test
