// The clef in force that the model asks of the layout's measure slots,
// also between a clef going and the next layout pass.
#include <gtest/gtest.h>

#include <string>

#include "score/calcrecords.h"
#include "score_fixture.h"

using namespace qs;
using namespace qs::test;

namespace {

// Two measures of one staff laid out as a pass leaves them: in the first a
// clef at its start and a change in its middle, in the second a change in
// its middle; the second measure starts with the first one's last clef.
class TTwoClefMeasures : public TTreeFixture {
 public:
  TQSCalcMeasure& First = *Score.LayoutPages.Need(0)->Systems.Need(0)->Measures.Need(0);
  TQSCalcMeasure& Second = *Score.LayoutPages.Need(0)->Systems.Need(0)->Measures.Need(1);
  TQSMeasure* Next = Part->NewMeasure();
  TQSMark* Opening = Clef(Measure, 0, clef::TrebleOctaveUp);
  TQSMark* Change = Clef(Measure, 256, clef::Bass);
  TQSMark* Later = Clef(Next, 256, clef::Tenor);

  TTwoClefMeasures() {
    Staff->SystemRow = 0;
    Second.MeasureIndex = 1;
    for (TQSCalcMeasure* slot : {&First, &Second}) {
      slot->RowCount = 1;
      slot->Length = slot->EndLength = 512;
    }
    First.ClefByRow = {Opening};
    First.Clefs = {Change};
    Second.ClefByRow = {Change};
    Second.Clefs = {Later};
    Piece->Slots = {&First, &Second};
    Piece->LastLaidOutMeasure = 1;
  }

  static TQSMark* Clef(TQSMeasure* m, int time, uint8_t kind) {
    auto* clef = static_cast<TQSMark*>(CreateItemByKind(kind::Clef, m));
    clef->Fields.Kind = kind;
    clef->Fields.Time = static_cast<uint16_t>(time);
    return clef;
  }

  // The kind of the clef in force at a tick of a measure (-1: none), as the
  // slot answers it; the measure's own lookup must give its offset.
  int KindAt(int measure, int tick) {
    TQSCalcMeasure& slot = measure == 0 ? First : Second;
    int kind = -2;
    const int offset = slot.ClefOffsetFor(Part, 0, 0x00, tick, &kind);
    EXPECT_EQ(slot.ClefOffsetAt(*Part->GetMeasure(measure), 0, 0x00, tick), offset);
    return kind;
  }
};

TEST(ClefInForce, TheLaidOutClefsAnswerWhileTheLayoutIsCurrent) {
  TTwoClefMeasures s;
  ASSERT_FALSE(s.Score.LayoutOutdated());
  EXPECT_EQ(s.KindAt(0, 0), clef::TrebleOctaveUp);
  EXPECT_EQ(s.KindAt(0, 255), clef::TrebleOctaveUp);
  EXPECT_EQ(s.KindAt(0, 256), clef::Bass);
  EXPECT_EQ(s.KindAt(1, 0), clef::Bass);
  EXPECT_EQ(s.KindAt(1, 300), clef::Tenor);
}

// A clef deleted before the next layout pass: the slots still list it, and
// the clef in force is the one the next pass will find, never the freed one.
TEST(ClefInForce, AClefGoneBeforeTheNextPassIsNeverRead) {
  struct {
    std::string Name;
    TQSMark* TTwoClefMeasures::*Gone;
    int Measure, Tick, Kind;
  } cases[] = {
      {"the change, after it", &TTwoClefMeasures::Change, 0, 300, clef::TrebleOctaveUp},
      {"the change, at the next measure's start", &TTwoClefMeasures::Change, 1, 0, clef::TrebleOctaveUp},
      {"the change, after the next one", &TTwoClefMeasures::Change, 1, 300, clef::Tenor},
      {"the next measure's change", &TTwoClefMeasures::Later, 1, 300, clef::Bass},
      {"the opening clef, before the change", &TTwoClefMeasures::Opening, 0, 100, -1},
      {"the opening clef, after the change", &TTwoClefMeasures::Opening, 0, 300, clef::Bass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTwoClefMeasures s;
    delete (s.*c.Gone);
    ASSERT_TRUE(s.Score.LayoutOutdated());
    EXPECT_EQ(s.KindAt(c.Measure, c.Tick), c.Kind);
  }
}

// As the layout pass places them: the last clef of the staff at or before
// the tick, a clef of another staff or of a voice the staff lacks not at all.
TEST(ClefInForce, WhileOutdatedOnlyTheStaffsOwnClefsCount) {
  TTwoClefMeasures s;
  TTwoClefMeasures::Clef(s.Next, 100, clef::Alto)->Fields.StaffVoice = 0x10;  // another staff
  TTwoClefMeasures::Clef(s.Next, 100, clef::Soprano)->Fields.StaffVoice = 0x03;  // a voice it lacks
  TTwoClefMeasures::Clef(s.Next, 400, clef::Alto);  // later than asked
  delete TTwoClefMeasures::Clef(s.Next, 0, clef::Treble);  // the layout is now out of date
  ASSERT_TRUE(s.Score.LayoutOutdated());
  EXPECT_EQ(s.KindAt(1, 200), clef::Bass);
  EXPECT_EQ(s.KindAt(1, 300), clef::Tenor);
}

}  // namespace
