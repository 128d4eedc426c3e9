/*
 * Reads and writes a measure's accidentals the way the layout reads them. The key in force comes
 * from the part's earlier measures. A walk over one staff's items carries a running alteration for
 * each of the seven steps and reads each grace group with the chord at its tick. Sounding, Write
 * and the key queries build on that walk. TKeptSounding uses the same walk: Read records, before
 * an edit, each note's pitch, signs and sounding alteration, plus one value for the measure's
 * keys. Keep, called after the edit, walks the measures still there in part order, writes the
 * wanted alterations, restores the recorded sound of notes left alone, and then clears the wanted
 * ones.
 */
#include "layout/spelling.h"

#include <algorithm>
#include <array>
#include <vector>

#include "layout/metrics.h"
#include "layout/sounding.h"
#include "score/accidentals.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/score.h"
#include "score/units.h"

namespace qs {

namespace {

using TAlterations = std::array<int, 7>;

// Without a key in force every step has alteration 0; otherwise the key's alteration for each
// step, C first.
TAlterations KeyTable(int keyKind) { return keyKind != kNoKey ? KeyAccidentalsOf(keyKind) : TAlterations{}; }

// A key signature of no accidentals changes nothing while no key is in
// force yet; any other one becomes the key in force.
bool TakesOver(const TQSMark& key, bool anyInForce) { return key.Fields.Kind != 0 || anyInForce; }
bool TakesOver(const TQSMark& key, const TQSMark* inForce) { return TakesOver(key, inForce != nullptr); }

// The item type is checked first, so only key items are cast; any other item gives nullptr.
const TQSMark* KeyMark(const TQSItem* item) {
  return item->ItemType == kind::Key ? dynamic_cast<const TQSMark*>(item) : nullptr;
}

// The key in force after the measure, atStart in force before it.
const TQSMark* KeyAfterMeasure(const TQSMeasure& measure, const TQSMark* atStart) {
  // The last key mark that takes over wins. From nullptr, a mark of Kind 0 is skipped; after a
  // mark of Kind 2 takes over, a later Kind 0 mark does take over.
  for (TQSItem* item : measure.Items)
    if (auto* key = KeyMark(item))
      if (TakesOver(*key, atStart)) atStart = key;
  return atStart;
}
// The same rule on key kinds, where kNoKey stands for no key in force.
int KeyKindAfterMeasure(const TQSMeasure& measure, int atStart) {
  for (TQSItem* item : measure.Items)
    if (auto* key = KeyMark(item))
      if (TakesOver(*key, atStart != kNoKey)) atStart = key->Fields.Kind;
  return atStart;
}

}  // namespace

// False when the measure has no part or the part has no such staff.
bool IsTablature(const TQSMeasure& measure, int staff) {
  const TQSPart* part = measure.Part();
  const TQSStaff* s = part ? part->GetStaff(staff) : nullptr;
  return s && s->Fields.Tablature;
}

// Rescans the part from measure 0 on every call; indices past the part's end stop at its last
// measure, and missing measures are skipped.
const TQSMark* KeyAtMeasureStart(const TQSPart& part, int measureIndex) {
  const TQSMark* key = nullptr;
  for (int i = 0; i < std::min(measureIndex, part.MeasureCount()); ++i)
    if (const TQSMeasure* m = part.GetMeasure(i)) key = KeyAfterMeasure(*m, key);
  return key;
}

// Asking again for the same measure returns the cached key. The measure right after the last one,
// in the same part, advances by that one measure. Any other measure rescans the part. Keep's
// sorted order makes most calls the cheap kind.
const TQSMark* TKeyAtMeasureStart::For(const TQSMeasure& measure) {
  if (last_ == &measure) return key_;
  if (last_ && last_->Part() == measure.Part() && last_->Index + 1 == measure.Index)
    key_ = KeyAfterMeasure(*last_, key_);
  else
    key_ = measure.Part() ? KeyAtMeasureStart(*measure.Part(), measure.Index) : nullptr;
  last_ = &measure;
  return key_;
}

TAccidentalReading::TAccidentalReading(const TQSMeasure& measure, int staff)
    : TAccidentalReading(measure, staff, measure.Part() ? KeyAtMeasureStart(*measure.Part(), measure.Index) : nullptr) {}

TAccidentalReading::TAccidentalReading(const TQSMeasure& measure, int staff, const TQSMark* keyAtStart)
    : TAccidentalReading(measure, staff, TKeyKind{KeyKindOf(keyAtStart)}) {}

// On staff 0 Walk meets the measure's key marks itself, so it starts from the key before the
// measure. On other staves the key after the whole measure holds from the start.
TAccidentalReading::TAccidentalReading(const TQSMeasure& measure, int staff, TKeyKind keyAtStart)
    : measure_(measure),
      staff_(staff),
      tablature_(IsTablature(measure, staff)),
      // The first staff meets the measure's key signatures among its items;
      // the others start under the last of them.
      startKey_(staff > 0 ? KeyKindAfterMeasure(measure, keyAtStart.Kind) : keyAtStart.Kind) {}

int KeyKindOf(const TQSMark* key) { return key ? key->Fields.Kind : kNoKey; }

// A grace note on tablature ignores its signs. On a staff of notes, alteration starts at inForce,
// and a nonzero inForce lets the first sharp- or flat-like sign replace it. For example, with
// inForce +1, a flat gives -1. On tablature the signs add up from 0 and inForce is added at the
// end, so the same case gives 0.
int TAccidentalReading::Sounding(const TQSNote& note, int inForce) const {
  if (tablature_ && note.GraceGroup()) return inForce;
  uint8_t display = 0;
  int alteration = tablature_ ? 0 : inForce;
  bool replaces = alteration != 0;
  for (TQSItem* item : note.Items)
    if (auto* mark = item->ItemType == kind::Accidental ? dynamic_cast<TQSMark*>(item) : nullptr)
      ApplyAccidental(mark->Fields.Kind, display, alteration, replaces);
  return tablature_ ? inForce + alteration : alteration;
}

// On tablature the sign states the difference from what is in force; on a staff of notes it states
// the alteration itself, and kind 4 is used for 0. When no sign is needed, every accidental goes.
void TAccidentalReading::Write(TQSNote& note, int wanted, int inForce) const {
  const bool needed = wanted != inForce;
  const uint8_t code = tablature_ ? AccidentalKindFor(wanted - inForce)
                                  : wanted == 0 ? uint8_t{4} : AccidentalKindFor(wanted);
  bool met = false;
  // Walking from the end makes the last accidental the one that keeps its item and takes the new
  // kind; every earlier one is deleted.
  for (int i = note.ItemCount() - 1; i >= 0; --i) {
    TQSItem* item = note.GetItem(i);
    auto* mark = item->ItemType == kind::Accidental ? dynamic_cast<TQSMark*>(item) : nullptr;
    if (!mark) continue;
    if (!met && needed)
      mark->Fields.Kind = code;
    else
      delete item;
    met = true;
  }
  if (!met && needed) static_cast<TQSMark*>(CreateItemByKind(kind::Accidental, &note))->Fields.Kind = code;
}

void TAccidentalReading::Walk(const std::function<int(TQSNote&, int)>& visit) const {
  const TQSPart* part = measure_.Part();
  const TQSStaff* staff = part ? part->GetStaff(staff_) : nullptr;
  // Without the staff nothing is visited.
  if (!staff) return;
  const int voices = staff->VoiceCount();
  const int length = measure_.MeasureLength();
  int key = startKey_;
  TAlterations running = KeyTable(key);

  // Grace groups are read with the chord at their tick, once the items
  // have moved on to another tick: the notes of their own tick before
  // them and after them are then in force.
  std::vector<const TQSVorschlag*> pending;
  // Starts at -1, so the first chord always counts as a new tick.
  int chordTick = -1;
  // Grace notes see the running alterations as they stand now; their return values are dropped, so
  // nothing they carry stays in force.
  auto readGraces = [&] {
    for (const TQSVorschlag* group : pending)
      for (TQSItem* grace : group->Items)
        if (auto* note = dynamic_cast<TQSNote*>(grace)) visit(*note, running[SafeStep(note->Fields.Pitch)]);
    pending.clear();
  };
  // When the tick changes, graces held back for the previous tick are read first, then the new
  // tick is taken.
  auto chordAt = [&](int tick) {
    if (tick == chordTick) return;
    readGraces();
    chordTick = tick;
  };
  // Notes and rests are laid out with their own staff.
  auto played = [&](const TQSItem& item) {
    // A note plays only in a voice its staff has and before the measure's length; a length of 0 or
    // less lets every tick through.
    const auto sv = static_cast<uint8_t>(item.StaffVoice());
    return StaffOf(sv) == staff_ && VoiceOf(sv) < voices && (length <= 0 || item.TimePosition() < length);
  };

  for (TQSItem* item : measure_.Items) {
    const int k = item->ItemType;
    if (k == kind::Note) {
      auto& note = static_cast<TQSNote&>(*item);
      if (!played(note)) continue;
      const int step = SafeStep(note.Fields.Pitch);
      // On tablature the running alterations stay as the key set them; the visit's result is not
      // kept.
      if (tablature_) {
        visit(note, running[step]);
        chordTick = note.Fields.Time;
      } else {
        const int inForce = running[step];
        chordAt(note.Fields.Time);
        // The note's alteration stays in force for its step until the measure ends or a key mark
        // on staff 0 resets it.
        running[step] = visit(note, inForce);
      }
      continue;
    }
    if (k == kind::Pause) {
      if (played(*item)) chordAt(item->TimePosition());
      continue;
    }
    if (k == kind::Key) {
      auto* mark = dynamic_cast<const TQSMark*>(item);
      // Only staff 0 reads key marks in item order; a mark resets every step to the new key.
      if (staff_ == 0 && mark && TakesOver(*mark, key != kNoKey)) {
        key = mark->Fields.Kind;
        running = KeyTable(key);
      }
      continue;
    }
    const int sv = item->StaffVoice();
    // Voice 0 still counts on a staff that reports no voices.
    if (sv < 0 || StaffOf(static_cast<uint8_t>(sv)) != staff_ || VoiceOf(static_cast<uint8_t>(sv)) >= std::max(1, voices))
      continue;
    auto* mark = dynamic_cast<const TQSMark*>(item);
    // These items start a chord at their tick, so graces pending from an earlier tick are read
    // first. A clef at tick 0 does not.
    const bool joinsChord = k == kind::Vorschlag || k == kind::Arpeggio || k == kind::Hang ||
                            k == kind::BarreBracket || (k == kind::Tremolo && mark && !(mark->Fields.Style & TQSMark::kTremoloBetweenNotes)) ||
                            (k == kind::Clef && item->TimePosition() > 0);
    if (!joinsChord) continue;
    chordAt(item->TimePosition());
    if (auto* group = k == kind::Vorschlag ? dynamic_cast<const TQSVorschlag*>(item) : nullptr)
      pending.push_back(group);
  }
  // Graces still pending at the measure's end are read last.
  readGraces();
}

int TAccidentalReading::InForceFor(const TQSNote& note) const {
  const int step = SafeStep(note.Fields.Pitch);
  // A note that Walk never visits gets the start key's alteration for its step.
  int found = KeyTable(startKey_)[static_cast<size_t>(step)];
  Walk([&](TQSNote& visited, int inForce) {
    if (&visited == &note) found = inForce;
    // Returning Sounding keeps the running alterations as the layout keeps them.
    return Sounding(visited, inForce);
  });
  return found;
}

int TAccidentalReading::WrittenKey(const TQSNote& note, int inForce) const {
  const TQSPart* part = measure_.Part();
  const TQSStaff* staff = part ? part->GetStaff(staff_) : nullptr;
  if (tablature_ && staff && note.Fields.TabFret != 0)
    return FretWrittenKey(*staff, note.Fields.TabString, note.Fields.TabFret);
  // NaturalKey 60 with Sounding +1 gives 61; a sum above 127 stays at 127.
  return std::clamp(NaturalKey(note.Fields.Pitch) + Sounding(note, inForce), 0, 127);
}

namespace {
// The key signature in force at position on staff, and the tick from which
// it stands in the measure (0 when from before it).
const TQSMark* KeyMarkAt(const TQSMeasure& measure, int staff, int position, int& keyTime) {
  const TQSPart* part = measure.Part();
  const TQSMark* key = part ? KeyAtMeasureStart(*part, measure.Index) : nullptr;
  keyTime = 0;
  // On staves other than 0 the key holds for the whole measure, so keyTime stays 0.
  if (staff > 0) return KeyAfterMeasure(measure, key);
  for (TQSItem* item : measure.Items)
    if (auto* mark = KeyMark(item))
      if (mark->Fields.Time <= position && TakesOver(*mark, key)) {
        key = mark;
        keyTime = mark->Fields.Time;
      }
  return key;
}
}  // namespace

int KeySignatureAt(const TQSMeasure& measure, int staff, int position) {
  int keyTime = 0;
  const TQSMark* key = KeyMarkAt(measure, staff, position, keyTime);
  // Without a key in force the result is 0, the same as a key signature without accidentals.
  return key ? key->Fields.Kind : 0;
}

TSpelledKey SpellKeyAt(const TQSMeasure& measure, int staff, int position, int key) {
  return SpellMidiKeyInKey(key, KeySignatureAt(measure, staff, position));
}

int AlterationInForce(const TQSMeasure& measure, int step, int staff, int position) {
  if (step < 0 || step > 6) return 0;
  int keyTime = 0;
  const TQSMark* key = KeyMarkAt(measure, staff, position, keyTime);
  // The key's alteration holds unless an earlier note of the step sets one.
  int value = KeyTable(KeyKindOf(key))[static_cast<size_t>(step)];
  const TAccidentalReading reading(measure, staff);
  reading.Walk([&](const TQSNote& note, int inForce) {
    const int alteration = reading.Sounding(note, inForce);
    // Only plain notes of the step on a staff of notes, from the key's tick up to but not
    // including position, count; the last one visited wins.
    if (!note.GraceGroup() && !reading.Tablature() && note.Fields.Time >= keyTime && note.Fields.Time < position &&
        SafeStep(note.Fields.Pitch) == step)
      value = alteration;
    return alteration;
  });
  return value;
}

// ------------------------------------------------------------ kept sounding

namespace {

// The accidentals of a note, in their order, as one value.
uint64_t SignsOf(const TQSNote& note) {
  uint64_t signs = 0;
  for (const TQSItem* item : note.Items)
    if (auto* mark = item->ItemType == kind::Accidental ? dynamic_cast<const TQSMark*>(item) : nullptr)
      signs = signs * 263 + mark->Fields.Kind + 1;
  return signs;
}

// Whether the note carries accidentals and all of them are naturals.
bool OnlyNaturals(const TQSNote& note) {
  bool any = false;
  for (const TQSItem* item : note.Items) {
    if (item->ItemType != kind::Accidental) continue;
    auto* mark = dynamic_cast<const TQSMark*>(item);
    // Accidentals whose kind falls in the Natural..NaturalSharp range count as naturals; any other
    // kind gives false. A note without accidentals also gives false.
    if (!mark || mark->Fields.Kind < accidental::Natural || mark->Fields.Kind > accidental::NaturalSharp) return false;
    any = true;
  }
  return any;
}

// The key in force at a measure's start and the key signatures in it, as
// one value.
uint64_t KeysOf(const TQSMeasure& measure, int startKey) {
  // kNoKey gives 0 here; each key mark adds both its kind and its tick, so moving a key mark
  // changes the value too.
  uint64_t keys = static_cast<uint64_t>(startKey + 1);
  for (const TQSItem* item : measure.Items)
    if (const TQSMark* key = KeyMark(item)) keys = (keys * 263 + key->Fields.Kind + 1) * 65537 + key->Fields.Time;
  return keys;
}

}  // namespace

TKeptSounding::TKeptSounding(TQSScore& score) : watch_(std::make_unique<TQSGoneWatch>(score)) {}

TKeptSounding::~TKeptSounding() = default;

int TKeptSounding::StartKeyOf(const TQSMeasure& measure) {
  const TQSPart* part = measure.Part();
  if (!part) return kNoKey;
  // One pass over the part, as far as the measures read reach, gives each
  // measure's key. A pass whose last measure went or moved begins again;
  // a measure made since (or at the place of one that went) asks on its
  // own.
  TPartPass& pass = passes_[part];
  // A pass starts over when the part no longer holds its last measure at that index, or when that
  // measure went.
  if (pass.Next > 0 && (part->GetMeasure(pass.Next - 1) != pass.Last || watch_->Went(pass.Last))) pass = {};
  // Each measure passed gets the key before it, and the pass moves on to the key after it.
  for (; pass.Next <= measure.Index && pass.Next < part->MeasureCount(); ++pass.Next)
    if (const TQSMeasure* m = part->GetMeasure(pass.Next)) {
      startKeys_[m] = pass.Key;
      pass.Key = KeyKindAfterMeasure(*m, pass.Key);
      pass.Last = m;
    }
  const auto found = startKeys_.find(&measure);
  // A cached start key is used only while its measure has not gone; a new measure at a gone one's
  // address falls through to a full rescan.
  if (found != startKeys_.end() && !watch_->Went(&measure)) return found->second;
  return KeyKindOf(KeyAtMeasureStart(*part, measure.Index));
}

void TKeptSounding::Read(const TQSMeasure& measure) {
  // Each measure is recorded once, at its first Read, so it holds the state from before the edit.
  if (!measure.Part() || watch_->Went(&measure) || !read_.insert(&measure).second) return;
  const int startKey = StartKeyOf(measure);
  measures_.push_back({&measure, KeysOf(measure, startKey)});
  for (int staff = 0; staff < measure.Part()->StaffCount(); ++staff) {
    const TAccidentalReading reading(measure, staff, TKeyKind{startKey});
    // On tablature nothing a note carries stays in force for another.
    if (reading.Tablature()) continue;
    reading.Walk([&](TQSNote& note, int inForce) {
      const int sounding = reading.Sounding(note, inForce);
      // Needed records whether the note's signs made it sound other than what was in force.
      notes_[&note] = {&measure, note.Fields.Pitch, SignsOf(note), sounding, sounding != inForce};
      return sounding;
    });
  }
}

void TKeptSounding::Want(const TQSNote& note, int alteration) { wanted_[&note] = alteration; }

void TKeptSounding::Forget(const TQSNote& note) { wanted_.erase(&note); }

std::optional<int> TKeptSounding::Wanted(const TQSNote& note) const {
  const auto w = wanted_.find(&note);
  return w != wanted_.end() ? std::optional<int>(w->second) : std::nullopt;
}

bool TKeptSounding::Keep(const std::function<void(TQSMeasure&)>& beforeChange, TKeepOptions options) {
  // The measures still there, those of a part in their order.
  std::vector<TMeasureRead> live;
  for (const TMeasureRead& m : measures_)
    if (!watch_->Went(m.Measure)) live.push_back(m);
  // Sorting by part, then by index, keeps each part's measures in order, so TKeyAtMeasureStart can
  // mostly step one measure at a time.
  std::sort(live.begin(), live.end(), [](const TMeasureRead& a, const TMeasureRead& b) {
    if (a.Measure->Part() != b.Measure->Part()) return std::less<const TQSPart*>()(a.Measure->Part(), b.Measure->Part());
    return a.Measure->Index < b.Measure->Index;
  });
  bool wrote = false;
  std::unordered_set<const TQSNote*> written;
  TKeyAtMeasureStart keys;
  for (const TMeasureRead& read : live) {
    auto& m = const_cast<TQSMeasure&>(*read.Measure);
    const TQSMark* startKey = keys.For(m);
    // A measure whose keys differ from what Read recorded is left as the edit wrote it, unless
    // ThroughKeyChanges.
    const bool keysKept = options.ThroughKeyChanges || KeysOf(m, KeyKindOf(startKey)) == read.Keys;
    bool saved = false;
    // beforeChange runs at most once per measure, before the first write into it.
    auto change = [&] {
      if (!saved && beforeChange) beforeChange(m);
      saved = wrote = true;
    };
    for (int staff = 0; staff < m.Part()->StaffCount(); ++staff) {
      const TAccidentalReading reading(m, staff, startKey);
      reading.Walk([&](TQSNote& note, int inForce) {
        const int now = reading.Sounding(note, inForce);
        // A wanted alteration is written even on tablature and through key changes, and it stays
        // in force for the notes after it.
        if (const auto w = wanted_.find(&note); w != wanted_.end()) {
          change();
          reading.Write(note, w->second, inForce);
          written.insert(&note);
          return w->second;
        }
        if (reading.Tablature() || !keysKept) return now;
        const auto was = notes_.find(&note);
        // A note that moved measures, changed pitch or changed signs sounds as it is now written.
        if (was == notes_.end() || watch_->Went(&note) || was->second.Measure != &m ||
            was->second.Pitch != note.Fields.Pitch || was->second.Signs != SignsOf(note))
          return now;
        const int want = was->second.Alteration;
        // Example: a natural was needed before, but the new key now has that step natural, so the
        // natural is dropped.
        const bool needless = options.DropNeedlessNaturals && was->second.Needed && now == want && inForce == want &&
                              OnlyNaturals(note);
        if (now != want || needless) {
          change();
          reading.Write(note, want, inForce);
        }
        return want;
      });
    }
    // A wanted note the layout does not play (a voice its staff lacks) is
    // still written for what is in force at it.
    for (TQSItem* item : m.Items) {
      auto* note = item->ItemType == kind::Note ? static_cast<TQSNote*>(item) : nullptr;
      const auto w = note ? wanted_.find(note) : wanted_.end();
      if (w == wanted_.end() || written.count(note)) continue;
      change();
      const TAccidentalReading reading(m, StaffOf(note->Fields.StaffVoice));
      reading.Write(*note, w->second, reading.InForceFor(*note));
    }
  }
  // Only the wanted alterations are cleared; what Read recorded stays.
  wanted_.clear();
  return wrote;
}

}  // namespace qs
