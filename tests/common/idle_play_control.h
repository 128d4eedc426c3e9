#pragma once
// A play control that plays nothing: tests derive from it and override
// only what they watch.
#include "score/windowlink.h"

namespace qs::test {

struct TIdlePlayControl : TQSPlayControl {
  void Play() override {}
  void Record() override {}
  void StopPlay() override {}
  bool IsPlaying() const override { return false; }
  bool IsRecording() const override { return false; }
  bool IsRealTimeRecording() const override { return false; }
  void LockRecord() override {}
  void UnlockRecord() override {}
};

}  // namespace qs::test
