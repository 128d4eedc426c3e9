#pragma once
// A MIDI output that sends nothing anywhere: the main window's port in
// tests that play or sound notes.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// A MIDI output that writes down the channel and key of each note-on it is
// sent (a note-on of velocity 0 lets a key go and is left out).
class TNoteOnPort : public TSilentPort {
 public:
  std::vector<std::pair<int, int>> Taken() {
    std::lock_guard lock(mutex_);
    return taken_;
  }

 protected:
  void SendShort(const uint8_t* m, size_t size) override {
    if (size < 3 || (m[0] & 0xF0) != 0x90 || m[2] == 0) return;
    std::lock_guard lock(mutex_);
    taken_.emplace_back(m[0] & 0x0F, m[1]);
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, int>> taken_;
};

}  // namespace qs::test
