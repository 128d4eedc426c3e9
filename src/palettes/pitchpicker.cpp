/*
 * Lets the user pick a MIDI pitch from 0 to 127 using eleven octave buttons and twelve note
 * buttons, and converts pitches to and from the tuning grid's text. Clicking an octave only
 * refreshes which notes are visible; clicking a note presses it and reports GetPitch through
 * OnChoose. The picker is wired in two ways: as the chooser the MIDI event dialog opens, and as a
 * registered form.
 */
#include "palettes/pitchpicker.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "playback/eventproperties.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/names.h"

namespace qs {

namespace {
constexpr int kButton = 24;
}  // namespace

std::string PitchText(int pitch) {
  // Out-of-range pitches are clamped, so -5 gives "0 …" and 200 reads as 127.
  pitch = std::clamp(pitch, 0, 127);
  // Octave is pitch / 12 and the class pitch % 12: 64 gives "5 " and NoteName(4).
  return std::to_string(pitch / 12) + " " + NoteName(pitch % 12);
}

int PitchOfText(const std::string& text) {
  // A linear search over all 128 texts; the first match wins, and text matching none gives -1.
  for (int p = 0; p < 128; ++p)
    if (PitchText(p) == text) return p;
  return -1;
}

TFChoosePitch::TFChoosePitch(TComponent* owner) : TDropDownPicker(owner, "FChoosePitch", 2 * kButton + 16, 12 * kButton + 8) {
  for (int o = 0; o < 11; ++o) {
    const std::string name = "CBOctave" + std::to_string(o);
    TECCharButton* b = ValueButton(this, name.c_str(), 4, 4 + o * kButton, kButton + 4, kButton);
    b->SetAllowAllUp(false);
    b->SetCaption(std::to_string(o));
    b->OnClick = [this](TObject*) { ShowNotesOfOctave(); };
    Octaves[static_cast<size_t>(o)] = b;
  }
  for (int n = 0; n < 12; ++n) {
    const std::string name = "CBNote" + std::to_string(n);
    TECCharButton* b = ValueButton(this, name.c_str(), kButton + 12, 4 + n * kButton, kButton, kButton);
    b->SetGroupIndex(2);
    b->SetAllowAllUp(false);
    b->SetCaption(NoteName(n));
    ChooseOnClick(b, [this, b] {
      b->SetDown(true);
      if (OnChoose) OnChoose(this, GetPitch());
    });
    Notes[static_cast<size_t>(n)] = b;
  }
  // The notes' column is as wide as the language's longest name needs
  // ("Sol#", "Соль#").
  TBitmap probe(1, 1);
  probe.Canvas().Font() = Notes[0]->Font();
  int column = kButton;
  // The column is the widest caption plus 8 pixels, and never narrower than one button.
  for (TECCharButton* b : Notes) column = std::max(column, probe.Canvas().TextWidth(b->Caption()) + 8);
  for (TECCharButton* b : Notes) b->SetWidth(column);
  SetClientWidth(kButton + 12 + column + 4);
  Octaves[0]->SetDown(true);
  Notes[0]->SetDown(true);
  Finish();
}

void TFChoosePitch::SetPitch(uint8_t pitch) {
  // 200 becomes 127, which presses octave 10 and note 7.
  const int p = std::min<int>(pitch, 127);
  Octaves[static_cast<size_t>(p / 12)]->SetDown(true);
  Notes[static_cast<size_t>(p % 12)]->SetDown(true);
  ShowNotesOfOctave();
}

uint8_t TFChoosePitch::GetPitch() const {
  int octave = 0, note = 0;
  // The last down button of each set is taken; with none down it counts as 0.
  for (int i = 0; i < 11; ++i)
    if (Octaves[static_cast<size_t>(i)]->Down()) octave = i;
  for (int i = 0; i < 12; ++i)
    if (Notes[static_cast<size_t>(i)]->Down()) note = i;
  // Octave 10 with note 11 would give 131, so the result is capped at 127.
  return static_cast<uint8_t>(std::min(octave * 12 + note, 127));
}

void TFChoosePitch::ShowNotesOfOctave() {
  const bool top = Octaves[10]->Down();
  // Notes 8 to 11 would give 128 to 131 in octave 10, so they are hidden there.
  for (int n = 8; n < 12; ++n) Notes[static_cast<size_t>(n)]->SetVisible(!top);
}

void InstallEventPitchChooser() {
  SetEventPitchChooser([](TCustomForm& dialog, TControl& field, int pitch, std::function<void(int)> chosen) {
    auto* chooser = new TFChoosePitch(nullptr);
    chooser->SetPopupParent(&dialog);  // the dialog runs modal
    chooser->SetPitch(static_cast<uint8_t>(std::clamp(pitch, 0, 127)));
    chooser->OnChoose = [chosen = std::move(chosen)](TFChoosePitch*, uint8_t p) { chosen(p); };
    // Just below the field, right edges aligned.
    const TPoint corner = field.ClientToScreen(TPoint{field.Width(), field.Height()});
    chooser->SetBounds(corner.X - chooser->Width(), corner.Y, chooser->Width(), chooser->Height());
    chooser->Show();
  });
}

void RegisterPitchPickerForms() {
  RegisterForm("FChoosePitch", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFChoosePitch>(nullptr);
    // Shown on its own: the registry, not closing, frees it.
    form->DefaultCloseAction = caHide;
    // A sample pitch so the registered form shows a selection.
    form->SetPitch(64);
    return form;
  });
}

}  // namespace qs
