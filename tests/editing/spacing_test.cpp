/*
 * Checks the spacing commands against the piece, part, measure and column tables: each command
 * reads the cursor and view, scales a step by 8 into the chosen table, and grows that table with
 * zeros up to the index it writes; the tests expect an undo step only where columns have to be
 * made.
 */
#include <gtest/gtest.h>

#include "editing/spacing.h"
#include "editing_fixture.h"

using namespace qs;
using namespace qs::test;

namespace {

class SpacingTest : public TEditFixture {
 public:
  // Piece 0's own tables, which the commands write in the score view.
  TQSSpacingTables& PieceTables() { return Score.GetPiece(0)->Spacing; }
};

TEST_F(SpacingTest, TablesGrowToTheIndex) {
  AddPiece({1}, 2);
  Cursor(1, 0);
  View.StaffRow = 3;
  ChangeStaveOffset(Score, 1);
  // Row 3 with one step: the table grows with zeros to index 3, and the step counts as 8.
  EXPECT_EQ(PieceTables().RowOffsets, (TQSSpacingTable{0, 0, 0, 8}));
  SetMeasureAlignStyle(Score, 50);
  // The align style is stored as given, not scaled by 8.
  EXPECT_EQ(PieceTables().AlignStyles, (TQSSpacingTable{50}));
  ChangeStaveRightOffset(Score, -1);
  EXPECT_EQ(PieceTables().RightOffsets, (TQSSpacingTable{-8}));
  EXPECT_EQ(Score.UndoCount(), 0);
}

TEST_F(SpacingTest, SpaceBeforeStopsAtZeroUnlessAllowed) {
  AddPiece({1}, 1);
  Cursor(0, 2);
  // Tick 2 pads the column table to three entries, and without the flag the -8 stops at 0.
  ChangeSpaceBefore(Score, -1, false);
  EXPECT_EQ(Score.GetPiece(0)->GetColumn(0)->Spacing, (TQSSpacingTable{0, 0, 0}));
  ChangeSpaceBefore(Score, -1, true);
  EXPECT_EQ(Score.GetPiece(0)->GetColumn(0)->Spacing, (TQSSpacingTable{0, 0, -8}));
}

// Space before a tick of a measure the piece has no column for yet: the
// columns made to hold it are one undo step, which takes them away again.
TEST_F(SpacingTest, ColumnsMadeForSpaceBeforeAreOneUndoStep) {
  AddPiece({1}, 3);
  TQSPiece* piece = Score.GetPiece(0);
  while (piece->ColumnCount() > 1) delete piece->GetColumn(piece->ColumnCount() - 1);
  Cursor(2, 1);
  ChangeSpaceBefore(Score, 2, false);
  ASSERT_EQ(piece->ColumnCount(), 3);
  // Tick 1 holds 2 steps, 2 x 8 = 16.
  EXPECT_EQ(piece->GetColumn(2)->Spacing, (TQSSpacingTable{0, 16}));
  ASSERT_EQ(Score.UndoCount(), 1);
  Score.Undo(1);
  EXPECT_EQ(piece->ColumnCount(), 1);
  // Where the column is there, the spacing alone changes: no undo step.
  Cursor(0, 0);
  ChangeSpaceBefore(Score, 1, false);
  EXPECT_EQ(piece->GetColumn(0)->Spacing, (TQSSpacingTable{8}));
  EXPECT_EQ(Score.UndoCount(), 0);
}

TEST_F(SpacingTest, AbsoluteLeftOffsetReplaces) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  ChangeStaveLeftOffset(Score, 3, false);
  // Relative changes add up: 3 + 3 steps give 48.
  ChangeStaveLeftOffset(Score, 3, false);
  EXPECT_EQ(PieceTables().LeftOffsets, (TQSSpacingTable{48}));
  ChangeStaveLeftOffset(Score, 2, true);
  EXPECT_EQ(PieceTables().LeftOffsets, (TQSSpacingTable{16}));
}

TEST_F(SpacingTest, TheViewStyleChoosesTheTables) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  ChangeSpaceAfterMeasure(Score, 2);
  Score.ViewStyle = TQSViewStyle::vsPart;
  ChangeSpaceAfterMeasure(Score, 1);
  ChangeSpaceBefore(Score, 1, false);
  // The score view's 2 steps went to the piece (16) and the part view's 1 step to the part (8);
  // space before in the part view went to the measure, leaving the column table empty.
  EXPECT_EQ(PieceTables().SpaceAfter, (TQSSpacingTable{16}));
  EXPECT_EQ(Part()->Spacing.SpaceAfter, (TQSSpacingTable{8}));
  EXPECT_EQ(Measure(0)->Spacing, (TQSSpacingTable{8}));
  EXPECT_TRUE(Score.GetPiece(0)->GetColumn(0)->Spacing.empty());
}

TEST_F(SpacingTest, SpaceAfterNeverGoesBelowZero) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  PieceTables().SpaceAfter = {4};
  ChangeSpaceAfterMeasure(Score, -1);
  EXPECT_EQ(PieceTables().SpaceAfter, (TQSSpacingTable{0}));
  // The second decrease starts at zero, so Changed is expected to stay as it was.
  const int changed = Changed;
  ChangeSpaceAfterMeasure(Score, -1);
  EXPECT_EQ(PieceTables().SpaceAfter, (TQSSpacingTable{0}));
  EXPECT_EQ(Changed, changed);
}

}  // namespace
