#pragma once
// Where a glyph's outline reaches, for placing marks whose drawn ink
// reaches beyond the cell their width and a fixed height give.
#include "platform/canvas.h"

namespace qs {

// The bounds of the outline the font draws for ch, in pixels from the
// origin on the baseline (Top negative above it); empty for a glyph
// without one.
TRect GlyphInk(const TFont& font, char32_t ch);

}  // namespace qs
