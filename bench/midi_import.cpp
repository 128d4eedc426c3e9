// Importing a Standard MIDI File of 1,000 measures in 8 tracks: eighth-note
// lines, chords, a low piano line on two staves, drums in sixteenths; a
// played file of 16 tracks of 2,000 notes each, imported and laid out; and
// files of many markers or key signatures.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/interchange/midi_smf_writer.h"
#include "base/stream.h"
#include "generated_score.h"
#include "interchange/midi_import.h"
#include "layout/layout.h"
#include "score/score.h"

namespace {

constexpr int kMeasures = 1000;
constexpr int Q = 480;  // ticks per quarter note

// The file imported with the choices a user makes in the import dialog:
// a 32nd grid, track names, triplets and clefs chosen by range.
void ImportWithDialogChoices(qs::TQSScore& score, const qs::test::TBytesVec& bytes) {
  score.RecordQuantize = 32;
  score.ImportTrackNames = 1;
  score.ImportTriplets = 1;
  score.ImportAutoClefs = 1;
  qs::TMemoryStream stream(bytes);
  qs::ImportMidiFile(score, stream);
}

qs::test::TBytesVec LargeFile() {
  qs::test::TSmfFile f(Q);
  qs::test::TSmfTrack& conductor = f.Track();
  conductor.Meta(0, 3, "Benchmark").TimeSignature(0, 4, 2).KeySignature(0, 2).Tempo(0, 500000);
  for (int m = 0; m < kMeasures; m += 100) conductor.Tempo(m * 4 * Q, 400000 + m * 100);
  static constexpr int kScale[8] = {0, 2, 4, 5, 7, 9, 11, 12};
  for (int t = 0; t < 8; ++t) {
    const int channel = t == 7 ? 9 : t;
    qs::test::TSmfTrack& track = f.Track();
    track.Meta(0, 3, "Track " + std::to_string(t)).Program(0, channel, t == 6 ? 0 : 40 + t);
    for (int m = 0; m < kMeasures; ++m) {
      const int bar = m * 4 * Q;
      if (t < 4) {
        for (int i = 0; i < 8; ++i) track.Note(channel, 60 + 12 * (t % 2) + kScale[(i + m + t) % 8], bar + i * Q / 2, Q / 2 - 10);
      } else if (t < 6) {
        for (int i = 0; i < 4; ++i)
          for (int k : {0, 4, 7}) track.Note(channel, 55 + kScale[(i + m) % 8] + k, bar + i * Q, Q - 20);
      } else if (t == 6) {
        track.Note(channel, 36 + (m % 12), bar, 2 * Q - 5).Note(channel, 72 + (m % 5), bar + 2 * Q, 2 * Q - 5);
      } else {
        for (int i = 0; i < 16; ++i) track.Note(channel, i % 4 == 0 ? 36 : 42, bar + i * Q / 4, Q / 8);
      }
    }
  }
  return f.Bytes();
}

void BM_ImportMidi1000Measures8Tracks(benchmark::State& state) {
  const qs::test::TBytesVec bytes = LargeFile();
  for (auto _ : state) {
    qs::TQSScore score;
    ImportWithDialogChoices(score, bytes);
    benchmark::DoNotOptimize(score.PieceCount());
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ImportMidi1000Measures8Tracks)->Unit(benchmark::kMillisecond);

// 16 tracks of 2,000 notes each, one channel each (the tenth the drums),
// as played in: starts and lengths a few ticks off the grid, velocities
// that vary; lines of eighths and sixteenths, dotted rhythms, triplets,
// three-note chords and held bass notes.
constexpr int kTracks16 = 16, kNotesPerTrack = 2000;
qs::test::TBytesVec PlayedFile() {
  qs::test::TSmfFile f(Q);
  f.Track().Meta(0, 3, "Played").TimeSignature(0, 4, 2).KeySignature(0, -1).Tempo(0, 600000);
  static constexpr int kScale[8] = {0, 2, 4, 5, 7, 9, 10, 12};
  for (int t = 0; t < kTracks16; ++t) {
    qs::test::TSmfTrack& track = f.Track();
    track.Meta(0, 3, "Track " + std::to_string(t + 1)).Program(0, t, (t * 7) % 128);
    const int low = t == 9 ? 36 : 36 + (t % 5) * 7;
    int tick = 0, notes = 0, n = 0;
    while (notes < kNotesPerTrack) {
      const int phrase = (n / 16 + t) % 5;
      const int jitter = (n * 7 + t * 3) % 9 - 4;
      const int velocity = 60 + (n * 13 + t) % 50;
      const int key = low + kScale[(n + t) % 8] + 12 * ((n / 8) % 2);
      auto note = [&](int k, int at, int length) {
        track.Note(t, k, std::max(at + jitter, 0), std::max(length - 6 + jitter, 10), velocity);
        ++notes;
      };
      int step = Q / 2;
      if (t == 9) {
        step = Q / 4;
        note(n % 4 == 0 ? 36 : n % 4 == 2 ? 38 : 42, tick, Q / 8);
      } else if (phrase == 0) {  // eighths
        note(key, tick, step);
      } else if (phrase == 1) {  // sixteenths
        step = Q / 4;
        note(key, tick, step);
      } else if (phrase == 2) {  // a dotted eighth and a sixteenth
        step = n % 2 ? Q / 4 : 3 * Q / 4;
        note(key, tick, step);
      } else if (phrase == 3) {  // triplet eighths
        step = Q / 3;
        note(key, tick, step);
      } else {  // a chord of three, or a held bass note below it
        step = Q;
        for (int k : {0, 4, 7}) note(key + k, tick, step);
        if (n % 4 == 0) note(low - 12, tick, 4 * Q);
      }
      tick += step;
      ++n;
    }
  }
  return f.Bytes();
}

// What the user waits for after choosing the import options: the file
// read into notation and laid out.
void BM_ImportMidi16TracksOf2000Notes(benchmark::State& state) {
  const qs::test::TBytesVec bytes = PlayedFile();
  const bool layout = state.range(0) != 0;
  if (layout) {
    qs::bench::Setup();
    qs::InstallLayout();
  }
  int pages = 0;
  for (auto _ : state) {
    qs::TQSScore score;
    ImportWithDialogChoices(score, bytes);
    if (layout) {
      qs::LayoutScore(score, 0);
      pages = score.LaidOutPages;
    }
    benchmark::DoNotOptimize(score.PieceCount());
  }
  state.counters["bytes"] = double(bytes.size());
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ImportMidi16TracksOf2000Notes)->ArgName("layout")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A file of n markers, lyrics or key signatures in its conductor track, one
// every 32nd note, and one note a measure in a track of its own: the texts
// and keys join the part in one pass, so the time grows linearly with n.
constexpr int kKeys = 0x59;
qs::test::TBytesVec MetaEventFile(int n, int type) {
  qs::test::TSmfFile f(Q);
  qs::test::TSmfTrack& conductor = f.Track();
  conductor.TimeSignature(0, 4, 2);
  for (int i = 0; i < n; ++i) {
    if (type == kKeys) conductor.KeySignature(i * Q / 8, 1 + i % 7);
    else conductor.Meta(i * Q / 8, type, "m" + std::to_string(i % 100));
  }
  qs::test::TSmfTrack& notes = f.Track();
  for (int m = 0; m <= n / 32; ++m) notes.Note(0, 60 + m % 12, m * 4 * Q, Q);
  return f.Bytes();
}

void ImportMetaEvents(benchmark::State& state, int type) {
  const qs::test::TBytesVec bytes = MetaEventFile(static_cast<int>(state.range(0)), type);
  for (auto _ : state) {
    qs::TQSScore score;
    qs::TMemoryStream stream(bytes);
    qs::ImportMidiFile(score, stream);
    benchmark::DoNotOptimize(score.PieceCount());
  }
  state.SetComplexityN(state.range(0));
  state.counters["bytes"] = double(bytes.size());
}
void BM_ImportMidiMarkers(benchmark::State& state) { ImportMetaEvents(state, 6); }
void BM_ImportMidiLyrics(benchmark::State& state) { ImportMetaEvents(state, 5); }
void BM_ImportMidiKeySignatures(benchmark::State& state) { ImportMetaEvents(state, kKeys); }
BENCHMARK(BM_ImportMidiMarkers)->RangeMultiplier(4)->Range(3125, 200000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMidiLyrics)->RangeMultiplier(4)->Range(3125, 200000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMidiKeySignatures)->RangeMultiplier(4)->Range(3125, 200000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
