// MusicXML files as other notation programs write them, read as their
// authors meant them to be engraved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <map>
#include <sstream>

#include "base/text.h"
#include "interchange/musicxml_reader.h"
#include "interchange/musicxml_tags.h"
#include "layout/layout.h"
#include "../common/painted_ink.h"
#include "musicxml_support.h"
#include "platform/canvas.h"
#include "platform/drawdevice.h"
#include "platform/fonts.h"
#include "platform/glyphink.h"
#include "platform/musicglyphs.h"
#include "platform/paths.h"
#include "render/window.h"
#include "score/calcrecords.h"
#include "score/chordcode.h"
#include "score/dynamics.h"

namespace qs::test {
namespace {

struct TImported {
  std::unique_ptr<TQSScore> Score;
  TQSPiece* Piece;
  TQSPart* Part;
  TQSMeasure* M(int i) const { return Part->GetMeasure(i); }
};

TImported ImportFixture(const std::string& name) {
  TImported r;
  r.Score = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/" + name));
  r.Piece = LastPiece(*r.Score);
  r.Part = r.Piece->GetPart(0);
  return r;
}

std::vector<int> DynamicKinds(const TQSMeasure& m) {
  std::vector<int> out;
  for (TQSMark* d : ItemsOf<TQSMark>(m, kind::Dynamics)) out.push_back(d->Fields.Kind);
  return out;
}

std::vector<std::string> TermTexts(const TQSMeasure& m) {
  std::vector<std::string> out;
  for (TQSLyric* t : ItemsOf<TQSLyric>(m, kind::Term)) out.push_back(t->Lines.at(0));
  return out;
}

// Dynamics the model has no kind for are written out as their letters,
// never as another kind; none falls back to piano.
TEST(MusicXmlEngraving, DynamicsOfNoKindKeepTheirLetters) {
  using namespace dynamic;
  auto r = ImportFixture("dynamics.xml");
  EXPECT_EQ(DynamicKinds(*r.M(0)), (std::vector<int>{kExtraForzato}));
  EXPECT_EQ(TermTexts(*r.M(0)), (std::vector<std::string>{"pppp", "ffff", "sfp"}));
  EXPECT_EQ(DynamicKinds(*r.M(1)), (std::vector<int>{kSforzato}));
  EXPECT_EQ(TermTexts(*r.M(1)), (std::vector<std::string>{"rfz", "sfzp", "n"}));
  for (TQSLyric* t : ItemsOf<TQSLyric>(*r.M(1), kind::Term)) {
    EXPECT_EQ(t->Fields.FontStyle & fsItalic, fsItalic);
    EXPECT_GT(t->Fields.OffsetY, 0);  // below, where the sign would be
  }
  EXPECT_EQ(DynamicKinds(*r.M(2)), (std::vector<int>{kSforzando, kMezzoForte, kForzando}));
  EXPECT_EQ(TermTexts(*r.M(2)), (std::vector<std::string>{"pppppp"}));
}

// The letters of each dynamics kind, and the side of each fermata kind,
// are the same for the reader, the writer and the glyph the music font
// draws for the kind.
TEST(MusicXmlEngraving, DynamicsAndFermatasAgreeWithTheFontAndTheWriter) {
  std::ifstream table(platform::FindResource("fonts/quavero-glyphs.tsv"));
  ASSERT_TRUE(table.good());
  std::map<int, std::string> meanings;
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string code, meaning;
    std::getline(fields, code, '\t');
    std::getline(fields, meaning, '\t');
    if (!code.empty() && std::isdigit(static_cast<unsigned char>(code[0]))) meanings[std::stoi(code)] = meaning;
  }
  for (int k = 0; k < dynamic::kLetterKindCount; ++k) {
    const std::string letters = dynamic::kLetters[k];
    const std::string meaning = meanings[dynamic::kFirstGlyph + k];
    EXPECT_TRUE(meaning == "dynamic " + letters || meaning.starts_with("dynamic " + letters + " "))
        << "kind " << k << " is " << letters << " but the font draws " << meaning;
    auto score = ImportText(OnePart(Measure1("<direction><direction-type><dynamics><" + letters +
                                             "/></dynamics></direction-type></direction>")));
    TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
    ASSERT_EQ(DynamicKinds(m), std::vector<int>{k}) << letters;
    const std::string xml = ExportText(*score, *LastPiece(*score));
    EXPECT_NE(xml.find("<" + letters + "/>"), std::string::npos) << letters;
  }
  // Fermatas likewise: the upright one is the kind the font draws above.
  for (const char* type : {"upright", "inverted"}) {
    auto score = ImportText(OnePart(Measure1(
        "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type>"
        "<notations><fermata type='" + std::string(type) + "'/></notations></note>")));
    auto fermatas = ItemsOf<TQSMark>(*LastPiece(*score)->GetPart(0)->GetMeasure(0), kind::Fermata);
    ASSERT_EQ(fermatas.size(), 1u);
    EXPECT_EQ(meanings[glyphs::FermataAbove + fermatas[0]->Fields.Kind],
              std::string(type) == "upright" ? "fermata above" : "fermata below");
    EXPECT_NE(ExportText(*score, *LastPiece(*score)).find("<fermata type=\"" + std::string(type) + "\"/>"),
              std::string::npos);
  }
}

// What the pages from..to (as far as there are) of a laid-out score paint.
std::vector<TCanvasOp> PaintPages(TQSScore& score, int from, int to) {
  LoadMusicFont();
  LayoutScore(score, 0);
  TQSPageView view;
  score.AttachWindow(&view);
  TRecordingCanvas rec;
  for (int page = from; page <= std::min(to, score.LaidOutPages - 1); ++page)
    view.PaintPage(page, rec.Canvas, nullptr, 100, 100, 0, 0);
  score.DetachWindow(&view);
  return rec.Recorder->CanvasOps();
}
std::vector<TCanvasOp> PaintFirstPages(TQSScore& score, int pages) { return PaintPages(score, 0, pages - 1); }
std::vector<TCanvasOp> PaintFirstPage(TQSScore& score) { return PaintFirstPages(score, 1); }

int GlyphCount(const std::vector<TCanvasOp>& ops, uint8_t code) {
  return static_cast<int>(std::count_if(ops.begin(), ops.end(), [&](const TCanvasOp& o) {
    return o.Kind == TCanvasOpKind::Text && o.Font.Name == MusicFontName && !o.Text.empty() &&
           MusicGlyphCode(o.Text[0]) == code;
  }));
}

struct TNoteAt {
  int Time, Length, Real;
  bool operator==(const TNoteAt&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TNoteAt& n) {
  return o << "{" << n.Time << "," << n.Length << "," << n.Real << "}";
}
std::vector<TNoteAt> NotesAt(const TQSMeasure& m) {
  std::vector<TNoteAt> out;
  for (TQSNote* n : NotesOf(m)) out.push_back({n->Fields.Time, n->Fields.Length, n->Fields.RealLength});
  return out;
}

// A tremolo's 2:1 and a 9:4 are no tuplets the score has: the notes keep
// the file's durations and stay inside their measures; a 3:2 still makes
// its triplet.
TEST(MusicXmlEngraving, TimeModificationsWithoutATupletKeepTheirDurations) {
  auto r = ImportFixture("tuplets.xml");
  EXPECT_EQ(NotesAt(*r.M(0)), (std::vector<TNoteAt>{{0, 256, 128}, {128, 256, 128}, {256, 256, 256}}));
  std::vector<TNoteAt> nine;
  for (int i = 0; i < 9; ++i) nine.push_back({14 * i, 32, 14});
  nine.push_back({126, 256, 384});
  EXPECT_EQ(NotesAt(*r.M(1)), nine);
  for (int m = 0; m < 2; ++m) EXPECT_TRUE(ItemsOf<TQSMark>(*r.M(m), kind::Tuplet).empty()) << m;
  EXPECT_EQ(NotesAt(*r.M(2)), (std::vector<TNoteAt>{{0, 64, 42}, {42, 64, 43}, {85, 64, 43}, {128, 256, 384}}));
  auto tuplets = ItemsOf<TQSMark>(*r.M(2), kind::Tuplet);
  ASSERT_EQ(tuplets.size(), 1u);
  EXPECT_EQ(tuplets[0]->Fields.Kind, 3);
}

// Grace notes after the last note of a voice follow that note; slashed
// grace notes keep their slash.
TEST(MusicXmlEngraving, GraceNotesAfterTheLastNoteFollowIt) {
  auto r = ImportFixture("graces.xml");
  auto after = ItemsOf<TQSVorschlag>(*r.M(0), kind::Vorschlag);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]->Fields.Time, 384);
  EXPECT_TRUE(after[0]->IsAfter());
  EXPECT_TRUE(after[0]->IsShortStyle());
  EXPECT_EQ(after[0]->ItemCount(), 2);
  auto before = ItemsOf<TQSVorschlag>(*r.M(1), kind::Vorschlag);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0]->Fields.Time, 0);
  EXPECT_FALSE(before[0]->IsAfter());
  EXPECT_FALSE(before[0]->IsShortStyle());
}

// Two voices on a staff: rests apart, stems apart. One voice: stems by
// staff position (a chord by its note furthest from the middle line), and
// a stem the file gives stays.
TEST(MusicXmlEngraving, VoicesSetRestOffsetsAndStems) {
  auto r = ImportFixture("voices.xml");
  auto rests = RestsOf(*r.M(0));
  ASSERT_EQ(rests.size(), 2u);
  EXPECT_EQ(rests[0]->Fields.StaffVoice, 0x00);
  EXPECT_EQ(rests[0]->Fields.OffsetY, -TQSPause::kVoiceOffset);
  EXPECT_EQ(rests[1]->Fields.StaffVoice, 0x01);
  EXPECT_EQ(rests[1]->Fields.OffsetY, TQSPause::kVoiceOffset);
  auto stems = [](const TQSMeasure& m) {
    std::string s;
    for (TQSNote* n : NotesOf(m)) s += n->IsStemDown() ? 'd' : 'u';
    return s;
  };
  EXPECT_EQ(stems(*r.M(0)), "uud");  // C5 and D5 of voice 1 up, G4 of voice 2 down
  EXPECT_EQ(stems(*r.M(1)), "dudd");  // B4 on the middle line down, A4 up, F4 with A5 down
  EXPECT_EQ(RestsOf(*r.M(1))[0]->Fields.OffsetY, 0);
  EXPECT_EQ(stems(*r.M(2)), "dd");  // D3 under the bass clef down; C3 down as written
}

// MusicXML counts strings from the highest; the score from the lowest.
TEST(MusicXmlEngraving, TablatureStringsCountFromTheLowest) {
  auto r = ImportFixture("tablature.xml");
  std::vector<int> strings;
  for (TQSNote* n : NotesOf(*r.M(0))) strings.push_back(n->Fields.TabString);
  EXPECT_EQ(strings, (std::vector<int>{5, 0, 2, 0}));  // strings 1, 6, 4 and a ninth that is not there
  // The file tunes strings 6 and 1 (E2, E4) alone; string 4 takes the
  // tuning its open D3 gives, the others stay untuned.
  const TQSStaff* staff = r.Part->GetStaff(0);
  std::vector<int> tuning;
  for (int i = 0; i < 6; ++i) tuning.push_back(staff->GetTuning(i));
  EXPECT_EQ(tuning, (std::vector<int>{40, 0, 50, 0, 0, 64}));
}

// An extender alone makes no syllable; a verse named by a word gets the
// verse after the highest.
TEST(MusicXmlEngraving, LyricsWithoutTextAndNamedVerses) {
  auto r = ImportFixture("lyrics.xml");
  std::vector<std::pair<int, std::string>> lyrics;
  for (TQSLyric* l : ItemsOf<TQSLyric>(*r.M(0), kind::Lyric)) lyrics.push_back({l->Fields.Verse, l->Lines.at(0)});
  EXPECT_EQ(lyrics, (std::vector<std::pair<int, std::string>>{{0, "Sing"}, {1, "Ring"}, {2, "Hey"}, {2, "ho"}}));
}

// Dots live in the dot mark's value and are drawn as many as there are;
// the opening 4/4 stays with its common-time sign, 2/2 with its cut sign;
// a breve keeps its length and is drawn with the breve head.
TEST(MusicXmlEngraving, DotsMetersAndBreves) {
  auto r = ImportFixture("values.xml");
  auto notes = NotesOf(*r.M(0));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(DotCount(*notes[0]), 2);
  EXPECT_EQ(notes[0]->Fields.RealLength, 448);
  EXPECT_EQ(DotCount(*notes[1]), 0);
  EXPECT_EQ(DotCount(*NotesOf(*r.M(1))[0]), 1);
  auto meter = [&](int column) { return ItemsOf<TQSMark>(*r.Piece->GetColumn(column), kind::Meter).at(0); };
  EXPECT_EQ(meter(0)->Fields.Value, MakeMeter(4, 4));
  EXPECT_EQ(meter(0)->Fields.Style, TQSMark::kMeterCommon);
  EXPECT_EQ(meter(1)->Fields.Value, MakeMeter(2, 2));
  EXPECT_EQ(meter(1)->Fields.Style, TQSMark::kMeterCut);
  EXPECT_EQ(meter(2)->Fields.Value, MakeMeter(4, 2));
  EXPECT_EQ(meter(2)->Fields.Style, 0);
  EXPECT_EQ(NotesAt(*r.M(2)), (std::vector<TNoteAt>{{0, 1024, 1024}}));

  const std::vector<TCanvasOp> ops = PaintFirstPage(*r.Score);
  const int dots = static_cast<int>(
      std::count_if(ops.begin(), ops.end(), [](const TCanvasOp& o) { return o.Kind == TCanvasOpKind::Ellipse; }));
  EXPECT_EQ(dots, 3);  // two on the double-dotted half, one on the dotted half
  EXPECT_EQ(GlyphCount(ops, glyphs::TimeSigCommon), 1);  // the common-time sign
  EXPECT_EQ(GlyphCount(ops, glyphs::TimeSigCutCommon), 1);  // alla breve's sign
  EXPECT_EQ(GlyphCount(ops, glyphs::NoteheadDoubleWhole), 1);   // the breve head
  EXPECT_EQ(GlyphCount(ops, glyphs::NoteheadBlack), 1);   // the eighth's; none for the breve
}

// The laid-out elements of a measure's slot that draw items of a kind.
std::vector<const TQSCalcItem*> ElementsOf(const TQSPiece& piece, int measure, TQSItemType type) {
  std::vector<const TQSCalcItem*> out;
  const auto& slot = *static_cast<const TQSCalcMeasure*>(piece.Slots.at(static_cast<size_t>(measure)));
  for (int i = 0; i < slot.ItemCount; ++i)
    if (const TQSCalcItem* e = slot.Items.At(i); e->Item && e->Item->ItemType == type && e->ElementType == element::Item)
      out.push_back(e);
  return out;
}
const TQSCalcMeasure& SlotAt(const TQSPiece& piece, int measure) {
  return *static_cast<const TQSCalcMeasure*>(piece.Slots.at(static_cast<size_t>(measure)));
}
bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A time or key signature changing inside a system stands in a room of
// its own after the barline, left of the first note and its accidental;
// the signs of a key stand apart.
TEST(MusicXmlEngraving, SignatureChangesInsideASystemStandClearOfTheBarline) {
  auto r = ImportFixture("signatures.xml");
  const std::vector<TCanvasOp> ops = PaintFirstPage(*r.Score);
  const int space = 48;
  const struct {
    const char* Name;
    int Measure;
    TQSItemType Type;
  } cases[] = {{"3/4 after the first measure", 1, kind::Meter}, {"three flats after four sharps", 3, kind::Key}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    const TQSCalcMeasure& slot = SlotAt(*r.Piece, k.Measure);
    ASSERT_EQ(slot.Box.Top, SlotAt(*r.Piece, k.Measure - 1).Box.Top);  // inside a system
    const auto signs = ElementsOf(*r.Piece, k.Measure, k.Type);
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_GE(signs[0]->Box.Left, slot.Box.Left + space / 2);
    for (TQSItemType other : {kind::Note, kind::Accidental})
      for (const TQSCalcItem* e : ElementsOf(*r.Piece, k.Measure, other))
        EXPECT_LE(signs[0]->Box.Right, e->Box.Left);
  }
  // Each sign of a key, as drawn, ends before the next begins.
  for (uint8_t glyph : {glyphs::AccidentalSharp, glyphs::AccidentalFlat}) {
    std::vector<const TCanvasOp*> drawn;
    for (const TCanvasOp& o : ops)
      if (o.Kind == TCanvasOpKind::Text && o.Font.Name == MusicFontName && !o.Text.empty() &&
          MusicGlyphCode(o.Text[0]) == glyph)
        drawn.push_back(&o);
    ASSERT_GE(drawn.size(), 3u);
    for (size_t i = 1; i < drawn.size(); ++i) {
      const int gap = drawn[i]->Points[0].X - drawn[i - 1]->Points[0].X;
      if (gap < 0 || drawn[i]->Points[0].Y - drawn[i - 1]->Points[0].Y > 200) continue;  // the next key
      EXPECT_GT(gap, TextWidth(drawn[i - 1]->Font, drawn[i - 1]->Text)) << "sign " << i;
    }
  }
}

// A first ending that opens a system begins after its clef and key; the
// discontinued second ending is drawn open, the first closed.
TEST(MusicXmlEngraving, EndingsBeginAfterTheClefAndCloseAsTheFileSays) {
  auto r = ImportFixture("signatures.xml");
  const std::vector<TCanvasOp> ops = PaintFirstPages(*r.Score, 99);
  const TQSCalcMeasure& opening = SlotAt(*r.Piece, 4);
  ASSERT_LT(opening.Box.Left, SlotAt(*r.Piece, 3).Box.Left);  // a system's first measure
  const auto first = ElementsOf(*r.Piece, 4, kind::Volta);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_GE(first[0]->Box.Left, opening.Box.Left + opening.ClefWidth + opening.KeyWidth);
  for (const TQSCalcItem* e : ElementsOf(*r.Piece, 4, kind::Clef)) EXPECT_FALSE(Overlap(first[0]->Box, e->Box));
  for (const TQSCalcItem* e : ElementsOf(*r.Piece, 4, kind::Key)) EXPECT_GE(first[0]->Box.Left, e->Box.Right);
  // The brackets: a hook down, the line, and a closing hook or none.
  std::vector<size_t> corners;
  for (const TCanvasOp& o : ops)
    if (o.Kind == TCanvasOpKind::Polyline && o.Points.size() >= 3 && o.Points[0].X == o.Points[1].X &&
        o.Points[1].Y == o.Points[2].Y)
      corners.push_back(o.Points.size());
  EXPECT_EQ(corners, (std::vector<size_t>{4, 3}));
  EXPECT_NE(ExportText(*r.Score, *r.Piece).find("<ending number=\"2\" type=\"discontinue\"/>"), std::string::npos);
}

// A run of grace notes with accidentals before a note with one, and a
// slashed grace note with its sharp: no head or accidental touches
// another, and every accidental is drawn.
TEST(MusicXmlEngraving, GraceNotesAndTheirAccidentalsStandApart) {
  auto r = ImportFixture("grace_runs.xml");
  const std::vector<TCanvasOp> ops = PaintFirstPage(*r.Score);
  std::vector<std::pair<std::string, TRect>> ink;
  int accidentals = 0;
  const auto& slot = SlotAt(*r.Piece, 0);
  for (int i = 0; i < slot.ItemCount; ++i) {
    const TQSCalcItem* e = slot.Items.At(i);
    if (!e->Item || e->ElementType != element::Item) continue;
    if (e->Item->ItemType == kind::Note) {
      const auto* n = static_cast<const TQSNote*>(e->Item);
      ink.push_back({(n->GraceGroup() ? "grace head " : "head ") + std::to_string(n->Fields.Pitch), e->Box});
    } else if (e->Item->ItemType == kind::Accidental) {
      ++accidentals;
      ink.push_back({"accidental of " + std::to_string(static_cast<const TQSNote*>(e->Item->Owner())->Fields.Pitch),
                     e->Box});
    }
  }
  ASSERT_EQ(ink.size(), 11u);  // six heads, five accidentals
  for (size_t i = 0; i < ink.size(); ++i)
    for (size_t j = i + 1; j < ink.size(); ++j)
      EXPECT_FALSE(Overlap(ink[i].second, ink[j].second)) << ink[i].first << " and " << ink[j].first;
  int drawn = 0;
  for (uint8_t glyph : {glyphs::AccidentalSharp, glyphs::AccidentalFlat}) drawn += GlyphCount(ops, glyph);
  EXPECT_EQ(drawn, accidentals);
}

// A measure number at the start of a system stands clear of a chord
// symbol, a fermata, a segno, a high note and its ledger lines, grace
// notes and accidentals there, as drawn.
TEST(MusicXmlEngraving, MeasureNumbersStandClearOfWhatOpensASystem) {
  const struct {
    const char* File;  // "numbers" is not a round-trip fixture: the writer leaves segni out
    const char* Name;
    std::u16string Number;
  } cases[] = {{"foreign/numbers.xml", "chord symbol", u"2"}, {"foreign/numbers.xml", "fermata", u"3"},
               {"foreign/numbers.xml", "segno", u"4"},        {"foreign/numbers.xml", "high note", u"5"},
               {"foreign/bar_numbers.xml", "grace notes with sharps", u"10"},
               {"foreign/bar_numbers.xml", "a long chord symbol", u"11"},
               {"foreign/bar_numbers.xml", "chord symbol over a grace note", u"12"},
               {"foreign/bar_numbers.xml", "seven flats and naturals", u"13"}};
  std::map<std::string, std::vector<std::vector<TCanvasOp>>> painted;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    std::vector<std::vector<TCanvasOp>>& pages = painted[k.File];
    if (pages.empty()) {
      auto r = ImportFixture(k.File);
      LayoutScore(*r.Score, 0);
      ASSERT_GT(r.Score->LaidOutPages, 0);
      for (int page = 0; page < r.Score->LaidOutPages; ++page) pages.push_back(PaintPages(*r.Score, page, page));
    }
    int found = 0;
    for (const auto& ops : pages)
      for (const TCanvasOp& number : ops) {
        if (number.Kind != TCanvasOpKind::Text || number.Font.Name == MusicFontName || number.Text != k.Number)
          continue;
        ++found;
        const TRect ink = InkOfText(number);
        for (const TCanvasOp& o : ops) {
          if (&o != &number && o.Kind == TCanvasOpKind::Text && !o.Text.empty())
            EXPECT_FALSE(Overlap(ink, InkOfText(o))) << std::string(o.Text.begin(), o.Text.end());
          // Ledger lines and stems, drawn as short lines (not the staff's).
          if (o.Kind == TCanvasOpKind::Line && o.Points.size() == 2 && std::abs(o.Points[0].X - o.Points[1].X) < 30) {
            const TRect line{std::min(o.Points[0].X, o.Points[1].X), std::min(o.Points[0].Y, o.Points[1].Y),
                             std::max(o.Points[0].X, o.Points[1].X) + 1, std::max(o.Points[0].Y, o.Points[1].Y) + 1};
            EXPECT_FALSE(Overlap(ink, line)) << "a line at " << line.Left << "," << line.Top;
          }
        }
      }
    EXPECT_GE(found, 1);  // a time signature may show the digit too
  }
}

// Soprano and alto on one staff, each with words of its own, as notation
// programs write them: every syllable is on a line of its own voice and
// verse, none over another, the alto's below the soprano's of its verse.
TEST(MusicXmlEngraving, TwoVoicesOfOneStaffSingOnLinesOfTheirOwn) {
  // A note of a voice with its syllables, one per verse.
  auto note = [](const char* step, int octave, int voice, std::vector<std::string> words) {
    std::string lyrics;
    for (size_t v = 0; v < words.size(); ++v)
      lyrics += "<lyric number=\"" + std::to_string(v + 1) + "\" default-x=\"6.5\" default-y=\"" +
                std::to_string(-80 - 20 * static_cast<int>(v)) + "\"><syllabic>single</syllabic><text>" + words[v] +
                "</text></lyric>";
    return std::string("<note default-x=\"80\"><pitch><step>") + step + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch><duration>1</duration><voice>" + std::to_string(voice) + "</voice><type>quarter</type>" +
           "<stem>" + (voice == 1 ? "up" : "down") + "</stem>" + lyrics + "</note>";
  };
  const struct {
    const char* Name;
    int Verses;
  } cases[] = {{"one verse", 1}, {"two verses", 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    std::string soprano, alto;
    const char* const steps[] = {"E", "F", "G", "A"};
    for (int i = 0; i < 4; ++i) {
      std::vector<std::string> high, low;
      for (int v = 0; v < k.Verses; ++v) {
        high.push_back("Sop" + std::to_string(v + 1) + "n" + std::to_string(i));
        low.push_back("Alt" + std::to_string(v + 1) + "n" + std::to_string(i));
      }
      soprano += note(steps[i], 5, 1, high);
      alto += note(steps[i], 4, 2, low);
    }
    const std::string piano = "<direction placement=\"below\"><direction-type><dynamics><p/></dynamics>"
                              "</direction-type><staff>1</staff></direction>";
    auto score = ImportText(OnePart(Measure1(piano + soprano + "<backup><duration>4</duration></backup>" + alto,
                                             "<clef><sign>G</sign><line>2</line></clef>")));
    // The ink of every syllable painted, by its line ("Sop1n0" is the
    // soprano's verse 1 under the first note), and of everything else
    // written (notes, clef, the "p" under the staff), which none touches.
    std::vector<std::pair<std::string, TRect>> syllables;
    std::vector<TRect> signs;
    for (const TCanvasOp& o : PaintPages(*score, 0, 0)) {
      if (o.Kind != TCanvasOpKind::Text) continue;
      if (o.Text.size() == 6 && (o.Text[0] == u'S' || o.Text[0] == u'A'))
        syllables.push_back({std::string(o.Text.begin(), o.Text.end()), InkOfText(o)});
      else
        signs.push_back(InkOfText(o));
    }
    ASSERT_EQ(syllables.size(), static_cast<size_t>(8 * k.Verses));
    std::map<std::string, int> lineTop;  // "1S", "1A", "2S" ...
    for (const auto& [text, ink] : syllables) {
      for (const auto& [other, otherInk] : syllables) {
        if (other != text) EXPECT_FALSE(Overlap(ink, otherInk)) << text << " and " << other;
      }
      for (const TRect& sign : signs) EXPECT_FALSE(Overlap(ink, sign)) << text;
      lineTop[std::string{text[3], text[0]}] = ink.Top;
    }
    int above = INT_MIN;
    for (const char* line : {"1S", "1A", "2S", "2A"}) {
      if (!lineTop.count(line)) continue;
      EXPECT_GT(lineTop[line], above) << line;
      above = lineTop[line];
    }
  }
}

// The strokes of a tremolo between two notes stand between the two stems,
// stems down and stems up, crossing neither stems nor heads.
TEST(MusicXmlEngraving, TremolosBetweenNotesStandBetweenTheStems) {
  auto r = ImportFixture("tremolo_strokes.xml");
  LoadMusicFont();
  LayoutScore(*r.Score, 0);
  for (int m : {0, 1}) {
    SCOPED_TRACE(m ? "stems up" : "stems down");
    const auto strokes = ElementsOf(*r.Piece, m, kind::Tremolo);
    ASSERT_EQ(strokes.size(), 1u);
    const TRect& box = strokes[0]->Box;
    const auto& slot = SlotAt(*r.Piece, m);
    std::vector<TRect> stems, heads;
    for (int i = 0; i < slot.ItemCount; ++i) {
      const TQSCalcItem* e = slot.Items.At(i);
      if (!e->Item || e->Item->ItemType != kind::Note) continue;
      if (e->ElementType == element::Stem) stems.push_back(e->Box);
      else if (e->ElementType == element::Item) heads.push_back(e->Box);
    }
    ASSERT_EQ(stems.size(), 2u);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_GT(box.Left, stems[0].Right);
    EXPECT_LT(box.Right, stems[1].Left);
    for (const TRect& head : heads) EXPECT_FALSE(Overlap(box, head));
  }
}

// Chord kinds other than the major and minor families keep their
// quality and alterations, as the chord palette would write them.
TEST(MusicXmlEngraving, HarmonyKindsKeepTheirChordCodes) {
  using namespace chordcode;
  auto r = ImportFixture("harmony.xml");
  std::vector<std::vector<uint8_t>> codes;
  for (int m = 0; m < 3; ++m)
    for (TQSChord* c : ItemsOf<TQSChord>(*r.M(m), kind::Chord)) codes.push_back(c->Definition);
  const uint8_t flat5 = kAlter5 + Alteration(kSharpFlat, kLowered);
  const std::vector<std::vector<uint8_t>> expected = {
      {2, 0, 0x00, kBase + kSeventh},                                                        // C dominant
      {3, 0, 0x01, kBase, kAlter5 + Alteration(kSharpFlat, kRaised)},                        // D augmented
      {4, 0, 0x02, kMinor, kBase, flat5},                                                    // E diminished
      {5, 0, 0x13, kMinor, kBase, flat5, kAlter7 + Alteration(kWords, kLowered)},            // F# diminished 7th
      {4, 0, 0x04, kMinor, kBase + kSeventh, flat5},                                         // G half-diminished
      {4, 0, 0x05, kMinor, kBase, kAlter7 + Alteration(kSharpFlat, kRaised)},                // A major-minor
      {2, 0, 0x26, kBase + kNinth},                                                          // Bb dominant 9th
      {2, 0, 0x00, kBase + kEleventh},                                                       // C dominant 11th
      {2, 1, 0x01, kBase + kThirteenth, 0x13},                                               // D13 over F#
      {3, 0, 0x22, kMajor, kBase + kSeventh},                                                // Eb major 7th
  };
  EXPECT_EQ(codes, expected);
  // The writer names each code by its kind again.
  static const char* const kKinds[] = {"dominant",        "augmented",     "diminished",    "diminished-seventh",
                                       "half-diminished", "major-minor",   "dominant-ninth", "dominant-11th",
                                       "dominant-13th",   "major-seventh"};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(MusicXmlNames[static_cast<size_t>(kFirstHarmonyKind + HarmonyKindOfCode(expected[i]))],
              std::string(kKinds[i]));
}

// Signs stand clear of the notes: dynamics and hairpins below the lowest
// head or stem end (never above where the file's placement puts them),
// fermatas above the highest (inverted ones below the lowest); slurs go
// where the file places them; a heavy-light bar at the end closes the
// music; the vertical fill stays on.
TEST(MusicXmlEngraving, SignsStandClearOfTheNotes) {
  auto r = ImportFixture("placement.xml");
  const int space = 48, below = mxml::BelowOffset(*r.Score);  // at 96 pixels per inch
  ASSERT_EQ(ScreenPixelsPerInch(), 96);
  auto dyn = ItemsOf<TQSMark>(*r.M(0), kind::Dynamics);
  ASSERT_EQ(dyn.size(), 2u);
  // p under A3, whose stem down ends 160 below its head at position 12.
  const int lowestA3 = 12 * space / 2 + 160;
  EXPECT_GE(dyn[0]->Fields.OffsetY, lowestA3 + 2 * space);  // room for the letters' ascenders
  EXPECT_LT(dyn[0]->Fields.OffsetY, lowestA3 + 2 * space + 8);
  // The crescendo under G3 (position 13, stem up).
  const int lowestG3 = 13 * space / 2 + space / 2;
  EXPECT_GE(dyn[1]->Fields.OffsetY, lowestG3 + space);
  EXPECT_LT(dyn[1]->Fields.OffsetY, lowestG3 + space + 8);
  // f over a G4 clears the staff's bottom line, lower than the placement's
  // own offset.
  const int f = ItemsOf<TQSMark>(*r.M(1), kind::Dynamics).at(0)->Fields.OffsetY;
  EXPECT_GT(below, 4 * space);
  EXPECT_EQ(f, 6 * space);
  // The fermata above E5's stem end (position 1, stem 160 up), the
  // inverted one below C5's stem end (position 3, stem down).
  EXPECT_EQ(ItemsOf<TQSMark>(*r.M(0), kind::Fermata).at(0)->Fields.OffsetY, space / 2 - 160 - space);
  auto inverted = ItemsOf<TQSMark>(*r.M(1), kind::Fermata).at(0);
  EXPECT_EQ(inverted->Fields.Kind, 1);
  EXPECT_EQ(inverted->Fields.OffsetY, 3 * space / 2 + 160 + space);
  // A slur placed below a stem-down note, one placed above a stem-up note.
  EXPECT_TRUE(Attached<TQSLiga>(*NotesOf(*r.M(0))[0], kind::Liga).at(0)->IsBelow());
  EXPECT_FALSE(Attached<TQSLiga>(*NotesOf(*r.M(1))[0], kind::Liga).at(0)->IsBelow());
  auto end = ItemsOf<TQSMark>(*r.Piece->GetColumn(1), kind::CompositionEnd);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0]->Fields.Time, 512);
  EXPECT_EQ(r.Score->VertAlign, 1);
}

// A D.S. ending a bar and the coda sign opening the next stand side by
// side, in their boxes and in the ink they paint: the words end before
// their barline, the sign begins after it.
TEST(MusicXmlEngraving, JumpWordsAndTheSignAfterThemStandApart) {
  auto r = ImportFixture("ds_al_coda.xml");
  const std::vector<TCanvasOp> ops = PaintFirstPage(*r.Score);
  const auto ds = ElementsOf(*r.Piece, 3, kind::DalSegno);
  const auto coda = ElementsOf(*r.Piece, 4, kind::Coda);
  ASSERT_EQ(ds.size(), 1u);
  ASSERT_EQ(coda.size(), 1u);
  EXPECT_FALSE(Overlap(ds[0]->Box, coda[0]->Box));
  EXPECT_LE(ds[0]->Box.Right, SlotAt(*r.Piece, 3).Box.Right);
  EXPECT_GE(coda[0]->Box.Left, SlotAt(*r.Piece, 4).Box.Left);
  const TCanvasOp* words = nullptr;
  std::vector<const TCanvasOp*> signs;
  for (const TCanvasOp& o : ops) {
    if (o.Kind != TCanvasOpKind::Text || o.Text.empty()) continue;
    if (o.Font.Name != MusicFontName && o.Text == u"D.S. al Coda") words = &o;
    if (o.Font.Name == MusicFontName && MusicGlyphCode(o.Text[0]) == glyphs::Coda) signs.push_back(&o);
  }
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(signs.size(), 1u);  // the coda (the music leaves at the file's words "To Coda")
  for (const TCanvasOp* sign : signs) {
    const TRect a = InkOfText(*words), b = InkOfText(*sign);
    EXPECT_FALSE(Overlap(a, b)) << a.Left << "," << a.Top << "," << a.Right << "," << a.Bottom << " / " << b.Left << "," << b.Top << "," << b.Right << "," << b.Bottom;
  }
}

// A coda sign without a second is where the music ends the last time
// through: it is written "Fine", read from a file or entered, drawn as the
// word and written back as the word; a pair stays two signs.
TEST(MusicXmlEngraving, ACodaSignWithoutASecondIsAFine) {
  const std::string note = "<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>";
  std::string measures = Measure1(note, "<clef><sign>G</sign><line>2</line></clef>");
  for (int m = 2; m <= 4; ++m) {
    std::string body = note;
    if (m == 2) body += R"(<direction placement="above"><direction-type><words>Fine</words></direction-type><sound fine="yes"/></direction>)";
    if (m == 4) body += R"(<barline location="right"><bar-style>light-heavy</bar-style></barline>)";
    measures += "<measure number=\"" + std::to_string(m) + "\">" + body + "</measure>";
  }
  auto score = ImportText(OnePart(measures));
  TQSPiece& piece = *LastPiece(*score);
  // In the bar it ends.
  auto codas = ItemsOf<TQSMark>(*piece.GetColumn(1), kind::Coda);
  ASSERT_EQ(codas.size(), 1u);
  EXPECT_TRUE(piece.IsFine(*codas[0]));
  auto words = [](const std::vector<TCanvasOp>& ops, std::u16string_view text) {
    return std::count_if(ops.begin(), ops.end(), [&](const TCanvasOp& o) {
      return o.Kind == TCanvasOpKind::Text && o.Font.Name != MusicFontName && o.Text == text;
    });
  };
  std::vector<TCanvasOp> ops = PaintFirstPage(*score);
  EXPECT_EQ(words(ops, u"Fine"), 1);
  EXPECT_EQ(GlyphCount(ops, glyphs::Coda), 0);
  // Its word ends the bar it closes, before the barline.
  const auto fine = ElementsOf(piece, 1, kind::Coda);
  ASSERT_EQ(fine.size(), 1u);
  EXPECT_LE(fine[0]->Box.Right, SlotAt(piece, 1).Box.Right);
  EXPECT_GT(fine[0]->Box.Left, SlotAt(piece, 1).Box.Left);
  // Written back as the word with its sound, and read back as one sign.
  const std::string xml = ExportText(*score, piece);
  EXPECT_NE(xml.find("<words>Fine</words>"), std::string::npos);
  EXPECT_NE(xml.find("fine=\"yes\""), std::string::npos);
  EXPECT_EQ(xml.find("<coda/>"), std::string::npos);
  auto again = ImportText(xml);
  auto back = ItemsOf<TQSMark>(*LastPiece(*again)->GetColumn(1), kind::Coda);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(LastPiece(*again)->IsFine(*back[0]));
  // A second sign entered after it pairs the two: both are signs again.
  auto* second = static_cast<TQSMark*>(CreateItemByKind(kind::Coda, piece.GetColumn(3)));
  second->Fields.OffsetY = codas[0]->Fields.OffsetY;
  EXPECT_FALSE(piece.IsFine(*codas[0]));
  EXPECT_FALSE(piece.IsFine(*second));
  ops = PaintFirstPage(*score);
  EXPECT_EQ(words(ops, u"Fine"), 0);
  EXPECT_EQ(GlyphCount(ops, glyphs::Coda), 2);
}

// The words of a D.C. or D.S. as other programs write them print as the
// file writes them, whatever they add to the jump ("Da Capo", a full
// stop, "senza replicarlo"), and the jump says its ending itself only
// where the file gives its sound alone; written back so, and read back
// to print the same.
TEST(MusicXmlEngraving, JumpsPrintTheFilesWords) {
  const auto direction = [](const std::string& content, const std::string& sound = "") {
    return R"(<direction placement="above"><direction-type>)" + content + "</direction-type>" + sound + "</direction>";
  };
  // Three bars of a whole note; after each bar's note what the case puts.
  const auto bars = [](const std::vector<std::string>& after, const std::string& secondOpens = "") {
    const std::string note =
        "<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>";
    std::string measures = Measure1(note + after[0], "<clef><sign>G</sign><line>2</line></clef>");
    for (int m = 2; m <= 3; ++m)
      measures += "<measure number=\"" + std::to_string(m) + "\">" + (m == 2 ? secondOpens : "") + note +
                  after[static_cast<size_t>(m - 1)] + "</measure>";
    return OnePart(measures);
  };
  const std::string fine = direction("<words>Fine</words>", R"(<sound fine="yes"/>)");
  const std::string segno = direction("<segno/>", R"(<sound segno="segno"/>)");
  const struct {
    const char* Name;
    std::string Xml;
    std::u16string Printed;
  } cases[] = {
      {"D.C. al Fine", bars({fine, "", direction("<words>D.C. al Fine</words>", R"(<sound dacapo="yes"/>)")}),
       u"D.C. al Fine"},
      {"D.S. al Fine", bars({"", fine, direction("<words>D.S. al Fine</words>", R"(<sound dalsegno="segno"/>)")}, segno),
       u"D.S. al Fine"},
      {"D.S. al Fine with its full stop",
       bars({"", fine, direction("<words>D.S. al Fine.</words>", R"(<sound dalsegno="segno"/>)")}, segno),
       u"D.S. al Fine."},
      {"Da Capo", bars({"", "", direction("<words>Da Capo</words>")}), u"Da Capo"},
      {"Da Capo after a Fine", bars({fine, "", direction("<words>Da Capo ma senza replicarlo</words>")}),
       u"Da Capo ma senza replicarlo"},
      {"Dal Segno", bars({"", "", direction("<words>Dal Segno al Coda</words>")}, segno), u"Dal Segno al Coda"},
      {"a Fine by its sound alone", bars({R"(<sound fine="yes"/>)", "", direction("<words>D.C. al Fine</words>")}),
       u"D.C. al Fine"},
      {"a D.C. by its sound alone", bars({fine, "", R"(<sound dacapo="yes"/>)"}), u"D.C. al Fine"},
  };
  const auto printed = [](const std::vector<TCanvasOp>& ops) {
    std::vector<std::u16string> texts;
    for (const TCanvasOp& o : ops)
      if (o.Kind == TCanvasOpKind::Text && o.Font.Name != MusicFontName && (o.Text.starts_with(u"D") || o.Text == u"Fine"))
        texts.push_back(o.Text);
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto score = ImportText(c.Xml);
    const bool withFine = c.Xml.find("fine=") != std::string::npos;
    std::vector<std::u16string> expected{c.Printed};
    if (withFine) expected.push_back(u"Fine");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(printed(PaintFirstPage(*score)), expected);
    const std::string xml = ExportText(*score, *LastPiece(*score));
    EXPECT_NE(xml.find("<words>" + Utf16ToUtf8(c.Printed) + "</words>"), std::string::npos);
    auto again = ImportText(xml);
    EXPECT_EQ(printed(PaintFirstPage(*again)), expected) << "read back";
  }
}

// A quartet's last bar of the Rondeau says "Da Capo ma senza replicarlo"
// after the first bar's Fine: the page prints the file's words, not a
// "D.C. al Fine" of the program's own; the music still goes back to the
// start and ends at the Fine; the score's own file keeps the words.
TEST(MusicXmlEngraving, DaCapoWordsPrintAsTheFileWritesThem) {
  auto r = ImportFixture("da_capo_words.xml");
  const std::u16string words = u"Da Capo ma senza replicarlo";
  const auto jumpTexts = [](const std::vector<TCanvasOp>& ops) {
    std::vector<std::u16string> texts;
    for (const TCanvasOp& o : ops)
      if (o.Kind == TCanvasOpKind::Text && o.Font.Name != MusicFontName && o.Font.Style == fsItalic) texts.push_back(o.Text);
    return texts;
  };
  EXPECT_EQ(jumpTexts(PaintFirstPage(*r.Score)), (std::vector<std::u16string>{u"Fine", words}));
  // It is the jump: one D.C. in the last bar, and the play order goes
  // back to the start and stops after the Fine's bar.
  const auto jumps = ItemsOf<TQSMark>(*r.Piece->GetColumn(1), kind::DaCapo);
  ASSERT_EQ(jumps.size(), 1u);
  std::vector<int> order;
  for (int i = 0; i < r.Piece->VisitCount; ++i) order.push_back(r.Piece->Visits[i]->Measure);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 0}));
  TMemoryStream saved;
  r.Score->SaveToStream(saved);
  TMemoryStream read(saved.Bytes());
  TQSScore reopened;
  reopened.LoadFromStream(read);
  EXPECT_EQ(jumpTexts(PaintFirstPage(reopened)), (std::vector<std::u16string>{u"Fine", words}));
}

// Coda signs as other programs write them: a coda sign a file shows is
// that sign where it stands, with or without a sound and with or without
// a "To Coda" before it; a "To Coda" written with the sign beside its
// words is the one place the music leaves from, in the bar it ends, and
// prints its words and the sign, words alone print as words. Drawn so,
// and the same once written back and read again.
TEST(MusicXmlEngraving, CodaSignsStandAsTheFileShowsThem) {
  const std::string note = "<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>";
  auto bars = [&](const std::string& third, const std::string& second = "") {
    return OnePart(Measure1(note, "<clef><sign>G</sign><line>2</line></clef>") + "<measure number=\"2\">" + second +
                   note + "</measure><measure number=\"3\">" + third + note + "</measure>");
  };
  const auto direction = [](const std::string& content) {
    return R"(<direction placement="above"><direction-type>)" + content + "</direction-type>" + "</direction>";
  };
  using TMarks = std::vector<std::tuple<int, int, bool>>;  // column, kind, a Fine
  const struct {
    const char* Name;
    std::string Xml;
    TMarks Marks;
    int Signs, Fines, ToCodas;  // coda signs, Fine and To Coda words drawn
  } cases[] = {
      {"a coda sign alone", bars(direction("<coda/>")), {{2, kind::Coda, false}}, 1, 0, 0},
      {"a coda sign alone with its sound",
       bars(R"(<direction placement="above"><direction-type><coda/></direction-type><sound coda="coda"/></direction>)"),
       {{2, kind::Coda, false}}, 1, 0, 0},
      {"To Coda with its sign, D.S. al Coda, the coda", ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/to_coda_sign.xml"),
       {{1, kind::Segno, false}, {2, kind::Coda, false}, {3, kind::DalSegno, false}, {4, kind::Coda, false}}, 2, 0, 1},
      {"To Coda words, D.S. al Coda, the coda", ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/ds_al_coda.xml"),
       {{1, kind::Segno, false}, {2, kind::Coda, false}, {3, kind::DalSegno, false}, {4, kind::Coda, false}}, 1, 0, 1},
      {"a coda sign alone before a D.C.", bars(direction("<words>D.C.</words>"), direction("<coda/>")),
       {{1, kind::Coda, false}, {2, kind::DaCapo, false}}, 1, 0, 0},
      {"Fine words", bars(direction("<words>Fine</words>")), {{2, kind::Coda, true}}, 0, 1, 0},
  };
  auto marksOf = [](TQSPiece& piece) {
    TMarks out;
    for (int c = 0; c < piece.ColumnCount(); ++c)
      for (const TQSItem* item : piece.GetColumn(c)->Items)
        if (item->ItemType == kind::Segno || item->ItemType == kind::Coda || item->ItemType == kind::DalSegno ||
            item->ItemType == kind::DaCapo)
          out.emplace_back(c, item->ItemType, piece.IsFine(*item));
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto score = ImportText(c.Xml);
    EXPECT_EQ(marksOf(*LastPiece(*score)), c.Marks);
    const std::vector<TCanvasOp> ops = PaintFirstPage(*score);
    EXPECT_EQ(GlyphCount(ops, glyphs::Coda), c.Signs);
    const auto words = [&ops](std::u16string_view text) {
      return std::count_if(ops.begin(), ops.end(), [text](const TCanvasOp& o) {
        return o.Kind == TCanvasOpKind::Text && o.Font.Name != MusicFontName && o.Text == text;
      });
    };
    EXPECT_EQ(words(u"Fine"), c.Fines);
    EXPECT_EQ(words(u"To Coda"), c.ToCodas);
    auto again = ImportText(ExportText(*score, *LastPiece(*score)));
    EXPECT_EQ(marksOf(*LastPiece(*again)), c.Marks) << "written back";
  }
}

// Points along a drawn curve (start, two control points, end).
std::vector<TPoint> CurvePoints(const TCanvasOp& o) {
  std::vector<TPoint> out;
  for (int i = 0; i <= 64; ++i) {
    const double t = i / 64.0, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    const auto& p = o.Points;
    out.push_back({static_cast<int>(a * p[0].X + b * p[1].X + c * p[2].X + d * p[3].X),
                   static_cast<int>(a * p[0].Y + b * p[1].Y + c * p[2].Y + d * p[3].Y)});
  }
  return out;
}

// A slur that starts on a note with a trill sign passes over the sign,
// close notes or far, and is not bent down through its side: the arc
// touches no sign's ink, and its ends lie no further apart in height than
// the heads they stand on.
TEST(MusicXmlEngraving, SlursFromTrilledNotesPassOverTheSign) {
  auto r = ImportFixture("foreign/trill_slurs.xml");
  const std::vector<TCanvasOp> ops = PaintFirstPage(*r.Score);
  std::vector<TRect> signs;
  std::vector<const TCanvasOp*> slurs;
  for (const TCanvasOp& o : ops) {
    if (o.Kind == TCanvasOpKind::Text && o.Font.Name == MusicFontName && !o.Text.empty() &&
        MusicGlyphCode(o.Text[0]) == glyphs::OrnamentTrill)
      signs.push_back(InkOfText(o));
    if (o.Kind == TCanvasOpKind::PolyBezier && o.Points.size() == 4) slurs.push_back(&o);
  }
  ASSERT_EQ(signs.size(), 4u);
  ASSERT_EQ(slurs.size(), 4u);
  const int air = 2;
  for (size_t s = 0; s < slurs.size(); ++s) {
    for (const TPoint& p : CurvePoints(*slurs[s]))
      for (const TRect& sign : signs)
        EXPECT_FALSE(p.X > sign.Left - air && p.X < sign.Right + air && p.Y > sign.Top - air && p.Y < sign.Bottom + air)
            << "slur " << s << " at " << p.X << "," << p.Y;
  }
  // Its ends lie at a height of about their heads' (a step or a third
  // apart): a slur lifted at one end only climbs steeper than that.
  for (size_t s = 0; s < slurs.size(); ++s) {
    const auto& p = slurs[s]->Points;
    const int spread = std::abs(p[0].Y - p[3].Y), length = p[3].X - p[0].X;
    EXPECT_LT(spread, length / 2 + 1) << "slur " << s;
  }
}

}  // namespace
}  // namespace qs::test
