#pragma once
// Shared by the fuzz targets: the set-up the readers need (the offscreen
// platform, the music font, the layout and the importers) and the rule each
// target checks. A damaged file may only end in one of the program's own
// errors with a message; any other exception, a crash, a sanitizer report,
// a hang or a runaway allocation is a fault of the reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "base/exceptions.h"
#include "base/stream.h"
#include "interchange/midi_import.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "score/score.h"

namespace qs::fuzz {

// Once per process: what the program sets up before it opens a file.
inline void SetUpReaders() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  SetScreenPixelsPerInch(96);
  EnsureGuiApplication();
  LoadMusicFont();
  InstallLayout();
  InstallMidiImporter();
  InstallMusicXmlImporter();
}

// Runs read; the program's own errors must carry a message.
template <class F>
void Read(F&& read) {
  try {
    read();
  } catch (const Exception& e) {
    if (e.Message().empty()) {
      std::fprintf(stderr, "an error without a message\n");
      std::abort();
    }
  }
}

// Reads the bytes into a score as the program opens a file of that kind,
// then lays it out as the document window does.
template <class F>
void ReadScore(const uint8_t* data, size_t size, F&& read) {
  TQSScore score;
  TMemoryStream s(std::vector<uint8_t>(data, data + size));
  Read([&] {
    read(score, s);
    if (score.LaidOutPages == 0) score.Recalculate(0);
  });
}

}  // namespace qs::fuzz
