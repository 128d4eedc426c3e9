#pragma once
// The MusicXML reader's lyrics: the lyric (or words) being read, elisions,
// the verses named by words, and the words each verse leaves open.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "base/strings.h"
#include "interchange/musicxml_reader.h"
#include "score/marks.h"
#include "score/part.h"

namespace qs {
namespace mxml {

// Verses of lyrics.
constexpr int kMaxVerses = 20;

struct TLyricState {
  TQSLyric* Lyric = nullptr;
  int Depth = -1;  // the lyric element being read
  bool Elision = false;  // the lyric's next text joins its last one
  std::string ElisionText;
  // Verses named by words rather than numbers, each given the next verse.
  std::map<std::string, int> NamedVerses;
  int HighestVerse = 0;
  // Whether the last syllable of each verse of each staff and voice of a
  // part left its word open.
  std::map<std::tuple<const TQSPart*, int, int>, bool> OpenWords;

  // The verse of a lyric's number: numbers count from 1; a name (a chorus,
  // a language) gets a verse of its own after the highest used.
  int VerseNumber(std::string_view text) {
    const std::string t = Trim(text);
    int n;
    if (TryStrToInt(t, n)) {
      n = std::clamp(n, 1, kMaxVerses);
      HighestVerse = std::max(HighestVerse, n);
      return n;
    }
    auto it = NamedVerses.find(t);
    if (it != NamedVerses.end()) return it->second;
    HighestVerse = std::min(HighestVerse + 1, kMaxVerses);
    NamedVerses[t] = HighestVerse;
    return HighestVerse;
  }

  // A lyric element without text (an extender alone) leaves no syllable.
  void Finish(TImportData& data) {
    if (Lyric && Lyric->ItemType == kind::Lyric &&
        std::all_of(Lyric->Lines.begin(), Lyric->Lines.end(), [](const std::string& l) { return Trim(l).empty(); })) {
      data.Items.erase(Lyric);
      delete Lyric;
      Lyric = nullptr;
    }
    Depth = -1;
  }
};

}  // namespace mxml
}  // namespace qs
