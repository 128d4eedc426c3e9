#include "score/undo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/partrows.h"
#include "score/piece.h"
#include "base/text.h"
#include "score/record.h"
#include "score/score.h"
#include "score/transport.h"
#include "score/undoentries.h"

namespace qs {

// ---------------------------------------------------------------- lists

namespace {
TQSUndoRecord* RecordAt(const std::vector<std::unique_ptr<TQSUndoRecord>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
}

// A new record, or nullptr when none can be made (the edit goes on
// unrecorded).
std::unique_ptr<TQSUndoRecord> NewRecord(uint8_t action, const std::string& caption) noexcept {
  try {
    auto record = std::make_unique<TQSUndoRecord>();
    record->Action = action;
    record->Caption = caption;
    return record;
  } catch (...) {
    return nullptr;
  }
}
}  // namespace

TQSUndoRecord* TQSScore::GetUndoRecord(int index) const { return RecordAt(UndoList, index); }
TQSUndoRecord* TQSScore::GetRedoRecord(int index) const { return RecordAt(RedoList, index); }

TQSUndoRecord* TQSScore::BeginUndo(uint8_t action, const std::string& caption) {
  if (UndoSuspended()) return nullptr;
  if (!RedoList.empty()) {
    ClearRedo();
    Fire(OnUndoChanged, this);
  }
  return BeginMirrorUndo(action, caption);
}

TQSUndoRecord* TQSScore::BeginMirrorUndo(uint8_t action, const std::string& caption) {
  entryStep_ = nullptr;
  if (UndoSuspended()) return nullptr;
  std::unique_ptr<TQSUndoRecord> record = NewRecord(action, caption);
  if (!record) return nullptr;
  TQSUndoRecord* result = record.get();
  result->Serial = ++undoSerial_;
  UndoList.push_back(std::move(record));
  // The record just opened always stays, even when MaxUndo is below 2:
  // the command is about to write into it.
  while (UndoCount() >= MaxUndo && UndoCount() > 1) UndoList.erase(UndoList.begin());
  Fire(OnUndoChanged, this);
  return result;
}

void TQSScore::RecordMeasuresMade(const std::vector<TQSMeasure*>& made) {
  if (!entryStep_ || UndoList.empty() || UndoList.back().get() != entryStep_) return;
  for (TQSMeasure* measure : made) SaveUndoMeasureEntry(entryStep_, measure, undostructure::Inserted);
}

TQSUndoRecord* TQSScore::BeginRedo(uint8_t action, const std::string& caption) {
  entryStep_ = nullptr;
  std::unique_ptr<TQSUndoRecord> record = NewRecord(action, caption);
  if (!record) return nullptr;
  while (RedoCount() >= MaxUndo && RedoCount() > 0) RedoList.erase(RedoList.begin());
  TQSUndoRecord* result = record.get();
  RedoList.push_back(std::move(record));
  Fire(OnUndoChanged, this);
  return result;
}

// ---------------------------------------------------------------- writers

namespace undoentry {

namespace {

// Runs write at the stream's end; on any failure cuts the stream back to
// where it was. True when the entry is complete. The steps stay in memory:
// their texts are kept whole, whatever the data code page.
template <class F>
bool Append(TMemoryStream& s, F&& write) noexcept {
  const int64_t size = s.Size();
  TLosslessTextScope steps;
  try {
    s.Seek(0, SeekOrigin::End);
    write(s);
    return true;
  } catch (...) {
    try {
      s.SetSize(size);
      s.Seek(0, SeekOrigin::End);
    } catch (...) {
    }
    return false;
  }
}

// Writes the stream position reached into the end field at endField.
void PatchEnd(TStream& s, int64_t endField) {
  const int64_t end = s.Position();
  if (end > std::numeric_limits<int32_t>::max()) throw EWriteError("Undo record too large");
  s.SetPosition(endField);
  s.WriteI32(static_cast<int32_t>(end));
  s.Seek(0, SeekOrigin::End);
}

TQSCursorPosition ViewCursor(TQSScore& score) { return score.ActiveWindow()->CursorPosition; }

template <class Body>
void Tagged(TQSScore& score, TQSUndoRecord* record, uint8_t tag, const TQSCursorPosition& cursor, Body&& body) {
  const bool done = Append(record->Snapshot, [&](TStream& s) {
    s.WriteU8(tag);
    const int64_t endField = s.Position();
    s.WriteI32(0);
    s.WriteU8(static_cast<uint8_t>(score.ViewStyle));
    for (int32_t v : {cursor.Page, cursor.Piece, cursor.Part, cursor.Measure, cursor.Staff, cursor.Voice, cursor.Tick})
      s.WriteI32(v);
    body(s);
    PatchEnd(s, endField);
  });
  if (done) ++record->EntryCount;
}

bool Ready(TQSScore& score, TQSUndoRecord* record) { return record && score.ActiveWindow(); }

// The records of every measure of the part, counted.
void WriteMeasures(TStream& s, TQSPart& part) {
  WriteCount16(s, static_cast<size_t>(part.MeasureCount()), "measure list");
  for (TQSMeasure* m : part.MeasureList()) m->SaveToStream(s);
}

std::vector<TQSMeasure*> MeasuresOf(TQSMeasure& measure) { return {&measure}; }
std::vector<TQSMeasure*> MeasuresOf(TQSPart& part) { return part.MeasureList(); }
std::vector<TQSMeasure*> MeasuresOf(TQSStaff& staff) { return MeasuresOf(*staff.Part()); }
std::vector<TQSMeasure*> MeasuresOf(TQSVoice& voice) { return MeasuresOf(*voice.Staff()); }
std::vector<TQSMeasure*> MeasuresOf(TQSPiece& piece) {
  std::vector<TQSMeasure*> all;
  for (TQSPart* part : piece.PartList()) all.insert(all.end(), part->MeasureList().begin(), part->MeasureList().end());
  return all;
}

// After an object's record: the places, among the ties and slurs of its
// measures, of those whose curve the layout chose. A measure's record does
// not tell, and a curve read back without it would stay as it is at every
// later pass, as one the user shaped.
template <class Object>
void WriteLayoutCurves(TStream& s, Object& object) {
  std::vector<int32_t> chosen;
  int32_t at = 0;
  auto note = [&](TQSLiga& liga) {
    if (liga.LayoutChoosesCurve()) chosen.push_back(at);
    ++at;
  };
  for (TQSMeasure* m : MeasuresOf(object)) ForEachLiga(m->Items, note);
  s.WriteI32(static_cast<int32_t>(chosen.size()));
  for (int32_t place : chosen) s.WriteI32(place);
}

}  // namespace

void ClearTextLines(TQSItem& item) {
  if (auto* text = dynamic_cast<TQSText*>(&item)) text->ClearLines();
  else if (auto* lyric = dynamic_cast<TQSLyric*>(&item)) lyric->Lines.clear();
}

bool IsTextKind(uint8_t k) {
  return k == kind::Lyric || k == kind::Term || k == kind::InstrumentName || k == kind::Text;
}

namespace {

// The cursor of the view moved onto the object (-1: the level is not the
// object's); where it leaves the view's piece, part or staff, the levels
// below start from the first, so that the replay finds them.
TQSCursorPosition ObjectCursor(TQSScore& score, int piece, int part, int staff, int voice) {
  TQSCursorPosition cursor = ViewCursor(score);
  bool moved = cursor.Piece != piece;
  if (moved) cursor.Measure = cursor.Tick = 0;
  cursor.Piece = piece;
  auto level = [&moved](int32_t& at, int index) {
    if (index >= 0) {
      moved = moved || at != index;
      at = index;
    } else if (moved) {
      at = 0;
    }
  };
  level(cursor.Part, part);
  level(cursor.Staff, staff);
  level(cursor.Voice, voice);
  return cursor;
}

}  // namespace

// The entry of a piece, part, staff or voice names it by its own place,
// wherever the active view's cursor stands (a paste from another view, a
// part appended after the cursor's): the replay finds it, or makes it
// again, there.
void Piece(TQSScore& score, TQSUndoRecord* record, TQSPiece& piece, bool withBody) {
  if (!Ready(score, record)) return;
  Tagged(score, record, undotag::Piece, ObjectCursor(score, piece.Index, -1, -1, -1), [&](TStream& s) {
    if (!withBody) return;
    piece.SaveToStream(s);
    WriteLayoutCurves(s, piece);
  });
}

void Part(TQSScore& score, TQSUndoRecord* record, TQSPart& part, bool withBody) {
  if (!Ready(score, record)) return;
  Tagged(score, record, undotag::Part, ObjectCursor(score, part.Piece()->Index, part.Index, -1, -1),
         [&](TStream& s) {
           if (!withBody) return;
           part.SaveToStream(s);
           WriteLayoutCurves(s, part);
         });
}

void Staff(TQSScore& score, TQSUndoRecord* record, TQSStaff& staff, bool withBody) {
  if (!Ready(score, record)) return;
  const TQSPart& part = *staff.Part();
  Tagged(score, record, undotag::Staff, ObjectCursor(score, part.Piece()->Index, part.Index, staff.Index, -1),
         [&](TStream& s) {
           if (!withBody) return;
           staff.SaveToStream(s);
           WriteMeasures(s, *staff.Part());
           WriteLayoutCurves(s, staff);
         });
}

void Voice(TQSScore& score, TQSUndoRecord* record, TQSVoice& voice, bool withBody) {
  if (!Ready(score, record)) return;
  const TQSStaff& staff = *voice.Staff();
  const TQSPart& part = *staff.Part();
  Tagged(score, record, undotag::Voice,
         ObjectCursor(score, part.Piece()->Index, part.Index, staff.Index, voice.Index), [&](TStream& s) {
           if (!withBody) return;
           voice.SaveToStream(s);
           WriteMeasures(s, *voice.Staff()->Part());
           WriteLayoutCurves(s, voice);
         });
}

void Measure(TQSScore& score, TQSUndoRecord* record, TQSMeasure& measure, int index, bool withBody) {
  if (!Ready(score, record)) return;
  TQSCursorPosition cursor = ViewCursor(score);
  cursor.Piece = measure.Part()->Piece()->Index;
  cursor.Part = measure.Part()->Index;
  cursor.Measure = index >= 0 ? index : measure.Index;
  Tagged(score, record, undotag::Measure, cursor, [&](TStream& s) {
    if (!withBody) return;
    measure.SaveToStream(s);
    WriteLayoutCurves(s, measure);
  });
}

void Column(TQSScore& score, TQSUndoRecord* record, TQSColumn& column, int index, bool withBody) {
  if (!Ready(score, record)) return;
  TQSCursorPosition cursor = ViewCursor(score);
  cursor.Piece = column.Piece()->Index;
  cursor.Measure = index >= 0 ? index : column.Index;
  Tagged(score, record, undotag::Column, cursor, [&](TStream& s) {
    if (withBody) column.SaveToStream(s);
  });
}

void Item(TQSScore& score, TQSUndoRecord* record, TQSItem& item) {
  if (!Ready(score, record)) return;
  Tagged(score, record, undotag::Item, ViewCursor(score), [&](TStream& s) {
    s.WriteI32(item.IndexInOwner());
    s.WriteU8(item.ItemType);
    item.SaveToStream(s);
  });
}

void Properties(TQSScore& score, TQSUndoRecord* record, TQSPiece& piece) {
  if (!Ready(score, record)) return;
  Tagged(score, record, undotag::Piece, ObjectCursor(score, piece.Index, -1, -1, -1), [&](TStream& s) {
    WriteStreamString(s, piece.Name);
    s.WriteI16(piece.Fields.Tempo);
    s.WriteU16(piece.Fields.Auftakt);
  });
}

void Properties(TQSScore& score, TQSUndoRecord* record, TQSPart& part) {
  if (!Ready(score, record)) return;
  Tagged(score, record, undotag::Part, ObjectCursor(score, part.Piece()->Index, part.Index, -1, -1),
         [&](TStream& s) {
           WriteStreamString(s, part.Name);
           for (uint8_t v : {part.Fields.Instrument, part.Fields.Channel, part.Fields.Volume, part.Fields.Pan,
                             part.Fields.Mute})
             s.WriteU8(v);
           WriteTransportRecords(s, part.Transports);
         });
}

void Properties(TQSScore& score, TQSUndoRecord* record, TQSStaff& staff) {
  if (!Ready(score, record)) return;
  const TQSPart& part = *staff.Part();
  Tagged(score, record, undotag::Staff, ObjectCursor(score, part.Piece()->Index, part.Index, staff.Index, -1),
         [&](TStream& s) {
           const TQSStaff::TFields& f = staff.Fields;
           for (uint8_t v : {f.Mute, f.LineCount, f.Tablature, f.FretCount, f.Scale, f.Stems}) s.WriteU8(v);
           s.WriteBuffer(staff.Tuning, TQSStaff::kMaxLines);
         });
}

void Properties(TQSScore& score, TQSUndoRecord* record, TQSVoice& voice) {
  if (!Ready(score, record)) return;
  const TQSStaff& staff = *voice.Staff();
  const TQSPart& part = *staff.Part();
  Tagged(score, record, undotag::Voice,
         ObjectCursor(score, part.Piece()->Index, part.Index, staff.Index, voice.Index), [&](TStream& s) {
           for (uint8_t v : {voice.Fields.Instrument, voice.Fields.Channel, voice.Fields.Mute}) s.WriteU8(v);
         });
}

template <class Object>
void ReadLayoutCurves(TStream& s, Object& object) {
  if (s.Remaining() < 4) return;
  const int64_t count = s.ReadI32();
  if (count < 0 || count > s.Remaining() / 4) return;
  std::vector<int32_t> chosen(static_cast<size_t>(count));
  for (int32_t& place : chosen) place = s.ReadI32();
  size_t next = 0;
  int32_t at = 0;
  auto mark = [&](TQSLiga& liga) {
    if (next < chosen.size() && chosen[next] == at) {
      liga.RememberLayoutCurve();
      ++next;
    }
    ++at;
  };
  for (TQSMeasure* m : MeasuresOf(object)) ForEachLiga(m->Items, mark);
}
template void ReadLayoutCurves(TStream&, TQSPiece&);
template void ReadLayoutCurves(TStream&, TQSPart&);
template void ReadLayoutCurves(TStream&, TQSStaff&);
template void ReadLayoutCurves(TStream&, TQSVoice&);
template void ReadLayoutCurves(TStream&, TQSMeasure&);

// The bodies are read in full before anything is changed, so that a short
// entry leaves the object as it was.
void ReadProperties(TStream& s, TQSPiece& piece) {
  std::string name = ReadStreamString(s);
  const int16_t tempo = s.ReadI16();
  const uint16_t auftakt = s.ReadU16();
  piece.Name = std::move(name);
  piece.Fields.Tempo = tempo;
  piece.Fields.Auftakt = auftakt;
}

void ReadProperties(TStream& s, TQSPart& part) {
  std::string name = ReadStreamString(s);
  std::array<uint8_t, 5> bytes{};
  for (uint8_t& b : bytes) b = s.ReadU8();
  std::vector<TQSTransportRecord> transports = ReadTransportRecords(s);
  part.Name = std::move(name);
  part.Fields.Instrument = bytes[0];
  part.Fields.Channel = bytes[1];
  part.Fields.Volume = bytes[2];
  part.Fields.Pan = bytes[3];
  part.Fields.Mute = bytes[4];
  part.Transports = std::move(transports);
}

void ReadProperties(TStream& s, TQSStaff& staff) {
  std::array<uint8_t, 6> bytes{};
  for (uint8_t& b : bytes) b = s.ReadU8();
  uint8_t tuning[TQSStaff::kMaxLines] = {};
  s.ReadBuffer(tuning, TQSStaff::kMaxLines);
  TQSStaff::TFields& f = staff.Fields;
  f.Mute = bytes[0];
  f.LineCount = std::min<uint8_t>(bytes[1], TQSStaff::kMaxLines);
  f.Tablature = bytes[2];
  f.FretCount = bytes[3];
  f.Scale = bytes[4] ? bytes[4] : 100;
  f.Stems = bytes[5];
  std::copy(std::begin(tuning), std::end(tuning), staff.Tuning);
}

void ReadProperties(TStream& s, TQSVoice& voice) {
  std::array<uint8_t, 3> bytes{};
  for (uint8_t& b : bytes) b = s.ReadU8();
  voice.Fields.Instrument = bytes[0];
  voice.Fields.Channel = bytes[1];
  voice.Fields.Mute = bytes[2];
}

void Text(TQSScore& score, TQSUndoRecord* record, TQSItem& item) {
  if (!Ready(score, record) || !IsTextKind(item.ItemType)) return;
  // Lyrics and the other staff texts are found again through their measure.
  TQSMeasure* measure = nullptr;
  if (item.ItemType != kind::Text) {
    measure = item.GetMeasure();
    if (!measure || item.Owner() != measure) return;
  }
  const std::array<int32_t, 6> editing = score.ActiveWindow()->EditSelection;
  const bool done = Append(record->Snapshot, [&](TStream& s) {
    s.WriteU8(item.ItemType);
    if (measure) {
      s.WriteI32(measure->Part()->Piece()->Index);
      s.WriteI32(measure->Part()->Index);
      s.WriteI32(measure->Index);
    }
    s.WriteI32(item.IndexInOwner());
    for (int32_t v : editing) s.WriteI32(v);
    item.SaveToStream(s);
  });
  if (done) ++record->EntryCount;
}

void Structure(TQSUndoRecord* record, uint8_t tag, uint8_t action, int piece, int part, int index) {
  if (!record) return;
  try {
    if (!record->Structure) record->Structure = std::make_unique<TMemoryStream>();
  } catch (...) {
    return;
  }
  const bool done = Append(*record->Structure, [&](TStream& s) {
    s.WriteU8(tag);
    const int64_t endField = s.Position();
    s.WriteI32(0);
    s.WriteU8(action);
    s.WriteI32(piece);
    if (tag == undotag::Measure) s.WriteI32(part);
    s.WriteI32(index);
    PatchEnd(s, endField);
  });
  if (done) ++record->StructureCount;
}

void Order(TQSUndoRecord* record, int piece, int part, int from, int to) {
  if (!record) return;
  try {
    if (!record->Structure) record->Structure = std::make_unique<TMemoryStream>();
  } catch (...) {
    return;
  }
  const bool done = Append(*record->Structure, [&](TStream& s) {
    s.WriteU8(undotag::Order);
    const int64_t endField = s.Position();
    s.WriteI32(0);
    s.WriteU8(part < 0 ? undotag::Part : undotag::Staff);
    s.WriteI32(piece);
    s.WriteI32(part);
    s.WriteI32(from);
    s.WriteI32(to);
    PatchEnd(s, endField);
  });
  if (done) ++record->StructureCount;
}

}  // namespace undoentry

void SaveUndoOrder(TQSUndoRecord* record, int piece, int part, int from, int to) {
  undoentry::Order(record, piece, part, from, to);
}

// The records a command writes leave out the body of an object it added:
// undoing the addition only needs to know where the object is.
namespace {
bool BodyFiled(const TQSUndoRecord* record, uint8_t addedAction) { return record && record->Action != addedAction; }
}  // namespace

void TQSScore::SaveUndoPiece(TQSUndoRecord* record, TQSPiece* piece) {
  if (piece) undoentry::Piece(*this, record, *piece, BodyFiled(record, undoaction::PieceAdded));
}

void TQSScore::SaveUndoPart(TQSUndoRecord* record, TQSPart* part) {
  if (part) undoentry::Part(*this, record, *part, BodyFiled(record, undoaction::PartAdded));
}

void TQSScore::SaveUndoStaff(TQSUndoRecord* record, TQSStaff* staff) {
  if (staff) undoentry::Staff(*this, record, *staff, BodyFiled(record, undoaction::StaffAdded));
}

void TQSScore::SaveUndoVoice(TQSUndoRecord* record, TQSVoice* voice) {
  if (voice) undoentry::Voice(*this, record, *voice, record && !AddsVoices(record->Action));
}

void TQSScore::SaveUndoProperties(TQSUndoRecord* record, TQSPiece* piece) {
  if (piece) undoentry::Properties(*this, record, *piece);
}
void TQSScore::SaveUndoProperties(TQSUndoRecord* record, TQSPart* part) {
  if (part) undoentry::Properties(*this, record, *part);
}
void TQSScore::SaveUndoProperties(TQSUndoRecord* record, TQSStaff* staff) {
  if (staff) undoentry::Properties(*this, record, *staff);
}
void TQSScore::SaveUndoProperties(TQSUndoRecord* record, TQSVoice* voice) {
  if (voice) undoentry::Properties(*this, record, *voice);
}

void TQSScore::SaveUndoItem(TQSUndoRecord* record, TQSItem* item) {
  if (item) undoentry::Item(*this, record, *item);
}

void TQSScore::SaveUndoMeasure(TQSUndoRecord* record, TQSMeasure* measure, int index) {
  if (measure)
    undoentry::Measure(*this, record, *measure, index, BodyFiled(record, undoaction::MeasuresInserted));
}

void TQSScore::SaveUndoColumn(TQSUndoRecord* record, TQSColumn* column, int index) {
  if (column) undoentry::Column(*this, record, *column, index, BodyFiled(record, undoaction::MeasuresInserted));
}

void TQSScore::SaveUndoMeasureEntry(TQSUndoRecord* record, TQSMeasure* measure, uint8_t action) {
  if (measure)
    undoentry::Structure(record, undotag::Measure, action, measure->Part()->Piece()->Index,
                         measure->Part()->Index, measure->Index);
}

void TQSScore::SaveUndoColumnEntry(TQSUndoRecord* record, TQSColumn* column, uint8_t action) {
  if (column) undoentry::Structure(record, undotag::Column, action, column->Piece()->Index, -1, column->Index);
}

void TQSScore::SaveUndoText(TQSUndoRecord* record, TQSCalcItem* element) {
  if (element && element->Item) undoentry::Text(*this, record, *element->Item);
}

// ---------------------------------------------------------------- staves and voices

namespace {
template <class T>
bool SetStaffVoiceOf(TQSItem& item, uint8_t staffVoice) {
  auto* t = dynamic_cast<T*>(&item);
  if (t) t->Fields.StaffVoice = staffVoice;
  return t;
}
}  // namespace

bool SetItemStaffVoice(TQSItem& item, uint8_t staffVoice) {
  if (item.StaffVoice() < 0) return false;
  return SetStaffVoiceOf<TQSMark>(item, staffVoice) || SetStaffVoiceOf<TQSNote>(item, staffVoice) ||
         SetStaffVoiceOf<TQSPause>(item, staffVoice) || SetStaffVoiceOf<TQSVorschlag>(item, staffVoice) ||
         SetStaffVoiceOf<TQSBend>(item, staffVoice) || SetStaffVoiceOf<TQSFrame>(item, staffVoice) ||
         SetStaffVoiceOf<TQSChord>(item, staffVoice) || SetStaffVoiceOf<TQSLyric>(item, staffVoice);
}

void RetargetStaffVoices(TQSItem& item, const std::function<int(int)>& map) {
  if (const int sv = item.StaffVoice(); sv >= 0)
    if (const int to = map(sv); to >= 0) SetItemStaffVoice(item, static_cast<uint8_t>(to));
  if (auto* tie = dynamic_cast<TQSLiga*>(&item))
    if (const int to = map(tie->Fields.EndStaffVoice); to >= 0) tie->Fields.EndStaffVoice = static_cast<uint8_t>(to);
  if (auto* holder = dynamic_cast<TQSItemHolder*>(&item))
    for (TQSItem* held : holder->Items) RetargetStaffVoices(*held, map);
}

void MapStaffVoices(TQSPart& part, const std::function<int(int)>& map) {
  for (TQSMeasure* measure : part.MeasureList()) {
    for (int i = measure->ItemCount() - 1; i >= 0; --i) {
      TQSItem* item = measure->GetItem(i);
      const int sv = item->StaffVoice();
      if (sv >= 0 && map(sv) < 0) delete item;
      else RetargetStaffVoices(*item, map);
    }
    measure->UpdateBeams(0, false);
  }
}

bool IsPartWideItem(const TQSItem& item) {
  return item.ItemType == kind::Key || item.ItemType == kind::Accolade || item.ItemType == kind::InstrumentName;
}

bool IsEmptiedText(const TQSItem& item) {
  const std::vector<std::string>* lines = nullptr;
  if (const auto* lyric = dynamic_cast<const TQSLyric*>(&item)) lines = &lyric->Lines;
  else if (const auto* text = dynamic_cast<const TQSText*>(&item)) lines = &text->Lines;
  if (!lines) return false;
  const bool oneEmptyLine = lines->size() == 1 && lines->front().empty();
  if (item.ItemType == kind::Lyric || item.ItemType == kind::InstrumentName) return oneEmptyLine || lines->empty();
  return (item.ItemType == kind::Term || item.ItemType == kind::Text) && oneEmptyLine;
}

namespace {

// The properties of a piece, part, staff or voice, filed as the first
// entry of a PropertiesChanged step that changes them.
bool ChangesContainerProperties(const TQSUndoRecord& record) {
  const std::vector<uint8_t>& bytes = record.Snapshot.Bytes();
  if (bytes.empty()) return false;
  const uint8_t tag = bytes.front();
  return tag == undotag::Piece || tag == undotag::Part || tag == undotag::Staff || tag == undotag::Voice;
}

// The steps an editing of a text makes of its own: its typing and deleting,
// and the changes of the look of the text being edited (not those of a
// piece, part, staff or voice made meanwhile, as from their properties
// dialogs: folded away, they would stay in the score with no step to take
// them back).
bool IsTextEditingStep(const TQSUndoRecord& record) {
  const uint8_t action = record.Action;
  if (action == undoaction::PropertiesChanged) return !record.Structure && !ChangesContainerProperties(record);
  return action == undoaction::TextEdit || action == undoaction::TextEditDelete || action == undoaction::TextEditOther;
}

}  // namespace

std::vector<uint8_t> TextRecordOf(const TQSItem& text) {
  TLosslessTextScope whole;
  TMemoryStream out;
  text.SaveToStream(out);
  return out.TakeBytes();
}

bool DeleteEmptiedText(TQSScore& score, TQSItem& text, const TTextEditingStart& start) {
  auto& list = score.UndoList;
  // The editing's own steps: those opened since it began.
  const auto own = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->Serial > start.Serial; });
  const bool onlyOwn = std::all_of(own, list.end(), [](const auto& r) { return IsTextEditingStep(*r); });
  // A new text: the step that made it was the newest when the editing began.
  const auto made = std::find_if(list.begin(), own, [&](const auto& r) { return start.Made && r.get() == start.Made; });
  if (onlyOwn && made != own && (*made)->Serial == start.Serial) {
    // Taken back as undo takes them back: what the making did besides the
    // text goes with it (the velocities an inscription's making gave the
    // notes after it), and the replay of the making frees the text. Steps
    // a failed replay left are dropped all the same; the text it may have
    // left stands in the score, which owns it.
    const uint64_t from = (*made)->Serial;
    bool replayed = true;
    try {
      replayed = WithdrawSteps(score, static_cast<int>(list.end() - made));
    } catch (...) {
    }
    if (const auto left = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->Serial >= from; });
        left != list.end()) {
      list.erase(left, list.end());
      Fire(score.OnUndoChanged, &score);
    }
    if (!replayed) delete &text;
    return false;
  }
  if (onlyOwn && own != list.end()) {
    list.erase(own, list.end());
    Fire(score.OnUndoChanged, &score);
  }
  // Filed as the editing found it; the step gives it back so.
  if (!start.Record.empty()) {
    try {
      TLosslessTextScope whole;
      TMemoryStream in(start.Record);
      undoentry::ClearTextLines(text);
      text.LoadFromStream(in);
    } catch (...) {
    }
  }
  try {
    TQSUndoRecord* record = score.BeginUndo(undoaction::TextEditDelete, "");
    if (TQSMeasure* m = text.GetMeasure()) score.SaveUndoMeasure(record, m, -1);
    else score.SaveUndoItem(record, &text);
  } catch (...) {
  }
  delete &text;
  return true;
}

namespace {

std::vector<uint8_t> ItemBytes(const TQSItem& item) {
  TMemoryStream out;
  item.SaveToStream(out);
  return out.Bytes();
}

// An item of the measure on staff the same as item to the byte (its voice
// aside), other than item and those of skip; null when there is none.
TQSItem* SameOnStaff(TQSMeasure& measure, TQSItem& item, int staff, const std::vector<TQSItem*>& skip) {
  const int own = item.StaffVoice();
  for (TQSItem* other : measure.Items) {
    const int sv = other->StaffVoice();
    if (other->ItemType != item.ItemType || sv < 0 || StaffOf(uint8_t(sv)) != staff ||
        other->TimePosition() != item.TimePosition() || std::find(skip.begin(), skip.end(), other) != skip.end())
      continue;
    SetItemStaffVoice(item, uint8_t(sv));
    const bool same = ItemBytes(*other) == ItemBytes(item);
    SetItemStaffVoice(item, uint8_t(own));
    if (same) return other;
  }
  return nullptr;
}

// Frees the items of a staff or voice that goes (map gives them -1) and
// renumbers the others as map says; what belongs to the whole part passes
// to heir, the staff/voice byte (after renumbering) of the staff or voice
// that takes the place, unless that one holds the same already or there
// is none (heir -1).
void RemoveItemsOf(TQSPart& part, const std::function<int(int)>& map, int heir) {
  for (TQSMeasure* measure : part.MeasureList()) {
    std::vector<TQSItem*> handed;
    for (int i = measure->ItemCount() - 1; i >= 0; --i) {
      TQSItem* item = measure->GetItem(i);
      const int sv = item->StaffVoice();
      if (sv < 0 || map(sv) >= 0) {
        RetargetStaffVoices(*item, map);
      } else if (heir >= 0 && IsPartWideItem(*item)) {
        handed.push_back(item);
      } else {
        delete item;
      }
    }
    // Of two alike the later one stays: a key signature read last is the
    // one in force, whatever stands between them.
    for (TQSItem* item : handed) {
      TQSItem* same = SameOnStaff(*measure, *item, StaffOf(uint8_t(heir)), handed);
      if (same && measure->IndexOfItem(same) > measure->IndexOfItem(item)) {
        delete item;
        continue;
      }
      delete same;
      SetItemStaffVoice(*item, uint8_t(heir));
    }
    measure->UpdateBeams(0, false);
  }
}

}  // namespace

void TQSScore::RemoveVoiceItems(TQSVoice* voice) {
  if (!voice) return;
  const int staff = voice->Staff()->Index;
  const int index = voice->Index;
  const int voices = voice->Staff()->VoiceCount();
  // The next voice takes the place; after the last, the one before it.
  const int heir = voices <= 1 ? -1 : MakeStaffVoice(staff, index + 1 < voices ? index : index - 1);
  RemoveItemsOf(
      *voice->Staff()->Part(),
      [&](int sv) {
        if (StaffOf(uint8_t(sv)) != staff || VoiceOf(uint8_t(sv)) < index) return sv;
        if (VoiceOf(uint8_t(sv)) == index) return -1;
        return int(MakeStaffVoice(staff, VoiceOf(uint8_t(sv)) - 1));
      },
      heir);
}

void TQSScore::RemoveStaffItems(TQSStaff* staff) {
  if (!staff) return;
  const int index = staff->Index;
  const int staves = staff->Part()->StaffCount();
  // The next staff takes the place; after the last, the one before it.
  const int heir = staves <= 1 ? -1 : MakeStaffVoice(index + 1 < staves ? index : index - 1, 0);
  // The staves below move up into the room of the one that goes, as laid
  // out before it goes: the marks measured from the part's top go up with
  // them.
  TQSPart& part = *staff->Part();
  if (index + 1 < staves && part.Piece())
    for (TQSMeasure* measure : part.MeasureList())
      for (TQSItem* item : measure->Items)
        if (const int sv = item->StaffVoice(); sv >= 0 && StaffOf(uint8_t(sv)) > index)
          AddToVerticalOffset(*item, -RowDistanceFor(*item, *part.Piece(), part, index, index + 1, measure->Index));
  RemoveItemsOf(
      part,
      [&](int sv) {
        if (StaffOf(uint8_t(sv)) < index) return sv;
        if (StaffOf(uint8_t(sv)) == index) return -1;
        return int(MakeStaffVoice(StaffOf(uint8_t(sv)) - 1, VoiceOf(uint8_t(sv))));
      },
      heir);
}

}  // namespace qs
