#pragma once
// The MusicXML reader's measure attributes: the time, key and clef being
// read, the tuning and transposition of the part, and the key in force.
#include <map>
#include <string>

#include "interchange/musicxml_tags.h"
#include "score/marks.h"
#include "score/part.h"

namespace qs {
namespace mxml {

struct TAttributeState {
  TQSMark* Time = nullptr;
  TQSMark* Key = nullptr;
  TQSMark* Clef = nullptr;
  std::string ClefSign;
  int ClefLine = 0, ClefOctave = 0;
  int TuningLine = 0;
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
