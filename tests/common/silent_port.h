#pragma once
// A MIDI output that sends nothing anywhere: the main window's port in
// tests that play or sound notes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "playback/midiports.h"

namespace qs::test {

class TSilentPort : public TMidiOutput {
 public:
  std::string Device() const override { return "silent"; }

 protected:
  int DoOpen() override { return 0; }
  void DoClose() override {}
  void SendShort(const uint8_t*, size_t) override {}
  void SendSysEx(const uint8_t*, size_t) override {}
};

}  // namespace qs::test
