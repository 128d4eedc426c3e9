/*
 * Builds the expressions palette: Point and Erase buttons, a regime button that cycles through
 * three note faces, a font button, a drop-down that opens the all-expressions popup, and a scroll
 * panel of text buttons for the library's first expressions. Each text button keeps its library
 * index in Tag, and TermButton finds an expression's button through that index, so FillTermButtons
 * must run again whenever the library's order or content changes. ApplyTool reads chosen_ and the
 * Point and Erase buttons to set the views' cursor and decide whether they are armed, and
 * InsertToolItem writes the chosen text as an inscription in the expression font. The first
 * palette made is kept in instance, which the score's OnGetTerms callback asks for an expression's
 * values.
 */
#include "palettes/terms.h"

#include <algorithm>

#include "base/strings.h"
#include "editing/palette.h"
#include "editing/pageobjects.h"
#include "palettes/termsettings.h"
#include "palettes/textproperties.h"
#include "palettes/dropdown.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "platform/paths.h"
#include "score/calcrecords.h"
#include "score/item.h"
#include "score/score.h"
#include "uikit/interface.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/messagebox.h"
#include "uikit/scrollpanel.h"
#include "uikit/settings.h"
#include "view/window.h"

namespace qs {

namespace {

// Two rows of square buttons at tops 5 and 32, one column 26 pixels wide; the drop-down starts at
// 2 * 26 + 4 = 56 and ends at 68.
constexpr int kColumn = 26, kButtonWidth = 25, kButtonHeight = 26, kTop0 = 5, kTop1 = 32;
// The font button and the drop-down beside the regime buttons; the
// expressions right of them.
constexpr int kDropLeft = 2 * kColumn + 4, kDropWidth = 12;
// Three pixels right of the drop-down's right edge (56 + 12 = 68).
constexpr int kPanelLeft = 71;
// The expression buttons: columns of three.
constexpr int kTermWidth = 100, kTermHeight = 18, kTermColumn = 102;
// Three rows of 18-pixel buttons, 19 pixels apart.
constexpr int kRowTops[3] = {4, 23, 42};
// The text buttons' face.
constexpr const char* kTermFontName = "Arial Narrow";
constexpr TColor kTermBorder = static_cast<TColor>(0x404042);

// The first palette constructed; its destructor clears it, and the score callback reads it.
TFTerms* instance = nullptr;

// Makes a flat text button in group 1 with all buttons allowed up, 100 by 18 at the origin;
// FillTermButtons places it.
TSpeedButton* MakeTermButton(TComponent* owner, TWinControl* parent, const std::string& text) {
  auto* b = new TSpeedButton(owner);
  b->SetParent(parent);
  b->SetCaption(text);
  TFont f = b->Font();
  f.Name = kTermFontName;
  b->SetFont(f);
  b->Flat = true;
  b->GroupIndex = 1;
  b->AllowAllUp = true;
  b->SetBounds(0, 0, kTermWidth, kTermHeight);
  return b;
}

}  // namespace

// ------------------------------------------------------------------ making

TFTerms::TFTerms(TComponent* owner, const TPaletteContext& context)
    : TFTerms(owner, context, platform::FindLibraryIndex(kTermsFile), platform::LibraryIndexFileName(kTermsFile)) {}

// ApplyTool returns at once while loading_ is true, so the presses made here reach no view until
// loading_ is cleared on the last line.
TFTerms::TFTerms(TComponent* owner, const TPaletteContext& context, const std::string& readFile,
                 const std::string& writeFile)
    : TQSToolPage(owner, context.Settings, "FTerms"), host_(context.Host), appSettings_(context.Settings), readFile_(readFile), writeFile_(writeFile) {
  // The program's palette is the first one; a form shown alone later
  // does not take its place.
  if (!instance) instance = this;
  // Five columns of text buttons: 71 + 5 * 102 + 4 = 585 wide, and 32 + 26 + 8 = 66 high.
  SetClientWidth(kPanelLeft + 5 * kTermColumn + 4);
  SetClientHeight(kTop1 + kButtonHeight + 8);
  termFont_.Name = "Arial";
  termFont_.Color = clBlack;
  termFont_.Style = 0;
  MakeButtons();
  ReportToHost(*this, host_, TTermsSettings::kSection);
  Finish();
  // The stored regime is loaded before it is shown; without program settings the field's default
  // of 1 stays.
  if (appSettings_) appSettings_->Load(values_);
  ShowRegimeButtons(*CBSingleTerms, *CBMultiplyTerms, *CBQuickTerms, RegimeFromValue(values_.TermsRegime));
  CBPointTerms->SetDown(true);
  LoadTerms();
  FillTermButtons();
  loading_ = false;
}

// After this the score callback finds no palette and answers false.
TFTerms::~TFTerms() {
  if (instance == this) instance = nullptr;
}

TFTerms* TFTerms::Instance() { return instance; }

// The three regime buttons are made on the same spot; which one shows is left to
// ShowRegimeButtons.
void TFTerms::MakeButtons() {
  CBPointTerms = MakeButton("CBPointTerms", 0, kTop0, kButtonWidth, kButtonHeight);
  CBEraseTerms = MakeButton("CBEraseTerms", 0, kTop1, kButtonWidth, kButtonHeight);
  CBSingleTerms = MakeButton("CBSingleTerms", kColumn, kTop0, kButtonWidth, kButtonHeight);
  CBMultiplyTerms = MakeButton("CBMultiplyTerms", kColumn, kTop0, kButtonWidth, kButtonHeight);
  CBQuickTerms = MakeButton("CBQuickTerms", kColumn, kTop0, kButtonWidth, kButtonHeight);
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  const std::pair<TECCharButton*, uint8_t> regimes[] = {
      {CBSingleTerms, glyphs::NoteQuarterUp}, {CBMultiplyTerms, glyphs::Note8thUp}, {CBQuickTerms, glyphs::Note16thUp}};
  for (auto [b, glyph] : regimes) {
    b->SetFont(music);
    b->SetByte(glyph);
    b->SetPosX(5);
    // Each glyph sits at its own face top, raised two pixels.
    b->SetPosY(GlyphFaceTop(glyph) - 2);
  }
  SetUpPointAndErase(*CBPointTerms, *CBEraseTerms);
  CBPointTerms->OnClick = [this](TObject*) { PointClick(); };
  CBEraseTerms->OnClick = [this](TObject*) { EraseClick(); };
  for (TECCharButton* b : {CBSingleTerms, CBMultiplyTerms, CBQuickTerms})
    b->OnClick = [this](TObject*) { RegimeClick(); };

  // The expression font: a letter in it.
  CBFontTerm = MakeButton("CBFontTerm", kColumn, kTop1, kButtonWidth, kButtonHeight);
  TFont letter;
  letter.Name = "Times New Roman";
  letter.Height = -18;
  letter.Style = fsItalic | fsBold;
  CBFontTerm->SetFont(letter);
  CBFontTerm->SetByte('f');
  CBFontTerm->SetPosX(8);
  CBFontTerm->SetPosY(2);
  CBFontTerm->OnClick = [this](TObject*) { FontClick(); };
  // Every expression, in a popup.
  CBTerms = MakeButton("CBTerms", kDropLeft, kTop0, kDropWidth, kTop1 + kButtonHeight - kTop0);
  // Its drop part fills it but a pixel: an arrow down, the list drops.
  CBTerms->SetDropWidth(kDropWidth - 1);
  // Both the arrow and the face open the popup, and every click makes a new one.
  CBTerms->OnButtonClick = [this](TObject*) { OpenAllTerms(); };
  CBTerms->OnClick = [this](TObject*) { OpenAllTerms(); };

  SPTerms = new TECScrollPanel(this);
  SPTerms->SetName("SPTerms");
  SPTerms->SetParent(PClient);
  SPTerms->SetBevelOuter(bvNone);
  SPTerms->SetHorzScroll(true);
  // The first size, 510 by 62; PlaceScrollPanel sizes it again whenever the client area resizes.
  SPTerms->SetBounds(kPanelLeft, 0, 5 * kTermColumn, kTop1 + kButtonHeight + 4);
  PClient->OnResize = [this](TObject*) { PlaceScrollPanel(); };
}

// Width is the client width less 73 (68 + 2 + 3), at least one column: a 585-wide client gives
// 512. Height is the client height, at least one button.
void TFTerms::PlaceScrollPanel() {
  SPTerms->SetBounds(kPanelLeft, 0, std::max(kTermColumn, PClient->ClientWidth() - (kDropLeft + kDropWidth) - 2 -
                                                              (kPanelLeft - kDropLeft - kDropWidth)),
                     std::max(kTermHeight, PClient->ClientHeight()));
}

// ----------------------------------------------------------------- library

void TFTerms::LoadTerms() {
  // The buttons belong to the descriptions that go.
  for (TSpeedButton* b : buttons_) delete b;
  // Tags index the old library, so every button goes; chosen_ may point at an expression the
  // reload drops. FillTermButtons is needed afterwards.
  buttons_.clear();
  chosen_ = nullptr;
  library_.Load(readFile_);
}

void TFTerms::SaveTerms() {
  library_.Save(writeFile_);
  // From now on the user's copy is the library.
  if (!writeFile_.empty()) readFile_ = writeFile_;
}

void TFTerms::FillTermButtons() {
  // Columns are added while x stays below the screen width less 78. On an 800-pixel screen x runs
  // 0, 102, ..., 714, then stops at 816, giving 8 columns, or at most 24 expressions.
  const int screenWidth = std::max(Screen().Width(), 800);
  std::vector<TSpeedButton*> kept;
  int x = 0, y = kRowTops[0];
  size_t index = 0;
  for (; x < screenWidth - 78 && index < library_.Items.size(); ++index) {
    TTermDescription* term = library_.Items[index].get();
    // A button is reused by place: TermButton returns the one whose previous Tag equals this
    // index, and it takes this expression's caption.
    TSpeedButton* b = TermButton(term);
    if (!b) {
      b = MakeTermButton(this, SPTerms, term->Text);
      b->OnClick = [this, b](TObject*) { TermClick(b); };
    } else {
      b->SetCaption(term->Text);
    }
    b->Tag = static_cast<int>(index);
    // Buttons go by place: the one of the chosen expression is down.
    if (b->Down() != (term == chosen_)) b->SetDown(term == chosen_);
    b->SetLeft(x);
    b->SetTop(y);
    kept.push_back(b);
    // Fills down each column: indexes 0, 1, 2 sit at tops 4, 23, 42 in column 0, and index 3
    // starts the column at x = 102.
    if (index % 3 == 2) {
      y = kRowTops[0];
      x += kTermColumn;
    } else {
      y = kRowTops[index % 3 + 1];
    }
  }
  // The buttons of the expressions beyond the screen go.
  for (TSpeedButton* b : buttons_)
    if (std::find(kept.begin(), kept.end(), b) == kept.end()) {
      // When the chosen expression's button is dropped, nothing stays chosen.
      if (chosen_ && TermButton(chosen_) == b) chosen_ = nullptr;
      delete b;
    }
  buttons_ = kept;
  library_.Rebuild();
}

// A linear search; a Tag outside the library's range is skipped, not read.
TSpeedButton* TFTerms::TermButton(const TTermDescription* term) const {
  // A button knows its description by the library index it was given.
  for (TSpeedButton* b : buttons_) {
    const int i = b->Tag;
    if (i >= 0 && i < static_cast<int>(library_.Items.size()) && library_.Items[static_cast<size_t>(i)].get() == term)
      return b;
  }
  return nullptr;
}

// Only the first line is looked up, and the kind must match; on false, value1 and value2 are left
// untouched.
bool TFTerms::AnswerTerms(int kind, const std::vector<std::string>& text, int& value1, int& value2) const {
  if (text.empty()) return false;
  const TTermDescription* term = FindTerm(text.front());
  if (!term || term->Kind != kind) return false;
  value1 = term->Value1;
  value2 = term->Value2;
  return true;
}

// Losing the chosen expression returns the palette to Point, which also releases the text buttons.
void TFTerms::Forget(const TTermDescription* term) {
  if (chosen_ == term) {
    chosen_ = nullptr;
    PressPoint();
  }
}

// ----------------------------------------------------------------- regime

TInputRegime TFTerms::Regime() const { return ShownRegime(*CBSingleTerms, *CBQuickTerms); }

// With program settings the new regime is stored; a form without them keeps it in memory only.
void TFTerms::RegimeClick() {
  const TInputRegime next = NextRegime(Regime());
  ShowRegimeButtons(*CBSingleTerms, *CBMultiplyTerms, *CBQuickTerms, next);
  if (appSettings_) appSettings_->Set(values_, &TTermsSettings::TermsRegime, static_cast<int>(next));
  else values_.TermsRegime = static_cast<int>(next);
  ApplyTool();
}

void TFTerms::ResetToDefaults() {
  ShowRegimeButtons(*CBSingleTerms, *CBMultiplyTerms, *CBQuickTerms, TInputRegime::Multiply);
  PressPoint();
}

void TFTerms::ReleaseTerms() {
  for (TSpeedButton* b : buttons_)
    if (b->Down()) b->SetDown(false);
}

// Presses Point and runs its click handling, for callers that are not a click on it.
void TFTerms::PressPoint() {
  CBPointTerms->SetDown(true);
  PointClick();
}

void TFTerms::PointClick() {
  CBPointTerms->SetDown(true);
  ReleaseTerms();
  chosen_ = nullptr;
  ApplyTool();
}

void TFTerms::EraseClick() {
  CBEraseTerms->SetDown(true);
  ReleaseTerms();
  chosen_ = nullptr;
  ApplyTool();
}

void TFTerms::TermClick(TSpeedButton* button) {
  // A null button or a Tag outside the library does nothing.
  const int i = button ? button->Tag : -1;
  if (i < 0 || i >= static_cast<int>(library_.Items.size())) return;
  chosen_ = library_.Items[static_cast<size_t>(i)].get();
  if (Regime() == TInputRegime::Quick) {
    // It goes in at the cursor at once, and the palette is back on Point.
    if (TQSWindow* view = ActiveView(host_)) {
      // The offset reaches InsertLyric as -120 - 128 = -248.
      view->PartClickOffset = -120;
      InsertToolItem(*view, TInsertFrom::QuickButton);
    }
    PressPoint();
    return;
  }
  // Down after the click: this expression is armed and Point, Erase and every other text button
  // are released. Up (clicked again): back to Point.
  if (button->Down()) {
    CBPointTerms->SetDown(false);
    CBEraseTerms->SetDown(false);
    for (TSpeedButton* b : buttons_)
      if (b != button && b->Down()) b->SetDown(false);
  } else {
    PressPoint();
    return;
  }
  ApplyTool();
}

// The expression moves to index 0, so after the refill its button is the first one (x 0, top 4).
// In the Quick regime the click then inserts it at once.
void TFTerms::ChooseFromPopup(const TTermDescription* term) {
  library_.MoveToFront(term);
  FillTermButtons();
  if (TSpeedButton* b = TermButton(term)) {
    b->SetDown(true);
    TermClick(b);
  }
}

bool TFTerms::PageKey(uint16_t key, uint16_t shift, uint16_t prefix) {
  (void)shift, (void)prefix;
  switch (key) {
    case VK_ESCAPE: case 'Q': PressPoint(); return true;
    case 'W': RegimeClick(); return true;
    case 'E':
      CBEraseTerms->SetDown(true);
      EraseClick();
      return true;
    default: return false;
  }
}

// ------------------------------------------------------------------- font

void TFTerms::SetTermFont(const TFont& font, int size) {
  termFont_.Name = font.Name;
  termFont_.Style = font.Style;
  termFont_.Color = font.Color;
  // Only name, style and colour are copied; the size is kept at least 1, so 0 becomes 1.
  termSize_ = std::max(1, size);
}

void TFTerms::FontClick() {
  TFTextProperties dialog(nullptr, settings_);
  dialog.SetFontOnly(true);
  dialog.SetTextFont(termFont_.Name, termSize_, termFont_.Style, termFont_.Color);
  // Cancel leaves the font unchanged.
  if (dialog.ShowModal() != mrOk) return;
  TFont f;
  f.Name = dialog.FontName();
  f.Style = dialog.FontStyle();
  f.Color = dialog.FontColor();
  SetTermFont(f, dialog.FontSize());
}

// ------------------------------------------------------------- the views

void TFTerms::ApplyTool() {
  // The cursor shows erasing, plain when Point is down or nothing is chosen, and the expression
  // tool otherwise.
  if (loading_) return;
  if (CBEraseTerms->Down()) SetActiveViewCursor(host_, kEraseCursor);
  else if (CBPointTerms->Down() || !chosen_) SetActiveViewCursor(host_, "");
  else SetToolCursor(host_, "EXPRESSION");
  if (!host_ || !host_->ActiveScore()) return;
  // Views are armed only for a chosen expression with neither Point nor Erase down and not in
  // Quick, where the button itself inserts.
  const bool armed = !CBPointTerms->Down() && !CBEraseTerms->Down() && chosen_ && Regime() != TInputRegime::Quick;
  ArmViews(host_, armed ? paletteitem::PartMark : paletteitem::None);
  host_->SetEntryDuration(0);
}

// ------------------------------------------------------------- entering

bool TFTerms::InsertToolItem(TQSWindow& view, TInsertFrom from) {
  TQSScore* score = view.Score;
  if (!score) return false;
  const TInputRegime regime = Regime();
  // In Quick, clicks in the score place nothing.
  if (from == TInsertFrom::Click && regime == TInputRegime::Quick) return false;
  // Without a chosen expression, or with Point or Erase down, only the Quick button's call with a
  // chosen expression gets through.
  if (!chosen_ || CBPointTerms->Down() || CBEraseTerms->Down()) {
    if (from != TInsertFrom::QuickButton || !chosen_) return false;
  }
  const bool entered = InsertLyric(*score, kind::Term, {chosen_->Text}, termFont_.Name, view.PartClickOffset - 128, 0,
                                   termSize_, termFont_.Style, static_cast<uint32_t>(termFont_.Color),
                                   false) != nullptr;
  // Single returns to Point after each attempt, successful or not; Multiply stays armed.
  if (regime == TInputRegime::Single) PressPoint();
  return entered;
}

bool TFTerms::ItemClick(TQSWindow& view, TQSCalcItem& element) {
  TQSScore* score = view.Score;
  // Quick handles no item clicks; Erase removes the clicked element's item, and any other state
  // tries to insert.
  if (!score || Regime() == TInputRegime::Quick) return false;
  if (CBEraseTerms->Down()) {
    if (!element.Item) return false;
    EraseItem(*score, element.Item);
    return true;
  }
  return InsertToolItem(view, TInsertFrom::Click);
}

// ------------------------------------------------------------ the popup

TFAllTerms* TFTerms::OpenAllTerms() {
  // Nothing owns the popup here; it is handed back to the caller.
  auto* popup = new TFAllTerms(nullptr, *this);
  // Below the button, or above it where the screen ends first (the tool
  // notebook lies along the window's bottom).
  PlaceBelowControl(*CBTerms, *popup);
  popup->Show();
  return popup;
}

bool TFTerms::EditLibrary() {
  TFTermList editor(nullptr, settings_, *this);
  return editor.ShowModal() == mrOk;
}

// ------------------------------------------------------------ the score

void AnswerTerms(TQSScore& score) {
  // Answers false while no palette exists.
  score.OnGetTerms = [](TObject*, int kind, const std::vector<std::string>& text, int& value1, int& value2) {
    const TFTerms* terms = TFTerms::Instance();
    return terms && terms->AnswerTerms(kind, text, value1, value2);
  };
}

// ------------------------------------------------------------- registry

void RegisterTermsPalette() {
  // Later calls do nothing.
  static bool registered = false;
  if (registered) return;
  registered = true;
  AddPaletteEntry({"Terms", "TSTerms", "TermsAttached",
                   [](TComponent* owner, const TPaletteContext& context) -> TPalette* {
                     return new TFTerms(owner, context);
                   },
                   true});
  // The forms shown alone hold the shipped expressions and save nothing.
  auto sample = [] { return new TFTerms(nullptr, TPaletteContext{}, platform::FindResource(kTermsFile), ""); };
  RegisterForm("FTerms", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFTerms>(nullptr, TPaletteContext{}, platform::FindResource(kTermsFile), "");
    // The sample shows its first expression pressed and chosen.
    if (!form->TermButtons().empty()) {
      TSpeedButton* b = form->TermButtons().front();
      b->SetDown(true);
      form->TermClick(b);
    }
    return form;
  });
  RegisterForm("FAllTerms", [sample](const std::string&) -> std::unique_ptr<TCustomForm> {
    TFTerms* terms = sample();
    auto form = std::make_unique<TFAllTerms>(nullptr, *terms);
    form->OnDeactivate = nullptr;
    form->OnClose = nullptr;
    // The form takes ownership of the sample palette, so both go together.
    form->InsertComponent(terms);
    return form;
  });
  RegisterForm("FTermList", [sample](const std::string&) -> std::unique_ptr<TCustomForm> {
    TFTerms* terms = sample();
    auto form = std::make_unique<TFTermList>(nullptr, nullptr, *terms);
    form->InsertComponent(terms);
    return form;
  });
  RegisterTermSettingsForms();
}

}  // namespace qs
