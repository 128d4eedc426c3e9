/*
 * Picks music-font glyphs and measures widths for laying out a score: note heads, flags, rests,
 * clefs, key and time signatures, and marks. It also finds note elements in the current measure
 * slot, reads key accidentals, and rotates bounding boxes. Many width functions change the shared
 * font state in TLayoutContext::Fonts and leave it changed, so callers must set their own font
 * again afterwards. The tablature branch of ClefGlyphWidth is the one case that restores the font.
 * The key helpers all build on KeyAccidentalCount and KeyHasFlats, and ClefOffsetAt also updates
 * c.PercussionClef as a side effect.
 */
#include "layout/metrics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "base/mathutil.h"
#include "layout/context.h"
#include "platform/musicglyphs.h"
#include "score/marks.h"
#include "score/score.h"
#include "score/timing.h"
#include "score/notes.h"
#include "score/pageobjects.h"

namespace qs {

// Each '#' and each qualifying 'b' becomes a glyph-only run, and other characters join the text
// run before them or start a new one after a glyph. A 'b' is a flat when the text is just a letter
// A–H plus 'b' ("Eb"), or when a digit follows and the character before is not a letter. So "C7b9"
// gives "C7", flat, "9", while "Ab7" stays plain text.
std::vector<TChordRun> ChordFragmentRuns(const std::string& text) {
  std::vector<TChordRun> runs;
  // Bounds-checked, so looking one past the end reads as no digit.
  auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    uint8_t glyph = 0;
    if (ch == '#') glyph = glyphs::AccidentalSharp;
    if (ch == 'b' && ((i == 1 && text.size() == 2 && text[0] >= 'A' && text[0] <= 'H') ||
                      (digit(i + 1) && (i == 0 || !std::isalpha(static_cast<unsigned char>(text[i - 1]))))))
      glyph = glyphs::AccidentalFlat;
    if (glyph) runs.push_back({std::string(), glyph});
    else if (runs.empty() || runs.back().Glyph) runs.push_back({std::string(1, ch), 0});
    else runs.back().Text += ch;
  }
  return runs;
}

// Length is in ticks: 64 gives an eighth flag, 32 a sixteenth, 16 a thirty-second and 4 a 128th.
// Every other length, 8 included, falls to the 64th flag.
uint8_t FlagGlyph(int length, bool down) {
  switch (length) {
    case 64: return down ? glyphs::Flag8thDown : glyphs::Flag8thUp;
    case 32: return down ? glyphs::Flag16thDown : glyphs::Flag16thUp;
    case 16: return down ? glyphs::Flag32ndDown : glyphs::Flag32ndUp;
    case 4: return down ? glyphs::Flag128thDown : glyphs::Flag128thUp;
    default: return down ? glyphs::Flag64thDown : glyphs::Flag64thUp;
  }
}

// Only notes shorter than kTicksQuarter get a flag, and only when unbeamed (BeamGroup 0) or in a
// grace group with fewer than two items.
bool StemHasFlag(const TQSNote& note) {
  if (note.Fields.Length >= kTicksQuarter) return false;
  const TQSVorschlag* group = note.GraceGroup();
  return note.BeamGroup == 0 || (group && group->ItemCount() < 2);
}

// Kinds 1–9 count sharps and kinds above 10 count flats (kind minus 10); zero, negatives and 10
// give none. The count is capped at 7, e.g. 13 gives 3 and 19 gives 7.
int KeyAccidentalCount(int keyKind) {
  if (keyKind <= 0 || keyKind == 10) return 0;
  return std::min(keyKind < 10 ? keyKind : keyKind - 10, 7);
}

bool KeyHasFlats(int keyKind) { return keyKind > 10; }

// The music font size is 16 scaled by staffSize percent with integer division (staffSize 100 gives
// 16). That font stays set after the call, and the constants add room per clef family.
int ClefGlyphWidth(TLayoutContext& c, int clefKind, int staffSize) {
  TLayoutFonts& f = c.Fonts;
  f.SetMusicFont(16 * staffSize / 100);
  switch (clefKind) {
    case clef::Treble: return f.GlyphWidth(glyphs::GClef);
    case clef::Bass: return f.GlyphWidth(glyphs::FClef) + 1;
    case clef::Alto: case clef::BaritoneF: case clef::Tenor: case clef::Soprano: case clef::MezzoSoprano:
    case clef::BaritoneC: return f.GlyphWidth(glyphs::CClef) + 3;
    case clef::TrebleOctaveUp: case clef::TrebleOctaveDown: return f.GlyphWidth(glyphs::GClef) + 4;
    case clef::BassOctaveDown: return f.GlyphWidth(glyphs::FClef) + 5;
    case clef::DoubleTreble: return f.GlyphWidth(glyphs::GClef) + 6;
    case clef::Tablature: {
      // The tablature clef is lettered in the text font; the music font
      // the caller chose is restored for the next clef.
      const std::string name = f.Font().Name;
      const int size = f.Size();
      f.SetTextFont(9);
      int width = f.TextWidth("B") + 3;
      f.SetFont(name, size);
      return width;
    }
    // Percussion clef widths are fixed numbers, not measured from a font.
    case clef::Percussion1: return 8;
    case clef::Percussion2: return 6;
    default: return 0;
  }
}

TClefExtent ClefExtents(int clefKind) {
  switch (clefKind) {
    case clef::Treble: case clef::TrebleOctaveUp: case clef::TrebleOctaveDown: case clef::DoubleTreble:
      return {-96, 96};
    case clef::BaritoneF: case clef::MezzoSoprano: return {48, 48};
    case clef::Tenor: return {-48, -48};
    case clef::Soprano: return {96, 96};
    case clef::BaritoneC: return {-96, -96};
    case clef::Tablature: return {-24, 24};
    default: return {0, 0};
  }
}

// Only exact whole and half values get their own heads; every other value below two wholes, dotted
// ones included, gets a black head.
uint8_t NoteHeadGlyph(int value) {
  return value >= 2 * kTicksWhole ? glyphs::NoteheadDoubleWhole
         : value == kTicksWhole   ? glyphs::NoteheadWhole
         : value == kTicksHalf    ? glyphs::NoteheadHalf
                                  : glyphs::NoteheadBlack;
}

// Style 0 means the default half opening of 32; otherwise it is 8 per style step, e.g. style 3
// gives 24.
int HairpinHalfOpening(const TQSMark& hairpin) { return hairpin.Fields.Style ? 8 * hairpin.Fields.Style : 32; }

// Returns 0 when a type or variant has no glyph. Numbered variants map onto consecutive glyphs
// counted from a base, e.g. trill 3 is OrnamentTrill + 2.
uint8_t MarkGlyph(int type, int v) {
  switch (type) {
    case kind::Dynamics: return dynamic::IsLetterKind(v) ? static_cast<uint8_t>(dynamic::kFirstGlyph + v) : 0;
    case kind::Trill: return v >= 1 && v <= 4 ? static_cast<uint8_t>(glyphs::OrnamentTrill + v - 1) : 0;
    // Variant 1 is measured by the glyph that is drawn for it.
    case kind::Gruppetto:
      return v == 0   ? glyphs::OrnamentTurn
             : v == 1 ? glyphs::OrnamentTurnInverted
             : v == 2 ? glyphs::OrnamentTurnSlash
             : v == 3 ? glyphs::OrnamentTurnUp
                      : 0;
    case kind::Mordent: return v >= 0 && v <= 3 ? static_cast<uint8_t>(glyphs::OrnamentShortTrill + v) : 0;
    case kind::Fermata:
      // Variants 2–4 and anything above 8 have no fermata glyph; 5–8 map onto four consecutive
      // glyphs.
      return v == 0 ? glyphs::FermataAbove
             : v == 1 ? glyphs::FermataBelow
             : (v >= 5 && v <= 8) ? static_cast<uint8_t>(glyphs::FermataShortAbove + v - 5)
                                  : 0;
    case kind::Accent:
      if (v == 0) return glyphs::ArticMarcatoAbove;
      if (v == 1) return glyphs::ArticMarcatoBelow;
      // Variants 10–23 cover fourteen consecutive glyphs starting at ArticTenutoStaccatoAbove.
      if (v >= 10 && v <= 23) return static_cast<uint8_t>(glyphs::ArticTenutoStaccatoAbove + v - 10);
      // Every other accent, one of a kind without a sign of its own too
      // (it still plays and is written out as an accent), shows the accent.
      return glyphs::ArticAccentAbove;
    case kind::Pedal: return v == 0 ? glyphs::KeyboardPedalUp : v == 1 ? glyphs::KeyboardPedalPed : 0;
    case kind::StringNumber: return v >= 1 && v <= 8 ? static_cast<uint8_t>(glyphs::GuitarString1 + v - 1) : 0;
    case kind::Breath: return glyphs::BreathMarkComma;
    case kind::Bowing: return v == 0 ? glyphs::StringsUpBow : v == 1 ? glyphs::StringsDownBow : 0;
    case kind::HiHat1: return glyphs::PictOpen;
    case kind::HiHat2: return glyphs::PictHalfOpen2;
    default: return 0;
  }
}

// Same tick scale as FlagGlyph; any value not listed, including quarter and longer, gets the
// quarter rest.
uint8_t RestGlyph(int value) {
  switch (value) {
    case 64: return glyphs::Rest8th;
    case 32: return glyphs::Rest16th;
    case 16: return glyphs::Rest32nd;
    case 8: return glyphs::Rest64th;
    case 4: return glyphs::Rest128th;
    default: return glyphs::RestQuarter;
  }
}

// Double-whole heads are measured from the font at size 88 or 128, which changes the current font.
// Other heads are read from the tables c.Glyph88 and c.Glyph128, indexed by glyph.
int HeadGlyphWidth(TLayoutContext& c, int value, bool small) {
  const uint8_t glyph = NoteHeadGlyph(value);
  if (value >= 2 * kTicksWhole) {
    c.Fonts.SetMusicFont(small ? 88 : 128);
    return c.Fonts.GlyphWidth(glyph);
  }
  return small ? c.Glyph88[glyph] : c.Glyph128[glyph];
}

// Uses the fixed kKeySignStep. Kind 10 is nonzero but has no accidentals, so it still returns
// kRoomAfterKey.
int KeySignatureWidth(int keyKind) {
  if (keyKind == 0) return 0;
  return KeyAccidentalCount(keyKind) * kKeySignStep + kRoomAfterKey;
}

// With MarksClearOfTheMusic the step widens to the widest sharp, flat or natural at size 128 plus
// kKeySignGap, never below kKeySignStep. This leaves the music font at 128.
int KeySignStep(TLayoutContext& c) {
  if (!c.Score.MarksClearOfTheMusic) return kKeySignStep;
  c.Fonts.SetMusicFont(128);
  int widest = 0;
  for (uint8_t sign : {glyphs::AccidentalSharp, glyphs::AccidentalFlat, glyphs::AccidentalNatural})
    widest = std::max(widest, c.Fonts.GlyphWidth(sign));
  return std::max(kKeySignStep, widest + kKeySignGap);
}

// Same sum as the fixed-step overload, but the step comes from the context.
int KeySignatureWidth(TLayoutContext& c, int keyKind) {
  if (keyKind == 0) return 0;
  return KeyAccidentalCount(keyKind) * KeySignStep(c) + kRoomAfterKey;
}

// The lead-in applies only when marks are kept clear and the system already holds measures.
int SignatureLeadIn(const TLayoutContext& c) {
  return c.Score.MarksClearOfTheMusic && c.SystemMeasures > 0 ? kSignatureLeadIn : 0;
}

bool IsCutTime(uint16_t meter, uint8_t style) {
  return style == TQSMark::kMeterCut &&
         (meter == MakeMeter(4, 4) || meter == MakeMeter(2, 4) || meter == MakeMeter(2, 2));
}

int TimeSignatureWidth(TLayoutContext& c, uint16_t meter, uint8_t style) {
  TLayoutFonts& f = c.Fonts;
  // Checked before cut time, so style 1 on 4/4 always draws the common-time glyph.
  if (meter == MakeMeter(4, 4) && style == 1) {
    f.SetMusicFont(128);
    return f.GlyphWidth(glyphs::TimeSigCommon);
  }
  if (IsCutTime(meter, style)) {
    f.SetMusicFont(128);
    return f.GlyphWidth(glyphs::TimeSigCutCommon);
  }
  // Numeric signatures take the wider of numerator and denominator in bold text at size 80, e.g.
  // 12/8 is measured by "12". The bold font stays set.
  f.SetTextFont(80);
  f.SetStyle(fontstyle::Bold);
  return std::max(f.TextWidth(std::to_string(MeterNumerator(meter))),
                  f.TextWidth(std::to_string(MeterDenominator(meter))));
}

// Returns 0 without a slot. c.PercussionClef changes only when ClefOffsetFor reports a
// non-negative kind, otherwise it keeps its earlier value.
int ClefOffsetAt(TLayoutContext& c, int rowIndex, int staffVoice, int tick) {
  if (!c.Slot) return 0;
  int kind = -1;
  const int offset = c.Slot->ClefOffsetFor(c.Part, rowIndex, staffVoice, tick, &kind);
  if (kind >= 0) c.PercussionClef = IsPercussionClef(kind);
  return offset;
}

int StaffPosition(int clefOffset, uint8_t pitch) {
  return clefOffset - PitchLine(pitch) + 45;
}

// Integer math, e.g. position 5 with staffSpace 8 gives 5*8/2 - 4 = 16.
int HeadTop(int position, int staffSpace) { return position * staffSpace / 2 - staffSpace / 2; }

// Items are scanned in slot order, and the first note on the staff at the tick (in the same voice
// when ownVoice) is taken. Following items extend it while they are notes of that note's voice at
// the same tick whose stem-down bit differs from stemBit; the last of these is returned. A rest,
// when allowed, matches on staff and tick only, and can be returned if it comes before any
// matching note.
TQSCalcItem* FindNoteElement(TLayoutContext& c, int staffVoice, int tick, int stemBit, bool allowRest, bool ownVoice) {
  TQSCalcMeasure* slot = c.Slot;
  if (!slot) return nullptr;
  const int staff = StaffOf(static_cast<uint8_t>(staffVoice));
  for (int i = 0; i < slot->ItemCount; ++i) {
    TQSCalcItem* e = slot->Items.At(i);
    if (e->ElementType != element::Item || !e->Item) continue;
    TQSItem* item = e->Item;
    // The slot holds every part's items: only the measure being laid out
    // has the note (another part's staff of the same number does not).
    if (c.Col.Measure && item->GetMeasure() != c.Col.Measure) continue;
    if (item->ItemType == kind::Note && StaffOf(static_cast<uint8_t>(item->StaffVoice())) == staff &&
        (!ownVoice || item->StaffVoice() == staffVoice) && item->TimePosition() == tick) {
      TQSCalcItem* result = e;
      for (int j = i + 1; j < slot->ItemCount; ++j) {
        TQSCalcItem* n = slot->Items.At(j);
        if (n->ElementType != element::Item || !n->Item) continue;
        auto* note = dynamic_cast<TQSNote*>(n->Item);
        if (!note || note->ItemType != kind::Note || note->Fields.StaffVoice != item->StaffVoice() ||
            note->Fields.Time != tick || (note->Fields.FlagsA & TQSNote::kStemDown) == stemBit)
          break;
        result = n;
      }
      return result;
    }
    if (allowRest && item->ItemType == kind::Pause &&
        StaffOf(static_cast<uint8_t>(item->StaffVoice())) == staff && item->TimePosition() == tick)
      return e;
  }
  return nullptr;
}

// Indexed by step, C = 0 to B = 6: -1 for a flat, +1 for a sharp, 0 for natural. For example kind
// 2 sets F (3) and C (0) to +1.
std::array<int, 7> KeyAccidentalsOf(int keyKind) {
  std::array<int, 7> table{};
  const int n = KeyAccidentalCount(keyKind);
  // Flats in the order B E A D G C F, sharps F C G D A E B (steps C = 0).
  static constexpr int kFlats[7] = {6, 2, 5, 1, 4, 0, 3};
  static constexpr int kSharps[7] = {3, 0, 4, 1, 5, 2, 6};
  for (int i = 0; i < n; ++i) {
    if (KeyHasFlats(keyKind))
      table[kFlats[i]] = -1;
    else
      table[kSharps[i]] = 1;
  }
  return table;
}

// The part index is clamped to the last entry that both PartCount and KeyByPart cover. With no
// slot, no parts, or an entry that is not a TQSMark, every step comes back natural.
std::array<int, 7> KeyAccidentals(TLayoutContext& c) {
  TQSCalcMeasure* slot = c.Slot;
  if (!slot || slot->PartCount == 0 || slot->KeyByPart.empty()) return {};
  const int last = static_cast<int>(std::min<size_t>(slot->PartCount, slot->KeyByPart.size())) - 1;
  const auto* key = ClassCast<const TQSMark>(slot->KeyByPart[static_cast<size_t>(std::min(c.PartIndex, last))]);
  return key ? KeyAccidentalsOf(key->Fields.Kind) : std::array<int, 7>{};
}

// Each rotated coordinate is rounded. For example (10,0) with cosine 0 and sine 1 becomes (0,-10).
TPoint RotatePoint(TPoint p, double cosine, double sine) {
  return {Round(p.X * cosine + p.Y * sine), Round(-p.X * sine + p.Y * cosine)};
}

// Bounds a w by h box rotated about its top-left corner, which stays at the origin, so only the
// other three corners are rotated before shifting by left and top. For example w 10, h 4, angle 90
// gives corners (4,0), (0,-10) and (4,-10), so the box runs from (0,-10) to (4,0).
TRect RotatedBox(int left, int top, int w, int h, int angle) {
  const double a = angle * std::numbers::pi / 180.0;
  const double cs = std::cos(a), sn = std::sin(a);
  TRect box{0, 0, 0, 0};
  for (TPoint p : {TPoint{0, h}, TPoint{w, 0}, TPoint{w, h}}) {
    TPoint r = RotatePoint(p, cs, sn);
    box.Left = std::min(box.Left, r.X);
    box.Top = std::min(box.Top, r.Y);
    box.Right = std::max(box.Right, r.X);
    box.Bottom = std::max(box.Bottom, r.Y);
  }
  box.Offset(left, top);
  return box;
}

}  // namespace qs
