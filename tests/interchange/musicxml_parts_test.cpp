// Written parts as other programs read them: every part through the
// piece's end, each spelled in its own key, a transposing part telling
// its transposition.
#include <gtest/gtest.h>

#include <map>

#include "../layout/content_fixture.h"
#include "layout/layout.h"
#include "layout/sounding.h"
#include "musicxml_support.h"

namespace qs::test {
namespace {

// A parse of the written text on its own, not through the program's
// reader: per part id the count of each element named.
std::map<std::string, int> CountPerPart(const std::string& xml, const std::string& element) {
  std::map<std::string, int> counts;
  const std::string open = "<part id=\"";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t idStart = at + open.size();
    const std::string id = xml.substr(idStart, xml.find('"', idStart) - idStart);
    const size_t end = xml.find("</part>", at);
    int n = 0;
    for (size_t e = xml.find("<" + element, at); e < end; e = xml.find("<" + element, e + 1)) {
      const char after = xml[e + element.size() + 1];
      if (after == '>' || after == ' ' || after == '/') ++n;
    }
    counts[id] = n;
  }
  return counts;
}

// The text of part `id`.
std::string PartText(const std::string& xml, const std::string& id) {
  const size_t at = xml.find("<part id=\"" + id + "\"");
  return at == std::string::npos ? std::string() : xml.substr(at, xml.find("</part>", at) - at);
}

std::unique_ptr<TQSScore> Duet() {
  return ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/foreign/duet24.xml"));
}

// A piece of two parts and 24 bars made here, with music in the first and
// the last bar and the blank bars of a new score between: both parts come
// out with all 24 measures, and the piece read back is as long.
TEST(MusicXmlExportParts, EveryPartRunsThroughTheLastMeasure) {
  TContentScore s(24, {1, 1});
  for (int part = 0; part < 2; ++part) {
    s.Quarters(s.Measure(0, part));
    s.Note(s.Measure(23, part), 0, 512, 0x52 + 2 * part);
  }
  const std::string xml = ExportText(s.Score, *s.Piece);
  using Counts = std::map<std::string, int>;
  EXPECT_EQ(CountPerPart(xml, "measure"), (Counts{{"P1", 24}, {"P2", 24}}));
  EXPECT_EQ(CountPerPart(xml, "note"), (Counts{{"P1", 5}, {"P2", 5}}));
  auto again = ImportText(xml);
  TQSPiece& back = *LastPiece(*again);
  ASSERT_EQ(back.PartCount(), 2);
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(back.GetPart(p)->MeasureCount(), 24) << p;
    const auto last = NotesOf(*back.GetPart(p)->GetMeasure(23));
    ASSERT_EQ(last.size(), 1u) << p;
    EXPECT_EQ(last[0]->Fields.Pitch, 0x52 + 2 * p);
  }
}

// Each part's notes are spelled with the part's own key: the flute's B
// and E are flat, the clarinet's B is natural.
TEST(MusicXmlExportParts, EachPartIsSpelledInItsOwnKey) {
  auto score = Duet();
  const std::string xml = ExportText(*score, *LastPiece(*score));
  using Counts = std::map<std::string, int>;
  EXPECT_EQ(CountPerPart(xml, "alter"), (Counts{{"P1", 23 * 2 + 1}, {"P2", 0}}));
  const std::string clarinet = PartText(xml, "P2");
  EXPECT_NE(clarinet.find("<step>B</step>\r\n\t\t\t\t\t<octave>4</octave>"), std::string::npos) << clarinet.substr(0, 3000);
  // Read back, the clarinet's B sounds A (B natural, two semitones down).
  auto again = ImportText(xml);
  LayoutScore(*again, 0);
  const TQSNote* b = NotesOf(*LastPiece(*again)->GetPart(1)->GetMeasure(0)).at(3);
  EXPECT_EQ(b->SoundingKey, NaturalKey(b->Fields.Pitch) - 2);
}

// The clarinet's transposition is written in its attributes, as other
// programs write it, and comes back.
TEST(MusicXmlExportParts, ATransposingPartWritesItsTransposition) {
  auto score = Duet();
  ASSERT_EQ(LastPiece(*score)->GetPart(1)->TransportShift(), -2);
  const std::string xml = ExportText(*score, *LastPiece(*score));
  using Counts = std::map<std::string, int>;
  EXPECT_EQ(CountPerPart(xml, "transpose"), (Counts{{"P1", 0}, {"P2", 1}}));
  const std::string clarinet = PartText(xml, "P2");
  EXPECT_NE(clarinet.find("<transpose>\r\n\t\t\t\t\t<diatonic>-1</diatonic>\r\n\t\t\t\t\t<chromatic>-2</chromatic>\r\n"
                          "\t\t\t\t</transpose>"),
            std::string::npos)
      << clarinet.substr(0, 2000);
  auto again = ImportText(xml);
  EXPECT_EQ(LastPiece(*again)->GetPart(0)->TransportShift(), 0);
  EXPECT_EQ(LastPiece(*again)->GetPart(1)->TransportShift(), -2);
}

}  // namespace
}  // namespace qs::test
