#pragma once
// The program from start to end: the settings first, a splash picture when
// one lies beside the program, the music font for the process, the
// interface language, the main window (which reads the settings, loads the
// libraries and makes the palettes), the first-run dialog once, the
// message loop; at the end the settings go last.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/timers.h"

namespace qs {

class TFProgramModule;
class TECLanguage;
class TComponent;
struct TToolsSettings;

// The interface language: the stored code when it is one of the five (any
// case), else the locale's, else the first of Russian (also a Ukrainian
// layout), German, French and Italian that a keyboard layout names, else
// English.
std::string ChooseLanguage(const std::string& stored, const std::string& localeLanguage,
                           const std::vector<std::string>& keyboardLayouts);
// The XKB layouts of the system ("de", "ru" ...): $XKB_DEFAULT_LAYOUT, else
// XKBLAYOUT of /etc/default/keyboard; empty when neither says.
std::vector<std::string> KeyboardLayouts(const std::string& keyboardFile = "/etc/default/keyboard");
// The interface language the program starts in: ChooseLanguage of the
// settings' language, the user's locale and the keyboard layouts.
std::string StartUpLanguage(const TToolsSettings& tools);
// The program's language engine, owned by owner and speaking language:
// the forms' texts and the code page of the program's files follow it.
TECLanguage* StartLanguageEngine(TComponent& owner, const std::string& language);
// The file dialogs name the program's own files (scores, symbols, chords)
// in the interface language; StartLanguageEngine sees to it.
void NameOwnFileTypes();

// The splash window shown while the program starts (made by whoever
// provides one; without a provider there is none).
class TSplash {
 public:
  virtual ~TSplash() = default;
  // It may close now (it closes itself on losing the focus).
  virtual void SetClosable() = 0;
  virtual bool Visible() const = 0;
  virtual void Close() = 0;
};
// Makes the splash window from its picture; may return null.
using TSplashFactory = std::function<std::unique_ptr<TSplash>(const std::string& picture)>;
void SetSplashFactory(TSplashFactory factory);
// The splash of this start, or null.
TSplash* Splash();
// Shows the splash when "About.bmp" lies beside the program and a factory
// is set.
void ShowSplash();
// The main window exists (or failed): the splash may close.
void ReleaseSplash();
void CloseSplash();

// The program's files found damaged while it runs (a numbered list that
// counts more entries than it holds): each file is said once; those found
// while the program starts are said together in one box once the main
// window stands and the first start's dialog is done, a box which lets the
// program go on.
class TDamagedFileReports {
 public:
  // Listens until it ends; say shows a text (by default in a box that lets
  // the program go on).
  explicit TDamagedFileReports(std::function<void(const std::string& text)> say = {});
  ~TDamagedFileReports();
  TDamagedFileReports(const TDamagedFileReports&) = delete;
  TDamagedFileReports& operator=(const TDamagedFileReports&) = delete;
  // The main window stands: what was found is said, and from now on each
  // file at once.
  void Started();

 private:
  void Found(const std::string& fileName, int counted, int held);
  std::function<void(const std::string&)> say_;
  std::vector<std::string> said_;
  std::vector<std::string> waiting_;
  bool started_ = false;
};

// The first-run dialog, shown once while [Tools] "StartModule" is set
// (without one nothing is shown and the key stays).
using TFirstRunDialog = std::function<void()>;
void SetFirstRunDialog(TFirstRunDialog dialog);

// The start-up thread: once, on the window thread, it runs the main
// window's news check (only after the first-run dialog has been shown);
// then it waits until it is ended.
class TMainThread : public TThread {
 public:
  TMainThread(std::function<void()> checkNews) : checkNews_(std::move(checkNews)) {}
  ~TMainThread() override;

 protected:
  void Execute() override;

 private:
  std::function<void()> checkNews_;
};

// What an argument of the command line asks for: "/a" plays and "/p"
// prints the document opened last (any case); anything else names a file.
enum class TCommandLineSwitch { None, Play, Print };
TCommandLineSwitch CommandLineSwitch(const std::string& argument);
inline bool IsCommandLineSwitch(const std::string& argument) {
  return CommandLineSwitch(argument) != TCommandLineSwitch::None;
}

// Runs the program with the main window; the exit status.
int RunProgram(int argc, char** argv);

}  // namespace qs
