// Expressions in MusicXML: dynamics marks and dynamics terms are written
// with the levels they play at, tempo terms with the tempo they leave in
// force, as other programs write them, and they read back as they were.
#include <gtest/gtest.h>

#include "layout/dynamicssettings.h"
#include "layout/layout.h"
#include "musicxml_support.h"

namespace qs::test {
namespace {

// The program's levels and a few expressions of its library.
struct THost {
  TDynamicsSettings Settings;
  THost() {
    Settings.FindTerm = [](const std::string& text, int& kind, int& v1, int& v2) {
      struct TRow {
        const char* Text;
        int Kind, V1, V2;
      };
      static const TRow kRows[] = {
          {"Allegro", 2, 20, 0}, {"rit.", 2, -10, 0}, {"p subito", 1, 0, 54}, {"cresc.", 1, 1, 10}, {"a tempo", 0, 0, 0}};
      for (const TRow& r : kRows)
        if (text == r.Text) {
          kind = r.Kind, v1 = r.V1, v2 = r.V2;
          return true;
        }
      return false;
    };
  }
  std::unique_ptr<TQSScore> Import(const std::string& xml) const {
    auto score = std::make_unique<TQSScore>();
    Settings.Install(*score);
    TMemoryStream s(std::vector<uint8_t>(xml.begin(), xml.end()));
    ImportMusicXml(*score, s);
    return score;
  }
};

std::string Fixture() { return ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/terms.xml"); }

// The sound of the direction that holds `what`: its attributes, "" when
// it has none, "?" when `what` is not written.
std::string SoundBeside(const std::string& xml, const std::string& what) {
  const size_t at = xml.find(what);
  if (at == std::string::npos) return "?";
  const size_t end = xml.find("</direction>", at);
  const size_t sound = xml.find("<sound", at);
  if (sound == std::string::npos || sound > end) return "";
  return xml.substr(sound + 6, xml.find("/>", sound) - sound - 6);
}

// Dynamics play at percent of forte (velocity 90); a term that sets the
// level plays it, one that changes it is only written; a tempo term has
// the tempo it leads to, none beside a mark that names its tempo, and
// none where no tempo is known.
TEST(MusicXmlTerms, DirectionsSoundAsTheyPlay) {
  THost host;
  auto score = host.Import(Fixture());
  TQSPiece& piece = *LastPiece(*score);
  auto* crescendo = static_cast<TQSLyric*>(CreateItemByKind(kind::Term, piece.GetPart(0)->GetMeasure(1)));
  crescendo->Lines = {"cresc."};
  crescendo->Fields.Time = 256;
  const std::string xml = ExportText(*score, piece);

  struct TCase {
    const char* What;
    const char* Sound;
  } const kCases[] = {
      {"<p/>", R"( dynamics="60")"},           // velocity 54
      {"<f/>", R"( dynamics="82")"},           // velocity 74
      {">p subito<", R"( dynamics="60")"},     // sets velocity 54
      {">cresc.<", ""},                        // changes the level in force
      {"<per-minute>120<", R"( tempo="120")"},  // the mark
      {">Allegro<", R"( tempo="120")"},        // with the mark, as one indication
      {">rit.<", R"( tempo="109.09")"},        // 10 % slower than 120
      {">a tempo<", R"( tempo="120")"},        // with the mark its sound made
  };
  for (const TCase& c : kCases) EXPECT_EQ(SoundBeside(xml, c.What), c.Sound) << c.What;
  // Allegro beside its mark has no tempo of its own.
  EXPECT_EQ(xml.find(R"(tempo="150")"), std::string::npos);
  // The piece's own tempo starts it, when no mark does.
  EXPECT_EQ(xml.find("<sound tempo=\"60\"/>"), std::string::npos);
  for (TQSMark* mark : ItemsOf<TQSMark>(*piece.GetColumn(0), kind::Tempo)) delete mark;
  const std::string unmarked = ExportText(*score, piece);
  EXPECT_NE(unmarked.find("<sound tempo=\"60\"/>"), std::string::npos);
  EXPECT_EQ(SoundBeside(unmarked, ">Allegro<"), R"( tempo="75")");
  EXPECT_EQ(SoundBeside(unmarked, ">rit.<"), R"( tempo="68.18")");

  // Without a tempo, or without the program's levels, only the signs.
  piece.Fields.Tempo = 0;
  score->OnGetDinamics = nullptr;
  const std::string bare = ExportText(*score, piece);
  EXPECT_EQ(SoundBeside(bare, ">rit.<"), "");
  EXPECT_EQ(SoundBeside(bare, "<f/>"), "");
  EXPECT_EQ(bare.find("<sound tempo=\"0\""), std::string::npos);
}

// What the program writes reads back as it was: the tempo term's sound is
// the term's own, not a second tempo mark.
TEST(MusicXmlTerms, RoundTripKeepsTermsAndTempos) {
  THost host;
  auto first = host.Import(Fixture());
  const std::string xml = ExportText(*first, *LastPiece(*first));
  auto second = host.Import(xml);
  int marks = 0;
  for (int m = 0; m < LastPiece(*second)->ColumnCount(); ++m)
    marks += static_cast<int>(ItemsOf<TQSMark>(*LastPiece(*second)->GetColumn(m), kind::Tempo).size());
  EXPECT_EQ(marks, 3);  // Allegro's, a tempo's and the one halfway through the last measure
  LayoutScore(*second, 0);
  EXPECT_EQ(PieceBytes(*LastPiece(*first)), PieceBytes(*LastPiece(*second))) << xml;
  EXPECT_EQ(xml, ExportText(*second, *LastPiece(*second)));
}

}  // namespace
}  // namespace qs::test
