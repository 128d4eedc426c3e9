#pragma once
// The notes a piece shows as they sound: each note with the notes of its
// key tied on from it, at its onset from the start of the piece and with
// the length of the whole chain. Shared by the MIDI tests and the
// midi_roundtrip tool.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/timing.h"

namespace qs::test {

// A note of a file or of a score: channel, key, onset and length in score
// ticks from the start of the piece; of a score also its part.
struct TSoundingNote {
  int Channel, Key;
  int64_t Start, Length;
  int Part = 0;
};

inline bool HasTie(const TQSNote& n) {
  for (TQSItem* item : n.Items)
    if (item->ItemType == kind::Liga) return true;
  return false;
}

inline std::vector<uint16_t> ColumnMeters(const TQSPiece& piece) {
  std::vector<uint16_t> meters;
  for (int c = 0; c < piece.ColumnCount(); ++c)
    for (TQSItem* item : piece.GetColumn(c)->Items)
      if (item->ItemType == kind::Meter) meters.push_back(static_cast<TQSMark*>(item)->Fields.Value);
  return meters;
}

// Where each measure starts (and the last one ends) by the time signatures
// of the columns and the piece's upbeat.
inline std::vector<int64_t> MeterStarts(const TQSPiece& piece) {
  std::vector<int64_t> starts{0};
  uint16_t meter = MakeMeter(4, 4);
  for (int c = 0; c < piece.ColumnCount(); ++c) {
    for (TQSItem* item : piece.GetColumn(c)->Items)
      if (item->ItemType == kind::Meter) meter = static_cast<TQSMark*>(item)->Fields.Value;
    const int length = c == 0 && HasUpbeat(piece.Auftakt()) ? UpbeatLength(piece.Auftakt()) : MeterLength(meter);
    starts.push_back(starts.back() + length);
  }
  return starts;
}

// The same by the measure lengths of the last layout pass. The parts of a
// piece need not hold as many measures each (a part gets its measures as
// music comes into them); the piece runs as far as its longest part, and
// a measure's length is that of its slot, whichever part holds it.
inline std::vector<int64_t> LayoutStarts(const TQSPiece& piece) {
  std::vector<int64_t> starts{0};
  for (int m = 0;; ++m) {
    const TQSMeasure* measure = nullptr;
    for (int p = 0; p < piece.PartCount() && !measure; ++p)
      if (m < piece.GetPart(p)->MeasureCount()) measure = piece.GetPart(p)->GetMeasure(m);
    if (!measure) return starts;
    starts.push_back(starts.back() + measure->MeasureLength());
  }
}

// A note continues a tied note of its key and staff/voice that ends where
// it starts, as the layout plays it: a note of another voice starting
// there on the key is struck anew. The notes are taken in the order they
// sound, whatever order their measure keeps them in.
inline std::vector<TSoundingNote> ScoreNotes(const TQSPiece& piece, const std::vector<int64_t>& starts) {
  std::vector<TSoundingNote> notes;
  for (int p = 0; p < piece.PartCount(); ++p) {
    const TQSPart& part = *piece.GetPart(p);
    // A tied note waiting for its continuation: staff/voice, key and end ->
    // its index.
    std::map<std::tuple<int, int, int64_t>, size_t> open;
    std::vector<std::pair<int64_t, const TQSNote*>> byOnset;
    for (int m = 0; m < part.MeasureCount() && m + 1 < int(starts.size()); ++m)
      for (TQSItem* item : part.GetMeasure(m)->Items)
        if (item->ItemType == kind::Note)
          byOnset.emplace_back(starts[size_t(m)] + item->TimePosition(), static_cast<const TQSNote*>(item));
    std::stable_sort(byOnset.begin(), byOnset.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [start, note] : byOnset) {
      const TQSNote& n = *note;
      size_t index;
      if (auto it = open.find({n.Fields.StaffVoice, n.SoundingKey, start}); it != open.end()) {
        index = it->second;
        open.erase(it);
        notes[index].Length += n.Fields.RealLength;
      } else {
        index = notes.size();
        notes.push_back({part.Fields.Channel, n.SoundingKey, start, n.Fields.RealLength, p});
      }
      if (HasTie(n)) open[{n.Fields.StaffVoice, n.SoundingKey, start + n.Fields.RealLength}] = index;
    }
  }
  return notes;
}

// A measure's rhythm as the score keeps it: each note's place, real length,
// written value and pitch, then each tuplet's level, count, written value,
// place and slots. An import of the same music from MIDI and from
// MusicXML gives the same text.
inline std::string RhythmOf(const TQSMeasure& m) {
  std::string s;
  for (const TQSItem* item : m.Items)
    if (item->ItemType == kind::Note) {
      const auto& n = *static_cast<const TQSNote*>(item);
      s += std::to_string(n.Fields.Time) + "+" + std::to_string(n.Fields.RealLength) + "/" +
           std::to_string(n.Fields.Length) + "p" + std::to_string(n.Fields.Pitch) + " ";
    }
  std::vector<std::string> tuplets;  // in order of level and place, whatever the order of the items
  for (const TQSItem* item : m.Items)
    if (item->ItemType == kind::Tuplet) {
      const auto& t = *static_cast<const TQSMark*>(item);
      std::string text = "[" + std::to_string(t.TupletLevel) + ":" + std::to_string(t.Fields.Kind) + "x" +
                         std::to_string(t.Fields.Value) + "@" + std::to_string(t.Fields.Time) + " slots";
      for (int16_t slot : t.TupletLengths) text += " " + std::to_string(slot);
      tuplets.push_back(text + "]");
    }
  std::sort(tuplets.begin(), tuplets.end());
  for (const std::string& t : tuplets) s += t;
  return s;
}

}  // namespace qs::test
