#include "layout/signplace.h"

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>

#include "base/mathutil.h"
#include "layout/partrows.h"
#include "platform/gui.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

namespace {

constexpr uint8_t kPlacedByUser = 0x01, kOffsetFromHead = 0x02;

// One staff space in offset units (a staff's size scales both).
int SpaceOf(const TQSScore& score) {
  const double lineSpace = static_cast<double>(score.Page.Tenths(TQSPage::dLineSpace).Value());
  return std::max(8, Round(lineSpace * ScreenPixelsPerInch() / 254.0) * 8);
}

// The middle of a note's head below its staff's top line.
int HeadMiddle(const TQSNote& note, int space) { return note.StaffPosition * space / 2; }

// How far the heads and stems of the sign's chord reach up and down.
struct TReach {
  int Top = INT_MAX, Bottom = INT_MIN;
};
TReach ChordReach(const TQSMeasure& m, const TQSNote& at, int space) {
  TReach r;
  for (const TQSItem* item : m.Items) {
    if (item->ItemType != kind::Note) continue;
    const auto* n = static_cast<const TQSNote*>(item);
    if (n->Fields.StaffVoice != at.Fields.StaffVoice || n->Fields.Time != at.Fields.Time) continue;
    const int y = HeadMiddle(*n, space);
    const int stem = n->Fields.Length < kTicksWhole ? 8 * n->Fields.StemLength : 0;
    r.Top = std::min({r.Top, y - space / 2, n->IsStemDown() ? INT_MAX : y - stem});
    r.Bottom = std::max({r.Bottom, y + space / 2, n->IsStemDown() ? y + stem : INT_MIN});
  }
  return r;
}

bool Above(const TQSMark& sign, int fromHead) {
  if (sign.ItemType == kind::Fermata) return sign.Fields.Kind != TQSMark::kFermataBelow;
  return fromHead < 0;
}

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

bool PlacedByUser(const TQSMark& sign) { return sign.Fields.Further1 & kPlacedByUser; }

void SetPlacedByUser(TQSMark& sign) { sign.Fields.Further1 |= kPlacedByUser; }

bool OffsetFromHead(const TQSMark& sign) { return sign.Fields.Further1 & kOffsetFromHead; }

void SetOffsetFromHead(TQSMark& sign, bool on) {
  sign.Fields.Further1 = static_cast<uint8_t>(on ? sign.Fields.Further1 | kOffsetFromHead
                                                 : sign.Fields.Further1 & ~kOffsetFromHead);
}

const TQSNote* NoteOfSign(const TQSMeasure& m, const TQSMark& sign) {
  const TQSNote* ofStaff = nullptr;
  for (const TQSItem* item : m.Items) {
    if (item->ItemType != kind::Note) continue;
    const auto* n = static_cast<const TQSNote*>(item);
    if (n->Fields.Time != sign.Fields.Time || n->GraceGroup()) continue;
    if (n->Fields.StaffVoice == sign.Fields.StaffVoice) return n;
    if (!ofStaff && StaffOf(n->Fields.StaffVoice) == StaffOf(sign.Fields.StaffVoice)) ofStaff = n;
  }
  return ofStaff;
}

int SignFromHead(const TQSScore& score, const TQSMark& sign, const TQSNote& note, int staffTop) {
  return sign.Fields.OffsetY - staffTop - HeadMiddle(note, SpaceOf(score));
}

bool PutSignsAtNotes(const TQSScore& score, const std::vector<TSignAtNote>& signs) {
  const int space = SpaceOf(score);
  bool changed = false;
  // The place the last automatic sign took at a note on a side.
  std::map<std::tuple<const TQSMeasure*, int, int, bool>, int> stacked;
  for (const TSignAtNote& s : signs) {
    TQSMark* sign = s.Sign;
    TQSMeasure* m = sign ? sign->GetMeasure() : nullptr;
    TQSPart* part = m ? m->Part() : nullptr;
    if (!part || !part->Piece()) continue;
    const TQSNote* note = NoteOfSign(*m, *sign);
    const int staffTop = StaffDropOf(*sign, *part->Piece(), *part, m->Index);
    int y;
    if (!note) {
      y = 2 * space + s.FromHead;
    } else if (PlacedByUser(*sign)) {
      y = HeadMiddle(*note, space) + s.FromHead;
    } else {
      const TReach r = ChordReach(*m, *note, space);
      const bool above = Above(*sign, s.FromHead);
      y = above ? std::min(-space, r.Top - space) : std::max(5 * space, r.Bottom + space);
      auto [at, first] =
          stacked.try_emplace({m, sign->Fields.StaffVoice, sign->Fields.Time, above}, y);
      if (!first) y = at->second = above ? std::min(y, at->second - 2 * space) : std::max(y, at->second + 2 * space);
    }
    const auto offset = static_cast<int16_t>(std::clamp(staffTop + y, INT16_MIN, INT16_MAX));
    if (offset != sign->Fields.OffsetY) {
      sign->Fields.OffsetY = offset;
      changed = true;
    }
  }
  return changed;
}

}  // namespace qs
