#pragma once
// The MusicXML reader's direction pass: the direction being read (where it
// began, its staff, placement, words and dynamics, its metronome mark, the
// tempo of its sound, an octave shift and line brackets) and the tempo in
// force.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/strings.h"
#include "interchange/musicxml_tags.h"
#include "score/dynamics.h"
#include "score/marks.h"

namespace qs {
namespace mxml {

// A line bracket of the direction being read.
struct TBracketRead {
  std::string Type;
  int Number = 1;
  std::string LineEnd;
};

struct TDirectionState {
  int Depth = -1;
  size_t Index = 0;  // of the direction element in the tag list
  int Position = 0;
  // Where it began in the file's divisions, and how many items its measure
  // and the measure's column held then: those made after are its own.
  int64_t FilePlace = 0;
  size_t MeasureItems = 0, ColumnItems = 0;
  // Its offset names a place past the notes read so far (in divisions):
  // its items stand there once the measure's notes are read.
  std::optional<double> LaterPlace;
  int Staff = 0;
  bool Above = false;  // its placement
  TQSLyric* Words = nullptr;  // its last words above the staff
  TQSLyric* Term = nullptr;   // its first words anywhere
  std::vector<TQSItem*> Items;  // its words and dynamics
  // The quarter-note tempo in force where the first part is being read, as
  // playback will have it; 0 in the other parts, whose directions come
  // after the first part's tempos.
  double TempoInForce = 0;
  std::string BeatUnit;
  int BeatDots = 0;
  double PerMinute = 0;
  double SoundQuarters = 0;  // the tempo of its sound
  // Its jump, from its words or its sound: a D.S. or D.C., or where the
  // music leaves for the coda ("To Coda") or ends ("Fine") the second time.
  enum TJump : uint8_t { jNone, jDalSegno, jDaCapo, jToCoda, jFine };
  TJump Jump = jNone;
  // The words that name its jump, as the file writes them (none when only
  // its sound jumps).
  std::string JumpWords;
  // Its coda sign: the coda itself, or the sign of its "To Coda" or Fine.
  bool CodaSign = false;
  std::string ShiftType;
  int ShiftNumber = 1;  // tells stacked shifts of a staff apart
  bool ShiftRead = false;
  std::vector<TBracketRead> BracketsRead;
  // A pedal change: its release, which stands where its press is placed.
  TQSMark* PedalRelease = nullptr;
  TQSMark* PedalPress = nullptr;
  // The dynamics element being read: the letters of its parts, and how
  // many parts, the code of the first when it is a letters element.
  TQSMark* Dynamics = nullptr;
  int DynamicsDepth = -1;
  bool DynamicsKindSet = false;
  std::string DynamicsLetters;
  int DynamicsParts = 0;
  int DynamicsFirstCode = 0;

  void StartDynamics() {
    DynamicsKindSet = false;
    DynamicsLetters.clear();
    DynamicsParts = DynamicsFirstCode = 0;
  }

  // A part of a dynamics element: a letters element (code) or letters of
  // no element of their own (code 0).
  void DynamicsPart(std::string_view letters, int code) {
    if (DynamicsParts++ == 0) DynamicsFirstCode = code;
    DynamicsLetters += Trim(letters);
  }

  // The code of the sign the dynamics element's parts make together: one
  // letters element is its own; several letters one sign when they spell
  // one ("f" and "p" are fp); 0 for none.
  int DynamicsCode() const {
    return DynamicsParts == 1 ? DynamicsFirstCode : DynamicsParts > 1 ? ElementCode(DynamicsLetters) : 0;
  }

  // The kind of a dynamics letter element: its own, -1 where no kind
  // stands for its letters (they are kept as written, not as another kind).
  static int DynamicsKindOf(int code) {
    for (int k = 0; k < dynamic::kLetterKindCount; ++k)
      if (SameText(ElementName(code), dynamic::kLetters[k])) return k;
    return -1;
  }
};

}  // namespace mxml
}  // namespace qs
