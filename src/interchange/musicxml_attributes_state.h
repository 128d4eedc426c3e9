#pragma once
// The MusicXML reader's measure attributes: the time, key and clef being
// read, the tuning and transposition of the part, and the key in force.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "interchange/musicxml_tags.h"
#include "score/marks.h"
#include "score/part.h"

namespace qs {
namespace mxml {

struct TAttributeState {
  // The column's time signature the time being read sets (none for a
  // part whose signature the score does not show), and its beats.
  TQSMark* Time = nullptr;
  int Beats = 4;
  TQSMark* Key = nullptr;
  TQSMark* Clef = nullptr;
  std::string ClefSign;
  int ClefLine = 0, ClefOctave = 0;
  int TuningLine = 0;
  // The strings whose tuning this attributes element gave: the file gives
  // what they sound, the staff keeps what they are written as, so a
  // transposition read after them moves them too.
  std::vector<std::pair<TQSStaff*, int>> TunedStrings;
  int TransposeChromatic = 0, TransposeOctaves = 0;
  std::string TimeSymbol;
  // The key in force in each part (fifths).
  std::map<const TQSPart*, int> KeyInForce;

  void UpdateClefKind() {
    if (Clef) Clef->Fields.Kind = ClefKindOfMusicXml(ClefSign, ClefLine, ClefOctave);
  }
};

}  // namespace mxml
}  // namespace qs
