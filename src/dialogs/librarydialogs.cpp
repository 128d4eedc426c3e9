/*
 * Builds the library dialogs in code: a list form for each of the transposition and instrument
 * libraries, both on the TFLibraryList base, and a properties dialog for a single entry of each. A
 * list edits the library it is given in place. Before the first fill it serialises that library
 * into a memory stream. Add and Edit open the properties dialog modally through a replaceable
 * callback, and Delete asks through Confirm; each change sets the changed flag. Close calls Save
 * and ends with OK, while a list destroyed any other way reloads its snapshot.
 * RegisterLibraryDialogForms registers factories that build each form over static sample
 * libraries.
 */
#include "dialogs/librarydialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/stream.h"
#include "base/strings.h"
#include "base/text.h"
#include "dialogs/libraries.h"
#include "palettes/glyphpainters.h"
#include "palettes/symbolpickers.h"
#include "platform/comctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/names.h"
#include "uikit/settings.h"
#include "uikit/toolfaces.h"

namespace qs {

namespace {

// The numbered texts of the lists and of the instrument's dialog.
enum TListMessage { kDeleteTitle = 0, kDeleteOne = 1, kDeleteSeveral = 2 };
// Message indices for TFInstrumentProperties; kMissingTitle heads the warning box and the other
// two make up its lines.
enum TInstrumentMessage { kNoTransposition = 0, kNameMissing = 1, kMissingTitle = 2, kGroupMissing = 3 };

}  // namespace

// ------------------------------------------------------ transposition

TFTransportProperties::TFTransportProperties(TComponent* owner) : TForm(owner) {
  SetName("FTransportProperties");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(118);
  ApplySkinTemplate(*this, skinkind::Normal);
  MakeControls(*this, {
      Row(LName, "LName", 10, 14, 100, 16),
      Row(EName, "EName", 116, 10, 174, 21),
      Row(LAll, "LAll", 10, 48, 100, 16),
      Row(EAll, "EAll", 116, 44, 48, 21),
  });
  // The shift is limited to -127..127 here, the same range SetTransport clamps a stored shift to.
  UDAll = MakeUpDown(this, this, "UDAll", EAll, -127, 127, 0);
  BBOk = MakeOkButton(this, 134, 84);
  BBCancel = MakeCancelButton(this, 215, 84);
  // With no preset set, OK still closes with mrOk; the typed values then go nowhere.
  BBOk->OnClick = [this](TObject*) {
    if (preset_) {
      preset_->Name = EName->Text();
      // Exactly one record: the whole shift.
      preset_->Values.assign(1, MakeTransportRecord(TypedNumber(*EAll, *UDAll)));
    }
    SetModalResult(mrOk);
  };
  FLTransportProperties = MakeFormLanguage(this, "FLTransportProperties");
  // Restores the saved window place; the destructor stores the bounds under the same key.
  RestoreFormPlace(*this, ProgramSettings(), "FTransportProperties");
}

TFTransportProperties::~TFTransportProperties() { StoreFormBounds(*this, ProgramSettings(), "FTransportProperties"); }

void TFTransportProperties::SetTransport(TQSTransportDescription* preset) {
  // Setting the same preset again does nothing, so values the user has already typed are not
  // overwritten.
  if (preset == preset_) return;
  preset_ = preset;
  // Null detaches the dialog: the controls keep their text and OK writes nothing.
  if (!preset) return;
  EName->SetText(preset->Name);
  // A preset with no records shows 0. Only the first record's shift is shown, clamped to the
  // up-down's range, so a shift of 200 shows as 127.
  UDAll->SetPosition(preset->Values.empty() ? 0 : std::clamp<int>(preset->Values[0].Shift, -127, 127));
}

// ------------------------------------------------------ instrument

TFInstrumentProperties::TFInstrumentProperties(TComponent* owner, const TQSInstruments* library,
                                               const TQSTransports* transports)
    : TForm(owner), transports_(transports) {
  SetName("FInstrumentProperties");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(420);
  SetClientHeight(392);
  ApplySkinTemplate(*this, skinkind::Normal);
  // Order matters: MakeFields creates every control that the steps below bind, and FillLists needs
  // FLInstrumentProperties for its first transposition item.
  MakeFields();
  FLInstrumentProperties = MakeFormLanguage(this, "FLInstrumentProperties");
  BindClefButtons();
  BindAccolade();
  BBHelp->OnClick = [](TObject*) { ShowHelpTopic("InstrumentProp"); };
  // Store returns false when the name or group is missing, so the dialog stays open after its
  // warning.
  BBOk->OnClick = [this](TObject*) {
    if (Store()) SetModalResult(mrOk);
  };
  KeyPreview = true;
  // With KeyPreview the form sees F1 before any control does, and zeroing the key stops it there.
  OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_F1) {
      key = 0;
      ShowHelpTopic("InstrumentProp");
    }
  };
  // Both the arrows and typing can change the staff count, so both refresh which clef buttons are
  // visible.
  UDStaffCount->OnClick = [this](TObject*, TUDBtnType) { UpdateClefs(); };
  EStaffCount->OnChange = [this](TObject*) { UpdateClefs(); };
  SBInstrument->OnClick = [this](TObject*) {
    TFChooseTembr chooser(nullptr, ProgramSettings());
    chooser.SetNoneVisible(false);
    chooser.SetTembr(program_);
    // A negative choice is ignored; SetProgram clamps any other value to 0..127.
    if (chooser.ShowModal() == mrOk && chooser.GetTembr() >= 0) SetProgram(chooser.GetTembr());
  };
  RestoreFormPlace(*this, ProgramSettings(), "FInstrumentProperties");
  FillLists(library);
  // Program 0 is shown until SetInstrument brings the instrument's own.
  SetProgram(0);
  UpdateClefs();
}

void TFInstrumentProperties::MakeFields() {
  // Left edge of the input column; the labels sit left of it at x=10.
  constexpr int L = 130;
  MakeControls(*this, {
      Row(LName, "LName", 10, 14, 116, 16),
      Row(EName, "EName", L, 10, 280, 21),
      Row(LBrief, "LBrief", 10, 42, 116, 16),
      Row(EBrief, "EBrief", L, 38, 280, 21),
      Row(LGroup, "LGroup", 10, 70, 116, 16),
      Row(CBGroup, "CBGroup", L, 66, 280, 21),
      Row(LInstrument, "LInstrument", 10, 98, 116, 16),
      Row(EInstrument, "EInstrument", L, 94, 248, 21),
      Row(SBInstrument, "SBInstrument", L + 252, 94, 28, 21),
      Row(LLineCount, "LLineCount", 10, 126, 116, 16),
      Row(CBLineCount, "CBLineCount", L, 122, 60, 21),
      Row(LStaffCount, "LStaffCount", 210, 126, 80, 16),
      Row(EStaffCount, "EStaffCount", 300, 122, 40, 21),
  });
  // The staff count runs 1..3, one staff per clef button.
  UDStaffCount = MakeUpDown(this, this, "UDStaffCount", EStaffCount, 1, 3);
  // The clef of each staff, drawn on its button.
  MakeControls(*this, {
      Row(LClef1, "LClef1", 10, 160, 70, 16),
      Row(CBClef1, "CBClef1", 82, 152, 40, 40),
      Row(LClef2, "LClef2", 144, 160, 70, 16),
      Row(CBClef2, "CBClef2", 216, 152, 40, 40),
      Row(LClef3, "LClef3", 278, 160, 70, 16),
      Row(CBClef3, "CBClef3", 350, 152, 40, 40),
      Row(LTransport, "LTransport", 10, 210, 116, 16),
      Row(CBTransport, "CBTransport", L, 206, 280, 21),
      Row(CBTab, "CBTab", L, 236, 280, 20),
      Row(LOrder, "LOrder", 10, 268, 116, 16),
      Row(EOrder, "EOrder", L, 264, 48, 21),
  });
  // 0..255 fits the byte that Store writes the order into.
  UDOrder = MakeUpDown(this, this, "UDOrder", EOrder, 0, 255);
  MakeControls(*this, {
      Row(LAccolade, "LAccolade", 10, 304, 116, 16),
      Row(CBAccolade, "CBAccolade", L, 296, 34, 34),
      Row(RGAccoladeNone, "RGAccoladeNone", L + 44, 292, 236, 20),
      Row(RGAccoladeInstrument, "RGAccoladeInstrument", L + 44, 312, 236, 20),
      Row(RGAccoladeGroup, "RGAccoladeGroup", L + 44, 332, 236, 20),
  });
  BBOk = MakeOkButton(this, 176, 360);
  BBCancel = MakeCancelButton(this, 257, 360);
  MakeControls(*this, {Row(BBHelp, "BBHelp", 338, 360, 75, 25)});
  EInstrument->SetReadOnly(true);
  CBLineCount->SetStyle(csDropDownList);
  TStringList lines;
  // Items are "0".."6", so an item's index equals the line count it shows; Store writes the index
  // itself.
  for (int i = 0; i <= 6; ++i) lines.Add(std::to_string(i));
  CBLineCount->SetItems(lines);
  // Five lines are selected until an instrument is set.
  CBLineCount->SetItemIndex(5);
  CBTransport->SetStyle(csDropDownList);
  CBAccolade->SetCustomDraw(true);
  RGAccoladeNone->SetChecked(true);
}

void TFInstrumentProperties::BindClefButtons() {
  TECCharButton* buttons[] = {CBClef1, CBClef2, CBClef3};
  for (int i = 0; i < 3; ++i) {
    TECCharButton* b = buttons[i];
    b->SetCustomDraw(true);
    // The button draws the clef held in clefs_[i], not a state of its own, and passes whether the
    // face ink differs from black.
    b->OnDrawCharButton = [this, b, i](TObject*, TCanvas& c, TRect r) {
      toolface::Raised(*b, r, [&](const TRect& face, TColor ink) { DrawClef(c, face, ink != clBlack, clefs_[i]); });
    };
    b->OnClick = [this, b, i](TObject*) {
      // A new picker is made on each click, owned by this form, and drops down below the button;
      // the choice comes back through OnChoose.
      auto* picker = new TFChooseClef(this);
      picker->SetClef(clefs_[i]);
      picker->OnChoose = [this, b, i](TObject*, int clef) {
        // Zero or a negative value means no clef was picked; the stored clef stays.
        if (clef <= 0) return;
        clefs_[i] = clef;
        b->Invalidate();
      };
      picker->DropDownBelow(*b);
    };
  }
}

void TFInstrumentProperties::BindAccolade() {
  CBAccolade->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    toolface::Raised(*CBAccolade, r,
                     [&](const TRect& face, TColor ink) { DrawAccolade(c, face, ink != clBlack, accolade_); });
  };
  CBAccolade->OnClick = [this](TObject*) {
    auto* picker = new TFChooseAccolade(this);
    picker->SetAccolade(accolade_);
    picker->OnChoose = [this, picker](TObject*) {
      const int kind = picker->GetAccolade();
      // Only kinds 0..2 are taken, the same limit SetInstrument puts on AccoladeKind.
      if (kind < 0 || kind > 2) return;
      accolade_ = kind;
      CBAccolade->Invalidate();
    };
    picker->DropDownBelow(*CBAccolade);
  };
}

// The groups the library has (each once, as first spelt) and the
// transpositions.
void TFInstrumentProperties::FillLists(const TQSInstruments* library) {
  TStringList groups;
  std::vector<std::string> seen;
  if (library)
    for (const auto& entry : library->Items) {
      if (entry->Group.empty()) continue;
      // The duplicate test uses SameText, so of "Strings" and "strings" only the spelling met
      // first is listed.
      if (std::any_of(seen.begin(), seen.end(), [&](const std::string& g) { return SameText(g, entry->Group); }))
        continue;
      seen.push_back(entry->Group);
      groups.Add(entry->Group);
    }
  CBGroup->SetItems(groups);
  TStringList names;
  // Item 0 is always the no-transposition text, so a preset's list index is its library index plus
  // one; SetInstrument and Store rely on this offset.
  names.Add(FLInstrumentProperties->GetMessage(kNoTransposition));
  if (transports_)
    for (const auto& preset : transports_->Items) names.Add(preset->Name);
  CBTransport->SetItems(names);
  CBTransport->SetItemIndex(0);
}

void TFInstrumentProperties::SetProgram(int program) {
  program_ = std::clamp(program, 0, 127);
  EInstrument->SetText(InstrumentName(program_));
}

void TFInstrumentProperties::UpdateClefs() {
  // With 2 staves, for example, the second clef button shows and the third is hidden; the first is
  // never hidden.
  const int staves = TypedNumber(*EStaffCount, *UDStaffCount);
  LClef2->SetVisible(staves > 1);
  CBClef2->SetVisible(staves > 1);
  LClef3->SetVisible(staves > 2);
  CBClef3->SetVisible(staves > 2);
}

void TFInstrumentProperties::SetInstrument(TQSInstrumentDescription* instrument) {
  // Setting the same instrument again does nothing, so edits already in the controls survive.
  if (instrument == instrument_) return;
  instrument_ = instrument;
  if (!instrument) return;
  EName->SetText(instrument->Name);
  EBrief->SetText(instrument->ShortName);
  CBGroup->SetText(instrument->Group);
  SetProgram(instrument->Fields.Program);
  // Kinds above 2 are shown as kind 2.
  accolade_ = std::min<int>(instrument->Fields.AccoladeKind, 2);
  // More than 6 lines selects the last item, 6.
  CBLineCount->SetItemIndex(std::min<int>(instrument->Fields.LineCount, 6));
  UDStaffCount->SetPosition(std::clamp<int>(instrument->Fields.StaffCount, 1, 3));
  UDOrder->SetPosition(instrument->Fields.Order);
  // Clefs past the instrument's staff count start at 1, so raising the staff count in the dialog
  // shows clef 1 on the new buttons.
  for (int i = 0; i < 3; ++i) clefs_[i] = i < instrument->Fields.StaffCount ? instrument->GetClef(i) : 1;
  switch (instrument->Fields.AccoladeScope) {
    case 1: RGAccoladeInstrument->SetChecked(true); break;
    case 2: RGAccoladeGroup->SetChecked(true); break;
    default: RGAccoladeNone->SetChecked(true); break;
  }
  // The instrument's records are looked up among the presets by value. Without presets the result
  // is -1, which the +1 offset turns into item 0, the no-transposition text; a found index n
  // becomes item n+1.
  const int preset = transports_ ? transports_->IndexOfValues(static_cast<int>(instrument->Transports.size()),
                                                              instrument->Transports.data())
                                 : -1;
  CBTransport->SetItemIndex(preset + 1);
  CBTab->SetChecked(instrument->Fields.Tablature != 0);
  UpdateClefs();
  // The char buttons draw from clefs_ and accolade_, so they must be redrawn after those change.
  for (TECCharButton* b : {CBClef1, CBClef2, CBClef3, CBAccolade}) b->Invalidate();
}

std::string TFInstrumentProperties::MissingText() const {
  std::string text;
  if (Trim(EName->Text()).empty()) text += FLInstrumentProperties->GetMessage(kNameMissing);
  if (Trim(CBGroup->Text()).empty()) {
    // Two missing fields are joined by a newline, giving the name message and the group message on
    // separate lines.
    if (!text.empty()) text += "\n";
    text += FLInstrumentProperties->GetMessage(kGroupMissing);
  }
  return text;
}

bool TFInstrumentProperties::Store() {
  const std::string missing = MissingText();
  if (!missing.empty()) {
    // The warning text gets a trailing "!", and nothing is written to the instrument.
    ShowMessageBlock(FLInstrumentProperties->GetMessage(kMissingTitle), missing + "!", kMessageWarning,
                     kMessageOk);
    return false;
  }
  // Without an instrument the values pass the check but go nowhere; OK still closes.
  if (!instrument_) return true;
  TQSInstrumentDescription& d = *instrument_;
  d.Name = EName->Text();
  d.ShortName = EBrief->Text();
  d.Group = CBGroup->Text();
  d.Fields.AccoladeKind = static_cast<uint8_t>(accolade_);
  d.Fields.Order = static_cast<uint8_t>(TypedNumber(*EOrder, *UDOrder));
  d.Fields.Program = static_cast<uint8_t>(program_);
  // An ItemIndex of -1 (no selection) is stored as 0 lines.
  d.Fields.LineCount = static_cast<uint8_t>(std::max(0, CBLineCount->ItemIndex()));
  const int staves = TypedNumber(*EStaffCount, *UDStaffCount);
  d.SetStaffCount(static_cast<uint8_t>(staves));
  // Only the clefs of the staves in use are written; the clefs of hidden buttons are dropped.
  for (int i = 0; i < staves; ++i) d.SetClef(i, static_cast<uint8_t>(clefs_[i]));
  // Undoes the +1 offset: item 0 gives -1, which clears the instrument's transposition.
  const int preset = CBTransport->ItemIndex() - 1;
  const TQSTransportDescription* chosen = transports_ && preset >= 0 ? transports_->Get(preset) : nullptr;
  if (chosen)
    d.SetTransport(chosen->Count(), chosen->Values.data());
  else
    d.SetTransport(0, nullptr);
  d.Fields.Tablature = CBTab->Checked() ? 1 : 0;
  // Maps the radio buttons back to 0, 1 or 2; when neither of the first two is checked the value
  // is 2.
  d.Fields.AccoladeScope = RGAccoladeNone->Checked() ? 0 : RGAccoladeInstrument->Checked() ? 1 : 2;
  return true;
}

// ------------------------------------------------------ the lists

TFLibraryList::TFLibraryList(TComponent* owner, const char* name, const char* settingsSection)
    : TForm(owner), section_(settingsSection) {
  SetName(name);
  SetBorderStyle(bsSizeable);
  SetPosition(poScreenCenter);
  SetClientWidth(380);
  SetClientHeight(300);
  ApplySkinTemplate(*this, skinkind::Normal);
  // Defaults: Save does nothing until a list sets it, and Confirm asks with a yes/no box and is
  // true only on Yes.
  Save = [] {};
  Confirm = [](const std::string& title, const std::string& question) {
    return ShowMessageBlock(title, question, kMessageQuestion, kMessageYes | kMessageNo) == mrYes;
  };
}

// Bounds are stored under the section the derived list passed in.
TFLibraryList::~TFLibraryList() { StoreFormBounds(*this, ProgramSettings(), section_); }

// Closed otherwise than by Close: the library is as it was when the list
// opened, the same as its file.
void TFLibraryList::RestoreUnlessClosed() {
  // Nothing is undone when the library is unchanged, when Close ended the list (Close has already
  // saved), or when no snapshot was taken.
  if (!changed_ || closedByButton_ || !opened_) return;
  try {
    // Uses the same lossless text scope as TakeSnapshot, so the texts read back match the texts
    // written.
    TLosslessTextScope snapshot;
    // Rewinds the stream before the snapshot is read back.
    opened_->SetPosition(0);
    Restore(*opened_);
  } catch (...) {
  }
  // A failed reload is caught so it cannot leave the destructor; the flag is cleared either way.
  changed_ = false;
}

void TFLibraryList::BuildButtons(const char* languageName) {
  // The width of 290 is only a start; ListResized sets the real width from the client width.
  LVNames = Make<TListView>(this, this, "LVNames", 0, 0, 290, 300);
  LVNames->SetViewStyle(vsReport);
  LVNames->SetMultiSelect(true);
  LVNames->SetReadOnly(true);
  MakeControls(*this, {
      Row(BBAdd, "BBAdd", 298, 8, 80, 25),
      Row(BBEdit, "BBEdit", 298, 40, 80, 25),
      Row(BBDelete, "BBDelete", 298, 72, 80, 25),
      Row(BBOk, "BBOk", 298, 104, 80, 25),
  });
  BBAdd->OnClick = [this](TObject*) { AddEntry(); };
  BBEdit->OnClick = [this](TObject*) { EditEntry(); };
  BBDelete->OnClick = [this](TObject*) { DeleteEntries(); };
  BBOk->OnClick = [this](TObject*) { CloseList(); };
  language_ = MakeFormLanguage(this, languageName);
  KeyPreview = true;
  // Esc closes with Cancel and no Save, so the derived destructor restores the snapshot.
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_ESCAPE) {
      key = 0;
      SetModalResult(mrCancel);
    }
  };
  OnResize = [this](TObject*) { ListResized(); };
  RestoreFormPlace(*this, ProgramSettings(), section_);
  // Runs once directly so the layout fits the restored size even if no resize event follows.
  ListResized();
}

void TFLibraryList::ListResized() {
  // Guards against calls made before BuildButtons has created the controls.
  if (!LVNames || !BBOk) return;
  const int buttonWidth = BBOk->Width();
  // A client width of 380 with 80-wide buttons gives a 296-wide list and puts the buttons at
  // x=298, keeping their tops and heights.
  LVNames->SetBounds(0, 0, std::max(0, ClientWidth() - buttonWidth - 4), ClientHeight());
  for (TButton* b : {BBAdd, BBEdit, BBDelete, BBOk}) b->SetBounds(ClientWidth() - buttonWidth - 2, b->Top(), buttonWidth, b->Height());
}

int TFLibraryList::SelectedIndex() const {
  // Returns the lowest selected index by a linear scan.
  for (int i = 0; i < LVNames->ItemCount(); ++i)
    if (LVNames->Selected(i)) return i;
  return -1;
}

void TFLibraryList::TakeSnapshot() {
  // Replaces any earlier snapshot.
  opened_ = std::make_unique<TMemoryStream>();
  // Kept in memory only: every text comes back as it was.
  TLosslessTextScope snapshot;
  Snapshot(*opened_);
}

void TFLibraryList::DeleteEntries() {
  std::vector<int> selected;
  for (int i = 0; i < LVNames->ItemCount(); ++i)
    if (LVNames->Selected(i)) selected.push_back(i);
  if (selected.empty()) return;
  // For one entry its caption is put into the kDeleteOne text through Format; for several the
  // fixed kDeleteSeveral text is used.
  const std::string question =
      selected.size() == 1 ? Format(language_->GetMessage(kDeleteOne).c_str(),
                                    LVNames->ItemCaption(selected[0]).c_str())
                           : language_->GetMessage(kDeleteSeveral);
  // With no Confirm set, nothing is deleted.
  if (!Confirm || !Confirm(language_->GetMessage(kDeleteTitle), question)) return;
  // Removes from the highest index down so the lower indices still name the same entries; for
  // {1,3}, 3 goes first and then 1.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) RemoveEntry(*it);
  MarkChanged();
  // Selects the row where the first deleted entry was, or the last row if that is past the end;
  // deleting every entry gives -1 and no selection.
  FillList(std::min(selected.front(), EntryCount() - 1));
}

void TFLibraryList::CloseList() {
  // Set before Save so the destructor skips the restore even though the list changed.
  closedByButton_ = true;
  if (changed_ && Save) Save();
  SetModalResult(mrOk);
}

// The transpositions, in the order they were made.
TFTransportList::TFTransportList(TComponent* owner, TQSTransports& library)
    : TFLibraryList(owner, "FTransportList", "FTransportList"), library_(library) {
  BuildButtons("FLTransport");
  auto& column = *static_cast<TListColumn*>(LVNames->Columns.Add());
  // Message 3 of the list's language heads the single column.
  column.Caption = language_->GetMessage(3);
  column.Width = 270;
  LVNames->ColumnsChanged();
  // Save writes the library file; EditPreset runs TFTransportProperties modally on the preset
  // itself.
  Save = [this] { library_.SaveToFile(); };
  EditPreset = [](TQSTransportDescription& preset) {
    TFTransportProperties dialog(nullptr);
    dialog.SetTransport(&preset);
    return dialog.ShowModal() == mrOk;
  };
  // The snapshot is taken before any edit, so leaving without Close returns the library to this
  // state.
  TakeSnapshot();
  FillList(0);
}

// Called here rather than in the base destructor, where the virtual Restore could no longer reach
// this class's override.
TFTransportList::~TFTransportList() { RestoreUnlessClosed(); }

int TFTransportList::EntryCount() const { return library_.Count(); }

void TFTransportList::RemoveEntry(int index) {
  // Indices out of range are ignored.
  if (index >= 0 && index < library_.Count()) library_.Items.erase(library_.Items.begin() + index);
}

void TFTransportList::FillList(int selected) {
  LVNames->Clear();
  for (const auto& preset : library_.Items) LVNames->AddItem(preset->Name);
  // A selection out of range leaves no row selected.
  if (selected >= 0 && selected < LVNames->ItemCount()) LVNames->SetItemIndex(selected);
}

void TFTransportList::AddEntry() {
  auto preset = std::make_unique<TQSTransportDescription>();
  // The new preset is edited before it joins the library; Cancel drops it without adding it.
  if (!EditPreset || !EditPreset(*preset)) return;
  library_.Items.push_back(std::move(preset));
  MarkChanged();
  // New presets go at the end and are selected.
  FillList(library_.Count() - 1);
}

void TFTransportList::EditEntry() {
  const int index = SelectedIndex();
  TQSTransportDescription* preset = library_.Get(index);
  // The edit goes on only when Get returns a preset. OK on the dialog has already written into the
  // preset, so only the flag and the list need updating.
  if (!preset || !EditPreset || !EditPreset(*preset)) return;
  MarkChanged();
  FillList(index);
}

void TFTransportList::Snapshot(TMemoryStream& s) const { library_.SaveToStream(s); }

void TFTransportList::Restore(TMemoryStream& s) {
  // Cleared first so the library holds only what the stream brings back.
  library_.Items.clear();
  library_.LoadFromStream(s);
}

// The instruments, in the order the list put them.
TFInstrumentList::TFInstrumentList(TComponent* owner, TQSInstruments& library, const TQSTransports* transports)
    : TFLibraryList(owner, "FInstrumentList", "FInstrumentList"), library_(library), transports_(transports) {
  BuildButtons("FLInstrument");
  // Two columns taken from messages 3 and 4: the name at 160 and the group at 110.
  for (int i = 0; i < 2; ++i) {
    auto& column = *static_cast<TListColumn*>(LVNames->Columns.Add());
    column.Caption = language_->GetMessage(3 + i);
    column.Width = i == 0 ? 160 : 110;
  }
  LVNames->ColumnsChanged();
  Save = [this] { library_.SaveToFile(); };
  EditInstrument = [this](TQSInstrumentDescription& instrument) {
    // The dialog gets this library for its group list and, for its transposition box, the presets
    // given to the list.
    TFInstrumentProperties dialog(nullptr, &library_, transports_);
    dialog.SetInstrument(&instrument);
    return dialog.ShowModal() == mrOk;
  };
  TakeSnapshot();
  FillList(0);
}

TFInstrumentList::~TFInstrumentList() { RestoreUnlessClosed(); }

int TFInstrumentList::EntryCount() const { return library_.Count(); }

void TFInstrumentList::RemoveEntry(int index) {
  if (index >= 0 && index < library_.Count()) library_.Items.erase(library_.Items.begin() + index);
}

void TFInstrumentList::FillList(int selected) {
  LVNames->Clear();
  for (const auto& instrument : library_.Items) LVNames->AddItem(instrument->Name, {instrument->Group});
  if (selected >= 0 && selected < LVNames->ItemCount()) LVNames->SetItemIndex(selected);
}

void TFInstrumentList::AddEntry() {
  auto instrument = std::make_unique<TQSInstrumentDescription>();
  if (!EditInstrument || !EditInstrument(*instrument)) return;
  // After the selected instrument, or first when none is selected.
  const int at = SelectedIndex() + 1;
  // With entry 2 selected, the new instrument goes to index 3; the clamp keeps the insert position
  // within 0..Count.
  library_.Items.insert(library_.Items.begin() + std::clamp(at, 0, library_.Count()), std::move(instrument));
  MarkChanged();
  // Selects the inserted instrument.
  FillList(std::clamp(at, 0, library_.Count() - 1));
}

void TFInstrumentList::EditEntry() {
  const int index = SelectedIndex();
  TQSInstrumentDescription* instrument = library_.Get(index);
  if (!instrument || !EditInstrument || !EditInstrument(*instrument)) return;
  MarkChanged();
  FillList(index);
}

void TFInstrumentList::Snapshot(TMemoryStream& s) const { library_.SaveToStream(s); }

void TFInstrumentList::Restore(TMemoryStream& s) {
  // Cleared first so the library holds only what the stream brings back.
  library_.Items.clear();
  library_.LoadFromStream(s);
}

// ------------------------------------------------------ formshot

void RegisterLibraryDialogForms() {
  // The samples' libraries live as long as the program.
  static TQSTransports transports;
  static TQSInstruments instruments;
  // Samples are added only on the first call, so registering again adds no duplicates.
  if (transports.Count() == 0) {
    transports.Add()->Name = "B-flat";
    transports.Items[0]->Values.assign(1, MakeTransportRecord(-2));
    transports.Add()->Name = "E-flat";
    transports.Items[1]->Values.assign(1, MakeTransportRecord(3));
    TQSInstrumentDescription* clarinet = instruments.Add();
    clarinet->Name = "Clarinet";
    clarinet->ShortName = "Cl.";
    clarinet->Group = "Woodwinds";
    clarinet->Fields.Program = 71;
    TQSInstrumentDescription* piano = instruments.Add();
    piano->Name = "Piano";
    piano->Group = "Keyboards";
    piano->SetStaffCount(2);
    piano->SetClef(0, 1);
    piano->SetClef(1, 5);
  }
  RegisterForm("FTransportList", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFTransportList>(nullptr, transports);
    // Save is emptied so these sample forms never write a file.
    form->Save = [] {};
    return form;
  });
  RegisterForm("FInstrumentList", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFInstrumentList>(nullptr, instruments, &transports);
    form->Save = [] {};
    return form;
  });
  RegisterForm("FTransportProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFTransportProperties>(nullptr);
    // Relies on the samples above: item 0 is the first preset, and below item 1 is the two-staff
    // instrument.
    form->SetTransport(transports.Items[0].get());
    return form;
  });
  RegisterForm("FInstrumentProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFInstrumentProperties>(nullptr, &instruments, &transports);
    form->SetInstrument(instruments.Items[1].get());
    return form;
  });
}

}  // namespace qs
