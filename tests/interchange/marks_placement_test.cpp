// Where the layout puts the marks of imported scores that keep clear of the
// music: the files of the tests' data and generated files of some thousand
// marks (dynamics, hairpins, words, chord symbols, tempo marks, slurs under
// them, a measure crowded with words, a MIDI file of markers) lay out to the
// very same boxes as they did when these digests were taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "interchange/midi_import.h"
#include "layout/layout.h"
#include "layout/takenplaces.h"
#include "midi_smf_writer.h"
#include "musicxml_support.h"
#include "platform/fonts.h"
#include "score/calcrecords.h"

namespace qs::test {
namespace {

// FNV-1a over the numbers of every element's place on every page.
struct TDigest {
  uint64_t Value = 1469598103934665603ull;
  void Add(int64_t v) {
    for (int i = 0; i < 8; ++i) {
      Value ^= static_cast<uint8_t>(v >> (8 * i));
      Value *= 1099511628211ull;
    }
  }
  void Add(const TRect& r) {
    Add(r.Left);
    Add(r.Top);
    Add(r.Right);
    Add(r.Bottom);
  }
  void Add(const TQSCalcItem& e) {
    Add(e.ElementType);
    Add(e.Item ? e.Item->ItemType : -1);
    Add(e.Box);
    Add(e.Box2);
    Add(e.Param);
  }
};

uint64_t PlacementDigest(TQSScore& score) {
  LayoutScore(score, 0);
  TDigest d;
  d.Add(score.LaidOutPages);
  for (int p = 0; p < score.LaidOutPages; ++p) {
    const TQSCalcPage& page = *score.LayoutPages.At(p);
    for (int r = 0; r < page.StaffRowCount; ++r) d.Add(page.StaffRows.At(r)->TopLine);
    for (int i = 0; i < page.PageItemCount; ++i) d.Add(*page.PageItems.At(i));
    for (int s = 0; s < page.SystemCount; ++s) {
      TQSCalcSystem& system = *page.Systems.At(s);
      for (int k = 0; k < system.MeasureCount; ++k) {
        TQSCalcMeasure& slot = *system.Measures.At(k);
        for (int i = 0; i < slot.ItemCount; ++i) d.Add(*slot.Items.At(i));
      }
    }
  }
  return d.Value;
}

std::unique_ptr<TQSScore> ImportMidiBytes(const TBytesVec& bytes) {
  auto score = std::make_unique<TQSScore>();
  TMemoryStream s(bytes);
  ImportMidiFile(*score, s);
  return score;
}

// A note of duration d (divisions 2: an eighth is 1) with notations.
std::string Note(const std::string& step, int octave, int d, const std::string& notations = "") {
  static const char* const kTypes[] = {"", "eighth", "quarter", "", "half"};
  return "<note><pitch><step>" + step + "</step><octave>" + std::to_string(octave) + "</octave></pitch><duration>" +
         std::to_string(d) + "</duration><type>" + kTypes[d] + "</type>" +
         (notations.empty() ? "" : "<notations>" + notations + "</notations>") + "</note>";
}

std::string Direction(const std::string& type, const std::string& placement, int offset = 0) {
  return "<direction placement='" + placement + "'><direction-type>" + type + "</direction-type>" +
         (offset ? "<offset>" + std::to_string(offset) + "</offset>" : "") + "</direction>";
}

// Two parts of n measures, each measure full of marks above and below
// notes high and low, slurs between them.
std::string CrowdedParts(int n) {
  static const char* const kDynamics[] = {"p", "mf", "f", "pp", "ff", "sfz", "mp", "fp"};
  static const char* const kSteps[] = {"C", "E", "G", "B", "D", "F", "A"};
  std::string doc = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><part-list>
<score-part id="P1"><part-name>Violin</part-name></score-part>
<score-part id="P2"><part-name>Cello</part-name></score-part></part-list>)";
  for (int p = 1; p <= 2; ++p) {
    doc += "<part id='P" + std::to_string(p) + "'>";
    for (int m = 0; m < n; ++m) {
      doc += "<measure number='" + std::to_string(m + 1) + "'>";
      if (m == 0)
        doc += std::string("<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time>") +
               (p == 2 ? "<clef><sign>F</sign><line>4</line></clef>" : "") + "</attributes>";
      const int octave = (p == 1 ? 5 : 2) + (m % 3 == 0 ? 1 : 0);
      if (m % 8 == 0 && p == 1) doc += Direction("<rehearsal>" + std::string(1, char('A' + m / 8 % 26)) + "</rehearsal>", "above");
      if (m % 16 == 4 && p == 1)
        doc += Direction("<metronome><beat-unit>quarter</beat-unit><per-minute>" + std::to_string(60 + m) +
                             "</per-minute></metronome>", "above");
      doc += Direction("<dynamics><" + std::string(kDynamics[(m + p) % 8]) + "/></dynamics>", m % 5 ? "below" : "above");
      if (p == 1) doc += "<harmony><root><root-step>" + std::string(kSteps[m % 7]) + "</root-step></root><kind>" +
                         (m % 2 ? "minor-seventh" : "major") + "</kind></harmony>";
      doc += Direction("<words>" + std::string(m % 3 ? "dolce" : "espressivo e cantabile") + "</words>",
                       m % 2 ? "below" : "above");
      if (m % 2 == 0) doc += Direction("<wedge type='crescendo'/>", "below");
      doc += Note(kSteps[m % 7], octave, 1, m % 2 ? "<slur type='start'/>" : "") + Note(kSteps[(m + 2) % 7], octave, 1);
      doc += Note(kSteps[(m + 4) % 7], octave, 2, m % 2 ? "<slur type='stop'/>" : "");
      if (m % 2 == 0) doc += Direction("<wedge type='stop'/>", "below");
      if (m % 4 == 1) doc += Direction("<wedge type='diminuendo'/>", "below");
      doc += Direction("<words>" + std::string(m % 4 ? "rit." : "a tempo") + "</words>", "above", m % 3);
      doc += Direction("<dynamics><" + std::string(kDynamics[(m + 3) % 8]) + "/></dynamics>", "below");
      doc += Note(kSteps[(m + 1) % 7], octave + 1, 4);
      if (m % 4 == 2) doc += Direction("<wedge type='stop'/>", "below");
      doc += "</measure>";
    }
    doc += "</part>";
  }
  return doc + "</score-partwise>";
}

// One measure of n words at every eighth, above and below a line of notes.
std::string ManyWordsInOneMeasure(int n) {
  std::string body;
  for (int i = 0; i < 8; ++i) {
    for (int w = i; w < n; w += 8)
      body += Direction("<words>w" + std::to_string(w) + (w % 3 ? "" : " poco a poco") + "</words>",
                        w % 2 ? "below" : "above");
    body += Note("E", 5, 1);
  }
  return OnePart(R"(<measure number="1"><attributes><divisions>2</divisions>)"
                 R"(<time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
                 body + "</measure>");
}

// Measures of n words each, all at one place above one whole note (as a
// file that writes a text of many directions at one tick).
std::string WordsAtOnePlace(int n, int measures) {
  std::string doc;
  for (int m = 1; m <= measures; ++m) {
    doc += "<measure number=\"" + std::to_string(m) + "\">";
    if (m == 1) doc += "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>";
    for (int w = 0; w < n; ++w) doc += Direction("<words>" + std::string(w % 2 ? "cresc." : "poco a poco") + "</words>", "above");
    doc += "<note><pitch><step>C</step><octave>5</octave></pitch><duration>8</duration><type>whole</type></note></measure>";
  }
  return OnePart(doc);
}

// n markers in the conductor track, one every 32nd, over one note a
// measure and a tempo change every eight measures.
TBytesVec Markers(int n) {
  constexpr int Q = 480;
  TSmfFile f(Q);
  TSmfTrack& conductor = f.Track();
  conductor.TimeSignature(0, 4, 2);
  for (int i = 0; i < n; ++i) conductor.Meta(i * Q / 8, 6, "m" + std::to_string(i % 100));
  for (int m = 0; m <= n / 32; m += 8) conductor.Tempo(m * 4 * Q, 500000 + m * 1000);
  TSmfTrack& notes = f.Track();
  for (int m = 0; m <= n / 32; ++m) notes.Note(0, 60 + m % 12, m * 4 * Q, Q);
  return f.Bytes();
}

class MarksPlacement : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallLayout();
    LoadMusicFont();
  }
};

TEST_F(MarksPlacement, GeneratedScoresKeepTheirPlaces) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TQSScore> Score;
    uint64_t Digest;
  };
  TCase cases[] = {
      {"crowded parts", ImportText(CrowdedParts(160)), 7199284705665625374u},
      {"words in one measure", ImportText(ManyWordsInOneMeasure(300)), 15515483787801527243u},
      {"markers", ImportMidiBytes(Markers(3000)), 15833754615569282558u},
  };
  for (TCase& c : cases) EXPECT_EQ(PlacementDigest(*c.Score), c.Digest) << c.Name;
}

// Words stacked at one place: each asks the places taken about as often
// as one alone would, however many stand there before it.
TEST_F(MarksPlacement, WordsStackedAtOnePlaceCostTheirNumberNotItsSquare) {
  for (int n : {200, 1600}) {
    std::unique_ptr<TQSScore> score = ImportText(WordsAtOnePlace(n, 2));
    const uint64_t before = TTakenPlaces::Comparisons();
    LayoutScore(*score, 0);
    EXPECT_LT((TTakenPlaces::Comparisons() - before) / (2 * n), 400u) << n << " words a measure";
  }
}

TEST_F(MarksPlacement, FixtureFilesKeepTheirPlaces) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const char* folder : {"/musicxml", "/midi"})
    for (const auto& e : fs::recursive_directory_iterator(std::string(QS_TEST_DATA_DIR) + folder))
      if (e.path().extension() == ".xml" || e.path().extension() == ".mid") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  TDigest all;
  for (const std::string& file : files) {
    const std::string bytes = ReadFile(file);
    auto score = file.ends_with(".mid") ? ImportMidiBytes(TBytesVec(bytes.begin(), bytes.end())) : ImportText(bytes);
    all.Add(static_cast<int64_t>(PlacementDigest(*score)));
  }
  EXPECT_EQ(files.size(), 148u);
  EXPECT_EQ(all.Value, 7151656465882160662u);
}

}  // namespace
}  // namespace qs::test
