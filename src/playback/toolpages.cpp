/*
 * Builds two floating tool windows, the recording page and the playback page, on a shared base
 * that gives each a client panel, a skin, a place kept in the settings file and drag-to-detach.
 * The recording page makes its seven duration buttons and twelve other buttons from tables of
 * member pointers, keeps its drum style, tuplet and tremolo counts under the "Record" section, and
 * reports changes through callbacks its owner sets. Each page stores itself in a file-level
 * pointer so Instance() finds the live one. PageKey lets the main window's key handler route keys
 * to a page's buttons.
 */
#include "playback/toolpages.h"

#include <array>
#include <cstdlib>

#include "base/inifile.h"
#include "platform/canvas.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "uikit/formparts.h"
#include "score/helpers.h"
#include "uikit/charbutton.h"
#include "uikit/language.h"
#include "uikit/scrollpanel.h"
#include "uikit/toolfaces.h"

namespace qs {
namespace {

// The settings section where the recording page keeps DrumStyle, Treole and Tremolo.
constexpr const char* kRecord = "Record";
// A tool page's scroll panel moves its controls by half a tool button at
// an arrow's press, and again as long as the arrow is held.
constexpr int kToolScrollStep = 12, kToolScrollRepeat = 150;

// Set by each page's constructor and cleared by its destructor only while it still points at that
// page; Instance() returns it, nullptr when no page exists.
TFRecording* recordingPage = nullptr;
TFPlaying* playingPage = nullptr;

// Ticks is compared with record.Quantize when the page opens and passed to OnSetRecordQuantize:
// 512 for a whole note, halving down to 8 for a 1/64.
struct TDuration {
  TECCharButton* TFRecording::*Button;
  const char* Name;
  uint8_t Glyph;  // the note in the music font
  int Ticks;
  const char* Hint;
};
// The order runs from whole to 1/64: entry i is placed at x = 4 + 28·i, and PageKey's values array
// and digit keys '1' to '7' rely on the same order.
constexpr std::array<TDuration, 7> kDurations = {{
    {&TFRecording::CBWholeNote, "CBWholeNote", 42, 512, "Note <1>"},
    {&TFRecording::CBNote2, "CBNote2", 43, 256, "1/2 Note <2>"},
    {&TFRecording::CBNote4, "CBNote4", 44, 128, "1/4 Note <3>"},
    {&TFRecording::CBNote8, "CBNote8", 45, 64, "1/8 Note <4>"},
    {&TFRecording::CBNote16, "CBNote16", 46, 32, "1/16 Note <5>"},
    {&TFRecording::CBNote32, "CBNote32", 47, 16, "1/32 Note <6>"},
    {&TFRecording::CBNote64, "CBNote64", 48, 8, "1/64 Note <7>"},
}};

// The other buttons: a letter face (the key that does the same) or a face
// the page draws (empty).
struct TToggle {
  TECCharButton* TFRecording::*Button;
  const char* Name;
  const char* Face;
  const char* Hint;
  int Group;
  int Left, Top;
};
// Group becomes the button's group index; CBNote and CBPause share 9 and CBDot and CBDoubleDot
// share 14, and group 9 alone is made without SetAllowAllUp.
constexpr std::array<TToggle, 12> kToggles = {{
    {&TFRecording::CBChord, "CBChord", "R", "Chord <R>", 10, 206, 7},
    {&TFRecording::CBNote, "CBNote", "N", "Note <N>", 9, 234, 7},
    {&TFRecording::CBPause, "CBPause", "P", "Rest  (Pausis) <P>", 9, 262, 7},
    {&TFRecording::CBBlankNote, "CBBlankNote", "K", "Blank note <K>", 6, 4, 44},
    {&TFRecording::CBDrumNote, "CBDrumNote", "M", "Drum note <M>", 6, 32, 44},
    {&TFRecording::CBTreole, "CBTreole", "", "Duplet, Triplet, Quadruplet .. <J>", 5, 74, 44},
    {&TFRecording::CBTremolo, "CBTremolo", "", "Tremolo <T>", 4, 120, 44},
    {&TFRecording::CBDot, "CBDot", "", "Dot <U>", 14, 166, 44},
    {&TFRecording::CBDoubleDot, "CBDoubleDot", "", "Double Dot <U>", 14, 194, 44},
    {&TFRecording::CBMetronome, "CBMetronome", "O", "Metronome <O>", 12, 222, 44},
    {&TFRecording::CBRealTime, "CBRealTime", "E", "Realtime <E>", 11, 250, 44},
    {&TFRecording::CBTwoHands, "CBTwoHands", "H", "Two hands <H>", 13, 278, 44},
}};

// Draws a face figure centred in r: once in black, or, while the mouse
// is over a button that is not down, in grey one pixel right and down and
// then in black one pixel left and up; grey on a disabled button.
void DrawFace(TECCharButton& button, TCanvas& c, const TRect& r,
              const std::function<void(TCanvas&, int cx, int cy, TColor colour)>& figure) {
  // The figure is drawn at the centre of the face rectangle Raised hands over, e.g. a face from
  // (0,0) to (26,30) gives (13,15).
  toolface::Raised(button, r, [&](const TRect& face, TColor colour) {
    figure(c, (face.Left + face.Right) / 2, (face.Top + face.Bottom) / 2, colour);
  });
}

// Every up-down sits at y 44, 16 wide and 30 high, in the row below the duration buttons, and is
// owned by the parent's owner.
TUpDown* MakeUpDown(TWinControl* parent, const char* name, int left, int min, int max, int position) {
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

// Set from outside; when set and it returns true it has drawn the drum note's face for the given
// style, otherwise the button's caption is drawn.
std::function<bool(TCanvas& canvas, const TRect& face, int index)> TFRecording::DrumStylePainter;

// ------------------------------------------------------------ tool page

TQSToolPage::TQSToolPage(TComponent* owner, TIniFile* settings, const char* section)
    : TForm(owner), settings_(settings), section_(section) {
  // The section doubles as the form name, and Finish derives the language section from it.
  SetName(section);
  SetBorderStyle(bsToolWindow);
  SetFormStyle(fsStayOnTop);
  // The main window's key handler sees the keys first (OnKeyDown).
  KeyPreview = true;
  // PClient fills the form; buttons and scrolling panels are placed on it.
  PClient = new TPanel(this);
  PClient->SetName("PClient");
  PClient->SetParent(this);
  PClient->SetAlign(alClient);
  PClient->SetBevelOuter(bvNone);
}

// Hands on the settings' ini file, or none when settings is null.
TQSToolPage::TQSToolPage(TComponent* owner, TSettings* settings, const char* section)
    : TQSToolPage(owner, settings ? &settings->Ini() : nullptr, section) {}

TQSToolPage::~TQSToolPage() {
  // Only a floating page has a place of its own to keep.
  if (settings_ && Floating()) WriteFormBounds(*settings_, section_, BoundsRect());
}

void TQSToolPage::Finish() {
  // The language section is "FL" followed by the section without its first letter: "FRecording"
  // gives "FLRecording".
  MakeFormLanguage(this, (std::string("FL") + (section_ + 1)).c_str());
  // The frame first: the bounds kept are those of the framed window.
  if (TECFormDesigner* skin = ApplyToolSkin(*this, [this] {
        // The skin's callback reports the page as attached through OnSetAttached(true).
        if (OnSetAttached) OnSetAttached(true);
      }))
    skin->OnMoveEnd = [this](TPoint screen) {
      // When a move of the framed window ends, the screen point goes to OnDropped.
      if (OnDropped) OnDropped(screen);
    };
  RestoreFormPlace(*this, settings_, section_);
}

// Buttons are flat, parented to PClient, and show their hint.
TECCharButton* TQSToolPage::MakeButton(const char* name, const char* hint, int left, int top, int width, int height) {
  auto* b = new TECCharButton(this);
  b->SetName(name);
  b->SetParent(PClient);
  b->SetBounds(left, top, width, height);
  b->SetFlat(true);
  b->SetHint(hint);
  b->SetShowHint(true);
  return b;
}

TECScrollPanel* TQSToolPage::ScrollingPanel(const char* name, const std::vector<TControl*>& controls) {
  auto* panel = new TECScrollPanel(this);
  panel->SetName(name);
  panel->SetParent(PClient);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption("");
  panel->SetStep(kToolScrollStep);
  panel->TimeOut = kToolScrollRepeat;
  // The panel covers PClient's client area as it is at this call, and the given controls move onto
  // it.
  panel->SetBounds(0, 0, PClient->ClientWidth(), PClient->ClientHeight());
  for (TControl* c : controls) c->SetParent(panel);
  return panel;
}

bool TQSToolPage::MovedFar(TPoint start, TPoint drop) {
  // A drop counts as far only beyond 40 pixels on one axis: from (0,0) to (41,10) is far, to
  // (40,40) is not.
  return std::abs(drop.X - start.X) > 40 || std::abs(drop.Y - start.Y) > 40;
}

bool TQSToolPage::EndDrag(TPoint start, TPoint drop) {
  // A short drag returns false and leaves the page where it was; a far one floats it, detaches it
  // through OnSetAttached(false) and stores its new bounds at once.
  if (!MovedFar(start, drop)) return false;
  // Its bottom-left corner where it was let go, inside the work area.
  const TRect r = Screen().PlaceInWorkArea(Bounds(drop.X, drop.Y - Height(), Width(), Height()));
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (OnSetAttached) OnSetAttached(false);
  if (settings_) WriteFormBounds(*settings_, section_, BoundsRect());
  return true;
}

// ------------------------------------------------------------ recording

TFRecording::TFRecording(TComponent* owner, TIniFile* settings, const TRecordSettings& record)
    : TQSToolPage(owner, settings, "FRecording") {
  recordingPage = this;
  SetCaption("Recording");
  // 308 pixels hold the last button, CBTwoHands at 278 and 26 wide, with a margin of 4.
  SetClientWidth(308);
  SetClientHeight(78);

  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  for (size_t i = 0; i < kDurations.size(); ++i) {
    TECCharButton* b = MakeButton(kDurations[i].Name, kDurations[i].Hint, 4 + 28 * static_cast<int>(i), 4, 26, 36);
    b->SetFont(music);
    b->SetByte(kDurations[i].Glyph);
    b->SetPosX(6);
    b->SetPosY(-9);
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    // All seven share one handler, since CBNote4Click finds whichever duration is down.
    b->OnClick = [this](TObject*) { CBNote4Click(); };
    this->*kDurations[i].Button = b;
  }
  for (const TToggle& t : kToggles) {
    TECCharButton* b = MakeButton(t.Name, t.Hint, t.Left, t.Top);
    b->SetCaption(t.Face);
    b->SetGroupIndex(t.Group);
    b->SetAllowAllUp(t.Group != 9);
    this->*t.Button = b;
  }
  // Notes, not rests, are entered when the page opens.
  CBNote->SetDown(true);
  // The drum styles open below their drop button.
  CBDrumStyles = MakeButton("CBDrumStyles", "", 58, 44, 12, 30);
  CBDrumStyles->SetGroupIndex(8);
  CBDrumStyles->SetDropWidth(11);
  CBDrumStyles->OnButtonClick = [this](TObject*) {
    if (OnChooseDrumStyle) OnChooseDrumStyle(CBDrumStyles);
  };
  // Each up-down sits right of its button (74 + 26 = 100, 120 + 26 = 146); tuplets range 2 to 10,
  // tremolo strokes 1 to 4.
  UDTreole = MakeUpDown(PClient, "UDTreole", 100, 2, 10, 2);
  UDTremolo = MakeUpDown(PClient, "UDTremolo", 146, 1, 4, 1);

  // The faces the page draws.
  auto drawn = [](TECCharButton* b, std::function<void(TCanvas&, int, int, TColor)> figure) {
    b->SetCustomDraw(true);
    b->OnDrawCharButton = [b, figure = std::move(figure)](TObject*, TCanvas& c, TRect r) { DrawFace(*b, c, r, figure); };
  };
  // These faces read the up-down's position at each paint, which is why the up-downs' OnClick
  // handlers invalidate their buttons.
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
    if (DrumStylePainter && DrumStylePainter(c, r, drumStyle_)) return;
    c.Brush().Style = bsClear;
    c.Font() = CBDrumNote->Font();
    c.Font().Color = CBDrumNote->Enabled() ? clBlack : RGB(128, 128, 128);
    const std::string face = CBDrumNote->Caption();
    c.TextOut((r.Left + r.Right - c.TextWidth(face)) / 2, (r.Top + r.Bottom - c.TextHeight(face)) / 2, face);
  };

  Finish();
  if (settings_) {
    // Stored values replace the defaults 0, 2 and 1.
    drumStyle_ = settings_->ReadInteger(kRecord, "DrumStyle", 0);
    UDTreole->SetPosition(settings_->ReadInteger(kRecord, "Treole", 2));
    UDTremolo->SetPosition(settings_->ReadInteger(kRecord, "Tremolo", 1));
  }
  CBRealTime->SetDown(record.RealTime);
  CBMetronome->SetDown(record.Metronome);
  CBTwoHands->SetDown(record.TwoHands);
  for (const TDuration& d : kDurations)
    if (d.Ticks == record.Quantize) (this->*d.Button)->SetDown(true);
  // Brings the enabled state in line with the RealTime and Metronome states just restored.
  UpdateEnabled();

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
    // Only raising the chord button ends the chord; pressing it sends nothing.
    if (!CBChord->Down() && OnEndRecordChord) OnEndRecordChord();
  };
  UDTreole->OnClick = [this](TObject*, TUDBtnType) {
    CBTreole->Invalidate();
    // Every change of the count is written to the settings at once.
    if (settings_) settings_->WriteInteger(kRecord, "Treole", UDTreole->Position());
  };
  UDTremolo->OnClick = [this](TObject*, TUDBtnType) {
    CBTremolo->Invalidate();
    if (settings_) settings_->WriteInteger(kRecord, "Tremolo", UDTremolo->Position());
  };
}

TFRecording::~TFRecording() {
  // Another page may already hold the pointer; only its own is cleared.
  if (recordingPage == this) recordingPage = nullptr;
}

TFRecording* TFRecording::Instance() { return recordingPage; }

// The drum note is repainted only when the style changes, but the setting is written and the drum
// note put down on every call.
void TFRecording::SetDrumStyle(int index) {
  if (index != drumStyle_) {
    drumStyle_ = index;
    CBDrumNote->Invalidate();
  }
  if (settings_) settings_->WriteInteger(kRecord, "DrumStyle", index);
  CBDrumNote->SetDown(true);
}

// Reports the first duration found down; with none down nothing is sent.
void TFRecording::CBNote4Click() {
  for (const TDuration& d : kDurations)
    if ((this->*d.Button)->Down()) {
      if (OnSetRecordQuantize) OnSetRecordQuantize(d.Ticks);
      return;
    }
}

// Returns true when the key was used. The toggle helper flips a button and runs its OnClick as a
// click would; keys that only call SetDown run no handler.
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
    case VK_ESCAPE:
      // Escape raises the modifiers but leaves note or rest, the durations and the mode buttons as
      // they are.
      for (TECCharButton* b : {CBChord, CBDot, CBDoubleDot, CBTreole, CBTremolo, CBBlankNote, CBDrumNote})
        b->SetDown(false);
      return true;
    case 'E': toggle(CBRealTime); return true;
    case 'O': toggle(CBMetronome); return true;
    case 'H': toggle(CBTwoHands); return true;
    case 'R': toggle(CBChord); return true;
    case 'N': CBNote->SetDown(true); return true;
    case 'P': CBPause->SetDown(true); return true;
    // Each 'U' steps none, dot, double dot, none.
    case 'U':
      if (CBDot->Down()) CBDoubleDot->SetDown(true);
      else if (CBDoubleDot->Down()) CBDoubleDot->SetDown(false);
      else CBDot->SetDown(true);
      return true;
    case 'T': CBTremolo->SetDown(!CBTremolo->Down()); return true;
    case 'J': CBTreole->SetDown(!CBTreole->Down()); return true;
    case 'K': CBBlankNote->SetDown(!CBBlankNote->Down()); return true;
    case 'M': CBDrumNote->SetDown(!CBDrumNote->Down()); return true;
    case VK_ADD: {
      // Longer: 1/2 to the whole ... 1/64 to 1/32, the whole round to 1/64.
      const int at = downValue();
      // With no duration down, the longer key does nothing.
      if (at < 0) return true;
      // E.g. the quarter (index 2) becomes the half (index 1); the whole (0) becomes the 1/64 (6).
      values[at == 0 ? 6 : at - 1]->SetDown(true);
      CBNote4Click();
      return true;
    }
    case VK_SUBTRACT: {
      // Shorter: the whole to 1/2 ... 1/64 round to the whole; nothing
      // down counts as the 1/64.
      const int at = downValue();
      // E.g. the quarter (2) becomes the 1/8 (3); nothing down (-1) and the 1/64 (6) both become
      // the whole (0).
      values[at < 0 || at == 6 ? 0 : at + 1]->SetDown(true);
      CBNote4Click();
      return true;
    }
    default:
      if (key >= '1' && key <= '7') {
        // '3' selects index 2, the quarter.
        values[key - '1']->SetDown(true);
        CBNote4Click();
        return true;
      }
      return false;
  }
}

void TFRecording::UpdateEnabled() {
  // Realtime entry disables chord and rest; dots also need the metronome off.
  const bool step = !CBRealTime->Down();
  CBChord->SetEnabled(step);
  CBPause->SetEnabled(step);
  const bool dots = step && !CBMetronome->Down();
  CBDot->SetEnabled(dots);
  CBDoubleDot->SetEnabled(dots);
}

// ------------------------------------------------------------- playing

TFPlaying::TFPlaying(TComponent* owner, TIniFile* settings, bool metronome)
    : TQSToolPage(owner, settings, "FPlaying") {
  // Stored for Instance(), cleared again by the destructor.
  playingPage = this;
  SetCaption("Playback");
  SetClientWidth(180);
  SetClientHeight(40);
  CBMetronome = MakeButton("CBMetronome", "Metronome <O>", 4, 5);
  CBMetronome->SetCaption("O");
  CBMetronome->SetGroupIndex(12);
  CBMetronome->SetAllowAllUp(true);
  CBMetronome->SetDown(metronome);
  // Play time on top, full time below, both right of the metronome button.
  LPlayTime = Make<TLabel>(PClient, "LPlayTime", 40, 4, 64, 16);
  LPlayTime->SetCaption("00:00:00");
  LFullTime = Make<TLabel>(PClient, "LFullTime", 40, 22, 64, 16);
  LFullTime->SetCaption("00:00:00");
  Finish();
  CBMetronome->OnClick = [this](TObject*) {
    if (OnSetPlayMetronome) OnSetPlayMetronome(CBMetronome->Down());
  };
}

TFPlaying::~TFPlaying() {
  if (playingPage == this) playingPage = nullptr;
}

TFPlaying* TFPlaying::Instance() { return playingPage; }

bool TFPlaying::PageKey(uint16_t key) {
  // Only 'O' belongs to this page; other keys return false.
  if (key != 'O') return false;
  CBMetronome->SetDown(!CBMetronome->Down());
  if (CBMetronome->OnClick) CBMetronome->OnClick(CBMetronome);
  return true;
}

// Milliseconds are cut to whole ones before MsToTimeStr formats them.
void TFPlaying::ShowFullTime(double ms) { LFullTime->SetCaption(MsToTimeStr(static_cast<int64_t>(ms))); }
void TFPlaying::ShowPlayTime(double ms) { LPlayTime->SetCaption(MsToTimeStr(static_cast<int64_t>(ms))); }

void RegisterToolPageForms() {
  // The factories build pages without owner or settings, so nothing is read from or written to a
  // settings file; the playback page opens with its metronome down and shows sample times of
  // 185000 and 62000 milliseconds.
  RegisterForm("FRecording", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFRecording>(nullptr, nullptr, TRecordSettings{});
  });
  RegisterForm("FPlaying", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFPlaying>(nullptr, nullptr, true);
    form->ShowFullTime(185000);
    form->ShowPlayTime(62000);
    return form;
  });
}

}  // namespace qs
