#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "common/strict_utf8.h"
#include "interchange/musicxml.h"
#include "interchange/musicxml_tags.h"
#include "score/chordcode.h"

namespace qs {
namespace {

std::string Dump(const TQSTagList& list) {
  std::string out;
  for (const TQSTag& t : list.Tags)
    out += std::to_string(t.Depth) + (t.IsAttribute ? "@" : " ") + std::string(list.Name(t)) + "=" + std::string(list.Text(t)) + ";";
  return out;
}

TEST(MusicXmlTags, NameTableAndCodes) {
  EXPECT_STREQ(MusicXmlNames[5], "32nd");
  EXPECT_STREQ(MusicXmlNames[29], "minor-13th");
  EXPECT_STREQ(MusicXmlNames[146], "\r\n");
  EXPECT_EQ(std::string(MusicXmlNames[147]), std::string(10, '\t'));
  EXPECT_EQ(ElementCode("work"), 1);
  EXPECT_EQ(ElementCode("Beat-Type"), mx::BeatType);
  EXPECT_EQ(ElementCode("steal-time-following"), 116);
  EXPECT_EQ(ElementCode("mf"), mx::Mf);
  EXPECT_EQ(ElementCode("notehead-text"), 0);
  for (int code = 1; code < mx::Count; ++code) {
    std::string upper = ElementName(code);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ElementCode(ElementName(code)), code) << code;
    EXPECT_EQ(ElementCode(upper), code) << upper;
  }
  // Names that differ from known ones by a letter, or begin or contain
  // one, are unknown.
  for (const char* unknown : {"", "not", "notes", "pitchx", "xpitch", "pitcj", "octave-shiftt", "beat_type"})
    EXPECT_EQ(ElementCode(unknown), 0) << unknown;
}

// A chord code is written as the kind that accounts for most of it and
// degrees for the rest: a seventh chord stays dominant unless it says
// major or minor.
TEST(MusicXmlTags, ChordCodesAsKindsAndDegrees) {
  using namespace chordcode;
  const uint8_t sharp = Alteration(kSharpFlat, kRaised), flat = Alteration(kSharpFlat, kLowered);
  const struct {
    std::vector<uint8_t> Code;
    const char* Writing;
  } kCases[] = {
      {{2, 0, 0x00, kBase + kSeventh}, "dominant"},
      {{3, 0, 0x00, kBase + kSeventh, kAlter9 + sharp}, "dominant 9+1add"},
      {{4, 0, 0x00, kBase + kSeventh, kAlter5 + sharp, kAlter9 + sharp}, "dominant 5+1alter 9+1add"},
      {{4, 0, 0x00, kMajor, kBase + kSeventh, kAlter11 + sharp}, "major-seventh 11+1add"},
      {{4, 0, 0x00, kMinor, kBase + kNinth, kAlter11}, "minor-ninth 11+0add"},
      {{4, 0, 0x00, kBase + kThirteenth, kAlter9 + flat, kAlter11 + sharp}, "dominant-13th 9-1alter 11+1alter"},
      {{3, 0, 0x00, kAdd + kAddSimple, kAlter9}, "major 2+0add"},
      {{3, 0, 0x00, kBase + kSeventh, kSus + 2}, "suspended-fourth 7+0add"},
      {{3, 0, 0x00, kBase + kTriad, kSus + 2}, "suspended-fourth"},
      {{3, 0, 0x00, kBase + kSeventh, kOmit + 2}, "dominant 3+0subtract"},
      {{3, 0, 0x00, kBase + kSeventh, kAlter5 + sharp}, "augmented-seventh"},
      {{0, 0}, "none"},
  };
  for (const auto& c : kCases) {
    const THarmonyWriting w = HarmonyWritingOfCode(c.Code);
    std::string text = w.Kind;
    for (const THarmonyDegree& d : w.Degrees)
      text += " " + std::to_string(d.Value) + (d.Alter < 0 ? "-" : "+") + std::to_string(d.Alter < 0 ? -d.Alter : d.Alter) + d.Type;
    EXPECT_EQ(text, c.Writing);
  }
}

TEST(MusicXmlTags, RecordsAndDepths) {
  const struct {
    const char* Xml;
    const char* Records;
  } kCases[] = {
      {"<a><chord/><b/></a>", "0 a=;1 chord=;1 b=;"},
      {R"(<n><slur type="start" number='1'/><x/></n>)", "0 n=;1 slur=;2@type=start;2@number=1;1 x=;"},
      {"<n>\n\t<step>C</step>\n</n>", "0 n=;1 step=C;"},
      // References are decoded; unknown ones stay as they are.
      {"<t>Fish &amp; chips &lt;3 &#233;&#xE9; &nbsp; a&b</t>", "0 t=Fish & chips <3 \xC3\xA9\xC3\xA9 &nbsp; a&b;"},
      {R"(<t a="x &quot;y&quot;" b='it&apos;s'/>)", "0 t=;1@a=x \"y\";1@b=it's;"},
      // Comments, declarations and instructions leave no record and no depth.
      {"<?xml version=\"1.0\"?><!DOCTYPE score-partwise PUBLIC \"-//R//DTD 1.0//EN\" \"http://x/p.dtd\">"
       "<a><!-- a comment > with <b> --><?pi x?><c>1</c></a>",
       "0 a=;1 c=1;"},
      {"<a><![CDATA[<b>&amp;]]></a>", "0 a=<b>&amp;;"},
      // A text in pieces, or with line ends inside it, is one text.
      {"<t>\n\tx y\n</t>", "0 t=x y;"},
      {"<t>\r\n  a&amp;b\tc\n</t>", "0 t=  a&bc;"},
      {"<t>ab<!-- c -->cd<![CDATA[e\n]]>\n</t>", "0 t=abcde\n;"},
      {"<t a=\"\n x\ty\n\"/>", "0 t=;1@a= xy;"},
      // Long runs of spaces before a reference or a tabulator.
      {"<t>\n                &amp;</t>", "0 t=                &;"},
      {"<t>          \t      x\n</t>", "0 t=                x;"},
      // A closing tag matches its element's name in any case.
      {"<Note><B>1</b></NOTE>", "0 Note=;1 B=1;"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Dump(TokenizeMusicXml(c.Xml)), c.Records) << c.Xml;
  // The depth the list gives reaches every record, down to an attribute of
  // the deepest empty element.
  for (const char* xml : {R"(<n><a><accent placement="below"/></a></n>)", "<n><a><b>1</b></a></n>", "<a/>"}) {
    const TQSTagList list = TokenizeMusicXml(xml);
    for (const TQSTag& t : list.Tags) EXPECT_LE(t.Depth, list.MaxDepth) << xml << ": " << list.Name(t);
  }
}

// Names and texts of every length up to a few words: each is read whole
// wherever it ends, and a closing tag that differs from its element's
// name in any one letter is refused.
TEST(MusicXmlTags, NamesAndTextsOfEveryLength) {
  for (size_t n = 1; n <= 40; ++n) {
    std::string name, text;
    for (size_t i = 0; i < n; ++i) name += static_cast<char>('a' + i % 26), text += static_cast<char>('A' + i % 26);
    const std::string element = "<" + name + ">" + text + "</" + name + ">";
    EXPECT_EQ(Dump(TokenizeMusicXml("<r>\n  " + element + "\n  <" + name + " " + name + "='" + text + "'/>\n</r>\n")),
              "0 r=;1 " + name + "=" + text + ";1 " + name + "=;2@" + name + "=" + text + ";")
        << n;
    for (size_t i = 0; i < n; ++i) {
      std::string other = name;
      other[i] = '0';
      EXPECT_THROW(TokenizeMusicXml("<" + name + ">" + text + "</" + other + ">                "), EMusicXmlError)
          << n << " " << i;
    }
  }
}

TEST(MusicXmlTags, Encodings) {
  // Latin-1 by declaration, UTF-16 by byte order mark, UTF-8 by default.
  EXPECT_EQ(Dump(TokenizeMusicXml("<?xml version='1.0' encoding='ISO-8859-1'?><t>caf\xE9</t>")), "0 t=caf\xC3\xA9;");
  EXPECT_EQ(Dump(TokenizeMusicXml("\xEF\xBB\xBF<t>caf\xC3\xA9</t>")), "0 t=caf\xC3\xA9;");
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("<t>x</t>")) utf16 += std::string{c, '\0'};
  EXPECT_EQ(Dump(TokenizeMusicXml(utf16)), "0 t=x;");
  EXPECT_THROW(TokenizeMusicXml("<?xml version='1.0' encoding='Shift_JIS'?><t/>"), EMusicXmlError);
}

// A document declared ISO-8859-1 is read as Windows-1252, whose quotes
// and euro sign files written on Windows hold under that label.
TEST(MusicXmlTags, Iso88591IsReadAsWindows1252) {
  EXPECT_EQ(Dump(TokenizeMusicXml("<?xml version='1.0' encoding='ISO-8859-1'?><t>\x93" "caf\xE9\x94 5 \x80</t>")),
            "0 t=\u201C" "caf\u00E9\u201D 5 \u20AC;");
}

// In a document labelled UTF-8 whose bytes are not, each text is read by
// its own bytes: an element's text, an attribute's value and a CDATA
// section's each as UTF-8 where they are, and in a single-byte code page
// where they are not; a comment's or another text's bytes change nothing
// of them.
TEST(MusicXmlTags, EachTextOfAMislabelledDocumentIsReadByItsOwnBytes) {
  EXPECT_EQ(Dump(TokenizeMusicXml("<?xml version='1.0' encoding='UTF-8'?><r><t a=\"caf\xC3\xA9\" b='d\xE9j\xE0'>"
                                  "\xE9t\xE9<!-- \xC3\xA9 -->"
                                  "</t><u><![CDATA[caf\xC3\xA9 <b>]]></u><v>\xC3\xA0 la</v></r>")),
            "0 r=;1 t=\u00E9t\u00E9;2@a=caf\u00E9;2@b=d\u00E9j\u00E0;1 u=caf\u00E9 <b>;1 v=\u00E0 la;");
}

TEST(MusicXmlTags, BrokenMarkupIsAClearError) {
  const struct {
    const char* Xml;
    const char* Message;
  } kCases[] = {
      {"<a><b>text", "ends inside <b>"},
      {"<a><b></a></b>", "does not match <b>"},
      {"<ab></a>", "does not match <ab>"},
      {"<a></ab>", "does not match <a>"},
      {"</a>", "has no element to close"},
      {"<a></a></a>", "has no element to close"},
      {"<a attr=\"never closed", "ends inside a tag"},
      {"<a><!-- unterminated", "ends inside markup"},
      {"<a>\n\n<b></c></a>", "line 3"},
  };
  for (const auto& c : kCases) {
    try {
      TokenizeMusicXml(c.Xml);
      ADD_FAILURE() << c.Xml;
    } catch (const EMusicXmlError& e) {
      EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
    }
  }
  // Names as long as a tag holds are read whole; a longer one is malformed
  // rather than cut.
  const std::string longest(kMaxTagNameLength, 'n');
  const TQSTagList list = TokenizeMusicXml("<" + longest + " " + longest + "='1'></" + longest + ">");
  ASSERT_EQ(list.Tags.size(), 2u);
  EXPECT_EQ(list.Name(list.Tags[0]), longest);
  EXPECT_EQ(list.Name(list.Tags[1]), longest);
  for (const std::string& xml : {"<" + longest + "x/>", "<a " + longest + "x='1'/>"})
    EXPECT_THROW(TokenizeMusicXml(xml), EMusicXmlError) << xml.size();
  // Elements nested as deep as a tag records are read, down to the
  // deepest one's attribute; one level more is refused.
  const auto nested = [](int levels) {
    std::string xml;
    for (int i = 0; i < levels; ++i) xml += i + 1 == levels ? "<a b='1'>x" : "<a>";
    for (int i = 0; i < levels; ++i) xml += "</a>";
    return xml;
  };
  const TQSTagList deepest = TokenizeMusicXml(nested(kMaxTagDepth));
  ASSERT_EQ(deepest.Tags.size(), static_cast<size_t>(kMaxTagDepth) + 1);
  EXPECT_EQ(deepest.Tags.back().Depth, kMaxTagDepth);
  EXPECT_EQ(deepest.Text(deepest.Tags.back()), "1");
  EXPECT_EQ(deepest.Text(deepest.Tags[deepest.Tags.size() - 2]), "x");
  EXPECT_EQ(deepest.MaxDepth, kMaxTagDepth);
  try {
    TokenizeMusicXml(nested(kMaxTagDepth + 1));
    ADD_FAILURE() << "nested one level too deep";
  } catch (const EMusicXmlError& e) {
    EXPECT_NE(e.Message().find("levels deep"), std::string::npos) << e.Message();
  }
}

TEST(MusicXmlTags, Escaping) {
  EXPECT_EQ(EscapeXmlText("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");
  std::string back;
  AppendXmlText(back, EscapeXmlText("x & <y>"));
  EXPECT_EQ(back, "x & <y>");
}

// What the writer writes of a text is UTF-8 of the characters XML allows,
// whatever the text holds: a sequence that is no UTF-8 as U+FFFD, U+FFFE
// and U+FFFF left out, a control as a blank, and a tab as a reference,
// which the reader takes back as the tab.
TEST(MusicXmlTags, EscapedTextsAreUtf8OfTheCharactersXmlAllows) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string Text, Written;
  } cases[] = {
      {"Caf\xE9 cr\xE8me", "Caf" + R + " cr" + R + "me"},
      {"Cr\xED\xA0\xBD\xED\xB8\x80 a\xC0\xAF", "Cr" + R + R + " a" + R},
      {"Violin\tI", "Violin&#9;I"},
      {"a\x07" "b\xEF\xBF\xBE" "c\xEF\xBF\xBF" "d", "a bcd"},
      {"\xD0\x96\xCE\xBB \xE5\xAD\x97\xF0\x9F\x98\x80 \xC2\xAD", "\xD0\x96\xCE\xBB \xE5\xAD\x97\xF0\x9F\x98\x80 \xC2\xAD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintableLine(c.Text));
    const std::string written = EscapeXmlText(c.Text);
    EXPECT_EQ(written, c.Written);
    EXPECT_TRUE(test::IsXmlDocumentText(written));
  }
  std::string back;
  AppendXmlText(back, EscapeXmlText("Violin\tI"));
  EXPECT_EQ(back, "Violin\tI");
}

// A text with no reference, line end or tabulator is read where it stands
// in the document, however near such a character follows it; one with
// them anywhere is cleaned. Names repeated in any case keep their codes.
TEST(MusicXmlTags, TextsInPlaceUnlessTheyNeedCleaning) {
  const struct {
    const char* Xml;
    const char* Text;  // of the first <t>
    bool Cleaned;
  } kCases[] = {
      {"<r><t>ab</t><u>&amp;\n</u></r>", "ab", false},
      {"<r><t>0123456789abcdef</t><u>\t</u></r>", "0123456789abcdef", false},
      {"<r><t>0123456789abcde&amp;</t></r>", "0123456789abcde&", true},
      {"<r><t>0123456789abcdefg&amp;</t></r>", "0123456789abcdefg&", true},
      {"<r><t>0123456789abcdefghijklmnopq\nr</t></r>", "0123456789abcdefghijklmnopqr", true},
      {"<r>\n  <t>\n  x  \n</t>\n</r>", "  x  ", false},
  };
  for (const auto& c : kCases) {
    const TQSTagList list = TokenizeMusicXml(c.Xml);
    ASSERT_GE(list.Tags.size(), 2u) << c.Xml;
    EXPECT_EQ(list.Text(list.Tags[1]), c.Text) << c.Xml;
    EXPECT_EQ(list.Tags[1].TextCleaned != 0, c.Cleaned) << c.Xml;
  }
  const TQSTagList list = TokenizeMusicXml("<r><note/><nota/><Note/><notations/><no/><note a='1'/></r>");
  std::string codes;
  for (const TQSTag& t : list.Tags) codes += std::to_string(t.Code) + " ";
  EXPECT_EQ(codes, "0 " + std::to_string(mx::Note) + " 0 " + std::to_string(mx::Note) + " " +
                       std::to_string(mx::Notations) + " 0 " + std::to_string(mx::Note) + " 0 ");
}

// The names and texts stay right wherever the list is moved, also for a
// document or a decoded text short enough to live inside its string object.
TEST(MusicXmlTags, NamesSurviveMovingTheList) {
  std::optional<TQSTagList> kept;
  {
    TQSTagList list = TokenizeMusicXml(std::string_view("<a b='1' c='&lt;'/>"));
    kept.emplace(std::move(list));
    EXPECT_TRUE(list.Document().empty());  // what the moved-from list held is gone
  }
  ASSERT_EQ(kept->Tags.size(), 3u);
  EXPECT_EQ(kept->Name(kept->Tags[0]), "a");
  EXPECT_EQ(kept->Name(kept->Tags[1]), "b");
  EXPECT_EQ(kept->Text(kept->Tags[1]), "1");
  EXPECT_EQ(kept->Text(kept->Tags[2]), "<");
}

}  // namespace
}  // namespace qs
