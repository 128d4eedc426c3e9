#pragma once
// Where a staff's row stands in its part, for the items whose vertical
// offset the layout measures from their part's top.
//
// Most marks that stand above or below a staff by themselves (dynamics and
// hairpins, ornaments, fermatas, accents, fingerings, pedal marks, string
// numbers, bends, arpeggios, ottavas and the like) and inscriptions keep
// their vertical offset from the top of their part's first staff row,
// whatever staff they belong to. Such an item moved to another staff, or
// into a system where the staves stand further apart, keeps its place by
// its own staff only when that offset is measured again.
#include "score/item.h"

namespace qs {

class TQSPart;
class TQSPiece;

// The kinds laid out by an offset from their part's first staff row.
bool MeasuredFromPartTop(TQSItemType kind);

// How far the row of the item's staff stands below the top of its part's
// first staff row in the system that shows measure m of the piece (the
// last laid-out system for a measure beyond), in the units of the item's
// vertical offset; 0 for an item of another kind, a staff the part lacks,
// or a piece not laid out.
int StaffDropOf(const TQSItem& item, const TQSPiece& piece, const TQSPart& part, int m);

// How far the row of the part's staff lower stands below that of its staff
// upper in the system of measure m, in the units of the item's vertical
// offset; 0 as for StaffDropOf.
int RowDistanceFor(const TQSItem& item, const TQSPiece& piece, const TQSPart& part, int upper, int lower, int m);

// Adds dy to the item's vertical offset (kept within its 16 bits); false
// for an item without one.
bool AddToVerticalOffset(TQSItem& item, int dy);

}  // namespace qs
