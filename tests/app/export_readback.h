#pragma once
// What a score's Standard MIDI File export strikes, read back from the
// file: each key with its onset and length in file ticks.
#include <algorithm>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

#include "base/stream.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "score/score.h"

namespace qs::test {

struct TStruck {
  int Key;
  int64_t Start, Length;
  bool operator==(const TStruck&) const = default;
};
inline void PrintTo(const TStruck& s, std::ostream* os) {
  *os << "key " << s.Key << " at " << s.Start << " for " << s.Length;
}

// The keys a Standard MIDI File strikes, by onset (then key).
inline std::vector<TStruck> StruckKeysOf(TStream& in) {
  const TMidiFile file = ReadMidiFile(in);
  std::vector<TStruck> struck;
  for (const auto& track : file.Tracks) {
    std::map<int, int64_t> on;
    for (const TMidiEvent& e : track) {
      if (e.Command() == 0x90 && e.Data2 > 0) {
        on[e.Data1] = e.Tick;
      } else if ((e.Command() == 0x80 || e.Command() == 0x90) && on.count(e.Data1)) {
        struck.push_back({e.Data1, on[e.Data1], e.Tick - on[e.Data1]});
        on.erase(e.Data1);
      }
    }
  }
  std::sort(struck.begin(), struck.end(), [](const TStruck& a, const TStruck& b) {
    return std::tie(a.Start, a.Key, a.Length) < std::tie(b.Start, b.Key, b.Length);
  });
  return struck;
}

// The keys the export strikes, by onset (then key).
inline std::vector<TStruck> StruckKeys(const TQSScore& score) {
  TMemoryStream out;
  ExportMidiFile(score, out);
  TMemoryStream in(out.Bytes());
  return StruckKeysOf(in);
}

}  // namespace qs::test
