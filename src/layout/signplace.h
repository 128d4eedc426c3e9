#pragma once
// Where a sign at a note (a fermata, accent, fingering, trill or other
// ornament, breath or bowing mark, a staccato or tenuto mark the layout
// does not place by itself) stands when its note moves: pasted onto
// another staff, clef or voice, transposed, or moved up or down.
//
// Such a sign keeps a vertical offset of its own (most kinds from their
// part's top, see score/partrows.h); left at that height it stays where
// the note was, far from a note that moved. Its place is what the page
// showed: on which side of its chord it stood (above or below) and how far
// from the chord's end on that side (the outermost head, or the stem's end
// where the stem points that way). That place is read from the layout
// before the note moves, and the sign is put back at it once the layout
// has placed the note anew.
#include <optional>
#include <vector>

#include "score/item.h"

namespace qs {

class TQSMark;
class TQSMeasure;
class TQSNote;

// The signs at a note this decides for. Staccato and tenuto marks the
// layout itself places beside their note are not among them.
bool IsSignAtNote(const TQSItem& item);

// The note a sign stands at: of its staff and voice at its tick, else of
// its staff there (grace notes aside); nullptr when none.
const TQSNote* NoteOfSign(const TQSMeasure& m, const TQSMark& sign);

// A sign's place at its note's chord. Gap is the distance between the
// sign and the chord's end on its side (positive: clear of the chord), in
// the units of the sign's vertical offset (a staff and score at 100 %).
struct TSignPlace {
  bool Above = true;
  int Gap = 0;
};

// The sign's place at its note as the last layout drew them; none when
// either is not laid out.
std::optional<TSignPlace> SignPlaceOf(const TQSMark& sign);

// A sign and the place it is to keep.
struct TSignAtNote {
  TQSMark* Sign = nullptr;
  TSignPlace Place;
};

// Puts each sign at its place by the present layout (a sign or note not
// laid out stays). True when an offset changed: the layout is to run again.
bool PutSignsAtNotes(const std::vector<TSignAtNote>& signs);

// In a clip of copied music only, the sign carries its place along in
// fields it does not use otherwise (byte 1 of its block, bits 6 and 7, and
// the angle word): a version of the program that knows nothing of it
// pastes the sign at its height by the staff, as before.
void StoreSignPlace(TQSMark& sign, const TSignPlace& place);
bool HoldsSignPlace(const TQSMark& sign);
// The place a pasted sign carries, taken off it (the fields cleared).
std::optional<TSignPlace> TakeSignPlace(TQSMark& sign);

}  // namespace qs
