#pragma once
// Where a sign at a note (a fermata, accent, staccato or tenuto mark,
// fingering, trill or other ornament, breath or bowing mark) stands when
// its note moves: pasted onto another staff, clef or voice, or transposed.
//
// Such a sign keeps its vertical offset from its part's top (see
// layout/partrows.h); left at that height, it would sit on the beam or in
// the notes of a note that moved. One that the user placed (dragged, or
// moved up or down) keeps its distance from its note's head; any other
// stands where the program puts it: clear of its note's heads and stem,
// on the side it stood on.
#include <vector>

#include "score/item.h"

namespace qs {

class TQSMark;
class TQSMeasure;
class TQSNote;
class TQSScore;

// The signs at a note this decides for. Staccato and tenuto marks the
// layout itself places beside their note are not among them.
bool IsSignAtNote(const TQSItem& item);

// Whether the user placed the sign, and marking it so (byte 1 of its
// block, bit 0; the program writes nothing else there for these kinds).
bool PlacedByUser(const TQSMark& sign);
void SetPlacedByUser(TQSMark& sign);

// In a clip of copied music only: the sign's vertical offset is its
// distance from its note's head (SignFromHead), for the paste to put it at
// the note it lands on (byte 1 of its block, bit 1).
bool OffsetFromHead(const TQSMark& sign);
void SetOffsetFromHead(TQSMark& sign, bool on);

// The note a sign stands at: of its staff and voice at its tick, else of
// its staff there; nullptr when none.
const TQSNote* NoteOfSign(const TQSMeasure& m, const TQSMark& sign);

// The sign's distance from the middle of its note's head, in the units of
// its vertical offset (up negative), by the last layout; staffTop is the
// offset of its staff's top line (StaffDropOf).
int SignFromHead(const TQSScore& score, const TQSMark& sign, const TQSNote& note, int staffTop);

// A sign and where it stood against its note before the note moved.
struct TSignAtNote {
  TQSMark* Sign = nullptr;
  int FromHead = 0;
};

// Puts each sign at its note as the last layout shows it: the user's at
// their distance from the head, the others clear of the note on their side
// (several there one beyond the other). A sign without a note stands as
// if its note's head were on the middle line. True when an offset changed (the layout is to run again).
bool PutSignsAtNotes(const TQSScore& score, const std::vector<TSignAtNote>& signs);

}  // namespace qs
