// The other files a user may be handed: pictures placed in scores, the
// language files, lesson scripts, INI files (settings, "Terms.ini" and the
// index files of the libraries) and the library entries (chords, guitars,
// symbols, drum styles, transports, instruments). The first byte picks the
// reader; the rest is the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chords/chordfile.h"
#include "chords/guitar.h"
#include "dialogs/libraries.h"
#include "fuzz_support.h"
#include "base/inifile.h"
#include "base/safefile.h"
#include "help/lessonscript.h"
#include "palettes/drums.h"
#include "palettes/symboltemplate.h"
#include "palettes/termlibrary.h"
#include "platform/bitmap.h"
#include "platform/imagedecode.h"
#include "score/picture.h"
#include "uikit/lrf.h"

namespace {

using namespace qs;

std::string IniPath() { return "/tmp/fuzz_libraries_" + std::to_string(::getpid()) + ".ini"; }

void ReadIni(const std::vector<uint8_t>& bytes) {
  const std::string path = IniPath();
  {
    TMemoryStream s(bytes);
    s.SaveToFile(path);
  }
  TIniFile ini(path);
  const TStringList sections = ini.ReadSections();
  for (const std::string& section : sections) {
    const TStringList keys = ini.ReadSection(section);
    for (const std::string& key : keys) {
      (void)ini.ReadInteger(section, key, 0);
      (void)ini.ReadFloat(section, key, 0);
      (void)ini.ReadBool(section, key, false);
    }
    TRect bounds;
    (void)ReadFormBounds(ini, section, bounds);
  }
  TTermLibrary terms;
  terms.Load(path);
}

template <class T>
void ReadEntry(const std::vector<uint8_t>& bytes) {
  T entry;
  TMemoryStream s(bytes);
  entry.LoadFromStream(s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qs::fuzz::SetUpReaders();
  // The INI files are read through a file of the process's own.
  std::atexit([] { std::remove(IniPath().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  qs::fuzz::Read([&] {
    switch (data[0] % 10) {
      case 0: {
        int width = 0, height = 0;
        for (uint16_t type = 256; type <= 260; ++type)
          (void)GraphicSize(static_cast<TQSGraphicType>(type), bytes, width, height);
        TBitmap bitmap;
        (void)LoadBitmapFromBytes(bitmap, bytes);
        break;
      }
      case 1:
        (void)ParseLanguageFile(bytes, data[0] & 0x80 ? CodePage::Windows1251 : CodePage::Windows1252);
        break;
      case 2: {
        TMemoryStream s(bytes);
        (void)ReadLessonScript(s);
        break;
      }
      case 3: ReadIni(bytes); break;
      case 4: ReadEntry<TQSChordDescription>(bytes); break;
      case 5: ReadEntry<TQSGuitarDescription>(bytes); break;
      case 6: ReadEntry<TQSSymbolDescription>(bytes); break;
      case 7: ReadEntry<TECDrumDescription>(bytes); break;
      case 8: ReadEntry<TQSTransports>(bytes); break;
      case 9: ReadEntry<TQSInstruments>(bytes); break;
    }
  });
  return 0;
}
