// What the program writes as MusicXML it reads back note for note: every
// note's pitch, onset and length as it sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "layout/layout.h"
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
      // A second voice given after the line's stop runs under it all the
      // same; the file gives both voices as they sound.
      {"second voice under an octave line",
       R"(<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           Shift("down", 1) + Note("C", 6, 4, "whole") + Shift("stop", 1) + "<backup><duration>4</duration></backup>" +
           Note("E", 5, 4, "whole", 2) + "</measure>",
       {{0, 76, 512}, {0, 84, 512}}},
      // A triplet begun by a rest that is not shown: the notes after it
      // stay on the triplet's places.
      {"triplet after a hidden rest",
       R"(<measure number="1"><attributes><divisions>3</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>)"
       R"(<note print-object="no"><rest/><duration>1</duration><voice>1</voice><type>eighth</type>)" + kTriplet + "</note>" +
           Note("D", 4, 1, "eighth", 1, kTriplet) + Note("E", 4, 1, "eighth", 1, kTriplet) + "</measure>",
       {{42, 62, 43}, {85, 64, 43}}},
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

}  // namespace
}  // namespace qs::test
