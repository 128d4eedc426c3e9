#pragma once
// The places marks keep clear of when they move away from the music, by
// the cells of a grid they cover: a mark is checked against what stands
// near it only, so that settling the marks of a system costs about as much
// as there are marks, not its square.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/geometry.h"

namespace qs {

// Whether two rectangles overlap (edges that only meet do not).
inline bool Touch(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The grid is made once a few questions have gone through the list, so
// that a system with no marks or few costs no more than the list of its
// places; each cell is a chain through one list, not a list of its own.
class TTakenPlaces {
 public:
  explicit TTakenPlaces(int cell);

  // A place of the music: taken whatever it overlaps.
  void Add(const TRect& r);
  // The place of a mark once it has moved. A mark that found no clear
  // place (it overlaps what is taken) adds nothing where another such mark
  // already holds all of its place: marks stacked at one place, each
  // stopped where the one before it stands, would otherwise make every
  // later question walk the whole stack. Marks clear of everything never
  // overlap one another, so no cell holds more of them than fit in it.
  void Take(const TRect& r);
  bool Touches(const TRect& r);

  // The rectangles compared on this thread so far: what the questions
  // cost, for checking that it grows with the marks and not their square.
  static uint64_t Comparisons();

 private:
  // The cells a rectangle covers, edges included: two rectangles that
  // touch share one.
  struct TCells {
    int64_t Left, Top, Right, Bottom;
    bool Few() const {
      constexpr int64_t kMost = 1024;  // a larger one is checked against every mark
      return Right - Left < kMost && Bottom - Top < kMost && (Right - Left + 1) * (Bottom - Top + 1) <= kMost;
    }
  };
  // One place in one cell, and the cell's place entered before it.
  struct TLink {
    uint32_t Place, Next;
  };
  // The cells by key, open addressing: a cell is one entry of a flat list,
  // found by its key's hash and the entries after it.
  struct TCell {
    uint64_t Key;
    uint32_t Head;  // the last link entered, kEnd for a free entry
  };
  static constexpr uint32_t kEnd = UINT32_MAX;
  // Making the grid costs about as much as this many questions through
  // the list.
  static constexpr int kAskedBeforeGrid = 24;

  // Whether the grid is made (once enough questions were asked).
  bool Indexed();
  bool TouchesAny(const TRect& r) const;
  // Whether one place holds all of r.
  bool Covers(const TRect& r);
  void Index(uint32_t place);
  static size_t CapacityFor(size_t count);
  TCell& Find(uint64_t key);
  void Grow(uint32_t link, uint64_t key);
  int64_t CellOf(int64_t v) const { return v >= 0 ? v / cell_ : -((-v + cell_ - 1) / cell_); }
  TCells CellsOf(const TRect& r) const;
  static uint64_t Key(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(x) << 32) ^ static_cast<uint32_t>(static_cast<int32_t>(y));
  }

  int64_t cell_;
  bool indexed_ = false;
  int asked_ = 0;  // questions answered through the list
  std::vector<TRect> places_;
  std::vector<uint32_t> wide_;
  std::vector<TCell> cells_;
  size_t used_ = 0;  // cells entered
  std::vector<TLink> links_;
  std::unique_ptr<TTakenPlaces> stopped_;  // the marks kept that found no clear place
};

}  // namespace qs
