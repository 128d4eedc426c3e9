#pragma once
// The MusicXML reader's note pass: the note, rest or forward being read,
// what it has read of its duration, voice, dots and time modification, and
// the last mark it made.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "interchange/importitems.h"
#include "interchange/musicxml_tags.h"
#include "score/marks.h"
#include "score/notes.h"

namespace qs {
namespace mxml {

struct TNoteState {
  TQSNote* Note = nullptr;
  TQSPause* Rest = nullptr;
  TItemInfo* Info = nullptr;  // of the current note or rest
  int Depth = -1;             // depth of the note or forward being read
  size_t Element = 0;         // index of the note's tag
  bool DurationRead = false;
  bool VoiceRead = false;
  std::optional<int> Octave;  // as the file gives it
  bool ForwardRest = false;
  int Dots = 0;
  int TupletActual = 0, TupletNormal = 0;  // the note's time-modification
  int TupletNormalType = 0;                // ticks of its normal-type, 0 for the note's own
  TQSMark* Mark = nullptr;
  // Percussion: the note's instrument, and whether it is unpitched.
  std::string Instrument;
  bool Unpitched = false;
  // The beam being read in each voice (per part and file voice), by its
  // number among the file's beams (0 none open).
  std::map<std::pair<const TQSPart*, int>, int> Beams;
  int BeamCount = 0;

  // The elements that make a sign at a note.
  static bool IsNoteSign(int code) {
    using namespace mx;
    switch (code) {
      case Accent: case StrongAccent: case BreathMark: case TrillMark: case Mordent: case InvertedMordent:
      case Turn: case InvertedTurn: case UpBow: case DownBow: case Fingering:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace mxml
}  // namespace qs
