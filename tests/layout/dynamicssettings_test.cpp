// The program's playback amounts and the answers a score gets from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/dynamics.h"
#include "layout/dynamicssettings.h"
#include "layout_fixture.h"

namespace qs::test {
namespace {

// Staccato answers 2^(setting - 1), 1 below 2, and no more than 2^30.
TEST(DynamicsSettings, StaccatoRule) {
  const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {31, 1 << 30}, {200, 1 << 30}};
  for (auto [setting, answer] : cases) {
    TDynamicsSettings settings;
    settings.Staccato = setting;
    EXPECT_EQ(settings.GetDinamics(kind::Staccato, 0), answer) << setting;
  }
}

// Installed on a score, the settings answer its questions: the velocity of
// a forte follows the setting, and a text is a term only when the lookup
// finds it with the kind asked for.
TEST(DynamicsSettings, AnswersTheScore) {
  TDynamicsSettings settings;
  settings.Levels[6] = 90;
  TLayoutScore s;
  settings.Install(s.Score);
  s.Score.AutoVelocity = true;
  TQSPiece* piece = s.AddPiece({1}, 2);
  TQSMeasure* m = piece->GetPart(0)->GetMeasure(0);
  s.Mark(m, kind::Dynamics, 0, 0, 6);
  s.Layout();
  EXPECT_EQ(s.Score.GetDinamics(kind::Dynamics, 6), 90);
  EXPECT_EQ(DynamicsVelocity(*piece, *piece->GetPart(0)->GetMeasure(1), 0), 90);

  int v1 = -1, v2 = -1;
  EXPECT_FALSE(s.Score.GetTerms(1, {"dolce"}, v1, v2));
  settings.FindTerm = [](const std::string& text, int& kind, int& a, int& b) {
    if (text != "rit.") return false;
    kind = 2, a = -20, b = 0;
    return true;
  };
  EXPECT_FALSE(s.Score.GetTerms(1, {"rit."}, v1, v2));
  EXPECT_EQ(v1, -1);
  EXPECT_FALSE(s.Score.GetTerms(2, {}, v1, v2));
  EXPECT_FALSE(s.Score.GetTerms(2, {"dolce"}, v1, v2));
  EXPECT_TRUE(s.Score.GetTerms(2, {"rit.", "second line"}, v1, v2));
  EXPECT_EQ(v1, -20);
  EXPECT_EQ(v2, 0);
}

}  // namespace
}  // namespace qs::test
