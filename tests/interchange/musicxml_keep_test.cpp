// What a lead sheet keeps through MusicXML: the texts of its first page,
// its first and second endings and the chord frames under its chord
// symbols, read from a file as another program writes it, written and read
// again.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "interchange/musicxml_tags.h"
#include "score/pageobjects.h"
#include "musicxml_support.h"

namespace qs::test {
namespace {

bool Holds(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

std::string NoteMeasure(int number, const std::string& before = "", const std::string& after = "") {
  return "<measure number=\"" + std::to_string(number) + "\">" + before +
         "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>" +
         after + "</measure>";
}

// Four measures: a C chord with its open frame, a G chord with a barre at
// the third fret, the first ending over measure 2 (repeated), the second,
// left open, over measures 3 and 4; titles, composer, lyricist, arranger
// and rights as credits only, the arranger's in two lines, the title bold
// and the lyricist's italic.
std::string LeadSheet() {
  const std::string head = R"(
  <defaults><scaling><millimeters>7.0556</millimeters><tenths>40</tenths></scaling>
    <page-layout><page-height>1683.36</page-height><page-width>1190.88</page-width></page-layout></defaults>
  <credit page="1"><credit-type>title</credit-type><credit-words default-x="595.44" default-y="1626.67"
    justify="center" valign="top" font-size="22" font-weight="bold">Autumn Road</credit-words></credit>
  <credit page="1"><credit-type>composer</credit-type><credit-words default-x="1134.19" default-y="1550"
    justify="right" valign="top">Music: Ann Lee</credit-words></credit>
  <credit page="1"><credit-type>lyricist</credit-type><credit-words default-x="56.69" default-y="1550"
    justify="left" valign="top" font-style="italic">Words: Tom Ray</credit-words></credit>
  <credit page="1"><credit-type>arranger</credit-type><credit-words default-x="1134.19" default-y="1500"
    justify="right" valign="top">Arranged by
      Kim Park</credit-words></credit>
  <credit page="1"><credit-type>rights</credit-type><credit-words default-x="595.44" default-y="80"
    justify="center" valign="top" font-size="8">(c) 2026 Ann Lee</credit-words></credit>)";
  const std::string cFrame = R"(<harmony><root><root-step>C</root-step></root><kind>major</kind>
    <frame><frame-strings>6</frame-strings><frame-frets>4</frame-frets>
      <frame-note><string>5</string><fret>3</fret><fingering>3</fingering></frame-note>
      <frame-note><string>4</string><fret>2</fret><fingering>2</fingering></frame-note>
      <frame-note><string>3</string><fret>0</fret></frame-note>
      <frame-note><string>2</string><fret>1</fret><fingering>1</fingering></frame-note>
      <frame-note><string>1</string><fret>0</fret></frame-note></frame></harmony>)";
  const std::string gFrame = R"(<harmony><root><root-step>G</root-step></root><kind>major</kind>
    <frame><frame-strings>6</frame-strings><frame-frets>4</frame-frets><first-fret>3</first-fret>
      <frame-note><string>6</string><fret>3</fret><fingering>1</fingering><barre type="start"/></frame-note>
      <frame-note><string>5</string><fret>5</fret><fingering>3</fingering></frame-note>
      <frame-note><string>4</string><fret>5</fret><fingering>4</fingering></frame-note>
      <frame-note><string>3</string><fret>4</fret><fingering>2</fingering></frame-note>
      <frame-note><string>2</string><fret>3</fret><fingering>1</fingering></frame-note>
      <frame-note><string>1</string><fret>3</fret><fingering>1</fingering><barre type="stop"/></frame-note>
    </frame></harmony>)";
  const std::string first =
      R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>)"
      R"(</time><clef><sign>G</sign><line>2</line></clef></attributes>)" +
      cFrame +
      R"(<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>)"
      R"(</measure>)";
  return OnePart(first +
                     NoteMeasure(2, R"(<barline location="left"><ending number="1" type="start"/></barline>)" + gFrame,
                                 R"(<barline location="right"><bar-style>light-heavy</bar-style>)"
                                 R"(<ending number="1" type="stop"/><repeat direction="backward"/></barline>)") +
                     NoteMeasure(3, R"(<barline location="left"><ending number="2" type="start"/></barline>)") +
                     NoteMeasure(4, "", R"(<barline location="right"><ending number="2" type="discontinue"/></barline>)"),
                 head);
}

const TQSText* FirstPageText(const TQSScore& score, const std::string& first) {
  for (const TQSItem* item : score.Items)
    if (const auto* t = dynamic_cast<const TQSText*>(item);
        t && t->ItemType == kind::Text && t->Fields.Page == 1 && !t->Lines.empty() && t->Lines[0] == first)
      return t;
  return nullptr;
}

// The first page's texts, each with its alignment (L, C, R).
std::string PageTexts(const TQSScore& score) {
  std::string out;
  for (const TQSItem* item : score.Items) {
    const auto* t = dynamic_cast<const TQSText*>(item);
    if (!t || t->ItemType != kind::Text || t->Fields.Page != 1 || t->Lines.empty() || t->Lines[0].empty()) continue;
    const auto a = t->Alignment();
    out += std::string(out.empty() ? "" : "; ") + t->Lines[0] + " " +
           (a == TQSText::TAlignment::Center ? "C" : a == TQSText::TAlignment::Right ? "R" : "L");
  }
  return out;
}

// The bold (B) and italic (I) of each of them.
std::string PageTextStyles(const TQSScore& score) {
  std::string out;
  for (const char* first : {"Autumn Road", "Music: Ann Lee", "Words: Tom Ray", "Arranged by", "(c) 2026 Ann Lee"}) {
    const TQSText* t = FirstPageText(score, first);
    const uint8_t style = t ? t->Fields.FontStyle : 0;
    out += std::string(style & fontstyle::Bold ? "B" : "") + (style & fontstyle::Italic ? "I" : "") + "|";
  }
  return out;
}

// Where each of them stands on the page.
std::string PageTextPlaces(const TQSScore& score) {
  std::string out;
  for (const char* first : {"Autumn Road", "Music: Ann Lee", "Words: Tom Ray", "Arranged by", "(c) 2026 Ann Lee"}) {
    const TQSText* t = FirstPageText(score, first);
    out += t ? std::to_string(t->Fields.X) + "," + std::to_string(t->Fields.Y) + " " : "- ";
  }
  return out;
}

// The endings: measure (from 1), number and measures spanned.
std::string Endings(TQSScore& score) {
  TQSPiece& piece = *LastPiece(score);
  std::string out;
  for (int c = 0; c < piece.ColumnCount(); ++c)
    for (TQSMark* v : ItemsOf<TQSMark>(*piece.GetColumn(c), kind::Volta))
      out += std::string(out.empty() ? "" : " ") + "m" + std::to_string(c + 1) + ":" + std::to_string(v->Fields.Kind) +
             "x" + std::to_string(v->Fields.Value);
  return out;
}

// The frames: measure, strings x rows from the fret before the first row,
// per string from the lowest "x" muted, "o" open or row.finger, the barred
// rows, and whether a chord symbol stands at the frame's place.
std::string Frames(TQSScore& score) {
  TQSPart& part = *LastPiece(score)->GetPart(0);
  std::string out;
  for (int j = 0; j < part.MeasureCount(); ++j) {
    const TQSMeasure& m = *part.GetMeasure(j);
    for (TQSFrame* f : ItemsOf<TQSFrame>(m, kind::Frame)) {
      out += std::string(out.empty() ? "" : " / ") + "m" + std::to_string(j + 1) + " " +
             std::to_string(f->Fields.StringCount) + "x" + std::to_string(f->Fields.UsedFretCount) + "+" +
             std::to_string(f->Fields.StartFret) + ":";
      for (const TQSFrameString& s : f->Strings)
        out += s.Fret == 255 ? " x" : s.Fret == 0 ? " o" : " " + std::to_string(s.Fret) + "." + std::to_string(s.Finger);
      out += " barre";
      for (size_t r = 0; r < f->Barre.size(); ++r)
        if (f->Barre[r]) out += " " + std::to_string(r + 1);
      bool chord = false;
      for (TQSChord* c : ItemsOf<TQSChord>(m, kind::Chord))
        chord = chord || (c->Fields.Time == f->Fields.Time && c->Definition == f->Definition);
      out += chord ? " under its chord" : " alone";
    }
  }
  return out;
}

struct TKept {
  const char* What;
  std::function<std::string(TQSScore&)> Seen;
  const char* Expected;  // nullptr: only the same after the round trip
};

TEST(MusicXmlKeep, LeadSheetKeepsPageTextsEndingsAndFrames) {
  const std::vector<TKept> table = {
      {"composer", [](TQSScore& s) { return s.Composer; }, "Music: Ann Lee"},
      {"lyricist", [](TQSScore& s) { return s.Poet; }, "Words: Tom Ray"},
      {"rights", [](TQSScore& s) { return s.Rights; }, "(c) 2026 Ann Lee"},
      {"page texts", PageTexts,
       "Autumn Road C; Music: Ann Lee R; Words: Tom Ray L; Arranged by R; (c) 2026 Ann Lee C"},
      {"page text places", PageTextPlaces, nullptr},
      {"page text styles", PageTextStyles, "B||I|||"},
      {"lines of a text", [](TQSScore& s) {
         const TQSText* t = FirstPageText(s, "Arranged by");
         return t && t->Lines.size() == 2 ? t->Lines[0] + "|" + t->Lines[1] : std::string();
       }, "Arranged by|Kim Park"},
      {"endings", Endings, "m2:1x1 m3:2x2"},
      {"frames", Frames,
       "m1 6x4+0: x 3.3 2.2 o 1.1 o barre under its chord / "
       "m2 6x4+2: 1.1 3.3 3.4 2.2 1.1 1.1 barre 1 under its chord"},
  };
  auto first = ImportText(LeadSheet());
  for (const TKept& row : table)
    if (row.Expected) EXPECT_EQ(row.Seen(*first), row.Expected) << "read: " << row.What;
  const std::string xml = ExportText(*first, *LastPiece(*first));
  TokenizeMusicXml(xml);  // well formed
  auto second = ImportText(xml);
  for (const TKept& row : table) EXPECT_EQ(row.Seen(*second), row.Seen(*first)) << "written and read: " << row.What << "\n" << xml;
  // A second round trip writes the same document.
  EXPECT_EQ(ExportText(*second, *LastPiece(*second)), xml);
}

// What other programs find in the file: the endings in the barlines of the
// measures they span, the frames inside their chord symbols.
TEST(MusicXmlKeep, EndingsAndFramesAreWrittenWhereOtherProgramsLookForThem) {
  auto score = ImportText(LeadSheet());
  const std::string xml = ExportText(*score, *LastPiece(*score));
  for (const char* text : {
           "<measure number=\"2\">\r\n\t\t\t<barline location=\"left\">\r\n\t\t\t\t<ending number=\"1\" type=\"start\"/>",
           "<bar-style>light-heavy</bar-style>\r\n\t\t\t\t<ending number=\"1\" type=\"stop\"/>\r\n\t\t\t\t"
           "<repeat direction=\"backward\"/>",
           "<measure number=\"3\">\r\n\t\t\t<barline location=\"left\">\r\n\t\t\t\t<ending number=\"2\" type=\"start\"/>",
           "<barline location=\"right\">\r\n\t\t\t\t<ending number=\"2\" type=\"discontinue\"/>\r\n\t\t\t</barline>\r\n\t\t"
           "</measure>\r\n\t</part>",
           "<kind>major</kind>\r\n\t\t\t\t<frame>\r\n\t\t\t\t\t<frame-strings>6</frame-strings>\r\n\t\t\t\t\t"
           "<frame-frets>4</frame-frets>\r\n\t\t\t\t\t<frame-note>",
           "<first-fret>3</first-fret>",
           "<string>6</string>\r\n\t\t\t\t\t\t<fret>3</fret>\r\n\t\t\t\t\t\t<fingering>1</fingering>\r\n\t\t\t\t\t\t"
           "<barre type=\"start\"/>",
           "<string>1</string>\r\n\t\t\t\t\t\t<fret>3</fret>\r\n\t\t\t\t\t\t<fingering>1</fingering>\r\n\t\t\t\t\t\t"
           "<barre type=\"stop\"/>",
           "<credit-type>composer</credit-type>\r\n\t\t<credit-words",
           ">Arranged by&#10;Kim Park</credit-words>",
       })
    EXPECT_TRUE(Holds(xml, text)) << text << "\n" << xml;
  // The muted sixth string of the C chord has no note.
  const size_t c = xml.find("<root-step>C</root-step>");
  ASSERT_NE(c, std::string::npos);
  EXPECT_FALSE(Holds(xml.substr(c, xml.find("</harmony>", c) - c), "<string>6</string>"));
}

// Soprano and alto on one staff, each singing its own words: every
// syllable goes out with a note of its own voice, also where both voices
// start a note together, and comes back under that voice.
TEST(MusicXmlKeep, EachVoiceOfAStaffKeepsItsOwnSyllables) {
  auto note = [](const char* step, int voice, int quarters, const char* syllabic, const char* text) {
    return std::string("<note><pitch><step>") + step + "</step><octave>4</octave></pitch><duration>" +
           std::to_string(quarters) + "</duration><voice>" + std::to_string(voice) + "</voice><type>" +
           (quarters == 2 ? "half" : "quarter") + "</type><lyric number=\"1\"><syllabic>" + syllabic +
           "</syllabic><text>" + text + "</text></lyric></note>";
  };
  // The alto's "und" comes between the soprano's "Lo" and "ben".
  const std::string xml = OnePart(Measure1(
      note("G", 1, 2, "begin", "Lo") + note("A", 1, 2, "end", "ben") + "<backup><duration>4</duration></backup>" +
      note("E", 2, 1, "single", "Lob") + note("F", 2, 1, "single", "und") + note("G", 2, 2, "single", "dir")));
  auto syllables = [](TQSScore& score) {
    std::set<std::string> out;
    for (const TQSLyric* l : ItemsOf<TQSLyric>(*LastPiece(score)->GetPart(0)->GetMeasure(0), kind::Lyric))
      out.insert(std::to_string(l->Fields.StaffVoice) + ":" + l->Lines.at(0) + (l->Fields.Flags & TQSLyric::kHyphen ? "-" : ""));
    std::string text;
    for (const std::string& s : out) text += s + " ";
    return text;
  };
  auto first = ImportText(xml);
  ASSERT_EQ(syllables(*first), "0:Lo 0:ben- 1:Lob 1:dir 1:und ");
  const std::string written = ExportText(*first, *LastPiece(*first));
  auto second = ImportText(written);
  EXPECT_EQ(syllables(*second), syllables(*first)) << written;
}

// The author line of a new score names the composer when the composition
// properties name none: the file says so, and reading it back gives both.
TEST(MusicXmlKeep, AuthorLineOfANewScoreIsTheComposer) {
  auto score = ImportText(OnePart(NoteMeasure(1, "<attributes><divisions>1</divisions></attributes>")));
  for (TQSItem* item : std::vector<TQSItem*>(score->Items.begin(), score->Items.end()))
    if (item->ItemType == kind::Text) delete item;
  ASSERT_TRUE(score->Composer.empty());
  auto text = [&](std::vector<std::string> lines, int align, int x, int y) {
    auto* t = static_cast<TQSText*>(CreateItemByKind(kind::Text, score.get()));
    t->Fields.Page = 1;
    t->Fields.FontSize = 10;
    t->Fields.Align = static_cast<uint8_t>(align << 4);
    t->Fields.X = static_cast<int16_t>(x);
    t->Fields.Y = static_cast<int16_t>(y);
    t->Lines = std::move(lines);
  };
  text({"Evening Song"}, 1, 1000, 300);
  text({"Words and music", "Mara Holt"}, 2, 2000, 460);
  const std::string xml = ExportText(*score, *LastPiece(*score));
  EXPECT_TRUE(Holds(xml, "<creator type=\"composer\">Words and music Mara Holt</creator>")) << xml;
  EXPECT_TRUE(Holds(xml, "<work-title>Evening Song</work-title>")) << xml;
  auto again = ImportText(xml);
  EXPECT_EQ(again->Composer, "Words and music Mara Holt");
  const TQSText* author = FirstPageText(*again, "Words and music");
  ASSERT_NE(author, nullptr) << PageTexts(*again);
  EXPECT_EQ(author->Lines, (std::vector<std::string>{"Words and music", "Mara Holt"}));
  EXPECT_EQ(author->Alignment(), TQSText::TAlignment::Right);
  EXPECT_EQ(author->Fields.X, 2000);
  EXPECT_EQ(author->Fields.Y, 460);
  EXPECT_EQ(PageTexts(*again), "Evening Song C; Words and music R");
}

// A frame placed without a chord symbol goes out in a harmony of the
// frame's own chord, so that other programs show it; it comes back under
// that chord's symbol.
TEST(MusicXmlKeep, FrameWithoutChordSymbolTravelsInAHarmonyOfItsOwn) {
  auto score = ImportText(OnePart(NoteMeasure(1, "<attributes><divisions>1</divisions></attributes>")));
  TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
  auto* frame = static_cast<TQSFrame*>(CreateItemByKind(kind::Frame, &m));
  frame->Definition = {1, 0, 4};  // G
  frame->SetStringCount(4);
  frame->SetUsedFretCount(3);
  frame->Strings = {{0, 0, 0}, {0, 2, 2}, {0, 3, 3}, {0, 255, 255}};
  const std::string xml = ExportText(*score, *LastPiece(*score));
  EXPECT_TRUE(Holds(xml, "<root-step>G</root-step>")) << xml;
  EXPECT_TRUE(Holds(xml, "<frame-strings>4</frame-strings>\r\n\t\t\t\t\t<frame-frets>3</frame-frets>")) << xml;
  EXPECT_FALSE(Holds(xml, "<string>1</string>")) << xml;
  auto again = ImportText(xml);
  EXPECT_EQ(Frames(*again), "m1 4x3+0: o 2.2 3.3 x barre under its chord");
}

}  // namespace
}  // namespace qs::test
