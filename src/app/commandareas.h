#pragma once
// The areas of the main window's commands: each keeps its handlers and
// appends its rows to the command table (AddRows), in the order of the
// menus. The main window keeps one object of each (TCommandAreas) and
// gives the handlers its documents, tool pages and action states.
#include <cstdint>
#include <vector>

#include "app/commands.h"
#include "app/mainwindow.h"

namespace qs {

class TFProgramModule;

// Shortcuts as ShortCut() makes them: the key in the low byte, Shift,
// Ctrl and Alt in the high bits.
namespace commandkeys {
constexpr uint16_t Ctrl(char key) { return static_cast<uint16_t>(0x4000 | key); }
constexpr uint16_t ShiftCtrl(char key) { return static_cast<uint16_t>(0x6000 | key); }
constexpr uint16_t Alt(char key) { return static_cast<uint16_t>(0x8000 | key); }
}  // namespace commandkeys

class TFileCommands {
 public:
  explicit TFileCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void ANewExecute();
  void AOpenExecute();
  void ACloseExecute();
  void ACloseAllExecute();
  void ASaveExecute();
  void ASaveAsExecute();
  void AExportImageExecute();
  void AExportPDFExecute();
  void AExportWaveExecute();
  void ASaveSymbolExecute();
  void ASaveSymbolAsExecute();
  void ASaveChordExecute();
  void ASaveChordAsExecute();
  void AMailToExecute();
  void APrintExecute();
  void APreviewExecute();
  void AExitExecute();

  // The selected notes as a new library chord (exportMode: into a chord
  // file of the user's choice instead).
  void SaveChord(bool exportMode);
  // The active view's selected page graphics as a new user symbol, in
  // the library or (exportMode) in a file of the user's choice.
  void SaveSelectionAsSymbol(bool exportMode);
  void LoadReopenList();
  void SaveReopenList();
  void AddToReopen(const std::string& fileName);
  void RemoveFromReopen(const std::string& fileName);
  // The Reopen menu shows the list.
  void MirrorReopenList();
  void ReopenItemClick(const std::string& fileName);
  // File > New: the new-score wizard; null when the user cancels.
  TFFileEditor* NewDocumentFromWizard();

 private:
  TFProgramModule& main_;
};

class TEditCommands {
 public:
  explicit TEditCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void AUndoExecute();
  void ARedoExecute();
  void ACutExecute();
  void ACopyExecute();
  void APasteExecute();
  void AToActiveStaffExecute();
  void AToActiveVoiceExecute();
  void ADeleteExecute();
  void AHideExecute();
  void ASelectSymbolsAllExecute();
  void ASelectSymbolsPieceExecute();
  void ASelectSymbolsPartExecute();
  void ASelectSymbolsStaffExecute();
  void ASelectSymbolsVoiceExecute();
  void ASelectDesignAllExecute();
  void ASelectDesignPageExecute();
  void AToggleBookmarksExecute();
  void AGotoBookmarksExecute();

  // ------------------------------------------------------------ edit lists, bars
  // The undo (redo) history below the tool bar; choosing line i takes i + 1
  // steps back (forward). Returns the list, null without a document.
  TECPopupMenu* ShowUndoList(bool redo);
  // Bookmarks 0-9 of the active view, the ones the Ctrl+digit keys use:
  // the Edit menu's two submenus choose one and run the command with it.
  void ChooseBookmark(bool set, int index);
  void BuildBookmarkMenus();
  // Insert and overwrite alternate (kept in the settings; the view's
  // status line shows the mode).
  void ToggleAddState();
  bool InsertMode() const;

 private:
  TFProgramModule& main_;
};

class TViewCommands {
 public:
  explicit TViewCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void AGotoBeginExecute();
  void AGotoEndExecute();
  void AFirstExecute();
  void APrevExecute();
  void ANextExecute();
  void ALastExecute();
  void AZoomInExecute();
  void AZoomOutExecute();
  void AActualScaleExecute();

  void BuildViewMenu();
  void ShowViewMenu(TQSWindow& view, int x, int y);
  void RunItemEdit(const std::string& action);
  // The view's own mouse presses: the current palette may draw or place
  // page objects, and a double click edits the picture under it
  // (viewmouse.cpp).
  void ConnectViewMouse(TQSWindow& view);

 private:
  TFProgramModule& main_;
};

class TScoreCommands {
 public:
  explicit TScoreCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void ACompositionPropertiesExecute();
  void AAddPieceExecute();
  void ADeletePieceExecute();
  void APiecePropertiesExecute();
  void AAddPartExecute();
  void ADeletePartExecute();
  void APartPropertiesExecute();
  void AAddStaffExecute();
  void ADeleteStaffExecute();
  void AStaffPropertiesExecute();
  void AAddVoiceExecute();
  void ADeleteVoiceExecute();
  void AVoicePropertiesExecute();
  void AAddMeasureExecute();
  void ADeleteMeasureExecute();
  void AMeasureUnionExecute();
  void AMeasurePropertiesExecute();
  void AAddPageExecute();
  void ADeletePageExecute();
  void AMoveUpExecute();
  void AMoveDownExecute();

  void BuildTreeMenu();
  // The project tree's double clicks, context menu and cursor moves
  // (projecttreecommands.cpp).
  void ConnectProjectTree(TFFileEditor& editor);

 private:
  TFProgramModule& main_;
};

class TPlayCommands {
 public:
  explicit TPlayCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void APlayExecute();
  void AStopExecute();
  void ARecordExecute();
  void AReverceExecute();

  // The hint of the tempo bar and its position from the active view.
  void UpdateTempoHint();
  // What the track bars do when moved, and a click below their track.
  void TBTempoChange();
  void TBVolumeChange();
  void BuildTrackBars();
  bool OpenMidiOutput();
  void CloseMidiOutput();
  bool OpenMidiInput();
  void CloseMidiInput();
  // A message playback sent: lights the piano keys and the fretboard.
  void ShowPlayedNote(int status, int data1, int data2);
  // Playback ended: the piano's lit keys go out.
  void PutOutPlayedKeys();
  // The recording and playing settings; each setter writes its key.
  void SetRecordQuantize(int ticks);
  void SetRecordRealTime(bool value);
  void SetRecordMetronome(bool value);
  void SetTwoHands(bool value);
  void SetPlayMetronome(bool value);
  // The main timer's entry of the notes played while recording.
  void EnterRecordedNotes();
  // The keys of the Recording and Playing pages while one is current.
  bool PlayPageKey(uint16_t key, TShiftState shift);
  void StopPlayAndRecord();
  // The window's playing and recording state (its flags, the Playing and
  // Recording pages, the input port) made to say what the documents play
  // and record now; with nothing left, the output closes. Called after
  // every start, stop, end and close.
  void FollowPlayState();
  // The repeats of a playing document follow the Repeats command.
  void SetPlayRepeats(bool value);
  void ConnectDocumentPlay(TFFileEditor* editor);
  void MidiInputArrived();
  void ShowToolPage(int page, TQSToolPage* form);
  void EndToolPage(int page);
  // The Playing page shows the play time of the score at the bar's tempo.
  void ShowFullPlayTime();
  void AddSideEditorItems();
  void UpdateSideEditorItems();
  // The General MIDI program (0-based) on the first channel, then the
  // pitches together for countdown 128ths of a second; the output closes a
  // while after them.
  void SoundProgram(int program, const std::vector<int>& pitches, int countdown);
  // Opens the output for a note sounding as it is entered; false, and not
  // tried again until the devices change, where there is none.
  bool OpenEntrySound();
  // Hides the Recording or Playing page while it is there.
  void HidePlayPage(int page);

 private:
  TFProgramModule& main_;
};

class TLibraryCommands {
 public:
  explicit TLibraryCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void ASymbolListExecute();
  void ATermListExecute();
  void ADynamicExecute();
  void ATempoExecute();
  // The page of the expressions' playback values of a kind, for the
  // dynamics dialog and drop-down.
  TCustomForm* TermPage(TComponent* owner, int kind);
  void AChordListExecute();
  void ADrumMapExecute();
  void AGuitarsExecute();
  void ATransportsExecute();
  void AInstrumentsExecute();

  // The Chords palette, which keeps the chord library; null before the
  // palettes are made.
  TFChords* ChordsPalette();
  // The user-symbol palette, or null.
  TFExpanded* ExpandedPalette();
  // The steps of start-up after the palettes, and of shut-down before the
  // documents go.
  void LoadLibraries();
  // A new or imported document's score gets the drum styles and the drum
  // map ("DrumMap.ini").
  void ApplyDrumSettings(TFFileEditor& editor);

 private:
  TFProgramModule& main_;
};

class TServiceCommands {
 public:
  explicit TServiceCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void ASettingsExecute();
  void AEnglishExecute();
  void ADeutschExecute();
  void AFrenchExecute();
  void AItalianExecute();
  void ARussianExecute();
  // The interface language of the whole program (a language code).
  void ChooseLanguage(const std::string& code);

  // The settings dialog; the first-run dialog (start-up shows it once).
  // The settings file holds new note names: the program, the open scores
  // and the piano's keys take them.
  void NoteNamesChanged();
  void ShowFirstRunDialog();
  // Takes the values the settings file holds now.
  void ReloadSettings();
  // The keys the menu entries show, in the interface language.
  void ShowShortCutTexts();

 private:
  TFProgramModule& main_;
};

class THelpCommands {
 public:
  explicit THelpCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void AContentsExecute();
  void AReferencesExecute();
  void AHelperExecute();
  void AQuickTourExecute();
  void ANewsExecute();
  void AAboutExecute();

  // Lessons: a script "Ticher/<name>.xml" run on the program (nothing when
  // it is missing or a lesson runs); the lesson list in the Helper.
  void StartLesson(const std::string& name);
  // Runs a script already read (StartLesson's second half).
  void StartLessonScript(TLessonScript script);
  void ShowLessons();
  void StopLesson();
  // The main timer's share: callout time-outs, the ended lesson freed and
  // the list shown again.
  void LessonTimer();

 private:
  // A lesson that did not come to its end takes back what it did in its
  // sample.
  void UndoUnfinishedLesson();
  TFProgramModule& main_;
};

class TWindowCommands {
 public:
  explicit TWindowCommands(TFProgramModule& main) : main_(main) {}
  static void AddRows(std::vector<TCommand>& table);
  void ANotesExecute();
  void ASymbolsExecute();
  void AExpandedExecute();
  void ATermsExecute();
  void AChordsExecute();
  void AIntervalsExecute();
  void ADesignExecute();
  void APianoExecute();
  void AGuitarExecute();
  void AModifyExecute();
  void ANavigatorExecute();
  void ARecordingExecute();
  void APlayingExecute();

  void HidePalette(int page);
  void BuildWindowMenu();
  void WindowMenuShow();
  // Shows or hides a palette where it lives (its page or its window), as
  // its check item of the Windows menu does.
  void ShowPalette(int page, bool visible);
  bool PaletteShown(int page) const;
  bool PaletteAttached(int page) const;
  // Shows the tool area at the height it was hidden at, or hides it.
  void ShowTools(bool show);
  // The tear-off of a palette by dragging its tab out of the tool notebook.
  void ToolsMouseDown(int x, int y);
  void ToolsMouseUp(int x, int y);
  bool OverTools(TPoint screen) const;
  void BuildMenus();
  // The menu item of a command (named prefix + the name without its "A"),
  // a submenu of the menu layout, or "-" a separator.
  TECMenuItem* MenuItemFor(const std::string& name, const char* prefix = "MI");
  void PlaceToolBars();
  void SaveToolBars();
  void StoreWindowPlacement();
  void RestoreWindowPlacement();
  // ------------------------------------------------------------ keyboard
  // The keyboard dispatcher: sees every key of the main window and of the
  // palettes first. Bookmarks (Ctrl+digit go, Ctrl+Shift+digit set), F1,
  // Insert, Alt+digit (document tab), the command table's shortcuts, then
  // the current tool page's own keys. Sets key to 0 when it acted.
  void FormKeyDown(uint16_t& key, TShiftState shift);
  // The quick entry of the pages without keys of their own; true when the
  // key acted.
  bool QuickEntryKey(uint16_t key, uint16_t prefix);

 private:
  TFProgramModule& main_;
};

struct TCommandAreas {
  explicit TCommandAreas(TFProgramModule& main)
      : File(main), Edit(main), View(main), Score(main), Play(main), Library(main), Service(main), Help(main),
        Window(main) {}
  TFileCommands File;
  TEditCommands Edit;
  TViewCommands View;
  TScoreCommands Score;
  TPlayCommands Play;
  TLibraryCommands Library;
  TServiceCommands Service;
  THelpCommands Help;
  TWindowCommands Window;
};

// The areas of the main window a handler runs on.
TCommandAreas& CommandAreasOf(TFProgramModule& main);

// A row's handler: the method of an area, run on the main window's object
// of that area.
template <class Area>
TCommandHandler Handler(Area TCommandAreas::*area, void (Area::*method)()) {
  return TCommandHandler([area, method](TFProgramModule& main) { ((CommandAreasOf(main).*area).*method)(); });
}

}  // namespace qs
