#include "platform/desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "platform/gui.h"

namespace qs {

namespace {
TOpenUrlHandler& Handler() {
  static TOpenUrlHandler handler;
  return handler;
}
}  // namespace

bool OpenUrl(const std::string& url, TOpenUrlDone done) {
  if (Handler()) return Handler()(url);
  EnsureGuiApplication();
  // The desktop's opener is run here rather than handed off blindly: it
  // starts whatever it finds, and only its exit status says whether it
  // found a program at all (without a browser it gives up after it
  // started, which the toolkit's hand-off reports as success).
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  // Not owned by the application: an opener still running when the
  // program ends (a browser started in its place) is left running.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({QString::fromStdString(url)});
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, [process, done](int code, QProcess::ExitStatus status) {
    process->deleteLater();
    if (done) done(status == QProcess::NormalExit && code == 0);
  });
  process->start();
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  return true;
}

void SetOpenUrlHandler(TOpenUrlHandler handler) { Handler() = std::move(handler); }

std::string FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace qs
