/*
 * Builds the dynamics form, one column per setting: a vertical track bar, a value label below it,
 * and above it either a disabled music-glyph button (the thirteen velocity settings) or a text
 * heading (the four amount settings). The table kRows ties each track index to its member of
 * TDynamicVelocitySettings, its control name, its glyph and its default. The constructor makes the
 * controls and shows the stored values before it connects the tracks. After that, TrackChanged
 * passes each change to the setter or writes it straight into the settings.
 */
#include "palettes/dynamics.h"

#include <memory>
#include <string>

#include "platform/fonts.h"
#include "platform/musicglyphs.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/imagetrack.h"
#include "uikit/pagecontrol.h"

namespace qs {

namespace {

using D = TDynamicVelocitySettings;

// One track's description; Field points at the member of TDynamicVelocitySettings that the track
// edits.
struct TTrackRow {
  int D::*Field;
  const char* Name;   // the track's name; its value label is "L" + the rest
  uint8_t Glyph;      // the mark shown above a velocity track
  int Default;        // the setting BBDefault gives
};

// Indexed by track: rows 0 to 12 are the velocity tracks, rows 13 to 16 the amount tracks, and
// MakeTrack gives the last row the bracket's negative range. Defaults are settings, not positions,
// so Piano's 54 puts its track at position 73.
constexpr TTrackRow kRows[TFDynamics::kTracks] = {
    {&D::PianoPianissimo, "ITPianoPianissimo", glyphs::DynamicPPP, 44},
    {&D::Pianissimo, "ITPianissimo", glyphs::DynamicPP, 49},
    {&D::Piano, "ITPiano", glyphs::DynamicPiano, 54},
    {&D::MezzoPiano, "ITMezzoPiano", glyphs::DynamicMP, 59},
    {&D::FortePiano, "ITFortePiano", glyphs::DynamicFortePiano, 64},
    {&D::MezzoForte, "ITMezzoForte", glyphs::DynamicMF, 69},
    {&D::Forte, "ITForte", glyphs::DynamicForte, 74},
    {&D::Fortissimo, "ITFortissimo", glyphs::DynamicFF, 79},
    {&D::ForteFortissimo, "ITForteFortissimo", glyphs::DynamicFFF, 84},
    {&D::SForzato, "ITSforzato", glyphs::DynamicSforzando1, 54},
    {&D::ExtraForzato, "ITExtraforzato", glyphs::DynamicSforzatoFF, 74},
    {&D::Forzando, "ITForzando", glyphs::DynamicForzando, 84},
    {&D::SForzando, "ITSforzando", glyphs::DynamicSforzato, 94},
    {&D::Crechendo, "ITCrechendo", 0, 30},
    {&D::Diminuendo, "ITDiminuendo", 0, 30},
    {&D::Accentus, "ITAccentus", 0, 20},
    {&D::Bracket, "ITBracket", 0, -20},
};
// The value labels of the amount tracks and their headings.
constexpr const char* kAmountValueNames[TFDynamics::kAmountTracks] = {"LVCrechendo", "LVDiminuendo", "LVAccentus",
                                                                      "LBracket"};
// Both amount arrays are indexed by track minus kVelocityTracks, so crescendo is entry 0.
constexpr const char* kHeadingNames[TFDynamics::kAmountTracks] = {"LCrechendo", "LDiminuendo", "LAccentus",
                                                                  "LBracketName"};

constexpr int kVelocityMax = 127;
constexpr int kAmountMax = 63;
constexpr int kBracketMin = -64;

// The layout: a column per track.
constexpr int kVelocityPitch = 34, kAmountLeft = 458, kAmountPitch = 72;
// Example: velocity track 2 has its column at 8 + 2 * 34 = 76 and its middle at 93; amount track
// 14 starts at 458 + 72 = 530, middle 566.
constexpr int kTrackTop = 40, kTrackHeight = 140, kValueTop = 184;

bool IsVelocityTrack(int track) { return track < TFDynamics::kVelocityTracks; }

}  // namespace

int TDynamicVelocitySettings::*TFDynamics::Field(int track) { return kRows[track].Field; }

TFDynamics::TFDynamics(TComponent* owner, TPlaybackValues values, bool dropDown)
    : TForm(owner), values_(std::move(values)) {
  SetUpDialog(*this, "FDynamics", 770, 280);

  // The tabs at the left, as the notebook has them unless told otherwise.
  PCDynamics = MakeNotebook(this, this, "PCDynamics", 4, 4, 762, 240, poLeft);
  TSSymbols = AddSheet(this, PCDynamics, "TSSymbols");

  TFont music;
  music.Name = MusicFontName;
  music.Height = -22;
  for (int i = 0; i < kTracks; ++i) MakeTrack(i, music);

  BBDefault = Make<TButton>(this, this, "BBDefault", 8, 250, 120, 25);
  BBOk = MakeOkButton(this, 687, 250);
  BBOk->ModalResult = mrOk;
  // The expressions' page, before the form's language names its tab.
  if (values_.TermPage) TermPage = values_.TermPage(this, 1);
  // Without a page maker, or when it returns null, the notebook keeps only the symbols page and
  // TSTerms stays null.
  if (TermPage) {
    TSTerms = AddSheet(this, PCDynamics, "TSTerms");
    TBrush tint;
    tint.Color = 0xEED8D2;
    TSTerms->SetBrush(tint);
    TSTerms->SetTabBrush(tint);
    // The page form is docked into the sheet and stretched over it before it is shown.
    TermPage->ManualDock(TSTerms);
    TermPage->SetAlign(alClient);
    TermPage->Show();
  }
  LDynamics = MakeFormLanguage(this, "LDynamics");

  // The tracks show the stored values before they report changes.
  for (int i = 0; i < kTracks; ++i) {
    // A velocity of 54 gives position 127 - 54 = 73; the label shows 54 either way.
    const int setting = Settings().*kRows[i].Field;
    Tracks[i]->SetPosition(IsVelocityTrack(i) ? kVelocityMax - setting : setting);
    Values[i]->SetCaption(std::to_string(setting));
  }
  // Handlers are attached only now, so the positioning above stores nothing back into the
  // settings.
  for (int i = 0; i < kTracks; ++i) Tracks[i]->OnChange = [this, i](TObject*) { TrackChanged(i); };
  // Only moves the tracks; each default is stored by that track's own change handler through
  // TrackChanged.
  BBDefault->OnClick = [this](TObject*) {
    for (int i = 0; i < kTracks; ++i)
      Tracks[i]->SetPosition(IsVelocityTrack(i) ? kVelocityMax - kRows[i].Default : kRows[i].Default);
  };

  PCDynamics->SetActivePage(TSSymbols);

  SetUpClosing(dropDown);
}

// Track i: its track bar, its value below and its sign or heading above.
void TFDynamics::MakeTrack(int i, const TFont& music) {
  const TTrackRow& row = kRows[i];
  const bool velocity = IsVelocityTrack(i);
  const int column = velocity ? 8 + i * kVelocityPitch : kAmountLeft + (i - kVelocityTracks) * kAmountPitch;
  const int middle = column + (velocity ? kVelocityPitch : kAmountPitch) / 2;
  auto* track = Make<TECImageTrack>(this, TSSymbols, row.Name, middle - 9, kTrackTop, 18, kTrackHeight);
  track->SetOrientation(toVertical);
  track->SetColor(clBtnFace);
  ApplyTrackPictures(*track, DrawTrackPictures(toVertical));
  track->SetLeftOffset(6);
  track->SetRightOffset(6);
  // The last track is the bracket, the only one with a negative range.
  if (i == kTracks - 1) {
    track->SetMin(kBracketMin);
    track->SetMax(0);
  } else {
    track->SetMin(0);
    track->SetMax(velocity ? kVelocityMax : kAmountMax);
  }
  Tracks[i] = track;
  // Velocity label names drop the first two characters of the track name, so ITPiano gets LPiano;
  // amount labels take theirs from kAmountValueNames.
  const std::string valueName =
      velocity ? "L" + std::string(row.Name + 2) : std::string(kAmountValueNames[i - kVelocityTracks]);
  auto* value = Make<TLabel>(this, TSSymbols, valueName.c_str(), middle - 16, kValueTop, 32, 16);
  value->AutoSize = false;
  value->SetAlignment(taCenter);
  Values[i] = value;
  if (velocity) {
    // Named like the label, CBPiano for ITPiano; flat and disabled, so it only shows the glyph.
    auto* sign = Make<TECCharButton>(this, TSSymbols, ("CB" + std::string(row.Name + 2)).c_str(), column + 1, 4,
                                     kVelocityPitch - 2, 32);
    sign->SetFlat(true);
    sign->SetEnabled(false);
    sign->SetFont(music);
    sign->SetByte(row.Glyph);
    sign->SetPosX(3);
    sign->SetPosY(-18);
    Signs[i] = sign;
  } else {
    const int j = i - kVelocityTracks;
    auto* heading = Make<TLabel>(this, TSSymbols, kHeadingNames[j], column, 14, kAmountPitch - 2, 16);
    heading->AutoSize = false;
    heading->SetAlignment(taCenter);
    Headings[j] = heading;
  }
}

// A drop-down closes as drop-downs do; the dialog takes Return and Esc on
// either page.
void TFDynamics::SetUpClosing(bool dropDown) {
  if (dropDown) {
    // The drop-down asks KeepOpen before it closes on losing activation.
    MakeDropDown(*this, [this] { return KeepOpen; });
    SetPosition(poDesigned);
  } else {
    KeyPreview = true;
    // Return is OK on either page (the docked expressions' page has no
    // default button of its own).
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
      if (key != VK_ESCAPE && key != VK_RETURN) return;
      SetModalResult(key == VK_RETURN ? mrOk : mrCancel);
      // Zeroing the key stops the focused control from acting on it as well.
      key = 0;
    };
  }
}

void TFDynamics::TrackChanged(int track) {
  const int position = Tracks[track]->Position();
  // Undoes the inversion: position 73 on a velocity track is velocity 54.
  const int value = IsVelocityTrack(track) ? kVelocityMax - position : position;
  // A setter, when given, does the storing and passes the value on; otherwise the value is written
  // into the settings this form shows.
  if (values_.SetDynamic) values_.SetDynamic(kRows[track].Field, value);
  else Settings().*kRows[track].Field = value;
  // The label is read back from the settings rather than taken from value.
  Values[track]->SetCaption(std::to_string(Settings().*kRows[track].Field));
}

TFDynamics* DropDownDynamics(TComponent* owner, const TRect& anchor, TPlaybackValues values) {
  auto* form = new TFDynamics(owner, std::move(values), true);
  PlaceBelowRect(anchor, *form);
  form->Show();
  return form;
}

void RegisterDynamicsForms() {
  // The registered form has no sections, setters or page maker, so it edits its own settings and
  // has no expressions page.
  RegisterForm("FDynamics", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFDynamics>(nullptr, TPlaybackValues{});
  });
}

}  // namespace qs
