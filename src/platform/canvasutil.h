#pragma once
// Canvas helpers shared by the score's painting code.
#include <string>
#include <string_view>

#include "base/strings.h"
#include "platform/canvas.h"

namespace qs {

// A font for text rotated by angle degrees counter-clockwise: the face and
// the bold, italic, underline and strike-out style of font, the em height
// -round(Size x PixelsPerInch / 72) of its point size and own pixels per
// inch, no width, escapement and orientation angle x 10, the default
// character set and default quality. The colour stays the font's.
TFont CreateRotatedFont(const TFont& font, int angle);

// Splits text into lines no wider than width pixels on the canvas,
// breaking after a space, ",", ";" or ")". A line is as wide as the sum of
// its characters measured one by one. When no break character lies within
// the width, the line runs on to the next one after it; text without any
// stays one line; with breakWordsAt, a line that would grow wider than
// that (a long path) breaks after its last "/", else where it reaches
// that width. A line break in the text always starts a new line. Lines
// are trimmed; lines is cleared first.
void WrapTextToWidth(const TCanvas& canvas, std::string_view text, int width, TStringList& lines,
                     int breakWordsAt = 0);

// text as it shows in room pixels on the canvas: whole where it fits,
// else its longest beginning that fits with ellipsis after it (ending
// where a letter with its marks ends; ellipsis alone when none does).
std::string TextCutToFit(const TCanvas& canvas, std::string_view text, int room, std::string_view ellipsis);

}  // namespace qs
