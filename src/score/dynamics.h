#pragma once
// The kinds of a dynamics mark (item kind 110): the letter signs and the
// two hairpins. Import, export, layout, drawing and the music font all go
// by this one table.
#include <cstdint>
#include <string_view>

#include "platform/musicglyphs.h"

namespace qs::dynamic {

constexpr uint8_t kPiano = 0, kPianissimo = 1, kPianississimo = 2, kMezzoPiano = 3, kFortePiano = 4,
                  kMezzoForte = 5, kForte = 6, kFortissimo = 7, kFortississimo = 8, kSforzato = 9,
                  kExtraForzato = 10, kForzando = 11, kSforzando = 12;
constexpr int kLetterKindCount = 13;
constexpr uint8_t kCrescendo = 50, kDiminuendo = 51;

// The letters each letter kind prints (and MusicXML's element of it).
inline constexpr const char* kLetters[kLetterKindCount] = {"p", "pp", "ppp", "mp",   "fp", "mf", "f",
                                                           "ff", "fff", "sf", "sffz", "fz", "sfz"};
// The music font draws letter kind k as glyph kFirstGlyph + k.
constexpr uint8_t kFirstGlyph = glyphs::DynamicPiano;

constexpr bool IsLetterKind(int k) { return k >= 0 && k < kLetterKindCount; }
constexpr bool IsHairpinKind(int k) { return k == kCrescendo || k == kDiminuendo; }

// The letter kind whose loudness letters of dynamics play at: their own
// kind; for signs no kind stands for (printed as the letters written) the
// nearest: more p or f than ppp or fff as those, sfp and sfpp as fp, rf and
// rfz as fz. -1 for letters no kind comes near.
constexpr int NearestLetterKind(std::string_view letters) {
  for (int k = 0; k < kLetterKindCount; ++k)
    if (letters == kLetters[k]) return k;
  auto onlyOf = [&](char c) { return letters.size() > 3 && letters.find_first_not_of(c) == std::string_view::npos; };
  if (onlyOf('p')) return kPianississimo;
  if (onlyOf('f')) return kFortississimo;
  if (letters == "sfp" || letters == "sfpp") return kFortePiano;
  if (letters == "rf" || letters == "rfz") return kForzando;
  return -1;
}

// Whether a text is dynamics no kind stands for (sfp, rfz, pppp, n):
// only the letters of dynamics, and not a kind's letters.
constexpr bool IsDynamicsWithoutKind(std::string_view text) {
  if (text.empty() || text.find_first_not_of("pfmrszn") != std::string_view::npos) return false;
  for (const char* letters : kLetters)
    if (text == letters) return false;
  return true;
}

// The music font's glyph of one letter of dynamics; 0 for another.
constexpr uint8_t LetterGlyph(char letter) {
  switch (letter) {
    case 'p': return glyphs::DynamicPiano;
    case 'f': return glyphs::DynamicForte;
    case 'm': return glyphs::DynamicMezzo;
    case 'r': return glyphs::DynamicRinforzando;
    case 's': return glyphs::DynamicSforzando;
    case 'z': return glyphs::DynamicZ;
    case 'n': return glyphs::DynamicNiente;
    default: return 0;
  }
}

// How much closer than their advances two letters of dynamics stand, in
// thousandths of the music font's em. The font has no kerning of its own;
// its signs of several letters (ff, sfz, mf) set theirs this close, and
// letters no sign stands for (sfp, pppp, rfz) are set the same, as one word.
// No sign of the font joins r and f: an f after an r leaves the gap it
// leaves after an s.
constexpr int LetterKerning(char left, char right) {
  struct TPair {
    char Left, Right;
    int Kern;
  };
  constexpr TPair kPairs[] = {{'p', 'p', -113}, {'f', 'f', -298}, {'f', 'p', -225}, {'s', 'f', -146},
                              {'f', 'z', -158}, {'m', 'f', -149}, {'r', 'f', -140}};
  for (const TPair& pair : kPairs)
    if (pair.Left == left && pair.Right == right) return pair.Kern;
  return 0;
}

// Sets letters of dynamics as one word: place(glyph, x) for each letter,
// x from the first letter's left edge; advance(glyph) is a glyph's
// advance at an em of em. Returns the word's width.
template <typename Advance, typename Place>
int SetLetters(std::string_view letters, int em, Advance advance, Place place) {
  int x = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    const uint8_t glyph = LetterGlyph(letters[i]);
    place(glyph, x);
    x += advance(glyph);
    if (i + 1 < letters.size()) x += LetterKerning(letters[i], letters[i + 1]) * em / 1000;
  }
  return x;
}

// The dynamics without a kind that MusicXML names by an element of their
// own; the others it writes as other dynamics.
inline constexpr const char* kNamedWithoutKind[] = {"pppp",   "ppppp", "pppppp", "ffff", "fffff",
                                                    "ffffff", "sfp",   "sfpp",   "rf",   "rfz"};

}  // namespace qs::dynamic
