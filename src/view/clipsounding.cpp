#include "view/clipsounding.h"

#include <algorithm>
#include <cstdlib>

#include "base/exceptions.h"
#include "base/stream.h"
#include "layout/sounding.h"
#include "layout/spelling.h"
#include "score/keysignature.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/units.h"

namespace qs {

TClipboardFormat ClipSoundingFormat() {
  static const TClipboardFormat format = RegisterClipboardFormat("QSNotesSounding");
  return format;
}

namespace {

// What the bytes can say: a part's transposition within the MIDI keys'
// range either way (a larger one is written as that far), and a MIDI key.
constexpr int kMaxShift = 127;
constexpr int kHighestKey = 127;

// The notes an item of a clip brings: a note itself, a grace group its
// grace notes.
std::vector<TQSNote*> NotesOf(TQSItem& item) {
  if (auto* note = dynamic_cast<TQSNote*>(&item)) return {note};
  std::vector<TQSNote*> notes;
  if (auto* group = dynamic_cast<TQSVorschlag*>(&item))
    for (TQSItem* held : group->Items)
      if (auto* note = dynamic_cast<TQSNote*>(held)) notes.push_back(note);
  return notes;
}

int PartShiftOf(const TQSMeasure& m) { return m.Part() ? m.Part()->TransportShift() : 0; }

// The key a note of the score is written for where it stands.
int WrittenKeyOf(const TQSNote& note) {
  const TQSMeasure* m = note.GetMeasure();
  if (!m) return std::clamp(NaturalKey(note.Fields.Pitch), 0, kHighestKey);
  const TAccidentalReading reading(*m, StaffOf(note.Fields.StaffVoice));
  return reading.WrittenKey(note, reading.InForceFor(note));
}

}  // namespace

// ------------------------------------------------------------------ copy

void TClipSoundingWriter::Add(const TQSItem& item) {
  TEntry entry;
  const TQSMeasure* m = item.GetMeasure();
  entry.Shift = m ? PartShiftOf(*m) : 0;
  for (const TQSNote* note : NotesOf(const_cast<TQSItem&>(item)))
    entry.Keys.push_back(static_cast<uint8_t>(WrittenKeyOf(*note)));
  entries_.push_back(std::move(entry));
}

std::vector<uint8_t> TClipSoundingWriter::Bytes() const {
  TMemoryStream s;
  s.WriteU16(static_cast<uint16_t>(std::min<size_t>(entries_.size(), 0xFFFF)));
  for (size_t i = 0; i < entries_.size() && i < 0xFFFF; ++i) {
    const TEntry& e = entries_[i];
    s.WriteU8(static_cast<uint8_t>(static_cast<int8_t>(std::clamp(e.Shift, -kMaxShift, kMaxShift))));
    s.WriteU8(static_cast<uint8_t>(std::min<size_t>(e.Keys.size(), 0xFF)));
    for (size_t k = 0; k < e.Keys.size() && k < 0xFF; ++k) s.WriteU8(e.Keys[k]);
  }
  return s.TakeBytes();
}

// ----------------------------------------------------------------- paste

TClipSounding::TClipSounding(TQSScore& score, const std::vector<uint8_t>& bytes,
                             const std::vector<const TQSItem*>& blockItems)
    : kept_(score) {
  if (bytes.empty()) return;
  // Every value is checked as it is read: bytes that no copy of the
  // program writes (a transposition beyond the MIDI keys, a key above 127,
  // a count other than the item's notes) do not describe the block.
  try {
    TMemoryStream s(bytes);
    if (s.ReadU16() != blockItems.size()) return;
    for (const TQSItem* item : blockItems) {
      TEntry e;
      e.Shift = static_cast<int8_t>(s.ReadU8());
      e.Keys.resize(s.ReadU8());
      for (uint8_t& key : e.Keys) key = s.ReadU8();
      const size_t notes = item ? NotesOf(const_cast<TQSItem&>(*item)).size() : 0;
      const bool keysOk = std::all_of(e.Keys.begin(), e.Keys.end(), [](uint8_t key) { return key <= kHighestKey; });
      if (e.Keys.size() != notes || std::abs(e.Shift) > kMaxShift || !keysOk) {
        entries_.clear();
        return;
      }
      entries_.push_back(std::move(e));
    }
    if (s.Position() != s.Size()) entries_.clear();
  } catch (const EReadError&) {
    entries_.clear();
  }
}

void TClipSounding::MeasureToChange(const TQSMeasure& m) { kept_.Read(m); }

void TClipSounding::Fit(TQSItem& item, int index, const TQSMeasure& m, int tick) {
  const std::vector<TQSNote*> notes = NotesOf(item);
  // A note freed during the paste may leave its place to a pasted one.
  for (const TQSNote* note : notes) kept_.Forget(*note);
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  const TEntry& e = entries_[static_cast<size_t>(index)];
  const int to = PartShiftOf(m);
  if (e.Shift == to) return;
  if (item.ItemType == kind::Key) {
    auto& key = static_cast<TQSMark&>(item);
    key.Fields.Kind = KeyWrittenFor(key.Fields.Kind, e.Shift, to);
    return;
  }
  for (size_t i = 0; i < notes.size() && i < e.Keys.size(); ++i) FitNote(*notes[i], e.Keys[i], e.Shift, m, tick);
}

void TClipSounding::FitNote(TQSNote& note, int key, int fromShift, const TQSMeasure& m, int tick) {
  const int staff = StaffOf(note.Fields.StaffVoice);
  const int written = std::clamp(key + fromShift - PartShiftOf(m), 0, 127);
  const TSpelledKey spelled = SpellMidiKeyInKey(written, KeySignatureAt(m, staff, tick));
  note.Fields.Pitch = MakePitch(spelled.Octave, spelled.Step);
  // The accidentals are written where it stands, once the paste is done;
  // on tablature the layout finds it a string and fret.
  for (int i = note.ItemCount() - 1; i >= 0; --i)
    if (note.GetItem(i)->ItemType == kind::Accidental) delete note.GetItem(i);
  if (IsTablature(m, staff)) note.Fields.TabFret = 0;
  kept_.Want(note, spelled.Alteration);
}

void TClipSounding::PieceOf(const TQSNote& piece, const TQSNote& first) {
  kept_.Forget(piece);
  if (const std::optional<int> wanted = kept_.Wanted(first)) kept_.Want(piece, *wanted);
}

void TClipSounding::WriteAccidentals() { kept_.Keep(); }

}  // namespace qs
