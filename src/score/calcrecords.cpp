#include "score/calcrecords.h"

#include <algorithm>
#include <iterator>

#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/score.h"

namespace qs {

TQSCalcPage* TQSCalcItem::PageOf() const {
  if (OwnerPage) return OwnerPage;
  return Owner && Owner->System ? Owner->System->PageRecord : nullptr;
}

int ClefKindOffset(int clefKind) {
  static constexpr int kOffsets[] = {0, 0, -12, -6, 7, -7, -19, -10, -8, -2, -4, -10};
  return clefKind >= 0 && clefKind < static_cast<int>(std::size(kOffsets)) ? kOffsets[clefKind] : 0;
}

namespace {

// The clef in force at a tick of the part's measure measureIndex on the
// staff of staffVoice, read from the measures themselves: the last clef of
// the staff placed in that measure at or before the tick, else the last one
// of the staff in the measures before it; nullptr when there is none. As the
// layout pass places clefs, one of a voice its staff does not have counts
// for nothing.
TQSItem* ClefInMeasures(const TQSPart& part, int measureIndex, int staffVoice, int tick) {
  const int staff = StaffOf(static_cast<uint8_t>(staffVoice));
  const TQSStaff* s = part.GetStaff(staff);
  if (!s) return nullptr;
  const int voices = std::max(1, s->VoiceCount());
  for (int i = std::min(measureIndex, part.MeasureCount() - 1); i >= 0; --i) {
    const TQSMeasure* m = part.GetMeasure(i);
    if (!m) continue;
    TQSItem* found = nullptr;
    for (TQSItem* item : m->Items) {
      if (item->ItemType != kind::Clef) continue;
      const auto sv = static_cast<uint8_t>(item->StaffVoice());
      if (StaffOf(sv) != staff || VoiceOf(sv) >= voices) continue;
      const int time = item->TimePosition();
      if (i == measureIndex && time > tick) continue;
      if (!found || time >= found->TimePosition()) found = item;
    }
    if (found) return found;
  }
  return nullptr;
}

// The clef lookup of a slot for a tick of measure measureIndex, which the
// slot stands for. The slot's clef lists are read only while they can name
// no freed clef: once something went since the last layout pass (a clef
// deleted, its measure gone) they may, and the clef is found in the part's
// measures instead, as the next pass will place it.
TQSItem* ClefIn(const TQSCalcMeasure& slot, const TQSPart* part, int measureIndex, int staffRow, int staffVoice,
                int tick) {
  if (const TQSScore* score = part ? part->Score() : nullptr; score && score->LayoutOutdated())
    return ClefInMeasures(*part, measureIndex, staffVoice, tick);
  const int staff = StaffOf(static_cast<uint8_t>(staffVoice));
  for (auto it = slot.Clefs.rbegin(); it != slot.Clefs.rend(); ++it) {
    TQSItem* clef = *it;
    const TQSMeasure* m = clef->GetMeasure();
    if (StaffOf(static_cast<uint8_t>(clef->StaffVoice())) == staff && clef->TimePosition() <= tick && m &&
        m->Part() == part)
      return clef;
  }
  if (slot.RowCount == 0 || slot.ClefByRow.empty()) return nullptr;
  const int last = static_cast<int>(std::min<size_t>(slot.RowCount, slot.ClefByRow.size())) - 1;
  const int row = staffRow < 0 ? 0 : (staffRow > last ? last : staffRow);
  return slot.ClefByRow[static_cast<size_t>(row)];
}

int ClefOffsetIn(const TQSCalcMeasure& slot, const TQSPart* part, int measureIndex, int staffRow, int staffVoice,
                 int tick, int* clefKind) {
  const auto* clef = ClassCast<const TQSMark>(ClefIn(slot, part, measureIndex, staffRow, staffVoice, tick));
  if (clefKind) *clefKind = clef ? clef->Fields.Kind : -1;
  return clef ? ClefKindOffset(clef->Fields.Kind) : 0;
}

}  // namespace

TQSItem* TQSCalcMeasure::ClefFor(const TQSPart* part, int staffRow, int staffVoice, int tick) const {
  return ClefIn(*this, part, MeasureIndex, staffRow, staffVoice, tick);
}

int TQSCalcMeasure::ClefOffsetFor(const TQSPart* part, int staffRow, int staffVoice, int tick,
                                  int* clefKind) const {
  return ClefOffsetIn(*this, part, MeasureIndex, staffRow, staffVoice, tick, clefKind);
}

int TQSCalcMeasure::ClefOffsetAt(const TQSMeasure& measure, int staffRow, int staffVoice, int tick) const {
  return ClefOffsetIn(*this, measure.Part(), measure.Index, staffRow, staffVoice, tick, nullptr);
}

}  // namespace qs
