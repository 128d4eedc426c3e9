/*
 * Small property dialogs for score marks: the rehearsal mark (letters or digits), the section's
 * part number and count, the barre, the harmonic's fret strip, the tempo and the grace note. There
 * is also a line-style button shared by the barre and harmonic dialogs. Each dialog is laid out in
 * its constructor with SetUpDialog, and the caller fills and reads it through its Set/Get methods.
 * The rehearsal, part and barre/harmonic dialogs put back the form's place or bounds from the
 * program's settings and store them when destroyed. The barre and harmonic dialogs also keep their
 * last values there for the next mark. RegisterMarkPropertiesForms registers a factory by name for
 * each dialog, presetting some with sample values.
 */
#include "palettes/markproperties.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "base/strings.h"
#include "palettes/designchoosers.h"
#include "palettes/dropdown.h"
#include "platform/canvas.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/frames.h"
#include "uikit/toolfaces.h"

namespace qs {

// ------------------------------------------------------- rehearsal number

std::string RehearsalLetters(int number) {
  // Counts A..Z, then AA..ZZ, then AAA: 1 gives "A", 26 "Z", 27 "AA" and 703 "AAA". Tracing 28: k
  // = 27, which is above 25, so 'B' is put in front and k becomes 27 / 26 - 1 = 0, giving "AB".
  // Zero and negative numbers give "A".
  int k = std::max(number, 1) - 1;
  std::string text;
  while (k > 25) {
    text.insert(text.begin(), static_cast<char>('A' + k % 26));
    k = k / 26 - 1;
  }
  text.insert(text.begin(), static_cast<char>('A' + k));
  return text;
}

// Inverse of RehearsalLetters: "AB" gives 1 * 26 + 2 = 28. Any character other than a capital, and
// an empty text, give 0.
int RehearsalLettersValue(const std::string& letters) {
  int value = 0;
  for (char ch : letters) {
    if (ch < 'A' || ch > 'Z') return 0;
    value = value * 26 + (ch - 'A' + 1);
  }
  return value;
}

char16_t RehearsalTypedKey(char16_t key, bool digits) {
  // Backspace, Return and Esc keep their work.
  if (key < u' ') return key;
  if (!digits && key >= u'a' && key <= u'z') return static_cast<char16_t>(key - u'a' + u'A');
  // Returns the key itself when it may stand, and 0 to refuse it. In digit mode 0 is refused, so a
  // number never starts with it.
  if (digits ? key >= u'1' && key <= u'9' : key >= u'A' && key <= u'Z') return key;
  return 0;
}

namespace {
constexpr const char* kRehearsalSection = "RehearsalMarkCountForm";
constexpr int kRehearsalLength = 3;
}  // namespace

TFRehearsalMarkCount::TFRehearsalMarkCount(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetUpDialog(*this, "FRehearsalMarkCount", 232, 104);
  LValue = Make<TLabel>(this, "LValue", 12, 12, 208, 16);
  CBValue = Make<TComboBox>(this, "CBValue", 12, 34, 80, 21);
  CBValue->SetTabStop(true);
  CBValue->DropDownCount = 12;
  CBValue->OnKeyPress = [this](TObject*, char16_t& key) {
    const char16_t typed = RehearsalTypedKey(key, digits_);
    // An accepted key goes through unchanged; everything else is swallowed here.
    if (typed == key) return;
    key = 0;
    // A small letter goes in as its capital, at the end of the entry.
    if (typed && typed != 8 && CBValue->Text().size() < kRehearsalLength)
      CBValue->SetText(CBValue->Text() + static_cast<char>(typed));
  };
  CBValue->OnChange = [this](TObject*) {
    const std::string text = CBValue->Text();
    // Text pasted or chosen beyond three characters is cut to three.
    if (text.size() > kRehearsalLength) CBValue->SetText(text.substr(0, kRehearsalLength));
  };
  BBOk = MakeOkButton(this, 64, 70);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 145, 70);
  LRehearsalMarkCount = MakeFormLanguage(this, "LRehearsalMarkCount");
  // Letters are the starting mode; SetValue formats by the current mode, so a caller switches with
  // SetDigits before SetValue.
  SetDigits(false);
  RestoreFormPlace(*this, settings_, kRehearsalSection);
}

TFRehearsalMarkCount::~TFRehearsalMarkCount() {
  StoreFormBounds(*this, settings_, kRehearsalSection);
}

void TFRehearsalMarkCount::SetDigits(bool digits) {
  digits_ = digits;
  TStringList items;
  // Digit mode lists 1..99 and letter mode lists A..Z. Longer values can still be typed up to
  // three characters.
  if (digits)
    for (int i = 1; i <= 99; ++i) items.Add(std::to_string(i));
  else
    for (char ch = 'A'; ch <= 'Z'; ++ch) items.Add(std::string(1, ch));
  CBValue->SetItems(items);
}

void TFRehearsalMarkCount::SetValue(int number) {
  CBValue->SetText(digits_ ? std::to_string(number) : RehearsalLetters(number));
}

bool TFRehearsalMarkCount::GetValue(int& number) const {
  const std::string text = Trim(CBValue->Text());
  // A number that does not parse counts as 0. Three letters reach at most "ZZZ" = 18278, and three
  // digits at most 999.
  const int value = digits_ ? StrToIntSafe(text, 0) : RehearsalLettersValue(text);
  // Numbers are stored in a word; nothing and zero make no mark.
  if (value < 1 || value > 0xFFFF) return false;
  number = value;
  return true;
}

// ---------------------------------------------------------------- section

namespace {
constexpr const char* kSectionSection = "PartNumberForm";
}  // namespace

TFPartComposition::TFPartComposition(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetUpDialog(*this, "FPartComposition", 252, 118);
  LNumber = Make<TLabel>(this, "LNumber", 12, 16, 150, 16);
  ENumber = Make<TEdit>(this, "ENumber", 170, 12, 44, 21);
  ENumber->SetTabStop(true);
  UDNumber = MakeUpDown(this, this, "UDNumber", ENumber, 1, 20, 1);
  LCount = Make<TLabel>(this, "LCount", 12, 46, 150, 16);
  ECount = Make<TEdit>(this, "ECount", 170, 42, 44, 21);
  ECount->SetTabStop(true);
  UDCount = MakeUpDown(this, this, "UDCount", ECount, 1, 20, 1);
  LNumber->FocusControl = ENumber;
  LCount->FocusControl = ECount;
  BBOk = MakeOkButton(this, 84, 82);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 165, 82);
  LPartComposition = MakeFormLanguage(this, "LPartComposition");
  // This one comes back with its size too.
  RestoreFormBounds(*this, settings_, kSectionSection);
}

TFPartComposition::~TFPartComposition() {
  StoreFormBounds(*this, settings_, kSectionSection);
}

int TFPartComposition::Number() const { return TypedNumber(*ENumber, *UDNumber); }
int TFPartComposition::Count() const { return TypedNumber(*ECount, *UDCount); }
void TFPartComposition::SetNumber(int number) { UDNumber->SetPosition(number); }

// ---------------------------------------------------- the line-style face

TECCharButton* MakeLineStyleButton(TForm& form, TWinControl* parent, int left, int top, int& lineStyle) {
  // lineStyle is held by reference in both handlers, so the int must outlive the button; the
  // dialogs here pass their own LineStyle member.
  auto* b = Make<TECCharButton>(&form, parent, "CBLineStyle", left, top, 60, 24);
  b->SetCustomDraw(true);
  b->SetDropWidth(12);
  b->OnDrawCharButton = [&lineStyle](TObject*, TCanvas& c, TRect r) {
    // Two navy lines in the style, a pixel inside left and right and two
    // inside top and bottom.
    const TRect clip{r.Left + 1, r.Top + 2, r.Right - 1, r.Bottom - 2};
    const int y = (clip.Top + clip.Bottom) / 2;
    c.Pen() = TPen{};
    c.Pen().Color = RGB(0, 0, 128);
    // Styles outside 0..4 are drawn as the nearest end of that range.
    c.Pen().Style = static_cast<TPenStyle>(std::clamp(lineStyle, 0, 4));
    c.Brush().Style = bsClear;
    // Lines are drawn one pixel above and one below the middle, two pixels in from each side of
    // clip.
    for (int dy : {-1, 1}) c.Polyline({{clip.Left + 2, y + dy}, {clip.Right - 2, y + dy}});
  };
  b->OnButtonClick = [&form, b, &lineStyle](TObject*) {
    auto* chooser = new TFValueChooser(&form, TFValueChooser::TKind::LineStyles);
    chooser->SetValue(lineStyle);
    chooser->OnChoose = [b, &lineStyle](TObject*, int chosen) {
      // A negative value means nothing was chosen; the style and the face stay.
      if (chosen < 0) return;
      lineStyle = chosen;
      b->Invalidate();
    };
    PlaceBelowControl(*b, *chooser);
    chooser->ShowForm();
  };
  return b;
}

// ------------------------------------------------------------------ barre

namespace {
constexpr const char* kBarreSection = "BarrePropertiesForm";

// What the barre and flageolet dialogs last showed, for the next mark:
// stored as they were shown (the dialogs bound them).
constexpr int kAnyValue = std::numeric_limits<int>::max();
struct TBarreFormSettings {
  // The fields keep the defaults from LoadDefaults until a stored section replaces them. The
  // ranges are wide open, and the dialog bounds the values when it shows them.
  static constexpr const char* kSection = kBarreSection;
  TBarreFormSettings() { LoadDefaults(*this); }
  int Fret, Style, LineStyle;
  void Visit(TSettingsIO& io) {
    io.Key("Fret", Fret, 1, -kAnyValue, kAnyValue);
    // Default style 19 has type (19 >> 4) & 7 = 1 and amount 19 & 0x0F = 3, which SetBarreStyle
    // shows as RBType[1] and RB12.
    io.Key("Style", Style, 19, -kAnyValue, kAnyValue);
    io.Key("LineStyle", LineStyle, 2, -kAnyValue, kAnyValue);
  }
};
}  // namespace

TFBarreProperties::TFBarreProperties(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetUpDialog(*this, "FBarreProperties", 352, 214);
  LFret = Make<TLabel>(this, "LFret", 12, 16, 80, 16);
  EFret = Make<TEdit>(this, "EFret", 96, 12, 44, 21);
  EFret->SetTabStop(true);
  // Frets 1..31; SetFret clamps values outside this range.
  UDFret = MakeUpDown(this, this, "UDFret", EFret, 1, 31, 1);
  LFret->FocusControl = EFret;

  RGType = Make<TGroupBox>(this, "RGType", 12, 44, 156, 96);
  // The three ways a half barre is written: the signs read alike in every
  // language, so they are the same everywhere.
  const char* const typeNames[] = {"RBType0", "RBType1", "RBType2"};
  const char* const typeSigns[] = {"1/2 II", "1/2 BII", "1/2 CII"};
  for (int i = 0; i < 3; ++i) {
    RBType[i] = Make<TRadioButton>(this, RGType, typeNames[i], 10, 20 + 24 * i, 130, 20);
    RBType[i]->SetCaption(typeSigns[i]);
    RBType[i]->SetTabStop(true);
  }

  GBShow = Make<TGroupBox>(this, "GBShow", 12, 146, 156, 56);
  CBBrackets = Make<TCheckBox>(this, GBShow, "CBBrackets", 8, 22, 80, 20);
  CBBrackets->SetTabStop(true);
  // The button is drawn by the form, so it stands on the form over the frame.
  CBLineStyle = MakeLineStyleButton(*this, this, GBShow->Left() + 90, GBShow->Top() + 20, LineStyle);

  GBAmount = Make<TGroupBox>(this, "GBAmount", 176, 12, 84, 190);
  // Their captions, the fractions too, come from the language file.
  auto amount = [&](const char* name, int row) {
    auto* rb = Make<TRadioButton>(this, GBAmount, name, 10, 20 + 27 * row, 68, 20);
    rb->SetTabStop(true);
    return rb;
  };
  RBAll = amount("RBAll", 0);
  RB16 = amount("RB16", 1);
  RB13 = amount("RB13", 2);
  RB12 = amount("RB12", 3);
  RB23 = amount("RB23", 4);
  RB56 = amount("RB56", 5);

  BBOk = MakeOkButton(this, 268, 18);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 268, 50);
  LBarreProperties = MakeFormLanguage(this, "LBarreProperties");

  RestoreFormPlace(*this, settings_, kBarreSection);
  // Restores the form's place first, then the last fret, style and line style.
  const auto kept = LoadSection<TBarreFormSettings>(settings_);
  SetFret(kept.Fret);
  SetBarreStyle(kept.Style);
  LineStyle = std::clamp(kept.LineStyle, 0, 4);
}

TFBarreProperties::~TFBarreProperties() {
  // Without program settings neither the place nor the values are kept.
  if (!settings_) return;
  // The values last shown are the next barre's.
  StoreFormBounds(*this, settings_, kBarreSection);
  TBarreFormSettings kept;
  // Only the fret's low byte is stored.
  kept.Fret = GetFret() & 0xFF;
  kept.Style = GetBarreStyle();
  kept.LineStyle = LineStyle;
  settings_->Store(kept);
}

int TFBarreProperties::GetFret() const { return TypedNumber(*EFret, *UDFret); }
void TFBarreProperties::SetFret(int fret) { UDFret->SetPosition(std::clamp(fret, UDFret->Min, UDFret->Max)); }

int TFBarreProperties::GetBarreStyle() const {
  int type = 0;
  // The last checked type counts; with none checked it is 0.
  for (int i = 0; i < 3; ++i)
    if (RBType[i]->Checked()) type = i;
  int amount = 0;
  // RBAll is left out of this list, so it counts as amount 0; RB16..RB56 give 1..5.
  const TRadioButton* const amounts[] = {RB16, RB13, RB12, RB23, RB56};
  for (int i = 0; i < 5; ++i)
    if (amounts[i]->Checked()) {
      amount = i + 1;
      break;
    }
  return BarreStyle(type, amount, CBBrackets->Checked());
}

void TFBarreProperties::SetBarreStyle(int style) {
  // Three types are known; a style byte from elsewhere may hold more.
  const int type = (style >> 4) & 7;
  for (int i = 0; i < 3; ++i) RBType[i]->SetChecked(i == type);
  TRadioButton* const amounts[] = {RBAll, RB16, RB13, RB12, RB23, RB56};
  const int amount = style & 0x0F;
  for (int i = 0; i < 6; ++i) amounts[i]->SetChecked(i == amount);
  CBBrackets->SetChecked((style & kBarreBrackets) != 0);
}

// -------------------------------------------------------------- harmonic

std::string RomanFret(int n) {
  static const char* const units[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  n = std::max(n, 1);
  // Tens are written as that many X's in front of the units, for example 14 gives "XIV". Numbers
  // below 1 count as 1.
  return std::string(static_cast<size_t>(n / 10), 'X') + units[n % 10];
}

namespace {
constexpr const char* kFlajoletSection = "FlajoletPropertiesForm";

struct TFlajoletFormSettings {
  static constexpr const char* kSection = kFlajoletSection;
  TFlajoletFormSettings() { LoadDefaults(*this); }
  int Fret, Style, LineStyle;
  void Visit(TSettingsIO& io) {
    // Fret here is a 0-based index into the strip, unlike the barre's fret number.
    io.Key("Fret", Fret, 0, -kAnyValue, kAnyValue);
    io.Key("Style", Style, 0, -kAnyValue, kAnyValue);
    io.Key("LineStyle", LineStyle, 2, -kAnyValue, kAnyValue);
  }
};
}  // namespace

TFFlajoletProperties::TFFlajoletProperties(TComponent* owner, TSettings* settings)
    : TForm(owner), settings_(settings) {
  SetUpDialog(*this, "FFlajoletProperties", 440, 126);
  CBFretLeft = Make<TECCharButton>(this, "CBFretLeft", 12, 12, 20, 26);
  CBFretRight = Make<TECCharButton>(this, "CBFretRight", 408, 12, 20, 26);
  for (auto [b, arrow] : {std::pair{CBFretLeft, asLeft}, std::pair{CBFretRight, asRight}}) {
    b->SetFlat(true);
    b->SetCustomDraw(true);
    b->OnDrawCharButton = [arrow = arrow](TObject*, TCanvas& c, TRect r) { DrawArrow(c, r, arrow, clBlack); };
  }
  // PFret is the visible window, kView wide. PButtons is the wider strip of frets inside it, kStep
  // per fret, scrolled by moving its left edge to zero or below.
  PFret = Make<TPanel>(this, "PFret", 36, 12, kView, 26);
  PFret->SetBevelOuter(bvNone);
  PButtons = Make<TPanel>(this, PFret, "PButtons", 0, 1, kStep * kFrets + 1, 24);
  PButtons->SetBevelOuter(bvNone);
  TFont narrow;
  narrow.Name = "Arial Narrow";
  narrow.SetSize(8);
  for (int i = 0; i < kFrets; ++i) {
    const std::string name = "CBFret" + std::to_string(i + 1);
    auto* b = Make<TECCharButton>(this, PButtons, name.c_str(), kStep * i, 0, 24, 24);
    b->SetCaption(RomanFret(i + 1));
    b->SetFont(narrow);
    b->SetFlat(true);
    b->SetBlackBorder(true);
    // Group 1 keeps at most one fret pressed; without AllowAllUp one stays down.
    b->SetGroupIndex(1);
    Frets[static_cast<size_t>(i)] = b;
  }
  CBFretLeft->OnClick = [this](TObject*) {
    // The left arrow scrolls one fret back while the strip is shifted left of the window.
    if (StripLeft() < 0) MoveStrip(StripLeft() + kStep);
  };
  CBFretRight->OnClick = [this](TObject*) {
    if (StripLeft() >= -183) MoveStrip(StripLeft() - kStep);
  };
  CBContinue = Make<TCheckBox>(this, "CBContinue", 36, 50, 190, 20);
  CBContinue->SetTabStop(true);
  CBLineStyle = MakeLineStyleButton(*this, this, 236, 48, LineStyle);
  BBOk = MakeOkButton(this, 272, 90);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 353, 90);
  LFlajoletProperties = MakeFormLanguage(this, "LFlajoletProperties");

  RestoreFormPlace(*this, settings_, kFlajoletSection);
  const auto kept = LoadSection<TFlajoletFormSettings>(settings_);
  SetFret(kept.Fret);
  // The stored style holds the continue flag.
  SetContinue(kept.Style);
  LineStyle = std::clamp(kept.LineStyle, 0, 4);
}

TFFlajoletProperties::~TFFlajoletProperties() {
  if (!settings_) return;
  StoreFormBounds(*this, settings_, kFlajoletSection);
  TFlajoletFormSettings kept;
  kept.Fret = GetFret();
  kept.Style = GetContinue();
  kept.LineStyle = LineStyle;
  settings_->Store(kept);
}

int TFFlajoletProperties::StripLeft() const { return PButtons->Left(); }

void TFFlajoletProperties::MoveStrip(int left) { PButtons->SetBounds(left, PButtons->Top(), PButtons->Width(), PButtons->Height()); }

int TFFlajoletProperties::GetFret() const {
  for (int i = 0; i < kFrets; ++i)
    if (Frets[static_cast<size_t>(i)]->Down()) return i;
  // With no fret pressed this gives 0, the same as the first fret.
  return 0;
}

void TFFlajoletProperties::SetFret(int index) {
  if (index < 0 || index >= kFrets) {
    // No fret of the strip: none is pressed (a group keeps one down
    // unless told otherwise).
    for (TECCharButton* b : Frets) {
      // AllowAllUp is lifted only for the release and then put back, so the group again keeps a
      // pressed fret down.
      b->SetAllowAllUp(true);
      b->SetDown(false);
      b->SetAllowAllUp(false);
    }
    return;
  }
  Frets[static_cast<size_t>(index)]->SetDown(true);
  // The pressed fret comes into view.
  const int left = StripLeft() + kStep * index;
  if (left < 0) MoveStrip(-kStep * index);
  else if (left + kStep > kView) MoveStrip(kView - kStep - kStep * index);
}

int TFFlajoletProperties::GetContinue() const { return CBContinue->Checked() ? 1 : 0; }
// Only bit 0 of the value counts.
void TFFlajoletProperties::SetContinue(int value) { CBContinue->SetChecked((value & 1) != 0); }

// ------------------------------------------------------------------ tempo

TFTempoProperties::TFTempoProperties(TComponent* owner) : TForm(owner) {
  SetUpDialog(*this, "FTempoProperties", 252, 118);
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  const char* const names[] = {"CBNote", "CBNote2", "CBNote4", "CBNote8", "CBNote16"};
  for (int i = 0; i < 5; ++i) {
    auto* b = Make<TECCharButton>(this, names[i], 12 + 30 * i, 12, 28, 36);
    const auto glyph = static_cast<uint8_t>(42 + i);
    b->SetFont(music);
    b->SetByte(glyph);
    b->SetPosX(8);
    b->SetPosY(GlyphFaceTop(glyph) + 5);
    b->SetFlat(true);
    // Group 2 keeps a single note value pressed; the third, index 2, starts pressed.
    b->SetGroupIndex(2);
    Notes[static_cast<size_t>(i)] = b;
  }
  Notes[2]->SetDown(true);
  LTempo = Make<TLabel>(this, "LTempo", 172, 8, 70, 16);
  ETempo = Make<TEdit>(this, "ETempo", 172, 26, 60, 21);
  ETempo->SetTabStop(true);
  LTempo->FocusControl = ETempo;
  // Only digits go in; Backspace, Return and Esc keep their work.
  ETempo->OnKeyPress = [](TObject*, char16_t& key) {
    // Control characters pass, so Backspace, Return and Esc keep working.
    if (key >= u' ' && (key < u'0' || key > u'9')) key = 0;
  };
  // Puts the starting value of tempo_, bounded to 1..1000, into the edit.
  SetTempo(tempo_);
  BBOk = MakeOkButton(this, 84, 82);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 165, 82);
  LTempoProperties = MakeFormLanguage(this, "LTempoProperties");
}

int TFTempoProperties::GetNoteValue() const {
  for (int i = 0; i < 5; ++i)
    if (Notes[static_cast<size_t>(i)]->Down()) return i;
  // With no note pressed, index 2, the same as the starting value.
  return 2;
}

void TFTempoProperties::SetNoteValue(int value) {
  Notes[static_cast<size_t>(value >= 0 && value <= 4 ? value : 2)]->SetDown(true);
}

// Text that does not parse falls back to the last tempo set, and the result is always bounded to
// 1..1000.
int TFTempoProperties::GetTempo() const { return std::clamp(StrToIntSafe(Trim(ETempo->Text()), tempo_), 1, 1000); }

void TFTempoProperties::SetTempo(int tempo) {
  tempo_ = std::clamp(tempo, 1, 1000);
  ETempo->SetText(std::to_string(tempo_));
}

// ------------------------------------------------------------ grace notes

namespace {
// The track's ends: an eighth (64 ticks) at the left, a 64th (8) at the right.
constexpr int kTrackMin = 8, kTrackMax = 64, kTrackSum = kTrackMin + kTrackMax;
}  // namespace

TFVorschlagProperties::TFVorschlagProperties(TComponent* owner) : TForm(owner) {
  SetUpDialog(*this, "FVorschlagProperties", 352, 224);
  SetFormHelpTopic(Name(), "GraceNoteProp");
  RGPlace = Make<TGroupBox>(this, "RGPlace", 12, 8, 164, 72);
  RBBefore = Make<TRadioButton>(this, RGPlace, "RBBefore", 8, 20, 154, 20);
  RBAfter = Make<TRadioButton>(this, RGPlace, "RBAfter", 8, 44, 154, 20);
  RGStyle = Make<TGroupBox>(this, "RGStyle", 180, 8, 164, 72);
  RBShort = Make<TRadioButton>(this, RGStyle, "RBShort", 8, 20, 154, 20);
  RBLong = Make<TRadioButton>(this, RGStyle, "RBLong", 8, 44, 154, 20);
  for (TRadioButton* rb : {RBBefore, RBAfter, RBShort, RBLong}) rb->SetTabStop(true);
  RBBefore->SetChecked(true);
  RBLong->SetChecked(true);

  GBDuration = Make<TGroupBox>(this, "GBDuration", 12, 86, 332, 64);
  RBDefault = Make<TRadioButton>(this, GBDuration, "RBDefault", 10, 24, 110, 20);
  RBDefault->SetTabStop(true);
  TBDuration = Make<TTrackBar>(this, GBDuration, "TBDuration", 124, 20, 196, 30);
  // The track runs from 8 to 64 but is read backwards: position p gives kTrackSum - p ticks. So
  // the left end, 8, means 64 ticks and the right end, 64, means 8.
  TBDuration->SetMin(kTrackMin);
  TBDuration->SetMax(kTrackMax);
  TBDuration->SetFrequency(8);
  TBDuration->SetPageSize(8);
  TBDuration->SetTabStop(true);
  TBDuration->OnChange = [this](TObject*) {
    // Only a move by the user takes away the default choice; SetDuration raises presetting_ while
    // it moves the track itself.
    if (!presetting_) RBDefault->SetChecked(false);
  };
  RBDefault->SetChecked(true);

  LNoteInterval = Make<TLabel>(this, "LNoteInterval", 12, 164, 170, 16);
  ENoteInterval = Make<TEdit>(this, "ENoteInterval", 186, 160, 44, 21);
  ENoteInterval->SetTabStop(true);
  UDNoteInterval = MakeUpDown(this, this, "UDNoteInterval", ENoteInterval, 0, 100, 0);
  LNoteInterval->FocusControl = ENoteInterval;

  BBOk = MakeOkButton(this, 103, 192);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 184, 192);
  BBHelp = Make<TButton>(this, "BBHelp", 265, 192, 75, 25);
  BBHelp->SetTabStop(true);
  BBHelp->OnClick = [](TObject*) { ShowHelpTopic("GraceNoteProp"); };
  LVorschlagProperties = MakeFormLanguage(this, "LVorschlagProperties");
  // The Helper explains the dialog beside it while it is open.
  OnShow = [this](TObject*) { ShowHelperContext({"Vorschlag"}, true, Left(), Top(), Width(), Height()); };
  OnClose = [](TObject*, TCloseAction&) { ReturnHelperContext(); };
}

bool TFVorschlagProperties::GetBefore() const { return RBBefore->Checked(); }
void TFVorschlagProperties::SetBefore(bool before) {
  RBBefore->SetChecked(before);
  RBAfter->SetChecked(!before);
}
bool TFVorschlagProperties::GetShort() const { return RBShort->Checked(); }
void TFVorschlagProperties::SetShort(bool isShort) {
  RBShort->SetChecked(isShort);
  RBLong->SetChecked(!isShort);
}

int TFVorschlagProperties::GetDuration() const {
  // 0 means the default duration; otherwise the track's position is turned back into ticks, for
  // example position 40 gives 32.
  return RBDefault->Checked() ? 0 : kTrackSum - TBDuration->Position();
}

void TFVorschlagProperties::SetDuration(int ticks) {
  presetting_ = true;
  if (ticks == 0) {
    RBDefault->SetChecked(true);
  } else {
    // For example, 32 ticks puts the track at 40. A value above 64 ticks is clamped to position 8
    // and shown as 64.
    TBDuration->SetPosition(std::clamp(kTrackSum - ticks, kTrackMin, kTrackMax));
    RBDefault->SetChecked(false);
  }
  presetting_ = false;
}

int TFVorschlagProperties::GetNoteInterval() const { return TypedNumber(*ENoteInterval, *UDNoteInterval); }
void TFVorschlagProperties::SetNoteInterval(int interval) {
  UDNoteInterval->SetPosition(std::clamp(interval, UDNoteInterval->Min, UDNoteInterval->Max));
}

// ---------------------------------------------------------------- formshot

void RegisterMarkPropertiesForms() {
  RegisterForm("FRehearsalMarkCount", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFRehearsalMarkCount>(nullptr, nullptr);
    // A sample value: 3 is shown as "C" in letter mode.
    form->SetValue(3);
    return form;
  });
  RegisterForm("FPartComposition", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFPartComposition>(nullptr, nullptr);
  });
  RegisterForm("FBarreProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFBarreProperties>(nullptr, nullptr);
  });
  RegisterForm("FFlajoletProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFFlajoletProperties>(nullptr, nullptr);
    // Index 11, the twelfth fret, which SetFret scrolls into view.
    form->SetFret(11);
    return form;
  });
  RegisterForm("FTempoProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFTempoProperties>(nullptr);
  });
  RegisterForm("FVorschlagProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFVorschlagProperties>(nullptr);
    form->SetDuration(32);
    return form;
  });
}

}  // namespace qs
