// Files played at a keyboard rather than written by a program: onsets a
// little early or late and notes let go a little before their time, as a
// player's are. Tuplets, the hands of a keyboard part and the rests of the
// voices must come out of them as the music was written. Files use 96
// ticks to a quarter note.
#include "midi_test_support.h"

namespace qs::test {
namespace {

constexpr int Q = 96;

// Plays notes {key, start, length} as a keyboard player would: each onset
// moved by up to 3 ticks either way (about 15 ms at 120 beats a minute),
// each note let go up to 8 ticks early. The same notes are always played
// the same way.
class TPlayer {
 public:
  explicit TPlayer(uint32_t seed = 7) : state_(seed) {}
  TSmfTrack& Play(TSmfTrack& t, const std::vector<TNoteSpec>& notes, int channel = 0) {
    for (const TNoteSpec& n : notes) {
      const int start = std::max(0, n.Start + Next(7) - 3);
      t.Note(channel, n.Key, start, std::max(4, n.Start + n.Length - Next(9) - start));
    }
    return t;
  }

 private:
  int Next(int range) {
    state_ = state_ * 1103515245u + 12345u;
    return int((state_ >> 16) % uint32_t(range));
  }
  uint32_t state_;
};

TBytesVec Played(const std::vector<TNoteSpec>& notes, int program = 0) {
  TSmfFile f;
  TSmfTrack& t = f.Track();
  t.Program(0, 0, program);
  TPlayer().Play(t, notes);
  return f.Bytes();
}

// Notes {key, start, length} in a row, each starting where the one before
// ends.
std::vector<TNoteSpec> Row(std::initializer_list<std::pair<int, int>> keysAndLengths, int start = 0) {
  std::vector<TNoteSpec> notes;
  for (const auto& [key, length] : keysAndLengths) {
    notes.push_back({key, start, length});
    start += length;
  }
  return notes;
}

class MidiPlayed : public TMidiImportTest {};

std::vector<std::pair<int, int>> TupletsOf(const TQSMeasure& m) {
  std::vector<std::pair<int, int>> tuplets;  // time and written value
  for (const TQSMark* t : MarksOf(m.Items, kind::Tuplet)) tuplets.push_back({t->Fields.Time, t->Fields.Value});
  return tuplets;
}

TEST_F(MidiPlayed, TripletsOfEveryValue) {
  struct TCase {
    const char* Name;
    std::vector<TNoteSpec> Notes;
    std::vector<std::pair<int, int>> Tuplets;
    const char* Voice0;
  };
  const int T8 = Q / 3, T4 = 2 * Q / 3, T2 = 4 * Q / 3;  // triplet eighth, quarter, half
  const TCase cases[] = {
      {"quarter-note triplets", Row({{60, T4}, {62, T4}, {64, T4}, {65, 2 * Q}}), {{0, 128}}, "C5/128 D5/128 E5/128 F5/256"},
      {"quarter-note triplets on the second half",
       Row({{60, 2 * Q}, {62, T4}, {64, T4}, {65, T4}}),
       {{256, 128}},
       "C5/256 D5/128 E5/128 F5/128"},
      {"half-note triplets", Row({{60, T2}, {62, T2}, {64, T2}}), {{0, 256}}, "C5/256 D5/256 E5/256"},
      {"eighth triplets", Row({{60, T8}, {62, T8}, {64, T8}, {65, Q}, {67, 2 * Q}}), {{0, 64}},
       "C5/64 D5/64 E5/64 F5/128 G5/256"},
      {"a quarter and an eighth in a triplet",
       Row({{60, 2 * T8}, {62, T8}, {64, 2 * T8}, {65, T8}, {67, 2 * Q}}),
       {{0, 64}, {128, 64}},
       "C5/128 D5/64 E5/128 F5/64 G5/256"},
      {"a triplet's last note held over the bar line",
       Row({{60, Q}, {62, Q}, {64, T8}, {65, T8}, {67, T8 + 2 * Q}}),
       {{256, 64}},
       "C5/128 D5/128 E5/64 F5/64 G5/64~ G5/128~"},
      {"sixteenth triplets",
       Row({{60, Q / 6}, {62, Q / 6}, {64, Q / 6}, {65, Q / 2}, {67, Q}, {69, 2 * Q}}),
       {{0, 32}},
       "C5/32 D5/32 E5/32 F5/64 G5/128 A5/256"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Import(Played(c.Notes), {.Triplets = true});
    EXPECT_EQ(TupletsOf(*Measure(0)), c.Tuplets);
    EXPECT_EQ(VoiceText(*Measure(0), 0x00), c.Voice0);
    EXPECT_EQ(Part()->GetStaff(0)->VoiceCount(), 1);
  }
}

// Tuplets of five, six and seven in a beat (five and seven in two),
// played into a sequencer at 480 or 960 ticks to a quarter: each onset a
// little off its slot, each note let go early. The beats become one tuplet
// of their count.
TEST_F(MidiPlayed, QuintupletsSextupletsAndSeptupletsOfABeat) {
  struct TGroup {
    int Beat, Count;  // Count 1: a plain quarter
    int Beats = 1;
  };
  struct TCase {
    const char* Name;
    int Division;
    std::vector<TGroup> Groups;
    std::vector<std::tuple<int, int, int>> Tuplets;  // time, count, written value
    const char* Voice0;
  };
  const TCase cases[] = {
      {"a quintuplet", 480, {{0, 5}, {1, 1}, {2, 1}, {3, 1}}, {{0, 5, 32}},
       "C5/32 D5/32 E5/32 F5/32 G5/32 D5/128 E5/128 F5/128"},
      {"a sextuplet", 960, {{0, 1}, {1, 6}, {2, 1}, {3, 1}}, {{128, 6, 32}},
       "C5/128 C5/32 D5/32 E5/32 F5/32 G5/32 A5/32 E5/128 F5/128"},
      {"a septuplet", 480, {{0, 1}, {1, 1}, {2, 7}, {3, 1}}, {{256, 7, 16}},
       "C5/128 D5/128 C5/16 D5/16 E5/16 F5/16 G5/16 A5/16 B5/16 F5/128"},
      {"a septuplet over two beats", 960, {{0, 7, 2}, {2, 1}, {3, 1}}, {{0, 7, 32}},
       "C5/32 D5/32 E5/32 F5/32 G5/32 A5/32 B5/32 E5/128 F5/128"},
      {"a quintuplet over two beats", 480, {{0, 1}, {1, 1}, {2, 5, 2}}, {{256, 5, 64}},
       "C5/128 D5/128 C5/64 D5/64 E5/64 F5/64 G5/64"},
      {"a quintuplet and a triplet", 960, {{0, 5}, {1, 1}, {2, 3}, {3, 1}}, {{0, 5, 32}, {256, 3, 64}},
       "C5/32 D5/32 E5/32 F5/32 G5/32 D5/128 C5/64 D5/64 E5/64 F5/128"},
  };
  const int keys[] = {60, 62, 64, 65, 67, 69, 71};
  // How far a player's onsets lie from the beat's slots, in 480ths.
  const int late[] = {6, -8, 4, -5, 9, -3, 7};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSmfFile f(c.Division);
    TSmfTrack& t = f.Track();
    t.Program(0, 0, 0);
    int played = 0;
    for (const TGroup& g : c.Groups) {
      const int beat = g.Beat * c.Division, slot = g.Beats * c.Division / g.Count;
      for (int i = 0; i < g.Count; ++i) {
        const int key = g.Count == 1 ? keys[g.Beat] : keys[i];
        const int start = std::max(0, beat + i * slot + late[played++ % 7] * c.Division / 480);
        t.Note(0, key, start, slot - slot / 5);
      }
    }
    Import(f.Bytes(), {.Triplets = true});
    std::vector<std::tuple<int, int, int>> tuplets;
    for (const TQSMark* m : MarksOf(Measure(0)->Items, kind::Tuplet))
      tuplets.emplace_back(m->Fields.Time, m->Fields.Kind, m->Fields.Value);
    EXPECT_EQ(tuplets, c.Tuplets);
    EXPECT_EQ(VoiceText(*Measure(0), 0x00), c.Voice0);
    EXPECT_EQ(Part()->GetStaff(0)->VoiceCount(), 1);
  }
}

// A triplet whose slot is played as a triplet of its own, at 480 ticks
// to a quarter with each onset up to 5 ticks off: eighths in a slot of a
// quarter-note triplet, sixteenths in a slot of an eighth triplet. A
// triplet played beside another stays a triplet of its own.
TEST_F(MidiPlayed, TripletsInsideTriplets) {
  struct TEighteenths {
    int Key, Start, Length;  // in eighteenths of a beat
  };
  struct TCase {
    const char* Name;
    std::vector<TEighteenths> Notes;
    std::vector<std::tuple<int, int, int, int>> Tuplets;  // time, count, written value, level; in order
    const char* Voice0;  // nullptr: not looked at
  };
  const TCase cases[] = {
      {"eighths in the second slot of a quarter-note triplet",
       {{60, 0, 12}, {62, 12, 4}, {64, 16, 4}, {65, 20, 4}, {67, 24, 12}, {69, 36, 36}},
       {{0, 3, 128, 0}, {85, 3, 64, 1}},
       "C5/128 D5/64 E5/64 F5/64 G5/128 A5/256"},
      {"a quarter and an eighth in the last slot of a quarter-note triplet",
       {{60, 0, 12}, {62, 12, 12}, {64, 24, 8}, {65, 32, 4}, {67, 36, 36}},
       {{0, 3, 128, 0}, {170, 3, 64, 1}},
       "C5/128 D5/128 E5/128 F5/64 G5/256"},
      {"sixteenths in the first slot of an eighth triplet on the second beat",
       {{60, 0, 18}, {62, 18, 2}, {64, 20, 2}, {65, 22, 2}, {67, 24, 6}, {69, 30, 6}, {71, 36, 36}},
       {{128, 3, 32, 1}, {128, 3, 64, 0}},
       "C5/128 D5/32 E5/32 F5/32 G5/64 A5/64 B5/256"},
      {"an eighth and a sixteenth in the last slot of an eighth triplet",
       {{60, 0, 6}, {62, 6, 6}, {64, 12, 4}, {65, 16, 2}, {67, 18, 18}, {69, 36, 36}},
       {{0, 3, 64, 0}, {85, 3, 32, 1}},
       "C5/64 D5/64 E5/64 F5/32 G5/128 A5/256"},
      // Its sixteenths lie on halves of the eighths' slots, not on slots
      // of a triplet nested in one: two sixteenth triplets hold every note
      // at its onset.
      {"an eighth triplet whose last eighth is two sixteenths",
       {{60, 0, 6}, {62, 6, 6}, {64, 12, 3}, {65, 15, 3}, {67, 18, 18}, {69, 36, 36}},
       {{0, 3, 32, 0}, {64, 3, 32, 0}},
       nullptr},
      {"a quarter-note triplet, then an eighth triplet",
       {{60, 0, 12}, {62, 12, 12}, {64, 24, 12}, {65, 36, 6}, {67, 42, 6}, {69, 48, 6}, {71, 54, 18}},
       {{0, 3, 128, 0}, {256, 3, 64, 0}},
       "C5/128 D5/128 E5/128 F5/64 G5/64 A5/64 B5/128"},
  };
  const int late[] = {3, -4, 5, -2, 4, -5, 2, -3};
  constexpr int kDivision = 480;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSmfFile f(kDivision);
    TSmfTrack& t = f.Track();
    t.Program(0, 0, 0);
    for (size_t i = 0; i < c.Notes.size(); ++i) {
      const TEighteenths& n = c.Notes[i];
      const int start = std::max(0, (n.Start * kDivision + 9) / 18 + late[i % 8]);
      const int end = ((n.Start + n.Length) * kDivision + 9) / 18;
      t.Note(0, n.Key, start, end - start - std::min((end - start) / 6, 24));
    }
    Import(f.Bytes(), {.Triplets = true});
    std::vector<std::tuple<int, int, int, int>> tuplets;
    for (const TQSMark* m : MarksOf(Measure(0)->Items, kind::Tuplet))
      tuplets.emplace_back(m->Fields.Time, m->Fields.Kind, m->Fields.Value, m->TupletLevel);
    std::sort(tuplets.begin(), tuplets.end());
    EXPECT_EQ(tuplets, c.Tuplets);
    if (c.Voice0) {
      EXPECT_EQ(VoiceText(*Measure(0), 0x00), c.Voice0);
    }
    EXPECT_EQ(Part()->GetStaff(0)->VoiceCount(), 1);
  }
}

// A group the grid has no tuplet for keeps every note, each at its own
// onset: none is merged with another into a chord or dropped as a repeat.
TEST_F(MidiPlayed, GroupsWithoutATupletKeepEveryNote) {
  struct TCase {
    const char* Name;
    std::vector<TNoteSpec> Notes;
    bool Triplets;
  };
  const TCase cases[] = {
      {"a repeated note struck twice in a triplet slot",
       {{60, 0, 16}, {60, 16, 16}, {62, 32, 32}, {64, 64, 32}, {65, Q, 3 * Q}}, true},
      {"five notes in a beat", Row({{60, 19}, {62, 19}, {64, 19}, {65, 19}, {67, 20}, {69, 3 * Q}}), true},
      {"five notes in a beat without triplets", Row({{60, 19}, {62, 19}, {64, 19}, {65, 19}, {67, 20}, {69, 3 * Q}}),
       false},
      {"a trill of one key", Row({{60, 12}, {62, 12}, {60, 12}, {62, 12}, {60, 12}, {62, 12}, {60, 12}, {62, 12}}),
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Import checks that every note of the file is in the score.
    Import(Played(c.Notes), {.Triplets = c.Triplets});
    int notes = 0;
    for (int m = 0; m < Part()->MeasureCount(); ++m) notes += int(NotesOf(*Measure(m)).size());
    EXPECT_EQ(notes, int(c.Notes.size()));
    // Each at an onset of its own: no chords, no second voice.
    EXPECT_EQ(Part()->GetStaff(0)->VoiceCount(), 1);
    for (int m = 0; m < Part()->MeasureCount(); ++m)
      EXPECT_EQ(VoiceText(*Measure(m), 0).find('+'), std::string::npos) << VoiceText(*Measure(m), 0);
  }
}

// The hands of a keyboard part: the file's own split when each hand has a
// track; otherwise where the music of the measure parts them.
TEST_F(MidiPlayed, KeyboardHandsKeepTheirStaves) {
  struct TCase {
    const char* Name;
    std::vector<TNoteSpec> Right, Left;  // Left empty: one track
    int Staves;
    const char* Upper;
    const char* Lower;
  };
  const TCase cases[] = {
      {"a track a hand, crossing middle C",
       Row({{72, Q}, {67, Q}, {60, Q}, {57, Q}}),
       Row({{48, Q}, {52, Q}, {55, Q}, {62, Q}}),
       2, "C6/128 G5/128 C5/128 A4/128", "C4/128 E4/128 G4/128 D5/128"},
      {"the left hand above middle C under a high chord",
       Row({{74, 2 * Q}, {76, 2 * Q}}),
       {},
       2, "D6/256 E6/256", "D4/256+A4/256 G4/256+D5/256"},
      {"a melody down to G below middle C",
       Row({{67, Q}, {64, Q}, {60, Q}, {55, Q}}),
       {},
       1, "G5/128 E5/128 C5/128 G4/128", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSmfFile f;
    f.Track().Meta(0, 3, "Conductor");
    TPlayer player;
    std::vector<TNoteSpec> right = c.Right;
    if (c.Left.empty() && c.Staves == 2) {
      // One track: the left hand plays a fifth that reaches above middle
      // C, under the right hand's notes.
      for (const TNoteSpec& n : Row({{50, 2 * Q}, {55, 2 * Q}})) right.push_back(n);
      for (const TNoteSpec& n : Row({{57, 2 * Q}, {62, 2 * Q}})) right.push_back(n);
    }
    player.Play(f.Track().Program(0, 0, 0), right);
    if (!c.Left.empty()) player.Play(f.Track(), c.Left);
    Import(f.Bytes());
    ASSERT_EQ(Piece()->PartCount(), 1);
    ASSERT_EQ(Part()->StaffCount(), c.Staves);
    EXPECT_EQ(VoiceText(*Measure(0), 0x00), c.Upper);
    if (c.Staves == 2) {
      EXPECT_EQ(VoiceText(*Measure(0), 0x10), c.Lower);
    }
  }
}

// A broken chord of the left hand that reaches above middle C stays on the
// bass staff under the right hand's held melody: a hand's line is not
// passed between the staves.
TEST_F(MidiPlayed, AnAccompanimentFigureStaysInOneHand) {
  std::vector<TNoteSpec> notes = Row({{72, 3 * Q}, {76, Q}});
  for (const TNoteSpec& n : Row({{57, Q / 2}, {64, Q / 2}, {69, Q / 2}, {64, Q / 2}, {57, Q / 2}, {64, Q / 2}, {69, Q / 2}, {64, Q / 2}}))
    notes.push_back(n);
  Import(Played(notes));
  ASSERT_EQ(Part()->StaffCount(), 2);
  EXPECT_EQ(VoiceText(*Measure(0), 0x00), "C6/256. E6/128");
  EXPECT_EQ(VoiceText(*Measure(0), 0x10), "A4/64 E5/64 A5/64 E5/64 A4/64 E5/64 A5/64 E5/64");
}

// The first voice of a staff runs from bar line to bar line; a voice the
// import opens for overlapping notes has rests only between its own notes
// and none in a measure where it has none.
TEST_F(MidiPlayed, RestsOnlyWhereAVoiceNeedsThem) {
  // Three notes sounding together over the first measure, then a melody.
  std::vector<TNoteSpec> notes = {{60, 0, Q}, {64, 0, 2 * Q}, {67, 0, 4 * Q}, {60, 2 * Q, Q}};
  for (const TNoteSpec& n : Row({{72, Q}, {71, Q}, {69, Q}, {67, Q}}, 4 * Q)) notes.push_back(n);
  Import(Played(notes, 40));
  ASSERT_EQ(Part()->GetStaff(0)->VoiceCount(), 3);
  EXPECT_EQ(VoiceText(*Measure(0), 0x00), "C5/128 r/128 C5/128 r/128");
  EXPECT_EQ(VoiceText(*Measure(0), 0x01), "E5/256");
  EXPECT_EQ(VoiceText(*Measure(0), 0x02), "G5/512");
  EXPECT_EQ(VoiceText(*Measure(1), 0x00), "C6/128 B5/128 A5/128 G5/128");
  EXPECT_EQ(VoiceText(*Measure(1), 0x01), "");
  EXPECT_EQ(VoiceText(*Measure(1), 0x02), "");
}

}  // namespace
}  // namespace qs::test
