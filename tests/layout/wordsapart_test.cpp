// Words set apart from the music (a poem at the page's foot) are cut into
// stretches as wide as the line between the margins holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "layout/steps.h"

namespace qs::test {
namespace {

// The rule as plainly as it reads, word against word: from the leftmost
// word not yet taken, the furthest right edge within the line that no
// word not yet taken reaches across (or that word's own right edge); the
// stretch takes the words ending there or before.
std::vector<int> StretchesWordByWord(const std::vector<TRect>& boxes, int room) {
  std::vector<size_t> left(boxes.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = i;
  std::vector<int> stretch(boxes.size(), -1);
  for (int k = 0; !left.empty(); ++k) {
    const TRect& front = boxes[left.front()];
    const int limit = front.Left + room;
    int cut = front.Right;
    for (size_t w : left) {
      const int x = boxes[w].Right;
      if (x > limit || x <= cut) continue;
      if (std::none_of(left.begin(), left.end(), [&](size_t o) { return boxes[o].Left < x && boxes[o].Right > x; }))
        cut = x;
    }
    std::vector<size_t> rest;
    for (size_t w : left) {
      if (boxes[w].Right <= cut) stretch[w] = k;
      else rest.push_back(w);
    }
    left = std::move(rest);
  }
  return stretch;
}

// Many small poems drawn at random (words side by side, overlapping, of no
// width or turned inside out, wider than the line, sharing their left
// edge): each word stands in the stretch the word-by-word rule gives it.
TEST(LayoutWordsApart, StretchesAsTheWordByWordRuleCutsThem) {
  std::mt19937 random(118);
  auto draw = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  for (int round = 0; round < 100000; ++round) {
    std::vector<TRect> boxes(static_cast<size_t>(draw(1, 9)));
    for (TRect& b : boxes) {
      b.Left = draw(-4, 24);
      b.Right = b.Left + draw(-3, 14);
      b.Top = draw(0, 5);
      b.Bottom = b.Top + 2;
    }
    std::sort(boxes.begin(), boxes.end(), [](const TRect& a, const TRect& b) { return a.Left < b.Left; });
    const int room = draw(1, 26);
    std::string shown = "room " + std::to_string(room) + ":";
    for (const TRect& b : boxes) shown += " " + std::to_string(b.Left) + ".." + std::to_string(b.Right);
    ASSERT_EQ(StretchesOfWords(boxes, room), StretchesWordByWord(boxes, room)) << shown;
  }
}

}  // namespace
}  // namespace qs::test
