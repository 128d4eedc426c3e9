#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <regex>
#include <tuple>

#include "base/mathutil.h"
#include "editing/measureprops.h"
#include "interchange/musicxml_tags.h"
#include "layout/layout.h"
#include "platform/gui.h"
#include "score/calcrecords.h"
#include "score/notes.h"
#include "score/page.h"
#include "score/pageobjects.h"
#include "score/units.h"
#include "../layout/layout_fixture.h"
#include "musicxml_support.h"

namespace qs::test {
namespace {

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Elements of a note in the order the format prescribes.
void ExpectNoteOrder(const TQSTagList& tags) {
  static const char* kOrder[] = {"grace", "chord", "pitch", "rest", "duration", "tie", "voice", "type", "dot", "accidental",
                                 "time-modification", "stem", "staff", "beam", "notations", "lyric"};
  auto rank = [](std::string_view name) {
    for (size_t i = 0; i < std::size(kOrder); ++i)
      if (name == kOrder[i]) return static_cast<int>(i);
    return -1;
  };
  for (size_t i = 0; i < tags.Tags.size(); ++i) {
    if (tags.Name(tags.Tags[i]) != "note" || tags.Tags[i].IsAttribute) continue;
    int last = -1;
    bool grace = false;
    for (size_t k = i + 1; k < tags.Tags.size() && tags.Tags[k].Depth > tags.Tags[i].Depth; ++k) {
      const TQSTag& c = tags.Tags[k];
      if (c.Depth != tags.Tags[i].Depth + 1 || c.IsAttribute) continue;
      int r = rank(tags.Name(c));
      ASSERT_GE(r, 0) << tags.Name(c);
      EXPECT_GE(r, last) << tags.Name(c) << " on line " << tags.LineOf(c);
      last = r;
      grace = grace || tags.Name(c) == "grace";
      EXPECT_FALSE(grace && tags.Name(c) == "duration") << "a grace note has no duration";
    }
  }
}

TEST(MusicXmlExport, DocumentIsValidAndEscaped) {
  auto score = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/piano.xml"));
  TQSPiece& piece = *LastPiece(*score);
  auto* tempo = static_cast<TQSMark*>(CreateItemByKind(kind::Tempo, piece.GetColumn(0)));
  tempo->Fields.Kind = 3;  // eighth = 144
  tempo->Fields.Value = 144;
  // The name shown at the system is the part's name in the file.
  for (TQSItem* item : piece.GetPart(0)->GetMeasure(0)->Items)
    if (item->ItemType == kind::InstrumentName) static_cast<TQSLyric*>(item)->Lines = {"Keys <L&R>"};
  const std::string xml = ExportText(*score, piece);
  EXPECT_TRUE(xml.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)"));
  EXPECT_TRUE(Has(xml, "<part-name>Keys &lt;L&amp;R&gt;</part-name>"));
  EXPECT_TRUE(Has(xml, "<creator type=\"composer\">R &amp; B</creator>"));
  // Tempo as a direction, C clef with its line, no mode where none was read.
  EXPECT_TRUE(Has(xml, "<beat-unit>eighth</beat-unit>"));
  EXPECT_TRUE(Has(xml, "<sound tempo=\"72\"/>"));
  EXPECT_TRUE(Has(xml, "<sign>C</sign>\r\n\t\t\t\t\t<line>4</line>"));
  EXPECT_TRUE(Has(xml, "<fifths>-2</fifths>\r\n\t\t\t\t\t<mode>major</mode>"));
  EXPECT_TRUE(Has(xml, "<fifths>3</fifths>\r\n\t\t\t\t</key>"));
  EXPECT_TRUE(Has(xml, "<staff>2</staff>"));
  EXPECT_FALSE(Has(xml, "<staff>2 </staff>"));
  EXPECT_FALSE(Has(xml, "32th"));
  EXPECT_FALSE(Has(xml, "<sound tempo=\"144\""));
  // Well formed, and every note's content in the prescribed order.
  TQSTagList tags = TokenizeMusicXml(xml);
  ExpectNoteOrder(tags);
  // The attributes come in their order: divisions, key, time, staves, clef.
  size_t d = xml.find("<divisions>"), k = xml.find("<key>"), t = xml.find("<time"), s = xml.find("<staves>"),
         c = xml.find("<clef");
  EXPECT_TRUE(d < k && k < t && t < s && s < c);
}

// The title on the first page goes out as the work's title and comes back
// in as the title; the composer's line is not taken for it.
TEST(MusicXmlExport, TheTitleTravelsWithTheMusic) {
  auto score = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/song.xml"));
  score->Composer = "Anon";
  auto* author = static_cast<TQSText*>(CreateItemByKind(kind::Text, score.get()));
  author->Fields.Page = 1;
  author->Lines = {"Anon"};
  const std::string xml = ExportText(*score, *LastPiece(*score));
  EXPECT_TRUE(Has(xml, "<work>\r\n\t\t<work-title>Lied</work-title>\r\n\t</work>\r\n\t<identification>")) << xml;
  auto again = ImportText(xml);
  std::vector<std::string> texts;
  for (const TQSItem* item : again->Items)
    if (const auto* text = dynamic_cast<const TQSText*>(item);
        text && text->ItemType == kind::Text && !text->Lines.empty() && !text->Lines[0].empty())
      texts.push_back(text->Lines[0]);
  EXPECT_EQ(texts, (std::vector<std::string>{"Lied", "Anon"}));
}

// Dynamics no mark kind stands for are written back as dynamics, by the
// element MusicXML names them with or as other dynamics; never as words.
TEST(MusicXmlExport, DynamicsWithoutAKindStayDynamics) {
  auto score = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/pages/dynamics_as_written.xml"));
  auto* term = static_cast<TQSLyric*>(CreateItemByKind(kind::Term, LastPiece(*score)->GetPart(0)->GetMeasure(0)));
  term->Lines = {"sfzp"};
  const std::string xml = ExportText(*score, *LastPiece(*score));
  EXPECT_FALSE(Has(xml, "<words")) << xml;
  for (const char* letters : {"<sfp/>", "<sfpp/>", "<rf/>", "<rfz/>", "<ppppp/>", "<pppppp/>", "<fffff/>", "<ffffff/>",
                              "<other-dynamics>sfzp</other-dynamics>"})
    EXPECT_TRUE(Has(xml, "<dynamics") && Has(xml, letters)) << letters;
}

TEST(MusicXmlExport, NotesDurationsAndBackups) {
  auto score = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/piano.xml"));
  const std::string xml = ExportText(*score, *LastPiece(*score));
  // A dotted quarter is 288 divisions; the triplet eighths 64 each.
  EXPECT_TRUE(Has(xml, "<duration>288</duration>"));
  EXPECT_TRUE(Has(xml, "<actual-notes>3</actual-notes>\r\n\t\t\t\t\t<normal-notes>2</normal-notes>"));
  EXPECT_TRUE(Has(xml, "<backup>\r\n\t\t\t\t<duration>576</duration>"));
  EXPECT_TRUE(Has(xml, "<tie type=\"stop\"/>"));
  EXPECT_TRUE(Has(xml, "<slur type=\"stop\" number=\"1\"/>"));
  EXPECT_TRUE(Has(xml, "<grace/>"));
}

TEST(MusicXmlExport, WithoutAPieceNothingIsWritten) {
  TQSScore score;
  TMemoryStream s;
  ExportMusicXml(score, s);
  EXPECT_EQ(s.Size(), 0);
}

// Import, export, import again: the same piece, byte for byte.
TEST(MusicXmlExport, RoundTripKeepsEveryFixture) {
  std::vector<std::string> sources;
  for (const std::string& f : FixtureFiles()) sources.push_back(ReadFile(f));
  ASSERT_GE(sources.size(), 2u);
  for (const std::string& src : sources) {
    auto first = ImportText(src);
    const std::string xml = ExportText(*first, *LastPiece(*first));
    auto second = ImportText(xml);
    // The layout writes derived values (default curve offsets, measured
    // sizes) back into the items: compare both laid out.
    LayoutScore(*second, 0);
    EXPECT_EQ(PieceBytes(*LastPiece(*first)), PieceBytes(*LastPiece(*second))) << xml;
    EXPECT_EQ(first->Composer, second->Composer);
    EXPECT_EQ(xml, ExportText(*second, *LastPiece(*second)));
  }
}

// The bracket over two parts and their joined barlines are written as one
// part group and read back as they were; the third part stays apart.
TEST(MusicXmlExport, PartGroupsAreWrittenBack) {
  auto first = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/foreign/ensemble.xml"));
  const std::string xml = ExportText(*first, *LastPiece(*first));
  EXPECT_TRUE(Has(xml, "<part-group type=\"start\" number=\"1\">\r\n\t\t\t<group-symbol>bracket</group-symbol>"
                       "\r\n\t\t\t<group-barline>yes</group-barline>"));
  const size_t stop = xml.find("<part-group type=\"stop\" number=\"1\"/>");
  ASSERT_NE(stop, std::string::npos);
  EXPECT_LT(xml.find("<score-part id=\"P2\">"), stop);
  EXPECT_GT(xml.find("<score-part id=\"P3\">"), stop);
  auto second = ImportText(xml);
  for (TQSScore* score : {first.get(), second.get()}) {
    TQSPiece& piece = *LastPiece(*score);
    const auto accolades = ItemsOf<TQSMark>(*piece.GetPart(0)->GetMeasure(0), kind::Accolade);
    ASSERT_EQ(accolades.size(), 1u);
    EXPECT_EQ(accolades[0]->Fields.Kind, TQSMark::kAccoladeBracket);
    EXPECT_EQ(accolades[0]->Fields.Value, 1);
    auto group = [&](int part) { return piece.GetPart(part)->GetStaff(0)->Fields.Group; };
    EXPECT_EQ(group(0), group(1));
    EXPECT_NE(group(1), group(2));
  }
  // Barlines joined without a bracket make a group of their own.
  TQSPiece& piece = *LastPiece(*second);
  for (TQSMark* accolade : ItemsOf<TQSMark>(*piece.GetPart(0)->GetMeasure(0), kind::Accolade)) delete accolade;
  const std::string bare = ExportText(*second, piece);
  EXPECT_TRUE(Has(bare, "<part-group type=\"start\" number=\"1\">\r\n\t\t\t<group-barline>yes</group-barline>"));
  EXPECT_FALSE(Has(bare, "<group-symbol>"));
}

// The play order's signs stand once in a measure's column for every
// part: written with the first part and read back into the same measure.
TEST(MusicXmlExport, SegnoAndCodaAreWrittenBack) {
  auto first = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/foreign/numbers.xml"));
  auto signs = [](TQSScore& score) {
    std::vector<std::pair<int, TQSItemType>> found;
    TQSPiece& piece = *LastPiece(score);
    for (int c = 0; c < piece.ColumnCount(); ++c)
      if (const TQSColumn* column = piece.GetColumn(c))
        for (const TQSItem* item : column->Items)
          if (item->ItemType == kind::Segno || item->ItemType == kind::Coda) found.emplace_back(c, item->ItemType);
    return found;
  };
  const auto before = signs(*first);
  ASSERT_FALSE(before.empty());
  const std::string xml = ExportText(*first, *LastPiece(*first));
  EXPECT_TRUE(Has(xml, "<segno/>"));
  auto second = ImportText(xml);
  EXPECT_EQ(signs(*second), before);
}

// The open D string of a guitar's tablature in E major, entered as the
// fretboard enters it (a D without accidentals, the fret deciding), is
// written D natural, as it sounds; its breath mark goes along.
TEST(MusicXmlExport, TablatureIsWrittenAsItSoundsWithItsBreathMark) {
  auto score = ImportText(OnePart(Measure1(
      R"(<note><pitch><step>D</step><octave>3</octave></pitch><duration>4</duration><voice>1</voice>)"
      R"(<type>whole</type><notations><technical><string>4</string><fret>0</fret></technical>)"
      R"(<articulations><breath-mark/></articulations></notations></note>)",
      TablatureInEMajor())));
  TQSPiece& piece = *LastPiece(*score);
  const std::vector<TQSNote*> notes = NotesOf(*piece.GetPart(0)->GetMeasure(0));
  ASSERT_EQ(notes.size(), 1u);
  for (int i = notes[0]->ItemCount() - 1; i >= 0; --i)
    if (notes[0]->GetItem(i)->ItemType == kind::Accidental) delete notes[0]->GetItem(i);
  const TQSTagList tags = TokenizeMusicXml(ExportText(*score, piece));
  std::string pitch;
  int breaths = 0;
  for (const TQSTag& t : tags.Tags) {
    if (t.IsAttribute) continue;
    if (tags.Name(t) == "step" || tags.Name(t) == "octave") pitch += tags.Text(t);
    if (tags.Name(t) == "alter") pitch.append("alter").append(tags.Text(t));
    breaths += tags.Name(t) == "breath-mark";
  }
  EXPECT_EQ(pitch, "D3");
  EXPECT_EQ(breaths, 1);
}

// Two voices on one staff, as a choir's alto and tenor share it: an
// accidental holds from its note onwards for every voice of the staff, so
// the second voice's notes before the first voice's sharp are written
// natural and the one after it, with its natural sign, too; the MIDI keys
// played are the ones written.
TEST(MusicXmlExport, AccidentalsHoldInTimeOrderAcrossVoices) {
  auto note = [](const char* step, int alter, const char* accidental, int voice) {
    return std::string("<note><pitch><step>") + step + "</step>" +
           (alter ? "<alter>" + std::to_string(alter) + "</alter>" : "") + "<octave>4</octave></pitch>" +
           "<duration>1</duration><voice>" + std::to_string(voice) + "</voice><type>quarter</type>" +
           (*accidental ? std::string("<accidental>") + accidental + "</accidental>" : "") + "</note>";
  };
  auto score = ImportText(OnePart(Measure1(
      note("A", 0, "", 1) + note("A", 0, "", 1) + note("F", 1, "sharp", 1) + note("A", 0, "", 1) +
      "<backup><duration>4</duration></backup>" + note("F", 0, "", 2) + note("F", 0, "", 2) + note("E", 0, "", 2) +
      note("F", 0, "natural", 2))));
  const TQSTagList tags = TokenizeMusicXml(ExportText(*score, *LastPiece(*score)));
  std::vector<std::string> written;
  for (const TQSTag& t : tags.Tags) {
    if (t.IsAttribute) continue;
    if (tags.Name(t) == "step") written.emplace_back(tags.Text(t));
    if (tags.Name(t) == "alter") written.back() += tags.Text(t) == "1" ? "#" : "?";
  }
  EXPECT_EQ(written, (std::vector<std::string>{"A", "A", "F#", "A", "F", "F", "E", "F"}));
  std::vector<int> keys;
  for (const TQSNote* n : NotesOf(*LastPiece(*score)->GetPart(0)->GetMeasure(0))) keys.push_back(n->SoundingKey);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{64, 65, 65, 65, 66, 69, 69, 69}));
}

// Every octave a note can stand in comes back from an export: the lowest
// (the B below the lowest C the format counts from, whose octave is -1
// there) as well as the highest.
TEST(MusicXmlExport, NotesKeepTheirOctaveFromLowestToHighest) {
  const uint8_t pitches[] = {MakePitch(0, 6), MakePitch(0, 0), MakePitch(1, 0), MakePitch(5, 0), MakePitch(10, 6)};
  std::string body;
  for (size_t i = 0; i < std::size(pitches); ++i)
    body += R"(<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice>)"
            R"(<type>eighth</type></note>)";
  auto first = ImportText(OnePart(Measure1(body)));
  std::vector<TQSNote*> notes = NotesOf(*LastPiece(*first)->GetPart(0)->GetMeasure(0));
  ASSERT_EQ(notes.size(), std::size(pitches));
  for (size_t i = 0; i < notes.size(); ++i) notes[i]->Fields.Pitch = pitches[i];
  auto second = ImportText(ExportText(*first, *LastPiece(*first)));
  notes = NotesOf(*LastPiece(*second)->GetPart(0)->GetMeasure(0));
  ASSERT_EQ(notes.size(), std::size(pitches));
  for (size_t i = 0; i < notes.size(); ++i)
    EXPECT_EQ(int(notes[i]->Fields.Pitch), int(pitches[i])) << "note " << i;
}

// The signs at notes a violinist writes (trills with and without their
// wavy line and upper accidental, mordents short and long, turns, bowings,
// fingerings, a glissando over the bar line, a fermata over a chord) and
// an octave line over notes written as they sound are written back and
// read as they were.
TEST(MusicXmlExport, OrnamentsAndTechnicalSignsRoundTrip) {
  // Measure, kind, its Kind (a note's pitch), tick, length.
  using TSign = std::tuple<int, TQSItemType, int, int, int>;
  auto signs = [](TQSScore& score) {
    std::vector<TSign> found;
    TQSPart& part = *LastPiece(score)->GetPart(0);
    for (int j = 0; j < part.MeasureCount(); ++j)
      for (const TQSItem* item : part.GetMeasure(j)->Items)
        if (const auto* m = dynamic_cast<const TQSMark*>(item);
            m && (m->ItemType == kind::Trill || m->ItemType == kind::Mordent || m->ItemType == kind::Gruppetto ||
                  m->ItemType == kind::Finger || m->ItemType == kind::Bowing || m->ItemType == kind::Glissando ||
                  m->ItemType == kind::Fermata || m->ItemType == kind::Ottava))
          found.emplace_back(j, m->ItemType, m->Fields.Kind, m->Fields.Time,
                             m->ItemType == kind::Trill || m->ItemType == kind::Ottava ? m->Fields.Value : 0);
        else if (const auto* n = dynamic_cast<const TQSNote*>(item)) {
          if (j == 3) found.emplace_back(j, kind::Note, n->Fields.Pitch, n->Fields.Time, 0);
          for (const TQSItem* g : Attached<TQSItem>(*n, kind::Glissando))
            found.emplace_back(j, kind::Glissando, static_cast<const TQSMark*>(g)->Fields.Kind, n->Fields.Time, 0);
        }
    std::sort(found.begin(), found.end());
    return found;
  };
  auto first = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/ornament_signs.xml"));
  const std::vector<TSign> before = signs(*first);
  const std::vector<TSign> expected = {
      {0, kind::Trill, 1, 0, 0},       {0, kind::Gruppetto, 0, 384, 0}, {0, kind::Mordent, 0, 256, 0},
      {0, kind::Mordent, 1, 128, 0},   {1, kind::Trill, 1, 0, 256},     {1, kind::Gruppetto, 1, 256, 0},
      {1, kind::Mordent, 3, 384, 0},   {1, kind::Finger, 3, 256, 0},    {1, kind::Bowing, 0, 256, 0},
      {1, kind::Bowing, 1, 384, 0},    {1, kind::Glissando, 0, 384, 0}, {2, kind::Trill, 2, 0, 0},
      {2, kind::Mordent, 2, 256, 0},   {2, kind::Finger, 5, 256, 0},    {2, kind::Fermata, 0, 256, 0},
      {3, kind::Ottava, 0, 0, 256},    {3, kind::Note, MakePitch(6, 2), 0, 0},
      {3, kind::Note, MakePitch(6, 1), 128, 0},                         {3, kind::Note, MakePitch(6, 4), 256, 0}};
  EXPECT_EQ(before, [&] { auto e = expected; std::sort(e.begin(), e.end()); return e; }());
  const std::string xml = ExportText(*first, *LastPiece(*first));
  std::map<std::string, int> written;
  const TQSTagList tags = TokenizeMusicXml(xml);
  for (const TQSTag& t : tags.Tags)
    if (!t.IsAttribute) ++written[std::string(tags.Name(t))];
  for (auto [name, count] : std::vector<std::pair<const char*, int>>{
           {"trill-mark", 3}, {"accidental-mark", 1}, {"wavy-line", 2}, {"mordent", 2}, {"inverted-mordent", 2},
           {"turn", 1}, {"inverted-turn", 1}, {"up-bow", 1}, {"down-bow", 1}, {"fingering", 2}, {"glissando", 2},
           {"fermata", 1}, {"octave-shift", 2}})
    EXPECT_EQ(written[name], count) << name;
  auto second = ImportText(xml);
  EXPECT_EQ(signs(*second), before) << xml;
}

// The signs drawn as one pair (a tenuto over a staccato, an accent with a
// staccato, ...) are written as both of their signs, on their side.
TEST(MusicXmlExport, PairedArticulationsAreWrittenAsBothSigns) {
  struct TCase {
    int Kind;
    std::string Written;
  };
  const TCase cases[] = {{10, "tenuto staccato "},
                         {13, "accent staccato "},
                         {17, "strong-accent:down tenuto "},
                         {22, "staccatissimo accent "},
                         {3, "accent "}};
  for (const TCase& c : cases) {
    auto score = ImportText(OnePart(Measure1(
        R"(<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice>)"
        R"(<type>whole</type><notations><articulations><accent/></articulations></notations></note>)")));
    TQSPiece& piece = *LastPiece(*score);
    const auto accents = ItemsOf<TQSMark>(*piece.GetPart(0)->GetMeasure(0), kind::Accent);
    ASSERT_EQ(accents.size(), 1u);
    accents[0]->Fields.Kind = static_cast<uint8_t>(c.Kind);
    const TQSTagList tags = TokenizeMusicXml(ExportText(*score, piece));
    std::string written;
    bool inArticulations = false;
    for (size_t i = 0; i < tags.Tags.size(); ++i) {
      const TQSTag& t = tags.Tags[i];
      if (t.IsAttribute) continue;
      if (tags.Name(t) == "articulations") {
        inArticulations = true;
        continue;
      }
      if (!inArticulations || tags.Name(t) == "notations") continue;
      written += std::string(tags.Name(t));
      if (tags.Name(t) == "strong-accent" && i + 1 < tags.Tags.size() && tags.Tags[i + 1].IsAttribute &&
          tags.Name(tags.Tags[i + 1]) == "type")
        written += ":" + std::string(tags.Text(tags.Tags[i + 1]));
      written += " ";
    }
    EXPECT_EQ(written, c.Written) << c.Kind;
  }
}

// An export longer than the blocks the writer gathers its lines in: every
// line arrives, in order.
TEST(MusicXmlExport, LongScoreRoundTrips) {
  std::string src = R"(<?xml version="1.0"?><score-partwise><part-list><score-part id="P1">)"
                    R"(<part-name>P</part-name></score-part></part-list><part id="P1">)";
  for (int m = 1; m <= 300; ++m) {
    src += "<measure number=\"" + std::to_string(m) + "\">";
    if (m == 1)
      src += "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
             "<clef><sign>G</sign><line>2</line></clef></attributes>";
    for (int n = 0; n < 4; ++n)
      src += std::string("<note><pitch><step>") + "CDEFGAB"[(m + n) % 7] +
             "</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>";
    src += "</measure>";
  }
  src += "</part></score-partwise>";
  auto first = ImportText(src);
  const std::string xml = ExportText(*first, *LastPiece(*first));
  ASSERT_GT(xml.size(), 2u << 16);
  auto second = ImportText(xml);
  LayoutScore(*second, 0);
  EXPECT_EQ(PieceBytes(*LastPiece(*first)), PieceBytes(*LastPiece(*second)));
  EXPECT_TRUE(xml.ends_with("</score-partwise>\r\n"));
}

// The distances between staves and systems a file sets go out in the
// defaults, the first page's first system (below the titles) and a system
// set apart by hand in the print that opens it; read back, every system
// stands where it stood.
TEST(MusicXmlExport, DistancesBetweenStavesAndSystemsRoundTrip) {
  auto first = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/pages/madrigal_two_systems_a_page.xml"));
  TQSPiece& piece = *LastPiece(*first);
  // The fourth system (five staves to a system) a staff space further down.
  const int space = Round(first->Page.Tenths(TQSPage::dLineSpace).Value() * first->Scale / 100 * ScreenPixelsPerInch() / 254.0) * 8;
  ASSERT_GT(piece.Spacing.RowOffsets.size(), 15u);
  piece.Spacing.RowOffsets[15] = static_cast<int16_t>(piece.Spacing.RowOffsets[15] + space);
  const std::string xml = ExportText(*first, piece);
  std::vector<std::pair<std::string, double>> distances;
  const TQSTagList tags = TokenizeMusicXml(xml);
  for (const TQSTag& t : tags.Tags)
    if (const std::string_view name = tags.Name(t);
        !t.IsAttribute && (name == "staff-distance" || name == "system-distance" || name == "top-system-distance"))
      distances.emplace_back(name, std::stod(std::string(tags.Text(t))));
  const std::vector<std::pair<std::string, double>> expected = {
      {"system-distance", 110}, {"top-system-distance", 70}, {"staff-distance", 80},
      {"top-system-distance", 140}, {"system-distance", 120}};
  ASSERT_EQ(distances.size(), expected.size()) << xml;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(distances[i].first, expected[i].first);
    EXPECT_NEAR(distances[i].second, expected[i].second, 1) << expected[i].first;
  }
  auto second = ImportText(xml);
  EXPECT_EQ(LastPiece(*second)->Spacing.RowOffsets, piece.Spacing.RowOffsets);
  // On the pages of the file.
  for (TQSScore* score : {first.get(), second.get()}) {
    score->Page.Fields.Width = 2100.0L;
    score->Page.Fields.Height = 2970.0L;
    LayoutScore(*score, 0);
  }
  ASSERT_EQ(second->LaidOutPages, first->LaidOutPages);
  for (int p = 0; p < first->LaidOutPages; ++p) {
    const TQSCalcPage& a = *first->LayoutPages.At(p);
    const TQSCalcPage& b = *second->LayoutPages.At(p);
    ASSERT_EQ(a.StaffRowCount, b.StaffRowCount) << "page " << p + 1;
    for (int r = 0; r < a.StaffRowCount; ++r) EXPECT_EQ(a.StaffRows.At(r)->TopLine, b.StaffRows.At(r)->TopLine);
  }
}

// Damaged copies of the fixtures: every one is read or refused with the
// reader's error, never a crash or a hang.
TEST(MusicXmlExport, MutatedFixturesNeverCrash) {
  std::mt19937 random(20261210);
  std::vector<std::string> sources;
  for (const std::string& f : FixtureFiles()) sources.push_back(ReadFile(f));
  static const char* kInserts[] = {"<", ">", "/", "&", "&#", "\"", "'", "<note>", "</note>", "<chord/>",
                                   "0", "-1", "99999", "<staff>9</staff>", "<!--", "<![CDATA[", "\xFF"};
  // A fixed number of rounds, not a time budget: every machine tries the
  // same damaged documents.
  int imported = 0, exported = 0;
  for (int round = 0; round < 600; ++round) {
    std::string doc = sources[static_cast<size_t>(round) % sources.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !doc.empty(); ++e) {
      const size_t at = random() % doc.size();
      switch (random() % 4) {
        case 0: doc.erase(at, 1 + random() % 40); break;
        case 1: doc.insert(at, kInserts[random() % std::size(kInserts)]); break;
        case 2: doc[at] = static_cast<char>(random() % 256); break;
        default: doc.resize(at); break;
      }
    }
    try {
      auto score = ImportText(doc);
      ++imported;
      if (ExportText(*score, *LastPiece(*score)).find("</score-partwise>") != std::string::npos) ++exported;
    } catch (const Exception&) {
      // A damaged document is refused: fine.
    }
  }
  // Most damaged documents still read, and every score read is written
  // as a whole document.
  EXPECT_GT(imported, 0);
  EXPECT_EQ(exported, imported);
}


// Tablature notes come back from an export on their strings and frets,
// sounding as they did: single notes, a chord and a grace note.
TEST(MusicXmlExport, TablatureNotesKeepTheirStringsAndFrets) {
  // step, alter, octave, string (from the highest), fret, what goes first
  auto note = [](const char* step, int alter, int octave, int string, int fret, const std::string& first = "") {
    const bool grace = first == "<grace/>";
    return "<note>" + first + "<pitch><step>" + step + "</step>" +
           (alter ? "<alter>" + std::to_string(alter) + "</alter>" : std::string()) + "<octave>" +
           std::to_string(octave) + "</octave></pitch>" + (grace ? "" : "<duration>1</duration>") +
           "<voice>1</voice><type>" + (grace ? "eighth" : "quarter") + "</type><notations><technical><string>" +
           std::to_string(string) + "</string><fret>" + std::to_string(fret) + "</fret></technical></notations></note>";
  };
  const std::string body = note("G", 0, 2, 6, 3) + note("B", 0, 2, 5, 2) + note("E", 0, 3, 4, 2) +
                           note("G", 1, 3, 3, 1, "<chord/>") + note("C", 0, 4, 2, 1, "<grace/>") + note("E", 0, 4, 1, 0);
  // Per note: pitch, string, fret and the key it sounds.
  auto notes = [](TQSScore& score) {
    LayoutScore(score, 0);
    std::vector<std::array<int, 4>> out;
    auto add = [&](const TQSNote& n) {
      out.push_back({n.Fields.Pitch, n.Fields.TabString, n.Fields.TabFret, n.SoundingKey});
    };
    for (TQSItem* item : LastPiece(score)->GetPart(0)->GetMeasure(0)->Items)
      if (item->ItemType == kind::Note) add(static_cast<const TQSNote&>(*item));
      else if (item->ItemType == kind::Vorschlag)
        for (TQSItem* grace : static_cast<TQSVorschlag*>(item)->Items)
          if (grace->ItemType == kind::Note) add(static_cast<const TQSNote&>(*grace));
    return out;
  };
  auto first = ImportText(OnePart(Measure1(body, TablatureInEMajor())));
  const auto entered = notes(*first);
  ASSERT_EQ(entered.size(), 6u);
  EXPECT_EQ(entered.back()[3], 60);  // the grace note (listed last): C on the B string
  auto second = ImportText(ExportText(*first, *LastPiece(*first)));
  EXPECT_EQ(notes(*second), entered);
}

// A part with a staff of pitched notes and a drum staff keeps its own
// channel, read and written back: its notes play there, its drums on the
// percussion channel with their instruments' keys.
TEST(MusicXmlExport, APartWithADrumStaffKeepsItsChannel) {
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Percussion</part-name>
    <score-instrument id="P1-I1"><instrument-name>Vibraphone</instrument-name></score-instrument>
    <score-instrument id="P1-I2"><instrument-name>Cowbell</instrument-name></score-instrument>
    <midi-instrument id="P1-I1"><midi-channel>3</midi-channel><midi-program>12</midi-program></midi-instrument>
    <midi-instrument id="P1-I2"><midi-channel>10</midi-channel><midi-program>1</midi-program><midi-unpitched>57</midi-unpitched></midi-instrument>
  </score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><time><beats>1</beats><beat-type>4</beat-type></time><staves>2</staves>
      <clef number="1"><sign>G</sign><line>2</line></clef><clef number="2"><sign>percussion</sign></clef></attributes>
    <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type><staff>1</staff></note>
    <backup><duration>1</duration></backup>
    <note><unpitched><display-step>F</display-step><display-octave>5</display-octave></unpitched><duration>1</duration>
      <instrument id="P1-I2"/><voice>2</voice><type>quarter</type><notehead filled="yes">diamond</notehead><staff>2</staff></note>
  </measure></part>
</score-partwise>)";
  // The part's channel, then each note's channel and key.
  auto sounds = [](TQSScore& score) {
    LayoutScore(score, 0);
    TQSPart& part = *LastPiece(score)->GetPart(0);
    std::vector<int> out{part.Channel()};
    for (TQSNote* n : NotesOf(*part.GetMeasure(0))) out.insert(out.end(), {n->MidiChannel, n->SoundingKey});
    return out;
  };
  auto first = ImportText(xml);
  const std::vector<int> wanted{2, 2, 72, 9, 56};
  EXPECT_EQ(sounds(*first), wanted);
  auto second = ImportText(ExportText(*first, *LastPiece(*first)));
  EXPECT_EQ(sounds(*second), wanted);
}

// Rehearsal marks are written once, with the first part, as the page
// labels them: a mark without a value of its own counts on from the one
// before, in letters or numbers, in its frame; read back, each stands in
// its measure again with the same label.
TEST(MusicXmlExport, RehearsalMarksAreWrittenAsThePageLabelsThem) {
  constexpr uint8_t kLetters = TQSMark::kRehearsalLetters, kNumbers = TQSMark::kRehearsalNumbers;
  constexpr uint8_t kBox = TQSMark::kFrameBox << TQSMark::kFrameShift, kOval = TQSMark::kFrameEllipse << TQSMark::kFrameShift;
  struct TCase {
    uint8_t Style;
    std::vector<int> Values;  // per measure; -1 for none
    std::vector<std::string> Written;
  } cases[] = {
      {kLetters | kBox, {1, 0, 0}, {"<rehearsal enclosure=\"square\">A</rehearsal>", "<rehearsal enclosure=\"square\">B</rehearsal>",
                                    "<rehearsal enclosure=\"square\">C</rehearsal>"}},
      {kNumbers, {0, -1, 5, 0}, {"<rehearsal enclosure=\"none\">1</rehearsal>", "<rehearsal enclosure=\"none\">5</rehearsal>",
                                 "<rehearsal enclosure=\"none\">6</rehearsal>"}},
      {kLetters | kOval, {27}, {"<rehearsal enclosure=\"oval\">AA</rehearsal>"}},
  };
  const std::string rest = "<note><rest measure=\"yes\"/><duration>4</duration><voice>1</voice></note>";
  for (const TCase& c : cases) {
    std::string measures = Measure1(rest);
    for (size_t m = 1; m < c.Values.size(); ++m)
      measures += "<measure number=\"" + std::to_string(m + 1) + "\">" + rest + "</measure>";
    auto first = ImportText(OnePart(measures));
    TQSPiece& piece = *LastPiece(*first);
    for (size_t m = 0; m < c.Values.size(); ++m) {
      if (c.Values[m] < 0) continue;
      while (piece.ColumnCount() <= static_cast<int>(m)) piece.AddColumn();
      auto* mark = static_cast<TQSMark*>(CreateItemByKind(kind::Rehearsal, piece.GetColumn(static_cast<int>(m))));
      mark->Fields.Style = c.Style;
      mark->Fields.Value = static_cast<uint16_t>(c.Values[m]);
    }
    const std::string xml = ExportText(*first, piece);
    size_t at = 0;
    for (const std::string& label : c.Written) {
      at = xml.find(label, at);
      ASSERT_NE(at, std::string::npos) << label << "\n" << xml;
    }
    EXPECT_EQ(xml.find("<rehearsal", at + 1), std::string::npos) << xml;
    // Read back: the same labels in the same measures.
    auto second = ImportText(xml);
    EXPECT_EQ(ExportText(*second, *LastPiece(*second)), xml);
  }
}

// The names a part shows are written back as the part's name and
// abbreviation; a name the page does not show stays hidden in the file,
// so that reading it back adds none.
TEST(MusicXmlExport, PartNamesAreWrittenAsShown) {
  auto first = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/foreign/ensemble.xml"));
  const std::string xml = ExportText(*first, *LastPiece(*first));
  for (const char* written : {"<part-name>Flute</part-name>\r\n\t\t\t<part-abbreviation>Fl.</part-abbreviation>",
                              "<part-name>Clarinet in B\u266D</part-name>\r\n\t\t\t<part-abbreviation>Cl.</part-abbreviation>",
                              "<part-name print-object=\"no\">Cello</part-name>\r\n\t\t\t<score-instrument"})
    EXPECT_TRUE(Has(xml, written)) << written << "\n" << xml;
  auto second = ImportText(xml);
  LayoutScore(*second, 0);
  EXPECT_EQ(PieceBytes(*LastPiece(*second)), PieceBytes(*LastPiece(*first)));
}

// What a written file's beams do: for each part, voice and beam number,
// every begin is followed by continues and one end before the measure
// ends, and nothing continues or ends a beam that did not begin. Empty
// when all is well, else the first fault.
std::string BeamFault(const std::string& xml) {
  const std::regex token(R"re(<part id="([^"]+)">|</measure>|<voice>(\d+)</voice>|<beam number="(\d)">(\w+)</beam>)re");
  std::map<std::tuple<std::string, std::string, std::string>, bool> open;
  std::string part, voice;
  for (std::sregex_iterator i(xml.begin(), xml.end(), token), end; i != end; ++i) {
    const std::smatch& m = *i;
    if (m[1].matched) {
      part = m[1];
    } else if (m.str() == "</measure>") {
      for (const auto& [key, isOpen] : open)
        if (isOpen) return "beam " + std::get<2>(key) + " of voice " + std::get<1>(key) + " left open in " + part;
      open.clear();
    } else if (m[2].matched) {
      voice = m[2];
    } else {
      bool& o = open[{part, voice, m[3].str()}];
      const std::string what = m[4];
      if (what == "begin" ? o : (what == "continue" || what == "end") && !o)
        return what + " of beam " + m[3].str() + " in voice " + voice + " at offset " + std::to_string(m.position());
      if (what == "begin") o = true;
      if (what == "end") o = false;
    }
  }
  return {};
}

// The work and identification name only what is known (no empty creator,
// rights or title where the score has none), and every beam begun is
// ended: in each fixture written back, and where an eighth beamed onward
// is followed by a quarter (as entry leaves an eighth whose beat a longer
// note completes) or ends its measure, and in a run of sixteenths and an
// eighth beamed together.
TEST(MusicXmlExport, NoEmptyIdentificationAndEveryBeamBegunIsEnded) {
  const std::regex emptyElement("<([a-z-]+)[^>/]*></\\1>");
  for (const std::string& f : FixtureFiles()) {
    auto score = ImportText(ReadFile(f));
    const std::string xml = ExportText(*score, *LastPiece(*score));
    EXPECT_EQ(BeamFault(xml), "") << f;
    const std::string header = xml.substr(0, xml.find("</identification>"));
    std::smatch empty;
    EXPECT_FALSE(std::regex_search(header, empty, emptyElement)) << f << ": " << empty.str();
  }
  const auto note = [](const char* step, const char* type, int duration, const std::string& beams) {
    return std::string("<note><pitch><step>") + step + "</step><octave>5</octave></pitch><duration>" +
           std::to_string(duration) + "</duration><voice>1</voice><type>" + type + "</type>" + beams + "</note>";
  };
  const std::string b1 = R"(<beam number="1">)";
  auto score = ImportText(OnePart(
      R"(<measure number="1"><attributes><divisions>4</divisions><time><beats>2</beats><beat-type>4</beat-type></time></attributes>)" +
      note("C", "16th", 1, b1 + "begin</beam><beam number=\"2\">forward hook</beam>") +
      note("D", "eighth", 2, b1 + "continue</beam>") + note("E", "16th", 1, b1 + "end</beam><beam number=\"2\">backward hook</beam>") +
      note("F", "eighth", 2, "") + note("G", "quarter", 4, "") + "</measure>" +
      R"(<measure number="2">)" + note("A", "quarter", 4, "") + note("B", "quarter", 4, "") + note("C", "eighth", 2, "") +
      "</measure>"));
  TQSPart& part = *LastPiece(*score)->GetPart(0);
  for (int m : {0, 1}) {
    TQSNote* eighth = nullptr;
    for (TQSItem* item : part.GetMeasure(m)->Items)
      if (auto* n = item->ItemType == kind::Note ? static_cast<TQSNote*>(item) : nullptr; n && n->Fields.Length == 64)
        eighth = n;  // the last eighth: beamed onward into a quarter, or past the barline
    ASSERT_NE(eighth, nullptr);
    eighth->SetBeamedToNext(true);
  }
  EXPECT_EQ(BeamFault(ExportText(*score, *LastPiece(*score))), "");
}

// A slur from a note to the grace notes after it (as entry makes it, its
// span 0) starts on the note and stops on the first grace note: no note
// carries a slur that starts and stops on it.
TEST(MusicXmlExport, ASlurToTheGraceNotesAfterANoteStopsOnThem) {
  auto score = ImportText(OnePart(Measure1(
      R"(<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>)")));
  TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
  TQSNote* main = nullptr;
  for (TQSItem* item : m.Items)
    if (item->ItemType == kind::Note) main = static_cast<TQSNote*>(item);
  ASSERT_NE(main, nullptr);
  auto* group = static_cast<TQSVorschlag*>(CreateItemByKind(kind::Vorschlag, &m));
  group->Fields.StaffVoice = main->Fields.StaffVoice;
  group->Fields.Flags = TQSVorschlag::kAfter;
  auto* grace = static_cast<TQSNote*>(CreateItemByKind(kind::Note, group));
  grace->Fields.Pitch = MakePitch(5, 1);
  grace->Fields.Length = grace->Fields.RealLength = 32;
  grace->Fields.StaffVoice = main->Fields.StaffVoice;
  auto* slur = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, main));
  slur->Fields.Flags = TQSLiga::kBelow;
  slur->Fields.EndStaffVoice = main->Fields.StaffVoice;
  const std::string xml = ExportText(*score, *LastPiece(*score));
  std::vector<std::string> notes;  // each note's slurs: "grace start stop" and the like
  const std::regex note(R"re(<note>([\s\S]*?)</note>)re"), slurType(R"re(<slur type="(\w+)")re");
  for (std::sregex_iterator i(xml.begin(), xml.end(), note), end; i != end; ++i) {
    const std::string body = (*i)[1];
    std::string line = body.find("<grace") != std::string::npos ? "grace" : "note";
    for (std::sregex_iterator k(body.begin(), body.end(), slurType); k != end; ++k) line += " " + (*k)[1].str();
    notes.push_back(line);
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"note start", "grace stop"})) << xml;
}

// A part "P2" of the measures, below a part "P1" of as many measures of
// whole rests.
std::string BelowAPartOfRests(const std::string& measures) {
  std::string rests;
  for (size_t at = measures.find("<measure"), n = 1; at != std::string::npos; at = measures.find("<measure", at + 1), ++n)
    rests += "<measure number=\"" + std::to_string(n) + "\">" +
             (n == 1 ? "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                       "</attributes>"
                     : "") +
             "<note><rest/><duration>4</duration><voice>1</voice></note></measure>";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><part-list><score-part id="P1"><part-name>Soprano</part-name></score-part>
<score-part id="P2"><part-name>Alto</part-name></score-part></part-list>
<part id="P1">)" + rests + R"(</part><part id="P2">)" + measures + "</part></score-partwise>";
}

// A slur from a note into the next note of its voice on the same pitch
// plays as one note, as a tie does: it is written as a tie, so that
// another program strikes the note once too. Between other notes a slur
// stays a slur. The score decides, whether or not the part is laid out:
// a part view of the part above lays out that part alone.
TEST(MusicXmlExport, WhatPlaysAsATieIsWrittenAsATie) {
  const auto note = [](const char* step, const char* type, int duration, const char* slur) {
    std::string n = std::string("<note><pitch><step>") + step + "</step><octave>4</octave></pitch><duration>" +
                    std::to_string(duration) + "</duration><voice>1</voice><type>" + type + "</type>";
    if (*slur) n += std::string("<notations><slur type=\"") + slur + "\" number=\"1\"/></notations>";
    return n + "</note>";
  };
  const std::string rest = "<note><rest/><duration>1</duration><voice>1</voice><type>quarter</type></note>";
  // An F sharp of a half note, its slur of that type; the sign written
  // or not.
  const auto sharp = [](const char* slur, bool sign) {
    return std::string("<note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch><duration>2</duration>"
                       "<voice>1</voice><type>half</type>") +
           (sign ? "<accidental>sharp</accidental>" : "") + "<notations><slur type=\"" + slur +
           "\" number=\"1\"/></notations></note>";
  };
  const auto tied = [](const char* step, const char* type, bool chord) {
    return std::string("<note>") + (chord ? "<chord/>" : "") + "<pitch><step>" + step +
           "</step><octave>4</octave></pitch><duration>2</duration><tie type=\"" + type +
           "\"/><voice>1</voice><type>half</type><notations><tied type=\"" + type + "\"/></notations></note>";
  };
  struct TCase {
    const char* Name;
    std::string Measures;
    std::vector<std::string> Written;  // each note's step, ties and slurs
  } cases[] = {
      {"two As of a bar",
       Measure1(note("A", "half", 2, "start") + note("A", "half", 2, "stop")),
       {"A tie-start tied-start", "A tie-stop tied-stop"}},
      {"an A over the bar line",
       Measure1(note("G", "half", 2, "") + note("A", "half", 2, "start")) +
           "<measure number=\"2\">" + note("A", "whole", 4, "stop") + "</measure>",
       {"G", "A tie-start tied-start", "A tie-stop tied-stop"}},
      {"A to B", Measure1(note("A", "half", 2, "start") + note("B", "half", 2, "stop")),
       {"A slur-start", "B slur-stop"}},
      {"A, a rest, A", Measure1(note("A", "quarter", 1, "start") + rest + note("A", "half", 2, "stop")),
       {"A slur-start", "A slur-stop"}},
      {"a chord tied to a chord",
       Measure1(tied("C", "start", false) + tied("E", "start", true) + tied("C", "stop", false) + tied("E", "stop", true)),
       {"C tie-start tied-start", "E tie-start tied-start", "C tie-stop tied-stop", "E tie-stop tied-stop"}},
      {"a sharp still in force",
       Measure1(sharp("start", true) + sharp("stop", false)),
       {"F tie-start tied-start", "F tie-stop tied-stop"}},
      {"a sharp the next bar no longer holds",
       Measure1(note("G", "half", 2, "") + sharp("start", true)) + "<measure number=\"2\">" + note("F", "whole", 4, "stop") +
           "</measure>",
       {"G", "F slur-start", "F slur-stop"}},
  };
  const std::regex notePattern(R"re(<note>([\s\S]*?)</note>)re"), step(R"re(<step>(\w)</step>)re"),
      sign(R"re(<(tie|tied|slur) type="(\w+)")re");
  for (const TCase& c : cases)
    for (const bool partView : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (partView ? ", in part view of the part above" : ""));
      auto score = ImportText(BelowAPartOfRests(c.Measures));
      // Saved and opened again in part view: the part below is never laid
      // out.
      TRecordingView view;
      if (partView) {
        TMemoryStream saved;
        score->SaveToStream(saved);
        saved.Seek(0, SeekOrigin::Begin);
        score = std::make_unique<TQSScore>();
        score->AttachWindow(&view);
        score->LoadFromStream(saved);
        score->ViewStyle = TQSViewStyle::vsPart;
        view.CursorPosition.Part = 0;
      }
      const std::string xml = ExportText(*score, *LastPiece(*score));
      if (partView) score->DetachWindow(&view);
      std::vector<std::string> written;
      for (std::sregex_iterator i(xml.begin(), xml.end(), notePattern), end; i != end; ++i) {
        const std::string body = (*i)[1];
        std::smatch s;
        if (!std::regex_search(body, s, step)) continue;
        std::string line = s[1];
        for (std::sregex_iterator k(body.begin(), body.end(), sign); k != end; ++k)
          line += " " + (*k)[1].str() + "-" + (*k)[2].str();
        written.push_back(line);
      }
      EXPECT_EQ(written, c.Written) << xml;
    }
}


// The piece's bars as the layout sets them: "|" where a new system begins,
// "||" where a new page does.
std::string BreaksOf(TQSScore& score) {
  LayoutScore(score, 0);
  const TQSPiece& piece = *LastPiece(score);
  std::string out;
  const TQSCalcSystem* last = nullptr;
  for (int m = 0; m < piece.GetPart(0)->MeasureCount(); ++m) {
    const auto* slot = m < static_cast<int>(piece.Slots.size()) ? dynamic_cast<const TQSCalcMeasure*>(piece.Slots[static_cast<size_t>(m)]) : nullptr;
    const TQSCalcSystem* system = slot ? slot->System : nullptr;
    if (!system) return out + " ?";
    if (last && system != last) out += system->Page != last->Page ? " ||" : " |";
    out += (m ? " " : "") + std::to_string(m + 1);
    last = system;
  }
  return out;
}

// A break ends its system or page in the file written as it does in the
// program, whether a file gave it or the musician ticked it in a measure's
// properties, and whatever the measure after it holds.
TEST(MusicXmlExport, EveryBreakOpensItsSystemOrPageInTheFile) {
  enum TTick { kNone, kSystem, kPage };
  struct TCase {
    const char* File;
    TTick Tick;  // ticked in the third bar's properties
    std::vector<std::string> Prints;
    const char* Systems;
  };
  const TCase cases[] = {
      {"system_break.xml", kNone, {"2 new-system"}, "1 | 2 3 4"},
      {"page_break.xml", kNone, {"2 new-page"}, "1 || 2 3 4"},
      {"system_break.xml", kSystem, {"2 new-system", "4 new-system"}, "1 | 2 3 | 4"},
      {"system_break.xml", kPage, {"2 new-system", "4 new-page"}, "1 | 2 3 || 4"},
      {"page_break.xml", kSystem, {"2 new-page", "4 new-system"}, "1 || 2 3 | 4"},
  };
  const std::regex print(R"re(<measure number="(\d+)">\s*<print (new-system|new-page)="yes")re");
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + (c.Tick == kSystem ? ", a new system ticked" : c.Tick == kPage ? ", a new page ticked" : ""));
    auto score = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/" + c.File));
    if (c.Tick != kNone) {
      TRecordingView view;
      score->AttachWindow(&view);
      view.CursorPosition.Measure = 2;
      uint16_t meter = 0, system = 0, page = 0;
      uint8_t joinActive = 0, joinStyle = 0;
      GetMeasureProperties(*score, meter, system, page, joinActive, joinStyle);
      SetMeasureProperties(*score, meter, c.Tick == kSystem ? 1 : 0, c.Tick == kPage ? 1 : 0, joinActive, joinStyle);
      score->DetachWindow(&view);
    }
    ASSERT_EQ(BreaksOf(*score), c.Systems);
    const std::string xml = ExportText(*score, *LastPiece(*score));
    std::vector<std::string> prints;
    for (std::sregex_iterator i(xml.begin(), xml.end(), print), end; i != end; ++i)
      prints.push_back((*i)[1].str() + " " + (*i)[2].str());
    EXPECT_EQ(prints, c.Prints) << xml;
    auto second = ImportText(xml);
    EXPECT_EQ(BreaksOf(*second), c.Systems);
  }
}

}  // namespace
}  // namespace qs::test
