// The MusicXML import, plain and compressed (the stream decides), and the
// layout of the piece it builds.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qs::fuzz::SetUpReaders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::ReadScore(data, size, [](qs::TQSScore& score, qs::TStream& s) { qs::ImportMusicXml(score, s); });
  return 0;
}
