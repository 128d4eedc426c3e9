// Note heads and tablature frets, rests, dots, accidentals, note and bar
// repeat signs and multi-measure rests.
#include <string>

#include "layout/metrics.h"
#include "platform/fonts.h"
#include "platform/musicglyphs.h"
#include "render/glyphtext.h"
#include "render/measurerenderer.h"
#include "render/primitives.h"
#include "score/accidentals.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/timing.h"

namespace qs {

namespace {

// A note counts as grace whenever it belongs to a grace group.
bool IsGrace(const TQSNote& note) { return note.GraceGroup() != nullptr; }

// The head glyph of the music-font head styles.
uint8_t HeadGlyph(int headStyle, int length) {
  // A harmonic head is a black diamond up to a quarter's length and a half diamond for anything
  // longer. Every other music-font style takes the head for its length.
  if (headStyle == headstyle::Harmonic) return length <= kTicksQuarter ? glyphs::NoteheadDiamondBlack : glyphs::NoteheadDiamondHalf;
  return NoteHeadGlyph(length);
}

// The glyph of an accidental kind and its baseline below the box top in
// units of u (the sixth width): 8 = 2u, 6 = u + u/2, 7 = u + u/2 + u/4,
// 2 = u/2.
struct TAccidentalGlyph {
  // Zero when the kind has no glyph; Glyph is still called with it.
  uint8_t Code;
  // A key for AccidentalOffset (8, 7, 6 or 2), not a count of quarters.
  int Quarters;
};
TAccidentalGlyph AccidentalGlyph(int kind) {
  const uint8_t code = accidental::Glyph(kind);
  if (!code) return {0, 0};
  // Flat-shaped kinds are tested first, so a kind that is both flat-shaped and NaturalFlat gets 8.
  if (accidental::IsFlatShaped(kind)) return {code, 8};
  if (kind == accidental::DoubleSharp) return {code, 2};
  if (kind == accidental::NaturalFlat) return {code, 7};
  return {code, 6};
}

// For example, u = 12 gives 24 for key 8, 18 for 6, 21 for 7 and 6 for 2. Any other key gives 0.
// The shifts halve and quarter u, rounding down.
int AccidentalOffset(int u, int quarters) {
  switch (quarters) {
    case 8: return 2 * u;
    case 6: return u + (u >> 1);
    case 7: return u + (u >> 1) + (u >> 2);
    case 2: return u >> 1;
    default: return 0;
  }
}

// A rest stands for a whole measure when the layout hangs it from the
// second line like a whole rest: a measure-filling rest outside a short
// upbeat measure.
bool DrawnAsWholeRest(const TQSPause& rest, const TQSCalcMeasure& slot, const TQSCalcItem& e) {
  // A rest of a whole note's length counts as whole in any measure. Otherwise it must fill its
  // slot, and every measure but index 0 then qualifies. In measure 0 it qualifies when no piece is
  // found or the upbeat is shorter than a half. For example, a quarter upbeat in 3/4 still gets a
  // whole rest.
  if (rest.Fields.Length == kTicksWhole) return true;
  if (rest.Fields.Length != slot.Length) return false;
  if (slot.MeasureIndex != 0) return true;
  const TQSPiece* piece = e.Row && e.Row->Staff && e.Row->Staff->Part() ? e.Row->Staff->Part()->Piece() : nullptr;
  return !piece || UpbeatLength(piece->Auftakt()) < kTicksHalf;
}

}  // namespace

// Draws a fret number on tablature, a slash head, or a font head, and then any enclosure. Slash
// heads, and heads another voice already drew, return before the enclosure.
bool TQSMeasureRenderer::DrawNote(const TQSCalcItem& e, const TQSNote& note) {
  const TColor color = Begin(e, e.Box, note.Fields.Color, TQSActiveTest::StaffVoice, note);
  const TQSStaff* staff = e.Row ? e.Row->Staff : nullptr;
  const int left = box_.Left, top = box_.Top, right = box_.Right, bottom = box_.Bottom;
  // Tablature returns here only through the enclosure step below, so fret numbers can carry an
  // enclosure too.
  if (staff && staff->Fields.Tablature) {
    DrawTabNote(e, note, color);
  } else if (note.Fields.HeadStyle == headstyle::Slash) {
    // A slash head.
    FillPolygon({{left, bottom}, {left, top + Half(ls_)}, {right, top}, {right, bottom - Half(ls_)}});
    return true;
  } else {
    const int style = note.Fields.HeadStyle;
    cv_.Brush().Style = bsClear;
    // Small notes and grace notes use size 11 of the music font, all others size 16.
    UseMusicFont(note.IsSmall() || IsGrace(note) ? FontK(11) : FontK(16));
    std::u16string glyph;
    if (!headstyle::IsDrum(style)) {
      glyph = MusicGlyph(c_, HeadGlyph(style, note.Fields.Length));
    } else if (const TQSDrumInstrument* drum = c_.Score ? c_.Score->GetDrumInstrument(style - headstyle::FirstDrum) : nullptr) {
      cv_.Font().Name = drum->FontName;
      cv_.Font().SetSize(cv_.Font().Size() * drum->Size / 100);
      glyph = FontGlyphText(drum->FontName, drum->GlyphByte);
    } else {
      glyph = MusicGlyph(c_, glyphs::NoteheadXBlack);
    }
    // Another voice draws the same head.
    if (e.Flags & 1) return true;
    // A copy of the canvas font with width, style and rotation cleared is used for both measuring
    // and writing. Its quality depends on whether the window zoom is at least 50.
    TFont font = cv_.Font();
    font.Width = 0;
    font.Style = 0;
    font.Escapement = font.Orientation = 0;
    font.Charset = 1;
    font.Quality = c_.Window && c_.Window->Zoom >= 50 ? 4 : 0;
    // The head hangs left of a stem that stands on its right.
    int x = left;
    // For a stem that is not down, the glyph is right-aligned in the box. The width is measured
    // with the adjusted font, and the canvas font is restored afterwards.
    if (!note.IsStemDown()) {
      const TFont saved = cv_.Font();
      cv_.Font() = font;
      x = right - cv_.TextWidth(glyph);
      cv_.Font() = saved;
    }
    WriteAtBaseline(cv_, font, x, top + W(3), glyph);
  }
  if (const int enclosure = note.Enclosure())
    DrawEnclosure(c_, enclosure, left - c_.Width3, top - c_.Width4, right + c_.Width1, top - c_.Width4);
  return true;
}

// Requires e.Row and its Staff; DrawNote calls it only after finding a tablature staff.
void TQSMeasureRenderer::DrawTabNote(const TQSCalcItem& e, const TQSNote& note, TColor color) {
  const TQSStaff& staff = *e.Row->Staff;
  // The fret number stands on a patch of paper that hides the string.
  cv_.Brush().Color = c_.PageColor;
  // The box is painted with the page colour before the number is written.
  cv_.Brush().Style = bsSolid;
  cv_.FillRect(box_);
  TRect r = box_;
  const bool grace = IsGrace(note);
  UseFont(c_.TextFontName, grace ? FontK(5) : FontK(7));
  // Numbers that are not grace notes start one pixel further right.
  if (!grace) r.Left += 1;
  const int fret = note.Fields.TabFret;
  // The stored fret is one above the printed number: 1 shows "0" and 6 shows "5". A stored 0 shows
  // "N".
  cv_.TextOut(r.Left, r.Top - c_.Width1, std::string_view(fret == 0 ? std::string("N") : std::to_string(fret - 1)));
  if (note.Fields.Length > kTicksQuarter && staff.Fields.Stems) {
    cv_.Pen().Width = c_.HairlinePen;
    cv_.Pen().Color = color;
    cv_.Brush().Style = bsClear;
    // ex centres a circle whose diameter follows the box height on a narrower number. For example,
    // height 20 and width 10 give ex = 5.
    const int ex = ((r.Bottom - r.Top) - (r.Right - r.Left)) / 2;
    cv_.Ellipse(r.Left - ex - c_.Width1, r.Top - c_.Width1, r.Left - ex + r.Bottom - r.Top + c_.Width2,
                r.Bottom + c_.Width2);
  }
}

bool TQSMeasureRenderer::DrawRest(const TQSCalcItem& e, const TQSPause& rest) {
  // The first Begin uses only the box; a hidden rest stops there and draws nothing.
  Begin(e, e.Box);
  if (rest.IsHidden()) return true;
  Begin(e, e.Box, rest.Fields.Color, TQSActiveTest::StaffVoice, rest);
  const int left = box_.Left, top = box_.Top, right = box_.Right, bottom = box_.Bottom;
  const int enclosure = rest.Enclosure();
  const bool whole = DrawnAsWholeRest(rest, *c_.Slot, e);
  // Whole-measure rests and half rests are filled boxes; every other length is a glyph.
  if (whole || rest.Fields.Length == kTicksHalf) {
    cv_.Brush().Style = bsSolid;
    cv_.FillRect(box_);
    // Outside the staff a stroke of a ledger line carries it.
    if (e.State == 1) {
      // A whole rest gets its stroke just above the box, where it hangs; a half rest gets its
      // stroke just below, where it sits.
      if (whole) cv_.FillRect({left - c_.Width3, top - c_.Width1, right + c_.Width3, top});
      else cv_.FillRect({left - c_.Width3, bottom, right + c_.Width3, bottom + c_.Width1});
    }
    if (enclosure) DrawEnclosure(c_, enclosure, left - c_.Width3, top - c_.Width4, right + c_.Width1, top - c_.Width4);
  } else {
    UseMusicFont(FontK(16));
    // The glyph's baseline lies one and a half line spaces below the box top.
    Glyph(left, top + ls_ + Half(ls_), RestGlyph(rest.Fields.Length), c_.GlyphQuality);
    if (enclosure) DrawEnclosure(c_, enclosure, left - c_.Width3, top, right + c_.Width1, top);
  }
  return true;
}

bool TQSMeasureRenderer::DrawDots(const TQSCalcItem& e, const TQSMark& mark) {
  const auto* holder = dynamic_cast<const TQSItem*>(mark.Owner());
  // Dots of a hidden rest draw nothing and return false.
  if (auto* rest = dynamic_cast<const TQSPause*>(holder); rest && rest->IsHidden()) return false;
  // The active test runs against the dotted note or rest when the owner is an item, otherwise
  // against the mark.
  BeginFilled(e, e.Box, mark.Fields.Color, TQSActiveTest::StaffVoice, holder ? *holder : mark);
  const int r = W(1), mid = Mid();
  int x = box_.Left + W(2);
  // Value counts the extra dots: 0 draws one dot and 1 draws two, each of radius W(1) and W(5)
  // apart.
  for (int i = 0; i <= mark.Fields.Value; ++i) {
    cv_.Ellipse(x - r, mid - r, x + r, mid + r);
    x += W(5);
  }
  return true;
}

bool TQSMeasureRenderer::DrawAccidental(const TQSCalcItem& e, const TQSMark& mark) {
  const auto* note = dynamic_cast<const TQSNote*>(mark.Owner());
  // The accidental takes the colour and active test of its note when it has one.
  Begin(e, e.Box, note ? note->Fields.Color : mark.Fields.Color, TQSActiveTest::StaffVoice,
        note ? static_cast<const TQSItem&>(*note) : mark);
  UseMusicFont(note && IsGrace(*note) ? FontK(11) : FontK(16));
  const TAccidentalGlyph g = AccidentalGlyph(mark.Fields.Kind);
  const int offset = AccidentalOffset(W(6), g.Quarters);
  Glyph(box_.Left, box_.Top + offset, g.Code, c_.GlyphQuality);
  // The parentheses of a courtesy sign stand clear of its ink, which the
  // glyph's advance does not always cover.
  if (const int enclosure = mark.Frame()) {
    // The enclosure is centred Width6 + Width1 above the glyph's baseline.
    const int y = box_.Top + offset - c_.Width6 - c_.Width1;
    const int ink = cv_.TextWidth(MusicGlyph(c_, g.Code));
    // The right edge is the farther of the box edge and the measured glyph width.
    DrawEnclosureAround(c_, enclosure, box_.Left, std::max(box_.Right, box_.Left + ink), y, c_.Width1);
  }
  return true;
}

// Draws Kind + 1 slanted bars from x on, each W15() thick, rising 2·ls_ over a run of 2·W(6), and
// W(4) apart. Returns the x after the last bar so a caller can place what follows.
int TQSMeasureRenderer::DrawSlashes(const TQSMark& mark, int x) {
  const int s = W15(), a = W(6), mid = Mid();
  for (int i = 0; i <= mark.Fields.Kind; ++i) {
    cv_.Polygon({{x, mid + ls_}, {x + s, mid + ls_}, {x + 2 * a + s, mid - ls_}, {x + 2 * a, mid - ls_}});
    x += W(4);
  }
  return x;
}

bool TQSMeasureRenderer::DrawNoteRepeat(const TQSCalcItem& e, const TQSMark& mark) {
  BeginFilled(e, e.Box, mark.Fields.Color, TQSActiveTest::StaffVoice, mark);
  DrawSlashes(mark, box_.Left);
  return true;
}

bool TQSMeasureRenderer::DrawBarRepeat(const TQSCalcItem& e, const TQSMark& mark) {
  BeginFilled(e, e.Box, mark.Fields.Color, TQSActiveTest::RowStaffAndVoice, mark);
  const int a = W(6), mid = Mid();
  // The bar repeat is the slashes with one dot above on the left and one below past the last
  // slash.
  cv_.Ellipse(box_.Left + W(2), mid - a, box_.Left + a, mid - W(2));
  const int x = DrawSlashes(mark, box_.Left);
  cv_.Ellipse(x + W(3), mid + W(2), x + a + W(1), mid + a);
  return true;
}

bool TQSMeasureRenderer::DrawMultiRest(const TQSCalcItem& e, const TQSMark& mark) {
  // The sign is drawn inside the scaled e.Box2, and the count over it.
  BeginFilled(e, e.Box2, mark.Fields.Color, TQSActiveTest::RowStaffAndVoice, mark);
  // n is the number of measures the rest stands for.
  const int n = mark.Fields.Value;
  const int left = box_.Left, top = box_.Top, right = box_.Right, bottom = box_.Bottom;
  const int half = Half(ls_), frame = W(1);
  auto fill = [this](int l, int tp, int r, int b) { cv_.FillRect({l, tp, r, b}); };
  // The rests of old (a breve rest for two measures, and so on) only where
  // the style asks for them: the layout gives their bar its narrow width
  // then; in a bar across the measure they would be drawn stretched.
  switch (mark.Fields.Style == n ? n : 0) {
    // In the old signs, a block 2·ls_ tall counts four measures, one ls_ tall two, and half an ls_
    // one. For example, case 7 is four, then two, then one.
    case 2: fill(left, bottom - ls_, right, bottom); break;
    case 3: fill(left, bottom - ls_, left + half, bottom); fill(left + ls_, bottom - ls_, right, bottom - half); break;
    case 4: fill(left, bottom - 2 * ls_, right, bottom); break;
    case 5:
      fill(left, bottom - 2 * ls_, left + half, bottom);
      fill(left + ls_, bottom - 2 * ls_, right, bottom - ls_ - half);
      break;
    case 6:
      fill(left, bottom - 2 * ls_, left + half, bottom);
      fill(left + ls_, bottom - 2 * ls_, right, bottom - ls_);
      break;
    case 7:
      fill(left, bottom - 2 * ls_, left + half, bottom);
      fill(left + ls_, bottom - 2 * ls_, left + ls_ + half, bottom - ls_);
      fill(left + 2 * ls_, bottom - 2 * ls_, right, bottom - ls_ - half);
      break;
    case 8: fill(left, bottom - 2 * ls_, left + half, bottom); fill(left + ls_, bottom - 2 * ls_, right, bottom); break;
    case 9:
      fill(left, bottom - 2 * ls_, left + half, bottom);
      fill(left + ls_, bottom - 2 * ls_, left + ls_ + half, bottom);
      fill(left + 2 * ls_, bottom - 2 * ls_, right, bottom - ls_ - half);
      break;
    default:
      // The default sign is two full-height end strokes of width frame, with a bar between them
      // inset by frame at the top and bottom.
      fill(left, top, left + frame, bottom);
      fill(right - frame, top, right, bottom);
      fill(left + frame, top + frame, right - frame, bottom - frame);
      break;
  }
  UseFont(c_.TextFontName, FontK(9), fsBold);
  const std::string count = std::to_string(n);
  // The count is centred over the box, one text height of "A" above its top.
  Text(left + (right - left - cv_.TextWidth(std::string_view(count))) / 2, top - cv_.TextHeight(std::string_view("A")),
       count);
  // The bold style is cleared again so later text on the canvas is not bold.
  cv_.Font().Style = 0;
  // The selection frame goes round the number's box.
  box_ = ScaleRect(c_, e.Box);
  return true;
}

}  // namespace qs
