#include "playback/playwalker.h"

#include <algorithm>
#include <cmath>

#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/timing.h"
#include "score/units.h"

namespace qs {

namespace {

constexpr uint16_t kNoProgram = 0xFFFF;

thread_local uint64_t soundingLookedAt = 0;

const TQSCalcVisit* VisitOf(const TQSPiece& piece, int index) {
  if (index < 0 || index >= piece.VisitCount || index >= static_cast<int>(piece.Visits.size())) return nullptr;
  return piece.Visits[static_cast<size_t>(index)].get();
}

bool VoiceMuted(const TQSVoice* voice, bool withStaff) {
  if (!voice) return false;
  if (voice->Fields.Mute) return true;
  const TQSStaff* staff = voice->Staff();
  if (!staff) return false;
  if (withStaff && staff->Fields.Mute) return true;
  const TQSPart* part = staff->Part();
  return part && part->Fields.Mute;
}

}  // namespace

uint64_t SoundingLookedAt() { return soundingLookedAt; }

double TickLengthFor(double quarterTempo, int tempoScale) {
  if (!(quarterTempo > 0)) quarterTempo = kFallbackTempo;
  if (tempoScale <= 0) tempoScale = 100;
  return 6000000.0 / quarterTempo / 128 / tempoScale;
}

double MarkTempo(const TQSItem& tempoMark) {
  const auto* mark = dynamic_cast<const TQSMark*>(&tempoMark);
  if (!mark || mark->Fields.Kind > 9) return 0;
  return std::ldexp(1.0, 9 - mark->Fields.Kind) * mark->Fields.Value / 128;
}

TQSCalcMeasure* MeasureRecord(const TQSPiece& piece, int measure) {
  if (measure < 0 || measure >= static_cast<int>(piece.Slots.size())) return nullptr;
  return dynamic_cast<TQSCalcMeasure*>(piece.Slots[static_cast<size_t>(measure)]);
}

double TempoAt(const TQSScore& score, int pieceIndex, int measure) {
  const TQSPiece* piece = score.GetPiece(pieceIndex);
  if (!piece) return kFallbackTempo;
  // From the visit playback starts at, so that in a piece with repeats the
  // search does not begin in a visit of some other measure.
  int start = -1;
  for (int i = 0; i < piece->VisitCount && start < 0; ++i)
    if (VisitOf(*piece, i)->Measure == measure) start = i;
  if (start < 0) start = std::min(measure, piece->VisitCount - 1);
  for (int i = start; i >= 0; --i) {
    const TQSCalcMeasure* slot = MeasureRecord(*piece, VisitOf(*piece, i)->Measure);
    if (!slot) continue;
    for (int e = 0; e < slot->EventCount; ++e) {
      const TQSItem* item = slot->Events[static_cast<size_t>(e)]->Item;
      if (item && item->ItemType == kind::Tempo) {
        const double t = MarkTempo(*item);
        if (t > 0) return t;
      }
    }
  }
  return SafeTempo(piece->Tempo());
}

TQSPlayWalker::TQSPlayWalker(const TQSScore& score, TQSPlaySink& sink, TQSPlayRules rules)
    : score_(score), sink_(sink), rules_(rules) {
  ResetPosition();
}

void TQSPlayWalker::ResetPosition() {
  programSent_.fill(kNoProgram);
  eventProgram_.fill(kNoProgram);
  sounding_.clear();
  byKey_.clear();
  endings_.clear();
  heldByFermata_.clear();
  keyHeld_.fill(0);
  struck_.fill(-1);
  heldBack_.clear();
  heldBackKey_.fill(false);
  nextEvent_ = nextBeat_ = 0;
  visitBegun_ = false;
  passes_ = 0;
  elapsedMs_ = 0;
}

void TQSPlayWalker::StartFromCursor(int piece, int measure, int tick) {
  ResetPosition();
  piece_ = piece;
  visit_ = measure;
  tick_ = std::max(tick, 0);
  shown_ = tick_;
  const TQSPiece* p = score_.GetPiece(piece);
  if (!p) return;
  if (measure > 0)
    for (int i = 0; i < p->VisitCount; ++i)
      if (VisitOf(*p, i)->Measure == measure) {
        visit_ = i;
        break;
      }
  if (tick_ > 0) SkipEventsBefore(tick_);
}

void TQSPlayWalker::SkipEventsBefore(int tick) {
  nextEvent_ = 0;
  const TQSPiece* p = score_.GetPiece(piece_);
  const TQSCalcVisit* v = p ? VisitOf(*p, visit_) : nullptr;
  const TQSCalcMeasure* slot = v ? MeasureRecord(*p, v->Measure) : nullptr;
  if (!slot) return;
  while (nextEvent_ < slot->EventCount && slot->Events[static_cast<size_t>(nextEvent_)]->Tick < tick) ++nextEvent_;
}

void TQSPlayWalker::MoveTo(int piece, int visit, int tick) {
  piece_ = piece;
  visit_ = visit;
  tick_ = shown_ = std::max(tick, 0);
  nextBeat_ = 0;
  visitBegun_ = false;
  SkipEventsBefore(tick_);
}

void TQSPlayWalker::StartAt(int piece, int visit, int tick) {
  ResetPosition();
  piece_ = piece;
  visit_ = visit;
  tick_ = std::max(tick, 0);
  shown_ = tick_;
}

void TQSPlayWalker::SetTempoScale(int percent) {
  if (percent <= 0) percent = 100;
  tickLength_ = tickLength_ * tempoScale_ / percent;
  tempoScale_ = percent;
}

int TQSPlayWalker::VisitMeasure() const {
  const TQSPiece* p = score_.GetPiece(piece_);
  const TQSCalcVisit* v = p ? VisitOf(*p, visit_) : nullptr;
  return v ? v->Measure : -1;
}

void TQSPlayWalker::SendPartLevels() {
  const TQSPiece* p = score_.GetPiece(piece_);
  if (!p) return;
  for (int i = 0; i < p->PartCount(); ++i) {
    const TQSPart* part = p->GetPart(i);
    const auto status = static_cast<uint8_t>(midi::Controller | part->Channel());
    const uint8_t volume = part->Fields.Volume, pan = part->Fields.Pan;
    if (rules_.DefaultLevels || volume != 255) sink_.PlayShort(status, midi::CtlVolume, volume == 255 ? 127 : volume);
    if (rules_.DefaultLevels || pan != 255) sink_.PlayShort(status, midi::CtlPan, pan == 255 ? 63 : pan);
  }
}

TQSPassResult TQSPlayWalker::Pass() {
  // The score may have changed since the pass before.
  fermataAnswers_.clear();
  // What the pass before struck and let go at once is let go now.
  ReleaseHeldBack();
  // a. The visit, moving on to the next piece at the end of one.
  const TQSPiece* piece = nullptr;
  const TQSCalcVisit* visit = nullptr;
  TQSCalcMeasure* slot = nullptr;
  for (;;) {
    piece = score_.GetPiece(piece_);
    visit = piece ? VisitOf(*piece, visit_) : nullptr;
    if (visit) {
      slot = MeasureRecord(*piece, visit->Measure);
      if (slot) break;
      // A visit of a measure the layout has no record of sounds nothing.
      ++visit_;
      tick_ = nextEvent_ = shown_ = nextBeat_ = 0;
      visitBegun_ = false;
      continue;
    }
    if (!rules_.OnePiece && piece_ + 1 < score_.PieceCount()) {
      ++piece_;
      visit_ = 0;
      visitBegun_ = false;
      continue;
    }
    // A note held beyond its written end (a fermata over the last notes)
    // sounds out before the walk ends or begins again.
    if (std::any_of(sounding_.begin(), sounding_.end(), [this](const TSounding& s) { return HeldOver(s); })) {
      RunDown();
      ++passes_;
      elapsedMs_ += tickLength_;
      return TQSPassResult::Tick;
    }
    if (Repeat && !rules_.OnePiece) {
      piece_ = visit_ = tick_ = 0;
      nextEvent_ = shown_ = nextBeat_ = 0;
      visitBegun_ = false;
      return TQSPassResult::Restart;
    }
    return TQSPassResult::End;
  }
  const int measure = visit->Measure;
  const int beat = MeterUnit(slot->MeterFor(measure));

  // b. A visit that starts inside its measure.
  if (tick_ < visit->StartTick) tick_ = visit->StartTick;
  if (!visitBegun_) {
    visitBegun_ = true;
    sink_.VisitBegins(*piece, visit_);
  }

  // c. The metronome; started inside a measure it catches up one click a pass.
  if (tick_ >= nextBeat_) {
    if (Metronome) sink_.PlayShort(midi::ClickStatus, midi::ClickKey, nextBeat_ == 0 ? FirstBeatVelocity : OtherBeatVelocity);
    nextBeat_ += beat;
  }

  // d, e. The due events.
  int shown = slot->EventCount == 0 ? tick_ : shown_;
  // The notes a tie carries on into a note of this tick: a fermata's hold
  // of one of them gives way to the note that continues it, not to the
  // other notes of its voice that begin with that one (a tie into a chord).
  continuedNow_.clear();
  if (!heldByFermata_.empty()) {
    for (int j = nextEvent_; j < slot->EventCount && j < static_cast<int>(slot->Events.size()); ++j) {
      const TQSCalcEvent* ev = slot->Events[static_cast<size_t>(j)];
      if (ev->Tick > tick_) break;
      const TQSItem* item = ev->Item;
      if (!item || item->ItemType != kind::Note) continue;
      const auto* note = static_cast<const TQSNote*>(item);
      if ((note->SelectFlags & TQSNote::kSelectTiedFromPrevious) && note->TiedFrom) continuedNow_.push_back(note->TiedFrom);
    }
    std::sort(continuedNow_.begin(), continuedNow_.end());
  }
  for (int j = nextEvent_; j < slot->EventCount && j < static_cast<int>(slot->Events.size()); ++j) {
    const TQSCalcEvent* ev = slot->Events[static_cast<size_t>(j)];
    if (ev->Tick > tick_) break;
    if (ev->Tick < visit->StartTick || Handle(*ev, shown)) nextEvent_ = j + 1;
  }

  // f. Notes whose time ran out, or whose voice or part was muted.
  RunDown();

  // g. The next tick, or the next visit at the end of this one.
  const int end = visit->EndTick ? visit->EndTick : slot->LengthFor(measure);
  if (tick_ >= end - 1) {
    tick_ = nextEvent_ = shown_ = nextBeat_ = 0;
    ++visit_;
    visitBegun_ = false;
  } else {
    ++tick_;
    shown_ = shown;
  }
  ++passes_;
  elapsedMs_ += tickLength_;
  return TQSPassResult::Tick;
}

void TQSPlayWalker::RunDown() {
  // What runs out in this pass, and what was muted: ended the last begun
  // first.
  std::vector<TSoundingAt> ending;
  for (auto e = endings_.begin(); e != endings_.end() && e->first.first <= passes_; ++e) {
    ++soundingLookedAt;
    ending.push_back(e->second);
  }
  if (rules_.ConsultMutes)
    for (TSoundingAt at = sounding_.begin(); at != sounding_.end(); ++at)
      if (Countdown(*at) > 0 && Muted(*at)) ending.push_back(at);
  std::sort(ending.begin(), ending.end(), [](TSoundingAt a, TSoundingAt b) { return a->Order > b->Order; });
  for (TSoundingAt at : ending) {
    End(*at);
    Remove(at);
  }
  // What runs out in the next pass holds the voice's next note no longer.
  for (auto e = endings_.begin(); e != endings_.end() && e->first.first <= passes_ + 1; ++e) {
    ++soundingLookedAt;
    TSounding& s = *e->second;
    if (s.HeldFrom < 0) continue;
    heldByFermata_.erase({s.Voice, s.HeldFrom, s.Order});
    s.HeldFrom = -1;
  }
}

namespace {

// Whether a fermata of the note's staff stands at the note (the mark whose
// hold the layout's effects give the note).
bool UnderFermata(const TQSNote& note) {
  const TQSMeasure* m = note.GetMeasure();
  if (!m) return false;
  for (const TQSItem* item : m->Items) {
    const auto* mark = item->ItemType == kind::Fermata ? dynamic_cast<const TQSMark*>(item) : nullptr;
    if (mark && mark->Fields.Time == note.Fields.Time && StaffOf(mark->Fields.StaffVoice) == StaffOf(note.Fields.StaffVoice))
      return true;
  }
  return false;
}

}  // namespace

bool TQSPlayWalker::HeldOver(const TSounding& s) const {
  if (s.Kind != kind::Note || Countdown(s) <= 0) return false;
  const auto* note = static_cast<const TQSNote*>(s.Item);
  return s.Length - Countdown(s) >= int{note->Fields.RealLength} - note->Fields.PlayOffset;
}

bool TQSPlayWalker::Handle(const TQSCalcEvent& ev, int& shown) {
  TQSItem* item = ev.Item;
  if (!item) return true;
  switch (item->ItemType) {
    case kind::Tempo: {
      // A mark that gives no tempo leaves the one in force.
      const double t = MarkTempo(*item);
      if (t > 0) tickLength_ = TickLengthFor(t, tempoScale_);
      shown = tick_;
      sink_.TempoChanged(ev);
      return true;
    }
    case kind::Term: {
      // Terms act on the tempo in force, so that two of them compound; one
      // that would stop the music (100 % faster or more) is not followed.
      const double length = tickLength_ - tickLength_ * (static_cast<uint16_t>(ev.Duration) - 100) / 100.0;
      if (length > 0) tickLength_ = length;
      shown = tick_;
      sink_.TempoChanged(ev);
      return true;
    }
    case kind::Note: {
      shown = tick_;
      const auto* note = static_cast<const TQSNote*>(item);
      if (ev.Duration == 0 || (rules_.ConsultMutes && VoiceMuted(note->Voice, true))) return false;
      PlayNote(ev);
      return true;
    }
    case kind::Effect: {
      const auto* effect = static_cast<const TQSEffect*>(item);
      if (VoiceMuted(effect->Voice, false)) return false;
      shown = tick_;
      PlayEffect(ev);
      return true;
    }
    case kind::Pedal: {
      const auto* mark = static_cast<const TQSMark*>(item);
      sink_.PlayShort(static_cast<uint8_t>(midi::Controller | (mark->LayoutByte & 0x0F)), midi::CtlPedal,
                      mark->Fields.Kind == 1 ? 127 : 0);
      return true;
    }
    case kind::Portamento: {
      auto* mark = static_cast<TQSMark*>(item);
      const auto channel = static_cast<uint8_t>(mark->LayoutByte & 0x0F);
      sink_.PlayShort(static_cast<uint8_t>(midi::Controller | channel), midi::CtlPortamento, 127);
      Add({item, kind::Portamento, channel, 0, mark->Voice, static_cast<uint16_t>(ev.Duration)});
      return true;
    }
    case kind::MidiEvent: {
      const auto* event = static_cast<const TQSMIDIEvent*>(item);
      const auto size = static_cast<uint16_t>(std::min<size_t>(event->Data.size(), event->Fields.DataLength));
      if (size > 0) sink_.PlayLong(event->Data.data(), size);
      // The score sets this channel's program itself from now on.
      if (size > 1 && (event->Data[0] & 0xF0) == midi::ProgramChange) eventProgram_[event->Data[0] & 0x0F] = event->Data[1];
      return true;
    }
    default:
      return true;
  }
}

void TQSPlayWalker::PlayNote(const TQSCalcEvent& ev) {
  auto* note = static_cast<TQSNote*>(ev.Item);
  const auto channel = static_cast<uint8_t>(note->MidiChannel & 0x0F);
  const uint8_t key = note->SoundingKey & 0x7F;
  const bool tied = note->SelectFlags & TQSNote::kSelectTiedFromPrevious;
  bool continues = false;
  if (tied)
    if (const TSoundingAt held = FirstSounding(kind::Note, channel, key); held != sounding_.end()) {
      continues = struck_[channel * 128u + key] >= 0;
      Remove(held);
    }
  // A note of the voice held beyond its written end by a fermata gives way
  // to the voice's next note, the last begun first, unless a tie carries it
  // on into a note of this pass; a length the musician set in the piano
  // roll sounds as set.
  if (!tied && note->Voice) {
    std::vector<TSoundingAt> cut;
    for (auto held = heldByFermata_.lower_bound({note->Voice, INT64_MIN, 0});
         held != heldByFermata_.end() && std::get<0>(held->first) == note->Voice && std::get<1>(held->first) <= passes_;
         ++held) {
      ++soundingLookedAt;
      const TSounding& s = *held->second;
      if (HeldOver(s) && !std::binary_search(continuedNow_.begin(), continuedNow_.end(), s.Item))
        cut.push_back(held->second);
    }
    std::sort(cut.begin(), cut.end(), [](TSoundingAt a, TSoundingAt b) { return a->Order > b->Order; });
    for (TSoundingAt at : cut) {
      End(*at);
      Remove(at);
    }
  }
  // A tie continuation sounds on with the note it continues; when that one
  // was not heard (playback began later, or a repeat jumped here) it
  // starts now.
  if (!continues) {
    if (!StruckThisPass(channel, key) && programSent_[channel] != note->MidiProgram && eventProgram_[channel] == kNoProgram)
      SendProgram(channel, note->MidiProgram);
    Strike(channel, key, midi::NoteOnVelocity(note->Fields.Velocity), note);
  }
  Add({note, kind::Note, channel, key, note->Voice, static_cast<uint16_t>(ev.Duration)});
}

void TQSPlayWalker::PlayEffect(const TQSCalcEvent& ev) {
  auto* effect = static_cast<TQSEffect*>(ev.Item);
  const auto channel = static_cast<uint8_t>(effect->MidiChannel & 0x0F);
  const uint8_t key = effect->SoundingKey & 0x7F;
  if (const TSoundingAt stroke = FirstSounding(kind::Effect, channel, key); stroke != sounding_.end()) Remove(stroke);
  if (!StruckThisPass(channel, key) && programSent_[channel] != effect->MidiProgram)
    SendProgram(channel, effect->MidiProgram);
  Strike(channel, key, midi::NoteOnVelocity(effect->Fields.Velocity), nullptr);
  Add({effect, kind::Effect, channel, key, effect->Voice, effect->Fields.Length});
}

void TQSPlayWalker::SendProgram(uint8_t channel, uint8_t program) {
  programSent_[channel] = program;
  // "No instrument" leaves the channel's program as it is.
  if (program > 127) return;
  sink_.PlayShort(static_cast<uint8_t>(midi::ProgramChange | channel), program, 0);
}

// A key of a channel sounds as long as anything struck on it does: a note
// (a staff and its tablature may both hold it) or an ornament's stroke.
// Struck together, it is struck once; struck while another still sounds,
// it is let go and struck again, and each keeps its own length.
bool TQSPlayWalker::SameKey(const TSounding& s, uint8_t channel, uint8_t key) {
  return (s.Kind == kind::Note || s.Kind == kind::Effect) && s.Channel == channel && s.Key == key;
}

bool TQSPlayWalker::StruckThisPass(uint8_t channel, uint8_t key) const {
  return struck_[channel * 128u + key] == passes_;
}

// The key stays down while another strike of it sounds on.
bool TQSPlayWalker::KeyHeldByAnother(const TSounding& s) const {
  ++soundingLookedAt;
  return SameKey(s, s.Channel, s.Key) && keyHeld_[s.Channel * 128u + s.Key] > 1;
}

namespace {
// Where the notes and the strokes of a key are kept apart among byKey_.
uint16_t KeySlot(uint8_t kind, uint8_t channel, uint8_t key) {
  return static_cast<uint16_t>((kind == kind::Effect ? 16 * 128 : 0) + channel * 128u + key);
}
}  // namespace

void TQSPlayWalker::Add(TSounding s) {
  s.Order = nextOrder_++;
  s.EndPass = passes_ + s.Length;
  sounding_.push_back(s);
  const TSoundingAt at = std::prev(sounding_.end());
  endings_.emplace(std::make_pair(s.EndPass, s.Order), at);
  if (SameKey(s, s.Channel, s.Key)) {
    ++keyHeld_[s.Channel * 128u + s.Key];
    byKey_.emplace(std::make_pair(KeySlot(s.Kind, s.Channel, s.Key), s.Order), at);
  }
  // A note that sounds beyond its written end (as its lengths are now)
  // gives way to its voice's next note from then on where a fermata holds
  // it; a length drawn in the piano roll sounds as drawn.
  if (s.Kind != kind::Note || !s.Voice) return;
  const auto& note = *static_cast<const TQSNote*>(s.Item);
  const int written = std::max(int{note.Fields.RealLength} - note.Fields.PlayOffset, 0);
  if (written >= s.Length) return;
  const auto place = std::make_tuple(note.GetMeasure(), int{StaffOf(note.Fields.StaffVoice)}, int{note.Fields.Time});
  auto answer = fermataAnswers_.find(place);
  if (answer == fermataAnswers_.end()) answer = fermataAnswers_.emplace(place, UnderFermata(note)).first;
  if (!answer->second) return;
  at->HeldFrom = passes_ + written;
  heldByFermata_.emplace(std::make_tuple(s.Voice, at->HeldFrom, s.Order), at);
}

TQSPlayWalker::TSoundingAt TQSPlayWalker::Remove(TSoundingAt at) {
  const TSounding& s = *at;
  endings_.erase({s.EndPass, s.Order});
  if (SameKey(s, s.Channel, s.Key)) {
    --keyHeld_[s.Channel * 128u + s.Key];
    byKey_.erase({KeySlot(s.Kind, s.Channel, s.Key), s.Order});
  }
  if (s.HeldFrom >= 0) heldByFermata_.erase({s.Voice, s.HeldFrom, s.Order});
  return sounding_.erase(at);
}

TQSPlayWalker::TSoundingAt TQSPlayWalker::FirstSounding(uint8_t kind, uint8_t channel, uint8_t key) {
  ++soundingLookedAt;
  const uint16_t slot = KeySlot(kind, channel, key);
  const auto first = byKey_.lower_bound({slot, 0});
  return first != byKey_.end() && first->first.first == slot ? first->second : sounding_.end();
}

void TQSPlayWalker::Strike(uint8_t channel, uint8_t key, uint8_t velocity, const TQSNote* note) {
  const uint16_t index = static_cast<uint16_t>(channel * 128u + key);
  int64_t& struck = struck_[index];
  if (struck == passes_) {
    // Struck together: once, and it sounds on even if a note struck with
    // it was let go in this pass.
    if (heldBackKey_[index]) {
      heldBackKey_[index] = false;
      const auto at = std::find(heldBack_.begin(), heldBack_.end(), index);
      soundingLookedAt += static_cast<uint64_t>(at - heldBack_.begin()) + 1;
      heldBack_.erase(at);
    }
    return;
  }
  if (struck >= 0) {
    if (note) sink_.NoteStarts(*note);
    sink_.PlayShort(static_cast<uint8_t>(midi::NoteOff | channel), key, 0);
  }
  if (note) sink_.NoteStarts(*note);
  sink_.PlayShort(static_cast<uint8_t>(midi::NoteOn | channel), key, velocity);
  struck = passes_;
}

void TQSPlayWalker::Release(uint8_t channel, uint8_t key, const TQSNote* note, int length) {
  const uint16_t index = static_cast<uint16_t>(channel * 128u + key);
  int64_t& struck = struck_[index];
  if (struck < 0) return;
  if (struck == passes_) {
    if (!heldBackKey_[index]) {
      heldBackKey_[index] = true;
      heldBack_.push_back(index);
    }
    return;
  }
  if (note) sink_.NoteEnds(*note, length);
  sink_.PlayShort(static_cast<uint8_t>(midi::NoteOff | channel), key, 0);
  struck = -1;
}

void TQSPlayWalker::ReleaseHeldBack() {
  for (const uint16_t index : heldBack_) {
    heldBackKey_[index] = false;
    struck_[index] = -1;
    sink_.PlayShort(static_cast<uint8_t>(midi::NoteOff | (index / 128)), static_cast<uint8_t>(index % 128), 0);
  }
  heldBack_.clear();
}

void TQSPlayWalker::End(const TSounding& s) {
  if (KeyHeldByAnother(s)) return;
  if (s.Kind == kind::Note)
    Release(s.Channel, s.Key, static_cast<const TQSNote*>(s.Item), static_cast<int>(s.Length - Countdown(s)));
  else
    Silence(s);
}

void TQSPlayWalker::Silence(const TSounding& s) {
  if (s.Kind == kind::Portamento)
    sink_.PlayShort(static_cast<uint8_t>(midi::Controller | s.Channel), midi::CtlPortamento, 0);
  else
    Release(s.Channel, s.Key, nullptr, 0);
}

bool TQSPlayWalker::Muted(const TSounding& s) const { return VoiceMuted(s.Voice, false); }

void TQSPlayWalker::EndSounding() {
  while (!sounding_.empty()) {
    End(sounding_.back());
    Remove(std::prev(sounding_.end()));
  }
  ReleaseHeldBack();
}

void TQSPlayWalker::Forget(const TObject* object) {
  const bool item = dynamic_cast<const TQSItem*>(object) != nullptr;
  for (TSoundingAt at = sounding_.end(); at != sounding_.begin();) {
    --at;
    if (item && static_cast<const TObject*>(at->Item) != object) continue;
    if (!KeyHeldByAnother(*at)) Silence(*at);
    at = Remove(at);
  }
}

double PlayLengthMs(const TQSScore& score) {
  struct TSilent : TQSPlaySink {
    void PlayShort(uint8_t, uint8_t, uint8_t) override {}
    void PlayLong(const uint8_t*, uint16_t) override {}
  } silent;
  TQSPlayWalker walker(score, silent);
  walker.SetTickLength(TickLengthFor(TempoAt(score, 0, 0), 100));
  walker.StartFromCursor(0, 0, 0);
  while (walker.Pass() == TQSPassResult::Tick) {
  }
  return walker.ElapsedMs();
}

double LaidOutPlayLengthMs(TQSScore& score) {
  if (score.PlayLengthPass != score.LayoutPasses) {
    score.PlayLengthMs = PlayLengthMs(score);
    score.PlayLengthPass = score.LayoutPasses;
  }
  return score.PlayLengthMs;
}

}  // namespace qs
