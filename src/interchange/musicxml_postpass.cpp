// The MusicXML reader's post-pass: what can only be settled once the whole
// document has been read.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include <climits>
#include <cstdlib>

#include "base/mathutil.h"
#include "interchange/importitems.h"
#include "interchange/musicxml_reader.h"
#include "layout/effects.h"
#include "platform/gui.h"
#include "score/calcrecords.h"
#include "score/dynamics.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/timing.h"

namespace qs {
namespace mxml {

void KeyAlterations(int keyKind, int (&alter)[7]) {
  // Sharps come in the order F C G D A E B, flats in the reverse order.
  static const int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
  std::fill(std::begin(alter), std::end(alter), 0);
  if (keyKind >= 1 && keyKind <= 7)
    for (int i = 0; i < keyKind; ++i) alter[kSharpOrder[i]] = 1;
  else if (keyKind >= 11 && keyKind <= 17)
    for (int i = 0; i < keyKind - 10; ++i) alter[kSharpOrder[6 - i]] = -1;
}

int BelowOffset(const TQSScore& score) {
  const double lineSpace = static_cast<double>(score.Page.Tenths(TQSPage::dLineSpace).Value());
  return Round(lineSpace * 4 * ScreenPixelsPerInch() / 254.0) * 8 + 48;
}

namespace {

TQSNote* AsNote(TQSItem* item) { return item->ItemType == kind::Note ? static_cast<TQSNote*>(item) : nullptr; }
thread_local uint64_t chordNotesLookedAt = 0;
TQSPause* AsRest(TQSItem* item) { return item->ItemType == kind::Pause ? static_cast<TQSPause*>(item) : nullptr; }

class TPostPass {
 public:
  TPostPass(TQSScore& score, TQSPiece& piece, TImportData& data) : score_(score), piece_(piece), data_(data) {
    const double lineSpace = static_cast<double>(score.Page.Tenths(TQSPage::dLineSpace).Value());
    const double interval = static_cast<double>(score.Page.Tenths(TQSPage::dInterval).Value());
    space_ = Round(lineSpace * ScreenPixelsPerInch() / 254.0) * 8;
    staffShift_ = Round((lineSpace * 4 + interval) * ScreenPixelsPerInch() / 254.0) * 8;
    interval_ = Round(interval * ScreenPixelsPerInch() / 254.0) * 8;
    below_ = BelowOffset(score);
  }

  void Run() {
    for (TQSPart* part : piece_.PartList()) {
      DefaultClefs(*part);
      ResolveVoices(*part);
      TPartState state;
      state.Clefs.assign(static_cast<size_t>(part->StaffCount()), kTrebleClef);
      RoomForLyrics(*part, state);
      for (TQSMeasure* m : part->MeasureList()) FinishMeasure(*m, state);
      part->UpdateVoiceNumbers(true);
      score_.FireItemChanged(part);
    }
    Upbeat();
    OverfullMeasures();
    for (TQSPart* part : piece_.PartList())
      for (TQSMeasure* m : part->MeasureList()) FinishLigas(*m);
    RowOffsets();
    FullLastSystem();
    MultiRests();
  }

 private:
  TQSScore& score_;
  TQSPiece& piece_;
  TImportData& data_;
  int space_;       // one staff space in layout units
  int staffShift_;  // how much lower a direction of the second staff stands
  int interval_;    // the room between two staves
  // How much further down each staff of the part being finished stands to
  // make room for the lyrics above it, and the room each staff row of a
  // system leaves below it for its lyrics.
  std::vector<int> staffExtra_;
  std::vector<int> rowExtra_;
  int below_;       // where a direction below the staff stands

  static constexpr int kTrebleClef = 1;
  // A system at least this share of the file's widest is as wide as the
  // line: programs stretch a last system to the line from a third of it on.
  static constexpr double kFullSystemShare = 0.9;

  // What carries on from measure to measure in a part.
  struct TPartState {
    int Key[7] = {};
    std::vector<int> Clefs;  // the clef kind in force on each staff
  };

  const TItemInfo* InfoOf(TQSItem* item) const {
    auto it = data_.Items.find(item);
    return it == data_.Items.end() ? nullptr : &it->second;
  }

  static uint8_t& StaffVoiceByte(TQSItem* item) {
    if (TQSNote* n = AsNote(item)) return n->Fields.StaffVoice;
    if (TQSPause* r = AsRest(item)) return r->Fields.StaffVoice;
    if (auto* l = dynamic_cast<TQSLyric*>(item)) return l->Fields.StaffVoice;
    return static_cast<TQSMark*>(item)->Fields.StaffVoice;
  }

  // A tuplet mark of actual notes of unit (0: the written value of its
  // first member, item) starting at item; its bracket on the side the
  // file gives (below 1 or 0), else on the first note's stem side.
  static TQSMark* NewImportedTuplet(TQSMeasure& m, TQSItem& item, uint8_t actual, uint16_t unit, int8_t below) {
    auto* t = static_cast<TQSMark*>(CreateItemByKind(kind::Tuplet, &m));
    t->Fields.Kind = actual;
    t->Fields.StaffVoice = StaffVoiceByte(&item);
    t->Fields.Time = static_cast<uint16_t>(item.TimePosition());
    bool down = below == 1;
    if (TQSNote* n = AsNote(&item)) {
      t->Fields.Value = n->Fields.Length;
      if (below < 0) down = n->IsStemDown();
    } else {
      t->Fields.Value = AsRest(&item)->Fields.Length;
    }
    if (unit > 0) t->Fields.Value = unit;
    if (down) t->Fields.Style |= TQSMark::kTupletBelow;
    return t;
  }

  // The file's voices of each staff become the staff's voices in the order
  // of their numbers, so that voice 1 is the first; a staff keeps at most
  // 16 voices and further file voices join the last.
  void ResolveVoices(TQSPart& part) {
    std::vector<std::set<int>> used(static_cast<size_t>(part.StaffCount()));
    for (TQSMeasure* m : part.MeasureList())
      for (TQSItem* item : m->Items)
        if (const TItemInfo* info = InfoOf(item)) {
          size_t s = static_cast<size_t>(StaffOf(StaffVoiceByte(item)));
          if (s < used.size()) used[s].insert(info->FileVoice);
        }
    std::vector<std::map<int, int>> index(used.size());
    for (size_t s = 0; s < used.size(); ++s) {
      int i = 0;
      for (int v : used[s]) index[s][v] = std::min(i++, kMaxVoices - 1);
      TQSStaff* staff = part.GetStaff(static_cast<int>(s));
      while (staff->VoiceCount() < std::min(static_cast<int>(used[s].size()), kMaxVoices)) staff->NewVoice();
    }
    for (TQSMeasure* m : part.MeasureList())
      for (TQSItem* item : m->Items)
        if (const TItemInfo* info = InfoOf(item)) {
          uint8_t& sv = StaffVoiceByte(item);
          size_t s = static_cast<size_t>(StaffOf(sv));
          if (s < index.size()) sv = MakeStaffVoice(StaffOf(sv), index[s][info->FileVoice]);
        }
  }

  void FinishMeasure(TQSMeasure& m, TPartState& state) {
    int (&key)[7] = state.Key;
    // Notes and rests without a value, and grace notes into their groups.
    for (int i = 0; i < m.ItemCount();) {
      TQSItem* item = m.GetItem(i);
      TQSNote* n = AsNote(item);
      TQSPause* r = AsRest(item);
      if ((n && n->Fields.Length == 0) || (r && r->Fields.Length == 0)) {
        data_.Forget(item);
        delete item;
        continue;
      }
      const TItemInfo* info = InfoOf(item);
      // A whole rest that fills a measure shorter or longer than a whole
      // (3/4, 6/8) is the measure's rest, as one the file marks so: it
      // stands in the middle of the measure.
      if (r && r->Fields.Time == 0 && r->Fields.Length == kTicksWhole && r->Fields.RealLength != kTicksWhole &&
          r->Fields.RealLength == data_.MeasureLength(m.Part()->Index, m.Index) && !(info && info->Tuplet) &&
          std::none_of(r->Items.begin(), r->Items.end(), [](const TQSItem* d) { return d->ItemType == kind::Dot; }))
        r->Fields.Length = r->Fields.RealLength;
      if (n && info && info->Grace) {
        TQSVorschlag* group = GraceGroup(m, n->Fields.StaffVoice, n->Fields.Time);
        if (info->GraceSlash) group->Fields.Flags |= TQSVorschlag::kShortStyle;
        n->SetOwner(group);
        continue;
      }
      ++i;
    }
    AfterGraces(m);
    // Tuplet marks for the members of tuplets.
    const int count = m.ItemCount();
    for (int i = 0; i < count; ++i) {
      TQSItem* item = m.GetItem(i);
      const TItemInfo* info = InfoOf(item);
      if (!info || info->Tuplet == 0 || !(AsNote(item) || AsRest(item))) continue;
      const int sv = StaffVoiceByte(item);
      const int pos = item->TimePosition();
      if (m.FindOuterTuplet(sv, pos)) continue;
      // A tuplet of its own that the file numbers 2 shows as that element
      // says.
      const bool second = info->InnerTuplet == 0 && info->TupletBelow < 0 && info->TupletShow == 0 &&
                          info->TupletShownNormal == 0;
      TQSMark* t = NewImportedTuplet(m, *item, info->Tuplet, info->TupletUnit, second ? info->InnerTupletBelow : info->TupletBelow);
      t->Fields.Further1 = second ? info->InnerTupletShow : info->TupletShow;
      t->Fields.Further7 = second ? info->InnerTupletShownNormal : info->TupletShownNormal;
      t->CalcTupletLengths();
    }
    // The tuplets nested in those, over the outer tuplets' slots.
    for (int i = 0; i < count; ++i) {
      TQSItem* item = m.GetItem(i);
      const TItemInfo* info = InfoOf(item);
      if (!info || info->InnerTuplet == 0 || !(AsNote(item) || AsRest(item))) continue;
      const int sv = StaffVoiceByte(item);
      const int pos = item->TimePosition();
      const TQSMark* outer = m.FindOuterTuplet(sv, pos);
      const TQSMark* found = m.FindTuplet(sv, pos);
      if (!outer || (found && found->IsInnerTuplet())) continue;
      std::vector<int16_t> slots = NestedTupletSlotLengths(outer->Fields.Time, outer->Fields.Value, outer->TupletLengths,
                                                           pos, info->InnerTuplet, info->InnerTupletUnit);
      if (slots.empty()) continue;
      TQSMark* t = NewImportedTuplet(m, *item, info->InnerTuplet, info->InnerTupletUnit, info->InnerTupletBelow);
      t->Fields.Further1 = info->InnerTupletShow;
      t->Fields.Further7 = info->InnerTupletShownNormal;
      t->TupletLevel = TQSMark::kInnerTuplet;
      t->TupletLengths = std::move(slots);
    }
    SortStable(m);
    Accidentals(m, key);
    // Every note of a chord carries the chord flag, the first one too.
    std::set<std::pair<int, int>> chords;
    for (TQSItem* item : m.Items)
      if (TQSNote* n = AsNote(item); n && n->IsChordMember()) chords.insert({n->Fields.StaffVoice, n->Fields.Time});
    for (TQSItem* item : m.Items)
      if (TQSNote* n = AsNote(item); n && chords.count({n->Fields.StaffVoice, n->Fields.Time}))
        n->SetChordMember(true);
    for (auto [sv, pos] : chords) m.ArrangeChordNotes(sv, pos, false);
    BeamWholeChords(m, chords);
    Stems(m, state);
    RestOffsets(m);
    PlaceDirections(m, state);
    if (m.Part() && m.Part()->Index == 0) PlaceTempos(m, state);
    for (TQSItem* item : m.Items)
      if (item->ItemType == kind::Clef) {
        const size_t staff = static_cast<size_t>(StaffOf(static_cast<TQSMark*>(item)->Fields.StaffVoice));
        if (staff < state.Clefs.size()) state.Clefs[staff] = static_cast<TQSMark*>(item)->Fields.Kind;
      }
    for (TQSItem* item : m.Items)
      if (item->ItemType == kind::Chord && score_.GetChordText) {
        auto* c = static_cast<TQSChord*>(item);
        score_.GetChordText(&score_, c->Definition, c->Patterns);
      }
    BeamsAcrossStaves(m);
    m.UpdateBeams(0, true);
  }

  // The places (staff/voice, tick) of the notes of each of the file's
  // beams in the measure, by its number.
  using TPlaces = std::set<std::pair<int, int>>;
  std::map<int, TPlaces> FileBeams(const TQSMeasure& m) const {
    std::map<int, TPlaces> beams;
    for (TQSItem* item : m.Items)
      if (const TItemInfo* info = AsNote(item) ? InfoOf(item) : nullptr; info && info->Beam)
        beams[info->Beam].insert({item->StaffVoice(), item->TimePosition()});
    return beams;
  }

  // A beam the file takes from one staff of a piano's two to the other is
  // one beam across the staves where the score can hold it: in a measure
  // whose voices are one, where beaming the notes in the measure's order
  // gives the file's beams and no others. Elsewhere it is a beam on each
  // staff over its notes there (a note alone on its staff keeps its flag),
  // so that no part of one runs on into the next beam of its voice.
  void BeamsAcrossStaves(TQSMeasure& m) {
    const std::map<int, TPlaces> beams = FileBeams(m);
    const bool across = std::any_of(beams.begin(), beams.end(), [](const auto& beam) {
      return StaffOf(static_cast<uint8_t>(beam.second.begin()->first)) !=
             StaffOf(static_cast<uint8_t>(beam.second.rbegin()->first));
    });
    if (!across || (m.Part()->StaffCount() == 2 && OneBeamAcrossStaves(m, beams))) return;
    for (const auto& [number, places] : beams) {
      std::map<int, int> lastTick;  // by staff
      for (auto [sv, tick] : places) {
        auto [at, added] = lastTick.emplace(StaffOf(static_cast<uint8_t>(sv)), tick);
        if (!added) at->second = std::max(at->second, tick);
      }
      if (lastTick.size() < 2) continue;
      for (TQSItem* item : m.Items)
        if (TQSNote* n = AsNote(item); n && places.count({n->Fields.StaffVoice, n->Fields.Time}) &&
                                       lastTick[StaffOf(n->Fields.StaffVoice)] == n->Fields.Time)
          n->Fields.FlagsB &= static_cast<uint8_t>(~(TQSNote::kBeamedToNext | TQSNote::kBeamJoin2));
    }
  }

  bool OneBeamAcrossStaves(TQSMeasure& m, const std::map<int, TPlaces>& beams) {
    std::set<TPlaces> wanted;
    // At a tick the notes of a beam that ends there come first, those of
    // one that begins there last.
    std::map<std::pair<int, int>, int> rank;
    for (const auto& [number, places] : beams) {
      const auto [first, last] = std::minmax_element(places.begin(), places.end(),
                                                     [](const auto& a, const auto& b) { return a.second < b.second; });
      if (first->second == last->second) continue;
      wanted.insert(places);
      for (const auto& place : places)
        rank[place] = place.second == last->second ? 0 : place.second == first->second ? 2 : 1;
    }
    auto rankOf = [&](const TQSItem* item) {
      const auto it = rank.find({item->StaffVoice(), item->TimePosition()});
      return it == rank.end() ? 1 : it->second;
    };
    std::vector<TQSItem*>& items = m.Items.Raw();
    const std::vector<TQSItem*> before = items;
    std::vector<size_t> slots;
    std::vector<TQSItem*> events;
    for (size_t i = 0; i < items.size(); ++i)
      if (AsNote(items[i]) || AsRest(items[i])) {
        slots.push_back(i);
        events.push_back(items[i]);
      }
    std::stable_sort(events.begin(), events.end(), [&](const TQSItem* a, const TQSItem* b) {
      return std::pair(a->TimePosition(), rankOf(a)) < std::pair(b->TimePosition(), rankOf(b));
    });
    for (size_t k = 0; k < slots.size(); ++k) items[slots[k]] = events[k];
    m.Fields.Flags |= TQSMeasure::kAllVoices;
    m.UpdateBeams(0, false);
    std::set<TPlaces> got;
    for (size_t g = 1; g < m.BeamGroups.size(); ++g) {
      TPlaces places;
      const TQSBeamGroup& group = m.BeamGroups[g];
      for (int k = group.First; k >= 0 && k <= group.Last && static_cast<size_t>(k) < m.BeamNotes.size(); ++k)
        if (const TQSNote* n = m.BeamNotes[static_cast<size_t>(k)]; !n->GraceGroup())
          places.insert({n->Fields.StaffVoice, n->Fields.Time});
      if (!places.empty()) got.insert(places);
    }
    if (got == wanted) return true;
    items = before;
    m.Fields.Flags &= static_cast<uint8_t>(~TQSMeasure::kAllVoices);
    return false;
  }

  // A staff whose first measure has no clef at its start (the file gives
  // none) is read in the treble clef, and shows it.
  static void DefaultClefs(TQSPart& part) {
    if (part.MeasureCount() == 0) return;
    TQSMeasure& first = *part.GetMeasure(0);
    for (int staff = 0; staff < part.StaffCount(); ++staff) {
      const bool given = std::any_of(first.Items.begin(), first.Items.end(), [&](const TQSItem* item) {
        return item->ItemType == kind::Clef && item->TimePosition() == 0 &&
               StaffOf(static_cast<const TQSMark*>(item)->Fields.StaffVoice) == staff;
      });
      if (given) continue;
      auto* clef = static_cast<TQSMark*>(CreateItemByKind(kind::Clef, &first));
      clef->Fields.Kind = clef::Treble;
      clef->Fields.StaffVoice = MakeStaffVoice(staff, 0);
    }
  }

  // A chord is beamed as a whole: files give the beam at one of its notes
  // (most at the first), the score reads it at the chord's last. Every
  // note of the chord takes the join of the chord.
  static void BeamWholeChords(TQSMeasure& m, const std::set<std::pair<int, int>>& chords) {
    constexpr uint8_t kJoin = TQSNote::kBeamedToNext | TQSNote::kBeamJoin2;
    for (auto [sv, pos] : chords) {
      uint8_t join = 0;
      for (TQSItem* item : m.Items)
        if (TQSNote* n = AsNote(item); n && n->Fields.StaffVoice == sv && n->Fields.Time == pos)
          join |= n->Fields.FlagsB & kJoin;
      for (TQSItem* item : m.Items)
        if (TQSNote* n = AsNote(item); n && n->Fields.StaffVoice == sv && n->Fields.Time == pos)
          n->Fields.FlagsB = static_cast<uint8_t>((n->Fields.FlagsB & ~kJoin) | join);
    }
  }

  // A grace group after the last note of its voice belongs to that note,
  // played and drawn after it: nothing follows it to lean on.
  static void AfterGraces(TQSMeasure& m) {
    for (TQSItem* item : m.Items) {
      if (item->ItemType != kind::Vorschlag) continue;
      auto* g = static_cast<TQSVorschlag*>(item);
      TQSNote* last = nullptr;
      bool followed = false;
      for (TQSItem* other : m.Items) {
        TQSNote* n = AsNote(other);
        if (!n || n->Fields.StaffVoice != g->Fields.StaffVoice) continue;
        if (n->Fields.Time >= g->Fields.Time) followed = true;
        else if (!last || n->Fields.Time > last->Fields.Time) last = n;
      }
      if (followed || !last) continue;
      g->Fields.Time = last->Fields.Time;
      g->Fields.Flags |= TQSVorschlag::kAfter;
    }
  }

  // The clef a staff begins the measure with.
  static int StartClef(const TPartState& state, int staff) {
    return static_cast<size_t>(staff) < state.Clefs.size() ? state.Clefs[static_cast<size_t>(staff)] : kTrebleClef;
  }
  // A note's place on its staff: 0 the top line, 8 the bottom line.
  static int StaffPosition(int clef, const TQSNote& n) { return ClefKindOffset(clef) - PitchLine(n.Fields.Pitch) + 45; }
  // The clefs a measure changes to, in its order: gathered once for all
  // the notes of the measure placed on their staves (a chord of thousands
  // of notes asks as often).
  struct TClefChanges {
    std::vector<const TQSMark*> Clefs;
    explicit TClefChanges(const TQSMeasure& m) {
      for (TQSItem* item : m.Items) {
        ++chordNotesLookedAt;
        if (item->ItemType == kind::Clef) Clefs.push_back(static_cast<const TQSMark*>(item));
      }
    }
    // The clef in force on a staff at a tick.
    int At(const TPartState& state, int staff, int tick) const {
      int clef = StartClef(state, staff);
      for (const TQSMark* c : Clefs) {
        ++chordNotesLookedAt;
        if (StaffOf(c->Fields.StaffVoice) == staff && c->TimePosition() <= tick) clef = c->Fields.Kind;
      }
      return clef;
    }
    int Position(const TPartState& state, const TQSNote& n) const {
      return StaffPosition(At(state, StaffOf(n.Fields.StaffVoice), n.Fields.Time), n);
    }
  };
  static int StaffPosition(const TQSMeasure& m, const TPartState& state, const TQSNote& n) {
    return TClefChanges(m).Position(state, n);
  }
  static constexpr int kMiddleLine = 4, kBottomLine = 8;
  // How far a bracket's box reaches below and above its vertical offset
  // (its line at the top for hooks down, at the bottom for hooks up).
  static constexpr int kBracketHookBelow = 16, kBracketHookAbove = 32;

  // The voices that have notes or shown rests on each staff of the measure.
  static std::map<int, std::set<int>> VoicesInUse(const TQSMeasure& m) {
    std::map<int, std::set<int>> voices;
    for (TQSItem* item : m.Items) {
      TQSPause* r = AsRest(item);
      if (AsNote(item) || (r && !r->IsHidden()))
        voices[StaffOf(static_cast<uint8_t>(item->StaffVoice()))].insert(VoiceOf(static_cast<uint8_t>(item->StaffVoice())));
    }
    return voices;
  }

  // Notes whose stem the file left open get the stem that note entry gives:
  // up on a tablature staff; by voice where a staff has several in use;
  // else down from the middle line up. A chord goes by its note furthest
  // from the middle line, or by a stem the file gave one of its notes.
  void Stems(TQSMeasure& m, const TPartState& state) {
    const auto voices = VoicesInUse(m);
    // The chords: the notes of a staff and voice at a tick, in the
    // measure's order, by staff and voice and then by tick.
    std::vector<TQSNote*> all;
    for (TQSItem* item : m.Items)
      if (TQSNote* n = AsNote(item)) all.push_back(n);
    const auto key = [](const TQSNote* n) { return std::pair<int, int>(n->Fields.StaffVoice, n->Fields.Time); };
    std::stable_sort(all.begin(), all.end(), [&](const TQSNote* a, const TQSNote* b) { return key(a) < key(b); });
    const TClefChanges clefs(m);
    for (auto begin = all.begin(); begin != all.end();) {
      const auto end = std::find_if(begin, all.end(), [&](const TQSNote* n) { return key(n) != key(*begin); });
      const std::span<TQSNote*> notes(begin, end);
      begin = end;
      const int staff = StaffOf(notes[0]->Fields.StaffVoice);
      int given = -1, distance = -1;
      const TQSNote* furthest = notes[0];
      for (TQSNote* n : notes) {
        const TItemInfo* info = InfoOf(n);
        if (info && info->StemRead) given = n->IsStemDown() ? 1 : 0;
        const int p = clefs.Position(state, *n);
        if (std::abs(p - kMiddleLine) > distance) {
          distance = std::abs(p - kMiddleLine);
          furthest = n;
        }
      }
      const TQSStaff* s = m.Part() ? m.Part()->GetStaff(staff) : nullptr;
      auto inUse = voices.find(staff);
      const bool down =
          given >= 0 ? given == 1
                     : NoteEntryStemDown(s && s->Fields.Tablature, m.AllVoices(),
                                         inUse != voices.end() && inUse->second.size() > 1, furthest->Fields.StaffVoice,
                                         furthest->Fields.Pitch,
                                         ClefKindOffset(clefs.At(state, staff, furthest->Fields.Time)));
      for (TQSNote* n : notes) {
        const TItemInfo* info = InfoOf(n);
        if (!info || !info->StemRead) n->SetStemDown(down);
      }
    }
  }

  // Rests of a staff where several voices are in use stand apart: the
  // first voice's above, the others' below.
  static void RestOffsets(TQSMeasure& m) {
    const auto voices = VoicesInUse(m);
    for (TQSItem* item : m.Items) {
      TQSPause* r = AsRest(item);
      if (!r || r->IsHidden()) continue;
      auto it = voices.find(StaffOf(r->Fields.StaffVoice));
      if (it != voices.end() && it->second.size() > 1) r->Fields.OffsetY = static_cast<int16_t>(TQSPause::VoiceOffset(VoiceOf(r->Fields.StaffVoice)));
    }
  }

  // The lowest and highest ink of the notes of a staff sounding at a tick
  // or starting up to a later one, in layout units from the top line.
  struct TExtent {
    int Top = INT_MAX, Bottom = INT_MIN;
    bool Any() const { return Bottom != INT_MIN; }
  };
  // The notes and chord symbols of a measure, gathered once for all the
  // marks placed by them: a measure of thousands of words at one place
  // asks as often.
  struct TMeasureMusic {
    struct TPlacedNote {
      const TQSNote* Note;
      int Position;  // on its staff, as StaffPosition
    };
    std::vector<TPlacedNote> Notes;
    std::vector<const TQSChord*> Chords;
    TMeasureMusic(const TQSMeasure& m, const TPartState& state) {
      const TClefChanges clefs(m);
      for (TQSItem* item : m.Items) {
        ++chordNotesLookedAt;
        if (const TQSNote* n = AsNote(item)) Notes.push_back({n, clefs.Position(state, *n)});
        else if (item->ItemType == kind::Chord) Chords.push_back(static_cast<const TQSChord*>(item));
      }
    }
  };
  TExtent NotesExtent(const TMeasureMusic& music, int staff, int from, int to) const {
    TExtent e;
    for (const auto& [n, position] : music.Notes) {
      if (StaffOf(n->Fields.StaffVoice) != staff) continue;
      const int start = n->Fields.Time, end = start + std::max<int>(n->Fields.RealLength, 1);
      if (!((start <= from && from < end) || (from <= start && start <= to))) continue;
      const int y = position * space_ / 2;
      const int stem = n->Fields.Length < kTicksWhole ? 8 * n->Fields.StemLength : 0;
      e.Top = std::min(e.Top, std::min(y - space_ / 2, n->IsStemDown() ? INT_MAX : y - stem));
      e.Bottom = std::max(e.Bottom, std::max(y + space_ / 2, n->IsStemDown() ? y + stem : INT_MIN));
    }
    return e;
  }

  // The strokes of a tremolo between two notes stand between them: on the
  // stems' side, halfway from the heads to the nearer stem end; level with
  // the heads of notes without stems.
  void PlaceTremoloBetween(const TQSMeasure& m, const TPartState& state, TQSMark& mark) const {
    const TQSNote* first = nullptr;
    const TQSNote* second = nullptr;
    for (TQSItem* item : m.Items) {
      const TQSNote* n = AsNote(item);
      if (!n || n->Fields.StaffVoice != mark.Fields.StaffVoice) continue;
      if (n->Fields.Time == mark.Fields.Time) {
        if (!first) first = n;
      } else if (n->Fields.Time > mark.Fields.Time && (!second || n->Fields.Time < second->Fields.Time)) {
        second = n;
      }
    }
    if (!first) return;
    const int y1 = StaffPosition(m, state, *first) * space_ / 2;
    const int y2 = second ? StaffPosition(m, state, *second) * space_ / 2 : y1;
    int y = (y1 + y2) / 2;
    if (first->Fields.Length < kTicksWhole) {
      const int stem = 8 * first->Fields.StemLength;
      y = first->IsStemDown() ? (std::max(y1, y2) + space_ / 2 + std::min(y1, y2) + stem) / 2
                              : (std::min(y1, y2) - space_ / 2 + std::max(y1, y2) - stem) / 2;
    }
    mark.Fields.OffsetY = static_cast<int16_t>(std::clamp(ShiftOf(StaffOf(mark.Fields.StaffVoice)) + y, INT16_MIN, INT16_MAX));
  }

  // Offsets survive export and import only in whole tenths of a staff
  // space: a distance from the placement's own offset, rounded away from
  // the notes.
  static int WholeTenths(int units) {
    const int tenths = (units * kUnitsPerTenthDen + kUnitsPerTenthNum - 1) / kUnitsPerTenthNum;
    return tenths * kUnitsPerTenthNum / kUnitsPerTenthDen;
  }

  // The signs at a note that stand clear of it, above or below.
  static bool IsNoteSign(TQSItemType k) {
    switch (k) {
      case kind::Fermata: case kind::Accent: case kind::Trill: case kind::Mordent: case kind::Gruppetto:
      case kind::Breath: case kind::Bowing: case kind::Finger:
        return true;
      default:
        return false;
    }
  }

  // The note a sign at a note belongs to: of its staff and voice, at its
  // tick.
  static const TQSNote* NoteOfSign(TQSMeasure& m, const TQSMark& mark) {
    for (TQSItem* item : m.Items)
      if (const TQSNote* n = AsNote(item);
          n && n->Fields.StaffVoice == mark.Fields.StaffVoice && n->Fields.Time == mark.Fields.Time)
        return n;
    return nullptr;
  }

  // Dynamics and hairpins below the staff go below the lowest head, stem
  // and ledger line at their time; fermatas and the other signs at a note
  // above the highest head or stem end (inverted fermatas and the signs
  // the file puts below, below the lowest), so that no sign sits on a note.
  void PlaceDirections(TQSMeasure& m, const TPartState& state) {
    std::map<std::tuple<int, int, bool>, int> signs;
    const TMeasureMusic music(m, state);
    for (TQSItem* item : m.Items) {
      if (item->ItemType == kind::Ottava) {
        // An octave line over (or under) the notes it covers in its measure.
        auto* o = static_cast<TQSMark*>(item);
        const int staff = StaffOf(o->Fields.StaffVoice);
        const TExtent e = NotesExtent(music, staff, o->Fields.Time, o->Fields.Time + o->Fields.Value);
        const int shift = ShiftOf(staff);
        o->Fields.OffsetY = static_cast<int16_t>(
            shift + (o->Fields.Kind == 0 ? std::min(-2 * space_, e.Any() ? e.Top - space_ : 0)
                                         : std::max(6 * space_, e.Any() ? e.Bottom + space_ : 0)));
        continue;
      }
      if (item->ItemType == kind::Bracket) {
        // A line bracket over (or under) the notes it covers in its
        // measure, its hooks clear of them and of the staff.
        auto* b = static_cast<TQSMark*>(item);
        const int staff = StaffOf(b->Fields.StaffVoice);
        const TExtent e = NotesExtent(music, staff, b->Fields.Time, b->Fields.Time + b->Fields.Value);
        const int gap = space_ / 2;
        const int y = b->Fields.Kind == 0
                          ? std::min(-gap, e.Any() ? e.Top - gap : 0) - kBracketHookBelow
                          : std::max(4 * space_ + gap, e.Any() ? e.Bottom + gap : 0) + kBracketHookAbove;
        b->Fields.OffsetY = static_cast<int16_t>(std::clamp(ShiftOf(staff) + y, INT16_MIN, INT16_MAX));
        continue;
      }
      if (item->ItemType == kind::Tremolo && !(static_cast<TQSMark*>(item)->Fields.Style & TQSMark::kStyleAttached)) {
        PlaceTremoloBetween(m, state, *static_cast<TQSMark*>(item));
        continue;
      }
      if (item->ItemType == kind::Term) {
        auto& term = *static_cast<TQSLyric*>(item);
        if (term.IsDynamicsLetters()) PlaceDynamicsBelow(music, term, term.Fields.Time, false, term.Fields.OffsetY);
        else PlaceWordsAbove(music, term);
        continue;
      }
      if (item->ItemType == kind::Arpeggio) {
        StretchArpeggio(m, state, *static_cast<TQSMark*>(item));
        continue;
      }
      if (item->ItemType != kind::Dynamics && !IsNoteSign(item->ItemType)) continue;
      auto* mark = static_cast<TQSMark*>(item);
      int16_t& y = mark->Fields.OffsetY;
      if (item->ItemType == kind::Dynamics) {
        const bool hairpin = !dynamic::IsLetterKind(mark->Fields.Kind);
        PlaceDynamicsBelow(music, *item, mark->Fields.Time + (hairpin ? mark->Fields.Value : 0), hairpin, y);
      } else {
        const int staff = StaffOf(mark->Fields.StaffVoice);
        const int shift = ShiftOf(staff);
        const TExtent e = NotesExtent(music, staff, mark->Fields.Time, mark->Fields.Time);
        bool below = item->ItemType == kind::Fermata ? mark->Fields.Kind == TQSMark::kFermataBelow
                                                     : data_.BelowNotes.count(item) > 0;
        // An accent the file places nowhere stands by its note's head, or
        // on its voice's side of the staff; marcatos and the other signs
        // stand above.
        const bool accent = item->ItemType == kind::Accent && mark->Fields.Kind == TQSMark::kAccentSign;
        if (accent && !data_.PlacedSigns.count(item))
          if (const TQSNote* n = NoteOfSign(m, *mark)) below = BelowWhereNotPlaced(*n, n->Fields.Time, nullptr);
        const bool above = item->ItemType == kind::Fermata ? mark->Fields.Kind == TQSMark::kFermataAbove : !below;
        // Several signs at one note stand one above (below) the other.
        int& stacked = signs[{mark->Fields.StaffVoice, mark->Fields.Time, above}];
        // y counts from the top line of the sign's own staff.
        if (above) {
          const int highest = std::min(-space_, e.Any() ? e.Top - space_ : 0);
          y = static_cast<int16_t>(shift + std::min<int>(y, highest));
          if (stacked != 0) y = static_cast<int16_t>(std::min<int>(y, stacked - 2 * space_));
          stacked = y;
        } else if (below) {
          const int lowest = std::max(5 * space_, e.Any() ? e.Bottom + space_ : 0);
          y = static_cast<int16_t>(shift + std::max<int>(y, lowest));
          if (stacked != 0) y = static_cast<int16_t>(std::max<int>(y, stacked + 2 * space_));
          stacked = y;
        }
      }
    }
  }

  // Dynamics below the staff (a sign's letters, or a hairpin's span to
  // tick `to`) go below the lowest head, stem and ledger line of their
  // time; those above the staff, or raised by the file, stay.
  void PlaceDynamicsBelow(const TMeasureMusic& music, TQSItem& item, int to, bool hairpin, int16_t& y) {
    const int staff = DirectionStaffOf(&item);
    const int base = below_ + ShiftOf(staff);
    if (y < base) return;
    const TExtent e = NotesExtent(music, staff, item.TimePosition(), to);
    // Letters reach up to one and a half spaces above their baseline
    // and so clear the staff's bottom line too; a hairpin reaches two
    // thirds of a space above its middle.
    const int room = hairpin ? space_ : 2 * space_;
    const int lowest = std::max(e.Any() ? e.Bottom : INT_MIN, hairpin ? INT_MIN : kBottomLine * space_ / 2);
    if (lowest != INT_MIN)
      y = static_cast<int16_t>(std::max<int>(y, base + WholeTenths(lowest + room - (base - ShiftOf(staff)))));
  }

  // Words above a staff ("Allegro", "dolce") stand above the heads, stems
  // and beams of the notes and the chord symbols under them, which a long
  // word covers for about a half note; words the file raised further, or
  // put below, stay.
  void PlaceWordsAbove(const TMeasureMusic& music, TQSLyric& words) {
    const int staff = DirectionStaffOf(&words);
    const int shift = ShiftOf(staff);
    int16_t& y = words.Fields.OffsetY;
    if (y >= shift) return;  // not above its staff
    // The line's height: its point size at the screen's resolution.
    const int points = words.Fields.FontSize ? words.Fields.FontSize : 8;
    const int height = Round(points * ScreenPixelsPerInch() / 72.0) * 8;
    const int from = words.Fields.Time, to = from + kTicksHalf;
    int top = 0;
    const TExtent e = NotesExtent(music, staff, from, to);
    if (e.Any()) top = std::min(top, e.Top - space_);
    // Chord symbols keep their line next to the staff; the words go over
    // them (a symbol's raised parts reach a space above its line).
    for (const TQSChord* chord : music.Chords) {
      if (StaffOf(static_cast<uint8_t>(chord->StaffVoice())) != staff) continue;
      if (chord->Fields.Time >= from && chord->Fields.Time <= to)
        top = std::min(top, chord->Fields.OffsetY - 48 - space_);
    }
    const int base = shift + kWordsAboveOffset, wanted = shift + top - height;
    if (wanted < y) y = static_cast<int16_t>(std::max<int>(INT16_MIN, base - WholeTenths(base - wanted)));
  }

  // An arpeggio reaches from the top of its chord's highest head to the
  // bottom of its lowest, on its staff. Its offset lies 24 units below its
  // top, where the drawn wave begins a third of a space lower still; it is
  // 48 units tall and 64 more for each step of its size.
  void StretchArpeggio(TQSMeasure& m, const TPartState& state, TQSMark& arpeggio) {
    const int staff = StaffOf(arpeggio.Fields.StaffVoice);
    int top = INT_MAX, bottom = INT_MIN;
    const TClefChanges clefs(m);
    for (TQSItem* item : m.Items) {
      const TQSNote* n = AsNote(item);
      if (!n || StaffOf(n->Fields.StaffVoice) != staff || n->Fields.Time != arpeggio.Fields.Time) continue;
      const int y = clefs.Position(state, *n) * space_ / 2;
      top = std::min(top, y - space_ / 2);
      bottom = std::max(bottom, y + space_ / 2);
    }
    if (top == INT_MAX) return;
    arpeggio.Fields.OffsetY = static_cast<int16_t>(ShiftOf(staff) + top + 24 - space_ / 3);
    arpeggio.Fields.Value = static_cast<uint16_t>(std::max(0, (bottom - top - 48 + 63) / 64));
  }

  // The staff (index) a direction belongs to: the first unless the file
  // named another.
  int DirectionStaffOf(TQSItem* item) const {
    auto it = data_.DirectionStaff.find(item);
    return it == data_.DirectionStaff.end() ? 0 : it->second;
  }

  // How much lower than the part's first staff a staff stands.
  int ShiftOf(int staff) const {
    return staff * staffShift_ + (staff < static_cast<int>(staffExtra_.size()) ? staffExtra_[static_cast<size_t>(staff)] : 0);
  }

  // Lyrics stand below the lowest notes and stems of their staff (as far
  // as five spaces below it), all verses together; the staff below moves
  // down to leave them room, and the directions that belong to it with it.
  void RoomForLyrics(TQSPart& part, TPartState state) {
    const size_t staves = static_cast<size_t>(part.StaffCount());
    std::vector<int> lowest(staves, 4 * space_), highest(staves, 0), verses(staves, 0);
    for (TQSMeasure* m : part.MeasureList()) {
      const TMeasureMusic music(*m, state);
      for (size_t st = 0; st < staves; ++st) {
        const TExtent e = NotesExtent(music, static_cast<int>(st), 0, INT_MAX);
        if (!e.Any()) continue;
        lowest[st] = std::max(lowest[st], std::min(e.Bottom, 9 * space_));
        highest[st] = std::min(highest[st], std::max(e.Top, -7 * space_));
      }
      for (TQSItem* item : m->Items) {
        if (item->ItemType == kind::Lyric) {
          const size_t st = static_cast<size_t>(StaffOf(static_cast<uint8_t>(item->StaffVoice())));
          if (st < staves) verses[st] = std::max(verses[st], static_cast<TQSLyric*>(item)->Fields.Verse + 1);
        } else if (item->ItemType == kind::Clef) {
          const size_t st = static_cast<size_t>(StaffOf(static_cast<TQSMark*>(item)->Fields.StaffVoice));
          if (st < state.Clefs.size()) state.Clefs[st] = static_cast<TQSMark*>(item)->Fields.Kind;
        }
      }
    }
    // Dynamics and hairpins below a staff with lyrics go below its verses,
    // where a singer looks for them, not among the syllables.
    std::vector<std::pair<TQSMark*, size_t>> signsBelow;
    for (TQSMeasure* m : part.MeasureList())
      for (TQSItem* item : m->Items) {
        if (item->ItemType != kind::Dynamics) continue;
        const size_t st = static_cast<size_t>(std::max(DirectionStaffOf(item), 0));
        auto* mark = static_cast<TQSMark*>(item);
        if (st < staves && verses[st] > 0 && mark->Fields.OffsetY - static_cast<int>(st) * staffShift_ >= 4 * space_)
          signsBelow.push_back({mark, st});
      }
    std::vector<bool> hasSignsBelow(staves, false);
    for (const auto& [mark, st] : signsBelow) hasSignsBelow[st] = true;

    std::vector<int> lower(staves, 0);  // each staff's lyrics' shift
    std::vector<int> versesEnd(staves, 0);  // below the last verse's line
    staffExtra_.assign(staves, 0);
    for (size_t st = 0; st < staves; ++st) {
      int below = 0;
      if (verses[st] > 0) {
        lower[st] = std::max(0, lowest[st] + space_ / 2 - VerseOffsetY(score_, 1));
        versesEnd[st] = VerseOffsetY(score_, verses[st]) + lower[st] + 5 * space_ / 2;
        // The last verse's line with its letters (and the signs below it),
        // then room for the notes and stems above the next staff.
        const int bottom = versesEnd[st] + (hasSignsBelow[st] ? 5 * space_ / 2 : 0);
        const int above = st + 1 < staves ? std::max(2 * space_, space_ / 2 - highest[st + 1]) : 2 * space_;
        below = std::max(0, bottom + above - 4 * space_ - interval_);
      }
      rowExtra_.push_back(below);
      if (st + 1 < staves) staffExtra_[st + 1] = staffExtra_[st] + below;
    }
    // Letters reach one and a half spaces above their baseline, a hairpin
    // two thirds of a space above its middle.
    for (const auto& [mark, st] : signsBelow) {
      const int room = dynamic::IsLetterKind(mark->Fields.Kind) ? 2 * space_ : space_;
      const int base = static_cast<int>(st) * staffShift_ + below_;
      const int y = base + WholeTenths(versesEnd[st] + room - below_);
      mark->Fields.OffsetY = static_cast<int16_t>(std::min(std::max<int>(mark->Fields.OffsetY, y), INT16_MAX));
    }
    for (TQSMeasure* m : part.MeasureList())
      for (TQSItem* item : m->Items) {
        const size_t st = static_cast<size_t>(StaffOf(static_cast<uint8_t>(std::max(item->StaffVoice(), 0))));
        if (item->ItemType == kind::Lyric && st < staves && lower[st] > 0) {
          int16_t& y = static_cast<TQSLyric*>(item)->Fields.OffsetY;
          y = static_cast<int16_t>(std::min(y + lower[st], INT16_MAX));
        }
        const int staff = DirectionStaffOf(item);
        if (staff > 0 && staff < static_cast<int>(staves)) {
          const int add = staffExtra_[static_cast<size_t>(staff)];
          if (auto* mark = dynamic_cast<TQSMark*>(item)) mark->Fields.OffsetY = static_cast<int16_t>(std::min(mark->Fields.OffsetY + add, INT16_MAX));
          else if (auto* text = dynamic_cast<TQSLyric*>(item)) text->Fields.OffsetY = static_cast<int16_t>(std::min(text->Fields.OffsetY + add, INT16_MAX));
        }
      }
  }

  // The room each row leaves for its lyrics, in the piece's table of row
  // offsets: one entry a row of every system the piece can have (at most
  // one a measure), the first row's own offset kept. The first row of a
  // later system stands as far below the system above (or, first on a page,
  // below the top margin) as the file sets it, where it does.
  void RowOffsets() {
    const size_t rows = rowExtra_.size();
    if (rows == 0) return;
    size_t systems = 1;
    for (TQSPart* part : piece_.PartList()) systems = std::max(systems, static_cast<size_t>(part->MeasureCount()));
    systems = std::min(systems, kMaxRowOffsets / rows);
    TQSSpacingTable offsets(rows * systems, 0);
    for (size_t i = 1; i < offsets.size(); ++i) offsets[i] = static_cast<int16_t>(std::min(rowExtra_[(i - 1) % rows], int(INT16_MAX)));
    const std::vector<int> fromFile = SystemOffsets(systems);
    for (size_t s = 1; s < systems; ++s)
      if (fromFile[s] != kNoOffset) offsets[s * rows] = static_cast<int16_t>(std::clamp(fromFile[s], -INT16_MAX, int(INT16_MAX)));
    if (std::all_of(offsets.begin() + 1, offsets.end(), [](int16_t v) { return v == 0; })) return;
    TQSSpacingTable& table = piece_.Spacing.RowOffsets;
    offsets[0] = table.empty() ? 0 : table[0];
    table = std::move(offsets);
  }
  static constexpr size_t kMaxRowOffsets = 8192;
  static constexpr int kNoOffset = INT_MIN;

  // The offset (in layout units) of the first row of each of the first
  // `systems` systems that sets it as far below the system above or, first
  // on its page, below the top margin as the file does; kNoOffset where the
  // file gives no distance. The file's systems are those its breaks give;
  // the systems after its last one keep the distance of its defaults.
  std::vector<int> SystemOffsets(size_t systems) const {
    const TImportData::TSystemDistances& defaults = data_.DefaultSystemDistances;
    auto offset = [&](double distance, bool top) {
      return distance < 0 ? kNoOffset : SystemRowOffset(score_, distance, top);
    };
    std::vector<int> out(systems, offset(defaults.Between, false));
    const int measures = piece_.PartCount() > 0 ? piece_.GetPart(0)->MeasureCount() : 0;
    size_t s = 0;
    for (const TBrokenSystem& system : SystemsByBreaks(piece_, measures)) {
      if (++s >= systems) break;
      const bool top = system.OpensPage;
      const auto print = data_.PrintSystemDistances.find(system.Measure);
      double distance = print == data_.PrintSystemDistances.end() ? -1 : top ? print->second.Top : print->second.Between;
      if (distance < 0) distance = top ? defaults.Top : defaults.Between;
      out[s] = offset(distance, top);
    }
    return out;
  }

  // Tempo marks, segno and coda signs stand above the notes of the top
  // staff at their time (a tempo mark reaches 80 units below its offset, a
  // sign 48).
  void PlaceTempos(TQSMeasure& m, const TPartState& state) {
    TQSColumn* column = piece_.GetColumn(m.Index);
    if (!column) return;
    std::optional<TMeasureMusic> music;
    for (TQSItem* item : column->Items) {
      const TQSItemType k = item->ItemType;
      if (k != kind::Tempo && k != kind::Segno && k != kind::Coda) continue;
      auto* mark = static_cast<TQSMark*>(item);
      const int reach = k == kind::Tempo ? 80 : 48;
      if (!music) music.emplace(m, state);
      const TExtent e = NotesExtent(*music, 0, mark->Fields.Time, mark->Fields.Time + kTicksQuarter);
      if (e.Any()) mark->Fields.OffsetY = static_cast<int16_t>(std::min<int>(mark->Fields.OffsetY, e.Top - reach - space_ / 2));
    }
  }

  TQSVorschlag* GraceGroup(TQSMeasure& m, uint8_t sv, int pos) {
    for (TQSItem* item : m.Items)
      if (item->ItemType == kind::Vorschlag && item->StaffVoice() == sv && item->TimePosition() == pos)
        return static_cast<TQSVorschlag*>(item);
    auto* g = static_cast<TQSVorschlag*>(CreateItemByKind(kind::Vorschlag, &m));
    g->Fields.StaffVoice = sv;
    g->Fields.Time = static_cast<uint16_t>(pos);
    return g;
  }

  // By time position, then staff and voice; items at the same place keep
  // the order in which the file gave them.
  static void SortStable(TQSMeasure& m) {
    std::vector<TQSItem*>& items = m.Items.Raw();
    std::stable_sort(items.begin(), items.end(), [](const TQSItem* a, const TQSItem* b) {
      auto key = [](const TQSItem* i) { return std::max(i->TimePosition(), -1) * 256 + (i->StaffVoice() & 0xFF); };
      return key(a) < key(b);
    });
  }

  // Accidentals as a musician reads them: a written alteration that differs
  // from the one in force on the staff (from the key signature and earlier
  // accidentals of the measure) gets its sign, a natural included.
  void Accidentals(TQSMeasure& m, int (&key)[7]) {
    std::vector<std::array<int, 7>> inForce;
    auto staffForce = [&](int staff) -> std::array<int, 7>& {
      while (static_cast<int>(inForce.size()) <= staff) {
        std::array<int, 7> a;
        std::copy(std::begin(key), std::end(key), a.begin());
        inForce.push_back(a);
      }
      return inForce[static_cast<size_t>(staff)];
    };
    auto check = [&](TQSNote* n, bool grace) {
      const TItemInfo* info = InfoOf(n);
      const int v = info ? info->Alter : 0;
      const int step = std::min(PitchStep(n->Fields.Pitch), 6);
      std::array<int, 7>& force = staffForce(StaffOf(n->Fields.StaffVoice));
      if (v == force[static_cast<size_t>(step)] && !(info && info->AccidentalShown)) return;
      // An alteration beyond a double sign is written as a double sign and
      // the signs that add up to it, as the layout sums them.
      int rest = v;
      do {
        const int sign = std::clamp(rest, -2, 2);
        rest -= sign;
        auto* acc = static_cast<TQSMark*>(CreateItemByKind(kind::Accidental, n));
        acc->Fields.Kind = AccidentalKindFor(sign);
        if (info && info->AccidentalShown)
          acc->Fields.Style = static_cast<uint8_t>((acc->Fields.Style & ~TQSMark::kFrameMask) |
                                                   (info->AccidentalEnclosure << TQSMark::kFrameShift));
      } while (rest != 0);
      // A grace note's sign holds only for itself.
      if (!grace) force[static_cast<size_t>(step)] = v;
    };
    // In the order they are read: at one tick the key first, then the grace
    // notes before the main note, the main notes, the grace notes after.
    auto rank = [](const TQSItem* item) {
      if (item->ItemType == kind::Key) return 0;
      if (item->ItemType == kind::Vorschlag) return static_cast<const TQSVorschlag*>(item)->IsAfter() ? 3 : 1;
      return 2;
    };
    std::vector<TQSItem*> order(m.Items.begin(), m.Items.end());
    std::stable_sort(order.begin(), order.end(), [&](const TQSItem* a, const TQSItem* b) {
      const int ta = a->TimePosition(), tb = b->TimePosition();
      return ta != tb ? ta < tb : rank(a) < rank(b);
    });
    for (TQSItem* item : order) {
      if (item->ItemType == kind::Key) {
        KeyAlterations(static_cast<TQSMark*>(item)->Fields.Kind, key);
        inForce.clear();
      } else if (TQSNote* n = AsNote(item)) {
        check(n, false);
      } else if (item->ItemType == kind::Vorschlag) {
        for (TQSItem* g : static_cast<TQSVorschlag*>(item)->Items)
          if (TQSNote* n = AsNote(g)) check(n, true);
      }
    }
  }

  // The meter of a length in ticks, in the largest unit that divides it;
  // 0 where the count would not fit.
  static uint16_t MeterOfLength(int length) {
    int z = 0;
    while (z < 9 && ((length >> z) & 1) == 0) ++z;
    const int count = length >> z;
    return count > 0 && count <= 255 ? MakeMeter(count, kTicksWhole >> z) : 0;
  }

  // A measure holding more than its meter, as some programs write them,
  // gets a length of its own (its measure properties' time signature, not
  // printed) that holds all its notes and rests, so that all are drawn and
  // played. So does a measure where a part under a longer signature of its
  // own (3/4 against the 2/4 shown) fills more than the shown one: the
  // parts' measures begin together, as the file writes them.
  void OverfullMeasures() {
    uint16_t shown = data_.FirstTimeSignature;  // the time signature in force
    int measures = piece_.ColumnCount();
    for (TQSPart* part : piece_.PartList()) measures = std::max(measures, part->MeasureCount());
    for (int h = 0; h < measures; ++h) {
      if (const TQSColumn* column = piece_.GetColumn(h))
        for (const TQSItem* item : column->Items)
          if (item->ItemType == kind::Meter) shown = static_cast<const TQSMark*>(item)->Fields.Value;
      if (h == 0 && HasUpbeat(piece_.Auftakt())) continue;
      const TQSColumn* own = piece_.GetColumn(h);
      if (own && own->Fields.Meter) continue;
      const int length = MeterLength(shown);
      int longest = 0, end = 0;
      for (TQSPart* part : piece_.PartList()) longest = std::max(longest, data_.MeasureLength(part->Index, h));
      for (TQSPart* part : piece_.PartList())
        if (TQSMeasure* m = part->GetMeasure(h)) {
          const int partLength = data_.MeasureLength(part->Index, h);
          for (TQSItem* item : m->Items) {
            if (!AsNote(item) && !AsRest(item)) continue;
            const int itemEnd = TimedItemEnd(*item);
            if (item->TimePosition() >= longest || (itemEnd > length && itemEnd <= partLength)) end = std::max(end, itemEnd);
          }
        }
      if (length <= 0 || end <= length) continue;
      const uint16_t meter = MeterOfLength(end);
      if (!meter) continue;
      // The reader makes columns only as far as it needs them.
      while (piece_.ColumnCount() <= h) piece_.AddColumn();
      TQSColumn* column = piece_.GetColumn(h);
      column->Fields.Meter = meter;
      // A barline or a jump the file puts at the measure's right stands
      // after its last note, where the measure now ends, not after its
      // written beats.
      const int ends = MeterLength(meter);
      for (TQSItem* item : column->Items) {
        const int k = item->ItemType;
        const bool atRight = (k >= kind::RepeatClose && k <= kind::CompositionEnd) || k == kind::Coda ||
                             k == kind::DaCapo || k == kind::DalSegno;
        if (atRight && item->TimePosition() >= length)
          static_cast<TQSMark*>(item)->Fields.Time = static_cast<uint16_t>(ends);
      }
    }
  }

  // A short first measure is the piece's upbeat.
  void Upbeat() {
    int end = 0;
    for (TQSPart* part : piece_.PartList()) {
      TQSMeasure* first = part->GetMeasure(0);
      if (!first) continue;
      for (TQSItem* item : first->Items)
        if (AsNote(item) || AsRest(item)) end = std::max(end, TimedItemEnd(*item));
    }
    if (end <= 0 || end >= MeterLength(data_.FirstTimeSignature)) return;
    const uint16_t meter = MeterOfLength(end);
    if (!meter) return;
    piece_.SetAuftakt(meter);
    for (auto& lengths : data_.MeasureLengths)
      if (!lengths.empty()) lengths[0] = end;
    // Measures are counted from the first full one: the upbeat has no number.
    TQSColumn* first = piece_.GetColumn(0);
    TQSColumn* second = piece_.ColumnCount() > 1 ? piece_.GetColumn(1) : nullptr;
    if (first && second)
      for (TQSItem* item : std::vector<TQSItem*>(first->Items.begin(), first->Items.end()))
        if (item->ItemType == kind::MeasureNumbering) item->SetOwner(second);
  }

  // In a piece whose file breaks its systems, the last system ends where
  // the file ends it: one the file sets as wide as its other systems ends
  // with a break of its own, so that its measures fill the line as theirs
  // do; a short one keeps the music at its natural width.
  void FullLastSystem() {
    const TQSPart* first = piece_.PartCount() > 0 ? piece_.GetPart(0) : nullptr;
    const int last = first ? first->MeasureCount() - 1 : -1;
    const std::vector<double>& widths = data_.MeasureWidths;
    if (last < 1 || static_cast<int>(widths.size()) <= last) return;
    // The widths of the file's systems, as its breaks give them.
    std::vector<double> systems(1, 0.0);
    for (int m = 0; m <= last; ++m) {
      if (widths[static_cast<size_t>(m)] <= 0) return;  // a measure of unknown width
      systems.back() += widths[static_cast<size_t>(m)];
      if (m < last && piece_.EndsSystem(m)) systems.push_back(0.0);
    }
    if (systems.size() < 2) return;
    const double widest = *std::max_element(systems.begin(), systems.end() - 1);
    if (systems.back() < widest * kFullSystemShare) return;
    while (piece_.ColumnCount() <= last) piece_.AddColumn();
    TQSColumn* end = piece_.GetColumn(last);
    if (!end->Fields.PageBreak) end->Fields.SystemBreak = 1;
  }

  // A multi-measure rest the file shows becomes one measure that stands
  // for all of them, as the score writes one, where every part rests
  // through them and nothing else stands there: the measures after the
  // first are taken out, a break after the last moves to the first.
  void MultiRests() {
    int limit = INT_MAX;  // the first measure taken into a later one: rests do not overlap
    for (auto it = data_.MultiRests.rbegin(); it != data_.MultiRests.rend(); ++it) {
      const int h = it->first, end = h + it->second;
      if (h < 0 || end > limit || !RestsOnlyThrough(h, end)) continue;
      limit = h;
      // The reader makes columns only as far as it needs them.
      while (piece_.ColumnCount() <= h) piece_.AddColumn();
      TQSColumn* first = piece_.GetColumn(h);
      if (end - 1 < piece_.ColumnCount()) {
        const TQSColumn* last = piece_.GetColumn(end - 1);
        first->Fields.PageBreak = last->Fields.PageBreak;
        first->Fields.SystemBreak = last->Fields.SystemBreak;
      } else {
        first->Fields.PageBreak = 0;
        first->Fields.SystemBreak = 0;
      }
      for (TQSPart* part : piece_.PartList()) {
        TQSMeasure* m = part->GetMeasure(h);
        for (int i = m->ItemCount() - 1; i >= 0; --i)
          if (m->GetItem(i)->ItemType == kind::Pause) delete m->GetItem(i);
        for (int k = end - 1; k > h; --k) delete part->GetMeasure(k);
        part->UpdateMeasureIndexes();
      }
      for (int k = std::min(end, piece_.ColumnCount()) - 1; k > h; --k) delete piece_.GetColumn(k);
      piece_.RenumberColumns();
      auto* mark = static_cast<TQSMark*>(CreateItemByKind(kind::MultiRest, first));
      mark->Fields.Value = static_cast<uint16_t>(it->second);
      // Drawn with the rests of old, as far as the score has them.
      if (data_.MultiRestSymbols.count(h) && it->second <= 9) mark->Fields.Style = static_cast<uint8_t>(it->second);
    }
  }

  bool RestsOnlyThrough(int h, int end) const {
    for (int k = h + 1; k < std::min(end, piece_.ColumnCount()); ++k)
      if (piece_.GetColumn(k)->ItemCount() > 0) return false;
    for (TQSPart* part : piece_.PartList()) {
      if (part->MeasureCount() < end) return false;
      for (int k = h; k < end; ++k)
        for (TQSItem* item : part->GetMeasure(k)->Items)
          if (item->ItemType != kind::Pause && (k > h || IsTimedItem(*item) || item->ItemType == kind::Tuplet))
            return false;
    }
    return true;
  }

  // Ties and slurs: direction, the heights of their ends and their span.
  void FinishLigas(TQSMeasure& m) {
    tiedChordsOf_ = nullptr;
    for (TQSItem* item : m.Items) {
      if (TQSNote* n = AsNote(item)) {
        FinishNoteLigas(*n, n->Fields.Time);
      } else if (item->ItemType == kind::Vorschlag) {
        for (TQSItem* g : static_cast<TQSVorschlag*>(item)->Items)
          if (TQSNote* n = AsNote(g)) FinishNoteLigas(*n, item->TimePosition());
      }
    }
  }

  static bool TiedOn(const TQSNote& n) {
    for (int i = 0; i < n.ItemCount(); ++i)
      if (auto* l = dynamic_cast<TQSLiga*>(n.GetItem(i)); l && l->EndFromStart()) return true;
    return false;
  }

  // The tied-on chord notes of the measure whose ties are being finished:
  // the lines of their pitches by staff and voice and tick, in ascending
  // order, gathered once for all the ties of the measure (a chord of
  // thousands of tied notes asks as often). Finishing ties changes none of
  // what they are gathered by.
  const TQSMeasure* tiedChordsOf_ = nullptr;
  std::map<std::pair<int, int>, std::vector<int>> tiedChords_;
  const std::vector<int>& TiedChordLines(const TQSMeasure& m, int staffVoice, int time) {
    if (tiedChordsOf_ != &m) {
      tiedChordsOf_ = &m;
      tiedChords_.clear();
      for (TQSItem* item : m.Items) {
        ++chordNotesLookedAt;
        const TQSNote* n = AsNote(item);
        if (n && n->IsChordMember() && TiedOn(*n))
          tiedChords_[{n->Fields.StaffVoice, n->Fields.Time}].push_back(PitchLine(n->Fields.Pitch));
      }
      for (auto& [chord, lines] : tiedChords_) std::sort(lines.begin(), lines.end());
    }
    static const std::vector<int> kNone;
    const auto it = tiedChords_.find({staffVoice, time});
    return it == tiedChords_.end() ? kNone : it->second;
  }

  int SlurEndY(const TQSNote& n, bool below) const {
    const bool down = n.IsStemDown();
    if (!down && !below) return (6 - n.Fields.StemLength) * 8;
    if (down && below) return (n.Fields.StemLength - 6) * 8;
    return 0;
  }

  int TicksBetween(const TQSNote& from, int fromPos, const TQSNote& to) const {
    const TQSMeasure* a = from.GetMeasure();
    const TQSMeasure* b = to.GetMeasure();
    if (!a || !b || a->Part() != b->Part()) return 0;
    int toPos = to.GraceGroup() ? to.GraceGroup()->TimePosition() : to.Fields.Time;
    if (a == b) return std::max(0, toPos - fromPos);
    if (b->Index < a->Index) return 0;
    const int part = a->Part()->Index;
    long long span = data_.MeasureLength(part, a->Index) - fromPos;
    for (int i = a->Index + 1; i < b->Index; ++i) span += data_.MeasureLength(part, i);
    span += toPos;
    return static_cast<int>(std::clamp<long long>(span, 0, 65535));
  }

  // Whether a voice of the note's staff other than its own has a note or
  // a shown rest from the note (at position) to the note to (or while the
  // note lasts, without one).
  bool AnotherVoiceSounds(const TQSNote& n, int position, const TQSNote* to) const {
    const TQSMeasure* a = n.GetMeasure();
    if (!a || !a->Part()) return false;
    const TQSMeasure* b = to ? to->GetMeasure() : nullptr;
    if (!b || b->Part() != a->Part() || b->Index < a->Index) {
      b = a;
      to = nullptr;
    }
    const int toPos = !to ? position + std::max<int>(n.Fields.RealLength, 1)
                          : (to->GraceGroup() ? to->GraceGroup()->TimePosition() : to->Fields.Time) + 1;
    for (int i = a->Index; i <= b->Index; ++i)
      if (qs::AnotherVoiceSounds(*a->Part()->GetMeasure(i), n.Fields.StaffVoice, i == a->Index ? position : 0,
                                 i == b->Index ? toPos : INT_MAX))
        return true;
    return false;
  }

  // The side of a slur or an accent the file gives none: away from the
  // note's stem, by its head; where another voice sounds on the staff
  // meanwhile, on the stem's side, so that each voice keeps to its own
  // side of the staff. True for below.
  bool BelowWhereNotPlaced(const TQSNote& n, int position, const TQSNote* to) const {
    return n.IsStemDown() == AnotherVoiceSounds(n, position, to);
  }

  void FinishNoteLigas(TQSNote& n, int position) {
    for (int i = n.ItemCount() - 1; i >= 0; --i) {
      auto* liga = dynamic_cast<TQSLiga*>(n.GetItem(i));
      if (!liga) continue;
      TQSLiga::TFields& f = liga->Fields;
      if (f.Flags & TQSLiga::kFromStart) {
        // A tie: on the side the file gives; in a chord of tied notes the
        // upper ones above and the lower ones below, the middle one away
        // from the stem; else below the heads of a note whose stem is up.
        const TItemInfo* info = InfoOf(&n);
        bool below = !n.IsStemDown();
        if (info && info->TieBelow >= 0) {
          below = info->TieBelow == 1;
        } else if (n.IsChordMember() && n.GetMeasure()) {
          const std::vector<int>& lines = TiedChordLines(*n.GetMeasure(), n.Fields.StaffVoice, n.Fields.Time);
          const int count = static_cast<int>(lines.size());
          const int lower =
              static_cast<int>(std::lower_bound(lines.begin(), lines.end(), PitchLine(n.Fields.Pitch)) - lines.begin());
          if (count > 1) below = n.IsStemDown() ? 2 * lower + 1 < count : 2 * lower < count;
        }
        f.Flags = static_cast<uint8_t>(below ? f.Flags | TQSLiga::kBelow : f.Flags & ~TQSLiga::kBelow);
        f.Span = n.Fields.RealLength;
        f.EndStaffVoice = n.Fields.StaffVoice;
        continue;
      }
      auto end = data_.SlurEnds.find(liga);
      const TQSNote* last = end == data_.SlurEnds.end() ? nullptr : end->second;
      // A slur the file gives no side: by the stems, and the voices.
      if (!data_.PlacedSlurs.count(liga)) {
        const bool below = BelowWhereNotPlaced(n, position, last);
        f.Flags = static_cast<uint8_t>(below ? f.Flags | TQSLiga::kBelow : f.Flags & ~TQSLiga::kBelow);
      }
      const bool below = f.Flags & TQSLiga::kBelow;
      if (int y = SlurEndY(n, below)) f.StartY = static_cast<int16_t>(y);
      if (!last) {
        f.Span = 0;
        continue;
      }
      const TQSNote& e = *last;
      if (int y = SlurEndY(e, below)) f.EndY = static_cast<int16_t>(y);
      f.EndStaffVoice = e.Fields.StaffVoice;
      const int o = PitchOctave(e.Fields.Pitch), t = PitchStep(e.Fields.Pitch);
      int endY = f.EndY + (45 - 7 * o - t) * space_ / 2;
      endY += below ? space_ : -space_;
      f.EndY = static_cast<int16_t>(std::clamp(endY, -32768, 32767));
      f.Span = static_cast<uint16_t>(TicksBetween(n, position, e));
    }
  }
};

}  // namespace

uint64_t ChordNotesLookedAt() { return chordNotesLookedAt; }

void FinishImport(TQSScore& score, TQSPiece& piece, TImportData& data) {
  TPostPass(score, piece, data).Run();
  // The file's ornaments, fermatas and grace notes sound as soon as it is
  // open, as they would had they been entered.
  for (int p = 0; p < piece.PartCount(); ++p)
    if (TQSPart* part = piece.GetPart(p))
      for (int m = 0; m < part->MeasureCount(); ++m)
        if (TQSMeasure* measure = part->GetMeasure(m)) CalcMeasureEffects(*measure);
}

}  // namespace mxml
}  // namespace qs
