/*
 * Wraps a QTimer as TTimer so that OnTimer fires on the GUI thread. Also supplies a steady
 * millisecond clock and the style's auto-repeat delay, and runs TThread workers on a std::thread.
 * Every change to a timer's enabled flag or interval goes through Restart, which stops the QTimer
 * and starts it again only when it is enabled and has a positive interval. A worker's Execute runs
 * on its own thread, and Synchronize and Queue post work to the application object's thread.
 * WaitFor keeps pumping that thread's events while it waits, so neither side blocks the other for
 * good.
 */
#include "platform/timers.h"

#include <QCoreApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/gui.h"

namespace qs {

struct TTimer::TImpl {
  QTimer Timer;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), impl_(std::make_unique<TImpl>()) {
  EnsureGuiApplication();
  QObject::connect(&impl_->Timer, &QTimer::timeout, [this] { Fire(OnTimer, this); });
  // With the header's defaults (enabled, 1000 ms), a new timer starts ticking as soon as it is
  // constructed.
  Restart();
}

TTimer::~TTimer() {
  BeginDestroy();
  impl_->Timer.stop();
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Restart();
}

void TTimer::SetInterval(int ms) {
  if (ms == interval_) return;
  // Negative values are stored as 0, which Restart treats as stopped: SetInterval(-5) leaves the
  // timer idle.
  interval_ = std::max(0, ms);
  Restart();
}

void TTimer::Restart() {
  // Stopping first covers the disabled case, and a fresh start begins a full new period after any
  // change.
  impl_->Timer.stop();
  if (enabled_ && interval_ > 0) impl_->Timer.start(interval_);
}

uint64_t GetTickCount() {
  // A function-local static is initialised once, and thread-safely, on the first call, so that
  // call returns about 0.
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<uint64_t>(clock.elapsed());
}

int AutoRepeatDelay() {
  // Worked out once: a later change of style is not seen. Examples: a hint of 100 gives 500, 300
  // stays 300, and 2000 gives 1000.
  static const int delay = [] {
    EnsureGuiApplication();
    const QStyle* style = QApplication::style();
    const int ms = style ? style->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold) : 0;
    // A style that gives none (or a delay shorter than a slow click) gets
    // the toolkit's usual one.
    return ms >= 250 ? std::min(ms, 1000) : 500;
  }();
  return delay;
}

TThread::~TThread() {
  // Only a started, unjoined thread is stopped here; destroying a joinable std::thread would end
  // the program.
  if (thread_.joinable()) {
    Terminate();
    WaitFor();
  }
}

void TThread::Terminate() {
  {
    // The flag is set under the lock so that a WaitForTerminate waiter cannot check it and then
    // sleep through the notify.
    std::lock_guard<std::mutex> lock(terminateLock_);
    terminated_ = true;
  }
  terminateCalled_.notify_all();
}

void TThread::WaitForTerminate() {
  std::unique_lock<std::mutex> lock(terminateLock_);
  terminateCalled_.wait(lock, [this] { return terminated_.load(); });
}

void TThread::Start() {
  // A second Start is ignored while the thread has not been joined.
  if (thread_.joinable()) return;
  EnsureGuiApplication();
  thread_ = std::thread([this] {
    try {
      Execute();
    } catch (...) {
      // A worker's failure must not end the program; Execute reports its
      // own errors.
    }
    // WaitFor's loop on the main thread polls this flag.
    finished_ = true;
    if (OnTerminate) Queue([this] { Fire(OnTerminate, nullptr); });
    // The empty queued call wakes the main thread's event loop, so that it notices the end
    // promptly.
    if (auto* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
  });
}

void TThread::WaitFor() {
  if (!thread_.joinable()) return;
  // On the main thread, events are pumped instead of joining at once: a worker blocked in
  // Synchronize needs this thread to run its call.
  if (IsMainThread()) {
    while (!finished_) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  thread_.join();
  // This delivers calls the worker queued, such as OnTerminate, before WaitFor returns.
  if (IsMainThread()) QCoreApplication::sendPostedEvents();
}

bool TThread::IsMainThread() {
  auto* app = QCoreApplication::instance();
  // Without an application object, every thread counts as the main one.
  return !app || QThread::currentThread() == app->thread();
}

void TThread::Synchronize(const std::function<void()>& method) {
  // On the main thread the method runs directly, because a blocking queued call to one's own
  // thread would never return.
  if (IsMainThread()) {
    method();
    return;
  }
  std::exception_ptr failure;
  // The worker blocks until the lambda has run, so capturing method and failure by reference stays
  // valid, and the exception crosses threads as an exception_ptr.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        try {
          method();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

void TThread::Queue(std::function<void()> method) {
  EnsureGuiApplication();
  // Calls posted to the same object run in the order they were posted.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(method), Qt::QueuedConnection);
}

}  // namespace qs
