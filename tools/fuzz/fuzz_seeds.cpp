// fuzz_seeds TESTDATA OUTDIR [FOLDER...]: the starting files of the fuzz
// targets, made from the test data: every MusicXML document and archive as
// it is (OUTDIR/musicxml), each document read and saved as a native score
// (OUTDIR/native) and exported as a MIDI file (OUTDIR/midi), and a few
// scores in the older native formats (OUTDIR/native). The files of the
// FOLDERs (the resources, the built language files) that fuzz_libraries
// reads go to OUTDIR/libraries behind the byte that picks their reader.
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "base/stream.h"
#include "fuzz_support.h"
#include "interchange/midi_export.h"
#include "legacy_builder.h"

namespace fs = std::filesystem;
using namespace qs;

namespace {

void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  TMemoryStream s(bytes);
  s.SaveToFile(file.string());
}

// Two measures of one staff: notes with a grace note, a tie, a chord
// symbol, a lyric, a tuplet and a rest, in the layout of version v.
std::vector<uint8_t> OldScore(int format, int v) {
  using namespace qs::test;
  TOldNote first;
  first.Attached = {OldGraceGroup(v, 0x40 | 0x20, 64, {{1, 5, 0, 70, 105, {107}}}), OldAttached(105)};
  first.Effects = {OldEffect(v, 1, 5, 16, 32, 50)};
  TOldNote second;
  second.Step = 2;
  second.Time = 128;
  second.Attached = {OldTie(151, 0, 1, 0)};
  TOldMeasure m0;
  m0.Notes = {OldNote(v, first), OldNote(v, second)};
  m0.Further = {OldChord(v, TOldChord()), OldLyric(v, TOldLyric()), OldCodedMark(v, 166, 128, 0, 2, 5)};
  TOldMeasure m1;
  for (int at : {0, 40, 80}) {
    TOldNote t;
    t.Time = at;
    t.Written = 64;
    t.Real = 40;
    m1.Notes.push_back(OldNote(v, t));
  }
  m1.Rests = {OldRest(v, 128, 256)};
  m1.Further = {OldTuplet(v, 0, 3, 0, 64)};
  return OneStaffFile(format, v, {OldMeasure(format, v, m0), OldMeasure(format, v, m1)}).Get();
}

// fuzz_libraries' selector of the file's reader; -1 for none.
int LibraryReader(const fs::path& file) {
  std::string ext = file.extension().string();
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == ".bmp" || ext == ".png" || ext == ".jpg" || ext == ".gif" || ext == ".ico") return 0;
  if (ext == ".lrf") return 1;
  if (ext == ".xml" && file.parent_path().filename() == "Ticher") return 2;
  const char* kinds[] = {".ini", ".chd", ".gtr", ".smb", ".drm", ".trn", ".int"};
  for (int i = 0; i < 7; ++i)
    if (ext == kinds[i]) return 3 + i;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_seeds TESTDATA OUTDIR [FOLDER...]\n");
    return 2;
  }
  qs::fuzz::SetUpReaders();
  const fs::path out = argv[2];
  for (const char* kind : {"native", "midi", "musicxml", "libraries"}) fs::create_directories(out / kind);
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(argv[1])) {
    const fs::path& file = entry.path();
    const std::string ext = file.extension().string();
    if (ext != ".xml" && ext != ".mxl") continue;
    const std::string name = std::to_string(count++) + "-" + file.stem().string();
    fs::copy_file(file, out / "musicxml" / (name + ext), fs::copy_options::overwrite_existing);
    try {
      TQSScore score;
      score.LoadFromFile(file.string());
      if (score.LaidOutPages == 0) score.Recalculate(0);
      TMemoryStream native;
      score.SaveToStream(native);
      Write(out / "native" / (name + ".sfd"), native.Bytes());
      TMemoryStream midi;
      ExportMidiFile(score, midi);
      Write(out / "midi" / (name + ".mid"), midi.Bytes());
    } catch (const std::exception& e) {
      // Damaged test files are seeds of the MusicXML reader only.
      std::fprintf(stderr, "%s: %s\n", file.string().c_str(), e.what());
    }
  }
  // The damaged native scores of the tests, as they are.
  for (const auto& entry : fs::directory_iterator(fs::path(argv[1]) / "damaged"))
    if (entry.path().extension() == ".sfd")
      fs::copy_file(entry.path(), out / "native" / ("damaged-" + entry.path().filename().string()),
                    fs::copy_options::overwrite_existing);
  for (int v : {600, 816, 849, 853, 880, 1000}) Write(out / "native" / ("old-" + std::to_string(v) + ".sfd"), OldScore(245, v));
  Write(out / "native" / "old-250.sfd", OldScore(250, 768));
  int libraries = 0;
  for (int i = 3; i < argc; ++i)
    for (const auto& entry : fs::recursive_directory_iterator(argv[i])) {
      const int reader = entry.is_regular_file() ? LibraryReader(entry.path()) : -1;
      // Big pictures only slow the fuzzer down.
      if (reader < 0 || (reader == 0 && entry.file_size() > 65536)) continue;
      TMemoryStream file;
      file.LoadFromFile(entry.path().string());
      std::vector<uint8_t> bytes{static_cast<uint8_t>(reader)};
      bytes.insert(bytes.end(), file.Bytes().begin(), file.Bytes().end());
      Write(out / "libraries" / (std::to_string(libraries++) + "-" + entry.path().filename().string()), bytes);
    }
  std::printf("%d files of test data, %d library files\n", count, libraries);
  return 0;
}
