// Cut, copy and paste of the view's selection through the notes block.
//
// A block read from the clipboard may come from another program or from
// another version of this one. It is therefore read whole, and checked to
// end exactly where its counts say, before anything of it is placed: a
// damaged block is refused with a message and the score stays unchanged.
#include "view/notesclipboard.h"

#include <algorithm>
#include <vector>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "base/stream.h"
#include "layout/effects.h"
#include "layout/signplace.h"
#include "score/partrows.h"
#include "platform/clipboard.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/record.h"
#include "score/score.h"
#include "score/tree.h"
#include "score/undo.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "view/clipsounding.h"
#include "view/window.h"

namespace qs {

TClipboardFormat NotesClipboardFormat() {
  static const TClipboardFormat format = RegisterClipboardFormat("QSNotes");
  return format;
}

namespace {

// A paste walks at most this many measures past the cursor; a block that
// reaches further is damaged.
constexpr int kMaxPasteMeasures = 10000;
// Note and rest pieces shorter than this are dropped when a paste splits.
constexpr int kMinPiece = 8;
// Page objects pasted on the page they were copied from move this far
// right and down, in page units.
constexpr int kPageObjectShift = 64;

// Where a paste places an item of a kind: in the column of its measure
// number, in the measure of the cursor's part, or nowhere. An instrument
// name belongs to the part it names and stays behind; time signatures and
// tempo marks are not pasted.
enum class TPasteTarget { None, Column, Measure };

template <size_t N>
bool IsOneOf(TQSItemType k, const TQSItemType (&kinds)[N]) {
  return std::find(std::begin(kinds), std::end(kinds), k) != std::end(kinds);
}

TPasteTarget PasteTargetOf(TQSItemType k) {
  using namespace kind;
  static constexpr TQSItemType kColumnKinds[] = {
      Accolade, Rehearsal, MultiRest, Segno, Coda, DaCapo, DalSegno, RepeatOpen, RepeatClose, SectionEnd,
      CompositionEnd, CompositionBegin, Volta};
  static constexpr TQSItemType kMeasureKinds[] = {
      // notes, rests and tuplets
      Note, Pause, Tuplet,
      // marks
      Clef, Key, NoteRepeat, BarRepeat, Dynamics, Arpeggio, Hang, Trill, Gruppetto, Mordent, Fermata, Accent,
      Bracket, Bend, Vibrato, Pedal, Finger, StringNumber, Hammer, Breath, Muting, HiHat1, HiHat2, Bowing,
      Staccato, Portamento, Tremolo, Hand, Ottava, Barre, Flageolet, BarreBracket,
      // the other items of a measure, but the part's name
      Chord, Vorschlag, Lyric, Term, Frame};
  if (IsOneOf(k, kColumnKinds)) return TPasteTarget::Column;
  return IsOneOf(k, kMeasureKinds) ? TPasteTarget::Measure : TPasteTarget::None;
}

// The kinds whose first selected item fixes the block's reference time.
bool GivesReference(TQSItemType k) {
  using namespace kind;
  static constexpr TQSItemType kKinds[] = {
      Accolade, Clef, Key, Meter, Tempo, Note, Pause, MeasureNumbering, Rehearsal, Vorschlag, Lyric, Term,
      InstrumentName, Frame, NoteRepeat, BarRepeat, MultiRest, Dot, Accidental, Glissando, Fall, Lift, Tuplet,
      Dynamics, Arpeggio, Hang, Trill, Gruppetto, Mordent, Fermata, Accent, Bracket, Bend, Vibrato, Pedal, Finger,
      StringNumber, Hammer, Breath, Muting, HiHat1, HiHat2, Bowing, Staccato, Portamento, Tremolo, Hand, Segno,
      Coda, DaCapo, DalSegno, RepeatOpen, RepeatClose, SectionEnd, CompositionEnd, CompositionBegin,
      UserSymbolMark, Ottava, Barre, Volta, Flageolet, BarreBracket};
  return IsOneOf(k, kKinds);
}

// What the clip takes for a selected item: a grace note's whole group; a
// note or rest of a tuplet with its tuplet (the outer one first, then the
// one nested in it) before it, for the paste places the tuplet before the
// notes that fill its slots: the notes of a tuplet pasted without it would
// be cut into pieces of plain values. The item itself otherwise.
std::vector<const TQSItem*> ClipItemsFor(const TQSItem& item) {
  if (auto* note = dynamic_cast<const TQSNote*>(&item))
    if (const TQSVorschlag* group = note->GraceGroup()) return {group};
  std::vector<const TQSItem*> items;
  const TQSMeasure* m = item.GetMeasure();
  if (m && (item.ItemType == kind::Note || item.ItemType == kind::Pause)) {
    const int sv = item.StaffVoice(), t = item.TimePosition();
    const TQSMark* outer = m->FindOuterTuplet(sv, t);
    const TQSMark* inner = m->FindTuplet(sv, t);
    if (outer) items.push_back(outer);
    if (inner && inner != outer) items.push_back(inner);
  }
  items.push_back(&item);
  return items;
}

// The clef a staff opens with, at the start of its part's first measure,
// sets the staff up; it is no change of clef. A copy leaves it behind, as
// it leaves the part's name: pasted on another staff it would stand there
// as a lasting change. Clef changes later in the copied music travel.
bool IsOpeningClef(const TQSItem& item) {
  const TQSMeasure* m = item.ItemType == kind::Clef ? item.GetMeasure() : nullptr;
  return m && m->Index == 0 && item.TimePosition() == 0;
}

// The length of measure j from the piece's layout; 0 when it has none.
int SlotLength(const TQSPiece& piece, int j) {
  if (j < 0 || j > piece.LastLaidOutMeasure || j >= static_cast<int>(piece.Slots.size())) return 0;
  const TQSMeasureSlot* slot = piece.Slots[static_cast<size_t>(j)];
  return slot ? slot->LengthFor(j) : 0;
}

template <class T>
bool SetTimeOf(TQSItem& item, int tick) {
  auto* t = dynamic_cast<T*>(&item);
  if (t) t->Fields.Time = static_cast<decltype(t->Fields.Time)>(tick);
  return t != nullptr;
}

void SetItemTime(TQSItem& item, int tick) {
  SetTimeOf<TQSNote>(item, tick) || SetTimeOf<TQSPause>(item, tick) || SetTimeOf<TQSVorschlag>(item, tick) ||
      SetTimeOf<TQSMark>(item, tick) || SetTimeOf<TQSBend>(item, tick) || SetTimeOf<TQSChord>(item, tick) ||
      SetTimeOf<TQSFrame>(item, tick) || SetTimeOf<TQSLyric>(item, tick);
}

// One item read from a block, with the distance of its time from the
// reference position.
struct TPastedItem {
  std::unique_ptr<TQSItem> Item;
  int Position = 0;
  int Index = 0;  // among every item of the block
};

struct TNotesBlock {
  std::vector<TPastedItem> Items;
  // Every item of the block in its order, null for one of a kind this
  // program does not know.
  std::vector<const TQSItem*> Order;
  std::vector<std::unique_ptr<TQSItem>> PageObjects;
};

// Reads the whole block; raises ENotesBlockError on anything that does not
// add up.
TNotesBlock ParseNotesBlock(const std::vector<uint8_t>& bytes) {
  TNotesBlock block;
  TMemoryStream s(bytes);
  auto remaining = [&] { return static_cast<size_t>(s.Size() - s.Position()); };
  try {
    const uint16_t blockCount = s.ReadU16();
    for (int b = 0; b < blockCount; ++b) {
      const int32_t offset = s.ReadI32();
      const uint16_t itemCount = s.ReadU16();
      if (itemCount * kLeastItemBytes > remaining()) throw EReadError("item count");
      for (int i = 0; i < itemCount; ++i) {
        TQSItem* item = ReadItem(s, nullptr);
        block.Order.push_back(item);
        if (!item) continue;  // a kind this program does not know: skipped
        std::unique_ptr<TQSItem> owned(item);
        const int64_t position = static_cast<int64_t>(std::max(item->TimePosition(), 0)) + offset;
        if (position < -int64_t{1} * 0x7FFF * kMaxPasteMeasures || position > int64_t{1} * 0x7FFF * kMaxPasteMeasures)
          throw EReadError("tick offset");
        block.Items.push_back({std::move(owned), static_cast<int>(position), static_cast<int>(block.Order.size()) - 1});
      }
    }
    const uint16_t objectCount = s.ReadU16();
    s.ReadU16();  // the first page: not needed
    if (objectCount * kLeastItemBytes > remaining()) throw EReadError("page object count");
    for (int i = 0; i < objectCount; ++i)
      if (TQSItem* item = ReadItem(s, nullptr)) block.PageObjects.emplace_back(item);
    if (remaining() != 0) throw EReadError("trailing bytes");
  } catch (const EReadError&) {
    throw ENotesBlockError("");
  }
  return block;
}

// What a paste changed, for its one undo step and the completion of the
// touched measures.
class TPasteChanges {
 public:
  TPasteChanges(TQSScore& score, TClipSounding& sounding) : score_(score), sounding_(sounding) {}
  void Open() {
    if (opened_) return;
    opened_ = true;
    try {
      record_ = score_.BeginUndo(undoaction::BlockPasted, "");
    } catch (...) {
      record_ = nullptr;
    }
    RecordMade();
  }
  void SaveMeasure(TQSMeasure* m) {
    Open();
    if (!m || !saved_.insert(m).second) return;
    sounding_.MeasureToChange(*m);
    touched_.push_back(m);
    if (made_.count(m)) return;
    try {
      score_.SaveUndoMeasure(record_, m, -1);
    } catch (...) {
    }
  }
  void SaveColumn(TQSColumn* c) {
    Open();
    if (!c || made_.count(c) || !saved_.insert(c).second) return;
    try {
      score_.SaveUndoColumn(record_, c, -1);
    } catch (...) {
    }
  }
  // A voice the paste gave a staff of part: undone with the paste. The
  // entry names the voice by the active view's cursor, put on it for the
  // while.
  void SaveAddedVoice(TQSVoice* voice, const TQSPart& part, int staff) {
    Open();
    TQSWindowLink* view = score_.ActiveWindow();
    if (!view) return;
    const TQSCursorPosition kept = view->CursorPosition;
    view->CursorPosition.Part = part.Index;
    view->CursorPosition.Staff = staff;
    view->CursorPosition.Voice = voice->Index;
    try {
      score_.SaveUndoVoice(record_, voice);
    } catch (...) {
    }
    view->CursorPosition = kept;
  }
  void SaveItem(TQSItem* item) {
    Open();
    try {
      score_.SaveUndoItem(record_, item);
    } catch (...) {
    }
  }
  TQSMeasure* EnsureMeasure(TQSPart& part, int index) {
    return EnsureMade(part, part.MeasureList(), index, madeMeasures_);
  }
  TQSColumn* EnsureColumn(TQSPiece& piece, int index) {
    return EnsureMade(piece, piece.ColumnList(), index, madeColumns_);
  }
  // The paste wrote music into a staff of the measure (every staff:
  // staff < 0); the voices of those staves get rests in their gaps.
  void StaffWritten(TQSMeasure* m, int staff) { written_.insert({m, staff}); }
  // Rests fill the gaps of the staves the paste wrote into, and beams are
  // rebuilt in every touched measure. A staff the clip had nothing for
  // stays as it was: an empty one gains no rests.
  void CompleteMeasures() {
    for (TQSMeasure* m : touched_) {
      if (written_.count({m, -1}))
        m->FillRests(false, 0, false, -1);
      else
        for (auto it = written_.lower_bound({m, 0}); it != written_.end() && it->first == m; ++it)
          m->FillRests(false, 0, false, it->second);
      m->UpdateBeams(0, true);
    }
  }
  bool Changed() const { return opened_; }
  const std::vector<TQSMeasure*>& Touched() const { return touched_; }

 private:
  // The measure or column at index of its owner's list; those the list
  // gains to reach it are recorded as made, for the undo step.
  template <class Owner, class Child>
  Child* EnsureMade(Owner& owner, const std::vector<Child*>& list, int index, std::vector<Child*>& made) {
    if (index < 0) return nullptr;
    const size_t before = list.size();
    Child* child = EnsureChild(owner, list, index);
    for (size_t i = before; i < list.size(); ++i) {
      made_.insert(list[i]);
      made.push_back(list[i]);
    }
    if (opened_) RecordMade();
    return child;
  }
  void RecordMade() {
    if (!record_) return;
    for (TQSMeasure* m : madeMeasures_) score_.SaveUndoMeasureEntry(record_, m, undostructure::Inserted);
    for (TQSColumn* c : madeColumns_) score_.SaveUndoColumnEntry(record_, c, undostructure::Inserted);
    madeMeasures_.clear();
    madeColumns_.clear();
  }
  TQSScore& score_;
  TClipSounding& sounding_;
  TQSUndoRecord* record_ = nullptr;
  bool opened_ = false;
  std::set<const void*> saved_, made_;
  std::vector<TQSMeasure*> touched_, madeMeasures_;
  std::set<std::pair<TQSMeasure*, int>> written_;
  std::vector<TQSColumn*> madeColumns_;
};

// Puts a free item into an owner's list at index (at the end for -1).
void Adopt(TQSItemOwner& owner, TQSItemList& list, TQSItem* item, int index) {
  {
    TFlagScope suspended(owner.RegistrationSuspended, true);
    item->SetOwner(&owner);
  }
  list.Insert(index < 0 ? list.Count() : std::min(index, list.Count()), item);
}

bool IsEvent(const TQSItem* item) {
  return item->ItemType == kind::Note || item->ItemType == kind::Pause || item->ItemType == kind::NoteRepeat;
}

// The length a note, rest or note repeat occupies.
int EventLength(const TQSItem* item) {
  if (auto* n = dynamic_cast<const TQSNote*>(item)) return n->Fields.RealLength;
  if (auto* r = dynamic_cast<const TQSPause*>(item)) return r->Fields.RealLength;
  if (auto* m = dynamic_cast<const TQSMark*>(item)) return m->Fields.Value;
  return 0;
}

// The first note, rest or note repeat that does not come before (tick,
// staff/voice) in the measure's event order.
TQSItem* FirstEventFrom(const TQSMeasure& m, int tick, int sv) {
  for (TQSItem* item : m.Items) {
    if (!IsEvent(item)) continue;
    const int t = item->TimePosition();
    if (t < tick) continue;
    if (t > tick || m.AllVoices() || item->StaffVoice() >= sv) return item;
  }
  return nullptr;
}

// Whether two notes are written alike: the same step and octave with the
// same accidentals.
bool WrittenAlike(const TQSNote& a, const TQSNote& b) {
  if (a.Fields.Pitch != b.Fields.Pitch) return false;
  auto accidentals = [](const TQSNote& n) {
    std::vector<int> kinds;
    for (const TQSItem* attached : n.Items)
      if (attached->ItemType == kind::Accidental) kinds.push_back(static_cast<const TQSMark*>(attached)->Fields.Kind);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
  };
  return accidentals(a) == accidentals(b);
}

// Frees an item of the measure that is the same as item to the byte (kind,
// place, staff/voice and every field), if there is one. A sign at a note is
// the same wherever it stands at the note: it is put at its note after the
// paste.
void FreeAlike(TQSMeasure& m, const TQSItem& item) {
  auto bytes = [](const TQSItem& i) {
    TMemoryStream out;
    if (IsSignAtNote(i)) {
      std::unique_ptr<TQSItem> copy(CreateItemByKind(i.ItemType, nullptr));
      copy->Assign(i);
      auto& sign = static_cast<TQSMark&>(*copy);
      TakeSignPlace(sign);
      sign.Fields.OffsetY = 0;
      sign.SaveToStream(out);
    } else {
      i.SaveToStream(out);
    }
    return out.Bytes();
  };
  const std::vector<uint8_t> wanted = bytes(item);
  for (TQSItem* other : m.Items)
    if (other->ItemType == item.ItemType && other->TimePosition() == item.TimePosition() &&
        other->StaffVoice() == item.StaffVoice() && bytes(*other) == wanted) {
      delete other;
      return;
    }
}

void FreeAttached(TQSItemHolder& holder, TQSItemType from, TQSItemType to) {
  for (int i = holder.ItemCount() - 1; i >= 0; --i) {
    TQSItem* item = holder.GetItem(i);
    if (item->ItemType >= from && item->ItemType <= to) delete item;
  }
}

bool HasDots(const TQSItemHolder& holder) {
  for (const TQSItem* item : holder.Items)
    if (item->ItemType >= kind::Dot && item->ItemType <= kind::Dot + 2) return true;
  return false;
}

}  // namespace

// ----------------------------------------------------------------- paste

namespace {

// A block placed at a cursor in a mode (0 every item keeps its staff and
// voice, 1 the cursor's staff, 2 its staff and voice); it needs nothing of
// the view but these two.
class TNotesPaste {
 public:
  TNotesPaste(const TQSCursorPosition& cursor, uint8_t mode, TQSScore& score, TQSPiece& piece, TQSPart& part,
              TClipSounding& sounding)
      : cursor_(cursor), mode_(mode), score_(score), piece_(piece), part_(part), sounding_(sounding),
        changes_(score, sounding) {}

  void Run(TNotesBlock& block) {
    FitClipToCursor(block);
    AddMissingVoices(block);
    try {
      for (TPastedItem& p : block.Items) PlaceItem(p);
      sounding_.WriteAccidentals();
      PlayWhereMarksStand();
      for (auto& object : block.PageObjects) PlacePageObject(std::move(object));
    } catch (...) {
      changes_.CompleteMeasures();
      throw;
    }
    changes_.CompleteMeasures();
  }
  bool Changed() const { return changes_.Changed(); }
  // Once the layout has placed the pasted music: each pasted sign at a
  // note stands at its note as it stood at the one it was copied from.
  // True when one moved (the layout is to run again).
  bool PutSignsAtNotes() {
    std::vector<TSignAtNote> signs;
    for (TQSMeasure* m : changes_.Touched())
      for (TQSItem* item : m->Items)
        if (auto* sign = dynamic_cast<TQSMark*>(item))
          if (const std::optional<TSignPlace> place = TakeSignPlace(*sign)) signs.push_back({sign, *place});
    return qs::PutSignsAtNotes(signs);
  }
  // Music of the clip was left out: no staff was left for it.
  bool LeftOut() const { return leftOut_; }

 private:
  const TQSCursorPosition& Cursor() const { return cursor_; }

  // A mark that plays (an ornament, a staccato, an arpeggio, a fermata)
  // plays the notes where the paste brought it or brought notes to it, as
  // one placed there by hand does; elsewhere the notes keep their sound.
  void PlayWhereMarksStand() {
    if (!score_.AutoEffect) return;
    for (const auto& [m, tick] : pastedAt_) {
      const auto plays = [tick](const TQSItem* item) {
        return item->TimePosition() == tick && IsPlayingMarkKind(item->ItemType);
      };
      if (!std::any_of(m->Items.begin(), m->Items.end(), plays)) continue;
      // The notes a grace group there moves lie in the measures beside it.
      if (std::any_of(m->Items.begin(), m->Items.end(), [tick](const TQSItem* item) {
            return item->ItemType == kind::Vorschlag && item->TimePosition() == tick;
          })) {
        changes_.SaveMeasure(m->Previous());
        changes_.SaveMeasure(m->Next());
      }
      m->CalcEffectsAt(tick);
    }
  }

  // The measure (or column) number and tick that position p lands on.
  bool Locate(int p, bool column, int& number, int& tick) const {
    number = Cursor().Measure;
    int r = p + Cursor().Tick;
    int last = 0;
    for (int steps = 0; r > 0; ++steps) {
      const int length = SlotLength(piece_, number);
      if (length > 0) last = length;
      if (last <= 0) break;  // nothing laid out to measure by
      if (steps > kMaxPasteMeasures) return false;
      if (r < last || (column && r == last)) break;
      r -= last;
      ++number;
    }
    // A position before the reference stays in the cursor's measure, at
    // its start at the earliest.
    tick = std::max(r, 0);
    return true;
  }

  static int VoiceCountOf(const TQSPart& part, int staff) {
    const TQSStaff* s = part.GetStaff(staff);
    return s ? s->VoiceCount() : 1;
  }

  // In mode 0 the clip keeps the arrangement of its staves and voices,
  // with its first staff and voice moved to the cursor's: a clip of one
  // staff goes where the cursor is, and the further staves of a clip fill
  // the staves that follow the cursor's in the system, those of the
  // cursor's part and then those of the parts below it, as they stood
  // where they came from. A clip staff for which no staff follows is left
  // out, not written over the music of another. Voices need no such room:
  // a staff gets the voices it lacks.
  void FitClipToCursor(const TNotesBlock& block) {
    const bool onePart = PasteMode() != 0 || score_.ViewStyle == TQSViewStyle::vsPart;
    for (int i = 0; i < piece_.PartCount(); ++i) {
      TQSPart* part = piece_.GetPart(i);
      if (onePart && part != &part_) continue;
      if (part == &part_)
        cursorStaff_ =
            static_cast<int>(staves_.size()) + std::clamp(Cursor().Staff, 0, std::max(part->StaffCount() - 1, 0));
      for (int s = 0; s < part->StaffCount(); ++s) staves_.push_back({part, s});
    }
    int lowStaff = 0xF, lowVoice = 0xF, highVoice = -1;
    for (const TPastedItem& p : block.Items) {
      if (PasteTargetOf(p.Item->ItemType) != TPasteTarget::Measure) continue;
      const int sv = p.Item->StaffVoice();
      if (sv < 0) continue;
      lowStaff = std::min(lowStaff, StaffOf(static_cast<uint8_t>(sv)));
      lowVoice = std::min(lowVoice, VoiceOf(static_cast<uint8_t>(sv)));
      highVoice = std::max(highVoice, VoiceOf(static_cast<uint8_t>(sv)));
    }
    if (highVoice < 0) return;
    staffShift_ = cursorStaff_ - lowStaff;
    // The voices from the cursor's on, moved back only as far as the
    // highest voice a staff may have.
    voiceShift_ = Cursor().Voice - lowVoice;
    if (highVoice + voiceShift_ > 0xF) voiceShift_ = std::max(0xF - highVoice, -lowVoice);
  }

  // Where an item of a clip staff/voice lands by the paste mode: a staff
  // of the system (Part nullptr when none is left for it) and a voice
  // that staff may still lack.
  struct TLanding {
    TQSPart* Part = nullptr;
    int Staff = 0, Voice = 0;
    size_t Index = 0;  // of the staff in the system
  };
  TLanding Landing(int sv) const {
    int staff = cursorStaff_, voice = VoiceOf(static_cast<uint8_t>(sv));
    if (PasteMode() == 0) {
      staff = StaffOf(static_cast<uint8_t>(sv)) + staffShift_;
      voice += voiceShift_;
    }
    if (PasteMode() == 2) voice = Cursor().Voice;
    if (staff < 0 || staff >= static_cast<int>(staves_.size())) return {};
    const auto& [part, partStaff] = staves_[static_cast<size_t>(staff)];
    return {part, partStaff, std::clamp(voice, 0, 0xF), static_cast<size_t>(staff)};
  }

  // The part and the staff/voice byte an item of a clip staff/voice lands
  // on, in a voice its staff has; no part when it is left out.
  std::pair<TQSPart*, int> Target(int sv) const {
    const TLanding to = Landing(sv);
    if (!to.Part) return {nullptr, 0};
    const int voices = VoiceCountOf(*to.Part, to.Staff);
    return {to.Part, MakeStaffVoice(to.Staff, std::clamp(to.Voice, 0, std::max(voices - 1, 0)))};
  }

  // A staff that lacks a voice the clip's music lands in gets it, as
  // adding a voice gives it, within the paste's undo step: merged into a
  // voice of the staff, that music would lose its notes to the other
  // voice's chords and rests.
  void AddMissingVoices(const TNotesBlock& block) {
    std::vector<int> needed(staves_.size(), 0);
    for (const TPastedItem& p : block.Items) {
      const int sv = p.Item->StaffVoice();
      if (PasteTargetOf(p.Item->ItemType) != TPasteTarget::Measure || sv < 0) continue;
      const TLanding to = Landing(sv);
      if (to.Part) needed[to.Index] = std::max(needed[to.Index], to.Voice + 1);
    }
    for (size_t i = 0; i < staves_.size(); ++i) {
      const auto& [part, s] = staves_[i];
      TQSStaff* staff = part->GetStaff(s);
      while (staff && staff->VoiceCount() < needed[i]) changes_.SaveAddedVoice(staff->NewVoice(), *part, s);
    }
  }
  uint8_t PasteMode() const { return mode_; }

  void PlaceItem(TPastedItem& p) {
    std::unique_ptr<TQSItem>& item = p.Item;
    const TQSItemType k = item->ItemType;
    const TPasteTarget target = PasteTargetOf(k);
    if (target == TPasteTarget::None) return;  // not pasted
    const bool columnItem = target == TPasteTarget::Column;
    const bool note = k == kind::Note, rest = k == kind::Pause;
    int number = 0, tick = 0;
    if (!Locate(p.Position, columnItem, number, tick)) return;
    if (columnItem) {
      TQSColumn* column = changes_.EnsureColumn(piece_, number);
      if (!column) return;
      changes_.SaveColumn(column);
      if (k == kind::MultiRest)
        for (int i = 0; i < piece_.PartCount(); ++i) {
          TQSMeasure* m = piece_.GetPart(i)->GetMeasure(number);
          if (!m) continue;
          changes_.SaveMeasure(m);
          changes_.StaffWritten(m, -1);
          for (int j = m->ItemCount() - 1; j >= 0; --j) {
            const TQSItemType t = m->GetItem(j)->ItemType;
            if (t == kind::Note || t == kind::Pause || t == kind::NoteRepeat || t == kind::Tuplet) delete m->GetItem(j);
          }
        }
      Adopt(*column, column->Items, item.release(), -1);
      return;
    }
    TQSPart* part = &part_;
    int sv = item->StaffVoice();
    if (sv >= 0) {
      std::tie(part, sv) = Target(sv);
      if (!part) {
        leftOut_ = true;
        return;
      }
    }
    TQSMeasure* m = changes_.EnsureMeasure(*part, number);
    if (!m) return;
    changes_.SaveMeasure(m);
    if (k != kind::BarRepeat) SetItemTime(*item, tick);
    if (sv >= 0) {
      SetItemStaffVoice(*item, static_cast<uint8_t>(sv));
      // What the item holds lands with it (a grace group's notes, the ends
      // of ties and slurs): moved with the clip in mode 0 (a slur from one
      // staff of a grand staff to the other stays one), on the item's own
      // staff and voice otherwise, and where it would leave the item's part.
      if (auto* holder = dynamic_cast<TQSItemHolder*>(item.get()))
        for (TQSItem* held : holder->Items)
          RetargetStaffVoices(*held, [&](int from) {
            const auto [heldPart, to] = Target(from);
            return PasteMode() == 0 && heldPart == part ? to : sv;
          });
    }
    // Pitches and keys as the part it lands in writes them.
    sounding_.Fit(*item, p.Index, *m, tick);
    // The clip measures a mark from its staff's top; the part from its own.
    AddToVerticalOffset(*item, StaffDropOf(*item, piece_, *part, number));
    if (note || rest) {
      PlaceEvent(std::move(item), m, tick);
      return;
    }
    const TQSMeasureSlot* meter = part->GetMeasureRecord(m->Index);
    if (!meter) return;
    const int length = meter->LengthFor(m->Index);
    if (k == kind::Tuplet) {
      if (!FitTuplet(*m, static_cast<TQSMark&>(*item), length)) return;
    } else if (k == kind::Clef || k == kind::Key) {
      if (!ChangesStaffSign(*m, static_cast<const TQSMark&>(*item))) return;
    } else if (k == kind::BarRepeat) {
      m->ClearVoiceRange(sv, 0, 10000);
      changes_.StaffWritten(m, StaffOf(static_cast<uint8_t>(sv)));
    } else if (k == kind::NoteRepeat) {
      const int span = EventLength(item.get());
      if (tick + span > length) return;
      TQSItem* at = FirstEventFrom(*m, tick, sv);
      int index = at ? m->IndexOfItem(at) : -1;
      if (at && at->ItemType != kind::Note && at->TimePosition() == tick && EventLength(at) == span &&
          at->StaffVoice() == sv) {
        delete at;
      } else if (at) {
        m->ClearVoiceRange(sv, tick, span);
        at = FirstEventFrom(*m, tick, sv);
        index = at ? m->IndexOfItem(at) : -1;
      }
      Adopt(*m, m->Items, item.release(), index);
      changes_.StaffWritten(m, StaffOf(static_cast<uint8_t>(sv)));
      return;
    }
    // A mark the measure holds alike already is replaced, not doubled: a
    // bar pasted over itself keeps one trill, one dynamic, one fingering.
    FreeAlike(*m, *item);
    if (IsPlayingMarkKind(k)) PastedAt(m, tick);
    // Kept in time order: at the tick, after equal ones.
    Adopt(*m, m->Items, item.release(), TQSScore::FindItemInsertIndex(*m, sv, tick, 0));
  }

  // A tuplet takes the place of the tuplet of its level that covers its
  // start (an outer one with the tuplets nested in it). One nested in
  // another shares out the slots of the outer tuplet where it lands, and
  // stands alone where there is none. False when it does not fit.
  bool FitTuplet(TQSMeasure& m, TQSMark& t, int measureLength) {
    const int sv = t.Fields.StaffVoice, tick = t.Fields.Time;
    TQSMark* outer = m.FindOuterTuplet(sv, tick);
    if (t.IsInnerTuplet() && outer) {
      t.TupletLengths = NestedTupletSlotLengths(outer->Fields.Time, outer->Fields.Value, outer->TupletLengths, tick,
                                                t.Fields.Kind, t.Fields.Value);
      if (t.TupletLengths.empty()) return false;
      if (TQSMark* old = m.FindTuplet(sv, tick); old && old->IsInnerTuplet()) delete old;
      return true;
    }
    t.TupletLevel = 0;
    t.CalcTupletLengths();
    if (tick + t.TupletSpan() > measureLength) return false;
    if (outer) {
      const int start = outer->Fields.Time, end = start + outer->TupletSpan();
      for (int i = m.ItemCount() - 1; i >= 0; --i) {
        auto* inner = dynamic_cast<TQSMark*>(m.GetItem(i));
        if (inner && inner->ItemType == kind::Tuplet && inner->IsInnerTuplet() && inner->Fields.StaffVoice == sv &&
            inner->Fields.Time >= start && inner->Fields.Time < end)
          delete inner;
      }
      delete outer;
    }
    return true;
  }

  // The variant (Kind) of the clef of a staff, or of the part's key
  // signature, in force at tick of measure m: the last one at or before
  // it; -1 for a clef and 0 (no accidentals) for a key when there is none.
  int SignInForce(const TQSMeasure& m, TQSItemType k, int staff, int tick) const {
    for (int i = m.Index; i >= 0; --i) {
      const TQSMeasure* earlier = i == m.Index ? &m : m.Part()->GetMeasure(i);
      if (!earlier) continue;
      const TQSMark* found = nullptr;
      for (const TQSItem* item : earlier->Items)
        if (item->ItemType == k &&
            (IsPartWideItem(*item) || StaffOf(static_cast<uint8_t>(item->StaffVoice())) == staff) &&
            (i < m.Index || item->TimePosition() <= tick))
          found = static_cast<const TQSMark*>(item);
      if (found) return found->Fields.Kind;
    }
    return k == kind::Key ? 0 : -1;
  }

  // Whether a pasted clef or key signature changes anything where it
  // lands. One that only restates the one in force stays behind (the
  // clef and key at the start of a copied first measure say nothing new
  // in the middle of a staff); one that differs from the one standing at
  // its tick on its staff takes that one's place.
  bool ChangesStaffSign(TQSMeasure& m, const TQSMark& sign) {
    const TQSItemType k = sign.ItemType;
    const int staff = StaffOf(sign.Fields.StaffVoice), tick = sign.Fields.Time;
    for (TQSItem* item : m.Items)
      if (item->ItemType == k && item->TimePosition() == tick &&
          StaffOf(static_cast<uint8_t>(item->StaffVoice())) == staff) {
        if (static_cast<const TQSMark*>(item)->Fields.Kind == sign.Fields.Kind) return false;
        delete item;
        return true;
      }
    return SignInForce(m, k, staff, tick) != sign.Fields.Kind;
  }

  // Note and rest placement: split over barlines into tied pieces.
  void PlaceEvent(std::unique_ptr<TQSItem> item, TQSMeasure* m, int tick) {
    auto* note = dynamic_cast<TQSNote*>(item.get());
    auto* rest = dynamic_cast<TQSPause*>(item.get());
    auto& holder = static_cast<TQSItemHolder&>(*item);
    const int sv = item->StaffVoice();
    int T = tick;
    int W = note ? note->Fields.Length : rest->Fields.Length;
    int L = note ? note->Fields.RealLength : rest->Fields.RealLength;
    if (TQSMark* tuplet = m->FindTuplet(sv, T)) {
      int start = tuplet->Fields.Time;
      for (int16_t fragment : tuplet->TupletLengths) {
        if (T < start + fragment) {
          T = start;
          L = fragment;
          W = tuplet->Fields.Value;
          break;
        }
        start += fragment;
      }
      FreeAttached(holder, kind::Dot, kind::Dot + 2);
      PlacePiece(std::move(item), m, T, W, L, false);
      return;
    }
    TQSPart& part = *m->Part();
    const TQSMeasureSlot* meter = part.GetMeasureRecord(m->Index);
    if (!meter) return;
    int ML = meter->LengthFor(m->Index);
    if (T + L <= ML && (W == L || HasDots(holder))) {
      PlacePiece(std::move(item), m, T, W, L, false);
      return;
    }
    FreeAttached(holder, kind::Dot, kind::Dot + 2);
    // The pasted item is the first piece; the others copy its fields.
    const TQSItem* model = item.get();
    std::unique_ptr<TQSItem> first = std::move(item);
    std::unique_ptr<TQSItem> modelKeep;  // keeps the model alive once the first piece is placed
    TQSItem* pattern = nullptr;
    for (int h = L; h > 0;) {
      int piece = 512;
      while (piece > 1 && (piece > h || T + piece > ML)) piece /= 2;
      if (piece < kMinPiece || piece > h || T + piece > ML) break;
      std::unique_ptr<TQSItem> current;
      if (first) {
        // A copy to make the later pieces from, taken before the first is changed.
        modelKeep.reset(CreateItemByKind(model->ItemType, nullptr));
        modelKeep->Assign(*model);
        pattern = modelKeep.get();
        current = std::move(first);
      } else {
        current.reset(CreateItemByKind(pattern->ItemType, nullptr));
        CopyPieceFields(*current, *pattern);
        if (note) sounding_.PieceOf(static_cast<const TQSNote&>(*current), *note);
      }
      const bool tied = note && h - piece >= kMinPiece;
      PlacePiece(std::move(current), m, T, piece, piece, tied);
      h -= piece;
      if (T + piece < ML) {
        T += piece;
        continue;
      }
      if (h < kMinPiece) break;
      m = changes_.EnsureMeasure(part, m->Index + 1);
      meter = m ? part.GetMeasureRecord(m->Index) : nullptr;
      if (!meter) break;
      changes_.SaveMeasure(m);
      ML = meter->LengthFor(m->Index);
      T = 0;
    }
  }

  // A further piece: the field block of the pasted note or rest, and the
  // note's accidentals and glissando, fall and lift marks.
  static void CopyPieceFields(TQSItem& target, const TQSItem& pattern) {
    if (auto* n = dynamic_cast<TQSNote*>(&target)) {
      const auto& src = static_cast<const TQSNote&>(pattern);
      n->Fields = src.Fields;
      for (const TQSItem* attached : src.Items)
        if (attached->ItemType == kind::Accidental ||
            (attached->ItemType >= kind::Glissando && attached->ItemType <= kind::Lift)) {
          TQSItem* copy = CreateItemByKind(attached->ItemType, n);
          if (copy) copy->Assign(*attached);
        }
    } else if (auto* r = dynamic_cast<TQSPause*>(&target)) {
      r->Fields = static_cast<const TQSPause&>(pattern).Fields;
    }
  }

  void PlacePiece(std::unique_ptr<TQSItem> item, TQSMeasure* m, int T, int W, int L, bool tied) {
    auto* note = dynamic_cast<TQSNote*>(item.get());
    const int sv = item->StaffVoice();
    TQSItem* at = FirstEventFrom(*m, T, sv);
    if (note && at && at->ItemType == kind::Note && at->TimePosition() == T && EventLength(at) == L &&
        at->StaffVoice() == sv) {
      // A note written alike in the chord there is replaced, not doubled
      // (a bar pasted over itself stays as it was).
      for (TQSItem* other : m->Items)
        if (auto* n = dynamic_cast<TQSNote*>(other); n && n->Fields.Time == T && n->Fields.StaffVoice == sv &&
                                                     n->Fields.RealLength == L && WrittenAlike(*n, *note)) {
          delete n;
          break;
        }
      at = FirstEventFrom(*m, T, sv);
    }
    bool chord = false;
    bool stemDown = note && note->IsStemDown();
    if (at && at->TimePosition() == T && EventLength(at) == L && at->StaffVoice() == sv) {
      if (at->ItemType == kind::Note && note) {
        auto* partner = static_cast<TQSNote*>(at);
        partner->SetChordMember(true);
        chord = true;
        stemDown = partner->IsStemDown();
      } else if (at->ItemType != kind::Note) {
        delete at;
      } else {
        m->ClearVoiceRange(sv, T, L);
      }
    } else if (at) {
      m->ClearVoiceRange(sv, T, L);
    }
    if (note) {
      note->SetChordMember(chord);
      note->SetStemDown(stemDown);
      note->Fields.Length = static_cast<uint16_t>(W);
      note->Fields.RealLength = static_cast<uint16_t>(L);
      note->Fields.Time = static_cast<uint16_t>(T);
      if (W == 8) note->Fields.FlagsB |= 3 << 4;
      if (W == 16) note->Fields.FlagsB |= 2 << 4;
      if (W == 32) note->Fields.FlagsB |= 1 << 4;
      if (tied) {
        auto* tie = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, note));
        tie->Fields.Flags = stemDown ? 16 : 17;
        tie->Fields.Span = static_cast<uint16_t>(L);
        tie->Fields.EndStaffVoice = static_cast<uint8_t>(sv);
      }
    } else if (auto* rest = dynamic_cast<TQSPause*>(item.get())) {
      rest->Fields.Length = static_cast<uint16_t>(W);
      rest->Fields.RealLength = static_cast<uint16_t>(L);
      rest->Fields.Time = static_cast<uint16_t>(T);
    }
    Adopt(*m, m->Items, item.release(), TQSScore::FindItemInsertIndex(*m, sv, T, 0));
    if (note) PastedAt(m, T);
    if (chord) m->ArrangeChordNotes(sv, T, true);
    changes_.StaffWritten(m, StaffOf(static_cast<uint8_t>(sv)));
  }

  void PlacePageObject(std::unique_ptr<TQSItem> object) {
    const bool partView = score_.ViewStyle == TQSViewStyle::vsPart;
    TQSItemOwner& owner = partView ? static_cast<TQSItemOwner&>(part_) : static_cast<TQSItemOwner&>(score_);
    TQSItemList& list = partView ? part_.Items : score_.Items;
    int index = 0;
    for (int i = 0; i < list.Count(); ++i)
      if (ItemPageNumber(list.Get(i)) > Cursor().Page) {
        index = i;
        break;
      }
    const int C = Cursor().Page + 1;
    const TQSItemType k = object->ItemType;
    const int page = ItemPageNumber(object.get());
    const bool move = page == C || page == 0;
    auto shift = [&](auto& f, auto&... coords) { ((coords = static_cast<int16_t>(coords + kPageObjectShift)), ...); (void)f; };
    auto retarget = [&](auto& f) { f.Page = static_cast<uint16_t>(C); };
    if (k == kind::Text) {
      auto& f = static_cast<TQSText&>(*object).Fields;
      move ? shift(f, f.X, f.Y) : retarget(f);
    } else if (k == kind::Image) {
      auto& f = static_cast<TQSImage&>(*object).Fields;
      move ? shift(f, f.X, f.Y) : retarget(f);
    } else if (k == kind::Line) {
      auto& f = static_cast<TQSLine&>(*object).Fields;
      move ? shift(f, f.X1, f.Y1, f.X2, f.Y2) : retarget(f);
    } else if (k == kind::Rectangle || k == kind::Ellipse) {
      auto& f = static_cast<TQSRectangle&>(*object).Fields;
      move ? shift(f, f.X, f.Y) : retarget(f);
    } else if (k >= kind::Arc && k <= kind::ChordSegment) {
      auto& f = static_cast<TQSArc&>(*object).Fields;
      move ? shift(f, f.X, f.Y, f.AX, f.AY, f.BX, f.BY) : retarget(f);
    }
    TQSItem* placed = object.release();
    Adopt(owner, list, placed, index);
    changes_.SaveItem(placed);
  }

  const TQSCursorPosition& cursor_;
  const uint8_t mode_;
  // The staves the clip may fill, as (part, staff) in system order, and
  // the index of the cursor's among them.
  std::vector<std::pair<TQSPart*, int>> staves_;
  int cursorStaff_ = 0;
  int staffShift_ = 0, voiceShift_ = 0;
  bool leftOut_ = false;
  // Where the paste put notes and marks that play, in the order it did.
  std::vector<std::pair<TQSMeasure*, int>> pastedAt_;
  std::set<std::pair<const TQSMeasure*, int>> pastedAtSeen_;
  void PastedAt(TQSMeasure* m, int tick) {
    if (pastedAtSeen_.insert({m, tick}).second) pastedAt_.emplace_back(m, tick);
  }
  TQSScore& score_;
  TQSPiece& piece_;
  TQSPart& part_;
  TClipSounding& sounding_;
  TPasteChanges changes_;
};

// The staves of the parts of a piece before part index part.
int StavesBefore(const TQSPiece& piece, int part) {
  int staves = 0;
  for (int i = 0; i < part && i < piece.PartCount(); ++i) staves += piece.GetPart(i)->StaffCount();
  return staves;
}

// The clip numbers the staves of a selection of several parts through the
// system, from the first staff of its first part: a paste fills as many
// staves below the cursor's. A clip of one part keeps its staff numbers.
class TClipStaves {
 public:
  // The first part of the selection of a piece.
  TClipStaves(const TQSPiece* piece, const std::vector<TQSSelList>& measures) : piece_(piece) {
    int first = -1;
    for (const auto& list : measures)
      for (const TQSCalcItem* e : list)
        if (const TQSPart* part = e && e->Item ? PartOf(*e->Item) : nullptr)
          if (first < 0 || part->Index < first) first = part->Index;
    if (piece_ && first >= 0) base_ = StavesBefore(*piece_, first);
  }
  // How many staves the item's staff stands below the clip's first staff
  // beyond its staff number in its part.
  int ShiftOf(const TQSItem& item) const {
    const TQSPart* part = PartOf(item);
    return piece_ && part ? StavesBefore(*piece_, part->Index) - base_ : 0;
  }

 private:
  static const TQSPart* PartOf(const TQSItem& item) {
    const TQSMeasure* m = item.GetMeasure();
    return m ? m->Part() : nullptr;
  }
  const TQSPiece* piece_;
  int base_ = 0;
};

// Writes an item of a measure, its staves moved down by shift. A mark
// measured from its part's top goes into the clip measured from its own
// staff's top, so that it comes out by the staff it lands on, wherever
// that stands; a sign at a note carries its place at its note along too.
// False when a staff would lie past the last a clip can number: the item
// is not written. (A tie or slur whose curve the layout chose goes without
// it, as every write of it does, so that the layout chooses it where it
// lands.)
bool WriteClipItem(TStream& s, const TQSItem& item, int shift) {
  const TQSMeasure* m = item.GetMeasure();
  const TQSPart* part = m ? m->Part() : nullptr;
  const int drop = part && part->Piece() ? StaffDropOf(item, *part->Piece(), *part, m->Index) : 0;
  if (item.StaffVoice() >= 0 && StaffOf(static_cast<uint8_t>(item.StaffVoice())) + shift > 0xF) return false;
  std::unique_ptr<TQSItem> copy(CreateItemByKind(item.ItemType, nullptr));
  copy->Assign(item);
  const std::optional<TSignPlace> place =
      IsSignAtNote(item) ? SignPlaceOf(static_cast<const TQSMark&>(item)) : std::nullopt;
  if (drop == 0 && shift == 0 && !place) {
    WriteItem(s, item);
    return true;
  }
  if (place) StoreSignPlace(static_cast<TQSMark&>(*copy), *place);
  AddToVerticalOffset(*copy, -drop);
  if (shift != 0)
    RetargetStaffVoices(*copy, [shift](int sv) {
      const int staff = StaffOf(static_cast<uint8_t>(sv)) + shift;
      return staff <= 0xF ? MakeStaffVoice(staff, VoiceOf(static_cast<uint8_t>(sv))) : sv;
    });
  WriteItem(s, *copy);
  return true;
}

}  // namespace

std::vector<uint8_t> TQSWindow::WriteNotesBlock(std::vector<uint8_t>* sounding) const {
  TClipSoundingWriter sounds;
  // The reference: the first selected item of a kind that has a time.
  int R = 0, F = 0;
  bool found = false;
  for (const auto& sel : SelPieces) {
    for (size_t j = 0; j < sel->Measures.size() && !found; ++j)
      for (const TQSCalcItem* e : sel->Measures[j])
        if (e && e->Item && GivesReference(e->Item->ItemType)) {
          // A note of a tuplet counts from its tuplet's start, which the
          // clip takes with it.
          R = std::max(ClipItemsFor(*e->Item).front()->TimePosition(), 0);
          F = static_cast<int>(j);
          found = true;
          break;
        }
    if (found) break;
  }
  TMemoryStream blocks;
  size_t blockCount = 0;
  for (const auto& sel : SelPieces) {
    int offset = -R;
    std::set<const TQSItem*> written;
    const TClipStaves staves(sel->Piece, sel->Measures);
    for (int j = F; j < static_cast<int>(sel->Measures.size()); ++j) {
      std::vector<const TQSItem*> items;
      for (const TQSCalcItem* e : sel->Measures[static_cast<size_t>(j)]) {
        if (!e || !e->Item) continue;
        if (IsOpeningClef(*e->Item)) continue;
        for (const TQSItem* item : ClipItemsFor(*e->Item))
          if (written.insert(item).second) items.push_back(item);
      }
      TMemoryStream records;
      size_t count = 0;
      for (const TQSItem* item : items)
        if (WriteClipItem(records, *item, staves.ShiftOf(*item))) {
          ++count;
          sounds.Add(*item);
        }
      if (count > 0) {
        blocks.WriteI32(offset);
        WriteCount16(blocks, count, "notes block");
        blocks.WriteBytes(records.Bytes());
        ++blockCount;
      }
      if (sel->Piece && j < sel->Piece->LastLaidOutMeasure) offset += SlotLength(*sel->Piece, j);
    }
  }
  std::vector<const TQSItem*> objects;
  for (const TQSCalcItem* e : SelectedPageObjects)
    if (e && e->Item && e->ElementType == 0 && std::find(objects.begin(), objects.end(), e->Item) == objects.end())
      objects.push_back(e->Item);
  int firstPage = 0;
  for (const TQSItem* o : objects)
    if (ItemPageNumber(o) != 0) {
      firstPage = ItemPageNumber(o);
      break;
    }
  TMemoryStream s;
  WriteCount16(s, blockCount, "notes block");
  s.WriteBytes(blocks.Bytes());
  WriteCount16(s, objects.size(), "notes block");
  s.WriteU16(static_cast<uint16_t>(firstPage));
  for (const TQSItem* o : objects) WriteItem(s, *o);
  if (sounding) *sounding = sounds.Bytes();
  return s.TakeBytes();
}

bool TQSWindow::ReadNotesBlock(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& sounding) {
  if (!Score) return true;
  TQSPiece* piece = ActivePiece();
  TQSPart* part = ActivePart();
  if (!piece || !part) return true;
  TNotesBlock block;
  try {
    block = ParseNotesBlock(bytes);
  } catch (const ENotesBlockError&) {
    // The message in the interface language, English without one.
    TECFormLanguage texts(this);
    texts.FormName = "QSWindow";
    std::string message = texts.GetMessage(0);
    if (message.empty())
      message = "The clipboard holds notes this version of the program cannot read; nothing was pasted.";
    throw ENotesBlockError(message);
  }
  // A paste frees the notes and rests it writes over: no view of the score
  // may keep them selected (the action states read the selection).
  for (int i = 0; i < Score->WindowCount(); ++i)
    if (auto* view = dynamic_cast<TQSWindow*>(Score->GetWindow(i))) view->ClearSelection();
  TClipSounding sounds(*Score, sounding, block.Order);
  TNotesPaste paste(CursorPosition, PasteMode, *Score, *piece, *part, sounds);
  struct TFinish {
    TQSWindow& View;
    TNotesPaste& Paste;
    ~TFinish() {
      if (!Paste.Changed()) return;
      View.Score->Recalculate(0);
      if (Paste.PutSignsAtNotes()) View.Score->Recalculate(0);
      View.Score->RefreshWindows();
      View.Score->FireChanged(&View);
    }
  } finish{*this, paste};
  paste.Run(block);
  return !paste.LeftOut();
}

// ------------------------------------------------------------- commands

// While a text is edited the commands work on its selected text and the
// clipboard's plain text; otherwise on the selection and the notes block.
bool TQSWindow::CanCopy() const {
  if (textEditor_->EditingText()) return textEditor_->HasTextSelection();
  return hasSelection_;
}

bool TQSWindow::CanPaste() const {
  if (!Score) return false;
  if (textEditor_->EditingText()) return Clipboard().HasFormat(CF_TEXT);
  return TQSNotesClipboard::HasNotes();
}

void TQSWindow::CutToClipboard() {
  if (Style == wsPreview || !Score) return;
  if (textEditor_->EditingText()) {
    textEditor_->CutEditedText();
  } else {
    std::vector<uint8_t> sounding;
    const std::vector<uint8_t> block = WriteNotesBlock(&sounding);
    TQSNotesClipboard::CopyNotes(block, sounding);
    DeleteSelection();
  }
  SetFocus();
}

void TQSWindow::CopyToClipboard() {
  if (Style == wsPreview || !Score) return;
  if (textEditor_->EditingText())
    textEditor_->CopyEditedText();
  else {
    std::vector<uint8_t> sounding;
    const std::vector<uint8_t> block = WriteNotesBlock(&sounding);
    TQSNotesClipboard::CopyNotes(block, sounding);
  }
  Fire(OnPasteChanged, this);
  SetFocus();
}

void TQSWindow::PasteFromClipboard(uint8_t mode) {
  if (Style == wsPreview || !CanPaste()) return;
  struct TModeScope {
    uint8_t& Mode;
    ~TModeScope() { Mode = 0; }
  } scope{PasteMode};
  PasteMode = mode;
  if (textEditor_->EditingText())
    textEditor_->PasteEditedText();
  else if (TQSNotesClipboard::HasNotes() && !ReadNotesBlock(TQSNotesClipboard::Notes(), TQSNotesClipboard::Sounding()))
    ShowMessageBlock(Application().Title, LanguageMessage("QSWindow", 5), kMessageWarning, kMessageOk);
  SetFocus();
}

// ------------------------------------------------------------ clipboard

bool TQSNotesClipboard::HasNotes() { return Clipboard().HasFormat(NotesClipboardFormat()); }

std::vector<uint8_t> TQSNotesClipboard::Notes() {
  if (!HasNotes()) return {};
  return Clipboard().GetBuffer(NotesClipboardFormat());
}

void TQSNotesClipboard::CopyNotes(const std::vector<uint8_t>& block, const std::vector<uint8_t>& sounding) {
  // Together: a later copy of another program's takes both away.
  Clipboard().Open();
  try {
    PutData(NotesClipboardFormat(), block);
    if (!sounding.empty()) PutData(ClipSoundingFormat(), sounding);
  } catch (...) {
    Clipboard().Close();
    throw;
  }
  Clipboard().Close();
}

std::vector<uint8_t> TQSNotesClipboard::Sounding() {
  if (!Clipboard().HasFormat(ClipSoundingFormat())) return {};
  return Clipboard().GetBuffer(ClipSoundingFormat());
}

void TQSNotesClipboard::PutData(TClipboardFormat format, const std::vector<uint8_t>& bytes) {
  Clipboard().SetBuffer(format, bytes);
}

}  // namespace qs
