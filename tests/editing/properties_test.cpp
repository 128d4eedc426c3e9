/*
 * Tests the get and set commands for selected texts, tempo marks, chords and lyrics, and the
 * character filtering applied by every command that writes a text or name. Getters fill output
 * parameters from the selection, and setters write each selected item of their kind. After a
 * setter, ExpectUndoRedo compares against the bytes Saved() took before it. Page objects are
 * selected into View.SelectedPage through SelectPage; items in measures and columns are selected
 * through Select.
 */
#include <gtest/gtest.h>

#include "editing/chords.h"
#include "editing/palette.h"
#include "editing/pageobjects.h"
#include "editing/properties.h"
#include "editing_fixture.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"

namespace qs::test {
namespace {

class PropertiesTest : public TEditFixture {
 public:
  // Hides the fixture's own OneMeasure: one piece with one part and one measure, holding a single
  // 512-tick note.
  TQSMeasure* OneMeasure() {
    AddPiece({1}, 1);
    Note(Measure(0), 0, 512);
    return Measure(0);
  }
  // Adds a page-1 text to the score; size is cast to uint8_t, so values above 255 wrap.
  TQSText* AddText(const std::string& line, int size) {
    auto* text = static_cast<TQSText*>(CreateItemByKind(kind::Text, &Score));
    text->Fields.Page = 1;
    text->Fields.FontSize = static_cast<uint8_t>(size);
    text->Lines = {line};
    return text;
  }
  // ASSERT_NE inside this void helper returns only from the helper, so an item without an element
  // stops the selecting but not the test.
  void SelectPage(std::initializer_list<TQSItem*> items) {
    for (TQSItem* item : items) {
      ASSERT_NE(ElementOfItem(item), nullptr);
      View.SelectedPage.push_back(ElementOfItem(item));
    }
  }
};

// With two texts selected, the getter reports the second one's lines, size and colour, and it
// overwrites the "unchanged" placeholder with an empty font name. The setter then writes all
// values to both texts.
TEST_F(PropertiesTest, TextsReportTheLastSelectedAndAllAreWritten) {
  OneMeasure();
  TQSText* first = AddText("one", 10);
  TQSText* second = AddText("two", 12);
  second->Fields.Color = 0x800000;
  Score.Recalculate(0);
  SelectPage({first, second});
  std::vector<std::string> lines;
  std::string font = "unchanged";
  int size = 0;
  uint8_t style = 0;
  // Starts at 1, so reading 0x800000 shows that the getter wrote through the pointer.
  uint32_t colour = 1;
  GetSelectedText(Score, lines, font, size, style, &colour);
  EXPECT_EQ(lines, std::vector<std::string>{"two"});
  EXPECT_EQ(size, 12);
  EXPECT_EQ(font, "");
  EXPECT_EQ(colour, 0x800000u);
  const std::vector<uint8_t> before = Saved();
  SetSelectedText(Score, {"new", "lines"}, "Serif", 14, 1, 0x0000FF);
  for (TQSText* text : {first, second}) {
    EXPECT_EQ(text->Lines, (std::vector<std::string>{"new", "lines"}));
    EXPECT_EQ(text->Fields.FontSize, 14);
    EXPECT_EQ(text->FontName, "Serif");
    EXPECT_EQ(text->Fields.Color, 0x0000FFu);
  }
  ExpectUndoRedo(before);
}

// Unlike texts, the tempo getter reports the first selected mark: Kind 2 and 60 from slow, not
// fast's 3 and 140.
TEST_F(PropertiesTest, TempoMarksReportTheFirstSelected) {
  TQSPiece* piece = AddPiece({1}, 2);
  Note(Measure(0), 0, 512);
  Note(Measure(1), 0, 512);
  auto* slow = static_cast<TQSMark*>(CreateItemByKind(kind::Tempo, piece->GetColumn(0)));
  // The comma operator assigns both fields in one statement.
  slow->Fields.Kind = 2, slow->Fields.Value = 60;
  auto* fast = static_cast<TQSMark*>(CreateItemByKind(kind::Tempo, piece->GetColumn(0)));
  fast->Fields.Kind = 3, fast->Fields.Value = 140;
  fast->Fields.Time = 256;
  Score.Recalculate(0);
  Select({slow, fast});
  uint8_t value = 9;
  int16_t tempo = 0;
  GetSelectedTempo(Score, value, tempo);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(tempo, 60);
  const std::vector<uint8_t> before = Saved();
  // The setter writes Kind and Value to both selected marks.
  SetSelectedTempo(Score, 1, 90);
  EXPECT_EQ(fast->Fields.Kind, 1);
  EXPECT_EQ(fast->Fields.Value, 90);
  EXPECT_EQ(slow->Fields.Value, 90);
  ExpectUndoRedo(before);
}

TEST_F(PropertiesTest, ChordEntriesAreCutOrAppended) {
  TQSMeasure* m = OneMeasure();
  auto* chord = static_cast<TQSChord*>(CreateItemByKind(kind::Chord, m));
  chord->Patterns.resize(3);
  for (size_t i = 0; i < 3; ++i) chord->Patterns[i].Text = std::string(1, static_cast<char>('A' + i));
  Score.Recalculate(0);
  Select({chord});
  std::vector<TQSChordFragment> entries;
  // Copies the three patterns, named A, B and C, out as editable entries.
  GetSelectedChord(Score, entries);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].Text, "C");
  // Cutting the list to two and setting it drops the third pattern and replaces the second one's
  // text and level.
  entries.resize(2);
  entries[1].Text = "m";
  entries[1].Fields.Level = 2;
  const std::vector<uint8_t> before = Saved();
  SetSelectedChord(Score, entries);
  ASSERT_EQ(chord->Patterns.size(), 2u);
  EXPECT_EQ(chord->Patterns[1].Text, "m");
  EXPECT_EQ(chord->Patterns[1].Fields.Level, 2);
  ExpectUndoRedo(before);
  // After undo and redo, the chord is looked up again, the undo history is cleared and the
  // selection is rebuilt from the new layout element.
  chord = Find<TQSChord>(m);
  // Growing the list to four appends patterns: entry 2 is default-constructed and entry 3 carries
  // "7".
  entries.resize(4);
  entries[3].Text = "7";
  Score.ClearUndo();
  Score.Recalculate(0);
  View.Selected = {ElementOfItem(chord)};
  SetSelectedChord(Score, entries);
  ASSERT_EQ(chord->Patterns.size(), 4u);
  EXPECT_EQ(chord->Patterns[3].Text, "7");
}

TEST_F(PropertiesTest, ALyricsContinuedFlagKeepsItsAlignment) {
  TQSMeasure* m = OneMeasure();
  auto* lyric = static_cast<TQSLyric*>(CreateItemByKind(kind::Lyric, m));
  lyric->Lines = {"la"};
  lyric->Fields.Flags = 0x20;  // right-aligned
  Score.Recalculate(0);
  Select({lyric});
  const std::vector<uint8_t> before = Saved();
  // The argument 1 sets the low bit while the existing 0x20 stays, giving 0x21; the colour and
  // lines are replaced.
  SetSelectedLyric(Score, {"lo"}, "", 9, 0, 1, 0x00FF00);
  EXPECT_EQ(lyric->Fields.Flags, 0x21);
  EXPECT_EQ(lyric->Fields.Color, 0x00FF00u);
  EXPECT_EQ(lyric->Lines, std::vector<std::string>{"lo"});
  ExpectUndoRedo(before);
}

// What a dialog or palette hands on may hold characters typed or pasted
// into it that no text keeps (a control, an invisible one, a
// noncharacter): every command that writes a text, a name or a chord's
// words leaves them out.
TEST_F(PropertiesTest, CommandsWriteTextsWithTheCharactersATextKeeps) {
  // Each command given this input must store only "Viola".
  const std::string typed = "Vi\x07o\u200Bla\xEF\xBF\xBE";
  // The what label names the command whose result differs.
  const auto expectKept = [](const char* what, const std::vector<std::string>& lines) {
    EXPECT_EQ(lines, std::vector<std::string>{"Viola"}) << what;
  };
  TQSMeasure* m = OneMeasure();
  TQSText* text = AddText("old", 10);
  auto* lyric = static_cast<TQSLyric*>(CreateItemByKind(kind::Lyric, m));
  auto* chord = static_cast<TQSChord*>(CreateItemByKind(kind::Chord, m));
  chord->Patterns.resize(1);
  Score.Recalculate(0);
  SelectPage({text});
  SetSelectedText(Score, {typed}, "", 10, 0, std::nullopt);
  expectKept("text", text->Lines);
  Select({lyric});
  SetSelectedLyric(Score, {typed}, "", 10, 0, 0, std::nullopt);
  expectKept("lyric", Find<TQSLyric>(m)->Lines);
  Select({chord});
  TQSChordFragment fragment;
  fragment.Text = typed;
  SetSelectedChord(Score, {fragment});
  expectKept("chord", {Find<TQSChord>(m)->Patterns.at(0).Text});
  // The chord at the cursor, given a second fragment.
  const std::vector<TQSChordFragment> names = {fragment, fragment};
  // Given two fragments, the chord at the cursor gets a second pattern, which is checked at index
  // 1.
  SetChordSymbol(Score, {1, 2, 0, 4, 7}, &names, 0);
  expectKept("chord symbol", {Find<TQSChord>(m)->Patterns.at(1).Text});
  TQSPiece& piece = *Score.GetPiece(0);
  // Piece and part names go through a get, edit and set round trip, so only the name differs from
  // the current values.
  TPieceProperties pieceValues = GetPieceProperties(piece);
  pieceValues.Name = typed;
  SetPieceProperties(Score, piece, pieceValues);
  expectKept("piece", {piece.Name});
  TQSPart& part = *piece.GetPart(0);
  TPartProperties partValues = GetPartProperties(part);
  partValues.Name = typed;
  SetPartProperties(Score, part, partValues);
  expectKept("part", {part.Name});
  const TQSText* inserted = InsertText(Score, 80, 96, {typed}, "", 10, 0, 0);
  ASSERT_NE(inserted, nullptr);
  expectKept("inserted text", inserted->Lines);
  const TQSLyric* term = InsertLyric(Score, kind::Term, {typed}, "", -40, 0, 10, 0, 0, false);
  ASSERT_NE(term, nullptr);
  expectKept("inserted term", term->Lines);
  const TQSLyric* name = InsertInstrumentName(Score, {typed}, "", 0, 0, 10, 0, 0);
  ASSERT_NE(name, nullptr);
  expectKept("instrument name", name->Lines);
  // A symbol of the user's named so is found by that name again.
  for (int i = 0; i < 2; ++i) ASSERT_NE(InsertUserSymbol(Score, typed, {}, 0, 0, 0), nullptr);
  ASSERT_EQ(Score.UserSymbolCount(), 1);
  expectKept("user symbol", {Score.UserSymbols.at(0).Name});
}

TEST_F(PropertiesTest, WithoutItsKindSelectedAGetterLeavesItsOutputsAndASetterDoesNothing) {
  TQSMeasure* m = OneMeasure();
  Score.Recalculate(0);
  // The selection holds only a note, so the Vorschlag, Barre, Tempo, Flajolet and Text commands
  // below find nothing of their kind.
  Select({m->GetItem(0)});  // an ordinary note
  // Distinct starting values reveal any write by a getter.
  uint8_t flags = 7, interval = 8, fret = 9, style = 10, line = 11;
  int16_t duration = 12;
  GetSelectedVorschlag(Score, flags, duration, interval);
  GetSelectedBarre(Score, fret, style, line);
  EXPECT_EQ(flags, 7);
  EXPECT_EQ(duration, 12);
  EXPECT_EQ(interval, 8);
  EXPECT_EQ(fret, 9);
  const std::vector<uint8_t> before = Saved();
  // Changed is zeroed so that it, the saved bytes and the undo count can all be checked as
  // untouched after the setters.
  Changed = 0;
  SetSelectedVorschlag(Score, 1, 32, 2);
  SetSelectedTempo(Score, 2, 100);
  SetSelectedFlajolet(Score, 1, 1, 1);
  SetSelectedText(Score, {"x"}, "", 8, 0);
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(Score.UndoCount(), 0);
  EXPECT_EQ(Changed, 0);
}

}  // namespace
}  // namespace qs::test
