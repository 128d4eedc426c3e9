// MusicXML as other notation programs write it: percussion, tempo,
// endings, octave lines, signs at notes, part groups and names, rehearsal
// marks, transposing instruments and elided syllables.
#include <gtest/gtest.h>

#include <climits>

#include "../common/layout_boxes.h"
#include "../common/strict_utf8.h"
#include "base/text.h"
#include "base/zip.h"
#include "common/texts_kept.h"
#include "interchange/importitems.h"
#include "interchange/musicxml_reader.h"
#include "layout/layout.h"
#include "musicxml_support.h"
#include "platform/fonts.h"
#include "score/accidentals.h"
#include "score/pageobjects.h"

namespace qs::test {
namespace {

std::unique_ptr<TQSScore> ImportForeign(const std::string& name) {
  return ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/foreign/" + name));
}

std::string N(const std::string& inner) { return "<note>" + inner + "</note>"; }
std::string P(const char* step, int octave) {
  return std::string("<pitch><step>") + step + "</step><octave>" + std::to_string(octave) + "</octave></pitch>";
}
const std::string kQuarter = "<duration>1</duration><type>quarter</type>";

TQSPiece& PieceOf(TQSScore& s) { return *LastPiece(s); }

// Percussion notes stand where the file shows them, sound the key of their
// instrument and hidden rests stay hidden.
TEST(MusicXmlForeign, DrumSetNotesStandWhereTheFileShowsThem) {
  auto score = ImportForeign("drumset.xml");
  TQSMeasure& m = *PieceOf(*score).GetPart(0)->GetMeasure(0);
  EXPECT_EQ(ItemsOf<TQSMark>(m, kind::Clef).at(0)->Fields.Kind, clef::Percussion1);
  std::vector<uint8_t> pitches;
  for (TQSNote* n : NotesOf(m)) pitches.push_back(n->Fields.Pitch);
  // Hi-hat G5 over bass drum F4, hi-hat over snare C5 (chords low to high).
  EXPECT_EQ(pitches, (std::vector<uint8_t>{MakePitch(5, 3), MakePitch(6, 4), MakePitch(6, 0), MakePitch(6, 4)}));
  const auto rests = RestsOf(m);
  ASSERT_EQ(rests.size(), 1u);
  EXPECT_TRUE(rests[0]->IsHidden());
  // Laid out, each note sounds the key of its instrument.
  LayoutScore(*score, 0);
  std::vector<int> keys;
  for (TQSNote* n : NotesOf(m)) keys.push_back(n->SoundingKey);
  EXPECT_EQ(keys, (std::vector<int>{36, 42, 38, 42}));

  // A percussion note that names no place stands on the middle line.
  auto middle = ImportText(OnePart(Measure1(N("<unpitched/>" + kQuarter))));
  EXPECT_EQ(NotesOf(*PieceOf(*middle).GetPart(0)->GetMeasure(0)).at(0)->Fields.Pitch, MakePitch(5, 6));
}

// A tempo as the metronome mark shows it (beside the words of its
// direction), as the sound plays it where nothing shows it, a dotted beat
// as its undotted one.
TEST(MusicXmlForeign, TemposFromMetronomeMarksAndSounds) {
  auto score = ImportForeign("ensemble.xml");
  TQSPiece& piece = PieceOf(*score);
  auto tempos = ItemsOf<TQSMark>(*piece.GetColumn(0), kind::Tempo);
  ASSERT_EQ(tempos.size(), 1u);
  EXPECT_EQ(tempos[0]->Fields.Kind, 2);  // a quarter
  EXPECT_EQ(tempos[0]->Fields.Value, 132);
  const auto words = ItemsOf<TQSLyric>(*piece.GetPart(0)->GetMeasure(0), kind::Term);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_GT(tempos[0]->Fields.OffsetX, words[0]->Fields.OffsetX + 64);

  const std::string dotted =
      R"(<direction><direction-type><metronome><beat-unit>quarter</beat-unit><beat-unit-dot/>)"
      R"(<per-minute>c. 60</per-minute></metronome></direction-type></direction>)";
  const std::string sound = R"(<sound tempo="96.4"/>)";
  auto r = ImportText(OnePart(Measure1(sound + N(P("C", 5) + kQuarter) + dotted) + "<measure number='2'>" +
                              R"(<direction><sound tempo="80"/></direction>)" + "</measure>"));
  TQSPiece& p = PieceOf(*r);
  EXPECT_EQ(p.Tempo(), 96);
  EXPECT_TRUE(ItemsOf<TQSMark>(*p.GetColumn(0), kind::Tempo).size() == 1);
  const TQSMark* t = ItemsOf<TQSMark>(*p.GetColumn(0), kind::Tempo).at(0);
  EXPECT_EQ(t->Fields.Time, 128);
  EXPECT_EQ(t->Fields.Value, 90);
  const auto later = ItemsOf<TQSMark>(*p.GetColumn(1), kind::Tempo);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0]->Fields.Value, 80);

  // Over a high note the mark stands above its stem (it reaches 80 units
  // below its offset).
  const std::string metronome =
      "<direction><direction-type><metronome><beat-unit>half</beat-unit><per-minute>60</per-minute></metronome>"
      "</direction-type></direction>";
  auto high = ImportText(OnePart(Measure1(metronome + N(P("C", 7) + kQuarter + "<stem>up</stem>"))));
  const TQSMark* over = ItemsOf<TQSMark>(*PieceOf(*high).GetColumn(0), kind::Tempo).at(0);
  EXPECT_EQ(over->Fields.Kind, 1);  // a half
  const int c7 = -11 * 48 / 2;      // eleven steps above the top line
  EXPECT_LT(over->Fields.OffsetY + 80, c7 - 8 * 20);
}

// Endings become voltas, one for all parts, and play as the repeat asks.
TEST(MusicXmlForeign, EndingsBecomeVoltas) {
  auto score = ImportForeign("ensemble.xml");
  TQSPiece& piece = PieceOf(*score);
  for (int c = 1; c <= 2; ++c) {
    const auto voltas = ItemsOf<TQSMark>(*piece.GetColumn(c), kind::Volta);
    ASSERT_EQ(voltas.size(), 1u) << c;
    EXPECT_EQ(voltas[0]->Fields.Kind, c);
    EXPECT_EQ(voltas[0]->Fields.Value, 1);
    EXPECT_LT(voltas[0]->Fields.OffsetY, 0);  // above the staff
  }
  LayoutScore(*score, 0);
  std::vector<int> order;
  for (int i = 0; i < piece.VisitCount; ++i) order.push_back(piece.Visits[i]->Measure);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 2}));
}

// A bracket joins the group's staves and, where the file says so, their
// barlines run through the group; each part shows its name at the first
// system and its abbreviation at the others, unless the file hides it; a
// transposing instrument sounds its interval off.
TEST(MusicXmlForeign, PartGroupsNamesAndTranspositions) {
  auto score = ImportForeign("ensemble.xml");
  TQSPiece& piece = PieceOf(*score);
  const auto accolades = ItemsOf<TQSMark>(*piece.GetPart(0)->GetMeasure(0), kind::Accolade);
  ASSERT_EQ(accolades.size(), 1u);
  EXPECT_EQ(accolades[0]->Fields.Kind, TQSMark::kAccoladeBracket);
  EXPECT_EQ(accolades[0]->Fields.Value, 1);  // over the next part too
  auto group = [&](int part) { return piece.GetPart(part)->GetStaff(0)->Fields.Group; };
  EXPECT_EQ(group(0), group(1));
  EXPECT_NE(group(1), group(2));
  // Laid out, a measure has one barline through flute and clarinet and
  // one of the cello's own.
  LoadMusicFont();
  LayoutScore(*score, 0);
  int barlines = 0;
  ForEachPageElement(*score, 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::PartBarline && e.Owner && e.Owner->MeasureIndex == 0) ++barlines;
  });
  EXPECT_EQ(barlines, 2);
  // Without the file's word the parts keep their own barlines.
  std::string xml = ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/foreign/ensemble.xml");
  xml.replace(xml.find("<group-barline>yes"), 18, "<group-barline>no");
  auto apart = ImportText(xml);
  EXPECT_NE(PieceOf(*apart).GetPart(0)->GetStaff(0)->Fields.Group, PieceOf(*apart).GetPart(1)->GetStaff(0)->Fields.Group);
  auto names = [&](int part) {
    std::vector<std::string> out;
    for (TQSLyric* l : ItemsOf<TQSLyric>(*piece.GetPart(part)->GetMeasure(0), kind::InstrumentName))
      out.push_back(l->Lines.at(0) + ((l->Fields.Flags & TQSLyric::kShortName) ? " (short)" : ""));
    return out;
  };
  EXPECT_EQ(names(0), (std::vector<std::string>{"Fl. (short)", "Flute"}));
  EXPECT_EQ(names(1), (std::vector<std::string>{"Cl. (short)", "Clarinet in B\u266D"}));
  EXPECT_TRUE(names(2).empty());
  EXPECT_EQ(piece.GetPart(1)->TransportShift(), -2);
  EXPECT_EQ(piece.GetPart(0)->TransportShift(), 0);
  // A rehearsal mark counts in letters, one for all parts.
  const auto rehearsal = ItemsOf<TQSMark>(*piece.GetColumn(0), kind::Rehearsal);
  ASSERT_EQ(rehearsal.size(), 1u);
  EXPECT_EQ(rehearsal[0]->Fields.Value, 1);
  EXPECT_EQ(rehearsal[0]->Fields.Style & 0xC0, TQSMark::kRehearsalLetters);
}

// The names a part shows at the systems are those the file displays, an
// accidental among their texts as its sign; a name the file hides stays
// hidden.
TEST(MusicXmlForeign, PartNamesAsTheFileDisplaysThem) {
  const std::string flat = "<accidental-text>flat</accidental-text>";
  const struct {
    const char* Name;
    std::string ScorePart;
    std::vector<std::string> Shown;
  } cases[] = {
      {"displayed", "<part-name>Clarinet in Bb</part-name><part-name-display><display-text>Clarinet in B</display-text>" +
                        flat + "</part-name-display><part-abbreviation>Cl.</part-abbreviation>"
                        "<part-abbreviation-display><display-text>B</display-text>" + flat +
                        "<display-text xml:space=\"preserve\"> Cl.</display-text></part-abbreviation-display>",
       {"B\u266D Cl. (short)", "Clarinet in B\u266D"}},
      {"hidden name", "<part-name print-object=\"no\">Clarinet in Bb</part-name><part-name-display>"
                      "<display-text>Clarinet in B</display-text>" + flat + "</part-name-display>",
       {}},
      {"hidden display", "<part-name>Horn</part-name><part-name-display print-object=\"no\">"
                         "<display-text>Horn in F</display-text></part-name-display>",
       {}},
      {"plain", "<part-name>Horn in F</part-name>", {"Horn in F"}},
  };
  for (const auto& c : cases) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><score-partwise version="3.1"><part-list>)"
                            R"(<score-part id="P1">)" + c.ScorePart + R"(</score-part></part-list><part id="P1">)" +
                            Measure1(N(P("C", 5) + kQuarter)) + "</part></score-partwise>";
    auto score = ImportText(xml);
    std::vector<std::string> shown;
    for (TQSLyric* l : ItemsOf<TQSLyric>(*PieceOf(*score).GetPart(0)->GetMeasure(0), kind::InstrumentName))
      shown.push_back(l->Lines.at(0) + ((l->Fields.Flags & TQSLyric::kShortName) ? " (short)" : ""));
    EXPECT_EQ(shown, c.Shown) << c.Name;
  }
}

// Under an 8va line the file's pitches sound an octave above where the notes
// are written; the line ends where the file stops it.
TEST(MusicXmlForeign, OctaveShiftsWriteNotesWhereTheyAreShown) {
  const std::string shift = R"(<direction><direction-type><octave-shift type="down" size="8"/></direction-type></direction>)";
  const std::string stop = R"(<direction><direction-type><octave-shift type="stop" size="8"/></direction-type></direction>)";
  auto score = ImportText(OnePart(Measure1(shift + N(P("C", 6) + kQuarter) + N(P("D", 6) + kQuarter) + stop +
                                           N(P("E", 6) + kQuarter))));
  TQSMeasure& m = *PieceOf(*score).GetPart(0)->GetMeasure(0);
  const auto notes = NotesOf(m);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0]->Fields.Pitch, MakePitch(6, 0));  // C6 written as C5
  EXPECT_EQ(notes[1]->Fields.Pitch, MakePitch(6, 1));
  EXPECT_EQ(notes[2]->Fields.Pitch, MakePitch(7, 2));  // after the line
  const auto ottavas = ItemsOf<TQSMark>(m, kind::Ottava);
  ASSERT_EQ(ottavas.size(), 1u);
  EXPECT_EQ(ottavas[0]->Fields.Kind, 0);
  EXPECT_EQ(ottavas[0]->Fields.Value, 256);
  EXPECT_LT(ottavas[0]->Fields.OffsetY, 0);
  LayoutScore(*score, 0);
  EXPECT_EQ(notes[0]->SoundingKey, 84);
  EXPECT_EQ(notes[2]->SoundingKey, 88);
}

// A courtesy accidental keeps the parentheses or brackets the file puts it
// in, and is written back in them; one the file marks only as cautionary
// has none.
TEST(MusicXmlForeign, CourtesyAccidentalsKeepTheirParentheses) {
  const struct {
    const char* Attributes;
    int Enclosure;
    const char* Written;
  } cases[] = {{R"( parentheses="yes")", 1, R"(<accidental parentheses="yes">natural</accidental>)"},
               {R"( cautionary="yes" parentheses="yes")", 1, R"(<accidental parentheses="yes">natural</accidental>)"},
               {R"( bracket="yes")", 2, R"(<accidental bracket="yes">natural</accidental>)"},
               {R"( cautionary="yes")", 0, "<accidental>natural</accidental>"},
               {R"( parentheses="no")", 0, "<accidental>natural</accidental>"}};
  for (const auto& c : cases) {
    // An F sharp, then F natural in the next measure with its courtesy sign.
    const std::string second = std::string("<measure number=\"2\">") +
                               N(P("F", 5) + kQuarter + "<accidental" + c.Attributes + ">natural</accidental>") +
                               "</measure>";
    auto score = ImportText(OnePart(Measure1(N("<pitch><step>F</step><alter>1</alter><octave>5</octave></pitch>" +
                                               kQuarter)) +
                                    second));
    for (int pass = 0; pass < 2; ++pass) {
      TQSNote* note = NotesOf(*PieceOf(*score).GetPart(0)->GetMeasure(1)).at(0);
      const auto signs = Attached<TQSMark>(*note, kind::Accidental);
      ASSERT_EQ(signs.size(), 1u) << c.Attributes;
      EXPECT_EQ(signs[0]->Fields.Kind, accidental::Natural);
      EXPECT_EQ(signs[0]->Frame(), c.Enclosure) << c.Attributes << " pass " << pass;
      const std::string xml = ExportText(*score, PieceOf(*score));
      EXPECT_NE(xml.find(c.Written), std::string::npos) << c.Attributes;
      score = ImportText(xml);
    }
  }
}

// Ornaments, articulations and technique marks at a note stand clear of it,
// above unless placed below, several one over the other.
TEST(MusicXmlForeign, SignsAtNotes) {
  const std::string signs =
      "<notations><ornaments><trill-mark/><turn/></ornaments><articulations><strong-accent/>"
      "<breath-mark/></articulations><technical><up-bow/><fingering>3</fingering></technical></notations>";
  const std::string below =
      "<notations><ornaments><inverted-mordent placement=\"below\"/></ornaments>"
      "<technical><down-bow/></technical></notations>";
  auto score = ImportText(OnePart(Measure1(N(P("B", 4) + kQuarter + signs) + N(P("B", 4) + kQuarter + below))));
  TQSMeasure& m = *PieceOf(*score).GetPart(0)->GetMeasure(0);
  struct TSign {
    TQSItemType Kind;
    int Variant, Time;
    bool Below;
  };
  const TSign expected[] = {{kind::Trill, 1, 0, false},       {kind::Gruppetto, 0, 0, false},
                            {kind::Accent, 0, 0, false},      {kind::Breath, 0, 0, false},
                            {kind::Bowing, 0, 0, false},      {kind::Finger, 3, 0, false},
                            {kind::Mordent, 0, 128, true},    {kind::Bowing, 1, 128, false}};
  std::vector<TQSMark*> marks;
  for (TQSItem* item : m.Items)
    if (item->ItemType != kind::Note && IsMarkKind(item->ItemType) && item->ItemType != kind::Clef &&
        item->ItemType != kind::Key)
      marks.push_back(static_cast<TQSMark*>(item));
  ASSERT_EQ(marks.size(), std::size(expected));
  std::set<int> heights;
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i]->ItemType, expected[i].Kind) << i;
    EXPECT_EQ(marks[i]->Fields.Kind, expected[i].Variant) << i;
    EXPECT_EQ(marks[i]->Fields.Time, expected[i].Time) << i;
    if (expected[i].Time == 0) heights.insert(marks[i]->Fields.OffsetY);
    // Above the staff's top line, or below its bottom line.
    if (expected[i].Below) EXPECT_GT(marks[i]->Fields.OffsetY, 4 * 48) << i;
    else EXPECT_LT(marks[i]->Fields.OffsetY, 0) << i;
  }
  EXPECT_EQ(heights.size(), 6u);  // none on another
  // Written back, the fingering and the bowings are kept.
  const std::string xml = ExportText(*score, PieceOf(*score));
  for (const char* element : {"<fingering>3</fingering>", "<up-bow/>", "<down-bow/>"})
    EXPECT_NE(xml.find(element), std::string::npos) << element;

  // A fermata of the lower staff stands above that staff, not the upper.
  auto two = ImportText(OnePart(Measure1(N(P("C", 3) + kQuarter + "<staff>2</staff><notations><fermata/></notations>"),
                                         "<staves>2</staves>")));
  const auto fermatas = ItemsOf<TQSMark>(*PieceOf(*two).GetPart(0)->GetMeasure(0), kind::Fermata);
  ASSERT_EQ(fermatas.size(), 1u);
  EXPECT_GT(fermatas[0]->Fields.OffsetY, 4 * 48);  // below the upper staff's bottom line
}

// A stem the file leaves out ("none", as tablature is written) is not
// read as a stem down: the score draws the stem a tablature note has.
TEST(MusicXmlForeign, StemNoneLeavesTheStemToTheScore) {
  const std::string tab =
      "<clef><sign>TAB</sign><line>5</line></clef><staff-details><staff-lines>6</staff-lines>"
      "<staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>"
      "</staff-details>";
  auto score = ImportText(OnePart(Measure1(
      N(P("E", 3) + kQuarter + "<stem>none</stem><notations><technical><string>6</string><fret>0</fret></technical></notations>"),
      tab)));
  const auto notes = NotesOf(*PieceOf(*score).GetPart(0)->GetMeasure(0));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_FALSE(notes[0]->IsStemDown());
}

// Cue notes are small; slash heads stand for the rhythm alone.
TEST(MusicXmlForeign, CueNotesAndSlashHeads) {
  auto score = ImportText(OnePart(Measure1(N("<cue/>" + P("C", 5) + kQuarter) +
                                           N(P("B", 4) + kQuarter + "<notehead>slash</notehead>") +
                                           N(P("A", 4) + kQuarter + "<notehead>x</notehead>"))));
  const auto notes = NotesOf(*PieceOf(*score).GetPart(0)->GetMeasure(0));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_TRUE(notes[0]->IsSmall());
  EXPECT_FALSE(notes[1]->IsSmall());
  EXPECT_EQ(notes[1]->Fields.HeadStyle, headstyle::Slash);
  EXPECT_EQ(notes[2]->Fields.HeadStyle, 0);  // no head of its own in the score
}

// Syllables sung on one note stand on one line, joined by the sign the
// file gives (an undertie, a space) or by an undertie where it gives none.
TEST(MusicXmlForeign, ElidedSyllablesShareTheirLine) {
  const struct {
    const char* Elision;
    const char* Line;
  } cases[] = {{"<elision>\u203F</elision>", "a\u203Fand"},
               {"<elision> </elision>", "a and"},
               {"<elision/>", "a\u203Fand"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Elision);
    const std::string lyric = std::string("<lyric number=\"1\"><syllabic>single</syllabic><text>a</text>") + c.Elision +
                              "<syllabic>end</syllabic><text>and</text></lyric>";
    auto score = ImportText(OnePart(Measure1(N(P("C", 5) + kQuarter + lyric))));
    const auto lyrics = ItemsOf<TQSLyric>(*PieceOf(*score).GetPart(0)->GetMeasure(0), kind::Lyric);
    ASSERT_EQ(lyrics.size(), 1u);
    EXPECT_EQ(lyrics[0]->Lines, (std::vector<std::string>{c.Line}));
    // The first syllable is a word of its own: no hyphen before it.
    EXPECT_FALSE(lyrics[0]->Fields.Flags & TQSLyric::kHyphen);
    EXPECT_EQ(lyrics[0]->Fields.OffsetY, VerseOffsetY(*score, 1));
  }
}

}  // namespace
}  // namespace qs::test

namespace qs::test {
namespace {

// A hymn's verses stand between the staves: below the stems of the lower
// voice, the staff below moved down to leave them room, its dynamics with
// it; the measures are counted from the first full one.
TEST(MusicXmlForeign, VersesBetweenTheStavesOfAHymn) {
  LoadMusicFont();  // measured as the program measures it
  auto score = ImportForeign("hymn.xml");
  TQSPiece& piece = PieceOf(*score);
  EXPECT_TRUE(ItemsOf<TQSMark>(*piece.GetColumn(0), kind::MeasureNumbering).empty());
  EXPECT_EQ(ItemsOf<TQSMark>(*piece.GetColumn(1), kind::MeasureNumbering).size(), 1u);
  // The rows as the file sets them, not drawn together to fill the small
  // page of a bare score.
  score->VertAlign = 0;
  LayoutScore(*score, 0);
  const std::vector<TRect> lyrics = BoxesOf(*score, kind::Lyric), notes = BoxesOf(*score, kind::Note, true);
  ASSERT_EQ(lyrics.size(), 4u);
  for (const TRect& l : lyrics)
    for (const TRect& n : notes)
      EXPECT_FALSE(Overlap(l, n))
          << "a syllable on a note or stem: " << l.Left << "," << l.Top << "," << l.Right << "," << l.Bottom << " " << n.Left << "," << n.Top << "," << n.Right << "," << n.Bottom;
  const std::vector<TRect> mf = BoxesOf(*score, kind::Dynamics);
  const TQSCalcStaff& bass = *score->LayoutPages.At(0)->StaffRows.At(1);
  ASSERT_EQ(mf.size(), 1u);
  EXPECT_GT(mf[0].Top, bass.BottomLine);  // below the bass staff, not in it
}

// An arpeggiated chord gets one arpeggio, with its arrow, over its heads;
// a single-note tremolo keeps its strokes on the stem; a tenuto is the
// score's dash; a tremolo between two notes is one mark at the first.
TEST(MusicXmlForeign, ArpeggiosTremolosAndTenutos) {
  LoadMusicFont();  // measured as the program measures it
  auto score = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/ornaments.xml"));
  TQSPiece& piece = PieceOf(*score);
  const TQSMeasure& m = *piece.GetPart(0)->GetMeasure(0);
  const auto arpeggios = ItemsOf<TQSMark>(m, kind::Arpeggio);
  ASSERT_EQ(arpeggios.size(), 1u);
  EXPECT_EQ(arpeggios[0]->Fields.Style & TQSMark::kArpeggioArrowMask, TQSMark::kArpeggioDown);
  const auto tremolos = ItemsOf<TQSMark>(m, kind::Tremolo);
  ASSERT_EQ(tremolos.size(), 1u);
  EXPECT_EQ(tremolos[0]->Fields.Value, 3);
  EXPECT_EQ(tremolos[0]->Fields.Time, 256);
  EXPECT_EQ(ItemsOf<TQSMark>(m, kind::Portamento).size(), 1u);
  EXPECT_NE(tremolos[0]->Fields.Style & TQSMark::kStyleAttached, 0);
  const auto between = ItemsOf<TQSMark>(*piece.GetPart(0)->GetMeasure(1), kind::Tremolo);
  ASSERT_EQ(between.size(), 1u);
  EXPECT_EQ(between[0]->Fields.Time, 0);
  EXPECT_EQ(between[0]->Fields.Value, 2);
  EXPECT_EQ(between[0]->Fields.Style & TQSMark::kStyleAttached, 0);
  // Written back as other programs write it: begun at the first note,
  // ended at the second.
  const std::string xml = ExportText(*score, piece);
  const size_t start = xml.find("<tremolo type=\"start\">2</tremolo>");
  ASSERT_NE(start, std::string::npos);
  EXPECT_NE(xml.find("<tremolo type=\"stop\">2</tremolo>", start), std::string::npos);

  // The arpeggio covers the heads of its chord, and little more.
  LayoutScore(*score, 0);
  const std::vector<TRect> arpeggio = BoxesOf(*score, kind::Arpeggio), heads = BoxesOf(*score, kind::Note);
  ASSERT_EQ(arpeggio.size(), 1u);
  int top = INT_MAX, bottom = INT_MIN;
  for (const TRect& h : heads)
    if (h.Left < arpeggio[0].Right + 200) top = std::min(top, h.Top), bottom = std::max(bottom, h.Bottom);
  EXPECT_LE(arpeggio[0].Top, top + 8);
  EXPECT_GE(arpeggio[0].Bottom, bottom - 8);
  EXPECT_LE(arpeggio[0].Height(), bottom - top + 96);
}

// Segno and coda signs stand above the staff, clear of a high note at
// their bar line.
TEST(MusicXmlForeign, SegnoAndCodaStandAboveTheStaff) {
  LoadMusicFont();  // measured as the program measures it
  const std::string segno = R"(<direction placement="above"><direction-type><segno/></direction-type></direction>)";
  const std::string coda = R"(<direction placement="above"><direction-type><coda/></direction-type></direction>)";
  auto score = ImportText(OnePart(Measure1(segno + coda + N(P("D", 6) + "<duration>4</duration><type>whole</type>"))));
  LayoutScore(*score, 0);
  const TQSCalcStaff& row = *score->LayoutPages.At(0)->StaffRows.At(0);
  const std::vector<TRect> heads = BoxesOf(*score, kind::Note, true);
  ASSERT_FALSE(heads.empty());
  for (TQSItemType k : {kind::Segno, kind::Coda}) {
    const std::vector<TRect> sign = BoxesOf(*score, k);
    ASSERT_EQ(sign.size(), 1u) << int(k);
    EXPECT_LE(sign[0].Bottom, row.TopLine) << int(k);
    for (const TRect& h : heads) EXPECT_FALSE(Overlap(sign[0], h)) << int(k);
  }
}

// Words above the staff clear the heads and stems of the notes they stand
// over; over low notes, and below the staff, they keep their place.
TEST(MusicXmlForeign, WordsAboveStandOverTheNotes) {
  LoadMusicFont();  // measured as the program measures it
  const std::string allegro =
      R"(<direction placement="above"><direction-type><words font-size="12">Allegro</words></direction-type></direction>)";
  const std::string dolce =
      R"(<direction placement="below"><direction-type><words>dolce</words></direction-type></direction>)";
  std::vector<int> low;
  for (int octave : {4, 6}) {
    SCOPED_TRACE(octave);
    std::string notes;
    for (int i = 0; i < 4; ++i) notes += N(P("C", octave) + kQuarter + "<stem>up</stem>");
    auto score = ImportText(OnePart(Measure1(allegro + dolce + notes)));
    std::vector<int> y;
    for (const TQSLyric* w : ItemsOf<TQSLyric>(*PieceOf(*score).GetPart(0)->GetMeasure(0), kind::Term))
      y.push_back(w->Fields.OffsetY);
    ASSERT_EQ(y.size(), 2u);
    if (octave == 4) {
      EXPECT_EQ(y[0], mxml::kWordsAboveOffset);
      low = y;
    } else {
      EXPECT_EQ(y[1], low[1]);
    }
    LayoutScore(*score, 0);
    const std::vector<TRect> words = BoxesOf(*score, kind::Term), heads = BoxesOf(*score, kind::Note, true);
    ASSERT_EQ(words.size(), 2u);
    for (const TRect& n : heads)
      EXPECT_FALSE(Overlap(words[0], n)) << "words on a note or stem";
  }
}

// The texts of a score read from a one-part document: the composer and
// the part's name, the lines of the score's texts, and of the instrument
// names, words and syllables of the first measure.
std::vector<std::vector<std::string>> TextsOfOnePart(TQSScore& s) {
  TQSPiece& piece = PieceOf(s);
  TQSMeasure& m = *piece.GetPart(0)->GetMeasure(0);
  std::vector<std::vector<std::string>> all = {{s.Composer, piece.GetPart(0)->Name}};
  for (TQSItem* item : s.Items) all.push_back(static_cast<TQSText*>(item)->Lines);
  for (TQSItemType kind : {kind::InstrumentName, kind::Term, kind::Lyric})
    for (TQSLyric* l : ItemsOf<TQSLyric>(m, kind)) all.push_back(l->Lines);
  return all;
}

// References to control characters, which XML does not allow but some
// writers put into titles, names, words and syllables, stand for nothing:
// the score holds the texts without them (and so do its saved file and the
// view), while a reference to a line end still breaks the words into
// lines.
TEST(MusicXmlForeign, ReferencesToControlCharactersAreLeftOutOfTheTexts) {
  auto score = ImportForeign("controls.xml");
  const auto texts = TextsOfOnePart;
  const std::vector<std::vector<std::string>> expected = {
      {"Clara Weber", "Violin"}, {"Abendlied"}, {"Clara Weber"}, {"Violin"}, {"dolce"}, {"cresc.", "poco a poco"},
      {"La"}, {"la"}};
  EXPECT_EQ(texts(*score), expected);
  TMemoryStream file;
  score->SaveToStream(file);
  file.SetPosition(0);
  TQSScore read;
  read.LoadFromStream(file);
  EXPECT_EQ(texts(read), expected);
}

// Characters no text keeps, written as they are (not as references) into
// titles, credits, names, words and syllables, in character data too:
// controls, invisible formatting and noncharacters. The score holds the
// texts without them, and so its MusicXML export holds none of them.
TEST(MusicXmlForeign, CharactersNoTextKeepsAreLeftOutOfTheTexts) {
  const std::string dropped[] = {"\x07", "\x1B", "\u200B", "\u202E", "\uFEFF", "\u2066", "\xEF\xBF\xBE",
                                 "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF"};
  const std::string lyric = "<lyric number=\"1\"><syllabic>single</syllabic><text>";
  const std::string notes =
      "<direction placement=\"above\"><direction-type><words>dol\uFEFFce</words></direction-type></direction>" +
      N(P("G", 4) + kQuarter + lyric + "C\x07\u200Boo</text></lyric>") +
      N(P("A", 4) + kQuarter + lyric + "<![CDATA[la\u2066]]></text></lyric>") +
      N(P("B", 4) + kQuarter) + N(P("C", 5) + kQuarter);
  std::string xml = OnePart(Measure1(notes),
                            "<work><work-title>Abend\u200Blied</work-title></work><identification>"
                            "<creator type=\"composer\">Clara\u202E Weber\xEF\xBF\xBF</creator>"
                            "<rights>(c) 2026\xF4\x8F\xBF\xBF</rights></identification>");
  const std::string name = "<part-name>Piano</part-name>";
  xml.replace(xml.find(name), name.size(), "<part-name>Vio\x1Blin\xEF\xBF\xBE</part-name>");
  auto score = ImportText(xml);
  EXPECT_EQ(score->Rights, "(c) 2026");
  const std::vector<std::vector<std::string>> expected = {
      {"Clara Weber", "Violin"}, {"Abendlied"}, {"Clara Weber"}, {"(c) 2026"}, {"Violin"}, {"dolce"}, {"Coo"}, {"la"}};
  EXPECT_EQ(TextsOfOnePart(*score), expected);
  const std::string exported = ExportText(*score, PieceOf(*score));
  for (const std::string& d : dropped) EXPECT_EQ(exported.find(d), std::string::npos) << PrintableLine(d);
}

// A document whose texts hold bytes that are no UTF-8, in the shapes files
// come in: labelled UTF-8 (or not labelled) but saved in Latin-1, the
// everyday mislabelled file, is read in its letters, also where other
// texts of it are UTF-8; one whose bytes were meant as UTF-8 (a byte order
// mark, an encoded surrogate, an overlong form) holds U+FFFD for each
// sequence that is none. The score holds UTF-8 alone, and so does its export, which a
// strict reader takes and which reads back with the same texts.
TEST(MusicXmlForeign, TextsThatAreNoUtf8ComeInAsLettersOrReplacementCharacters) {
  const std::string R = "\xEF\xBF\xBD";
  const std::string cafe = "Caf\xC3\xA9 cr\xC3\xA8me";
  // The document with its texts: title, composer, part name, words and a
  // syllable.
  const auto document = [](const std::string& declaration, const std::string& title, const std::string& composer,
                           const std::string& name, const std::string& words, const std::string& syllable) {
    std::string xml = OnePart(
        Measure1("<direction placement=\"above\"><direction-type><words>" + words +
                 "</words></direction-type></direction>" +
                 N(P("G", 4) + kQuarter + "<lyric number=\"1\"><syllabic>single</syllabic><text>" + syllable +
                   "</text></lyric>") +
                 N(P("A", 4) + kQuarter) + N(P("B", 4) + kQuarter) + N(P("C", 5) + kQuarter)),
        "<work><work-title>" + title + "</work-title></work><identification><creator type=\"composer\">" +
            composer + "</creator></identification>");
    const std::string name0 = "<part-name>Piano</part-name>";
    xml.replace(xml.find(name0), name0.size(), "<part-name>" + name + "</part-name>");
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    xml.replace(0, head.size(), declaration);
    return xml;
  };
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const struct {
    const char* Shape;
    std::string Xml;
    std::vector<std::vector<std::string>> Texts;
  } cases[] = {
      {"labelled UTF-8, saved in Latin-1",
       document(utf8, "Caf\xE9 cr\xE8me", "Dvo\xF8\xE1k", "Fl\xFBte", "tr\xE8s vif", "L\xE0"),
       {{"Dvo\xC3\xB8\xC3\xA1k", "Fl\xC3\xBBte"}, {cafe}, {"Dvo\xC3\xB8\xC3\xA1k"}, {"Fl\xC3\xBBte"},
        {"tr\xC3\xA8s vif"}, {"L\xC3\xA0"}}},
      {"not labelled, saved in Windows-1252",
       document("<?xml version=\"1.0\"?>", "\x93" "Caf\xE9\x94", "Dvo\xF8\xE1k", "Fl\xFBte", "5 \x80", "L\xE0"),
       {{"Dvo\xC3\xB8\xC3\xA1k", "Fl\xC3\xBBte"}, {"\xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D"}, {"Dvo\xC3\xB8\xC3\xA1k"},
        {"Fl\xC3\xBBte"}, {"5 \xE2\x82\xAC"}, {"L\xC3\xA0"}}},
      {"labelled UTF-16, stored in Latin-1",
       document("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "Caf\xE9 cr\xE8me", "Dvo\xF8\xE1k", "Fl\xFBte",
                "vif", "L\xE0"),
       {{"Dvo\xC3\xB8\xC3\xA1k", "Fl\xC3\xBBte"}, {cafe}, {"Dvo\xC3\xB8\xC3\xA1k"}, {"Fl\xC3\xBBte"}, {"vif"},
        {"L\xC3\xA0"}}},
      {"a byte order mark and Latin-1",
       "\xEF\xBB\xBF" + document(utf8, "Caf\xE9 cr\xE8me", "Dvo\xF8\xE1k", "Fl\xFBte", "vif", "L\xE0"),
       {{"Dvo" + R + R + "k", "Fl" + R + "te"}, {"Caf" + R + " cr" + R + "me"}, {"Dvo" + R + R + "k"}, {"Fl" + R + "te"},
        {"vif"}, {"L" + R}}},
      {"UTF-8 and Latin-1 in one document",
       document(utf8, cafe, "Dvo\xF8\xE1k", "Fl\xC3\xBBte", "vif", "L\xE0"),
       {{"Dvo\xC3\xB8\xC3\xA1k", "Fl\xC3\xBBte"}, {cafe}, {"Dvo\xC3\xB8\xC3\xA1k"}, {"Fl\xC3\xBBte"}, {"vif"},
        {"L\xC3\xA0"}}},
      {"an encoded surrogate pair",
       document(utf8, "Cr\xED\xA0\xBD\xED\xB8\x80", "Clara", "Violin", "vif", "La"),
       {{"Clara", "Violin"}, {"Cr" + R + R}, {"Clara"}, {"Violin"}, {"vif"}, {"La"}}},
      {"an overlong form and a character beyond U+10FFFF",
       document(utf8, "Abend", "Cl\xC1\xA1ra", "Vio\xF4\x90\x80\x80lin", "v\xE0\x80\xA9" "f", "La"),
       {{"Cl" + R + "ra", "Vio" + R + "lin"}, {"Abend"}, {"Cl" + R + "ra"}, {"Vio" + R + "lin"}, {"v" + R + "f"}, {"La"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shape);
    auto score = ImportText(c.Xml);
    EXPECT_EQ(TextsOfOnePart(*score), c.Texts);
    const std::string exported = ExportText(*score, PieceOf(*score));
    EXPECT_TRUE(IsXmlDocumentText(exported)) << "a strict reader refuses the export";
    auto again = ImportText(exported);
    EXPECT_EQ(TextsOfOnePart(*again), c.Texts);
  }
}

// A tab keeps two words apart in a text of the score: the export writes it
// as a reference, which a reader takes as the tab it stands for (one
// written as it stands only lays out the document), and the import keeps
// it so. A soft hyphen is kept as it stands.
TEST(MusicXmlForeign, ATabInATextIsWrittenAsAReferenceAndReadBack) {
  std::string xml = OnePart(
      Measure1("<direction placement=\"above\"><direction-type><words>dol&#9;ce</words></direction-type></direction>" +
               N(P("G", 4) + kQuarter +
                 "<lyric number=\"1\"><syllabic>single</syllabic><text>Fahr\u00ADrad</text></lyric>") +
               N(P("A", 4) + kQuarter) + N(P("B", 4) + kQuarter) + N(P("C", 5) + kQuarter)),
      "<identification><creator type=\"composer\">Anna&#x9;Berg</creator></identification>");
  const std::string name = "<part-name>Piano</part-name>";
  xml.replace(xml.find(name), name.size(), "<part-name>Violin&#9;I</part-name>");
  const std::vector<std::vector<std::string>> expected = {
      {"Anna\tBerg", "Violin\tI"}, {"Anna\tBerg"}, {"Violin\tI"}, {"dol\tce"}, {"Fahr\u00ADrad"}};
  auto score = ImportText(xml);
  EXPECT_EQ(TextsOfOnePart(*score), expected);
  const std::string exported = ExportText(*score, PieceOf(*score));
  EXPECT_NE(exported.find("Violin&#9;I"), std::string::npos);
  EXPECT_TRUE(IsXmlDocumentText(exported));
  auto again = ImportText(exported);
  EXPECT_EQ(TextsOfOnePart(*again), expected);
}

// A text in every place one comes into a score by: the work's title, the
// composer and the lyricist, the rights, the software that wrote the file
// (which the score does not keep), a credit (which stands for the title
// where the file has one), a part's name and abbreviation and its id (an
// attribute, which its part repeats), words, a rehearsal mark and a
// syllable, beside a chord symbol.
struct TPlacedTexts {
  std::string Title, Composer, Lyricist, Rights, Software, Credit, Name, Abbreviation, Id, Words, Rehearsal,
      Syllable;

  // The same texts, each as f makes it.
  template <class F>
  TPlacedTexts Each(F f) const {
    return {f(Title), f(Composer),     f(Lyricist), f(Rights), f(Software),  f(Credit),
            f(Name),  f(Abbreviation), f(Id),       f(Words),  f(Rehearsal), f(Syllable)};
  }
  // Those the score keeps, of the document with or without the credit.
  std::vector<std::string> Kept(bool credited) const {
    return {credited ? Credit : Title, Composer, Lyricist, Rights, Name, Abbreviation, Words, Rehearsal, Syllable};
  }
};

std::string DocumentWithTexts(const std::string& declaration, const TPlacedTexts& t, bool credited) {
  return declaration + "\n<score-partwise version=\"3.1\">\n<work><work-title>" + t.Title +
         "</work-title></work>\n<identification><creator type=\"composer\">" + t.Composer +
         "</creator><creator type=\"lyricist\">" + t.Lyricist + "</creator><rights>" + t.Rights +
         "</rights><encoding><software>" + t.Software +
         "</software></encoding></identification>\n" +
         (credited ? "<credit page=\"1\"><credit-words default-x=\"600\" default-y=\"1500\" justify=\"center\">" +
                         t.Credit + "</credit-words></credit>\n"
                   : "") +
         "<part-list><score-part id=\"" + t.Id + "\"><part-name>" + t.Name +
         "</part-name><part-abbreviation>" + t.Abbreviation + "</part-abbreviation></score-part></part-list>\n" +
         "<part id=\"" + t.Id + "\"><measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats>" +
         "<beat-type>4</beat-type></time></attributes>\n"
         "<direction placement=\"above\"><direction-type><rehearsal>" + t.Rehearsal +
         "</rehearsal></direction-type></direction>\n<direction placement=\"above\"><direction-type><words>" +
         t.Words + "</words></direction-type></direction>\n<harmony><root><root-step>C</root-step></root>" +
         "<kind>major-seventh</kind></harmony>\n" +
         N(P("G", 4) + kQuarter + "<lyric number=\"1\"><syllabic>single</syllabic><text>" + t.Syllable +
           "</text></lyric>") +
         N(P("A", 4) + kQuarter) + N(P("B", 4) + kQuarter) + N(P("C", 5) + kQuarter) + "</measure></part>\n" +
         "</score-partwise>\n";
}

// A compressed MusicXML file holding the document, its entry stored.
std::string CompressedDocument(const std::string& document) {
  const std::string name = "score.xml";
  const uint32_t crc = Crc32(document.data(), document.size());
  const auto u16 = [](std::string& out, uint32_t v) { out += {char(v & 0xFF), char(v >> 8 & 0xFF)}; };
  const auto u32 = [&](std::string& out, uint32_t v) { u16(out, v & 0xFFFF), u16(out, v >> 16); };
  const auto size = static_cast<uint32_t>(document.size());
  std::string zip;
  u32(zip, 0x04034B50), u16(zip, 20), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0);
  u32(zip, crc), u32(zip, size), u32(zip, size), u16(zip, static_cast<uint32_t>(name.size())), u16(zip, 0);
  zip += name + document;
  const auto directory = static_cast<uint32_t>(zip.size());
  u32(zip, 0x02014B50), u16(zip, 20), u16(zip, 20), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0);
  u32(zip, crc), u32(zip, size), u32(zip, size), u16(zip, static_cast<uint32_t>(name.size()));
  u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0), u32(zip, 0), u32(zip, 0);
  zip += name;
  const auto directorySize = static_cast<uint32_t>(zip.size()) - directory;
  u32(zip, 0x06054B50), u16(zip, 0), u16(zip, 0), u16(zip, 1), u16(zip, 1);
  u32(zip, directorySize), u32(zip, directory), u16(zip, 0);
  return zip;
}

// The same file shows the same letters whatever the interface language,
// each text read by its own bytes. A file declared ISO-8859-1 (by any of
// the names readers of the web know it by) or US-ASCII is read as
// Windows-1252, and keeps the quotes, ellipsis, euro sign and dash that
// files written on Windows hold under those labels. A file labelled UTF-8
// but saved in a single-byte code page is read in the code page its bytes
// tell (Latin-1 or Windows-1251), by every way a text comes in, also where
// one text of it (the software's name) is UTF-8, from a compressed file
// and from one labelled UTF-16. A real UTF-16 file reads the same. The
// score holds UTF-8, and its exports are UTF-8 a strict reader takes.
TEST(MusicXmlForeign, EveryTextReadsInTheLettersOfItsFileWhateverTheInterfaceLanguage) {
  const TPlacedTexts western = {"Caf\u00E9 cr\u00E8me",
                                "Gabriel Faur\u00E9",
                                "Ren\u00E9e Vivien",
                                "\u00A9 1901 \u00C9" "ditions Hamelle",
                                "Notensatz 2.3",
                                "Premi\u00E8re \u00E9" "dition",
                                "Fl\u00FBte \u00E0 bec",
                                "Fl. \u00E0 b.",
                                "Fl\u00FBte",
                                "\u201Ctr\u00E8s vif\u201D \u2026 5 \u20AC \u2013 fin",
                                "\u00C0 2",
                                "L\u00E0"};
  // Песня о родине, Пётр Ильич Чайковский, Алексей Толстой, © 1878
  // Юргенсон, Посвящается брату, Скрипка, Скр., весело, не спеша, Кода, Ой.
  const TPlacedTexts cyrillic = {
      "\u041F\u0435\u0441\u043D\u044F \u043E \u0440\u043E\u0434\u0438\u043D\u0435",
      "\u041F\u0451\u0442\u0440 \u0418\u043B\u044C\u0438\u0447 "
      "\u0427\u0430\u0439\u043A\u043E\u0432\u0441\u043A\u0438\u0439",
      "\u0410\u043B\u0435\u043A\u0441\u0435\u0439 \u0422\u043E\u043B\u0441\u0442\u043E\u0439",
      "\u00A9 1878 \u042E\u0440\u0433\u0435\u043D\u0441\u043E\u043D",
      "Notensatz 2.3",
      "\u041F\u043E\u0441\u0432\u044F\u0449\u0430\u0435\u0442\u0441\u044F \u0431\u0440\u0430\u0442\u0443",
      "\u0421\u043A\u0440\u0438\u043F\u043A\u0430",
      "\u0421\u043A\u0440.",
      "\u0421\u043A\u0440\u0438\u043F\u043A\u0430",
      "\u0432\u0435\u0441\u0435\u043B\u043E, \u043D\u0435 \u0441\u043F\u0435\u0448\u0430",
      "\u041A\u043E\u0434\u0430",
      "\u041E\u0439"};
  const auto in = [](CodePage page) { return [page](const std::string& t) { return Utf8ToAnsi(t, page); }; };
  const TPlacedTexts western1252 = western.Each(in(CodePage::Windows1252));
  TPlacedTexts softwareInUtf8 = western1252;
  softwareInUtf8.Software = "Notensatz 2.3 f\u00FCr Linux";
  TPlacedTexts titleInUtf8 = western1252;
  titleInUtf8.Title = western.Title;
  titleInUtf8.Credit = western.Credit;
  enum class TWrap { None, Compressed, Utf16 };
  const struct {
    std::string Shape, Label;  // the declaration's encoding, none when empty
    TPlacedTexts Written;
    const TPlacedTexts& Read;
    TWrap Wrap = TWrap::None;
  } cases[] = {
      {"declared ISO-8859-1", "ISO-8859-1", western1252, western},
      {"declared latin1", "latin1", western1252, western},
      {"declared ISO_8859-1", "ISO_8859-1", western1252, western},
      {"declared l1", "l1", western1252, western},
      {"declared iso-ir-100", "iso-ir-100", western1252, western},
      {"declared CP819", " CP819 ", western1252, western},
      {"declared US-ASCII", "US-ASCII", western1252, western},
      {"declared windows-1252", "windows-1252", western1252, western},
      {"labelled UTF-8, saved in Windows-1252", "UTF-8", western1252, western},
      {"labelled UTF-8, saved in Windows-1252, the software named in UTF-8", "UTF-8", softwareInUtf8, western},
      {"labelled UTF-8, the title in UTF-8, the rest in Windows-1252", "UTF-8", titleInUtf8, western},
      {"compressed, saved in Windows-1252, the software named in UTF-8", "UTF-8", softwareInUtf8, western,
       TWrap::Compressed},
      {"labelled UTF-16, stored in Windows-1252", "UTF-16", western1252, western},
      {"labelled UTF-8, saved in Windows-1251", "UTF-8", cyrillic.Each(in(CodePage::Windows1251)), cyrillic},
      {"not labelled, saved in Windows-1251", "", cyrillic.Each(in(CodePage::Windows1251)), cyrillic},
      {"UTF-16", "UTF-16", cyrillic, cyrillic, TWrap::Utf16},
  };
  struct TRestore {
    CodePage Saved = InterfaceCodePage();
    ~TRestore() { SetDefaultCodePage(Saved); }
  } restore;
  for (const auto& c : cases) {
    for (bool credited : {false, true}) {
      SCOPED_TRACE(c.Shape + (credited ? ", with a credit" : ""));
      const std::string declaration =
          "<?xml version=\"1.0\"" + (c.Label.empty() ? "" : " encoding=\"" + c.Label + "\"") + "?>";
      std::string xml = DocumentWithTexts(declaration, c.Written, credited);
      if (c.Wrap == TWrap::Compressed) xml = CompressedDocument(xml);
      if (c.Wrap == TWrap::Utf16) {
        std::string units = "\xFF\xFE";
        for (char16_t unit : Utf8ToUtf16(xml)) units += {char(unit & 0xFF), char(unit >> 8)};
        xml = units;
      }
      std::vector<std::string> first;
      // The data code page as the English and the Russian interface set it.
      for (CodePage interface : {CodePage::Windows1252, CodePage::Windows1251}) {
        SCOPED_TRACE(CodePageName(interface));
        SetDefaultCodePage(interface);
        auto score = ImportText(xml);
        ASSERT_EQ(PieceOf(*score).PartCount(), 1);
        const TQSPart& part = *PieceOf(*score).GetPart(0);
        EXPECT_EQ(part.ShortName, c.Read.Id);
        EXPECT_EQ(NotesOf(*part.GetMeasure(0)).size(), 4u) << "the part's id names it";
        EXPECT_EQ(ItemsOf<TQSChord>(*part.GetMeasure(0), kind::Chord).size(), 1u);
        EXPECT_EQ(part.Name, c.Read.Name);
        EXPECT_EQ(score->Composer, c.Read.Composer);
        EXPECT_EQ(score->Poet, c.Read.Lyricist);
        EXPECT_EQ(score->Rights, c.Read.Rights);
        const std::vector<std::string> texts = ScoreTexts(*score);
        for (const std::string& t : c.Read.Kept(credited)) EXPECT_TRUE(HoldsText(texts, t)) << t;
        ExpectTextsKept(*score, c.Read.Kept(credited));
        ExpectExportsCarry(*score, c.Read.Kept(credited), {c.Read.Composer, c.Read.Rights, c.Read.Name});
        if (first.empty()) first = texts;
        else EXPECT_EQ(texts, first) << "the interface language changes what the file reads as";
      }
    }
  }
}

}  // namespace
}  // namespace qs::test
