#pragma once
// Tuplets nested inside tuplets, as MusicXML writes them: each level is a
// <tuplet> element with its number (1 the outer, 2 the inner), its start
// and stop, and its own ratio in <tuplet-actual>/<tuplet-normal>, while
// the note's <time-modification> holds the product of the two ratios.
// The reader keeps here what the elements of the note being read say and
// which levels each voice has open.
#include <cstdint>
#include <unordered_map>
#include <array>
#include <vector>

namespace qs {
namespace mxml {

// One <tuplet> element of the note being read.
struct TTupletElement {
  int Number = 1;
  bool Start = false, Stop = false;
  int Actual = 0, Normal = 0;  // the counts of <tuplet-actual>/<tuplet-normal>; 0 not given
  int Unit = 0;                // ticks of the value of <tuplet-actual>'s <tuplet-type>; 0 not given
  bool ShowBoth = false;       // show-number="both"
};

// A tuplet level a voice has open, and (for the inner level) the real
// time of its slots.
struct TOpenTupletLevel {
  bool Open = false;
  int Actual = 0, Normal = 0, Unit = 0;
  bool ShowBoth = false;
  int Start = -1;
  std::vector<int16_t> Slots;
};

class TTupletLevels {
 public:
  // The elements of the note being read; Inner while the attributes of a
  // number-2 element are read.
  std::vector<TTupletElement> Note;
  bool Inner = false;

  void BeginNote() {
    Note.clear();
    Inner = false;
  }
  TTupletElement* Current() { return Note.empty() ? nullptr : &Note.back(); }

  // The voice's two levels, with the starts of the note's elements taken
  // in: level 0 the outer tuplet, level 1 the inner one.
  TOpenTupletLevel* OpenLevels(int voiceKey) {
    TOpenTupletLevel* levels = voices_[voiceKey].data();
    for (const TTupletElement& e : Note) {
      if (!e.Start || e.Number < 1 || e.Number > 2) continue;
      TOpenTupletLevel& l = levels[e.Number - 1];
      l = TOpenTupletLevel{};
      l.Open = true;
      l.Actual = e.Actual;
      l.Normal = e.Normal;
      l.Unit = e.Unit;
      l.ShowBoth = e.ShowBoth;
    }
    return levels;
  }
  // Closes the levels the note's elements stop.
  void CloseStopped(int voiceKey) {
    auto it = voices_.find(voiceKey);
    if (it == voices_.end()) return;
    for (const TTupletElement& e : Note)
      if (e.Stop && e.Number >= 1 && e.Number <= 2) it->second[static_cast<size_t>(e.Number - 1)].Open = false;
  }

 private:
  std::unordered_map<int, std::array<TOpenTupletLevel, 2>> voices_;
};

}  // namespace mxml
}  // namespace qs
