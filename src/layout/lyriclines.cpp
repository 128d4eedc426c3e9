#include "layout/lyriclines.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/mathutil.h"
#include "platform/gui.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/score.h"

namespace qs {

int VerseOffsetY(const TQSScore& score, int verse) {
  const double lineSpace = static_cast<double>(score.Page.Tenths(TQSPage::dLineSpace).Value());
  return Round((verse + 2) * lineSpace * 2 * ScreenPixelsPerInch() / 254.0) * 8;
}

int VerseSpacing(const TQSScore& score) { return VerseOffsetY(score, 2) - VerseOffsetY(score, 1); }

TLyricLines::TLyricLines(const TQSPart& part, int spacing) : spacing_(spacing) {
  // One line per staff, verse and voice, at the highest offset of its
  // syllables.
  std::map<std::tuple<int, int, int>, int> top;
  for (int i = 0; i < part.MeasureCount(); ++i) {
    const TQSMeasure* m = part.GetMeasure(i);
    if (!m) continue;
    for (const TQSItem* item : m->Items) {
      if (item->ItemType != kind::Lyric) continue;
      const auto* lyric = static_cast<const TQSLyric*>(item);
      const auto key = std::make_tuple(StaffOf(lyric->Fields.StaffVoice), static_cast<int>(lyric->Fields.Verse),
                                       VoiceOf(lyric->Fields.StaffVoice));
      auto [at, added] = top.try_emplace(key, lyric->Fields.OffsetY);
      if (!added) at->second = std::min<int>(at->second, lyric->Fields.OffsetY);
    }
  }
  struct TLine {
    int Staff, Verse, Voice, Y;
  };
  std::vector<TLine> lines;
  for (const auto& [key, y] : top) lines.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), y});
  std::sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) {
    return std::tie(a.Staff, a.Y, a.Verse, a.Voice) < std::tie(b.Staff, b.Y, b.Verse, b.Voice);
  });
  // Top to bottom: a line where another line (another voice's, or another
  // verse typed at the same height) already stands takes a line of its own
  // below, and the lines after it follow.
  int inserted = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLine& l = lines[i];
    if (i > 0 && lines[i - 1].Staff != l.Staff) inserted = 0;
    if (i > 0 && lines[i - 1].Staff == l.Staff && std::abs(lines[i - 1].Y - l.Y) < spacing) ++inserted;
    if (inserted > 0) down_[{l.Staff, l.Verse, l.Voice}] = inserted;
  }
}

int TLyricLines::LinesDown(uint8_t staffVoice, int verse) const {
  const auto it = down_.find({StaffOf(staffVoice), verse, VoiceOf(staffVoice)});
  return it == down_.end() ? 0 : it->second;
}

}  // namespace qs
