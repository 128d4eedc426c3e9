// The settings dialog and the first-run dialog as the main window shows
// them, and what they ask of the program: the MIDI devices, the test
// playback through the program's MIDI output, the system volume program,
// the mail password.
#include <memory>

#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/mail.h"
#include "app/mainwindow.h"
#include "app/settingscommands.h"
#include "app/startup.h"
#include "app/mididevices.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "dialogs/devicehost.h"
#include "dialogs/firstrun.h"
#include "dialogs/settingsdialog.h"
#include "palettes/piano.h"
#include "playback/hiddenview.h"
#include "playback/midiports.h"
#include "playback/noteports.h"
#include "playback/player.h"
#include "playback/playwalker.h"
#include "platform/paths.h"
#include "platform/timers.h"
#include "score/score.h"

namespace qs {

// Settings may be null; TestFile then falls back to the template.
TProgramDeviceHost::TProgramDeviceHost(TFProgramModule& main, TSettings* settings) : main_(main), settings_(settings) {}

// Order matters here. Stopping first clears ended_ so no callback fires. Setting *alive_ to false
// makes already queued player work skip itself. The player goes before the view it was built on.
TProgramDeviceHost::~TProgramDeviceHost() {
  StopTestPlay();
  *alive_ = false;
  player_.reset();
  // Detaching is needed only when a test play has made both the score and the view.
  if (score_ && view_) score_->DetachWindow(view_.get());
}

std::vector<std::string> TProgramDeviceHost::OutputDevices() { return MidiOutputDevices(); }
std::vector<std::string> TProgramDeviceHost::InputDevices() { return MidiInputDevices(); }

// An empty stored name is reported as the built-in synthesizer, so the dialog always shows a
// device.
std::string TProgramDeviceHost::OutputDevice() {
  const std::string& name = main_.Devices().OutputDevice;
  return name.empty() ? std::string(kBuiltInSynthesizer) : name;
}

std::string TProgramDeviceHost::InputDevice() { return main_.Devices().InputDevice; }

// A running test is stopped before the devices change under it.
void TProgramDeviceHost::SetMidiDevices(const std::string& output, const std::string& input) {
  StopTestPlay();
  main_.SetMidiDevices(output, input);
}

// Reads the Properties group afresh on each call. With no settings or an empty TestFile, the
// "test.mid" template path is used instead.
std::string TProgramDeviceHost::TestFile() {
  TPropertiesSettings properties;
  if (settings_) settings_->Load(properties);
  return properties.TestFile.empty() ? platform::FindTemplate("test.mid") : properties.TestFile;
}

bool TProgramDeviceHost::HasTestFile() {
  const std::string file = TestFile();
  // False for an empty path as well as for a file that is not on disk.
  return !file.empty() && FileExists(file);
}

// Returns false, without playing, when there is no test file or the program's MIDI output does not
// open. The score, view and player are built on the first call and reused by later ones.
bool TProgramDeviceHost::StartTestPlay(std::function<void()> ended) {
  StopTestPlay();
  if (!HasTestFile() || !main_.Commands().Play.OpenMidiOutput()) return false;
  try {
    if (!score_) {
      // Made at the first test and kept while the dialog lives.
      auto score = std::make_unique<TQSScore>();
      score->LoadFromFile(TestFile());
      // A loaded file with no laid-out pages is laid out so that it can play.
      if (score->LaidOutPages == 0) score->Recalculate(0);
      score_ = std::move(score);
      view_ = std::make_unique<TQSHiddenView>();
      score_->AttachWindow(view_.get());
      // The hidden view's short and long MIDI messages go to the program's ports.
      view_->OnPlayShort = [this](TObject*, int status, int data1, int data2) {
        main_.Ports().ForwardShort(status, data1, data2);
      };
      view_->OnPlayLong = [this](TObject*, const uint8_t* data, uint16_t size) { main_.Ports().ForwardLong(data, size); };
      // The end of the play reaches the window thread as the view's stop.
      view_->OnStopPlay = [this](TObject*) { Ended(); };
      player_ = std::make_unique<TQSPlayer>(*view_);
      // Player work is queued to the window thread. Each queued call holds its own copy of alive_,
      // so after the destructor clears it the work is dropped instead of reaching a deleted host.
      player_->Post = [alive = alive_](std::function<void()> f) {
        TThread::Queue([alive, f = std::move(f)] {
          if (*alive) f();
        });
      };
    }
  } catch (const std::exception&) {
    // A file that fails to load leaves no score, so the next call tries to build it again.
    score_.reset();
    return false;
  }
  // The callback is stored only after setup succeeds. On failure ended_ stays empty, because
  // StopTestPlay cleared it at the start.
  ended_ = std::move(ended);
  // The cursor goes back to the start, so every test plays from the beginning.
  view_->CursorPosition = {};
  player_->Play();
  return true;
}

void TProgramDeviceHost::StopTestPlay() {
  // Stopped, the play ends without telling.
  ended_ = nullptr;
  // There is nothing to stop before the first test has built the player.
  if (player_) player_->StopPlay();
}

// The callback is moved out before it is called, so it runs at most once, and it may start a new
// test that stores a new ended_.
void TProgramDeviceHost::Ended() {
  // The end of the test play closes the output, as the end of any play.
  main_.Commands().Play.CloseMidiOutput();
  if (auto ended = std::move(ended_)) ended();
}

bool TProgramDeviceHost::HasVolumeProgram() { return !SystemVolumeProgram().empty(); }
void TProgramDeviceHost::StartVolumeProgram() { StartSystemVolumeProgram(); }

// The file sending reads, readable by the user alone.
std::string TProgramDeviceHost::MailPassword() { return ReadMailPassword(); }
void TProgramDeviceHost::SetMailPassword(const std::string& password) { StoreMailPassword(password); }

// Loads the main window's settings again from the file the dialogs wrote.
void TProgramDeviceHost::SettingsChanged() { main_.Commands().Service.ReloadSettings(); }

void TProgramDeviceHost::SetLanguage(const std::string& code) { main_.Commands().Service.ChooseLanguage(code); }

// Playback and recording stop, and both MIDI ports close, before the dialog opens. The host is
// made first and outlives the dialog that uses it.
void TServiceCommands::ASettingsExecute() {
  main_.Commands().Play.StopPlayAndRecord();
  main_.Commands().Play.CloseMidiOutput();
  main_.Commands().Play.CloseMidiInput();
  TProgramDeviceHost host(main_, main_.settings_);
  bool names = false;
  {
    TFSettingsModule dialog(nullptr, main_.settings_, &host);
    dialog.ShowModal();
    // Read while the dialog still exists.
    names = dialog.NamesChanged();
  }
  if (names) NoteNamesChanged();
  main_.UpdateActionStates();
}

// Reloads the note names from the settings, then applies them to the program and to every open
// score.
void TServiceCommands::NoteNamesChanged() {
  // The program and every open score write notes with the new letters;
  // the piano's keys show them.
  main_.Settings.LoadNoteNames();
  main_.Settings.ApplyNoteNames();
  // A negative index means there is no piano palette. A palette at that index that is not a
  // TFPiano is skipped as well.
  const int pianoPage = main_.PaletteIndex(TPianoSettings::kSection);
  if (pianoPage >= 0)
    if (auto* piano = dynamic_cast<TFPiano*>(main_.palettes_[pianoPage])) piano->SetKeyNames(main_.Settings.Notes.Letters());
}

// Shows the first-run dialog with its own device host, then updates the action states once the
// dialog is gone.
void TServiceCommands::ShowFirstRunDialog() {
  TProgramDeviceHost host(main_, main_.settings_);
  {
    TFStartModule dialog(nullptr, main_.settings_, &host);
    dialog.ShowModal();
  }
  main_.UpdateActionStates();
}

// The program module is looked up each time the dialog is wanted, so nothing happens when there is
// none.
void InstallFirstRunDialog() {
  SetFirstRunDialog([] {
    if (TFProgramModule* main = ProgramModule()) main->Commands().Service.ShowFirstRunDialog();
  });
}

// Does nothing without a settings file.
void TServiceCommands::ReloadSettings() {
  if (!main_.settings_) return;
  // What the dialogs wrote to the file.
  main_.settings_->Load(main_.Settings.Tools);
  main_.settings_->Load(main_.Settings.News);
  main_.settings_->Load(main_.Settings.Record);
  main_.settings_->Load(main_.Settings.Play);
  main_.settings_->Load(main_.Settings.Editor);
  main_.settings_->Load(main_.Settings.Effects);
  main_.settings_->Load(main_.Settings.Dinamics);
  // Effects and Dinamics must be loaded before UpdatePlayback, which comes after them here.
  main_.Settings.UpdatePlayback();
  main_.settings_->Load(main_.Settings.Music);
  main_.settings_->Load(main_.Settings.Mail);
  main_.settings_->Load(main_.Settings.Devices);
  main_.UpdateActionStates();
}

void TServiceCommands::ChooseLanguage(const std::string& code) { main_.SetLanguage(code.c_str()); }

void TServiceCommands::AEnglishExecute() { main_.SetLanguage("ENU"); }

void TServiceCommands::ADeutschExecute() { main_.SetLanguage("DEU"); }

void TServiceCommands::AFrenchExecute() { main_.SetLanguage("FRA"); }

void TServiceCommands::AItalianExecute() { main_.SetLanguage("ITA"); }

void TServiceCommands::ARussianExecute() { main_.SetLanguage("RUS"); }

using namespace commandkeys;
using S = TCommandState;

// The language rows carry two extra columns beyond those of the other rows: false and true.
void TServiceCommands::AddRows(std::vector<TCommand>& table) {
  using M = TServiceCommands;
  table.push_back({"ASettings", 0, -1, S::Always, Handler(&TCommandAreas::Service, &M::ASettingsExecute)});
  table.push_back({"AEnglish", 0, -1, S::Always, Handler(&TCommandAreas::Service, &M::AEnglishExecute), false, true});
  table.push_back({"ADeutsch", 0, -1, S::Always, Handler(&TCommandAreas::Service, &M::ADeutschExecute), false, true});
  table.push_back({"AFrench", 0, -1, S::Always, Handler(&TCommandAreas::Service, &M::AFrenchExecute), false, true});
  table.push_back({"AItalian", 0, -1, S::Always, Handler(&TCommandAreas::Service, &M::AItalianExecute), false, true});
  table.push_back({"ARussian", 0, -1, S::Always, Handler(&TCommandAreas::Service, &M::ARussianExecute), false, true});
}

}  // namespace qs
