#pragma once
// The MusicXML reader's chord symbols: the chord being read, the degree
// being read, and its guitar frame.
#include <cstdint>
#include <string>
#include <vector>

#include "score/chordcode.h"
#include "score/marks.h"

namespace qs {
namespace mxml {

// The strings and frets a chord frame may have; the finger that is the thumb.
constexpr int kMaxFrameStrings = 12, kMaxFrameFrets = 24, kFrameThumb = 5;

// A string of the chord frame being read.
struct TFrameNote {
  int String = 0, Fret = -1, Finger = 0;
  bool BarreStart = false;
};

struct THarmonyState {
  TQSChord* Chord = nullptr;
  bool ChordInHarmony = false;  // the harmony being read made Chord
  int DegreeValue = 0, DegreeAlter = 0;  // of the <degree> being read
  // The chord frame being read (musicxml_read_harmony.cpp).
  int FrameDepth = -1;
  int FrameStrings = 6, FrameFrets = 4, FrameFirstFret = 0;
  std::vector<TFrameNote> FrameNotes;
  TQSFrame* Frame = nullptr;  // the frame of the harmony being read

  std::vector<uint8_t>& Code() { return Chord->Definition; }
};

}  // namespace mxml
}  // namespace qs
