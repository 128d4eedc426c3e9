// Standard MIDI File export: the file of a laid-out score read back by an
// independent decoder (Debian's python3-mido) event by event, the cases of
// the file layout at the byte level, and export then import of the import
// fixtures (in midi_test_support.h, run with every import of the tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

#include "../common/crowded_music.h"
#include "../layout/content_fixture.h"
#include "base/safefile.h"
#include "base/text.h"
#include "common/midi_texts.h"
#include "common/strict_utf8.h"
#include "common/temp_folder.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "interchange/midi_import.h"
#include "interchange/musicxml.h"
#include "interchange/musicxml_reader.h"
#include "layout/layout.h"
#include "layout/steps.h"
#include "midi_test_support.h"
#include "platform/fonts.h"
#include "playback/playwalker.h"
#include "score/pageobjects.h"

namespace qs::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr uint8_t C4 = 0x40, C5 = 0x50, D5 = 0x51, E5 = 0x52, G5 = 0x54;

TBytesVec Export(const TQSScore& score) {
  TMemoryStream s;
  ExportMidiFile(score, s);
  return TBytesVec(s.Memory(), s.Memory() + s.Size());
}

// What python3-mido reads from a file: the header, then per track its
// messages with their delta times.
const char* kMidoDump = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('type=%d ticks=%d tracks=%d' % (f.type, f.ticks_per_beat, len(f.tracks)))
for i, t in enumerate(f.tracks):
    print('track %d' % i)
    for m in t:
        print(m.time, m.hex() if not m.is_meta else
              m.type + ' ' + ' '.join('%s=%s' % (k, v) for k, v in sorted(vars(m).items()) if k not in ('type', 'time')))
)";

Lines MidoDump(const std::string& file, const TTempFolder& dir) {
  const std::string script = dir.File("dump.py"), out = dir.File("dump.txt");
  std::ofstream(script) << kMidoDump;
  const std::string command = "/usr/bin/python3 " + script + " " + file + " > " + out + " 2>&1";
  const int rc = std::system(command.c_str());
  std::ifstream in(out);
  Lines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (rc != 0) ADD_FAILURE() << "python3-mido could not read the file: " << (lines.empty() ? "" : lines.back());
  return lines;
}

// A title on the first page; two parts: an oboe on channel 0 (volume 100, no pan) with quarters, a
// half tied over the bar line and a 3/4 measure; a bass on channel 1 with
// a whole note. A tempo mark of an eighth = 120 in the second measure.
struct TExportScore : TContentScore {
  TExportScore() : TContentScore(3, {1, 1}) {
    Piece->SetTempo(100);
    Score.Composer = "Anon";
    Score.Rights = "(c) Us";
    Score.Description.Add("Study");
    auto* title = static_cast<TQSText*>(CreateItemByKind(kind::Text, &Score));
    title->Fields.Page = 1;
    title->Lines = {"Nocturne"};
    Part(0)->Fields.Instrument = 68;
    Part(0)->Fields.Volume = 100;
    Part(0)->SetName("Oboe");
    Part(1)->SetName("Bass");
    Part(1)->Fields.Channel = 1;
    Part(1)->Fields.Instrument = 32;
    Note(Measure(0), 0, 128, C5)->Fields.Velocity = 64;
    Note(Measure(0), 128, 128, D5)->Fields.Velocity = 64;
    TQSNote* tied = Note(Measure(0), 256, 256, E5);
    tied->Fields.Velocity = 64;
    Tie(tied, 256, TQSLiga::kFromStart);
    Note(Measure(1), 0, 128, E5)->Fields.Velocity = 64;
    Note(Measure(1), 128, 128, G5)->Fields.Velocity = 80;
    Mark(Column(1), kind::Tempo, 0, 120, 3);
    Mark(Column(2), kind::Meter, 0, MakeMeter(3, 4));
    Note(Measure(2), 0, 384, C5)->Fields.Velocity = 64;
    Note(Measure(0, 1), 0, 512, C4)->Fields.Velocity = 90;
    Layout();
  }
};

TEST(MidiExport, IndependentDecoderReadsEveryEvent) {
  TExportScore s;
  TTempFolder dir("qs_midi_export_");
  const std::string file = dir.File("score.mid");
  ExportMidiFile(s.Score, file);
  EXPECT_EQ(MidoDump(file, dir),
            (Lines{"type=1 ticks=384 tracks=3",
                   "track 0",
                   "0 track_name name=Nocturne",
                   "0 time_signature clocks_per_click=96 denominator=4 notated_32nd_notes_per_beat=8 numerator=4",
                   "0 set_tempo tempo=600000",
                   "0 text text=Anon",
                   "0 copyright text=(c) Us",
                   "0 text text=Study",
                   // An eighth = 120 is a quarter = 60.
                   "1536 set_tempo tempo=1000000",
                   "1536 time_signature clocks_per_click=96 denominator=4 notated_32nd_notes_per_beat=8 numerator=3",
                   "0 end_of_track ",
                   "track 1",
                   "0 track_name name=Oboe",
                   "0 B0 07 64",
                   "0 C0 44",
                   "0 90 3C 40",
                   "384 90 3E 40",
                   "0 80 3C 00",
                   "384 90 40 40",
                   "0 80 3E 00",
                   // The tied half and quarter sound as one note.
                   "1152 90 43 50",
                   "0 80 40 00",
                   "384 80 43 00",
                   "768 90 3C 40",
                   "1152 80 3C 00",
                   "0 end_of_track ",
                   "track 2",
                   "0 track_name name=Bass",
                   "0 C1 20",
                   "0 91 30 5A",
                   "1536 81 30 00",
                   "0 end_of_track "}));
}

// The file layout at the byte level: header, track chunks and their
// lengths, deltas of one to three bytes.
TEST(MidiExport, HeaderChunksAndLongDeltas) {
  TContentScore s(12);
  s.Note(s.Measure(11), 0, 128, C5)->Fields.Velocity = 64;
  s.Layout();
  const TBytesVec bytes = Export(s.Score);
  ASSERT_GE(bytes.size(), 14u);
  EXPECT_EQ(TBytesVec(bytes.begin(), bytes.begin() + 14),
            (TBytesVec{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0x80}));
  // The channel-0 track: a program change and a note-on 11 measures in
  // (16,896 file ticks, three bytes), the note-off 384 later.
  const TBytesVec track{0x81, 0x84, 0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x40, 0x83, 0x00, 0x80, 0x3C, 0x00,
                        0x00, 0xFF, 0x2F, 0x00};
  TBytesVec tail(bytes.end() - long(track.size()), bytes.end());
  EXPECT_EQ(tail, track);
  const size_t at = bytes.size() - track.size() - 8;
  EXPECT_EQ(TBytesVec(bytes.begin() + long(at), bytes.begin() + long(at) + 8),
            (TBytesVec{'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())}));
}

// A piece without measures still has its conductor track; a second piece
// follows the first in time in every track.
TEST(MidiExport, EmptyPieceAndPiecesInTurn) {
  TContentScore s(1);
  s.Note(s.Measure(0), 0, 512, C5)->Fields.Velocity = 64;
  s.Score.NewPiece();
  TQSPiece* third = s.AddPiece({1}, 1);
  TContentScore::Note(third->GetPart(0)->GetMeasure(0), 0, 128, D5)->Fields.Velocity = 64;
  s.Layout();
  TTempFolder dir("qs_midi_export_");
  const std::string file = dir.File("pieces.mid");
  ExportMidiFile(s.Score, file);
  const std::string meter = "time_signature clocks_per_click=96 denominator=4 notated_32nd_notes_per_beat=8 numerator=4";
  const Lines opening = {"0 set_tempo tempo=1000000"};
  Lines expected = {"type=1 ticks=384 tracks=2", "track 0", "0 " + meter};
  expected.insert(expected.end(), opening.begin(), opening.end());
  // The second piece has no time: the third starts where the first ended,
  // each with its programs sent again.
  expected.push_back("1536 " + meter);
  expected.insert(expected.end(), opening.begin(), opening.end());
  expected.push_back("0 " + meter);
  expected.insert(expected.end(), opening.begin(), opening.end());
  expected.insert(expected.end(), {"0 end_of_track ", "track 1", "0 C0 00", "0 90 3C 40", "1536 80 3C 00", "0 C0 00",
                                   "0 90 3E 40", "384 80 3E 00", "0 end_of_track "});
  EXPECT_EQ(MidoDump(file, dir), expected);
}

// A score without a title, composer or copyright, and a blank line in its
// description: the file holds no text event without characters.
TEST(MidiExport, TextsTheScoreLacksAreNotWritten) {
  TContentScore s(1);
  s.Score.Description.Add("");
  s.Note(s.Measure(0), 0, 512, C5)->Fields.Velocity = 64;
  s.Layout();
  TMemoryStream midi(Export(s.Score));
  const TMidiFile file = ReadMidiFile(midi);
  std::vector<int> emptyTexts;
  for (const auto& track : file.Tracks)
    for (const TMidiEvent& e : track)
      if (e.IsMeta() && e.Data1 >= midi::MetaText && e.Data1 <= midi::MetaCuePoint && e.Data.empty())
        emptyTexts.push_back(e.Data1);
  EXPECT_EQ(emptyTexts, std::vector<int>{});
}

// The file's texts are UTF-8 that every reader takes, whatever bytes a
// text of the score holds: a sequence that is no UTF-8 is written as
// U+FFFD, a tab as it stands.
TEST(MidiExport, TextsAreWrittenInUtf8) {
  TContentScore s(1);
  s.Score.Composer = "Anna\tBerg";
  s.Score.Rights = "Caf\xE9 cr\xE8me";
  s.Score.Description.Add("Cr\xED\xA0\xBD\xED\xB8\x80");
  s.Part(0)->Name = "Fl\xC0\xBBte";
  s.Note(s.Measure(0), 0, 512, C5)->Fields.Velocity = 64;
  s.Layout();
  TMemoryStream midi(Export(s.Score));
  const std::string R = "\xEF\xBF\xBD";
  const std::vector<std::string> texts = MidiTexts(midi);
  for (const std::string& text : texts) EXPECT_TRUE(IsStrictUtf8(text)) << PrintableLine(text);
  const std::set<std::string> written(texts.begin(), texts.end());
  for (const std::string& text : {std::string("Anna\tBerg"), "Caf" + R + " cr" + R + "me", "Cr" + R + R, "Fl" + R + "te"})
    EXPECT_TRUE(written.count(text)) << text;
}

// Each channel's track opens with the names of the parts it plays, in
// UTF-8 whatever the language, and the import names its parts so again:
// parts sharing a channel share its track's name, a part without a name
// gives its track none.
TEST(MidiExport, EachTrackOpensWithItsPartsNames) {
  const struct {
    const char* Name;
    int Channel;
  } parts[] = {{"Oboe", 0}, {"Скрипка", 1}, {"Flöte", 2}, {"Klarinette", 2}, {"", 3}};
  const std::map<int, std::string> tracks{{0, "Oboe"}, {1, "Скрипка"}, {2, "Flöte, Klarinette"}};
  TContentScore s(1, std::vector<int>(std::size(parts), 1));
  for (size_t i = 0; i < std::size(parts); ++i) {
    TQSPart& part = *s.Part(int(i));
    part.SetName(parts[i].Name);
    part.Fields.Channel = uint8_t(parts[i].Channel);
    s.Note(s.Measure(0, int(i)), 0, 128, uint8_t(C5 + i))->Fields.Velocity = 64;
  }
  s.Layout();
  const TBytesVec bytes = Export(s.Score);
  TMemoryStream in(bytes);
  std::map<int, std::string> named;
  for (const std::vector<TMidiEvent>& track : ReadMidiFile(in).Tracks) {
    const auto channel = std::find_if(track.begin(), track.end(), [](const TMidiEvent& e) { return !e.IsMeta(); });
    if (channel == track.end()) continue;  // the conductor
    for (const TMidiEvent& e : track)
      if (e.IsMeta() && e.Data1 == midi::MetaTrackName) {
        EXPECT_EQ(&e, &track.front()) << "the track's first event";
        EXPECT_EQ(e.Tick, 0);
        named[channel->Channel()] += e.Data;
      }
  }
  EXPECT_EQ(named, tracks);

  TQSScore back;
  TMemoryStream again(bytes);
  ImportMidiFile(back, again);
  std::map<int, std::string> imported;
  const TQSPiece& piece = *back.GetPiece(back.PieceCount() - 1);
  for (int p = 0; p < piece.PartCount(); ++p)
    if (!piece.GetPart(p)->Name.empty()) imported[piece.GetPart(p)->Channel()] = piece.GetPart(p)->Name;
  EXPECT_EQ(imported, tracks);
}

// In part view the layout holds the shown piece only: the file plays it
// once, and no other piece's music in its place (the records the other
// pieces held before are the shown piece's now).
TEST(MidiExport, PartViewPlaysTheShownPieceOnce) {
  TContentScore s(1);
  s.Note(s.Measure(0), 0, 512, C5)->Fields.Velocity = 64;
  TQSPiece* second = s.AddPiece({1}, 1);
  for (int beat = 0; beat < 2; ++beat)
    TContentScore::Note(second->GetPart(0)->GetMeasure(0), beat * 256, 256, D5)->Fields.Velocity = 64;
  s.Layout();
  TRecordingView view;
  s.Score.AttachWindow(&view);
  s.Score.ViewStyle = TQSViewStyle::vsPart;
  view.CursorPosition.Piece = 1;
  s.Layout();
  TMemoryStream midi(Export(s.Score));
  const TMidiFile file = ReadMidiFile(midi);
  std::map<int, int> struck;
  for (const auto& track : file.Tracks)
    for (const TMidiEvent& e : track)
      if (!e.IsMeta() && e.Command() == 0x90 && e.Data2 > 0) ++struck[e.Data1];
  EXPECT_EQ(struck, (std::map<int, int>{{62, 2}}));
  s.Score.DetachWindow(&view);
}

// MIDI event items: channel messages in their channel's track; a
// system-exclusive message framed with its length; bytes that make no
// file event are left out. Notes of a muted voice are written.
TEST(MidiExport, MidiEventItemsAndMutedVoices) {
  TContentScore s(1);
  auto event = [&](std::vector<uint8_t> data) {
    auto* ev = static_cast<TQSMIDIEvent*>(CreateItemByKind(kind::MidiEvent, s.Column(0)));
    ev->SetData(data.data(), uint16_t(data.size()));
  };
  event({0xB2, 0x01, 0x40});
  event({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  event({0xF8});
  event({0x90, 0x3C});
  s.Note(s.Measure(0), 0, 128, C5)->Fields.Velocity = 64;
  s.Part()->GetStaff(0)->GetVoice(0)->Fields.Mute = 1;
  s.Layout();
  TTempFolder dir("qs_midi_export_");
  const std::string file = dir.File("events.mid");
  ExportMidiFile(s.Score, file);
  const Lines lines = MidoDump(file, dir);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0 F0 7E 7F 09 01 F7"), lines.end());
  const Lines tracks(std::find(lines.begin(), lines.end(), "track 1"), lines.end());
  EXPECT_EQ(tracks, (Lines{"track 1", "0 C0 00", "0 90 3C 40", "384 80 3C 00", "0 end_of_track ", "track 2",
                           "0 B2 01 40", "0 end_of_track "}));
}

// Triplet notes lie between score ticks (an eighth of a triplet is 42 2/3
// of them); in the file, three ticks to a score tick, each note starts and
// ends exactly on its slot, through a whole measure of them.
TEST(MidiExport, TupletNotesSitExactlyOnTheirSlots) {
  TContentScore s(1);
  for (int beat = 0; beat < 4; ++beat) {
    TQSMark* tuplet = s.Mark(s.Measure(0), kind::Tuplet, beat * 128, 64, 3);
    tuplet->CalcTupletLengths();
    int at = beat * 128;
    for (int16_t slot : tuplet->TupletLengths) {
      TQSNote* n = s.Note(s.Measure(0), at, slot, (beat * 3 + at) % 2 ? D5 : C5);
      n->Fields.Length = 64;
      n->Fields.Velocity = 64;
      at += slot;
    }
  }
  s.Layout();
  TMemoryStream stream(Export(s.Score));
  const TMidiFile file = ReadMidiFile(stream);
  ASSERT_EQ(file.Tracks.size(), 2u);
  std::vector<int64_t> on, off;
  for (const TMidiEvent& e : file.Tracks[1]) {
    if (e.Command() == 0x90 && e.Data2 > 0) on.push_back(e.Tick);
    else if (e.Command() == 0x80 || e.Command() == 0x90) off.push_back(e.Tick);
  }
  std::vector<int64_t> starts, ends;
  for (int i = 0; i < 12; ++i) starts.push_back(i * 128), ends.push_back((i + 1) * 128);
  EXPECT_EQ(on, starts);
  EXPECT_EQ(off, ends);
}

// Tuplets of five and seven fall between the file ticks of 384 to a
// quarter: the file takes a multiple of 384 at which every note of every
// tuplet starts and ends exactly on its slot, and keeps 384 where that
// already holds them.
TEST(MidiExport, EveryTupletsNotesSitExactlyOnTheirSlots) {
  struct TTuplet {
    uint8_t Type;
    uint16_t Unit;
  };
  struct Case {
    const char* what;
    std::vector<TTuplet> tuplets;  // one to a beat
    int division;
  };
  const Case cases[] = {
      {"triplets and sextuplets", {{3, 64}, {6, 32}}, 384},
      {"quintuplets", {{5, 32}, {3, 64}}, 1920},
      {"septuplets", {{7, 16}}, 2688},
      {"fives and sevens", {{5, 32}, {7, 16}, {6, 32}, {3, 64}}, 13440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TContentScore s(1);
    std::vector<int64_t> starts, ends;
    for (size_t beat = 0; beat < c.tuplets.size(); ++beat) {
      const TTuplet& t = c.tuplets[beat];
      TQSMark* tuplet = s.Mark(s.Measure(0), kind::Tuplet, int(beat) * 128, t.Unit, t.Type);
      tuplet->CalcTupletLengths();
      ASSERT_EQ(TupletLength(t.Type, t.Unit), 128);
      int at = int(beat) * 128;
      for (size_t i = 0; i < tuplet->TupletLengths.size(); ++i) {
        const int16_t slot = tuplet->TupletLengths[i];
        TQSNote* n = s.Note(s.Measure(0), at, slot, i % 2 ? D5 : C5);
        n->Fields.Length = t.Unit;
        n->Fields.Velocity = 64;
        at += slot;
        const int64_t n64 = t.Type;
        starts.push_back(int64_t(beat) * c.division + int64_t(i) * c.division / n64);
        ends.push_back(int64_t(beat) * c.division + int64_t(i + 1) * c.division / n64);
      }
    }
    s.Layout();
    TMemoryStream stream(Export(s.Score));
    const TMidiFile file = ReadMidiFile(stream);
    EXPECT_EQ(file.Division, c.division);
    ASSERT_EQ(file.Tracks.size(), 2u);
    std::vector<int64_t> on, off;
    for (const TMidiEvent& e : file.Tracks[1]) {
      if (e.Command() == 0x90 && e.Data2 > 0) on.push_back(e.Tick);
      else if (e.Command() == 0x80 || e.Command() == 0x90) off.push_back(e.Tick);
    }
    EXPECT_EQ(on, starts);
    EXPECT_EQ(off, ends);
  }
}

// Parts under time signatures of their own, as a MusicXML file gives
// them (3/4 over 6/8; 2/4 over 3/4, then 2/2 over 6/8, 6/8 over 2/2): every note of
// every part plays where the file puts it, the parts' measures beginning
// together, the longest one's length apart.
TEST(MidiExport, PartsUnderTimeSignaturesOfTheirOwnPlayEveryNote) {
  using TPlayed = std::tuple<int, int, int64_t, int64_t>;  // channel, key, onset, length
  const struct {
    const char* File;
    std::vector<TPlayed> Played;
  } cases[] = {
      {"parts_in_three_four_and_six_eight.xml",
       {{0, 69, 384, 384}, {0, 71, 256, 128}, {0, 72, 0, 256}, {1, 53, 384, 384}, {1, 60, 0, 384}}},
      {"parts_of_different_bar_lengths.xml",
       {{0, 72, 0, 128}, {0, 74, 128, 128}, {0, 76, 384, 256}, {0, 77, 768, 512}, {0, 79, 1280, 384},
        {1, 60, 0, 128}, {1, 62, 128, 128}, {1, 64, 256, 128}, {1, 65, 384, 384}, {1, 67, 768, 384},
        {1, 69, 1280, 512}}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.File);
    TQSScore score;
    const std::string text = ReadFileText(std::string(QS_TEST_DATA_DIR) + "/musicxml/pages/" + t.File);
    TMemoryStream in(std::vector<uint8_t>(text.begin(), text.end()));
    ImportMusicXml(score, in);
    LayoutScore(score, 0);
    std::vector<TPlayed> played;
    for (const TSoundingNote& n : FileNotes(Export(score), kTicksQuarter / 4))
      played.emplace_back(n.Channel, n.Key, n.Start, n.Length);
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, t.Played);
  }
}

TEST(MidiExport, FileIsReplacedWhole) {
  TExportScore s;
  TTempFolder dir("qs_midi_export_");
  const std::string file = dir.File("old.mid");
  SafeSaveText(file, std::string(100000, 'x'));
  ExportMidiFile(s.Score, file);
  const std::string text = ReadFileText(file);
  EXPECT_EQ(TBytesVec(text.begin(), text.end()), Export(s.Score));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("")), fs::directory_iterator()), 1);
}

// Every file of the tests' data that opens (MusicXML, MIDI and score
// files) exports the very bytes it did when this digest was taken: the
// events of one tick, and so the file's messages, keep their order.
TEST(MidiExport, TheTestDataExportsAsItDid) {
  InstallMusicXmlImporter();
  InstallMidiImporter();
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(QS_TEST_DATA_DIR)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".xml" || ext == ".mxl" || ext == ".mid" || ext == ".sfd") files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  uint64_t digest = 1469598103934665603ull;
  auto add = [&digest](uint8_t b) { digest = (digest ^ b) * 1099511628211ull; };
  int exported = 0;
  for (const std::string& file : files) {
    TQSScore score;
    try {
      score.LoadFromFile(file);
    } catch (const std::exception&) {
      continue;
    }
    LayoutScore(score, 0);
    for (uint8_t b : Export(score)) add(b);
    ++exported;
  }
  EXPECT_EQ(exported, 188);
  EXPECT_EQ(digest, 5293552161755603989ull);
}

// Chords of thousands of notes (three octaves of steps over and over,
// unisons among them), a sharp on every note or each note tied on to its
// note in the next chord, written as a Standard MIDI File: each key of a
// chord goes down once and up once, held by the chord's unisons until the
// last of them lets it go. Reading, laying out and the walk that writes
// the file cost what the chords hold, not the square of their notes: no
// key struck or released looks through every note that sounds.
TEST(MidiExport, ChordsOfThousandsOfNotesCostWhatTheyHold) {
  InstallMusicXmlImporter();
  struct TShape {
    const char* Name;
    int Chords;
    bool Tied;
  };
  auto steps = [] {
    return mxml::ChordNotesLookedAt() + TQSMeasure::ArrangeSteps() + EventListSteps() + TiedEventSteps() +
           VoiceHeadSteps() + SoundingLookedAt();
  };
  // The steps, and the channel's note-ons and note-offs as (tick, key).
  using TKeys = std::vector<std::pair<int64_t, int>>;
  auto exportChords = [&](const TShape& t, int notes, TKeys* on, TKeys* off) {
    LoadMusicFont();
    const uint64_t before = steps();
    const std::string xml = ChordsOfNotes(t.Chords, notes, 1, t.Tied);
    TQSScore score;
    TMemoryStream document(std::vector<uint8_t>(xml.begin(), xml.end()));
    ImportMusicXml(score, document);
    LayoutScore(score, 0);
    const TBytesVec bytes = Export(score);
    const uint64_t used = steps() - before;
    if (on) {
      TMemoryStream s(bytes);
      const TMidiFile file = ReadMidiFile(s);
      for (const auto& track : file.Tracks)
        for (const TMidiEvent& e : track) {
          if ((e.Status & 0xF0) == midi::NoteOn && e.Data2 > 0) on->emplace_back(e.Tick, e.Data1);
          if ((e.Status & 0xF0) == midi::NoteOff || ((e.Status & 0xF0) == midi::NoteOn && e.Data2 == 0))
            off->emplace_back(e.Tick, e.Data1);
        }
    }
    return used;
  };
  constexpr int kNotes = 2000, kKeys = 21;
  constexpr int64_t kChordTicks = 4 * kMidiExportDivision;
  for (const TShape& t : {TShape{"sharps", 3, false}, TShape{"tied on", 3, true}}) {
    SCOPED_TRACE(t.Name);
    TKeys on, off;
    const uint64_t used = exportChords(t, kNotes, &on, &off);
    // Every key once a chord, or once for the tied chords together.
    const int strikes = t.Tied ? 1 : t.Chords;
    ASSERT_EQ(on.size(), size_t{kKeys} * strikes);
    ASSERT_EQ(off.size(), size_t{kKeys} * strikes);
    std::sort(on.begin(), on.end());
    std::sort(off.begin(), off.end());
    for (size_t i = 0; i < on.size(); ++i) {
      const int64_t chord = int64_t(i / kKeys);
      EXPECT_EQ(on[i].first, chord * kChordTicks) << i;
      EXPECT_EQ(off[i].first, (t.Tied ? t.Chords : chord + 1) * kChordTicks) << i;
      EXPECT_EQ(on[i].second, off[i].second) << i;
    }
    EXPECT_LT(used, uint64_t{40} * kNotes * t.Chords);
    EXPECT_LT(used, 3 * exportChords(t, kNotes / 2, nullptr, nullptr));
  }
}

}  // namespace
}  // namespace qs::test
