// The playback amounts the settings sections "Dinamics" and "Effects" give
// a score.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/safefile.h"
#include "common/temp_folder.h"
#include "layout/dynamicssettings.h"
#include "score/item.h"
#include "uikit/settings.h"

namespace qs {
namespace {

struct TAnswer {
  int itemType, kind, expected;
};

// The amounts the two sections of a settings file give.
TDynamicsSettings Amounts(const std::string& name, const std::string& text) {
  // The files are gone when the run ends.
  static test::TTempFolder folder("qs_dynamics_");
  const std::string file = folder.File(name);
  std::remove(file.c_str());
  if (!text.empty()) SafeSaveText(file, text);
  TSettings settings(file);
  TDynamicVelocitySettings dynamics;
  TEffectsSettings effects;
  settings.Load(dynamics);
  settings.Load(effects);
  TDynamicsSettings amounts;
  ApplyPlaybackAmounts(dynamics, effects, amounts);
  return amounts;
}

// A settings file without the sections answers the defaults; 64 for what
// has no setting.
TEST(DynamicsSettings, DefaultsWithoutSettings) {
  const TDynamicsSettings settings = Amounts("no-dynamics.ini", "");
  const TAnswer answers[] = {
      {110, 0, 54},  {110, 1, 49},  {110, 2, 44},  {110, 3, 59},  {110, 4, 64}, {110, 5, 69},  {110, 6, 74},
      {110, 7, 79},  {110, 8, 84},  {110, 9, 54},  {110, 10, 74}, {110, 11, 84}, {110, 12, 94}, {110, 50, 30},
      {110, 51, 30}, {110, 13, 64}, {110, -1, 64}, {117, 0, 20},  {117, 3, 20}, {117, 1, 64},  {117, 2, 64},
      {30, 0, -20},  {30, 4, -20},  {111, 0, 2},   {111, 1, 2},   {116, 2, 1},  {141, 0, 8},   {113, 0, 64},
      {20, 0, 64},
  };
  for (const TAnswer& a : answers) EXPECT_EQ(settings.GetDinamics(a.itemType, a.kind), a.expected) << a.itemType << "/" << a.kind;
}

// Values come from their keys (any case); a key that is missing or not a
// number keeps its default.
TEST(DynamicsSettings, ValuesFromTheSections) {
  const TDynamicsSettings settings = Amounts("dynamics.ini",
                             "[Dinamics]\nPianoPianissimo=10\nforte=90\nSForzando=120\nCrechendo=12\n"
                             "Diminuendo=7\nAccentus=5\nBracket=-5\nPiano=loud\n"
                             "[Effects]\nArpeggio=3\nFermata=2\nStaccato=2\n");
  const TAnswer answers[] = {{110, 2, 10}, {110, 6, 90}, {110, 12, 120}, {110, 50, 12}, {110, 51, 7},
                             {117, 3, 5},  {30, 0, -5},  {111, 0, 3},    {116, 0, 2},   {141, 0, 2},
                             {110, 0, 54}, {110, 7, 79}};
  for (const TAnswer& a : answers) EXPECT_EQ(settings.GetDinamics(a.itemType, a.kind), a.expected) << a.itemType << "/" << a.kind;
}

}  // namespace
}  // namespace qs
