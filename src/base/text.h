#pragma once
// Text encodings. The program keeps text as UTF-8 in memory; single-byte
// strings in files are in an ANSI code page and wide strings are UTF-16LE.
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// Utf8 holds every character; the program's own snapshots in memory use it.
enum class CodePage { Windows1252 = 1252, Windows1251 = 1251, Utf8 = 65001 };

// "Windows-1252", "Windows-1251", "UTF-8".
const char* CodePageName(CodePage cp);

// The data code page: that of the single-byte strings in the program's own
// files (scores, templates, libraries, the notes on the clipboard). It is
// the interface language's, which the language engine sets when it starts
// and on every change of language; Windows-1252 before.
CodePage DefaultCodePage();
void SetDefaultCodePage(CodePage cp);

// While it lives, the data code page of this thread is UTF-8: for the
// snapshots the program keeps in memory (undo steps, a dialog's state to
// go back to), which never leave it and must give back every text, also
// across a change of the interface language.
class TLosslessTextScope {
 public:
  TLosslessTextScope();
  ~TLosslessTextScope();
  TLosslessTextScope(const TLosslessTextScope&) = delete;
  TLosslessTextScope& operator=(const TLosslessTextScope&) = delete;
};

std::string AnsiToUtf8(std::string_view bytes, CodePage cp);
// In the data code page.
std::string AnsiToUtf8(std::string_view bytes);
// Characters the code page does not hold become '?'; *lossless tells.
std::string Utf8ToAnsi(std::string_view utf8, CodePage cp, bool* lossless = nullptr);
// In the data code page; a text it changes is noted with the innermost
// TChangedTextLog open on this thread.
std::string Utf8ToAnsi(std::string_view utf8);

// A text that the data code page could not hold whole, and what was written
// for it (as it reads back: '?' for each character the code page lacks).
struct TChangedText {
  std::string Text;
  std::string Written;
  CodePage In = CodePage::Windows1252;
  bool operator==(const TChangedText&) const = default;
};

// Collects, while it lives, the texts that Utf8ToAnsi(utf8) changes on this
// thread, each once, in order. Logs nest: what an inner log noted is handed
// on to the outer one when it goes.
class TChangedTextLog {
 public:
  TChangedTextLog();
  ~TChangedTextLog();
  TChangedTextLog(const TChangedTextLog&) = delete;
  TChangedTextLog& operator=(const TChangedTextLog&) = delete;
  const std::vector<TChangedText>& Texts() const { return texts_; }
  void Note(const TChangedText& text);

 private:
  TChangedTextLog* outer_;
  std::vector<TChangedText> texts_;
};

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Decodes one code point at i (advancing i); malformed input gives U+FFFD.
char32_t NextCodePoint(std::string_view utf8, size_t& i);
void AppendUtf8(std::string& out, char32_t cp);

// Whether cp is a control character: C0 (NUL included), DEL or C1.
bool IsControlCharacter(char32_t cp);
// Whether cp is a character that is not seen but changes how text around it
// reads: a control character, the line and paragraph separators, the
// interlinear annotation characters, and every code point Unicode leaves
// unseen where it cannot show it (the property Default_Ignorable_Code_Point:
// the bidirectional marks, embeddings, overrides and isolates, the
// zero-width characters, the word joiner, the byte order mark, the soft
// hyphen, variation selectors, fillers, tag characters and the rest).
bool IsInvisibleControl(char32_t cp);

// A text as one plain line for a terminal or a log: every control character
// (C0, DEL, C1; a NUL too) written as \xNN, malformed UTF-8 as U+FFFD.
std::string PrintableLine(std::string_view utf8);

}  // namespace qs
