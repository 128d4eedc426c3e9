// Directions as other programs write them: tempo words with a played
// tempo, metronome marks of dotted or fractional beats, directions placed
// by an offset, dynamics of a note and texts split where their font
// changes. Each reads so that it plays and shows what the file says.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "layout/dynamicssettings.h"
#include "layout/layout.h"
#include "musicxml_support.h"
#include "score/calcrecords.h"

namespace qs::test {
namespace {

// With 2 divisions to a quarter, an offset of 2 is a quarter (128 ticks) and an offset of 4 is a
// half (256 ticks). A 4/4 measure spans 8 divisions, or 512 ticks.
const std::string kAttributes =
    "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
    "<clef><sign>G</sign><line>2</line></clef></attributes>";
// Duration 8 fills a whole 4/4 measure at 2 divisions to the quarter.
const std::string kWhole =
    "<note><pitch><step>C</step><octave>5</octave></pitch><duration>8</duration><voice>1</voice><type>whole</type></note>";
// The sfz is written inside the second half note rather than as a direction, so the mark it
// becomes should stand at that note's start, tick 256.
const std::string kHalves =
    "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>half</type></note>"
    "<note><pitch><step>D</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>half</type>"
    "<notations><dynamics><sfz/></dynamics></notations></note>";

// The first measure always ends with kWhole after its content. The second holds only what the
// caller passes, so each caller appends its own notes there.
std::string Measures(const std::string& first, const std::string& second) {
  return R"(<measure number="1">)" + kAttributes + first + kWhole + R"(</measure><measure number="2">)" + second +
         "</measure>";
}

// The milliseconds a 4/4 measure plays at a quarter-note tempo.
double At(double quarters) { return 4 * 60000 / quarters; }

// Items of kind k in measure `measure` of the first part.
template <class T>
std::vector<T*> Of(TQSPiece& piece, int measure, TQSItemType k) {
  return ItemsOf<T>(*piece.GetPart(0)->GetMeasure(measure), k);
}

// Each case is read into a fresh score, laid out, and then checked two ways: by how long each of
// its two measures plays, and by an optional look at the items the import made.
TEST(MusicXmlDirections, ReadAsTheyPlayAndShow) {
  // Ms holds the expected length of measures 1 and 2 in milliseconds, as At gives it. Check may be
  // nullptr, in which case only the timing is compared.
  struct TCase {
    const char* Name;
    std::string Xml;
    double Ms[2];  // what the two measures play
    std::function<void(TQSPiece&)> Check;
  } const kCases[] = {
      {"tempo words playing a tempo at the start",
       Measures(R"(<direction placement="above"><direction-type><words>Allegro</words></direction-type>)"
                R"(<sound tempo="132"/></direction>)",
                kWhole),
       {At(132), At(132)},
       [](TQSPiece& p) { EXPECT_EQ(Of<TQSLyric>(p, 0, kind::Term).size(), 1u); }},
      {"words playing a tempo later",
       Measures("", R"(<direction placement="above"><direction-type><words>Più mosso</words></direction-type>)"
                    R"(<sound tempo="140"/></direction>)" + kWhole),
       {At(60), At(140)},
       nullptr},
      {"a dotted beat",
       Measures(R"(<direction placement="above"><direction-type><metronome><beat-unit>quarter</beat-unit>)"
                R"(<beat-unit-dot/><per-minute>61</per-minute></metronome></direction-type>)"
                R"(<sound tempo="91.5"/></direction>)",
                kWhole),
       {At(91.5), At(91.5)},
       nullptr},
      {"a fractional tempo",
       Measures(R"(<direction placement="above"><direction-type><metronome><beat-unit>half</beat-unit>)"
                R"(<per-minute>72.5</per-minute></metronome></direction-type></direction>)",
                kWhole),
       {At(145), At(145)},
       nullptr},
      {"words and a metronome mark halfway through the measure",
       Measures("", R"(<direction placement="above"><direction-type><words>Allegro</words></direction-type>)"
                    R"(<direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>100</per-minute>)"
                    R"(</metronome></direction-type><offset>4</offset><sound tempo="100"/></direction>)" +
                    kWhole),
       {At(60), At(60) / 2 + At(100) / 2},
       [](TQSPiece& p) {
         // The words come before the offset in the file, yet the term still stands at offset 4,
         // half the measure. This is also why the second measure plays half at 60 and half at 100:
         // 2000 + 1200 = 3200 ms.
         ASSERT_EQ(Of<TQSLyric>(p, 1, kind::Term).size(), 1u);
         EXPECT_EQ(Of<TQSLyric>(p, 1, kind::Term)[0]->Fields.Time, 256);
       }},
      {"a hairpin and a chord symbol placed by offsets",
       R"(<measure number="1">)" + kAttributes +
           R"(<harmony><root><root-step>F</root-step></root><kind>major</kind><offset>4</offset></harmony>)"
           R"(<direction placement="below"><direction-type><wedge type="crescendo"/></direction-type>)"
           R"(<offset>2</offset></direction>)" +
           kWhole +
           R"(<direction placement="below"><direction-type><wedge type="stop"/></direction-type>)"
           R"(<offset>-2</offset></direction></measure><measure number="2">)" +
           kWhole + "</measure>",
       {At(60), At(60)},
       [](TQSPiece& p) {
         // The crescendo's offset 2 puts it at tick 128. The stop is written after the whole note
         // and moved back 2 divisions, which puts it at 6 divisions, 384 ticks. The expected value
         // is that span less two ticks.
         const auto hairpins = Of<TQSMark>(p, 0, kind::Dynamics);
         ASSERT_EQ(hairpins.size(), 1u);
         EXPECT_EQ(hairpins[0]->Fields.Time, 128);
         EXPECT_EQ(hairpins[0]->Fields.Value, 384 - 128 - 2);
         // The harmony's offset 4 puts the chord at tick 256, although it comes first in the
         // measure.
         const auto chords = Of<TQSChord>(p, 0, kind::Chord);
         ASSERT_EQ(chords.size(), 1u);
         EXPECT_EQ(chords[0]->Fields.Time, 256);
       }},
      {"dynamics of a note and letters of no sign",
       Measures(R"(<direction placement="below"><direction-type><dynamics><other-dynamics>sfzp</other-dynamics>)"
                R"(</dynamics></direction-type></direction>)",
                kHalves),
       {At(60), At(60)},
       [](TQSPiece& p) {
         // The sfz the note carries is expected as the one sign in measure 2. The other-dynamics
         // "sfzp" in measure 1 has no kind, so it must come through as a term holding its letters.
         const auto marks = Of<TQSMark>(p, 1, kind::Dynamics);
         ASSERT_EQ(marks.size(), 1u);
         EXPECT_EQ(marks[0]->Fields.Kind, dynamic::kSforzando);
         EXPECT_EQ(marks[0]->Fields.Time, 256);
         const auto terms = Of<TQSLyric>(p, 0, kind::Term);
         ASSERT_EQ(terms.size(), 1u);
         EXPECT_EQ(terms[0]->Lines, std::vector<std::string>{"sfzp"});
       }},
      {"dynamics in several parts",
       Measures(R"(<direction placement="below"><direction-type><dynamics><f/><p/></dynamics></direction-type>)"
                R"(</direction>)",
                R"(<direction placement="below"><direction-type><dynamics><s/><f/><z/></dynamics></direction-type>)"
                R"(</direction><direction placement="below"><direction-type><dynamics><mf/><p/></dynamics>)"
                R"(</direction-type></direction>)" +
                    kWhole),
       {At(60), At(60)},
       [](TQSPiece& p) {
         // Parts of one dynamics element join into one kind: f and p make forte-piano, and s, f
         // and z make sforzando. The later mf and p make no kind and stay as letters.
         const auto first = Of<TQSMark>(p, 0, kind::Dynamics), second = Of<TQSMark>(p, 1, kind::Dynamics);
         ASSERT_EQ(first.size(), 1u);
         EXPECT_EQ(first[0]->Fields.Kind, dynamic::kFortePiano);
         ASSERT_EQ(second.size(), 1u);
         EXPECT_EQ(second[0]->Fields.Kind, dynamic::kSforzando);
         const auto terms = Of<TQSLyric>(p, 1, kind::Term);  // no sign of its own
         ASSERT_EQ(terms.size(), 1u);
         EXPECT_EQ(terms[0]->Lines, std::vector<std::string>{"mfp"});
       }},
      {"a text of two lines",
       Measures(R"(<direction placement="above"><direction-type><words>Allegro&#xd;moderato</words>)"
                R"(</direction-type></direction>)",
                kWhole),
       {At(75), At(75)},
       [](TQSPiece& p) {
         // The carriage-return character reference splits the words into two lines of one term.
         const auto terms = Of<TQSLyric>(p, 0, kind::Term);
         ASSERT_EQ(terms.size(), 1u);
         EXPECT_EQ(terms[0]->Lines, (std::vector<std::string>{"Allegro", "moderato"}));
       }},
      {"a text in two fonts",
       Measures(R"(<direction placement="above"><direction-type><words font-weight="bold">Allegro</words>)"
                R"(<words font-style="italic"> con brio</words></direction-type></direction>)",
                kWhole),
       {At(75), At(75)},  // Allegro is 20 % faster
       [](TQSPiece& p) {
         // The font change splits the words into two terms. The second must lie to the right of
         // the first, by the margin below, on the same baseline offset.
         const auto terms = Of<TQSLyric>(p, 0, kind::Term);
         ASSERT_EQ(terms.size(), 2u);
         EXPECT_EQ(terms[1]->Lines, std::vector<std::string>{" con brio"});
         EXPECT_GT(terms[1]->Fields.OffsetX, terms[0]->Fields.OffsetX + 100);  // after, not over it
         EXPECT_EQ(terms[1]->Fields.OffsetY, terms[0]->Fields.OffsetY);
       }},
  };
  // The only term recognised here is "Allegro". It shortens a measure by 20 %: at the default 60 a
  // measure plays 4000 ms, and 4000 × 0.8 = 3200 ms, which is At(75).
  TDynamicsSettings settings;
  settings.FindTerm = [](const std::string& text, int& kind, int& v1, int& v2) {
    if (text != "Allegro") return false;
    kind = 2, v1 = 20, v2 = 0;
    return true;
  };
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    auto score = std::make_unique<TQSScore>();
    // The settings are installed before the score is read and laid out, so the term lookup is in
    // place when those steps run.
    settings.Install(*score);
    const std::string xml = OnePart(c.Xml);
    TMemoryStream s(std::vector<uint8_t>(xml.begin(), xml.end()));
    ImportMusicXml(*score, s);
    // The measures' StartMs and EndMs come from layout, so it must run before the slots are read.
    LayoutScore(*score, 0);
    TQSPiece& piece = *LastPiece(*score);
    for (int m = 0; m < 2; ++m) {
      // Slots are indexed by measure and are expected to be laid-out measures; a null cast fails
      // the test.
      const auto* slot = dynamic_cast<const TQSCalcMeasure*>(piece.Slots[static_cast<size_t>(m)]);
      ASSERT_NE(slot, nullptr);
      // A tolerance of 1 ms absorbs fractional expectations, for example At(132) ≈ 1818.18.
      EXPECT_NEAR(slot->EndMs - slot->StartMs, c.Ms[m], 1) << "measure " << m + 1;
    }
    if (c.Check) c.Check(piece);
  }
}

// Tempo marks and jump signs placed by an offset at a note of a triplet or
// quintuplet, as Finale writes them (before the notes, between them, back
// from where they are written), stand at that note: a tuplet's notes take
// rounded shares of its length, which the offset's divisions converted on
// their own miss by a tick. Written out and read again, they stay there.
TEST(MusicXmlDirections, TempoAndJumpSignsByAnOffsetStandAtTheirTupletNotes) {
  // Measure and Note name the note, by index among the measure's notes, that the sign of kind Kind
  // must share its tick with.
  struct TCase {
    const char* Name;
    int Measure;
    TQSItemType Kind;
    size_t Note;
  } const cases[] = {
      {"tempo before a triplet, at its second note", 0, kind::Tempo, 1},
      {"segno after a quintuplet's second note, at its fourth", 1, kind::Segno, 3},
      {"coda sign before a quintuplet, at its second note", 2, kind::Coda, 1},
      {"tempo after a quintuplet's third note, back at it", 3, kind::Tempo, 2},
  };
  // The fixture is checked as read, and again after being written out and imported back.
  auto read = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/tuplet_offsets.xml"));
  auto again = ImportText(ExportText(*read, *LastPiece(*read)));
  for (TQSScore* score : {read.get(), again.get()})
    for (const TCase& c : cases) {
      // The trace tells which of the two scores failed.
      SCOPED_TRACE(std::string(c.Name) + (score == read.get() ? "" : ", read back"));
      TQSPiece& piece = *LastPiece(*score);
      // Notes are taken from the first part's measure, but the signs are taken from the piece's
      // column for that measure.
      const std::vector<TQSNote*> notes = NotesOf(*piece.GetPart(0)->GetMeasure(c.Measure));
      // This guards the index c.Note before it is used below.
      ASSERT_GT(notes.size(), c.Note);
      ASSERT_NE(piece.GetColumn(c.Measure), nullptr);
      const auto signs = ItemsOf<TQSMark>(*piece.GetColumn(c.Measure), c.Kind);
      ASSERT_EQ(signs.size(), 1u);
      // The sign must match the note's tick exactly; being one tick off counts as a failure.
      EXPECT_EQ(signs[0]->Fields.Time, notes[c.Note]->Fields.Time);
    }
}

}  // namespace
}  // namespace qs::test
