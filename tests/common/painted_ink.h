#pragma once
// Where a page's painting put ink: what a recorded text operation covers.
#include <algorithm>
#include <climits>

#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/glyphink.h"

namespace qs::test {

// The ink a text operation paints, in device pixels: the outlines of its
// characters side by side from its cell's top left.
inline TRect InkOfText(const TCanvasOp& o) {
  const int baseline = o.Points[0].Y + GetTextMetrics(o.Font).Ascent;
  TRect ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  int x = o.Points[0].X;
  for (char16_t ch : o.Text) {
    const TRect g = GlyphInk(o.Font, ch);
    if (g.Right > g.Left)
      ink = {std::min(ink.Left, x + g.Left), std::min(ink.Top, baseline + g.Top), std::max(ink.Right, x + g.Right),
             std::max(ink.Bottom, baseline + g.Bottom)};
    x += CharWidth(o.Font, ch);
  }
  return ink;
}

}  // namespace qs::test
