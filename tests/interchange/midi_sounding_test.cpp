// What a score sounds, heard twice: the messages the play walker sends to
// the MIDI output (what playback and WAVE export hear) and the events of
// the Standard MIDI File export read back. Marks sound on their own staff,
// pedal marks press the sustain pedal.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "../layout/dynamics_fixture.h"
#include "../playback/walk_fixture.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "layout/dynamics.h"
#include "layout/effects.h"
#include "layout/layout.h"
#include "musicxml_support.h"
#include "../common/layout_boxes.h"
#include "score/accidentals.h"
#include "score/calcrecords.h"

namespace qs::test {
namespace {

// One channel message: status with the channel, and its two data bytes.
using TMessage = std::tuple<int, int, int>;

std::vector<TMessage> Played(const TQSScore& score) {
  TWalkLog log;
  std::vector<TMessage> out;
  for (const std::string& line : Walk(score, log)) {
    unsigned pass = 0, status = 0, d1 = 0, d2 = 0;
    if (std::sscanf(line.c_str(), "%u %X %X %X", &pass, &status, &d1, &d2) == 4 && status >= 0x80 && status < 0xF0)
      out.emplace_back(status, d1, d2);
  }
  return out;
}

std::vector<TMessage> Exported(const TQSScore& score) {
  TMemoryStream s;
  ExportMidiFile(score, s);
  s.SetPosition(0);
  const TMidiFile file = ReadMidiFile(s);
  std::vector<TMessage> out;
  for (const auto& track : file.Tracks)
    for (const TMidiEvent& e : track)
      if (!e.IsMeta()) out.emplace_back(e.Status, e.Data1, e.Data2);
  return out;
}

// Per key, the velocities of its note-ons, in order.
std::map<int, std::vector<int>> NoteOns(const std::vector<TMessage>& messages) {
  std::map<int, std::vector<int>> keys;
  for (auto [status, d1, d2] : messages)
    if ((status & 0xF0) == 0x90 && d2 > 0) keys[d1].push_back(d2);
  return keys;
}

// The controller messages of one controller: status and value.
std::vector<std::pair<int, int>> Controller(const std::vector<TMessage>& messages, int number) {
  std::vector<std::pair<int, int>> out;
  for (auto [status, d1, d2] : messages)
    if ((status & 0xF0) == 0xB0 && d1 == number) out.emplace_back(status, d2);
  return out;
}

constexpr uint8_t E4 = 0x42, G4 = 0x44;  // keys 52 and 55
constexpr int kC5 = 60, kD5 = 62, kE4 = 52, kG4 = 55;

// A piano part: a half note C in the right hand with a mark over it, a
// chord E G of a half note in the left hand below it.
struct TPianoScore : TContentScore, THostTable {
  TQSNote* Right;
  std::vector<TQSNote*> Left;
  TPianoScore() : TContentScore(1, {2}) {
    Right = Note(Measure(0), 0, 256, C5);
    Left = {Note(Measure(0), 0, 256, E4, 0x10), Note(Measure(0), 0, 256, G4, 0x10)};
    Left[1]->SetChordMember(true);
  }
  void Sound() {
    for (TQSNote* n : {Right, Left[0], Left[1]}) Score.CalcNoteEffects(n);
    Layout();
    CalcDynamics(*Piece);
    CalcVelocities(*Part(), 0, 0, false);
    Layout();
  }
};

// A trill or a tremolo over the right hand plays the right hand's note
// and leaves the left hand's chord struck once.
TEST(MidiSounding, OrnamentsSoundOnTheirOwnStaff) {
  struct TCase {
    const char* Name;
    TQSItemType Type;
    int Value;
    std::map<int, std::vector<int>> Keys;
  } cases[] = {
      {"trill", kind::Trill, 0, {{kC5, {64, 64, 64, 64}}, {kD5, {64, 64, 64, 64}}, {kE4, {64}}, {kG4, {64}}}},
      {"tremolo of two strokes", kind::Tremolo, 2, {{kC5, {64, 64, 64, 64}}, {kE4, {64}}, {kG4, {64}}}},
  };
  for (const TCase& c : cases) {
    TPianoScore s;
    s.Mark(s.Measure(0), c.Type, 0, c.Value);
    s.Sound();
    EXPECT_EQ(NoteOns(Played(s.Score)), c.Keys) << c.Name << ", played";
    EXPECT_EQ(NoteOns(Exported(s.Score)), c.Keys) << c.Name << ", exported";
  }
}

// An accent over the right hand makes the right hand's note louder, not
// the left hand's chord.
TEST(MidiSounding, AnAccentRaisesItsOwnStaff) {
  TPianoScore s;
  s.Amounts[{kind::Accent, 2}] = 20;
  s.Answer(s.Score);
  s.Mark(s.Measure(0), kind::Accent, 0, 0, 2);
  s.Sound();
  const std::map<int, std::vector<int>> keys = {{kC5, {84}}, {kE4, {64}}, {kG4, {64}}};
  EXPECT_EQ(NoteOns(Played(s.Score)), keys);
  EXPECT_EQ(NoteOns(Exported(s.Score)), keys);
}

// Pedal marks press and let go the sustain pedal, controller 64, on the
// part's channel; a press and a release at one tick, in either order in
// the measure, change the pedal: it lets go, then presses again.
TEST(MidiSounding, PedalMarksPressTheSustainPedal) {
  TPianoScore s;
  s.Mark(s.Measure(0), kind::Pedal, 0, 0, 1);
  s.Mark(s.Measure(0), kind::Pedal, 256, 0, 1);
  s.Mark(s.Measure(0), kind::Pedal, 256, 0, 0);
  s.Sound();
  const std::vector<std::pair<int, int>> pedal = {{0xB0, 127}, {0xB0, 0}, {0xB0, 127}};
  EXPECT_EQ(Controller(Played(s.Score), 64), pedal);
  EXPECT_EQ(Controller(Exported(s.Score), 64), pedal);
  EXPECT_TRUE(Controller(Exported(s.Score), 4).empty());
}

// The pedal of a file as other programs write it, sounding as the file
// works it: a change lets the pedal go and presses it again at once, so
// that the notes after it keep their sustain; a resume presses it, a
// discontinue lets it go; a line continued over a system break leaves it
// as it is, and so does a sostenuto pedal (with the stop of the same
// number that ends it). The view draws each sign, the MIDI export sends
// controller 64 as playback does, and the MusicXML export writes a change
// as a stop and a start at its tick.
TEST(MidiSounding, APedalOfAFileSoundsAsTheFileWorksIt) {
  InstallLayout();
  const auto pedal = [](const char* type, const char* more = "") {
    return std::string(R"(<direction placement="below"><direction-type><pedal type=")") + type +
           R"(" line="yes")" + more + R"(/></direction-type><staff>1</staff></direction>)";
  };
  const std::string quarter =
      "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice>"
      "<type>quarter</type></note>";
  struct TCase {
    const char* Name;
    std::vector<std::string> Beats;  // the directions before each of the four quarters
    std::vector<std::pair<int, int>> Marks;  // tick and kind (1 pressed) of each pedal mark
    std::vector<std::string> Written;        // the export's pedal types
  } cases[] = {
      {"a change",
       {pedal("start"), "", pedal("change"), pedal("stop")},
       {{0, 1}, {256, 0}, {256, 1}, {384, 0}},
       {"start", "stop", "start", "stop"}},
      {"a resumed line that is discontinued",
       {pedal("resume"), "", pedal("discontinue"), ""},
       {{0, 1}, {256, 0}},
       {"start", "stop"}},
      {"a line continued", {pedal("start"), pedal("continue"), "", pedal("stop")}, {{0, 1}, {384, 0}}, {"start", "stop"}},
      {"a sostenuto pedal inside the damper's",
       {pedal("start"), pedal("sostenuto"), pedal("stop"), pedal("stop")},
       {{0, 1}, {384, 0}},
       {"start", "stop"}},
      {"numbered pedals",
       {pedal("start", R"( number="1")"), pedal("sostenuto", R"( number="2")"), pedal("stop", R"( number="1")"),
        pedal("stop", R"( number="2")")},
       {{0, 1}, {256, 0}},
       {"start", "stop"}},
  };
  const std::regex written(R"re(<pedal type="(\w+)")re");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string body;
    for (const std::string& directions : c.Beats) body += directions + quarter;
    auto score = ImportText(OnePart(Measure1(body)));
    LayoutScore(*score, 0);
    std::vector<std::pair<int, int>> marks;
    for (const TQSItem* item : LastPiece(*score)->GetPart(0)->GetMeasure(0)->Items)
      if (item->ItemType == kind::Pedal)
        marks.emplace_back(item->TimePosition(), static_cast<const TQSMark*>(item)->Fields.Kind);
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, c.Marks);
    // Each sign drawn: the elements of the measure's slot.
    int drawn = 0;
    const auto* slot = dynamic_cast<const TQSCalcMeasure*>(LastPiece(*score)->Slots.at(0));
    for (int i = 0; slot && i < slot->ItemCount; ++i)
      if (const TQSCalcItem* e = slot->Items.At(i); e->ElementType == element::Item && e->Item &&
                                                     e->Item->ItemType == kind::Pedal)
        ++drawn;
    EXPECT_EQ(drawn, int(c.Marks.size()));
    // Controller 64 on the part's channel, in the marks' order.
    std::vector<std::pair<int, int>> sounded;
    for (const auto& [tick, variant] : c.Marks) sounded.emplace_back(0xB0, variant == 1 ? 127 : 0);
    EXPECT_EQ(Controller(Played(*score), 64), sounded);
    EXPECT_EQ(Controller(Exported(*score), 64), sounded);
    const std::string xml = ExportText(*score, *LastPiece(*score));
    std::vector<std::string> types;
    for (std::sregex_iterator i(xml.begin(), xml.end(), written), end; i != end; ++i) types.push_back((*i)[1]);
    EXPECT_EQ(types, c.Written);
  }
}

// A piano piece as an engraving program writes its octave lines: each
// begins before the first note of its bar and stops after the bar's last
// note; an 8va over the right hand's even bars and an 8vb under the left
// hand's odd ones from bar 3 on, so that a line ends wherever a system
// ends: where the file begins a new system (bars 3 and 8) and where the
// layout does. The file gives every note as it sounds, the lines only say
// where the notes are shown: the piece sounds as it does without them, in
// playback and in the MIDI export; the first note of every system in the
// hand whose line ended before it sounds as written (E5, key 76; E3, key
// 52), not an octave off. Each line is drawn in its own bar alone, up to
// its barline.
TEST(MidiSounding, OctaveLinesEndAtTheirStopsWhereSystemsEnd) {
  InstallLayout();
  const std::string file = ReadFile(std::string(QS_TEST_DATA_DIR) + "/app/octave_lines.xml");
  std::string withoutLines;
  for (size_t at = 0, next; at < file.size(); at = next) {
    next = std::min(file.find('\n', at), file.size()) + 1;
    const std::string line = file.substr(at, next - at);
    if (line.find("<octave-shift") == std::string::npos) withoutLines += line;
  }
  auto score = ImportText(file);
  auto plain = ImportText(withoutLines);
  LayoutScore(*score, 0);
  LayoutScore(*plain, 0);
  const TQSPiece& piece = *LastPiece(*score);
  const TQSPart& part = *piece.GetPart(0);
  ASSERT_EQ(part.MeasureCount(), 12);
  const auto slot = [&](int m) { return dynamic_cast<const TQSCalcMeasure*>(piece.Slots.at(static_cast<size_t>(m))); };
  // The systems begin at bars 3 and 8, as the file says, and where the
  // layout breaks them besides.
  std::vector<int> starts;
  for (int m = 1; m < 12; ++m)
    if (slot(m)->System != slot(m - 1)->System) starts.push_back(m);
  EXPECT_TRUE(std::find(starts.begin(), starts.end(), 2) != starts.end());
  EXPECT_TRUE(std::find(starts.begin(), starts.end(), 7) != starts.end());
  ASSERT_GE(starts.size(), 3u) << "the layout breaks no system";
  for (int m : starts) {
    SCOPED_TRACE("a system begins at bar " + std::to_string(m + 1));
    std::map<int, int> first;  // by staff, the key of its first note
    for (const TQSNote* n : NotesOf(*part.GetMeasure(m)))
      if (n->Fields.Time == 0) first[StaffOf(n->Fields.StaffVoice)] = n->SoundingKey;
    // The hand whose line ended with the bar before sounds E as written;
    // the other plays under the line of its own bar.
    const int bar = m + 1;
    EXPECT_EQ(first, (std::map<int, int>{{0, bar % 2 == 0 ? 88 : 76}, {1, bar % 2 == 1 ? 40 : 52}}));
  }
  EXPECT_EQ(Played(*score), Played(*plain));
  EXPECT_EQ(Exported(*score), Exported(*plain));
  // Drawn: each line once, in its own bar, ending at its barline.
  int lines = 0;
  for (int p = 0; p < score->LaidOutPages; ++p)
    ForEachPageElement(*score, p, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.ElementType != element::Item || !e.Item || e.Item->ItemType != kind::Ottava) return;
      ++lines;
      const int m = e.Item->GetMeasure()->Index;
      EXPECT_EQ(e.Owner, slot(m)) << "a line of bar " << m + 1 << " drawn in bar " << e.Owner->MeasureIndex + 1;
      EXPECT_EQ(e.Box.Right, slot(m)->Box.Right) << "bar " << m + 1;
    });
  EXPECT_EQ(lines, 11);
}

// A drum groove on the positions the shipped drum map gives the closed
// hi-hat, the snare and the bass drum sounds those drums in any key: the
// map is looked up by the written position, which no key signature alters.
TEST(MidiSounding, DrumNotesSoundTheMapsKeysInEveryKey) {
  struct TCase {
    const char* Name;
    int Key;  // key signature kind
  } cases[] = {{"C major", 0}, {"E major", 4}, {"E-flat major", 13}};
  // Pitch bytes of the staff positions 70, 65 and 60 (octave << 4 | step).
  constexpr uint8_t kHiHat = 0x65, kSnare = 0x60, kKick = 0x52;
  for (const TCase& c : cases) {
    TContentScore s(1);
    for (TQSItem* item : s.Measure(0)->Items)
      if (item->ItemType == kind::Clef) static_cast<TQSMark*>(item)->Fields.Kind = clef::Percussion1;
    if (c.Key) s.Mark(s.Measure(0), kind::Key, 0, 0, c.Key);
    s.Score.SetDrumMapEntry(42, "Closed Hi-Hat", 0, 70, 1);
    s.Score.SetDrumMapEntry(38, "Acoustic Snare", 255, 65, 1);
    s.Score.SetDrumMapEntry(36, "Bass Drum 1", 255, 60, 1);
    s.Note(s.Measure(0), 0, 128, kHiHat);
    s.Note(s.Measure(0), 0, 128, kKick)->SetChordMember(true);
    s.Note(s.Measure(0), 128, 128, kHiHat);
    s.Note(s.Measure(0), 128, 128, kSnare)->SetChordMember(true);
    s.Layout();
    const std::map<int, std::vector<int>> keys = {{42, {64, 64}}, {38, {64}}, {36, {64}}};
    const std::vector<TMessage> played = Played(s.Score), exported = Exported(s.Score);
    EXPECT_EQ(NoteOns(played), keys) << c.Name << ", played";
    EXPECT_EQ(NoteOns(exported), keys) << c.Name << ", exported";
    for (const auto& messages : {played, exported})
      for (auto [status, d1, d2] : messages)
        if ((status & 0xF0) == 0x90) EXPECT_EQ(status, 0x99) << c.Name << ": drums on the percussion channel";
  }
}

// A tablature note sounds its string's tuning and its fret in any key:
// fret 4 on the A string is C sharp (49) and the open D string D (50) in
// E major, whatever accidental the pitch the fret was entered with carries.
TEST(MidiSounding, TablatureSoundsStringAndFret) {
  TContentScore s(1);
  TQSStaff& staff = *s.Part()->GetStaff(0);
  staff.SetTablature(true);
  staff.SetLineCount(6);
  const uint8_t tuning[6] = {40, 45, 50, 55, 59, 64};
  for (int i = 0; i < 6; ++i) staff.SetTuning(i, tuning[i]);
  for (TQSItem* item : s.Measure(0)->Items)
    if (item->ItemType == kind::Clef) static_cast<TQSMark*>(item)->Fields.Kind = clef::Tablature;
  s.Mark(s.Measure(0), kind::Key, 0, 0, 4);
  struct TCase {
    uint8_t Pitch;
    int Accidental;
    uint8_t String, Fret;  // strings from the lowest, frets + 1
  } cases[] = {{0x40, accidental::Sharp, 1, 5}, {0x41, accidental::Natural, 2, 1}};
  int tick = 0;
  for (const TCase& c : cases) {
    TQSNote* n = s.Note(s.Measure(0), tick, 128, c.Pitch);
    n->Fields.TabString = c.String;
    n->Fields.TabFret = c.Fret;
    s.Attach(n, kind::Accidental, c.Accidental);
    tick += 128;
  }
  s.Layout();
  const std::map<int, std::vector<int>> keys = {{49, {64}}, {50, {64}}};
  EXPECT_EQ(NoteOns(Played(s.Score)), keys);
  EXPECT_EQ(NoteOns(Exported(s.Score)), keys);
}

// The open D string of a tablature staff in E major, read from a file
// that writes it with its natural, sounds D.
TEST(MidiSounding, TablatureReadFromAFileSoundsItsFret) {
  auto score = ImportText(OnePart(Measure1(
      R"(<note><pitch><step>D</step><octave>3</octave></pitch><duration>4</duration><voice>1</voice>)"
      R"(<type>whole</type><accidental>natural</accidental><notations><technical><string>4</string><fret>0</fret>)"
      R"(</technical></notations></note>)",
      TablatureInEMajor())));
  LayoutScore(*score, 0);
  const std::map<int, std::vector<int>> keys = {{50, {64}}};
  EXPECT_EQ(NoteOns(Played(*score)), keys);
  EXPECT_EQ(NoteOns(Exported(*score)), keys);
}

// A slur from a note into the other voice holds nothing of the note's own
// voice: the C after it in the first voice is struck again.
TEST(MidiSounding, ASlurIntoAnotherVoiceHoldsNothingOfItsOwn) {
  TContentScore s(1);
  s.Part()->GetStaff(0)->NewVoice();
  const int second = MakeStaffVoice(0, 1);
  TQSNote* from = s.Note(s.Measure(0), 0, 128, C5);
  s.Note(s.Measure(0), 128, 384, C5);
  s.Rest(s.Measure(0), 0, 128, second);
  s.Note(s.Measure(0), 128, 384, G4, second);
  s.Tie(from, 128, 0)->Fields.EndStaffVoice = static_cast<uint8_t>(second);
  s.Layout();
  std::map<int, size_t> struck;
  for (const auto& [key, velocities] : NoteOns(Exported(s.Score))) struck[key] = velocities.size();
  EXPECT_EQ(struck, (std::map<int, size_t>{{kG4, 1}, {kC5, 2}}));
}

// Ornaments and grace notes read from a file sound as soon as it is open:
// a trilled D in G major alternates with E from its start, and a grace
// note sounds on the beat before its main note, which waits for it.
TEST(MidiSounding, ImportedOrnamentsAndGraceNotesSound) {
  InstallLayout();  // as the program does at its start, before any file is read
  auto score = ImportText(OnePart(Measure1(
      R"(<note><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice>)"
      R"(<type>quarter</type><notations><ornaments><trill-mark/></ornaments></notations></note>)"
      R"(<note><grace/><pitch><step>B</step><octave>4</octave></pitch><voice>1</voice><type>eighth</type></note>)"
      R"(<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice>)"
      R"(<type>quarter</type></note><note><rest/><duration>2</duration><voice>1</voice></note>)",
      R"(<key><fifths>1</fifths><mode>major</mode></key>)")));
  LayoutScore(*score, 0);
  TMemoryStream s;
  ExportMidiFile(*score, s);
  s.SetPosition(0);
  std::vector<std::pair<int64_t, int>> onsets;
  for (const auto& track : ReadMidiFile(s).Tracks)
    for (const TMidiEvent& e : track)
      if (e.Command() == 0x90 && e.Data2 > 0) onsets.emplace_back(e.Tick, e.Data1);
  const int64_t t = kMidiExportTicksPerPass;
  const std::vector<std::pair<int64_t, int>> heard = {
      {0, 74}, {16 * t, 76}, {32 * t, 74}, {48 * t, 76}, {64 * t, 74}, {80 * t, 76}, {96 * t, 74}, {112 * t, 76},
      {128 * t, 71}, {192 * t, 72}};
  EXPECT_EQ(onsets, heard);
}

// The note-ons and note-offs of one key as (on, score tick): of the walk
// and of the export read back.
using TKeyEvent = std::pair<bool, int64_t>;
std::vector<TKeyEvent> PlayedKey(const TQSScore& score, int key) {
  TWalkLog log;
  std::vector<TKeyEvent> out;
  for (const std::string& line : Walk(score, log)) {
    unsigned pass = 0, status = 0, d1 = 0, d2 = 0;
    if (std::sscanf(line.c_str(), "%u %X %X %X", &pass, &status, &d1, &d2) == 4 && int(d1) == key &&
        ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80))
      out.emplace_back((status & 0xF0) == 0x90 && d2 > 0, pass);
  }
  return out;
}
std::vector<TKeyEvent> ExportedKey(const TQSScore& score, int key) {
  TMemoryStream s;
  ExportMidiFile(score, s);
  s.SetPosition(0);
  std::vector<TKeyEvent> out;
  for (const auto& track : ReadMidiFile(s).Tracks)
    for (const TMidiEvent& e : track)
      if (!e.IsMeta() && e.Data1 == key && (e.Command() == 0x90 || e.Command() == 0x80))
        out.emplace_back(e.Command() == 0x90 && e.Data2 > 0, e.Tick / kMidiExportTicksPerPass);
  return out;
}

// Two notes of one key on one channel, on two staves of a part (a staff
// and its tablature): the key sounds as long as either note does. Struck
// together, it is struck once and held for the longer; one struck while
// the other sounds strikes it again and holds it to the later end.
// Playback and the export send the same.
TEST(MidiSounding, TwoNotesOfOneKeyOnAChannelSoundEachAsLongAsWritten) {
  struct TCase {
    const char* Name;
    int FirstAt, FirstLength, SecondAt, SecondLength;
    std::vector<TKeyEvent> Heard;
  } cases[] = {
      {"together, the longer first", 0, 256, 0, 128, {{true, 0}, {false, 256}}},
      {"together, the shorter first", 0, 128, 0, 256, {{true, 0}, {false, 256}}},
      {"the shorter within the longer", 0, 512, 128, 128, {{true, 0}, {false, 128}, {true, 128}, {false, 512}}},
      {"overlapping", 0, 256, 128, 256, {{true, 0}, {false, 128}, {true, 128}, {false, 384}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TContentScore s(1, {2});
    s.Note(s.Measure(0), c.FirstAt, c.FirstLength, C5);
    s.Note(s.Measure(0), c.SecondAt, c.SecondLength, C5, MakeStaffVoice(1, 0));
    s.Layout();
    EXPECT_EQ(PlayedKey(s.Score, kC5), c.Heard) << "played";
    EXPECT_EQ(ExportedKey(s.Score, kC5), c.Heard) << "exported";
  }
}

// A tremolo whose strokes run into the next note of their key: each stroke
// and the note after them let go of the key before they strike it, and
// none is let go the moment it is struck.
TEST(MidiSounding, AnOrnamentsStrokesAndTheNextNoteOfTheirKeyEachSoundTheirLength) {
  TPianoScore s;
  s.Mark(s.Measure(0), kind::Tremolo, 0, 2);
  s.Note(s.Measure(0), 256, 256, C5);
  s.Sound();
  const std::vector<TKeyEvent> heard = {{true, 0},    {false, 64},  {true, 64},  {false, 128}, {true, 128},
                                        {false, 192}, {true, 192},  {false, 256}, {true, 256}, {false, 512}};
  EXPECT_EQ(PlayedKey(s.Score, kC5), heard) << "played";
  EXPECT_EQ(ExportedKey(s.Score, kC5), heard) << "exported";
}

// The keys struck, in order.
std::vector<int> Struck(const std::vector<TMessage>& messages) {
  std::vector<int> keys;
  for (auto [status, d1, d2] : messages)
    if ((status & 0xF0) == 0x90 && d2 > 0) keys.push_back(d1);
  return keys;
}

// A D.S. al Coda whose coda signs begin systems: back to the segno, from
// the "To Coda" sign on to the coda, heard so by playback and in the MIDI
// file.
TEST(MidiSounding, DalSegnoAlCodaPlaysTheCodaAfterTheSegno) {
  TContentScore s(16);
  for (int m = 0; m < 16; ++m) s.Note(s.Measure(m), 0, 512, static_cast<uint8_t>(0x40 + m / 7 * 0x10 + m % 7));
  s.Layout();
  const std::vector<int> keys = Struck(Played(s.Score));  // the key of each measure, all different
  ASSERT_EQ(std::set<int>(keys.begin(), keys.end()).size(), 16u);
  s.Mark(s.Column(2), kind::Segno, 0);
  s.Mark(s.Column(5), kind::Coda, 0);  // To Coda
  s.Mark(s.Column(9), kind::DalSegno, 512);
  s.Mark(s.Column(10), kind::Coda, 0);
  s.Layout();
  for (int start : {5, 10}) {
    const auto& systems = s.Page(0).Systems;
    bool begins = false;
    for (int y = 0; y < s.Page(0).SystemCount; ++y) begins |= systems.At(y)->FirstMeasure == start;
    ASSERT_TRUE(begins) << start;
  }
  std::vector<int> expected;
  for (int m : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 10, 11, 12, 13, 14, 15}) expected.push_back(keys[m]);
  EXPECT_EQ(Struck(Played(s.Score)), expected);
  EXPECT_EQ(Struck(Exported(s.Score)), expected);
}

// An imported "D.S. al Coda" (segno in bar 2, "To Coda" at the end of bar
// 3, the coda at bar 5) plays bars 1-4, 2-3 and 5, and still does after
// the score is written as MusicXML and read again.
TEST(MidiSounding, ImportedDalSegnoAlCodaPlaysAndIsWrittenBack) {
  InstallLayout();
  auto score = ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/ds_al_coda.xml"));
  LayoutScore(*score, 0);
  const std::vector<int> heard = {60, 62, 64, 65, 67, 69, 71, 72, 64, 65, 67, 69, 74, 76};
  EXPECT_EQ(Struck(Played(*score)), heard);
  auto again = ImportText(ExportText(*score, *score->GetPiece(0)));
  LayoutScore(*again, 0);
  EXPECT_EQ(Struck(Played(*again)), heard);
  // The same marks in the same measures, none turned into text.
  auto marks = [](TQSScore& s) {
    std::vector<std::pair<int, int>> out;
    TQSPiece& piece = *s.GetPiece(0);
    for (int c = 0; c < piece.ColumnCount(); ++c)
      if (const TQSColumn* column = piece.GetColumn(c))
        for (const TQSItem* item : column->Items)
          if (item->ItemType == kind::Segno || item->ItemType == kind::Coda || item->ItemType == kind::DalSegno)
            out.emplace_back(c, item->ItemType);
    for (int m = 0; m < piece.GetPart(0)->MeasureCount(); ++m)
      if (!ItemsOf<TQSLyric>(*piece.GetPart(0)->GetMeasure(m), kind::Term).empty()) out.emplace_back(m, kind::Term);
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::pair<int, int>> expected = {
      {1, kind::Segno}, {2, kind::Coda}, {3, kind::DalSegno}, {4, kind::Coda}};
  EXPECT_EQ(marks(*score), expected);
  EXPECT_EQ(marks(*again), expected);
}

// Jumps as other programs write them, by the words of a direction alone
// or by a sound of the measure alone, heard the same once written back:
// three bars of one whole note each (C, D, E), the jump after the notes of
// the bar given.
TEST(MidiSounding, ImportedJumpsPlayByWordsOrSound) {
  InstallLayout();
  struct TCase {
    const char* What;
    std::vector<std::pair<int, std::string>> Jumps;  // bar (0-based), its element
    std::vector<int> Heard;
  };
  const auto words = [](const char* text) {
    return std::string(R"(<direction placement="above"><direction-type><words>)") + text +
           "</words></direction-type></direction>";
  };
  const std::vector<TCase> cases = {
      {"D.C. al Fine by words", {{0, words("Fine")}, {2, words("D.C. al Fine")}}, {60, 62, 64, 60}},
      {"D.C. al Fine by sound", {{0, R"(<sound fine="yes"/>)"}, {2, R"(<sound dacapo="yes"/>)"}}, {60, 62, 64, 60}},
      {"plain D.C.", {{2, words("D.C.")}}, {60, 62, 64, 60, 62, 64}},
      {"D.C. in words of the file's own", {{0, words("Fine")}, {2, words("Da Capo ma senza replicarlo")}},
       {60, 62, 64, 60}},
      {"other words stay words", {{2, words("Dolce")}}, {60, 62, 64}},
      {"a Fine at the very end", {{2, words("Fine")}}, {60, 62, 64}},
  };
  for (const TCase& c : cases) {
    std::string measures;
    for (int m = 0; m < 3; ++m) {
      std::string body = std::string("<note><pitch><step>") + "CDE"[m] +
                         "</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>";
      for (const auto& [bar, jump] : c.Jumps)
        if (bar == m) body += jump;
      measures += m == 0 ? Measure1(body) : "<measure number=\"" + std::to_string(m + 1) + "\">" + body + "</measure>";
    }
    auto score = ImportText(OnePart(measures));
    LayoutScore(*score, 0);
    EXPECT_EQ(Struck(Played(*score)), c.Heard) << c.What;
    EXPECT_LE(score->GetPiece(0)->ColumnCount(), 3) << c.What;
    auto again = ImportText(ExportText(*score, *score->GetPiece(0)));  // and as written back
    LayoutScore(*again, 0);
    EXPECT_EQ(Struck(Played(*again)), c.Heard) << c.What << ", written back";
  }
}

// Each key's note-on and note-off in passes: from the walker's lines, or
// from the exported file's ticks.
using TSpans = std::map<int, std::pair<int64_t, int64_t>>;
TSpans PlayedSpans(const TQSScore& score) {
  TWalkLog log;
  TSpans spans;
  for (const std::string& line : Walk(score, log)) {
    unsigned pass = 0, status = 0, key = 0, velocity = 0;
    if (std::sscanf(line.c_str(), "%u %X %X %X", &pass, &status, &key, &velocity) != 4) continue;
    if ((status & 0xF0) == 0x90 && velocity > 0) spans[int(key)].first = pass;
    else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) spans[int(key)].second = pass;
  }
  return spans;
}
TSpans ExportedSpans(const TQSScore& score) {
  TMemoryStream s;
  ExportMidiFile(score, s);
  s.SetPosition(0);
  TSpans spans;
  for (const auto& track : ReadMidiFile(s).Tracks)
    for (const TMidiEvent& e : track) {
      const int64_t pass = e.Tick / kMidiExportTicksPerPass;
      if (e.Command() == 0x90 && e.Data2 > 0) spans[e.Data1].first = pass;
      else if (e.Command() == 0x80 || e.Command() == 0x90) spans[e.Data1].second = pass;
    }
  return spans;
}

// Two voices on one staff with their lyrics, fermatas over the half notes
// on beat 1: each held note ends where the next note of its voice begins,
// on beat 3, in playback and in the file; the last notes, under fermatas
// too, are held beyond the bar before the music ends.
TEST(MidiSounding, AFermataHoldsItsNoteUntilTheVoicesNextNote) {
  InstallLayout();
  const auto note = [](const char* step, int octave, int voice, const char* extra, const char* syllable) {
    return std::string("<note><pitch><step>") + step + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch><duration>2</duration><voice>" + std::to_string(voice) +
           "</voice><type>half</type><stem>" + (voice == 1 ? "up" : "down") + "</stem>" + extra +
           "<lyric number=\"1\"><syllabic>single</syllabic><text>" + syllable + "</text></lyric></note>";
  };
  const std::string up = R"(<notations><fermata type="upright"/></notations>)";
  const std::string down = R"(<notations><fermata type="inverted"/></notations>)";
  auto score = ImportText(OnePart(Measure1(
      note("E", 5, 1, up.c_str(), "This") + note("D", 5, 1, up.c_str(), "is") + "<backup><duration>4</duration></backup>" +
          note("C", 5, 2, down.c_str(), "the") + note("B", 4, 2, down.c_str(), "end") +
          R"(<barline location="right"><bar-style>light-heavy</bar-style></barline>)",
      R"(<key><fifths>0</fifths><mode>major</mode></key><clef><sign>G</sign><line>2</line></clef>)")));
  LayoutScore(*score, 0);
  // E5 and C5 from beat 1 to beat 3, D5 and B4 from beat 3 held half
  // as long again.
  const TSpans heard = {{76, {0, 256}}, {74, {256, 640}}, {72, {0, 256}}, {71, {256, 640}}};
  EXPECT_EQ(PlayedSpans(*score), heard);
  EXPECT_EQ(ExportedSpans(*score), heard);

  // Without fermatas, a length the musician set in the piano roll sounds as
  // set: the first half notes held half as long again reach into the next.
  auto roll = ImportText(OnePart(Measure1(
      note("E", 5, 1, "", "This") + note("D", 5, 1, "", "is") + "<backup><duration>4</duration></backup>" +
          note("C", 5, 2, "", "the") + note("B", 4, 2, "", "end"),
      R"(<key><fifths>0</fifths><mode>major</mode></key><clef><sign>G</sign><line>2</line></clef>)")));
  TQSMeasure* m = roll->GetPiece(0)->GetPart(0)->GetMeasure(0);
  for (TQSItem* item : m->Items)
    if (auto* n = dynamic_cast<TQSNote*>(item); n && n->Fields.Time == 0) n->Fields.PlayLength = 384;
  LayoutScore(*roll, 0);
  const TSpans set = {{76, {0, 384}}, {74, {256, 512}}, {72, {0, 384}}, {71, {256, 512}}};
  EXPECT_EQ(PlayedSpans(*roll), set);
  EXPECT_EQ(ExportedSpans(*roll), set);
}

// A note under a fermata tied into a chord of its voice whose lower note
// comes first: the chord's other note does not cut the hold short, the tie
// carries the key on into the chord, struck once. In a bar of two voices
// as a song's accompaniment writes it (the fermata over the other voice's
// note on beat 1, which shares the tied quarter's key), and over a bar
// line. Playback and the export hear the same.
TEST(MidiSounding, AFermatasNoteTiedIntoAChordIsStruckOnce) {
  InstallLayout();
  const std::string attributes =
      "<attributes><divisions>8</divisions><time><beats>2</beats><beat-type>4</beat-type></time>"
      "<clef><sign>G</sign><line>2</line></clef></attributes>";
  // E4 quarter tied into the chord A3-E4 on beat 2, an eighth.
  const std::string tiedIntoChord =
      R"(<note><pitch><step>E</step><octave>4</octave></pitch><duration>8</duration><tie type="start"/>)"
      R"(<voice>2</voice><type>quarter</type><stem>down</stem><notations><tied type="start"/></notations></note>)"
      R"(<note><pitch><step>A</step><octave>3</octave></pitch><duration>4</duration><voice>2</voice>)"
      R"(<type>eighth</type><stem>up</stem></note>)"
      R"(<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>4</duration><tie type="stop"/>)"
      R"(<voice>2</voice><type>eighth</type><stem>up</stem><notations><tied type="stop"/></notations></note>)"
      R"(<forward><duration>4</duration><voice>2</voice></forward>)";
  struct TCase {
    const char* Name;
    std::string Measures;
    std::vector<TKeyEvent> Heard;  // E4's note-ons and note-offs, in ticks
  } cases[] = {
      {"in the bar",
       R"(<measure number="1">)" + attributes +
           R"(<note><pitch><step>E</step><octave>4</octave></pitch><duration>6</duration><voice>1</voice>)"
           R"(<type>eighth</type><dot/><stem>up</stem><notations><fermata type="upright"/></notations></note>)"
           R"(<note><pitch><step>C</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice>)"
           R"(<type>16th</type><stem>up</stem></note>)"
           R"(<note><rest/><duration>8</duration><voice>1</voice><type>quarter</type></note>)"
           R"(<backup><duration>16</duration></backup>)" +
           tiedIntoChord + "</measure>",
       // The quarter held half as long again, to the chord's end.
       {{true, 0}, {false, 192}}},
      {"over the bar line",
       R"(<measure number="1">)" + attributes +
           R"(<note><pitch><step>C</step><octave>5</octave></pitch><duration>8</duration><voice>1</voice>)"
           R"(<type>quarter</type></note>)"
           R"(<note><pitch><step>E</step><octave>4</octave></pitch><duration>8</duration><tie type="start"/>)"
           R"(<voice>1</voice><type>quarter</type><notations><tied type="start"/><fermata type="upright"/>)"
           R"(</notations></note></measure><measure number="2">)"
           R"(<note><pitch><step>A</step><octave>3</octave></pitch><duration>8</duration><voice>1</voice>)"
           R"(<type>quarter</type></note>)"
           R"(<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>8</duration>)"
           R"(<tie type="stop"/><voice>1</voice><type>quarter</type><notations><tied type="stop"/></notations></note>)"
           R"(<note><rest/><duration>8</duration><voice>1</voice><type>quarter</type></note></measure>)",
       // From beat 2 of the first bar to the chord's end.
       {{true, 128}, {false, 384}}},
  };
  constexpr int E4 = 64;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto score = ImportText(OnePart(c.Measures));
    LayoutScore(*score, 0);
    EXPECT_EQ(PlayedKey(*score, E4), c.Heard);
    EXPECT_EQ(ExportedKey(*score, E4), c.Heard);
  }
}

// A key of a channel that a note or an ornament's stroke strikes is heard:
// struck while it sounds, it is let go and struck again at that tick;
// struck twice at one tick, it is struck once; and it is let go a tick
// after it was struck at the soonest, never at the same tick. Shapes
// whose strokes have no length (many strokes of a tremolo or a trill on
// a short note), a note cut by the voice going on at the moment it starts
// (a fermata's note that waits for a grace note as long as itself), and a
// tie continued where another note strikes its key. Playback and the
// export send the same; no key of any shape sounds twice at once or is let
// go as it is struck.
TEST(MidiSounding, EveryKeyStruckIsHeard) {
  struct TCase {
    const char* Name;
    std::function<void(TPianoScore&)> Make;
    int Key;
    std::vector<TKeyEvent> Heard;
  } cases[] = {
      {"a tremolo of six strokes on a sixteenth",
       [](TPianoScore& s) {
         s.Right->Fields.Length = s.Right->Fields.RealLength = 32;
         s.Mark(s.Measure(0), kind::Tremolo, 0, 6);
       },
       kC5, {{true, 0}, {false, 32}, {true, 32}, {false, 33}}},
      {"a trill on a note of four ticks",
       [](TPianoScore& s) {
         s.Right->Fields.Length = s.Right->Fields.RealLength = 4;
         s.Mark(s.Measure(0), kind::Trill, 0);
       },
       kD5, {{true, 0}, {false, 1}}},
      {"a grace note on the beat as long as its note under a fermata",
       [](TPianoScore& s) {
         s.Right->Fields.Length = s.Right->Fields.RealLength = 128;
         s.Mark(s.Measure(0), kind::Fermata, 0);
         auto* group = static_cast<TQSVorschlag*>(CreateItemByKind(kind::Vorschlag, s.Measure(0)));
         auto* grace = static_cast<TQSNote*>(CreateItemByKind(kind::Note, group));
         grace->Fields.Length = grace->Fields.RealLength = 128;
         grace->Fields.Pitch = E5;
         s.Note(s.Measure(0), 128, 128, D5);
       },
       kC5, {{true, 128}, {false, 129}}},
      {"a tie into the key the other hand strikes",
       [](TPianoScore& s) {
         s.Right->Fields.Length = s.Right->Fields.RealLength = 128;
         s.Note(s.Measure(0), 128, 128, C5);
         s.Tie(s.Right, 128, 0);
         s.Note(s.Measure(0), 128, 128, C5, MakeStaffVoice(1, 0));
       },
       kC5, {{true, 0}, {false, 128}, {true, 128}, {false, 256}}},
      {"a tie into the key the other voice strikes",
       [](TPianoScore& s) {
         s.Part()->GetStaff(0)->NewVoice();
         s.Right->Fields.Length = s.Right->Fields.RealLength = 128;
         s.Note(s.Measure(0), 128, 128, C5);
         s.Tie(s.Right, 128, 0);
         s.Note(s.Measure(0), 128, 128, C5, MakeStaffVoice(0, 1));
       },
       kC5, {{true, 0}, {false, 128}, {true, 128}, {false, 256}}},
  };
  // Each channel's keys in the order sent: a key struck while it sounds,
  // or let go at the tick that struck it.
  const auto faults = [](const std::vector<std::tuple<int64_t, int, int, bool>>& messages) {
    std::vector<std::string> found;
    std::map<std::pair<int, int>, int64_t> down;  // channel and key: when struck
    for (const auto& [time, channel, key, on] : messages) {
      const std::string where = "key " + std::to_string(key) + " at " + std::to_string(time);
      const auto it = down.find({channel, key});
      if (on) {
        if (it != down.end()) found.push_back(where + ": struck while it sounds");
        down[{channel, key}] = time;
      } else if (it != down.end()) {
        if (it->second >= time) found.push_back(where + ": let go as it is struck");
        down.erase(it);
      }
    }
    return found;
  };
  const auto played = [](const TQSScore& score) {
    TWalkLog log;
    std::vector<std::tuple<int64_t, int, int, bool>> out;
    for (const std::string& line : Walk(score, log)) {
      unsigned pass = 0, status = 0, d1 = 0, d2 = 0;
      if (std::sscanf(line.c_str(), "%u %X %X %X", &pass, &status, &d1, &d2) == 4 &&
          ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80))
        out.emplace_back(pass, status & 0x0F, d1, (status & 0xF0) == 0x90 && d2 > 0);
    }
    return out;
  };
  const auto exported = [](const TQSScore& score) {
    TMemoryStream s;
    ExportMidiFile(score, s);
    s.SetPosition(0);
    std::vector<std::tuple<int64_t, int, int, bool>> out;
    for (const auto& track : ReadMidiFile(s).Tracks)
      for (const TMidiEvent& e : track)
        if (!e.IsMeta() && (e.Command() == 0x90 || e.Command() == 0x80))
          out.emplace_back(e.Tick, e.Channel(), e.Data1, e.Command() == 0x90 && e.Data2 > 0);
    return out;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPianoScore s;
    c.Make(s);
    s.Measure(0)->SortItems();
    s.Sound();
    CalcMeasureEffects(*s.Measure(0));
    s.Layout();
    EXPECT_EQ(PlayedKey(s.Score, c.Key), c.Heard) << "played";
    EXPECT_EQ(ExportedKey(s.Score, c.Key), c.Heard) << "exported";
    EXPECT_EQ(faults(played(s.Score)), std::vector<std::string>{}) << "played";
    EXPECT_EQ(faults(exported(s.Score)), std::vector<std::string>{}) << "exported";
  }
}

}  // namespace
}  // namespace qs::test
