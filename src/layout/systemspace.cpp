// Room between staves and systems for what stands beyond the staff lines:
// once a system is placed, each staff moves down until its highest
// element (notes over ledger lines, chord symbols, voltas, fermatas,
// words) clears the lowest element of the staff above (lyrics, low notes,
// dynamics), and the system moves down until it clears the system before
// it on the page. A score of this program keeps its marks where the user
// put them; there only voltas rise over measure numbers, chord symbols
// over both, and the first system moves down clear of the titles.
#include <algorithm>
#include <climits>
#include <tuple>
#include <vector>

#include "layout/context.h"
#include "layout/steps.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/score.h"

namespace qs {

namespace {

bool HasBox(const TRect& r) { return r.Right > r.Left && r.Bottom > r.Top; }

// Items drawn across the staves they join.
bool Joins(int type) {
  return type == kind::Accolade || (type >= kind::RepeatOpen && type <= kind::CompositionBegin);
}

// The elements whose ink counts for the room a staff needs: not barlines,
// brackets and names, which join staves or stand beside them, nor beams,
// which may cross to another staff, nor their stems or slurs from one
// staff to another.
bool Counts(const TQSCalcItem& e) {
  if (!HasBox(e.Box) || !e.Row || TakesNoRoom(e)) return false;
  if (e.ElementType == element::Item && e.Item) {
    const int type = e.Item->ItemType;
    return !Joins(type) && type != kind::InstrumentName && !JoinsStaves(e);
  }
  return e.ElementType == element::Stem && !(e.Flags & kStemToBeamAcrossStaves);
}

template <class F>
void ForEachSystemElement(TQSCalcSystem& system, F f) {
  for (int k = 0; k < system.MeasureCount; ++k) {
    TQSCalcMeasure* slot = system.Measures.At(k);
    for (int i = 0; slot && i < slot->ItemCount; ++i) f(*slot->Items.At(i));
  }
}

// The signs a note's staff and voice place (laid out with its part).
bool IsNoteSign(int type) {
  return (type >= kind::Staccato && type <= kind::Tremolo) || type == kind::Accent || type == kind::Bowing ||
         type == kind::Finger || type == kind::Trill || type == kind::Mordent || type == kind::Gruppetto ||
         type == kind::Breath || type == kind::Arpeggio || type == kind::Tuplet;
}

// The row of the rows first..last of the system nearest to a height.
const TQSCalcStaff* NearestRow(const TQSCalcPage& page, const TQSCalcSystem& system, int first, int last, int y) {
  const TQSCalcStaff* nearest = nullptr;
  int best = INT_MAX;
  for (int r = first; r <= last; ++r) {
    const TQSCalcStaff* row = page.StaffRows.At(r);
    if (!row || row->System != &system) continue;
    const int d = DistanceToStaff(*row, y);
    if (d < best) {
      best = d;
      nearest = row;
    }
  }
  return nearest;
}

// The page row an element stands on: a mark standing by itself above or
// below a staff belongs to its own staff, anything else to the row it was
// laid out on. -1 for none of the system's rows.
int RowOf(const TQSCalcPage& page, const TQSCalcSystem& system, const TQSCalcItem& e) {
  const TQSCalcStaff* row = e.Row;
  // A sign at a note stands on its note's staff, which its staff and voice
  // say (the row it was laid out on may be its part's first); so does a
  // line bracket over or under a staff's notes.
  if (e.Item && (IsNoteSign(e.Item->ItemType) || e.Item->ItemType == kind::Bracket))
    if (const TQSCalcStaff* own = OwnStaffRow(page, system, e)) row = own;
  // A mark of no part (a volta, a measure number) belongs to the nearest
  // staff.
  if (e.ElementType == element::Item && e.Item && IsMovableMark(e.Item->ItemType)) {
    row = OwnStaffRow(page, system, e);
    if (!row) row = NearestRow(page, system, system.FirstRow, system.LastRow, (e.Box.Top + e.Box.Bottom) / 2);
  }
  for (int r = system.FirstRow; r <= system.LastRow; ++r)
    if (page.StaffRows.At(r) == row) return r;
  return -1;
}

// A system whose rows are all on the page.
bool HasRows(const TQSCalcPage& page, const TQSCalcSystem& system) {
  if (system.LastRow < system.FirstRow || system.LastRow >= page.StaffRowCount) return false;
  for (int r = system.FirstRow; r <= system.LastRow; ++r)
    if (!page.StaffRows.At(r) || page.StaffRows.At(r)->System != &system) return false;
  return true;
}

// The elements of a system with the page row each stands on (-1 none).
struct TPlaced {
  TQSCalcItem* Element;
  int Row;
};

std::vector<TPlaced> Collect(const TQSCalcPage& page, TQSCalcSystem& system) {
  std::vector<TPlaced> placed;
  ForEachSystemElement(system, [&](TQSCalcItem& e) { placed.push_back({&e, RowOf(page, system, e)}); });
  return placed;
}

struct TInk {
  int Top = INT_MAX, Bottom = INT_MIN;
  // How far the staff's dynamics and words reach when they must stand
  // nearer it than any other staff: as far beyond them as they stand
  // from its lines. The next staff's lines stay beyond that.
  int ReachUp = INT_MAX, ReachDown = INT_MIN;
};

// A mark that stands by its staff (dynamics, words): its ink is its own
// letters', and it keeps nearer its staff than any other.
bool ByItsStaff(const TQSCalcItem& e) {
  return e.ElementType == element::Item && e.Item && StandsByItsStaff(e.Item->ItemType);
}

// The box an element's ink takes.
TRect InkTaken(TLayoutContext& c, const TQSCalcItem& e) { return ByItsStaff(e) ? MarkInk(c, e) : e.Box; }

// Ink of every row of a system, from its first row on.
std::vector<TInk> InkOf(TLayoutContext& c, const TQSCalcPage& page, const TQSCalcSystem& system,
                        const std::vector<TPlaced>& placed) {
  std::vector<TInk> ink(static_cast<size_t>(system.LastRow - system.FirstRow + 1));
  for (int r = system.FirstRow; r <= system.LastRow; ++r) {
    const TQSCalcStaff* row = page.StaffRows.At(r);
    ink[static_cast<size_t>(r - system.FirstRow)] = {row->Top, row->Bottom};
  }
  for (const TPlaced& p : placed) {
    if (p.Row < 0 || !Counts(*p.Element)) continue;
    TInk& k = ink[static_cast<size_t>(p.Row - system.FirstRow)];
    const bool byItsStaff = ByItsStaff(*p.Element);
    const TRect box = InkTaken(c, *p.Element);
    k.Top = std::min(k.Top, box.Top);
    k.Bottom = std::max(k.Bottom, box.Bottom);
    if (!byItsStaff) continue;
    const TQSCalcStaff* row = page.StaffRows.At(p.Row);
    if (box.Top >= row->BottomLine) k.ReachDown = std::max(k.ReachDown, box.Bottom + box.Top - row->BottomLine);
    if (box.Bottom <= row->TopLine) k.ReachUp = std::min(k.ReachUp, box.Top - (row->TopLine - box.Bottom));
  }
  return ink;
}

// How far the lower of two staves must move down so that neither's
// dynamics and words stand as near the other's lines as their own.
int ReachBeyond(const TInk& upperInk, const TQSCalcStaff& upper, const TInk& lowerInk, const TQSCalcStaff& lower) {
  int need = 0;
  if (upperInk.ReachDown != INT_MIN) need = std::max(need, upperInk.ReachDown + 1 - lower.TopLine);
  if (lowerInk.ReachUp != INT_MAX) need = std::max(need, upper.BottomLine + 1 - lowerInk.ReachUp);
  return need;
}

// The boxes a row's ink is made of: its staff and what stands on it.
std::vector<TRect> RowInkBoxes(TLayoutContext& c, const TQSCalcPage& page, const std::vector<TPlaced>& placed, int r) {
  const TQSCalcStaff* row = page.StaffRows.At(r);
  std::vector<TRect> boxes{{row->Left, row->Top, row->Right, row->Bottom}};
  for (const TPlaced& p : placed)
    if (p.Row == r && Counts(*p.Element)) boxes.push_back(InkTaken(c, *p.Element));
  return boxes;
}

// How far the lower boxes must move down to stand a gap clear of the upper
// ones where they share a place across the page: what hangs below one
// staff and what rises above the next, each at its own place, may stand
// beside each other at the same height.
// Of the boxes standing across the same stretch of the page, the one that
// reaches furthest down (or up): the others meet nothing it does not.
std::vector<TRect> Furthest(std::vector<TRect> boxes, bool down) {
  std::sort(boxes.begin(), boxes.end(), [down](const TRect& a, const TRect& b) {
    return std::tie(a.Left, a.Right) != std::tie(b.Left, b.Right) ? std::tie(a.Left, a.Right) < std::tie(b.Left, b.Right)
           : down                                                 ? a.Bottom > b.Bottom
                                                                  : a.Top < b.Top;
  });
  boxes.erase(std::unique(boxes.begin(), boxes.end(),
                          [](const TRect& a, const TRect& b) { return a.Left == b.Left && a.Right == b.Right; }),
              boxes.end());
  return boxes;
}

int ClearBeside(const std::vector<TRect>& upperBoxes, const std::vector<TRect>& lowerBoxes, int gap) {
  // Words stacked verse under verse at one note count once, by the lowest.
  const std::vector<TRect> upper = Furthest(upperBoxes, true), lower = Furthest(lowerBoxes, false);
  // Only what reaches below the highest of the lower ink, and only what
  // rises above the lowest of the upper, can meet: the rest of the notes
  // between the staff lines are passed over.
  int highest = INT_MAX, lowest = INT_MIN;
  for (const TRect& l : lower) highest = std::min(highest, l.Top);
  for (const TRect& u : upper) lowest = std::max(lowest, u.Bottom);
  std::vector<const TRect*> rising;
  for (const TRect& l : lower)
    if (l.Top < lowest + gap) rising.push_back(&l);
  int need = 0;
  for (const TRect& u : upper) {
    if (u.Bottom + gap <= highest) continue;
    for (const TRect* l : rising)
      if (u.Left < l->Right + gap && l->Left < u.Right + gap) need = std::max(need, u.Bottom + gap - l->Top);
  }
  return need;
}

void MoveBox(TRect& r, int dy) {
  r.Top += dy;
  r.Bottom += dy;
}

void ShiftBox(TRect& r, int dx, int dy) {
  r.Left += dx;
  r.Right += dx;
  MoveBox(r, dy);
}

// Moves each row of the system down by its own amount (shift, from the
// first row on; never less than the row above), with what stands on it;
// what joins rows grows with them.
void MoveRowsDown(TQSCalcPage& page, TQSCalcSystem& system, const std::vector<TPlaced>& placed,
                  const std::vector<int>& shift) {
  const int first = system.FirstRow, last = system.LastRow;
  auto by = [&](int r) { return shift[static_cast<size_t>(r - first)]; };
  // The row a height falls in, by the rows as they were.
  auto rowAt = [&](int y) {
    int at = first;
    for (int r = first + 1; r <= last; ++r)
      if (page.StaffRows.At(r)->Top <= y) at = r;
    return at;
  };
  for (const TPlaced& p : placed) {
    TQSCalcItem& e = *p.Element;
    const bool joins = e.ElementType == element::PartBarline || (e.Item && Joins(e.Item->ItemType));
    if (joins) {
      const int top = by(rowAt(e.Box.Top)), bottom = by(rowAt(e.Box.Bottom));
      e.Box.Top += top;
      e.Box.Bottom += bottom;
      continue;
    }
    const int dy = by(p.Row >= 0 ? p.Row : rowAt(e.Box.Top));
    if (dy == 0) continue;
    MoveBox(e.Box, dy);
    if (e.Box2 != TRect{}) MoveBox(e.Box2, dy);
  }
  for (int k = 0; k < system.MeasureCount; ++k) {
    TQSCalcMeasure* slot = system.Measures.At(k);
    slot->Box.Top += by(first);
    slot->Box.Bottom += by(last);
  }
  for (int r = first; r <= last; ++r) {
    TQSCalcStaff* row = page.StaffRows.At(r);
    const int dy = by(r);
    row->Top += dy;
    row->Bottom += dy;
    row->TopLine += dy;
    row->BottomLine += dy;
    row->UpperBound += dy;
    if (r < last) row->LowerBound += dy;
  }
  for (int r = first + 1; r <= last; ++r) {
    TQSCalcStaff* above = page.StaffRows.At(r - 1);
    TQSCalcStaff* below = page.StaffRows.At(r);
    above->LowerBound = below->UpperBound = (above->Bottom + below->Top) / 2;
  }
  for (size_t p = 0; p < system.Parts.Capacity(); ++p) {
    TQSCalcSystemPart* part = system.Parts.At(p);
    if (!part || !part->Part || part->System != &system) continue;
    part->Top += by(std::clamp<int>(part->FirstRow, first, last));
    part->Bottom += by(std::clamp<int>(part->LastRow, first, last));
  }
  system.Top += by(first);
  system.Bottom += by(last);
}

bool Touch(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TRect InkBox(const TQSCalcItem& e) {
  TRect r = e.Box;
  if (e.Item && e.Item->ItemType == kind::Volta) r.Bottom = r.Top + kVoltaInk;
  return r;
}

// Measure numbers and voltas, which a chord symbol above the staff keeps
// clear of.
bool IsSystemLabel(const TQSCalcItem& e) {
  if (e.ElementType != element::Item || !e.Item) return false;
  const int type = e.Item->ItemType;
  return (type == kind::MeasureNumbering || type == kind::Volta) && e.Box.Right > e.Box.Left;
}

// How far boxes must rise, together, in quarter spaces, to keep a quarter
// space clear above every obstacle they would touch; 0 when they touch
// none, and at most 16 spaces.
int ClearingLift(const TLayoutContext& c, const std::vector<TRect>& boxes, const std::vector<TRect>& obstacles) {
  const int step = std::max(1, c.StaffSpace / 4), gap = std::max(1, c.StaffSpace / 4);
  const int limit = 16 * c.StaffSpace;
  auto touches = [&](int lift) {
    for (const TRect& box : boxes) {
      const TRect moved{box.Left, box.Top - lift, box.Right, box.Bottom - lift + gap};
      for (const TRect& obstacle : obstacles)
        if (Touch(moved, obstacle)) return true;
    }
    return false;
  };
  int lift = 0;
  while (lift < limit && touches(lift)) lift += step;
  return lift;
}

// The voltas of the system rise over what they would touch: the measure
// numbers (the number at a measure's start stands where an ending's hook
// and number hang), the first staff's lines and the notes and marks on
// it, where a click between its notes may have put them; all by the same
// amount, so that the endings keep one line and the measure numbers
// theirs. Chord symbols rise over the voltas afterwards.
void RaiseVoltas(TLayoutContext& c, const TQSCalcPage& page, TQSCalcSystem& system) {
  std::vector<TRect> obstacles, inks;
  std::vector<TQSCalcItem*> voltas;
  ForEachSystemElement(system, [&](TQSCalcItem& e) {
    if (!IsSystemLabel(e)) return;
    if (e.Item->ItemType == kind::Volta) {
      voltas.push_back(&e);
      inks.push_back(InkBox(e));
    } else {
      obstacles.push_back(e.Box);
    }
  });
  if (voltas.empty()) return;
  if (HasRows(page, system)) {
    const TQSCalcStaff& first = *page.StaffRows.At(system.FirstRow);
    obstacles.push_back({INT_MIN / 2, first.TopLine, INT_MAX / 2, first.BottomLine});
    for (const TPlaced& p : Collect(page, system)) {
      const TQSCalcItem& e = *p.Element;
      const bool label = IsSystemLabel(e) || (e.Item && e.Item->ItemType == kind::Chord);
      if (p.Row == system.FirstRow && !label && Counts(e)) obstacles.push_back(e.Box);
    }
  }
  const int lift = ClearingLift(c, inks, obstacles);
  if (lift == 0) return;
  for (TQSCalcItem* e : voltas) MoveBox(e->Box, -lift);
}

// The chord symbols above a staff of the system rise over the measure
// numbers and voltas they would touch; those of one staff rise together,
// so that they keep one line across the system.
void RaiseChordSymbols(TLayoutContext& c, const TQSCalcPage& page, TQSCalcSystem& system) {
  std::vector<TRect> labels;
  ForEachSystemElement(system, [&](TQSCalcItem& e) {
    if (IsSystemLabel(e)) labels.push_back(InkBox(e));
  });
  if (labels.empty()) return;
  for (int r = system.FirstRow; r <= system.LastRow; ++r) {
    TQSCalcStaff* row = page.StaffRows.At(r);
    if (!row) continue;
    const int middle = (row->TopLine + row->BottomLine) / 2;
    std::vector<TQSCalcItem*> above;
    std::vector<TRect> boxes;
    for (TQSCalcItem* e : row->ChordSymbols)
      if (HasBox(e->Box) && (e->Box.Top + e->Box.Bottom) / 2 < middle) {
        above.push_back(e);
        boxes.push_back(e->Box);
      }
    const int lift = ClearingLift(c, boxes, labels);
    if (lift == 0) continue;
    for (TQSCalcItem* e : above) MoveBox(e->Box, -lift);
  }
}

// Where the clicks of one system end and the next one's begin (the first
// system's top edge when prev is null). A click finds its system by the
// systems' bounds and then its staff by the rows' bounds: the edge rows
// end where their systems do, or a click between them would find a system
// and no staff of it.
void SetBandEdge(TQSCalcPage& page, TQSCalcSystem* prev, TQSCalcSystem& system, int y) {
  system.UpperBound = y;
  if (TQSCalcStaff* first = page.StaffRows.At(system.FirstRow)) first->UpperBound = y;
  if (!prev) return;
  prev->LowerBound = y;
  if (TQSCalcStaff* last = page.StaffRows.At(prev->LastRow)) last->LowerBound = y;
}

// The band between the system at index and the one before it, parted
// midway between the last staff of the one and the first staff of the
// other, as the staves of one system part: a click in the space between is
// the nearer staff's, the staff beside which a mark clicked there is drawn.
// What either system holds in that space (low notes or lyrics, a measure
// number, a high note's ledger lines) does not move the edge towards the
// other staff.
void PartBandMidway(TQSCalcPage& page, int index) {
  TQSCalcSystem* system = index > 0 ? page.Systems.At(index) : nullptr;
  TQSCalcSystem* prev = system ? page.Systems.At(index - 1) : nullptr;
  if (!prev || prev->MeasureCount == 0 || !HasRows(page, *prev) || !HasRows(page, *system)) return;
  SetBandEdge(page, prev, *system, (prev->Bottom + system->Top) / 2);
}

// What the next system needs of a system's ink: the rows' ink, moved
// down by dy since it was taken.
TLayoutContext::TSystemInk InkSummary(const TQSCalcSystem& system, const std::vector<TInk>& ink, int dy) {
  TLayoutContext::TSystemInk summary;
  summary.System = &system;
  summary.Top = INT_MAX;
  summary.Bottom = INT_MIN;
  for (const TInk& k : ink) {
    summary.Top = std::min(summary.Top, k.Top + dy);
    summary.Bottom = std::max(summary.Bottom, k.Bottom + dy);
  }
  summary.LastReachDown = ink.back().ReachDown == INT_MIN ? INT_MIN : ink.back().ReachDown + dy;
  return summary;
}

// Keeps the current system's ink for the system after it.
const TLayoutContext::TSystemInk& KeepInk(TLayoutContext& c, const TQSCalcSystem& system, const std::vector<TInk>& ink,
                                          int dy) {
  const size_t index = static_cast<size_t>(c.SystemIndex);
  if (c.SystemInks.size() <= index) c.SystemInks.resize(index + 1);
  return c.SystemInks[index] = InkSummary(system, ink, dy);
}

// Forgets the ink kept for the system at the current index: it is being
// laid out again.
void ForgetInk(TLayoutContext& c) {
  if (static_cast<size_t>(c.SystemIndex) < c.SystemInks.size()) c.SystemInks[static_cast<size_t>(c.SystemIndex)] = {};
}

// The ink of the system before the current one, as it was kept when that
// system was placed; measured now where it was not kept.
TLayoutContext::TSystemInk InkBefore(TLayoutContext& c, const TQSCalcPage& page, TQSCalcSystem& prev) {
  const size_t index = static_cast<size_t>(c.SystemIndex - 1);
  if (index < c.SystemInks.size() && c.SystemInks[index].System == &prev) return c.SystemInks[index];
  return InkSummary(prev, InkOf(c, page, prev, Collect(page, prev)), 0);
}

// Moves the system's rows and all on them down by dy (as far as the page
// allows) and keeps the bounds with the system before it and the running
// height of the page in step; false when the system does not fit.
bool MoveSystemDown(TLayoutContext& c, int wanted, int& grown) {
  TQSCalcSystem* system = c.System;
  TQSCalcPage* page = c.Page;
  const size_t rows = static_cast<size_t>(system->LastRow - system->FirstRow + 1);
  const int room = std::max(0, c.BottomLimit - system->Bottom);
  const bool fits = wanted <= room && system->Bottom <= c.BottomLimit;
  const int need = std::min(wanted, room);
  if (need > 0) {
    MoveRowsDown(*page, *system, Collect(*page, *system), std::vector<int>(rows, need));
    TQSCalcSystem* prev = c.SystemIndex > 0 ? page->Systems.At(c.SystemIndex - 1) : nullptr;
    SetBandEdge(*page, prev, *system, prev ? (prev->Bottom + system->Top) / 2 : std::min(system->UpperBound, system->Top));
    grown += need;
  }
  return fits;
}

// The height below which a text of the page stands at its foot: the
// middle of the paper.
int PageMiddle(const TLayoutContext& c) { return c.Units(c.Score.Page.Tenths(TQSPage::dHeight).Value()) / 2; }

// A text or a page mark of the page.
bool IsPageText(const TQSCalcItem& e) {
  return e.Item && (e.Item->ItemType == kind::Text || e.Item->ItemType == kind::PageMark) && HasBox(e.Box);
}

// Where the page's foot begins: the top of its highest text at the foot,
// INT_MAX for none. The texts beginning in the lower half of the paper
// stand at its foot, but for those that stand nearer the page's head (what
// begins in its upper half, and the texts joined to it so) than the
// paper's bottom edge: on small paper a lyricist's or composer's line just
// below the subtitle still heads the page, above the music.
int FootStart(const TLayoutContext& c, const TQSCalcPage& page) {
  const int middle = PageMiddle(c), paper = 2 * middle;
  int head = INT_MIN;
  std::vector<const TQSCalcItem*> lower;
  for (int i = 0; i < page.PageItemCount; ++i) {
    const TQSCalcItem* e = page.PageItems.At(i);
    if (!e || !HasBox(e->Box)) continue;
    if (e->Box.Top <= middle) head = std::max(head, e->Box.Bottom);
    else if (IsPageText(*e)) lower.push_back(e);
  }
  std::sort(lower.begin(), lower.end(), [](const TQSCalcItem* a, const TQSCalcItem* b) { return a->Box.Top < b->Box.Top; });
  for (const TQSCalcItem* e : lower) {
    if (head == INT_MIN || e->Box.Top - head >= paper - e->Box.Bottom) return e->Box.Top;
    head = std::max(head, e->Box.Bottom);
  }
  return INT_MAX;
}

// Whether an element of the page is a text at its foot (a title, a credit
// or a page number placed in its lower half, below the page's head), the
// foot beginning at footStart.
bool AtThePagesFoot(const TQSCalcItem& e, int footStart) { return IsPageText(e) && e.Box.Top >= footStart; }

// Whether a text of the page (a title, a credit) stands at the head of the
// page, above its first system once the system has moved down by moved:
// whatever begins in the upper half of the page (or is a text above the
// page's foot) above the lowest of the system's staff lines and ink. A text
// that the paper's size or the file's own places put across the staves or
// beside the words under them still belongs above them, not on the music;
// the texts at the page's foot stay where they are, and the systems keep
// clear of them.
bool HeadsThePage(const TQSCalcItem& e, int lowest, int middle, int footStart, int moved) {
  return HasBox(e.Box) && (e.Box.Top <= middle || (IsPageText(e) && e.Box.Top < footStart)) &&
         e.Box.Top < lowest + moved;
}

// The names of the system's parts (drawn left of their staves).
bool IsPartName(const TQSCalcItem& e) {
  return e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::InstrumentName && HasBox(e.Box);
}

// The boxes of a system's ink as the page's texts see it: its staff lines,
// what stands on them and its parts' names.
std::vector<TRect> InkBoxesOf(const TQSCalcPage& page, TQSCalcSystem& system) {
  std::vector<TRect> ink;
  for (int r = system.FirstRow; r <= system.LastRow; ++r)
    if (const TQSCalcStaff* row = page.StaffRows.At(r))
      ink.push_back({row->Left, row->TopLine, row->Right, row->BottomLine});
  for (const TPlaced& p : Collect(page, system))
    if ((p.Row >= 0 && Counts(*p.Element)) || IsPartName(*p.Element)) ink.push_back(InkBox(*p.Element));
  return ink;
}

// The texts of the page (titles, credits) at the head of the page that the
// first system's staff lines or anything on it (its parts' names too)
// touches: how far the system goes down until it clears them, 0 for none.
// A text the system comes to stand beside once it has moved down clear of
// the others (a lyricist's line at the left, below a subtitle) heads the
// page too: the system goes on down until it touches none.
int ClearOfPageTexts(const TLayoutContext& c, const TQSCalcPage& page, TQSCalcSystem& system, int gap) {
  const std::vector<TRect> ink = InkBoxesOf(page, system);
  int lowest = INT_MIN;
  for (const TRect& r : ink) lowest = std::max(lowest, r.Bottom);
  const int middle = PageMiddle(c), footStart = FootStart(c, page);
  int wanted = 0;
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = 0; i < page.PageItemCount; ++i) {
      const TQSCalcItem* e = page.PageItems.At(i);
      if (!e || !e->Item || e->Item->ItemType != kind::Text || !HeadsThePage(*e, lowest, middle, footStart, wanted))
        continue;
      for (const TRect& r : ink) {
        const TRect below{r.Left, r.Top + wanted - gap, r.Right, r.Bottom + wanted};
        if (Touch(e->Box, below) && e->Box.Bottom + gap - r.Top > wanted) {
          wanted = e->Box.Bottom + gap - r.Top;
          moved = true;
        }
      }
    }
  }
  return wanted;
}

// The lowest bottom of the page's texts at its head, above the first
// system whose ink reaches from top to lowest (INT_MIN for none): once the
// system has moved down clear of the texts above it, those it comes to
// stand beside head the page too.
int HeadBottom(const TLayoutContext& c, const TQSCalcPage& page, int top, int lowest, int gap) {
  const int middle = PageMiddle(c), footStart = FootStart(c, page);
  int above = INT_MIN;
  for (int moved = 0;;) {
    for (int i = 0; i < page.PageItemCount; ++i) {
      const TQSCalcItem* e = page.PageItems.At(i);
      if (e && HeadsThePage(*e, lowest, middle, footStart, moved)) above = std::max(above, e->Box.Bottom);
    }
    const int further = above == INT_MIN ? 0 : std::max(0, above + gap - top);
    if (further <= moved) return above;
    moved = further;
  }
}

// The boxes of the verses under a staff row.
std::vector<TRect> VerseBoxes(const TQSCalcStaff& row) {
  std::vector<TRect> boxes;
  for (const TQSCalcItem* e : row.Lyrics)
    if (HasBox(e->Box)) boxes.push_back(e->Box);
  return boxes;
}

// The verses under each staff of the system keep a gap clear of the staff
// below and of what stands on it (its notes, its marks): the staves below
// move down as far as the verses need. How far the system grew.
int RoomForVerses(TLayoutContext& c, TQSCalcPage& page, TQSCalcSystem& system, int gap) {
  const size_t rows = static_cast<size_t>(system.LastRow - system.FirstRow + 1);
  const std::vector<TPlaced> placed = Collect(page, system);
  std::vector<int> shift(rows, 0);
  for (size_t i = 1; i < rows; ++i) {
    const int r = system.FirstRow + static_cast<int>(i);
    const std::vector<TRect> verses = VerseBoxes(*page.StaffRows.At(r - 1));
    shift[i] = shift[i - 1] + (verses.empty() ? 0 : ClearBeside(verses, RowInkBoxes(c, page, placed, r), gap));
  }
  if (shift.back() > 0) MoveRowsDown(page, system, placed, shift);
  return shift.back();
}

// How far the system moves down so that the verses under the last staff
// of the system before keep a gap clear of its first staff, of what stands
// on it and of its measure numbers and voltas.
int ClearOfVersesBefore(TLayoutContext& c, const TQSCalcPage& page, const TQSCalcSystem& prev, TQSCalcSystem& system,
                        int gap) {
  const std::vector<TRect> verses = VerseBoxes(*page.StaffRows.At(prev.LastRow));
  if (verses.empty()) return 0;
  const std::vector<TPlaced> placed = Collect(page, system);
  std::vector<TRect> below = RowInkBoxes(c, page, placed, system.FirstRow);
  for (const TPlaced& p : placed)
    if (IsSystemLabel(*p.Element)) below.push_back(InkBox(*p.Element));
  return ClearBeside(verses, below, gap);
}

// A score of this program keeps its marks where the user put them; only
// voltas rise over the measure numbers and the first staff's music, chord
// symbols over both, the staves and systems part for the verses under
// them, and the first system of a page moves down clear of the page's
// titles.
bool KeepLabelsApart(TLayoutContext& c) {
  TQSCalcSystem* system = c.System;
  TQSCalcPage* page = c.Page;
  RaiseVoltas(c, *page, *system);
  RaiseChordSymbols(c, *page, *system);
  const int gap = c.StaffSpace / 2;
  int grown = RoomForVerses(c, *page, *system, gap);
  bool fits = MoveSystemDown(c, 0, grown);
  TQSCalcSystem* prev = c.SystemIndex > 0 ? page->Systems.At(c.SystemIndex - 1) : nullptr;
  if (prev && prev->MeasureCount > 0 && HasRows(*page, *prev)) {
    fits = MoveSystemDown(c, ClearOfVersesBefore(c, *page, *prev, *system, gap), grown) && fits;
    KeepInk(c, *system, InkOf(c, *page, *system, Collect(*page, *system)), 0);
    PartBandMidway(*page, c.SystemIndex);
  } else if (c.SystemIndex == 0) {
    fits = MoveSystemDown(c, ClearOfPageTexts(c, *page, *system, gap), grown) && fits;
  }
  if (grown > 0) c.Y += static_cast<long double>(grown) * 254 / (8 * c.Ppi);
  return fits;
}

}  // namespace

int DistanceToStaff(const TQSCalcStaff& row, int y) {
  return y < row.TopLine ? row.TopLine - y : y > row.BottomLine ? y - row.BottomLine : 0;
}

int BoxDistanceToStaff(const TQSCalcStaff& row, const TRect& box) {
  return box.Bottom <= row.TopLine ? row.TopLine - box.Bottom : box.Top >= row.BottomLine ? box.Top - row.BottomLine : 0;
}

const TQSCalcStaff* OwnStaffRow(const TQSCalcPage& page, const TQSCalcSystem& system, const TQSCalcItem& e) {
  const TQSMeasure* m = e.Item ? e.Item->GetMeasure() : nullptr;
  if (!m || !m->Part()) return nullptr;
  const TQSCalcSystemPart* sp = system.Parts.At(m->Part()->Index);
  if (!sp || sp->System != &system || sp->Part != m->Part()) return nullptr;
  // A mark of the part's first staff may say which staff it stands by;
  // others stand by the nearest of the part's staves.
  if (const auto* mark = dynamic_cast<const TQSMark*>(e.Item)) {
    const int r = sp->FirstRow + std::max<int>(mark->OwnStaff, StaffOf(static_cast<uint8_t>(mark->StaffVoice())));
    const TQSCalcStaff* row = r <= sp->LastRow ? page.StaffRows.At(r) : nullptr;
    if (row && row->System == &system) return row;
  }
  return NearestRow(page, system, sp->FirstRow, sp->LastRow, (e.Box.Top + e.Box.Bottom) / 2);
}

namespace {

thread_local uint64_t wordsApartSteps = 0;

// Moves words with what is drawn of them (their text stands in Box2).
void ShiftWords(const std::vector<TQSCalcItem*>& words, int dx, int dy) {
  for (TQSCalcItem* e : words) {
    ++wordsApartSteps;
    ShiftBox(e->Box, dx, dy);
    if (e->Box2 != TRect{}) ShiftBox(e->Box2, dx, dy);
  }
}

TRect BoundsOf(const std::vector<TQSCalcItem*>& words) {
  TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const TQSCalcItem* e : words) {
    ++wordsApartSteps;
    r.Left = std::min(r.Left, e->Box.Left);
    r.Top = std::min(r.Top, e->Box.Top);
    r.Right = std::max(r.Right, e->Box.Right);
    r.Bottom = std::max(r.Bottom, e->Box.Bottom);
  }
  return r;
}

// Words (a poem) set between the page's margins as a whole: where they
// are wider than the line between the margins, they are cut between two
// words into stretches as wide as the line holds, each below the one
// before it, a gap apart; each stretch keeps its words' order and
// distances, and all begin where the first does (moved in from the edge
// it crosses). The words stay at the first stretch's height; returns the
// bounds of them all.
TRect WrapBetweenTheMargins(const TLayoutContext& c, std::vector<TQSCalcItem*> words, int gap) {
  if (words.empty()) return BoundsOf(words);
  std::sort(words.begin(), words.end(),
            [](const TQSCalcItem* a, const TQSCalcItem* b) { return a->Box.Left < b->Box.Left; });
  std::vector<TRect> boxes;
  boxes.reserve(words.size());
  for (const TQSCalcItem* w : words) boxes.push_back(w->Box);
  const std::vector<int> of = StretchesOfWords(boxes, std::max(1, c.RightEdge - c.LeftMargin));
  std::vector<std::vector<TQSCalcItem*>> stretches;
  for (size_t i = 0; i < words.size(); ++i) {
    ++wordsApartSteps;
    const size_t k = static_cast<size_t>(of[i]);
    if (k >= stretches.size()) stretches.resize(k + 1);
    stretches[k].push_back(words[i]);
  }
  const TRect first = BoundsOf(stretches.front());
  const int left = std::clamp(first.Left, c.LeftMargin, std::max(c.LeftMargin, c.RightEdge - (first.Right - first.Left)));
  int y = first.Top;
  for (const std::vector<TQSCalcItem*>& stretch : stretches) {
    const TRect r = BoundsOf(stretch);
    const int x = std::clamp(left, c.LeftMargin, std::max(c.LeftMargin, c.RightEdge - (r.Right - r.Left)));
    ShiftWords(stretch, x - r.Left, y - r.Top);
    y += r.Bottom - r.Top + gap;
  }
  return BoundsOf(words);
}

// The gap the music keeps from what stands beside it on the page.
int ClearingGap(const TLayoutContext& c) {
  if (!c.Score.MarksClearOfTheMusic) return c.StaffSpace / 2;
  return c.CloseUp >= kMostCloseUp ? c.StaffSpace / 2 : c.StaffSpace;
}

// How far down what stands at the page's foot may reach: into the bottom
// margin, as far as its middle.
int FootLimit(const TLayoutContext& c) {
  return c.BottomLimit + c.Units(c.Score.Page.Tenths(TQSPage::dBottomMargin).Value()) / 2;
}

// The ink of the first systems of a page, as the page's texts see it.
std::vector<TRect> MusicOfThePage(const TQSCalcPage& page, int systems) {
  std::vector<TRect> ink;
  for (int s = 0; s < systems; ++s) {
    TQSCalcSystem* system = page.Systems.At(s);
    if (!system || system->MeasureCount == 0 || !HasRows(page, *system)) continue;
    for (const TRect& r : InkBoxesOf(page, *system)) ink.push_back(r);
  }
  return ink;
}

// The lowest of the boxes, INT_MIN for none.
int Lowest(const std::vector<TRect>& boxes) {
  int lowest = INT_MIN;
  for (const TRect& r : boxes) lowest = std::max(lowest, r.Bottom);
  return lowest;
}

// The highest of what already stands at the page's foot between its
// margins (INT_MAX for nothing).
int FootTop(const TLayoutContext& c) {
  int top = INT_MAX;
  for (const TRect& foot : c.PageFoot)
    if (foot.Left < c.RightEdge && c.LeftMargin < foot.Right) top = std::min(top, foot.Top);
  return top;
}

// Lines of words further apart than the height of a line (words that
// different staves place far below, their distance grown with the staves
// between them) move up to a blank line below the line before them; the
// nearer lines keep their distances.
void CloseUpLines(std::vector<TQSCalcItem*> words) {
  std::sort(words.begin(), words.end(), [](const TQSCalcItem* a, const TQSCalcItem* b) { return a->Box.Top < b->Box.Top; });
  int bottom = INT_MIN, line = 0, up = 0;
  for (TQSCalcItem* e : words) {
    const int top = e->Box.Top - up, height = e->Box.Bottom - e->Box.Top;
    if (bottom != INT_MIN && top >= bottom) {  // the next line
      up += std::max(0, top - bottom - line);
      line = 0;
    }
    ShiftWords({e}, 0, -up);
    bottom = std::max(bottom, e->Box.Bottom);
    line = std::max(line, height);
  }
}

// The smallest share (in percent) of their size that words set at the
// page's foot are made to fit in, and the step to it.
constexpr int kLeastFootWordsPercent = 50;
constexpr int kFootWordsPercentStep = 5;

// Words (a poem) set at the page's foot, a line of their own letters
// below the music (so that they do not read as the last staff's words) and
// above what already stands there: as a whole between the margins
// (wrapped where wider than the line), the lowest line on the bottom
// margin, or reaching into the margin, as far as its middle, where they do
// not fit above it; where even that leaves them too little room, set
// smaller (and wrapped anew to the line, which the smaller letters fill
// later), down to half their size.
void SetAtTheFoot(TLayoutContext& c, const std::vector<TQSCalcItem*>& words, int music) {
  const int gap = ClearingGap(c);
  const int foot = FootTop(c);
  const int bottom = std::min(c.BottomLimit, foot == INT_MAX ? INT_MAX : foot - gap);
  const int limit = std::min(FootLimit(c), foot == INT_MAX ? INT_MAX : foot - gap);
  // Where the words stand as their file places them.
  struct TWord {
    TRect Box, Box2;
  };
  CloseUpLines(words);
  std::vector<TWord> from;
  for (const TQSCalcItem* e : words) from.push_back({e->Box, e->Box2});
  const TRect origin = BoundsOf(words);
  auto scaled = [&](const TRect& r, int size) {
    if (r == TRect{}) return r;
    auto x = [&](int v) { return origin.Left + (v - origin.Left) * size / 100; };
    auto y = [&](int v) { return origin.Top + (v - origin.Top) * size / 100; };
    return TRect{x(r.Left), y(r.Top), x(r.Right), y(r.Bottom)};
  };
  for (int size = 100;; size -= kFootWordsPercentStep) {
    for (size_t i = 0; i < words.size(); ++i) {
      ++wordsApartSteps;
      words[i]->Box = scaled(from[i].Box, size);
      words[i]->Box2 = scaled(from[i].Box2, size);
      words[i]->SizePercent = static_cast<uint8_t>(size);
    }
    int line = gap;
    for (const TQSCalcItem* e : words) line = std::max(line, e->Box.Bottom - e->Box.Top);
    const int top = music == INT_MIN ? INT_MIN / 2 : music + line;
    const TRect block = WrapBetweenTheMargins(c, words, gap);
    const int height = block.Bottom - block.Top;
    if (height <= bottom - top) {
      ShiftWords(words, 0, bottom - block.Bottom);
      return;
    }
    if (height <= limit - top || size - kFootWordsPercentStep < kLeastFootWordsPercent) {
      ShiftWords(words, 0, top - block.Top);
      return;
    }
  }
}

// The words a system's file places far below or above its music.
void WordsApart(TQSCalcSystem& system, std::vector<TQSCalcItem*>& above, std::vector<TQSCalcItem*>& below) {
  ForEachSystemElement(system, [&](TQSCalcItem& e) {
    if (StandsApart(e) && HasBox(e.Box)) (e.Box.Top < system.Top ? above : below).push_back(&e);
  });
}

// Words their file places far from the music keep on the page as a whole,
// between its margins (wrapped where wider than the line): a poem the file
// sets at its page's foot stands at this page's foot, its lines as far
// apart as the file sets them, however far below the staff the file
// measured it, below the system's music and above the page's texts at its
// foot; the systems after it on the page keep clear of it. On a page of
// the file, which holds the file's systems whatever stands at its foot,
// they take the room the last of them leaves. Words far above stand below
// the top margin.
void KeepApartWordsOnThePage(TLayoutContext& c) {
  TQSCalcSystem* system = c.System;
  TQSCalcPage* page = c.Page;
  if (!system || !page) return;
  std::vector<TQSCalcItem*> above, below;
  WordsApart(*system, above, below);
  if (!above.empty()) {
    const TRect block = WrapBetweenTheMargins(c, above, ClearingGap(c));
    if (block.Top < c.TopMargin) ShiftWords(above, 0, c.TopMargin - block.Top);
  }
  if (below.empty() || PageOfTheFile(c)) return;
  SetAtTheFoot(c, below, Lowest(MusicOfThePage(*page, c.SystemIndex + 1)));
  for (const TQSCalcItem* e : below) c.PageFoot.push_back(e->Box);
}

// Whether the system's ink keeps clear of what stands at the page's foot.
// A page of the file closes up for the texts at its foot, and once closed
// up the most holds its systems all the same: the texts then take the
// room the systems leave.
bool ClearOfTheFoot(TLayoutContext& c) {
  if (c.PageFoot.empty() || !c.System || !c.Page || !HasRows(*c.Page, *c.System)) return true;
  if (c.CloseUp >= kMostCloseUp && PageOfTheFile(c)) return true;
  const int gap = ClearingGap(c);
  for (const TRect& r : InkBoxesOf(*c.Page, *c.System))
    for (const TRect& foot : c.PageFoot)
      if (r.Left < foot.Right && foot.Left < r.Right && r.Bottom + gap > foot.Top) return false;
  return true;
}

bool MakeRoom(TLayoutContext& c) {
  TQSCalcSystem* system = c.System;
  TQSCalcPage* page = c.Page;
  ForgetInk(c);
  if (!system || !page || system->MeasureCount == 0 || !HasRows(*page, *system)) return true;
  if (!c.Score.MarksClearOfTheMusic) return KeepLabelsApart(c);
  const int gap = ClearingGap(c);
  const size_t rows = static_cast<size_t>(system->LastRow - system->FirstRow + 1);
  int grown = 0;
  // What the system holds and where its ink reaches, as the last look at
  // it left them (kept while nothing moves).
  std::vector<TPlaced> placed;
  std::vector<TInk> ink;
  bool moved = true;
  // Between the staves of the system; the marks that stopped short of a
  // staff get a second chance once the staves part.
  for (int round = 0; round < 2; ++round) {
    placed = Collect(*page, *system);
    ink = InkOf(c, *page, *system, placed);
    moved = false;
    std::vector<int> shift(rows, 0);
    for (size_t i = 1; i < rows; ++i) {
      const TQSCalcStaff& upper = *page->StaffRows.At(system->FirstRow + static_cast<int>(i) - 1);
      const TQSCalcStaff& lower = *page->StaffRows.At(system->FirstRow + static_cast<int>(i));
      // A page closed up the most parts the staves only where their ink
      // meets across the page.
      const int r = system->FirstRow + static_cast<int>(i);
      const int clear = c.CloseUp >= kMostCloseUp
                            ? ClearBeside(RowInkBoxes(c, *page, placed, r - 1), RowInkBoxes(c, *page, placed, r), gap)
                            : ink[i - 1].Bottom + gap - ink[i].Top;
      const int need = std::max({0, clear, ReachBeyond(ink[i - 1], upper, ink[i], lower)});
      shift[i] = shift[i - 1] + need;
    }
    if (shift.back() > 0) {
      MoveRowsDown(*page, *system, placed, shift);
      PlaceBeamsAcrossStaves(c);
      grown += shift.back();
      moved = true;
    }
    if (round == 0) SettleMarks(c);
  }
  // A slur from one staff to another runs from note to note again once
  // the staves have parted; the others moved with their staff.
  if (grown > 0 && FitSlurs(c, TSlurFit::JoiningStaves)) moved = true;
  // Clear of what stands above on the page: the page's texts (titles and
  // credits) at its head, the system before, as far as the page allows.
  if (moved) ink = InkOf(c, *page, *system, Collect(*page, *system));
  int top = INT_MAX, above = INT_MIN, reach = 0;
  for (const TInk& k : ink) top = std::min(top, k.Top);
  if (c.SystemIndex == 0) {
    // The parts' names stand left of the staves, clear of the page's
    // texts as the staves are.
    int head = top, lowest = page->StaffRows.At(system->LastRow)->BottomLine;
    for (const TInk& k : ink) lowest = std::max(lowest, k.Bottom);
    ForEachSystemElement(*system, [&](const TQSCalcItem& e) {
      if (IsPartName(e)) head = std::min(head, e.Box.Top);
    });
    above = HeadBottom(c, *page, head, lowest, gap);
    if (above != INT_MIN) above += top - head;
  } else if (TQSCalcSystem* prev = page->Systems.At(c.SystemIndex - 1);
             prev && prev->MeasureCount > 0 && HasRows(*page, *prev)) {
    const TLayoutContext::TSystemInk before = InkBefore(c, *page, *prev);
    above = before.Bottom;
    // Nor do the marks at the edge of either system read as the other's.
    TInk last;
    last.ReachDown = before.LastReachDown;
    reach = ReachBeyond(last, *page->StaffRows.At(prev->LastRow), ink.front(), *page->StaffRows.At(system->FirstRow));
  }
  const int grownBefore = grown;
  bool fits = MoveSystemDown(c, std::max(above == INT_MIN ? 0 : above + gap - top, reach), grown);
  KeepInk(c, *system, ink, grown - grownBefore);
  PartBandMidway(*page, c.SystemIndex);
  if (grown > 0) c.Y += static_cast<long double>(grown) * 254 / (8 * c.Ppi);
  // A page closing up lets what hangs below the last staff reach into the
  // bottom margin, as far as its middle.
  if (c.CloseUp > 0) {
    fits = fits && ink.back().Bottom + grown - grownBefore <= FootLimit(c);
  }
  return fits;
}

}  // namespace

bool MakeRoomAroundStaves(TLayoutContext& c) {
  bool fits = MakeRoom(c);
  // The system that does not fit above the page's foot leaves the page;
  // only then does its poem stand at the foot.
  fits = ClearOfTheFoot(c) && fits;
  KeepApartWordsOnThePage(c);
  return fits;
}

void TakePageFoot(TLayoutContext& c) {
  c.PageFoot.clear();
  const TQSCalcPage* page = c.Page;
  if (!page) return;
  const int footStart = FootStart(c, *page);
  for (int i = 0; i < page->PageItemCount; ++i)
    if (const TQSCalcItem* e = page->PageItems.At(i); e && AtThePagesFoot(*e, footStart)) c.PageFoot.push_back(e->Box);
}

void SettlePageFoot(TLayoutContext& c) {
  TQSCalcPage* page = c.Page;
  if (!page || !PageOfTheFile(c)) return;
  const std::vector<TRect> music = MusicOfThePage(*page, page->SystemCount);
  if (music.empty()) return;
  const int gap = ClearingGap(c);
  // The page's texts at its foot move down clear of the music above them,
  // all alike, as far as the foot may reach.
  std::vector<TQSCalcItem*> texts;
  int need = 0, bottom = INT_MIN;
  const int footStart = FootStart(c, *page);
  for (int i = 0; i < page->PageItemCount; ++i) {
    TQSCalcItem* e = page->PageItems.At(i);
    if (!e || !AtThePagesFoot(*e, footStart)) continue;
    texts.push_back(e);
    bottom = std::max(bottom, e->Box.Bottom);
    for (const TRect& r : music)
      if (r.Left < e->Box.Right && e->Box.Left < r.Right) need = std::max(need, r.Bottom + gap - e->Box.Top);
  }
  // A page without such texts moves none.
  const int down = texts.empty() ? 0 : std::min(need, std::max(0, FootLimit(c) - bottom));
  c.PageFoot.clear();
  for (TQSCalcItem* e : texts) {
    if (down > 0) MoveBox(e->Box, down);
    c.PageFoot.push_back(e->Box);
  }
  // Then the words placed far below the music, between it and those texts.
  std::vector<TQSCalcItem*> above, below;
  for (int s = 0; s < page->SystemCount; ++s)
    if (TQSCalcSystem* system = page->Systems.At(s); system && system->MeasureCount > 0) WordsApart(*system, above, below);
  if (!below.empty()) SetAtTheFoot(c, below, Lowest(music));
}

uint64_t WordsApartSteps() { return wordsApartSteps; }

std::vector<int> StretchesOfWords(const std::vector<TRect>& boxes, int room) {
  const size_t n = boxes.size();
  // Where a stretch may end: at a word's right edge that no word reaches
  // across, i.e. that no word starting left of it ends right of. The words
  // in the order of their left edges, reach[i] is the furthest right edge
  // of the first i of them.
  std::vector<int> reach(n + 1, INT_MIN);
  for (size_t i = 0; i < n; ++i) {
    ++wordsApartSteps;
    reach[i + 1] = std::max(reach[i], boxes[i].Right);
  }
  std::vector<int> free;
  for (const TRect& b : boxes) {
    ++wordsApartSteps;
    const auto starting = std::lower_bound(boxes.begin(), boxes.end(), b.Right,
                                           [](const TRect& o, int x) { return o.Left < x; });
    if (reach[static_cast<size_t>(starting - boxes.begin())] <= b.Right) free.push_back(b.Right);
  }
  std::sort(free.begin(), free.end());
  // A stretch begins at the leftmost word not yet taken and ends at the
  // furthest such edge within the line, or where that word ends when that
  // lies further right; it takes every word ending there or before. That
  // the edges are looked at against all the words, not only those not yet
  // taken, changes nothing: a word taken ends before every edge still to
  // come, and so reaches across none of them.
  std::vector<int> cuts;
  for (size_t front = 0; front < n;) {
    ++wordsApartSteps;
    const int limit = boxes[front].Left + room;
    int cut = boxes[front].Right;
    if (const auto within = std::upper_bound(free.begin(), free.end(), limit); within != free.begin())
      cut = std::max(cut, *std::prev(within));
    cuts.push_back(cut);
    while (front < n && boxes[front].Right <= cut) {
      ++wordsApartSteps;
      ++front;
    }
  }
  std::vector<int> stretch(n);
  for (size_t i = 0; i < n; ++i) {
    ++wordsApartSteps;
    stretch[i] = static_cast<int>(std::lower_bound(cuts.begin(), cuts.end(), boxes[i].Right) - cuts.begin());
  }
  return stretch;
}

bool StandsApart(const TQSCalcItem& e) {
  // Asked of every element the room between the staves weighs: the kind
  // first, which says what the item is.
  return e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::Term &&
         static_cast<const TQSLyric*>(e.Item)->StandsApart();
}

bool TakesNoRoom(const TQSCalcItem& e) {
  if (e.ElementType != element::Item || !e.Item) return false;
  if (e.Item->ItemType == kind::Tempo) return static_cast<const TQSMark*>(e.Item)->IsUnprintedTempo();
  return StandsApart(e);
}

}  // namespace qs
