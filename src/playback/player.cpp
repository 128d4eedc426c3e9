#include "playback/messages.h"
#include "playback/player.h"

#include <algorithm>
#include <cmath>

#include "playback/playclock.h"
#include "score/calcrecords.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/timing.h"

namespace qs {

namespace {

// The player whose play or record thread runs on this thread, if any.
thread_local const TQSPlayer* threadPlayer = nullptr;

const TQSCalcVisit* VisitOf(const TQSPiece& piece, int index) {
  if (index < 0 || index >= piece.VisitCount || index >= static_cast<int>(piece.Visits.size())) return nullptr;
  return piece.Visits[static_cast<size_t>(index)].get();
}

// Milliseconds from the start of a measure to a tick of it, by its tempo
// segments.
double SegmentTime(const TQSCalcMeasure* slot, int tick) {
  if (!slot) return 0;
  double sum = 0;
  int start = 0;
  for (const TQSCalcTempo& segment : slot->Tempo) {
    if (segment.Tick > tick) return sum + (tick - start) * segment.MsPerTick;
    sum += (segment.Tick - start) * segment.MsPerTick;
    start = segment.Tick;
  }
  return sum;
}

}  // namespace

// Hands the walker's messages to the view's events, with the player as
// their sender.
class TQSPlayer::TSink : public TQSPlaySink {
 public:
  TSink(TQSPlayer& player) : player_(player) {}
  void PlayShort(uint8_t status, uint8_t data1, uint8_t data2) override {
    Fire(player_.view_.OnPlayShort, &player_, status, data1, data2);
  }
  void PlayLong(const uint8_t* data, uint16_t size) override { Fire(player_.view_.OnPlayLong, &player_, data, size); }

 private:
  TQSPlayer& player_;
};

TQSPlayer::TQSPlayer(TQSWindowLink& view, TQSPlayClock* clock)
    : view_(view), clock_(clock ? *clock : SystemPlayClock()), sink_(std::make_unique<TSink>(*this)) {
  view_.PlayControl = this;
}

TQSPlayer::~TQSPlayer() {
  playing_ = recording_ = false;
  clock_.Wake();
  Join(playThread_);
  Join(recordThread_);
  if (view_.PlayControl == this) view_.PlayControl = nullptr;
  *alive_ = false;
}

void TQSPlayer::Join(std::thread& thread) {
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

void TQSPlayer::HandOver(std::function<void()> f) {
  // A posted function that arrives after the player is gone does nothing.
  auto call = [alive = alive_, f = std::move(f)] {
    if (*alive) f();
  };
  if (Post) {
    Post(std::move(call));
    return;
  }
  std::lock_guard lock(pendingLock_);
  pending_.push_back(std::move(call));
}

void TQSPlayer::DeliverPending() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(pendingLock_);
    due.swap(pending_);
  }
  for (auto& f : due) f();
}

TObject* TQSPlayer::ViewSender() { return dynamic_cast<TObject*>(&view_); }

void TQSPlayer::EndFollow() {
  // An end handed over after a new playback or recording began is that of
  // the one before.
  if (!playing_ && !recording_) view_.EndFollow();
}

// ------------------------------------------------------------------ playback

void TQSPlayer::Play() {
  const TQSScore* score = view_.Score;
  if (!score) return;
  if (playing_ || recording_) StopPlay();
  Join(playThread_);
  view_.Score->SettleBeforeReading();
  if (!view_.OnPlayShort || !view_.OnPlayLong) return;
  view_.BeginFollow();
  {
    std::lock_guard lock(playLock_);
    walker_ = std::make_unique<TQSPlayWalker>(*score, *sink_);
    walker_->SetTempoScale(view_.TempoScale);
    walker_->SetTickLength(TickLengthFor(TempoAtCursor(), view_.TempoScale));
    if (RealTimeView) {
      walker_->StartAt(storedPiece_, storedVisit_, storedTick_);
    } else {
      const TQSCursorPosition& c = view_.CursorPosition;
      walker_->StartFromCursor(c.Piece, c.Measure, c.Tick);
    }
    walker_->Repeat = Repeat;
    startSettlings_ = score->Settlings();
    walker_->Metronome = playMetronome_;
    walker_->FirstBeatVelocity = FirstBeatVelocity;
    walker_->OtherBeatVelocity = OtherBeatVelocity;
  }
  playing_ = true;
  playThread_ = std::thread(&TQSPlayer::PlayThread, this);
  RaiseThreadPriority(playThread_);
}

void TQSPlayer::PlayThread() {
  threadPlayer = this;
  double due = clock_.NowMs();
  try {
    bool restarted = false, levelsSent = false;
    uint64_t settlings;
    {
      std::lock_guard lock(playLock_);
      settlings = startSettlings_;
    }
    while (playing_) {
      double tickLength;
      bool read;
      {
        std::lock_guard lock(playLock_);
        TQSPassResult result = TQSPassResult::Tick;
        // A pass and a change of the score take turns: while the window
        // thread changes it, the walk waits where it stands.
        read = walker_->Score().ReadSettled([&] {
          if (settlings != walker_->Score().Settlings()) walker_->FindPlaceAgain();
          if (!levelsSent) walker_->SendPartLevels();
          levelsSent = true;
          settlings = walker_->Score().Settlings();
          result = walker_->Pass();
        });
        if (result == TQSPassResult::End) {
          playing_ = false;
          break;
        }
        // Beginning again takes no time, unless nothing was played since
        // the last beginning: a score with nothing to play would otherwise
        // spin.
        if (result == TQSPassResult::Restart && !restarted) {
          restarted = true;
          continue;
        }
        if (read) restarted = result == TQSPassResult::Restart;
        tickLength = walker_->TickLength();
      }
      // After a wait the walk goes on at its pace from now, without
      // hurrying after the time the change took.
      if (!read) due = std::max(due, clock_.NowMs());
      due += tickLength;
      while (playing_ && due > clock_.NowMs()) clock_.SleepUntil(due, [this] { return !playing_; });
    }
  } catch (...) {
    // A receiver that fails ends playback; what sounds is still ended.
    playing_ = false;
  }
  try {
    std::lock_guard lock(playLock_);
    walker_->EndSounding();
  } catch (...) {
  }
  HandOver([this] {
    Fire(view_.OnStopPlay, ViewSender());
    EndFollow();
  });
  // One waiting on a stepped clock for this thread to sleep learns it
  // ended, and finds what it handed over: a wake before the hand-over
  // would be lost to one who waits for that.
  clock_.Wake();
}

void TQSPlayer::StopPlay() {
  if (threadPlayer == this) {
    // Called by a receiver on the thread itself: the thread ends after
    // this pass, and the next operation on the window thread joins it.
    if (playing_)
      playing_ = false;
    else
      recording_ = false;
    clock_.Wake();
    return;
  }
  if (playing_)
    playing_ = false;
  else if (recording_)
    recording_ = false;
  clock_.Wake();
  if (!playing_) Join(playThread_);
  if (!recording_) Join(recordThread_);
  DeliverPending();
  EndFollow();
}

void TQSPlayer::ObjectGoing(TObject* object) {
  std::lock_guard lock(playLock_);
  if (walker_) walker_->Forget(object);
}

void TQSPlayer::WaitUntilPlayed() {
  Join(playThread_);
  DeliverPending();
}

void TQSPlayer::SetPlayMetronome(bool value) {
  std::lock_guard lock(playLock_);
  playMetronome_ = value;
  if (walker_) walker_->Metronome = value;
}

void TQSPlayer::SetTempoScale(int percent) {
  if (percent <= 0) percent = 100;
  std::lock_guard lock(playLock_);
  view_.TempoScale = percent;
  if (walker_) walker_->SetTempoScale(percent);
}

double TQSPlayer::TempoAtCursor() const {
  if (!view_.Score) return kFallbackTempo;
  return TempoAt(*view_.Score, view_.CursorPosition.Piece, view_.CursorPosition.Measure);
}

double TQSPlayer::TimeAt(int pieceIndex, int visit, int tick) const {
  const TQSPiece* piece = view_.Score ? view_.Score->GetPiece(pieceIndex) : nullptr;
  const TQSCalcVisit* v = piece ? VisitOf(*piece, visit) : nullptr;
  if (!v) return 0;
  return v->StartMs + SegmentTime(MeasureRecord(*piece, v->Measure), tick);
}

double TQSPlayer::GetPlayTime() {
  TQSScore* score = view_.Score;
  if (!score) return 0;
  // Past the last visit (the last notes sounding out) the time is the end's,
  // measured here rather than while the play thread is held.
  const double end = LaidOutPlayLengthMs(*score);
  auto at = [&](int pieceIndex, int visit, int tick) {
    const TQSPiece* piece = score->GetPiece(pieceIndex);
    if (piece && visit >= piece->VisitCount) return end;
    return TimeAt(pieceIndex, visit, tick);
  };
  if (playing_) {
    std::lock_guard lock(playLock_);
    return at(walker_->PieceIndex(), walker_->VisitIndex(), walker_->Tick());
  }
  if (RealTimeView) return at(storedPiece_, storedVisit_, storedTick_);
  const TQSCursorPosition& c = view_.CursorPosition;
  const TQSPiece* piece = score->GetPiece(c.Piece);
  const TQSCalcMeasure* slot = piece ? MeasureRecord(*piece, c.Measure) : nullptr;
  return slot ? slot->StartMs + SegmentTime(slot, c.Tick) : 0;
}

void TQSPlayer::SeekPlayTime(double ms) {
  const TQSScore* score = view_.Score;
  if (!score) return;
  std::lock_guard lock(playLock_);
  for (int p = score->PieceCount() - 1; p >= 0; --p) {
    const TQSPiece* piece = score->GetPiece(p);
    if (piece->VisitCount == 0 || VisitOf(*piece, piece->VisitCount - 1)->StartMs < ms) continue;
    for (int i = piece->VisitCount - 1; i >= 0; --i) {
      const TQSCalcVisit* v = VisitOf(*piece, i);
      if (v->StartMs > ms) continue;
      int tick = 0;
      double rest = ms - v->StartMs;
      if (const TQSCalcMeasure* slot = MeasureRecord(*piece, v->Measure))
        for (const TQSCalcTempo& segment : slot->Tempo) {
          if (!(segment.MsPerTick > 0)) continue;
          const double span = (segment.Tick - tick) * segment.MsPerTick;
          if (span > rest) {
            tick += static_cast<int>(std::trunc(rest / segment.MsPerTick));
            break;
          }
          rest -= span;
          tick = segment.Tick;
        }
      storedPiece_ = p;
      storedVisit_ = i;
      storedTick_ = tick;
      if (playing_) walker_->MoveTo(p, i, tick);
      return;
    }
  }
}

void TQSPlayer::SendVoiceProgram(uint8_t channel) {
  TQSScore* score = view_.Score;
  if (!score || !view_.OnPlayShort) return;
  const TQSVoice* voice = score->CurrentVoice();
  if (!voice) return;
  uint8_t program = voice->Fields.Instrument;
  if (program == 255) {
    const TQSStaff* staff = voice->Staff();
    program = staff && staff->Part() ? staff->Part()->Fields.Instrument : 0;
  }
  if (program > 127) return;  // no instrument: the channel keeps its program
  view_.OnPlayShort(ViewSender(), midi::ProgramChange | (channel & 0x0F), program, 0);
}

// Turns to the page that holds the position (searching back from the last
// page, or forward from the page after the playhead's) and draws the cursor
// there; the musician's place stays where it is.
void TQSPlayer::MovePlayhead(int piece, int measure, int tick, bool forward) {
  int page = view_.ShownPlace().Page;
  view_.ShowCursor(false);
  if (const TQSScore* score = view_.Score) {
    const auto before = [&](const TQSCalcPage* p) {
      return p && (p->FirstPiece < piece || (p->FirstPiece == piece && p->FirstMeasure <= measure));
    };
    int found = -1;
    if (forward) {
      for (int i = page + 1; i < score->LaidOutPages && found < 0; ++i)
        if (before(score->LayoutPages.At(i))) found = i;
    } else {
      for (int i = score->LaidOutPages - 1; i >= 0 && found < 0; --i)
        if (before(score->LayoutPages.At(i))) found = i;
    }
    if (found >= 0) page = found;
  }
  const bool turned = page != view_.ShownPlace().Page;
  view_.MovePlayhead(page, piece, measure, tick);
  if (turned) view_.UpdatePageButtons();
  view_.ScrollToCursor();
  view_.ShowCursor(true);
}

void TQSPlayer::FollowPlayPosition() {
  DeliverPending();
  if (!view_.Following()) return;
  const TQSCursorPosition shown = view_.ShownPlace();
  if (playing_) {
    int piece, measure, tick;
    {
      std::lock_guard lock(playLock_);
      piece = walker_->PieceIndex();
      measure = walker_->VisitMeasure();
      tick = walker_->ShownTick();
    }
    if (measure < 0 || (shown.Piece == piece && shown.Measure == measure && shown.Tick == tick)) return;
    MovePlayhead(piece, measure, tick, false);
  } else if (recording_) {
    int measure, tick;
    {
      std::lock_guard lock(recordLock_);
      measure = recordMeasure_;
      tick = recordTick_;
    }
    // The piece recorded into, wherever a command took the cursor since.
    if (shown.Piece == recordPiece_ && shown.Measure == measure && shown.Tick == tick) return;
    MovePlayhead(recordPiece_, measure, tick, true);
  }
}

// ----------------------------------------------------------------- recording

void TQSPlayer::Record() {
  if (!view_.Score) return;
  if (playing_ || recording_) StopPlay();
  Join(recordThread_);
  view_.Score->SettleBeforeReading();
  view_.BeginFollow();
  {
    std::lock_guard lock(recordLock_);
    recordTickLength_ = TickLengthFor(TempoAtCursor(), view_.TempoScale);
    const TQSCursorPosition& c = view_.CursorPosition;
    recordPiece_ = c.Piece;
    recordMeasure_ = c.Measure;
    recordTick_ = c.Tick;
    recordTicks_ = 0;
    countIn_ = realTime_;
  }
  recording_ = true;
  recordThread_ = std::thread(&TQSPlayer::RecordThread, this);
  RaiseThreadPriority(recordThread_);
}

void TQSPlayer::RecordThread() {
  threadPlayer = this;
  const TQSScore* score = view_.Score;
  double due = clock_.NowMs();
  int i, nextBeat = 0;
  {
    std::lock_guard lock(recordLock_);
    i = recordTick_;
  }
  // Passes until the sounding click ends; 0: none sounds.
  int clickLeft = 0;
  const int clickDuration = std::max(1, ClickDuration);
  const auto endClick = [&] {
    Fire(view_.OnPlayShort, &recordSender_, midi::NoteOff | (midi::ClickStatus & 0x0F), midi::ClickKey, 0);
    clickLeft = 0;
  };
  // One tick of a measure of `length` ticks and beats of `beat` ticks,
  // under the record lock.
  const auto countTick = [&](int beat, int length) {
    // A click ends after its duration, before the next one; one still
    // sounding when the next comes is ended first, so that it strikes
    // again.
    if (clickLeft > 0 && --clickLeft == 0) endClick();
    if (i >= nextBeat) {
      if (recordMetronome_) {
        if (clickLeft > 0) endClick();
        Fire(view_.OnPlayShort, &recordSender_, midi::ClickStatus, midi::ClickKey,
             nextBeat == 0 ? FirstBeatVelocity : OtherBeatVelocity);
        clickLeft = clickDuration;
      }
      nextBeat += beat;
    }
    if (i >= length - 1) {
      i = nextBeat = 0;
      if (realTime_ && !countIn_) ++recordMeasure_;
      countIn_ = false;
    } else {
      ++i;
    }
    if (realTime_ && !countIn_) recordTick_ = i;
    if (!countIn_) ++recordTicks_;
  };
  bool failed = false;
  try {
    while (recording_) {
      bool read;
      {
        std::lock_guard lock(recordLock_);
        // Past the laid-out measures the clock runs on with the last one's
        // length and the meter carried on after it.
        const TQSCalcMeasure* slot = nullptr;
        int beat = 0, length = 0;
        read = score->ReadSettled([&] {
          const TQSPiece* piece = score->GetPiece(recordPiece_);
          const int last = piece ? piece->LastLaidOutMeasure : -1;
          const bool inside = recordMeasure_ <= last;
          slot = piece ? MeasureRecord(*piece, inside ? recordMeasure_ : last) : nullptr;
          if (!slot) return;
          beat = MeterUnit(inside ? slot->MeterFor(recordMeasure_) : slot->EndMeter);
          length = slot->LengthFor(inside ? recordMeasure_ : last);
        });
        // No measure to count in (the piece is gone, or nothing of it is
        // laid out): the recording ends as if stopped, and the window,
        // told by the end of the track, leaves its recording state.
        if (read && !slot) {
          recording_ = false;
          break;
        }
        if (read) countTick(beat, length);
      }
      double tickLength;
      {
        std::lock_guard lock(recordLock_);
        tickLength = recordTickLength_;
      }
      // The clock keeps time across a change of the score: the ticks it
      // waited for are counted when the change has ended.
      if (read) due += tickLength;
      const double until = read ? due : clock_.NowMs() + tickLength;
      while (recording_ && until > clock_.NowMs()) clock_.SleepUntil(until, [this] { return !recording_; });
    }
  } catch (...) {
    // A failure (a receiver that throws, the score read amiss) ends the
    // recording as Stop does; the user is told once why it stopped.
    failed = true;
    recording_ = false;
  }
  try {
    std::lock_guard lock(recordLock_);
    if (clickLeft > 0) endClick();
    Fire(view_.OnPlayShort, &recordSender_, midi::Meta, midi::MetaEndOfTrack, 0);
  } catch (...) {
    failed = true;
  }
  HandOver([this, failed] {
    if (failed) {
      // The window leaves its recording state even when the end of the
      // track did not reach it.
      Fire(view_.OnStopPlay, ViewSender());
      ReportPlaybackProblem(TPlaybackMessage::RecordingStopped);
    }
    EndFollow();
  });
  // As at the end of playback: the wake comes after the hand-over.
  clock_.Wake();
}

int TQSPlayer::GetRecordTicks() {
  if (!recording_) return 0;
  std::lock_guard lock(recordLock_);
  return recordTicks_;
}

void TQSPlayer::SetRecordRealTime(bool value) {
  bool changed;
  {
    std::lock_guard lock(recordLock_);
    changed = realTime_ != value;
    realTime_ = value;
    if (!value) countIn_ = false;
  }
  if (!recording_ || !changed) return;
  // Step by step the notes go where the cursor stands: the follow of the
  // record position ends there, and begins again with the clock.
  if (value)
    view_.BeginFollow();
  else
    view_.EndFollow();
}

void TQSPlayer::SetRecordMetronome(bool value) {
  std::lock_guard lock(recordLock_);
  recordMetronome_ = value;
}

TQSPlayer::TRecordPosition TQSPlayer::RecordPosition() {
  std::lock_guard lock(recordLock_);
  return {recordMeasure_, recordTick_, countIn_, recordTicks_};
}

void TQSPlayer::ResetRecordPosition() {
  if (!recording_) return;
  // From the record position on, which the cursor shows while it follows
  // the recording: the musician ends the chord there.
  if (view_.Following()) {
    const TQSCursorPosition shown = view_.ShownPlace();
    view_.ShowCursor(false);
    view_.CursorPosition.Piece = shown.Piece;
    view_.CursorPosition.Measure = shown.Measure;
    view_.CursorPosition.Tick = shown.Tick;
    view_.ValidateCursor(false);
    view_.ShowCursor(true);
  }
  view_.MoveCursorRight(false, false);
  std::lock_guard lock(recordLock_);
  recordMeasure_ = view_.CursorPosition.Measure;
  recordTick_ = view_.CursorPosition.Tick;
}

}  // namespace qs
