/*
 * Implements the holder of attached items and the sounding items: notes, rests, grace groups and
 * effect notes, plus helpers that spell chromatic keys, count dots and beams, and pick default
 * stems. A holder's record is two sections: section 1 holds the field block and section 2 holds
 * the item list. SaveRecord writes both, and LoadRecord reads each one only when present. A note
 * frees its own items first and then tells its owner to forget it. A grace group passes that on to
 * its measure, so grace notes also leave the beam lists. CreateSoundingItem maps a kind to one of
 * the four classes.
 */
#include "score/accidentals.h"
#include "score/notes.h"

#include <algorithm>

#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/piece.h"

namespace qs {

// ---------------------------------------------------------------- holder

TQSItemHolder::~TQSItemHolder() { ClearItems(); }

void TQSItemHolder::AddItem(TQSItem* item) {
  // While registration is suspended, a newly created item is not put into the holder's list.
  if (!RegistrationSuspended) Items.Add(item);
}

void TQSItemHolder::RemoveItem(TQSItem* item) { Items.Remove(item); }

template <class T>
void TQSItemHolder::SaveRecord(TStream& s, const T& fields) const {
  // The record declares two sections; Finish closes it after the field block and the item list are
  // written.
  TRecordWriter w(s, 2);
  WriteFields(s, fields, BlockSurplus);
  WriteItemList(s, Items);
  w.Finish();
}

template <class T, class AfterBlock>
void TQSItemHolder::LoadRecord(TStream& s, T& fields, AfterBlock afterBlock) {
  ReadRecord(s, [&](TRecordReader& r) {
    // afterBlock runs only after section 1 is read, so load-time fix-ups see the stored fields.
    if (r.Has(1)) {
      ReadFields(r, fields, BlockSurplus);
      afterBlock();
    }
    if (r.Has(2)) ReadItemList(s, this);
  });
}

// ---------------------------------------------------------------- note

void TQSNote::TFields::Visit(TBlockIO& b) {
  // The visit order is the stored byte order: 1+1+2+2+2+2+2+1+1+1+1+1+1+2+4+1+1 = 26 bytes, which
  // is kBlockSize. Reordering the calls changes the file layout.
  b.U8(Pitch);
  b.U8(Further1);
  b.U16(Time);
  b.U16(Length);
  b.U16(RealLength);
  b.I16(PlayOffset);
  b.U16(PlayLength);
  b.U8(Velocity);
  b.U8(StaffVoice);
  b.U8(HeadStyle);
  b.U8(StemLength);
  b.U8(FlagsA);
  b.U8(FlagsB);
  b.Bytes(Further18);
  b.U32(Color);
  b.U8(TabString);
  b.U8(TabFret);
}

TQSNote::TQSNote(TQSItemOwner* owner) : TQSItemHolder(owner) { ItemType = kind::Note; }

TQSNote::~TQSNote() {
  // The attached items go first, while the note still has its owner.
  ClearItems();
  // The measure drops the note from its beam groups.
  if (Owner()) Owner()->ForgetNote(this);
}

TQSCalcItem* TQSNote::LaidOutHead() const {
  const TQSMeasure* measure = GetMeasure();
  const TQSPart* part = measure ? measure->Part() : nullptr;
  const TQSPiece* piece = part ? part->Piece() : nullptr;
  if (!piece || measure->Index > piece->LastLaidOutMeasure) return nullptr;
  // A non-negative LaidOutPart means only that one part was laid out, so the head elements of
  // notes in other parts are not this note's.
  if (piece->LaidOutPart >= 0 && part->Index != piece->LaidOutPart) return nullptr;
  return HeadElement;
}

TQSVorschlag* TQSNote::GraceGroup() const { return Owner() ? Owner()->AsGraceGroup() : nullptr; }

bool TQSNote::PlaysAsTremolo() const {
  const TQSEffect* last = nullptr;
  // Only the last effect note in item order counts.
  for (const TQSItem* item : Items)
    if (item->ItemType == kind::Effect) last = dynamic_cast<const TQSEffect*>(item);
  if (!last) return false;
  // The last effect note decides, by the ornament it realises.
  if (last->MarkKind != 0) return last->MarkKind == kind::Tremolo;
  // An effect note read from a file does not say which: that of the last
  // ornament standing at the note that makes effect notes.
  const TQSMeasure* m = GetMeasure();
  if (!m) return false;
  bool tremolo = false;
  // Every matching ornament overwrites the answer, so the last one in the measure's order decides.
  // For a trill followed by a tremolo of 3 strokes the answer is true; for a tremolo of 3 strokes
  // followed by a trill it is false.
  for (const TQSItem* item : m->Items) {
    const TQSItemType k = item->ItemType;
    if (k != kind::Trill && k != kind::Gruppetto && k != kind::Mordent && k != kind::Tremolo) continue;
    const auto* mark = dynamic_cast<const TQSMark*>(item);
    if (!mark || mark->Fields.Time != Fields.Time || StaffOf(mark->Fields.StaffVoice) != StaffOf(Fields.StaffVoice))
      continue;
    // A tremolo of no strokes repeats nothing.
    if (k == kind::Tremolo && mark->Fields.Value == 0) continue;
    tremolo = k == kind::Tremolo;
  }
  return tremolo;
}

bool NoteEntryStemDown(bool tablature, bool allVoices, bool severalVoices, uint8_t staffVoice, uint8_t pitch,
                       int clefShift) {
  // The checks run in priority order: tablature, then all voices, then several voices, and only
  // then pitch.
  if (tablature) return false;
  if (allVoices) return StaffOf(staffVoice) == 0;
  if (severalVoices) return VoiceOf(staffVoice) != 0;
  // Above line 40 lies the middle line and everything over it.
  return PitchLine(pitch) - clefShift > 40;
}

int DotCount(const TQSItemHolder& holder) {
  for (TQSItem* item : holder.Items)
    if (item->ItemType == kind::Dot) return static_cast<TQSMark*>(item)->Fields.Value + 1;
  return 0;
}

int ExtraBeamsFor(int written) {
  // Each halving of the written length adds a beam: 16 ticks gives 2 extra beams, and 4 ticks
  // gives 4.
  switch (written) {
    case 32: return 1;
    case 16: return 2;
    case 8: return 3;
    case 4: return 4;
    default: return 0;
  }
}

uint8_t AccidentalKindFor(int alteration) {
  switch (alteration) {
    case -2: return accidental::DoubleFlat;
    case -1: return accidental::Flat;
    case 0: return accidental::Natural;
    case 1: return accidental::Sharp;
    case 2: return accidental::DoubleSharp;
    // Alterations beyond ±2 fall here.
    default: return alteration < 0 ? accidental::NaturalFlat : accidental::NaturalSharp;
  }
}

TSpelledKey SpellMidiKey(int key) {
  // Keys above 191 would need an octave the pitch byte's four bits cannot hold.
  int k = std::clamp(key, 0, 191);
  int alteration = 0;
  switch (k % 12) {
    // k moves up to semitone 3, whose step is D, in the same octave. Key 61 gives octave 5, step 1
    // and alteration -1, which is D flat.
    case 1:  // C sharp is written D flat
      k += 2;
      alteration = -1;
      break;
    // These black keys keep the step below them: 66 gives step 3 (F) with +1.
    case 3: case 6: case 8: case 10:
      alteration = 1;
      break;
    default:
      break;
  }
  // This maps each semitone to a diatonic step, and a black key shares the step of the white key
  // below it.
  static constexpr int kStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  return {k / 12, kStep[k % 12], alteration};
}

TSpelledKey SpellMidiKeyInKey(int key, int signature) {
  // Signatures 1..7 count sharps and 11..17 count flats; every other value falls back to
  // SpellMidiKey.
  const int sharps = signature >= 1 && signature <= 7 ? signature : 0;
  const int flats = signature >= 11 && signature <= 17 ? signature - 10 : 0;
  if (!sharps && !flats) return SpellMidiKey(key);
  const int k = std::clamp(key, 0, 191);
  static constexpr int kSemitone[7] = {0, 2, 4, 5, 7, 9, 11};
  static constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};  // F C G D A E B; flats the other way
  int inKey[7] = {};
  for (int i = 0; i < sharps; ++i) inKey[kSharpOrder[i]] = 1;
  // Flats are taken from the end of the sharp order: B, E, A, D and so on.
  for (int i = 0; i < flats; ++i) inKey[kSharpOrder[6 - i]] = -1;
  // This looks for an altered step whose natural semitone is the key minus the alteration. In G
  // major, key 66 gives natural 65, and 65 % 12 = 5 is F, so the result is F sharp in octave 5.
  for (int step = 0; step < 7; ++step) {
    const int natural = k - inKey[step];
    if (inKey[step] != 0 && ((natural % 12) + 12) % 12 == kSemitone[step] && natural >= 0)
      return {natural / 12, step, inKey[step]};
  }
  static constexpr bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
  static constexpr int kStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  if (!kBlack[k % 12]) return {k / 12, kStep[k % 12], 0};
  // A sharp takes the step of the white key below; k % 12 is at least 1 here, so k - 1 stays in
  // the same octave.
  if (sharps) return {k / 12, kStep[(k - 1) % 12], 1};
  // A flat takes the step and octave of the key above. Key 61 in F major gives (62) / 12 = 5 and
  // step 1, which is D flat.
  return {(k + 1) / 12, kStep[(k + 1) % 12], -1};
}

void TQSNote::SetMidiKey(uint8_t key) {
  // The spelling ignores the key signature, so in flat keys black keys still come out as sharps,
  // apart from C sharp.
  const TSpelledKey spelled = SpellMidiKey(key);
  const int alteration = spelled.Alteration;
  Fields.Pitch = MakePitch(spelled.Octave, spelled.Step);

  // The last accidental takes the new alteration; every other one goes.
  bool met = false;
  // Walking from the end, the first accidental met is the holder's last one. met is set even when
  // the item is deleted, so no new mark is added later.
  for (int i = ItemCount() - 1; i >= 0; --i) {
    TQSItem* item = GetItem(i);
    if (item->ItemType != kind::Accidental) continue;
    auto* mark = dynamic_cast<TQSMark*>(item);
    if (!met && alteration != 0 && mark)
      mark->Fields.Kind = AccidentalKindFor(alteration);
    else
      delete item;
    met = true;
  }
  // The note had no accidental but its key needs one, so a mark is created with the note as owner.
  if (!met && alteration != 0) {
    auto* mark = static_cast<TQSMark*>(CreateItemByKind(kind::Accidental, this));
    mark->Fields.Kind = AccidentalKindFor(alteration);
  }
}

void TQSNote::Assign(const TQSItem& source) { AssignHolder(*this, source); }

void TQSNote::LoadFromStream(TStream& s) {
  LoadRecord(s, Fields, [this] {
    // Head style 1 is the older way of asking for a small note.
    if (Fields.HeadStyle == headstyle::OldSmall) Fields.FlagsA |= kSmall;
  });
}

void TQSNote::SaveToStream(TStream& s) const { SaveRecord(s, Fields); }

// ---------------------------------------------------------------- rest

void TQSPause::TFields::Visit(TBlockIO& b) {
  b.U16(Time);
  b.U16(Length);
  b.U16(RealLength);
  b.U8(StaffVoice);
  b.U8(Further7);
  b.I16(OffsetY);
  b.U8(Flags);
  b.U8(Further11);
  b.U32(Color);
}

TQSPause::TQSPause(TQSItemOwner* owner) : TQSItemHolder(owner) { ItemType = kind::Pause; }

void TQSPause::Assign(const TQSItem& source) { AssignHolder(*this, source); }
void TQSPause::LoadFromStream(TStream& s) { LoadRecord(s, Fields, [] {}); }
void TQSPause::SaveToStream(TStream& s) const { SaveRecord(s, Fields); }

// ---------------------------------------------------------------- grace group

void TQSVorschlag::TFields::Visit(TBlockIO& b) {
  b.U16(Time);
  b.U8(StaffVoice);
  b.U8(Flags);
  b.U16(Duration);
  b.U8(Further6);
  b.U8(Spacing);
}

TQSVorschlag::TQSVorschlag(TQSItemOwner* owner) : TQSItemHolder(owner) { ItemType = kind::Vorschlag; }

// Free the grace notes while this is still a grace group, so that they reach
// the measure through ForgetNote.
TQSVorschlag::~TQSVorschlag() { ClearItems(); }

void TQSVorschlag::ForgetNote(TQSItem* note) {
  if (Owner()) Owner()->ForgetNote(note);
}

void TQSVorschlag::Assign(const TQSItem& source) { AssignHolder(*this, source); }
void TQSVorschlag::LoadFromStream(TStream& s) { LoadRecord(s, Fields, [] {}); }
void TQSVorschlag::SaveToStream(TStream& s) const { SaveRecord(s, Fields); }

// ---------------------------------------------------------------- effect

void TQSEffect::TFields::Visit(TBlockIO& b) {
  b.U8(Pitch);
  b.U8(Further1);
  b.U16(Time);
  b.U16(Length);
  b.U8(Velocity);
  b.U8(Accidental);
}

TQSEffect::TQSEffect(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::Effect; }

// The source's MarkKind is copied along with the block, so copies keep the ornament kind that
// PlaysAsTremolo reads.
void TQSEffect::Assign(const TQSItem& source) { MarkKind = AssignBlock(*this, source).MarkKind; }

void TQSEffect::LoadFromStream(TStream& s) { ReadBlockRecord(s, Fields, BlockSurplus); }

// The record has always declared two sections and held only the block.
void TQSEffect::SaveToStream(TStream& s) const { WriteBlockRecord(s, 2, Fields, BlockSurplus); }

// ---------------------------------------------------------------- factory

TQSItem* CreateSoundingItem(TQSItemType k, TQSItemOwner* owner) {
  // Any other kind gives nullptr.
  switch (k) {
    case kind::Note: return new TQSNote(owner);
    case kind::Pause: return new TQSPause(owner);
    case kind::Effect: return new TQSEffect(owner);
    case kind::Vorschlag: return new TQSVorschlag(owner);
    default: return nullptr;
  }
}

}  // namespace qs
