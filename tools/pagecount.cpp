// pagecount: a developer's tool that tells how many pages the layout gives
// each score file, as the document window opens it, and how many the same
// score gives once saved in the native format and opened again.
//
//   pagecount [--systems] FILE...
//
// One line a file: "<pages> <pages after the native round trip> FILE"
// ("error" for a file that cannot be read). With --systems, a line for
// each page after it: the first measure (counted from 1), the top and the
// bottom (in layout units) of each of its systems, and the same after the
// round trip where they differ.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/documentscore.h"
#include "base/filemessages.h"
#include "chords/chordname.h"
#include "interchange/midi_import.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "score/calcrecords.h"
#include "score/score.h"

namespace {

using namespace qs;

int PagesOf(TQSScore& score, const std::string& file) {
  SetUpDocumentScore(score);
  AnswerChordText(score);
  score.LoadFromFile(file);
  if (score.LaidOutPages == 0) score.Recalculate(0);
  return score.LaidOutPages;
}

std::string Systems(const TQSScore& score) {
  std::string out;
  for (int p = 0; p < score.LaidOutPages; ++p) {
    const TQSCalcPage& page = *score.LayoutPages.At(p);
    out += "  page " + std::to_string(p + 1) + ":";
    for (int s = 0; s < page.SystemCount; ++s) {
      const TQSCalcSystem& system = *page.Systems.At(s);
      out += " [" + std::to_string(system.FirstMeasure + 1) + ": " + std::to_string(system.Top) + ".." +
             std::to_string(system.Bottom) + "]";
    }
    out += "\n";
  }
  return out;
}

void Count(const std::string& file, const std::string& scratch, bool systems) {
  try {
    CheckIsRegularFile(file);
    TQSScore score;
    const int pages = PagesOf(score, file);
    score.SaveToFile(scratch);
    TQSScore reopened;
    const int again = PagesOf(reopened, scratch);
    const std::string before = Systems(score), after = Systems(reopened);
    std::printf("%d %d %s%s\n", pages, again, file.c_str(), before == after ? "" : " (systems differ)");
    if (systems) std::printf("%s", before.c_str());
    if (systems && before != after) std::printf("after the round trip:\n%s", after.c_str());
  } catch (const std::exception& e) {
    std::printf("error error %s (%s)\n", file.c_str(), e.what());
  }
  std::error_code ignored;
  std::filesystem::remove(scratch, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  const bool systems = argc > 1 && std::string(argv[1]) == "--systems";
  if (argc < 2 + systems) {
    std::fprintf(stderr, "usage: pagecount [--systems] FILE...\n");
    return 2;
  }
  EnsureGuiApplication();
  LoadMusicFont();
  InstallLayout();
  InstallMidiImporter();
  InstallMusicXmlImporter();
  const std::string scratch =
      (std::filesystem::temp_directory_path() / ("pagecount-" + std::to_string(::getpid()) + ".sfd")).string();
  for (int i = 1 + systems; i < argc; ++i) Count(argv[i], scratch, systems);
  return 0;
}
