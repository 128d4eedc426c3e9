#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "base/safefile.h"
#include "base/stream.h"
#include "base/text.h"
#include "common/temp_folder.h"

using namespace qs;

TEST(Text, Windows1252SurvivesFileToUtf8ToFile) {
  const std::string ansi = "Caf\xE9 \x80 5 \x93q\x94";  // Café € 5 “q”
  test::TTempFolder folder("qs_text_");
  const std::string name = folder.File("cp1252.txt");
  SafeSaveText(name, ansi);
  std::string utf8 = AnsiToUtf8(ReadFileText(name), CodePage::Windows1252);
  EXPECT_EQ(utf8, "Caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x9Cq\xE2\x80\x9D");
  bool lossless = false;
  SafeSaveText(name, Utf8ToAnsi(utf8, CodePage::Windows1252, &lossless));
  EXPECT_TRUE(lossless);
  EXPECT_EQ(ReadFileText(name), ansi);
}

TEST(Text, EveryByteOfBothCodePagesRoundTrips) {
  for (CodePage cp : {CodePage::Windows1252, CodePage::Windows1251}) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    bool lossless = false;
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all, cp), cp, &lossless), all);
    EXPECT_TRUE(lossless);
  }
}

TEST(Text, Windows1251AndUnmappableCharacters) {
  EXPECT_EQ(AnsiToUtf8("\xCF\xF0\xE8", CodePage::Windows1251), "\xD0\x9F\xD1\x80\xD0\xB8");  // При
  bool lossless = true;
  EXPECT_EQ(Utf8ToAnsi("\xD0\x9F", CodePage::Windows1252, &lossless), "?");
  EXPECT_FALSE(lossless);
}

TEST(Text, Utf16WithSurrogatesAndMalformedUtf8) {
  const std::string g_clef = "\xF0\x9D\x84\x9E";  // U+1D11E
  std::u16string w = Utf8ToUtf16("a" + g_clef + "\xC3\xA9");
  EXPECT_EQ(w, (std::u16string{u'a', 0xD834, 0xDD1E, 0x00E9}));
  EXPECT_EQ(Utf16ToUtf8(w), "a" + g_clef + "\xC3\xA9");
  // Truncated sequences and lone surrogates become U+FFFD, never a crash.
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), (std::u16string{0xFFFD, 0xFFFD}));
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800}), "\xEF\xBF\xBD");
}

// Texts written in the data code page that it cannot hold are noted, once
// each, and handed on with the file once it is saved; the program's
// snapshots in memory keep every text.
TEST(Text, TextsTheDataCodePageChangesAreToldWithTheSavedFile) {
  struct TRestore {
    CodePage Saved = DefaultCodePage();
    ~TRestore() {
      SetDefaultCodePage(Saved);
      ChangedTextsHandler = nullptr;
    }
  } restore;
  SetDefaultCodePage(CodePage::Windows1252);
  std::vector<std::pair<std::string, std::vector<TChangedText>>> told;
  ChangedTextsHandler = [&](const std::string& file, const std::vector<TChangedText>& texts) {
    told.emplace_back(file, texts);
  };
  test::TTempFolder folder("qs_text_");
  const std::string name = folder.File("texts.bin");
  TChangedTextLog outer;
  SafeSaveFile(name, [](TStream& s) {
    for (const char* text : {"Caf\xC3\xA9", "\xD0\x90\xD0\xBB\xD1\x8C\xD1\x82", "\xD0\x90\xD0\xBB\xD1\x8C\xD1\x82"})
      s.WriteBytes(std::vector<uint8_t>(1, static_cast<uint8_t>(Utf8ToAnsi(text).size())));
  });
  const TChangedText alto{"\xD0\x90\xD0\xBB\xD1\x8C\xD1\x82", "????", CodePage::Windows1252};  // Альт
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, name);
  EXPECT_EQ(told[0].second, std::vector<TChangedText>{alto});
  EXPECT_EQ(outer.Texts(), std::vector<TChangedText>{alto});
  // A save that fails tells only its failure; a conversion in a code page
  // named by the caller is none of the data's.
  EXPECT_THROW(SafeSaveFile(name, [](TStream&) {
    Utf8ToAnsi("\xD0\x96");
    throw EWriteError("refused");
  }),
               EWriteError);
  Utf8ToAnsi("\xD0\x96", CodePage::Windows1252);
  EXPECT_EQ(told.size(), 1u);
  // In a snapshot every text is kept, and nothing is told.
  {
    TLosslessTextScope snapshot;
    EXPECT_EQ(DefaultCodePage(), CodePage::Utf8);
    EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(alto.Text)), alto.Text);
  }
  EXPECT_EQ(DefaultCodePage(), CodePage::Windows1252);
  EXPECT_EQ(outer.Texts().size(), 2u);  // the failed save's, noted all the same
}

// A text shown on one line keeps every printable character and writes out
// each control character, a NUL among them, so nothing after it is lost.
TEST(Text, PrintableLineWritesOutControlCharacters) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Clara Weber", "Clara Weber"},
      {std::string("A\x10\0B", 4), "A\\x10\\x00B"},
      {"two\nlines\r\tend\x7F", "two\\x0Alines\\x0D\\x09end\\x7F"},
      {"C1 \xC2\x85 and \xC2\xA0 kept", "C1 \\x85 and \xC2\xA0 kept"},
      {"\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 \xE2\x82\xAC", "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 \xE2\x82\xAC"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableLine(c.in), c.out) << c.in;
}

// The one rule for the characters of a text: what is not seen and changes
// how the text around reads goes, and so do the noncharacters no text hands
// on; line ends stay only in a text of several lines, everything seen
// stays (the replacement character and the private-use ones too).
TEST(Text, ATextKeepsNoInvisibleControls) {
  const struct {
    std::string In;
    bool SeveralLines;
    std::string Kept;
  } cases[] = {
      {"Violin\u200B", false, "Violin"},
      {"Clara\x07 Weber\x1B", false, "Clara Weber"},
      {"a\u200Db\u2066c\u00ADd\uFEFFe\u2028f", false, "abcdef"},
      {"tab\tbed", false, "tabbed"},
      {"two\nlines", false, "twolines"},
      {"two\r\nlines\x7F", true, "two\r\nlines"},
      {"Пётр Ильич — Café \u266D \xF0\x9D\x84\x9E", false, "Пётр Ильич — Café \u266D \xF0\x9D\x84\x9E"},
      // U+FFFE, U+FFFF, U+10FFFF, U+FDD0, U+FDEF, U+1FFFE go; U+FFFD,
      // U+FDF0 and U+10FFFD stay.
      {"A\xEF\xBF\xBE" "B\xEF\xBF\xBF\xF4\x8F\xBF\xBF" "C\xEF\xB7\x90" "D\xEF\xB7\xAF\xF0\x9F\xBF\xBE", true, "ABCD"},
      {"\xEF\xBF\xBD\xEF\xB7\xB0\xF4\x8F\xBF\xBD", false, "\xEF\xBF\xBD\xEF\xB7\xB0\xF4\x8F\xBF\xBD"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeptText(c.In, c.SeveralLines), c.Kept) << PrintableLine(c.In);
    EXPECT_EQ(IsKeptText(c.In, c.SeveralLines), c.Kept == c.In) << PrintableLine(c.In);
  }
}
