/*
 * Builds the pickers declared alongside it: three drop-downs whose custom-drawn value buttons
 * press one choice and report it through OnChoose, an instrument dialog of 128 radio buttons in
 * sixteen family blocks, and a one-line name prompt. Each drop-down's Get reads back the pressed
 * button and its Set presses one, translating between codes and button positions; no Set calls
 * OnChoose. The two dialogs restore their place from the settings in the constructor and store
 * their bounds in the destructor, so the settings object they are given must outlive them.
 */
#include "palettes/symbolpickers.h"

#include <algorithm>
#include <memory>

#include "base/strings.h"
#include "palettes/glyphpainters.h"
#include "platform/bitmap.h"
#include "platform/canvasutil.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/names.h"
#include "uikit/pagecontrol.h"
#include "uikit/toolfaces.h"

namespace qs {

// ---------------------------------------------------------------------- clef

namespace {
// Component names of the clef buttons, indexed by clef code - 1.
constexpr const char* kClefButtons[kClefCount] = {
    "CBKeyG",  "CBKeyGO",      "CBKeyGOB",         "CBKeyC",           "CBKeyCB", "CBKeyCOB", "CBKeyF", "CBKeyFT",
    "CBKeyViolin2", "CBKeyTab", "CBKeyPercussion1", "CBKeyPercussion2", "CBKey1",  "CBKey2",   "CBKey3"};
// Buttons stand every 78 pixels in three columns and five rows, so the form is 2 + 3 × 78 + 1 =
// 237 wide and 2 + 5 × 78 + 1 = 393 high.
constexpr int kClefCell = 78, kClefButton = 79;
}  // namespace

TFChooseClef::TFChooseClef(TComponent* owner)
    : TDropDownPicker(owner, "FChooseClef", 2 + 3 * kClefCell + 1, 2 + 5 * kClefCell + 1) {
  for (int i = 0; i < kClefCount; ++i) {
    // Button i holds clef code i + 1 at column i % 3 and row i / 3; for i = 7 that is code 8 at
    // column 1, row 2, left 2 + 78 = 80, top 2 + 156 = 158.
    const int code = i + 1;
    TECCharButton* b =
        ValueButton(this, kClefButtons[i], 2 + kClefCell * (i % 3), 2 + kClefCell * (i / 3), kClefButton, kClefButton);
    b->SetCustomDraw(true);
    b->OnDrawCharButton = [b, code](TObject*, TCanvas& c, TRect r) {
      toolface::Raised(*b, r, [&](const TRect& face, TColor ink) {
        // Any ink other than black makes the clef painter draw grey.
        const bool grey = ink != clBlack;
        DrawClef(c, face, grey, code);
        // The clef's name below the staff, a line or two, centred.
        c.Font() = TFont{};
        c.Font().Name = "Arial";
        c.Font().SetSize(8);
        c.Font().Style = fsItalic;
        c.Font().Color = ink;
        c.Brush().Style = bsClear;
        TStringList lines;
        // The wrapped lines stand 12 pixels apart from 28 pixels above the face's bottom, each
        // centred on its own width.
        WrapTextToWidth(c, ClefName(code - 1), face.Width(), lines);
        for (int n = 0; n < lines.Count(); ++n)
          c.TextOut((face.Left + face.Right - c.TextWidth(lines[n])) / 2, face.Bottom - 28 + 12 * n, lines[n]);
      });
    };
    // A click presses this button's clef through SetClef and then reports the code.
    ChooseOnClick(b, [this, code] {
      SetClef(code);
      if (OnChoose) OnChoose(this, code);
    });
    Buttons[static_cast<size_t>(i)] = b;
  }
  Finish();
}

int TFChooseClef::GetClef() const {
  for (int i = 0; i < kClefCount; ++i)
    if (Buttons[static_cast<size_t>(i)]->Down()) return i + 1;
  return 0;
}

void TFChooseClef::SetClef(int code) {
  // Codes outside 1..15 leave every button as it was.
  if (code >= 1 && code <= kClefCount) Buttons[static_cast<size_t>(code - 1)]->SetDown(true);
}

// ----------------------------------------------------------------------- key

namespace {
// Positions 0..7 hold key codes 0..7 and positions 8..14 hold codes 11..17; ToneOfPosition maps
// one to the other.
constexpr const char* kToneButtons[15] = {"CBC_dur",   "CBG_dur",  "CBD_dur",  "CBA_dur",   "CBE_dur",
                                          "CBH_dur",   "CBFis_dur", "CBCis_dur", "CBF_dur",  "CBB_dur",
                                          "CBEs_dur",  "CBAs_dur", "CBDes_dur", "CBGes_dur", "CBCes_dur"};
constexpr int kToneWidth = 51, kToneHeight = 52, kToneStep = 51;
// Position 9 gives code 12; positions up to 7 keep their own number.
int ToneOfPosition(int position) { return position <= 7 ? position : position + 3; }
}  // namespace

TFChooseTone::TFChooseTone(TComponent* owner)
    : TDropDownPicker(owner, "FChooseTone", 2 * kToneWidth + 4, 8 * kToneStep + 62) {
  for (int i = 0; i < 15; ++i) {
    const bool sharps = i <= 7;
    // Positions 0..7 fill the left column from the top; 8..14 fill the right column from its
    // second row (row i - 7), so the right column's first slot stays empty.
    const int row = sharps ? i : i - 7;
    TECCharButton* b = ValueButton(this, kToneButtons[i], sharps ? 1 : 2 + kToneWidth, 1 + kToneStep * row,
                                   kToneWidth, kToneHeight);
    const int code = ToneOfPosition(i);
    b->SetCustomDraw(true);
    // GetMinor is read on every paint, so invalidating the buttons is enough to redraw them for
    // the other mode.
    b->OnDrawCharButton = [this, b, code](TObject*, TCanvas& c, TRect r) {
      toolface::Raised(*b, r, [&](const TRect& face, TColor ink) {
        // The key painter places its staff by the height and the shift
        // alone: the face's top comes in as the shift.
        DrawKeySignature(c, face, ink != clBlack, face.Top, GetMinor() ? 1 : 0, code);
      });
    };
    ChooseOnClick(b, [this, i] {
      Buttons[static_cast<size_t>(i)]->SetDown(true);
      if (OnChoose) OnChoose(this);
    });
    Buttons[static_cast<size_t>(i)] = b;
  }
  // The mode radio buttons and the modify box stand below the eight rows of keys, 18 pixels apart.
  const int below = 8 * kToneStep + 4;
  RBMajor = Make<TRadioButton>(this, "RBMajor", 4, below, 2 * kToneWidth - 2, 17);
  RBMinor = Make<TRadioButton>(this, "RBMinor", 4, below + 18, 2 * kToneWidth - 2, 17);
  // The picker starts in major.
  RBMajor->SetChecked(true);
  CBModify = Make<TCheckBox>(this, "CBModify", 4, below + 36, 2 * kToneWidth - 2, 17);
  for (TRadioButton* rb : {RBMajor, RBMinor})
    rb->OnClick = [this](TObject*) {
      // The names of the keys change with the mode.
      for (TECCharButton* b : Buttons) b->Invalidate();
    };
  CBModify->OnClick = [this](TObject*) {
    if (OnChoose) OnChoose(this);
  };
  // Shift with a digit chooses the key of that many sharps, Alt with a
  // digit that many flats; the picker stays open.
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
    // Escape closes the picker and is swallowed.
    if (key == VK_ESCAPE) {
      key = 0;
      Close();
      return;
    }
    // Only the digits 0..7 count; Shift+3 gives code 3, Alt+3 gives 13 (position 10), and Alt+0 or
    // a bare digit falls through unhandled.
    if (key < '0' || key > '7') return;
    const int n = key - '0';
    if (shift & ssShift) SetTone(n);
    else if ((shift & ssAlt) && n >= 1) SetTone(10 + n);
    else return;
    // Clearing the key marks it handled; unhandled keys leave as they came. SetTone presses the
    // key without calling OnChoose.
    key = 0;
  };
  Finish();
}

int TFChooseTone::GetTone() const {
  for (int i = 0; i < 15; ++i)
    if (Buttons[static_cast<size_t>(i)]->Down()) return ToneOfPosition(i);
  return 0;
}

void TFChooseTone::SetTone(int code) {
  if (code < 0 || code > 17) return;
  // Codes 8..10 map to positions 5..7 and 11..17 to positions 8..14; code 14, for example, presses
  // position 11.
  Buttons[static_cast<size_t>(code > 7 ? code - 3 : code)]->SetDown(true);
}

bool TFChooseTone::GetMinor() const { return !RBMajor->Checked(); }
void TFChooseTone::SetMinor(bool minor) {
  (minor ? RBMinor : RBMajor)->SetChecked(true);
  // Repaint every face, as each draws by the mode.
  for (TECCharButton* b : Buttons) b->Invalidate();
}
bool TFChooseTone::GetModify() const { return CBModify->Checked(); }
void TFChooseTone::SetModify(bool v) { CBModify->SetChecked(v); }

// ------------------------------------------------------------------ accolade

namespace {
constexpr int kAccoladeWidth = 68, kAccoladeWidthWithNone = 88;
}

TFChooseAccolade::TFChooseAccolade(TComponent* owner) : TDropDownPicker(owner, "FChooseAccolade", kAccoladeWidth, 57) {
  static constexpr const char* kNames[] = {"CBAccolade1", "CBAccolade2", "CBAccolade3", "CBAccolade0"};
  for (int i = 0; i < 4; ++i) {
    // Buttons stand 19 pixels apart, 18 wide and 53 high; the fourth, at 2 + 57 = 59, reaches 77
    // and so needs the wider form ShowNoneButton sets.
    TECCharButton* b = ValueButton(this, kNames[i], 2 + 19 * i, 2, 18, 53);
    const int kind = i == 3 ? kNoAccolade : i;
    b->SetCustomDraw(true);
    b->OnDrawCharButton = [b, kind](TObject*, TCanvas& c, TRect r) {
      toolface::Raised(*b, r, [&](const TRect& face, TColor ink) {
        if (kind != kNoAccolade) {
          DrawAccolade(c, face, ink != clBlack, kind);
          return;
        }
        // No accolade: a struck-out box.
        c.Pen().Style = psSolid;
        c.Pen().Width = 1;
        c.Pen().Color = ink;
        c.Brush().Style = bsClear;
        c.Rectangle(TRect{face.Left + 4, face.Top + 6, face.Right - 4, face.Bottom - 6});
        c.MoveTo(face.Left + 4, face.Bottom - 7);
        c.LineTo(face.Right - 4, face.Top + 5);
      });
    };
    ChooseOnClick(b, [this, i] {
      Buttons[static_cast<size_t>(i)]->SetDown(true);
      if (OnChoose) OnChoose(this);
    });
    Buttons[static_cast<size_t>(i)] = b;
  }
  // The no-accolade button stays hidden until ShowNoneButton shows it.
  Buttons[3]->SetVisible(false);
  Finish();
}

int TFChooseAccolade::GetAccolade() const {
  for (int i = 0; i < 4; ++i)
    if (Buttons[static_cast<size_t>(i)]->Down()) return i == 3 ? kNoAccolade : i;
  return 0;
}

void TFChooseAccolade::SetAccolade(int code) {
  // 255 becomes position 3 before the range check.
  if (code == kNoAccolade) code = 3;
  if (code >= 0 && code <= 3) Buttons[static_cast<size_t>(code)]->SetDown(true);
}

void TFChooseAccolade::ShowNoneButton() {
  Buttons[3]->SetVisible(true);
  SetClientWidth(kAccoladeWidthWithNone);
}

// ---------------------------------------------------------------- instrument

namespace {
constexpr const char* kTembrSection = "ChooseTembrForm";
constexpr const char* kNameSection = "GetNameForm";
constexpr int kFamilies = 16, kFamilyHeight = 114, kColumnWidth = 180, kRadioStep = 12;

// The width of a column of instruments: room for the longest name of the
// interface language beside its radio box, at least kColumnWidth.
int TembrColumnWidth(const std::array<TRadioButton*, 128>& programs) {
  // One 1 × 1 bitmap serves every call as a canvas for measuring text.
  static TBitmap measure(1, 1);
  int widest = 0;
  for (const TRadioButton* b : programs) {
    measure.Canvas().Font() = b->Font();
    // Each caption is measured in its own font, after its offset from the radio button's left
    // edge, plus two pixels.
    widest = std::max(widest, CaptionRect(*b).Left + measure.Canvas().TextWidth(StripAccelerator(b->Caption())) + 2);
  }
  // A widest caption ending at 200 gives a column of 210; narrower ones keep 180.
  return std::max(kColumnWidth, widest + 10);
}

}  // namespace

TFChooseTembr::TFChooseTembr(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetName("FChooseTembr");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  ApplySkinTemplate(*this, skinkind::Normal);
  auto* pc = MakeNotebook(this, this, "PCInstruments", 0, 0, 725, 500, poTop);
  auto* page = AddSheet(this, pc, "TSMidiStandard");
  std::array<TLabel*, kFamilies> families{};
  for (int f = 0; f < kFamilies; ++f) {
    const std::string name = "LFamily" + std::to_string(f + 1);
    // Labels and radio buttons are made at 0, 0 first; their bounds come after every caption
    // exists, since the column width depends on them.
    auto* label = Make<TLabel>(this, page, name.c_str(), 0, 0, kColumnWidth - 8, 14);
    TFont bold = label->Font();
    bold.Style = fsBold;
    label->SetFont(bold);
    families[static_cast<size_t>(f)] = label;
    for (int k = 0; k < 8; ++k) {
      const int program = 8 * f + k;
      // Program 0 carries a name of its own, which leaves RadioButton0 free for the no-assignment
      // choice.
      const std::string rb = program == 0 ? "RBTembr1" : "RadioButton" + std::to_string(program);
      auto* b = Make<TRadioButton>(this, page, rb.c_str(), 0, 0, kColumnWidth - 10, kRadioStep);
      b->SetCaption(std::to_string(program) + "." + InstrumentName(program));
      Programs[static_cast<size_t>(program)] = b;
    }
  }
  // Four columns, as wide as the language's names need.
  const int column = TembrColumnWidth(Programs), width = 4 * column + 5;
  for (int f = 0; f < kFamilies; ++f) {
    // Family f stands in column f % 4 and band f / 4, 114 pixels high: family 6 is at column 2,
    // band 1, top 118; its eight programs follow 15 pixels below the label, 12 apart.
    const int left = 6 + column * (f % 4), top = 4 + kFamilyHeight * (f / 4);
    families[static_cast<size_t>(f)]->SetBounds(left, top, column - 8, 14);
    for (int k = 0; k < 8; ++k)
      Programs[static_cast<size_t>(8 * f + k)]->SetBounds(left + 4, top + 15 + kRadioStep * k, column - 10, kRadioStep);
  }
  SetClientWidth(width);
  // The 500-pixel notebook plus the 41-pixel button panel.
  SetClientHeight(541);
  pc->SetWidth(width);
  PButtons = Make<TPanel>(this, "PButtons", 0, 500, width, 41);
  PButtons->SetBevelOuter(bvNone);
  // The no-assignment choice is one of the page's radio buttons, so that
  // it excludes the programs.
  RadioButton0 = Make<TRadioButton>(this, page, "RadioButton0", 6 + 3 * column + 4, 4 + 4 * kFamilyHeight - 2,
                                    column - 10, 15);
  BBTest = Make<TButton>(this, PButtons, "BBTest", 8, 8, 75, 25);
  // OnTest gets a copy of SoundTest as it stands now; a later change to SoundTest does not reach
  // this picker.
  OnTest = SoundTest;
  BBTest->OnClick = [this](TObject*) {
    const int program = GetTembr();
    // The no-assignment choice (-1) sounds nothing, and neither does an unset OnTest.
    if (program >= 0 && OnTest) OnTest(program, TestNote(program));
  };
  // Owned by the form, so that its language file reaches them.
  BBOk = Make<TButton>(this, PButtons, "BBOk", width - 166, 8, 75, 25);
  BBOk->SetDefault(true);
  BBOk->ModalResult = mrOk;
  BBCancel = Make<TButton>(this, PButtons, "BBCancel", width - 83, 8, 75, 25);
  BBCancel->Cancel = true;
  BBCancel->ModalResult = mrCancel;
  // Program 0 is checked until SetTembr says otherwise.
  Programs[0]->SetChecked(true);
  MakeFormLanguage(this, "LChooseTembr");
  RestoreFormPlace(*this, settings_, kTembrSection);
}

TFChooseTembr::~TFChooseTembr() {
  StoreFormBounds(*this, settings_, kTembrSection);
}

void TFChooseTembr::SetTembr(int value) {
  // 128 and the out-of-range values all mean no assignment.
  if (value < 0 || value > 254 || value == 128) {
    RadioButton0->SetChecked(true);
    return;
  }
  // 129..254 leave the checked button as it was.
  if (value < 128) Programs[static_cast<size_t>(value)]->SetChecked(true);
}

int TFChooseTembr::GetTembr() const {
  // The no-assignment choice is read first, since it shares the page's radio group with the
  // programs.
  if (RadioButton0->Checked()) return -1;
  for (int i = 0; i < 128; ++i)
    if (Programs[static_cast<size_t>(i)]->Checked()) return i;
  return 0;
}

void TFChooseTembr::SetNoneVisible(bool visible) { RadioButton0->SetVisible(visible); }

std::function<void(int program, int note)> TFChooseTembr::SoundTest;

int TFChooseTembr::TestNote(int program) {
  return (program >= 32 && program <= 40) || program == 43 || program == 58 ? 40 : 64;
}

// ---------------------------------------------------------------------- name

TFGetName::TFGetName(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetName("FGetName");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(260);
  SetClientHeight(80);
  ApplySkinTemplate(*this, skinkind::Normal);
  EName = Make<TEdit>(this, "EName", 12, 12, 236, 21);
  EName->SetTabStop(true);
  BBOk = MakeOkButton(this, 92, 46);
  BBOk->OnClick = [this](TObject*) {
    // OK closes with mrOk only when there is no validator or it answers true; otherwise the prompt
    // stays open.
    if (!OnValidate || OnValidate(this)) SetModalResult(mrOk);
  };
  BBCancel = MakeCancelButton(this, 173, 46);
  MakeFormLanguage(this, "LGetName");
  RestoreFormPlace(*this, settings_, kNameSection);
}

TFGetName::~TFGetName() {
  // The bounds go to the same section the constructor restored from.
  StoreFormBounds(*this, settings_, kNameSection);
}

}  // namespace qs
