/*
 * Tests SetMeasureProperties, SetMeasureJoinStyle and their getters on the measure at the cursor,
 * using TEditFixture. Each test builds a piece and places notes and marks. It then calls
 * Score.Recalculate(0) and sets the cursor before editing. Afterwards it checks the column's
 * fields, the measure timelines, the undo count and the Changed counter. Changing the meter
 * shortens or pads the measure in every part. Marks lying past the new end are either removed or
 * moved to the new end.
 */
#include <gtest/gtest.h>

#include "editing/measureprops.h"
#include "editing_fixture.h"

namespace qs::test {
namespace {

class MeasurePropertiesTest : public TEditFixture {};

// A 4/4 measure spans 512 ticks and 3/4 spans 384. The first note (0..256) is kept. The second
// note (256..512) would cross 384, so its place becomes a 128-tick rest in both parts. Measure 1
// is left as it was.
TEST_F(MeasurePropertiesTest, ThreeFourCutsEveryPartAndKeepsTheSignAtTheEnd) {
  TQSPiece* piece = AddPiece({1, 1}, 2);
  for (int p = 0; p < 2; ++p) {
    Note(Measure(0, p), 0, 256, 0x50);
    Note(Measure(0, p), 256, 256, 0x52);
    Note(Measure(1, p), 0, 512);
  }
  auto* forte = static_cast<TQSMark*>(CreateItemByKind(kind::Dynamics, Measure(0)));
  // The comma operator sets both fields in one statement. Time 400 lies past the new end at 384.
  forte->Fields.Kind = 5, forte->Fields.Time = 400;
  // The column's own marks: a D.S. and a tempo inside the cut, a repeat's
  // end at the measure's end.
  TQSColumn* column = piece->GetColumn(0);
  auto* ds = static_cast<TQSMark*>(CreateItemByKind(kind::DalSegno, column));
  ds->Fields.Time = 448;
  auto* tempo = static_cast<TQSMark*>(CreateItemByKind(kind::Tempo, column));
  tempo->Fields.Time = 400;
  auto* repeat = static_cast<TQSMark*>(CreateItemByKind(kind::RepeatClose, column));
  repeat->Fields.Time = 512;
  Score.Recalculate(0);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  // The arguments follow the order GetMeasureProperties fills: meter, system break, page break,
  // join active, join style.
  SetMeasureProperties(Score, MakeMeter(3, 4), 0, 0, 0, 0);
  EXPECT_EQ(column->Fields.Meter, MakeMeter(3, 4));
  for (int p = 0; p < 2; ++p) EXPECT_EQ(Timeline(Measure(0, p)), "N0+256 R256+128") << "part " << p;
  EXPECT_EQ(Measure(0)->Items.IndexOf(forte), -1);
  // The D.S. at 448 is moved to the new end. The forte and the tempo, both at 400, are removed.
  EXPECT_EQ(ds->Fields.Time, 384);
  EXPECT_EQ(column->Items.IndexOf(tempo), -1);
  EXPECT_EQ(repeat->Fields.Time, 384);
  EXPECT_EQ(Timeline(Measure(1)), "N0+512");
  ExpectUndoRedo(before);
}

// Worked example: a 384-tick 3/4 measure becomes 512 ticks long. The gap 384..512 is filled with
// one 128-tick rest.
TEST_F(MeasurePropertiesTest, FourFourAfterThreeFourAddsRests) {
  TQSPiece* piece = AddPiece({1}, 1, MakeMeter(3, 4));
  Note(Measure(0), 0, 384);
  auto* repeat = static_cast<TQSMark*>(CreateItemByKind(kind::RepeatClose, piece->GetColumn(0)));
  repeat->Fields.Time = 384;
  Score.Recalculate(0);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  SetMeasureProperties(Score, MakeMeter(4, 4), 0, 0, 0, 0);
  EXPECT_EQ(Timeline(Measure(0)), "N0+384 R384+128");
  EXPECT_EQ(repeat->Fields.Time, 512);  // still the measure's end
  ExpectUndoRedo(before);
  // Removing it again takes the length of the meter mark of the column.
  Score.ClearUndo();
  // The undo list is cleared first, so this second edit does not sit on top of the first one's
  // record.
  SetMeasureProperties(Score, 0, 0, 0, 0, 0);
  EXPECT_EQ(piece->GetColumn(0)->Fields.Meter, 0);
  EXPECT_EQ(Timeline(Measure(0)), "N0+384");
}

// The break values 1 and 3 are stored exactly as given. Meter and join stay 0.
TEST_F(MeasurePropertiesTest, BreaksChangeNoContentsButAreRecorded) {
  TQSPiece* piece = AddPiece({1}, 2);
  Note(Measure(0), 0, 512);
  Score.Recalculate(0);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  SetMeasureProperties(Score, 0, 1, 3, 0, 0);
  EXPECT_EQ(piece->GetColumn(0)->Fields.SystemBreak, 1);
  EXPECT_EQ(piece->GetColumn(0)->Fields.PageBreak, 3);
  EXPECT_EQ(Timeline(Measure(0)), "N0+512");
  // Each out value starts at 9, so any value the getter failed to write would show up.
  uint16_t meter = 9, system = 9, page = 9;
  uint8_t active = 9, style = 9;
  GetMeasureProperties(Score, meter, system, page, active, style);
  EXPECT_EQ(meter, 0);
  EXPECT_EQ(system, 1);
  EXPECT_EQ(page, 3);
  EXPECT_EQ(active, 0);
  ExpectUndoRedo(before);
}

TEST_F(MeasurePropertiesTest, JoinStyleIsStoredOnceAndEqualValuesRecordNothing) {
  AddPiece({1}, 1);
  Note(Measure(0), 0, 64);
  Note(Measure(0), 64, 64);
  Rest(Measure(0), 128, 384);
  Score.Recalculate(0);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  SetMeasureJoinStyle(Score, 1, 1);
  uint8_t active = 0, style = 0;
  GetMeasureJoinStyle(Score, active, style);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(style, 1);
  ExpectUndoRedo(before);
  // Changed is reset before both setters are called again with equal values. The single undo
  // record left over is the first edit's, and no change is reported.
  Changed = 0;
  SetMeasureJoinStyle(Score, 1, 1);
  SetMeasureProperties(Score, 0, 0, 0, 1, 1);
  EXPECT_EQ(Score.UndoCount(), 1);
  EXPECT_EQ(Changed, 0);
}

// With the cursor after the last measure the dialog's values, unchanged,
// still make that measure: undo takes it away again.
TEST_F(MeasurePropertiesTest, AMeasureMadeAtTheCursorIsUndone) {
  // Cursor(1, 0) names a measure index the one-measure part does not have yet. The edit creates
  // that measure.
  TQSPiece* piece = AddPiece({1}, 1);
  Note(Measure(0), 0, 512);
  Score.Recalculate(0);
  Cursor(1, 0);
  const std::vector<uint8_t> before = Saved();
  SetMeasureProperties(Score, 0, 0, 0, 0, 0);
  ASSERT_EQ(piece->GetPart(0)->MeasureCount(), 2);
  ExpectUndoRedo(before);
}

// Such an edit is laid out and shown as any other, and the document hears
// of the change.
TEST_F(MeasurePropertiesTest, AMeasureMadeAtTheCursorIsLaidOut) {
  TQSPiece* piece = AddPiece({1}, 1);
  Note(Measure(0), 0, 512);
  Score.Recalculate(0);
  Cursor(1, 0);
  // Both counters are read before the edit, so the checks below count only what this one edit
  // caused.
  const int changed = Changed, repaints = View.Repaints;
  SetMeasureProperties(Score, 0, 0, 0, 0, 0);
  ASSERT_EQ(piece->GetPart(0)->MeasureCount(), 2);
  EXPECT_GT(View.Repaints, repaints);
  EXPECT_EQ(Changed, changed + 1);
}

}  // namespace
}  // namespace qs::test
