/*
 * Builds the two text dialogs on a shared base. TFTextDialog lays out the memo, the font-name and
 * size lists, the colour swatch and the style boxes, and keeps the chosen font in font_. Each
 * handler copies its control's change into font_ and then into the memo's font, so the text
 * previews as it will look. Callers fill the dialog with SetLines and SetTextFont, show it, and
 * after OK read back the lines and FontName, FontSize, FontStyle and FontColor. ShowValues pushes
 * font_ into the controls while updating_ is set, so the edit handlers it triggers skip writing
 * back. TFTextProperties adds a music-font switch and a panel of symbol buttons, and
 * TFNameProperties adds a short-name memo that shares the font.
 */
#include "palettes/textproperties.h"

#include <algorithm>
#include <memory>

#include "base/strings.h"
#include "base/text.h"
#include "palettes/colors.h"
#include "palettes/designchoosers.h"
#include "palettes/dropdown.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/messagebox.h"

namespace qs {

// clang-format off
const std::array<TTextSymbol, 37> kTextSymbols = {{
    {"CBKeyG", glyphs::GClef}, {"CBKeyF", glyphs::FClef}, {"CBKeyC", glyphs::CClef}, {"CBBracket", glyphs::Brace},
    {"CBNote", glyphs::NoteheadWhole}, {"CBNote2", glyphs::NoteHalfUp}, {"CBNote4", glyphs::NoteQuarterUp},
    {"CBNote8", glyphs::Note8thUp}, {"CBNote16", glyphs::Note16thUp}, {"CBNote32", glyphs::Note32ndUp},
    {"CBNote64", glyphs::Note64thUp},
    {"CBPause4", glyphs::RestQuarter}, {"CBPause8", glyphs::Rest8th}, {"CBPause16", glyphs::Rest16th},
    {"CBPause32", glyphs::Rest32nd}, {"CBPause64", glyphs::Rest64th},
    {"CBBemol", glyphs::AccidentalFlat}, {"CBDBemol", glyphs::AccidentalDoubleFlat},
    {"CBDiesis", glyphs::AccidentalSharp}, {"CBDDiesis", glyphs::AccidentalDoubleSharp},
    {"CBBecarre", glyphs::AccidentalNatural}, {"CBBecarreBemol", glyphs::AccidentalNaturalFlat},
    {"CBBecarreDiesis", glyphs::AccidentalNaturalSharp},
    {"CBSegno", glyphs::Segno}, {"CBBeginFonar", glyphs::Coda},
    {"CBGroup1", glyphs::OrnamentTurn}, {"CBGroup2", glyphs::OrnamentTurnInverted},
    {"ECCharButton1", glyphs::OrnamentTurnSlash}, {"ECCharButton2", glyphs::OrnamentTurnUp},
    {"CBMordent", glyphs::OrnamentShortTrill}, {"CBStrikeMordent", glyphs::OrnamentMordent},
    {"CBDoubleMordent", glyphs::OrnamentTremblement}, {"CBStrikeDoubleMordent", glyphs::DoubleMordentWithStroke},
    {"CBFermataUp", glyphs::FermataAbove}, {"CBFermataDown", glyphs::FermataBelow},
    {"CBPedalUp", glyphs::KeyboardPedalPed}, {"CBPedalDown", glyphs::KeyboardPedalUp},
}};
// clang-format on

const std::array<int, 16> kTextSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

namespace {
// The Help button and F1 open this one topic in both dialogs.
constexpr const char* kHelpTopic = "TextProp";

// The text dialogs' own choices, kept with their place.
struct TTextInputSettings {
  static constexpr const char* kSection = "TextInputForm";
  TTextInputSettings() { LoadDefaults(*this); }
  bool AlignmentNote;  // a new text stands at its note
  void Visit(TSettingsIO& io) { io.Key("AlignmentNote", AlignmentNote, true); }
};
// Memo ground used instead of white when the text colour is white; WhiteBackground tests for this
// value.
constexpr TColor kWhiteTextBackground = 0xC0DCC0;
// kNotesWidth fits eight symbol buttons spaced 26 pixels apart plus an 8-pixel margin: 8 × 26 + 8
// = 216.
constexpr int kOptionsWidth = 396, kNotesWidth = 8 * 26 + 8;
}  // namespace

// ----------------------------------------------------------------- shared

TFTextDialog::TFTextDialog(TComponent* owner, TSettings* settings, const char* name, const char* language)
    : TForm(owner), settings_(settings) {
  // The name is set first because the help topic is registered under Name().
  SetName(name);
  // F1 anywhere in the dialog opens the page of the text dialogs.
  SetFormHelpTopic(Name(), kHelpTopic);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  ApplySkinTemplate(*this, skinkind::Normal);
  font_.Name = "Arial";
  font_.SetSize(8);

  // Positions are in pixels; rows marked In(...) are placed relative to POptions or GBStyle, so
  // the style boxes sit inside the group box.
  MakeControls(*this, {
      Row(MText, "MText", 8, 8, kOptionsWidth, 96).Tab(),
      Row(POptions, "POptions", 8, 110, kOptionsWidth, 196),
      Row(EName, "EName", 0, 0, 180, 21).In(POptions),
      Row(LBName, "LBName", 0, 24, 180, 112).In(POptions),
      Row(ESize, "ESize", 188, 0, 40, 21).In(POptions),
      Row(UDSize, "UDSize", 228, 0, 17, 21).In(POptions),
      Row(LBSize, "LBSize", 188, 24, 57, 112).In(POptions),
      Row(CBColor, "CBColor", 252, 0, 140, 24).In(POptions),
      Row(GBStyle, "GBStyle", 252, 28, 140, 106).In(POptions),
      Row(CBBold, "CBBold", 8, 18, 126, 20).In(GBStyle),
      Row(CBItalic, "CBItalic", 8, 38, 126, 20).In(GBStyle),
      Row(CBStrike, "CBStrike", 8, 58, 126, 20).In(GBStyle),
      Row(CBUnderline, "CBUnderline", 8, 78, 126, 20).In(GBStyle),
  });
  // OK's ModalResult is reset in ConnectButtons, so its click closes the dialog only through
  // AcceptOk.
  BBOk = MakeOkButton(this, 164, 280);
  BBCancel = MakeCancelButton(this, 244, 280);
  MakeControls(*this, {Row(BBHelp, "BBHelp", 324, 280, 75, 25)});
  ShapeControls();
  FillFontLists();
  ConnectFontHandlers();
  ConnectButtons();
  // Messages 0 and 1 of this language are AcceptOk's warning texts, and message 2 is the font-only
  // sample line.
  Language = MakeFormLanguage(this, language);
  // 396 + 16 = 412 leaves an 8-pixel margin on each side of the options panel.
  SetClientWidth(kOptionsWidth + 16);
  SetClientHeight(314);
  // Both dialogs keep their place under the same "TextInputForm" section, and the destructor
  // stores it back there.
  RestoreFormPlace(*this, settings_, TTextInputSettings::kSection);
  // Each showing pushes font_ into the controls again; TFTextProperties replaces this handler with
  // one that also sets the music switch.
  OnShow = [this](TObject*) { ShowValues(); };
}

void TFTextDialog::ShapeControls() {
  POptions->SetBevelOuter(bvNone);
  // The size range is 4 to 72: ESize's handler ignores typed values outside it, and ShowValues
  // clamps into it.
  UDSize->Min = 4;
  UDSize->Max = 72;
  UDSize->SetAssociate(ESize);
  // The colour button shows the text's colour as a swatch.
  CBColor->SetCustomDraw(true);
  // The swatch is inset 4 pixels on each side and filled with font_.Color; the pen and brush are
  // reset first so no earlier drawing state carries over.
  CBColor->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    c.Pen() = TPen{};
    c.Brush() = TBrush{};
    c.Brush().Color = font_.Color;
    c.Rectangle(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4);
  };
}

void TFTextDialog::FillFontLists() {
  TStringList faces;
  for (const std::string& face : FontListEntries(ScreenFontFaces())) faces.Add(face);
  LBName->SetItems(faces);
  TStringList sizes;
  // The size list holds kTextSizes as decimal strings in array order, so the handlers find a size
  // by its text or by its index.
  for (int s : kTextSizes) sizes.Add(std::to_string(s));
  LBSize->SetItems(sizes);
}

void TFTextDialog::ConnectFontHandlers() {
  // Name: typed or picked from the list.
  EName->OnChange = [this](TObject*) {
    // updating_ is set while ShowValues fills the controls, so its SetText calls do not write back
    // into font_.
    if (updating_) return;
    font_.Name = EName->Text();
    const std::vector<std::string> entries = LBName->Items().Items();
    // A trimmed, case-insensitive match selects the list entry, but a name missing from the list
    // is still kept in font_ as typed.
    const int i = FindNameIgnoringCase(entries, Trim(EName->Text()));
    if (i >= 0) LBName->SetItemIndex(i);
    FontChanged();
  };
  LBName->OnClick = [this](TObject*) {
    if (LBName->ItemIndex() >= 0) EName->SetText(LBName->Items()[LBName->ItemIndex()]);
  };
  // This is the shared tail of the three size controls: it takes the size from UDSize, selects the
  // matching list entry when the text is one of kTextSizes, and updates the preview.
  auto sizeChanged = [this] {
    font_.SetSize(UDSize->Position());
    const int i = LBSize->Items().IndexOf(Trim(ESize->Text()));
    if (i >= 0) LBSize->SetItemIndex(i);
    MText->SetFont(font_);
  };
  UDSize->OnClick = [sizeChanged](TObject*, TUDBtnType) { sizeChanged(); };
  ESize->OnChange = [this, sizeChanged](TObject*) {
    if (updating_) return;
    // Text that is not a number gives -1 and fails the range check, so typing "3" or "100" leaves
    // the size unchanged until a value from 4 to 72 is typed.
    const int typed = StrToIntSafe(Trim(ESize->Text()), -1);
    if (typed >= UDSize->Min && typed <= UDSize->Max) {
      UDSize->SetPosition(typed);
      sizeChanged();
    }
  };
  LBSize->OnClick = [this, sizeChanged](TObject*) {
    if (LBSize->ItemIndex() < 0) return;
    // The list's index indexes kTextSizes directly; for example, index 5 gives 14.
    UDSize->SetPosition(kTextSizes[static_cast<size_t>(LBSize->ItemIndex())]);
    sizeChanged();
  };
  const std::pair<TCheckBox*, int> styles[] = {
      {CBBold, fsBold}, {CBItalic, fsItalic}, {CBUnderline, fsUnderline}, {CBStrike, fsStrikeOut}};
  // Each box toggles only its own bit: with Bold and Italic set, unchecking Bold clears fsBold and
  // keeps fsItalic.
  for (auto [box, bit] : styles)
    box->OnClick = [this, box = box, bit = bit](TObject*) {
      font_.Style = static_cast<TFontStyles>(box->Checked() ? (font_.Style | bit) : (font_.Style & ~bit));
      FontChanged();
    };
  CBColor->OnClick = [this](TObject*) {
    // The chooser works on a copy, so only a choice for which ChooseColorBelow returns true
    // reaches SetColor.
    TColor colour = font_.Color;
    if (ChooseColorBelow(*CBColor, colour)) SetColor(colour);
  };
}

void TFTextDialog::ConnectButtons() {
  // OK does not close the dialog by itself; its click sets mrOk only when AcceptOk passes, so an
  // empty text keeps the dialog open.
  BBOk->ModalResult = mrNone;
  BBOk->OnClick = [this](TObject*) {
    if (AcceptOk()) SetModalResult(mrOk);
  };
  BBHelp->OnClick = [](TObject*) { ShowHelpTopic(kHelpTopic); };
  KeyPreview = true;
  // KeyPreview lets the form see F1 before the focused control, and setting key to 0 marks it as
  // handled.
  OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_F1) {
      key = 0;
      ShowHelpTopic(kHelpTopic);
    }
  };
}

TFTextDialog::~TFTextDialog() {
  StoreFormBounds(*this, settings_, TTextInputSettings::kSection);
}

std::vector<std::string> TFTextDialog::Lines() const { return MText->Lines().Items(); }

void TFTextDialog::SetLines(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  MText->SetLines(list);
}

// All four font parts are set, and then ShowValues puts them into the controls and the preview.
void TFTextDialog::SetTextFont(const std::string& name, int size, uint8_t style, TColor color) {
  font_.Name = name;
  font_.SetSize(size);
  font_.Style = style;
  font_.Color = color;
  ShowValues();
}

int TFTextDialog::UDSizePosition() const { return UDSize->Position(); }

void TFTextDialog::ShowValues() {
  updating_ = true;
  // A zero or negative size, such as that of a font never sized, becomes 8.
  if (font_.Size() <= 0) font_.SetSize(8);
  // A size of 96 shows as 72, and FontSize, which reads UDSize, then returns 72 as well.
  UDSize->SetPosition(std::clamp(font_.Size(), UDSize->Min, UDSize->Max));
  ESize->SetText(std::to_string(UDSize->Position()));
  // IndexOf gives -1 for a size missing from kTextSizes, such as 13, so no list entry is selected.
  LBSize->SetItemIndex(LBSize->Items().IndexOf(std::to_string(UDSize->Position())));
  // An empty name leaves the name controls as they are.
  if (!font_.Name.empty()) {
    LBName->SetItemIndex(FindNameIgnoringCase(LBName->Items().Items(), font_.Name));
    EName->SetText(font_.Name);
  }
  CBBold->SetChecked(font_.Style & fsBold);
  CBItalic->SetChecked(font_.Style & fsItalic);
  CBUnderline->SetChecked(font_.Style & fsUnderline);
  CBStrike->SetChecked(font_.Style & fsStrikeOut);
  // updating_ is cleared before SetColor and FontChanged, which set the memo directly and go
  // through no guarded handler.
  updating_ = false;
  SetColor(font_.Color);
  FontChanged();
}

void TFTextDialog::FontChanged() { MText->SetFont(font_); }

void TFTextDialog::SetColor(TColor color) {
  font_.Color = color;
  // White text stays readable on a pale green ground.
  MText->SetColor(color == clWhite ? kWhiteTextBackground : clWhite);
  MText->SetFont(font_);
  // The swatch is repainted because it draws font_.Color.
  CBColor->Invalidate();
}

// This is true exactly when SetColor last got clWhite, since SetColor is the only code shown that
// sets the memo's colour.
bool TFTextDialog::WhiteBackground() const { return MText->Color() == kWhiteTextBackground; }

bool TFTextDialog::AcceptOk() {
  // The line count is what counts: empty lines are a text too.
  if (MText->Lines().Count() > 0) return true;
  // AcceptOk then returns false, so the OK click leaves the modal result unset.
  ShowMessageBlock(Language->GetMessage(1), Language->GetMessage(0), kMessageWarning,
                   kMessageOk);
  return false;
}

// ------------------------------------------------------------- text dialog

TFTextProperties::TFTextProperties(TComponent* owner, TSettings* settings)
    : TFTextDialog(owner, settings, "FTextProperties", "FLTextProperties") {
  // The extra boxes sit in POptions below the lists, and CBAllPages and CBContinue start hidden.
  CBMusicSymbols = Make<TCheckBox>(this, POptions, "CBMusicSymbols", 0, 140, 180, 20);
  CBAlignmentNote = Make<TCheckBox>(this, POptions, "CBAlignmentNote", 0, 160, 150, 20);
  CBAllPages = Make<TCheckBox>(this, POptions, "CBAllPages", 188, 140, 60, 20);
  CBAllPages->SetVisible(false);
  CBContinue = Make<TCheckBox>(this, POptions, "CBContinue", 252, 140, 140, 20);
  CBContinue->SetVisible(false);
  // PNotes sits to the right of the options at x 412 and is shown only with the music font, which
  // also widens the form.
  PNotes = Make<TPanel>(this, "PNotes", kOptionsWidth + 16, 8, kNotesWidth, 298);
  PNotes->SetBevelOuter(bvNone);
  TFont music;
  music.Name = MusicFontName;
  // A negative Height gives the em height in pixels, as in CreateRotatedFont.
  music.Height = -22;
  for (size_t i = 0; i < kTextSymbols.size(); ++i) {
    const TTextSymbol& s = kTextSymbols[i];
    // Buttons fill rows of eight, 26 pixels across and 34 pixels down: symbol 10 lands in column
    // 2, row 1, at (56, 38).
    auto* b = Make<TECCharButton>(this, PNotes, s.Name, 4 + static_cast<int>(i % 8) * 26, 4 + static_cast<int>(i / 8) * 34,
                                  25, 33);
    b->SetFlat(true);
    PlaceFaceGlyph(*b, s.Code, music, 7, s.Code >= 42 && s.Code <= 48 ? -12 : -18);
    // The code is copied so that each lambda types its own symbol.
    const uint8_t code = s.Code;
    b->OnClick = [this, code](TObject*) { TypeSymbol(code); };
    Symbols.push_back(b);
  }
  CBMusicSymbols->OnClick = [this](TObject*) { MusicSymbolsChanged(); };
  // The kept settings are loaded first so that Set writes AlignmentNote alongside them; without
  // settings, as in the registered samples, nothing is stored.
  auto storeAlignment = [this](TObject*) {
    if (!settings_) return;
    TTextInputSettings kept;
    settings_->Load(kept);
    settings_->Set(kept, &TTextInputSettings::AlignmentNote, CBAlignmentNote->Checked());
  };
  CBAlignmentNote->OnClick = storeAlignment;
  CBContinue->OnClick = storeAlignment;
  TTextInputSettings kept;
  // Without settings, the TTextInputSettings default applies.
  if (settings_) settings_->Load(kept);
  CBAlignmentNote->SetChecked(kept.AlignmentNote);
  Language->Loaded();
  // The panel, width and name controls are set to match the unchecked music box before the first
  // showing.
  MusicSymbolsChanged();
  // This handler replaces the base OnShow: the music box is checked when the shown font is the
  // music font, and the panel and name controls follow it.
  OnShow = [this](TObject*) {
    ShowValues();
    CBMusicSymbols->SetChecked(IsMusicFont(EName->Text()));
    MusicSymbolsChanged();
  };
}

void TFTextProperties::MusicSymbolsChanged() {
  const bool music = CBMusicSymbols->Checked();
  LBName->SetEnabled(!music);
  EName->SetEnabled(!music);
  if (music) {
    // The text font is remembered so that turning music off can restore it; a music font name is
    // never stored there.
    if (!IsMusicFont(EName->Text())) textFont_ = EName->Text();
    EName->SetText(MusicFontName);
  } else if (IsMusicFont(EName->Text()) || EName->Text().empty()) {
    // The text font chosen before the music font came on, else the list's
    // first.
    if (textFont_.empty() && LBName->Count() > 0) textFont_ = LBName->Items()[0];
    // With no list entries and nothing remembered, EName is set to an empty name.
    EName->SetText(textFont_);
  }
  PNotes->SetVisible(music);
  // With the panel the width is 396 + 216 + 24 = 636, which keeps 8-pixel margins around it;
  // without the panel it is 412.
  SetClientWidth(music ? kOptionsWidth + kNotesWidth + 24 : kOptionsWidth + 16);
}

void TFTextProperties::TypeSymbol(uint8_t code) {
  // Font-only mode makes the memo read-only, so symbol clicks are ignored then.
  if (MText->ReadOnly()) return;
  // The glyph's UTF-16 text is converted to UTF-8 and inserted at the caret.
  MText->InsertAtCaret(Utf16ToUtf8(MusicGlyphText(code)));
}

void TFTextProperties::SetFontOnly(bool fontOnly) {
  // Repeated calls with the same value return at once, so the sample line is appended only when
  // switching into font-only.
  if (fontOnly == fontOnly_) return;
  fontOnly_ = fontOnly;
  CBMusicSymbols->SetVisible(!fontOnly);
  CBAlignmentNote->SetVisible(!fontOnly);
  // This can keep CBAllPages hidden or hide it, but never show it.
  CBAllPages->SetVisible(!fontOnly && CBAllPages->Visible());
  MText->SetReadOnly(fontOnly);
  if (fontOnly) {
    std::vector<std::string> lines = Lines();
    // The sample line is message 2, and switching back out of font-only does not remove it.
    lines.push_back(Language->GetMessage(2));
    SetLines(lines);
  }
}

// -------------------------------------------------------------- name dialog

TFNameProperties::TFNameProperties(TComponent* owner, TSettings* settings)
    : TFTextDialog(owner, settings, "FNameProperties", "FLNameProperties") {
  // The name memo takes the left half, 194 pixels wide, and MBrief takes the right half from x
  // 210.
  MText->SetBounds(8, 8, kOptionsWidth / 2 - 4, 96);
  MBrief = Make<TMemo>(this, "MBrief", 12 + kOptionsWidth / 2, 8, kOptionsWidth / 2 - 4, 96);
  MBrief->SetTabStop(true);
  Language->Loaded();
}

std::vector<std::string> TFNameProperties::BriefLines() const { return MBrief->Lines().Items(); }

void TFNameProperties::FontChanged() {
  TFTextDialog::FontChanged();
  // Both memos use font_, so the short name previews in the same font as the full name.
  if (MBrief) MBrief->SetFont(font_);
}

// ---------------------------------------------------------------- formshot

void RegisterTextPropertiesForms() {
  // The samples are built with no owner and null settings, so the alignment box keeps its default
  // and its clicks store nothing.
  RegisterForm("FTextProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFTextProperties>(nullptr, nullptr);
    form->SetLines({"Allegro"});
    form->SetTextFont("Arial", 12, fsBold, 0x000080);
    form->CBMusicSymbols->SetChecked(true);
    // MusicSymbolsChanged is called directly so the panel and width follow the box checked in
    // code.
    form->MusicSymbolsChanged();
    return form;
  });
  RegisterForm("FNameProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFNameProperties>(nullptr, nullptr);
    form->SetLines({"Violin"});
    form->MBrief->SetLines(TStringList{"Vl."});
    form->SetTextFont("Arial", 10, 0, 0);
    return form;
  });
}

}  // namespace qs
