#pragma once
// Whether a point of a score view lies on a page: a press beside the pages
// (in the grey around them) enters nothing, neither through the view's
// click events nor through the palettes' own mouse handling.
#include "base/geometry.h"
#include "view/geometry.h"

namespace qs {

inline bool PointOnPage(const TQSViewGeometry& geometry, TPoint client) {
  const TPoint p = geometry.ClientToCanvas(client);
  for (int j = 0; j < geometry.PageCount && j < static_cast<int>(geometry.PageGrid.size()); ++j)
    if (geometry.PageGrid[static_cast<size_t>(j)].Rect.Contains(p)) return true;
  return false;
}

}  // namespace qs
