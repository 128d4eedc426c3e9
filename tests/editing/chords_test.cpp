/*
 * Tests of the chord-entry edits (notes entered as a chord, chord and chord-symbol removal,
 * symbols, guitar frames and page and stave breaks) on a score built by TEditFixture. Each test
 * adds a piece, sets the cursor, takes the saved bytes with Saved(), makes the edit, checks the
 * measure's items and the undo journal, and most end with ExpectUndoRedo against those bytes. The
 * same score is reused inside a test by ClearPieces and AddPiece.
 */
#include <gtest/gtest.h>

#include "editing/chords.h"
#include "editing/entry.h"
#include "editing_fixture.h"
#include "score/undo.h"

using namespace qs;
using namespace qs::test;

namespace {

class ChordsTest : public TEditFixture {
 public:
  // Collects the measure's notes in Items order, skipping every other item kind, so the tests can
  // index notes without counting marks.
  std::vector<TQSNote*> Notes(TQSMeasure* m) {
    std::vector<TQSNote*> out;
    for (TQSItem* item : m->Items)
      if (item->ItemType == kind::Note) out.push_back(static_cast<TQSNote*>(item));
    return out;
  }
  // Only Pitch is set; Step, Octave and Accidental keep their defaults, which is what the
  // pitch-only cases below rely on.
  static TQSChordTone Tone(int pitch) {
    TQSChordTone t;
    t.Pitch = static_cast<int16_t>(pitch);
    return t;
  }
};

TEST_F(ChordsTest, ATriadBecomesOneChordInOneUndoStep) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  // Requests three tones of the three given.
  InsertChordNotes(Score, 3, {Tone(60), Tone(64), Tone(67)}, 128, false);
  std::vector<TQSNote*> notes = Notes(Measure(0));
  ASSERT_EQ(notes.size(), 3u);
  std::vector<int> pitches;
  for (TQSNote* n : notes) {
    EXPECT_TRUE(n->IsChordMember());
    EXPECT_EQ(n->Fields.Time, 0);
    pitches.push_back(n->Fields.Pitch);
  }
  // Fields.Pitch counts written staff steps, not semitones: the cases of the spelling test put C
  // at 0x50 and D at 0x51, so C, E and G are 0x50, 0x52 and 0x54.
  EXPECT_EQ(pitches, (std::vector<int>{0x50, 0x52, 0x54}));
  // All three notes are recorded under one ChordEntered action.
  EXPECT_EQ(Score.GetUndoRecord(0)->Action, undoaction::ChordEntered);
  ExpectUndoRedo(before);
}

// A count beyond the tones given enters the tones there are.
TEST_F(ChordsTest, TheCountStopsAtTheTonesGiven) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  // A count of 5 with two tones yields two notes, not five.
  InsertChordNotes(Score, 5, {Tone(60), Tone(64)}, 128, false);
  EXPECT_EQ(Notes(Measure(0)).size(), 2u);
}

TEST_F(ChordsTest, BlackKeysAreSpelledFromTheToneBefore) {
  struct {
    std::vector<int> Pitches;
    int Pitch;       // of the black-key note
    int Accidental;  // its accidental kind
  } cases[] = {
      {{60, 61}, 0x51, 0},  // D flat after C
      {{57, 61}, 0x50, 2},  // C sharp after A
      {{61}, 0x50, 2},      // C sharp first
  };
  // Each case starts again from an empty piece, so the notes of an earlier case cannot decide the
  // spelling.
  for (const auto& c : cases) {
    Score.ClearPieces();
    AddPiece({1}, 1);
    Cursor(0, 0);
    std::vector<TQSChordTone> tones;
    for (int p : c.Pitches) tones.push_back(Tone(p));
    InsertChordNotes(Score, static_cast<int>(tones.size()), tones, 128, true);
    TQSNote* black = nullptr;
    // The black-key note is recognised as the one with an attached item, its accidental; the last
    // such note wins.
    for (TQSNote* n : Notes(Measure(0)))
      if (n->ItemCount() > 0) black = n;
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->Fields.Pitch, c.Pitch);
    // Read together, the cases put kind 0 with the flat (D flat) and kind 2 with the sharp (C
    // sharp).
    EXPECT_EQ(static_cast<TQSMark*>(black->GetItem(0))->Fields.Kind, c.Accidental);
  }
}

// Tones entered by their sound keep it in a key that alters their steps:
// the fretboard's open strings in E major are E A D G B E, not with D and
// G sharp, and E7 entered as notes is E G# B D.
TEST_F(ChordsTest, TonesEnteredInAKeySoundAsChosen) {
  // Builds a tone by staff step, octave and accidental rather than by Pitch.
  auto stepTone = [](int step, int octave, int accidental = 0) {
    TQSChordTone t;
    t.Step = static_cast<uint8_t>(step);
    t.Octave = static_cast<uint8_t>(octave);
    t.Accidental = static_cast<uint8_t>(accidental);
    return t;
  };
  struct {
    const char* Name;
    std::vector<TQSChordTone> Tones;
    std::vector<int> Keys;
  } cases[] = {
      {"open strings from the fretboard",
       {Tone(40), Tone(45), Tone(50), Tone(55), Tone(59), Tone(64)},
       {40, 45, 50, 55, 59, 64}},
      {"E7 as notes", {stepTone(3, 5), stepTone(5, 5, modifier::Sharp), stepTone(7, 5), stepTone(2, 6)}, {64, 68, 71, 74}},
  };
  for (const auto& c : cases) {
    Score.ClearPieces();
    AddPiece({1}, 1);
    auto* key = static_cast<TQSMark*>(CreateItemByKind(kind::Key, Measure(0)));
    key->Fields.Kind = 4;  // E major
    // Recalculating before placing the cursor puts the new key signature in force for the entry.
    Score.Recalculate(0);
    Cursor(0, 0);
    InsertChordNotes(Score, static_cast<int>(c.Tones.size()), c.Tones, 128, true);
    std::vector<int> keys;
    // SoundingKey is compared as a key number, so a D entered as 50 must stay 50 in E major rather
    // than become 51.
    for (TQSNote* n : Notes(Measure(0))) keys.push_back(n->SoundingKey);
    EXPECT_EQ(keys, c.Keys) << c.Name;
  }
}

TEST_F(ChordsTest, RemovingAChordLeavesTheNextOne) {
  AddPiece({1}, 1);
  for (int t : {0, 128})
    for (uint8_t p : {0x50, 0x52}) Note(Measure(0), t, 128, p)->SetChordMember(true);
  Rest(Measure(0), 256, 256);
  Score.Recalculate(0);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  RemoveChord(Score, 128);
  // The chord at 0 is replaced by a rest of its length and the two members at 128 remain.
  EXPECT_EQ(Timeline(Measure(0)), "R0+128 N128+128c N128+128c R256+256");
  ASSERT_EQ(Score.UndoCount(), 1);
  // The removal is a single ItemErased record.
  EXPECT_EQ(Score.GetUndoRecord(0)->Action, undoaction::ItemErased);
  ExpectUndoRedo(before);
}

// A removed chord symbol comes back with undo; where there is none to
// remove, no step is made.
TEST_F(ChordsTest, RemovingAChordSymbolIsOneUndoStep) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  SetChordSymbol(Score, {1, 0, 7}, nullptr, -128);
  // Clearing the journal leaves only the removal in it, so one undo returns to the bytes taken
  // after.
  Score.ClearUndo();
  const std::vector<uint8_t> before = Saved();
  RemoveChord(Score, 0);
  EXPECT_EQ(Measure(0)->ItemCount(), 0);
  ExpectUndoRedo(before);
  Score.ClearUndo();
  // The measure is now empty, so this call records nothing.
  RemoveChord(Score, 0);
  EXPECT_EQ(Score.UndoCount(), 0);
}

TEST_F(ChordsTest, AnEqualBreakChangesNothing) {
  AddPiece({1}, 2);
  Cursor(1, 0);
  SetPageBreak(Score, 1);
  EXPECT_EQ(Score.GetPiece(0)->GetColumn(1)->Fields.PageBreak, 1);
  EXPECT_EQ(Score.UndoCount(), 1);
  // Setting the same page break again adds no undo record; the count stays at 1.
  SetPageBreak(Score, 1);
  EXPECT_EQ(Score.UndoCount(), 1);
  const std::vector<uint8_t> before = Saved();
  // The journal is cleared after the bytes are taken, so ExpectUndoRedo covers only the stave
  // break.
  Score.ClearUndo();
  SetStaveBreak(Score, 1);
  EXPECT_EQ(Score.GetPiece(0)->GetColumn(1)->Fields.SystemBreak, 1);
  ExpectUndoRedo(before);
}

TEST_F(ChordsTest, ASecondSymbolReplacesThePattern) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  SetChordSymbol(Score, {1, 0, 7}, nullptr, -128);
  std::vector<TQSChordFragment> names(2);
  names[0].Text = "C";
  names[1].Text = "maj7";
  // A second symbol at the same place replaces the first: one item remains, with the new
  // definition and one pattern per fragment name.
  SetChordSymbol(Score, {1, 1, 7, 11}, &names, -128);
  ASSERT_EQ(Measure(0)->ItemCount(), 1);
  auto* chord = dynamic_cast<TQSChord*>(Measure(0)->GetItem(0));
  ASSERT_NE(chord, nullptr);
  EXPECT_EQ(chord->Definition, (std::vector<uint8_t>{1, 1, 7, 11}));
  ASSERT_EQ(chord->Patterns.size(), 2u);
  EXPECT_EQ(chord->Patterns[1].Text, "maj7");
}

TEST_F(ChordsTest, AFrameTakesItsStringsAndFrets) {
  AddPiece({1}, 1);
  Cursor(0, 0);
  const std::vector<uint8_t> before = Saved();
  // Four string entries, a barre count of 3 and a string count of 4; by the checks below, the
  // middle value of an entry becomes Finger.
  SetGuitarFrame(Score, {0, 0}, {1, 0, 0}, {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 255, 0}}, 4, 24, 3, 0, -300);
  auto* frame = dynamic_cast<TQSFrame*>(Measure(0)->GetItem(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Strings.size(), 4u);
  EXPECT_EQ(frame->Strings[3].Finger, 255);
  EXPECT_EQ(frame->Barre, (std::vector<uint8_t>{1, 0, 0}));
  ExpectUndoRedo(before);
  // Counts beyond the entries given leave the rest empty instead of reading
  // past them.
  SetGuitarFrame(Score, {0, 0}, {2}, {{0, 3, 3}}, 6, 24, 4, 0, -300);
  frame = dynamic_cast<TQSFrame*>(Measure(0)->GetItem(0));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Strings.size(), 6u);
  EXPECT_EQ(frame->Strings[0].Finger, 3);
  EXPECT_EQ(frame->Strings[5], TQSFrameString{});
  EXPECT_EQ(frame->Barre, (std::vector<uint8_t>{2, 0, 0, 0}));
}

}  // namespace
