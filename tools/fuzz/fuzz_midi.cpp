// The Standard MIDI File import (also inside a RIFF container), and the
// layout of the piece it writes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qs::fuzz::SetUpReaders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::ReadScore(data, size, [](qs::TQSScore& score, qs::TStream& s) { qs::ImportMidiFile(score, s); });
  return 0;
}
