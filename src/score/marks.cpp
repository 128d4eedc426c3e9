/*
 * Reads, writes and copies the items placed beside notes: generic marks, bends, chord symbols,
 * guitar frames, ties and slurs, staff texts and MIDI events, plus the tuplet slot arithmetic and
 * the factory for these kinds. Each item's fixed block is laid out by one TFields::Visit, so
 * reading and writing walk the same fields in the same order. SaveToStream declares a section
 * count with TRecordWriter, writes the sections in order and calls Finish. LoadFromStream reads
 * only the sections the record declares (r.Has), so a record with fewer sections loads and keeps
 * the defaults of the rest. Assign goes through AssignBlock and then copies the members outside
 * the block.
 */
#include "score/marks.h"

#include <algorithm>

#include "base/text.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/units.h"

namespace qs {

namespace {

// A chord definition: two counts A and B, then A + B bytes. Without one, two
// zero counts are written.
void WriteDefinition(TStream& s, const std::vector<uint8_t>& definition) {
  // An empty definition is written as the byte count 2 followed by two zero bytes, the two zero
  // counts A and B; reading that back gives those two bytes, not an empty vector.
  static const std::vector<uint8_t> kEmpty = {0, 0};
  const std::vector<uint8_t>& d = definition.empty() ? kEmpty : definition;
  WriteCount16(s, d.size(), "chord definition");
  s.WriteBytes(d);
}

// Mirrors WriteDefinition: a u16 byte count, then that many bytes.
std::vector<uint8_t> ReadDefinition(TRecordReader& r) { return r.ReadBytes(r.S.ReadU16()); }

// A copy of v with exactly n entries, new ones zero: the sections without a
// count of their own must hold exactly what the block's counts say.
template <class T>
std::vector<T> Sized(const std::vector<T>& v, size_t n) {
  // Copies at most n entries, then pads with zeros: v of 3 entries with n = 5 gives the 3 plus two
  // zeros; v of 7 with n = 5 gives its first 5.
  std::vector<T> out(v.begin(), v.begin() + static_cast<long>(std::min(n, v.size())));
  out.resize(n);
  return out;
}

}  // namespace

// Kinds whose marks store section 3, the font name; Load and Save both ask this, so they agree on
// which records hold it.
bool IsMarkFontKind(TQSItemType k) {
  switch (k) {
    case kind::Meter: case kind::MeasureNumbering: case kind::Rehearsal: case kind::Finger:
    case kind::StringNumber: case kind::Hammer: case kind::Barre: case kind::Flageolet:
      return true;
    default:
      return false;
  }
}

// A subset of the font kinds that also store section 4, one line-style byte.
bool IsMarkLineKind(TQSItemType k) {
  return k == kind::StringNumber || k == kind::Barre || k == kind::Flageolet;
}

std::vector<int16_t> TupletSlotLengths(uint8_t tupletType, uint16_t unit) {
  return SharedSlotLengths(tupletType, TupletLength(tupletType, unit));
}

// count of 0 or less gives an empty vector, and the loop never divides by zero.
std::vector<int16_t> SharedSlotLengths(int count, int total) {
  std::vector<int16_t> slots(static_cast<size_t>(std::max(count, 0)));
  const int64_t n = count, t = total;
  for (int64_t i = 0; i < n; ++i)
    slots[static_cast<size_t>(i)] = static_cast<int16_t>((i + 1) * t / n - i * t / n);
  return slots;
}

std::vector<int16_t> NestedTupletSlotLengths(int outerStart, int outerUnit, const std::vector<int16_t>& outerSlots,
                                             int innerStart, uint8_t innerKind, uint16_t innerUnit) {
  // A non-positive outer unit would divide by zero below, and an inner kind under 2 makes no
  // tuplet.
  if (outerUnit <= 0 || innerKind < 2 || innerUnit == 0) return {};
  // The outer slot the inner tuplet starts on.
  size_t k = 0;
  int slotStart = outerStart;
  while (k < outerSlots.size() && slotStart < innerStart) slotStart += outerSlots[k++];
  if (slotStart != innerStart || k >= outerSlots.size()) return {};
  // Its written span in outer units: whole slots, or a share of one.
  const int written = TupletLength(innerKind, innerUnit);
  int64_t real = 0;
  // A span of whole outer units takes the real length of that many slots: outer unit 64 and
  // written 128 gives count 2, real = slots[k] + slots[k+1].
  if (written >= outerUnit) {
    if (written % outerUnit != 0) return {};
    const size_t count = static_cast<size_t>(written / outerUnit);
    if (k + count > outerSlots.size()) return {};
    for (size_t i = 0; i < count; ++i) real += outerSlots[k + i];
  } else {
    // A span shorter than one unit takes its share of the slot it starts on: slot 85, written 32,
    // unit 64 gives 85 * 32 / 64 = 42.
    real = static_cast<int64_t>(outerSlots[k]) * written / outerUnit;
  }
  return SharedSlotLengths(innerKind, static_cast<int>(real));
}

// ---------------------------------------------------------------- mark

void TQSMark::TFields::Visit(TBlockIO& b) {
  // Field order here is the stored byte order, 20 bytes in all; moving a line changes the file
  // layout for both reading and writing.
  b.U8(Kind);
  b.U8(Further1);
  b.U16(Time);
  b.U16(Value);
  b.U8(Style);
  b.U8(Further7);
  b.I16(OffsetX);
  b.I16(OffsetY);
  b.I16(Angle);
  b.U8(StaffVoice);
  b.U8(Further15);
  b.U32(Color);
}

TQSMark::TQSMark(TQSItemOwner* owner) : TQSItem(owner) {}

int TQSMark::TupletSpan() const {
  // A tuplet that stands alone, or a nested one without stored slots, falls back to its written
  // span.
  if (!IsInnerTuplet() || TupletLengths.empty()) return TupletLength(Fields.Kind, Fields.Value);
  int span = 0;
  // Negative slot values count as zero in the sum.
  for (int16_t slot : TupletLengths) span += std::max<int>(slot, 0);
  return span;
}

bool TQSMark::IsAttachedToNote() const {
  switch (ItemType) {
    case kind::HiHat1: case kind::HiHat2: case kind::Staccato: case kind::Portamento:
    case kind::Tremolo: case kind::Hand:
      // Only these six kinds look at the attached bit; any other kind is never attached, whatever
      // its style.
      return Fields.Style & kStyleAttached;
    default:
      return false;
  }
}

// Dots and accidentals belong to their note and have no place of their own.
int TQSMark::TimePosition() const {
  return ItemType == kind::Dot || ItemType == kind::Accidental ? -1 : Fields.Time;
}

int TQSMark::StaffVoice() const {
  return ItemType == kind::Dot || ItemType == kind::Accidental ? -1 : Fields.StaffVoice;
}

// LayoutByte and Voice, the working values, are not copied; the target keeps its own.
void TQSMark::Assign(const TQSItem& source) {
  const TQSMark& src = AssignBlock(*this, source);
  TupletLengths = src.TupletLengths;
  TupletLevel = src.TupletLevel;
  FontName = src.FontName;
  LineStyle = src.LineStyle;
  OwnStaff = src.OwnStaff;
  Words = src.Words;
}

void TQSMark::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    // Reads Fields.Kind entries, so this must come after section 1 has set Kind.
    if (r.Has(2) && ItemType == kind::Tuplet) TupletLengths = ReadRecordI16s(r, Fields.Kind);
    if (r.Has(3) && IsMarkFontKind(ItemType)) FontName = ReadStreamString(r.S);
    // The line style is the first byte of a one-byte read.
    if (r.Has(4) && IsMarkLineKind(ItemType)) LineStyle = r.ReadBytes(1)[0];
    if (r.Has(5)) {
      // The level byte is consumed for every kind so the later sections stay aligned, but only a
      // tuplet keeps it.
      const uint8_t level = r.ReadBytes(1)[0];
      if (ItemType == kind::Tuplet) TupletLevel = level;
    }
    if (r.Has(6)) OwnStaff = r.ReadBytes(1)[0];
    if (r.Has(7)) Words = ReadStreamWideString(r.S);
  });
}

void TQSMark::SaveToStream(TStream& s) const {
  // Four sections are declared whatever the kind; only those of the kind
  // follow. A nested tuplet declares a fifth, its level, and a mark drawn
  // from its part's first staff that stands by another staff of the part a
  // sixth, that staff (with a level of 0 before it): files without them
  // stay as they were. A jump that prints a file's words declares a
  // seventh, the words.
  const bool nested = ItemType == kind::Tuplet && TupletLevel != 0;
  // Each section implies those before it: a mark with words declares 7 and so also writes a level
  // (0 unless a tuplet) and OwnStaff; a nested tuplet with no OwnStaff and no words declares 5.
  const int sections = !Words.empty() ? 7 : OwnStaff != 0 ? 6 : nested ? 5 : 4;
  TRecordWriter w(s, sections);
  WriteFields(s, Fields, BlockSurplus);
  if (ItemType == kind::Tuplet) {
    // The reader takes Kind entries: stale lengths of another type are
    // replaced by the computed ones.
    std::vector<int16_t> lengths = TupletLengths;
    // A tuplet whose Kind became 5 while 3 lengths are held writes 5 computed lengths, so the
    // count matches what the reader takes.
    if (lengths.size() != Fields.Kind) lengths = TupletSlotLengths(Fields.Kind, Fields.Value);
    for (int16_t v : lengths) s.WriteI16(v);
  }
  if (IsMarkFontKind(ItemType)) WriteStreamString(s, FontName);
  if (IsMarkLineKind(ItemType)) s.WriteU8(LineStyle);
  // Non-tuplets write 0 into the level section they must declare to reach sections 6 or 7.
  if (sections >= 5) s.WriteU8(ItemType == kind::Tuplet ? TupletLevel : 0);
  if (sections >= 6) s.WriteU8(OwnStaff);
  if (sections >= 7) WriteStreamWideString(s, Words);
  w.Finish();
}

// ---------------------------------------------------------------- bend

void TQSBend::TFields::Visit(TBlockIO& b) {
  b.U8(Kind);
  b.U8(Further1);
  b.U16(Time);
  b.U16(RiseWidth);
  b.U16(SecondWidth);
  b.U16(ReleaseWidth);
  b.U16(Height);
  b.I16(OffsetX);
  b.I16(OffsetY);
  b.Bytes(Further16);
  b.U8(StaffVoice);
  b.U8(Further19);
  b.U32(Color);
}

TQSBend::TQSBend(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::Bend; }

void TQSBend::SetShape(uint8_t variant) {
  Fields.Kind = variant;
  Fields.Height = 160;
  // Segments per variant: 0 none, 1 rise, 2 second, 3 rise and second, 4 second and release, 5 all
  // three.
  Fields.RiseWidth = variant == 1 || variant == 3 || variant == 5 ? 80 : 0;
  Fields.SecondWidth = variant >= 2 && variant <= 5 ? 80 : 0;
  Fields.ReleaseWidth = variant == 4 || variant == 5 ? 80 : 0;
}

void TQSBend::Assign(const TQSItem& source) { AssignBlock(*this, source); }

void TQSBend::LoadFromStream(TStream& s) { ReadBlockRecord(s, Fields, BlockSurplus); }

// Two sections are declared; only the block follows.
void TQSBend::SaveToStream(TStream& s) const { WriteBlockRecord(s, 2, Fields, BlockSurplus); }

// ---------------------------------------------------------------- chord symbol

void TQSChordFragment::TFields::Visit(TBlockIO& b) {
  b.U8(Size);
  b.U8(Style);
  b.U8(Anchor);
  b.I16(Level);
}

void TQSChord::TFields::Visit(TBlockIO& b) {
  b.U16(Time);
  b.Bytes(Further2);
  b.I16(OffsetX);
  b.I16(OffsetY);
  b.U8(StaffVoice);
  b.Bytes(Further9);
  b.U32(Color);
}

TQSChord::TQSChord(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::Chord; }

void TQSChord::Assign(const TQSItem& source) {
  const TQSChord& src = AssignBlock(*this, source);
  Patterns = src.Patterns;
  Definition = src.Definition;
  FontName = src.FontName;
}

void TQSChord::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    if (r.Has(2)) {
      // Fragments are appended to any already held: a u16 count, then each fragment's block and
      // text.
      uint16_t count = r.S.ReadU16();
      for (int i = 0; i < count; ++i) {
        TQSChordFragment f;
        ReadFields(r, f.Fields, f.BlockSurplus);
        f.Text = ReadStreamString(r.S);
        Patterns.push_back(std::move(f));
      }
    }
    if (r.Has(3)) Definition = ReadDefinition(r);
    if (r.Has(4)) FontName = ReadStreamString(r.S);
  });
}

void TQSChord::SaveToStream(TStream& s) const {
  // All four sections are always written, an empty definition and font name included.
  TRecordWriter w(s, 4);
  WriteFields(s, Fields, BlockSurplus);
  WriteCount16(s, Patterns.size(), "chord name");
  for (const TQSChordFragment& f : Patterns) {
    WriteFields(s, f.Fields, f.BlockSurplus);
    WriteStreamString(s, f.Text);
  }
  WriteDefinition(s, Definition);
  WriteStreamString(s, FontName);
  w.Finish();
}

// ---------------------------------------------------------------- guitar frame

void TQSFrame::TFields::Visit(TBlockIO& b) {
  b.U16(Time);
  b.I16(OffsetX);
  b.I16(OffsetY);
  b.U8(StaffVoice);
  b.U8(Further7);
  b.U8(StringCount);
  b.U8(FretCount);
  b.U8(UsedFretCount);
  b.U8(StartFret);
  b.U32(Color);
}

// Barre is sized from Fields.UsedFretCount, which is built first because Fields is declared before
// Barre.
TQSFrame::TQSFrame(TQSItemOwner* owner) : TQSItem(owner), Barre(Fields.UsedFretCount) {
  ItemType = kind::Frame;
}

void TQSFrame::SetStringCount(uint8_t value) {
  // An unchanged count returns early and leaves the entries as they are.
  if (value == Fields.StringCount) return;
  Fields.StringCount = value;
  Strings.resize(value);
}

void TQSFrame::SetUsedFretCount(uint8_t value) {
  if (value == Fields.UsedFretCount) return;
  Fields.UsedFretCount = value;
  Barre.resize(value);
}

void TQSFrame::Assign(const TQSItem& source) {
  const TQSFrame& src = AssignBlock(*this, source);
  Definition = src.Definition;
  // The vectors are cut or padded to the counts just copied with the block, so the counts and
  // entries stay in step.
  Barre = Sized(src.Barre, Fields.UsedFretCount);
  Strings = Sized(src.Strings, Fields.StringCount);
}

void TQSFrame::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) {
      ReadFields(r, Fields, BlockSurplus);
      // Section 1 resets the entries to zeros of the new counts; sections 3 and 4 then overwrite
      // them, so a record without them keeps zeros.
      Barre.assign(Fields.UsedFretCount, 0);
      Strings.assign(Fields.StringCount, TQSFrameString{});
    }
    if (r.Has(2)) Definition = ReadDefinition(r);
    if (r.Has(3)) Barre = r.ReadBytes(Fields.UsedFretCount);
    if (r.Has(4)) {
      std::vector<uint8_t> bytes = r.ReadBytes(size_t{Fields.StringCount} * 3);
      // Three bytes per string in the order Further, Finger, Fret, as SaveToStream writes them.
      for (size_t i = 0; i < Strings.size(); ++i) Strings[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
  });
}

void TQSFrame::SaveToStream(TStream& s) const {
  TRecordWriter w(s, 4);
  WriteFields(s, Fields, BlockSurplus);
  WriteDefinition(s, Definition);
  // Exactly the counted entries are written, since the reader takes the counts from the block.
  s.WriteBytes(Sized(Barre, Fields.UsedFretCount));
  for (const TQSFrameString& e : Sized(Strings, Fields.StringCount)) {
    s.WriteU8(e.Further);
    s.WriteU8(e.Finger);
    s.WriteU8(e.Fret);
  }
  w.Finish();
}

// ---------------------------------------------------------------- tie or slur

void TQSLiga::TFields::Visit(TBlockIO& b) {
  b.U16(Span);
  b.U8(EndStaffVoice);
  b.U8(Flags);
  b.I16(StartX);
  b.I16(StartY);
  b.I16(EndX);
  b.I16(EndY);
  b.I16(CurveStartDX);
  b.I16(CurveStartDY);
  b.I16(CurveEndDX);
  b.I16(CurveEndDY);
  b.U32(Color);
}

TQSLiga::TQSLiga(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::Liga; }

void TQSLiga::Assign(const TQSItem& source) {
  // The mark goes with the curve it tells of.
  const TQSLiga& src = AssignBlock(*this, source);
  // Copying the remembered curve keeps LayoutChoosesCurve giving the same answer on the copy as on
  // the source.
  std::copy(std::begin(src.LayoutCurve), std::end(src.LayoutCurve), LayoutCurve);
}

const TQSMark* PedalChangePartner(const TQSMark& pedal) {
  const TQSMeasure* m = pedal.GetMeasure();
  if (!m || pedal.ItemType != kind::Pedal) return nullptr;
  // Kind 1 is the press; a partner must be the other state, at the same Time and on the same
  // staff; the first in item order is returned.
  const bool press = pedal.Fields.Kind == 1;
  for (const TQSItem* item : m->Items) {
    const auto* other = item->ItemType == kind::Pedal ? static_cast<const TQSMark*>(item) : nullptr;
    if (other && other != &pedal && (other->Fields.Kind == 1) != press && other->Fields.Time == pedal.Fields.Time &&
        StaffOf(other->Fields.StaffVoice) == StaffOf(pedal.Fields.StaffVoice))
      return other;
  }
  return nullptr;
}

void ForEachLiga(const TQSItemList& items, const std::function<void(TQSLiga&)>& f) {
  for (TQSItem* item : items) ForEachLiga(*item, f);
}

void ForEachLiga(TQSItem& item, const std::function<void(TQSLiga&)>& f) {
  // Ties and slurs are handed to f and not searched further; any other holder is walked through
  // its own Items.
  if (item.ItemType == kind::Liga) {
    if (auto* liga = dynamic_cast<TQSLiga*>(&item)) f(*liga);
  } else if (auto* holder = dynamic_cast<TQSItemHolder*>(&item)) {
    ForEachLiga(holder->Items, f);
  }
}

void TQSLiga::RememberLayoutCurve() {
  LayoutCurve[0] = Fields.CurveStartDX;
  LayoutCurve[1] = Fields.CurveStartDY;
  LayoutCurve[2] = Fields.CurveEndDX;
  LayoutCurve[3] = Fields.CurveEndDY;
}

bool TQSLiga::TiesOnwardsFrom(const TQSNote& note) const {
  if (IsSlur()) return false;
  // A slur never ties. A tie or slide does when flagged to end from its start, or when its span
  // equals the note's RealLength and it ends on the note's staff/voice.
  return EndFromStart() ||
         (Fields.Span == note.Fields.RealLength && Fields.EndStaffVoice == note.Fields.StaffVoice);
}

bool TQSLiga::LayoutChoosesCurve() const {
  const TFields& f = Fields;
  // All four offsets zero: no curve set yet.
  if ((f.CurveStartDX | f.CurveStartDY | f.CurveEndDX | f.CurveEndDY) == 0) return true;
  return f.CurveStartDX == LayoutCurve[0] && f.CurveStartDY == LayoutCurve[1] && f.CurveEndDX == LayoutCurve[2] &&
         f.CurveEndDY == LayoutCurve[3];
}

void TQSLiga::LoadFromStream(TStream& s) { ReadBlockRecord(s, Fields, BlockSurplus); }

// A curve the layout chose is written as none, which every reader takes as
// the layout's to choose: the score's file, an undo step and the clipboard
// give back a curve the layout fits again, as it did before the write.
void TQSLiga::SaveToStream(TStream& s) const {
  // A copy is cleared, so the in-memory curve and its comparison with LayoutCurve survive the
  // write.
  TFields written = Fields;
  if (LayoutChoosesCurve()) written.CurveStartDX = written.CurveStartDY = written.CurveEndDX = written.CurveEndDY = 0;
  WriteBlockRecord(s, 1, written, BlockSurplus);
}

// ---------------------------------------------------------------- staff text

void TQSLyric::TFields::Visit(TBlockIO& b) {
  b.U16(Time);
  b.U8(StaffVoice);
  b.U8(Flags);
  b.I16(OffsetX);
  b.I16(OffsetY);
  b.U8(FontSize);
  b.U8(FontStyle);
  b.Bytes(Further10);
  b.U32(Color);
  b.U16(Angle);
  b.I16(Width);
  b.I16(Height);
  b.U8(Verse);
  b.U8(Further23);
}

std::vector<std::string> ShownTextLines(const std::vector<std::string>& lines) {
  std::vector<std::string> shown;
  for (size_t i = 0; i < lines.size() && i < kMostShownTextLines; ++i) {
    size_t at = 0;
    // Each kept line is cut at the byte offset reached after kMostShownLineChars steps of
    // NextCodePoint, at most kMostShownTextLines lines.
    for (size_t n = 0; n < kMostShownLineChars && at < lines[i].size(); ++n) NextCodePoint(lines[i], at);
    shown.push_back(lines[i].substr(0, at));
  }
  return shown;
}

TQSLyric::TQSLyric(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::Lyric; }

// The lines are appended to those the target has.
void TQSLyric::Assign(const TQSItem& source) {
  const TQSLyric& src = AssignBlock(*this, source);
  FontName = src.FontName;
  // Inserting a vector's own range into itself is undefined, hence the copy first.
  std::vector<std::string> lines = src.Lines;  // the source may be this text
  Lines.insert(Lines.end(), lines.begin(), lines.end());
}

void TQSLyric::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    if (r.Has(2)) {
      std::vector<std::string> lines;
      ReadRecordWideStrings(r, lines);
      // Stored lines are appended to those already held, as Assign does.
      Lines.insert(Lines.end(), lines.begin(), lines.end());
    }
    if (r.Has(3)) FontName = ReadStreamString(r.S);
  });
}

void TQSLyric::SaveToStream(TStream& s) const {
  TRecordWriter w(s, 3);
  WriteFields(s, Fields, BlockSurplus);
  WriteStreamWideStrings(s, Lines);
  WriteStreamString(s, FontName);
  w.Finish();
}

// ---------------------------------------------------------------- MIDI event

void TQSMIDIEvent::TFields::Visit(TBlockIO& b) {
  b.I16(Time);
  b.U16(DataLength);
}

TQSMIDIEvent::TQSMIDIEvent(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::MidiEvent; }

void TQSMIDIEvent::SetData(const uint8_t* data, size_t size) {
  // DataLength is a u16, so 65,535 bytes is the most it can count.
  if (size > 0xFFFF)
    throw EConvertError("A MIDI event holds at most 65535 data bytes (" + std::to_string(size) + " given)");
  Data.assign(data, data + size);
  Fields.DataLength = static_cast<uint16_t>(size);
}

void TQSMIDIEvent::Assign(const TQSItem& source) {
  const TQSMIDIEvent& src = AssignBlock(*this, source);
  Data = src.Data;
}

void TQSMIDIEvent::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    // The length stays true to the data held until the stored data is read.
    uint16_t length = Fields.DataLength;
    // Without section 2, DataLength is made to match the data held: a block stating 10 with no
    // data section leaves DataLength = Data.size().
    Fields.DataLength = static_cast<uint16_t>(Data.size());
    if (r.Has(2)) {
      Data = r.ReadBytes(length);
      Fields.DataLength = length;
    }
  });
}

void TQSMIDIEvent::SaveToStream(TStream& s) const {
  // Three sections are declared; the block and the data follow.
  if (Data.size() > 0xFFFF) throw EWriteError("Cannot save: MIDI event data too long");
  TRecordWriter w(s, 3);
  TFields f = Fields;
  // The stored length is taken from the data, not from Fields, so the two cannot disagree in the
  // file.
  f.DataLength = static_cast<uint16_t>(Data.size());
  WriteFields(s, f, BlockSurplus);
  s.WriteBytes(Data);
  w.Finish();
}

// ---------------------------------------------------------------- factory

TQSItem* CreateMarkItem(TQSItemType k, TQSItemOwner* owner) {
  // Mark kinds are tested before the switch; a kind none of the branches covers gives nullptr,
  // which the caller must handle.
  if (IsMarkKind(k)) return new TQSMark(owner);
  switch (k) {
    case kind::Liga: return new TQSLiga(owner);
    case kind::Chord: return new TQSChord(owner);
    case kind::Lyric: case kind::Term: case kind::InstrumentName: return new TQSLyric(owner);
    case kind::Frame: return new TQSFrame(owner);
    case kind::Bend: return new TQSBend(owner);
    case kind::MidiEvent: return new TQSMIDIEvent(owner);
    default: return nullptr;
  }
}

}  // namespace qs
