#pragma once
// Where the layout put things: the boxes of the elements of a page.
#include <cmath>
#include <vector>

#include "layout/layout.h"
#include "score/marks.h"
#include "score/score.h"

namespace qs::test {

// Calls f(system, element) for every element of the systems of a laid-out
// page.
template <class F>
void ForEachPageElement(const TQSScore& score, int pageIndex, F f) {
  const TQSCalcPage& page = *score.LayoutPages.At(pageIndex);
  for (int s = 0; s < page.SystemCount; ++s) {
    const TQSCalcSystem& system = *page.Systems.At(s);
    for (int m = 0; m < system.MeasureCount; ++m) {
      const TQSCalcMeasure& slot = *system.Measures.At(m);
      for (int i = 0; i < slot.ItemCount; ++i) f(system, *slot.Items.At(i));
    }
  }
}

// The boxes on the first page of the elements that draw items of a kind
// (stems too when asked), in page units.
inline std::vector<TRect> BoxesOf(TQSScore& score, TQSItemType k, bool stems = false) {
  std::vector<TRect> out;
  ForEachPageElement(score, 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
    const bool wanted = e.Item && e.Item->ItemType == k &&
                        (e.ElementType == element::Item || (stems && e.ElementType == element::Stem));
    if (wanted) out.push_back(e.Box);
  });
  return out;
}

inline bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A point of the arc a tie or slur element draws (as the renderer draws
// it at the score's own scale), at t from 0 (its start) to 1 (its end).
inline TPoint ArcPoint(const TQSCalcItem& e, double t) {
  const auto& f = static_cast<const TQSLiga*>(e.Item)->Fields;
  const TRect& u = e.Box2;
  const double k = e.Param2 <= 0 ? 1.0 : std::sqrt(std::abs(u.Right - u.Left) / static_cast<double>(e.Param2));
  const double x[4] = {double(u.Left), u.Left + f.CurveStartDX * k, u.Right + f.CurveEndDX * k, double(u.Right)};
  const double y[4] = {double(u.Top), u.Top + f.CurveStartDY * k, u.Bottom + f.CurveEndDY * k, double(u.Bottom)};
  const double v = 1 - t, w[4] = {v * v * v, 3 * v * v * t, 3 * v * t * t, t * t * t};
  return {static_cast<int>(w[0] * x[0] + w[1] * x[1] + w[2] * x[2] + w[3] * x[3]),
          static_cast<int>(w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3])};
}

}  // namespace qs::test
