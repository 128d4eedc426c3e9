#pragma once
// Where the MusicXML reader stands: the part and measure being read, the
// position in the measure and the file's divisions of a quarter note.
#include <cstdint>
#include <map>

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
  // Where the reader stands in the measure in the file's divisions, and
  // the ticks at which the notes and rests read so far begin and end, by
  // their places in divisions. A tuplet's members take its slots, rounded
  // shares of its length: a backup or forward to a member's place lands
  // on the member's tick, not on its duration converted on its own.
  int64_t FilePosition = 0;
  std::map<int64_t, int> Places;
  // Whether the reader stands where a tuplet member's slot ends.
  bool OnTupletSlot = false;
  int MeasureLength = kTicksWhole;
  int PartsRead = 0;
};

}  // namespace mxml
}  // namespace qs
