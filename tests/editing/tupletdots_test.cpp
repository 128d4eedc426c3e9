// A dot on a member of a tuplet, however it comes there (entered with the
// note, put on by the palette, taken away again), lengthens the member by
// half its share of the tuplet's slots, so the tuplet still adds up and the
// note lasts what its value and dot say.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/deletion.h"
#include "editing/entry.h"
#include "editing/palette.h"
#include "editing_fixture.h"

namespace qs::test {
namespace {

class TupletDotsTest : public TEditFixture {
 public:
  // The measure's timeline with a "." for each dot of a note or rest.
  static std::string DottedTimeline(const TQSMeasure* m) {
    std::string out;
    for (TQSItem* item : m->Items) {
      if (!IsTimedItem(*item)) continue;
      auto* holder = dynamic_cast<TQSItemHolder*>(item);
      const int real = item->ItemType == kind::Note ? static_cast<TQSNote*>(item)->Fields.RealLength
                                                    : static_cast<TQSPause*>(item)->Fields.RealLength;
      out += (out.empty() ? "" : " ") + std::string(item->ItemType == kind::Note ? "N" : "R") +
             std::to_string(item->TimePosition()) + "+" + std::to_string(real) +
             std::string(static_cast<size_t>(holder ? DotCount(*holder) : 0), '.');
    }
    return out;
  }
};

struct TCase {
  const char* Name;
  // Acts on the measure: a triplet of eighths (slots 42, 43, 43) at 0 of
  // a rest, a note and a rest, n[0..2], then a rest to the bar line.
  std::function<void(TupletDotsTest&, TQSMeasure&, TQSItem* const* n)> Act;
  const char* Expected;
};

TEST_F(TupletDotsTest, ADotTakesHalfTheMembersShareOfTheSlots) {
  const TCase cases[] = {
      {"a dotted eighth entered on the first slot",
       [](TupletDotsTest& t, TQSMeasure&, TQSItem* const*) {
         t.Cursor(0, 0);
         ASSERT_NE(InsertNote(t.Score, 5, 2, 64, {modifier::Dot}), nullptr);
       },
       "N0+63. R63+22 R85+43 R128+384"},
      {"a dotted eighth rest entered on the first slot",
       [](TupletDotsTest& t, TQSMeasure&, TQSItem* const*) {
         t.Cursor(0, 0);
         ASSERT_NE(InsertRest(t.Score, 64, {modifier::Dot}), nullptr);
       },
       "R0+63. R63+22 R85+43 R128+384"},
      {"a dotted eighth on the last slot has no room and is entered plain",
       [](TupletDotsTest& t, TQSMeasure&, TQSItem* const*) {
         t.Cursor(0, 85);
         ASSERT_NE(InsertNote(t.Score, 5, 2, 64, {modifier::Dot}), nullptr);
       },
       "R0+42 N42+43 N85+43 R128+384"},
      {"the palette's dot on the middle member",
       [](TupletDotsTest& t, TQSMeasure&, TQSItem* const* n) {
         ASSERT_NE(ApplySymbolToItem(t.Score, n[1], palettesymbol::Dot, 0, 0, 0), nullptr);
       },
       "R0+42 N42+64. R106+22 R128+384"},
      {"the palette's dot on the last member is refused",
       [](TupletDotsTest& t, TQSMeasure&, TQSItem* const* n) {
         EXPECT_EQ(ApplySymbolToItem(t.Score, n[2], palettesymbol::Dot, 0, 0, 0), nullptr);
       },
       "R0+42 N42+43 R85+43 R128+384"},
      {"erasing the dot of a dotted member",
       [](TupletDotsTest& t, TQSMeasure&, TQSItem* const* n) {
         ASSERT_NE(ApplySymbolToItem(t.Score, n[1], palettesymbol::Dot, 0, 0, 0), nullptr);
         EraseItem(t.Score, static_cast<TQSItemHolder*>(n[1])->GetItem(0));
       },
       "R0+42 N42+43 R85+21 R106+22 R128+384"},
      {"deleting the dot of a dotted member",
       [](TupletDotsTest& t, TQSMeasure&, TQSItem* const* n) {
         ASSERT_NE(ApplySymbolToItem(t.Score, n[1], palettesymbol::Dot, 0, 0, 0), nullptr);
         t.Score.Recalculate(0);
         t.Select({static_cast<TQSItemHolder*>(n[1])->GetItem(0)});
         ASSERT_TRUE(DeleteSelection(t.Score));
       },
       "R0+42 N42+43 R85+21 R106+22 R128+384"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Score.ClearPieces();
    Score.ClearUndo();
    View.Selected.clear();
    AddPiece({1}, 1);
    TQSMeasure& m = *Measure(0);
    CreateTupletMark(m, 0, 0, 3, 64);
    TQSItem* const n[] = {Rest(&m, 0, 64), Note(&m, 42, 64), Rest(&m, 85, 64)};
    static_cast<TQSPause*>(n[0])->Fields.RealLength = 42;
    static_cast<TQSNote*>(n[1])->Fields.RealLength = static_cast<TQSPause*>(n[2])->Fields.RealLength = 43;
    Rest(&m, 128, 384);
    Score.Recalculate(0);
    ASSERT_EQ(DottedTimeline(&m), "R0+42 N42+43 R85+43 R128+384");
    c.Act(*this, m, n);
    EXPECT_EQ(DottedTimeline(&m), c.Expected);
  }
}

}  // namespace
}  // namespace qs::test
