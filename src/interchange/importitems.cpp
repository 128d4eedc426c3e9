/*
 * Helpers that an import uses to put read data into a score: a tempo mark placed in a column, a
 * drum key added to the score's drum map, text split into lines, and an instrument name item put
 * at the front of a measure.
 */
#include "interchange/importitems.h"

#include <algorithm>

#include "score/marks.h"
#include "score/measure.h"
#include "base/strings.h"
#include "layout/sounding.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

// A tempo mark already at this tick is reused and only its value changes (its beat stays), so a
// tick never gets two marks; the bpm is clamped to 1..65535.
TQSMark* PlaceTempoMark(TQSColumn& column, int tick, uint8_t beat, int bpm) {
  const auto value = static_cast<uint16_t>(std::clamp(bpm, 1, 0xFFFF));
  for (TQSItem* item : column.Items)
    if (item->ItemType == kind::Tempo && item->TimePosition() == tick) {
      auto* mark = static_cast<TQSMark*>(item);
      mark->Fields.Value = value;
      return mark;
    }
  auto* mark = static_cast<TQSMark*>(CreateItemByKind(kind::Tempo, &column));
  mark->Fields.Kind = beat;
  mark->Fields.Time = static_cast<uint16_t>(std::max(tick, 0));
  mark->Fields.Value = value;
  mark->Fields.OffsetY = -128;
  return mark;
}

// True when the key maps to this pitch's line and head, either as found or as newly added; false
// for keys outside 0..127, a clash with an existing entry, or a position above 255.
bool LearnDrumKey(TQSScore& score, int key, uint8_t pitch, uint8_t head) {
  if (key < 0 || key > 127) return false;
  const bool listed = std::any_of(score.DrumMap.begin(), score.DrumMap.end(),
                                  [key](const TQSDrumMapEntry& e) { return e.Key == key; });
  // Positions count diatonic steps from C of octave 0 at 23.
  const int position = PitchLine(pitch) + 23;
  if (listed) {
    const TQSDrumMapEntry* e = score.DrumEntryByKey(key);
    return e && e->Position == position && e->Head == head;
  }
  if (position > 255 || score.DrumEntryByPitch(NaturalKey(pitch), head)) return false;
  score.SetDrumMapEntry(static_cast<uint8_t>(key), "", head, static_cast<uint8_t>(position), 1);
  return true;
}

// Splits at CR, LF or CRLF and drops trailing blank lines but keeps at least one: "a\r\nb\n\n"
// gives "a", "b".
std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find_first_of("\r\n", from)) != std::string_view::npos; from = at + 1) {
    lines.emplace_back(text.substr(from, at - from));
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
  }
  lines.emplace_back(text.substr(from));
  while (lines.size() > 1 && Trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

TQSLyric* NewInstrumentName(TQSMeasure& first, const std::string& name, bool shortName) {
  auto* item = new TQSLyric(nullptr);
  item->ItemType = kind::InstrumentName;
  item->Fields.FontSize = 10;
  if (shortName) item->Fields.Flags |= TQSLyric::kShortName;
  item->FontName = "Arial";
  for (const std::string& line : TextLines(name))
    if (!Trim(line).empty()) item->Lines.push_back(Trim(line));
  if (item->Lines.empty()) item->Lines = {name};
  item->Centre = 1;
  // Registration is held off while the owner is set, then restored to its earlier state, not
  // simply switched back on.
  const bool suspended = first.RegistrationSuspended;
  first.RegistrationSuspended = true;
  item->SetOwner(&first);
  first.RegistrationSuspended = suspended;
  first.Items.Insert(0, item);
  return item;
}

}  // namespace qs
