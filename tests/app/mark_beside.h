#pragma once
// Which staff a mark is drawn beside: the staff of a laid-out page whose
// lines are nearest to where the mark stands.
#include <algorithm>
#include <climits>

#include "base/geometry.h"
#include "score/calcrecords.h"
#include "score/item.h"

namespace qs::test {

// How far height y (page units) is from a staff row's lines: none where
// they reach over it.
inline int StaffDistance(const TQSCalcStaff& row, int y) {
  return y < row.TopLine ? row.TopLine - y : y > row.BottomLine ? y - row.BottomLine : 0;
}

// The staff row of the page whose lines are nearest to height y; nullptr
// on a page without rows.
inline const TQSCalcStaff* NearestStaffRow(const TQSCalcPage& page, int y) {
  const TQSCalcStaff* nearest = nullptr;
  int best = INT_MAX;
  for (int r = 0; r < page.StaffRowCount; ++r) {
    const TQSCalcStaff* row = page.StaffRows.At(r);
    if (!row || !row->Staff || !row->System) continue;
    const int d = StaffDistance(*row, y);
    if (d < best) {
      best = d;
      nearest = row;
    }
  }
  return nearest;
}

// The height of the point of a mark drawn in box that a click places: a
// text (an expression or an inscription) stands on the click, written on
// the line of its foot; a user's symbol hangs from it by its top edge; a
// sign is drawn around it, at its middle.
inline int StandingHeight(TQSItemType k, const TRect& box) {
  return k == kind::Term ? box.Bottom : k == kind::UserSymbolMark ? box.Top : (box.Top + box.Bottom) / 2;
}

}  // namespace qs::test
