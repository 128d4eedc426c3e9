/*
 * Answers whether a rectangle overlaps any place entered so far. The first twenty-four questions
 * walk the list, and the next one builds a grid of square cells kept in an open-addressed hash
 * table. Each place is entered in every cell it covers as a link in one shared list, and places
 * spanning too many cells go to wide_, which is checked on every question. Take also keeps
 * overlapping marks in a second instance, stopped_, and drops a mark that one of them wholly
 * holds.
 */
#include "layout/takenplaces.h"

#include <algorithm>

namespace qs {

namespace {
// Counted per thread and never reset.
thread_local uint64_t comparisons = 0;
}

uint64_t TTakenPlaces::Comparisons() { return comparisons; }

// At least one unit, so CellOf never divides by zero.
TTakenPlaces::TTakenPlaces(int cell) : cell_(std::max(1, cell)) {}

void TTakenPlaces::Add(const TRect& r) {
  places_.push_back(r);
  if (indexed_) Index(static_cast<uint32_t>(places_.size() - 1));
}

void TTakenPlaces::Take(const TRect& r) {
  if (!Touches(r)) {
    Add(r);
    return;
  }
  if (!stopped_) stopped_ = std::make_unique<TTakenPlaces>(static_cast<int>(cell_));
  // Kept in both instances when no stopped mark holds it.
  if (stopped_->Covers(r)) return;
  stopped_->Add(r);
  Add(r);
}

bool TTakenPlaces::Covers(const TRect& r) {
  auto covers = [&](uint32_t i) {
    ++comparisons;
    const TRect& p = places_[i];
    return p.Left <= r.Left && p.Top <= r.Top && r.Right <= p.Right && r.Bottom <= p.Bottom;
  };
  if (!Indexed()) {
    for (uint32_t i = 0; i < places_.size(); ++i)
      if (covers(i)) return true;
    return false;
  }
  // A place that holds r lies in each of r's cells: the first will do.
  if (std::any_of(wide_.begin(), wide_.end(), covers)) return true;
  const TCells cells = CellsOf(r);
  // A place holding r spans at least r's cells, so when r is too large for cells that place
  // already sits in wide_.
  for (uint32_t link = Find(Key(cells.Left, cells.Top)).Head; link != kEnd; link = links_[link].Next)
    if (covers(links_[link].Place)) return true;
  return false;
}

bool TTakenPlaces::TouchesAny(const TRect& r) const {
  return std::any_of(places_.begin(), places_.end(), [&](const TRect& p) {
    ++comparisons;
    return Touch(p, r);
  });
}

bool TTakenPlaces::Touches(const TRect& r) {
  auto touches = [&](uint32_t i) {
    ++comparisons;
    return Touch(places_[i], r);
  };
  if (!Indexed()) return TouchesAny(r);
  if (std::any_of(wide_.begin(), wide_.end(), touches)) return true;
  const TCells cells = CellsOf(r);
  if (!cells.Few()) return TouchesAny(r);
  for (int64_t y = cells.Top; y <= cells.Bottom; ++y)
    for (int64_t x = cells.Left; x <= cells.Right; ++x) {
      for (uint32_t link = Find(Key(x, y)).Head; link != kEnd; link = links_[link].Next)
        if (touches(links_[link].Place)) return true;
    }
  return false;
}

// The first questions go through the list: a system's few marks ask
// fewer of them than a grid of all its places would cost to make.
bool TTakenPlaces::Indexed() {
  if (indexed_) return true;
  if (++asked_ <= kAskedBeforeGrid) return false;
  indexed_ = true;
  // At least 64 entries and twice the places: 100 places give 256.
  cells_.assign(CapacityFor(places_.size()), TCell{0, kEnd});
  links_.reserve(places_.size() * 2);
  for (uint32_t i = 0; i < places_.size(); ++i) Index(i);
  return true;
}

void TTakenPlaces::Index(uint32_t place) {
  const TCells cells = CellsOf(places_[place]);
  if (!cells.Few()) {
    wide_.push_back(place);
    return;
  }
  for (int64_t y = cells.Top; y <= cells.Bottom; ++y)
    for (int64_t x = cells.Left; x <= cells.Right; ++x) {
      TCell& cell = Find(Key(x, y));
      if (cell.Head == kEnd) {
        cell.Key = Key(x, y);
        // Once more than half the entries are in use, Grow doubles the table and enters the link
        // itself, because cell points into the table that Grow replaces.
        if (++used_ * 2 > cells_.size()) {
          links_.push_back({place, kEnd});
          Grow(static_cast<uint32_t>(links_.size() - 1), Key(x, y));
          continue;
        }
      }
      links_.push_back({place, cell.Head});
      cell.Head = static_cast<uint32_t>(links_.size() - 1);
    }
}

size_t TTakenPlaces::CapacityFor(size_t count) {
  size_t capacity = 64;
  while (capacity < count * 2) capacity *= 2;
  return capacity;
}

TTakenPlaces::TCell& TTakenPlaces::Find(uint64_t key) {
  // CapacityFor only gives powers of two, and probing always ends on a free entry because at most
  // half the entries are ever used.
  const size_t mask = cells_.size() - 1;
  uint64_t hash = (key ^ key >> 33) * 0xFF51AFD7ED558CCDull;  // both halves of the key reach the low bits
  hash ^= hash >> 33;
  for (size_t i = hash & mask;; i = (i + 1) & mask)
    if (cells_[i].Head == kEnd || cells_[i].Key == key) return cells_[i];
}

// Doubles the list, the cell of key (not yet entered) starting at link.
void TTakenPlaces::Grow(uint32_t link, uint64_t key) {
  std::vector<TCell> old(CapacityFor(cells_.size()), TCell{0, kEnd});
  old.swap(cells_);
  for (const TCell& cell : old)
    if (cell.Head != kEnd && cell.Key != key) Find(cell.Key) = cell;
  Find(key) = TCell{key, link};
}

TTakenPlaces::TCells TTakenPlaces::CellsOf(const TRect& r) const {
  // CellOf rounds down: with cells of 10, -1 lies in cell -1 and -11 in cell -2.
  return {CellOf(std::min(r.Left, r.Right)), CellOf(std::min(r.Top, r.Bottom)), CellOf(std::max(r.Left, r.Right)),
          CellOf(std::max(r.Top, r.Bottom))};
}

}  // namespace qs
