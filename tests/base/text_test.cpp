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
// stays (the replacement character and the private-use ones too), and so
// do the tab, which keeps words apart, and the soft hyphen. A sequence
// that is no UTF-8 stays as the replacement character it reads as.
TEST(Text, ATextKeepsNoInvisibleControls) {
  const struct {
    std::string In;
    bool SeveralLines;
    std::string Kept;
  } cases[] = {
      {"Violin\u200B", false, "Violin"},
      {"Clara\x07 Weber\x1B", false, "Clara Weber"},
      {"a\u200Db\u2066c\u00ADd\uFEFFe\u2028f", false, "abc\u00ADdef"},
      {"Violin\tI", false, "Violin\tI"},
      {"Anna\tBerg\r\nop.\t7", true, "Anna\tBerg\r\nop.\t7"},
      {"Violin\u00ADkonzert", false, "Violin\u00ADkonzert"},
      // A stray byte, an overlong slash, an encoded surrogate, a cut
      // character: each U+FFFD, never the bytes.
      {"Caf\xE9 cr\xE8me", false, "Caf\uFFFD cr\uFFFDme"},
      {"a\xC0\xAF" "b\xED\xA0\x80" "c\xE5\xAD", false, "a\uFFFD" "b\uFFFD" "c\uFFFD\uFFFD"},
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

// Whether bytes are UTF-8 is decided strictly: an overlong form, an encoded
// surrogate, a code beyond U+10FFFF, a cut or a stray byte is none, and
// comes out as U+FFFD. Bytes whose writer named no encoding are read as
// UTF-8 where they are, in the given code page where they plainly are
// single-byte text (no byte of UTF-8's shape), and as UTF-8 with the
// replacement character otherwise: always valid UTF-8.
TEST(Text, BytesAreReadAsUtf8OrPlainlyInTheCodePage) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string Bytes;
    bool Utf8, Plain;
    std::string Valid, InCp1252;
  } cases[] = {
      {"", true, true, "", ""},
      {"Clara Weber, op. 7", true, true, "Clara Weber, op. 7", "Clara Weber, op. 7"},
      {"\xD0\x96\xCE\xBB\xE5\xAD\x97\xF0\x9F\x98\x80", true, false, "\xD0\x96\xCE\xBB\xE5\xAD\x97\xF0\x9F\x98\x80",
       "\xD0\x96\xCE\xBB\xE5\xAD\x97\xF0\x9F\x98\x80"},
      // Latin-1 or Windows-1252 text: its letters.
      {"Caf\xE9 cr\xE8me", false, true, "Caf" + R + " cr" + R + "me", "Caf\xC3\xA9 cr\xC3\xA8me"},
      {"\x93Zo\xEB\x94 \x80 5\xE9", false, true, R + "Zo" + R + R + " " + R + " 5" + R, "\xE2\x80\x9CZo\xC3\xAB\xE2\x80\x9D \xE2\x82\xAC 5\xC3\xA9"},
      // Of UTF-8's shape but none: meant as UTF-8 and damaged.
      {"Cr\xED\xA0\xBD\xED\xB8\x80", false, false, "Cr" + R + R, "Cr" + R + R},  // a surrogate pair, encoded
      {"a\xC0\xAF" "b", false, false, "a" + R + "b", "a" + R + "b"},                  // an overlong slash
      {"\xE0\x80\xAF\xF4\x90\x80\x80", false, false, R + R, R + R},               // overlong, beyond U+10FFFF
      {"Caf\xC3\xA9 cr\xE8me", false, false, "Caf\xC3\xA9 cr" + R + "me", "Caf\xC3\xA9 cr" + R + "me"},  // mixed
      {"\xD0\x96\xE5\xAD", false, false, "\xD0\x96" + R + R, "\xD0\x96" + R + R},  // a cut character after UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintableLine(c.Bytes));
    EXPECT_EQ(IsUtf8(c.Bytes), c.Utf8);
    EXPECT_EQ(ValidUtf8(c.Bytes), c.Valid);
    if (!c.Utf8) EXPECT_EQ(IsPlainSingleByteText(c.Bytes), c.Plain);
    EXPECT_EQ(TextOfBytes(c.Bytes, CodePage::Windows1252), c.InCp1252);
    EXPECT_EQ(TextOfBytes(c.Bytes, CodePage::Utf8), c.Valid);
    EXPECT_TRUE(IsUtf8(TextOfBytes(c.Bytes, CodePage::Windows1251)));
    EXPECT_TRUE(IsUtf8(KeptText(c.Bytes, true)));
  }
  // Long runs of ASCII are looked at a word at a time: what follows them
  // is still looked at.
  EXPECT_FALSE(IsUtf8(std::string(64, 'a') + "\xE9"));
  EXPECT_FALSE(IsUtf8(std::string(61, 'a') + "\xED\xA0\x80"));
  EXPECT_TRUE(IsUtf8(std::string(61, 'a') + "\xE2\x82\xAC" + std::string(9, 'b')));
}

// A text of a file whose label may be wrong is read by its own bytes: as
// UTF-8 where it is UTF-8; as single-byte text where a byte above ASCII
// stands in no sequence of UTF-8's shape (a Cyrillic letter followed by
// "ё" makes one such sequence, and the text around it is still
// single-byte); as damaged UTF-8 where every such byte stands in one.
TEST(Text, AMislabelledTextIsReadByItsOwnBytes) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string Bytes;
    bool Stray;
    std::string InCp1252, InCp1251;
  } cases[] = {
      {"Clara Weber", false, "Clara Weber", "Clara Weber"},
      {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"Caf\xE9 cr\xE8me", true, "Caf\xC3\xA9 cr\xC3\xA8me", "Caf\xD0\xB9 cr\xD0\xB8me"},
      {"\x93" "5 \x80\x94", true, "\xE2\x80\x9C" "5 \xE2\x82\xAC\xE2\x80\x9D", "\xE2\x80\x9C" "5 \xD0\x82\xE2\x80\x9D"},
      // Фёдор: "Фё" is of UTF-8's shape.
      {"\xD4\xB8\xE4\xEE\xF0", true, "\xC3\x94\xC2\xB8\xC3\xA4\xC3\xAE\xC3\xB0",
       "\xD0\xA4\xD1\x91\xD0\xB4\xD0\xBE\xD1\x80"},
      // UTF-8 and Latin-1 in one text; a character cut at the end.
      {"Caf\xC3\xA9 cr\xE8me", true, "Caf\xC3\x83\xC2\xA9 cr\xC3\xA8me", "Caf\xD0\x93\xC2\xA9 cr\xD0\xB8me"},
      {"Caf\xC3", true, "Caf\xC3\x83", "Caf\xD0\x93"},
      // Of UTF-8's shape throughout but none: meant as UTF-8 and damaged.
      {"Cr\xED\xA0\xBD\xED\xB8\x80", false, "Cr" + R + R, "Cr" + R + R},
      {"a\xC0\xAF" "b\xF4\x90\x80\x80", false, "a" + R + "b" + R, "a" + R + "b" + R},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintableLine(c.Bytes));
    EXPECT_EQ(HoldsStrayByte(c.Bytes), c.Stray);
    EXPECT_EQ(TextOfMislabelledBytes(c.Bytes, CodePage::Windows1252), c.InCp1252);
    EXPECT_EQ(TextOfMislabelledBytes(c.Bytes, CodePage::Windows1251), c.InCp1251);
    EXPECT_EQ(TextOfMislabelledBytes(c.Bytes, CodePage::Utf8), ValidUtf8(c.Bytes));
  }
}

// Which code page single-byte texts were written in is guessed from their
// bytes, the same whatever the interface language: Western where they
// read as French or German, also with the quotes, dashes and euro sign of
// Windows-1252, Cyrillic where they read as Russian; names too few to
// tell, and nothing, leave it Western.
TEST(Text, TheCodePageOfSingleByteTextsIsGuessedFromTheirBytes) {
  const struct {
    const char* Bytes;
    CodePage Page;
  } cases[] = {
      {"Caf\xE9 cr\xE8me Gabriel Faur\xE9 Fl\xFBte Violoncelle \xE0 cordes tr\xE8s vif", CodePage::Windows1252},
      {"\x93tr\xE8s vif\x94 \x85 5 \x80 \x96 fin", CodePage::Windows1252},
      {"Z\xFCrich M\xFCller", CodePage::Windows1252},
      // Песня о родине Пётр Ильич Чайковский Скрипка Весело, не спеша
      {"\xCF\xE5\xF1\xED\xFF \xEE \xF0\xEE\xE4\xE8\xED\xE5 \xCF\xB8\xF2\xF0 \xC8\xEB\xFC\xE8\xF7 "
       "\xD7\xE0\xE9\xEA\xEE\xE2\xF1\xEA\xE8\xE9 \xD1\xEA\xF0\xE8\xEF\xEA\xE0 \xC2\xE5\xF1\xE5\xEB\xEE, "
       "\xED\xE5 \xF1\xEF\xE5\xF8\xE0",
       CodePage::Windows1251},
      {"Dvo\xF8\xE1k", CodePage::Windows1252},
      {"\xD1\xEA\xF0\xE8\xEF\xEA\xE0", CodePage::Windows1252},  // Скрипка alone
      {"", CodePage::Windows1252},
  };
  struct TRestore {
    CodePage Saved = InterfaceCodePage();
    ~TRestore() { SetDefaultCodePage(Saved); }
  } restore;
  for (CodePage interface : {CodePage::Windows1252, CodePage::Windows1251}) {
    SetDefaultCodePage(interface);
    for (const auto& c : cases) {
      SCOPED_TRACE(PrintableLine(AnsiToUtf8(c.Bytes, c.Page)));
      EXPECT_EQ(GuessedSingleByteCodePage(c.Bytes), c.Page);
    }
  }
}
