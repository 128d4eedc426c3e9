// Where a staff's row stands in its part, for marks measured from their
// part's top.
#include "score/partrows.h"

#include <algorithm>
#include <cstdint>

#include "base/mathutil.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

// Kinds from Dynamics to Breath count by their order in kind; the others are listed one by one,
// Term (an inscription) among them.
bool MeasuredFromPartTop(TQSItemType k) {
  return (k >= kind::Dynamics && k <= kind::Breath) || k == kind::Muting || k == kind::Bowing ||
         k == kind::UserSymbolMark || k == kind::Ottava || k == kind::Barre || k == kind::Flageolet ||
         k == kind::BarreBracket || k == kind::Term;
}

namespace {

// The row of a staff of the part in the system of measure m.
const TQSCalcStaff* RowOf(const TQSPiece& piece, const TQSPart& part, int staff, int m) {
  // A piece never laid out has no rows. A later measure takes the last laid-out system: m = 40
  // with 31 laid out reads slot 31.
  if (piece.LastLaidOutMeasure < 0) return nullptr;
  m = std::clamp(m, 0, piece.LastLaidOutMeasure);
  if (m >= static_cast<int>(piece.Slots.size())) return nullptr;
  const auto* slot = dynamic_cast<const TQSCalcMeasure*>(piece.Slots[static_cast<size_t>(m)]);
  const TQSCalcSystem* system = slot ? slot->System : nullptr;
  const TQSCalcSystemPart* sp = system ? system->Parts.At(part.Index) : nullptr;
  // The system's part record must point back to this system, and the system needs a page record to
  // hold the staff rows.
  if (!sp || sp->System != system || !system->PageRecord) return nullptr;
  const TQSCalcStaff* row = system->PageRecord->StaffRows.At(sp->FirstRow + staff);
  // The row found must show this very staff; a staff index the part lacks gives null.
  return row && row->Staff == part.GetStaff(staff) ? row : nullptr;
}

template <class T>
bool AddTo(TQSItem& item, int dy) {
  auto* t = dynamic_cast<T*>(&item);
  // The sum is clamped, not wrapped: 32000 + 1000 gives 32767.
  if (t) t->Fields.OffsetY = static_cast<int16_t>(std::clamp(t->Fields.OffsetY + dy, INT16_MIN, INT16_MAX));
  return t != nullptr;
}

}  // namespace

int StaffDropOf(const TQSItem& item, const TQSPiece& piece, const TQSPart& part, int m) {
  const int sv = item.StaffVoice();
  if (sv < 0) return 0;
  // Row 0, the part's first staff, is the top the offset is measured from.
  return RowDistanceFor(item, piece, part, 0, StaffOf(static_cast<uint8_t>(sv)), m);
}

int RowDistanceFor(const TQSItem& item, const TQSPiece& piece, const TQSPart& part, int upper, int lower, int m) {
  const int sv = item.StaffVoice();
  // The same staff, or an item with no staff, gives 0.
  if (!MeasuredFromPartTop(item.ItemType) || sv < 0 || upper == lower) return 0;
  const TQSCalcStaff* top = RowOf(piece, part, upper, m);
  const TQSCalcStaff* row = RowOf(piece, part, lower, m);
  if (!top || !row) return 0;
  const int64_t drop = row->Top - top->Top;
  // Texts are scaled by the score's scale, marks by their staff's size too.
  const int staff = StaffOf(static_cast<uint8_t>(sv));
  const int64_t scale = piece.Score() ? std::max(1, piece.Score()->Scale) : 100;
  const TQSStaff* own = part.GetStaff(staff);
  // Scales under 1 become 1, so the divisor is never 0. Example: drop 450, score scale 100, staff
  // scale 75: 450 × 10000 / (100 × 75) = 600.
  const int64_t size = item.ItemType == kind::Term || !own ? 100 : std::max<int>(1, own->Fields.Scale);
  return static_cast<int>(Round(static_cast<double>(drop) * 10000 / static_cast<double>(scale * size)));
}

bool AddToVerticalOffset(TQSItem& item, int dy) {
  // The first kind that matches takes the offset; the others are not tried.
  return AddTo<TQSMark>(item, dy) || AddTo<TQSBend>(item, dy) || AddTo<TQSLyric>(item, dy);
}

}  // namespace qs
