#pragma once
// Key signatures as key marks keep them in their Kind: 0..7 sharps, and
// 10 + n for n flats (11..17; 10 stands for none, as 0 does).
#include <cstdint>

namespace qs {

// The key as a count of fifths: sharps positive, flats negative; kinds out
// of range count as no key.
int KeyFifths(int kind);
// The kind of a key of fifths (-7..7).
uint8_t KeyKindOfFifths(int fifths);

// The key signature a part whose notes sound `toShift` semitones off
// writes for the key a part sounding `fromShift` off writes as `kind`:
// both then sound in one key. A B-flat instrument (-2) reads concert
// D major (no shift) as E major. Parts that sound alike, or whole octaves
// apart, keep the key as written; otherwise the key of fewer accidentals
// is chosen, sharps where six of either would do.
uint8_t KeyWrittenFor(int kind, int fromShift, int toShift);

}  // namespace qs
