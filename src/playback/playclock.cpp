/*
 * Paces threads by a millisecond time counted from one fixed origin. The system clock sleeps on a
 * condition variable up to a real deadline. The virtual clock keeps its time under a mutex:
 * free-running, it jumps to each target; stepped, it records each sleeper's target so an owner can
 * wait for sleepers and then Advance. In both, Wake bumps a counter that each sleep in progress
 * compares with its snapshot.
 */
#include "playback/playclock.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

namespace qs {

namespace {
using Clock = std::chrono::steady_clock;
// Taken at static initialisation, so NowMs and due times start near zero.
const Clock::time_point kOrigin = Clock::now();
}  // namespace

double TQSSystemClock::NowMs() {
  return std::chrono::duration<double, std::milli>(Clock::now() - kOrigin).count();
}

void TQSSystemClock::SleepUntil(double ms, const std::function<bool()>& stop) {
  const auto due = kOrigin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
  std::unique_lock lock(mutex_);
  // Only a Wake after this snapshot ends the sleep; a spurious wakeup rechecks and sleeps on.
  const uint64_t wakes = wakes_;
  woken_.wait_until(lock, due, [&] { return wakes_ != wakes || (stop && stop()); });
}

void TQSSystemClock::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  woken_.notify_all();
}

TQSPlayClock& SystemPlayClock() {
  static TQSSystemClock clock;
  return clock;
}

double TQSVirtualClock::NowMs() {
  std::lock_guard lock(mutex_);
  return now_;
}

void TQSVirtualClock::SleepUntil(double ms, const std::function<bool()>& stop) {
  std::unique_lock lock(mutex_);
  if (freeRunning_) {
    // Time never goes back: a target already passed leaves it unchanged.
    if (ms > now_) now_ = ms;
    return;
  }
  const uint64_t wakes = wakes_;
  const auto stopped = [&] { return wakes_ != wakes || (stop && stop()); };
  // A thread told to stop before it came here is no sleeper.
  if (stopped()) return;
  const auto target = targets_.insert(ms);
  // Lets WaitForSleepers recount now that a target was added.
  changed_.notify_all();
  changed_.wait(lock, [&] { return now_ >= ms || stopped(); });
  targets_.erase(target);
}

int TQSVirtualClock::Sleepers() {
  std::lock_guard lock(mutex_);
  return SleepersLocked();
}

int TQSVirtualClock::SleepersLocked() const {
  // Counts targets strictly after now: at now 10 with targets {10, 20, 30} this gives 2, because
  // the sleeper at 10 is due.
  return static_cast<int>(std::distance(targets_.upper_bound(now_), targets_.end()));
}

void TQSVirtualClock::WaitForSleepers(int threads, const std::function<bool()>& running) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return SleepersLocked() >= threads || (running && !running()); });
}

void TQSVirtualClock::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  changed_.notify_all();
}

void TQSVirtualClock::Advance(double ms) {
  {
    std::lock_guard lock(mutex_);
    now_ += ms;
  }
  changed_.notify_all();
}

void RaiseThreadPriority(std::thread& thread) {
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  // Without the right to real-time scheduling this fails and changes nothing.
  pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param);
}

}  // namespace qs
