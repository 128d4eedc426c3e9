// MIDI files as sequencers, notation programs and recorders write them,
// from tests/data/midi (written by make_fixtures.py there): each is opened
// with the settings the import dialog starts with and its notation checked
// as a musician reads it.
#include <fstream>
#include <iterator>
#include <sstream>

#include "interchange/musicxml.h"
#include "midi_test_support.h"

namespace qs::test {
namespace {

TBytesVec FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA_DIR) + "/midi/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return TBytesVec(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The import dialog's first choices: a sixteenth grid, staves as the
// notes need them, track names, tuplets and clefs chosen by range.
constexpr TImportSettings kDialogDefaults{.Quantize = 32, .OneStaff = false, .TrackNames = true, .Triplets = true,
                                          .AutoClefs = true};

std::string MeterText(uint16_t meter) {
  return std::to_string(MeterNumerator(meter)) + "/" + std::to_string(MeterDenominator(meter));
}

// The piece as a musician reads it off the page: per column its time
// signature, tempo and key marks; per part its name, clef changes and the
// notes and rests of its first staff, measure by measure.
std::string Describe(const TQSPiece& piece) {
  std::ostringstream out;
  if (!piece.Name.empty()) out << "\"" << piece.Name << "\"\n";
  if (HasUpbeat(piece.Auftakt())) out << "upbeat " << MeterText(piece.Auftakt()) << "\n";
  for (int c = 0; c < piece.ColumnCount(); ++c)
    for (TQSItem* item : piece.GetColumn(c)->Items) {
      const auto* mark = static_cast<const TQSMark*>(item);
      if (item->ItemType == kind::Meter) out << c << ": " << MeterText(mark->Fields.Value) << "\n";
      if (item->ItemType == kind::Tempo) out << c << ": q=" << mark->Fields.Value << "\n";
    }
  for (int p = 0; p < piece.PartCount(); ++p) {
    const TQSPart& part = *piece.GetPart(p);
    out << "[" << part.Name << "]";
    for (int m = 0; m < part.MeasureCount(); ++m) {
      const TQSMeasure& measure = *part.GetMeasure(m);
      out << " |";
      for (TQSItem* item : measure.Items) {
        if (item->StaffVoice() != 0) continue;
        if (item->ItemType == kind::Key) out << " key" << int(static_cast<TQSMark*>(item)->Fields.Kind);
        if (item->ItemType == kind::Clef) out << " clef" << int(static_cast<TQSMark*>(item)->Fields.Kind);
      }
      std::string words;
      for (TQSItem* item : measure.Items)
        if (item->ItemType == kind::Lyric) {
          const auto* lyric = static_cast<const TQSLyric*>(item);
          words += (words.empty() ? "" : " ") + std::string(lyric->Fields.Flags & TQSLyric::kHyphen ? "-" : "") +
                   lyric->Lines.at(0);
        }
      if (!words.empty()) out << " (" << words << ")";
      out << " " << VoiceText(measure, 0);
    }
    out << "\n";
  }
  return out.str();
}

class MidiForeign : public TMidiImportTest {};

// The C minor tune of the fixtures (a half tied over the bar line, a pair
// of eighths), on an instrument of the given name.
std::string Tune(const std::string& name, const std::string& key = "", int octave = 5) {
  auto n = [&](const char* step, const char* value) { return step + std::to_string(octave) + value; };
  return "[" + name + "] | key0 clef" + (octave < 5 ? "2" : "1") + key + " " + n("C", "/128") + " " +
         n(key.empty() ? "Eb" : "E", "/64") + " " + n("F", "/64") + " " + n("G", "/256~") + " | " + n("G", "/128") +
         " " + n("F", "/128") + " " + n(key.empty() ? "Eb" : "E", "/128") + " " + n("D", "/128") + "\n";
}

TEST_F(MidiForeign, FilesOfOtherWritersReadAsWritten) {
  const std::string tempo120 = "0: 4/4\n0: q=120\n";
  const std::string kMergedTracks =
      "0: 2/4\n[Trumpet] | key0 clef1 C6/128 D6/128 | E6/128 F6/128\n[Tuba] | key0 clef2 C3/128 G3/128 | C3/128 G3/128\n"
      "[Snare] | key0 clef15 C6/128 C6/128 | C6/128 C6/128\n";
  struct TCase {
    const char* File;
    std::string Expected;
    int64_t LeftOut = 0;  // score ticks of silence left out at the start
  };
  const TCase cases[] = {
      // Every resolution gives the same notation.
      {"resolution_96.mid", tempo120 + Tune("Oboe", " key13")},
      {"resolution_120.mid", tempo120 + Tune("Oboe", " key13")},
      {"resolution_192.mid", tempo120 + Tune("Oboe", " key13")},
      {"resolution_384.mid", tempo120 + Tune("Oboe", " key13")},
      {"resolution_480.mid", tempo120 + Tune("Oboe", " key13")},
      {"resolution_960.mid", tempo120 + Tune("Oboe", " key13")},
      {"resolution_1920.mid", tempo120 + Tune("Oboe", " key13")},
      {"resolution_15360.mid", tempo120 + Tune("Oboe", " key13")},
      // A file timed by time code, in seconds.
      {"time_code.mid", "0: 4/4\n0: q=100\n" + Tune("Vibraphone")},
      // Faults of the file around its tracks leave the music whole.
      {"trailing_garbage.mid", tempo120 + Tune("Horn")},
      {"track_length_long.mid", tempo120 + Tune("Horn")},
      {"track_length_zero.mid", tempo120 + Tune("Horn") + Tune("Bassoon", "", 3)},
      {"track_length_short.mid", tempo120 + Tune("Horn") + Tune("Bassoon", "", 3)},
      {"track_length_over.mid", tempo120 + Tune("Horn") + Tune("Bassoon", "", 3)},
      {"riff_wrapped.rmi", "0: 4/4\n" + Tune("Clarinet")},
      {"sysex_packets.mid", "0: 4/4\n" + Tune("Synth")},
      // All channels in one track: a part each, the track's name the
      // piece's, the words under the melody, the drums on their staff.
      {"format0_channels.mid",
       "\"Song in one track\"\n0: 4/4\n0: q=96\n"
       "[] | key0 clef1 key13 (Sing a lit -tle) C6/128 E6/64 F6/64 G6/256~ | (song for me) G6/128 F6/128 E6/128 D6/128\n"
       "[] | key0 clef6 key13 C3/128 G3/128 C3/128 G3/128 | C3/128 G3/128 C3/128 G3/128\n"
       "[] | key0 clef15 F5/64+G6/64 G6/64 C6/64+G6/64 G6/64 F5/64+G6/64 G6/64 C6/64+G6/64 G6/64 |"
       " F5/64+G6/64 G6/64 C6/64+G6/64 G6/64 F5/64+G6/64 G6/64 C6/64+G6/64 G6/64\n"},
      // An upbeat written as a measure of 1/4 before the 3/4 is the
      // piece's upbeat; left as a rest in a full first measure, it stays so.
      {"pickup_meter.mid", "upbeat 1/4\n0: 3/4\n0: q=100\n[Flute] | key0 clef1 key1 D6/128 | G6/256 A6/128 |"
                           " B6/256 G6/128 | F6/256.\n"},
      {"pickup_rest.mid", "0: 3/4\n0: q=100\n[Flute] | key0 clef1 key1 r/256 D6/128 | G6/256 A6/128 |"
                          " B6/256 G6/128 | F6/256.\n"},
      // A bar of silence before the music is left out when no track plays
      // in it; a count-in keeps it.
      {"empty_first_bar.mid", "0: 4/4\n0: q=90\n[Flute] | key0 clef1 key1 r/256 r/128 D6/128 | G6/256 A6/256 | B6/512\n"
                              "[Cello] | key0 clef2 key1 r/512 | G3/512 | D4/512\n",
       kTicksWhole},
      {"count_in.mid", "0: 4/4\n0: q=90\n[Flute] | key0 clef1 key1 r/512 | r/256 r/128 D6/128 | G6/256 A6/256 | B6/512\n"
                       "[Cello] | key0 clef2 key1 r/512 | r/512 | G3/512 | D4/512\n"
                       "[Drums] | key0 clef15 G6/128 G6/128 G6/128 G6/128 | r/512 | r/512 | r/512\n"},
      // Names padded with blanks, or with a zero byte amid them (from a
      // fixed buffer that held another name before), which is left out as
      // from every text of the file while what follows it stays; the
      // leading notes of minor keys; notes struck again before their
      // note-off.
      {"minor_keys.mid",
       "0: 4/4\n0: q=100\n[Pianoano 1] | key0 clef1 key1 E5/64 F5/64 G5/64 A5/64 B5/64 C6/64 D#6/64 E6/64 |"
       " key2 B5/64 C6/64 D6/64 E6/64 F6/64 G6/64 A#6/64 B6/64 | key12 G5/64 A5/64 B5/64 C6/64 D6/64 E6/64 F#6/64 G6/64 |"
       " key11 D5/64 E5/64 F5/64 G5/64 A5/64 B5/64 C#6/64 D6/64\n"},
      {"repeated_notes.mid", "0: 4/4\n[Strings] | key0 clef1 G5/128 G5/128 G5/128 G5/128 | G5/128 G5/128 G5/128 G5/128\n"},
      // A player's timing a few ticks off the grid: syncopation, dotted
      // notes, rests by the beat, a triplet, a note held over two bars.
      {"played_rhythms.mid",
       "0: 4/4\n0: q=84\n[Alto Sax] | key0 clef1 key11 F5/64 G5/128 A5/128 B5/128 C6/64 | D6/128. C6/64 r/128 A5/128 |"
       " F5/128 r/128 r/128 G5/64 A5/64 | B5/64 C6/64 D6/64 C6/32 B5/32 A5/32 G5/32 F5/256 | F6/512~ | F6/512~ |"
       " F6/256 r/256\n"},
      // Legato playing: each key let go a little after the next is struck,
      // also across the bar line.
      {"legato_overlap.mid", "0: 4/4\n0: q=96\n[Cello] | key0 clef2 C4/128 D4/128 E4/128 F4/128 |"
                             " G4/128 A4/128 B4/128 C5/128\n"},
      // Chords played on a keyboard, a key struck again before its note
      // of the chord before is let go.
      {"played_chords.mid", "0: 4/4\n0: q=90\n[Organ] | key0 clef1 C5/256+E5/256+G5/256 C5/256+F5/256+A5/256 |"
                            " B4/256+D5/256+G5/256 C5/256+E5/256+G5/256\n"},
      // Named tracks that share channel 1 stay parts of their own.
      {"daw_one_channel.mid",
       "\"Demo\"\n0: 3/4\n0: q=72\n[Vocals] | key0 clef1 key3 (Hel -lo) C6/256 B5/128 | (world) A5/256.\n"
       "[Piano] | key0 clef1 key3 r/128 C5/128+E5/128+A5/128 C5/128+E5/128+A5/128 |"
       " r/128 G4/128+B4/128+E5/128 G4/128+B4/128+E5/128\n"
       "[Bass] | key0 clef6 key3 A2/256. | E2/256.\n"},
      // Keys changing back to none: C major and A minor cancel the key
      // before them, and their notes need no naturals.
      {"key_to_c.mid",
       "0: 4/4\n0: q=120\n[Guitar] | key0 clef5 key2 F5/256 C6/256 | key0 F5/256 C6/256 | key12 B5/256 E6/256 |"
       " key0 B5/256 E6/256\n"},
      // A guitar on the treble clef with an 8 below, a bass guitar on the
      // bass clef with one: written an octave above their sound, which
      // their notes keep.
      {"guitar_bass.mid", "0: 4/4\n0: q=100\n[Guitar] | key0 clef5 E4/128 G4/128 B4/128 E5/128\n"
                          "[Bass] | key0 clef6 E2/128 A2/128 B2/128 E3/128\n"},
      // Syllables ending in a hyphen are joined to the next by one.
      {"lyrics_hyphens.mid", "0: 3/4\n[Voice] | key0 clef1 (Hap -py birth) G5/128 G5/128 A5/128 |"
                             " (-day to you) G5/128 C6/128 B5/128\n"},
      // Format 0 files made of named tracks: each name goes to its own
      // instrument, whether the names stand together first or each before
      // its instrument's first messages.
      {"format0_track_names.mid", "\"Merged song\"\n" + kMergedTracks},
      {"format0_track_order.mid", kMergedTracks},
      // A key stated again where it is in force is not shown again.
      {"key_restated.mid", "0: 4/4\n0: q=100\n[Oboe] | key0 clef1 key2 D6/128 E6/128 F6/128 G6/128 |"
                           " A6/128 G6/128 F6/128 E6/128\n"},
      // A tempo stated at every bar is marked where it changes.
      {"tempo_every_bar.mid", "0: 3/4\n0: q=132\n3: q=110\n[Harp] | key0 clef1 G5/256. | G#5/256. | A5/256. |"
                              " Bb5/256. | B5/256. | C6/256.\n"},
      // Meter and tempo changes of a tempo map; a tempo of 90 stored as
      // 666,667 microseconds a quarter is 90 again.
      {"format1_tempo_map.mid",
       "\"Tempo map\"\n0: 4/4\n0: q=120\n1: 6/8\n1: q=90\n2: 5/4\n2: q=100\n"
       "[Violin I] | key0 clef1 key2 D6/128 E6/128 F6/128 G6/128 | A6/64 G6/64 F6/64 E6/64 D6/64 C6/64 |"
       " key15 F6/256. D6/256\n"
       "[Cello] | key0 clef2 key2 D4/512 | A3/128. D3/128. | key15 B3/512~ B3/128\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    LeftOut = c.LeftOut;
    Import(FixtureBytes(c.File), kDialogDefaults);
    EXPECT_EQ(Describe(*Piece()), c.Expected);
  }
}

// Triplets inside triplets, exported by a notation program on their exact
// ticks and played by a player a few ticks off: each measure is what the
// MusicXML file of the same music reads as, note values, both tuplets and
// their levels alike.
TEST_F(MidiForeign, NestedTripletsReadAsTheirMusicXml) {
  auto musicXml = [](const std::string& name) {
    const TBytesVec text = [&] {
      std::ifstream in(std::string(QS_TEST_DATA_DIR) + "/musicxml/nested/" + name, std::ios::binary);
      return TBytesVec(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    TQSScore score;
    TMemoryStream s(text);
    ImportMusicXml(score, s);
    const TQSPiece& piece = *score.GetPiece(score.PieceCount() - 1);
    return RhythmOf(*piece.GetPart(0)->GetMeasure(0));
  };
  const std::string expected[] = {musicXml("triplet_in_triplet.xml"), musicXml("sixteenths_in_eighth_triplet.xml")};
  for (const char* file : {"nested_triplets_exact.mid", "nested_triplets_played.mid"}) {
    SCOPED_TRACE(file);
    Import(FixtureBytes(file), kDialogDefaults);
    ASSERT_EQ(Part()->MeasureCount(), 2);
    for (int m = 0; m < 2; ++m) EXPECT_EQ(RhythmOf(*Measure(m)), expected[m]) << "measure " << m + 1;
  }
}

// Tracks on one channel that set their program, volume and pan before
// they name themselves stay parts of their own, each with its own sound.
TEST_F(MidiForeign, TracksSharingAChannelKeepTheirSetup) {
  Import(FixtureBytes("daw_setup_first.mid"), kDialogDefaults);
  EXPECT_EQ(Describe(*Piece()),
            "0: 4/4\n0: q=100\n[Flute] | key0 clef1 G6/128 A6/128 B6/128 C7/128\n"
            "[Clarinet] | key0 clef1 G5/128 A5/128 B5/128 C6/128\n[Bassoon] | key0 clef2 G3/128 A3/128 B3/128 C4/128\n");
  std::vector<int> programs, volumes, channels;
  for (int i = 0; i < Piece()->PartCount(); ++i) {
    programs.push_back(Part(i)->Fields.Instrument);
    volumes.push_back(Part(i)->Fields.Volume);
    channels.push_back(Part(i)->Fields.Channel);
  }
  EXPECT_EQ(programs, (std::vector<int>{73, 71, 70}));
  EXPECT_EQ(volumes, (std::vector<int>{100, 100, 100}));
  // Each sounds on a channel of its own, where one program never takes
  // over another's notes, and the export writes a track for each.
  EXPECT_EQ(channels, (std::vector<int>{0, 1, 2}));

  // A key signature after a track's program and before its notes is the
  // key of the part the program begins.
  TSmfFile f;
  f.Track().TimeSignature(0, 4, 2);
  f.Track().Program(0, 2, 40).KeySignature(0, 2).Note(2, 66, 0, 96).Note(2, 73, 96, 96);
  Import(f.Bytes(), kDialogDefaults);
  EXPECT_EQ(Describe(*Piece()), "0: 4/4\n[] | key0 clef1 key2 F5/128 C6/128 r/256\n");
}

// What the silent first measure sets holds from the start once it is left
// out: the meter of the measure after it, the last tempo stated in it.
TEST_F(MidiForeign, LeftOutFirstMeasureKeepsWhatItSets) {
  TSmfFile f;
  f.Track().TimeSignature(0, 4, 2).TimeSignature(384, 3, 2).Tempo(0, 500000).Tempo(192, 600000);
  f.Track().Note(0, 72, 384, 96).Note(0, 74, 480, 96).Note(0, 76, 576, 96);
  LeftOut = kTicksWhole;
  Import(f.Bytes(), kDialogDefaults);
  EXPECT_EQ(Describe(*Piece()), "0: 3/4\n0: q=100\n[] | key0 clef1 C6/128 D6/128 E6/128\n");
}

// Every guitar program of General MIDI gets the treble clef with an 8
// below, every bass program the bass clef with one, however low or high
// the notes lie; the programs beside them and the drums keep theirs.
TEST_F(MidiForeign, GuitarsAndBassesGetOctaveClefs) {
  const struct {
    int Channel, Program, Key;
    int Clef;
    const char* Sound;  // the notes as they sound, the same on every clef
  } cases[] = {
      {0, 23, 64, clef::Treble, "E5"},           {0, 24, 64, clef::TrebleOctaveDown, "E5"},
      {0, 31, 45, clef::TrebleOctaveDown, "A3"}, {0, 32, 28, clef::BassOctaveDown, "E2"},
      {0, 39, 67, clef::BassOctaveDown, "G5"},   {0, 40, 43, clef::Bass, "G3"},
      {9, 25, 38, clef::Percussion2, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Program);
    TSmfFile f;
    f.Track().TimeSignature(0, 4, 2);
    f.Track().Program(0, k.Channel, k.Program).Note(k.Channel, k.Key, 0, 96).Note(k.Channel, k.Key, 96, 96);
    Import(f.Bytes(), kDialogDefaults);
    std::vector<int> clefs;
    for (TQSItem* item : Measure(0)->Items)
      if (item->ItemType == kind::Clef) clefs.push_back(static_cast<TQSMark*>(item)->Fields.Kind);
    EXPECT_EQ(clefs, std::vector<int>{k.Clef});
    const auto notes = NotesOf(*Measure(0));
    ASSERT_EQ(notes.size(), 2u);
    if (k.Sound) {
      for (const TQSNote* n : notes) EXPECT_EQ(NoteName(*n), k.Sound);
    }
  }
}

// Tracks whose stated length is wrong are read past it sixteen times in a
// file at most: each such reading may run to the end of the file.
TEST_F(MidiForeign, ReadingPastWrongTrackLengthsIsBounded) {
  TBytesVec bytes;
  PutChunk(bytes, "MThd", {0, 1, 0, 20, 0, 96});
  for (int i = 0; i < 20; ++i) {
    TSmfTrack t;
    t.Meta(0, 3, "T" + std::to_string(i)).Note(0, 60 + i, 0, 96);
    const TBytesVec body = t.Body();
    bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    bytes.insert(bytes.end(), body.begin(), body.end());
  }
  // Parts that share a channel share a track when exported: no export here.
  CheckExport = false;
  Import(bytes);
  EXPECT_EQ(Piece()->PartCount(), 16);
}

// Eighths are beamed as each meter is counted; a short first measure
// followed by other meters at once is no upbeat.
TEST_F(MidiForeign, MetersOfEighthsAreBeamedAsCounted) {
  Import(FixtureBytes("eighth_meters.mid"), kDialogDefaults);
  EXPECT_FALSE(HasUpbeat(Piece()->Auftakt()));
  std::vector<std::string> beams;
  for (int m = 0; m < Part()->MeasureCount(); ++m) {
    std::string joins;
    for (const TQSNote* n : NotesOf(*Measure(m))) joins += n->BeamedToNext() ? "=" : ".";
    beams.push_back(joins);
  }
  EXPECT_EQ(beams, (std::vector<std::string>{
                       "==.",           // 3/8
                       "=.==.",         // 5/8
                       "=.=.==.",       // 7/8
                       "==.==.==.",     // 9/8
                       "==.==.==.==.",  // 12/8
                       "===.===.",      // 2/2
                   }));
}

}  // namespace
}  // namespace qs::test
