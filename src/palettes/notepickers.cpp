/*
 * Builds the small drop-down pickers that the palettes open beside their buttons: time signature,
 * tempo mark, grace note, microtone, bracket style and note value. Each picker is a
 * TDropDownPicker whose constructor lays out its controls by hand and ends with Finish(). The
 * form-style pickers (size, tempo, grace) report every edit through OnChange. A presetting_ flag
 * silences them while the owner loads values through their Set calls, so those calls do not echo
 * back. The button pickers (microtone, bracket, note value) mark the chosen button and report it
 * once through OnChoose. Shared tables supply the unit strings, the note glyphs and the microtone
 * codes.
 */
#include "palettes/notepickers.h"

#include <algorithm>
#include <string>

#include "base/strings.h"
#include "platform/comctrls.h"
#include "platform/musicglyphs.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/pagecontrol.h"

namespace qs {

namespace {

// The units the size combo lists, in item order. SelectedUnit and SetSize both map a combo index
// to its entry here with a loop bound of 6, so the two must agree.
constexpr const char* kUnits[] = {"2", "4", "8", "16", "32", "64"};
constexpr int kMaxCount = 12;

// Turns the combo's selected item into its unit number: index 2 gives 8. With no selection (index
// -1) the result is 0.
int SelectedUnit(const TComboBox& box) {
  const int index = box.ItemIndex();
  return index >= 0 && index < 6 ? StrToIntSafe(kUnits[index], 0) : 0;
}

// The note characters of the beat notes and note values, whole first.
constexpr uint8_t kNoteGlyphs[] = {glyphs::NoteheadWhole, glyphs::NoteHalfUp,  glyphs::NoteQuarterUp,
                                   glyphs::Note8thUp,     glyphs::Note16thUp,  glyphs::Note32ndUp,
                                   glyphs::Note64thUp};

}  // namespace

// ------------------------------------------------------------ time signature

TFChooseSize::TFChooseSize(TComponent* owner) : TDropDownPicker(owner, "FChooseSize", 160, 62) {
  LNotes = Make<TLabel>(this, "LNotes", 4, 8, 60, 16);
  ENotes = Make<TEdit>(this, "ENotes", 66, 4, 34, 21);
  UDNotes = Make<TUpDown>(this, "UDNotes", 100, 4, 17, 21);
  UDNotes->Min = 1;
  UDNotes->Max = kMaxCount;
  UDNotes->SetAssociate(ENotes);
  UDNotes->SetPosition(1);
  LSize = Make<TLabel>(this, "LSize", 4, 37, 60, 16);
  CBSize = Make<TComboBox>(this, "CBSize", 66, 33, 51, 21);
  CBSize->SetStyle(csDropDownList);
  TStringList units;
  for (const char* u : kUnits) units.Add(u);
  CBSize->SetItems(units);
  CBSymbol1 = GlyphButton(this, "CBSymbol1", glyphs::TimeSigCommon, 124, 2, 32, 28, 8, -17);
  CBSymbol2 = GlyphButton(this, "CBSymbol2", glyphs::TimeSigCutCommon, 124, 31, 32, 28, 8, -17);
  // AllowAllUp lets both symbol buttons stand up, which GetSizeStyle reads as style 0.
  for (TECCharButton* b : {CBSymbol1, CBSymbol2}) {
    b->SetAllowAllUp(true);
    b->OnClick = [this](TObject*) { Changed(); };
  }
  // Every spin, edit, unit choice and symbol click ends in Changed, which re-enables the symbols
  // and reports the new size.
  UDNotes->OnClick = [this](TObject*, TUDBtnType) { Changed(); };
  ENotes->OnChange = [this](TObject*) { Changed(); };
  CBSize->OnChange = [this](TObject*) { Changed(); };
  Finish();
  // Applies the symbol enabling to the size the controls start with.
  UpdateSymbols();
}

int TFChooseSize::GetSize() const {
  // The edit's text wins over the up-down, and text that is not a number falls back to the up-down
  // position. The count is clamped to 1..12, so "15" gives 12.
  const int count = std::clamp(StrToIntSafe(Trim(ENotes->Text()), UDNotes->Position()), 1, kMaxCount);
  return TimeWord(count, SelectedUnit(*CBSize));
}

int TFChooseSize::GetSizeStyle() const {
  // A symbol button that was disabled while it stayed down still counts.
  const int size = GetSize();
  // Only 4/4 and 2/2 can carry either symbol, and 2/4 only the cut one. Every other size reports
  // style 0 even when a button is down.
  if (size == TimeWord(4, 4) || size == TimeWord(2, 2)) {
    if (CBSymbol1->Down()) return 1;
    if (CBSymbol2->Down()) return 2;
  } else if (size == TimeWord(2, 4) && CBSymbol2->Down()) {
    return 2;
  }
  return 0;
}

// Reads the count from bits 8-15 and the unit from the low byte: count 3 with unit 8 sets the
// up-down to 3 and the combo to index 2. A unit not in kUnits clears the selection. presetting_
// keeps the control events from reaching Changed meanwhile, so the owner never hears its own
// preset.
void TFChooseSize::SetSize(int size) {
  presetting_ = true;
  UDNotes->SetPosition(std::clamp((size >> 8) & 0xFF, 1, kMaxCount));
  int index = -1;
  for (int i = 0; i < 6; ++i)
    if (std::to_string(size & 0xFF) == kUnits[i]) index = i;
  CBSize->SetItemIndex(index);
  presetting_ = false;
  UpdateSymbols();
}

// Sets the style without reporting it. Any style but 1 or 2 leaves both buttons up.
void TFChooseSize::SetSizeStyle(int style) {
  CBSymbol1->SetDown(style == 1);
  CBSymbol2->SetDown(style == 2);
}

// Touches only enabling, so a disabled button keeps its down state.
void TFChooseSize::UpdateSymbols() {
  const int size = GetSize();
  CBSymbol1->SetEnabled(size == TimeWord(4, 4));
  CBSymbol2->SetEnabled(size == TimeWord(2, 4) || size == TimeWord(4, 4));
}

void TFChooseSize::Changed() {
  // Stays silent while presetting. Otherwise it refreshes the symbols first, so the style it
  // reports already matches the new size.
  if (presetting_) return;
  UpdateSymbols();
  if (OnChange) OnChange(this, GetSize(), GetSizeStyle());
}

// ---------------------------------------------------------------- tempo mark

TFChooseTempo::TFChooseTempo(TComponent* owner) : TDropDownPicker(owner, "FChooseTempo", 134, 62) {
  // Five beat-note buttons take the first five entries of kNoteGlyphs, whole to sixteenth, 26
  // pixels apart.
  static constexpr const char* kNames[] = {"CBNote", "CBNote2", "CBNote4", "CBNote8", "CBNote16"};
  for (int i = 0; i < 5; ++i) {
    TECCharButton* b = GlyphButton(this, kNames[i], kNoteGlyphs[i], 2 + 26 * i, 2, 26, 30, 7,
                                   GlyphFaceTop(kNoteGlyphs[i]));
    b->OnClick = [this](TObject*) { Changed(); };
    CBNotes[static_cast<size_t>(i)] = b;
  }
  // Button index 2 starts down, matching the fallback of GetTempoNote.
  CBNotes[2]->SetDown(true);
  // One beat note is always chosen.
  for (TECCharButton* b : CBNotes) b->SetAllowAllUp(false);
  LTempo = Make<TLabel>(this, "LTempo", 4, 40, 84, 13);
  // The size of the English text; every language keeps it.
  LTempo->AutoSize = false;
  LTempo->SetBounds(4, 40, 84, 13);
  ETempo = Make<TEdit>(this, "ETempo", 84, 36, 46, 21);
  ETempo->SetText("120");
  ETempo->OnChange = [this](TObject*) {
    // Only a number is taken; the value stays while the text is none.
    const std::string text = Trim(ETempo->Text());
    const int value = StrToIntSafe(text, -1);
    // Text outside 0..65535, such as "70000" or "abc", leaves tempo_ as it was and reports
    // nothing.
    if (value < 0 || value > 0xFFFF) return;
    tempo_ = value;
    Changed();
  };
  Finish();
}

int TFChooseTempo::GetTempoNote() const {
  // Returns the index of the first down button, 0..4, or 2 when none is down.
  for (int i = 0; i < 5; ++i)
    if (CBNotes[static_cast<size_t>(i)]->Down()) return i;
  return 2;
}

void TFChooseTempo::SetTempoNote(int index) {
  // An index outside 0..4 presses button 2 instead.
  CBNotes[static_cast<size_t>(index >= 0 && index <= 4 ? index : 2)]->SetDown(true);
}

int TFChooseTempo::GetTempo() const { return tempo_; }

// Keeps only the low 16 bits, so 70000 becomes 4464, and writes them to the edit. The edit's
// OnChange then stores the same value again, but Changed stays silent under presetting_.
void TFChooseTempo::SetTempo(int value) {
  presetting_ = true;
  tempo_ = value & 0xFFFF;
  ETempo->SetText(std::to_string(tempo_));
  presetting_ = false;
}

void TFChooseTempo::Changed() {
  if (!presetting_ && OnChange) OnChange(this);
}

// --------------------------------------------------------------- grace notes

namespace {
// The track bar runs from an eighth (64 ticks) at the left to a
// sixty-fourth (8 ticks) at the right: position P is 72 - P ticks.
constexpr int kGraceTrackSum = 72;
}  // namespace

// Grace-note picker with these controls: placement, short or long style, a default-length box, the
// length track bar, a tie box and the interval spin.
TFChooseVorschlag::TFChooseVorschlag(TComponent* owner) : TDropDownPicker(owner, "FChooseVorschlag", 240, 182) {
  RGPlace = Make<TGroupBox>(this, "RGPlace", 4, 2, 114, 60);
  RBBefore = Make<TRadioButton>(this, RGPlace, "RBBefore", 8, 18, 100, 17);
  RBAfter = Make<TRadioButton>(this, RGPlace, "RBAfter", 8, 38, 100, 17);
  RGStyle = Make<TGroupBox>(this, "RGStyle", 122, 2, 114, 60);
  RBShort = Make<TRadioButton>(this, RGStyle, "RBShort", 8, 18, 100, 17);
  RBLong = Make<TRadioButton>(this, RGStyle, "RBLong", 8, 38, 100, 17);
  RBBefore->SetChecked(true);
  RBLong->SetChecked(true);
  RBDefault = Make<TCheckBox>(this, "RBDefault", 8, 66, 228, 17);
  TBDuration = Make<TTrackBar>(this, "TBDuration", 4, 86, 232, 24);
  TBDuration->SetMin(8);
  TBDuration->SetMax(64);
  TBDuration->SetFrequency(8);
  TBDuration->SetPosition(8);
  LDuration8 = Make<TLabel>(this, "LDuration8", 6, 110, 30, 16);
  LDuration8->SetCaption("1/8");
  LDuration16 = Make<TLabel>(this, "LDuration16", 102, 110, 30, 16);
  LDuration16->SetCaption("1/16");
  LDuration64 = Make<TLabel>(this, "LDuration64", 206, 110, 30, 16);
  LDuration64->SetCaption("1/64");
  CBLiga = Make<TCheckBox>(this, "CBLiga", 8, 130, 228, 17);
  LNoteInterval = Make<TLabel>(this, "LNoteInterval", 8, 157, 106, 13);
  // The size of the English text; every language keeps it.
  LNoteInterval->AutoSize = false;
  LNoteInterval->SetBounds(8, 157, 106, 13);
  ENoteInterval = Make<TEdit>(this, "ENoteInterval", 160, 153, 40, 21);
  UDNoteInterval = Make<TUpDown>(this, "UDNoteInterval", 200, 153, 17, 21);
  UDNoteInterval->Min = 0;
  UDNoteInterval->Max = 100;
  UDNoteInterval->SetAssociate(ENoteInterval);
  UDNoteInterval->SetPosition(0);

  for (TWinControl* c : std::initializer_list<TWinControl*>{RBBefore, RBAfter, RBShort, RBLong, RBDefault, CBLiga})
    c->OnClick = [this](TObject*) { Changed(); };
  // The slider's handler checks presetting_ itself because it also unchecks the default box, which
  // must stay as SetDuration left it.
  TBDuration->OnChange = [this](TObject*) {
    if (presetting_) return;
    // Moving the length takes it instead of the default.
    RBDefault->SetChecked(false);
    Changed();
  };
  UDNoteInterval->OnClick = [this](TObject*, TUDBtnType) { Changed(); };
  ENoteInterval->OnChange = [this](TObject*) { Changed(); };
  Finish();
}

bool TFChooseVorschlag::GetBefore() const { return RBBefore->Checked(); }
bool TFChooseVorschlag::GetShort() const { return RBShort->Checked(); }
int TFChooseVorschlag::GetDuration() const {
  // 0 stands for the default length. Otherwise the result is 72 minus the position, so position 56
  // gives 16 ticks.
  return RBDefault->Checked() ? 0 : kGraceTrackSum - TBDuration->Position();
}
int TFChooseVorschlag::GetInterval() const {
  // Reads the edit text first and the up-down when the text is not a number, then clamps to
  // 0..100.
  return std::clamp(StrToIntSafe(Trim(ENoteInterval->Text()), UDNoteInterval->Position()), 0, 100);
}
bool TFChooseVorschlag::GetLiga() const { return CBLiga->Checked(); }

// Checking one radio button of the pair in its group box unchecks the other, so one call sets
// both.
void TFChooseVorschlag::SetBefore(bool v) { (v ? RBBefore : RBAfter)->SetChecked(true); }
void TFChooseVorschlag::SetShort(bool v) { (v ? RBShort : RBLong)->SetChecked(true); }
// Ticks 0 checks the default box and leaves the slider where it was. Other values are clamped to
// 8..64 and placed: 16 ticks goes to position 56, and 100 ticks clamps to 64, which is position 8.
void TFChooseVorschlag::SetDuration(int ticks) {
  presetting_ = true;
  if (ticks == 0) {
    RBDefault->SetChecked(true);
  } else {
    RBDefault->SetChecked(false);
    TBDuration->SetPosition(kGraceTrackSum - std::clamp(ticks, 8, 64));
  }
  presetting_ = false;
}
void TFChooseVorschlag::SetInterval(int v) {
  presetting_ = true;
  UDNoteInterval->SetPosition(std::clamp(v, 0, 100));
  presetting_ = false;
}
void TFChooseVorschlag::SetLiga(bool v) { CBLiga->SetChecked(v); }

void TFChooseVorschlag::Changed() {
  if (!presetting_ && OnChange) OnChange(this);
}

// ----------------------------------------------------------------- microtones

const std::array<TMicroToneInfo, 10>& MicroTones() {
  // Each entry gives a code, its accidental glyph, the hint text and the glyph's x and y offsets
  // on its button. Codes 101..104 go on the first tab and 133..138 on the second.
  static const std::array<TMicroToneInfo, 10> table = {{
      {101, glyphs::AccidentalQuarterToneFlatStein, "-1/4", 7, -27},
      {102, glyphs::AccidentalQuarterToneSharpStein, "+1/4", 9, -32},
      {103, glyphs::AccidentalThreeQuarterTonesFlatZimmermann, "-3/4", 6, -27},
      {104, glyphs::AccidentalThreeQuarterTonesSharpStein, "+3/4", 7, -32},
      {133, glyphs::AccidentalNaturalOneArrowDown, "-1/8", 7, -27},
      {134, glyphs::AccidentalNaturalOneArrowUp, "+1/8", 7, -32},
      {135, glyphs::AccidentalNaturalTwoArrowsDown, "-1/4", 7, -27},
      {136, glyphs::AccidentalNaturalTwoArrowsUp, "+1/4", 7, -32},
      {137, glyphs::AccidentalFlatOneArrowUp, "-3/8", 7, -27},
      {138, glyphs::AccidentalSharpOneArrowDown, "+3/8", 7, -32},
  }};
  return table;
}

const TMicroToneInfo* FindMicroTone(int code) {
  // A linear search that returns null for a code not in the table, such as 0.
  for (const TMicroToneInfo& m : MicroTones())
    if (m.Code == code) return &m;
  return nullptr;
}

namespace {
// The codes from here on stand on the second tab.
constexpr int kFirstSecondTabCode = 133;
// Button names in table order, one for each entry of MicroTones.
constexpr const char* kMicroToneNames[] = {"CB1Bemol14", "CB1Diesis14", "CB1Bemol34", "CB1Diesis34", "CB2Bemol18",
                                           "CB2Diesis18", "CB2Bemol14", "CB2Diesis14", "CB2Bemol38", "CB2Diesis38"};
}  // namespace

TFMicroTone::TFMicroTone(TComponent* owner) : TDropDownPicker(owner, "FMicroTone", 106, 92) {
  PCMicrotone = MakeNotebook(this, this, "PCMicrotone", 0, 0, 106, 92, poTop);
  // The tabs, quarter and eighth tones, take their fractions from the
  // language file.
  TSFirst = AddSheet(this, PCMicrotone, "TSFirst");
  TSSecond = AddSheet(this, PCMicrotone, "TSSecond");
  for (size_t i = 0; i < 10; ++i) {
    const TMicroToneInfo& m = MicroTones()[i];
    const bool second = m.Code >= kFirstSecondTabCode;
    // Second-tab buttons count their slots from 0 again. Index 9 (code 138) is slot 5, which is
    // column 1, row 1, at 27,35 on its sheet.
    const int slot = second ? static_cast<int>(i) - 4 : static_cast<int>(i);
    TECCharButton* b = GlyphButton(second ? TSSecond : TSFirst, kMicroToneNames[i], m.Glyph, 2 + 25 * (slot % 4),
                                   2 + 33 * (slot / 4), 25, 32, m.PosX, m.PosY);
    b->SetHint(m.Hint);
    const int code = m.Code;
    // A click presses this code's button alone, switches to its tab, then reports the code.
    ChooseOnClick(b, [this, code] {
      SetMicroTone(code);
      if (OnChoose) OnChoose(this, code);
    });
    Buttons[i] = b;
  }
  PCMicrotone->SetActivePage(TSFirst);
  Finish();
}

int TFMicroTone::GetMicroTone() const {
  // Only buttons on the visible tab count, so a code pressed on the other tab reads as 0 while
  // that tab is hidden.
  const TECTabSheet* visible = PCMicrotone->ActivePage();
  for (size_t i = 0; i < 10; ++i)
    if (Buttons[i]->Parent() == visible && Buttons[i]->Down()) return MicroTones()[i].Code;
  return 0;
}

void TFMicroTone::SetMicroTone(int code) {
  // The two tabs are two button groups: the other tab's button goes up
  // by hand.
  for (size_t i = 0; i < 10; ++i) Buttons[i]->SetDown(MicroTones()[i].Code == code);
  // Shows the tab that holds the code. A code not in the table leaves every button up.
  PCMicrotone->SetActivePage(code >= kFirstSecondTabCode ? TSSecond : TSFirst);
}

// ------------------------------------------------------------------- brackets

const char* BracketCaption(int style) {
  switch (style) {
    case 0: return "(  )";
    case 1: return "[  ]";
    case 2: return "{  }";
    default: return "";
  }
}

// Three text buttons in bold Arial show the bracket pairs. A click marks its style and reports 0,
// 1 or 2.
TFBracketStyles::TFBracketStyles(TComponent* owner) : TDropDownPicker(owner, "FBracketStyles", 95, 30) {
  static constexpr const char* kNames[] = {"CBBracket0", "CBBracket1", "CBBracket2"};
  TFont font;
  font.Name = "Arial";
  font.SetSize(10);
  font.Style = fsBold;
  for (int i = 0; i < 3; ++i) {
    TECCharButton* b = ValueButton(this, kNames[i], 2 + 31 * i, 2, 30, 26);
    b->SetFont(font);
    b->SetCaption(BracketCaption(i));
    ChooseOnClick(b, [this, i] {
      SetStyle(i);
      if (OnChoose) OnChoose(this, i);
    });
    CBBrackets[static_cast<size_t>(i)] = b;
  }
  Finish();
}

int TFBracketStyles::GetStyle() const {
  // Returns the index of the first down button, or 0 when none is down, so an empty choice reads
  // as round brackets.
  for (int i = 0; i < 3; ++i)
    if (CBBrackets[static_cast<size_t>(i)]->Down()) return i;
  return 0;
}

void TFBracketStyles::SetStyle(int style) {
  // A style outside 0..2 leaves all three buttons up.
  for (int i = 0; i < 3; ++i) CBBrackets[static_cast<size_t>(i)]->SetDown(i == style);
}

// ----------------------------------------------------------------- note value

TFDuration::TFDuration(TComponent* owner) : TDropDownPicker(owner, "FDuration", 40, 7 * 31 + 4) {
  static constexpr const char* kNames[] = {"CBNote1", "CBNote2", "CBNote4", "CBNote8",
                                           "CBNote16", "CBNote32", "CBNote64"};
  // Seven buttons run whole to sixty-fourth, stacked 31 pixels apart. Button i stands for 512 >> i
  // ticks: 512, 256, down to 8.
  for (int i = 0; i < 7; ++i) {
    const uint8_t glyph = kNoteGlyphs[i];
    TECCharButton* b = GlyphButton(this, kNames[i], glyph, 2, 2 + 31 * i, 36, 30, 12, GlyphFaceTop(glyph));
    const int ticks = 512 >> i;
    ChooseOnClick(b, [this, ticks] {
      SetDuration(ticks);
      if (OnChoose) OnChoose(this, ticks);
    });
    CBNotes[static_cast<size_t>(i)] = b;
  }
  Finish();
}

int TFDuration::GetDuration() const {
  // Scans the first six buttons, 512 to 16 ticks. When none of them is down the result is 8, the
  // last button's value.
  for (int i = 0; i < 6; ++i)
    if (CBNotes[static_cast<size_t>(i)]->Down()) return 512 >> i;
  return 8;
}

void TFDuration::SetDuration(int ticks) {
  // Ticks that are not one of 512 >> 0..6 leave every button up.
  for (int i = 0; i < 7; ++i) CBNotes[static_cast<size_t>(i)]->SetDown((512 >> i) == ticks);
}

}  // namespace qs
