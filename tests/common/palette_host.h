#pragma once
// The main window as a palette under test sees it: the score shown, and
// every other request taken without doing anything. A test that looks at a
// request overrides it.
#include <cstdint>
#include <string>

#include "palettes/palette.h"

namespace qs::test {

struct TQuietPaletteHost : TPaletteHost {
  TQSScore* Score = nullptr;
  TQSScore* ActiveScore() override { return Score; }
  void SoundPitch(int, int, int, int, TSoundFrom, const TQSNote*) override {}
  void SetEntryDuration(int) override {}
  void PaletteActivated(const std::string&) override {}
  void SetPaletteAttached(const std::string&, bool) override {}
  void PaletteKeyDown(uint16_t&, uint16_t) override {}
  int AskCount(const std::string&, int, int) override { return 0; }
};

}  // namespace qs::test
