#include "platform/gui.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <QScreen>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <string>

// The leak checker of sanitized builds asks for this: the font configuration
// library under the toolkit keeps its caches for the life of the process,
// and the message-bus library its connection to the desktop session.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace qs {

namespace {
int g_screenPpi = 0;
bool g_versionRead = false;
TWindowsVersion g_version;

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The second press of a double click belongs to the window that had the
// first. A window shown between the two (the next document's question,
// after a click on "No" closed the last one) would otherwise take it for a
// click of its own and answer unseen: it gets neither that press nor what
// follows it until the button is let go.
struct TStrayDoubleClickFilter : QObject {
  QPointer<QWindow> Pressed;  // the window of the last press it took
  QPointer<QWindow> Stray;    // the window whose press was held back
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return false;
    switch (e->type()) {
      case QEvent::Show:
        // Shown again: a press before belongs to its earlier showing.
        if (window == Pressed) Pressed = nullptr;
        return false;
      case QEvent::MouseButtonPress:
        if ((static_cast<QMouseEvent*>(e)->flags() & Qt::MouseEventCreatedDoubleClick) && window != Pressed) {
          Stray = window;
          return true;
        }
        Pressed = window;
        Stray = nullptr;
        return false;
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return window == Stray;
      case QEvent::MouseButtonRelease:
        if (window != Stray) return false;
        if (static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) Stray = nullptr;
        return true;
      default:
        return false;
    }
  }
};
}  // namespace

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  // No display to talk to: draw offscreen rather than abort.
  if (!EnvSet("QT_QPA_PLATFORM") && !DisplayReachable())
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Without a session (a console, CI) there is no runtime folder: make the
  // private one the toolkit would fall back to, without its warning.
  if (!EnvSet("XDG_RUNTIME_DIR")) {
    const std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    struct stat st;
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) == 0)
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  // A widget application, so that later widgets find what they need. It
  // lives as long as the process; argc and argv must outlive it.
  static int argc = 1;
  static char name[] = "quillstave4";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  app->installEventFilter(new TStrayDoubleClickFilter);
}

bool WindowShapingAvailable() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && QGuiApplication::platformName() == "xcb";
}

bool DisplayReachable() {
  if (EnvSet("WAYLAND_DISPLAY")) return true;
  if (!EnvSet("DISPLAY")) return false;
  // The first answer holds for the process: a start-up that found the
  // display must not fall back to drawing offscreen (running without a
  // window) because a later connection failed. A busy server may refuse a
  // connection now and then, so a few tries make one answer.
  static int answer = -1;
  if (answer >= 0) return answer == 1;
  bool ok = false;
  for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
    if (attempt > 0) ::usleep(100 * 1000);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
  }
  answer = ok ? 1 : 0;
  return ok;
}

int ScreenPixelsPerInch() {
  if (g_screenPpi == 0) {
    EnsureGuiApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    int ppi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 0;
    g_screenPpi = ppi > 0 ? ppi : 96;
  }
  return g_screenPpi;
}

void SetScreenPixelsPerInch(int ppi) { g_screenPpi = ppi > 0 ? ppi : 96; }

void GetWindowsVersion() {
  if (g_versionRead) return;
  g_version = {5, 1};
  g_versionRead = true;
}

TWindowsVersion WindowsVersion() {
  GetWindowsVersion();
  return g_version;
}

void SetWindowsVersion(TWindowsVersion version) {
  g_version = version;
  g_versionRead = true;
}

bool UseAntiAliasedSurface() { return WindowsVersion().Major >= 5; }

}  // namespace qs
