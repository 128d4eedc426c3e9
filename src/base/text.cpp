#include "base/text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/ucsdet.h>

namespace qs {

namespace {
#include "base/codepage_tables.inc"

std::atomic<CodePage> g_codePage{CodePage::Windows1252};
// The code page a TCodePageScope set on this thread; 0 for none.
thread_local int t_scopedCodePage = 0;
thread_local TChangedTextLog* t_changedTexts = nullptr;

const char16_t* HighTable(CodePage cp) { return cp == CodePage::Windows1251 ? kCp1251High : kCp1252High; }

const std::unordered_map<char32_t, uint8_t>& ReverseTable(CodePage cp) {
  static const auto build = [](const char16_t* t) {
    std::unordered_map<char32_t, uint8_t> m;
    for (int i = 0; i < 128; ++i) m.emplace(t[i], static_cast<uint8_t>(0x80 + i));
    return m;
  };
  static const auto r1252 = build(kCp1252High);
  static const auto r1251 = build(kCp1251High);
  return cp == CodePage::Windows1251 ? r1251 : r1252;
}
}  // namespace

const char* CodePageName(CodePage cp) {
  switch (cp) {
    case CodePage::Windows1251: return "Windows-1251";
    case CodePage::Utf8: return "UTF-8";
    case CodePage::Windows1252: break;
  }
  return "Windows-1252";
}

CodePage DefaultCodePage() {
  return t_scopedCodePage != 0 ? static_cast<CodePage>(t_scopedCodePage) : g_codePage.load();
}
void SetDefaultCodePage(CodePage cp) { g_codePage.store(cp); }
CodePage InterfaceCodePage() { return g_codePage.load(); }

TCodePageScope::TCodePageScope(CodePage cp) : outer_(t_scopedCodePage) { t_scopedCodePage = static_cast<int>(cp); }
TCodePageScope::~TCodePageScope() { t_scopedCodePage = outer_; }

bool IsFileCodePage(CodePage cp) {
  return std::find(std::begin(kFileCodePages), std::end(kFileCodePages), cp) != std::end(kFileCodePages);
}

std::optional<CodePage> FileCodePageOfNumber(int number) {
  for (CodePage cp : kFileCodePages)
    if (static_cast<int>(cp) == number) return cp;
  return std::nullopt;
}

TChangedTextLog::TChangedTextLog() : outer_(t_changedTexts) { t_changedTexts = this; }

TChangedTextLog::~TChangedTextLog() {
  t_changedTexts = outer_;
  if (outer_)
    for (const TChangedText& text : texts_) outer_->Note(text);
}

void TChangedTextLog::Note(const TChangedText& text) {
  if (std::find(texts_.begin(), texts_.end(), text) == texts_.end()) texts_.push_back(text);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i);
  if (b < 0x80) { ++i; return b; }
  int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + len > s.size()) { ++i; return 0xFFFD; }
  char32_t cp = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    uint8_t c = byte(i + k);
    if ((c & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (c & 0x3F);
  }
  static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  i += len;
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the well-formed UTF-8 sequence at i; 0 when none begins
// there.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = at(i);
  if (lead < 0x80) return 1;
  // The second byte's range excludes the overlong forms, the surrogates
  // and what lies beyond U+10FFFF.
  size_t length;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < length || at(i + 1) < low || at(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  return length;
}
}  // namespace

bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    // ASCII eight bytes at a time: a document is nearly all of it.
    for (uint64_t word; s.size() - i >= 8; i += 8) {
      std::memcpy(&word, s.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
    }
    if (i >= s.size()) break;
    const size_t length = Utf8SequenceAt(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ValidUtf8(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = Utf8SequenceAt(bytes, i);
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      // As NextCodePoint reads it: one replacement for a sequence of
      // UTF-8's shape that is none, one for each stray byte.
      NextCodePoint(bytes, i);
      out += kReplacement;
    }
  }
  return out;
}

namespace {
// The length of the sequence of UTF-8's shape at i (a lead byte and the
// continuation bytes it asks for), whether or not it makes a character; 0
// when none begins there.
size_t ShapeAt(std::string_view s, size_t i) {
  const auto lead = static_cast<uint8_t>(s[i]);
  if (lead < 0xC0 || lead > 0xF7) return 0;
  const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (s.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}
}  // namespace

bool IsPlainSingleByteText(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (ShapeAt(s, i) > 0) return false;
  return true;
}

namespace {
// UTF-8 when bytes are UTF-8; the letters of the code page cp when
// singleByte(bytes) says they are single-byte text; otherwise UTF-8 with
// U+FFFD for each sequence that is none.
std::string TextOfBytesBy(std::string_view bytes, CodePage cp, bool (*singleByte)(std::string_view)) {
  if (IsUtf8(bytes)) return std::string(bytes);
  if (cp != CodePage::Utf8 && singleByte(bytes)) return AnsiToUtf8(bytes, cp);
  return ValidUtf8(bytes);
}
}  // namespace

std::string TextOfBytes(std::string_view bytes, CodePage cp) { return TextOfBytesBy(bytes, cp, IsPlainSingleByteText); }

bool HoldsStrayByte(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<uint8_t>(s[i]) < 0x80) {
      ++i;
    } else if (const size_t length = ShapeAt(s, i); length > 0) {
      i += length;
    } else {
      return true;
    }
  }
  return false;
}

std::string TextOfMislabelledBytes(std::string_view bytes, CodePage cp) {
  return TextOfBytesBy(bytes, cp, HoldsStrayByte);
}

CodePage GuessedSingleByteCodePage(std::string_view bytes) {
  // The detector reads the bytes as each code page it knows and scores how
  // much of them reads as the words of that code page's languages. Only
  // two are of use here: the Western one (which it names ISO-8859-1, or
  // windows-1252 where the bytes hold its punctuation) and the Cyrillic
  // one; a text of a few names may score nothing in either.
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
  if (U_FAILURE(status)) return CodePage::Windows1252;
  // A few pages of text tell as much as a whole document.
  constexpr size_t kEnough = 64 * 1024;
  ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(std::min(bytes.size(), kEnough)), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  if (U_FAILURE(status)) return CodePage::Windows1252;
  int32_t western = 0, cyrillic = 0;
  for (int32_t i = 0; i < count; ++i) {
    UErrorCode each = U_ZERO_ERROR;
    const char* name = ucsdet_getName(matches[i], &each);
    const int32_t confidence = ucsdet_getConfidence(matches[i], &each);
    if (U_FAILURE(each) || !name) continue;
    const std::string_view n(name);
    if (n == "ISO-8859-1" || n == "windows-1252") western = std::max(western, confidence);
    else if (n == "windows-1251") cyrillic = std::max(cyrillic, confidence);
  }
  return cyrillic > western ? CodePage::Windows1251 : CodePage::Windows1252;
}

bool IsControlCharacter(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool IsInvisibleControl(char32_t cp) {
  // Unicode's own list of what is not shown (the bidirectional marks,
  // embeddings, overrides and isolates, the zero-width characters, the soft
  // hyphen, variation selectors, fillers, tag characters ...), as the ICU
  // library knows it, and what ends or annotates a line.
  return IsControlCharacter(cp) || cp == 0x2028 || cp == 0x2029 ||        // line and paragraph separators
         (cp >= 0xFFF9 && cp <= 0xFFFB) ||                              // interlinear annotation
         u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool IsNoncharacter(char32_t cp) {
  return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp <= 0x10FFFF && (cp & 0xFFFE) == 0xFFFE);
}

bool IsKeptCharacter(char32_t cp, bool severalLines) {
  if (cp >= 0x20 && cp < 0x7F) return true;  // printable ASCII, without a look-up
  if (cp == '\n' || cp == '\r') return severalLines;
  // Neither draws as a box nor turns the text around it: a tab keeps two
  // words apart ("Violin\tI"), a soft hyphen stands where a word may break.
  if (cp == '\t' || cp == 0xAD) return true;
  return !IsInvisibleControl(cp) && !IsNoncharacter(cp);
}

namespace {
// Most texts are printable ASCII, kept as they are.
bool IsPrintableAscii(std::string_view utf8) {
  return std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}
}  // namespace

bool IsKeptText(std::string_view utf8, bool severalLines) {
  if (IsPrintableAscii(utf8)) return true;
  for (size_t i = 0; i < utf8.size();) {
    const size_t at = i;
    const char32_t cp = NextCodePoint(utf8, i);
    if (!IsKeptCharacter(cp, severalLines)) return false;
    // A sequence that is no UTF-8 reads as U+FFFD, which KeptText writes.
    if (cp == 0xFFFD && utf8.substr(at, i - at) != kReplacement) return false;
  }
  return true;
}

std::string KeptText(std::string_view utf8, bool severalLines) {
  if (IsPrintableAscii(utf8)) return std::string(utf8);
  std::string kept;
  kept.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t at = i;
    const char32_t cp = NextCodePoint(utf8, i);
    if (!IsKeptCharacter(cp, severalLines)) continue;
    // What the text holds is what every writer writes: UTF-8, a sequence
    // that is none as the replacement character it reads as.
    if (cp == 0xFFFD) kept += kReplacement;
    else kept.append(utf8.substr(at, i - at));
  }
  return kept;
}

std::string PrintableLine(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (IsControlCharacter(cp)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[cp >> 4];
      out += kHex[cp & 0xF];
    } else {
      AppendUtf8(out, cp);
    }
  }
  return out;
}

std::string AnsiToUtf8(std::string_view bytes, CodePage cp) {
  if (cp == CodePage::Utf8) return ValidUtf8(bytes);
  const char16_t* high = HighTable(cp);
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x80) out += c;
    else AppendUtf8(out, high[b - 0x80]);
  }
  return out;
}

std::string AnsiToUtf8(std::string_view bytes) { return AnsiToUtf8(bytes, DefaultCodePage()); }

std::string Utf8ToAnsi(std::string_view utf8, CodePage cp, bool* lossless) {
  if (cp == CodePage::Utf8) {
    std::string out = ValidUtf8(utf8);
    if (lossless) *lossless = out == utf8;
    return out;
  }
  const auto& rev = ReverseTable(cp);
  std::string out;
  out.reserve(utf8.size());
  bool ok = true;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodePoint(utf8, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (auto it = rev.find(c); it != rev.end()) {
      out += static_cast<char>(it->second);
    } else {
      out += '?';
      ok = false;
    }
  }
  if (lossless) *lossless = ok;
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  const CodePage cp = DefaultCodePage();
  bool lossless = true;
  std::string ansi = Utf8ToAnsi(utf8, cp, &lossless);
  if (!lossless && t_changedTexts) t_changedTexts->Note({std::string(utf8), AnsiToUtf8(ansi, cp), cp});
  return ansi;
}

void NoteChangedTexts(const std::vector<TChangedText>& texts) {
  if (t_changedTexts)
    for (const TChangedText& text : texts) t_changedTexts->Note(text);
}

bool AnotherFileCodePageHolds(const std::vector<TChangedText>& texts, CodePage cp) {
  for (CodePage other : kFileCodePages) {
    if (other == cp) continue;
    bool all = true;
    for (const TChangedText& text : texts) {
      Utf8ToAnsi(text.Text, other, &all);
      if (!all) break;
    }
    if (all) return true;
  }
  return false;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodePoint(utf8, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace qs
