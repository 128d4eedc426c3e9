// The main window's Play, Record and Stop commands, its MIDI ports, the
// Recording and Playing tool pages while they run, the volume and tempo
// bars, and the recording settings the Recording page changes.
#include <algorithm>

#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "app/mididevices.h"
#include "chords/guitarpalette.h"
#include "palettes/drums.h"
#include "palettes/notes.h"
#include "palettes/piano.h"
#include "palettes/playing.h"
#include "palettes/recording.h"
#include "playback/midiports.h"
#include "playback/noteports.h"
#include "playback/playedkeys.h"
#include "playback/player.h"
#include "playback/playwalker.h"
#include "platform/actions.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/timers.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/menu.h"
#include "uikit/menuitem.h"
#include "uikit/pagecontrol.h"
#include "view/window.h"

namespace qs {

namespace {

// Indexes into ToolSheets, kToolPageNames and mainSettings_.Attached for the two pages that exist
// only while a score records or plays.
constexpr int kRecordingPage = 11, kPlayingPage = 12;

// The Recording or Playing page, made by the palette registry as every
// palette is.
template <class T>
T* MakePlayPage(TFProgramModule& owner, TSettings* settings, int page) {
  // dynamic_cast gives null when the form the entry makes is not a T.
  const TPaletteEntry* entry = FindPaletteEntry(kToolPageNames[page]);
  return dynamic_cast<T*>(entry->Create(&owner, {&owner, settings}));
}

}  // namespace

// Does nothing unless a recording runs and a document is open.
void TPlayCommands::EnterRecordedNotes() {
  if (main_.recording_ && main_.DocumentCount() > 0)
    if (TFFileEditor* editor = main_.ActiveEditor()) editor->EnterRecordedNotes();
}

// TempoScale is treated as a percentage. Example: 60000 ms at TempoScale 200 shows 30000 ms.
// std::max keeps a zero or negative scale from dividing by zero.
void TPlayCommands::ShowFullPlayTime() {
  TQSWindow* view = main_.ActiveScoreWindow();
  if (TFPlaying* page = TFPlaying::Instance(); page && view && view->Score)
    page->ShowFullTime(LaidOutPlayLengthMs(*view->Score) * 100.0 / std::max(1, view->TempoScale));
}

// ------------------------------------------------------------------ ports

TMidiPorts& TFProgramModule::Ports() {
  // The ports are made on first use from the stored device names. SetMidiDevices drops them, so
  // the next call builds them for the new devices.
  if (!ports_) {
    ports_ = std::make_unique<TMidiPorts>(OutputPortFor(devices_.OutputDevice, MidiOutputDevices()));
    ports_->Input.Device = InputDeviceFor(devices_.InputDevice, MidiInputDevices());
    // The document echoes what is played while recording itself.
    ports_->PlayMidi = false;
    // Input events are posted through TThread::Queue, so MidiInputArrived runs from the queue and
    // not inside the input's own callback.
    ports_->Input.Post = [](std::function<void()> f) { TThread::Queue(std::move(f)); };
    ports_->Input.OnMidiInput = [this] { Commands().Play.MidiInputArrived(); };
    // The volume bar's position applies only when the bar exists.
    if (TBVolume) ports_->Output->SetVolume(TBVolume->Position());
  }
  return *ports_;
}

bool TPlayCommands::OpenMidiOutput() { return main_.Ports().OpenMidiOutput(); }
// Unlike the open calls, which go through Ports(), the close calls never create ports.
void TPlayCommands::CloseMidiOutput() {
  if (main_.ports_) main_.ports_->CloseMidiOutput();
}
bool TPlayCommands::OpenMidiInput() { return main_.Ports().OpenMidiInput(); }
void TPlayCommands::CloseMidiInput() {
  if (main_.ports_) main_.ports_->CloseMidiInput();
}

// Stops all playing and recording first. The names are stored through the settings when there are
// settings. Dropping ports_ makes the next Ports() call open the new devices.
void TFProgramModule::SetMidiDevices(const std::string& output, const std::string& input) {
  Commands().Play.StopPlayAndRecord();
  if (settings_) {
    settings_->Set(devices_, &TDevicesSettings::OutputDevice, output);
    settings_->Set(devices_, &TDevicesSettings::InputDevice, input);
  } else {
    devices_.OutputDevice = output;
    devices_.InputDevice = input;
  }
  ports_.reset();
  entrySoundOff_ = false;
}

// Drains every queued event. While the window is being destroyed or no document is open, events
// are still taken off the queue, but they are discarded.
void TPlayCommands::MidiInputArrived() {
  if (!main_.ports_) return;
  TMidiInputEvent e;
  while (main_.ports_->Input.TakeEvent(e)) {
    if (main_.destroying_ || main_.DocumentCount() == 0) continue;
    if (TFFileEditor* editor = main_.ActiveEditor()) editor->RecordMidiInput(e.Status, e.Data1, e.Data2);
  }
}

// Gives the editor pointers to the window's shared record, play and effects settings. Ports is a
// lambda so that the editor always reaches the current ports, which may be made later or rebuilt
// by SetMidiDevices.
void TPlayCommands::ConnectDocumentPlay(TFFileEditor* editor) {
  editor->PlayHost.Ports = [this] { return &main_.Ports(); };
  editor->PlayHost.Record = &main_.record_;
  editor->PlayHost.Play = &main_.play_;
  editor->PlayHost.Effects = &main_.effects_;
  // After a stop asked for by the editor, the command states follow it.
  editor->PlayHost.Stop = [this] {
    AStopExecute();
    main_.UpdateActionStates();
  };
  editor->PlayHost.Played = [this](int status, int data1, int data2) { ShowPlayedNote(status, data1, data2); };
  editor->EntryDuration = [this] { return main_.entryDuration_; };
  editor->OnEditorKey = [this](uint16_t& key, TShiftState shift) { main_.Commands().Window.FormKeyDown(key, shift); };
}

void TPlayCommands::AddSideEditorItems() {
  // Each opens or closes its editor in the active document.
  const std::pair<const char*, TSideEditorKind> items[] = {{"MIVelocityEditor", TSideEditorKind::Velocity},
                                                           {"MIPlayBackEditor", TSideEditorKind::Playback},
                                                           {"MIMIDIEventEditor", TSideEditorKind::Events},
                                                           {"MISplit", TSideEditorKind::SecondView}};
  // The same four names and kinds appear in UpdateSideEditorItems, and both lists must stay in
  // step.
  for (const auto& [name, kind] : items) {
    auto* item = new TECMenuItem(&main_);
    item->SetName(name);
    item->SetKind(ikCheckBox);
    // kind is captured by value. The document is looked up at click time.
    item->OnClick = [this, kind](TObject*) {
      if (main_.DocumentCount() > 0)
        if (TFFileEditor* editor = main_.ActiveEditor()) editor->ToggleSideEditor(kind);
    };
    main_.MIWindow->Add(item);
  }
}

void TPlayCommands::UpdateSideEditorItems() {
  // With no document, every item is disabled and unchecked.
  TFFileEditor* editor = main_.DocumentCount() > 0 ? main_.ActiveEditor() : nullptr;
    for (const auto& [name, kind] : {std::pair{"MIVelocityEditor", TSideEditorKind::Velocity},
                                      std::pair{"MIPlayBackEditor", TSideEditorKind::Playback},
                                      std::pair{"MIMIDIEventEditor", TSideEditorKind::Events},
                                      std::pair{"MISplit", TSideEditorKind::SecondView}})
      if (auto* item = dynamic_cast<TECMenuItem*>(main_.FindComponent(name))) {
        item->SetEnabled(editor != nullptr);
        item->SetChecked(editor && editor->HasSideEditor(kind));
      }
}

void TPlayCommands::ShowPlayedNote(int status, int data1, int data2) {
  // A message still queued when playback stopped lights nothing: the keys
  // were put out at the stop and would stay lit.
  if (main_.destroying_ || !main_.effects_.ShowPianoNote || !(main_.playing_ || main_.recording_)) return;
  // Only a key that lights or unlights changes anything shown.
  const TPlayedKey change = PlayedKeyChange(status, data1, data2);
  if (change.Action != TPlayedKey::Light && change.Action != TPlayedKey::Unlight) return;
  // The Piano page or the Guitar page, when it is the current one, shows
  // the played note on its keys or fretboard; a note-on of velocity 0
  // takes it off as a note-off does.
  const int pianoPage = main_.PaletteIndex(TPianoSettings::kSection);
  // The Piano page takes part only when it is registered (index >= 0) and is the current tab.
  if (pianoPage >= 0 && main_.ActiveTool() == main_.ToolSheets[pianoPage])
    if (auto* piano = dynamic_cast<TFPiano*>(main_.palettes_[pianoPage]))
      piano->ShowMidiMessage(static_cast<uint8_t>(status), midi::DataByte(data1), midi::DataByte(data2));
  // The Guitar page has a fixed index. Light becomes a note-on and Unlight becomes a note-off.
  constexpr int kGuitarPage = 8;
  if (main_.ActiveTool() == main_.ToolSheets[kGuitarPage])
    if (auto* guitar = dynamic_cast<TFGuitar*>(main_.palettes_[kGuitarPage]))
      guitar->ShowMidiNote(change.Action == TPlayedKey::Light ? midi::NoteOn : midi::NoteOff, midi::DataByte(data1));
}

// Clears the piano keys whether or not its page is current.
void TPlayCommands::PutOutPlayedKeys() {
  const int pianoPage = main_.PaletteIndex(TPianoSettings::kSection);
  if (pianoPage >= 0)
    if (auto* piano = dynamic_cast<TFPiano*>(main_.palettes_[pianoPage])) piano->ClearLitKeys();
}

// ------------------------------------------------------------------ pages

void TPlayCommands::ShowToolPage(int page, TQSToolPage* form) {
  // Its keys come here first; its dock button docks it, and a drag away
  // floats it, which is kept for the next time.
  form->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { main_.Commands().Window.FormKeyDown(key, shift); };
  main_.ShareMenuKeys(*form);
  // The attached state is stored only when it changed and there are settings. An attached page is
  // docked back into its sheet, and the tab's visibility follows the state.
  form->OnSetAttached = [this, page, form](bool attached) {
    if (main_.settings_ && main_.mainSettings_.Attached[page] != attached) {
      main_.mainSettings_.Attached[page] = attached;
      main_.settings_->Store(main_.mainSettings_);
    }
    if (attached) form->ManualDock(main_.ToolSheets[page]);
    main_.ToolSheets[page]->SetTabVisible(attached);
  };
  // The page the musician had before the first of the two came back
  // when the last of them goes.
  if (!main_.toolBeforePlay_) main_.toolBeforePlay_ = main_.PCTools->ActivePage();
  // The menu item named "MI" + the page name is visible and checked while the page exists.
  // EndToolPage hides it.
  if (auto* item = dynamic_cast<TECMenuItem*>(main_.FindComponent(std::string("MI") + kToolPageNames[page]))) {
    item->SetVisible(true);
    item->SetChecked(true);
  }
  // An attached page is docked and becomes the active tab. A detached one shows floating, with its
  // tab hidden.
  if (main_.mainSettings_.Attached[page]) {
    form->ManualDock(main_.ToolSheets[page]);
    main_.ToolSheets[page]->SetTabVisible(true);
    main_.PCTools->SetActivePage(main_.ToolSheets[page]);
  } else {
    main_.ToolSheets[page]->SetTabVisible(false);
  }
  form->Show();
}

void TPlayCommands::EndToolPage(int page) {
  main_.ToolSheets[page]->SetTabVisible(false);
  if (auto* item = dynamic_cast<TECMenuItem*>(main_.FindComponent(std::string("MI") + kToolPageNames[page])))
    item->SetVisible(false);
  // While the other page still exists, the saved page is not restored yet. It comes back only if
  // its tab is still visible.
  if (main_.playingPage_ || main_.recordingPage_) return;
  if (main_.toolBeforePlay_ && main_.toolBeforePlay_->TabVisible()) main_.PCTools->SetActivePage(main_.toolBeforePlay_);
  main_.toolBeforePlay_ = nullptr;
}

bool TPlayCommands::PlayPageKey(uint16_t key, TShiftState shift) {
  // Keys with Ctrl or Alt never go to a page. Otherwise the Recording page takes the key first,
  // when it is the current tab or floats, and then the Playing page.
  if (shift & (ssCtrl | ssAlt)) return false;
  TECTabSheet* current = main_.PCTools ? main_.PCTools->ActivePage() : nullptr;
  if (main_.recordingPage_ && (current == main_.ToolSheets[kRecordingPage] || main_.recordingPage_->Floating()))
    return main_.recordingPage_->PageKey(key);
  if (main_.playingPage_ && (current == main_.ToolSheets[kPlayingPage] || main_.playingPage_->Floating()))
    return main_.playingPage_->PageKey(key);
  return false;
}

// ------------------------------------------------------------------ commands

void TPlayCommands::APlayExecute() {
  TFFileEditor* editor = main_.ActiveEditor();
  // A document that already plays or records ignores Play.
  if (!editor || editor->Busy()) return;
  // Disarmed first: the close timer of a note sounded before cannot close
  // the output between its opening and the start.
  main_.Ports().DisableCloseTimer();
  // If the output cannot open, nothing starts and the states stay as they were.
  if (!OpenMidiOutput()) return;
  // The document repeats when the Reverce command is on.
  editor->Player().Repeat = main_.tools_.Reverce;
  editor->StartPlayback();
  // A start that played nothing leaves the document as it was.
  if (!editor->Busy()) editor->StopPlayback();
  FollowPlayState();
  main_.UpdateActionStates();
}

void TPlayCommands::ARecordExecute() {
  TFFileEditor* editor = main_.ActiveEditor();
  if (!editor) return;
  // Recording needs the input. The output is opened as well, but a failure to open it does not
  // stop the recording. FollowPlayState runs even when nothing started.
  if (!editor->Busy() && OpenMidiInput()) {
    // ports_ exists here because OpenMidiInput went through Ports().
    main_.ports_->DisableCloseTimer();
    OpenMidiOutput();
    editor->StartRecording();
    main_.ports_->Input.Start();
    if (!editor->Busy()) editor->StopPlayback();
  }
  FollowPlayState();
  main_.UpdateActionStates();
}

void TPlayCommands::FollowPlayState() {
  // Both flags are worked out again from every busy document, so the pages follow all documents
  // and not only the active one.
  bool playing = false, recording = false;
  for (int i = 0; i < main_.DocumentCount(); ++i)
    if (TFFileEditor* editor = main_.Document(i); editor && editor->Busy()) {
      playing = playing || editor->Player().IsPlaying();
      recording = recording || editor->Player().IsRecording();
    }
  const bool wasBusy = main_.playing_ || main_.recording_;
  main_.playing_ = playing;
  main_.recording_ = recording;
  // The input is open only while a score records.
  if (!recording) CloseMidiInput();
  // Ended pages are deleted before new ones are made. EndToolPage is skipped while the window is
  // destroyed.
  if (!recording && main_.recordingPage_) {
    delete main_.recordingPage_;
    main_.recordingPage_ = nullptr;
    if (!main_.destroying_) EndToolPage(kRecordingPage);
  }
  if (!playing && main_.playingPage_) {
    delete main_.playingPage_;
    main_.playingPage_ = nullptr;
    if (!main_.destroying_) EndToolPage(kPlayingPage);
  }
  // While the window is destroyed, no page is made.
  if (main_.destroying_) return;
  if (playing && !main_.playingPage_) {
    main_.playingPage_ = MakePlayPage<TFPlaying>(main_, main_.settings_, kPlayingPage);
    main_.playingPage_->OnSetPlayMetronome = [this](bool value) { SetPlayMetronome(value); };
    ShowToolPage(kPlayingPage, main_.playingPage_);
    ShowFullPlayTime();
  }
  if (recording && !main_.recordingPage_) {
    main_.recordingPage_ = MakePlayPage<TFRecording>(main_, main_.settings_, kRecordingPage);
    main_.recordingPage_->OnSetRecordQuantize = [this](int ticks) { SetRecordQuantize(ticks); };
    main_.recordingPage_->OnSetRecordRealTime = [this](bool value) { SetRecordRealTime(value); };
    main_.recordingPage_->OnSetRecordMetronome = [this](bool value) { SetRecordMetronome(value); };
    main_.recordingPage_->OnSetTwoHands = [this](bool value) { SetTwoHands(value); };
    main_.recordingPage_->OnChooseDrumStyle = [this](TECCharButton* below) {
      // The choice may arrive after the recording ended, so the page is checked again.
      DropDownDrumStyles(TFNotes::SharedDrumStyles(), *below, main_.recordingPage_->DrumStyle(), [this](int index) {
        if (main_.recordingPage_) main_.recordingPage_->SetDrumStyle(index);
      });
    };
    main_.recordingPage_->OnEndRecordChord = [this] {
      // Ending a chord puts the active document's record position back.
      if (TFFileEditor* doc = main_.ActiveEditor()) doc->Player().ResetRecordPosition();
    };
    ShowToolPage(kRecordingPage, main_.recordingPage_);
  }
  if (playing || recording) return;
  // Nothing plays or records any more (or a start played nothing): the
  // output closes unless a sounded note still keeps it, and nothing stays
  // lit.
  if (main_.ports_ && !main_.ports_->CloseTimerArmed() && main_.ports_->PendingNoteOffs() == 0) CloseMidiOutput();
  // The keys are put out only when something played or recorded before this call.
  if (wasBusy) PutOutPlayedKeys();
}

void TPlayCommands::SetPlayRepeats(bool value) {
  // Only running documents change. The others take Repeat at their next Play.
  for (int i = 0; i < main_.DocumentCount(); ++i)
    if (TFFileEditor* editor = main_.Document(i))
      if (editor->Busy()) editor->Player().Repeat = value;
}

void TPlayCommands::AStopExecute() {
  // With no document open, Stop does nothing.
  if (main_.DocumentCount() == 0) return;
  StopPlayAndRecord();
  main_.UpdateActionStates();
}

void TPlayCommands::StopPlayAndRecord() {
  // Every document stops; the window then says that nothing plays.
  for (int i = 0; i < main_.DocumentCount(); ++i)
    if (TFFileEditor* editor = main_.Document(i)) editor->StopPlayback();
  // The output closes at once here, while FollowPlayState then removes the pages.
  CloseMidiOutput();
  FollowPlayState();
  // The end of the track stops here too: nothing sounds, nothing stays lit.
  if (!main_.destroying_) PutOutPlayedKeys();
}

// ------------------------------------------------------------------ settings

void TPlayCommands::SetRecordQuantize(int ticks) {
  // The active score records with the new value at once.
  main_.Settings.SetRecordQuantize(std::clamp(ticks, 8, 512));
}

void TPlayCommands::SetRecordRealTime(bool value) {
  // The setting is stored, and it reaches the active document only while that document records.
  main_.Settings.Set(main_.record_, &TRecordingSettings::RecordRealTime, value);
  if (TFFileEditor* editor = main_.DocumentCount() > 0 ? main_.ActiveEditor() : nullptr)
    if (editor->Player().IsRecording()) editor->Player().SetRecordRealTime(value);
}

void TPlayCommands::SetRecordMetronome(bool value) {
  main_.Settings.Set(main_.record_, &TRecordingSettings::RecordMetronome, value);
  if (TFFileEditor* editor = main_.DocumentCount() > 0 ? main_.ActiveEditor() : nullptr)
    if (editor->Player().IsRecording()) editor->Player().SetRecordMetronome(value);
}

void TPlayCommands::SetTwoHands(bool value) { main_.Settings.SetTwoHands(value); }

void TPlayCommands::SetPlayMetronome(bool value) {
  // Unlike the recording settings, this reaches the active document even when it does not play.
  main_.Settings.Set(main_.play_, &TPlaySettings::PlayMetronome, value);
  if (TFFileEditor* editor = main_.DocumentCount() > 0 ? main_.ActiveEditor() : nullptr)
    editor->Player().SetPlayMetronome(value);
}

// Flips the setting, storing it when there are settings, and passes it to every running document.
void TPlayCommands::AReverceExecute() {
  if (main_.settings_)
    main_.settings_->Set(main_.tools_, &TToolsSettings::Reverce, !main_.tools_.Reverce);
  else
    main_.tools_.Reverce = !main_.tools_.Reverce;
  SetPlayRepeats(main_.tools_.Reverce);
}

using namespace commandkeys;
using S = TCommandState;

void TPlayCommands::AddRows(std::vector<TCommand>& table) {
  using M = TPlayCommands;
  // Play is Ctrl+L and Stop is Ctrl+T, and neither Record nor Reverce has a shortcut. Play and
  // Record are enabled by the same state.
  table.push_back({"APlay", Ctrl('L'), -1, S::CanPlay, Handler(&TCommandAreas::Play, &M::APlayExecute)});
  table.push_back({"AStop", Ctrl('T'), -1, S::CanStop, Handler(&TCommandAreas::Play, &M::AStopExecute)});
  table.push_back({"ARecord", 0, -1, S::CanPlay, Handler(&TCommandAreas::Play, &M::ARecordExecute)});
  table.push_back({"AReverce", 0, -1, S::Document, Handler(&TCommandAreas::Play, &M::AReverceExecute), false, true});
}

}  // namespace qs
