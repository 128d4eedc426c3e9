/*
 * Joins the main window to the help system and to the program's news feed. TProgramHelp::Start
 * chains a handler in front of the application's message handler to catch F1 and Esc. It also
 * starts the blink timer and hands the helper a callback that reports where the user is.
 * DownloadNews fetches the feed on a background download at most once per day. A feed that arrives
 * is stored and flagged in the settings, and Blink then flashes the news menu items until News
 * clears the flag. THelpCommands adds the Help menu's command rows, and most of its handlers
 * forward to the TProgramHelp owned by the main window.
 */
#include "app/commandareas.h"
#include "app/helpcommands.h"

#include <ctime>

#include "app/mainwindow.h"
#include "app/fileeditor.h"
#include "app/newsdownload.h"
#include "base/safefile.h"
#include "platform/actions.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/timers.h"
#include "uikit/catalogue.h"
#include "uikit/interface.h"
#include "uikit/menuitem.h"
#include "uikit/pagecontrol.h"

namespace qs {

namespace {

// Help topic opened by the References command.
constexpr const char* kReferencesTopic = "References/NewComposition";
// Interval given to the blink timer; every tick calls Blink.
constexpr int kBlinkInterval = 220;

// Gives the local date as year-month-day with fixed-width, zero-padded fields, so two such texts
// compare as strings in date order, which DownloadNews relies on; 16 bytes hold the 10 characters
// and the terminator.
std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  return buf;
}

}  // namespace

TProgramHelp::TProgramHelp(TFProgramModule& main) : main_(main) { SetHelperHost(this); }

// The alive flag is cleared first so that a download result still arriving during teardown is
// dropped by its callback. The helper's context callback is removed before the download object and
// the host registration go, and the helper and news windows are deleted last.
TProgramHelp::~TProgramHelp() {
  *alive_ = false;
  SetMainHelperContext(nullptr);
  download_thread_.reset();
  SetHelperHost(nullptr);
  if (TFHelperModule* h = HelperModule()) delete h;
  if (TFNewsModule* n = NewsModule()) delete n;
}

void TProgramHelp::Start() {
  // F1 opens the help page of the window in front wherever the keyboard
  // is, also in a dialog.
  auto previous = Application().OnMessage;
  // The handler keeps whatever handler was installed before and passes every message it does not
  // take on to it, so earlier hooks keep working.
  Application().OnMessage = [previous](TMessage& message, bool& handled) {
    if (message.Msg == WM_KEYDOWN && message.WParam == VK_F1) {
      const TCustomForm* front = Screen().ActiveForm();
      // With no active form the topic is looked up for an empty name.
      ShowHelpTopic(FormHelpTopic(front ? front->Name() : std::string()));
      handled = true;
      return;
    }
    // Esc goes to a running lesson wherever the key lands (the score, a
    // palette, a callout), unless a window of the program waits for an
    // answer of its own: the key is that window's. The lesson takes it as
    // the Stop of a callout waiting for its answer, else as stopping.
    // (The main window of now: the handler outlives the window that
    // installed it.)
    TFProgramModule* main = ProgramModule();
    if (message.Msg == WM_KEYDOWN && message.WParam == VK_ESCAPE && main && main->LessonRunning() &&
        !MessageShowing()) {
      const TCustomForm* front = Screen().ActiveForm();
      // A modal window in front keeps Esc for itself, so the lesson is not stopped behind a
      // dialog.
      if (!front || !front->Modal()) {
        main->Lesson()->Escape();
        handled = true;
        return;
      }
    }
    if (previous) previous(message, handled);
  };
  blink_ = new TTimer(&main_);
  blink_->SetInterval(kBlinkInterval);
  blink_->OnTimer = [this](TObject*) { Blink(); };
  // The helper pulls the context through this callback from now on; the direct call shows the
  // current one at once.
  SetMainHelperContext([this] { ReportContext(); });
  ReportContext();
  UpdateActions();
  // The Helper opens at start only when the user's setting asks for it.
  if (HelperAtStart()) OpenHelper();
}

void TProgramHelp::UpdateActions() {
  // The Helper and the news are offered when there is something to show.
  if (TAction* helper = main_.FindAction("AHelper")) helper->SetVisible(FileExists(HelpContainerFile()));
  if (TAction* latest = main_.FindAction("ANews")) latest->SetVisible(!NewsFeedFile().empty());
}

// Builds the helper context path. With no document it is just Main; otherwise it is Opened, then
// the name of the active tool page, then possibly one side editor. An index outside
// kHelperToolPages, such as -1 with no active page, leaves the page part empty but still present.
// Example: tool page 2 active and only the events editor open gives Opened, kHelperToolPages[2],
// EventEditor.
std::vector<std::string> TProgramHelp::MainContext() const {
  if (main_.DocumentCount() == 0) return {"Main"};
  std::string page;
  if (main_.PCTools) {
    const int index = main_.PCTools->IndexOfPage(main_.PCTools->ActivePage());
    if (index >= 0 && index < static_cast<int>(std::size(kHelperToolPages))) page = kHelperToolPages[index];
  }
  std::vector<std::string> path = {"Opened", page};
  // The topic of an open side editor follows, the first one found of
  // velocity, playback and events.
  if (TFFileEditor* editor = main_.ActiveEditor()) {
    // The order of this table decides precedence: with both the velocity and the events editor
    // open, only VelocityEditor is reported.
    const std::pair<TSideEditorKind, const char*> editors[] = {{TSideEditorKind::Velocity, "VelocityEditor"},
                                                               {TSideEditorKind::Playback, "PlaybackEditor"},
                                                               {TSideEditorKind::Events, "EventEditor"}};
    for (const auto& [kind, name] : editors)
      if (editor->HasSideEditor(kind)) {
        path.push_back(name);
        break;
      }
  }
  return path;
}

void TProgramHelp::ReportContext() { ShowHelperContext(MainContext(), false); }

void TProgramHelp::LanguageChanged() {
  ReloadHelperContent();
  UpdateActions();
}

void TProgramHelp::References() { ShowHelpTopic(kReferencesTopic); }

// Works as a toggle: an open Helper is closed, a closed one is opened.
void TProgramHelp::Helper() {
  if (HelperModule()) {
    CloseHelper();
    return;
  }
  OpenHelper();
}

// Clearing NewsExists stops Blink from flashing the items on later ticks; showing the news also
// turns the news setting back on.
void TProgramHelp::News() {
  TMainSettings& s = main_.Settings;
  s.Set(s.News, &TNewsSettings::NewsExists, false);
  if (TECMenuItem* item = dynamic_cast<TECMenuItem*>(main_.FindComponent("MITNews"))) item->Blink(true);
  SetNewsEnabled(true);
  ShowNewsWindow();
}

// Runs at most once per program run and once per day: it returns when news is off, when it has
// already been tried, or when the stored date is today or later. The attempt and the date are
// recorded before the download starts, so a failed download is not retried until the next day.
void TProgramHelp::DownloadNews() {
  TMainSettings& s = main_.Settings;
  const std::string today = TodayText();
  if (!s.News.News || attempted_ || s.NewsDate.Last >= today) return;
  attempted_ = true;
  s.Set(s.NewsDate, &TNewsDateSettings::Last, today);
  std::vector<std::string> urls = NewsFeedUrls(s.NewsDate.Address, InterfaceLanguage());
  if (urls.empty()) return;
  // The callback holds only a weak reference to the alive flag, so a result arriving after the
  // destructor has run, or has cleared the flag, never reaches NewsArrived.
  std::weak_ptr<bool> alive = alive_;
  download_thread_ = std::make_unique<TNewsDownload>(std::move(urls), [this, alive](const std::string& body) {
    if (alive.lock() && *alive.lock()) NewsArrived(body);
  });
  download_thread_->Start();
}

void TProgramHelp::NewsArrived(const std::string& body) {
  // A feed that cannot be stored leaves the news flag and the actions unchanged.
  if (!StoreNewsFeed(NewsCacheFile(), body)) return;
  main_.Settings.Set(main_.Settings.News, &TNewsSettings::NewsExists, true);
  UpdateActions();
}

bool TProgramHelp::NewsWaiting() const { return main_.Settings.News.NewsExists; }

// Runs on each timer tick, but acts only while a stored feed waits unread; then both news menu
// items are told to blink.
void TProgramHelp::Blink() {
  if (!NewsWaiting()) return;
  if (TECMenuItem* item = dynamic_cast<TECMenuItem*>(main_.FindComponent("MITNews"))) item->Blink(false);
  if (TECMenuItem* item = dynamic_cast<TECMenuItem*>(main_.FindComponent("MINews"))) item->Blink(false);
}

void TProgramHelp::RunHelpCommand(const std::string& action) { main_.RunCommand(action); }

void TProgramHelp::StartLesson(const std::string& name) { main_.Commands().Help.StartLesson(name); }

// Both Helper-at-start and news-enabled are kept in the main settings, so they persist with them.
bool TProgramHelp::HelperAtStart() const { return main_.Settings.Properties.Helper; }

void TProgramHelp::SetHelperAtStart(bool on) {
  main_.Settings.Set(main_.Settings.Properties, &TPropertiesSettings::Helper, on);
}

bool TProgramHelp::NewsEnabled() const { return main_.Settings.News.News; }

void TProgramHelp::SetNewsEnabled(bool on) { main_.Settings.Set(main_.Settings.News, &TNewsSettings::News, on); }

}  // namespace qs

namespace qs {

// These handlers reach the TProgramHelp instance held by the main window.
void THelpCommands::AReferencesExecute() { main_.help_->References(); }
void THelpCommands::AHelperExecute() { main_.help_->Helper(); }
void THelpCommands::ANewsExecute() { main_.help_->News(); }

void THelpCommands::AContentsExecute() { ShowHelpContents(); }

void THelpCommands::AQuickTourExecute() { ShowLessons(); }

using namespace commandkeys;
using S = TCommandState;

// Appends the Help area's six commands. They share the same numeric fields and the Always state,
// and differ only in name and handler, each bound through the Help command area.
void THelpCommands::AddRows(std::vector<TCommand>& table) {
  using M = THelpCommands;
  table.push_back({"AContents", 0, -1, S::Always, Handler(&TCommandAreas::Help, &M::AContentsExecute)});
  table.push_back({"AReferences", 0, -1, S::Always, Handler(&TCommandAreas::Help, &M::AReferencesExecute)});
  table.push_back({"AHelper", 0, -1, S::Always, Handler(&TCommandAreas::Help, &M::AHelperExecute)});
  table.push_back({"AQuickTour", 0, -1, S::Always, Handler(&TCommandAreas::Help, &M::AQuickTourExecute)});
  table.push_back({"ANews", 0, -1, S::Always, Handler(&TCommandAreas::Help, &M::ANewsExecute)});
  table.push_back({"AAbout", 0, -1, S::Always, Handler(&TCommandAreas::Help, &M::AAboutExecute)});
}

}  // namespace qs
