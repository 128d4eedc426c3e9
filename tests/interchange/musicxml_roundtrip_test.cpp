// What the program writes as MusicXML it reads back note for note: every
// note's pitch, onset and length as it sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../layout/content_fixture.h"
#include "interchange/musicxml_tags.h"
#include "layout/layout.h"
#include "score/units.h"
#include "musicxml_support.h"
#include "score_notes.h"

namespace qs::test {
namespace {

using TKeys = std::vector<std::tuple<int64_t, int, int64_t>>;  // onset, key, length

TKeys Sounding(TQSScore& score) {
  LayoutScore(score, 0);
  TKeys keys;
  const TQSPiece& piece = *LastPiece(score);
  for (const TSoundingNote& n : ScoreNotes(piece, LayoutStarts(piece))) keys.emplace_back(n.Start, n.Key, n.Length);
  std::sort(keys.begin(), keys.end());
  return keys;
}

const std::string kTriplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";

std::string Note(const std::string& step, int octave, int duration, const std::string& type, int voice = 1,
                 const std::string& more = "") {
  return "<note><pitch><step>" + step + "</step><octave>" + std::to_string(octave) + "</octave></pitch><duration>" +
         std::to_string(duration) + "</duration><voice>" + std::to_string(voice) + "</voice><type>" + type + "</type>" +
         more + "</note>";
}

std::string Shift(const std::string& type, int number, int size = 8) {
  return R"(<direction><direction-type><octave-shift type=")" + type + R"(" size=")" + std::to_string(size) +
         R"(" number=")" + std::to_string(number) + R"("/></direction-type></direction>)";
}

struct TCase {
  const char* Name;
  std::string Measure;
  TKeys Expected;
};

TEST(MusicXmlRoundTrip, EveryNoteKeepsItsPitchOnsetAndLength) {
  std::string sixteenths;
  for (int i = 0; i < 10; ++i) sixteenths += Note("C", 5, 48, "16th");
  // Two triplet quarters and a triplet sixteenth rest: 192 ticks, which
  // the triplet's rounded slots end a tick before.
  const std::string unfinishedTriplet =
      R"(<measure number="1"><attributes><divisions>192</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
      Note("D", 4, 128, "quarter", 1, kTriplet) + Note("D", 4, 128, "quarter", 1, kTriplet) +
      "<note><rest/><duration>32</duration><voice>1</voice><type>16th</type>" + kTriplet + "</note>";
  const TCase cases[] = {
      // A tick's gap between two quarters (128 divisions are a quarter):
      // the second note starts on an odd tick.
      {"odd tick",
       R"(<measure number="1"><attributes><divisions>128</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Note("C", 4, 128, "quarter") + "<forward><duration>1</duration></forward>" + Note("D", 4, 128, "quarter") +
           "</measure>",
       {{0, 60, 128}, {129, 62, 128}}},
      // Two octave lines over one note sound it two octaves above where it
      // is shown; the file gives the pitch it sounds.
      {"stacked octave lines",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("down", 1) + Shift("down", 2) + Note("C", 6, 4, "whole") + Shift("stop", 2) + Shift("stop", 1) +
           "</measure>",
       {{0, 84, 512}}},
      // Lines of two and three octaves (15ma, 15mb, 22ma): the file gives
      // the pitches they sound.
      {"15ma line",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("down", 1, 15) + Note("C", 6, 2, "half") + Shift("stop", 1, 15) + Note("C", 6, 2, "half") +
           "</measure>",
       {{0, 84, 256}, {256, 84, 256}}},
      {"15mb line",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("up", 1, 15) + Note("C", 2, 4, "whole") + Shift("stop", 1, 15) + "</measure>",
       {{0, 36, 512}}},
      {"22ma line",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("down", 1, 22) + Note("C", 7, 4, "whole") + Shift("stop", 1, 22) + "</measure>",
       {{0, 96, 512}}},
      // Lines stacked over notes written high or low sound them beyond the
      // octaves the format counts, where the file gives them: they sound
      // the highest and the lowest key, and are written where they were.
      {"stacked octave lines beyond the highest octave",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("down", 1) + Shift("down", 2) + Shift("down", 3) + Note("C", 10, 2, "half") + Note("G", 9, 2, "half") +
           Shift("stop", 3) + Shift("stop", 2) + Shift("stop", 1) + "</measure>",
       {{0, 127, 256}, {256, 127, 256}}},
      {"stacked octave lines below the lowest octave",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("up", 1) + Shift("up", 2) + Shift("up", 3) + Note("E", -3, 2, "half") + Note("E", -1, 2, "half") +
           Shift("stop", 3) + Shift("stop", 2) + Shift("stop", 1) + "</measure>",
       {{0, 0, 256}, {256, 4, 256}}},
      // A second voice given after the line's stop runs under it all the
      // same; the file gives both voices as they sound.
      {"second voice under an octave line",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("down", 1) + Note("C", 6, 4, "whole") + Shift("stop", 1) + "<backup><duration>4</duration></backup>" +
           Note("E", 5, 4, "whole", 2) + "</measure>",
       {{0, 76, 512}, {0, 84, 512}}},
      // A voice given before the line's stop (as the program writes a line
      // that stops where no note of its own voice stands): its note after
      // the stop sounds as the file gives it, the note under the line too.
      {"a note read before the stop that stands after it",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("down", 1) + Note("C", 6, 1, "quarter", 2) + "<forward><duration>1</duration></forward>" +
           Note("A", 4, 2, "half") + "<backup><duration>3</duration></backup>" + Shift("stop", 1) +
           "<forward><duration>3</duration></forward></measure>",
       {{0, 84, 128}, {256, 69, 256}}},
      // A triplet begun by a rest that is not shown: the notes after it
      // stay on the triplet's places.
      {"triplet after a hidden rest",
       R"(<measure number="1"><attributes><divisions>3</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)"
       R"(<note print-object="no"><rest/><duration>1</duration><voice>1</voice><type>eighth</type>)" + kTriplet + "</note>" +
           Note("D", 4, 1, "eighth", 1, kTriplet) + Note("E", 4, 1, "eighth", 1, kTriplet) + "</measure>",
       {{42, 62, 43}, {85, 64, 43}}},
      // Plain sixteenths after a triplet left unfinished stand where the
      // file places them, not a tick early where the triplet's rounded
      // slots end; a second voice backed up to that place stands with
      // them.
      {"notes after an unfinished triplet",
       unfinishedTriplet + sixteenths +
           "<backup><duration>480</duration></backup>" + Note("E", 3, 96, "eighth", 2) + Note("E", 3, 192, "quarter", 2) +
           Note("E", 3, 192, "quarter", 2) + "</measure>",
       {{0, 62, 85}, {85, 62, 85}, {192, 52, 64}, {192, 72, 32}, {224, 72, 32}, {256, 52, 128}, {256, 72, 32},
        {288, 72, 32}, {320, 72, 32}, {352, 72, 32}, {384, 52, 128}, {384, 72, 32}, {416, 72, 32}, {448, 72, 32},
        {480, 72, 32}}},
      // The same triplet finished by triplet sixteenths: they keep to its
      // slots, and the half after it stands at its end.
      {"members after an unfinished slot",
       unfinishedTriplet + Note("C", 5, 32, "16th", 1, kTriplet) + Note("D", 5, 32, "16th", 1, kTriplet) +
           Note("E", 5, 32, "16th", 1, kTriplet) + Note("F", 5, 384, "half") + "</measure>",
       {{0, 62, 85}, {85, 62, 85}, {191, 72, 22}, {213, 74, 21}, {234, 76, 22}, {256, 77, 256}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto score = ImportText(OnePart(c.Measure));
    EXPECT_EQ(Sounding(*score), c.Expected);
    const std::string written = ExportText(*score, *LastPiece(*score));
    auto again = ImportText(written);
    EXPECT_EQ(Sounding(*again), c.Expected);
    // The score's octave lines move by one octave, and say so.
    for (size_t at = written.find("<octave-shift"); at != std::string::npos; at = written.find("<octave-shift", at + 1))
      EXPECT_NE(written.substr(at, written.find('>', at) - at).find(R"(size="8")"), std::string::npos);
  }
}

// Notes under lines stacked until they sound beyond the octaves the format
// counts stay where they are written, read from the program's file and
// from their own file read again: C7 and G6 under three octaves up, E1
// and E3 under three octaves down.
TEST(MusicXmlRoundTrip, NotesUnderStackedOctaveLinesStayWhereTheyAreWritten) {
  std::string lines[2];
  for (int i = 0; i < 2; ++i) {
    const std::string type = i == 0 ? "down" : "up";
    for (int number = 1; number <= 3; ++number) lines[i] += Shift(type, number);
  }
  std::string stops;
  for (int number = 3; number >= 1; --number) stops += Shift("stop", number);
  auto score = ImportText(OnePart(
      R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
      lines[0] + Note("C", 10, 1, "quarter") + Note("G", 9, 1, "quarter") + stops + lines[1] + Note("E", -3, 1, "quarter") +
      Note("E", -1, 1, "quarter") + stops + "</measure>"));
  const std::vector<int> written = {MakePitch(8, 0), MakePitch(7, 4), MakePitch(1, 2), MakePitch(3, 2)};
  const auto pitches = [](TQSScore& s) {
    std::vector<int> out;
    for (const TQSNote* n : NotesOf(*LastPiece(s)->GetPart(0)->GetMeasure(0))) out.push_back(n->Fields.Pitch);
    return out;
  };
  EXPECT_EQ(pitches(*score), written);
  auto again = ImportText(ExportText(*score, *LastPiece(*score)));
  EXPECT_EQ(pitches(*again), written);
}

// Where each direction and harmony of a measure stands in a file, in
// divisions, as a reader counts: notes move on by their duration (chord
// members stay), backups and forwards by theirs, an offset adds its own.
// By the name of the direction's first sign (pedal, dynamics, words,
// wedge) or "harmony", the first of each; and the notes' onsets.
struct TFilePlaces {
  std::map<std::string, int64_t> Marks;
  std::vector<int64_t> Notes;
};

std::vector<TFilePlaces> FilePlaces(const std::string& xml) {
  const TQSTagList tags = TokenizeMusicXml(xml);
  std::vector<TFilePlaces> measures;
  int64_t at = 0;
  auto child = [&](size_t i, std::string_view name) -> const TQSTag* {
    for (size_t k = i + 1; k < tags.Tags.size() && tags.Tags[k].Depth > tags.Tags[i].Depth; ++k)
      if (!tags.Tags[k].IsAttribute && tags.Name(tags.Tags[k]) == name) return &tags.Tags[k];
    return nullptr;
  };
  auto number = [&](const TQSTag* t) { return t ? std::stoll(std::string(tags.Text(*t))) : 0; };
  int measureDepth = -1;
  for (size_t i = 0; i < tags.Tags.size(); ++i) {
    const TQSTag& t = tags.Tags[i];
    if (t.IsAttribute) continue;
    const std::string_view name = tags.Name(t);
    if (name == "measure") {
      measures.emplace_back();
      measureDepth = t.Depth;
      at = 0;
      continue;
    }
    if (measures.empty() || t.Depth != measureDepth + 1) continue;
    TFilePlaces& m = measures.back();
    if (name == "note" && !child(i, "grace")) {
      if (child(i, "chord")) continue;
      m.Notes.push_back(at);
      at += number(child(i, "duration"));
    } else if (name == "backup") {
      at -= number(child(i, "duration"));
    } else if (name == "forward") {
      at += number(child(i, "duration"));
    } else if (name == "direction" || name == "harmony") {
      std::string what(name);
      if (const TQSTag* type = child(i, "direction-type"))
        for (size_t k = static_cast<size_t>(type - tags.Tags.data()) + 1; k < tags.Tags.size(); ++k)
          if (!tags.Tags[k].IsAttribute) {
            what = tags.Name(tags.Tags[k]);
            break;
          }
      m.Marks.try_emplace(what, at + number(child(i, "offset")));
    }
  }
  return measures;
}

// A pedal, dynamics, words, a hairpin and a chord symbol at a member of a
// triplet, quintuplet or sextuplet stand at that member in the file the
// program writes, as a reader counts the divisions, and are read back at
// that member.
TEST(MusicXmlRoundTrip, MarksAtTupletMembersStayAtTheirNotes) {
  struct TTuplet {
    const char* Type;
    int Actual, Normal;
  };
  const TTuplet tuplets[] = {{"eighth", 3, 2}, {"16th", 5, 4}, {"16th", 6, 4}};
  const struct {
    const char* Name;
    std::string Xml;
  } marks[] = {
      {"pedal", R"(<direction><direction-type><pedal type="start"/></direction-type></direction>)"},
      {"dynamics", R"(<direction><direction-type><dynamics><p/></dynamics></direction-type></direction>)"},
      {"words", R"(<direction placement="above"><direction-type><words>dolce</words></direction-type></direction>)"},
      {"wedge", R"(<direction><direction-type><wedge type="crescendo"/></direction-type></direction>)"},
      {"harmony", R"(<harmony><root><root-step>C</root-step></root><kind>major</kind></harmony>)"},
  };
  // A measure for every mark at every member after the first: the tuplet
  // fills a quarter (divisions: its count), a dotted half the rest.
  std::string measures;
  struct TAt {
    const char* Mark;
    int Actual, Member;
  };
  std::vector<TAt> cases;
  for (const TTuplet& t : tuplets)
    for (const auto& mark : marks)
      for (int member = 1; member < t.Actual; ++member) {
        const std::string modification = "<time-modification><actual-notes>" + std::to_string(t.Actual) +
                                          "</actual-notes><normal-notes>" + std::to_string(t.Normal) +
                                          "</normal-notes></time-modification>";
        std::string body = "<attributes><divisions>" + std::to_string(t.Actual) + "</divisions>" +
                           (cases.empty() ? "<time><beats>4</beats><beat-type>4</beat-type></time>" : "") +
                           "</attributes>";
        for (int k = 0; k < t.Actual; ++k) body += (k == member ? mark.Xml : "") + Note("C", 5, 1, t.Type, 1, modification);
        body += Note("D", 5, 3 * t.Actual, "half", 1, "<dot/>");
        if (std::string(mark.Name) == "wedge")
          body += R"(<direction><direction-type><wedge type="stop"/></direction-type></direction>)";
        measures += "<measure number=\"" + std::to_string(cases.size() + 1) + "\">" + body + "</measure>";
        cases.push_back({mark.Name, t.Actual, member});
      }
  auto isMark = [](const TQSItem& item) {
    return item.ItemType == kind::Pedal || item.ItemType == kind::Dynamics || item.ItemType == kind::Term ||
           item.ItemType == kind::Chord;
  };
  // As read, each mark comes before its note in the measure; entered at a
  // note, after it.
  for (bool entered : {false, true}) {
    auto score = ImportText(OnePart(measures));
    for (size_t i = 0; entered && i < cases.size(); ++i) {
      TQSMeasure& measure = *LastPiece(*score)->GetPart(0)->GetMeasure(static_cast<int>(i));
      for (int from = 0; from < measure.ItemCount(); ++from)
        if (isMark(*measure.GetItem(from))) {
          const TQSNote* note = NotesOf(measure).at(static_cast<size_t>(cases[i].Member));
          ASSERT_EQ(note->Fields.Time, measure.GetItem(from)->TimePosition());
          measure.Items.Move(from, measure.Items.IndexOf(note));
          break;
        }
    }
    const std::string written = ExportText(*score, *LastPiece(*score));
    const std::vector<TFilePlaces> places = FilePlaces(written);
    ASSERT_EQ(places.size(), cases.size());
    auto again = ImportText(written);
    for (size_t i = 0; i < cases.size(); ++i) {
      const TAt& c = cases[i];
      SCOPED_TRACE(std::string(c.Mark) + " at member " + std::to_string(c.Member) + " of " + std::to_string(c.Actual) +
                   (entered ? ", entered after it" : ""));
      const TFilePlaces& m = places[i];
      ASSERT_EQ(m.Notes.size(), static_cast<size_t>(c.Actual) + 1);
      ASSERT_EQ(m.Marks.count(c.Mark), 1u);
      EXPECT_EQ(m.Marks.at(c.Mark), m.Notes[static_cast<size_t>(c.Member)]);
      // Read back, the mark stands at its note's tick, as it did first.
      for (TQSScore* s : {score.get(), again.get()}) {
        const TQSMeasure& measure = *LastPiece(*s)->GetPart(0)->GetMeasure(static_cast<int>(i));
        const std::vector<TQSNote*> notes = NotesOf(measure);
        ASSERT_GT(notes.size(), static_cast<size_t>(c.Member));
        const int onset = notes[static_cast<size_t>(c.Member)]->Fields.Time;
        std::vector<int> at;
        for (const TQSItem* item : measure.Items)
          if (isMark(*item)) at.push_back(item->TimePosition());
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at.front(), onset) << (s == score.get() ? "as read" : "read back");
      }
    }
  }
}

// A note sounds its step moved by the signs it carries, however many: the
// file gives that key, under an octave line too, and reads back to it.
TEST(MusicXmlRoundTrip, EveryAlterationSoundsItsKey) {
  struct TLine {
    const char* Name;
    std::string Before, After;
    int Octaves;  // the line's, over the note's sound
  };
  const TLine lines[] = {{"no line", "", "", 0},
                         {"8va line", Shift("down", 1), Shift("stop", 1), 1},
                         {"8vb line", Shift("up", 1), Shift("stop", 1), -1}};
  for (const TLine& line : lines)
    for (int alteration = -6; alteration <= 8; ++alteration) {
      SCOPED_TRACE(std::string(line.Name) + ", alteration " + std::to_string(alteration));
      auto score = ImportText(OnePart(
          R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
          line.Before + Note("D", 4 + line.Octaves, 4, "whole") + line.After + "</measure>"));
      // The signs as a reader stacks them: double signs, then a single one.
      TQSNote& d = *NotesOf(*LastPiece(*score)->GetPart(0)->GetMeasure(0)).at(0);
      for (int rest = alteration; rest != 0;) {
        const int sign = std::clamp(rest, -2, 2);
        rest -= sign;
        static_cast<TQSMark*>(CreateItemByKind(kind::Accidental, &d))->Fields.Kind = AccidentalKindFor(sign);
      }
      const TKeys expected = {{0, 62 + alteration + 12 * line.Octaves, 512}};
      ASSERT_EQ(Sounding(*score), expected);
      auto again = ImportText(ExportText(*score, *LastPiece(*score)));
      EXPECT_EQ(Sounding(*again), expected);
    }
}

// The notes of a piece tied on from the note before, as it plays them
// (staff, onset, key): only the file's ties hold a note on, its slurs go.
using TTied = std::vector<std::tuple<int, int64_t, int>>;
TTied TiedOn(TQSScore& score, bool tiesOnly) {
  TQSPiece& piece = *LastPiece(score);
  if (tiesOnly)
    for (TQSMeasure* m : piece.GetPart(0)->MeasureList())
      for (TQSNote* n : NotesOf(*m))
        for (int k = n->ItemCount() - 1; k >= 0; --k)
          if (auto* l = dynamic_cast<TQSLiga*>(n->GetItem(k)); l && !l->EndFromStart()) delete l;
  LayoutScore(score, 0);
  const std::vector<int64_t> starts = LayoutStarts(piece);
  TTied tied;
  for (int m = 0; m < piece.GetPart(0)->MeasureCount() && m + 1 < static_cast<int>(starts.size()); ++m)
    for (const TQSNote* n : NotesOf(*piece.GetPart(0)->GetMeasure(m)))
      if (n->SelectFlags & TQSNote::kSelectTiedFromPrevious)
        tied.emplace_back(StaffOf(n->Fields.StaffVoice), starts[static_cast<size_t>(m)] + n->Fields.Time, n->SoundingKey);
  std::sort(tied.begin(), tied.end());
  return tied;
}

// Notes tied under an octave line, and a line that begins while the
// tied note sounds: what plays tied (a tie, or a slur into the next note
// of the key) is written as a tie and read back tied on the same notes.
TEST(MusicXmlRoundTrip, TiesUnderOctaveLinesStayOnTheirNotes) {
  const std::string head =
      R"(<measure number="1"><attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time>)";
  const std::string twoStaves = "<staves>2</staves>";
  for (const bool slurs : {false, true}) {
    // A half note C, tied on or slurred ("start" or "stop").
    const auto tied = [slurs](const char* type, int octave, int staff = 0) {
      return std::string("<note><pitch><step>C</step><octave>") + std::to_string(octave) +
             "</octave></pitch><duration>4</duration>" +
             (slurs ? "" : std::string("<tie type=\"") + type + "\"/>") + "<voice>" + (staff == 2 ? "5" : "1") +
             "</voice><type>half</type>" + (staff ? "<staff>" + std::to_string(staff) + "</staff>" : "") +
             "<notations>" +
             (slurs ? std::string("<slur type=\"") + type + "\" number=\"1\"/>"
                    : std::string("<tied type=\"") + type + "\"/>") +
             "</notations></note>";
    };
    const auto shift = [](const char* type, int staff = 0) {
      return std::string(R"(<direction><direction-type><octave-shift type=")") + type +
             R"(" size="8"/></direction-type>)" + (staff ? "<staff>" + std::to_string(staff) + "</staff>" : "") +
             "</direction>";
    };
    const TCase cases[] = {
        {"both notes under the line",
         head + "</attributes>" + shift("down") + tied("start", 6) + tied("stop", 6) + shift("stop") + "</measure>",
         {{0, 84, 512}}},
        // The line sounds every note it reaches, the first one too: the
        // file gives its pitch as it sounds.
        {"the line begins inside the first note",
         head + "</attributes>" + tied("start", 6) + "<backup><duration>2</duration></backup>" + shift("down") +
             "<forward><duration>2</duration></forward>" + tied("stop", 6) + shift("stop") + "</measure>",
         {{0, 84, 512}}},
        {"the line ends inside the second note",
         head + "</attributes>" + shift("down") + tied("start", 6) + tied("stop", 6) +
             "<backup><duration>2</duration></backup>" + shift("stop") + "<forward><duration>2</duration></forward>" +
             "</measure>",
         {{0, 84, 512}}},
        {"on the second staff under its line",
         head + twoStaves + "</attributes>" + tied("start", 4, 1) + tied("stop", 4, 1) +
             "<backup><duration>8</duration></backup>" + shift("up", 2) + tied("start", 2, 2) + tied("stop", 2, 2) +
             shift("stop", 2) + "</measure>",
         {{0, 36, 512}, {0, 60, 512}}},
        {"on the second staff, its line begun inside the first note",
         head + twoStaves + "</attributes>" + tied("start", 3, 1) + tied("stop", 3, 1) +
             "<backup><duration>8</duration></backup>" + tied("start", 2, 2) +
             "<backup><duration>2</duration></backup>" + shift("up", 2) + "<forward><duration>2</duration></forward>" +
             tied("stop", 2, 2) + shift("stop", 2) + "</measure>",
         {{0, 36, 512}, {0, 48, 512}}},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (slurs ? ", slurred" : ", tied"));
      auto score = ImportText(OnePart(c.Measure));
      EXPECT_EQ(Sounding(*score), c.Expected);
      const TTied tiedOn = TiedOn(*score, false);
      ASSERT_FALSE(tiedOn.empty());
      const std::string written = ExportText(*score, *LastPiece(*score));
      auto again = ImportText(written);
      EXPECT_EQ(TiedOn(*again, true), tiedOn);
      EXPECT_EQ(Sounding(*again), Sounding(*score));
    }
  }
}

// A tuplet mark over notes that keep their plain lengths (the notes came
// into its span after it was made): they sound at their own lengths, and
// the file gives them so, without the tuplet's time modification.
TEST(MusicXmlRoundTrip, NotesATupletDoesNotPlayKeepTheirLengths) {
  const struct {
    const char* Name;
    int Kind, Value, Time;
  } cases[] = {
      {"triplet of quarters over two quarters", 3, 128, 0},
      {"triplet of eighths over a quarter", 3, 64, 128},
      {"quintuplet of eighths over two quarters", 5, 64, 256},
  };
  const std::string measure = Measure1(Note("C", 4, 1, "quarter") + Note("D", 4, 1, "quarter") +
                                       Note("E", 4, 1, "quarter") + Note("F", 4, 1, "quarter"));
  const TKeys plain = {{0, 60, 128}, {128, 62, 128}, {256, 64, 128}, {384, 65, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto score = ImportText(OnePart(measure));
    TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
    auto* tuplet = static_cast<TQSMark*>(CreateItemByKind(kind::Tuplet, &m));
    tuplet->Fields.Kind = static_cast<uint8_t>(c.Kind);
    tuplet->Fields.Value = static_cast<uint16_t>(c.Value);
    tuplet->Fields.Time = static_cast<uint16_t>(c.Time);
    tuplet->Fields.StaffVoice = NotesOf(m).front()->Fields.StaffVoice;
    tuplet->CalcTupletLengths();
    ASSERT_EQ(Sounding(*score), plain);
    auto again = ImportText(ExportText(*score, *LastPiece(*score)));
    EXPECT_EQ(Sounding(*again), plain);
  }
}

// A note tied on to a note of its voice while another voice strikes the
// same key where the tie ends: the tie holds in its own voice, the other
// voice's note sounds anew, as read and as read back, whichever voice
// comes first in the measure.
TEST(MusicXmlRoundTrip, ATieHoldsInItsVoiceBesideTheSameKeyInAnother) {
  const auto note = [](int voice, int duration, const char* type, const char* tie) {
    const std::string tied = tie ? std::string("<tie type=\"") + tie + "\"/>" : std::string();
    return "<note><pitch><step>C</step><octave>3</octave></pitch><duration>" + std::to_string(duration) +
           "</duration>" + tied + "<voice>" + std::to_string(voice) + "</voice><type>" + type + "</type>" +
           (tie ? std::string("<notations><tied type=\"") + tie + "\"/></notations>" : std::string()) + "</note>";
  };
  const auto rest = [](int voice) {
    return "<note><rest/><duration>2</duration><voice>" + std::to_string(voice) + "</voice><type>quarter</type></note>";
  };
  // A quarter tied to an eighth in one voice, a quarter struck on the same
  // key where the tie ends in the other (eighths are a division).
  const auto tiedVoice = [&](int voice) {
    return note(voice, 2, "quarter", "start") + note(voice, 1, "eighth", "stop") +
           "<forward><duration>5</duration></forward>";
  };
  const auto struckVoice = [&](int voice) {
    return rest(voice) + note(voice, 2, "quarter", nullptr) + "<forward><duration>4</duration></forward>";
  };
  const std::string backup = "<backup><duration>8</duration></backup>";
  const TCase cases[] = {
      {"tied in the first voice", tiedVoice(1) + backup + struckVoice(2), {}},
      {"tied in the second voice", tiedVoice(2) + backup + struckVoice(1), {}},
      {"tied in the second voice, given first", struckVoice(1) + backup + tiedVoice(2), {}},
  };
  const TKeys expected = {{0, 48, 192}, {128, 48, 128}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto score = ImportText(OnePart(
        R"(<measure number="1"><attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
        c.Measure + "</measure>"));
    EXPECT_EQ(Sounding(*score), expected);
    auto again = ImportText(ExportText(*score, *LastPiece(*score)));
    EXPECT_EQ(Sounding(*again), expected);
  }
}

// The notes the layout plays on from a note tied into them, as (part,
// onset, key); read back from the export, only its ties hold notes on.
using TTiedNotes = std::vector<std::tuple<int, int64_t, int>>;
TTiedNotes PlayedTied(TQSPiece& piece) {
  const std::vector<int64_t> starts = LayoutStarts(piece);
  TTiedNotes tied;
  for (int p = 0; p < piece.PartCount(); ++p)
    for (int m = 0; m < piece.GetPart(p)->MeasureCount() && m + 1 < static_cast<int>(starts.size()); ++m)
      for (const TQSNote* n : NotesOf(*piece.GetPart(p)->GetMeasure(m)))
        if (n->SelectFlags & TQSNote::kSelectTiedFromPrevious)
          tied.emplace_back(p, starts[static_cast<size_t>(m)] + n->Fields.Time, n->SoundingKey);
  std::sort(tied.begin(), tied.end());
  return tied;
}
TTiedNotes TiedReadBack(TQSScore& score, TQSPiece& piece) {
  auto again = ImportText(ExportText(score, piece));
  TQSPiece& read = *LastPiece(*again);
  for (int p = 0; p < read.PartCount(); ++p)
    for (TQSMeasure* m : read.GetPart(p)->MeasureList())
      for (TQSNote* n : NotesOf(*m))
        for (int k = n->ItemCount() - 1; k >= 0; --k)
          if (auto* l = dynamic_cast<TQSLiga*>(n->GetItem(k)); l && !l->EndFromStart()) delete l;
  LayoutScore(*again, 0);
  return PlayedTied(read);
}
// Every note as it sounds on its own: part, onset, key, length.
std::vector<std::tuple<int, int64_t, int, int>> NotesPlayed(TQSPiece& piece) {
  const std::vector<int64_t> starts = LayoutStarts(piece);
  std::vector<std::tuple<int, int64_t, int, int>> notes;
  for (int p = 0; p < piece.PartCount(); ++p)
    for (int m = 0; m < piece.GetPart(p)->MeasureCount() && m + 1 < static_cast<int>(starts.size()); ++m)
      for (const TQSNote* n : NotesOf(*piece.GetPart(p)->GetMeasure(m)))
        notes.emplace_back(p, starts[static_cast<size_t>(m)] + n->Fields.Time, n->SoundingKey, n->Fields.RealLength);
  std::sort(notes.begin(), notes.end());
  return notes;
}

// What the program plays tied is what its MusicXML export ties, in every
// shape the music takes: the file read back holds the same notes on, and
// keeps every note.
TEST(MusicXmlRoundTrip, TheFileTiesWhatPlaysTied) {
  constexpr uint8_t C5 = 0x50, E5 = 0x52;
  const auto tie = [](TQSNote* n) { TContentScore::Tie(n, n->Fields.RealLength, TQSLiga::kFromStart); };
  const struct {
    const char* Name;
    std::function<void(TContentScore&)> Build;
    TTiedNotes Tied;
  } cases[] = {
      {"a quarter tied to a quarter",
       [&](TContentScore& s) {
         tie(s.Note(s.Measure(0), 0, 128, C5));
         s.Note(s.Measure(0), 128, 128, C5);
       },
       {{0, 128, 60}}},
      {"an octave line over the first note only: struck anew",
       [&](TContentScore& s) {
         s.Mark(s.Measure(0), kind::Ottava, 0, 128, 0);
         tie(s.Note(s.Measure(0), 0, 128, C5));
         s.Note(s.Measure(0), 128, 128, C5);
       },
       {}},
      {"an octave line over the second note only: struck anew",
       [&](TContentScore& s) {
         tie(s.Note(s.Measure(0), 0, 128, C5));
         s.Mark(s.Measure(0), kind::Ottava, 128, 128, 0);
         s.Note(s.Measure(0), 128, 128, C5);
       },
       {}},
      {"both notes under one octave line",
       [&](TContentScore& s) {
         s.Mark(s.Measure(0), kind::Ottava, 0, 256, 0);
         tie(s.Note(s.Measure(0), 0, 128, C5));
         s.Note(s.Measure(0), 128, 128, C5);
       },
       {{0, 128, 72}}},
      {"the note tied into stands first in its measure, beside a chord",
       [&](TContentScore& s) {
         for (uint8_t pitch : {uint8_t(0x40), E5}) s.Note(s.Measure(0), 256, 256, pitch)->SetChordMember(true);
         s.Note(s.Measure(0), 256, 128, 0x55);
         tie(s.Note(s.Measure(0), 128, 128, 0x55));
       },
       {{0, 256, 69}}},
      {"a chord tied over the barline, with a unison",
       [&](TContentScore& s) {
         for (int m = 0; m < 2; ++m)
           for (uint8_t pitch : {C5, C5, E5}) {
             TQSNote* n = s.Note(s.Measure(m), m == 0 ? 256 : 0, 256, pitch);
             n->SetChordMember(true);
             if (m == 0) tie(n);
           }
       },
       {{0, 512, 60}, {0, 512, 60}, {0, 512, 64}}},
      {"grace notes before the note tied into",
       [&](TContentScore& s) {
         tie(s.Note(s.Measure(0), 0, 256, C5));
         auto* group = static_cast<TQSVorschlag*>(CreateItemByKind(kind::Vorschlag, s.Measure(0)));
         group->Fields.Time = 256;
         auto* grace = static_cast<TQSNote*>(CreateItemByKind(kind::Note, group));
         grace->Fields.Pitch = E5;
         grace->Fields.Length = grace->Fields.RealLength = 64;
         s.Note(s.Measure(0), 256, 256, C5);
       },
       {{0, 256, 60}}},
      {"tied into the first and the second ending",
       [&](TContentScore& s) {
         tie(s.Note(s.Measure(0), 0, 512, C5));
         s.Note(s.Measure(1), 0, 512, C5);
         s.Note(s.Measure(2), 0, 512, C5);
         s.Mark(s.Column(1), kind::Volta, 0, 1, 1);
         s.Mark(s.Column(1), kind::RepeatClose, 512);
         s.Mark(s.Column(2), kind::Volta, 0, 1, 2);
       },
       {{0, 512, 60}, {0, 1024, 60}}},
      {"a triplet whose notes its measure lists last first",
       [&](TContentScore& s) {
         TQSMeasure& m = *s.Measure(0);
         auto* tuplet = static_cast<TQSMark*>(CreateItemByKind(kind::Tuplet, &m));
         tuplet->Fields.Kind = 3;
         tuplet->Fields.Value = 128;
         tuplet->CalcTupletLengths();
         const int ticks[] = {170, 85, 0};
         for (int t : ticks) {
           TQSNote* n = s.Note(&m, t, 128, C5);
           n->Fields.RealLength = static_cast<uint16_t>(tuplet->TupletLengths[static_cast<size_t>(t / 85)]);
         }
         tie(s.Note(&m, 256, 256, E5));
         s.Note(s.Measure(1), 0, 512, E5);
       },
       {{0, 512, 64}}},
      {"in the second part",
       [&](TContentScore& s) {
         TQSMeasure* m = s.Measure(0, 1);
         tie(s.Note(m, 0, 256, C5));
         s.Note(m, 256, 256, C5);
       },
       {{1, 256, 60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TContentScore s(3, {1, 1});
    c.Build(s);
    s.Layout();
    TQSPiece& piece = *s.Piece;
    EXPECT_EQ(PlayedTied(piece), c.Tied);
    const std::vector<std::tuple<int, int64_t, int, int>> notes = NotesPlayed(piece);
    EXPECT_EQ(TiedReadBack(s.Score, piece), c.Tied);
    auto again = ImportText(ExportText(s.Score, piece));
    LayoutScore(*again, 0);
    EXPECT_EQ(NotesPlayed(*LastPiece(*again)), notes);
  }
}

// A grace note tied to the note it leads to: no note plays on from it, and
// the file keeps the tie as drawn, from the grace note to its note.
TEST(MusicXmlRoundTrip, AGraceNotesTieIsWrittenAsDrawn) {
  constexpr uint8_t C5 = 0x50;
  TContentScore s(1);
  auto* group = static_cast<TQSVorschlag*>(CreateItemByKind(kind::Vorschlag, s.Measure(0)));
  group->Fields.Time = 128;
  auto* grace = static_cast<TQSNote*>(CreateItemByKind(kind::Note, group));
  grace->Fields.Pitch = C5;
  grace->Fields.Length = grace->Fields.RealLength = 64;
  TContentScore::Tie(grace, 64, TQSLiga::kFromStart);
  s.Note(s.Measure(0), 0, 128, 0x52);
  s.Note(s.Measure(0), 128, 128, C5);
  s.Layout();
  EXPECT_TRUE(PlayedTied(*s.Piece).empty());
  const std::string xml = ExportText(s.Score, *s.Piece);
  const auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<tie type=\"start\"/>"), 1);
  EXPECT_EQ(count("<tie type=\"stop\"/>"), 1);
  EXPECT_EQ(count("<slur"), 0);
  auto again = ImportText(xml);
  int graceTies = 0;
  for (const TQSItem* item : LastPiece(*again)->GetPart(0)->GetMeasure(0)->Items)
    if (const auto* g = dynamic_cast<const TQSVorschlag*>(item))
      for (const TQSItem* n : g->Items)
        for (const TQSItem* l : static_cast<const TQSNote*>(n)->Items)
          graceTies += l->ItemType == kind::Liga && static_cast<const TQSLiga*>(l)->EndFromStart();
  EXPECT_EQ(graceTies, 1);
}

// Saved in part view, where the layout holds the part shown alone, the
// file ties every part as the whole piece plays it, and its notes and
// names are the whole piece's: the shown part's and the others'.
TEST(MusicXmlRoundTrip, SavedInPartViewEveryPartIsTiedAsThePiecePlaysIt) {
  constexpr uint8_t C5 = 0x50;
  for (const int shown : {0, 1}) {
    SCOPED_TRACE(shown);
    TContentScore s(2, {1, 1});
    for (int p = 0; p < 2; ++p) {
      // The note tied into stands first in its measure.
      s.Note(s.Measure(1, p), 0, 256, C5);
      TContentScore::Tie(s.Note(s.Measure(0, p), 256, 256, C5), 256, TQSLiga::kFromStart);
      s.Mark(s.Measure(0, p), kind::Ottava, 0, 128, 0);
      TContentScore::Tie(s.Note(s.Measure(0, p), 0, 128, C5), 128, TQSLiga::kFromStart);
      s.Note(s.Measure(0, p), 128, 128, C5);
    }
    s.Layout();
    const TTiedNotes tied = PlayedTied(*s.Piece);
    ASSERT_EQ(tied, (TTiedNotes{{0, 512, 60}, {1, 512, 60}}));
    const auto notes = NotesPlayed(*s.Piece);
    // Saved in part view and opened again in it: only the part shown is
    // laid out.
    s.Score.ViewStyle = TQSViewStyle::vsPart;
    TMemoryStream file;
    s.Score.SaveToStream(file);
    file.Seek(0, SeekOrigin::Begin);
    TQSScore again;
    TRecordingView view;
    again.AttachWindow(&view);
    view.CursorPosition.Part = shown;
    again.LoadFromStream(file);
    ASSERT_EQ(again.ViewStyle, TQSViewStyle::vsPart);
    LayoutScore(again, 0);
    ASSERT_EQ(again.GetPiece(0)->LaidOutPart, shown);
    ASSERT_EQ(PlayedTied(*again.GetPiece(0)).size(), 1u);
    // A name typed since, in letters the score's file cannot hold.
    again.GetPiece(0)->GetPart(1)->Name = "Φωνή";
    EXPECT_EQ(TiedReadBack(again, *again.GetPiece(0)), tied);
    const std::string xml = ExportText(again, *again.GetPiece(0));
    EXPECT_NE(xml.find(">Φωνή</part-name>"), std::string::npos);
    auto read = ImportText(xml);
    LayoutScore(*read, 0);
    EXPECT_EQ(NotesPlayed(*LastPiece(*read)), notes);
    again.DetachWindow(&view);
  }
}

}  // namespace
}  // namespace qs::test
