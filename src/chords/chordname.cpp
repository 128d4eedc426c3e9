// Chord naming and chord tones from a chord code.
#include "chords/chordname.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "score/chordcode.h"
#include "score/score.h"
#include "uikit/names.h"

namespace qs {

int ToneSign(uint8_t accidental) {
  switch (accidental) {
    case kToneDoubleFlat: return -2;
    case kToneFlat: return -1;
    case kToneSharp: return 1;
    case kToneDoubleSharp: return 2;
    default: return 0;
  }
}

namespace {

using namespace chordcode;

// The byte at an offset of the code; 0 past its end, so that a code that
// claims more bytes than it has reads as if the missing ones were empty.
uint8_t At(const std::vector<uint8_t>& code, int offset) {
  return offset >= 0 && offset < static_cast<int>(code.size()) ? code[static_cast<size_t>(offset)] : 0;
}

int Count(const std::vector<uint8_t>& code) { return At(code, kCountOffset); }
bool HasBass(const std::vector<uint8_t>& code) { return At(code, kHasBassOffset) == 1; }
int BassOffset(const std::vector<uint8_t>& code) { return Count(code) + 2; }

// Calls f for each element byte, skipping the ignored ones.
template <class F>
void ForEachElement(const std::vector<uint8_t>& code, F f) {
  const int last = Count(code) + 1;
  for (int i = kFirstElementOffset; i <= last && i < static_cast<int>(code.size()); ++i) {
    const uint8_t b = code[static_cast<size_t>(i)];
    if (b < kIgnored) f(b);
  }
}

// A root or bass byte as a letter with "#" or "b".
std::string NoteName(uint8_t b) {
  const int letter = LowNibble(b);
  std::string s = letter < 7 ? std::string(1, NoteLetter(letter)) : std::string();
  if (HighNibble(b) == kSharp) s += '#';
  else if (HighNibble(b) == kFlat) s += 'b';
  return s;
}

// "7", "7+", "7-", "+7", "-7", "#7", "b7", "aug7", "dim7" by low nibble.
std::string AlterationText(const char* number, uint8_t low) {
  static const char* const kBefore[9] = {"", "", "", "+", "-", "#", "b", "aug", "dim"};
  static const char* const kAfter[9] = {"", "+", "-", "", "", "", "", "", ""};
  if (low > 8) low = 0;
  return std::string(kBefore[low]) + number + kAfter[low];
}

const char* AlteredNumber(uint8_t high) {
  switch (high) {
    case kAlter5: return "5";
    case kAlter7: return "7";
    case kAlter9: return "9";
    case kAlter11: return "11";
    default: return "13";
  }
}

TQSChordFragment Fragment(const std::string& text, int anchor, int level) {
  TQSChordFragment f;
  f.Text = text;
  f.Fields.Anchor = static_cast<uint8_t>(anchor);
  f.Fields.Level = static_cast<int16_t>(level);
  return f;
}

// The elements of a code that name something (the empty kinds left out).
std::vector<uint8_t> NamingElements(const std::vector<uint8_t>& code) {
  std::vector<uint8_t> e;
  ForEachElement(code, [&](uint8_t b) {
    if (HighNibble(b) != 0x00 && HighNibble(b) != 0xA0) e.push_back(b);
  });
  return e;
}

// The power chord, root and fifth: a triad with nothing but its plain
// fifth named, "C5" as guitarists write it.
bool IsPowerChord(const std::vector<uint8_t>& code) {
  const std::vector<uint8_t> e = NamingElements(code);
  return e.size() == 2 && e[0] == kBase + kTriad && e[1] == kAlter5;
}

// The diminished and augmented chords are spelled by the code as a minor
// triad with a lowered fifth (and a "dim7"), or a triad with a raised fifth;
// musicians write them "dim", "dim7" and "+", and the power chord's 5 on
// the line of the numbers. Answers that word, or null when the elements are
// anything else.
const char* CommonQualityWord(const std::vector<uint8_t>& code) {
  const std::vector<uint8_t> e = NamingElements(code);
  if (IsPowerChord(code)) return "5";
  auto lowered = [](uint8_t b, uint8_t number) {
    return HighNibble(b) == number && LowNibble(b) != 0 && LowNibble(b) % 2 == 0 && LowNibble(b) <= 8;
  };
  auto raised = [](uint8_t b, uint8_t number) { return HighNibble(b) == number && LowNibble(b) % 2 == 1 && LowNibble(b) <= 7; };
  const bool minorTriad = e.size() >= 3 && HighNibble(e[0]) == kMinor && e[1] == kBase + kTriad;
  if (minorTriad && e.size() == 3 && lowered(e[2], kAlter5)) return "dim";
  if (minorTriad && e.size() == 4 && lowered(e[2], kAlter5) && e[3] == kAlter7 + Alteration(kWords, kLowered))
    return "dim7";
  if (e.size() == 2 && e[0] == kBase + kTriad && raised(e[1], kAlter5)) return "+";
  return nullptr;
}

// "/" and the bass note after the last fragment, on the root's line.
void AppendBass(const std::vector<uint8_t>& code, std::vector<TQSChordFragment>& fragments) {
  if (!HasBass(code)) return;
  fragments.push_back(Fragment("/", static_cast<int>(fragments.size()) - 1, 0));
  fragments.push_back(Fragment(NoteName(At(code, BassOffset(code))), static_cast<int>(fragments.size()) - 1, 0));
}

}  // namespace

void BuildChordName(const std::vector<uint8_t>& code, std::vector<TQSChordFragment>& fragments) {
  fragments.clear();
  fragments.emplace_back();
  if (Count(code) == 0) {
    fragments[0].Text = "N.C.";
    return;
  }
  fragments[0].Text = NoteName(At(code, kRootOffset));
  if (const char* word = CommonQualityWord(code)) {
    fragments.push_back(Fragment(word, 0, 1));
    AppendBass(code, fragments);
    return;
  }
  // Level steps: quality words and numbers stand one step lower than the
  // root's baseline, alterations two higher; after the raised marker the
  // alterations stack in a column from one step higher, three apart.
  constexpr int kWordLevel = 1, kAlterationLevel = -2, kColumnStep = -3;
  bool bracketOpen = false;
  bool simpleNumber = false;
  int column = 0;
  int columnAnchor = 0;
  auto last = [&] { return static_cast<int>(fragments.size()) - 1; };
  ForEachElement(code, [&](uint8_t b) {
    const uint8_t high = HighNibble(b), low = LowNibble(b);
    switch (high) {
      case 0x00:
      case 0xA0:
        return;
      case kBase: {
        if (low == kTriad) return;
        static const char* const kBases[6] = {"", "6", "7", "9", "11", "13"};
        const int own = last() + 1;
        fragments.push_back(Fragment(low <= kThirteenth ? kBases[low] : "", own, kWordLevel));
        return;
      }
      case kRaisedMarker:
        column = -1;
        return;
      default:
        break;
    }
    const int previous = last();
    switch (high) {
      case kMinor:
        fragments.push_back(Fragment(low == 1 ? "mi" : low == 2 ? "min" : "m", previous, kWordLevel));
        columnAnchor = last();
        break;
      case kMajor:
        fragments.push_back(Fragment(low == 1 ? "M" : "maj", previous, kWordLevel));
        columnAnchor = last();
        break;
      case kSus:
        fragments.push_back(Fragment(low == 1 ? "sus2" : low == 2 ? "sus4" : "sus", previous, kWordLevel));
        columnAnchor = last();
        break;
      case kOmit:
        fragments.push_back(
            Fragment(low == 1 ? "omit5" : low == 2 ? "no3" : low == 3 ? "no5" : "omit3", previous, kWordLevel));
        columnAnchor = last();
        break;
      case kBracket:
        fragments.push_back(Fragment("(", previous, kAlterationLevel));
        bracketOpen = true;
        columnAnchor = last();
        break;
      case kAdd:
        fragments.push_back(Fragment(kAddedTonesWord, previous, kAlterationLevel));
        columnAnchor = last();
        simpleNumber = low == kAddSimple;
        return;
      default: {  // the alterations of 5, 7, 9, 11 and 13
        static const char* const kSimple[3] = {"2", "4", "6"};
        const bool simple = simpleNumber && high >= kAlter9 && high <= kAlter13;
        const std::string text =
            AlterationText(simple ? kSimple[(high - kAlter9) / 0x10] : AlteredNumber(high), low);
        if (column != 0) {
          fragments.push_back(Fragment(text, columnAnchor, column));
          column += kColumnStep;
        } else {
          fragments.push_back(Fragment(text, previous, kAlterationLevel));
        }
        break;
      }
    }
    simpleNumber = false;
  });
  if (bracketOpen) fragments.push_back(Fragment(")", last(), kAlterationLevel));
  AppendBass(code, fragments);
}

namespace {

uint8_t RootAccidental(uint8_t b) {
  return HighNibble(b) == kSharp ? kToneSharp : HighNibble(b) == kFlat ? kToneFlat : 0;
}


// One sign up or down: a double flat raised is a flat, a double sharp
// lowered a sharp; nothing goes beyond a double sign.
void Raise(TQSChordTone& t) {
  switch (t.Accidental) {
    case kToneDoubleFlat: t.Accidental = kToneFlat; break;
    case kToneFlat: t.Accidental = 0; break;
    case kToneSharp:
    case kToneDoubleSharp: t.Accidental = kToneDoubleSharp; break;
    default: t.Accidental = kToneSharp; break;
  }
}

void Lower(TQSChordTone& t) {
  switch (t.Accidental) {
    case kToneDoubleSharp: t.Accidental = kToneSharp; break;
    case kToneSharp: t.Accidental = 0; break;
    case kToneFlat:
    case kToneDoubleFlat: t.Accidental = kToneDoubleFlat; break;
    default: t.Accidental = kToneFlat; break;
  }
}

void Empty(TQSChordTone& t) {
  t.Pitch = 0;
  t.Step = 0;
}

// The tone the given number of semitones above the root, written on the
// step its interval names (the eleventh of F is B flat, not A sharp), so
// that an alteration of it is one sign more on the same letter.
TQSChordTone Interval(const TQSChordTone& root, int semitones) {
  static const int kLetterPitch[7] = {0, 2, 4, 5, 7, 9, 11};
  // The major and perfect intervals the chords are built of, in steps.
  int steps;
  switch (semitones) {
    case kSecondSemitones: steps = 1; break;
    case kThirdSemitones: steps = 2; break;
    case kFourthSemitones: steps = 3; break;
    case kFifthSemitones: steps = 4; break;
    case kSixthSemitones: steps = 5; break;
    case kSeventhSemitones: steps = 6; break;
    case kNinthSemitones: steps = 8; break;
    case kEleventhSemitones: steps = 10; break;
    default: steps = 12; break;
  }
  const int from = root.Step - 1, to = from + steps;
  const int natural = kLetterPitch[to % 7] + 12 * (to / 7) - kLetterPitch[from];
  const int sign = std::clamp(semitones - natural + ToneSign(root.Accidental), -2, 2);
  static const uint8_t kSigns[5] = {kToneDoubleFlat, kToneFlat, 0, kToneSharp, kToneDoubleSharp};
  TQSChordTone t;
  t.Step = static_cast<uint8_t>(to % 7 + 1);
  t.Octave = static_cast<uint8_t>(to / 7);
  t.Accidental = kSigns[sign + 2];
  return t;
}

// Raised for an odd, lowered for an even non-zero low nibble.
void Alter(TQSChordTone& t, uint8_t low) {
  if (low == 0) return;
  if (low & 1) Raise(t);
  else Lower(t);
}

}  // namespace

int ChordCodeToTones(const std::vector<uint8_t>& code, TQSChordTones& tones) {
  for (TQSChordTone& t : tones) Empty(t);
  const uint8_t rootByte = At(code, kRootOffset);
  TQSChordTone& root = tones[0];
  root.Step = static_cast<uint8_t>(std::min<int>(LowNibble(rootByte), 6) + 1);
  root.Octave = 0;
  root.Accidental = RootAccidental(rootByte);

  int base = 0;
  uint8_t quality = 0;
  // The last alteration byte of 5, 7, 9, 11 and 13; -1 when none was seen.
  int alteration[5] = {-1, -1, -1, -1, -1};
  ForEachElement(code, [&](uint8_t b) {
    const uint8_t high = HighNibble(b);
    if (high == kBase) base = LowNibble(b);
    else if (high >= kMinor && high <= kOmit) quality = b;
    else if (high == kAlter5) alteration[0] = b;
    else if (high >= kAlter7 && high <= kAlter13) alteration[(high - kAlter7) / 0x10 + 1] = b;
  });

  tones[1] = Interval(root, kThirdSemitones);
  tones[2] = Interval(root, kFifthSemitones);
  switch (HighNibble(quality)) {
    case kMinor: Lower(tones[1]); break;
    // A suspended chord keeps its fifth and puts the fourth (sus, sus4) or
    // the second (sus2) in the place of the third.
    case kSus: tones[1] = Interval(root, LowNibble(quality) == 1 ? kSecondSemitones : kFourthSemitones); break;
    case kOmit:
      if (LowNibble(quality) & 1) Empty(tones[2]);
      else Empty(tones[1]);
      break;
    default: break;
  }
  if (IsPowerChord(code)) Empty(tones[1]);

  int count = 3;
  auto seventh = [&] {
    tones[3] = Interval(root, kSeventhSemitones);
    Lower(tones[3]);
  };
  if (base >= kSeventh) {
    seventh();
    count = 4;
  } else if (base == kSixth) {
    tones[3] = Interval(root, kSixthSemitones);
    count = 4;
  }
  // The major quality makes the seventh a major one (the fifth stays).
  if (HighNibble(quality) == kMajor && base >= kSeventh) Raise(tones[3]);
  if (base >= kNinth) {
    tones[4] = Interval(root, kNinthSemitones);
    count = 5;
  }
  if (base >= kThirteenth) {
    tones[6] = Interval(root, kThirteenthSemitones);
    Empty(tones[5]);
    count = 7;
  } else if (base == kEleventh) {
    tones[5] = Interval(root, kEleventhSemitones);
    count = 6;
  }

  if (alteration[0] >= 0) Alter(tones[2], LowNibble(static_cast<uint8_t>(alteration[0])));
  if (alteration[1] >= 0) {
    seventh();
    Alter(tones[3], LowNibble(static_cast<uint8_t>(alteration[1])));
    count = std::max(count, 4);
  }
  static const int kUpper[3] = {kNinthSemitones, kEleventhSemitones, kThirteenthSemitones};
  for (int k = 0; k < 3; ++k) {
    const int b = alteration[k + 2];
    if (b < 0) continue;
    tones[static_cast<size_t>(k + 4)] = Interval(root, kUpper[k]);
    Alter(tones[static_cast<size_t>(k + 4)], LowNibble(static_cast<uint8_t>(b)));
    count = k == 2 ? 7 : std::max(count, k + 5);
  }

  if (HasBass(code)) {
    const uint8_t bass = At(code, BassOffset(code));
    tones[7].Step = static_cast<uint8_t>(std::min<int>(LowNibble(bass), 6) + 1);
    tones[7].Octave = 0;
    tones[7].Accidental = RootAccidental(bass);
    count = 8;
  }
  return count;
}

namespace {

// A chord shape: its pitch classes above the root (bit n = n semitones)
// and the elements that name it (minor and major take the caller's style).
struct TChordShape {
  uint16_t Mask;
  uint8_t Quality;  // 0, kMinor or kMajor
  uint8_t Base;
  uint8_t Sus;      // 0 or the sus element
  uint8_t Alter5;   // 0 or the fifth's alteration element
  uint8_t Alter7 = 0;  // 0 or the seventh's alteration element
  uint8_t Added = 0;   // 0, or an added ninth: kAdd ("add9") or kAlter9 ("69")
};

constexpr uint16_t Bits(std::initializer_list<int> semitones) {
  uint16_t m = 0;
  for (int s : semitones) m = static_cast<uint16_t>(m | (1u << s));
  return m;
}

constexpr uint8_t kSus4 = kSus + 2;
// An altered fifth is written as the extended chords write theirs, "#"
// and "b" in front ("C7#5", "Cm7b5", as "C7#9").
constexpr uint8_t kFifthRaised = kAlter5 + Alteration(kSharpFlat, kRaised),
                  kFifthLowered = kAlter5 + Alteration(kSharpFlat, kLowered);
// The diminished chords carry the elements of their symbols ("dim",
// "dim7"), so that notes read as the same chord typed by its name.
constexpr uint8_t kFifthDiminished = kAlter5 + Alteration(kWords, kLowered),
                  kSeventhDiminished = kAlter7 + Alteration(kWords, kLowered);
// The minor triad's seventh raised to the major one, "#" in front, as the
// extended chords write their alterations.
constexpr uint8_t kSeventhRaised = kAlter7 + Alteration(kSharpFlat, kRaised);

constexpr TChordShape kShapes[] = {
    {Bits({0, 4, 7}), 0, kTriad, 0, 0},
    {Bits({0, 3, 7}), kMinor, kTriad, 0, 0},
    {Bits({0, 3, 6}), kMinor, kTriad, 0, kFifthDiminished},
    {Bits({0, 4, 8}), 0, kTriad, 0, kFifthRaised},
    {Bits({0, 5, 7}), 0, kTriad, kSus4, 0},
    {Bits({0, 4, 7, 9}), 0, kSixth, 0, 0},
    {Bits({0, 3, 7, 9}), kMinor, kSixth, 0, 0},
    {Bits({0, 3, 6, 9}), kMinor, kTriad, 0, kFifthDiminished, kSeventhDiminished},
    {Bits({0, 4, 7, 10}), 0, kSeventh, 0, 0},
    {Bits({0, 4, 7, 11}), kMajor, kSeventh, 0, 0},
    {Bits({0, 3, 7, 10}), kMinor, kSeventh, 0, 0},
    {Bits({0, 3, 6, 10}), kMinor, kSeventh, 0, kFifthLowered},
    {Bits({0, 4, 8, 10}), 0, kSeventh, 0, kFifthRaised},
    {Bits({0, 5, 7, 10}), 0, kSeventh, kSus4, 0},
    {Bits({0, 2, 4, 7, 10}), 0, kNinth, 0, 0},
    {Bits({0, 2, 4, 7, 11}), kMajor, kNinth, 0, 0},
    {Bits({0, 2, 3, 7, 10}), kMinor, kNinth, 0, 0},
    {Bits({0, 7}), 0, kTriad, 0, kAlter5},                   // the power chord, C5
    {Bits({0, 3, 7, 11}), kMinor, kTriad, 0, 0, kSeventhRaised},  // minor with the major seventh
    {Bits({0, 2, 4, 7}), 0, kTriad, 0, 0, 0, kAdd},          // Cadd9
    {Bits({0, 2, 4, 7, 9}), 0, kSixth, 0, 0, 0, kAlter9},    // C69
    {Bits({0, 2, 5, 7, 10}), 0, kNinth, kSus4, 0},           // C9sus4
    // The thirteenths with every tone below them, the eleventh among them.
    {Bits({0, 2, 4, 5, 7, 9, 10}), 0, kThirteenth, 0, 0},
    {Bits({0, 2, 3, 5, 7, 9, 10}), kMinor, kThirteenth, 0, 0},
};

int PitchClass(int pitch) { return ((pitch % 12) + 12) % 12; }

// The root or bass byte of a note: its letter and the sign its pitch has
// against the letter's natural pitch.
uint8_t SpelledByte(const TSoundingNote& n) {
  static const int kLetterPitch[7] = {0, 2, 4, 5, 7, 9, 11};
  const int step = std::clamp(n.Step, 0, 6);
  const int d = (PitchClass(n.Pitch) - kLetterPitch[step] + 12) % 12;
  const uint8_t sign = d == 1 ? chordcode::kSharp : d == 11 ? chordcode::kFlat : chordcode::kNatural;
  return static_cast<uint8_t>(sign | step);
}

// The pitch classes above the root (bit n = n semitones) of a chord code's
// tones, as ChordCodeToTones spells them.
uint16_t ToneMask(const std::vector<uint8_t>& code) {
  static const int kLetterPitch[7] = {0, 2, 4, 5, 7, 9, 11};
  TQSChordTones tones;
  const int count = ChordCodeToTones(code, tones);
  uint16_t mask = 0;
  for (int i = 0; i < std::min(count, 7); ++i) {
    const TQSChordTone& t = tones[static_cast<size_t>(i)];
    if (t.Step == 0) continue;
    mask = static_cast<uint16_t>(mask | (1u << PitchClass(kLetterPitch[std::min<int>(t.Step, 7) - 1] + ToneSign(t.Accidental))));
  }
  return mask;
}

// A chord the notes may make: its pitch classes above the root, its
// quality (0, kMinor or kMajor, written in the caller's style) and the
// elements after the quality.
struct TShape {
  uint16_t Mask;
  uint8_t Quality;
  std::vector<uint8_t> Elements;
  int Alterations = 0;  // of an extended chord
};

// The chords in the order they are tried on a root: the common shapes,
// then the extended ones: sevenths, ninths, elevenths and thirteenths,
// plain or with an altered fifth, ninth, eleventh or thirteenth ("#" and
// "b" in front of the number). An extended chord is kept with the tones
// its code stands for, so that recognition and naming agree on them; of
// two codes with the same tones the one with fewer alterations wins.
const std::vector<TShape>& Shapes() {
  static const std::vector<TShape> shapes = [] {
    const uint8_t raised = Alteration(kSharpFlat, kRaised), lowered = Alteration(kSharpFlat, kLowered);
    std::vector<TShape> out;
    for (const TChordShape& c : kShapes) {
      std::vector<uint8_t> elements = {static_cast<uint8_t>(kBase + c.Base)};
      if (c.Sus) elements.push_back(c.Sus);
      if (c.Alter5) elements.push_back(c.Alter5);
      if (c.Alter7) elements.push_back(c.Alter7);
      if (c.Added == kAdd) elements.insert(elements.end(), {kAdd, kAlter9});
      else if (c.Added) elements.push_back(c.Added);
      out.push_back({c.Mask, c.Quality, std::move(elements)});
    }
    std::vector<TShape> found;
    for (const uint8_t base : {kSeventh, kNinth, kEleventh, kThirteenth})
      for (const uint8_t quality : {uint8_t{0}, kMinor, kMajor})
        for (const uint8_t a5 : {uint8_t{0}, raised, lowered})
          for (const uint8_t a9 : {uint8_t{0}, raised, lowered})
            for (const uint8_t a11 : {uint8_t{0}, raised})
              for (const uint8_t a13 : {uint8_t{0}, lowered}) {
                // An alteration names a tone the base leaves out or
                // changes one it holds; the ninth's own number is not
                // altered in a ninth chord, nor the eleventh's in an
                // eleventh chord or the thirteenth above a seventh's.
                if ((a9 && base == kNinth) || (a11 && base == kEleventh) || (a13 && base >= kEleventh)) continue;
                std::vector<uint8_t> elements = {static_cast<uint8_t>(kBase + base)};
                if (a5) elements.push_back(static_cast<uint8_t>(kAlter5 + a5));
                if (a9) elements.push_back(static_cast<uint8_t>(kAlter9 + a9));
                if (a11) elements.push_back(static_cast<uint8_t>(kAlter11 + a11));
                if (a13) elements.push_back(static_cast<uint8_t>(kAlter13 + a13));
                std::vector<uint8_t> code = {0, 0, 0};
                if (quality) code.push_back(quality);
                code.insert(code.end(), elements.begin(), elements.end());
                code[kCountOffset] = static_cast<uint8_t>(code.size() - 2);
                const int alterations = (a5 != 0) + (a9 != 0) + (a11 != 0) + (a13 != 0);
                found.push_back({ToneMask(code), quality, std::move(elements), alterations});
              }
    std::stable_sort(found.begin(), found.end(), [](const TShape& a, const TShape& b) { return a.Alterations < b.Alterations; });
    for (TShape& shape : found)
      if (std::none_of(out.begin(), out.end(), [&](const TShape& e) { return e.Mask == shape.Mask; }))
        out.push_back(std::move(shape));
    return out;
  }();
  return shapes;
}

}  // namespace

std::vector<uint8_t> RecogniseChord(const std::vector<TSoundingNote>& notes, int minorStyle, int majorStyle) {
  if (notes.empty()) return {};
  const auto lowest = std::min_element(notes.begin(), notes.end(),
                                       [](const TSoundingNote& a, const TSoundingNote& b) { return a.Pitch < b.Pitch; });
  uint16_t classes = 0;
  for (const TSoundingNote& n : notes) classes = static_cast<uint16_t>(classes | (1u << PitchClass(n.Pitch)));
  // The pitch classes above a root up semitones above the bass; -1 when
  // no note is on that root.
  auto maskOn = [&](int up) {
    const int root = (PitchClass(lowest->Pitch) + up) % 12;
    if (!(classes & (1u << root))) return -1;
    return ((classes >> root) | (classes << (12 - root))) & 0xFFF;
  };
  auto codeOf = [&](int up, const TShape& shape) {
    const int root = (PitchClass(lowest->Pitch) + up) % 12;
    const TSoundingNote* rootNote = nullptr;
    for (const TSoundingNote& n : notes)
      if (PitchClass(n.Pitch) == root && (!rootNote || n.Pitch < rootNote->Pitch)) rootNote = &n;
    std::vector<uint8_t> code = {0, 0, SpelledByte(*rootNote)};
    if (shape.Quality == kMinor) code.push_back(static_cast<uint8_t>(kMinor + std::clamp(minorStyle, 0, 2)));
    if (shape.Quality == kMajor) code.push_back(static_cast<uint8_t>(kMajor + std::clamp(majorStyle, 0, 1)));
    code.insert(code.end(), shape.Elements.begin(), shape.Elements.end());
    code[kCountOffset] = static_cast<uint8_t>(code.size() - 2);
    if (up != 0) {
      code[kHasBassOffset] = 1;
      code.push_back(SpelledByte(*lowest));
    }
    return code;
  };
  const std::vector<TShape>& shapes = Shapes();
  const size_t common = std::size(kShapes);
  // The common chords first, on the roots in the order they are tried: the
  // bass, then upward from it.
  for (int up = 0; up < 12; ++up)
    for (size_t i = 0; i < common; ++i)
      if (maskOn(up) == shapes[i].Mask) return codeOf(up, shapes[i]);
  // Then the extended ones: those of fewest alterations first (E G Bb C D
  // A is C13/E, not Am11b9/E), among them on the roots in that order.
  for (size_t first = common; first < shapes.size();) {
    size_t last = first;
    while (last < shapes.size() && shapes[last].Alterations == shapes[first].Alterations) ++last;
    for (int up = 0; up < 12; ++up)
      for (size_t i = first; i < last; ++i)
        if (maskOn(up) == shapes[i].Mask) return codeOf(up, shapes[i]);
    first = last;
  }
  return {};
}

namespace {

// Reads a chord name from its text, word by word in the order the code
// keeps its elements.
class TNameReader {
 public:
  explicit TNameReader(std::string text) : text_(std::move(text)) {}

  bool Take(const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    if (text_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }
  bool AtEnd() const { return at_ >= text_.size(); }
  bool StartsNumber() const { return !AtEnd() && text_[at_] >= '0' && text_[at_] <= '9'; }
  char Peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

  // One of the words, its index, or -1.
  int TakeOne(std::initializer_list<const char*> words) {
    int i = 0;
    for (const char* w : words) {
      if (Take(w)) return i;
      ++i;
    }
    return -1;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

// The elements of the quality words that stand for a whole chord.
bool CommonChordElements(const std::string& name, std::vector<uint8_t>& elements) {
  const uint8_t lowered5 = kAlter5 + Alteration(kWords, kLowered);
  if (name == "dim") elements = {kMinor, kBase + kTriad, lowered5};
  else if (name == "dim7") elements = {kMinor, kBase + kTriad, lowered5, kAlter7 + Alteration(kWords, kLowered)};
  else if (name == "+") elements = {kBase + kTriad, kAlter5 + Alteration(kSharpFlat, kRaised)};
  else return false;
  return true;
}

// The elements a name spells, without regard to the raised marker; false
// when the text is no name of a code. bass is set when "/" and a letter
// end the name. A sign between two numbers ("5-9") belongs to the number
// before it when signsBehind, else to the one after it.
bool ReadElements(const std::string& text, bool signsBehind, std::vector<uint8_t>& elements, int& bass) {
  std::string name = text;
  bass = -1;
  if (const size_t slash = text.rfind('/'); slash != std::string::npos) {
    const std::string b = text.substr(slash + 1);
    const size_t letter = b.empty() ? std::string::npos : NoteLetters().find(b[0]);
    if (letter == std::string::npos || letter > 6) return false;
    const std::string sign = b.substr(1);
    if (!sign.empty() && sign != "#" && sign != "b") return false;
    bass = static_cast<int>(letter) | (sign == "#" ? kSharp : sign == "b" ? kFlat : kNatural);
    name = text.substr(0, slash);
  }
  if (CommonChordElements(name, elements)) return true;
  TNameReader r(name);
  if (const int q = r.TakeOne({"min", "mi", "maj", "m", "M"}); q >= 0) {
    static const uint8_t kQuality[5] = {kMinor + 2, kMinor + 1, kMajor, kMinor, kMajor + 1};
    elements.push_back(kQuality[q]);
  }
  static const uint8_t kBaseOf[5] = {kThirteenth, kEleventh, kNinth, kSeventh, kSixth};
  const int base = r.TakeOne({"13", "11", "9", "7", "6"});
  elements.push_back(static_cast<uint8_t>(kBase + (base >= 0 ? kBaseOf[base] : kTriad)));
  if (const int w = r.TakeOne({"sus2", "sus4", "sus", "omit3", "omit5", "no3", "no5"}); w >= 0) {
    static const uint8_t kWord[7] = {kSus + 1, kSus + 2, kSus, kOmit, kOmit + 1, kOmit + 2, kOmit + 3};
    elements.push_back(kWord[w]);
  }
  const bool bracket = r.Take("(");
  if (bracket) elements.push_back(kBracket);
  bool simple = false;
  if (r.Take(kAddedTonesWord)) {
    // "add2", "add4", "add6" name the ninth, eleventh and thirteenth.
    simple = r.Peek() == '2' || r.Peek() == '4' || r.Peek() == '6' ||
             ((r.Peek() == '#' || r.Peek() == 'b' || r.Peek() == '+' || r.Peek() == '-') &&
              (r.Peek(1) == '2' || r.Peek(1) == '4' || r.Peek(1) == '6'));
    elements.push_back(simple ? kAdd + kAddSimple : kAdd);
  }
  while (!r.AtEnd() && !(bracket && r.Peek() == ')')) {
    // prefix: none, "+", "-", "#", "b", "aug", "dim"; suffix "+" or "-"
    // after a plain number.
    static const uint8_t kPrefixLow[7] = {0, 3, 4, 5, 6, 7, 8};
    int prefix = r.TakeOne({"+", "-", "#", "b", "aug", "dim"}) + 1;
    uint8_t high;
    if (simple) {
      const int n = r.TakeOne({"2", "4", "6"});
      if (n < 0) return false;
      high = static_cast<uint8_t>(kAlter9 + 0x10 * n);
      simple = false;
    } else {
      static const uint8_t kHigh[5] = {kAlter13, kAlter11, kAlter9, kAlter7, kAlter5};
      const int n = r.TakeOne({"13", "11", "9", "7", "5"});
      if (n < 0) return false;
      high = kHigh[n];
    }
    uint8_t low = kPrefixLow[prefix];
    const bool numberFollows = r.Peek(1) >= '0' && r.Peek(1) <= '9';
    if (prefix == 0 && (r.Peek() == '+' || r.Peek() == '-') && (signsBehind || !numberFollows)) {
      low = r.Peek() == '+' ? 1 : 2;
      r.Take(r.Peek() == '+' ? "+" : "-");
    }
    elements.push_back(static_cast<uint8_t>(high + low));
  }
  if (bracket && !r.Take(")")) return false;
  return r.AtEnd();
}

constexpr uint8_t kExactLevels = 0xFF;  // no element byte is ever this

std::vector<uint8_t> ReadCode(uint8_t root, const std::string& text, const std::vector<TQSChordFragment>& fragments,
                              bool signsBehind);

std::string JoinedTexts(const std::vector<TQSChordFragment>& fragments, size_t from) {
  std::string s;
  for (size_t i = from; i < fragments.size(); ++i) s += fragments[i].Text;
  return s;
}

}  // namespace

std::vector<uint8_t> ChordCodeOfName(uint8_t root, const std::vector<TQSChordFragment>& fragments) {
  const std::string text = JoinedTexts(fragments, 0);
  std::vector<uint8_t> found;
  for (const bool signsBehind : {true, false}) {
    std::vector<uint8_t> code = ReadCode(root, text, fragments, signsBehind);
    if (code.empty()) continue;
    if (code.back() == kExactLevels) {
      code.pop_back();
      return code;
    }
    if (found.empty()) found = code;
  }
  return found;
}

namespace {

// ChordCodeOfName with one reading of the signs; the code found ends with
// kExactLevels when its name also puts the words on the fragments' levels.
std::vector<uint8_t> ReadCode(uint8_t root, const std::string& text, const std::vector<TQSChordFragment>& fragments,
                              bool signsBehind) {
  std::vector<uint8_t> elements;
  int bass = -1;
  if (!ReadElements(text, signsBehind, elements, bass)) return {};
  auto make = [&](bool column) {
    std::vector<uint8_t> code = {0, 0, root};
    for (uint8_t e : elements) {
      // The marker stands before "add" and the alterations, as the
      // palette writes it.
      if (column && (HighNibble(e) == kAdd || HighNibble(e) >= kAlter5)) {
        code.push_back(kRaisedMarker);
        column = false;
      }
      code.push_back(e);
    }
    code[kCountOffset] = static_cast<uint8_t>(code.size() - 2);
    if (bass >= 0) {
      code[kHasBassOffset] = 1;
      code.push_back(static_cast<uint8_t>(bass));
    }
    return code;
  };
  std::vector<TQSChordFragment> named;
  std::vector<uint8_t> found;
  for (const bool column : {false, true}) {
    std::vector<uint8_t> code = make(column);
    if (static_cast<int>(code.size()) > kMaxCodeLength) return {};
    BuildChordName(code, named);
    if (JoinedTexts(named, 1) != text) continue;
    // The same words on the same levels: that code exactly.
    bool levels = named.size() == fragments.size() + 1;
    for (size_t i = 0; levels && i < fragments.size(); ++i)
      levels = named[i + 1].Fields.Level == fragments[i].Fields.Level;
    if (levels) {
      code.push_back(kExactLevels);
      return code;
    }
    if (found.empty()) found = code;
  }
  return found;
}

}  // namespace

void AnswerChordText(TQSScore& score) {
  score.GetChordText = [](TObject*, const std::vector<uint8_t>& code, std::vector<TQSChordFragment>& fragments) {
    BuildChordName(code, fragments);
  };
}

}  // namespace qs
