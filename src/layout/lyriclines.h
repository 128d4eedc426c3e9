#pragma once
// The lines lyrics stand on under a staff. A syllable stands where its
// vertical offset puts it; where two lines of one staff would share a
// height (a soprano and an alto on one staff, each with its words, or a
// second verse typed on the first one's line), the later line (by verse,
// then voice) goes one verse line lower, and every line below moves down
// with it, so that no two lines are written over each other.
#include <cstdint>
#include <map>
#include <tuple>

namespace qs {

class TQSScore;
class TQSPart;

// How far below the staff's top line the lyrics of a verse (from 1)
// stand, in layout units: two staff spaces more for each verse, the first
// clear of notes a few ledger lines below the staff.
int VerseOffsetY(const TQSScore& score, int verse);
// The distance from one verse line to the next, in layout units.
int VerseSpacing(const TQSScore& score);

class TLyricLines {
 public:
  // Reads the syllables of every measure of a part.
  explicit TLyricLines(const TQSPart& part, int spacing);
  // How many verse lines a syllable of this staff/voice byte and verse
  // moves down from where its offset puts it.
  int LinesDown(uint8_t staffVoice, int verse) const;
  // The distance from one verse line to the next they were read with.
  int Spacing() const { return spacing_; }

 private:
  int spacing_;
  // (staff, verse, voice) -> lines down.
  std::map<std::tuple<int, int, int>, int> down_;
};

}  // namespace qs
