/*
 * Builds the Intervals palette page: one row and one column of modifier buttons (duration,
 * up/down, chord, octave, tuplet, tremolo, dot, double dot), then a grid of interval buttons.
 * Button clicks and PageKey write the up, chord, octave, duration, tuplet and tremolo values into
 * values_ and pass them to the program's settings through Store. The dot, double dot, tuplet and
 * tremolo buttons themselves are read only from their pressed state. The constructor loads the
 * settings last and only then clears loading_, so nothing is written back while the page is being
 * set up. IntervalClick reads the buttons, counts from the note the active view gives, spells the
 * pitch, inserts it into the host's active score, moves the cursor and sounds the note.
 */
#include "palettes/intervals.h"

#include <algorithm>

#include "editing/entry.h"
#include "palettes/keyentry.h"
#include "palettes/notepickers.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "score/notes.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/settings.h"
#include "uikit/toolfaces.h"
#include "view/window.h"

namespace qs {

namespace {
// Button height, and the tops of the first and second rows of modifier buttons; the page's height
// is derived from the second row.
constexpr int kButton = 26, kRowTop = 4, kRow2 = 33;
// The velocity step of the sound of an entered note.
constexpr int kEntryVelocity = 3;
}  // namespace

// The number is a count of semitones, shown as whole tones. For example, 5 gives whole 2 and is
// odd, so "2 1/2"; 1 gives "1/2"; 4 gives "2".
std::string TFIntervals::IntervalHint(int number) {
  const int whole = number / 2;
  if (number % 2 == 0) return std::to_string(whole);
  return whole ? std::to_string(whole) + " 1/2" : "1/2";
}

TFIntervals::TFIntervals(TComponent* owner, const TPaletteContext& context)
    : TQSToolPage(owner, context.Settings, "FIntervals"), host_(context.Host), appSettings_(context.Settings) {
  MakeButtons();
  // The page is sized from the last interval button, so MakeButtons must already have filled
  // Intervals. Button 24 sits in the ninth column, which is the rightmost.
  SetClientWidth(Intervals.back()->Left() + Intervals.back()->Width() + 8);
  SetClientHeight(kRow2 + kButton + 8);
  ReportToHost(*this, host_, TIntervalsSettings::kSection);
  Finish();
  // LoadSettings runs while loading_ is still true. Store and ApplyTool therefore do nothing
  // during it, and only later clicks write settings.
  LoadSettings();
  loading_ = false;
}

void TFIntervals::MakeButtons() {
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  // Every group except 2 (Up/Down) may have all its buttons up. So exactly one of Up and Down
  // always stays pressed.
  auto tool = [&](const char* name, const char* letter, int left, int top, int width, int group) {
    TECCharButton* b = MakeButton(name, left, top, width, kButton);
    b->SetExpandText(letter);
    b->SetGroupIndex(group);
    b->SetAllowAllUp(group != 2);
    return b;
  };
  CBIntervalDuration = tool("CBIntervalDuration", "+", 4, kRowTop, 38, 0);
  CBIntervalDuration->SetFont(music);
  // The drop part opens the duration picker through OnButtonClick, while a plain click steps the
  // value shorter.
  CBIntervalDuration->SetDropWidth(9);
  CBUp = tool("CBUp", "N", 44, kRowTop, kButton, 2);
  CBDown = tool("CBDown", "N", 72, kRowTop, kButton, 2);
  CBChordAddition = tool("CBChordAddition", "R", 100, kRowTop, kButton, 4);
  CBOctave = tool("CBOctave", "O", 128, kRowTop, 20, 0);
  CBTreole = tool("CBTreole", "J", 4, kRow2, 27, 5);
  CBTremolo = tool("CBTremolo", "T", 44, kRow2, 27, 6);
  CBDot = tool("CBDot", "U", 100, kRow2, kButton, 3);
  CBDoubleDot = tool("CBDoubleDot", "U", 128, kRow2, kButton, 3);
  UDOctave = MakeButtonUpDown(this, PClient, *CBOctave, "UDOctave", 0, 5);
  // The up-down stops at its ends. A click on CBOctave does its own wrap-around instead (see its
  // OnClick).
  UDOctave->Wrap = false;
  UDTreole = MakeButtonUpDown(this, PClient, *CBTreole, "UDTreole", 2, 10);
  UDTremolo = MakeButtonUpDown(this, PClient, *CBTremolo, "UDTremolo", 1, 4);
  using F = TModifierFace;
  for (auto [b, face] : {std::pair{CBUp, F::Up}, {CBDown, F::Down}, {CBChordAddition, F::Chord}, {CBDot, F::Dot},
                         {CBDoubleDot, F::DoubleDot}})
    SetModifierFace(*b, face);
  // These faces read the current count when they paint, which is why the up-down handlers below
  // Invalidate the button after changing the value.
  SetModifierFace(*CBTreole, F::Tuplet, [this] { return values_.Treole; });
  SetModifierFace(*CBTremolo, F::Tremolo, [this] { return values_.Tremolo; });

  CBIntervalDuration->OnClick = [this](TObject*) { StepDuration(false); };
  CBIntervalDuration->OnButtonClick = [this](TObject*) {
    auto* p = new TFDuration(nullptr);
    // The picker starts at the palette's value and hands the ticks it chooses to DurationChosen.
    p->SetDuration(values_.IntervalDuration);
    p->OnChoose = [this](TObject*, int ticks) { DurationChosen(ticks); };
    p->DropDownBelow(*CBIntervalDuration);
  };
  // Only CBUp is read, because Up and Down share group 2: Down pressed means Up is not. One
  // handler therefore serves all three buttons.
  auto store = [this](TObject*) {
    values_.IntervalUp = CBUp->Down();
    values_.IntervalChord = CBChordAddition->Down();
    Store();
  };
  CBUp->OnClick = store;
  CBDown->OnClick = store;
  CBChordAddition->OnClick = store;
  CBOctave->OnClick = [this](TObject*) {
    // Each click raises the octave by one and goes back to 0 after Max. For example, 5 becomes 0
    // and 2 becomes 3.
    UDOctave->SetPosition(UDOctave->Position() >= UDOctave->Max ? 0 : UDOctave->Position() + 1);
    OctaveChanged();
  };
  UDOctave->OnClick = [this](TObject*, TUDBtnType) { OctaveChanged(); };
  UDTreole->OnClick = [this](TObject*, TUDBtnType) {
    values_.Treole = UDTreole->Position();
    Store();
    CBTreole->Invalidate();
  };
  UDTremolo->OnClick = [this](TObject*, TUDBtnType) {
    values_.Tremolo = UDTremolo->Position();
    Store();
    CBTremolo->Invalidate();
  };

  // The interval buttons: columns of three from beside the double dot.
  const int left = CBDoubleDot->Left() + CBDoubleDot->Width() + 2 + 22;
  // Button n goes to column n / 3 and row n % 3. For example, n = 7 lands at column 2 (left + 74)
  // and row 1 (top 4 + 19 = 23). The 25 buttons fill nine columns, and the last column holds only
  // button 24.
  for (int n = 0; n < kIntervals; ++n) {
    auto* b = new TECCharButton(this);
    b->SetName("CBInterval" + std::to_string(n));
    b->SetParent(PClient);
    b->SetBounds(left + (n / 3) * 37, kRowTop + (n % 3) * 19, 35, 18);
    b->SetFlat(true);
    b->SetBlackBorder(true);
    b->SetBorderColor(0x404042);
    b->SetShowHint(true);
    b->SetHint(IntervalHint(n));
    // n is captured by value, so each button keeps its own interval.
    b->OnClick = [this, n](TObject*) {
      // A wrong place to enter (no staff, a full measure) is the editing
      // command's error, which the main window shows.
      IntervalClick(n);
    };
    Intervals[static_cast<size_t>(n)] = b;
  }
}

void TFIntervals::LoadSettings() {
  // Without program settings the defaults in values_ stay.
  if (appSettings_) appSettings_->Load(values_);
  (values_.IntervalUp ? CBUp : CBDown)->SetDown(true);
  CBChordAddition->SetDown(values_.IntervalChord);
  UDOctave->SetPosition(values_.IntervalOctave);
  CBOctave->SetCaption(std::to_string(values_.IntervalOctave));
  UDTreole->SetPosition(values_.Treole);
  UDTremolo->SetPosition(values_.Tremolo);
  UpdateDurationButton();
}

void TFIntervals::Store() {
  if (!appSettings_ || loading_) return;
  appSettings_->Store(values_);
}

void TFIntervals::UpdateDurationButton() {
  // The value's note glyph; anything else shows the double whole note.
  const int d = values_.IntervalDuration;
  // Only the seven powers of two from 512 down to 8 get their own glyph. 512 picks NoteheadWhole,
  // and each halving picks the next glyph, so 64 gives NoteheadWhole + 3. A value such as 96 keeps
  // the double whole note.
  uint8_t glyph = glyphs::NoteheadDoubleWhole;
  for (int i = 0, ticks = 512; i < 7; ++i, ticks /= 2)
    if (d == ticks) glyph = static_cast<uint8_t>(glyphs::NoteheadWhole + i);
  CBIntervalDuration->SetByte(glyph);
  CBIntervalDuration->SetPosX(8);
  // The glyph's vertical placement depends on the glyph, so it is recomputed with each value.
  CBIntervalDuration->SetPosY(GlyphFaceTop(glyph));
  CBIntervalDuration->Invalidate();
}

void TFIntervals::OctaveChanged() {
  values_.IntervalOctave = UDOctave->Position();
  CBOctave->SetCaption(std::to_string(values_.IntervalOctave));
  Store();
}

void TFIntervals::StepDuration(bool longer) {
  values_.IntervalDuration = StepEntryDuration(values_.IntervalDuration, longer);
  UpdateDurationButton();
  Store();
}

void TFIntervals::DurationChosen(int ticks) {
  values_.IntervalDuration = ticks;
  UpdateDurationButton();
  Store();
}

// The page has no cursor tool of its own. Choosing it clears the view's cursor and sets the host's
// entry duration to 0.
void TFIntervals::ApplyTool() {
  if (loading_) return;
  SetActiveViewCursor(host_, "");
  if (host_) host_->SetEntryDuration(0);
}

void TFIntervals::ResetToDefaults() {
  // A default-constructed settings object supplies the default up and chord values. Duration,
  // octave and counts are left as they are.
  const TIntervalsSettings d{};
  CBUp->SetDown(true);
  CBChordAddition->SetDown(false);
  for (TECCharButton* b : {CBDot, CBDoubleDot, CBTreole, CBTremolo}) b->SetDown(false);
  values_.IntervalUp = d.IntervalUp;
  values_.IntervalChord = d.IntervalChord;
}

bool TFIntervals::IntervalClick(int number) {
  TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
  TQSWindow* view = ActiveView(host_);
  if (!view || number < 0 || number >= kIntervals) return false;
  // Chord and direction come from the buttons, not from values_, so they follow whatever PageKey
  // or a click last set.
  const bool chord = CBChordAddition->Down(), up = CBUp->Down();
  std::vector<int> marks;
  // Dot and double dot exclude each other here; when both are down, dot wins.
  if (CBDot->Down()) marks.push_back(modifier::Dot);
  else if (CBDoubleDot->Down()) marks.push_back(modifier::DoubleDot);
  // The tremolo and tuplet marks carry their count as an offset from the base modifier.
  if (CBTremolo->Down()) marks.push_back(modifier::Tremolo + values_.Tremolo);
  if (CBTreole->Down()) marks.push_back(modifier::Tuplet + values_.Treole);
  // With no reference note these stay as they are and the button's interval plays no part: octave
  // 5, step 0, and no accidentals.
  int pitch = 60;
  TKeyEntry entry{5, 0, {}};
  // Without a note to count from, middle C.
  if (const TQSNote* reference = view->NoteAtCursor(!chord, up)) {
    pitch = IntervalPitch(reference->SoundingKey, number, up, values_.IntervalOctave);
    // Each step is spelled with the accidental already in force at the cursor.
    entry = SpellPitch(pitch, [view](int step) { return view->AccidentalAtCursor(step); });
  }
  // Accidentals go in front of the dot, tremolo and tuplet marks.
  marks.insert(marks.begin(), entry.Accidentals.begin(), entry.Accidentals.end());
  const TQSNote* entered = InsertNote(*score, entry.Octave, entry.Step, values_.IntervalDuration, marks);
  if (!entered) return false;
  // The score's LastEntryLength, when set, can differ from the palette's duration. The palette's
  // duration is used only when it is zero.
  const int length = score->LastEntryLength ? score->LastEntryLength : values_.IntervalDuration;
  // A chord note joins the notes at the cursor, so the cursor stays; a single note moves it past
  // the entered length.
  if (!chord) view->AdvanceCursor(length, -1, -1, true);
  if (host_) host_->SoundPitch(pitch, length, kEntryVelocity, smAlone, TSoundFrom::Entry, entered);
  return true;
}

bool TFIntervals::PageKey(uint16_t key, uint16_t shift, uint16_t prefix) {
  (void)prefix;
  // Keys with Ctrl or Alt are returned unhandled so that other handlers can take them.
  if (shift & (ssCtrl | ssAlt)) return false;
  auto toggle = [](TECCharButton* b) { b->SetDown(!b->Down()); };
  switch (key) {
    // Esc goes back to a plain upward single note with no dot, tuplet or tremolo.
    case VK_ESCAPE:
      CBChordAddition->SetDown(false);
      CBUp->SetDown(true);
      for (TECCharButton* b : {CBDot, CBDoubleDot, CBTreole, CBTremolo}) b->SetDown(false);
      values_.IntervalUp = true, values_.IntervalChord = false;
      Store();
      return true;
    case 'R':
      toggle(CBChordAddition);
      values_.IntervalChord = CBChordAddition->Down();
      Store();
      return true;
    case 'N':
      (CBUp->Down() ? CBDown : CBUp)->SetDown(true);
      values_.IntervalUp = CBUp->Down();
      Store();
      return true;
    case VK_ADD: case VK_SUBTRACT: StepDuration(key == VK_ADD); return true;
    case 'O': CBOctave->Click(); return true;
    case 'D': StepDuration(false); return true;
    case 'U':
      // Cycles none, then dot, then double dot, then none. The dot buttons share group 3, so
      // pressing double dot releases dot.
      if (CBDot->Down()) CBDoubleDot->SetDown(true);
      else if (CBDoubleDot->Down()) CBDoubleDot->SetDown(false);
      else CBDot->SetDown(true);
      return true;
    case 'J': toggle(CBTreole); return true;
    case 'T': toggle(CBTremolo); return true;
    default: return false;
  }
}

}  // namespace qs
