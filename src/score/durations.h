#pragma once
// The time a note or rest takes by its written value and its dots, alone
// or as a member of a tuplet. Note and rest entry, the dot of the symbol
// palette, taking a dot away and MusicXML import all ask here, so that a
// dotted tuplet member takes the same time whichever way it came about.
#include <cstdint>
#include <vector>

namespace qs {

class TQSMark;
class TQSMeasure;
class TQSItemHolder;

// The written value with its dots: half of it again for the first dot, a
// quarter for the second, and so on.
int DottedTicks(int written, int dots);

// Where a member of a tuplet starting at start ends: its written value
// with its dots counted in the tuplet's slots (a slot per unit, so that a
// dotted member reaches half into the next slot) from where start stands in
// its slot, rounded down to a tick. -1 when start is not inside the slots,
// the unit is not positive, or the member would run past the last slot.
int TupletMemberEnd(const std::vector<int16_t>& slots, int tupletStart, int unit, int start, int written, int dots);

// The time a note or rest of the measure's staff/voice at start takes with
// the written value and dots: inside a tuplet its share of the tuplet's
// slots (-1 when it would run past the tuplet), otherwise its dotted value.
int RealLengthIn(const TQSMeasure& m, int staffVoice, int start, int written, int dots);

// The time a note or rest of the measure would take with that many dots,
// by its written value and place (RealLengthIn); a grace note's is its
// dotted value. -1 for other items and where the tuplet has no room.
int RealLengthWithDots(const TQSMeasure& m, const TQSItemHolder& noteOrRest, int dots);

// The tuplet a note or rest of the measure plays in: the tuplet over its
// place, where the note takes its share of the tuplet's slots. Null for
// one outside every tuplet, a grace note, and one that keeps a length of
// its own inside a tuplet's span (it came there after the tuplet was
// made): that one sounds its own length.
const TQSMark* PlayingTuplet(const TQSMeasure& m, const TQSItemHolder& noteOrRest);
// The same where the tuplet over the note's or rest's place (FindTuplet's
// answer, null for none) is known already.
const TQSMark* PlayingTuplet(const TQSItemHolder& noteOrRest, const TQSMark* over);

// A note or rest that loses its dots takes the time of its written value
// again: its share of the slots in a tuplet. Other items are left alone.
void TakeUndottedLength(const TQSMeasure* m, TQSItemHolder& noteOrRest);

}  // namespace qs
