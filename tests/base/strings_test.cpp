/*
 * Checks the string helpers: taking leading separated fields with a fallback, strict integer
 * parsing, ASCII-only case-insensitive comparison, and a string list split on any line end.
 */
#include <gtest/gtest.h>

#include "base/strings.h"

using namespace qs;

TEST(Strings, TakeIntFieldTakesTheFieldOrLeavesTheText) {
  struct { const char* in; int value; const char* rest; } cases[] = {
      {"12,34", 12, "34"}, {"x,34", 7, "34"}, {"12", 7, "12"}, {",5", 7, "5"}};
  for (auto c : cases) {
    std::string s = c.in;
    EXPECT_EQ(TakeIntField(',', s, 7), c.value) << c.in;
    EXPECT_EQ(s, c.rest) << c.in;
  }
  std::string s = "a;b", f;
  TakeStrField(';', s, "d", f);
  EXPECT_EQ(f, "a");
  EXPECT_EQ(s, "b");
  TakeStrField(';', s, "d", f);
  EXPECT_EQ(f, "d");
  EXPECT_EQ(s, "b");
}

TEST(Strings, IntegerConversion) {
  EXPECT_EQ(StrToIntSafe(" -42", 0), -42);
  EXPECT_EQ(StrToIntSafe("$FF", 0), 255);
  EXPECT_EQ(StrToIntSafe("12a", -1), -1);
  EXPECT_EQ(StrToIntSafe("", -1), -1);
  // A value beyond the int range yields the default, while 2147483647 fits exactly.
  EXPECT_EQ(StrToIntSafe("99999999999", -1), -1);
  EXPECT_EQ(StrToIntSafe("2147483647", 0), 2147483647);
}

// ASCII letters match in either case; nothing else is folded.
TEST(Strings, SameTextFoldsAsciiLettersOnly) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } kCases[] = {
      {"", "", true},          {"abc", "ABC", true},  {"a1-Z_", "A1-z_", true}, {"abc", "abd", false},
      {"ab", "abc", false},    {"[", "{", false},     {"@", "`", false},        {"\xC3\xA9", "\xC3\x89", false},
      {"Slash", "slash", true}, {"yes", "no", false},
  };
  for (const auto& c : kCases) {
    // Pairs like "[" and "{" differ by the same 0x20 bit as letter case does, yet they must not
    // match.
    EXPECT_EQ(SameText(c.A, c.B), c.Same) << c.A << " " << c.B;
    EXPECT_EQ(CompareText(c.A, c.B) == 0, c.Same) << c.A << " " << c.B;
  }
}

TEST(Strings, ListTextAndValues) {
  TStringList l;
  l.SetText("a=1\r\nB=2\nc\rd");
  ASSERT_EQ(l.Count(), 4);
  // Names match without regard to case, so "b" finds "B=2"; the joined Text ends every line with a
  // bare LF.
  EXPECT_EQ(l.Values("b"), "2");
  EXPECT_EQ(l.IndexOf("C"), 2);
  l.SetValue("a", "9");
  EXPECT_EQ(l[0], "a=9");
  EXPECT_EQ(l.Text(), "a=9\nB=2\nc\nd\n");
}
