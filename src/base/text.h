#pragma once
// Text encodings. The program keeps text as UTF-8 in memory; single-byte
// strings in files are in an ANSI code page and wide strings are UTF-16LE.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qs {

// Utf8 holds every character; the program's own snapshots in memory use it.
enum class CodePage { Windows1252 = 1252, Windows1251 = 1251, Utf8 = 65001 };

// "Windows-1252", "Windows-1251", "UTF-8".
const char* CodePageName(CodePage cp);

// The data code page: that of the single-byte strings in the program's own
// files (templates, libraries, the notes on the clipboard). It is the
// interface language's, which the language engine sets when it starts and
// on every change of language; Windows-1252 before. A score file has a code
// page of its own, which a TCodePageScope sets while it is read or written.
CodePage DefaultCodePage();
void SetDefaultCodePage(CodePage cp);
// The interface language's, whatever code page a scope below sets on this
// thread.
CodePage InterfaceCodePage();

// While it lives, the data code page of this thread is cp (scopes nest):
// a score is written and read in the code page of its own file, whatever
// the interface language.
class TCodePageScope {
 public:
  explicit TCodePageScope(CodePage cp);
  ~TCodePageScope();
  TCodePageScope(const TCodePageScope&) = delete;
  TCodePageScope& operator=(const TCodePageScope&) = delete;

 private:
  int outer_;
};

// While it lives, the data code page of this thread is UTF-8: for the
// snapshots the program keeps in memory (undo steps, a dialog's state to
// go back to), which never leave it and must give back every text, also
// across a change of the interface language.
class TLosslessTextScope : public TCodePageScope {
 public:
  TLosslessTextScope() : TCodePageScope(CodePage::Utf8) {}
};

// The code pages the single-byte texts of a file may be written in, in the
// order a file takes them when its own cannot hold its texts.
constexpr CodePage kFileCodePages[] = {CodePage::Windows1252, CodePage::Windows1251};
// Whether cp is one of them.
bool IsFileCodePage(CodePage cp);
// The file code page of that number (1252, 1251), none for any other.
std::optional<CodePage> FileCodePageOfNumber(int number);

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
  // Written in the data code page, which follows the interface language;
  // false where the file chose the code page that keeps the most texts.
  bool InInterfaceCodePage = true;
  bool operator==(const TChangedText&) const = default;
};

// Whether a file code page other than cp holds every one of the texts
// whole.
bool AnotherFileCodePageHolds(const std::vector<TChangedText>& texts, CodePage cp);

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
  // The texts noted so far, which the log then forgets (and so never hands
  // on to the outer one).
  std::vector<TChangedText> Take() { return std::exchange(texts_, {}); }

 private:
  TChangedTextLog* outer_;
  std::vector<TChangedText> texts_;
};

// Notes texts with the innermost TChangedTextLog open on this thread, as
// if Utf8ToAnsi had changed them there.
void NoteChangedTexts(const std::vector<TChangedText>& texts);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Decodes one code point at i (advancing i); malformed input gives U+FFFD.
char32_t NextCodePoint(std::string_view utf8, size_t& i);
void AppendUtf8(std::string& out, char32_t cp);

// Whether bytes are UTF-8 throughout: every sequence whole and in its
// shortest form, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view bytes);
// The bytes as UTF-8, each sequence that is none (a stray byte, an
// overlong form, a surrogate) as U+FFFD.
std::string ValidUtf8(std::string_view bytes);
// Whether bytes that are not UTF-8 read plainly as single-byte text: no
// byte above ASCII begins a sequence of UTF-8's shape (a lead byte and the
// continuation bytes it asks for), as in "Caf\xE9 cr\xE8me" written in
// Latin-1; a text that has one was meant as UTF-8 and is damaged (an
// encoded surrogate, an overlong form, a cut character).
bool IsPlainSingleByteText(std::string_view bytes);
// The one reading of bytes whose writer named no encoding (a MIDI file's
// texts): UTF-8 when they are UTF-8; the letters of the code page cp when
// they are plainly single-byte text; otherwise UTF-8 with U+FFFD for each
// sequence that is none. The result is always valid UTF-8.
std::string TextOfBytes(std::string_view bytes, CodePage cp);

// Whether bytes hold a byte above ASCII that stands in no sequence of
// UTF-8's shape (a lead byte and the continuation bytes it asks for): a
// letter of a single-byte code page, as the é of "Caf\xE9" or the ё of
// "\xD4\xB8\xE4\xEE\xF0" (Фёдор in Windows-1251), even beside a sequence
// that happens to be UTF-8.
bool HoldsStrayByte(std::string_view bytes);
// The reading of one text of a document whose label may be wrong (a
// MusicXML file labelled UTF-8, or not labelled, saved in a single-byte
// code page), decided by its own bytes: UTF-8 when it is UTF-8; the
// letters of the code page cp when it holds a stray byte (HoldsStrayByte);
// otherwise it is UTF-8 damaged (an encoded surrogate, an overlong form),
// with U+FFFD for each sequence that is none. Always valid UTF-8.
std::string TextOfMislabelledBytes(std::string_view bytes, CodePage cp);
// The code page of kFileCodePages that single-byte texts were written in,
// guessed from their bytes by ICU's charset detection: Windows-1251 where
// it finds them likelier Cyrillic than Western, Windows-1252 otherwise,
// and where the bytes leave it open. Never the interface language's.
CodePage GuessedSingleByteCodePage(std::string_view bytes);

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

// Whether cp is a noncharacter: a code point Unicode keeps for a program's
// own use and out of every text it hands on (U+FDD0 to U+FDEF and the last
// two of each plane, U+FFFE and U+FFFF among them). No code page holds one.
bool IsNoncharacter(char32_t cp);

// The one rule for which characters a text of the program may hold: none
// of the invisible controls and none of the noncharacters, except the line
// ends (CR, LF) in a text of several lines, the tab, which keeps words
// apart (drawn as a space), and the soft hyphen, which marks where a word
// may break (drawn as the font draws it). Every way a text comes in asks
// it (typing and paste, the readers of the files, the imports) and so do
// the writers of the files; a text keeps the rest.
bool IsKeptCharacter(char32_t cp, bool severalLines = false);
// The characters of utf8 that a text keeps, as valid UTF-8: a sequence
// that is no UTF-8 becomes U+FFFD.
std::string KeptText(std::string_view utf8, bool severalLines = false);
// Whether KeptText gives utf8 back as it is.
bool IsKeptText(std::string_view utf8, bool severalLines = false);

// A text as one plain line for a terminal or a log: every control character
// (C0, DEL, C1; a NUL too) written as \xNN, malformed UTF-8 as U+FFFD.
std::string PrintableLine(std::string_view utf8);

}  // namespace qs
