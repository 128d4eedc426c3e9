#pragma once
// The areas of the main window's commands: each keeps its handlers and
// appends its rows to the command table (AddRows), in the order of the
// menus. The main window keeps one object of each (TCommandAreas) and
// gives the handlers its documents, tool pages and action states.
#include <cstdint>
#include <vector>

#include "app/commands.h"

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
  void AChordListExecute();
  void ADrumMapExecute();
  void AGuitarsExecute();
  void ATransportsExecute();
  void AInstrumentsExecute();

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

 private:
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
