/*
 * Three dialogs work on the Expanded palette's library of user symbols. TFSymbolProperties edits a
 * symbol's name, group and file name. It either saves the symbol into the templates folder or
 * exports it to a .smb path the user picks. TFSymbolList lists the library sorted by name. It runs
 * add, edit and remove through the palette and refills itself after each. TFAllSymbols is a
 * drop-down that lays out every library symbol as a button under its group label. Choosing a
 * button hands that symbol to the palette, and its + and - buttons open the list, after which it
 * lays itself out again.
 */
#include "palettes/symboldialogs.h"

#include <algorithm>

#include "base/safefile.h"
#include "base/strings.h"
#include "palettes/libraryfile.h"
#include "platform/canvas.h"
#include "platform/comctrls.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/messagebox.h"

namespace qs {

namespace {

constexpr TColor kSymbolBorder = 0x404042;
constexpr TColor kGroupInk = 0x000080;  // maroon

bool AskYesNo(const std::string& title, const std::string& text) {
  // Only a Yes answer returns true; closing the box or answering No both count as no.
  return ShowMessageBlock(title, text, kMessageQuestion, kMessageYes | kMessageNo) == mrYes;
}

// A button that shows a template as the palette's buttons do.
TECCharButton* SymbolFaceButton(TComponent* owner, TWinControl* parent, std::function<const TQSSymbolDescription*()> symbol) {
  auto* b = new TECCharButton(owner);
  b->SetParent(parent);
  b->SetBorderColor(kSymbolBorder);
  b->SetFlat(true);
  b->SetBlackBorder(true);
  b->SetCustomDraw(true);
  // The symbol is fetched through the callback at each paint, so the face follows whatever the
  // callback returns now. A null result draws nothing, and the hover look applies only while the
  // button is not down.
  b->OnDrawCharButton = [b, symbol = std::move(symbol)](TObject*, TCanvas& c, TRect r) {
    if (const TQSSymbolDescription* s = symbol()) DrawSymbolFace(c, r, *s, b->Hovered() && !b->Down());
  };
  return b;
}

}  // namespace

// ------------------------------------------------------------ properties

TFSymbolProperties::TFSymbolProperties(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetName("FSymbolProperties");
  SetCaption("Symbol");
  SetBorderStyle(bsDialog);
  SetClientWidth(360);
  SetClientHeight(142);
  KeyPreview = true;
  ApplySkinTemplate(*this, skinkind::Normal);
  LDescription = Make<TLabel>(this, this, "LDescription", 10, 14, 110, 16);
  LDescription->SetCaption("Name");
  EDescription = Make<TEdit>(this, this, "EDescription", 124, 10, 226, 21);
  LGroup = Make<TLabel>(this, this, "LGroup", 10, 44, 110, 16);
  LGroup->SetCaption("Group");
  CBGroup = Make<TComboBox>(this, this, "CBGroup", 124, 40, 226, 21);
  LFileName = Make<TLabel>(this, this, "LFileName", 10, 74, 110, 16);
  LFileName->SetCaption("File name");
  EFileName = Make<TEdit>(this, this, "EFileName", 124, 70, 200, 21);
  SBBrowse = Make<TECCharButton>(this, this, "SBBrowse", 328, 70, 22, 21);
  SBBrowse->SetCaption("...");
  SBBrowse->OnClick = [this](TObject*) { Browse(); };
  BBSave = Make<TButton>(this, "BBSave", 194, 106, 75, 25);
  BBSave->SetCaption("&Save");
  BBSave->SetDefault(true);
  // Only exceptions derived from std::exception are caught here; Report is called with the message
  // text.
  BBSave->OnClick = [this](TObject*) {
    // A file that cannot be written is told; the dialog stays open.
    try {
      SaveClick();
    } catch (const std::exception& e) {
      if (Report) Report(e.what());
    }
  };
  BBCancel = MakeCancelButton(this, 275, 106);
  // KeyPreview lets the form see Esc before its controls do. Setting key to 0 stops the focused
  // control from handling Esc as well.
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    key = 0;
    SetModalResult(mrCancel);
  };
  FLSymbolProperties = MakeFormLanguage(this, "FLSymbolProperties");
  // The place kept, else the middle of the screen; the size is the form's own.
  if (!RestoreFormPlace(*this, settings_, "FSymbolProperties")) SetPosition(poScreenCenter);
  // The file name controls are laid out once here with the starting flags; SetExportMode and
  // ShowFileName lay them out again.
  UpdateFileNameControls();
  // Both callbacks take their title from message 2 of the form's language.
  Confirm = [this](const std::string& text) {
    return AskYesNo(FLSymbolProperties->GetMessage(2, "Symbol"), text);
  };
  Report = [this](const std::string& text) {
    ShowMessageBlock(FLSymbolProperties->GetMessage(2, "Symbol"), text, kMessageWarning, kMessageOk);
  };
}

TFSymbolProperties::~TFSymbolProperties() {
  // The bounds are stored under the same key that RestoreFormPlace reads in the constructor.
  StoreFormBounds(*this, settings_, "FSymbolProperties");
}

void TFSymbolProperties::SetSymbol(TQSSymbolDescription* symbol, const std::vector<std::string>& groups) {
  // Passing the current symbol again changes nothing, and the group list is not merged. A null
  // symbol clears symbol_ but leaves the fields showing the old text.
  if (symbol == symbol_) return;
  symbol_ = symbol;
  if (!symbol) return;
  EDescription->SetText(symbol->Description);
  CBGroup->SetText(symbol->Group);
  EFileName->SetText(symbol->FileName);
  TStringList items = CBGroup->Items();
  // Groups are merged into the combo's items without case, keeping the existing ones. For example,
  // items {"Arrows"} and groups {"arrows", "Lines"} add only "Lines".
  for (const std::string& g : groups) {
    bool known = false;
    for (int i = 0; i < items.Count(); ++i) known = known || SameText(items[i], g);
    if (!known) items.Add(g);
  }
  CBGroup->SetItems(items);
  // The group text is set again after the items are replaced, so the combo shows the symbol's own
  // group.
  CBGroup->SetText(symbol->Group);
}

void TFSymbolProperties::SetExportMode(bool value) {
  exportMode_ = value;
  UpdateFileNameControls();
}

void TFSymbolProperties::ShowFileName(bool value) {
  showFileName_ = value;
  UpdateFileNameControls();
}

void TFSymbolProperties::UpdateFileNameControls() {
  LFileName->SetVisible(showFileName_);
  EFileName->SetVisible(showFileName_);
  SBBrowse->SetVisible(showFileName_ && exportMode_);
  // Without the browse button the field takes its place.
  EFileName->SetBounds(EFileName->Left(), EFileName->Top(), exportMode_ ? 200 : 226, EFileName->Height());
}

void TFSymbolProperties::Browse() {
  TSaveDialog dialog(nullptr);
  dialog.Filter = "Symbol file (*.smb)|*.smb|All files (*.*)|*";
  dialog.DefaultExt = "smb";
  dialog.FileName = EFileName->Text();
  dialog.Language = FLSymbolProperties->Language();
  // A cancelled dialog leaves the field as it was.
  if (dialog.Execute()) EFileName->SetText(dialog.FileName);
}

// Returns true only when the symbol was saved or exported. It returns false for no symbol, a
// missing field, or a declined replace.
bool TFSymbolProperties::SaveClick() {
  if (!symbol_) return false;
  // In the library only a plain name counts: no folder, nothing a file
  // system refuses. Exported, the name is a path of the user's choice.
  std::string fileName = Trim(EFileName->Text());
  if (showFileName_ && !exportMode_) {
    fileName = CleanLibraryFileName(fileName);
    // The cleaned name is written back into the field, so the user sees the name that will be
    // used.
    EFileName->SetText(fileName);
  }
  std::vector<std::string> missing;
  // The group is always required; the file name is required only while it is shown. With both
  // empty, the message lists "Group, File name", with the captions stripped of their accelerator
  // marks.
  if (Trim(CBGroup->Text()).empty()) missing.push_back(StripAccelerator(LGroup->Caption()));
  if (showFileName_ && fileName.empty()) missing.push_back(StripAccelerator(LFileName->Caption()));
  if (!missing.empty()) {
    std::string list;
    for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
    if (Report) Report(Format(FLSymbolProperties->GetMessage(1, "Please fill in: %s").c_str(), list.c_str()));
    return false;
  }
  // An export changes the symbol's description and group in memory, but not its FileName.
  // ChangeFileExt forces the .smb extension.
  if (exportMode_) {
    symbol_->Description = EDescription->Text();
    symbol_->Group = Trim(CBGroup->Text());
    symbol_->ExportToFile(ChangeFileExt(fileName, ".smb"));
    // Export closes with mrCancel, so a caller that waits for mrOk, as EditClick does, does
    // nothing further.
    SetModalResult(mrCancel);
    return true;
  }
  if (showFileName_) {
    const std::string target = platform::TemplatesDir() + fileName + ".smb";
    // When the file already exists, an unset Confirm counts as a refusal, and nothing is changed.
    if (FileExists(target) &&
        !(Confirm && Confirm(Format(FLSymbolProperties->GetMessage(0, "Replace %s?").c_str(), target.c_str()))))
      return false;
    symbol_->FileName = fileName;
  }
  symbol_->Group = Trim(CBGroup->Text());
  symbol_->Description = EDescription->Text();
  // If SaveToFile throws, mrOk is never set. The BBSave handler reports the error and the dialog
  // stays open.
  symbol_->SaveToFile();
  SetModalResult(mrOk);
  return true;
}

// ------------------------------------------------------------------ list

TFSymbolList::TFSymbolList(TComponent* owner, TFExpanded& palette, TSettings* settings)
    : TForm(owner), palette_(palette), settings_(settings) {
  SetName("FSymbolList");
  SetCaption("User symbols");
  SetBorderStyle(bsDialog);
  SetClientWidth(420);
  SetClientHeight(300);
  KeyPreview = true;
  ApplySkinTemplate(*this, skinkind::Normal);
  LVSymbol = Make<TListView>(this, this, "LVSymbol", 8, 8, 300, 284);
  LVSymbol->SetViewStyle(vsReport);
  LVSymbol->SetMultiSelect(true);
  LVSymbol->SetReadOnly(true);
  for (const auto& [caption, width] : {std::pair<const char*, int>{"Name", 180}, {"Group", 110}}) {
    auto* column = static_cast<TListColumn*>(LVSymbol->Columns.Add());
    column->Caption = caption;
    column->Width = width;
  }
  LVSymbol->ColumnsChanged();
  LVSymbol->OnSelectItem = [this](TObject*) { CBExample->Invalidate(); };
  // The example reads the list's current row each time it paints, so it shows the selected symbol,
  // or nothing with no selection.
  CBExample = SymbolFaceButton(this, this, [this]() -> const TQSSymbolDescription* {
    const int row = LVSymbol->ItemIndex();
    return RowSymbol(row);
  });
  CBExample->SetName("CBExample");
  CBExample->SetBounds(346, 8, 33, 33);
  BBAdd = Make<TButton>(this, "BBAdd", 320, 56, 92, 25);
  BBAdd->SetCaption("&Add...");
  // A library file that cannot be written is told; the dialog goes on.
  auto guarded = [this](void (TFSymbolList::*action)()) {
    return [this, action](TObject*) {
      try {
        (this->*action)();
      } catch (const std::exception& e) {
        ShowMessageBlock(Caption(), e.what(), kMessageWarning, kMessageOk);
      }
    };
  };
  BBAdd->OnClick = guarded(&TFSymbolList::AddClick);
  BBEdit = Make<TButton>(this, "BBEdit", 320, 88, 92, 25);
  BBEdit->SetCaption("&Edit...");
  BBEdit->OnClick = guarded(&TFSymbolList::EditClick);
  BBDelete = Make<TButton>(this, "BBDelete", 320, 120, 92, 25);
  BBDelete->SetCaption("&Remove");
  BBDelete->OnClick = guarded(&TFSymbolList::DeleteClick);
  BBOk = MakeOkButton(this, "OK", 320, 267);
  // The OK button is resized to 92 wide to match the column of action buttons.
  BBOk->SetBounds(320, 267, 92, 25);
  BBOk->ModalResult = mrOk;
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    key = 0;
    SetModalResult(mrCancel);
  };
  FLSymbolList = MakeFormLanguage(this, "FLSymbolList");
  SetCaption(FLSymbolList->GetMessage(0, "User symbols"));
  // The columns are renamed after the form language is made, and ColumnsChanged is called again so
  // the new captions show.
  static_cast<TListColumn*>(LVSymbol->Columns.Items(0))->Caption = FLSymbolList->GetMessage(5, "Name");
  static_cast<TListColumn*>(LVSymbol->Columns.Items(1))->Caption = FLSymbolList->GetMessage(6, "Group");
  LVSymbol->ColumnsChanged();
  if (!RestoreFormPlace(*this, settings_, "SymbolList")) SetPosition(poScreenCenter);
  Confirm = [this](const std::string& text) { return AskYesNo(FLSymbolList->GetMessage(0, "User symbols"), text); };
  // The list is filled last, because FillList repaints CBExample, which must exist by then.
  FillList();
}

TFSymbolList::~TFSymbolList() {
  StoreFormBounds(*this, settings_, "SymbolList");
}

const TQSSymbolDescription* TFSymbolList::RowSymbol(int row) const {
  // A row of -1, meaning no selection, or a row past the end gives null.
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : nullptr;
}

std::vector<const TQSSymbolDescription*> TFSymbolList::SelectedSymbols() const {
  std::vector<const TQSSymbolDescription*> out;
  // rows_ follows the list's row order, because FillList adds the items in rows_ order.
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
    if (LVSymbol->Selected(i)) out.push_back(rows_[static_cast<size_t>(i)]);
  return out;
}

void TFSymbolList::FillList() {
  // The old selection is kept so it can be restored after the refill.
  const int before = LVSymbol->ItemIndex();
  rows_.clear();
  for (const auto& symbol : palette_.Library()) {
    try {
      TFExpanded::EnsureLoaded(*symbol);
    } catch (const Exception&) {
      symbol->Loaded = true;
    }
    rows_.push_back(symbol.get());
  }
  // The sort ignores case, and being stable it keeps library order among equal names.
  std::stable_sort(rows_.begin(), rows_.end(), [](const TQSSymbolDescription* a, const TQSSymbolDescription* b) {
    return CompareText(a->Description, b->Description) < 0;
  });
  LVSymbol->Clear();
  for (const TQSSymbolDescription* s : rows_) LVSymbol->AddItem(s->Description, {s->Group});
  // The old index is clamped into the new range. With 3 rows, 5 becomes 2 and -1 (no selection)
  // becomes 0.
  if (!rows_.empty()) LVSymbol->SetItemIndex(std::clamp(before, 0, static_cast<int>(rows_.size()) - 1));
  CBExample->Invalidate();
}

void TFSymbolList::AddClick() {
  if (palette_.ImportSymbol()) FillList();
}

void TFSymbolList::EditClick() {
  // rows_ holds const pointers, but the symbols belong to the palette's library and are edited in
  // place.
  auto* symbol = const_cast<TQSSymbolDescription*>(RowSymbol(LVSymbol->ItemIndex()));
  if (!symbol) return;
  TFSymbolProperties properties(nullptr, settings_);
  // With the file name hidden, SaveClick skips the name checks and writes the symbol through
  // SaveToFile.
  properties.ShowFileName(false);
  properties.SetSymbol(symbol, palette_.Groups());
  if (properties.ShowModal() != mrOk) return;
  // The palette's buttons are refilled before the list, so both show the edited name and group.
  palette_.FillSymbolButtons();
  FillList();
}

void TFSymbolList::DeleteClick() {
  const std::vector<const TQSSymbolDescription*> chosen = SelectedSymbols();
  if (chosen.empty()) return;
  bool deleteFiles = false;
  // One symbol is named in the questions, several are asked about together. Declining the first
  // question cancels the removal; the second only decides whether the files go too.
  if (chosen.size() == 1) {
    if (!Confirm(Format(FLSymbolList->GetMessage(1, "Remove the symbol \"%s\"?").c_str(), chosen[0]->Description.c_str())))
      return;
    deleteFiles = Confirm(Format(FLSymbolList->GetMessage(3, "Delete the file %s too?").c_str(),
                                 (chosen[0]->FileName + ".smb").c_str()));
  } else {
    if (!Confirm(FLSymbolList->GetMessage(2, "Remove the selected symbols?"))) return;
    deleteFiles = Confirm(FLSymbolList->GetMessage(4, "Delete their files too?"));
  }
  palette_.RemoveSymbols(chosen, deleteFiles);
  FillList();
}

// ---------------------------------------------------------------- popup

TFAllSymbols::TFAllSymbols(TComponent* owner, TFExpanded& palette) : TForm(owner), palette_(palette) {
  SetName("FAllSymbols");
  SetCaption("Symbols");
  ApplySkinTemplate(*this, skinkind::Small);
  // MakeDropDown gets busy_ through the callback; it is true only while OpenList has the symbol
  // list open.
  MakeDropDown(*this, [this] { return busy_; });
  PButtons = Make<TPanel>(this, this, "PButtons", 0, 0, 25, 102);
  PButtons->SetAlign(alLeft);
  PButtons->SetBevelOuter(bvNone);
  CBPlus = Make<TECCharButton>(this, PButtons, "CBPlus", 1, 2, 22, 22);
  CBPlus->SetCaption("+");
  CBMinus = Make<TECCharButton>(this, PButtons, "CBMinus", 1, 26, 22, 22);
  CBMinus->SetCaption("-");
  for (TECCharButton* b : {CBPlus, CBMinus}) {
    b->SetFlat(true);
    b->SetShowHint(true);
    b->OnClick = [this](TObject*) { OpenList(); };
  }
  SBSymbols = Make<TScrollBox>(this, this, "SBSymbols", 25, 0, 285, 102);
  SBSymbols->SetAlign(alClient);
  MakeFormLanguage(this, "FLAllSymbols");
  LayOut();
}

void TFAllSymbols::LayOut() {
  // The old buttons and labels are freed first, so laying out again does not pile new ones on top
  // of them.
  for (TECCharButton* b : Buttons) delete b;
  for (TLabel* l : Labels) delete l;
  Buttons.clear();
  Labels.clear();
  std::vector<const TQSSymbolDescription*> symbols;
  for (const auto& s : palette_.Library()) {
    try {
      TFExpanded::EnsureLoaded(*s);
    } catch (const Exception&) {
      s->Loaded = true;
    }
    symbols.push_back(s.get());
  }
  layout_ = LayOutAllSymbols(symbols);
  for (const TAllSymbolsLayout::TPlace& place : layout_.Buttons) {
    const TQSSymbolDescription* symbol = place.Symbol;
    TECCharButton* b = SymbolFaceButton(this, SBSymbols, [symbol] { return symbol; });
    b->SetBounds(place.X, place.Y, 26, 26);
    b->SetHint(symbol->Description);
    b->SetShowHint(true);
    // The palette reference is taken before Close, so the call after it does not go through this
    // form's member.
    b->OnClick = [this, symbol](TObject*) {
      TFExpanded& palette = palette_;
      Close();
      palette.ChooseFromAll(symbol);
    };
    Buttons.push_back(b);
  }
  for (const TAllSymbolsLayout::TLabelPlace& place : layout_.Labels) {
    // Group labels sit at x 8, at the height the layout gives, in bold with kGroupInk.
    auto* l = Make<TLabel>(this, SBSymbols, "", 8, place.Y, 200, 16);
    TFont font = l->Font();
    font.Style = fsBold;
    font.Color = kGroupInk;
    l->SetFont(font);
    l->SetCaption(place.Group);
    Labels.push_back(l);
  }
  SBSymbols->UpdateScrollBars();
  // The client size comes from the layout, so the drop-down fits the laid-out symbols.
  SetClientWidth(layout_.Width);
  SetClientHeight(layout_.ClientHeight);
}

void TFAllSymbols::OpenList() {
  busy_ = true;
  palette_.ShowSymbolList();
  busy_ = false;
  // The list can add, edit or remove symbols, so the buttons are built again from the library.
  LayOut();
}

}  // namespace qs
