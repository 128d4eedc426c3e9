/*
 * Builds a complete MusicXML document in one string: WriteHeader and WritePartList write the
 * score-wide parts, then WritePart writes each part measure by measure. For every measure and
 * staff, WritePart chooses breaks, directions, rests and a kind of writing, has MakeBar build a
 * list of TEvent values, and hands it to WriteBar and WriteEvent to print as note elements. Every
 * choice comes from the Mix hash of part index, staff and measure, so the same arguments always
 * give the same text. WritePart keeps per-staff tie state between measures and passes it into
 * MakeBar. Every bar fills one 4/4 measure of kWhole divisions, which the backup before the second
 * staff relies on.
 */
#pragma once
// Large scores as other notation programs export them to MusicXML: an
// orchestral score of 20 parts (two of them on two staves, a soprano with
// lyrics, transposing winds) and a piano score on two staves. The music is
// generated but written the way an exporter writes it: page layout and
// credits, part groups, MIDI instruments, default-x/-y on every note, an
// alteration at every note of the key, beams, stems, slurs across bar
// lines, ties, triplets with their brackets, chords, dynamics with their
// sound, hairpins, tempo, rehearsal marks and system and page breaks.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qs::bench {

namespace xml_detail {

// Divisions per quarter note, as several exporters write them (divisible
// by 3 for the triplets).
constexpr int kDivisions = 480;
// These give an eighth of 240, a half of 960 and a whole of 1920 divisions; a full 4/4 measure is
// kWhole.
constexpr int kQuarter = kDivisions, kEighth = kDivisions / 2, kHalf = 2 * kDivisions, kWhole = 4 * kDivisions;
// 160 divisions, so three triplet eighths fill one quarter of 480.
constexpr int kTripletEighth = kDivisions / 3;

// A pitch as a diatonic step counted from C0 (so 28 is middle C); the key
// is F major, whose B is flat.
struct TPitch {
  int Step = 28;
  int Chromatic = 0;  // a sharp (+1) written as an accidental
};

// One rest, note or chord of a bar. Duration is in divisions and Type is the written value, so a
// dotted quarter is 720 with Type quarter and Dotted set. The beam, tie and slur notations and the
// lyric are written on the first head of a chord only.
struct TEvent {
  int Duration = kQuarter;
  const char* Type = "quarter";
  bool Dotted = false;
  bool Rest = false;
  // Set only together with Rest; such a note is written with no default-x/-y and no type element.
  bool MeasureRest = false;
  std::vector<TPitch> Pitches;  // more than one: a chord
  const char* Beam = nullptr;   // begin, continue, end
  int Tuplet = 0;               // 1 first note of a triplet, 2 inside, 3 last
  bool SlurStart = false, SlurStop = false;
  bool TieStart = false, TieStop = false;
  bool Staccato = false, Accent = false;
  const char* Syllabic = nullptr;
  std::string Lyric;
};

// The music of one staff in one measure.
using TBar = std::vector<TEvent>;

// Collects the output text; Line indents by two spaces per level, so level 3 gives six spaces, and
// ends each line with a newline.
class TOut {
 public:
  std::string Text;
  void Line(int indent, const std::string& s) {
    Text.append(static_cast<size_t>(indent) * 2, ' ');
    Text += s;
    Text += '\n';
  }
};

// Formats with two decimals as the position attributes need, e.g. 201.5 becomes "201.50".
inline std::string Fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Hashes two numbers into one; there is no other source of variety, so the generated music repeats
// exactly from run to run.
inline uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return h;
}

// Writes step, alteration and octave; step 34 gives step index 6 and octave 4, a B4 written with
// alter -1 because of the key.
inline void WritePitch(TOut& o, const TPitch& p) {
  static const char* kSteps = "CDEFGAB";
  // Brings the step into 0..6 even for a negative Step; the octave is the plain quotient.
  const int step = ((p.Step % 7) + 7) % 7;
  const int octave = p.Step / 7;
  // A sharp on B cancels the key flat to alter 0, so no alter element is written and WriteEvent
  // marks it natural instead.
  int alter = step == 6 ? -1 : 0;  // B flat in the key
  alter += p.Chromatic;
  o.Line(4, "<pitch>");
  o.Line(5, std::string("<step>") + kSteps[step] + "</step>");
  if (alter != 0) o.Line(5, "<alter>" + std::to_string(alter) + "</alter>");
  o.Line(5, "<octave>" + std::to_string(octave) + "</octave>");
  o.Line(5, "</pitch>");
}

// Writes one note element per head: a rest gives one, a chord one per pitch with chord marked on
// every head after the first. The element order follows the MusicXML note content: pitch or rest,
// duration, tie, voice, type, dot, accidental, time-modification, stem, staff, beam, notations,
// lyric. Staff 0 means a part with one staff and omits the staff element.
inline void WriteEvent(TOut& o, const TEvent& e, int staff, int voice, double x, int middleStep) {
  // Rests read no pitches, so an empty Pitches is allowed only when Rest is set.
  const size_t heads = e.Rest ? 1 : e.Pitches.size();
  for (size_t h = 0; h < heads; ++h) {
    // Each diatonic step is 5 tenths; with middleStep 34, step 38 gives -5*4-20 = -40, and a rest
    // sits at -20.
    const double y = e.Rest ? -20.0 : -5.0 * (e.Pitches[h].Step - middleStep) - 20.0;
    if (e.MeasureRest)
      o.Line(3, "<note>");
    else
      o.Line(3, "<note default-x=\"" + Fixed(x) + "\" default-y=\"" + Fixed(y) + "\">");
    if (h > 0) o.Line(4, "<chord/>");
    if (e.Rest)
      o.Line(4, e.MeasureRest ? "<rest measure=\"yes\"/>" : "<rest/>");
    else
      WritePitch(o, e.Pitches[h]);
    o.Line(4, "<duration>" + std::to_string(e.Duration) + "</duration>");
    if (e.TieStart) o.Line(4, "<tie type=\"start\"/>");
    if (e.TieStop) o.Line(4, "<tie type=\"stop\"/>");
    o.Line(4, "<voice>" + std::to_string(voice) + "</voice>");
    if (!e.MeasureRest) o.Line(4, std::string("<type>") + e.Type + "</type>");
    if (e.Dotted) o.Line(4, "<dot/>");
    // On B a raised step is shown as natural because the key has B flat; any other step is shown
    // as sharp.
    if (!e.Rest && e.Pitches[h].Chromatic)
      o.Line(4, e.Pitches[h].Step % 7 == 6 ? "<accidental>natural</accidental>" : "<accidental>sharp</accidental>");
    // Every note of a triplet carries the 3-in-2 ratio; only the first and last carry the bracket
    // start and stop below.
    if (e.Tuplet) {
      o.Line(4, "<time-modification>");
      o.Line(5, "<actual-notes>3</actual-notes>");
      o.Line(5, "<normal-notes>2</normal-notes>");
      o.Line(5, "</time-modification>");
    }
    if (!e.Rest) {
      // The chord's stem direction follows its first pitch: below the reference step it goes up,
      // at or above it goes down.
      const bool up = e.Pitches[0].Step < middleStep;
      o.Line(4, std::string("<stem>") + (up ? "up" : "down") + "</stem>");
    }
    // Staff 0 means a part with one staff; no staff element is written then.
    if (staff) o.Line(4, "<staff>" + std::to_string(staff) + "</staff>");
    if (e.Beam && h == 0) o.Line(4, std::string("<beam number=\"1\">") + e.Beam + "</beam>");
    // Middle notes of a triplet (Tuplet 2) need no notation of their own.
    const bool tuplet = e.Tuplet == 1 || e.Tuplet == 3;
    const bool notations =
        h == 0 && (e.TieStart || e.TieStop || tuplet || e.SlurStart || e.SlurStop || e.Staccato || e.Accent);
    if (notations) {
      o.Line(4, "<notations>");
      if (e.TieStart) o.Line(5, "<tied type=\"start\"/>");
      if (e.TieStop) o.Line(5, "<tied type=\"stop\"/>");
      if (e.Tuplet == 1) o.Line(5, "<tuplet type=\"start\" bracket=\"yes\"/>");
      if (e.Tuplet == 3) o.Line(5, "<tuplet type=\"stop\"/>");
      if (e.SlurStart) o.Line(5, "<slur type=\"start\" placement=\"above\" number=\"1\"/>");
      if (e.SlurStop) o.Line(5, "<slur type=\"stop\" number=\"1\"/>");
      if (e.Staccato || e.Accent) {
        o.Line(5, "<articulations>");
        if (e.Staccato) o.Line(6, "<staccato/>");
        if (e.Accent) o.Line(6, "<accent/>");
        o.Line(6, "</articulations>");
      }
      o.Line(5, "</notations>");
    }
    if (h == 0 && e.Syllabic) {
      o.Line(4, "<lyric number=\"1\" default-x=\"6.58\" default-y=\"-80.00\">");
      o.Line(5, std::string("<syllabic>") + e.Syllabic + "</syllabic>");
      o.Line(5, "<text>" + e.Lyric + "</text>");
      o.Line(5, "</lyric>");
    }
    o.Line(4, "</note>");
  }
}

// Places notes left to right from 16 tenths, moving 12 plus one tenth per 24 divisions: a quarter
// moves 32 and a whole note 92.
inline void WriteBar(TOut& o, const TBar& bar, int staff, int voice, int middleStep) {
  double x = 16.0;
  for (const TEvent& e : bar) {
    WriteEvent(o, e, staff, voice, x, middleStep);
    x += 12.0 + e.Duration / 24.0;
  }
}

inline TEvent Note(int duration, const char* type, std::vector<TPitch> pitches) {
  TEvent e;
  e.Duration = duration;
  e.Type = type;
  e.Pitches = std::move(pitches);
  return e;
}

inline TEvent MeasureRest() {
  TEvent e;
  e.Duration = kWhole;
  e.Type = "whole";
  e.Rest = e.MeasureRest = true;
  return e;
}

// A measure of one of several kinds of writing around base: a slurred
// line of quarters, detached eighths, triplets, chords, a dotted rhythm,
// or a whole note tied into the next measure (tieOut), whose first note
// then continues it (tieIn).
inline TBar MakeBar(int kind, int base, uint32_t seed, bool tieIn, TPitch& tieOut, bool& tied) {
  // The same i always gives the same pitch within one bar, in the range base-2 to base+4, with no
  // chromatic change.
  auto step = [&](int i) { return TPitch{base + static_cast<int>(Mix(seed, static_cast<uint32_t>(i)) % 7) - 2, 0}; };
  TBar bar;
  // A bar continuing a tie opens with a half note on the tied pitch, then two quarters, filling
  // 960+480+480 = 1920 divisions, and never ties onward itself.
  if (tieIn) {
    TEvent e = Note(kHalf, "half", {tieOut});
    e.TieStop = true;
    bar.push_back(e);
    bar.push_back(Note(kQuarter, "quarter", {step(1)}));
    bar.push_back(Note(kQuarter, "quarter", {step(2)}));
    tied = false;
    return bar;
  }
  tied = false;
  // Every case fills exactly kWhole: e.g. triplets give 9*160+480 and the dotted rhythm
  // 720+240+960; kind 5 falls to the tied whole note.
  switch (kind % 6) {
    case 0:  // a slurred line of quarters, one of them raised
      for (int i = 0; i < 4; ++i) bar.push_back(Note(kQuarter, "quarter", {step(i)}));
      bar.front().SlurStart = true;
      bar.back().SlurStop = true;
      if (seed % 3 == 0) bar[1].Accent = true;
      break;
    case 1:  // detached eighths in two beamed groups
      for (int i = 0; i < 8; ++i) {
        TEvent e = Note(kEighth, "eighth", {step(i)});
        // Groups of four: indices 0 and 4 begin, 3 and 7 end; staccato falls on even indices.
        e.Beam = i % 4 == 0 ? "begin" : i % 4 == 3 ? "end" : "continue";
        e.Staccato = i % 2 == 0;
        bar.push_back(e);
      }
      break;
    case 2:  // three triplets of eighths and a quarter
      for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 3; ++i) {
          TEvent e = Note(kTripletEighth, "eighth", {step(t * 3 + i)});
          e.Beam = i == 0 ? "begin" : i == 2 ? "end" : "continue";
          // Tuplet 1, 2 and 3 mark first, inside and last of each triplet, as WriteEvent expects.
          e.Tuplet = i + 1;
          if (t == 0 && i == 0) e.SlurStart = true;
          if (t == 2 && i == 2) e.SlurStop = true;
          bar.push_back(e);
        }
      bar.push_back(Note(kQuarter, "quarter", {step(10)}));
      break;
    case 3: {  // chords: a half and two quarters
      const TPitch root = step(0);
      // Root with the diatonic third and fifth above it; the quarters add a third, and the last a
      // fourth.
      bar.push_back(Note(kHalf, "half", {root, {root.Step + 2, 0}, {root.Step + 4, 0}}));
      bar.push_back(Note(kQuarter, "quarter", {step(1), {step(1).Step + 2, 0}}));
      TEvent last = Note(kQuarter, "quarter", {step(2), {step(2).Step + 3, 0}});
      last.Accent = true;
      bar.push_back(last);
      break;
    }
    case 4: {  // dotted quarter, eighth, half with a chromatic step
      TEvent d = Note(kQuarter + kEighth, "quarter", {step(0)});
      d.Dotted = true;
      d.SlurStart = true;
      bar.push_back(d);
      bar.push_back(Note(kEighth, "eighth", {step(1)}));
      TEvent h = Note(kHalf, "half", {step(2)});
      h.SlurStop = true;
      if (h.Pitches[0].Step % 7 == 3) h.Pitches[0].Chromatic = 1;  // F sharp
      bar.push_back(h);
      break;
    }
    default: {  // a whole note tied over the bar line
      TEvent e = Note(kWhole, "whole", {step(0)});
      e.TieStart = true;
      // Hands the tied pitch back to the caller, who passes it as tieOut with tieIn set when
      // building the next measure of that staff.
      tieOut = e.Pitches[0];
      tied = true;
      bar.push_back(e);
      break;
    }
  }
  return bar;
}

struct TInstrument {
  const char* Name;
  const char* Abbreviation;
  int Program;      // General MIDI, from 1
  int Base;         // the middle of its writing, in diatonic steps
  const char* Clef; // G, F or C
  int ClefLine;
  int Staves = 1;
  int Transpose = 0;  // chromatic steps from written to sounding
  int Group = 0;      // part group: 1 woodwinds, 2 brass, 3 strings
  bool Lyrics = false;
};

// The standard dynamics and the velocity percent an exporter writes with
// them.
inline void WriteDynamics(TOut& o, int level, int staff) {
  // The two arrays are indexed together by level modulo 6, so a level of 8 gives mp with 71.11.
  static const char* kNames[] = {"pp", "p", "mp", "mf", "f", "ff"};
  static const double kSound[] = {36.67, 54.44, 71.11, 88.89, 106.67, 124.44};
  o.Line(3, "<direction placement=\"below\">");
  o.Line(4, "<direction-type>");
  o.Line(5, "<dynamics default-x=\"6.58\" default-y=\"-80.00\" relative-y=\"-25.00\">");
  o.Line(6, std::string("<") + kNames[level % 6] + "/>");
  o.Line(6, "</dynamics>");
  o.Line(5, "</direction-type>");
  if (staff) o.Line(4, "<staff>" + std::to_string(staff) + "</staff>");
  o.Line(4, "<sound dynamics=\"" + Fixed(kSound[level % 6]) + "\"/>");
  o.Line(4, "</direction>");
}

// Type is crescendo, diminuendo or stop; the stop ends the hairpin started with the same number 1.
inline void WriteWedge(TOut& o, const char* type, int staff) {
  o.Line(3, "<direction placement=\"below\">");
  o.Line(4, "<direction-type>");
  o.Line(5, std::string("<wedge type=\"") + type + "\" number=\"1\" default-y=\"-75.00\"/>");
  o.Line(5, "</direction-type>");
  if (staff) o.Line(4, "<staff>" + std::to_string(staff) + "</staff>");
  o.Line(4, "</direction>");
}

// Writes the prolog through the credits and leaves score-partwise open; the caller writes the part
// list and parts and then closes it.
inline void WriteHeader(TOut& o, const std::string& title, const std::string& composer) {
  o.Line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  o.Line(0,
         "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
         "\"http://www.musicxml.org/dtds/partwise.dtd\">");
  o.Line(0, "<score-partwise version=\"4.0\">");
  o.Line(1, "<work>");
  o.Line(2, "<work-title>" + title + "</work-title>");
  o.Line(2, "</work>");
  o.Line(1, "<identification>");
  o.Line(2, "<creator type=\"composer\">" + composer + "</creator>");
  o.Line(2, "<encoding>");
  o.Line(3, "<software>Notation program 3.6</software>");
  o.Line(3, "<encoding-date>2026-11-02</encoding-date>");
  o.Line(3, "<supports element=\"accidental\" type=\"yes\"/>");
  o.Line(3, "<supports element=\"beam\" type=\"yes\"/>");
  o.Line(3, "<supports element=\"print\" attribute=\"new-page\" type=\"yes\" value=\"yes\"/>");
  o.Line(3, "<supports element=\"print\" attribute=\"new-system\" type=\"yes\" value=\"yes\"/>");
  o.Line(3, "<supports element=\"stem\" type=\"yes\"/>");
  o.Line(3, "</encoding>");
  o.Line(2, "</identification>");
  o.Line(1, "<defaults>");
  o.Line(2, "<scaling>");
  o.Line(3, "<millimeters>6.99911</millimeters>");
  o.Line(3, "<tenths>40</tenths>");
  o.Line(3, "</scaling>");
  o.Line(2, "<page-layout>");
  o.Line(3, "<page-height>1696.94</page-height>");
  o.Line(3, "<page-width>1200.48</page-width>");
  o.Line(3, "<page-margins type=\"both\">");
  o.Line(4, "<left-margin>85.7252</left-margin>");
  o.Line(4, "<right-margin>85.7252</right-margin>");
  o.Line(4, "<top-margin>85.7252</top-margin>");
  o.Line(4, "<bottom-margin>85.7252</bottom-margin>");
  o.Line(4, "</page-margins>");
  o.Line(3, "</page-layout>");
  o.Line(2, "<word-font font-family=\"Edwin\" font-size=\"10\"/>");
  o.Line(2, "<lyric-font font-family=\"Edwin\" font-size=\"10\"/>");
  o.Line(2, "</defaults>");
  o.Line(1, "<credit page=\"1\">");
  o.Line(2, "<credit-type>title</credit-type>");
  o.Line(2,
         "<credit-words default-x=\"600.24\" default-y=\"1611.21\" justify=\"center\" valign=\"top\" "
         "font-size=\"22\">" +
             title + "</credit-words>");
  o.Line(2, "</credit>");
  o.Line(1, "<credit page=\"1\">");
  o.Line(2, "<credit-type>composer</credit-type>");
  o.Line(2,
         "<credit-words default-x=\"1114.76\" default-y=\"1511.21\" justify=\"right\" valign=\"bottom\">" +
             composer + "</credit-words>");
  o.Line(2, "</credit>");
}

// Each part's id is P followed by its position from 1, which WritePart repeats as the part id, so
// both must be called with the same order.
inline void WritePartList(TOut& o, const std::vector<TInstrument>& parts) {
  static const char* kGroups[] = {"", "Woodwinds", "Brass", "Strings"};
  o.Line(1, "<part-list>");
  int group = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const TInstrument& in = parts[i];
    // A group starts when Group changes and closes before the next change or at the end; Group 0
    // parts stand outside any group, so timpani through piano break the orchestra's list between
    // brass and strings.
    if (in.Group != group) {
      if (group) o.Line(2, "<part-group type=\"stop\" number=\"1\"/>");
      group = in.Group;
      if (group) {
        o.Line(2, "<part-group type=\"start\" number=\"1\">");
        o.Line(3, std::string("<group-name>") + kGroups[group] + "</group-name>");
        o.Line(3, "<group-symbol>bracket</group-symbol>");
        o.Line(3, "<group-barline>yes</group-barline>");
        o.Line(3, "</part-group>");
      }
    }
    const std::string id = "P" + std::to_string(i + 1);
    o.Line(2, "<score-part id=\"" + id + "\">");
    o.Line(3, std::string("<part-name>") + in.Name + "</part-name>");
    o.Line(3, std::string("<part-abbreviation>") + in.Abbreviation + "</part-abbreviation>");
    o.Line(3, "<score-instrument id=\"" + id + "-I1\">");
    o.Line(4, std::string("<instrument-name>") + in.Name + "</instrument-name>");
    o.Line(4, "</score-instrument>");
    o.Line(3, "<midi-device id=\"" + id + "-I1\" port=\"1\"></midi-device>");
    o.Line(3, "<midi-instrument id=\"" + id + "-I1\">");
    // Position 9 goes to channel 16 rather than 10, which General MIDI keeps for percussion; other
    // positions cycle through channels 1 to 16.
    o.Line(4, "<midi-channel>" + std::to_string(i % 16 == 9 ? 16 : i % 16 + 1) + "</midi-channel>");
    o.Line(4, "<midi-program>" + std::to_string(in.Program) + "</midi-program>");
    o.Line(4, "<volume>78.7402</volume>");
    o.Line(4, "<pan>0</pan>");
    o.Line(4, "</midi-instrument>");
    o.Line(3, "</score-part>");
  }
  if (group) o.Line(2, "<part-group type=\"stop\" number=\"1\"/>");
  o.Line(1, "</part-list>");
}

// Writes divisions, a key of one flat to match the B flat in WritePitch, 4/4 time, one clef per
// staff and the transposition if any.
inline void WriteAttributes(TOut& o, const TInstrument& in) {
  o.Line(3, "<attributes>");
  o.Line(4, "<divisions>" + std::to_string(kDivisions) + "</divisions>");
  o.Line(4, "<key>");
  o.Line(5, "<fifths>-1</fifths>");
  o.Line(5, "</key>");
  o.Line(4, "<time>");
  o.Line(5, "<beats>4</beats>");
  o.Line(5, "<beat-type>4</beat-type>");
  o.Line(5, "</time>");
  if (in.Staves > 1) o.Line(4, "<staves>" + std::to_string(in.Staves) + "</staves>");
  for (int s = 1; s <= in.Staves; ++s) {
    const bool lower = s == 2;
    o.Line(4, in.Staves > 1 ? "<clef number=\"" + std::to_string(s) + "\">" : std::string("<clef>"));
    o.Line(5, std::string("<sign>") + (lower ? "F" : in.Clef) + "</sign>");
    o.Line(5, "<line>" + std::to_string(lower ? 4 : in.ClefLine) + "</line>");
    o.Line(5, "</clef>");
  }
  if (in.Transpose) {
    o.Line(4, "<transpose>");
    // A chromatic -2 is a second down (one diatonic step); any other value is written as a fifth
    // down (four steps), which fits the -7 of the horns.
    o.Line(5, "<diatonic>" + std::to_string(in.Transpose == -2 ? -1 : -4) + "</diatonic>");
    o.Line(5, "<chromatic>" + std::to_string(in.Transpose) + "</chromatic>");
    o.Line(5, "</transpose>");
  }
  o.Line(4, "</attributes>");
}

// One part of the score; measures per system and systems per page set its
// breaks.
inline void WritePart(TOut& o, const TInstrument& in, int index, int measures, int perSystem, int perPage) {
  // Syllables of each word; an empty string ends the word early, so "lux" is one syllable and "san
  // ctus" two.
  static const char* kWords[][3] = {{"Glo", "ri", "a"}, {"san", "ctus", ""}, {"lux", "", ""}, {"ae", "ter", "na"},
                                    {"Do", "mi", "ne"}, {"pa", "cem", ""}};
  o.Line(1, "<part id=\"P" + std::to_string(index + 1) + "\">");
  // Tie state per staff, carried from one measure to the next; index 1 is used only by parts with
  // two staves.
  std::array<TPitch, 2> tieOut{};
  std::array<bool, 2> tied{false, false};
  int word = 0, syllable = 0;
  for (int m = 0; m < measures; ++m) {
    // Widths cycle 180.00, 201.50, 223.00 over every three measures.
    o.Line(2, "<measure number=\"" + std::to_string(m + 1) + "\" width=\"" + Fixed(180.0 + (m % 3) * 21.5) + "\">");
    if (m == 0) {
      o.Line(3, "<print>");
      o.Line(4, "<system-layout>");
      o.Line(5, "<system-margins>");
      o.Line(6, "<left-margin>120.00</left-margin>");
      o.Line(6, "<right-margin>0.00</right-margin>");
      o.Line(6, "</system-margins>");
      o.Line(5, "<top-system-distance>170.00</top-system-distance>");
      o.Line(5, "</system-layout>");
      o.Line(3, "</print>");
      WriteAttributes(o, in);
      if (index == 0) {
        o.Line(3, "<direction placement=\"above\">");
        o.Line(4, "<direction-type>");
        o.Line(5, "<metronome parentheses=\"no\" default-y=\"40.00\">");
        o.Line(6, "<beat-unit>quarter</beat-unit>");
        o.Line(6, "<per-minute>96</per-minute>");
        o.Line(6, "</metronome>");
        o.Line(5, "</direction-type>");
        o.Line(4, "<sound tempo=\"96\"/>");
        o.Line(4, "</direction>");
      }
    } else if (m % (perSystem * perPage) == 0) {
      // With perSystem 4 and perPage 1, every fourth measure starts a page and the new-system
      // branch never fires; with perPage 6, pages start at 24, 48 and systems at 4, 8 through 20.
      o.Line(3, "<print new-page=\"yes\"/>");
    } else if (m % perSystem == 0) {
      o.Line(3, "<print new-system=\"yes\"/>");
    }
    // Only the first part carries the marks: A at measure 32, B at 64, wrapping after Z.
    if (index == 0 && m > 0 && m % 32 == 0) {
      o.Line(3, "<direction placement=\"above\">");
      o.Line(4, "<direction-type>");
      o.Line(5, std::string("<rehearsal font-weight=\"bold\" font-size=\"14\">") +
                    static_cast<char>('A' + (m / 32 - 1) % 26) + "</rehearsal>");
      o.Line(5, "</direction-type>");
      o.Line(4, "</direction>");
    }
    // Winds rest now and then for a phrase; the strings and the piano play.
    const bool resting = in.Group != 3 && in.Staves == 1 && !in.Lyrics && Mix(index, m / 8) % 4 == 0 && !tied[0];
    for (int s = 0; s < in.Staves; ++s) {
      const int staff = in.Staves > 1 ? s + 1 : 0;
      // Moves back one whole measure so the second staff starts at the measure's beginning; this
      // is right only because every bar fills kWhole.
      if (s > 0) o.Line(3, "<backup><duration>" + std::to_string(kWhole) + "</duration></backup>");
      // Each eight-measure phrase opens with a dynamic, starts a hairpin at its fifth measure and
      // ends it at its seventh; a crescendo comes at measures 4, 20, 36 and a diminuendo at 12,
      // 28, 44.
      if (!resting && m % 8 == 0) WriteDynamics(o, static_cast<int>(Mix(m, index) % 6), staff);
      if (!resting && m % 8 == 4) WriteWedge(o, m % 16 == 4 ? "crescendo" : "diminuendo", staff);
      if (!resting && m % 8 == 6) WriteWedge(o, "stop", staff);
      // The lower staff writes fourteen diatonic steps, two octaves, below the part's Base.
      const int base = s == 0 ? in.Base : in.Base - 14;
      // The reference step for stems and note height: 24 for F clefs and any lower staff, 28 for
      // C, 34 otherwise.
      const int middle = s == 0 ? (std::string(in.Clef) == "F" ? 24 : std::string(in.Clef) == "C" ? 28 : 34) : 24;
      if (resting) {
        // Voice 1 for the upper staff and voice 5 for the lower one, as exporters number voices
        // per staff.
        WriteBar(o, {MeasureRest()}, staff, s * 4 + 1, middle);
        continue;
      }
      // Phrases of four measures share a kind of writing; the lower staff
      // of a keyboard accompanies in eighths or chords.
      int kind = static_cast<int>(Mix(index * 7 + s, m / 4) % 6);
      // The lower staff of a keyboard alternates four measures of eighths (kind 1) and four of
      // chords (kind 3).
      if (s == 1) kind = (m / 4) % 2 ? 1 : 3;
      // Parts with lyrics get no triplets.
      if (in.Lyrics && kind == 2) kind = 0;
      bool tiedNow = false;
      // The kind holds for four measures, but the seed changes every measure, so pitches differ
      // from bar to bar.
      TBar bar = MakeBar(kind, base, Mix(index * 131 + s, m), tied[s], tieOut[s], tiedNow);
      if (m == measures - 1 && tiedNow) {  // nothing ties past the end
        bar = MakeBar(0, base, Mix(index, m), false, tieOut[s], tiedNow);
      }
      // A tied whole note in the last measure is replaced by slurred quarters, so tied is false
      // after the final measure.
      tied[s] = tiedNow;
      if (in.Lyrics) {
        for (TEvent& e : bar) {
          // A tie's continuation carries no syllable of its own, and neither does a rest.
          if (e.Rest || e.TieStop) continue;
          const char* const* w = kWords[word % 6];
          // Counts the nonempty syllables: "Glo ri a" gives 3, read as begin, middle, end; "pa
          // cem" gives 2, begin and end.
          const int count = !*w[1] ? 1 : !*w[2] ? 2 : 3;
          e.Lyric = w[syllable];
          e.Syllabic = count == 1 ? "single" : syllable == 0 ? "begin" : syllable == count - 1 ? "end" : "middle";
          // After the last syllable, the next word starts at its first syllable; words cycle
          // through all six.
          if (++syllable == count) syllable = 0, ++word;
        }
      }
      WriteBar(o, bar, staff, s * 4 + 1, middle);
    }
    // Only the last measure gets the final light-heavy bar line.
    if (m == measures - 1) {
      o.Line(3, "<barline location=\"right\">");
      o.Line(4, "<bar-style>light-heavy</bar-style>");
      o.Line(4, "</barline>");
    }
    o.Line(3, "</measure>");
  }
  o.Line(2, "</part>");
}

}  // namespace xml_detail

// An orchestral score of 20 parts as an exporter writes it: woodwinds,
// brass, timpani, harp (two staves), a soprano with lyrics, piano (two
// staves) and strings; one system of four measures a page.
inline std::string OrchestralScoreXml(int measures) {
  using namespace xml_detail;
  // Twenty parts in score order; the trailing values are Staves, Transpose, Group and, for the
  // soprano, Lyrics.
  const std::vector<TInstrument> parts = {
      {"Flute 1", "Fl. 1", 74, 38, "G", 2, 1, 0, 1},
      {"Flute 2", "Fl. 2", 74, 36, "G", 2, 1, 0, 1},
      {"Oboe", "Ob.", 69, 35, "G", 2, 1, 0, 1},
      {"Clarinet in B\xE2\x99\xAD", "Cl.", 72, 34, "G", 2, 1, -2, 1},
      {"Bassoon 1", "Bsn. 1", 71, 23, "F", 4, 1, 0, 1},
      {"Bassoon 2", "Bsn. 2", 71, 21, "F", 4, 1, 0, 1},
      {"Horn in F 1", "Hn. 1", 61, 33, "G", 2, 1, -7, 2},
      {"Horn in F 2", "Hn. 2", 61, 31, "G", 2, 1, -7, 2},
      {"Trumpet in B\xE2\x99\xAD", "Tpt.", 57, 35, "G", 2, 1, -2, 2},
      {"Trombone", "Tbn.", 58, 24, "F", 4, 1, 0, 2},
      {"Tuba", "Tba.", 59, 18, "F", 4, 1, 0, 2},
      {"Timpani", "Timp.", 48, 20, "F", 4, 1, 0, 0},
      {"Harp", "Hp.", 47, 35, "G", 2, 2, 0, 0},
      {"Soprano", "S.", 54, 35, "G", 2, 1, 0, 0, true},
      {"Piano", "Pno.", 1, 34, "G", 2, 2, 0, 0},
      {"Violins 1", "Vln. 1", 49, 37, "G", 2, 1, 0, 3},
      {"Violins 2", "Vln. 2", 49, 34, "G", 2, 1, 0, 3},
      {"Violas", "Vla.", 42, 29, "C", 3, 1, 0, 3},
      {"Violoncellos", "Vc.", 43, 23, "F", 4, 1, 0, 3},
      {"Contrabasses", "Cb.", 44, 19, "F", 4, 1, 0, 3},
  };
  TOut o;
  // Reserves an estimate of 5000 bytes per part and measure to limit reallocation while appending.
  o.Text.reserve(static_cast<size_t>(measures) * parts.size() * 5000);
  WriteHeader(o, "Symphonic Sketch", "A. Composer");
  WritePartList(o, parts);
  // perSystem 4 and perPage 1 put one system of four measures on each page.
  for (size_t i = 0; i < parts.size(); ++i) WritePart(o, parts[i], static_cast<int>(i), measures, 4, 1);
  o.Line(0, "</score-partwise>");
  // Moving out of the local TOut hands over the buffer rather than copying it.
  return std::move(o.Text);
}

// A piano score on two staves: six systems of four measures a page.
inline std::string PianoScoreXml(int measures) {
  using namespace xml_detail;
  const std::vector<TInstrument> parts = {{"Piano", "Pno.", 1, 35, "G", 2, 2, 0, 0}};
  TOut o;
  o.Text.reserve(static_cast<size_t>(measures) * 9000);
  WriteHeader(o, "Sonata", "A. Composer");
  WritePartList(o, parts);
  // perSystem 4 and perPage 6 give six systems of four measures to a page.
  WritePart(o, parts[0], 0, measures, 4, 6);
  o.Line(0, "</score-partwise>");
  return std::move(o.Text);
}

}  // namespace qs::bench
