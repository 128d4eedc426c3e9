/*
 * Builds MusicXML documents as in-memory strings for the benchmarks. MusicXmlNote formats one note
 * element, and each generator writes the part list and then every part measure by measure,
 * appending one such element per note. Key, time and divisions are written only in measure 1, so
 * every later duration is read against them. The output grows linearly with parts times measures.
 */
#pragma once
// A MusicXML score of generated music such as other programs write: parts
// of two staves, a chord, quarter notes and a whole note with a lyric in
// the second voice in every measure (about 1.5 KB a measure and part).
#include <string>

namespace qs::bench {

// Appends extra verbatim just before the closing tag, so it must be indented, well-formed XML or
// empty; chord adds <chord/> so the note sounds with the one before it, and every note gets an
// upward stem.
inline std::string MusicXmlNote(const char* step, int octave, int duration, const char* type, int voice, int staff, bool chord,
                 const char* extra) {
  std::string s = "      <note>\n";
  if (chord) s += "        <chord/>\n";
  s += std::string("        <pitch>\n          <step>") + step + "</step>\n          <octave>" + std::to_string(octave) +
       "</octave>\n        </pitch>\n";
  s += "        <duration>" + std::to_string(duration) + "</duration>\n";
  s += "        <voice>" + std::to_string(voice) + "</voice>\n";
  s += std::string("        <type>") + type + "</type>\n        <stem>up</stem>\n";
  s += "        <staff>" + std::to_string(staff) + "</staff>\n";
  s += extra;
  s += "      </note>\n";
  return s;
}

inline std::string GenerateMusicXml(int parts, int measures) {
  static const char* kSteps[] = {"C", "D", "E", "F", "G", "A", "B"};
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n  <part-list>\n";
  for (int p = 1; p <= parts; ++p)
    doc += "    <score-part id=\"P" + std::to_string(p) + "\"><part-name>Part " + std::to_string(p) +
           "</part-name></score-part>\n";
  doc += "  </part-list>\n";
  for (int p = 1; p <= parts; ++p) {
    doc += "  <part id=\"P" + std::to_string(p) + "\">\n";
    for (int m = 1; m <= measures; ++m) {
      doc += "    <measure number=\"" + std::to_string(m) + "\">\n";
      // With divisions of 4, a duration of 4 is a quarter and 16 is a whole measure of 4/4.
      if (m == 1)
        doc += "      <attributes><divisions>4</divisions><key><fifths>2</fifths></key><time><beats>4</beats>"
               "<beat-type>4</beat-type></time><staves>2</staves></attributes>\n";
      for (int i = 0; i < 4; ++i) {
        // Steps rotate with measure and beat, and odd beats go up an octave: m=1, i=0 gives D4,
        // and i=1 gives E5.
        doc += MusicXmlNote(kSteps[(m + i) % 7], 4 + i % 2, 4, "quarter", 1, 1, false, "");
        // The chord note sits two steps above beat 1, so measure 1 pairs D4 with F4.
        if (i == 0) doc += MusicXmlNote(kSteps[(m + i + 2) % 7], 4, 4, "quarter", 1, 1, true, "");
      }
      // Rewinds the full 16 divisions so that the voice 5 whole note on staff 2 starts at beat 1
      // with voice 1.
      doc += "      <backup><duration>16</duration></backup>\n";
      doc += MusicXmlNote(kSteps[m % 7], 2, 16, "whole", 5, 2, false,
                  "        <lyric number=\"1\"><syllabic>single</syllabic><text>la</text></lyric>\n");
      doc += "    </measure>\n";
    }
    doc += "  </part>\n";
  }
  doc += "</score-partwise>\n";
  return doc;
}

// A score as other programs write a band or choir arrangement: parts of
// one staff in eighths beamed in fours, a slur over each measure, a chord
// on every other beat, a lyric on every note of the first part and a
// dynamic every eight measures (about 4 KB a measure and part).
inline std::string GenerateEngravedMusicXml(int parts, int measures) {
  static const char* kSteps[] = {"C", "D", "E", "F", "G", "A", "B"};
  static const char* kSyllables[] = {"Glo", "ri", "a", "in", "ex", "cel", "sis", "De"};
  static const char* kDynamics[] = {"mf", "p", "f", "mp"};
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                    "<score-partwise version=\"3.1\">\n  <part-list>\n";
  for (int p = 1; p <= parts; ++p)
    doc += "    <score-part id=\"P" + std::to_string(p) + "\">\n      <part-name>Voice " + std::to_string(p) +
           "</part-name>\n    </score-part>\n";
  doc += "  </part-list>\n";
  for (int p = 1; p <= parts; ++p) {
    doc += "  <part id=\"P" + std::to_string(p) + "\">\n";
    for (int m = 1; m <= measures; ++m) {
      doc += "    <measure number=\"" + std::to_string(m) + "\" width=\"212.50\">\n";
      // Divisions of 2 make a duration of 1 an eighth, so the eight notes below fill the 4/4
      // measure.
      if (m == 1)
        doc += "      <attributes>\n        <divisions>2</divisions>\n        <key>\n          <fifths>-1</fifths>\n"
               "        </key>\n        <time>\n          <beats>4</beats>\n          <beat-type>4</beat-type>\n"
               "        </time>\n        <clef>\n          <sign>G</sign>\n          <line>2</line>\n        </clef>\n"
               "      </attributes>\n";
      // A dynamic is written in measures 1, 9, 17 and so on; (m / 8) % 4 picks mf for m=1 and p
      // for m=9.
      if (m % 8 == 1)
        doc += std::string("      <direction placement=\"below\">\n        <direction-type>\n          <dynamics>\n"
                           "            <") + kDynamics[(m / 8) % 4] + "/>\n          </dynamics>\n"
               "        </direction-type>\n        <sound dynamics=\"80\"/>\n      </direction>\n";
      for (int i = 0; i < 8; ++i) {
        std::string extra = "        <beam number=\"1\">";
        // Beams group the eighths in fours: i=0 and 4 begin, i=3 and 7 end, and the rest continue.
        extra += i % 4 == 0 ? "begin" : i % 4 == 3 ? "end" : "continue";
        extra += "</beam>\n";
        // One slur spans each measure, starting on its first note and stopping on its last.
        if (i == 0 || i == 7)
          extra += std::string("        <notations>\n          <slur type=\"") + (i == 0 ? "start" : "stop") +
                   "\" number=\"1\"/>\n        </notations>\n";
        if (p == 1)
          extra += std::string("        <lyric number=\"1\">\n          <syllabic>single</syllabic>\n          <text>") +
                   kSyllables[(m + i) % 8] + "</text>\n        </lyric>\n";
        // Adding p shifts step and octave per part: p=1, m=1, i=0 gives E5, while p=2 gives F4.
        doc += MusicXmlNote(kSteps[(m + i + p) % 7], 4 + (i + p) % 2, 1, "eighth", 1, 1, false, extra.c_str());
        // Chord notes fall only on i=0 and i=4, so each of them shares its beam with the note
        // before it.
        if (i % 4 == 0) doc += MusicXmlNote(kSteps[(m + i + p + 2) % 7], 4, 1, "eighth", 1, 1, true, "");
      }
      doc += "    </measure>\n";
    }
    doc += "  </part>\n";
  }
  doc += "</score-partwise>\n";
  return doc;
}

}  // namespace qs::bench
