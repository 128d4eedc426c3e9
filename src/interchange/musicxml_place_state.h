#pragma once
// Where the MusicXML reader stands: the part and measure being read, the
// position in the measure and the file's divisions of a quarter note.
#include "score/measure.h"
#include "score/part.h"
#include "score/timing.h"

namespace qs {
namespace mxml {

struct TPlaceState {
  TQSPart* Part = nullptr;
  TQSMeasure* Measure = nullptr;
  TQSStaff* LastStaff = nullptr;  // the staff last named by a staff number
  int Divisions = 1;
  int Position = 0;
  int LastStart = 0;  // where the last note or rest with a duration began
  int MeasureLength = kTicksWhole;
  int PartsRead = 0;
};

}  // namespace mxml
}  // namespace qs
