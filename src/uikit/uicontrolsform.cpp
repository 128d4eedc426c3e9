/*
 * Builds a dialog that shows labels, two picture sliders, a scroll panel of note-value buttons, a
 * scrolling box of chord buttons and a fretboard. The constructor lays out every control with
 * MakeControls, then shapes the sliders, the palette, the chord buttons and the fretboard in that
 * order, and creates the language object last. RegisterUiControlForms registers two factories: one
 * opens the dialog, and the other builds a drop-down list whose lines and footer are read from a
 * temporary dialog's language object.
 */
#include "uikit/uicontrolsform.h"

#include <array>
#include <memory>

#include "platform/stdctrls.h"
#include "uikit/formparts.h"
#include "uikit/fretboard.h"
#include "uikit/imagetrack.h"
#include "uikit/language.h"
#include "uikit/lrf.h"
#include "uikit/names.h"
#include "uikit/popuplist.h"
#include "uikit/scrolling.h"
#include "uikit/scrollpanel.h"

namespace qs {

namespace {

// Open strings of a guitar in standard tuning, string 0 the highest.
constexpr std::array<int, 6> kOpenStrings = {4, 11, 7, 2, 9, 4};
// A C major chord: fret values per string (0 silent, 1 open, 2 fret I ...).
constexpr std::array<int, 6> kChordFrets = {1, 2, 1, 3, 4, 0};

}  // namespace

TFUiControls::TFUiControls(TComponent* owner) : TForm(owner) {
  SetName("FUiControls");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 520, 316);
  // The palette's buttons are wide enough for the longest name in every
  // language.
  MakeControls(*this, {
      Row(LVolume, "LVolume", 8, 8, 140, 16),
      Row(TBVolume, "TBVolume", 20, 28, 18, 120),
      Row(LBalance, "LBalance", 76, 8, 140, 16),
      Row(TBBalance, "TBBalance", 76, 28, 80, 20),
      Row(LPalette, "LPalette", 170, 8, 140, 16),
      Row(SPPalette, "SPPalette", 170, 28, 150, 60),
      Row(BWhole, "BWhole", 4, 4, 82, 28).In(SPPalette),
      Row(BHalf, "BHalf", 88, 4, 82, 28).In(SPPalette),
      Row(BQuarter, "BQuarter", 172, 4, 82, 28).In(SPPalette),
      Row(BEighth, "BEighth", 256, 4, 82, 28).In(SPPalette),
      Row(BSixteenth, "BSixteenth", 340, 4, 82, 28).In(SPPalette),
      Row(LChords, "LChords", 340, 8, 140, 16),
      Row(SWChords, "SWChords", 340, 28, 168, 120),
      Row(LFretboard, "LFretboard", 12, 160, 140, 16),
      Row(GFretboard, "GFretboard", 12, 180, 496, 110),
  });
  ShapeTracks();
  SPPalette->SetBevelOuter(bvLowered);
  SPPalette->SetStep(8);
  MakeChordButtons();
  ShapeFretboard();
  FLUiControls = MakeFormLanguage(this, "FLUiControls");
}

void TFUiControls::ShapeTracks() {
  TBVolume->SetOrientation(toVertical);
  TBVolume->SetColor(clBtnFace);
  ApplyTrackPictures(*TBVolume, DrawTrackPictures(toVertical));
  TBVolume->SetLeftOffset(6);
  TBVolume->SetRightOffset(6);
  TBVolume->SetMax(127);
  // Volume runs from 0 to 127 and starts at 40; the minimum is left at the slider's default.
  TBVolume->SetPosition(40);
  TBBalance->SetColor(clBtnFace);
  ApplyTrackPictures(*TBBalance, DrawTrackPictures(toHorizontal));
  TBBalance->SetLeftOffset(6);
  TBBalance->SetRightOffset(6);
  // Balance is symmetric, -127 to 127, and starts centred at 0.
  TBBalance->SetMin(-127);
  TBBalance->SetMax(127);
  TBBalance->SetPosition(0);
}

// A scrolling box of chord-name buttons, two a row.
void TFUiControls::MakeChordButtons() {
  SWChords->VertScrollBar().SetStyle(ssFlat);
  static const char* const kChords[] = {"C", "Dm", "Em", "F", "G7", "Am", "C7", "Fmaj7", "Gsus4", "A7", "D7", "E7"};
  for (int i = 0; i < int(std::size(kChords)); ++i) {
    auto* b = new TButton(this);
    // The buttons sit two to a row in 70-pixel columns and 30-pixel rows; for example, i=5 lands
    // at left 74, top 64. Twelve chords make six rows, and the last one ends at 182, below the
    // box's height of 120.
    b->SetBounds(4 + (i % 2) * 70, 4 + (i / 2) * 30, 66, 28);
    b->SetCaption(kChords[i]);
    b->SetParent(SWChords);
  }
}

// A C major chord on a guitar in standard tuning, its notes named.
void TFUiControls::ShapeFretboard() {
  TFont font = GFretboard->Font();
  font.Style = fsBold;
  GFretboard->SetFont(font);
  GFretboard->OnGetNoteName = [this](TObject*, int fret, int string) -> std::string {
    // A string index outside the six open strings gets an empty name.
    if (string < 0 || string >= int(kOpenStrings.size())) return "";
    // Example: string 1 (open value 11) at fret 2 gives 11+2+1=14, which NoteName wraps to pitch
    // class 2.
    return NoteName(kOpenStrings[size_t(string)] + fret + 1);
  };
  // A zero entry (a silent string) is skipped, so that string keeps the fretboard's default.
  for (int s = 0; s < int(kChordFrets.size()); ++s)
    if (kChordFrets[size_t(s)]) GFretboard->SetFret(s, kChordFrets[size_t(s)]);
}

// The double modulo keeps negative input in the range 0..11, so -1 becomes 11 and 14 becomes 2.
std::string TFUiControls::NoteName(int pitchClass) const { return qs::NoteName(((pitchClass % 12) + 12) % 12); }

void RegisterUiControlForms() {
  RegisterForm("FUiControls", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFUiControls>(nullptr);
  });
  // The drop-down list as it shows while the mouse points at its third line.
  RegisterForm("ECPopupMenu", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    std::vector<std::string> lines;
    std::string footer;
    {
      // The dialog lives only inside this block; the strings read from it stay in lines and footer
      // after it is destroyed.
      TFUiControls texts(nullptr);
      for (int i = 0; i < kHistoryLineCount; ++i) lines.push_back(texts.FLUiControls->GetMessage(kHistoryLineMessage + i));
      footer = texts.FLUiControls->GetMessage(kHistoryFooterMessage);
    }
    auto list = std::make_unique<TECPopupMenu>();
    list->SetItems(lines);
    // Index 2 selects the third line.
    list->SetValue(2);
    list->OnGetMessage = [footer](TObject* sender, std::string& text) {
      text = footer;
      // Only the first "%d" is replaced, with the 1-based current index (index 2 shows 3); a
      // footer without "%d" is shown unchanged.
      const size_t at = text.find("%d");
      const int steps = static_cast<TECPopupMenu*>(sender)->CurrentIndex() + 1;
      if (at != std::string::npos) text.replace(at, 2, std::to_string(steps));
    };
    list->Popup(0, 0);
    return list;
  });
}

}  // namespace qs
