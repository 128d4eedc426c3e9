#include "app/mainwindow.h"
#include "palettes/expanded.h"

#include <algorithm>
#include <exception>

#include "app/actionstates.h"
#include "app/commandareas.h"
#include "app/commands.h"
#include "app/fileeditor.h"
#include "app/helpcommands.h"
#include "app/pageviewer.h"
#include "app/startup.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "chords/chordspalette.h"
#include "chords/guitarpalette.h"
#include "dialogs/libraries.h"
#include "dialogs/measureproperties.h"
#include "dialogs/scoretemplate.h"
#include "editing/measureprops.h"
#include "editing/structure.h"
#include "interchange/importmidiform.h"
#include "palettes/barunion.h"
#include "palettes/countdialog.h"
#include "palettes/terms.h"
#include "palettes/notes.h"
#include "palettes/symbolpickers.h"
#include "playback/messages.h"
#include "playback/midiports.h"
#include "playback/noteports.h"
#include "platform/actions.h"
#include "platform/clipboard.h"
#include "platform/comctrls.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/paths.h"
#include "score/page.h"
#include "score/piece.h"
#include "score/record.h"
#include "score/score.h"
#include "uikit/catalogue.h"
#include "uikit/formparts.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/messagebox.h"
#include "uikit/pagecontrol.h"
#include "view/window.h"

namespace qs {

namespace {

TFProgramModule* programModule = nullptr;

// The main window's numbered messages (its language record).
enum TProgramModuleMessage {
  kReloadQuestion = 0,  // "%s" is open already: read it again from its file?
  kReloadTitle = 1,
  kOpenFilter = 2,      // the open dialog's file types
  kErrorTitle = 3,      // the title of an error report
  kCannotOpen = 4,      // the file "%s" could not be opened (the reason follows)
};

constexpr int kMenuHeight = 22;
constexpr int kToolBarHeight = 26;
// The document tabs' colours.
constexpr TColor kDocumentTab = 0xF1EEEC, kDocumentPage = 0xDED9CF;

std::string ShortCutText(uint16_t shortCut) {
  if (!shortCut) return {};
  return ShortCutCaption(shortCut & 0x4000, shortCut & 0x2000, shortCut & 0x8000,
                         std::string(1, static_cast<char>(shortCut & 0xFF)));
}

}  // namespace

TFProgramModule* ProgramModule() { return programModule; }

TCommandAreas& CommandAreasOf(TFProgramModule& main) { return main.Commands(); }

TFProgramModule::TFProgramModule(TComponent* owner, TSettings* settings)
    : TForm(owner), Settings(settings), settings_(settings) {
  commands_ = std::make_unique<TCommandAreas>(*this);
  if (!programModule) programModule = this;
  SetName("FProgramModule");
  KeyPreview = true;
  SetBounds(0, 0, 810, 533);
  SetPosition(poScreenCenter);
  ApplySkinTemplate(*this, 1);
  BuildActions();
  Commands().Window.BuildMenus();
  BuildNotebooks();
  Settings.LoadNoteNames();
  Commands().Library.LoadLibraries();
  BuildPalettes();
  HookNotebooks();
  Commands().Play.BuildTrackBars();
  LProgramModule = MakeFormLanguage(this, "LProgramModule");
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { Commands().Window.FormKeyDown(key, shift); };
  Commands().Window.RestoreWindowPlacement();
  creating_ = false;
  UpdateActionStates();
  FinishCreation();
  // Placed once the buttons are all made (the Open button gets its arrow
  // last) and translated.
  Commands().Window.PlaceToolBars();
  help_ = std::make_unique<TProgramHelp>(*this);
  help_->Start();
  // The General MIDI picker's Test, wherever it was opened from.
  if (programModule == this) {
    TFChooseTembr::SoundTest = [this](int program, int note) { Commands().Play.SoundProgram(program, {note}, kTestNoteCountdown); };
    ChangedTextsHandler = [this](const std::string& file, const std::vector<TChangedText>& texts) {
      ReportChangedTexts(file, texts);
    };
    Clipboard().SetOnChange([this] { UpdatePasteStates(); });
  }
}

TFProgramModule::~TFProgramModule() {
  Screen().MenuBand = nullptr;
  // Nothing plays or records into windows and ports that go.
  Commands().Play.StopPlayAndRecord();
  ShutDown();
  destroying_ = true;
  help_.reset();
  // The documents go before the notebooks that show them.
  while (DocumentCount() > 0) RemoveDocument(Document(DocumentCount() - 1));
  BeginDestroy();
  if (programModule == this) {
    programModule = nullptr;
    TFChooseTembr::SoundTest = nullptr;
    ChangedTextsHandler = nullptr;
    Clipboard().SetOnChange(nullptr);
  }
}

// ------------------------------------------------------------------ building

void TFProgramModule::BuildActions() {
  ALProgram = new TActionList(this);
  ALProgram->SetName("ALProgram");
  for (const TCommand& c : CommandTable()) {
    auto* action = new TAction(this);
    action->SetName(c.Name);
    action->ShortCut = c.ShortCut;
    action->SetImageIndex(c.Image);
    action->SetActionList(ALProgram);
    action->SetVisible(!c.Hidden);
    const std::string name = c.Name;
    action->OnExecute = [this, name](TObject*) { RunCommand(name); };
    actions_.emplace_back(&c, action);
  }
}

TAction* TFProgramModule::FindAction(const std::string& name) const {
  for (const auto& [command, action] : actions_)
    if (name == command->Name) return action;
  return nullptr;
}

TECMenuItem* TWindowCommands::MenuItemFor(const std::string& name, const char* prefix) {
  auto* item = new TECMenuItem(&main_);
  if (name == "-") {
    item->SetKind(ikSeparator);
    item->SetHeight(8);
    return item;
  }
  if (TAction* action = main_.FindAction(name)) {
    item->SetName(prefix + name.substr(1));
    item->SetAction(action);
    item->SetShortCutText(ShortCutText(action->ShortCut));
    if (const TCommand* command = FindCommand(name); command && command->Check) item->SetKind(ikCheckBox);
    return item;
  }
  // A submenu: its own entries.
  item->SetName(name);
  for (const TMenuRow& row : MenuLayout())
    if (name == row.Item)
      for (const char* entry : row.Entries) item->Add(MenuItemFor(entry, prefix));
  return item;
}

void TServiceCommands::ShowShortCutTexts() {
  std::vector<TECMenuItem*> pending{main_.MMProgramModule->Item()};
  for (TECMenu* bar : main_.ToolBars) pending.push_back(bar->Item());
  while (!pending.empty()) {
    TECMenuItem* item = pending.back();
    pending.pop_back();
    for (int i = 0; i < item->Count(); ++i) pending.push_back(item->Items(i));
    if (TAction* action = item->Action()) {
      item->SetShortCutText(ShortCutText(action->ShortCut));
      continue;
    }
    // The bookmarks' entries name their digit last.
    for (const bool set : {true, false}) {
      const std::string prefix = set ? "MIToggleBookmark" : "MIGotoBookmark";
      if (item->Name().size() == prefix.size() + 1 && item->Name().compare(0, prefix.size(), prefix) == 0)
        item->SetShortCutText(ShortCutCaption(true, set, false, item->Name().substr(prefix.size())));
    }
  }
}

void TWindowCommands::BuildMenus() {
  main_.MMProgramModule = Make<TECMenu>(&main_, &main_, "MMProgramModule", 0, 0, 810, kMenuHeight);
  main_.MMProgramModule->SetAlign(alTop);
  // Windows the program places (the Helper, floating tool pages) keep
  // clear of the menus.
  Screen().MenuBand = [this] {
    if (!main_.MMProgramModule || !main_.Visible()) return TRect{};
    const TPoint topLeft = main_.MMProgramModule->ClientToScreen(TPoint{0, 0});
    return Bounds(topLeft.X, topLeft.Y, main_.MMProgramModule->Width(), main_.MMProgramModule->Height());
  };
  TECMenuItem* bar = main_.MMProgramModule->Item();
  bar->SetOrientation(ioHorizontal);
  bar->SetColor(clBtnFace);
  for (const char* name : MenuBarItems()) {
    TECMenuItem* entry = MenuItemFor(name);
    entry->SetMenuArrow(false);
    bar->Add(entry);
    if (std::string(name) == "MIWindow") main_.MIWindow = entry;
  }
  main_.MIReopen = dynamic_cast<TECMenuItem*>(main_.FindComponent("MIReopen"));
  main_.Menu = main_.MMProgramModule;
  BuildWindowMenu();

  const char* barNames[] = {"MTFile", "MTEdit", "MTTools"};
  int left = 0;
  for (size_t b = 0; b < ToolBarLayout().size(); ++b) {
    TECMenu* toolBar = Make<TECMenu>(&main_, &main_, barNames[b], left, kMenuHeight, 10, kToolBarHeight);
    TECMenuItem* root = toolBar->Item();
    root->SetOrientation(ioHorizontal);
    root->SetMenuStyle(msToolbar);
    root->SetButtonHeight(kToolBarHeight);
    root->SetColor(clBtnFace);
    for (const char* name : ToolBarLayout()[b]) {
      root->Add(MenuItemFor(name, "MIT"));
    }
    main_.ToolBars.push_back(toolBar);
  }
}

void TFProgramModule::BuildNotebooks() {
  auto* bars = Make<TPanel>(this, this, "CBProgram", 0, kMenuHeight, 810, kToolBarHeight);
  bars->SetAlign(alTop);
  bars->SetBevelOuter(bvNone);
  for (TECMenu* toolBar : ToolBars) toolBar->SetParent(bars);
  // The bars wrap at the window's width, so they follow it.
  bars->OnResize = [this](TObject*) { Commands().Window.PlaceToolBars(); };
  Commands().Window.PlaceToolBars();
  PCTools = Make<TECPageControl>(this, this, "PCTools", 0, 0, 810, mainSettings_.ToolsHeight);
  PCTools->PageSetting().SetDoubleSheet(false);
  PCTools->SetSpiralVisible(false);
  for (int i = 0; i < kToolPageCount; ++i) {
    auto* sheet = new TECTabSheet(this);
    sheet->SetName(std::string("TS") + kToolPageNames[i]);
    sheet->SetPageControl(PCTools);
    ToolSheets[i] = sheet;
  }
  ShapeToolNotebook();
  // Recording and playing have their pages only while they run.
  ToolSheets[11]->SetTabVisible(false);
  ToolSheets[12]->SetTabVisible(false);
  for (int i = 0; i < kToolPageCount - 2; ++i) ToolSheets[i]->SetTabVisible(mainSettings_.Attached[i]);
  if (mainSettings_.ActiveTool < kToolPageCount - 2) PCTools->SetActivePage(ToolSheets[mainSettings_.ActiveTool]);
  PCTools->OnPageChange = [this](TObject*) {
    // A page shown for the first time gets its palette now.
    for (int i = 0; i < kToolPageCount; ++i)
      if (ToolSheets[i] == PCTools->ActivePage()) Palette(i);
    if (!creating_) SetActiveTool(PCTools->ActivePage());
  };

  PCFiles = Make<TECPageControl>(this, this, "PCFiles", 0, 0, 810, 300);
  PCFiles->SetAlign(alClient);
  PCFiles->PageSetting().SetDoubleSheet(false);
  PCFiles->SetSpiralVisible(false);
  ShapeDocumentNotebook();
  PCFiles->OnPageChange = [this](TObject*) {
    if (creating_ || destroying_) return;
    DocumentActivated();
  };
}

// ------------------------------------------------------------------ placement

void TWindowCommands::PlaceToolBars() {
  auto* band = dynamic_cast<TWinControl*>(main_.FindComponent("CBProgram"));
  if (!band || main_.placingBars_) return;
  main_.placingBars_ = true;
  // Side by side, each tool bar as wide as its buttons with their captions
  // in the current language, then the track bars; what does not fit the
  // window's width any more begins a row below, and the band grows by it.
  const int room = band->ClientWidth();
  int left = 0, top = 0;
  const auto place = [&](TControl* bar, int width, int gap) {
    if (left > 0 && left + gap + width > room) {
      left = 0;
      top += kToolBarHeight;
    } else if (left > 0) {
      left += gap;
    }
    bar->SetBounds(left, top, width, kToolBarHeight);
    left += width;
  };
  for (TECMenu* toolBar : main_.ToolBars) place(toolBar, std::max(12, toolBar->Item()->ChildrenArea().Width() + 4), 4);
  // The track bars keep a little more room from the buttons.
  bool first = true;
  for (TTrackBar* bar : {main_.TBTempo, main_.TBVolume}) {
    if (!bar) continue;
    place(bar, bar->Width(), first ? 12 : 4);
    first = false;
  }
  band->SetHeight(top + kToolBarHeight);
  main_.placingBars_ = false;
}

void TWindowCommands::RestoreWindowPlacement() {
  if (!main_.settings_) return;
  main_.settings_->RestoreBounds(main_, main_.Name());
  // Kept inside the screen's work area.
  const TRect area = Screen().WorkAreaRect();
  const int width = std::min(main_.Width(), area.Width()), height = std::min(main_.Height(), area.Height());
  const int left = std::clamp(main_.Left(), area.Left, area.Right - width);
  const int top = std::clamp(main_.Top(), area.Top, area.Bottom - height);
  main_.SetBounds(left, top, width, height);
  main_.SetWindowState(static_cast<TWindowState>(main_.mainSettings_.WindowState));
}

void TWindowCommands::StoreWindowPlacement() {
  if (!main_.settings_) return;
  // A maximised or minimised window keeps the normal bounds it had.
  if (main_.WindowState() == TWindowState::wsNormal) main_.settings_->StoreBounds(main_, main_.Name());
  main_.settings_->Set(main_.mainSettings_, &TMainWindowSettings::WindowState, static_cast<int>(main_.WindowState()));
  if (TECLanguage* engine = GlobalLanguage()) main_.settings_->Set(main_.tools_, &TToolsSettings::Language, engine->Language());
}

// ------------------------------------------------------------------ documents

int TFProgramModule::DocumentCount() const { return PCFiles ? PCFiles->PageCount() : 0; }

TFFileEditor* TFProgramModule::Document(int index) const {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* editor = dynamic_cast<TFFileEditor*>(Components(i)))
      if (editor->Sheet == PCFiles->Pages(index)) return editor;
  return nullptr;
}

TFFileEditor* TFProgramModule::ActiveEditor() {
  if (DocumentCount() == 0) return nullptr;
  if (!PCFiles->ActivePage()) PCFiles->SetActivePage(PCFiles->Pages(0));
  for (int i = 0; i < DocumentCount(); ++i)
    if (PCFiles->Pages(i) == PCFiles->ActivePage()) return Document(i);
  return nullptr;
}

TQSWindow* TFProgramModule::ActiveScoreWindow() const {
  if (!PCFiles || !PCFiles->ActivePage()) return nullptr;
  for (int i = 0; i < DocumentCount(); ++i)
    if (PCFiles->Pages(i) == PCFiles->ActivePage()) {
      TFFileEditor* editor = Document(i);
      return editor ? editor->QSWindow : nullptr;
    }
  return nullptr;
}

void TFProgramModule::AddDocument(TFFileEditor* editor) {
  auto* sheet = new TECTabSheet(PCFiles);
  sheet->SetCaption(editor->Title());
  TBrush tab, page;
  tab.Color = kDocumentTab;
  page.Color = kDocumentPage;
  sheet->SetTabBrush(tab);
  sheet->SetBrush(page);
  sheet->SetPageControl(PCFiles);
  editor->Sheet = sheet;
  editor->PClient->SetParent(sheet);
  Settings.ApplyTo(editor->Score());
  editor->BackupSettings = &Settings.Editor;
  editor->OnStateChanged = [this](TFFileEditor& e) { DocumentStateChanged(e); };
  editor->OnSideEditorsChanged = [this](TFFileEditor&) {
    if (help_ && !destroying_) help_->ReportContext();
  };
  editor->OnError = [this](const std::string& text) { ShowError(text); };
  editor->OnScoreClick = [this](TQSWindow& view) { ScoreClicked(view); };
  editor->OnItemClick = [this](TQSWindow& view, TQSCalcItem* item) { ItemClicked(view, item); };
  editor->OnCursorMoved = [this](TQSWindow& view) { CursorMoved(view); };
  Commands().Play.ConnectDocumentPlay(editor);
  Commands().View.ConnectViewMouse(*editor->QSWindow);
  Commands().Score.ConnectProjectTree(*editor);
  editor->OnShowTools = [this](bool show) { Commands().Window.ShowTools(show); };
  editor->ToolsShown(PCTools->Height() > 0);
  auto* item = new TECMenuItem(this);
  item->SetCaption(editor->Title());
  item->SetKind(ikCheckBox);
  item->SetTextOffset(12);
  item->OnClick = [this, sheet](TObject*) { PCFiles->SetActivePage(sheet); };
  MIWindow->Add(item);
  editor->WindowItem = item;
  PCFiles->SetActivePage(sheet);
  if (editor->QSWindow->CanFocus()) editor->QSWindow->SetFocus();
  ApplyActiveTool();
  UpdateActionStates();
  if (help_) help_->ReportContext();
}

void TFProgramModule::RemoveDocument(TFFileEditor* editor) {
  TECTabSheet* sheet = editor->Sheet;
  if (editor->Busy()) Commands().Play.StopPlayAndRecord();
  editor->OnStateChanged = nullptr;
  editor->OnSideEditorsChanged = nullptr;
  delete editor->WindowItem;
  delete editor;
  delete sheet;
  // A playback that had ended by itself has its end go with the document:
  // the window says what the others play.
  Commands().Play.FollowPlayState();
  if (!destroying_) {
    // The keys go to the score shown now, or to the window when none is
    // left, not to whichever control the window system passed the focus
    // to as the closed view went (a palette's text field would take the
    // shortcuts and the menu's letters).
    TFFileEditor* shown = ActiveEditor();
    if (shown && shown->QSWindow->CanFocus()) shown->QSWindow->SetFocus();
    else if (!shown && CanFocus()) SetFocus();
  }
  if (!destroying_) UpdateActionStates();
  if (help_ && !destroying_) help_->ReportContext();
}

void TFProgramModule::DocumentStateChanged(TFFileEditor& editor) {
  if (destroying_) return;
  if (editor.Sheet) editor.Sheet->SetCaption(editor.Title());
  if (editor.WindowItem) editor.WindowItem->SetCaption(editor.Title());
  UpdateActionStates();
}

namespace {

// What reading the file mended to give a score that can be laid out and
// saved, said once as the file opens.
void TellWhatReadingMended(const TQSScore& score, const std::string& fileName) {
  if (score.TextsCut > 0)
    ShowMessageNote(Application().Title,
                    FileMessageText(TFileMessage::TextsCut, {fileName, std::to_string(kMaxStreamListCount),
                                                             std::to_string(kMaxStreamUnits)}));
  if (score.PageSizeDamaged) {
    const auto mm = [&](int dimension) {
      return FormatSetupLength(score.Page.Tenths(dimension).Value() / 10, static_cast<int>(TQSMetrix::rmMM));
    };
    ShowMessageNote(Application().Title, FileMessageText(TFileMessage::PageSizeDamaged,
                                                         {fileName, mm(TQSPage::dWidth), mm(TQSPage::dHeight)}));
  }
}

}  // namespace

TFFileEditor* TFProgramModule::OpenDocument(const std::string& name, bool ask) {
  // A document is known by its full name: the working folder may change,
  // and the reopen list and later saves must still find the file.
  const std::string fileName = ExpandFileName(name);
  for (int i = 0; i < DocumentCount(); ++i) {
    TFFileEditor* open = Document(i);
    if (!open || !open->HasFile || open->Imported || !SameFile(open->FileName(), fileName)) continue;
    // One tab per file: the one that shows it comes to the front.
    PCFiles->SetActivePage(open->Sheet);
    if (ask && ShowMessageBlock(LProgramModule->GetMessage(kReloadTitle),
                                Format(LProgramModule->GetMessage(kReloadQuestion).c_str(), fileName.c_str()),
                                kMessageQuestion, kMessageYes | kMessageNo) == mrYes) {
      try {
        open->ReloadScore(fileName);
        TellWhatReadingMended(open->Score(), fileName);
      } catch (const std::exception& e) {
        ShowError(Format(LProgramModule->GetMessage(kCannotOpen).c_str(), fileName.c_str()) + "\n" + UserErrorText(e));
      }
    }
    return nullptr;
  }
  auto editor = std::make_unique<TFFileEditor>(this);
  // The file is read with the program's settings: its marks are weighed
  // by the program's levels and terms as it opens.
  Settings.ApplyTo(editor->Score());
  if (AsksForMidiImportOptions(fileName)) {
    // How the file becomes notation is asked first; anything but OK opens
    // nothing.
    TFImportMIDI options(nullptr, settings_);
    if (options.ShowModal() != mrOk) return nullptr;
    options.ApplyTo(editor->Score());
    Commands().Library.ApplyDrumSettings(*editor);
  }
  try {
    editor->LoadScore(fileName);
  } catch (const std::exception& e) {
    // Nothing of a file that cannot be read stays behind.
    ShowError(Format(LProgramModule->GetMessage(kCannotOpen).c_str(), fileName.c_str()) + "\n" + UserErrorText(e));
    return nullptr;
  }
  TellWhatReadingMended(editor->Score(), fileName);
  editor->SetFileName(fileName);
  editor->Imported = !IsNativeFileName(fileName);
  editor->HasFile = !editor->Imported;
  TFFileEditor* raw = editor.release();
  AddDocument(raw);
  Commands().File.RemoveFromReopen(fileName);
  return raw;
}

TFFileEditor* TFProgramModule::NewDocument() {
  auto editor = std::make_unique<TFFileEditor>(this);
  // The user's saved default score, else the built-in one.
  const std::string defaults = platform::FindTemplate("Default.sfd");
  bool loaded = false;
  if (!defaults.empty() && FileExists(defaults)) {
    try {
      editor->LoadScore(defaults);
      loaded = true;
    } catch (const std::exception&) {
      loaded = false;
    }
  }
  if (!loaded) {
    editor = std::make_unique<TFFileEditor>(this);
    MakeNewScore(editor->Score());
    editor->Score().Recalculate(0);
  }
  return AddNewDocument(std::move(editor));
}

TFFileEditor* TFProgramModule::AddNewDocument(std::unique_ptr<TFFileEditor> editor) {
  editor->NameUntitled();
  Commands().Library.ApplyDrumSettings(*editor);
  editor->SetModified(false);
  TFFileEditor* raw = editor.release();
  AddDocument(raw);
  return raw;
}

bool TFProgramModule::CloseEditor(TFFileEditor* editor) {
  if (!editor) return false;
  // A document asked about stands in front: the musician sees what the
  // question names before answering it (Close all asks tab after tab).
  if (editor->Modified() && editor->Sheet && PCFiles->ActivePage() != editor->Sheet) PCFiles->SetActivePage(editor->Sheet);
  if (!editor->CloseDocument()) return false;
  if (editor->HasFile && !editor->Imported) Commands().File.AddToReopen(editor->FileName());
  RemoveDocument(editor);
  ApplyActiveTool();
  return true;
}

void TFProgramModule::ShowError(const std::string& text) {
  ShowMessageBlock(LProgramModule ? LProgramModule->GetMessage(kErrorTitle) : std::string(), text, kMessageWarning,
                   kMessageOk);
}

// ------------------------------------------------------------------ commands

bool TFProgramModule::RunCommand(const std::string& name) {
  const TCommand* command = FindCommand(name);
  TAction* action = FindAction(name);
  if (command && (command->State == TCommandState::CanPaste || command->State == TCommandState::PasteInto))
    UpdatePasteStates();
  if (!command || !command->Execute || !action || !action->Enabled()) return false;
  // Nothing a command raises leaves it: the error is shown and the
  // program goes on.
  try {
    command->Execute(*this);
  } catch (const std::exception& e) {
    ShowError(UserErrorText(e));
  } catch (...) {
    ShowError(name);
  }
  UpdateActionStates();
  return true;
}

void TFProgramModule::UpdateActionStates() {
  if (destroying_ || !PCFiles) return;
  TFFileEditor* doc = ActiveEditor();
  // The window's title names the active document.
  SetCaption(doc ? Format(CatalogueText(TMessageId::Caption).c_str(), doc->Title().c_str()) : std::string(platform::kProgramTitle));
  const TDocumentState state = DocumentStateOf(doc);
  shownState_ = state;
  for (const auto& [command, action] : actions_) action->SetEnabled(CommandEnabled(*command, state));
  // The submenus that only act on a document.
  for (const char* name : {"MIExport", "MISpecialPaste", "MISelectSymbols", "MISelectDesign"})
    if (auto* item = dynamic_cast<TECMenuItem*>(FindComponent(name))) item->SetEnabled(state.Document);
  if (doc) Commands().Play.UpdateTempoHint();
  if (TAction* repeats = FindAction("AReverce")) repeats->SetChecked(tools_.Reverce);
  const std::string language = InterfaceLanguage();
  const std::pair<const char*, const char*> languages[] = {
      {"AEnglish", "ENU"}, {"ADeutsch", "DEU"}, {"AFrench", "FRA"}, {"AItalian", "ITA"}, {"ARussian", "RUS"}};
  for (const auto& [name, code] : languages)
    if (TAction* a = FindAction(name)) a->SetChecked(language == code);
}

void TFProgramModule::UpdatePasteStates() {
  if (destroying_ || creating_ || !PCFiles) return;
  TFFileEditor* doc = ActiveEditor();
  TQSWindow* view = doc ? doc->QSWindow : nullptr;
  shownState_.CanPaste = view && view->CanPaste();
  for (const auto& [command, action] : actions_)
    if (command->State == TCommandState::CanPaste || command->State == TCommandState::PasteInto)
      action->SetEnabled(CommandEnabled(*command, shownState_));
}

TECTabSheet* TFProgramModule::ActiveTool() {
  if (!activeTool_) SetActiveTool(PCTools->ActivePage());
  return activeTool_;
}

void TFProgramModule::SetActiveTool(TECTabSheet* sheet) {
  const bool changed = sheet != activeTool_;
  activeTool_ = sheet;
  if (changed && !creating_) ApplyActiveTool();
  if (changed && help_) help_->ReportContext();
  // The page shown is kept also when the tool stays (a floating palette
  // docked again shows its page).
  if (settings_ && !creating_ && PCTools->ActivePage()) {
    const int index = PCTools->IndexOfPage(PCTools->ActivePage());
    if (index >= 0 && index < kToolPageCount) settings_->Set(mainSettings_, &TMainWindowSettings::ActiveTool, index);
  }
}

void TFProgramModule::ApplyActiveTool() {
  if (creating_ || destroying_) return;
  if (TPalette* palette = PaletteOf(ActiveTool())) {
    palette->ApplyTool();
    return;
  }
  // Without a palette's tool the view shows the default cursor and no
  // insertion feedback, and no value is to be entered; a key signature
  // entered from the keyboard respells as the Notes palette says.
  if (TQSWindow* view = ActiveScoreWindow()) {
    SetActiveViewCursor(this, "");
    view->ArmPaletteItem(0);
    SetEntryDuration(0);
    if (auto* notes = dynamic_cast<TFNotes*>(Palette(0))) view->Score->ToneModify = notes->Values().ToneModify;
  }
}

// ------------------------------------------------------------------ palettes

void TFProgramModule::BuildPalettes() {
  RegisterGuitarPalette();
  RegisterChordsPalette();
  RegisterTermsPalette();
  for (const TPaletteEntry& entry : PaletteRegistry()) {
    const int index = PaletteIndex(entry.Name);
    if (index >= 0 && !entry.WhilePlaying) paletteMakers_[index] = &entry;
  }
  // The first paint shows the current page and the floating palettes, and
  // the libraries are read at the start; the other pages are made when
  // they are first shown or asked for.
  const int current = mainSettings_.ActiveTool;
  for (int i = 0; i < kToolPageCount; ++i)
    if (i == current || !mainSettings_.Attached[i] || (paletteMakers_[i] && paletteMakers_[i]->ReadsLibraries))
      Palette(i);
}

TPalette* TFProgramModule::Palette(int page) {
  if (page < 0 || page >= kToolPageCount) return nullptr;
  if (!palettes_[page] && paletteMakers_[page] && !destroying_) MakePalette(page);
  return palettes_[page];
}

void TFProgramModule::MakeAllPalettes() {
  for (int i = 0; i < kToolPageCount; ++i) Palette(i);
}

void TFProgramModule::MakePalette(int page) {
  const TPaletteEntry& entry = *paletteMakers_[page];
  paletteMakers_[page] = nullptr;
  // The chords palette's frames come from the guitars the guitar palette
  // keeps, so a frame added on one is there on the other.
  const int guitarPage = PaletteIndex("Guitar");
  if (page == PaletteIndex("Chords")) Palette(guitarPage);
  const TPaletteContext context{this, settings_};
  TPalette* palette = entry.Create(this, context);
  palettes_[page] = palette;
  ShareMenuKeys(palette->Form());
  if (auto* chords = dynamic_cast<TFChords*>(palette)) {
    if (auto* guitar = dynamic_cast<TFGuitar*>(palettes_[guitarPage])) chords->UseGuitars(guitar->Guitars());
    chords->OnSaveChord = [this] { Commands().File.SaveChord(false); };
  }
  // The user-symbol palette's save button is the File menu's command.
  if (auto* expanded = dynamic_cast<TFExpanded*>(palette))
    expanded->OnSaveSymbol = [this] { RunCommand("ASaveSymbol"); };
  // A docked palette fills its tool page; a floating one keeps the place it
  // had and comes up with the main window.
  if (!mainSettings_.Attached[page]) return;
  TCustomForm& form = palette->Form();
  form.ManualDock(ToolSheets[page]);
  form.Show();
}

void TFProgramModule::ShareMenuKeys(TCustomForm& page) {
  if (!MMProgramModule || page.Menu == MMProgramModule) return;
  page.Menu = MMProgramModule;
  MMProgramModule->FreeNotification(&page);
}

int TFProgramModule::PaletteIndex(const std::string& name) const {
  for (int i = 0; i < kToolPageCount; ++i)
    if (SameText(name, kToolPageNames[i])) return i;
  return -1;
}

TPalette* TFProgramModule::PaletteOf(const TECTabSheet* sheet) {
  if (!sheet) return nullptr;
  for (int i = 0; i < kToolPageCount; ++i)
    if (ToolSheets[i] == sheet) return Palette(i);
  return nullptr;
}

void TFProgramModule::ScoreClicked(TQSWindow& view) {
  if (TPalette* palette = PaletteOf(ActiveTool())) {
    try {
      palette->InsertToolItem(view, TInsertFrom::Click);
    } catch (const std::exception& e) {
      ShowError(UserErrorText(e));
    }
  }
}

void TFProgramModule::CursorMoved(TQSWindow& view) {
  if (destroying_) return;
  // Deleting a piece, part, staff or voice is offered for where the cursor
  // stands; only a move into another of them changes that.
  if (TQSScore* score = ActiveScore()) {
    TDocumentState now = shownState_;
    ReadCursorStructure(*score, now);
    if (now != shownState_) UpdateActionStates();
  }
  // Only the current page hears of it: the cursor moves with every key and,
  // while playing, with the music.
  if (!activeTool_) return;
  if (TPalette* palette = PaletteOf(activeTool_)) palette->CursorMoved(view);
}

void TFProgramModule::ItemClicked(TQSWindow& view, TQSCalcItem* item) {
  TPalette* palette = PaletteOf(ActiveTool());
  if (!palette) return;
  try {
    if (item) palette->ItemClick(view, *item);
    else palette->InsertToolItem(view, TInsertFrom::Click);
  } catch (const std::exception& e) {
    ShowError(UserErrorText(e));
  }
}

TQSScore* TFProgramModule::ActiveScore() {
  TFFileEditor* editor = ActiveEditor();
  return editor ? &editor->Score() : nullptr;
}

void TFProgramModule::SoundPitch(int pitch, int ticks, int velocityStep, int mode, TSoundFrom from,
                                 const TQSNote* entered) {
  (void)velocityStep;  // entered notes sound at the middle velocity
  // Each way of entering has its own switch in the settings.
  const bool sounds = from == TSoundFrom::Piano    ? effects_.PlayPiano
                      : from == TSoundFrom::Guitar ? effects_.PlayGuitar
                                                   : effects_.PlayMouse;
  if (!sounds) return;
  TFFileEditor* editor = ActiveEditor();
  if (!editor || !Commands().Play.OpenEntrySound()) return;
  // The note-off queue counts 1/128 seconds: a quarter note (256 ticks)
  // sounds a quarter of a second.
  editor->SoundPitch(Ports(), pitch, std::max(1, ticks / 8), std::clamp(mode, 0, 3), entered);
}

bool TPlayCommands::OpenEntrySound() {
  // Sounds the user did not ask for stay off without a word where there is
  // no output, and the note is entered at once: the output is not tried
  // again for them until the devices change. Play, Record and the Test
  // buttons say what is missing.
  if (main_.entrySoundOff_) return false;
  TQuietPlaybackProblems quiet;
  main_.entrySoundOff_ = !main_.Ports().OpenMidiOutput();
  return !main_.entrySoundOff_;
}

void TFProgramModule::PlayNotes(int program, const std::vector<int>& pitches, int ticks) {
  // Chord tones sound like entered notes: silently nothing without an output.
  if (!ActiveEditor() || pitches.empty() || !Commands().Play.OpenEntrySound()) return;
  Commands().Play.SoundProgram(program, pitches, ticks / 8);
}

void TPlayCommands::SoundProgram(int program, const std::vector<int>& pitches, int countdown) {
  // A device that cannot be opened has said so once; nothing sounds.
  if (pitches.empty() || !OpenMidiOutput()) return;
  // The instrument on the first channel, then the notes together; the
  // port closes after the last one.
  main_.ports_->ForwardShort(0xC0, std::clamp(program, 0, 127), 0);
  for (size_t i = 0; i < pitches.size(); ++i)
    main_.ports_->SoundNote(0, static_cast<uint8_t>(std::clamp(pitches[i], 0, 127)),
                      static_cast<uint16_t>(std::clamp(countdown, 1, 0xFFFF)), i + 1 == pitches.size(), 64);
}

void TFProgramModule::SetEntryDuration(int ticks) {
  entryDuration_ = ticks;
  if (DocumentCount() > 0)
    if (TFFileEditor* editor = ActiveEditor()) editor->SetEntryDuration(ticks);
}

void TFProgramModule::PaletteActivated(const std::string& name) {
  const int index = PaletteIndex(name);
  if (index < 0 || !ToolSheets[index]) return;
  // A palette docked on a page that is not shown cannot have been turned
  // to by the user (the window system activates it with the main window).
  if (Commands().Window.PaletteAttached(index) && PCTools->ActivePage() != ToolSheets[index]) return;
  if (ToolSheets[index]->TabVisible()) PCTools->SetActivePage(ToolSheets[index]);
  SetActiveTool(ToolSheets[index]);
}

void TFProgramModule::SetPaletteAttached(const std::string& name, bool attached) {
  const int index = PaletteIndex(name);
  if (index >= 0) SetPaletteAttached(index, attached);
}

void TFProgramModule::PaletteKeyDown(uint16_t& key, uint16_t shift) { Commands().Window.FormKeyDown(key, shift); }

void TFProgramModule::TogglePlaybackEditor() {
  if (TFFileEditor* editor = DocumentCount() > 0 ? ActiveEditor() : nullptr) editor->TogglePlaybackEditor();
}

void TFProgramModule::ToggleVelocityEditor() {
  if (TFFileEditor* editor = DocumentCount() > 0 ? ActiveEditor() : nullptr) editor->ToggleVelocityEditor();
}

std::vector<TTransposePreset> TFProgramModule::TransposePresets() {
  std::vector<TTransposePreset> presets;
  if (Transports)
    for (const auto& item : Transports->Items)
      presets.push_back({item->Name, item->Values.empty() ? 0 : item->Values.front().Shift});
  return presets;
}

int TFProgramModule::AskCount(const std::string& message, int minimum, int position) {
  return AskCountDialog(settings_, message, minimum, position);
}

void TWindowCommands::HidePalette(int page) { ShowPalette(page, false); }

void TFProgramModule::ReportChangedTexts(const std::string& fileName, const std::vector<TChangedText>& texts) {
  const std::string report = ChangedTextsReport(fileName, texts);
  if (changedTextReports_.insert(report).second) ShowMessageNote(Application().Title, report);
}

void TFProgramModule::SetLanguage(const char* code) {
  if (TECLanguage* engine = GlobalLanguage()) engine->SetLanguage(code);
  LanguageChanged();
  if (settings_) settings_->Set(tools_, &TToolsSettings::Language, std::string(code));
  if (help_) help_->LanguageChanged();
}

void RegisterMainWindowForms() {
  RegisterForm("FProgramModule", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFProgramModule>(nullptr, nullptr);
    form->SetWindowState(TWindowState::wsNormal);
    form->NewDocument();
    return form;
  });
}

}  // namespace qs
