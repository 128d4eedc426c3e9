/*
 * A dialog that edits the guitar library in place, working on a list of guitars held by the
 * caller. It shows the selected guitar's string and fret counts, sound, transposition, pairing,
 * tunings and chord frames, and writes each edit straight into that guitar, marking it Modified.
 * ShowGuitar refills the controls from the selection with filling_ set, so the handlers of the
 * counters, the transposition and the pairing do not write the shown values back. Tuning cells
 * open a pitch chooser that reports through TuningChosen. Chord frames are edited in a modal
 * TFFrameEditor and copied into the guitar only when it closes with OK.
 */
#include "chords/guitarlist.h"

#include <algorithm>

#include "base/strings.h"
#include "chords/chordname.h"
#include "chords/framedialogs.h"
#include "chords/frameeditor.h"
#include "chords/guitar.h"
#include "palettes/libraryfile.h"
#include "palettes/symbolpickers.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/gridstring.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/names.h"
#include "palettes/pitchpicker.h"

namespace qs {

namespace {

constexpr const char* kSection = "FGuitarList";
constexpr const char* kRecord = "FGuitarList";
constexpr const char* kHelpTopic = "GuitarProp";
constexpr int kNoTransport = 5;  // the message naming entry 0

// The chord's name as one string: the text of each fragment from BuildChordName, joined in order.
// It is both the row caption and the sort key of the chord list.
std::string ChordCaption(const TQSGuitarFrame& frame) {
  std::vector<TQSChordFragment> fragments;
  BuildChordName(frame.Code, fragments);
  std::string caption;
  for (const TQSChordFragment& f : fragments) caption += f.Text;
  return caption;
}

// Two columns: a read-only string number and a pitch cell whose ellipsis button raises
// OnEditButtonClick, which opens the pitch chooser.
TECStringGrid* MakeTuningGrid(TForm& form, const char* name, int left, int top) {
  auto* grid = Make<TECStringGrid>(&form, &form, name, left, top, 80, 118);
  grid->SetColCount(2);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetDefaultRowHeight(18);
  TECStringColumn& number = grid->Columns().Add();
  number.EditStyle = ECStringGrid::esReadOnly;
  number.SetWidth(24);
  TECStringColumn& pitch = grid->Columns().Add();
  pitch.EditStyle = ECStringGrid::esEllipsis;
  pitch.SetWidth(52);
  grid->SetOptions(grid->Options() | goEditing);
  return grid;
}

}  // namespace

TFGuitarList::TFGuitarList(TComponent* owner, TSettings* settings, TGuitars& guitars,
                           std::vector<TGuitarTransport> transports)
    : TForm(owner), settings_(settings), guitars_(guitars), transports_(std::move(transports)) {
  SetName("FGuitarList");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(518);
  SetClientHeight(355);
  ApplySkinTemplate(*this, skinkind::Normal);
  // In the order of the Tab key: the guitars, the selected one's
  // properties, its chord frames, the buttons.
  MakeControls(*this, {
      Row(LGuitars, "LGuitars", 8, 6, 190, 16),
      Row(LVGuitars, "LVGuitars", 8, 24, 190, 286).Tab(),
  });
  MakeGuitarProperties();
  MakeControls(*this, {
      Row(LChords, "LChords", 414, 8, 96, 16),
      Row(LVChords, "LVChords", 414, 26, 96, 256),
      Row(SBAddChord, "SBAddChord", 414, 286, 30, 22),
      Row(SBEditChord, "SBEditChord", 447, 286, 30, 22),
      Row(SBDeleteChord, "SBDeleteChord", 480, 286, 30, 22),
      Row(BBAdd, "BBAdd", 8, 322, 90, 25),
      Row(BBDelete, "BBDelete", 104, 322, 90, 25),
      Row(BBHelp, "BBHelp", 354, 322, 75, 25),
  });
  // Closing with this button returns mrOk. The edits are already in the guitars by then.
  BBClose = MakeOkButton(this, 435, 322);
  BBClose->SetName("BBClose");
  BBClose->ModalResult = mrOk;
  ShapeControls();
  HookHandlers();
  SetFormHelpTopic(Name(), kHelpTopic);  // F1
  MakeFormLanguage(this, "FLGuitarList");
  // The transport entries must exist before FillGuitarList, because its ShowGuitar selects the
  // guitar's entry in CBTransport.
  FillTransportList();
  RestoreFormPlace(*this, settings_, kSection);
  FillGuitarList();
}

// The counters and the tuning grids are made where they stand in the order
// of the Tab key.
void TFGuitarList::MakeGuitarProperties() {
  MakeControls(*this, {
      Row(LStringCount, "LStringCount", 210, 8, 100, 16),
      Row(EStringCount, "EStringCount", 316, 4, 40, 22),
  });
  // The up-down allows 3 to kMaxStrings, the same range that SetStringCount clamps to.
  UDStringCount = MakeUpDown(this, this, "UDStringCount", EStringCount, 3, TQSGuitarDescription::kMaxStrings);
  MakeControls(*this, {
      Row(LFretCount, "LFretCount", 210, 36, 100, 16),
      Row(EFretCount, "EFretCount", 316, 32, 40, 22),
  });
  UDFretCount = MakeUpDown(this, this, "UDFretCount", EFretCount, 3, TQSGuitarDescription::kMaxFrets);
  MakeControls(*this, {
      Row(LInstrument, "LInstrument", 210, 62, 200, 16),
      Row(EInstrument, "EInstrument", 210, 78, 172, 22),
      Row(SBInstrument, "SBInstrument", 384, 77, 26, 24),
      Row(LTransport, "LTransport", 210, 106, 200, 16),
      Row(CBTransport, "CBTransport", 210, 122, 200, 22),
      Row(CBDouble, "CBDouble", 210, 150, 200, 20),
      Row(LTurning, "LTurning", 210, 174, 190, 16),
  });
  // The second grid, for the paired strings, stands beside the first and is shown only for a
  // paired guitar.
  SGTuning = MakeTuningGrid(*this, "SGTuning", 210, 192);
  SGSTuning = MakeTuningGrid(*this, "SGSTuning", 310, 192);
}

// No transposition, then the presets in the library's order.
void TFGuitarList::FillTransportList() {
  TStringList entries;
  // Entry 0 means no transposition, so preset i sits at entry i + 1. TransportEntryOf and
  // SetTransportEntry count the same way.
  entries.Add(LanguageMessage(kRecord, kNoTransport));
  for (const TGuitarTransport& t : transports_) entries.Add(t.Name);
  CBTransport->SetItems(entries);
}

void TFGuitarList::ShapeControls() {
  // One column of names: a header over it would say nothing.
  LVGuitars->SetShowColumnHeaders(false);
  LVGuitars->SetViewStyle(vsReport);
  static_cast<TListColumn*>(LVGuitars->Columns.Add())->Width = 170;
  LVGuitars->ColumnsChanged();
  EInstrument->SetReadOnly(true);
  SBInstrument->SetCaption("...");
  for (TControl* c : std::initializer_list<TControl*>{EInstrument, SBInstrument}) c->SetShowHint(true);
  // A drop-down list: an entry can be picked but not typed.
  CBTransport->SetStyle(csDropDownList);
  LVChords->SetShowColumnHeaders(false);
  LVChords->SetViewStyle(vsReport);
  LVChords->SetReadOnly(true);
  static_cast<TListColumn*>(LVChords->Columns.Add())->Width = 80;
  LVChords->ColumnsChanged();
  SBAddChord->SetCaption("+");
  SBEditChord->SetCaption("...");
  SBDeleteChord->SetCaption("\xE2\x88\x92");
  for (TECCharButton* b : {SBAddChord, SBEditChord, SBDeleteChord}) {
    b->SetFlat(false);
    b->SetShowHint(true);
  }
}

void TFGuitarList::HookHandlers() {
  LVGuitars->OnSelectItem = [this](TObject*) { ShowGuitar(); };
  LVGuitars->OnEdited = [this](TObject*, int index, std::string& text) {
    // Renaming keeps the guitar's file. Only a changed text comes here, so
    // a shipped guitar's name left as it is shown keeps its file's name.
    if (index >= 0 && index < static_cast<int>(guitars_.size())) guitars_[static_cast<size_t>(index)]->Name = text;
  };
  EStringCount->OnChange = [this](TObject*) {
    // Text that is not a number falls back to the up-down's position.
    if (!filling_) SetStringCount(StrToIntSafe(Trim(EStringCount->Text()), UDStringCount->Position()));
  };
  EFretCount->OnChange = [this](TObject*) {
    if (!filling_) SetFretCount(StrToIntSafe(Trim(EFretCount->Text()), UDFretCount->Position()));
  };
  SBInstrument->OnClick = [this](TObject*) {
    const TQSGuitarDescription* g = SelectedGuitar();
    if (!g) return;
    // The chooser starts at the guitar's sound, with its none entry hidden.
    TFChooseTembr chooser(this, settings_);
    chooser.SetNoneVisible(false);
    chooser.SetTembr(g->Timbre);
    if (chooser.ShowModal() == mrOk) SetTimbre(chooser.GetTembr());
  };
  CBTransport->OnChange = [this](TObject*) {
    if (!filling_) SetTransportEntry(CBTransport->ItemIndex());
  };
  CBDouble->OnClick = [this](TObject*) {
    TQSGuitarDescription* g = SelectedGuitar();
    if (!g || filling_) return;
    // Pairing only toggles the flag and the second grid; the second tuning itself is kept either
    // way.
    g->Paired = CBDouble->Checked() ? 1 : 0;
    g->Modified = true;
    SGSTuning->SetVisible(CBDouble->Checked());
  };
  SGTuning->OnEditButtonClick = [this](TObject*) { OpenPitchChooser(false); };
  SGSTuning->OnEditButtonClick = [this](TObject*) { OpenPitchChooser(true); };
  SBAddChord->OnClick = [this](TObject*) { EditFrame(nullptr); };
  SBEditChord->OnClick = [this](TObject*) {
    if (TQSGuitarFrame* f = SelectedFrame()) EditFrame(f);
  };
  SBDeleteChord->OnClick = [this](TObject*) { DeleteFrame(); };
  BBAdd->OnClick = [this](TObject*) {
    TFGetName prompt(nullptr, nullptr);
    // The prompt calls ValidateName to check the typed name, and ValidateName shows its own
    // warning when it refuses.
    prompt.OnValidate = [this, &prompt](TObject*) { return ValidateName(prompt.EName->Text()); };
    if (prompt.ShowModal() == mrOk) AddGuitar(Trim(prompt.EName->Text()));
  };
  BBDelete->OnClick = [this](TObject*) { DeleteGuitar(); };
  BBHelp->OnClick = [](TObject*) { ShowHelpTopic(kHelpTopic); };
  // KeyPreview lets the form see Escape before the focused control does. Zeroing the key keeps it
  // from reaching that control.
  KeyPreview = true;
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    key = 0;
    SetModalResult(mrCancel);
  };
}

int TFGuitarList::AskUser(int title, int text, const std::string& argument, uint8_t icon, uint16_t buttons) {
  const std::string t = LanguageMessage(kRecord, title);
  const std::string m = Format(LanguageMessage(kRecord, text).c_str(), argument.c_str());
  // Ask, when set, replaces the message box, so the questions can be answered without showing one.
  // Both receive the translated title and the text with the argument formatted in.
  return Ask ? Ask(t, m, icon, buttons) : ShowMessageBlock(t, m, icon, buttons);
}

TQSGuitarDescription* TFGuitarList::SelectedGuitar() const {
  const int i = LVGuitars->ItemIndex();
  return i >= 0 && i < static_cast<int>(guitars_.size()) ? guitars_[static_cast<size_t>(i)].get() : nullptr;
}

TQSGuitarFrame* TFGuitarList::SelectedFrame() const {
  const int i = LVChords->ItemIndex();
  // Row indexes follow shownFrames_, which is in the sorted order, not the order of the guitar's
  // Frames.
  return i >= 0 && i < static_cast<int>(shownFrames_.size()) ? shownFrames_[static_cast<size_t>(i)] : nullptr;
}

void TFGuitarList::FillGuitarList() {
  LVGuitars->Clear();
  for (const std::string& name : ShownGuitarNames(guitars_)) LVGuitars->AddItem(name);
  // The first guitar is selected so that ShowGuitar has one to show. With no guitars, ShowGuitar
  // still runs and clears the chord list.
  if (!guitars_.empty()) LVGuitars->SetItemIndex(0);
  ShowGuitar();
}

int TFGuitarList::StringOfRow(int row) const {
  const TQSGuitarDescription* g = SelectedGuitar();
  // The grids list strings from the highest down: with 6 strings, row 0 is string 5 and row 5 is
  // string 0. Gives -1 when no guitar is selected.
  return g ? g->StringCount - row - 1 : -1;
}

void TFGuitarList::FillTuning() {
  const TQSGuitarDescription* g = SelectedGuitar();
  const int n = g ? g->StringCount : 0;
  for (TECStringGrid* grid : {SGTuning, SGSTuning}) {
    // A grid keeps at least one row even without a guitar.
    grid->SetRowCount(std::max(1, n));
    for (int r = 0; r < n; ++r) {
      // The number column counts down from n, so row 0 of a six-string guitar reads 6.
      grid->SetCells(0, r, std::to_string(n - r));
      // Both grids are filled whether the second one is shown or not, so toggling the pairing
      // needs no refill.
      grid->SetCells(1, r, PitchText(grid == SGTuning ? g->GetTuning(n - r - 1) : g->GetSecondTuning(n - r - 1)));
    }
    grid->Invalidate();
  }
}

void TFGuitarList::FillChords() {
  LVChords->Clear();
  shownFrames_.clear();
  const TQSGuitarDescription* g = SelectedGuitar();
  if (!g) return;
  // Kept sorted by the chord's name.
  std::vector<std::pair<std::string, TQSGuitarFrame*>> rows;
  for (const auto& f : g->Frames) rows.emplace_back(ChordCaption(*f), f.get());
  // The sort is stable, so frames with the same chord name keep the guitar's order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [caption, frame] : rows) {
    LVChords->AddItem(caption);
    // shownFrames_ grows in step with the rows, which SelectedFrame relies on.
    shownFrames_.push_back(frame);
  }
  if (!rows.empty()) LVChords->SetItemIndex(0);
}

void TFGuitarList::ShowGuitar() {
  const TQSGuitarDescription* g = SelectedGuitar();
  // filling_ keeps the guarded change handlers from writing these shown values back into the
  // guitar.
  filling_ = true;
  if (g) {
    UDStringCount->SetPosition(g->StringCount);
    EStringCount->SetText(std::to_string(g->StringCount));
    UDFretCount->SetPosition(g->FretCount);
    EFretCount->SetText(std::to_string(g->FretCount));
    CBDouble->SetChecked(g->Paired != 0);
    EInstrument->SetText(InstrumentName(g->Timbre));
    CBTransport->SetItemIndex(TransportEntryOf(*g));
  }
  // Also hidden when nothing is selected.
  SGSTuning->SetVisible(g && g->Paired != 0);
  filling_ = false;
  FillTuning();
  FillChords();
}

void TFGuitarList::SetStringCount(int count) {
  TQSGuitarDescription* g = SelectedGuitar();
  if (!g) return;
  // The dialog's lower bound is 3 strings, above the description's own lower bound of 0.
  // FillTuning follows because the rows change with the count.
  g->SetStringCount(std::clamp(count, 3, static_cast<int>(TQSGuitarDescription::kMaxStrings)));
  g->Modified = true;
  FillTuning();
}

void TFGuitarList::SetFretCount(int count) {
  TQSGuitarDescription* g = SelectedGuitar();
  if (!g) return;
  g->SetFretCount(std::clamp(count, 3, static_cast<int>(TQSGuitarDescription::kMaxFrets)));
  g->Modified = true;
}

void TFGuitarList::SetTimbre(int program) {
  TQSGuitarDescription* g = SelectedGuitar();
  // Only General MIDI programs 0 to 127 are taken.
  if (!g || program < 0 || program > 127) return;
  g->Timbre = static_cast<uint8_t>(program);
  g->Modified = true;
  EInstrument->SetText(InstrumentName(program));
}

int TFGuitarList::TransportEntryOf(const TQSGuitarDescription& guitar) const {
  const std::vector<TQSTransportRecord>& own = guitar.Transports;
  // A guitar with no transposition shows entry 0.
  if (own.empty()) return 0;
  for (size_t i = 0; i < transports_.size(); ++i) {
    const std::vector<TQSTransportRecord>& v = transports_[i].Values;
    // A preset matches when the guitar's records are a leading part of its values, e.g. own {a}
    // matches a preset {a, b}. The first match wins, and a guitar that matches none shows entry 0.
    if (v.size() >= own.size() && std::equal(own.begin(), own.end(), v.begin())) return static_cast<int>(i) + 1;
  }
  return 0;
}

void TFGuitarList::SetTransportEntry(int entry) {
  TQSGuitarDescription* g = SelectedGuitar();
  if (!g) return;
  // Entry 0, or any entry outside the presets, clears the transposition. Otherwise the preset's
  // values are copied into the guitar.
  if (entry <= 0 || entry > static_cast<int>(transports_.size())) {
    g->SetTransport(0, nullptr);
  } else {
    const std::vector<TQSTransportRecord>& v = transports_[static_cast<size_t>(entry - 1)].Values;
    g->SetTransport(static_cast<int>(v.size()), v.data());
  }
  g->Modified = true;
  // Setting the index under filling_ keeps CBTransport's OnChange from calling back into this
  // method.
  filling_ = true;
  CBTransport->SetItemIndex(std::clamp(entry, 0, static_cast<int>(transports_.size())));
  filling_ = false;
}

void TFGuitarList::TuningChosen(bool second, int row, uint8_t pitch) {
  TQSGuitarDescription* g = SelectedGuitar();
  // The row is the one the chooser was opened for, mapped to its string.
  const int string = StringOfRow(row);
  if (!g || string < 0) return;
  if (second) g->SetSecondTuning(string, pitch);
  else g->SetTuning(string, pitch);
  g->Modified = true;
  (second ? SGSTuning : SGTuning)->SetCells(1, row, PitchText(pitch));
  (second ? SGSTuning : SGTuning)->Invalidate();
}

void TFGuitarList::OpenPitchChooser(bool second) {
  TECStringGrid* grid = second ? SGSTuning : SGTuning;
  const int row = grid->Row();
  if (!SelectedGuitar() || row < 0) return;
  // Shown without ShowModal; the choice comes back through OnChoose. The row is captured when the
  // chooser opens, so a later choice goes to that row even if the grid's selection moves.
  auto* chooser = new TFChoosePitch(nullptr);
  chooser->SetPopupParent(this);  // the dialog runs modal
  // The start pitch is read back from the cell's text. A negative result from PitchOfText is taken
  // as 0.
  chooser->SetPitch(static_cast<uint8_t>(std::max(0, PitchOfText(grid->Cells(1, row)))));
  chooser->OnChoose = [this, second, row](TFChoosePitch*, uint8_t pitch) { TuningChosen(second, row, pitch); };
  // Right edge at the cell's, top at its bottom.
  const TRect cell = grid->CellRect(1, row);
  const TPoint corner = grid->ClientToScreen(TPoint{cell.Right, cell.Bottom});
  chooser->SetBounds(corner.X - chooser->Width(), corner.Y, chooser->Width(), chooser->Height());
  chooser->Show();
}

bool TFGuitarList::ValidateName(const std::string& typed) {
  const std::string name = Trim(typed);
  if (name.empty()) {
    // Every warning uses title message 7. Text 0 is an empty name, 1 a name already taken, and 6 a
    // name that cannot be a file.
    AskUser(7, 0, "", kMessageWarning, kMessageOk);
    return false;
  }
  for (const auto& g : guitars_)
    if (SameText(g->Name, name) || SameText(ShownGuitarName(g->Name), name)) {
      AskUser(7, 1, name, kMessageWarning, kMessageOk);
      return false;
    }
  // The name becomes the guitar's file in the library folder.
  if (!IsLibraryEntryName(name) || !IsLibraryEntryName(name + ".gtr")) {
    AskUser(7, 6, name, kMessageWarning, kMessageOk);
    return false;
  }
  return true;
}

void TFGuitarList::AddGuitar(const std::string& name) {
  // The new description keeps its defaults (six strings, 24 frets, a nylon-guitar sound) and is
  // marked Modified. Its file is named after it.
  auto g = std::make_unique<TQSGuitarDescription>();
  g->Name = name;
  g->FileName = name + ".gtr";
  g->Modified = true;
  guitars_.push_back(std::move(g));
  LVGuitars->AddItem(name);
  // Appended, so it is the last row; it is then selected and shown.
  LVGuitars->SetItemIndex(static_cast<int>(guitars_.size()) - 1);
  ShowGuitar();
}

bool TFGuitarList::DeleteGuitar() {
  const int i = LVGuitars->ItemIndex();
  if (!SelectedGuitar()) return false;
  // The question names the guitar as the list shows it.
  if (AskUser(2, 3, LVGuitars->ItemCaption(i), kMessageQuestion, kMessageYes | kMessageNo) != mrYes) return false;
  // Erasing destroys the description. The previous guitar, or the first, is selected next.
  guitars_.erase(guitars_.begin() + i);
  LVGuitars->DeleteItem(i);
  if (!guitars_.empty()) LVGuitars->SetItemIndex(std::max(0, i - 1));
  ShowGuitar();
  return true;
}

bool TFGuitarList::DeleteFrame() {
  TQSGuitarDescription* g = SelectedGuitar();
  TQSGuitarFrame* f = SelectedFrame();
  const int i = LVChords->ItemIndex();
  if (!g || !f) return false;
  // The caption is read before the removal, because FillChords then rebuilds the rows.
  if (AskUser(2, 4, LVChords->ItemCaption(i), kMessageQuestion, kMessageYes | kMessageNo) != mrYes) return false;
  // The owner that RemoveFrame returns is dropped here, which destroys the frame.
  g->RemoveFrame(f);
  g->Modified = true;
  FillChords();
  // The row above the deleted one is selected, or the last row when the first was deleted.
  if (LVChords->ItemCount() > 0) LVChords->SetItemIndex(i > 0 ? i - 1 : LVChords->ItemCount() - 1);
  return true;
}

// A null frame means a new frame is being added.
void TFGuitarList::EditFrame(TQSGuitarFrame* frame) {
  TQSGuitarDescription* g = SelectedGuitar();
  if (!g) return;
  // The editor starts at the guitar's counts. For an existing frame it also gets the start fret,
  // the chord and the barres.
  TFFrameEditor editor(nullptr, settings_);
  TECFrameEditor& fe = *editor.FEFrame;
  fe.SetStringCount(g->StringCount);
  fe.SetFretCount(g->FretCount);
  if (frame) {
    fe.SetStartFret(frame->StartFret);
    editor.SetCode(frame->Code);
    for (int b = 0; b < static_cast<int>(frame->Barre.size()); ++b) fe.SetBarre(b, frame->Barre[static_cast<size_t>(b)]);
  }
  for (int s = 0; s < g->StringCount; ++s) {
    // Strings that the frame has no entry for start as default entries.
    TQSFrameString e = frame && frame->GetString(s) ? *frame->GetString(s) : TQSFrameString{};
    e.Further = g->GetTuning(s);  // the guitar's tuning as it is now
    fe.SetString(s, e);
  }
  // Cancelling leaves the guitar untouched. A new frame is added only after OK, so no empty frame
  // is left behind.
  if (editor.ShowModal() != mrOk) return;
  TQSGuitarFrame* target = frame ? frame : g->AddFrame();
  target->Code = editor.Code();
  target->StartFret = static_cast<uint8_t>(fe.StartFret());
  // The fret count is set before Barre is replaced with the editor's barres.
  target->SetUsedFretCount(static_cast<uint8_t>(fe.UsedFretCount()));
  target->Barre = fe.Barres();
  target->Strings = fe.Strings();
  g->Modified = true;
  // FillChords sorts by name again, so the edited frame is found by pointer and selected.
  FillChords();
  for (size_t i = 0; i < shownFrames_.size(); ++i)
    if (shownFrames_[i] == target) LVChords->SetItemIndex(static_cast<int>(i));
}

void RegisterGuitarListForms() {
  RegisterForm("FGuitarList", [](const std::string& language) -> std::unique_ptr<TCustomForm> {
    // Loaded on the first creation and kept for later ones; an empty library is read again at each
    // creation. The form is given no settings.
    static TFGuitarList::TGuitars guitars;  // lives as long as the program
    if (guitars.empty()) guitars = LoadGuitarLibrary(language).Guitars;
    return std::make_unique<TFGuitarList>(nullptr, nullptr, guitars);
  });
}

}  // namespace qs
