#pragma once
// The texts a Standard MIDI File holds, as another program reads them:
// the data of its text events of every kind (text, rights, track and
// instrument names, lyrics, markers, cue points), track by track.
#include <string>
#include <vector>

#include "base/stream.h"
#include "interchange/midi_file.h"

namespace qs::test {

inline std::vector<std::string> MidiTexts(TStream& file) {
  std::vector<std::string> texts;
  for (const std::vector<TMidiEvent>& track : ReadMidiFile(file).Tracks)
    for (const TMidiEvent& e : track)
      if (e.IsMeta() && e.Data1 >= midi::MetaText && e.Data1 <= midi::MetaCuePoint) texts.push_back(e.Data);
  return texts;
}

}  // namespace qs::test
