/*
 * Implements columns and pieces: a piece owns its parts and its columns, each of which adds itself
 * to the piece in its constructor and removes itself when freed. Setters compare before they store
 * and then notify the score; changing the upbeat or adding a part also makes the score lay the
 * piece out again. Records are read and written section by section, in the same order on both
 * sides. The remaining methods answer lookups over the layout slots, the column breaks, the coda
 * signs and the parts' event starts.
 */
#include "score/piece.h"

#include "score/calcrecords.h"
#include "score/codasign.h"

#include <algorithm>

#include "base/exceptions.h"
#include "base/text.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/score.h"
#include "score/slot.h"
#include "score/timing.h"
#include "score/tree.h"

namespace qs {

// ---------------------------------------------------------------- column

void TQSColumn::TFields::Visit(TBlockIO& b) {
  // The block is 10 bytes, then the page break, the system break, one byte and the meter:
  // 10+2+1+1+2 = 16 bytes, kBlockSize.
  b.Bytes(Further0);
  b.U16(PageBreak);
  b.U8(SystemBreak);
  b.U8(Further13);
  b.U16(Meter);
}

// The owner is checked before anything is registered, so a failed construction leaves the piece's
// list untouched.
TQSColumn::TQSColumn(TQSPiece* piece) : piece_(piece) {
  if (!piece) throw Exception("Is not owner of the Piece");
  piece->AppendColumn(this);
}

TQSColumn::~TQSColumn() {
  // Set first, so ItemsGoingTo gives null while Clear frees the items; the column leaves the
  // piece's list only after its items are gone.
  going_ = true;
  if (TQSScore* score = piece_->Score()) score->ObjectGoing(this);
  Clear();
  piece_->RemoveColumn(this);
}

void TQSColumn::AddItem(TQSItem* item) {
  // Items made while registration is suspended are not added here.
  if (!RegistrationSuspended) Items.Add(item);
}

void TQSColumn::RemoveItem(TQSItem* item) { Items.Remove(item); }

TQSScore* TQSColumn::ItemsGoingTo() const { return going_ ? nullptr : piece_->Score(); }

void TQSColumn::Assign(const TObject& source) {
  auto* src = dynamic_cast<const TQSColumn*>(&source);
  // Self-assignment copies nothing.
  if (!src) RaiseAssignError(source.ClassName(), ClassName());
  if (src != this) AssignItemContainer(*this, *src);
}

void TQSColumn::DeleteMeasureRests() {
  // Walks from the last index down, so a removal at i leaves the lower indexes still to be visited
  // in place.
  for (int i = ItemCount() - 1; i >= 0; --i)
    if (GetItem(i)->ItemType == kind::MultiRest) delete GetItem(i);
}

void TQSColumn::LoadFromStream(TStream& s) {
  TRegistrationOpen open(RegistrationSuspended);
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    if (r.Has(2)) {
      // The count is checked against the least bytes an item takes before any item is read.
      const int count = ReadListCount(s, kLeastItemBytes, "Error reading column items");
      for (int i = 0; i < count; ++i) ReadItem(s, this);
    }
    if (r.Has(3)) ReadSpacingTable(r, Spacing);
  });
}

void TQSColumn::SaveToStream(TStream& s) const { WriteItemsRecord(s, Fields, BlockSurplus, Items, Spacing); }

// ---------------------------------------------------------------- piece

void TQSPiece::TFields::Visit(TBlockIO& b) {
  // 4+2+2+12 = 20 bytes, kBlockSize.
  b.Bytes(Further0);
  b.I16(Tempo);
  b.U16(Auftakt);
  b.Bytes(Further8);
}

TQSPiece::TQSPiece(TQSScore* score) : score_(score) {
  if (!score) throw Exception("Is not owner of the Score");
  score->AppendPiece(this);
}

TQSPiece::~TQSPiece() {
  // Parts and columns are freed before the piece leaves the score's list.
  ClearParts();
  ClearColumns();
  score_->RemovePiece(this);
}

int TQSPiece::GetIndex() const {
  const auto& pieces = score_->PieceList();
  auto it = std::find(pieces.begin(), pieces.end(), this);
  // -1 for a piece the score does not list.
  return it == pieces.end() ? -1 : static_cast<int>(it - pieces.begin());
}

int TQSPiece::Tempo() const { return SafeTempo(Fields.Tempo); }

void TQSPiece::SetName(const std::string& value) {
  // A name typed into a dialog keeps the characters a text keeps.
  const std::string kept = KeptText(value, true);
  // The filtered text is compared, so a value that differs only in dropped characters changes
  // nothing and fires nothing.
  if (Name == kept) return;
  Name = kept;
  score_->NotifyChanged(this);
}

void TQSPiece::SetTempo(int value) {
  // Out-of-range values are clamped, not wrapped: 40000 is stored as 32767.
  const auto tempo = static_cast<int16_t>(std::clamp(value, -32768, 32767));
  if (Fields.Tempo == tempo) return;
  Fields.Tempo = tempo;
  score_->FireChanged(this);
}

void TQSPiece::SetAuftakt(uint16_t value) {
  if (Fields.Auftakt == value) return;
  Fields.Auftakt = value;
  // The piece is recalculated and the windows refreshed before the change is fired.
  score_->RecalculatePiece(Index);
  score_->RefreshWindows();
  score_->FireChanged(this);
}

TQSPart* TQSPiece::GetPart(int index) const { return At(parts_, index); }

void TQSPiece::InsertPart(TQSPart* part, int index) {
  // While suspended, nothing is inserted, renumbered or announced.
  if (RegistrationSuspended) return;
  InsertAt(parts_, part, index);
  UpdatePartIndexes();
  score_->FireAddItemQuietly(part);
}

// Unregistration does not depend on the suspension: a child freed while it
// is set must not stay in its list. One that never was in it goes unnoticed.
void TQSPiece::RemovePart(TQSPart* part) {
  // The score hears of the part before it leaves the list; the remaining parts are renumbered.
  if (std::find(parts_.begin(), parts_.end(), part) == parts_.end()) return;
  score_->ObjectGoing(part);
  std::erase(parts_, part);
  UpdatePartIndexes();
}

void TQSPiece::ForgetLayout() {
  // Visits is not cleared: its records stay for reuse.
  Slots.clear();
  VisitCount = 0;
  PassVisits.clear();
  LastLaidOutMeasure = -1;
}

int TQSPiece::MeasurePage(int measureIndex) const {
  // Unlike the row lookups, a measure beyond the last laid-out one gives -1 rather than the last
  // system's page.
  if (measureIndex < 0 || measureIndex > LastLaidOutMeasure) return -1;
  auto* slot = dynamic_cast<const TQSCalcMeasure*>(At(Slots, measureIndex));
  return slot && slot->System ? slot->System->Page : -1;
}

int TQSPiece::FirstMeasureOfBreakRun(int measureIndex) const {
  // Example: measureIndex 10 with page breaks in columns 3 and 7: m runs from 9 down, EndsPage(7)
  // holds, and 8 is returned. A measure beyond the columns starts from the last column.
  for (int m = std::min(measureIndex, ColumnCount()) - 1; m >= 0; --m)
    if (EndsPage(m)) return m + 1;
  return 0;
}

bool TQSPiece::EndsSystem(int measureIndex) const {
  const TQSColumn* column = GetColumn(measureIndex);
  // A page break counts as a system break.
  return column && (column->Fields.SystemBreak || column->Fields.PageBreak > 0);
}

bool TQSPiece::EndsPage(int measureIndex) const {
  const TQSColumn* column = GetColumn(measureIndex);
  return column && column->Fields.PageBreak > 0;
}

TQSPart* TQSPiece::AddPart() {
  auto* part = new TQSPart(this);
  score_->RecalculatePiece(Index);
  score_->RefreshWindows();
  return part;
}

void TQSPiece::ClearParts() { FreeAll(parts_); }

void TQSPiece::UpdatePartIndexes() { Renumber(parts_); }

TQSColumn* TQSPiece::GetColumn(int index) const { return At(columns_, index); }

bool TQSPiece::IsFine(const TQSItem& codaSign) const {
  // Count is the number of coda signs up to the last one seen, and the whole count when this sign
  // is the last.
  if (codaSign.ItemType != kind::Coda) return false;
  int count = 0;
  bool seen = false;
  for (const TQSColumn* column : columns_)
    if (column)
      for (const TQSItem* item : column->Items) {
        if (item->ItemType != kind::Coda) continue;
        ++count;
        if (item == &codaSign) seen = true;
        else if (seen) return false;  // a later sign: paired or not, this one is not the last
      }
  // A sign a file showed alone stays that sign.
  if (!seen || count % 2 == 0) return false;
  const auto* mark = dynamic_cast<const TQSMark*>(&codaSign);
  return !mark || !(mark->Fields.Style & kCodaShownAsSign);
}

std::string TQSPiece::JumpWords(const TQSItem& jump) const {
  const int k = jump.ItemType;
  if (k != kind::DaCapo && k != kind::DalSegno && k != kind::Coda) return {};
  // Words a file gave the mark win over any built text.
  if (const auto* mark = dynamic_cast<const TQSMark*>(&jump); mark && !mark->Words.empty()) return mark->Words;
  if (k == kind::Coda) return IsFine(jump) ? kFineWords : "";
  const std::string words = k == kind::DaCapo ? kDaCapoWords : kDalSegnoWords;
  // The coda signs in the piece's order, each with whether it stands in
  // the jump's column or before it.
  std::vector<std::pair<const TQSItem*, bool>> codas;
  // Stays true through the jump's own column, so a sign in that column counts as before it.
  bool before = true;
  for (const TQSColumn* column : columns_) {
    if (!column) continue;
    bool holdsJump = false;
    for (const TQSItem* item : column->Items) {
      if (item->ItemType == kind::Coda) codas.emplace_back(item, before);
      holdsJump = holdsJump || item == &jump;
    }
    if (holdsJump) before = false;
  }
  const char* ending = "";
  // Only the first sign of each pair is checked; a later pair before the jump overrides an earlier
  // one. Example: S1 before the jump, S2 after: S1 is not the Fine (count 2) and has a partner,
  // giving " al Coda".
  for (size_t i = 0; i < codas.size(); i += 2) {
    if (!codas[i].second) break;
    if (IsFine(*codas[i].first)) ending = " al Fine";
    else if (i + 1 < codas.size()) ending = " al Coda";
  }
  return words + ending;
}

void TQSPiece::AppendColumn(TQSColumn* column) {
  // Columns made while registration is suspended are not appended.
  if (!RegistrationSuspended) AppendNumbered(columns_, column);
}

void TQSPiece::RemoveColumn(TQSColumn* column) { RemoveNumbered(columns_, column); }

TQSColumn* TQSPiece::AddColumn() { return new TQSColumn(this); }

void TQSPiece::ClearColumns() { FreeAll(columns_); }

void TQSPiece::RenumberColumns() { Renumber(columns_); }

void TQSPiece::Relayout() { score_->RecalculatePiece(Index); }

int TQSPiece::FreeChannel() const {
  // Compares the low four bits of each part's channel. Example: parts on channels 1 and 2 give 3;
  // a part on channel 9 changes nothing.
  for (int channel = 1; channel <= 15; ++channel) {
    if (channel == 9) continue;  // the percussion channel
    if (std::none_of(parts_.begin(), parts_.end(), [channel](TQSPart* p) { return p->Channel() == channel; }))
      return channel;
  }
  return -1;
}

int TQSPiece::PrevItemStart(int measureIndex, int position) const {
  int best = -1;
  for (TQSPart* part : parts_)
    if (TQSMeasure* m = part->GetMeasure(measureIndex)) best = std::max(best, m->TimedStartBefore(position));
  return best >= 0 ? best : position;
}

int TQSPiece::NextItemStart(int measureIndex, int position, bool toMeasureEnd) const {
  int best = -1;
  for (TQSPart* part : parts_)
    if (TQSMeasure* m = part->GetMeasure(measureIndex)) {
      const int start = m->TimedStartAfter(position);
      // Keeps the smallest start of 0 or more over all parts.
      if (start >= 0 && (best < 0 || start < best)) best = start;
    }
  if (best >= 0) return best;
  TQSMeasureSlot* slot = At(Slots, measureIndex);
  // With no later start, the measure's length when asked and a slot exists, else position itself.
  return toMeasureEnd && slot ? slot->LengthFor(measureIndex) : position;
}

void TQSPiece::Assign(const TObject& source) {
  auto* src = dynamic_cast<const TQSPiece*>(&source);
  if (!src) RaiseAssignError(source.ClassName(), ClassName());
  if (src == this) return;
  Fields = src->Fields;
  BlockSurplus = src->BlockSurplus;
  Spacing = src->Spacing;
  ByteTable = src->ByteTable;
  // The old children are freed before the copies are made; each copy is built first and then
  // assigned from the source child.
  ClearParts();
  ClearColumns();
  for (TQSPart* part : src->parts_) (new TQSPart(this))->Assign(*part);
  for (TQSColumn* column : src->columns_) AddColumn()->Assign(*column);
  score_->FireItemChanged(this);
}

void TQSPiece::LoadFromStream(TStream& s) {
  // The guard holds the suspension flag for the whole read.
  TRegistrationOpen open(RegistrationSuspended);
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    if (r.Has(2)) Name = ReadStreamString(s);
    if (r.Has(3)) {
      // Parts are limited to kMaxChildCount, the same limit SaveToStream writes with.
      const int count = ReadListCount(s, kLeastRecordBytes, "Error reading parts", kMaxChildCount);
      // A part read is no part added: the piece is laid out once it is
      // whole (a pass over it half read would find the layout records of
      // the piece that stood at its place before).
      for (int i = 0; i < count; ++i) (new TQSPart(this))->LoadFromStream(s);
    }
    if (r.Has(4)) {
      const int count = ReadListCount(s, kLeastRecordBytes, "Error reading columns");
      for (int i = 0; i < count; ++i) AddColumn()->LoadFromStream(s);
    }
    // The spacing tables take the sections from 5 on.
    Spacing.Read(r, 5);
    if (r.Has(10)) ReadByteTable(r, ByteTable);
  });
  score_->FireItemChangedQuietly(this);
}

void TQSPiece::SaveToStream(TStream& s) const {
  // The sections go out in the order LoadFromStream reads them: fields, name, parts, columns,
  // spacing, byte table.
  TRecordWriter w(s, 10);
  WriteFields(s, Fields, BlockSurplus);
  WriteStreamString(s, Name);
  WriteCount16(s, parts_.size(), "part list", kMaxChildCount);
  for (TQSPart* part : parts_) part->SaveToStream(s);
  WriteCount16(s, columns_.size(), "column list");
  for (TQSColumn* column : columns_) column->SaveToStream(s);
  Spacing.Write(s);
  WriteByteTable(s, ByteTable);
  // The record is completed only after every section has been written.
  w.Finish();
}

}  // namespace qs
