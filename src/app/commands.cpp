/*
 * Builds the command table once, from the rows of each command area in the order of the menus. It
 * also gives the fixed layouts of the menus, the menu bar and the tool bars. FindCommand walks the
 * table and returns the first row whose Name matches, or null. The layouts name commands by their
 * "A" names, submenus by "MI" names that have rows of their own, and separators by "-". MIReopen
 * and MIZoom list no items here, and MIWindow, although on the menu bar, has no row.
 */
#include "app/commands.h"

#include "app/commandareas.h"

namespace qs {

const std::vector<TCommand>& CommandTable() {
  // The lambda runs only on the first call; later calls return the same table, so the rows keep
  // the area order below.
  static const std::vector<TCommand> table = [] {
    std::vector<TCommand> rows;
    TFileCommands::AddRows(rows);
    TEditCommands::AddRows(rows);
    TViewCommands::AddRows(rows);
    TScoreCommands::AddRows(rows);
    TPlayCommands::AddRows(rows);
    TLibraryCommands::AddRows(rows);
    TServiceCommands::AddRows(rows);
    THelpCommands::AddRows(rows);
    // The palette keys: each hides its page.
    TWindowCommands::AddRows(rows);
    return rows;
  }();
  return table;
}

const TCommand* FindCommand(const std::string& name) {
  // The search is linear, so when two rows share a name, the one appended by the earlier area is
  // found.
  for (const TCommand& c : CommandTable())
    if (name == c.Name) return &c;
  return nullptr;
}

const std::vector<TMenuRow>& MenuLayout() {
  // Each row is a menu's name followed by its entries, top to bottom; an "MI" entry opens the row
  // of that name as a submenu.
  static const std::vector<TMenuRow> rows = {
      {"MIFile",
       {"ANew", "AOpen", "MIReopen", "-", "AClose", "ACloseAll", "-", "ASave", "ASaveAs", "MIExport", "-", "MITemplates", "-",
        "AMailTo", "-", "APrint", "APreview", "-", "AExit"}},
      {"MIReopen", {}},
      {"MIExport", {"AExportImage", "AExportPDF", "AExportWave"}},
      {"MITemplates", {"ASaveSymbol", "ASaveSymbolAs", "ASaveChord", "ASaveChordAs"}},
      {"MIEdit",
       {"AUndo", "ARedo", "-", "ACut", "ACopy", "APaste", "MISpecialPaste", "ADelete", "AHide", "-",
        "MISelectSymbols", "MISelectDesign", "-", "AToggleBookmarks", "AGotoBookmarks"}},
      {"MISpecialPaste", {"AToActiveStaff", "AToActiveVoice"}},
      {"MISelectSymbols",
       {"ASelectSymbolsAll", "ASelectSymbolsPiece", "ASelectSymbolsPart", "ASelectSymbolsStaff",
        "ASelectSymbolsVoice"}},
      {"MISelectDesign", {"ASelectDesignAll", "ASelectDesignPage"}},
      {"MIView",
       {"AGotoBegin", "AGotoEnd", "-", "AFirst", "APrev", "ANext", "ALast", "-", "AZoomIn", "AZoomOut",
        "AActualScale", "MIZoom"}},
      {"MIZoom", {}},
      {"MIScore",
       {"ACompositionProperties", "-", "AAddPiece", "ADeletePiece", "APieceProperties", "-", "AAddPart",
        "ADeletePart", "APartProperties", "-", "AAddStaff", "ADeleteStaff", "AStaffProperties", "-", "AAddVoice",
        "ADeleteVoice", "AVoiceProperties", "-", "AAddMeasure", "ADeleteMeasure", "AMeasureUnion",
        "AMeasureProperties", "-", "AAddPage", "ADeletePage", "AMoveUp", "AMoveDown"}},
      {"MIPlayback", {"APlay", "AStop", "ARecord", "-", "AReverce"}},
      {"MILibraries",
       {"ASymbolList", "ATermList", "ADynamic", "ATempo", "AChordList", "ADrumMap", "AGuitars", "-", "ATransports",
        "AInstruments"}},
      {"MIService", {"ASettings", "-", "AEnglish", "ADeutsch", "AFrench", "AItalian", "ARussian"}},
      {"MIHelp", {"AContents", "AReferences", "AHelper", "AQuickTour", "-", "ANews", "-", "AAbout"}},
  };
  return rows;
}

const std::vector<const char*>& MenuBarItems() {
  // The menu bar's order, left to right.
  static const std::vector<const char*> items = {"MIFile",      "MIEdit",    "MIView",   "MIScore", "MIPlayback",
                                                 "MILibraries", "MIService", "MIWindow", "MIHelp"};
  return items;
}

const std::vector<std::vector<const char*>>& ToolBarLayout() {
  // Three tool bars, each listing its buttons by command name, with "-" for a separator.
  static const std::vector<std::vector<const char*>> bars = {
      {"ANew", "AOpen", "ASave"},
      {"AUndo", "ARedo", "-", "ACut", "ACopy", "APaste"},
      {"AZoomIn", "AZoomOut", "AActualScale", "-", "ANews"},
  };
  return bars;
}

}  // namespace qs
