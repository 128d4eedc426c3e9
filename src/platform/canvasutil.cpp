/*
 * Canvas text helpers: a rotated copy of a font, text cut to a pixel room with an ellipsis, and
 * word-wrapping into a string list. Widths come from the canvas and its font, and wrapping adds up
 * per-code-point widths.
 */
#include "platform/canvasutil.h"

#include <algorithm>
#include <vector>

#include "base/mathutil.h"
#include "base/text.h"
#include "platform/fonts.h"

namespace qs {

TFont CreateRotatedFont(const TFont& font, int angle) {
  TFont rotated = font;
  // Converts the point size to pixels: 12 pt at 96 pixels per inch gives -16.
  rotated.Height = -Round(font.Size() * static_cast<double>(font.PixelsPerInch) / 72);
  rotated.Width = 0;
  // Angles are given in tenths of a degree, so 90 becomes 900.
  rotated.Escapement = angle * 10;
  rotated.Orientation = angle * 10;
  rotated.Charset = 1;
  rotated.Quality = 0;
  return rotated;
}

std::string TextCutToFit(const TCanvas& canvas, std::string_view text, int room, std::string_view ellipsis) {
  const std::u16string u = Utf8ToUtf16(text);
  if (canvas.TextWidth(std::u16string_view(u)) <= room) return std::string(text);
  // This is the room left after the ellipsis's width; FittingLength gives how many UTF-16 units of
  // u fit in it.
  const size_t fits = FittingLength(canvas.Font(), u, room - canvas.TextWidth(ellipsis));
  return Utf16ToUtf8(std::u16string_view(u).substr(0, fits)) + std::string(ellipsis);
}

namespace {
bool IsBreak(char32_t c) { return c == U' ' || c == U',' || c == U';' || c == U')'; }
}  // namespace

void WrapTextToWidth(const TCanvas& canvas, std::string_view text, int width, TStringList& lines,
                     int breakWordsAt) {
  lines.Clear();
  std::vector<char32_t> chars;
  // The text is decoded once into code points, so indices below count characters, not bytes.
  for (size_t i = 0; i < text.size();) chars.push_back(NextCodePoint(text, i));
  const size_t n = chars.size();
  auto part = [&](size_t from, size_t to) {  // [from, to), trimmed
    std::string s;
    for (size_t k = from; k < to; ++k) AppendUtf8(s, chars[k]);
    return Trim(s);
  };

  size_t start = 0, i = start;
  int lineWidth = 0;
  while (i < n) {
    if (chars[i] == U'\n') {
      lines.Add(part(start, i));
      start = i = i + 1;
      lineWidth = 0;
      continue;
    }
    lineWidth += CharWidth(canvas.Font(), chars[i]);
    if (lineWidth <= width) {
      ++i;
      continue;
    }
    // Too wide: break after the last break character taken, else after the
    // next one to come. A hyphen breaks a compound word, unless it starts
    // the line (a minus).
    auto breaksAfter = [&](size_t k) { return IsBreak(chars[k]) || (chars[k] == U'-' && k > start); };
    size_t j = i + 1;
    while (j > start && !breaksAfter(j - 1)) --j;
    if (j == start && breakWordsAt > 0) {
      // A word too long for width may grow up to breakWordsAt before it is split.
      if (lineWidth <= breakWordsAt) {
        ++i;
        continue;
      }
      j = i;
      while (j > start + 1 && chars[j - 1] != U'/') --j;
      // With no "/", the line breaks before the character that overflowed, but keeps at least one
      // character so the loop advances.
      if (j == start + 1) j = std::max(i, start + 1);
    } else if (j == start) {
      // Without breakWordsAt, the line runs on to the next break character after i.
      j = i + 1;
      while (j < n && !breaksAfter(j) && chars[j] != U'\n') ++j;
      if (j < n && chars[j] == U'\n') {
        lines.Add(part(start, j));
        start = i = j + 1;
        lineWidth = 0;
        continue;
      }
      if (j == n) break;  // no break anywhere: the rest is the last line
      ++j;
    }
    lines.Add(part(start, j));
    start = i = j;
    lineWidth = 0;
  }
  // Whatever follows the last break becomes the final line unless it is blank after trimming.
  std::string rest = part(start, n);
  if (!rest.empty()) lines.Add(rest);
}

}  // namespace qs
