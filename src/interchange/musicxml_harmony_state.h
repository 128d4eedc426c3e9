#pragma once
// The MusicXML reader's chord symbols: the chord being read, the degree
// being read, and its guitar frame.
#include <cstdint>
#include <string>
#include <vector>

#include "base/strings.h"
#include "interchange/musicxml_tags.h"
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

  // The kind rewrites the code to the kind's elements, the root and bass
  // kept; "none" is no chord; an unknown kind leaves the root alone.
  void SetKind(const std::string& name) {
    std::vector<uint8_t>& c = Code();
    if (SameText(name, kHarmonyNoChord)) {
      c = {0, 0};
      return;
    }
    const THarmonyKindCode* k = nullptr;
    for (int i = 0; i < kHarmonyKindCount; ++i)
      if (SameText(name, MusicXmlNames[static_cast<size_t>(kFirstHarmonyKind + i)]))
        k = &HarmonyKindCodes[static_cast<size_t>(i)];
    for (const THarmonyOtherKind& other : HarmonyOtherKinds)
      if (!k && SameText(name, other.Name)) k = &other.Code;
    if (!k) return;
    const bool hasBass = c[chordcode::kHasBassOffset] != 0;
    const uint8_t bass = hasBass ? c.back() : 0;
    c = {static_cast<uint8_t>(1 + k->Count), static_cast<uint8_t>(hasBass ? 1 : 0), c[chordcode::kRootOffset]};
    c.insert(c.end(), k->Elements.begin(), k->Elements.begin() + k->Count);
    if (hasBass) c.push_back(bass);
  }
};

}  // namespace mxml
}  // namespace qs
