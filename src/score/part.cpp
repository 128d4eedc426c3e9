/*
 * Keeps a score's parts, their staves and the voices of each staff: every object registers itself
 * with its owner in its constructor and unregisters in its destructor, so creating or freeing one
 * is what changes the owner's list and its numbering. A piece holds parts, a part holds staves,
 * measures and free items, and a staff holds voices; each reaches the score through its owner
 * chain. Setters compare first, store, and then, as the setting requires, recalculate the score,
 * refresh windows or fire change events. Loading and saving use numbered record sections, with
 * registration of children governed by the RegistrationSuspended flag and a TRegistrationOpen
 * guard.
 */
#include "score/part.h"

#include <algorithm>
#include <cstdint>

#include "base/exceptions.h"
#include "base/text.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/piece.h"
#include "score/tree.h"
#include "score/score.h"
#include "score/slot.h"

namespace qs {

// ---------------------------------------------------------------- voice

void TQSVoice::TFields::Visit(TBlockIO& b) {
  // The order of these calls is the order of the fields in the voice block; Further3 has no
  // meaning here and travels with the rest.
  b.U8(Instrument);
  b.U8(Channel);
  b.U8(Mute);
  b.U8(Further3);
}

// A voice cannot exist without a staff: the check runs before registration, and registering at
// once is what puts the new voice into the staff's list.
TQSVoice::TQSVoice(TQSStaff* staff) : staff_(staff) {
  if (!staff) throw Exception("Is not owner of the Voice");
  staff->RegisterVoice(this, -1);
}

// Unregistering tells the score the voice is going, then renumbers the staff's voices and the
// part's voice numbers.
TQSVoice::~TQSVoice() { staff_->UnregisterVoice(this); }

TQSScore* TQSVoice::Score() const { return staff_->Score(); }

// Instrument and channel recalculate the whole score (0, -1) before the change is reported;
// SetMute below only reports the change.
void TQSVoice::SetInstrument(uint8_t value) {
  if (Fields.Instrument == value) return;
  Fields.Instrument = value;
  if (TQSScore* score = Score()) score->Recalculate(0, -1);
  Changed();
}

void TQSVoice::SetChannel(uint8_t value) {
  if (Fields.Channel == value) return;
  Fields.Channel = value;
  if (TQSScore* score = Score()) score->Recalculate(0, -1);
  Changed();
}

void TQSVoice::SetMute(bool value) {
  if ((Fields.Mute != 0) == value) return;
  Fields.Mute = value;
  Changed();
}

void TQSVoice::Changed() {
  if (TQSScore* score = Score()) score->NotifyChanged(this);
}

// Only instrument, channel and mute are copied; Further3 and BlockSurplus keep the target's
// values.
void TQSVoice::Assign(const TObject& source) {
  auto* src = dynamic_cast<const TQSVoice*>(&source);
  if (!src) RaiseAssignError(source.ClassName(), ClassName());
  Fields.Instrument = src->Fields.Instrument;
  Fields.Channel = src->Fields.Channel;
  Fields.Mute = src->Fields.Mute;
  if (TQSScore* score = Score()) score->FireItemChanged(this);
}

void TQSVoice::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    // ReadFields fills Fields and BlockSurplus, which SaveToStream writes back together, so
    // unknown bytes survive a load and save.
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
  });
  if (TQSScore* score = Score()) score->FireItemChangedQuietly(this);
}

void TQSVoice::SaveToStream(TStream& s) const {
  // One section, matching the single Has(1) the reader checks.
  TRecordWriter w(s, 1);
  WriteFields(s, Fields, BlockSurplus);
  w.Finish();
}

// ---------------------------------------------------------------- staff

namespace {

// A new staff joins the group of its part's last staff. A part's first
// staff opens a group numbered by the part's index, or, when a staff of
// another part of the piece has that number (parts moved or deleted since
// they were made), one above the highest: its barlines join no
// neighbour's.
uint16_t NewStaffGroup(const TQSPart& part) {
  // Example: part index 2 with no staves while other staves use groups 0, 1 and 2 gives 3; if none
  // uses 2 it gives 2. Without a piece, or with no staves in it, the part's index is used.
  if (part.StaffCount() > 0) return part.GetStaff(part.StaffCount() - 1)->Fields.Group;
  int group = part.Index, highest = -1;
  bool taken = false;
  if (const TQSPiece* piece = part.Piece())
    for (int p = 0; p < piece->PartCount(); ++p)
      for (int s = 0; s < piece->GetPart(p)->StaffCount(); ++s) {
        const int other = piece->GetPart(p)->GetStaff(s)->Fields.Group;
        taken = taken || other == group;
        highest = std::max(highest, other);
      }
  return static_cast<uint16_t>(taken ? highest + 1 : group);
}

}  // namespace


void TQSStaff::TFields::Visit(TBlockIO& b) {
  b.U8(Mute);
  b.U8(LineCount);
  b.U8(Tablature);
  b.U8(FretCount);
  b.U16(Group);
  b.U8(Scale);
  b.U8(Stems);
}

// The group is chosen before registering: registered first, the staff would count as the part's
// last staff and copy its own default group 0.
TQSStaff::TQSStaff(TQSPart* part) : part_(part) {
  if (!part) throw Exception("Is not owner of the Line");
  Fields.Group = NewStaffGroup(*part);
  part->RegisterStaff(this, -1);
}

// Voices are freed while the staff is still in its part, since their unregistering reaches the
// score through part_.
TQSStaff::~TQSStaff() {
  ClearVoices();
  part_->UnregisterStaff(this);
}

TQSScore* TQSStaff::Score() const { return part_->Score(); }

TQSVoice* TQSStaff::GetVoice(int index) const { return At(voices_, index); }

// While RegistrationSuspended is set the voice is not added at all; otherwise the staff's indexes
// and then the part-wide voice numbers are renewed, in that order.
void TQSStaff::RegisterVoice(TQSVoice* voice, int index) {
  if (RegistrationSuspended) return;
  InsertAt(voices_, voice, index);
  UpdateVoiceIndexes();
  part_->UpdateVoiceNumbers(false);
  if (TQSScore* score = Score()) score->FireAddItemQuietly(voice);
}

void TQSStaff::UnregisterVoice(TQSVoice* voice) {
  // The score hears of the voice while it is still listed.
  if (TQSScore* score = Score()) score->ObjectGoing(voice);
  std::erase(voices_, voice);
  UpdateVoiceIndexes();
  part_->UpdateVoiceNumbers(false);
}

void TQSStaff::UpdateVoiceIndexes() { Renumber(voices_); }

TQSVoice* TQSStaff::NewVoice() { return new TQSVoice(this); }

void TQSStaff::ClearVoices() { FreeAll(voices_); }

void TQSStaff::SetMute(bool value) {
  if ((Fields.Mute != 0) == value) return;
  Fields.Mute = value;
  Changed();
}

// Settings that change the layout.
void TQSStaff::SetLayoutByte(uint8_t& field, uint8_t value) {
  if (field == value) return;
  field = value;
  if (TQSScore* score = Score()) {
    score->Recalculate(0, -1);
    score->RefreshWindows();
    score->FireChanged(this);
  }
}

// Clamping keeps the line count within the Tuning table, so saving and reading the tuning never
// run past it.
void TQSStaff::SetLineCount(uint8_t value) { SetLayoutByte(Fields.LineCount, std::min<uint8_t>(value, kMaxLines)); }
void TQSStaff::SetTablature(bool value) { SetLayoutByte(Fields.Tablature, value); }
void TQSStaff::SetStems(bool value) { SetLayoutByte(Fields.Stems, value); }
void TQSStaff::SetFretCount(uint8_t value) { SetLayoutByte(Fields.FretCount, value); }
void TQSStaff::SetScale(uint8_t value) { SetLayoutByte(Fields.Scale, value); }

// An index outside the table is ignored here and reads back as 0 in GetTuning.
void TQSStaff::SetTuning(int index, uint8_t value) {
  if (index < 0 || index >= kMaxLines) return;
  SetLayoutByte(Tuning[index], value);
}

uint8_t TQSStaff::GetTuning(int index) const { return index >= 0 && index < kMaxLines ? Tuning[index] : 0; }

void TQSStaff::Changed() {
  if (TQSScore* score = Score()) score->NotifyChanged(this);
}

void TQSStaff::Assign(const TObject& source) {
  auto* src = dynamic_cast<const TQSStaff*>(&source);
  if (!src) RaiseAssignError(source.ClassName(), ClassName());
  // Without this, ClearVoices would free the very voices about to be copied.
  if (src == this) return;
  ClearVoices();
  Fields = src->Fields;
  BlockSurplus = src->BlockSurplus;
  std::copy(std::begin(src->Tuning), std::end(src->Tuning), Tuning);
  // NewVoice registers each copy with this staff, so the voice list is rebuilt in the source's
  // order.
  for (TQSVoice* v : src->voices_) NewVoice()->Assign(*v);
  if (TQSScore* score = Score()) score->FireItemChanged(this);
}

void TQSStaff::LoadFromStream(TStream& s) {
  TRegistrationOpen open(RegistrationSuspended);
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) {
      ReadFields(r, Fields, BlockSurplus);
      // A stored scale of 0 is read as 100.
      if (Fields.Scale == 0) Fields.Scale = 100;
      // The tuning table has 24 strings; a larger count is read as 24.
      Fields.LineCount = std::min<uint8_t>(Fields.LineCount, kMaxLines);
    }
    if (r.Has(2)) {
      // The count is checked against the bytes a record needs at least and against kMaxChildCount
      // before any voice is made.
      const int count = ReadListCount(s, kLeastRecordBytes, "Error reading voices", kMaxChildCount);
      for (int i = 0; i < count; ++i) NewVoice()->LoadFromStream(s);
    }
    if (r.Has(3)) {
      // Reads one byte per line, after the clamp above, so the copy stays within Tuning.
      std::vector<uint8_t> tuning = r.ReadBytes(Fields.LineCount);
      std::copy(tuning.begin(), tuning.end(), Tuning);
    }
  });
  TQSScore* score = Score();
  // Files of version 1024 or earlier get stems switched on whatever the stored byte says.
  if (score && score->FileVersion <= 1024) Fields.Stems = 1;
  if (score) score->FireItemChangedQuietly(this);
}

void TQSStaff::SaveToStream(TStream& s) const {
  TRecordWriter w(s, 3);
  WriteFields(s, Fields, BlockSurplus);
  WriteCount16(s, voices_.size(), "voice list", kMaxChildCount);
  for (TQSVoice* v : voices_) v->SaveToStream(s);
  // Writes as many tuning bytes as the reader takes back: one per line, at most kMaxLines.
  s.WriteBuffer(Tuning, std::min<size_t>(Fields.LineCount, kMaxLines));
  w.Finish();
}

// ---------------------------------------------------------------- part

void TQSPart::TFields::Visit(TBlockIO& b) {
  b.U8(Instrument);
  b.U8(Channel);
  b.U8(Volume);
  b.U8(Pan);
  b.U8(Mute);
  b.Bytes(Further5);
}

// The part inserts itself into the piece at once.
TQSPart::TQSPart(TQSPiece* piece) : piece_(piece) {
  if (!piece) throw Exception("Is not owner of the Piece");
  piece->InsertPart(this, -1);
}

TQSPart::~TQSPart() {
  // Set first so that each staff freed below skips CentreNamesAgain; staves, measures and items go
  // before the part leaves the piece.
  going_ = true;
  ClearStaves();
  ClearMeasures();
  ClearItems();
  piece_->RemovePart(this);
}

TQSScore* TQSPart::Score() const { return piece_->Score(); }

TQSStaff* TQSPart::GetStaff(int index) const { return At(staves_, index); }

namespace {

// A name of the part that stands beside its staves, between the first
// one's top and the last one's bottom (where the layout centres an
// imported name), is centred again on the staves there are when one comes
// or goes: measured once, it would stay beside the middle of staves no
// longer there. One standing at the part's top, as a new score's names
// do, or elsewhere keeps its place.
void CentreNamesAgain(TQSPart& part) {
  TQSMeasure* first = part.GetMeasure(0);
  const TQSScore* score = part.Score();
  // Needs a first measure and a positive score scale, since the scale turns the name's offset into
  // layout units below.
  if (!first || !score || score->Scale <= 0) return;
  // The part as the last layout placed it in the first system.
  const auto* slot = dynamic_cast<const TQSCalcMeasure*>(part.GetMeasureRecord(0));
  const TQSCalcSystem* system = slot ? slot->System : nullptr;
  const TQSCalcSystemPart* sp = system ? system->Parts.At(part.Index) : nullptr;
  // The system's entry must point back to this system and this part; otherwise the layout record
  // describes something else and nothing is changed.
  if (!sp || sp->System != system || sp->Part != &part) return;
  for (TQSItem* item : first->Items) {
    if (item->ItemType != kind::InstrumentName) continue;
    auto& name = static_cast<TQSLyric&>(*item);
    const int height = name.Fields.Height;
    // Names already set to be centred, never measured, or rotated keep their place.
    if (name.Centre == 1 || height == 0 || name.Fields.Width == 0 || name.Fields.Angle != 0) continue;
    // Staves drawn further apart for the notes between them stretch the
    // part but not the name's offset: a centred name is told by standing
    // within the staves, not by its offset.
    const int64_t top = int64_t{name.Fields.OffsetY} * score->Scale / 100;
    if (top <= 0 || top + height >= sp->Bottom - sp->Top) continue;
    name.Centre = 1;
    // Zeroing the size makes the layout measure the name again and centre it on the staves there
    // are now.
    name.Fields.Width = name.Fields.Height = 0;
  }
}

}  // namespace

void TQSPart::RegisterStaff(TQSStaff* staff, int index) {
  if (RegistrationSuspended) return;
  // Runs before the list changes, while the last layout still matches the staves it was made for.
  CentreNamesAgain(*this);
  InsertAt(staves_, staff, index);
  UpdateStaffIndexes();
  if (TQSScore* score = Score()) score->FireAddItemQuietly(staff);
}

void TQSPart::UnregisterStaff(TQSStaff* staff) {
  // A part going whole places nothing again: its names go with it, and
  // the layout it would read describes staves that are going.
  if (!going_) CentreNamesAgain(*this);
  if (TQSScore* score = Score()) score->ObjectGoing(staff);
  // The score is told first, while the staff is still listed.
  std::erase(staves_, staff);
  UpdateStaffIndexes();
}

TQSStaff* TQSPart::NewStaff() {
  auto* staff = new TQSStaff(this);
  // Only NewStaff lays the piece out again; the constructor alone does not, which is why loading
  // creates staves directly.
  piece_->Relayout();
  if (TQSScore* score = Score()) score->RefreshWindows();
  return staff;
}

void TQSPart::ClearStaves() { FreeAll(staves_); }

void TQSPart::UpdateStaffIndexes() {
  TQSScore* score = Score();
  for (int i = 0; i < StaffCount(); ++i) {
    TQSStaff* staff = staves_[static_cast<size_t>(i)];
    // Only staves whose index actually moves fire a change.
    if (staff->Index == i) continue;
    staff->Index = i;
    if (score) score->FireItemChangedQuietly(staff);
  }
}

// Numbers run across the whole part: two voices on staff 0 and one on staff 1 get 0, 1 and 2.
// notifyAll fires even for voices whose number stays.
void TQSPart::UpdateVoiceNumbers(bool notifyAll) {
  if (RenumberLock) return;
  TQSScore* score = Score();
  int number = 0;
  for (TQSStaff* staff : staves_)
    for (TQSVoice* voice : staff->VoiceList()) {
      const bool changed = voice->Number != number;
      voice->Number = number++;
      if ((changed || notifyAll) && score) score->FireItemChangedQuietly(voice);
    }
}

TQSMeasure* TQSPart::GetMeasure(int index) const { return At(measures_, index); }

void TQSPart::RegisterMeasure(TQSMeasure* measure) {
  // Unlike registering, unregistering below ignores the suspension.
  if (!RegistrationSuspended) AppendNumbered(measures_, measure);
}

// Unregistration does not depend on the suspension: a measure freed while
// it is set must not stay in the list.
void TQSPart::UnregisterMeasure(TQSMeasure* measure) { RemoveNumbered(measures_, measure); }

TQSMeasure* TQSPart::NewMeasure() { return new TQSMeasure(this); }

void TQSPart::ClearMeasures() { FreeAll(measures_); }

void TQSPart::UpdateMeasureIndexes() { Renumber(measures_); }

void TQSPart::AddItem(TQSItem* item) {
  if (!RegistrationSuspended) Items.Add(item);
}

void TQSPart::RemoveItem(TQSItem* item) { Items.Remove(item); }

TQSScore* TQSPart::ItemsGoingTo() const { return Score(); }

// ---------------------------------------------------------------- setters

// Names typed into a dialog keep the characters a text keeps.
void TQSPart::SetName(const std::string& value) {
  // The text is filtered before comparing, so input that differs only in dropped characters is no
  // change.
  const std::string kept = KeptText(value, true);
  if (Name == kept) return;
  Name = kept;
  if (TQSScore* score = Score()) score->FireItemChanged(this);
}

void TQSPart::SetShortName(const std::string& value) {
  const std::string kept = KeptText(value, true);
  if (ShortName == kept) return;
  ShortName = kept;
  if (TQSScore* score = Score()) score->FireItemChanged(this);
}

void TQSPart::SetInstrument(uint8_t value) {
  if (Fields.Instrument == value) return;
  Fields.Instrument = value;
  TQSScore* score = Score();
  // Without an OnItemChanged handler the new instrument is stored but nothing is recalculated or
  // fired; SetChannel behaves the same.
  if (score && score->OnItemChanged) {
    score->FireItemChanged(this);
    score->Recalculate(0, -1);
    score->FireChanged(this);
  }
}

void TQSPart::SetChannel(uint8_t value) {
  if (Fields.Channel == value) return;
  Fields.Channel = value;
  TQSScore* score = Score();
  if (score && score->OnItemChanged) {
    score->FireItemChanged(this);
    score->Recalculate(0, -1);
    score->FireChanged(this);
  }
}

// While the active view plays, a change of volume or pan is heard at once.
void TQSPart::SendController(int controller, uint8_t value, uint8_t notSetValue) {
  TQSScore* score = Score();
  TQSWindowLink* view = score ? score->ActiveWindow() : nullptr;
  if (!view || !view->Playing() || !view->OnPlayShort) return;
  // 255 means not set and sends notSetValue; any other value is clamped to the MIDI range. 0xB0
  // with the channel is a MIDI control change.
  const int data = value == 255 ? notSetValue : ClampMidiValue(value);
  view->OnPlayShort(this, 0xB0 | Channel(), controller, data);
}

void TQSPart::SetVolume(uint8_t value) {
  if (Fields.Volume == value) return;
  Fields.Volume = value;
  Changed();
  // Controller 7 is MIDI channel volume; not set sends the full 127.
  SendController(7, value, 127);
}

void TQSPart::SetPan(uint8_t value) {
  if (Fields.Pan == value) return;
  Fields.Pan = value;
  Changed();
  // Controller 10 is MIDI pan.
  SendController(10, value, 64);  // not set: the centre
}

void TQSPart::SetMute(bool value) {
  if ((Fields.Mute != 0) == value) return;
  Fields.Mute = value;
  Changed();
}

void TQSPart::SetTransport(int count, const TQSTransportRecord* records) {
  std::vector<TQSTransportRecord> value;
  // A null array or a count of 0 or less gives an empty list, which clears the transports.
  if (count > 0 && records) value.assign(records, records + count);
  if (value == Transports) return;
  Transports = std::move(value);
  if (TQSScore* score = Score()) {
    score->Recalculate(0, -1);
    score->FireChanged(this);
  }
}

void TQSPart::Changed() {
  if (TQSScore* score = Score()) score->NotifyChanged(this);
}

void TQSPart::Assign(const TObject& source) {
  auto* src = dynamic_cast<const TQSPart*>(&source);
  if (!src) RaiseAssignError(source.ClassName(), ClassName());
  if (src == this) return;
  ClearStaves();
  ClearMeasures();
  Fields = src->Fields;
  BlockSurplus = src->BlockSurplus;
  Name = src->Name;
  Spacing = src->Spacing;
  Transports = src->Transports;
  // Each NewStaff lays the piece out again; staves come before measures, and items are copied
  // last.
  for (TQSStaff* staff : src->staves_) NewStaff()->Assign(*staff);
  for (TQSMeasure* measure : src->measures_) NewMeasure()->Assign(*measure);
  CopyItems(src->Items, this);
  if (TQSScore* score = Score()) score->FireItemChanged(this);
}

// ---------------------------------------------------------------- lookups

TQSMeasureSlot* TQSPart::GetMeasureRecord(int measureIndex) const {
  // Measures past the last laid-out one use its slot: measure 12 with 9 laid out reads slot 9;
  // before any layout (-1) there is none.
  const int last = piece_->LastLaidOutMeasure;
  if (last < 0 || measureIndex < 0) return nullptr;
  const int i = std::min(measureIndex, last);
  return At(piece_->Slots, i);
}

int TQSPart::TransportShift() const { return qs::TransportShift(Transports); }

// Falls back to position itself when the measure does not exist or has no earlier timed start;
// NextEventPosition does the same forwards.
int TQSPart::PrevEventPosition(int measureIndex, int position) const {
  TQSMeasure* m = GetMeasure(measureIndex);
  const int start = m ? m->TimedStartBefore(position) : -1;
  return start >= 0 ? start : position;
}

int TQSPart::NextEventPosition(int measureIndex, int position) const {
  TQSMeasure* m = GetMeasure(measureIndex);
  const int start = m ? m->TimedStartAfter(position) : -1;
  return start >= 0 ? start : position;
}

// Walks the measures' lengths from position on until length is used up;
// the end may reach measure 10001 at the most. leaveAtEnd: an end exactly
// at a measure's end lies at the start of the next measure.
TQSPart::TSpanEnd TQSPart::FindSpanEnd(int measureIndex, int position, int length, bool leaveAtEnd) const {
  // Example with 960-tick measures, from measure 0 tick 480, length 960: 480 is left after measure
  // 0, so the end is {1, 480}. Length 480 from tick 480 gives {0, 960}, or {1, 0} with leaveAtEnd.
  // A missing slot counts as length 0, so the walk goes on up to kLastMeasure.
  constexpr int kLastMeasure = 10001;
  int m = measureIndex, start = position, left = length;
  while (m < kLastMeasure) {
    TQSMeasureSlot* slot = GetMeasureRecord(m);
    const int toEnd = (slot ? slot->LengthFor(m) : 0) - start;
    if (leaveAtEnd ? toEnd > left : toEnd >= left) break;
    left -= std::max(toEnd, 0);
    start = 0;
    ++m;
  }
  return {m, start + left};
}

int TQSPart::SnapLengthBack(int measureIndex, int position, int length) const {
  // Lengths starting outside the part or before any layout are returned unchanged;
  // SnapLengthForward checks the same.
  if (measureIndex < 0 || measureIndex >= MeasureCount() || !GetMeasureRecord(measureIndex)) return length;
  TSpanEnd end = FindSpanEnd(measureIndex, position, length, false);
  TQSMeasure* m = GetMeasure(end.Measure);
  // Shortens the span to the last timed start at or before its end: a length of 480 ending at tick
  // 700 with an event at 600 becomes 380. With no start before, the end is pulled back to tick 0
  // of its measure, never below length 0.
  const int start = m ? std::max(m->TimedStartBefore(end.Tick), 0) : 0;
  return std::max(0, length + start - end.Tick);
}

int TQSPart::SnapLengthForward(int measureIndex, int position, int length) const {
  if (measureIndex < 0 || measureIndex >= MeasureCount() || !GetMeasureRecord(measureIndex)) return length;
  TSpanEnd end = FindSpanEnd(measureIndex, position, length, true);
  TQSMeasure* m = GetMeasure(end.Measure);
  const int start = m ? m->TimedStartAfter(end.Tick) : -1;
  // Lengthens the span to the next timed start after its end, or else to the end of the measure
  // the span ends in.
  if (start >= 0) return length + start - end.Tick;
  TQSMeasureSlot* slot = GetMeasureRecord(end.Measure);
  return length + (slot ? slot->LengthFor(end.Measure) : end.Tick) - end.Tick;
}

void TQSPart::SetLeftOffset(int value, bool replace) {
  TQSScore* score = Score();
  TQSWindowLink* view = score ? score->ActiveWindow() : nullptr;
  if (!view) return;
  // The offset belongs to the system holding the active view's cursor; without a view nothing
  // changes.
  const int index = view->CursorSystemIndex();
  // The table is stored with a 16-bit count.
  if (index < 0 || index >= 0xFFFF) return;
  TQSSpacingTable& table = Spacing.LeftOffsets;
  // The table grows with zeros up to the cursor's system.
  if (static_cast<int>(table.size()) <= index) table.resize(static_cast<size_t>(index) + 1, 0);
  // Example: a stored 100 and value 5 give 140, or 40 with replace; the sum is clamped to the
  // 16-bit range.
  const int v = (replace ? 0 : table[static_cast<size_t>(index)]) + value * 8;
  table[static_cast<size_t>(index)] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// ---------------------------------------------------------------- record

void TQSPart::LoadFromStream(TStream& s) {
  TRegistrationOpen open(RegistrationSuspended);
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    if (r.Has(2)) Name = ReadStreamString(s);
    if (r.Has(3)) {
      const int count = ReadListCount(s, kLeastRecordBytes, "Error reading staffs", kMaxChildCount);
      // Staves are made directly, not through NewStaff, so loading does not lay the piece out once
      // per staff.
      for (int i = 0; i < count; ++i) (new TQSStaff(this))->LoadFromStream(s);
    }
    if (r.Has(4)) {
      const int count = ReadListCount(s, kLeastRecordBytes, "Error reading measures");
      for (int i = 0; i < count; ++i) NewMeasure()->LoadFromStream(s);
    }
    if (r.Has(5)) {
      const int count = ReadListCount(s, kLeastItemBytes, "Error reading score items");
      for (int i = 0; i < count; ++i) ReadItem(s, this);
    }
    // Spacing reads its own sections starting at 6; transports follow in section 11.
    Spacing.Read(r, 6);
    if (r.Has(11)) {
      // The count is read first, then two signed 16-bit values per record, the first taken as
      // unsigned.
      const uint16_t count = s.ReadU16();
      const std::vector<int16_t> values = ReadRecordI16s(r, size_t{count} * 2);
      Transports.resize(count);
      for (size_t i = 0; i < count; ++i)
        Transports[i] = {static_cast<uint16_t>(values[2 * i]), values[2 * i + 1]};
    }
  });
  if (TQSScore* score = Score()) score->FireItemChangedQuietly(this);
}

void TQSPart::SaveToStream(TStream& s) const {
  // All eleven sections are always written, in the order LoadFromStream reads them.
  TRecordWriter w(s, 11);
  WriteFields(s, Fields, BlockSurplus);
  WriteStreamString(s, Name);
  WriteCount16(s, staves_.size(), "staff list", kMaxChildCount);
  for (TQSStaff* staff : staves_) staff->SaveToStream(s);
  WriteCount16(s, measures_.size(), "measure list");
  for (TQSMeasure* measure : measures_) measure->SaveToStream(s);
  WriteItemList(s, Items);
  Spacing.Write(s);
  WriteTransportRecords(s, Transports);
  w.Finish();
}

}  // namespace qs
