#pragma once
// MusicXML documents crowded with what a measure or a chord can hold, for
// the tests that count the work of reading and laying them out and for the
// benchmarks that time it.
#include <string>
#include <utility>

namespace qs::test {

// A document of one part holding the measures given, in 4/4 with a
// quarter note of one division.
inline std::string CrowdedPart(const std::string& measures) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
         "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>\n"
         "<part id=\"P1\">" +
         measures + "</part>\n</score-partwise>\n";
}

inline std::string CrowdedMeasureStart(int number) {
  return "<measure number=\"" + std::to_string(number) + "\">" +
         (number == 1 ? "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                        "</attributes>"
                      : "");
}

// A poem far below the staff in one measure of a whole note, each word a
// direction of its own as some programs write them, in lines of sixteen
// words wider than the page whose words start at other places from line
// to line: almost no place between two words is free in every line.
inline std::string PoemBelowTheMusic(int words) {
  std::string body;
  for (int i = 0; i < words; ++i) {
    const int line = i / 16;
    body += "<direction><direction-type><words default-y=\"" + std::to_string(-1700 - 35 * line) +
            "\" relative-x=\"" + std::to_string(i % 16 * 150 + line * 37 % 150) + "\">w" + std::to_string(i) +
            "</words></direction-type></direction>\n";
  }
  return CrowdedPart(CrowdedMeasureStart(1) + body +
                     "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type>"
                     "</note></measure>\n");
}

// Chords of the notes of three octaves of steps over and over (unisons
// among them), `perMeasure` chords of whole or half notes to a measure:
// each note tied on to its note in the next chord, or none tied and every
// note with its sharp.
inline std::string ChordsOfNotes(int chords, int notes, int perMeasure, bool tied) {
  std::string measures;
  for (int c = 0; c < chords; ++c) {
    if (c % perMeasure == 0) measures += CrowdedMeasureStart(c / perMeasure + 1);
    for (int k = 0; k < notes; ++k) {
      std::string tie, tiedTo;
      for (const auto& [type, on] : {std::pair{"stop", c > 0}, std::pair{"start", c + 1 < chords}})
        if (tied && on) {
          tie += std::string("<tie type=\"") + type + "\"/>";
          tiedTo += std::string("<tied type=\"") + type + "\"/>";
        }
      measures += std::string("<note>") + (k > 0 ? "<chord/>" : "") + "<pitch><step>" + "CDEFGAB"[k % 7] +
                  "</step>" + (tied ? "" : "<alter>1</alter>") + "<octave>" + std::to_string(4 + k % 21 / 7) +
                  "</octave></pitch><duration>" + std::to_string(4 / perMeasure) + "</duration>" + tie + "<type>" +
                  (perMeasure == 1 ? "whole" : "half") + "</type>" + (tied ? "" : "<accidental>sharp</accidental>") +
                  "<notations>" + tiedTo + "</notations></note>";
    }
    if (c % perMeasure == perMeasure - 1) measures += "</measure>\n";
  }
  return CrowdedPart(measures);
}

// Measures each holding `notes` whole notes at its first tick: in four
// voices taking turns, a second apart by turns with a unison between them;
// or in one chord, every note with its sharp.
inline std::string NotesAtOneTick(int measureCount, int notes, bool chord) {
  const char* steps = "CDEFGAB";
  std::string measures;
  for (int m = 1; m <= measureCount; ++m) {
    measures += CrowdedMeasureStart(m);
    for (int n = 0; n < notes; ++n) {
      const int degree = chord ? n % 21 : n % 2;
      const std::string pitch = std::string("<pitch><step>") + steps[degree % 7] + "</step>" +
                                (chord ? "<alter>1</alter>" : "") + "<octave>" + std::to_string(4 + degree / 7) +
                                "</octave></pitch>";
      if (chord)
        measures += std::string("<note>") + (n > 0 ? "<chord/>" : "") + pitch +
                    "<duration>4</duration><type>whole</type><accidental>sharp</accidental></note>";
      else
        measures += "<note>" + pitch + "<duration>4</duration><voice>" + std::to_string(n % 4 + 1) +
                    "</voice><type>whole</type></note><backup><duration>4</duration></backup>";
    }
    measures += "</measure>\n";
  }
  return CrowdedPart(measures);
}

}  // namespace qs::test
