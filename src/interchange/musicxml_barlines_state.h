#pragma once
// The MusicXML reader's barline being read: its mark, where it stands, and
// the ending (volta) it begins or ends.
#include <string>

#include "score/marks.h"

namespace qs {
namespace mxml {

struct TBarlineState {
  TQSMark* Mark = nullptr;
  int Depth = -1;
  int Position = 0;
  std::string EndingNumber, EndingType;
};

}  // namespace mxml
}  // namespace qs
