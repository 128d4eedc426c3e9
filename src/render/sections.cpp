// Marks of the measure: segno and coda, D.C. and D.S., repeat and section
// barlines, user symbols, ottava lines and volta brackets.
#include <string>
#include <vector>

#include "platform/musicglyphs.h"
#include "render/measurerenderer.h"
#include "render/glyphtext.h"
#include "render/pageobjects.h"
#include "render/primitives.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

// Barlines and user symbols return before Begin because they begin with their own settings. Every
// other kind returns true.
bool TQSMeasureRenderer::DrawSectionMark(const TQSCalcItem& e, const TQSMark& mark) {
  const TQSItemType kind = mark.ItemType;
  switch (kind) {
    case kind::RepeatOpen: case kind::RepeatClose: case kind::SectionEnd: case kind::CompositionEnd:
    case kind::CompositionBegin:
      return DrawBarlineMark(e, mark);
    case kind::UserSymbolMark:
      return DrawUserSymbol(e, mark);
    default:
      break;
  }
  Begin(e, e.Box, mark.Fields.Color, ActiveTestOf(kind), mark);
  const int left = box_.Left, top = box_.Top, right = box_.Right;
  switch (kind) {
    case kind::Segno:
    case kind::Coda:
    case kind::DaCapo:
    case kind::DalSegno: {
      // The words the layout has the mark print (a D.S., a Fine, a file's
      // own words), the sign, or the words and after them the sign.
      const bool jump = kind == kind::DaCapo || kind == kind::DalSegno;
      // Text from the layout always wins. A segno or coda without text has no words and shows the
      // sign only. A D.C. or D.S. without text gets its standard words.
      const std::string words = !e.Text.empty() || !jump ? e.Text : kind == kind::DaCapo ? kDaCapoWords : kDalSegnoWords;
      if (!words.empty()) {
        UseFont(c_.TextFontName, FontK(8), fsItalic);
        Text(left, top, words);
        cv_.Font().Style = 0;
        // Without words-and-sign, a mark with words stops here. So a D.C. or D.S. shows its sign
        // only when the mark asks for both.
        if (!mark.PrintsWordsAndSign()) break;
      }
      const uint8_t sign = kind == kind::Segno ? glyphs::Segno : glyphs::Coda;
      UseMusicFont(FontK(16));
      // The width is measured after the music font is chosen, so the sign ends flush at the right
      // edge after the words. Alone, it starts at left.
      const int x = words.empty() ? left : right - cv_.TextWidth(std::u16string_view(MusicGlyph(c_, sign)));
      Glyph(x, top + c_.Width6, sign, c_.GlyphQuality);
      break;
    }
    case kind::Ottava: {
      UseFont(c_.TextFontName, FontK(6));
      Text(left, top, "8");
      const int lineWidth = W(1), x = right - lineWidth;
      DrawStyledLine(left + cv_.TextWidth(std::string_view("8")), x, mark.LineStyle);
      // The closing hook points toward the notes.
      cv_.Pen().Width = lineWidth;
      // The line halves the line width with >> 1. Kind 0 drops the hook from the middle to the
      // bottom, and any other kind raises it to the top.
      if (mark.Fields.Kind == 0) Line(x, Mid() - (lineWidth >> 1), x, box_.Bottom - lineWidth);
      else Line(x, Mid() + (lineWidth >> 1), x, top + lineWidth);
      hasHandle_ = true;
      handle_ = {right, Mid()};
      break;
    }
    case kind::Volta: {
      cv_.Pen().Width = c_.LinePen;
      UseFont(c_.TextFontName, FontK(6));
      Text(left + W(3), top + W(1), std::to_string(mark.Fields.Kind));
      const int lineWidth = W(1);
      // Points are inset by the line width so the stroke stays inside the box. The left hook
      // reaches only W(8) down, while the closing hook runs to the box bottom.
      std::vector<TPoint> bracket{{left + lineWidth, top + W(8)},
                                  {left + lineWidth, top + lineWidth},
                                  {right - lineWidth, top + lineWidth}};
      // An open ending has no closing hook.
      if (!(mark.Fields.Style & TQSMark::kVoltaOpen)) bracket.push_back({right - lineWidth, box_.Bottom});
      cv_.Polyline(bracket);
      break;
    }
    default:
      break;
  }
  return true;
}

bool TQSMeasureRenderer::DrawBarlineMark(const TQSCalcItem& e, const TQSMark& mark) {
  BeginFilled(e, e.Box, mark.Fields.Color, TQSActiveTest::Never, mark);
  const int left = box_.Left, top = box_.Top, right = box_.Right, bottom = box_.Bottom;
  // With W(k) = k: a repeat opening is a thick bar at 0..2, a thin bar at 4..5 and dots centred at
  // 7. A composition begin puts its second bar at 4..5.
  const int thinBar = W(1), thickBar = W(2), doubleBarGap = W(3), repeatBarGap = W(4);
  auto bar = [&](int from, int to) { cv_.Rectangle(from, top, to, bottom); };
  switch (mark.ItemType) {
    case kind::RepeatOpen:
      bar(left, left + thickBar);
      bar(left + repeatBarGap, left + repeatBarGap + thinBar);
      DrawRepeatDots(e, left + repeatBarGap + 3 * thinBar);
      break;
    case kind::RepeatClose:
      DrawRepeatDots(e, right - repeatBarGap - 3 * thinBar);
      bar(right - repeatBarGap - thinBar, right - repeatBarGap);
      bar(right - thickBar, right);
      break;
    case kind::SectionEnd:
      bar(left, left + thinBar);
      bar(left + doubleBarGap, left + doubleBarGap + thinBar);
      break;
    case kind::CompositionEnd:
      bar(left, left + thinBar);
      bar(left + doubleBarGap, left + doubleBarGap + thickBar);
      break;
    default:  // the begin of a composition
      bar(left, left + thickBar);
      bar(left + doubleBarGap + thinBar, left + doubleBarGap + thickBar);
      break;
  }
  return true;
}

void TQSMeasureRenderer::DrawRepeatDots(const TQSCalcItem& e, int cx) {
  // In the two spaces about the middle line of every staff the barline
  // spans, where the painter drew that staff's lines.
  const int r = W(1);
  auto dots = [&](const TQSCalcStaff& row) {
    const int spacing = row.PaintValue16, lines = row.Staff ? row.Staff->Fields.LineCount : 5;
    // PaintValue32 holds the painted last line minus the scaled BottomLine, so adding it back
    // recovers the y the painter used. Example: five lines spacing 8 from 100 give a last line of
    // 132, a middle of 116 and dots at 112 and 120.
    const int last = ScaleY(c_, row.BottomLine) + row.PaintValue32, first = last - (lines - 1) * spacing;
    const int middle = (first + last) / 2;
    for (int y : {middle - spacing / 2, middle + spacing / 2}) cv_.Ellipse(cx - r, y - r, cx + r, y + r);
  };
  bool any = false;
  if (c_.Page && c_.System) {
    for (int i = c_.System->FirstRow; i <= c_.System->LastRow; ++i) {
      const TQSCalcStaff* row = c_.Page->StaffRows.At(static_cast<size_t>(i));
      // Only rows lying wholly inside the barline's box get dots. If none do, the entry's own row
      // is used.
      if (!row || row->TopLine < e.Box.Top || row->BottomLine > e.Box.Bottom) continue;
      dots(*row);
      any = true;
    }
  }
  if (!any && e.Row) dots(*e.Row);
}

bool TQSMeasureRenderer::DrawUserSymbol(const TQSCalcItem& e, const TQSMark& mark) {
  const TQSUserSymbol* symbol =
      c_.Score && mark.Fields.Value < c_.Score->UserSymbolCount() ? c_.Score->GetUserSymbol(mark.Fields.Value) : nullptr;
  if (!symbol) return false;
  Begin(e, e.Box);
  // The symbol's drawings keep their own colours.
  for (const TQSItem* item : symbol->Items) DrawPageObject(c_, *item, nullptr, box_.Left, box_.Top);
  return true;
}

}  // namespace qs
