/*
 * Answers a score's playback questions from the settings fields. GetDinamics picks a field by mark
 * kind and subkind, GetTerms passes the first text line to FindTerm, and Install points the
 * score's two callbacks at both methods.
 */
#include "layout/dynamicssettings.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "score/item.h"
#include "score/marks.h"
#include "score/score.h"

namespace qs {

namespace {

// Also returned for dynamics subkinds outside the level table.
constexpr int kNoSetting = 64;
// 2^30 is the largest power of two an int holds; larger staccato settings
// answer it.
constexpr int kMaxStaccatoExponent = 30;

}  // namespace

int TDynamicsSettings::GetDinamics(int itemType, int kind) const {
  switch (itemType) {
    case kind::Dynamics:
      // Subkinds within the table's range are answered from Levels before the hairpin kinds are
      // checked.
      if (kind >= 0 && kind < static_cast<int>(Levels.size())) return Levels[static_cast<size_t>(kind)];
      if (kind == dynamic::kCrescendo) return Crescendo;
      if (kind == dynamic::kDiminuendo) return Diminuendo;
      return kNoSetting;
    case kind::Accent: return kind == 0 || kind == 3 ? Accent : kNoSetting;
    case kind::Liga: return Bracket;
    case kind::Arpeggio: return Arpeggio;
    case kind::Fermata: return Fermata;
    // For example, Staccato 4 gives 1 << 3 = 8; the shift is capped so it stays within an int.
    case kind::Staccato: return Staccato < 2 ? 1 : 1 << std::min(Staccato - 1, kMaxStaccatoExponent);
    default: return kNoSetting;
  }
}

bool TDynamicsSettings::GetTerms(int kind, const std::vector<std::string>& text, int& value1, int& value2) const {
  if (!FindTerm || text.empty()) return false;
  int termKind = 0, v1 = 0, v2 = 0;
  // Values are copied out only once the kind matches.
  if (!FindTerm(text.front(), termKind, v1, v2) || termKind != kind) return false;
  value1 = v1;
  value2 = v2;
  return true;
}

void TDynamicsSettings::Install(TQSScore& score) const {
  // The sender argument is ignored.
  score.OnGetDinamics = [this](TObject*, int itemType, int kind) { return GetDinamics(itemType, kind); };
  score.OnGetTerms = [this](TObject*, int kind, const std::vector<std::string>& text, int& value1, int& value2) {
    return GetTerms(kind, text, value1, value2);
  };
}

}  // namespace qs
