/*
 * Builds the recording page: seven note-value buttons that choose the quantize step, plus toggles
 * for entry modifiers, metronome, real-time and two-hand recording. record_ holds the page's
 * values. ShowSettings copies record_ into the controls, and Keep writes changed counts and the
 * drum style back to record_ and, when present, to settings_. Most choices are not acted on here
 * but passed on through the On… callbacks. UpdateEnabled disables chord, rest and dots in real
 * time, and dots also under the metronome. HookHandlers runs after ShowSettings, so loading the
 * values calls none of its handlers.
 */
#include "palettes/recording.h"

#include <array>

#include "palettes/drums.h"
#include "palettes/entrybuttons.h"
#include "platform/canvas.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "uikit/charbutton.h"
#include "uikit/toolfaces.h"

namespace qs {
namespace {

TFRecording* recordingPage = nullptr;

struct TDuration {
  TECCharButton* TFRecording::*Button;
  const char* Name;
  uint8_t Glyph;  // the note in the music font
  // Each value halves the one before it: 512 for the whole note down to 8 for the 1/64.
  int Ticks;
};
constexpr std::array<TDuration, 7> kDurations = {{
    {&TFRecording::CBWholeNote, "CBWholeNote", 42, 512},
    {&TFRecording::CBNote2, "CBNote2", 43, 256},
    {&TFRecording::CBNote4, "CBNote4", 44, 128},
    {&TFRecording::CBNote8, "CBNote8", 45, 64},
    {&TFRecording::CBNote16, "CBNote16", 46, 32},
    {&TFRecording::CBNote32, "CBNote32", 47, 16},
    {&TFRecording::CBNote64, "CBNote64", 48, 8},
}};

// The other buttons: a letter face (the key that does the same) or a face
// the page draws (empty). The hints come from the language file.
struct TToggle {
  TECCharButton* TFRecording::*Button;
  const char* Name;
  const char* Face;
  int Group;
  int Left, Top;
};
// Note and rest share group 9, which keeps one of them down; the two dots share group 14, so at
// most one of them is down.
constexpr std::array<TToggle, 12> kToggles = {{
    {&TFRecording::CBChord, "CBChord", "R", 10, 206, 7},
    {&TFRecording::CBNote, "CBNote", "N", 9, 234, 7},
    {&TFRecording::CBPause, "CBPause", "P", 9, 262, 7},
    {&TFRecording::CBBlankNote, "CBBlankNote", "K", 6, 4, 44},
    {&TFRecording::CBDrumNote, "CBDrumNote", "M", 6, 32, 44},
    {&TFRecording::CBTreole, "CBTreole", "", 5, 74, 44},
    {&TFRecording::CBTremolo, "CBTremolo", "", 4, 120, 44},
    {&TFRecording::CBDot, "CBDot", "", 14, 166, 44},
    {&TFRecording::CBDoubleDot, "CBDoubleDot", "", 14, 194, 44},
    {&TFRecording::CBMetronome, "CBMetronome", "O", 12, 222, 44},
    {&TFRecording::CBRealTime, "CBRealTime", "E", 11, 250, 44},
    {&TFRecording::CBTwoHands, "CBTwoHands", "H", 13, 278, 44},
}};

// Draws a face figure centred in r: once in black, or, while the mouse
// is over a button that is not down, in grey one pixel right and down and
// then in black one pixel left and up; grey on a disabled button.
void DrawFace(TECCharButton& button, TCanvas& c, const TRect& r,
              const std::function<void(TCanvas&, int cx, int cy, TColor colour)>& figure) {
  toolface::Raised(button, r, [&](const TRect& face, TColor colour) {
    figure(c, (face.Left + face.Right) / 2, (face.Top + face.Bottom) / 2, colour);
  });
}

TUpDown* MakeCountUpDown(TWinControl* parent, const char* name, int left, int min, int max, int position) {
  // The up-down belongs to the parent's owner and sits at the fixed top of the second row, beside
  // its button.
  auto* ud = new TUpDown(parent->Owner());
  ud->SetName(name);
  ud->SetParent(parent);
  ud->SetBounds(left, 44, 16, 30);
  ud->Min = min;
  ud->Max = max;
  ud->SetPosition(position);
  return ud;
}

}  // namespace

// Optional painter for the drum note's face; when it is unset or returns false, the caption is
// drawn instead.
std::function<bool(TCanvas& canvas, const TRect& face, int index)> TFRecording::DrumStylePainter;

TFRecording::TFRecording(TComponent* owner, const TPaletteContext& context)
    : TFRecording(owner, context, LoadSection<TRecordingSettings>(context.Settings)) {}

TFRecording::TFRecording(TComponent* owner, const TPaletteContext& context, const TRecordingSettings& record)
    : TQSToolPage(owner, context.Settings, "FRecording"), record_(record) {
  recordingPage = this;
  SetClientWidth(308);
  SetClientHeight(78);
  MakeButtons();
  MakeFaces();
  Finish();
  ShowSettings();
  UpdateEnabled();
  HookHandlers();
}

void TFRecording::MakeButtons() {
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  for (size_t i = 0; i < kDurations.size(); ++i) {
    // The buttons step 28 pixels apart: the 1/64 at index 6 starts at 172.
    TECCharButton* b = MakeButton(kDurations[i].Name, 4 + 28 * static_cast<int>(i), 4, 26, 36);
    b->SetFont(music);
    b->SetByte(kDurations[i].Glyph);
    b->SetPosX(6);
    b->SetPosY(-9);
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    // Every value button shares one handler, which reports whichever value is down.
    b->OnClick = [this](TObject*) { CBNote4Click(); };
    this->*kDurations[i].Button = b;
  }
  for (const TToggle& t : kToggles) {
    TECCharButton* b = MakeButton(t.Name, t.Left, t.Top);
    b->SetCaption(t.Face);
    b->SetGroupIndex(t.Group);
    b->SetAllowAllUp(t.Group != 9);
    this->*t.Button = b;
  }
  CBNote->SetDown(true);
  // The drum styles open below their drop button.
  CBDrumStyles = MakeButton("CBDrumStyles", 58, 44, 12, 30);
  CBDrumStyles->SetGroupIndex(8);
  MakeDrumStylesArrow(*CBDrumStyles, [this] {
    if (OnChooseDrumStyle) OnChooseDrumStyle(CBDrumStyles);
  });
  // The starting positions are placeholders; ShowSettings replaces them with record_'s counts.
  UDTreole = MakeCountUpDown(PClient, "UDTreole", 100, 2, 10, 2);
  UDTremolo = MakeCountUpDown(PClient, "UDTremolo", 146, 1, 4, 1);
}

void TFRecording::MakeFaces() {
  auto drawn = [](TECCharButton* b, std::function<void(TCanvas&, int, int, TColor)> figure) {
    b->SetCustomDraw(true);
    b->OnDrawCharButton = [b, figure = std::move(figure)](TObject*, TCanvas& c, TRect r) { DrawFace(*b, c, r, figure); };
  };
  // The faces read the up-down positions at paint time, so a redraw is enough after a count
  // changes.
  drawn(CBTreole, [this](TCanvas& c, int x, int y, TColor colour) { toolface::Tuplet(c, x, y, colour, UDTreole->Position()); });
  drawn(CBTremolo,
        [this](TCanvas& c, int x, int y, TColor colour) { toolface::Tremolo(c, x, y, colour, UDTremolo->Position()); });
  drawn(CBDot, [](TCanvas& c, int x, int y, TColor colour) { toolface::Dots(c, x, y, colour, 1); });
  drawn(CBDoubleDot, [](TCanvas& c, int x, int y, TColor colour) { toolface::Dots(c, x, y, colour, 2); });
  // The drum note shows the chosen style where the drum styles have it.
  CBDrumNote->SetCustomDraw(true);
  CBDrumNote->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    // The checker of a button held down is no brush to draw with.
    c.Brush() = TBrush{};
    // The painter returns true once it has drawn the style.
    if (DrumStylePainter && DrumStylePainter(c, r, record_.DrumStyle)) return;
    c.Brush().Style = bsClear;
    c.Font() = CBDrumNote->Font();
    // The caption turns grey while the button is disabled.
    c.Font().Color = CBDrumNote->Enabled() ? clBlack : RGB(128, 128, 128);
    const std::string face = CBDrumNote->Caption();
    c.TextOut((r.Left + r.Right - c.TextWidth(face)) / 2, (r.Top + r.Bottom - c.TextHeight(face)) / 2, face);
  };
}

void TFRecording::ShowSettings() {
  UDTreole->SetPosition(record_.Treole);
  UDTremolo->SetPosition(record_.Tremolo);
  CBRealTime->SetDown(record_.RecordRealTime);
  CBMetronome->SetDown(record_.RecordMetronome);
  CBTwoHands->SetDown(record_.TwoHands);
  for (const TDuration& d : kDurations)
    if (d.Ticks == record_.RecordQuantize) (this->*d.Button)->SetDown(true);
}

void TFRecording::HookHandlers() {
  CBRealTime->OnClick = [this](TObject*) {
    if (OnSetRecordRealTime) OnSetRecordRealTime(CBRealTime->Down());
    UpdateEnabled();
  };
  CBMetronome->OnClick = [this](TObject*) {
    if (OnSetRecordMetronome) OnSetRecordMetronome(CBMetronome->Down());
    UpdateEnabled();
  };
  CBTwoHands->OnClick = [this](TObject*) {
    if (OnSetTwoHands) OnSetTwoHands(CBTwoHands->Down());
  };
  CBChord->OnClick = [this](TObject*) {
    // Releasing the chord button ends the chord being recorded; pressing it reports nothing.
    if (!CBChord->Down() && OnEndRecordChord) OnEndRecordChord();
  };
  UDTreole->OnClick = [this](TObject*, TUDBtnType) {
    CBTreole->Invalidate();
    Keep(record_.Treole, UDTreole->Position());
  };
  UDTremolo->OnClick = [this](TObject*, TUDBtnType) {
    CBTremolo->Invalidate();
    Keep(record_.Tremolo, UDTremolo->Position());
  };
}

TFRecording::~TFRecording() {
  if (recordingPage == this) recordingPage = nullptr;
}

TFRecording* TFRecording::Instance() { return recordingPage; }

void TFRecording::Keep(int& field, int value) {
  field = value;
  // Without settings, the value is kept only in record_.
  if (settings_) settings_->StoreField(record_, field);
}

void TFRecording::SetDrumStyle(int index) {
  // The face is redrawn only on a change, but the drum note is pressed every time.
  if (index != record_.DrumStyle) CBDrumNote->Invalidate();
  Keep(record_.DrumStyle, index);
  CBDrumNote->SetDown(true);
}

bool TFRecording::PageKey(uint16_t key, uint16_t shift, uint16_t prefix) {
  (void)shift, (void)prefix;
  return PageKey(key);
}

void TFRecording::CBNote4Click() {
  for (const TDuration& d : kDurations)
    if ((this->*d.Button)->Down()) {
      if (OnSetRecordQuantize) OnSetRecordQuantize(d.Ticks);
      return;
    }
}

bool TFRecording::PageKey(uint16_t key) {
  TECCharButton* const values[7] = {CBWholeNote, CBNote2, CBNote4, CBNote8, CBNote16, CBNote32, CBNote64};
  const auto toggle = [](TECCharButton* b) {
    b->SetDown(!b->Down());
    if (b->OnClick) b->OnClick(b);
  };
  const auto downValue = [&]() {
    for (int i = 0; i < 7; ++i)
      if (values[i]->Down()) return i;
    return -1;
  };
  switch (key) {
    case 'E': toggle(CBRealTime); return true;
    case 'O': toggle(CBMetronome); return true;
    case 'H': toggle(CBTwoHands); return true;
    case 'R': toggle(CBChord); return true;
    case VK_ADD: {
      // Longer: 1/2 to the whole ... 1/64 to 1/32, the whole round to 1/64.
      const int at = downValue();
      // With no value down, the key is consumed without a change.
      if (at < 0) return true;
      values[at == 0 ? 6 : at - 1]->SetDown(true);
      CBNote4Click();
      return true;
    }
    case VK_SUBTRACT: {
      // Shorter: the whole to 1/2 ... 1/64 round to the whole; nothing
      // down counts as the 1/64.
      const int at = downValue();
      // Trace: the 1/8 at index 3 goes to index 4 (1/16); -1 or 6 goes to the whole.
      values[at < 0 || at == 6 ? 0 : at + 1]->SetDown(true);
      CBNote4Click();
      return true;
    }
    default:
      // Keys 1 to 7 pick the whole note through the 1/64, in table order.
      if (key >= '1' && key <= '7') {
        values[key - '1']->SetDown(true);
        CBNote4Click();
        return true;
      }
      // Other letters press the entry buttons, as EntryButtonKey maps them.
      return EntryButtonKey(
          {CBNote, CBPause, CBDot, CBDoubleDot, CBChord, CBTreole, CBTremolo, CBBlankNote, CBDrumNote}, key);
  }
}

void TFRecording::UpdateEnabled() {
  const bool step = !CBRealTime->Down();
  CBChord->SetEnabled(step);
  CBPause->SetEnabled(step);
  // The dots stay disabled both in real-time recording and while the metronome is on.
  const bool dots = step && !CBMetronome->Down();
  CBDot->SetEnabled(dots);
  CBDoubleDot->SetEnabled(dots);
}

void RegisterRecordingForms() {
  // Step recording with the metronome, one hand.
  RegisterForm("FRecording", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    TRecordingSettings record;
    // Sample values for the registered form: step recording with the metronome on and one hand.
    record.RecordMetronome = true;
    record.TwoHands = false;
    return std::make_unique<TFRecording>(nullptr, TPaletteContext{}, record);
  });
}

}  // namespace qs
