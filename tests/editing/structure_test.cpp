#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "editing/spacing.h"
#include "editing/structure.h"
#include "editing_fixture.h"
#include "score/partrows.h"
#include "score/transport.h"
#include "score/undo.h"

using namespace qs;
using namespace qs::test;

namespace {

class StructureTest : public TEditFixture {};

TEST_F(StructureTest, InsertedMeasuresFollowTheCursorMeasure) {
  struct {
    bool PartOnly;
    int Columns;
    int CursorAfter;
  } cases[] = {{false, 7, 4}, {true, 5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PartOnly);
    Score.ClearPieces();
    Score.ClearUndo();
    AddPiece({1, 1}, 5);
    Note(Measure(4), 0, 512);
    Score.Recalculate(0);
    Cursor(3, 128);
    const std::vector<uint8_t> before = Saved();
    InsertMeasures(Score, 2, c.PartOnly);
    EXPECT_EQ(Part()->MeasureCount(), 7);
    EXPECT_EQ(Part(0, 1)->MeasureCount(), c.PartOnly ? 5 : 7);
    EXPECT_EQ(Score.GetPiece(0)->ColumnCount(), c.Columns);
    EXPECT_EQ(Timeline(Measure(4)), "R0+512");
    EXPECT_EQ(Timeline(Measure(6)), "N0+512");
    EXPECT_EQ(View.CursorPosition.Measure, c.CursorAfter);
    EXPECT_EQ(View.CursorPosition.Tick, 0);
    ExpectUndoRedo(before);
  }
}

TEST_F(StructureTest, DeletingMeasuresStopsAtTheLastOne) {
  AddPiece({1}, 6);
  for (int i = 0; i < 6; ++i) Note(Measure(i), 0, 128 + i);
  Score.Recalculate(0);
  Cursor(4, 0);
  const std::vector<uint8_t> before = Saved();
  DeleteMeasures(Score, 3, false);
  EXPECT_EQ(Part()->MeasureCount(), 4);
  EXPECT_EQ(Score.GetPiece(0)->ColumnCount(), 4);
  EXPECT_EQ(Score.GetUndoRecord(0)->Action, undoaction::MeasuresDeleted);
  ExpectUndoRedo(before);
}

TEST_F(StructureTest, TheLastStaffOrVoiceStays) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  DeleteStaff(Score);
  DeleteVoice(Score);
  DeletePart(Score);
  DeletePiece(Score);
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(Score.UndoCount(), 0);
}

TEST_F(StructureTest, DeletingAStaffMovesTheLaterStavesUp) {
  AddPiece({2}, 1);
  Note(Measure(0), 0, 512, 0x50, 0x00);
  Note(Measure(0), 0, 512, 0x42, 0x10);
  Score.Recalculate(0);
  Cursor(0, 0, 0);
  const std::vector<uint8_t> before = Saved();
  DeleteStaff(Score);
  ASSERT_EQ(Part()->StaffCount(), 1);
  EXPECT_EQ(Timeline(Measure(0), 0x00), "N0+512");
  auto* left = dynamic_cast<TQSNote*>(Measure(0)->GetItem(0));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->Fields.Pitch, 0x42);
  Cursor(0, 0, 0);
  ExpectUndoRedo(before);
}

TEST_F(StructureTest, ANewPieceHasItsStartingMarks) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  TQSPiece* piece = qs::AddPiece(Score);
  ASSERT_NE(piece, nullptr);
  ASSERT_EQ(piece->ColumnCount(), 1);
  std::vector<int> columnKinds, measureKinds;
  for (TQSItem* item : piece->GetColumn(0)->Items) columnKinds.push_back(item->ItemType);
  EXPECT_EQ(columnKinds, (std::vector<int>{kind::Meter, kind::MeasureNumbering}));
  EXPECT_EQ(static_cast<TQSMark*>(piece->GetColumn(0)->GetItem(0))->Fields.Value, 1028);
  for (TQSItem* item : piece->GetPart(0)->GetMeasure(0)->Items) measureKinds.push_back(item->ItemType);
  EXPECT_EQ(measureKinds, (std::vector<int>{kind::Accolade, kind::Key, kind::Clef}));
  EXPECT_EQ(View.CursorPosition.Piece, 1);
  ExpectUndoRedo(before);
}

// A piece after the deleted one moves up: what is recorded afterwards in
// it names it by its new place, and undo finds it there.
TEST_F(StructureTest, MeasuresAddedAfterDeletingAnEarlierPieceGoWithUndo) {
  AddPiece({1}, 1);
  AddPiece({1}, 2);
  Cursor(0, 0);
  const std::vector<uint8_t> first = Saved();
  DeletePiece(Score);
  ASSERT_EQ(Score.PieceCount(), 1);
  EXPECT_EQ(Score.GetPiece(0)->Index, 0);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  InsertMeasures(Score, 1, false);
  ASSERT_EQ(Part()->MeasureCount(), 3);
  Score.Undo(1);
  EXPECT_TRUE(Saved() == before) << "undo of the added measure";
  Score.Undo(1);
  EXPECT_TRUE(Saved() == first) << "undo of the deletion";
}

// A part added to a piece reads in the key of the first part at every
// measure, key changes too, written for its own transposition (none); its
// undo gives the score back.
TEST_F(StructureTest, AnAddedPartReadsInThePiecesKey) {
  struct {
    int Shift;            // the first part's transposition
    int Start, Change;    // its keys at measures 0 and 2 (tick 256)
    int Added0, Added2;   // the added part's
  } cases[] = {
      {0, 2, 12, 2, 12},   // D major, then B-flat major
      {-2, 4, 0, 2, 12},   // a B-flat clarinet reading E, then C
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shift);
    Score.ClearPieces();
    Score.ClearUndo();
    AddPiece({1}, 4);
    const TQSTransportRecord shift = MakeTransportRecord(c.Shift);
    Part()->SetTransport(1, &shift);
    TLayoutScore::Mark(Measure(0), kind::Key, 0, 0, c.Start);
    TLayoutScore::Mark(Measure(2), kind::Key, 256, 0, c.Change);
    Score.Recalculate(0);
    Cursor(0, 0);
    const std::vector<uint8_t> before = Saved();
    TQSPart* added = Score.AddPart();
    ASSERT_NE(added, nullptr);
    std::vector<std::tuple<int, int, int>> keys;  // measure, tick, kind
    for (TQSMeasure* m : added->MeasureList())
      for (TQSItem* item : m->Items)
        if (item->ItemType == kind::Key)
          keys.emplace_back(m->Index, item->TimePosition(), static_cast<TQSMark*>(item)->Fields.Kind);
    EXPECT_EQ(keys, (std::vector<std::tuple<int, int, int>>{{0, 0, c.Added0}, {2, 256, c.Added2}}));
    ExpectUndoRedo(before);
  }
}

// In part view the layout measures the names, syllables and terms of the
// parts it does not show too: an edit, the score view laid out, and the
// edit's undo give the score back byte for byte.
TEST_F(StructureTest, TheScoreViewBetweenAnEditAndItsUndoChangesNoText) {
  AddPiece({1, 1}, 2);
  struct {
    int Part;
    TQSItemType Kind;
    const char* Text;
    uint8_t Flags;
  } texts[] = {{0, kind::InstrumentName, "Flute", 0},
               {1, kind::InstrumentName, "Contrabassoon", 0},
               {1, kind::InstrumentName, "Cbsn.", TQSLyric::kShortName},
               {1, kind::Lyric, "la", 0},
               {1, kind::Term, "dolce", 0}};
  for (const auto& t : texts) {
    auto* text = static_cast<TQSLyric*>(CreateItemByKind(t.Kind, Measure(t.Kind == kind::InstrumentName ? 0 : 1, t.Part)));
    text->Lines = {t.Text};
    text->Fields.Flags = t.Flags;
  }
  Note(Measure(1, 1), 0, 256);
  Score.ViewStyle = TQSViewStyle::vsPart;
  Cursor(0, 0);
  Score.Recalculate(0);
  const std::vector<uint8_t> before = Saved();
  InsertMeasures(Score, 1, false);
  Score.ViewStyle = TQSViewStyle::vsComposition;
  Score.Recalculate(0);
  Score.ViewStyle = TQSViewStyle::vsPart;
  Score.Undo(1);
  EXPECT_TRUE(Saved() == before);
}

TEST_F(StructureTest, AddedPartsStavesAndVoicesGoWithUndo) {
  struct {
    const char* Name;
    std::function<bool(TQSScore&)> Add;
    uint8_t Action;
  } cases[] = {
      {"part", [](TQSScore& s) { return s.AddPart() != nullptr; }, undoaction::PartAdded},
      {"staff", [](TQSScore& s) { return AddStaff(s) != nullptr; }, undoaction::StaffAdded},
      {"voice", [](TQSScore& s) { return AddVoice(s) != nullptr; }, undoaction::VoiceAdded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Score.ClearPieces();
    Score.ClearUndo();
    AddPiece({1}, 2);
    Cursor(0, 0);
    const std::vector<uint8_t> before = Saved();
    ASSERT_TRUE(c.Add(Score));
    EXPECT_EQ(Score.GetUndoRecord(0)->Action, c.Action);
    ExpectUndoRedo(before);
  }
}

// Every command that changes the score's shape is taken back and made
// again to the byte, in a score whose parts carry what the layout or the
// command itself rewrites beside the new or gone object: each part's name
// placed by hand beside its staves (a staff that comes or goes centres it
// again), a tie whose curve the layout chose, a second voice, and a key
// change that a move of staves left on a third voice the staff does not
// have (a voice that comes and goes again hands it on).
TEST_F(StructureTest, EveryStructuralCommandIsUndoneAndRedoneToTheByte) {
  struct {
    const char* Name;
    std::function<void(TQSScore&)> Run;
  } cases[] = {
      {"add piece", [](TQSScore& s) { qs::AddPiece(s); }},
      {"delete piece", [](TQSScore& s) { DeletePiece(s); }},
      {"add part", [](TQSScore& s) { s.AddPart(); }},
      {"delete part", [](TQSScore& s) { DeletePart(s); }},
      {"add staff", [](TQSScore& s) { AddStaff(s); }},
      {"delete staff", [](TQSScore& s) { DeleteStaff(s); }},
      {"add voice", [](TQSScore& s) { AddVoice(s); }},
      {"delete voice", [](TQSScore& s) { DeleteVoice(s); }},
      {"insert measures", [](TQSScore& s) { InsertMeasures(s, 2, false); }},
      {"insert measures in the part", [](TQSScore& s) { InsertMeasures(s, 1, true); }},
      {"delete measures", [](TQSScore& s) { DeleteMeasures(s, 2, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Score.ClearPieces();
    Score.ClearUndo();
    Score.ClearRedo();
    AddPiece({2, 1}, 3);
    AddPiece({1}, 1);
    for (int p = 0; p < 2; ++p) {
      auto* name = static_cast<TQSLyric*>(CreateItemByKind(kind::InstrumentName, Measure(0, p)));
      name->Lines = {p == 0 ? "Piano" : "Flute"};
      name->Fields.OffsetY = 24;
    }
    Part()->GetStaff(0)->NewVoice();
    TQSNote* tied = Note(Measure(0), 384, 128, 0x50, 0x10);
    Note(Measure(1), 0, 128, 0x50, 0x10);
    CreateItemByKind(kind::Liga, tied);
    Note(Measure(1), 0, 256, 0x52, 0x01);
    TLayoutScore::Mark(Measure(2), kind::Key, 0, 0, 2, 0x02);
    Score.Recalculate(0);
    Cursor(1, 0, 0, 1);
    const std::vector<uint8_t> before = Saved();
    c.Run(Score);
    ASSERT_TRUE(Saved() != before);
    ExpectUndoRedo(before);
  }
}

// Deleting a staff moves what the layout places from the part's top, as
// the musician saw it laid out: the marks of the staves below go up with
// their staves, and a name centred on the staves is centred on those left.
// The staves spaced otherwise afterwards (a ruler marker dropped, which is
// no undo step), undo and redo give back the score the deletion made, not
// one a deletion would make now. The staff deleted is one of a piano's two
// or the third, added to them just before.
TEST_F(StructureTest, RedoOfADeletedStaffGivesBackWhatTheDeletionMade) {
  struct {
    const char* Name;
    int Deleted;  // the staff deleted
    bool Lifts;   // the lower staff's marks go up
  } cases[] = {{"the upper staff", 0, true}, {"the added staff", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Score.ClearPieces();
    Score.ClearUndo();
    Score.ClearRedo();
    AddPiece({2}, 2);
    auto* name = static_cast<TQSLyric*>(CreateItemByKind(kind::InstrumentName, Measure(0)));
    name->Lines = {"Piano"};
    name->Centre = 1;  // as an imported name stands
    auto* term = static_cast<TQSLyric*>(CreateItemByKind(kind::Term, Measure(1)));
    term->Lines = {"dolce"};
    term->Fields.StaffVoice = 0x10;
    TQSMark* accent = TLayoutScore::Mark(Measure(1), kind::Accent, 0, 0, 0, 0x10);
    Note(Measure(1), 0, 512, 0x42, 0x10);
    Measure(1)->SortItems();
    Score.Recalculate(0);
    accent->Fields.OffsetY = static_cast<int16_t>(StaffDropOf(*accent, *Score.GetPiece(0), *Part(), 1) + 120);
    term->Fields.OffsetY = static_cast<int16_t>(StaffDropOf(*term, *Score.GetPiece(0), *Part(), 1) + 150);
    Score.Recalculate(0);
    Cursor(0, 0, 1);
    ASSERT_NE(AddStaff(Score), nullptr);
    Cursor(0, 0, c.Deleted);
    const int16_t accentWas = accent->Fields.OffsetY, termWas = term->Fields.OffsetY;
    DeleteStaff(Score);
    ASSERT_EQ(Part()->StaffCount(), 2);
    if (c.Lifts) {
      EXPECT_LT(accent->Fields.OffsetY, accentWas);
      EXPECT_LT(term->Fields.OffsetY, termWas);
    }
    // The lower staff's row goes further down.
    View.StaffRow = 1;
    ChangeStaveOffset(Score, 40);
    const std::vector<uint8_t> made = Saved();
    Score.Undo(1);
    Score.Redo(1);
    EXPECT_TRUE(Saved() == made) << "undo 1, redo 1";
    Score.Undo(2);
    Score.Redo(2);
    EXPECT_TRUE(Saved() == made) << "undo 2, redo 2";
  }
}

}  // namespace
