#include <gtest/gtest.h>

#include <functional>

#include "base/stream.h"
#include "editing/chords.h"
#include "editing/entry.h"
#include "editing/marks.h"
#include "score/marks.h"
#include "score/notes.h"
#include "editing/structure.h"
#include "editing_fixture.h"

using namespace qs;
using namespace qs::test;

namespace {

class CommandUndoTest : public TEditFixture {};

// Every command taken back gives the saved bytes of before, made again
// those of after; each is one undo step.
TEST_F(CommandUndoTest, EveryCommandIsOneStepBackAndForth) {
  struct {
    const char* Name;
    std::function<void(TEditFixture&)> Run;
  } cases[] = {
      {"rest over the bar line", [](TEditFixture& f) {
         f.Cursor(1, 384);
         InsertRest(f.Score, 256);
       }},
      {"rest in insert mode", [](TEditFixture& f) {
         f.Score.AddState = TQSAddState::asInsert;
         f.Cursor(0, 128);
         InsertRest(f.Score, 64, {modifier::Dot});
       }},
      {"clef", [](TEditFixture& f) {
         f.Cursor(1, 128);
         InsertMark(f.Score, kind::Clef, 3, 0, 0, 0, 2);
       }},
      {"bar repeat on a clicked bar line", [](TEditFixture& f) {
         f.Cursor(0, 0, 0, 1);
         f.View.ClickedBarMeasure = 2;
         InsertMark(f.Score, kind::BarRepeat, 0, 0, 0, 0, 2);
       }},
      {"note repeat", [](TEditFixture& f) {
         f.Cursor(0, 128);
         InsertMark(f.Score, kind::NoteRepeat, 1, 0, 0, 0, 2);
       }},
      {"bend", [](TEditFixture& f) {
         f.Cursor(0, 0);
         InsertBend(f.Score, kind::Bend, 5, -40);
       }},
      {"tempo", [](TEditFixture& f) {
         f.Cursor(2, 0);
         InsertColumnMark(f.Score, kind::Tempo, 1, 96, 0, -200);
       }},
      {"multi-measure rest", [](TEditFixture& f) {
         f.Cursor(1, 0);
         InsertColumnMark(f.Score, kind::MultiRest, 0, 4, 0, 0);
       }},
      {"meter of the same length", [](TEditFixture& f) {
         f.Cursor(0, 0);
         InsertColumnMark(f.Score, kind::Meter, 0, MakeMeter(2, 2), 0, 0);
       }},
      {"chord symbol", [](TEditFixture& f) {
         f.Cursor(1, 128);
         SetChordSymbol(f.Score, {1, 0, 4}, nullptr, -128);
       }},
      {"page break", [](TEditFixture& f) {
         f.Cursor(2, 0);
         SetPageBreak(f.Score, 2);
       }},
      {"measures in the part only", [](TEditFixture& f) {
         f.Cursor(0, 0, 0, 0, 1);
         InsertMeasures(f.Score, 3, true);
       }},
      {"measures of every part deleted", [](TEditFixture& f) {
         f.Cursor(1, 0);
         DeleteMeasures(f.Score, 1, false);
       }},
      {"voice deleted", [](TEditFixture& f) {
         f.Cursor(0, 0, 0, 1);
         DeleteVoice(f.Score);
       }},
      {"part deleted", [](TEditFixture& f) {
         f.Cursor(0, 0, 0, 0, 1);
         DeletePart(f.Score);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Score.ClearPieces();
    Score.ClearUndo();
    Score.AddState = TQSAddState::asOverwrite;
    View.ClickedBarMeasure = -1;
    AddPiece({1, 1}, 3);
    Part(0, 0)->GetStaff(0)->NewVoice();
    for (int m = 0; m < 3; ++m)
      for (int part = 0; part < 2; ++part) {
        for (int beat = 0; beat < 4; ++beat) Note(Measure(m, part), beat * 128, 128, uint8_t(0x50 + beat));
      }
    Rest(Measure(0), 0, 512, 0x01);
    Score.Recalculate(0);
    const std::vector<uint8_t> before = Saved();
    c.Run(*this);
    ASSERT_NE(Saved(), before);
    ExpectUndoRedo(before);
  }
}

// A tie whose curve the layout chose goes on following the music after
// undo and redo brought its note back: a clef at the tie's end, taken back
// together with the note and made again, gives the same curve.
TEST_F(CommandUndoTest, ATieBroughtBackFollowsTheLayout) {
  Score.HorzAlign = 1;  // systems justified, as in a new score
  AddPiece({1}, 12);
  for (int m = 0; m < 12; ++m) Rest(Measure(m), 0, 512);
  Score.Recalculate(0);
  Score.SetMaxUndo(100);
  Score.ClearUndo();
  Cursor(1, 384);
  InsertNote(Score, 5, 0, 256);
  Cursor(2, 0);
  InsertMark(Score, kind::Clef, 3, 0, 0, 0, 2);
  const std::vector<uint8_t> after = Saved();
  Score.Undo(2);
  Score.Redo(2);
  EXPECT_EQ(Saved(), after);
}

TEST_F(CommandUndoTest, ASecondPieceComesAndGoes) {
  AddPiece({1}, 2);
  Note(Measure(1), 0, 512);
  Cursor(0, 0);
  qs::AddPiece(Score);
  Score.ClearUndo();
  const std::vector<uint8_t> before = Saved();
  View.CursorPosition.Piece = 0;
  DeletePiece(Score);
  EXPECT_EQ(Score.PieceCount(), 1);
  ExpectUndoRedo(before);
}

// Undo of a deleted piece before one that runs on over the page turn:
// the piece comes back whole before a pass lays it out, where the layout
// records still tell of the piece that stood at its place.
TEST_F(CommandUndoTest, APieceBeforeALongOneComesBack) {
  AddPiece({1}, 1);
  Layout.AddPiece({1}, 1);
  TQSPiece* longer = Layout.AddPiece({1}, 80);
  for (TQSMeasure* m : longer->GetPart(0)->MeasureList())
    for (int beat = 0; beat < 4; ++beat) Note(m, beat * 128, 128, uint8_t(0x50 + beat));
  Score.Recalculate(0);
  View.CursorPosition = {0, 1, 0, 0, 0, 0, 0};
  Score.ClearUndo();
  const std::vector<uint8_t> before = Saved();
  DeletePiece(Score);
  ASSERT_EQ(Score.PieceCount(), 2);
  ASSERT_GT(Score.LaidOutPages, 1);
  ExpectUndoRedo(before);
}

// With the playing effects worked out as notes are entered, a grace group
// before the beat cuts the end of what sounds in the measure before it,
// one after its note holds back what follows in the next measure. A note
// entered at the group's place changes those notes next door with the
// group's effects, and its undo gives them back as they were.
TEST_F(CommandUndoTest, AnEntryAtAGraceGroupTakesBackWhatTheGroupChangedNextDoor) {
  struct {
    const char* Name;
    int Measure, Tick;
    uint8_t Flags;
    int Changed;  // the measure whose notes the group's effects change
  } const cases[] = {
      {"a group before the beat", 1, 0, TQSVorschlag::kShortStyle, 0},
      {"a group after its note", 0, 384, TQSVorschlag::kAfter | TQSVorschlag::kShortStyle, 1},
  };
  const auto measureBytes = [](const TQSMeasure* m) {
    TMemoryStream s;
    m->SaveToStream(s);
    return s.TakeBytes();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Score.ClearPieces();
    Score.AutoEffect = false;
    AddPiece({1}, 2);
    for (int m = 0; m < 2; ++m)
      for (int beat = 0; beat < 4; ++beat) Note(Measure(m), beat * 128, 128, uint8_t(0x50 + beat));
    Score.Recalculate(0);
    // A group as a score read from a file may hold it, its effects not yet
    // worked out.
    Cursor(c.Measure, c.Tick);
    ASSERT_NE(InsertGraceNote(Score, 5, 4, 64, c.Flags, 0, 0, false, {}, 0, 0), nullptr);
    Score.AutoEffect = true;
    Score.ClearUndo();
    const std::vector<uint8_t> before = Saved();
    const std::vector<uint8_t> nextDoor = measureBytes(Measure(c.Changed));
    Cursor(c.Measure, c.Tick);
    ASSERT_NE(InsertNote(Score, 5, 2, 128), nullptr);
    ASSERT_NE(measureBytes(Measure(c.Changed)), nextDoor) << "the group's effects reach the measure";
    ExpectUndoRedo(before);
  }
}

}  // namespace
