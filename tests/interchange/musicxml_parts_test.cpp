// Written parts as other programs read them: every part through the
// piece's end, each spelled in its own key, a transposing part telling
// its transposition.
#include <gtest/gtest.h>

#include <map>

#include "../layout/content_fixture.h"
#include "layout/layout.h"
#include "layout/sounding.h"
#include "musicxml_support.h"
#include "score_notes.h"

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

// A part gets its measures as music comes into it, so the second part
// may run on past the first: the piece is as long as its longest part,
// and its notes there keep their pitch, onset and length when read back.
TEST(MusicXmlExportParts, APartLongerThanTheFirstKeepsItsNotes) {
  TContentScore s(2, {1, 1});
  s.Quarters(s.Measure(0, 0));
  for (int m = 2; m < 5; ++m) s.Part(1)->NewMeasure();
  s.Note(s.Measure(4, 1), 128, 256, 0x44);
  const std::string xml = ExportText(s.Score, *s.Piece);
  auto again = ImportText(xml);
  LayoutScore(*again, 0);
  const auto notes = [](const TQSPiece& piece) {
    std::vector<std::tuple<int, int64_t, int64_t>> keys;
    for (const TSoundingNote& n : ScoreNotes(piece, LayoutStarts(piece))) keys.emplace_back(n.Start, n.Key, n.Length);
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  const auto written = notes(*s.Piece);
  ASSERT_EQ(written.size(), 5u);
  EXPECT_EQ(std::get<0>(written.back()), 4 * 512 + 128);
  EXPECT_EQ(notes(*LastPiece(*again)), written);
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

// The text of measure `number` of part `id`.
std::string MeasureText(const std::string& xml, const std::string& id, int number) {
  const std::string part = PartText(xml, id);
  const size_t at = part.find("<measure number=\"" + std::to_string(number) + "\"");
  return at == std::string::npos ? std::string() : part.substr(at, part.find("</measure>", at) - at);
}

// The number in the first <duration> of a text.
int DurationIn(const std::string& text) {
  const size_t at = text.find("<duration>");
  return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 10);
}

// Where, in divisions from the measure's start, each element named stands:
// notes (not chord notes, not grace notes) and forwards move on by their
// duration, backups move back.
std::vector<int> PositionsOf(const std::string& measure, const std::string& what) {
  std::vector<int> out;
  int at = 0;
  for (size_t i = measure.find('<'); i != std::string::npos; i = measure.find('<', i + 1)) {
    const std::string rest = measure.substr(i, 40);
    if (rest.starts_with(what)) out.push_back(at);
    if (rest.starts_with("<note>")) {
      const std::string note = measure.substr(i, measure.find("</note>", i) - i);
      if (note.find("<chord/>") == std::string::npos && note.find("<grace") == std::string::npos) at += DurationIn(note);
    } else if (rest.starts_with("<forward>")) {
      at += DurationIn(measure.substr(i));
    } else if (rest.starts_with("<backup>")) {
      at -= DurationIn(measure.substr(i));
    }
  }
  return out;
}

// A crescendo over the first three beats of a whole note, on a staff whose
// second voice is empty there: its stop is written three beats on, and it
// reads back as long as it was.
TEST(MusicXmlExportParts, AHairpinStopsWhereItEnds) {
  auto score = ImportText(OnePart(
      Measure1(R"(<direction placement="below"><direction-type><wedge type="crescendo"/></direction-type></direction>)"
               R"(<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>)"
               R"(<backup><duration>1</duration></backup>)"
               R"(<direction><direction-type><wedge type="stop"/></direction-type></direction>)"
               R"(<forward><duration>1</duration></forward>)") +
      R"(<measure number="2"><note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration>)"
      R"(<voice>1</voice><type>whole</type><stem>up</stem></note><backup><duration>4</duration></backup>)"
      R"(<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><voice>2</voice>)"
      R"(<type>whole</type><stem>down</stem></note></measure>)"));
  auto wedges = [](TQSScore& sc) { return ItemsOf<TQSMark>(*LastPiece(sc)->GetPart(0)->GetMeasure(0), kind::Dynamics); };
  ASSERT_EQ(wedges(*score).size(), 1u);
  const int length = wedges(*score)[0]->Fields.Value;  // three beats, as the reader rounds them
  ASSERT_GT(length, 256);
  const std::string xml = ExportText(*score, *LastPiece(*score));
  const std::string first = MeasureText(xml, "P1", 1);
  EXPECT_EQ(PositionsOf(first, "<wedge type=\"crescendo\""), std::vector<int>{0}) << first;
  EXPECT_EQ(PositionsOf(first, "<wedge type=\"stop\""), std::vector<int>{3 * 192}) << first;
  auto again = ImportText(xml);
  ASSERT_EQ(wedges(*again).size(), 1u);
  EXPECT_EQ(wedges(*again)[0]->Fields.Value, length);
}

// A slur from the upper voice down to a note of the lower voice on the
// same staff is closed on that note: read from a file, and made here with
// the upper voice going on with a rest.
TEST(MusicXmlExportParts, ASlurEndingInAnotherVoiceIsClosed) {
  auto imported = ImportText(OnePart(Measure1(
      R"(<note><pitch><step>G</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type>)"
      R"(<stem>up</stem><notations><slur type="start" number="1"/></notations></note>)"
      R"(<note><pitch><step>A</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><stem>up</stem></note>)"
      R"(<backup><duration>4</duration></backup>)"
      R"(<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>2</voice><type>half</type><stem>down</stem></note>)"
      R"(<note><pitch><step>B</step><octave>4</octave></pitch><duration>2</duration><voice>2</voice><type>half</type>)"
      R"(<stem>down</stem><notations><slur type="stop" number="1"/></notations></note>)")));
  TContentScore made(1);
  made.Part()->GetStaff(0)->NewVoice();
  made.Tie(made.Note(made.Measure(0), 0, 256, 0x54), 256, 0);
  made.Rest(made.Measure(0), 256, 256);
  made.Note(made.Measure(0), 0, 256, 0x50, 0x01);
  made.Note(made.Measure(0), 256, 256, 0x46, 0x01);
  for (auto [name, score, piece] : {std::tuple{"read", imported.get(), LastPiece(*imported)},
                                    std::tuple{"made", &made.Score, made.Piece}}) {
    const std::string xml = ExportText(*score, *piece);
    using Counts = std::map<std::string, int>;
    EXPECT_EQ(CountPerPart(xml, "slur type=\"start\""), (Counts{{"P1", 1}})) << name;
    EXPECT_EQ(CountPerPart(xml, "slur type=\"stop\""), (Counts{{"P1", 1}})) << name;
    // The stop is on the B of the lower voice.
    const size_t stop = xml.find("<slur type=\"stop\"");
    const size_t note = stop == std::string::npos ? stop : xml.rfind("<note>", stop);
    ASSERT_NE(note, std::string::npos) << name;
    EXPECT_NE(xml.substr(note, stop - note).find("<step>B</step>"), std::string::npos)
        << name << MeasureText(xml, "P1", 1);
  }
}

// A grace note goes just before the note it leads to, in that note's
// voice, as other programs write it and read it.
TEST(MusicXmlExportParts, AGraceNoteComesJustBeforeItsNote) {
  auto score = ImportText(OnePart(Measure1(
      R"(<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type></note>)"
      R"(<note><grace slash="yes"/><pitch><step>F</step><octave>5</octave></pitch><voice>1</voice><type>eighth</type></note>)"
      R"(<note><pitch><step>E</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type></note>)")));
  const std::string xml = ExportText(*score, *LastPiece(*score));
  const std::string first = MeasureText(xml, "P1", 1);
  // The notes in the order written: C, the grace F, E; no backup or
  // forward anywhere in the one voice.
  std::string steps;
  for (size_t i = first.find("<step>"); i != std::string::npos; i = first.find("<step>", i + 1)) steps += first[i + 6];
  EXPECT_EQ(steps, "CFE") << first;
  EXPECT_EQ(first.find("<backup>"), std::string::npos) << first;
  EXPECT_EQ(first.find("<forward>"), std::string::npos) << first;
  EXPECT_EQ(PositionsOf(first, "<grace"), std::vector<int>{384});
}

}  // namespace
}  // namespace qs::test
