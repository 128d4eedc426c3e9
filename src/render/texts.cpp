// Staff texts (lyrics, terms and instrument names) and chord symbols.
#include <algorithm>
#include <string>

#include "base/mathutil.h"
#include "base/text.h"
#include "layout/metrics.h"
#include "platform/canvasutil.h"
#include "render/glyphtext.h"
#include "render/measurerenderer.h"
#include "render/primitives.h"
#include "render/textblock.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/score.h"

namespace qs {

bool TQSMeasureRenderer::DrawStaffText(const TQSCalcItem& e, const TQSLyric& text) {
  const TColor color = Begin(e, e.Box, text.Fields.Color, TQSActiveTest::Voice, text);
  const bool edited = c_.Window && c_.Window->EditedElement == &e;
  if (text.IsDynamicsLetters() && !edited) {
    // The music font's letters set as one word, on the baseline of the
    // dynamics signs; as text while the user edits them.
    UseMusicFont(FontK(16));
    dynamic::SetLetters(
        text.Lines[0], -cv_.Font().Height,
        [this](uint8_t glyph) { return cv_.TextWidth(std::u16string_view(MusicGlyph(c_, glyph))); },
        [this](uint8_t glyph, int x) { Glyph(box_.Left + x, box_.Top + W(6), glyph, c_.GlyphQuality); });
    return true;
  }
  const auto& f = text.Fields;
  // The text's own point size: the score's scale does not enter; words the
  // layout set smaller to fit the page's foot take the share it gave them.
  int size = f.FontSize == 0 ? 8 : f.FontSize;
  if (text.ItemType == kind::Term && e.SizePercent != 100) size = std::max(1, RoundRatio(size * e.SizePercent, 100));
  UseFont(text.FontName.empty() ? "Arial" : text.FontName, c_.Style == wsPrint ? size : size * c_.ZoomY / 100,
          f.FontStyle & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
  cv_.Brush().Style = bsClear;
  // The hyphen to the previous syllable, where the layout put it.
  if (text.ItemType == kind::Lyric && (f.Flags & TQSLyric::kHyphen)) cv_.TextOut(box_.Left, box_.Top, std::string_view("-"));

  TTextBlock block;
  const TRect area = ScaleRect(c_, e.Box2);
  // A name the layout gave less room than it takes ends where its room does.
  const bool cut = !edited && f.Angle == 0 && (e.Flags & kNameCutToItsBox);
  for (const std::string& line : edited ? text.Lines : ShownTextLines(text.Lines))
    block.Lines.push_back(Utf8ToUtf16(cut ? TextCutToFit(cv_, line, area.Right - area.Left, "...") : line));
  block.Color = color;
  block.SignFont = c_.MusicFontName;
  if (block.Lines.empty()) {
    block.Lines.push_back(u"Empty");
  } else {
    block.Alignment = text.Alignment();
    block.Angle = f.Angle;
  }
  if (edited) block.Edit = &c_.Window->EditSelection;
  DrawTextBlock(cv_, area, block);
  return true;
}

bool TQSMeasureRenderer::DrawChordSymbol(const TQSCalcItem& e, const TQSChord& chord) {
  Begin(e, e.Box, chord.Fields.Color, TQSActiveTest::Voice, chord);
  const std::string& face = chord.FontName.empty() ? c_.TextFontName : chord.FontName;
  // Fragment offsets are layout units from the box's top-left corner at
  // the score's scale; each axis takes its own zoom (they differ on some
  // printers).
  auto scaled = [&](int v, int zoom) {
    return static_cast<int>(static_cast<long long>(v) * c_.Scale * zoom / 10000 / 8);
  };
  for (const TQSChordFragment& fragment : chord.Patterns) {
    const int size = fragment.Fields.Size;
    const int points = size == 0 ? c_.Font8 : c_.Style == wsPrint ? size : size * c_.Scale * c_.ZoomX / 10000;
    const uint8_t style = fragment.Fields.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    UseFont(face, points, style);
    int x = box_.Left + scaled(fragment.StartX, c_.ZoomX);
    const int y = box_.Top + scaled(fragment.Y, c_.ZoomY);
    // Sharps and flats as music signs, on the text's baseline.
    const int baseline = y + cv_.GetTextMetrics().Ascent;
    for (const TChordRun& run : ChordFragmentRuns(fragment.Text)) {
      if (!run.Glyph) {
        Text(x, y, run.Text);
        x += cv_.TextWidth(std::string_view(run.Text));
        continue;
      }
      UseMusicFont(ChordSignSize(points));
      const std::u16string sign = MusicGlyph(c_, run.Glyph);
      const int width = cv_.TextWidth(std::u16string_view(sign));
      DrawFontGlyph(c_, x, baseline - cv_.GetTextMetrics().Ascent / 6, sign, c_.GlyphQuality);
      x += width;
      UseFont(face, points, style);
    }
  }
  return true;
}

}  // namespace qs
