// Where a member of a tuplet ends by its written value and dots: whole
// slots, parts of one, and dots reaching into the next slot, so that
// members that add up to whole slots end on them.
#include <gtest/gtest.h>

#include <vector>

#include "score/durations.h"

namespace qs {
namespace {

TEST(TupletMemberEnd, ValuesAndDotsCountInSlots) {
  // A triplet of eighths at 0 (slots 42, 43, 43) and one of 64ths at 0
  // (slots 5, 5, 6).
  const std::vector<int16_t> eighths{42, 43, 43}, sixtyFourths{5, 5, 6};
  const struct {
    const char* Name;
    const std::vector<int16_t>& Slots;
    int Unit, Start, Written, Dots, End;
  } cases[] = {
      {"one slot", eighths, 64, 42, 64, 0, 85},
      {"two slots", eighths, 64, 0, 128, 0, 85},
      {"half a slot", eighths, 64, 0, 32, 0, 21},
      {"the other half ends on the slot's end", eighths, 64, 21, 32, 0, 42},
      {"a dot reaches half into the next slot", eighths, 64, 0, 64, 1, 63},
      {"the sixteenth after it ends on that slot's end", eighths, 64, 63, 32, 0, 85},
      {"two dots", eighths, 64, 0, 64, 2, 74},
      {"a dotted 64th", sixtyFourths, 8, 0, 8, 1, 7},
      {"a dotted member on the last slot has no room", eighths, 64, 85, 64, 1, -1},
      {"a start past the slots", eighths, 64, 128, 64, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TupletMemberEnd(c.Slots, 0, c.Unit, c.Start, c.Written, c.Dots), c.End) << c.Name;
}

}  // namespace
}  // namespace qs
