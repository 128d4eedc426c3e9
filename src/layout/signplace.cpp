/*
 * Reads where a sign at a note stood against its chord in the last layout, and puts it back at
 * that place once the note has moved. Drawn gathers the sign's own drawn element and the head and
 * stem boxes of its chord. SignPlaceOf turns these into a side and a gap in offset units.
 * PutSignsAtNotes then shifts each sign's vertical offset until that gap holds again. The Store,
 * Holds and Take functions carry a place inside a copied sign's spare fields until it is pasted,
 * where it is read once and cleared.
 */
#include "layout/signplace.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "base/mathutil.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

namespace {

// Flags in the sign's Further1 byte: one marks that a place is stored, the other that its side is
// below.
constexpr uint8_t kHoldsPlace = 0x40, kPlaceBelow = 0x80;

// The layout's record of a measure, when the last pass reached it.
const TQSCalcMeasure* LaidOutSlot(const TQSMeasure& m) {
  const TQSPart* part = m.Part();
  const TQSPiece* piece = part ? part->Piece() : nullptr;
  // A measure past the last one the layout reached has no current drawing, whatever record it
  // still holds.
  if (!piece || m.Index > piece->LastLaidOutMeasure) return nullptr;
  return dynamic_cast<const TQSCalcMeasure*>(m.MeasureRecord());
}

// What the layout drew of a sign and its chord.
struct TDrawn {
  const TQSCalcItem* Sign = nullptr;
  int Top = INT_MAX, Bottom = INT_MIN;          // heads and stem
  int HeadTop = INT_MAX, HeadBottom = INT_MIN;  // heads alone
  // Offset units per drawn unit, times 10000: the score's scale and the
  // sign's staff size.
  int Scale = 10000;
};

std::optional<TDrawn> Drawn(const TQSMark& sign) {
  const TQSMeasure* m = sign.GetMeasure();
  const TQSCalcMeasure* slot = m ? LaidOutSlot(*m) : nullptr;
  const TQSNote* note = slot ? NoteOfSign(*m, sign) : nullptr;
  if (!note) return std::nullopt;
  // The chord's notes as the measure holds them: an element is matched to
  // them by address alone, since one made before an edit of this command
  // may still name an item the edit freed.
  std::vector<const TQSItem*> chord;
  for (const TQSItem* item : m->Items)
    if (item->ItemType == kind::Note) {
      const auto* n = static_cast<const TQSNote*>(item);
      if (n->Fields.StaffVoice == note->Fields.StaffVoice && n->Fields.Time == note->Fields.Time && !n->GraceGroup())
        chord.push_back(n);
    }
  // Top and Bottom take heads and stem; HeadTop and HeadBottom take heads only, so a sign's side
  // is judged against the heads alone.
  TDrawn d;
  for (int i = 0; i < slot->ItemCount; ++i) {
    const TQSCalcItem* e = slot->Items.At(i);
    if (!e || !e->Item) continue;
    if (e->Item == &sign) {
      // Only the sign's first Item element counts as the sign's box.
      if (!d.Sign && e->ElementType == element::Item) d.Sign = e;
      continue;
    }
    if ((e->ElementType != element::Item && e->ElementType != element::Stem) ||
        std::find(chord.begin(), chord.end(), e->Item) == chord.end())
      continue;
    d.Top = std::min(d.Top, e->Box.Top);
    d.Bottom = std::max(d.Bottom, e->Box.Bottom);
    if (e->ElementType == element::Item) {
      d.HeadTop = std::min(d.HeadTop, e->Box.Top);
      d.HeadBottom = std::max(d.HeadBottom, e->Box.Bottom);
    }
  }
  // A sign with no drawn element, or a chord with no drawn head, gives no place.
  if (!d.Sign || d.HeadTop == INT_MAX) return std::nullopt;
  const TQSScore* score = m->Part()->Piece()->Score();
  // With score scale 100 and size 100 % this is 10000, so drawn and offset units match one to one;
  // with scale 150 it is 15000.
  d.Scale = std::max(1, score ? score->Scale : 100) * std::max<int>(1, d.Sign->SizePercent);
  return d;
}

// For example, 30 drawn units at scale 15000 give 20 offset units; ToDrawnUnits turns 20 back into
// 30.
int ToOffsetUnits(int drawn, int scale) { return static_cast<int>(Round(static_cast<double>(drawn) * 10000 / scale)); }
int ToDrawnUnits(int units, int scale) { return static_cast<int>(Round(static_cast<double>(units) * scale / 10000)); }

}  // namespace

bool IsSignAtNote(const TQSItem& item) {
  switch (item.ItemType) {
    case kind::Fermata: case kind::Accent: case kind::Trill: case kind::Mordent: case kind::Gruppetto:
    case kind::Finger: case kind::Breath: case kind::Bowing:
      return true;
    case kind::Staccato: case kind::Portamento:
      return !static_cast<const TQSMark&>(item).IsAttachedToNote();
    default:
      return false;
  }
}

const TQSNote* NoteOfSign(const TQSMeasure& m, const TQSMark& sign) {
  const TQSNote* ofStaff = nullptr;
  for (const TQSItem* item : m.Items) {
    if (item->ItemType != kind::Note) continue;
    const auto* n = static_cast<const TQSNote*>(item);
    if (n->Fields.Time != sign.Fields.Time || n->GraceGroup()) continue;
    // An exact staff-and-voice match wins at once, even over a same-staff note found earlier.
    if (n->Fields.StaffVoice == sign.Fields.StaffVoice) return n;
    if (!ofStaff && StaffOf(n->Fields.StaffVoice) == StaffOf(sign.Fields.StaffVoice)) ofStaff = n;
  }
  return ofStaff;
}

std::optional<TSignPlace> SignPlaceOf(const TQSMark& sign) {
  const std::optional<TDrawn> d = Drawn(sign);
  if (!d) return std::nullopt;
  const TRect& box = d->Sign->Box;
  // Its side by its middle against the middle of the heads: a sign the
  // user dragged beside the stem keeps the side it is on.
  TSignPlace place;
  // Both sides are doubled middles, so no halving is needed.
  place.Above = box.Top + box.Bottom < d->HeadTop + d->HeadBottom;
  // Positive when the sign clears the chord: above, the chord's top minus the sign's bottom;
  // below, the sign's top minus the chord's bottom.
  place.Gap = ToOffsetUnits(place.Above ? d->Top - box.Bottom : box.Top - d->Bottom, d->Scale);
  return place;
}

bool PutSignsAtNotes(const std::vector<TSignAtNote>& signs) {
  bool changed = false;
  for (const TSignAtNote& s : signs) {
    const std::optional<TDrawn> d = s.Sign ? Drawn(*s.Sign) : std::nullopt;
    if (!d) continue;
    const TRect& box = d->Sign->Box;
    const int gap = ToDrawnUnits(s.Place.Gap, d->Scale);
    // The distance from the sign's edge now to where it must stand. For example, above with Top
    // 200, gap 10 and box.Bottom 150, the shift is 40.
    const int shift = s.Place.Above ? d->Top - gap - box.Bottom : d->Bottom + gap - box.Top;
    const int by = ToOffsetUnits(shift, d->Scale);
    int16_t& offset = s.Sign->Fields.OffsetY;
    // The sum is taken in int, so the result is pinned to the int16 range instead of wrapping.
    const auto moved = static_cast<int16_t>(std::clamp(offset + by, INT16_MIN, INT16_MAX));
    if (moved == offset) continue;
    offset = moved;
    changed = true;
  }
  return changed;
}

void StoreSignPlace(TQSMark& sign, const TSignPlace& place) {
  // Both flags are cleared before they are set, so a place stored again replaces the old side.
  sign.Fields.Further1 = static_cast<uint8_t>((sign.Fields.Further1 & ~(kHoldsPlace | kPlaceBelow)) | kHoldsPlace |
                                              (place.Above ? 0 : kPlaceBelow));
  sign.Fields.Angle = static_cast<int16_t>(std::clamp(place.Gap, INT16_MIN, INT16_MAX));
}

// Other kinds of mark may use these bits for other things, so only signs at notes are read as
// carrying a place.
bool HoldsSignPlace(const TQSMark& sign) { return IsSignAtNote(sign) && (sign.Fields.Further1 & kHoldsPlace); }

std::optional<TSignPlace> TakeSignPlace(TQSMark& sign) {
  if (!HoldsSignPlace(sign)) return std::nullopt;
  const TSignPlace place{!(sign.Fields.Further1 & kPlaceBelow), sign.Fields.Angle};
  // The fields are cleared so that a second take returns nothing.
  sign.Fields.Further1 = static_cast<uint8_t>(sign.Fields.Further1 & ~(kHoldsPlace | kPlaceBelow));
  sign.Fields.Angle = 0;
  return place;
}

}  // namespace qs
