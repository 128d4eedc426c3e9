#pragma once
// What a strict reader of another program asks of the texts and documents
// the program writes, checked here on their own, without the program's
// decoding: UTF-8 that a strict decoder takes (no stray or missing
// continuation byte, no overlong form, no surrogate, nothing beyond
// U+10FFFF), and of an XML document only the characters XML 1.0 allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs::test {

// The code points of text; false where a strict decoder would refuse it.
inline bool StrictCodePoints(std::string_view text, std::vector<uint32_t>* out = nullptr) {
  for (size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    size_t n;
    uint32_t cp, least;
    if (b0 < 0x80) {
      n = 1, cp = b0, least = 0;
    } else if ((b0 >> 5) == 0x6) {
      n = 2, cp = b0 & 0x1Fu, least = 0x80;
    } else if ((b0 >> 4) == 0xE) {
      n = 3, cp = b0 & 0x0Fu, least = 0x800;
    } else if ((b0 >> 3) == 0x1E) {
      n = 4, cp = b0 & 0x07u, least = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < n) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto b = static_cast<uint8_t>(text[i + k]);
      if ((b >> 6) != 0x2) return false;
      cp = cp << 6 | (b & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (out) out->push_back(cp);
    i += n;
  }
  return true;
}

inline bool IsStrictUtf8(std::string_view text) { return StrictCodePoints(text); }

// Whether doc is UTF-8 of the characters XML 1.0 allows: tab, line feed,
// carriage return and U+0020 on, but for U+FFFE and U+FFFF.
inline bool IsXmlDocumentText(std::string_view doc) {
  std::vector<uint32_t> cps;
  if (!StrictCodePoints(doc, &cps)) return false;
  for (uint32_t cp : cps)
    if ((cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) || cp == 0xFFFE || cp == 0xFFFF) return false;
  return true;
}

}  // namespace qs::test
