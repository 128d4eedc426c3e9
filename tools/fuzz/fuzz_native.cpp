// The native score reader, current and older formats, and the layout of
// what it reads.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qs::fuzz::SetUpReaders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::ReadScore(data, size, [](qs::TQSScore& score, qs::TStream& s) { score.LoadFromStream(s); });
  return 0;
}
