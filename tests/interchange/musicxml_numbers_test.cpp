#include <gtest/gtest.h>

#include "interchange/musicxml_reading.h"

namespace qs::mxml {
namespace {

// The numbers of a file as other programs write them: blanks around them,
// leading zeros, a sign, a fraction; what is no number gives the default,
// and a number beyond a billion is cut to it.
TEST(MusicXmlNumbers, NumbersOfTheFile) {
  const struct {
    const char* Text;
    int Value;
  } kCases[] = {
      {"4", 4},          {" 12\n", 12},      {"007", 7},           {"999999999", 999999999},
      {"1234567890", kMaxFileNumber},       {"-3", -3},           {"+4", 4},
      {"2.6", 3},        {"", -1},           {"x1", -1},           {"1x", -1},
      {"0x10", 16},      {"-1234567890", -kMaxFileNumber},         {"\t5 ", 5},
  };
  for (const auto& c : kCases) EXPECT_EQ(NumberOf(c.Text, -1), c.Value) << "\"" << c.Text << "\"";
  for (const auto& [text, step] : {std::pair{"C", 0}, {" g ", 4}, {"b\n", 6}, {"H", 0}, {"CD", 0}})
    EXPECT_EQ(StepIndex(text), step) << text;
}

}  // namespace
}  // namespace qs::mxml
