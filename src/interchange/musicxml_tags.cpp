#include "interchange/musicxml_tags.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/filemessages.h"
#include "base/stream.h"
#include "base/strings.h"
#include "base/text.h"
#include "interchange/musicxml.h"
#include "score/chordcode.h"
#include "platform/musicglyphs.h"
#include "score/clefs.h"
#include "score/units.h"

namespace qs {

const std::array<const char*, kMusicXmlNameCount> MusicXmlNames = {
    // note types
    "whole", "half", "quarter", "eighth", "16th", "32nd", "64th", "128th", "256th",
    // harmony kinds
    "major", "minor", "augmented", "diminished", "dominant", "major-seventh", "minor-seventh",
    "diminished-seventh", "half-diminished", "major-minor", "major-sixth", "minor-sixth", "dominant-ninth",
    "major-ninth", "minor-ninth", "dominant-11th", "major-11th", "minor-11th", "dominant-13th", "major-13th",
    "minor-13th",
    // elements and attributes, codes 1..116
    "work", "identification", "part-list", "part", "work-number", "work-title", "creator", "rights",
    "encoding", "score-part", "id", "measure", "type", "software", "encoding-date", "part-name",
    "score-instrument", "midi-instrument", "midi-channel", "midi-program", "number", "attributes",
    "divisions", "key", "fifths", "mode", "time", "staves", "beats", "beat-type", "clef", "sign", "line",
    "note", "rest", "duration", "voice", "staff", "pitch", "step", "alter", "octave", "stem", "lyric",
    "syllabic", "text", "chord", "beam", "direction", "tie", "backup", "forward", "notations", "slur",
    "articulations", "staccato", "portamento", "placement", "direction-type", "dynamics", "relative-y",
    "relative-x", "sound", "fff", "ff", "f", "fp", "p", "pp", "ppp", "directive", "wedge", "barline",
    "bar-style", "repeat", "ending", "location", "time-modification", "actual-notes", "normal-notes", "dot",
    "double-dot", "words", "font-style", "font-weight", "pedal", "print", "new-system", "new-page",
    "movement-number", "movement-title", "fermata", "tied", "tempo", "normal-type", "staff-details",
    "staff-lines", "staff-tuning", "tuning-step", "tuning-octave", "technical", "string", "fret", "harmony",
    "root", "root-step", "root-alter", "kind", "bass", "bass-step", "bass-alter", "accent",
    "instrument-name", "grace", "steal-time-previous", "steal-time-following",
    // line end and indentation
    "\r\n", "\t\t\t\t\t\t\t\t\t\t"};

static_assert(mx::StealTimeFollowing == 116);

namespace {
using namespace chordcode;
constexpr uint8_t kSharp5 = kAlter5 + Alteration(kSharpFlat, kRaised);
constexpr uint8_t kFlat5 = kAlter5 + Alteration(kSharpFlat, kLowered);
}  // namespace

const std::array<THarmonyKindCode, kHarmonyKindCount> HarmonyKindCodes = {{
    {1, {kBase + kTriad}},                                                   // major: C
    {2, {kMinor, kBase + kTriad}},                                           // minor: Cm
    {2, {kBase + kTriad, kSharp5}},                                          // augmented: C#5
    {3, {kMinor, kBase + kTriad, kFlat5}},                                   // diminished: Cmb5
    {1, {kBase + kSeventh}},                                                 // dominant: C7
    {2, {kMajor, kBase + kSeventh}},                                         // major-seventh: Cmaj7
    {2, {kMinor, kBase + kSeventh}},                                         // minor-seventh: Cm7
    {4, {kMinor, kBase + kTriad, kFlat5, kAlter7 + Alteration(kWords, kLowered)}},  // diminished-seventh: Cmb5dim7
    {3, {kMinor, kBase + kSeventh, kFlat5}},                                 // half-diminished: Cm7b5
    {3, {kMinor, kBase + kTriad, kAlter7 + Alteration(kSharpFlat, kRaised)}},  // major-minor: Cm#7
    {1, {kBase + kSixth}},                                                   // major-sixth: C6
    {2, {kMinor, kBase + kSixth}},                                           // minor-sixth: Cm6
    {1, {kBase + kNinth}},                                                   // dominant-ninth: C9
    {2, {kMajor, kBase + kNinth}},                                           // major-ninth: Cmaj9
    {2, {kMinor, kBase + kNinth}},                                           // minor-ninth: Cm9
    {1, {kBase + kEleventh}},                                                // dominant-11th: C11
    {2, {kMajor, kBase + kEleventh}},                                        // major-11th: Cmaj11
    {2, {kMinor, kBase + kEleventh}},                                        // minor-11th: Cm11
    {1, {kBase + kThirteenth}},                                              // dominant-13th: C13
    {2, {kMajor, kBase + kThirteenth}},                                      // major-13th: Cmaj13
    {2, {kMinor, kBase + kThirteenth}},                                      // minor-13th: Cm13
}};

const std::array<THarmonyOtherKind, kHarmonyOtherKindCount> HarmonyOtherKinds = {{
    {"suspended-fourth", {2, {kBase + kTriad, kSus + 2}}},   // Csus4
    {"suspended-second", {2, {kBase + kTriad, kSus + 1}}},   // Csus2
    {"augmented-seventh", {2, {kBase + kSeventh, kSharp5}}},  // C7#5
    {"power", {2, {kBase + kTriad, kAlter5}}},               // C5
    // The same two notes named by the third left out: written as the power
    // chord too, read back as C5.
    {"power", {2, {kBase + kTriad, kOmit + 2}}},             // C no3
}};

namespace {

// An element as the chord sounds it: a quality without its style, an
// alteration by its direction alone ("b5", "5-" and "dim5" are one fifth).
uint8_t Sounding(uint8_t b) {
  const uint8_t high = HighNibble(b), low = LowNibble(b);
  if (high == kMinor || high == kMajor) return high;
  if (high == kAlter5 || (high >= kAlter7 && high <= kAlter13))
    return static_cast<uint8_t>(high + (low == 0 || low > 8 ? 0 : (low & 1) ? kRaised : kLowered));
  return b;
}

bool Matches(const std::vector<uint8_t>& elements, const THarmonyKindCode& k) {
  return elements.size() == k.Count && std::equal(elements.begin(), elements.end(), k.Elements.begin(),
                                                  [](uint8_t a, uint8_t b) { return Sounding(a) == Sounding(b); });
}

}  // namespace

int HarmonyKindOfCode(const std::vector<uint8_t>& code) {
  if (code.size() < 3 || code[kCountOffset] == 0) return -1;
  const size_t end = std::min<size_t>(code.size(), static_cast<size_t>(code[kCountOffset]) + 2);
  const std::vector<uint8_t> elements(code.begin() + kFirstElementOffset, code.begin() + static_cast<std::ptrdiff_t>(end));
  for (int i = 0; i < kHarmonyKindCount; ++i)
    if (Matches(elements, HarmonyKindCodes[static_cast<size_t>(i)])) return i;
  return -1;
}

namespace {

// The degree an alteration element names: 5, 7, 9, 11 or 13.
int DegreeOf(uint8_t b) {
  switch (HighNibble(b)) {
    case kAlter5: return 5;
    case kAlter7: return 7;
    case kAlter9: return 9;
    case kAlter11: return 11;
    case kAlter13: return 13;
    default: return 0;
  }
}

}  // namespace

THarmonyWriting HarmonyWritingOfCode(const std::vector<uint8_t>& code) {
  THarmonyWriting w{MusicXmlNames[kFirstHarmonyKind], {}};
  if (code.size() < 3 || code[kCountOffset] == 0) {
    w.Kind = kHarmonyNoChord;
    return w;
  }
  const size_t end = std::min<size_t>(code.size(), static_cast<size_t>(code[kCountOffset]) + 2);
  std::vector<uint8_t> elements(code.begin() + kFirstElementOffset, code.begin() + static_cast<std::ptrdiff_t>(end));
  if (int k = HarmonyKindOfCode(code); k >= 0) {
    w.Kind = MusicXmlNames[static_cast<size_t>(kFirstHarmonyKind + k)];
    return w;
  }
  for (const THarmonyOtherKind& k : HarmonyOtherKinds)
    if (Matches(elements, k.Code)) {
      w.Kind = k.Name;
      return w;
    }
  // Otherwise the family of the extent (dominant, major or minor), or a
  // suspended triad, and the rest as degrees.
  int extent = 0;
  bool minor = false, major = false;
  uint8_t sus = 0;
  for (uint8_t b : elements) {
    if (HighNibble(b) == kBase) extent = std::min<int>(LowNibble(b), kThirteenth);
    if (HighNibble(b) == kMinor) minor = true;
    if (HighNibble(b) == kMajor) major = true;
    if (HighNibble(b) == kSus && (LowNibble(b) == 1 || LowNibble(b) == 2)) sus = b;
  }
  static const int kDominant[6] = {0, 10, 4, 12, 15, 18}, kMajorFamily[6] = {0, 10, 5, 13, 16, 19};
  int kind;
  if (extent <= kSixth) kind = kMajorFamily[extent] + (minor ? 1 : 0);
  else kind = minor ? kMajorFamily[extent] + 1 : major ? kMajorFamily[extent] : kDominant[extent];
  w.Kind = MusicXmlNames[static_cast<size_t>(kFirstHarmonyKind + kind)];
  if (sus && !minor && !major && extent <= kSeventh) {
    w.Kind = LowNibble(sus) == 2 ? HarmonyOtherKinds[0].Name : HarmonyOtherKinds[1].Name;
    if (extent == kSeventh) w.Degrees.push_back({7, 0, "add"});
    if (extent == kSixth) w.Degrees.push_back({6, 0, "add"});
  } else if (sus) {
    w.Degrees.push_back({LowNibble(sus) == 2 ? 4 : 2, 0, "add"});
    w.Degrees.push_back({3, 0, "subtract"});
  }
  // The degrees the kind's extent holds are altered, the others added.
  static const int kHighest[6] = {5, 6, 7, 9, 11, 13};
  bool simple = false;
  for (uint8_t b : elements) {
    const uint8_t high = HighNibble(b), low = LowNibble(b);
    if (high == kAdd) {
      simple = low == kAddSimple;
      continue;
    }
    if (high == kOmit) {
      w.Degrees.push_back({(low & 1) ? 5 : 3, 0, "subtract"});
    } else if (int degree = DegreeOf(b)) {
      const int alter = low == 0 || low > 8 ? 0 : (low & 1) ? 1 : -1;
      const bool held = degree == 5 || (degree == 7 && extent >= kSeventh) || (degree > 7 && degree <= kHighest[extent]);
      int value = degree;
      if (simple && degree > 7) value -= 7;
      w.Degrees.push_back({value, alter, held && alter != 0 ? "alter" : "add"});
    }
    simple = false;
  }
  return w;
}

const std::array<TMusicXmlClef, 15> MusicXmlClefs = {{
    {clef::Treble, "G", 2, 0},
    {clef::TrebleOctaveDown, "G", 2, -1},
    {clef::TrebleOctaveUp, "G", 2, 1},
    // Its notes stand where a treble clef puts them; no file clef is
    // drawn so.
    {clef::DoubleTreble, "G", 2, 0},
    {clef::Bass, "F", 4, 0},
    {clef::BassOctaveDown, "F", 4, -1},
    {clef::BaritoneF, "F", 3, 0},
    {clef::Alto, "C", 3, 0},
    {clef::Tenor, "C", 4, 0},
    {clef::Soprano, "C", 1, 0},
    {clef::MezzoSoprano, "C", 2, 0},
    {clef::BaritoneC, "C", 5, 0},
    {clef::Tablature, "TAB", 5, 0},
    {clef::Percussion1, "percussion", 0, 0},
    {clef::Percussion2, "percussion", 0, 0},
}};

const TMusicXmlClef& MusicXmlClefOf(int kind) {
  for (const TMusicXmlClef& c : MusicXmlClefs)
    if (c.Kind == kind) return c;
  return MusicXmlClefs[0];
}

uint8_t ClefKindOfMusicXml(std::string_view sign, int line, int octave) {
  const std::string s = Trim(sign);
  const TMusicXmlClef* best = nullptr;
  int bestScore = -1;
  for (const TMusicXmlClef& c : MusicXmlClefs) {
    if (!SameText(s, c.Sign)) continue;
    // A clef two octaves up or down takes the one-octave clef of its
    // direction, the nearest the score has.
    const bool sameWay = (octave > 0 && c.Octave > 0) || (octave < 0 && c.Octave < 0);
    const int score = (line == c.Line ? 4 : 0) + (octave == c.Octave ? 2 : 0) + (sameWay ? 1 : 0);
    if (score > bestScore) best = &c, bestScore = score;
  }
  return best ? best->Kind : clef::Treble;
}

const std::array<TMusicXmlNotehead, 5> MusicXmlNoteheads = {{
    {glyphs::NoteheadXBlack, "x", -1, "Cross"},
    {glyphs::NoteheadDiamondBlack, "diamond", 1, "Diamond"},
    {glyphs::NoteheadDiamondHalf, "diamond", 0, "Open diamond"},
    {glyphs::NoteheadBlack, "normal", 1, "Normal"},
    {glyphs::NoteheadHalf, "normal", 0, "Open head"},
}};

const TMusicXmlNotehead* MusicXmlNoteheadOfGlyph(uint8_t glyph) {
  for (const TMusicXmlNotehead& h : MusicXmlNoteheads)
    if (h.Glyph == glyph) return &h;
  return nullptr;
}

const TMusicXmlNotehead* MusicXmlNoteheadOf(std::string_view name, bool filled) {
  const std::string n = Trim(name);
  for (const TMusicXmlNotehead& h : MusicXmlNoteheads)
    if (SameText(n, h.Name) && (h.Filled < 0 || h.Filled == (filled ? 1 : 0))) return &h;
  return nullptr;
}

bool FilledByValue(int length) { return length < kTicksHalf; }

namespace {

constexpr const char* kExtraNames[] = {"mp",     "mf",  "sf",   "sfz",  "fz", "sffz", "pppp", "ppppp", "pppppp",
                                       "ffff",   "fffff", "ffffff", "sfp", "sfpp", "rf", "rfz", "other-dynamics",
                                       "slash",  "symbol", "unpitched", "display-step", "display-octave",
                                       "clef-octave-change", "print-object", "metronome", "beat-unit",
                                       "beat-unit-dot", "per-minute", "octave-shift", "size", "tenuto",
                                       "strong-accent", "trill-mark", "mordent", "inverted-mordent", "turn",
                                       "arpeggiate", "breath-mark", "fingering", "up-bow", "down-bow",
                                       "rehearsal", "segno", "coda", "transpose", "chromatic", "octave-change",
                                       "part-group", "group-symbol", "part-abbreviation", "elision", "ornaments",
                                       "midi-unpitched", "instrument", "cue", "notehead", "tremolo", "credit",
                                       "credit-type", "credit-words", "page", "default-x", "default-y", "justify",
                                       "halign", "valign", "font-size", "scaling", "millimeters", "tenths",
                                       "page-width", "page-height", "tuplet", "degree", "degree-value", "degree-alter", "degree-type", "accidental", "wavy-line", "orientation", "glissando", "slide",
                                       "bracket", "line-end", "offset", "measure-style", "multiple-rest",
                                       "group-barline", "parentheses", "use-symbols",
                                       "part-name-display", "part-abbreviation-display", "display-text",
                                       "accidental-text", "frame", "frame-strings", "frame-frets", "first-fret",
                                       "frame-note", "barre", "show-number", "tuplet-actual", "tuplet-normal",
                                       "tuplet-number", "tuplet-type", "width", "inverted-turn",
                                       "accidental-mark", "long", "system-layout", "system-distance",
                                       "top-system-distance", "filled", "page-layout", "page-margins",
                                       "left-margin", "right-margin", "top-margin", "bottom-margin", "enclosure"};
static_assert(mx::Count - mx::StealTimeFollowing - 1 == std::size(kExtraNames));

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// CompareNoCase(a, b) == 0, without the order: the test of every closing
// tag.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
  };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
uint32_t Load4(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Whether n bytes at a and at b are the same: tag names are a few letters
// long, which words compare sooner than a call would (the last word of a
// name may overlap the one before it, and nothing past the n bytes is
// read).
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (Load8(a + i) != Load8(b + i)) return false;
    return Load8(a + n - 8) == Load8(b + n - 8);
  }
  if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Lower-case name -> code in an open-addressed hash table: every tag of a
// document is looked up, and a large score has a million of them, so a
// hash of a few letters and one or two comparisons beat a binary search's
// nine.
class TNameIndex {
 public:
  TNameIndex() {
    for (int code = 1; code < mx::Count; ++code) {
      names_[static_cast<size_t>(code)] = LowerCase(ElementName(code));
      const std::string& name = names_[static_cast<size_t>(code)];
      size_t i = Hash(name);
      while (slots_[i].Code != 0) i = (i + 1) & (kSlots - 1);
      slots_[i] = {name, code};
    }
  }
  int Find(std::string_view name) const {
    for (size_t i = Hash(name);; i = (i + 1) & (kSlots - 1)) {
      const TSlot& slot = slots_[i];
      if (slot.Code == 0) return 0;
      // Files write the names in lower case: the exact comparison decides
      // nearly always.
      if (slot.Name.size() == name.size() && (SameBytes(slot.Name.data(), name.data(), name.size()) || CompareNoCase(name, slot.Name) == 0))
        return slot.Code;
    }
  }

 private:
  // A power of two, at least twice the names, so that probes stay short
  // and an empty slot always ends them.
  static constexpr size_t kSlots = 1024;
  static_assert(mx::Count * 2 <= kSlots);
  struct TSlot {
    std::string_view Name;
    int Code = 0;
  };
  // The length and three letters folded to lower case (| 0x20 folds some
  // punctuation too, which costs no more than a probe): cheap, and spread
  // well enough over the names of the format.
  static size_t Hash(std::string_view name) {
    const size_t n = name.size();
    if (n == 0) return 0;
    auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(name[i]) | 0x20); };
    uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u;
    h ^= at(0) * 0x85EBCA77u;
    h ^= at(n / 2) * 0xC2B2AE3Du;
    h ^= at(n - 1) * 0x27D4EB2Fu;
    h ^= h >> 15;
    return h & (kSlots - 1);
  }
  std::array<std::string, mx::Count> names_;
  std::array<TSlot, kSlots> slots_;
};

const TNameIndex& NameIndex() {
  static const TNameIndex index;
  return index;
}

[[noreturn]] void Fail(TReadMessage message, std::vector<std::string> args = {}) {
  throw EReadMessage<EMusicXmlError>(message, std::move(args));
}

int LineAt(std::string_view doc, size_t offset) {
  offset = std::min(offset, doc.size());
  return 1 + static_cast<int>(std::count(doc.begin(), doc.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The classes of the characters the scanner stops at, one look-up each:
// a document's every character passes through one of its loops. A text
// holding a byte of cCleaning is cleaned; one holding a byte of cHigh (of
// a character beyond ASCII) only when a character of it is none a text
// keeps.
enum : uint8_t { cBlank = 1, cNameEnd = 2, cLineEnd = 4, cCleaning = 8, cHigh = 16 };
// The blanks, then the other characters that end a name.
constexpr std::array<char, 7> kNameEnds = {' ', '\t', '\r', '\n', '>', '/', '='};
constexpr size_t kBlankCount = 4;

constexpr std::array<uint8_t, 256> kCharClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (size_t i = 0; i < kNameEnds.size(); ++i)
    classes[static_cast<unsigned char>(kNameEnds[i])] |= i < kBlankCount ? cBlank | cNameEnd : cNameEnd;
  for (const unsigned char c : {'\t', '\r', '\n'}) classes[c] |= cLineEnd;
  // The references, and the control characters (the line ends among them).
  for (size_t c = 0; c < 0x20; ++c) classes[c] |= cCleaning;
  classes[0x7F] |= cCleaning;
  classes['&'] |= cCleaning;
  for (size_t c = 0x80; c < 0x100; ++c) classes[c] |= cHigh;
  return classes;
}();

#if defined(__SSE2__)
// The bytes of v that end a name.
template <size_t... I>
__m128i NameEnds(__m128i v, std::index_sequence<I...>) {
  return (_mm_setzero_si128() | ... | _mm_cmpeq_epi8(v, _mm_set1_epi8(kNameEnds[I])));
}
#endif

bool HasClass(char c, uint8_t cls) { return (kCharClasses[static_cast<unsigned char>(c)] & cls) != 0; }

bool IsBlank(char c) { return HasClass(c, cBlank); }

// Whether a text of the document doc holds a line end, a tabulator, a
// reference or a character no text keeps (base/text.h). Every element's
// text is asked: sixteen bytes at once while the document goes on that
// far; the characters beyond ASCII only when the text has any.
inline bool NeedsCleaning(std::string_view raw, std::string_view doc) {
  const char* p = raw.data();
  const char* const end = p + raw.size();
  bool high = false;
#if defined(__SSE2__)
  const char* const docEnd = doc.data() + doc.size();
  for (; p < end && docEnd - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The control characters: the bytes up to 0x1F, and DEL.
    const __m128i controls =
        _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v) | _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(controls | _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))));
    auto highMask = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (end - p < 16) {
      mask &= (1u << (end - p)) - 1;
      highMask &= (1u << (end - p)) - 1;
    }
    if (mask) return true;
    high = high || highMask != 0;
  }
#else
  (void)doc;
#endif
  for (; p < end; ++p) {
    if (HasClass(*p, cCleaning)) return true;
    high = high || HasClass(*p, cHigh);
  }
  return high && !IsKeptText(raw, true);
}

bool IsLineEnd(char c) { return HasClass(c, cLineEnd); }

// The text without the line ends and tabulators at its two ends.
inline std::string_view TrimLineEnds(std::string_view raw) {
  while (!raw.empty() && IsLineEnd(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && IsLineEnd(raw.back())) raw.remove_suffix(1);
  return raw;
}

std::string WithoutLineEnds(std::string_view raw) {
  std::string kept;
  kept.reserve(raw.size());
  for (char c : raw)
    if (!IsLineEnd(c)) kept += c;
  return kept;
}

// ---------------------------------------------------------------- encodings

std::string Utf16ToUtf8Bytes(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<uint8_t>(bytes[i]), b1 = static_cast<uint8_t>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
  }
  return Utf16ToUtf8(units);
}

// The code page of each label a declaration may name a document's encoding
// by, as readers of the web take them (the Encoding Standard): a document
// declared ISO-8859-1 or US-ASCII is read as Windows-1252, which holds the
// quotes, dashes and the euro sign that files written on Windows hold under
// those labels. A document labelled UTF-16 whose bytes are 8-bit (real
// UTF-16 is told by its bytes first) is read as one labelled UTF-8.
struct TEncodingLabel {
  std::string_view Label;
  CodePage Page;
};
constexpr TEncodingLabel kEncodingLabels[] = {
    {"utf-8", CodePage::Utf8},
    {"utf8", CodePage::Utf8},
    {"utf-16", CodePage::Utf8},
    {"utf-16le", CodePage::Utf8},
    {"utf-16be", CodePage::Utf8},
    {"ansi_x3.4-1968", CodePage::Windows1252},
    {"ascii", CodePage::Windows1252},
    {"cp1252", CodePage::Windows1252},
    {"cp819", CodePage::Windows1252},
    {"csisolatin1", CodePage::Windows1252},
    {"ibm819", CodePage::Windows1252},
    {"iso-8859-1", CodePage::Windows1252},
    {"iso-ir-100", CodePage::Windows1252},
    {"iso8859-1", CodePage::Windows1252},
    {"iso88591", CodePage::Windows1252},
    {"iso_8859-1", CodePage::Windows1252},
    {"iso_8859-1:1987", CodePage::Windows1252},
    {"l1", CodePage::Windows1252},
    {"latin1", CodePage::Windows1252},
    {"latin-1", CodePage::Windows1252},
    {"us-ascii", CodePage::Windows1252},
    {"windows-1252", CodePage::Windows1252},
    {"x-cp1252", CodePage::Windows1252},
    {"cp1251", CodePage::Windows1251},
    {"windows-1251", CodePage::Windows1251},
    {"x-cp1251", CodePage::Windows1251},
};

// The encoding named in the declaration at the start of the document, in
// lower case; "" when there is none.
std::string DeclaredEncoding(std::string_view doc) {
  if (doc.substr(0, 5) != "<?xml") return "";
  size_t end = doc.find("?>");
  std::string_view decl = doc.substr(0, end);
  size_t p = decl.find("encoding");
  if (p == std::string_view::npos) return "";
  p += 8;
  while (p < decl.size() && (IsBlank(decl[p]) || decl[p] == '=')) ++p;
  if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return "";
  char quote = decl[p++];
  size_t q = decl.find(quote, p);
  if (q == std::string_view::npos) return "";
  return LowerCase(Trim(decl.substr(p, q - p)));
}

// The code page of the document's declaration: UTF-8 when it names none.
CodePage DeclaredCodePage(std::string_view doc) {
  const std::string label = DeclaredEncoding(doc);
  if (label.empty()) return CodePage::Utf8;
  for (const TEncodingLabel& known : kEncodingLabels)
    if (known.Label == label) return known.Page;
  Fail(TReadMessage::XmlEncoding, {label});
}

// The document as UTF-8, in bytes of its own.
TMusicXmlBytes BytesOf(std::string_view text) {
  TMusicXmlBytes bytes(text.size());
  if (!text.empty()) std::memcpy(bytes.Data.get(), text.data(), text.size());
  return bytes;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Calls each(piece) for the pieces of a document in their order, which
// together are the whole of it: each text between two pieces of markup (a
// CDATA section's among them), each quoted value inside a tag, and the
// markup around them. Every piece begins and ends at an ASCII character.
template <class F>
void ForEachPiece(std::string_view doc, F&& each) {
  const size_t n = doc.size();
  const auto piece = [&](size_t from, size_t to) {
    if (to > from) each(doc.substr(from, to - from));
  };
  // Where the first `close` at or after from ends; the document's end
  // when there is none.
  const auto after = [&](size_t from, std::string_view close) {
    const size_t at = doc.find(close, from);
    return at == std::string_view::npos ? n : at + close.size();
  };
  for (size_t pos = 0; pos < n;) {
    const size_t open = std::min(doc.find('<', pos), n);
    piece(pos, open);
    if (open == n) break;
    if (doc.substr(open).starts_with("<!--")) {
      pos = after(open + 4, "-->");
      piece(open, pos);
      continue;
    }
    if (constexpr std::string_view kCdata = "<![CDATA["; doc.substr(open).starts_with(kCdata)) {
      const size_t text = open + kCdata.size(), end = std::min(doc.find("]]>", text), n);
      piece(open, text);
      piece(text, end);
      pos = after(end, "]]>");
      piece(end, pos);
      continue;
    }
    size_t from = open, p = open + 1;
    while (p < n && doc[p] != '>') {
      const char c = doc[p];
      if (c != '"' && c != '\'') {
        ++p;
        continue;
      }
      piece(from, p + 1);
      const size_t close = std::min(doc.find(c, p + 1), n);
      piece(p + 1, close);
      // The closing quote begins the next piece of the tag.
      from = close;
      p = std::min(close + 1, n);
    }
    pos = std::min(p + 1, n);
    piece(from, pos);
  }
}

// The text of a document labelled UTF-8 (or UTF-16, or not labelled) whose
// bytes are no UTF-8 throughout. Each text is read by its own bytes
// (TextOfMislabelledBytes): a title in UTF-8 stays so beside syllables
// saved in Latin-1, as a file that one program wrote and another changed
// holds them. The single-byte texts are in one code page, which their
// bytes tell, whatever the interface language.
std::string MislabelledDocument(std::string_view doc) {
  std::string singleByte;
  ForEachPiece(doc, [&](std::string_view piece) {
    if (IsUtf8(piece) || !HoldsStrayByte(piece)) return;
    if (!singleByte.empty()) singleByte += ' ';
    singleByte.append(piece);
  });
  const CodePage page = GuessedSingleByteCodePage(singleByte);
  std::string out;
  out.reserve(doc.size() + doc.size() / 8);
  ForEachPiece(doc, [&](std::string_view piece) {
    if (IsUtf8(piece)) out.append(piece);
    else out += TextOfMislabelledBytes(piece, page);
  });
  return out;
}

// The text a document in another encoding has in UTF-8; none when the
// document is in UTF-8 already, the usual case, which is kept as it is.
std::optional<std::string> DecodedDocument(std::string_view view) {
  if (view.starts_with(kUtf8Mark)) {
    // A document that says UTF-8 by its byte order mark is read as UTF-8
    // alone: a sequence that is none becomes the replacement character.
    const std::string_view rest = view.substr(kUtf8Mark.size());
    if (IsUtf8(rest)) return std::nullopt;
    return ValidUtf8(rest);
  }
  if (view.starts_with("\xFF\xFE")) return Utf16ToUtf8Bytes(view.substr(2), false);
  if (view.starts_with("\xFE\xFF")) return Utf16ToUtf8Bytes(view.substr(2), true);
  // UTF-16 without a byte order mark still starts with "<".
  if (view.size() >= 2 && view[0] == '<' && view[1] == '\0') return Utf16ToUtf8Bytes(view, false);
  if (view.size() >= 2 && view[0] == '\0' && view[1] == '<') return Utf16ToUtf8Bytes(view, true);

  const CodePage declared = DeclaredCodePage(view);
  if (declared != CodePage::Utf8) return AnsiToUtf8(view, declared);
  if (IsUtf8(view)) return std::nullopt;
  return MislabelledDocument(view);
}

// ---------------------------------------------------------------- scanner

class TScanner {
 public:
  explicit TScanner(TQSTagList& list) : list_(list), doc_(list.Document()), names_(NameIndex()) { open_.resize(64); }

  void Run() {
    const size_t n = doc_.size();
    size_t pos = 0;
    while (pos < n) {
      const size_t next = FindMarkup(pos);
      if (next < n && RunEmpty()) {
        // Right after a tag, as nearly all markup stands, a tag needs
        // nothing of the run: an opening tag drops the text before it, the
        // closing tag of the open element takes it as its own.
        const char second = next + 1 < n ? doc_[next + 1] : '\0';
        if (second == '/') {
          if (const size_t after = CloseTop(pos, next); after != std::string::npos) {
            pos = after;
            continue;
          }
        } else if (second != '!' && second != '?') {
          pos = OpeningTag(next);
          continue;
        }
      }
      if (next > pos) AppendRun(std::string_view(doc_.data() + pos, next - pos));
      if (next >= n) break;
      pos = Markup(next);
    }
    if (openCount_ != 0)
      Fail(TReadMessage::XmlEndsInElement, {std::string(OpenName()), std::to_string(LineAt(doc_, doc_.size()))});
  }

 private:
  TQSTagList& list_;
  const std::string_view doc_;
  const TNameIndex& names_;
  struct TOpen {
    size_t Tag;
    size_t NameLength;
  };
  // The open elements' records, open_[0, openCount_): every tag passes
  // here, and the stack only grows when a document nests deeper than any
  // before.
  std::vector<TOpen> open_;
  size_t openCount_ = 0;
  // The text since the last tag: a view of the document while it is one
  // piece of it, as nearly every text is; otherwise built in run_.
  std::string_view view_;
  bool built_ = false;
  std::string run_;
  // The last piece of text met, not yet looked at: most texts are a
  // document's indentation before an opening tag, which drops them, so a
  // text is only trimmed and cleaned once it is kept or followed by more.
  std::string_view pending_;

  // The codes of the short names met last, by their bytes: a document
  // names the same few elements over and over, and one compare of a word
  // finds most of them.
  struct TNameSlot {
    uint64_t Bytes = 0;
    size_t Length = 0;  // 0: an empty slot
    int Code = 0;
  };
  std::array<TNameSlot, 256> recentNames_{};

  // ElementCode of a name of the document.
  int CodeOf(std::string_view name) {
    const size_t n = name.size();
    if (n == 0 || n > 8 || static_cast<size_t>(doc_.data() + doc_.size() - name.data()) < 8) return names_.Find(name);
    // The name's own bytes, those after it cleared.
    uint64_t bytes = Load8(name.data());
    if (n < 8) {
      if constexpr (std::endian::native == std::endian::little) bytes &= (uint64_t{1} << (8 * n)) - 1;
      else bytes &= ~uint64_t{0} << (8 * (8 - n));
    }
    TNameSlot& slot = recentNames_[static_cast<size_t>(((bytes + n) * 0x9E3779B97F4A7C15ull) >> 56)];
    if (slot.Bytes != bytes || slot.Length != n) slot = {bytes, n, names_.Find(name)};
    return slot.Code;
  }

  // The place of the next "<" at or after pos; the document's end when
  // there is none. Texts are short: sixteen bytes are looked at at once
  // without a call.
  size_t FindMarkup(size_t pos) const {
    const char* p = doc_.data() + pos;
    const char* const end = doc_.data() + doc_.size();
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    for (; end - p >= 16; p += 16) {
      const auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lt)));
      if (mask) return static_cast<size_t>(p - doc_.data()) + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    const void* found = p < end ? std::memchr(p, '<', static_cast<size_t>(end - p)) : nullptr;
    return found ? static_cast<size_t>(static_cast<const char*>(found) - doc_.data()) : doc_.size();
  }

  void ClearRun() {
    pending_ = {};
    if (built_ || !view_.empty()) {
      view_ = {};
      built_ = false;
      run_.clear();
    }
  }

  // Takes the piece of text met last into the run.
  void Settle() {
    if (pending_.empty()) return;
    const std::string_view raw = pending_;
    pending_ = {};
    // Line ends and tabulators never reach a text; those that only
    // surround it (a document's indentation) leave a piece of it.
    const std::string_view core = TrimLineEnds(raw);
    if (!NeedsCleaning(core, doc_)) {
      AppendPiece(core);
      return;
    }
    Build();
    AppendXmlText(run_, WithoutLineEnds(core));
  }

  void Build() {
    if (built_) return;
    run_.assign(view_);
    built_ = true;
  }

  // Appends text that needs no cleaning.
  void AppendPiece(std::string_view piece) {
    if (piece.empty()) return;
    if (!built_ && view_.empty()) {
      view_ = piece;
    } else if (!built_ && view_.data() + view_.size() == piece.data()) {
      view_ = std::string_view(view_.data(), view_.size() + piece.size());
    } else {
      Build();
      run_.append(piece);
    }
  }

  const TOpen& Top() const { return open_[openCount_ - 1]; }
  void Push(size_t tag, size_t nameLength) {
    if (openCount_ == open_.size()) open_.resize(open_.size() * 2);
    open_[openCount_++] = {tag, nameLength};
  }

  std::string_view OpenName() const {
    return std::string_view(doc_).substr(list_.Tags[Top().Tag].NameOffset, Top().NameLength);
  }

  // Points the tag's text at a piece of the document.
  void SetText(TQSTag& tag, std::string_view piece) const {
    if (piece.empty()) return;
    tag.TextOffset = static_cast<uint32_t>(piece.data() - doc_.data());
    tag.TextLength = static_cast<uint32_t>(piece.size()) & kMaxMusicXmlDocument;
    tag.TextCleaned = false;
  }
  // Keeps a cleaned text in the list's Cleaned; never longer than the
  // document's piece it comes from, so its place fits a tag.
  void SetCleanedText(TQSTag& tag, std::string_view text) const {
    if (text.empty()) return;
    tag.TextOffset = static_cast<uint32_t>(list_.Cleaned.size());
    tag.TextLength = static_cast<uint32_t>(text.size()) & kMaxMusicXmlDocument;
    tag.TextCleaned = true;
    list_.Cleaned.append(text);
  }

  // Nothing is kept of the text since the last tag, as after every tag.
  bool RunEmpty() const { return pending_.empty() && view_.empty() && !built_; }

  // Gives the tag raw, the one piece of text since the last tag, as nearly
  // every element has: without the run's steps.
  [[gnu::always_inline]] void TakePiece(TQSTag& tag, std::string_view raw) {
    const std::string_view core = TrimLineEnds(raw);
    if (!NeedsCleaning(core, doc_)) {
      SetText(tag, core);
      return;
    }
    Build();
    AppendXmlText(run_, WithoutLineEnds(core));
    SetCleanedText(tag, run_);
    ClearRun();
  }

  void TakeRun(TQSTag& tag) {
    if (!built_ && view_.empty()) {
      const std::string_view raw = pending_;
      pending_ = {};
      TakePiece(tag, raw);
      return;
    }
    Settle();
    if (built_)
      SetCleanedText(tag, run_);
    else
      SetText(tag, view_);
    ClearRun();
  }

  void AppendRun(std::string_view raw) {
    Settle();
    pending_ = raw;
  }

  size_t Find(std::string_view what, size_t from, size_t start) const {
    size_t p = doc_.find(what, from);
    if (p == std::string::npos)
      Fail(TReadMessage::XmlEndsInMarkup, {std::to_string(LineAt(doc_, start))});
    return p;
  }

  // Handles the markup at pos ("<"); returns the position after it.
  size_t Markup(size_t pos) {
    // Tags first: they are nearly all the markup a document holds.
    const char second = pos + 1 < doc_.size() ? doc_[pos + 1] : '\0';
    if (second == '/') return ClosingTag(pos);
    if (second != '!' && second != '?') return OpeningTag(pos);
    std::string_view rest = std::string_view(doc_).substr(pos);
    if (rest.starts_with("<!--")) return Find("-->", pos + 4, pos) + 3;
    if (rest.starts_with("<![CDATA[")) {
      size_t end = Find("]]>", pos + 9, pos);
      Settle();
      // Taken as it stands, line ends and all, but for the characters no
      // text keeps.
      const std::string_view data = std::string_view(doc_).substr(pos + 9, end - pos - 9);
      if (IsKeptText(data, true)) {
        AppendPiece(data);
      } else {
        Build();
        run_.append(KeptText(data, true));
      }
      return end + 3;
    }
    if (rest.starts_with("<?")) return Find("?>", pos + 2, pos) + 2;
    if (rest.starts_with("<!")) return Declaration(pos);
    if (rest.starts_with("</")) return ClosingTag(pos);
    return OpeningTag(pos);
  }

  // <!DOCTYPE ...> with an optional internal subset and quoted literals.
  size_t Declaration(size_t pos) {
    int brackets = 0;
    for (size_t p = pos + 2; p < doc_.size(); ++p) {
      char c = doc_[p];
      if (c == '"' || c == '\'') {
        p = Find(std::string_view(&c, 1), p + 1, pos);
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        return p + 1;
      }
    }
    Fail(TReadMessage::XmlEndsInMarkup, {std::to_string(LineAt(doc_, pos))});
  }

  // Where the name at p ends: a blank, ">", "/", "=" or the document's end.
  size_t NameEnd(size_t p) const {
#if defined(__SSE2__)
    // Every tag's name passes here: sixteen bytes at once.
    for (; doc_.size() - p >= 16; p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(doc_.data() + p));
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(NameEnds(v, std::make_index_sequence<kNameEnds.size()>())));
      if (mask) return p + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    while (p < doc_.size() && !HasClass(doc_[p], cNameEnd)) ++p;
    return p;
  }
  // The end of the name at p when it is the given name; npos otherwise.
  size_t SameNameEnd(size_t p, std::string_view name) const {
    const size_t end = p + name.size();
    if (end >= doc_.size() || !HasClass(doc_[end], cNameEnd) || !SameBytes(doc_.data() + p, name.data(), name.size()))
      return std::string::npos;
    return end;
  }
  size_t SkipBlanks(size_t p) const {
    while (p < doc_.size() && IsBlank(doc_[p])) ++p;
    return p;
  }
  [[noreturn]] void Truncated(size_t pos) const {
    Fail(TReadMessage::XmlEndsInTag, {std::to_string(LineAt(doc_, pos))});
  }

  // Closes the open element at the closing tag at pos when the tag repeats
  // its name as it stands and ends right after it, as nearly every closing
  // tag does; its text is the document's from textStart. The position
  // after the tag; npos for a tag to be read in full.
  [[gnu::always_inline]] size_t CloseTop(size_t textStart, size_t pos) {
    if (openCount_ == 0) return std::string::npos;
    const TOpen& open = Top();
    TQSTag& top = list_.Tags[open.Tag];
    const size_t end = pos + 2 + open.NameLength;
    if (end >= doc_.size() || doc_[end] != '>' ||
        !SameBytes(doc_.data() + pos + 2, doc_.data() + top.NameOffset, open.NameLength))
      return std::string::npos;
    TakePiece(top, std::string_view(doc_.data() + textStart, pos - textStart));
    --openCount_;
    return end + 1;
  }

  size_t ClosingTag(size_t pos) {
    if (openCount_ != 0) {
      // Nearly every closing tag repeats its element's name as it stands
      // and ends right after it.
      const TOpen& open = Top();
      TQSTag& top = list_.Tags[open.Tag];
      const size_t end = pos + 2 + open.NameLength;
      if (end < doc_.size() && doc_[end] == '>' &&
          SameBytes(doc_.data() + pos + 2, doc_.data() + top.NameOffset, open.NameLength)) {
        TakeRun(top);
        --openCount_;
        return end + 1;
      }
    }
    // Nearly every closing tag repeats its element's name as it stands:
    // that is compared at once, without scanning the name first.
    size_t end = openCount_ == 0 ? std::string::npos : SameNameEnd(pos + 2, OpenName());
    const bool same = end != std::string::npos;
    if (!same) end = NameEnd(pos + 2);
    std::string_view name = std::string_view(doc_).substr(pos + 2, end - pos - 2);
    size_t gt = SkipBlanks(end);
    if (gt >= doc_.size()) Truncated(pos);
    if (doc_[gt] != '>')
      Fail(TReadMessage::XmlClosingMalformed, {std::string(name), std::to_string(LineAt(doc_, pos))});
    if (openCount_ == 0)
      Fail(TReadMessage::XmlClosingUnopened, {std::string(name), std::to_string(LineAt(doc_, pos))});
    TQSTag& top = list_.Tags[Top().Tag];
    if (!same && !EqualNoCase(name, OpenName()))
      Fail(TReadMessage::XmlClosingMismatch, {std::string(name), std::to_string(LineAt(doc_, pos)),
                                               std::string(OpenName()), std::to_string(list_.LineOf(top))});
    TakeRun(top);
    --openCount_;
    return gt + 1;
  }

  size_t OpeningTag(size_t pos) {
    size_t end = NameEnd(pos + 1);
    if (end == pos + 1) {
      if (end >= doc_.size()) Truncated(pos);
      Fail(TReadMessage::XmlNamelessTag, {std::to_string(LineAt(doc_, pos))});
    }
    const int depth = static_cast<int>(openCount_);
    if (depth >= kMaxTagDepth)
      Fail(TReadMessage::XmlTooDeep, {std::to_string(kMaxTagDepth), std::to_string(LineAt(doc_, pos))});
    const size_t element = AddTag(std::string_view(doc_).substr(pos + 1, end - pos - 1), depth, false, pos);
    if (end < doc_.size() && doc_[end] == '>') {  // no attributes, as most tags
      Push(element, end - pos - 1);
      list_.MaxDepth = std::max(list_.MaxDepth, depth + 1);
      ClearRun();
      return end + 1;
    }
    size_t p = end;
    for (;;) {
      p = SkipBlanks(p);
      if (p >= doc_.size()) Truncated(pos);
      char c = doc_[p];
      if (c == '>') {
        Push(element, end - pos - 1);
        list_.MaxDepth = std::max(list_.MaxDepth, depth + 1);
        break;
      }
      if (c == '/') {
        if (p + 1 >= doc_.size()) Truncated(pos);
        if (doc_[p + 1] != '>') Fail(TReadMessage::XmlTagMalformed, {std::to_string(LineAt(doc_, pos))});
        // An empty element's attributes stand a level below it as an open
        // element's children do: the reader must reach them too.
        list_.MaxDepth = std::max(list_.MaxDepth, depth + 1);
        ++p;
        break;
      }
      p = Attribute(p, depth + 1, pos);
    }
    ClearRun();
    return p + 1;
  }

  size_t Attribute(size_t p, int depth, size_t tagStart) {
    size_t end = NameEnd(p);
    if (end == p) Fail(TReadMessage::XmlTagMalformed, {std::to_string(LineAt(doc_, tagStart))});
    size_t tag = AddTag(std::string_view(doc_).substr(p, end - p), depth, true, tagStart);
    p = SkipBlanks(end);
    if (p >= doc_.size()) Truncated(tagStart);
    if (doc_[p] != '=') return p;  // a name without a value
    p = SkipBlanks(p + 1);
    if (p >= doc_.size()) Truncated(tagStart);
    char quote = doc_[p];
    size_t vStart, vEnd, after;
    if (quote == '"' || quote == '\'') {
      vStart = p + 1;
      vEnd = doc_.find(quote, vStart);
      if (vEnd == std::string::npos) Truncated(tagStart);
      after = vEnd + 1;
    } else {  // an unquoted value, up to the next blank or the tag's end
      vStart = p;
      vEnd = p;
      while (vEnd < doc_.size() && !IsBlank(doc_[vEnd]) && doc_[vEnd] != '>' && doc_[vEnd] != '/') ++vEnd;
      after = vEnd;
    }
    const std::string_view core = TrimLineEnds(std::string_view(doc_).substr(vStart, vEnd - vStart));
    if (!NeedsCleaning(core, doc_)) {
      SetText(list_.Tags[tag], core);
    } else {
      std::string value;
      AppendXmlText(value, WithoutLineEnds(core));
      SetCleanedText(list_.Tags[tag], value);
    }
    return after;
  }

  size_t AddTag(std::string_view name, int depth, bool isAttribute, size_t tagStart) {
    if (name.size() > kMaxTagNameLength) Fail(TReadMessage::XmlTagMalformed, {std::to_string(LineAt(doc_, tagStart))});
    auto& tags = list_.Tags;
    // Geometric growth: a large document is read in linear time.
    if (tags.size() == tags.capacity()) tags.reserve(std::max<size_t>(100, tags.capacity() * 2));
    // Made whole and stored at once: a million tags are.
    tags.push_back(TQSTag{.NameOffset = static_cast<uint32_t>(name.data() - doc_.data()),
                          .Code = static_cast<int16_t>(CodeOf(name)),
                          .Depth = static_cast<uint16_t>(static_cast<uint16_t>(depth) & kMaxTagDepth),
                          .IsAttribute = isAttribute});
    return tags.size() - 1;
  }
};

}  // namespace

const char* ElementName(int code) {
  if (code >= 1 && code <= mx::StealTimeFollowing) return MusicXmlNames[static_cast<size_t>(code + 29)];
  if (code > mx::StealTimeFollowing && code < mx::Count)
    return kExtraNames[static_cast<size_t>(code - mx::StealTimeFollowing - 1)];
  return "";
}

int ElementCode(std::string_view name) { return NameIndex().Find(name); }

std::string_view TQSTagList::Name(const TQSTag& tag) const {
  const std::string_view rest = document_.substr(tag.NameOffset);
  size_t n = 0;
  while (n < rest.size() && !HasClass(rest[n], cNameEnd)) ++n;
  return rest.substr(0, n);
}

int TQSTagList::LineOf(const TQSTag& tag) const { return LineAt(document_, OffsetOf(tag)); }

TQSTagList& TQSTagList::operator=(TQSTagList&& other) noexcept {
  Tags = std::move(other.Tags);
  MaxDepth = other.MaxDepth;
  Cleaned = std::move(other.Cleaned);
  storage_ = std::move(other.storage_);
  document_ = std::exchange(other.document_, {});
  return *this;
}

void TQSTagList::SetDocument(TMusicXmlBytes&& bytes, size_t begin) {
  storage_ = std::move(bytes.Data);
  document_ = std::string_view(storage_.get(), bytes.Size).substr(std::min(begin, bytes.Size));
  bytes.Size = 0;
}

void AppendXmlText(std::string& out, std::string_view raw) {
  // What stands as it is keeps the characters a text keeps, as what a
  // reference stands for does.
  const auto literal = [&out](std::string_view piece) {
    if (IsKeptText(piece, true)) out.append(piece);
    else out.append(KeptText(piece, true));
  };
  size_t i = 0;
  while (i < raw.size()) {
    size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      literal(raw.substr(i));
      return;
    }
    literal(raw.substr(i, amp - i));
    size_t semi = raw.find(';', amp);
    std::string_view ref = semi == std::string_view::npos || semi - amp > 12
                               ? std::string_view()
                               : raw.substr(amp + 1, semi - amp - 1);
    bool done = true;
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      uint32_t cp = 0;
      bool hex = ref[1] == 'x' || ref[1] == 'X';
      std::string_view digits = ref.substr(hex ? 2 : 1);
      bool ok = !digits.empty();
      for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
        if (d < 0 || cp > 0x10FFFF) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      }
      // A reference to a character no text holds (a control, which XML
      // does not allow either) stands for nothing; a line end is a text's
      // line break.
      if (ok && cp > 0 && cp <= 0x10FFFF) {
        if (IsKeptCharacter(cp, true)) AppendUtf8(out, static_cast<char32_t>(cp));
      } else {
        done = false;
      }
    } else {
      done = false;
    }
    if (done) {
      i = semi + 1;
    } else {
      out += '&';
      i = amp + 1;
    }
  }
}

std::string EscapeXmlText(std::string_view text) {
  // A document holds UTF-8 alone, or a reader refuses the whole of it.
  std::string valid;
  if (!IsUtf8(text)) text = valid = ValidUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // As a reference: a tab that stands as it is only lays the document
      // out (a reader drops it from a text, or makes it a blank in an
      // attribute's value).
      case '\t': out += "&#9;"; break;
      default:
        // Control characters have no place in XML 1.0 text, nor have
        // U+FFFE and U+FFFF.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += ' ';
        } else if (c == '\xEF' && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
          i += 2;
        } else {
          out += c;
        }
    }
  }
  return out;
}

namespace {

// Aligned: the reading of every document runs through this loop, and its
// speed otherwise moves by a tenth with whatever code is linked before it.
__attribute__((aligned(64))) TQSTagList TokenizeDocument(TMusicXmlBytes bytes) {
  TQSTagList list;
  if (const std::optional<std::string> decoded = DecodedDocument(bytes.View())) {
    list.SetDocument(BytesOf(*decoded), 0);
  } else {
    const size_t begin = bytes.View().starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
    list.SetDocument(std::move(bytes), begin);
  }
  const size_t size = list.Document().size();
  if (size > kMaxMusicXmlDocument) Fail(TReadMessage::XmlTooLarge);
  list.Tags.reserve(std::max<size_t>(100, size / 24));
  TScanner(list).Run();
  return list;
}

}  // namespace

TQSTagList TokenizeMusicXml(std::string_view bytes) { return TokenizeDocument(BytesOf(bytes)); }

TQSTagList TokenizeMusicXml(TStream& stream) {
  TMusicXmlBytes bytes(static_cast<size_t>(stream.Remaining()));
  stream.ReadBuffer(bytes.Data.get(), bytes.Size);
  return TokenizeDocument(std::move(bytes));
}

}  // namespace qs
