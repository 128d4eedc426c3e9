/*
 * Property dialogs for a piece, a part, a staff and a voice, built in code on a shared base form.
 * Each form's Set method loads an object's fields into the controls and returns at once for the
 * object already shown. Values packs the controls into a properties struct, and Apply, run by OK
 * before the modal result, passes it to the matching Set…Properties call on the object's score.
 * The base form handles the help context, button layout, skin, language and stored bounds. Each
 * constructor must call MakeButtons before replacing BBOk's handler, and RestoreBounds before it
 * reads language_.
 */
#include "dialogs/objectproperties.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/strings.h"
#include "chords/guitar.h"
#include "chords/guitarpalette.h"
#include "dialogs/libraries.h"
#include "layout/sounding.h"
#include "palettes/pitchpicker.h"
#include "palettes/symbolpickers.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"
#include "score/part.h"
#include "score/piece.h"
#include "uikit/formparts.h"
#include "uikit/gridstring.h"
#include "uikit/interface.h"
#include "uikit/names.h"

namespace qs {

namespace {

// A drop-down-only combo, 22 px high, filled with the given items; with an empty list the caller
// fills it later.
TComboBox* List(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                std::initializer_list<std::string> items) {
  TComboBox* box = Make<TComboBox>(owner, parent, name, left, top, width, 22);
  box->SetStyle(csDropDownList);
  TStringList list;
  for (const std::string& item : items) list.Add(item);
  box->SetItems(list);
  return box;
}

// Sixteen entries shown as 1..16, so the item index equals the channel number 0..15.
TComboBox* ChannelList(TComponent* owner, TWinControl* parent, int left, int top) {
  TComboBox* box = List(owner, parent, "CBChannel", left, top, 56, {});
  TStringList list;
  for (int c = 1; c <= 16; ++c) list.Add(std::to_string(c));
  box->SetItems(list);
  return box;
}

// The General MIDI picker, preset with program; false when cancelled.
bool ChooseProgram(TComponent* owner, TSettings* settings, bool none, int& program) {
  TFChooseTembr chooser(owner, settings);
  chooser.SetNoneVisible(none);
  chooser.SetTembr(program);
  if (chooser.ShowModal() != mrOk) return false;
  const int chosen = chooser.GetTembr();
  // A negative result is stored as 255, the value the voice form shows as no program; on cancel,
  // program is left as it was.
  program = chosen < 0 ? 255 : chosen;
  return true;
}

// The standard tuning of a guitar, string 1 (the lowest) first.
constexpr const char* kLineCounts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "12"};

}  // namespace

// ------------------------------------------------------------------ shared

TObjectPropertiesForm::TObjectPropertiesForm(TComponent* owner, TSettings* settings, const char* name,
                                             const char* helper)
    : TForm(owner), settings_(settings) {
  SetName(name);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  const std::string topic = helper;
  // An empty helper installs neither handler; the topic is captured by value because the string
  // dies with the constructor.
  if (!topic.empty()) {
    OnShow = [this, topic](TObject*) {
      ShowHelperContext({topic}, true, Left(), Top(), Width(), Height());
      // Focus returns to the form after the helper context is shown, if the form can take it.
      if (CanFocus()) SetFocus();
    };
    OnClose = [](TObject*, TCloseAction&) { ReturnHelperContext(); };
  }
}

TObjectPropertiesForm::~TObjectPropertiesForm() {
  // Bounds are saved under the form's name; RestoreBounds reads them back under the same name.
  StoreFormBounds(*this, settings_, Name());
}

void TObjectPropertiesForm::MakeButtons(int right, int top, const char* helpTopic) {
  const bool help = helpTopic && *helpTopic;
  // Buttons sit 80 px apart and end at right. With right 312 and no help, OK is at 157 and Cancel
  // at 237; with help, a third button goes at left + 160.
  int left = right - (help ? 3 : 2) * 80 + 5;
  BBOk = MakeOkButton(this, left, top);
  BBCancel = MakeCancelButton(this, left + 80, top);
  if (help) {
    const std::string topic = helpTopic;
    SetFormHelpTopic(Name(), topic);
    BBHelp = Make<TButton>(this, "BBHelp", left + 160, top, 75, 25);
    BBHelp->OnClick = [topic](TObject*) { ShowHelpTopic(topic); };
  }
  // This default only sets the modal result; the forms replace it afterwards so that Apply runs
  // first.
  BBOk->OnClick = [this](TObject*) { SetModalResult(mrOk); };
}

void TObjectPropertiesForm::RestoreBounds() {
  ApplySkinTemplate(*this, skinkind::Normal);
  // language_ is created here, so the part form's transport list, which reads message 0, must come
  // after this call.
  language_ = MakeFormLanguage(this, ("L" + Name()).c_str());
  RestoreFormPlace(*this, settings_, Name());
}

// ------------------------------------------------------------------ piece

TFPieceProperties::TFPieceProperties(TComponent* owner, TSettings* settings)
    : TObjectPropertiesForm(owner, settings, "FPieceProperties", "") {
  SetClientWidth(320);
  SetClientHeight(190);
  MakeLabel(this, this, "LName", 8, 12, 100);
  EName = Make<TEdit>(this, this, "EName", 112, 10, 200, 21);
  MakeLabel(this, this, "LTempo", 8, 42, 100);
  ETempo = Make<TEdit>(this, this, "ETempo", 112, 40, 50, 21);
  // Tempo 1..512, the same range SetPiece clamps to.
  UDTempo = MakeUpDown(this, this, "UDTempo", ETempo, 1, 512);
  CBAuftakt = Make<TCheckBox>(this, this, "CBAuftakt", 8, 74, 300, 20);
  MakeLabel(this, this, "LAufTaktNotes", 24, 104, 84);
  EAufTaktNotes = Make<TEdit>(this, this, "EAufTaktNotes", 112, 102, 40, 21);
  UDAufTaktNotes = MakeUpDown(this, this, "UDAufTaktNotes", EAufTaktNotes, 0, 12);
  MakeLabel(this, this, "LAuftaktSize", 180, 104, 60);
  CBAuftaktSize = List(this, this, "CBAuftaktSize", 244, 102, 56, {"2", "4", "8", "16"});
  CBAuftakt->OnClick = [this](TObject*) { UpdateEnabled(); };
  MakeButtons(312, 152, "");
  BBOk->OnClick = [this](TObject*) {
    Apply();
    SetModalResult(mrOk);
  };
  RestoreBounds();
  // Index 1 is "4", the default unit for a pickup.
  CBAuftaktSize->SetItemIndex(1);
  UpdateEnabled();
}

void TFPieceProperties::UpdateEnabled() {
  for (TControl* c : std::initializer_list<TControl*>{EAufTaktNotes, UDAufTaktNotes, CBAuftaktSize})
    c->SetEnabled(CBAuftakt->Checked());
}

void TFPieceProperties::SetPiece(TQSPiece* piece) {
  // The same piece returns without reloading, so edits in the form are kept; null only clears the
  // link.
  if (piece == piece_) return;
  piece_ = piece;
  if (!piece) return;
  EName->SetText(piece->Name);
  UDTempo->SetPosition(std::clamp(piece->Tempo(), 1, 512));
  const uint16_t word = piece->Auftakt();
  // The pickup word holds the notes in its high byte and the unit in its low byte; the box is
  // ticked when there is at least one note.
  CBAuftakt->SetChecked(word > 255);
  UDAufTaktNotes->SetPosition(std::clamp(word >> 8, 0, 12));
  // A unit missing from the list gives index −1, no selection, and Values then falls back to 4.
  CBAuftaktSize->SetItemIndex(CBAuftaktSize->Items().IndexOf(std::to_string(word & 255)));
  UpdateEnabled();
}

TPieceProperties TFPieceProperties::Values() const {
  TPieceProperties v;
  v.Name = EName->Text();
  v.Tempo = TypedNumber(*ETempo, *UDTempo);
  // Unticked stores 4, zero notes of unit 4. Ticked with 3 notes of unit 8 gives 8 | 3 << 8 = 776.
  v.Auftakt = 4;
  if (CBAuftakt->Checked()) {
    const int index = CBAuftaktSize->ItemIndex();
    const int unit = index >= 0 ? StrToIntSafe(CBAuftaktSize->Items()[index], 4) : 4;
    v.Auftakt = static_cast<uint16_t>(unit | TypedNumber(*EAufTaktNotes, *UDAufTaktNotes) << 8);
  }
  return v;
}

void TFPieceProperties::Apply() {
  if (piece_) SetPieceProperties(*piece_->Score(), *piece_, Values());
}

// ------------------------------------------------------------------ part

TFPartProperties::TFPartProperties(TComponent* owner, TSettings* settings, const TQSTransports* transports)
    : TObjectPropertiesForm(owner, settings, "FPartProperties", "PartProperties"), transports_(transports) {
  SetClientWidth(360);
  SetClientHeight(268);
  MakeLabel(this, this, "LName", 8, 12, 100);
  EName = Make<TEdit>(this, this, "EName", 112, 10, 240, 21);
  MakeLabel(this, this, "LInstrument", 8, 42, 100);
  EInstrument = Make<TEdit>(this, this, "EInstrument", 112, 40, 214, 21);
  EInstrument->SetReadOnly(true);
  SBInstrument = Make<TButton>(this, "SBInstrument", 328, 39, 24, 23);
  SBInstrument->SetShowHint(true);
  MakeLabel(this, this, "LChannel", 8, 72, 100);
  CBChannel = ChannelList(this, this, 112, 70);
  CBVolume = Make<TCheckBox>(this, this, "CBVolume", 8, 104, 100, 20);
  TBVolume = Make<TTrackBar>(this, this, "TBVolume", 108, 100, 200, 28);
  LVolumeValue = MakeLabel(this, this, "LVolumeValue", 314, 104, 38);
  CBPan = Make<TCheckBox>(this, this, "CBPan", 8, 138, 100, 20);
  TBPan = Make<TTrackBar>(this, this, "TBPan", 108, 134, 200, 28);
  LPanValue = MakeLabel(this, this, "LPanValue", 314, 138, 38);
  // Volume and pan run 0..127, and each slider updates its value label on change.
  for (TTrackBar* bar : {TBVolume, TBPan}) {
    bar->SetMin(0);
    bar->SetMax(127);
    bar->OnChange = [this](TObject*) { ShowValues(); };
  }
  CBMute = Make<TCheckBox>(this, this, "CBMute", 8, 170, 340, 20);
  MakeLabel(this, this, "LTransport", 8, 200, 100);
  CBTransport = List(this, this, "CBTransport", 112, 198, 240, {});
  MakeButtons(352, 234, "PartProp");
  BBOk->OnClick = [this](TObject*) {
    Apply();
    SetModalResult(mrOk);
  };
  RestoreBounds();
  TStringList presets;
  // Entry 0 is language message 0 and each preset follows, so list index = preset index + 1.
  presets.Add(language_->GetMessage(0));
  if (transports_)
    for (const auto& t : transports_->Items) presets.Add(t->Name);
  CBTransport->SetItems(presets);
  CBTransport->SetItemIndex(0);
  CBChannel->SetItemIndex(0);
  SBInstrument->OnClick = [this](TObject*) {
    int program = program_;
    if (ChooseProgram(this, settings_, false, program)) SetProgram(program);
  };
  // Shows an instrument name and value labels before any part is set.
  SetProgram(0);
  ShowValues();
}

void TFPartProperties::ShowValues() {
  LVolumeValue->SetCaption(std::to_string(TBVolume->Position()));
  LPanValue->SetCaption(std::to_string(TBPan->Position()));
}

void TFPartProperties::SetProgram(int program) {
  // A program beyond the General MIDI ones (from a file) stays as it is.
  program_ = std::clamp(program, 0, 255);
  EInstrument->SetText(InstrumentName(program_));
}

void TFPartProperties::SetPart(TQSPart* part) {
  if (part == part_) return;
  part_ = part;
  if (!part) return;
  EName->SetText(part->Name);
  SetProgram(part->Fields.Instrument);
  CBChannel->SetItemIndex(part->Channel());
  // A volume or pan of 255 means unset: the box is unticked and the slider rests at 63.
  CBVolume->SetChecked(part->Fields.Volume != 255);
  TBVolume->SetPosition(part->Fields.Volume == 255 ? 63 : part->Fields.Volume);
  CBPan->SetChecked(part->Fields.Pan != 255);
  TBPan->SetPosition(part->Fields.Pan == 255 ? 63 : part->Fields.Pan);
  CBMute->SetChecked(part->Fields.Mute != 0);
  ownTransports_ = part->Transports;
  // The part's transports are looked up among the presets; a match selects that preset, and no
  // match (−1) selects entry 0. shownTransport_ remembers which index stands for the part's own
  // values.
  const int preset =
      transports_ ? transports_->IndexOfValues(static_cast<int>(ownTransports_.size()), ownTransports_.data()) : -1;
  shownTransport_ = preset + 1;
  CBTransport->SetItemIndex(shownTransport_);
  ShowValues();
}

TPartProperties TFPartProperties::Values() const {
  TPartProperties v;
  v.Name = EName->Text();
  v.Instrument = static_cast<uint8_t>(program_);
  // No selection gives channel 0.
  v.Channel = static_cast<uint8_t>(std::max(0, CBChannel->ItemIndex()));
  v.Volume = CBVolume->Checked() ? static_cast<uint8_t>(TBVolume->Position()) : 255;
  v.Pan = CBPan->Checked() ? static_cast<uint8_t>(TBPan->Position()) : 255;
  v.Mute = CBMute->Checked();
  const int index = CBTransport->ItemIndex();
  // Leaving the entry unchanged keeps the part's own transports, even when they match no preset.
  // Choosing another preset copies its values; choosing entry 0 afresh leaves Transports as
  // TPartProperties has it.
  if (index == shownTransport_) {
    v.Transports = ownTransports_;
  } else if (index > 0 && transports_) {
    if (const TQSTransportDescription* preset = transports_->Get(index - 1)) v.Transports = preset->Values;
  }
  return v;
}

void TFPartProperties::Apply() {
  if (part_) SetPartProperties(*part_->Score(), *part_, Values());
}

// ------------------------------------------------------------------ staff

TFStaffProperties::TFStaffProperties(TComponent* owner, TSettings* settings, const TGuitarList* guitars)
    : TObjectPropertiesForm(owner, settings, "FStaffProperties", "StaffProperties"), guitars_(guitars) {
  SetClientWidth(360);
  SetClientHeight(468);
  MakeLabel(this, this, "LLineCount", 8, 12, 100);
  CBLineCount = List(this, this, "CBLineCount", 112, 10, 56, {});
  TStringList counts;
  // Line counts come from kLineCounts; index 5 is "5".
  for (const char* c : kLineCounts) counts.Add(c);
  CBLineCount->SetItems(counts);
  CBMute = Make<TCheckBox>(this, this, "CBMute", 188, 12, 164, 20);
  GBTab = Make<TGroupBox>(this, this, "GBTab", 8, 40, 344, 270);
  CBTab = Make<TCheckBox>(this, GBTab, "CBTab", 10, 18, 200, 20);
  LFretCount = MakeLabel(this, GBTab, "LFretCount", 10, 48, 100);
  EFretCount = Make<TEdit>(this, GBTab, "EFretCount", 114, 46, 40, 21);
  UDFretCount = MakeUpDown(this, GBTab, "UDFretCount", EFretCount, 3, 48);
  LTuning = MakeLabel(this, GBTab, "LTuning", 10, 76, 100);
  // The grid is set up at once, before SetLineCount fills its rows below.
  SGTuning = Make<TECStringGrid>(this, GBTab, "SGTuning", 10, 94, 160, 166);
  SetUpTuningGrid();
  BBGuitars = Make<TButton>(this, GBTab, "BBGuitars", 184, 94, 150, 25);
  CBStem = Make<TCheckBox>(this, GBTab, "CBStem", 184, 128, 150, 40);
  GBScale = Make<TGroupBox>(this, this, "GBScale", 8, 318, 344, 110);
  RBNormal = Make<TRadioButton>(this, GBScale, "RBNormal", 10, 18, 160, 20);
  RBSmall = Make<TRadioButton>(this, GBScale, "RBSmall", 176, 18, 160, 20);
  RBCustom = Make<TRadioButton>(this, GBScale, "RBCustom", 10, 46, 160, 20);
  TBScale = Make<TTrackBar>(this, GBScale, "TBScale", 10, 70, 324, 28);
  TBScale->SetMin(50);
  TBScale->SetMax(150);
  TBScale->SetPosition(100);
  MakeButtons(352, 436, "StaffProp");
  BBOk->OnClick = [this](TObject*) {
    Apply();
    SetModalResult(mrOk);
  };
  RestoreBounds();
  CBTab->OnClick = [this](TObject*) {
    // filling_ keeps programmatic changes, from SetStaff or SetLineCount, from re-entering these
    // handlers.
    if (!filling_) TablatureClicked();
  };
  CBLineCount->OnChange = [this](TObject*) {
    if (!filling_) SetLineCount(LineCount());
  };
  for (TRadioButton* b : {RBNormal, RBSmall, RBCustom}) b->OnClick = [this](TObject*) { UpdateEnabled(); };
  BBGuitars->OnClick = [this](TObject*) {
    // The chooser is not modal; TakeGuitar runs when a name is chosen.
    if (!guitars_ || guitars_->empty()) return;
    auto* chooser = new TFGuitarName(this);
    chooser->HideDirections();
    chooser->SetNames(ShownGuitarNames(*guitars_));
    chooser->OnChosen = [this](TFGuitarName*, int index, int) { TakeGuitar(index); };
    PlaceBelowControl(*BBGuitars, *chooser);
    chooser->Show();
  };
  // Defaults before any staff is set: 5 lines, normal scale, 24 frets.
  CBLineCount->SetItemIndex(5);
  RBNormal->SetChecked(true);
  UDFretCount->SetPosition(24);
  SetLineCount(5);
  UpdateEnabled();
}

// The tuning: a row a string, its number and its pitch, chosen from a
// list or by the pitch picker.
void TFStaffProperties::SetUpTuningGrid() {
  // Column 0 is fixed and shows string numbers; column 1 holds editable pitches, with a drop-down
  // of all 128 and an ellipsis button that opens the picker.
  SGTuning->SetColCount(2);
  SGTuning->SetFixedCols(1);
  SGTuning->SetFixedRows(0);
  SGTuning->SetRowCount(1);
  SGTuning->SetDefaultRowHeight(20);
  for (int c = 0; c < 2; ++c) SGTuning->Columns().Add();
  TECStringColumn& pitch = SGTuning->Columns().Items(1);
  pitch.EditStyle = ECStringGrid::esEllipsis;
  for (int p = 0; p < 128; ++p) pitch.DropDownList.Add(PitchText(p));
  SGTuning->SetColWidths(0, 40);
  SGTuning->SetColWidths(1, 96);
  SGTuning->SetOptions(SGTuning->Options() | goEditing);
  SGTuning->OnEditButtonClick = [this](TObject*) { ChoosePitch(); };
}

int TFStaffProperties::LineCount() const {
  const int index = CBLineCount->ItemIndex();
  // No selection counts as 5 lines.
  return index >= 0 ? StrToIntSafe(CBLineCount->Items()[index], 5) : 5;
}

void TFStaffProperties::SetLineCount(int lines) {
  // The strings keep their pitches where they remain.
  std::array<uint8_t, 24> pitches = tuning_;
  // Before the grid changes, grid pitches that parse override a copy of tuning_, so strings that
  // remain keep unsaved edits.
  for (int i = 0; i < rows_; ++i)
    if (const int p = StringPitch(i); p >= 0) pitches[size_t(i)] = static_cast<uint8_t>(p);
  const bool filling = filling_;
  // The previous filling_ is restored rather than cleared, so a call made while SetStaff fills
  // keeps its guard.
  filling_ = true;
  const int index = CBLineCount->Items().IndexOf(std::to_string(lines));
  // A count not in the list selects index 5, so rows_, read back from the combo, can differ from
  // lines.
  CBLineCount->SetItemIndex(index >= 0 ? index : 5);
  filling_ = filling;
  rows_ = LineCount();
  // The grid keeps at least one row; with zero lines its only row is blanked.
  SGTuning->SetRowCount(std::max(rows_, 1));
  if (rows_ == 0) {
    SGTuning->SetCells(0, 0, "");
    SGTuning->SetCells(1, 0, "");
  }
  // Numbers count down, row r showing rows_ − r, so string i sits at row rows_ − i − 1: with six
  // lines, string 0 is the bottom row, numbered 1.
  for (int r = 0; r < rows_; ++r) SGTuning->SetCells(0, r, std::to_string(rows_ - r));
  for (int i = 0; i < rows_; ++i) SetStringPitch(i, pitches[size_t(i)]);
}

int TFStaffProperties::StringPitch(int string) const {
  if (string < 0 || string >= rows_) return -1;
  // Out-of-range strings give −1; the row index mirrors the string index as in SetLineCount.
  return PitchOfText(SGTuning->Cells(1, rows_ - string - 1));
}

void TFStaffProperties::SetStringPitch(int string, int pitch) {
  if (string < 0 || string >= rows_) return;
  // Pitches are held to 0..127, the range the drop-down offers.
  pitch = std::clamp(pitch, 0, 127);
  SGTuning->SetCells(1, rows_ - string - 1, PitchText(pitch));
  // A text typed over it that names no pitch gives this one back, not the
  // staff's tuning from before (none at all on a staff just made a
  // tablature).
  tuning_[size_t(string)] = static_cast<uint8_t>(pitch);
}

void TFStaffProperties::TablatureClicked() {
  if (CBTab->Checked()) {
    // Ticking gives 6 lines, 24 frets and the standard tuning with the part's transport shift;
    // unticking returns to 5 lines, and tuning_ keeps the pitches.
    SetLineCount(6);
    UDFretCount->SetPosition(24);
    for (int i = 0; i < 6; ++i) SetStringPitch(i, OpenStringWrittenKey(kStandardGuitarTuning[i], PartShift()));
  } else {
    SetLineCount(5);
  }
  UpdateEnabled();
}

void TFStaffProperties::TakeGuitar(int index) {
  if (!guitars_ || index < 0 || index >= static_cast<int>(guitars_->size())) return;
  const TQSGuitarDescription& g = *(*guitars_)[size_t(index)];
  // The string count is capped at kMaxStrings; if it is not a listed count, SetLineCount settles
  // on 5 and SetStringPitch ignores strings past rows_.
  const int strings = std::min<int>(g.StringCount, TQSGuitarDescription::kMaxStrings);
  SetLineCount(strings);
  // The guitar's frets are clamped to the up-down's own range.
  UDFretCount->SetPosition(std::clamp<int>(g.FretCount, UDFretCount->Min, UDFretCount->Max));
  for (int i = 0; i < strings; ++i) SetStringPitch(i, g.WrittenTuning(i, PartShift()));
}

int TFStaffProperties::PartShift() const {
  // Without a staff or part, no transport shift is applied.
  return staff_ && staff_->Part() ? staff_->Part()->TransportShift() : 0;
}

void TFStaffProperties::ChoosePitch() {
  const int row = SGTuning->Row();
  if (row < 0 || row >= rows_) return;
  auto* picker = new TFChoosePitch(this);
  const int now = PitchOfText(SGTuning->Cells(1, row));
  // A cell that names no pitch opens the picker at 60.
  picker->SetPitch(static_cast<uint8_t>(now >= 0 ? now : 60));
  picker->OnChoose = [this, row](TFChoosePitch*, uint8_t pitch) {
    // rows_ is checked again because the line count may change while the picker is open; the row
    // is turned back into a string index.
    if (row < rows_) SetStringPitch(rows_ - row - 1, pitch);
    SGTuning->Invalidate();
  };
  // Right edge at the cell's, top at its bottom.
  const TRect cell = SGTuning->CellRect(1, row);
  const TPoint corner = SGTuning->ClientToScreen(TPoint{cell.Right, cell.Bottom});
  picker->SetBounds(corner.X - picker->Width(), corner.Y, picker->Width(), picker->Height());
  JoinModalForm(*picker, *SGTuning);
  picker->Show();
}

void TFStaffProperties::UpdateEnabled() {
  const bool tab = CBTab->Checked();
  for (TControl* c : std::initializer_list<TControl*>{LFretCount, EFretCount, UDFretCount, LTuning, SGTuning, CBStem})
    c->SetEnabled(tab);
  BBGuitars->SetEnabled(tab && guitars_ && !guitars_->empty());
  TBScale->SetEnabled(RBCustom->Checked());
}

void TFStaffProperties::SetStaff(TQSStaff* staff) {
  if (staff == staff_) return;
  staff_ = staff;
  if (!staff) return;
  // filling_ stays set for the whole load, so the checkbox and combo handlers do not react.
  filling_ = true;
  // tuning_ is taken from the staff first, since SetLineCount falls back to it for each string.
  std::copy(std::begin(staff->Tuning), std::end(staff->Tuning), tuning_.begin());
  CBTab->SetChecked(staff->Fields.Tablature != 0);
  UDFretCount->SetPosition(std::clamp<int>(staff->Fields.FretCount, UDFretCount->Min, UDFretCount->Max));
  CBStem->SetChecked(staff->Fields.Stems != 0);
  CBMute->SetChecked(staff->Fields.Mute != 0);
  // With rows_ at 0, SetLineCount reads no pitches from the grid, which still shows the previous
  // staff.
  rows_ = 0;
  SetLineCount(staff->Fields.LineCount);
  const int scale = staff->Fields.Scale;
  RBNormal->SetChecked(scale == 100);
  RBSmall->SetChecked(scale == 50);
  // Any scale other than 100 or 50 counts as custom.
  RBCustom->SetChecked(scale != 100 && scale != 50);
  TBScale->SetPosition(scale);
  filling_ = false;
  UpdateEnabled();
}

TStaffProperties TFStaffProperties::Values() const {
  TStaffProperties v;
  v.LineCount = static_cast<uint8_t>(LineCount());
  v.Tablature = CBTab->Checked();
  v.FretCount = static_cast<uint8_t>(TypedNumber(*EFretCount, *UDFretCount));
  v.Stems = CBStem->Checked();
  v.Mute = CBMute->Checked();
  v.Tuning = tuning_;
  // Grid pitches that parse override tuning_; strings past rows_ keep their tuning_ values.
  for (int i = 0; i < rows_; ++i)
    if (const int p = StringPitch(i); p >= 0) v.Tuning[size_t(i)] = static_cast<uint8_t>(p);
  v.Scale = RBNormal->Checked() ? 100 : RBSmall->Checked() ? 50 : static_cast<uint8_t>(TBScale->Position());
  return v;
}

void TFStaffProperties::Apply() {
  if (staff_) SetStaffProperties(*staff_->Score(), *staff_, Values());
}

// ------------------------------------------------------------------ voice

TFVoiceProperties::TFVoiceProperties(TComponent* owner, TSettings* settings)
    : TObjectPropertiesForm(owner, settings, "FVoiceProperties", "VoiceProperties") {
  SetClientWidth(330);
  SetClientHeight(142);
  MakeLabel(this, this, "LInstrument", 8, 12, 100);
  EInstrument = Make<TEdit>(this, this, "EInstrument", 112, 10, 184, 21);
  EInstrument->SetReadOnly(true);
  SBInstrument = Make<TButton>(this, "SBInstrument", 298, 9, 24, 23);
  SBInstrument->SetShowHint(true);
  MakeLabel(this, this, "LChannel", 8, 42, 100);
  CBChannel = ChannelList(this, this, 112, 40);
  CBMute = Make<TCheckBox>(this, this, "CBMute", 8, 72, 310, 20);
  MakeButtons(322, 106, "");
  BBOk->OnClick = [this](TObject*) {
    Apply();
    SetModalResult(mrOk);
  };
  RestoreBounds();
  SBInstrument->OnClick = [this](TObject*) {
    int program = program_;
    if (ChooseProgram(this, settings_, true, program)) SetProgram(program);
  };
  CBChannel->SetItemIndex(0);
}

void TFVoiceProperties::SetProgram(int program) {
  // Anything outside 0..127 becomes 255, shown as an empty name.
  program_ = program >= 0 && program <= 127 ? program : 255;
  EInstrument->SetText(program_ == 255 ? std::string() : InstrumentName(program_));
}

void TFVoiceProperties::SetVoice(TQSVoice* voice) {
  if (voice == voice_) return;
  voice_ = voice;
  if (!voice) return;
  SetProgram(voice->Fields.Instrument);
  // Stored channels are held to the list's 0..15.
  CBChannel->SetItemIndex(std::clamp<int>(voice->Fields.Channel, 0, 15));
  CBMute->SetChecked(voice->Fields.Mute != 0);
}

TVoiceProperties TFVoiceProperties::Values() const {
  // No channel selection gives channel 0.
  return {static_cast<uint8_t>(program_), static_cast<uint8_t>(std::max(0, CBChannel->ItemIndex())),
          CBMute->Checked()};
}

void TFVoiceProperties::Apply() {
  if (voice_) SetVoiceProperties(*voice_->Score(), *voice_, Values());
}

// ------------------------------------------------------------------ forms

void RegisterObjectPropertiesForms() {
  // Each factory builds its form with null owner, settings and lists, then fills sample values;
  // the staff factory calls TablatureClicked itself so that the grid shows a tablature tuning.
  RegisterForm("FPieceProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFPieceProperties>(nullptr, nullptr);
    form->EName->SetText("Allegro");
    form->CBAuftakt->SetChecked(true);
    return form;
  });
  RegisterForm("FPartProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFPartProperties>(nullptr, nullptr, nullptr);
    form->EName->SetText("Clarinet");
    form->SetProgram(71);
    form->CBVolume->SetChecked(true);
    form->TBVolume->SetPosition(100);
    return form;
  });
  RegisterForm("FStaffProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFStaffProperties>(nullptr, nullptr, nullptr);
    form->CBTab->SetChecked(true);
    form->TablatureClicked();
    return form;
  });
  RegisterForm("FVoiceProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFVoiceProperties>(nullptr, nullptr);
    form->SetProgram(24);
    return form;
  });
}

}  // namespace qs
