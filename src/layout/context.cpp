/*
 * Measures text and glyphs for the layout, and gives the layout context its shared helpers.
 * TLayoutFonts keeps a single TFont; each SetFont call resets its face, size and plain style, so a
 * width depends only on the latest setting. TLayoutContext hands out element records from the
 * current slot and converts tenths of a millimetre and size percents into units. Its lookups of
 * rows, parts, tables and columns check ranges and answer nullptr or 0 instead of failing. It also
 * records the room each tick asks for in the slot's Positions bytes, and SetStaff must run before
 * StaffSpace or TabLineDistance are read for a staff.
 */
#include "layout/context.h"

#include <algorithm>
#include <cmath>

#include "base/mathutil.h"
#include "base/text.h"
#include "platform/fonts.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

// ---------------------------------------------------------------- fonts

void TLayoutFonts::Init(int pixelsPerInch, std::string musicFont, std::string textFont) {
  music_ = std::move(musicFont);
  // An empty text face name falls back to Arial.
  text_ = textFont.empty() ? std::string("Arial") : std::move(textFont);
  font_ = TFont{};
  font_.PixelsPerInch = pixelsPerInch;
  // After Init, the music face at size 128 is current.
  SetFont(music_, 128);
}

void TLayoutFonts::SetFont(const std::string& name, int size) {
  font_.Name = name;
  font_.SetSize(size);
  font_.Style = 0;
  size_ = size;
  // GlyphWidth uses this flag to choose between mapping a code to a music glyph and measuring it
  // as text in the current face.
  musicFace_ = IsMusicFont(name);
}

int TLayoutFonts::TextWidth(std::string_view utf8) const {
  return LimitedTextWidth(qs::TextWidth(font_, Utf8ToUtf16(utf8)));
}

int TLayoutFonts::GlyphWidth(uint8_t code) const {
  if (musicFace_) return CharWidth(font_, MusicGlyphChar(code));
  return qs::TextWidth(font_, FontGlyphText(font_.Name, code));
}

int TLayoutFonts::TextHeight() const { return GetTextMetrics(font_).Height; }

// -------------------------------------------------------------- context

TLayoutContext::TLayoutContext(TQSScore& score) : Score(score) {}

TQSCalcItem* TLayoutContext::NewElement(TQSItem* item, bool content, bool setFlag) {
  TQSCalcMeasure* slot = Slot;
  // Items.Need may return a record from an earlier layout, which is why every field below is
  // reset.
  TQSCalcItem* e = slot->Items.Need(static_cast<size_t>(slot->ItemCount));
  ++slot->ItemCount;
  // Everything of the record's earlier use goes, its lists included.
  e->Owner = slot;
  e->OwnerPage = nullptr;
  e->Item = item;
  e->Staff = nullptr;
  e->Next = nullptr;
  e->Row = Row;
  e->ElementType = element::Item;
  e->Links.clear();
  e->Text.clear();
  e->State = 0;
  e->SizePercent = 100;
  e->Param = 0;
  e->Param2 = 0;
  e->Flags = 0;
  e->Box = TRect{};
  e->Box2 = TRect{};
  // A plain element starts a new chain for its item.
  if (item) item->LayoutLink = nullptr;
  if (setFlag) ContentFlag = content;
  return e;
}

TQSCalcItem* TLayoutContext::NewChainedElement(TQSItem* item, bool content, bool setFlag) {
  // The old link must be read before NewElement clears it, or the earlier elements would be lost
  // from the chain.
  TQSCalcItem* old = item ? item->LayoutLink : nullptr;
  TQSCalcItem* e = NewElement(item, content, setFlag);
  e->Next = old;
  if (item) item->LayoutLink = e;
  return e;
}

int TLayoutContext::StaffSizeOf(const TQSStaff* staff) const {
  // A size of 0 would collapse every box and divide by zero.
  return staff && staff->Fields.Scale > 0 ? staff->Fields.Scale : 100;
}

int TLayoutContext::StaffSize() const { return StaffSizeOf(Staff); }

int TLayoutContext::ScaledBy(int v, int size) const {
  if (Scale == 100 && size == 100) return v;
  // The product is taken in 64 bits so it cannot overflow. For example, v 40, Scale 150 and size
  // 75 give 40·150·75/10000 = 45.
  return static_cast<int>(int64_t(v) * Scale * size / 10000);
}

int TLayoutContext::ScoreScaled(int v) const {
  // Only the score's zoom applies here; the staff size is ignored.
  if (Scale == 100) return v;
  return static_cast<int>(int64_t(v) * Scale / 100);
}

TRect TLayoutContext::StaffBox(int x, int top, int width, int bottom) const {
  return {Scaled(x), Scaled(top), Scaled(width), Scaled(bottom)};
}

TRect TLayoutContext::ScoreBox(int x, int top, int width, int bottom) const {
  return {ScoreScaled(x), ScoreScaled(top), ScoreScaled(width), ScoreScaled(bottom)};
}

int TLayoutContext::StaffSpaceAt(int size) const {
  // The value is rounded before the ·8, so it is always a multiple of 8. For example, Ppi 254,
  // LineSpaceT 20, Scale 100 and size 100 give 20·8 = 160.
  return Round(static_cast<double>(Ppi * LineSpaceT * Scale / 25400.0L * size / 100.0L)) * 8;
}

int TLayoutContext::TabDistanceAt(int size) const {
  // 13/254000 is 1.3 times 1/25400, so this is 1.3 staff spaces before rounding.
  return Round(static_cast<double>(LineSpaceT * 13 * Ppi * Scale / 254000.0L * size / 100.0L)) * 8;
}

void TLayoutContext::SetStaff(TQSStaff* staff) {
  Staff = staff;
  // Staff is set first because StaffSize reads it.
  const int size = StaffSize();
  StaffSpace = StaffSpaceAt(size);
  TabLineDistance = TabDistanceAt(size);
}

int TLayoutContext::Units(long double tenths) const {
  // 254 tenths make an inch, and a pixel is 8 units. For example, 254 tenths at Ppi 96 give 768.
  const long double v = tenths * 8 * Ppi / 254;
  if (!std::isfinite(v)) return 0;
  constexpr long double kLimit = 1e9L;
  // Clamping keeps the cast to int from overflowing.
  return static_cast<int>(Round64(std::clamp(v, -kLimit, kLimit)));
}

const TQSSpacingTables* TLayoutContext::Tables() const {
  if (PartView) {
    TQSPart* part = Piece ? Piece->GetPart(ViewPart) : nullptr;
    // In part view, a missing part gives nullptr rather than the piece's tables.
    return part ? &part->Spacing : nullptr;
  }
  return Piece ? &Piece->Spacing : nullptr;
}

int TLayoutContext::TableValue(const std::vector<int16_t>& table, int index) {
  return index >= 0 && index < static_cast<int>(table.size()) ? table[static_cast<size_t>(index)] : 0;
}

TQSCalcStaff* TLayoutContext::PageRow(int index) const {
  return Page && index >= 0 && index < PageRows ? Page->StaffRows.At(index) : nullptr;
}

TQSCalcStaff* TLayoutContext::PartRow(int staff) const {
  return SystemPart ? PageRow(SystemPart->FirstRow + staff) : nullptr;
}

TQSColumn* TLayoutContext::Column() const { return Piece ? Piece->GetColumn(MeasureIndex) : nullptr; }

std::vector<int> TLayoutContext::LaidOutParts() const {
  std::vector<int> parts;
  if (!Piece) return parts;
  if (PartView) {
    if (ViewPart >= 0 && ViewPart < Piece->PartCount()) parts.push_back(ViewPart);
  } else {
    for (int p = 0; p < Piece->PartCount(); ++p) parts.push_back(p);
  }
  return parts;
}

TQSCalcSystemPart* TLayoutContext::SystemPartOf(int p) const {
  TQSCalcSystemPart* sp = System ? System->Parts.At(p) : nullptr;
  // A record left from another system, or one whose part differs from part p, counts as absent.
  return sp && sp->System == System && Piece && sp->Part == Piece->GetPart(p) ? sp : nullptr;
}

int TLayoutContext::AnchorTick(const TQSItem* item) {
  if (!item) return 0;
  if (item->ItemType == kind::Note)
    if (const TQSVorschlag* group = static_cast<const TQSNote*>(item)->GraceGroup()) return group->TimePosition();
  return item->TimePosition();
}

namespace {

uint16_t* Entry(TQSCalcMeasure* slot, int tick) {
  // A tick must lie inside both the slot's Length and its Positions array.
  if (!slot || tick < 0 || tick >= slot->Length || tick >= static_cast<int>(slot->Positions.size())) return nullptr;
  return &slot->Positions[static_cast<size_t>(tick)];
}

}  // namespace

void TLayoutContext::RaiseLeftRoom(int tick, int room) {
  if (uint16_t* e = Entry(Slot, tick)) {
    room = std::clamp(room, 0, 255);
    // The right byte is kept. For example, entry 0x0305 raised to 7 becomes 0x0705.
    if (room > LeftRoom(*e)) *e = static_cast<uint16_t>((room << 8) | RightRoom(*e));
  }
}

void TLayoutContext::RaiseRightRoom(int tick, int room) {
  if (uint16_t* e = Entry(Slot, tick)) {
    room = std::clamp(room, 0, 255);
    if (room > RightRoom(*e)) *e = static_cast<uint16_t>((*e & 0xFF00) | room);
  }
}

void TLayoutContext::PlaceTimedRooms(int tick, int length, int left, int right) {
  // With a fixed number of measures per line, no room is recorded at all.
  if (FixedMeasureCount()) return;
  auto tight = [&](int room) { return TightRoom(room); };
  if (AlignMode >= 50) {
    // Proportional spacing: longer values need more room after them,
    // spread as single pixels over the ticks they sound.
    const int minimum = length <= 16 ? 4 : length <= 32 ? 6 : length <= 64 ? 8 : length <= 128 ? 10 : length <= 256 ? 12 : 14;
    right = tight(std::max(right, minimum));
    const int last = std::min(tick + length, static_cast<int>(Slot->Length) - 1);
    // The room is tightened first, then each later tick with no right room takes one pixel, until
    // 4 remain. For example, a right room of 8 gives one pixel each to ticks 1–4 and leaves 4 at
    // the tick itself.
    for (int t = tick + 1; t <= last && right > 4; ++t) {
      uint16_t* e = Entry(Slot, t);
      if (e && RightRoom(*e) == 0) {
        *e = static_cast<uint16_t>(*e | 1);
        --right;
      }
    }
  } else {
    right = tight(right);
  }
  // Both rooms only grow, so a smaller request from another item never shrinks what is already
  // recorded.
  RaiseLeftRoom(tick, tight(left));
  RaiseRightRoom(tick, right);
}

}  // namespace qs
