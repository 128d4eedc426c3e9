#pragma once
// The MusicXML reader's barline being read: its mark, where it stands, and
// the ending (volta) it begins or ends.
#include <string>
#include <unordered_set>

#include "score/marks.h"

namespace qs {
namespace mxml {

struct TBarlineState {
  TQSMark* Mark = nullptr;
  int Depth = -1;
  int Position = 0;
  // Whether it stands at the measure's right; the marks of the barlines
  // that do, one for every part however long its own measure.
  bool AtRight = true;
  std::unordered_set<const TQSItem*> RightMarks;
  std::string EndingNumber, EndingType;
};

}  // namespace mxml
}  // namespace qs
