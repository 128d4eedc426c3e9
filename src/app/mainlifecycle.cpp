// The main window's start and end, its timer, its reopen list, the
// command line and the drum settings of new scores.
#include <algorithm>
#include <exception>

#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/helpcommands.h"
#include "app/mail.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "dialogs/libraries.h"
#include "palettes/drummap.h"
#include "palettes/drums.h"
#include "palettes/notes.h"
#include "playback/noteports.h"
#include "platform/actions.h"
#include "platform/paths.h"
#include "platform/timers.h"
#include "score/score.h"
#include "uikit/catalogue.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/menuitem.h"
#include "uikit/messagebox.h"
#include "uikit/pagecontrol.h"
#include "view/window.h"

namespace qs {

namespace {

// The main window's messages of this file (its language record).
enum TLifecycleMessage {
  kQuitQuestion = 5,   // documents have changed: save them before the program ends?
  kQuitTitle = 6,
};

constexpr int kMainTimerInterval = 220;  // milliseconds
// The scales the View menu offers, in percent.
constexpr int kZoomChoices[] = {25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 300, 400, 600, 900};

// A menu caption showing text as it is ("&" is no mnemonic).
std::string LiteralCaption(const std::string& text) {
  std::string caption;
  for (char c : text) {
    caption += c;
    if (c == '&') caption += '&';
  }
  return caption;
}

}  // namespace

std::vector<TFFileEditor*> TFProgramModule::Documents() const {
  std::vector<TFFileEditor*> documents;
  for (int i = 0; i < DocumentCount(); ++i)
    if (TFFileEditor* editor = Document(i)) documents.push_back(editor);
  return documents;
}

// ------------------------------------------------------------------ start-up

void TLibraryCommands::LoadLibraries() {
  // A library that cannot be read stays empty; the program goes on. Read
  // again after a change of the interface language, the objects stay.
  if (!main_.Transports) main_.Transports = std::make_unique<TQSTransports>();
  // The interface language's translation of a library where there is one.
  main_.Transports->FileName = TransportFileForLanguage(main_.tools_.TransportFile, InterfaceLanguage());
  if (!main_.Instruments) main_.Instruments = std::make_unique<TQSInstruments>();
  main_.Instruments->FileName = InstrumentFileForLanguage(main_.tools_.InstrumentFile, InterfaceLanguage());
  main_.Transports->Items.clear();
  main_.Instruments->Items.clear();
  try {
    main_.Transports->LoadFromFile();
  } catch (const std::exception&) {
    main_.Transports->Items.clear();
  }
  try {
    main_.Instruments->LoadFromFile();
  } catch (const std::exception&) {
    main_.Instruments->Items.clear();
  }
}

void TFProgramModule::FinishCreation() {
  Settings.ActiveScore = [this] { return ActiveScore(); };
  Settings.Scores = [this] {
    std::vector<TQSScore*> scores;
    for (TFFileEditor* editor : Documents()) scores.push_back(&editor->Score());
    return scores;
  };
  AutoSaver.OnFailure = [this](TFFileEditor&, const std::string& text) { ShowError(text); };
  // Said while the musician goes on working: a timer holds no one up.
  AutoSaver.OnNotSaved = [](TFFileEditor&, const std::string& text) { ShowMessageNote(Application().Title, text); };
  // From here on the tool notebook's height is kept.
  PCTools->OnResize = [this](TObject*) {
    if (!destroying_ && PCTools->Height() > 0)
      Settings.Set(Settings.Window, &TMainWindowSettings::ToolsHeight, PCTools->Height());
  };
  CMReopen = new TECContextMenu(this);
  CMReopen->SetName("CMReopen");
  if (auto* open = dynamic_cast<TECMenuItem*>(FindComponent("MITOpen"))) {
    // The button's arrow shows the recent files below it.
    open->SetKind(ikDropDown);
    open->OnDropDownClick = [this, open](TObject*) {
      if (CMReopen->Item()->Count() == 0 || !open->Menu()) return;
      auto* bar = dynamic_cast<TWinControl*>(open->Menu()->HostComponent());
      if (!bar) return;
      const TRect r = open->ItemRect();
      const TPoint below = bar->ClientToScreen(TPoint{r.Left, r.Bottom});
      CMReopen->Popup(below.X, below.Y, bar);
    };
  }
  Commands().File.LoadReopenList();
  if (settings_) {
    try {
      MovePasswordOutOfSettings(*settings_);
    } catch (const std::exception&) {
      // Left where it is until a start that can move it.
    }
  }
  Commands().Edit.BuildBookmarkMenus();
  // What another program has put on the clipboard since is seen as the
  // Edit menu opens.
  if (auto* edit = dynamic_cast<TECMenuItem*>(FindComponent("MIEdit")))
    edit->OnMenuShow = [this](TObject*) { UpdatePasteStates(); };
  if (auto* zoom = dynamic_cast<TECMenuItem*>(FindComponent("MIZoom")))
    for (int percent : kZoomChoices)
      zoom->AddItem(std::to_string(percent) + " %")->OnClick = [this, percent](TObject*) {
        if (TQSWindow* view = ActiveScoreWindow()) view->SetZoom(percent);
      };
  // The news check waits until the first-run dialog has been shown once.
  mainThread_ = std::make_unique<TMainThread>([this] {
    if (help_) help_->DownloadNews();
  });
  mainThread_->Start();
  TMain = new TTimer(this);
  TMain->SetName("TMain");
  TMain->SetInterval(kMainTimerInterval);
  TMain->OnTimer = [this](TObject*) { TMainTimer(); };
  createdAt_ = AppNow();
}

// ------------------------------------------------------------------ shut-down

void TFProgramModule::ShutDown() {
  if (TMain) TMain->SetEnabled(false);
  Commands().Window.StoreWindowPlacement();
  Commands().File.SaveReopenList();
  Commands().Window.SaveToolBars();
  // The sounding notes end before their output goes.
  ports_.reset();
  Transports.reset();
  Instruments.reset();
  if (mainThread_) {
    mainThread_->OnTerminate = nullptr;
    mainThread_->Terminate();
    mainThread_->WaitFor();
    mainThread_.reset();
  }
}

void TWindowCommands::SaveToolBars() {
  if (!main_.settings_) return;
  const auto place = [](const TControl* c) { return std::to_string(c->Left()) + "," + std::to_string(c->Top()); };
  TMainWindowSettings bars = main_.Settings.Window;
  if (TControl* band = dynamic_cast<TControl*>(main_.FindComponent("CBProgram"))) bars.ToolBar = band->Height();
  if (main_.MMProgramModule) bars.ToolBarMenu = place(main_.MMProgramModule);
  std::string* fields[] = {&bars.ToolBarFile, &bars.ToolBarEdit, &bars.ToolBarTools};
  for (size_t i = 0; i < main_.ToolBars.size() && i < std::size(fields); ++i) *fields[i] = place(main_.ToolBars[i]);
  main_.Settings.Set(main_.Settings.Window, &TMainWindowSettings::ToolBar, bars.ToolBar);
  main_.Settings.Set(main_.Settings.Window, &TMainWindowSettings::ToolBarMenu, bars.ToolBarMenu);
  main_.Settings.Set(main_.Settings.Window, &TMainWindowSettings::ToolBarFile, bars.ToolBarFile);
  main_.Settings.Set(main_.Settings.Window, &TMainWindowSettings::ToolBarEdit, bars.ToolBarEdit);
  main_.Settings.Set(main_.Settings.Window, &TMainWindowSettings::ToolBarTools, bars.ToolBarTools);
}

bool TFProgramModule::CloseQuery() {
  // One question for all modified documents. Yes saves them in tab order;
  // a save that fails or is cancelled keeps the program open, so that
  // nothing is lost.
  const std::vector<TFFileEditor*> documents = Documents();
  bool modified = false;
  for (TFFileEditor* editor : documents) modified = modified || editor->Modified();
  if (modified) {
    const int answer = ShowMessageBlock(LProgramModule->GetMessage(kQuitTitle),
                                        LProgramModule->GetMessage(kQuitQuestion), kMessageQuestion,
                                        kMessageYes | kMessageNo | kMessageCancel);
    if (answer != mrYes && answer != mrNo) return false;
    if (answer == mrYes)
      for (TFFileEditor* editor : documents)
        if (editor->Modified() && !editor->Save()) return false;
  }
  return TForm::CloseQuery();
}

// ------------------------------------------------------------------ timer

void TFProgramModule::TMainTimer() {
  if (destroying_) return;
  if (AutoSaver.Tick(Settings.Editor, Documents()) > 0) UpdateActionStates();
  // The notes played on the MIDI input are entered while recording.
  Commands().Play.EnterRecordedNotes();
  Commands().Help.LessonTimer();
  // The splash closes at the first tick after the window was made.
  if (TSplash* splash = Splash(); splash && splash->Visible() && AppNow() > createdAt_) CloseSplash();
}

// ------------------------------------------------------------------ command line

void TFProgramModule::ProcessCommandLine(const std::vector<std::string>& arguments) {
  TCommandLineSwitch pending = TCommandLineSwitch::None;
  for (const std::string& argument : arguments) {
    const TCommandLineSwitch s = CommandLineSwitch(argument);
    if (s != TCommandLineSwitch::None) pending = s;
    else OpenDocument(argument, false);
  }
  // On the document opened last; a command that cannot run here does
  // nothing.
  if (pending == TCommandLineSwitch::Play) RunCommand("APlay");
  if (pending == TCommandLineSwitch::Print) RunCommand("APrint");
}

// ------------------------------------------------------------------ drums

void TLibraryCommands::ApplyDrumSettings(TFFileEditor& editor) {
  TQSScore& score = editor.Score();
  const std::string file = platform::FindLibraryIndex(kDrumMapFile);
  if (file.empty()) return;
  score.DrumMapRebuildSuppressed = true;
  try {
    // The file names a head by its style's place in the palette.
    TDrumStyles& styles = TFNotes::SharedDrumStyles();
    ForEachDrumMapEntry(file, [&score, &styles](int key, const TDrumMapEntry& e) {
      score.SetDrumMapEntry(static_cast<uint8_t>(key), e.Name, static_cast<uint8_t>(DrumHeadOfStyle(score, styles, e.Head)),
                            static_cast<uint8_t>(std::clamp(e.Position, 0, 255)), e.Use ? 1 : 0);
    });
  } catch (const std::exception&) {
    // What was read stays; the lookups are rebuilt below.
  }
  score.DrumMapRebuildSuppressed = false;
  score.RebuildDrumMap();
}

// ------------------------------------------------------------------ reopen list

void TFileCommands::LoadReopenList() {
  try {
    if (main_.settings_) main_.Reopen.Load(*main_.settings_, CurrentDay());
  } catch (const std::exception&) {
  }
  MirrorReopenList();
}

void TFileCommands::SaveReopenList() {
  if (!main_.settings_) return;
  std::vector<std::string> open;
  for (TFFileEditor* editor : main_.Documents())
    if (editor->HasFile && !editor->Imported) open.push_back(editor->FileName());
  try {
    main_.Reopen.Save(*main_.settings_, open, CurrentDay());
  } catch (const std::exception&) {
  }
}

// A changed list reaches the settings at once, so that a program that
// never reaches its normal end keeps it.
void TFileCommands::AddToReopen(const std::string& fileName) {
  if (!main_.Reopen.Add(fileName, CurrentDay())) return;
  MirrorReopenList();
  SaveReopenList();
}

void TFileCommands::RemoveFromReopen(const std::string& fileName) {
  if (!main_.Reopen.Remove(fileName)) return;
  MirrorReopenList();
  SaveReopenList();
}

void TFileCommands::MirrorReopenList() {
  for (TECMenuItem* list : {main_.MIReopen, main_.CMReopen ? main_.CMReopen->Item() : nullptr}) {
    if (!list) continue;
    while (list->Count() > 0) list->DeleteItem(list->Count() - 1);
    for (const TReopenEntry& entry : main_.Reopen.Entries()) {
      TECMenuItem* item = list->AddItem(LiteralCaption(entry.FileName));
      const std::string name = entry.FileName;
      // After the menu has closed: the list changes under the item clicked.
      item->OnClick = [this, name](TObject*) {
        TThread::Queue([this, name] {
          if (ProgramModule() == &main_) ReopenItemClick(name);
        });
      };
    }
  }
  if (main_.MIReopen) main_.MIReopen->SetEnabled(main_.MIReopen->Count() > 0);
}

void TFileCommands::ReopenItemClick(const std::string& fileName) {
  // A file that is gone leaves the list when it is chosen.
  if (FileExists(fileName)) {
    main_.OpenDocument(fileName, false);
    main_.UpdateActionStates();
    main_.ApplyActiveTool();
  }
  RemoveFromReopen(fileName);
}

}  // namespace qs
