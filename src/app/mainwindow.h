#pragma once
// The main window: the menu bar and tool bars made from the command
// table, the tool notebook with the palettes' pages, and the document
// notebook with one tab per open score. It opens, saves and closes the
// documents, keeps the commands' states in step with the active document
// and remembers its size and state in the settings.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/actionstates.h"
#include "app/autosave.h"
#include "app/mainsettings.h"
#include "app/reopenlist.h"
#include "base/text.h"
#include "help/lessonplayer.h"
#include "palettes/effects.h"
#include "palettes/palette.h"
#include "platform/forms.h"
#include "uikit/settings.h"

namespace qs {

class TAction;
class TActionList;
class TECFormLanguage;
class TECContextMenu;
class TECMenu;
class TECMenuItem;
class TECPageControl;
class TECPopupMenu;
class TECTabSheet;
class TFChords;
class TFFileEditor;
class TMidiPorts;
class TProgramHelp;
class TTrackBar;
class TMainThread;
class TQSInstruments;
class TQSTransports;
class TQSWindow;
struct TQSUndoRecord;
class TTimer;
class TFRecording;
class TFExpanded;
class TQSToolPage;
class TFPlaying;
struct TCommand;
struct TCommandAreas;
class TFileCommands;
class TEditCommands;
class TViewCommands;
class TScoreCommands;
class TPlayCommands;
class TLibraryCommands;
class TServiceCommands;
class THelpCommands;
class TWindowCommands;

// The main window is the palettes' host: they reach the active document,
// the MIDI output and the keyboard dispatcher through it.
class TFProgramModule : public TForm, public TPaletteHost, public TLessonHost {
 public:
  // settings may be null (then nothing is stored).
  TFProgramModule(TComponent* owner, TSettings* settings);
  ~TFProgramModule() override;
  const char* ClassName() const override { return "TFProgramModule"; }

  // ------------------------------------------------------------ parts
  TECMenu* MMProgramModule = nullptr;
  std::vector<TECMenu*> ToolBars;  // MTFile, MTEdit, MTTools
  TECPageControl* PCTools = nullptr;
  TECPageControl* PCFiles = nullptr;
  TECTabSheet* ToolSheets[kToolPageCount] = {};
  TECMenuItem* MIWindow = nullptr;
  TActionList* ALProgram = nullptr;
  TECFormLanguage* LProgramModule = nullptr;
  TTrackBar* TBTempo = nullptr;   // the tempo of playback in percent, 25..200
  TTrackBar* TBVolume = nullptr;  // the MIDI output's volume, 0..65535

  // The action made from a command row, by name (null for none).
  TAction* FindAction(const std::string& name) const;
  // Runs a command by name when it is enabled; an error it raises is shown
  // in the program's message box. False when it did not run.
  bool RunCommand(const std::string& name);

  // ------------------------------------------------------------ documents
  // The active document (the first tab is made active when none is), or
  // null without documents.
  TFFileEditor* ActiveEditor();
  // The active document's view, or null; never activates a tab.
  TQSWindow* ActiveScoreWindow() const;
  int DocumentCount() const;
  TFFileEditor* Document(int index) const;
  // Opens a file in a new tab. An already open native document (the same
  // file under any name) comes to the front, and with ask the user may
  // reload it; no second tab opens. A file that cannot be
  // read leaves no tab and its error is shown. Returns the document, or
  // null when nothing was opened.
  TFFileEditor* OpenDocument(const std::string& fileName, bool ask);
  // A new document from the saved default score, else the built-in one.
  TFFileEditor* NewDocument();
  // A new untitled document of the editor's score, shown in a tab.
  TFFileEditor* AddNewDocument(std::unique_ptr<TFFileEditor> editor);
  // Asks to save a modified document; true when it was closed.
  bool CloseEditor(TFFileEditor* editor);
  // Opens the score files among the arguments; "/a" then plays and "/p"
  // prints the document opened last.
  void ProcessCommandLine(const std::vector<std::string>& arguments);

  // ------------------------------------------------------------ settings
  // Read in FormCreate's order; the file may be null.
  TMainSettings Settings;
  // The preset libraries new scores take their parts from.
  std::unique_ptr<TQSTransports> Transports;
  std::unique_ptr<TQSInstruments> Instruments;

  // ------------------------------------------------------------ reopen list
  TReopenList Reopen;
  TECMenuItem* MIReopen = nullptr;
  // The drop-down list of the Open tool button, a copy of the menu.
  TECContextMenu* CMReopen = nullptr;

  // ------------------------------------------------------------ main timer
  TTimer* TMain = nullptr;
  TAutoSaver AutoSaver;
  // Auto-save and the splash's end, at every tick of TMain.
  void TMainTimer();

  // ------------------------------------------------------------ tool pages
  TECTabSheet* ActiveTool();
  void SetActiveTool(TECTabSheet* sheet);
  // The current tool page's tool reaches the active document.
  void ApplyActiveTool();
  // Enables, disables and checks the commands from the active document.
  void UpdateActionStates();
  // The paste commands follow the clipboard, which another program may
  // change at any time: they ask it again whenever it says it changed, as
  // the Edit menu opens and as one of them is run (by a key too).
  void UpdatePasteStates();
  // The palette shown on a tool page, or null (a page not built yet).
  TPalette* PaletteOf(const TECTabSheet* sheet);
  // A palette docks in its tool page or floats in a window of its own
  // (pages 0 .. 12); the choice is kept in the settings.
  void SetPaletteAttached(int page, bool attached);
  // The form of a tool page: its palette, or the Recording or Playing
  // page while there is one.
  TCustomForm* PageForm(int page) const;

  // Enter or Space typed just before on a page that enters notes, else 0.
  uint16_t KeyPrefix() const { return keyPrefix_; }

  static int VolumeAtClick(int x, int clientWidth);
  static int TempoAtClick(int x, int clientWidth, int leftOffset, int min, int max);

  // ------------------------------------------------------------ palettes
  TQSScore* ActiveScore() override;
  void SoundPitch(int pitch, int ticks, int velocityStep, int mode, TSoundFrom from,
                  const TQSNote* entered = nullptr) override;
  void PlayNotes(int program, const std::vector<int>& pitches, int ticks) override;
  // How long the instrument picker's test note sounds.
  static constexpr int kTestNoteCountdown = 255;
  void SetEntryDuration(int ticks) override;
  void PaletteActivated(const std::string& name) override;
  void SetPaletteAttached(const std::string& name, bool attached) override;
  void PaletteDropped(const std::string& name, int x, int y) override;
  void PaletteKeyDown(uint16_t& key, uint16_t shift) override;
  int AskCount(const std::string& message, int minimum, int position) override;
  void TogglePlaybackEditor() override;
  void ToggleVelocityEditor() override;
  std::vector<TTransposePreset> TransposePresets() override;

  bool CloseQuery() override;

  // ------------------------------------------------------------ commands
  // The areas the command table's handlers belong to (commandareas.h).
  TCommandAreas& Commands() { return *commands_; }
  // The help and news of the main window (null while it is built).
  TProgramHelp* Help() const { return help_.get(); }
  TPlaybackValues PlaybackValues() override;

  // ------------------------------------------------ playback and recording
  bool IsPlaying() const { return playing_; }
  bool IsRecording() const { return recording_; }
  // The program's MIDI ports on the devices of the settings (made on first
  // use; a device that is gone gives the built-in synthesizer, said once).
  TMidiPorts& Ports();
  // The devices change: the ports are made again on next use.
  void SetMidiDevices(const std::string& output, const std::string& input);
  const TDevicesSettings& Devices() const { return devices_; }
  const TRecordingSettings& RecordSettings() const { return record_; }
  const TPlaySettings& PlaySettings() const { return play_; }

  // The view's context menu: the edits of the selected items, Point, the
  // entry duration, the fret, the clipboard, the bookmarks and the measure
  // and page commands (viewmouse.cpp).
  TECContextMenu* CMWindow = nullptr;
  // The dialogs of the selected items by their edit's name ("AEditText",
  // "AEditTempo", "AEditChord", "AEditVorschlag", "AEditBarre",
  // "AEditFlajolet" ...), the program's own put here with the menu; the
  // menu and a double click run them. An edit without one does nothing
  // (its menu item is greyed).
  std::map<std::string, std::function<void(TQSScore& score)>> ItemEditors;

 private:
  friend class TFileCommands;
  friend class TEditCommands;
  friend class TViewCommands;
  friend class TScoreCommands;
  friend class TPlayCommands;
  friend class TLibraryCommands;
  friend class TServiceCommands;
  friend class THelpCommands;
  friend class TWindowCommands;
  std::unique_ptr<TCommandAreas> commands_;
  void BuildActions();
  void BuildNotebooks();
  bool entrySoundOff_ = false;
  // The tool notebook along the window's bottom with a picture tab per
  // palette; the documents' tabs in a strip at the left.
  void ShapeToolNotebook();
  void ShapeDocumentNotebook();
  void BuildPalettes();
  // The palette of a tool page, made when it is first asked for (a docked
  // page that is not the current one costs nothing until it is shown);
  // null for a page without a palette.
  TPalette* Palette(int page);
  // Makes the palettes not made yet (a lesson may address any of them).
  void MakeAllPalettes();
  void MakePalette(int page);
  // A tool page floating in a window of its own gives Alt and a letter to
  // the main menu as the main window does, also a letter without a key code
  // of its own (a Cyrillic one), which its key handler never sees.
  void ShareMenuKeys(TCustomForm& page);
  // The tool page of a palette by its name, or -1.
  int PaletteIndex(const std::string& name) const;
  // A click into the active document's score, or on one of its items,
  // goes to the palette of the current tool page.
  void ScoreClicked(TQSWindow& view);
  void ItemClicked(TQSWindow& view, TQSCalcItem* item);
  void CursorMoved(TQSWindow& view);
  TECContextMenu* CMTracks = nullptr;
  void AddDocument(TFFileEditor* editor);
  void RemoveDocument(TFFileEditor* editor);
  void ShowError(const std::string& text);
  // Tells, in a box the program goes on beside, which texts a save wrote
  // changed because the data code page lacks their letters; a report the
  // user has seen (an automatic save of the same file) is not repeated.
  void ReportChangedTexts(const std::string& fileName, const std::vector<TChangedText>& texts);
  std::set<std::string> changedTextReports_;
  void DocumentStateChanged(TFFileEditor& editor);
  void SetLanguage(const char* code);

  bool playing_ = false, recording_ = false;
  // The tool page active before the Recording or Playing page came.
  TECTabSheet* toolBeforePlay_ = nullptr;
  TFRecording* recordingPage_ = nullptr;
  TFPlaying* playingPage_ = nullptr;
  // The note value the palettes would enter, for the piano rolls.
  int entryDuration_ = 0;
  // The tear-off of the tool tabs, the document tabs' context menu and
  // what a document brings along when its tab becomes active.
  void HookNotebooks();
  void DocumentActivated();
  // The open documents' status line and letters follow the language.
  void LanguageChanged();
  void FinishCreation();
  void ShutDown();
  // Every document, in tab order.
  std::vector<TFFileEditor*> Documents() const;

  TSettings* settings_;
  TToolsSettings& tools_ = Settings.Tools;
  TMainWindowSettings& mainSettings_ = Settings.Window;
  TEffectsSettings& effects_ = Settings.Effects;
  TDevicesSettings& devices_ = Settings.Devices;
  TRecordingSettings& record_ = Settings.Record;
  TPlaySettings& play_ = Settings.Play;
  std::unique_ptr<TMainThread> mainThread_;
  TAppTime createdAt_{};
  TPalette* palettes_[kToolPageCount] = {};
  // How each page's palette not made yet is made.
  const TPaletteEntry* paletteMakers_[kToolPageCount] = {};
  // The MIDI output entered notes sound through, opened on first use.
  std::unique_ptr<TMidiPorts> ports_;
  std::vector<std::pair<const TCommand*, TAction*>> actions_;
  TECTabSheet* activeTool_ = nullptr;
  std::unique_ptr<TProgramHelp> help_;
  uint16_t keyPrefix_ = 0;
  bool tempoBusy_ = false;
  // The tool bars are being placed (the band's own resize comes back).
  bool placingBars_ = false;
  // A drag that began on a tab of the tool notebook.
  int toolDragPage_ = -1;
  TPoint toolDragStart_;
  // The bookmark chosen in the Edit menu for the command that runs next.
  int chosenBookmark_ = -1;
  bool creating_ = true;
  bool destroying_ = false;
  // The state the commands were last enabled for.
  TDocumentState shownState_;
  // The lesson running or just ended (freed at the next main timer tick),
  // whether its modal callouts are shown as timed ones, and whether the
  // lesson list is due again.
  std::unique_ptr<TLessonPlayer> lesson_;
  bool continueWithoutStop_ = false;
  bool lessonEnded_ = false;
  // Why the lesson ended early, shown once it is freed.
  std::string lessonProblem_;
  // The sample the lesson works on, the newest undo record it held when
  // the lesson came to it and whether it was modified then: a lesson that
  // ends before its end is undone back to there.
  TFFileEditor* lessonSample_ = nullptr;
  const TQSUndoRecord* lessonUndoMark_ = nullptr;
  bool lessonSampleModified_ = false;
  bool lessonFinished_ = true;

 public:
  bool LessonRunning() const override { return lesson_ && lesson_->Running(); }
  TLessonPlayer* Lesson() const { return lesson_.get(); }
  // TLessonHost
  TCustomForm* FindFormByName(const std::string& name) override;
  void OpenLessonSample(const std::string& formName, int kind) override;
  bool ContinueWithoutStop() const override { return continueWithoutStop_; }
  void SetContinueWithoutStop(bool on) override { continueWithoutStop_ = on; }
  void LessonEnded(bool finished, const std::string& problem) override {
    lessonEnded_ = true;
    lessonFinished_ = finished;
    lessonProblem_ = problem;
  }
};

// The one main window while it exists.
TFProgramModule* ProgramModule();

// Makes the main window known to the review tools (formshot).
void RegisterMainWindowForms();

}  // namespace qs
