#include "score/durations.h"

#include <cmath>

#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"

namespace qs {

int DottedTicks(int written, int dots) {
  int real = written;
  for (int d = 1; d <= dots && d < 16; ++d) real += written >> d;
  return real;
}

namespace {

// Where a member starting offset ticks into a slot of that many ticks
// stands in it, as a fraction of the slot: the coarsest half, quarter,
// eighth ... of it that rounds down to the offset, as the end of the
// members before it did. So members that add up to whole slots end on
// the slot's end (a dotted eighth and a sixteenth fill two slots).
double PlaceInSlot(int offset, int slot) {
  if (offset <= 0 || slot <= 0) return 0;
  for (int n = 1; n <= 10; ++n) {
    const int64_t den = int64_t{1} << n;
    const int64_t a = (offset * den + slot - 1) / slot;  // the first place not before the offset
    if (a < den && a * slot / den == offset) return double(a) / double(den);
  }
  return double(offset) / slot;
}

}  // namespace

int TupletMemberEnd(const std::vector<int16_t>& slots, int tupletStart, int unit, int start, int written, int dots) {
  if (unit <= 0 || written <= 0 || start < tupletStart) return -1;
  const int count = static_cast<int>(slots.size());
  int k = 0, slotStart = tupletStart;
  while (k < count && slotStart + slots[static_cast<size_t>(k)] <= start) slotStart += slots[static_cast<size_t>(k++)];
  if (k >= count || slots[static_cast<size_t>(k)] <= 0) return -1;
  // Places in slots: the slot number and how far into it.
  const int cappedDots = dots < 0 ? 0 : dots > 8 ? 8 : dots;
  const double value = double(written) * ((2 << cappedDots) - 1) / (double(unit) * (1 << cappedDots));
  const double target = k + PlaceInSlot(start - slotStart, slots[static_cast<size_t>(k)]) + value;
  // Exact places (a whole number of slots, half a slot) stay exact.
  constexpr double kNear = 1e-9;
  if (target > count + kNear) return -1;
  int j = k;
  while (j < count && j + 1 <= target + kNear) {
    if (slots[static_cast<size_t>(j)] <= 0) return -1;
    slotStart += slots[static_cast<size_t>(j++)];
  }
  if (j >= count) return slotStart;
  return slotStart + static_cast<int>(std::floor((target - j) * slots[static_cast<size_t>(j)] + kNear));
}

namespace {

// RealLengthIn with the tuplet over the place (null for none) found.
int RealLengthUnder(const TQSMark* tuplet, int start, int written, int dots) {
  if (tuplet && !tuplet->TupletLengths.empty()) {
    const int end = TupletMemberEnd(tuplet->TupletLengths, tuplet->Fields.Time, tuplet->Fields.Value, start, written, dots);
    return end < 0 ? -1 : end - start;
  }
  return DottedTicks(written, dots);
}

}  // namespace

int RealLengthIn(const TQSMeasure& m, int staffVoice, int start, int written, int dots) {
  return RealLengthUnder(m.FindTuplet(staffVoice, start), start, written, dots);
}

int RealLengthWithDots(const TQSMeasure& m, const TQSItemHolder& noteOrRest, int dots) {
  const auto* note = dynamic_cast<const TQSNote*>(&noteOrRest);
  const auto* rest = dynamic_cast<const TQSPause*>(&noteOrRest);
  if (!note && !rest) return -1;
  const int written = note ? note->Fields.Length : rest->Fields.Length;
  if (note && note->GraceGroup()) return DottedTicks(written, dots);
  return RealLengthIn(m, noteOrRest.StaffVoice(), noteOrRest.TimePosition(), written, dots);
}

const TQSMark* PlayingTuplet(const TQSMeasure& m, const TQSItemHolder& noteOrRest) {
  return PlayingTuplet(noteOrRest, m.FindTuplet(noteOrRest.StaffVoice(), noteOrRest.TimePosition()));
}

const TQSMark* PlayingTuplet(const TQSItemHolder& noteOrRest, const TQSMark* over) {
  const auto* note = dynamic_cast<const TQSNote*>(&noteOrRest);
  const auto* rest = dynamic_cast<const TQSPause*>(&noteOrRest);
  if ((!note && !rest) || (note && note->GraceGroup())) return nullptr;
  if (!over || over->TupletLengths.empty()) return nullptr;
  const int real = note ? note->Fields.RealLength : rest->Fields.RealLength;
  const int written = note ? note->Fields.Length : rest->Fields.Length;
  return RealLengthUnder(over, noteOrRest.TimePosition(), written, DotCount(noteOrRest)) == real ? over : nullptr;
}

void TakeUndottedLength(const TQSMeasure* m, TQSItemHolder& noteOrRest) {
  auto* note = dynamic_cast<TQSNote*>(&noteOrRest);
  auto* rest = dynamic_cast<TQSPause*>(&noteOrRest);
  if (!note && !rest) return;
  uint16_t& real = note ? note->Fields.RealLength : rest->Fields.RealLength;
  const int written = note ? note->Fields.Length : rest->Fields.Length;
  const int length = m ? RealLengthWithDots(*m, noteOrRest, 0) : -1;
  real = static_cast<uint16_t>(length > 0 ? length : written);
}

}  // namespace qs
