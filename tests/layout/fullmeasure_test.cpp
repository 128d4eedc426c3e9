// A measure that holds more than 65,535 layout elements, events or
// dynamics entries: it is laid out whole, the measures after it stand on
// their pages, and it plays every note at the loudness its marks give.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "content_fixture.h"
#include "layout/dynamics.h"
#include "score/accidentals.h"
#include "score/dynamics.h"

namespace qs::test {
namespace {

constexpr int kChords = 4, kChordNotes = 8200;

// In each part, four chords of quarter notes of 8,200 notes, each note with
// its sharp (a head and a sign: two elements a note), in the first of
// three measures; a quarter note in each of the others.
struct TFullMeasures : TContentScore {
  std::set<const TQSItem*> Notes;

  TFullMeasures() : TContentScore(3, {1, 1}) {
    for (int p = 0; p < 2; ++p) {
      for (int beat = 0; beat < kChords; ++beat)
        for (int k = 0; k < kChordNotes; ++k) {
          TQSNote* note = Note(Measure(0, p), beat * 128, 128, static_cast<uint8_t>(0x40 + k % 21 / 7 * 0x10 + k % 7));
          note->SetChordMember(true);
          Attach(note, kind::Accidental, accidental::Sharp);
          Notes.insert(note);
        }
      Measure(0, p)->SortItems();
      Note(Measure(1, p), 0, 128);
      Note(Measure(2, p), 0, 128);
    }
  }
};

// Two parts of 32,800 notes with signs in one measure: 131,200 elements
// and 65,600 events in its slot.
TEST(FullMeasure, AMeasureOfMoreThan65535ElementsAndEventsIsLaidOutWhole) {
  TFullMeasures s;
  s.Layout();

  ASSERT_GE(s.Score.LaidOutPages, 1);
  ASSERT_GE(s.Piece->LastLaidOutMeasure, 2);
  for (int m = 0; m < 3; ++m) {
    const TQSCalcMeasure& slot = s.SlotOf(m);
    ASSERT_NE(slot.System, nullptr) << m;
    EXPECT_LT(slot.System->Page, s.Score.LaidOutPages) << m;
    const size_t notes = m == 0 ? s.Notes.size() : 2;
    EXPECT_EQ(s.Elements(slot, kind::Note).size(), notes) << m;
    EXPECT_EQ(s.Elements(slot, kind::Accidental).size(), m == 0 ? notes : 0) << m;
  }
  // Every note of the crowded measure has its event, and nothing else has.
  const TQSCalcMeasure& slot = s.SlotOf(0);
  ASSERT_EQ(slot.EventCount, static_cast<int>(s.Notes.size()));
  std::set<const TQSItem*> sounded;
  for (int i = 0; i < slot.EventCount; ++i) sounded.insert(slot.Events[static_cast<size_t>(i)]->Item);
  EXPECT_EQ(sounded, s.Notes);
  std::vector<int> visits;
  for (int v = 0; v < s.Piece->VisitCount; ++v) visits.push_back(s.Piece->Visits[static_cast<size_t>(v)]->Measure);
  EXPECT_EQ(visits, (std::vector<int>{0, 1, 2}));
}

// Two parts of 33,000 p marks at the first beat of one measure: the ff the
// first part has on its third beat holds from there on in that part; the
// second part stays at p.
TEST(FullMeasure, AMeasureOfMoreThan65535DynamicsPlaysEveryMark) {
  TContentScore s(2, {1, 1});
  s.Score.AutoVelocity = true;
  s.Score.OnGetDinamics = [](TObject*, int type, int kind) {
    return type == kind::Dynamics && kind == dynamic::kFortissimo ? 84 : type == kind::Dynamics ? 40 : 64;
  };
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < 33000; ++k) s.Mark(s.Measure(0, p), kind::Dynamics, 0, 0, dynamic::kPiano);
    if (p == 0) s.Mark(s.Measure(0, p), kind::Dynamics, 256, 0, dynamic::kFortissimo);
    for (int m = 0; m < 2; ++m) s.Quarters(s.Measure(m, p));
    s.Measure(0, p)->SortItems();
  }
  s.Layout();

  EXPECT_EQ(s.SlotOf(0).DynamicCount, 66001);
  const TQSPiece& piece = *s.Piece;
  EXPECT_EQ(DynamicsVelocity(piece, *s.Measure(0, 0), 128), 40);
  EXPECT_EQ(DynamicsVelocity(piece, *s.Measure(0, 0), 256), 84);
  EXPECT_EQ(DynamicsVelocity(piece, *s.Measure(1, 0), 0), 84);
  EXPECT_EQ(DynamicsVelocity(piece, *s.Measure(1, 1), 0), 40);
}

}  // namespace
}  // namespace qs::test
