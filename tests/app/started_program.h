#pragma once
// The program as a user starts it in a language of the locale, and what
// its command line prints for such a user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "base/safefile.h"
#include "common/environment.h"
#include "common/library_support.h"
#include "layout/layout.h"
#include "platform/components.h"
#include "platform/paths.h"
#include "uikit/language.h"
#include "uikit/lrf.h"
#include "uikit/settings.h"

namespace qs {

// The program as it starts for a user whose locale is `locale` and whose
// settings name no language: a folder of its own with the shipped
// libraries and language files, the language chosen and the engine started
// as the program does it, and the main window.
class TStartedProgram {
 public:
  explicit TStartedProgram(const char* locale) : lang_("LANG", std::string(locale)) {
    const std::string built = ExtractFilePath(platform::ProgramFile());
    for (const char* code : kLanguageCodes) {
      const std::string file = std::string(platform::kProgramName) + "." + code + ".lrf";
      EXPECT_EQ(::symlink((built + file).c_str(), (folder_.Dir() + file).c_str()), 0) << file;
    }
    InstallLayout();
    settings_ = std::make_unique<TSettings>(folder_.Dir() + "ProgramSetting.ini");
    TToolsSettings tools;
    settings_->Load(tools);
    Language = StartUpLanguage(tools);
    engine_ = StartLanguageEngine(owner_, Language);
    EXPECT_EQ(GlobalLanguage(), engine_) << "another language engine is in use";
    Main = std::make_unique<TFProgramModule>(nullptr, settings_.get());
  }
  ~TStartedProgram() {
    for (int i = 0; i < Main->DocumentCount(); ++i) Main->Document(i)->SetModified(false);
    Main.reset();
    settings_.reset();
  }
  const std::string& Dir() const { return folder_.Dir(); }

  std::string Language;
  std::unique_ptr<TFProgramModule> Main;

 private:
  test::TEnvironment all_{"LC_ALL", std::nullopt}, messages_{"LC_MESSAGES", std::nullopt}, lang_;
  test::TProgramFolder folder_{true};
  TComponent owner_{nullptr};  // the engine's, goes after the window
  TECLanguage* engine_ = nullptr;
  std::unique_ptr<TSettings> settings_;
};

// What "quillstave4 --print-contents file" prints for a user of the locale:
// the program linked into the started program's folder, so that the
// settings it reads are that folder's.
inline std::string PrintedContents(const TStartedProgram& program, const std::string& file, const char* locale) {
  const std::string copy = program.Dir() + platform::kProgramName;
  if (::access(copy.c_str(), X_OK) != 0)
    EXPECT_EQ(::link((ExtractFilePath(platform::ProgramFile()) + platform::kProgramName).c_str(), copy.c_str()), 0);
  const std::string command = "env -u LC_ALL -u LC_MESSAGES LANG=" + std::string(locale) +
                              " QT_QPA_PLATFORM=offscreen '" + copy + "' --print-contents '" + file + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
  }
  return out;
}

}  // namespace qs
