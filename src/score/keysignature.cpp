#include "score/keysignature.h"

namespace qs {

int KeyFifths(int kind) {
  if (kind >= 1 && kind <= 7) return kind;
  if (kind >= 11 && kind <= 17) return 10 - kind;
  return 0;
}

uint8_t KeyKindOfFifths(int fifths) {
  if (fifths > 7 || fifths < -7) return 0;
  return static_cast<uint8_t>(fifths >= 0 ? fifths : 10 - fifths);
}

uint8_t KeyWrittenFor(int kind, int fromShift, int toShift) {
  const int semitones = fromShift - toShift;
  if (semitones % 12 == 0) return KeyKindOfFifths(KeyFifths(kind));
  // A semitone up is seven fifths up, within the twelve keys.
  int fifths = ((KeyFifths(kind) + 7 * semitones) % 12 + 12) % 12;
  if (fifths > 6) fifths -= 12;
  return KeyKindOfFifths(fifths);
}

}  // namespace qs
