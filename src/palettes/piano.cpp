/*
 * Builds an on-screen keyboard and a scrollable panel of entry buttons, and turns each key release
 * into a note or rest inserted at the active view's cursor. The constructor builds the controls,
 * reports to the host, loads the stored values and only then clears loading_, so change callbacks
 * fired during setup write nothing to the settings. values_ is the shared state: the keyboard
 * callbacks, the up-downs and the drum style picker write it and call Store, while KeyClick and
 * the button faces read it. One static pointer gives other code the live instance.
 */
#include "palettes/piano.h"

#include <algorithm>

#include "editing/entry.h"
#include "palettes/entrybuttons.h"
#include "palettes/keyentry.h"
#include "palettes/notes.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "score/headstyles.h"
#include "score/score.h"
#include "uikit/formparts.h"
#include "uikit/charbutton.h"
#include "uikit/interface.h"
#include "uikit/musickeyboard.h"
#include "uikit/names.h"
#include "uikit/scrollpanel.h"
#include "uikit/settings.h"
#include "uikit/toolfaces.h"
#include "view/window.h"

namespace qs {

namespace {
// Two rows of 30-pixel cells fit the tool area at its first height.
constexpr int kCell = 30, kPanelWidth = 6 * kCell + 4, kPanelHeight = 2 * kCell + 4;
// Room right of the buttons for the panel's arrows, and their repeat while
// held.
constexpr int kArrowRoom = 22, kScrollRepeat = 150;
// Velocity handed to the host's SoundPitch for the note heard when it is entered.
constexpr int kEntryVelocity = 3;
// Set at the end of the constructor; the destructor clears it only while it still points at that
// instance.
TFPiano* gInstance = nullptr;
}  // namespace

TFPiano* TFPiano::Instance() { return gInstance; }

TFPiano::TFPiano(TComponent* owner, const TPaletteContext& context)
    : TQSToolPage(owner, context.Settings, "FPiano"), host_(context.Host), appSettings_(context.Settings) {
  SetClientWidth(760);
  // Tall enough for the two-row button panel plus a margin; Arrange later follows PClient's real
  // size.
  SetClientHeight(kPanelHeight + 4);
  MakeControls();
  // The page's keys (Ctrl and the cursor keys move the score's cursor)
  // come first, also while the keyboard has the focus.
  KeyPreview = true;
  // Finish and LoadSettings run while loading_ is still true, so the keyboard setters they trigger
  // reach Store but store nothing.
  ReportToHost(*this, host_, TPianoSettings::kSection);
  Finish();
  LoadSettings();
  loading_ = false;
  // The instance is published only once it is fully built.
  gInstance = this;
}

TFPiano::~TFPiano() {
  // Another instance may have replaced the pointer; only this instance's own entry is cleared.
  if (gInstance == this) gInstance = nullptr;
}

void TFPiano::MakeControls() {
  MakeKeyboard();
  MakeSymbolButtons();
  MakeCountUpDowns();
  MakeModifierFaces();
  // The keyboard takes the width the button panel leaves; the panel sits
  // right where the keyboard's drawing ends.
  PClient->OnResize = [this](TObject*) { Arrange(); };
  // Arranged once now, so the sizes are right before the first resize arrives.
  Arrange();
}

void TFPiano::MakeKeyboard() {
  MKKeyboard = new TECMusicKeyboard(this);
  MKKeyboard->SetName("MKKeyboard");
  MKKeyboard->SetParent(PClient);
  MKKeyboard->SetMaxDuration(7);
  MKKeyboard->SetOffsetOctave(2);
  MKKeyboard->MouseTrack = true;
  // The program's note letters name the keys.
  std::string letters;
  // Steps 0 to 6 give the seven letters, one per white key.
  for (int step = 0; step < 7; ++step) letters += NoteLetter(step);
  MKKeyboard->SetKeys(letters);
  // KeyClick's bool result is dropped here; only its exceptions are caught.
  MKKeyboard->OnKeyClick = [this](TObject*, int octave, int note, int tone) {
    // An error on the way (no room in the measure) enters nothing, quietly.
    try {
      KeyClick(octave, note, tone);
    } catch (const std::exception&) {
    }
  };
  MKKeyboard->OnTrackMouse = [this](TObject*, bool keys) { TrackMouse(keys); };
  MKKeyboard->OnOffsetChanged = [this](TObject*) {
    // While loading, the offsets the keyboard reports come from LoadSettings or ResetToDefaults,
    // so they are not copied back.
    if (loading_) return;
    values_.OffsetDuration = MKKeyboard->OffsetDuration();
    values_.OffsetOctave = MKKeyboard->OffsetOctave();
    Store();
  };
  MKKeyboard->OnDurationChanged = [this](TObject*) {
    // No loading_ check: the position still goes into values_, and only Store skips the write
    // while loading.
    values_.DurationPosition = MKKeyboard->DurationPosition();
    Store();
  };
}

void TFPiano::MakeSymbolButtons() {
  // The buttons right of the keyboard move inside their panel when the
  // tool area is lower than their rows: arrows at the panel's right edge.
  auto* symbols = new TECScrollPanel(this);
  symbols->SetVertScroll(true);
  symbols->SetHorzScroll(false);
  // Each arrow click scrolls half a cell.
  symbols->SetStep(kCell / 2);
  symbols->TimeOut = kScrollRepeat;
  PPianoSymbols = symbols;
  PPianoSymbols->SetName("PPianoSymbols");
  PPianoSymbols->SetParent(PClient);
  PPianoSymbols->SetBevelOuter(bvNone);
  PPianoSymbols->SetCaption("");
  PPianoSymbols->SetBounds(0, 0, kPanelWidth + kArrowRoom, kPanelHeight);

  // Two rows: the note, rest, chord and blank note, then the drum note with
  // its styles; the dots, tuplet and tremolo below.
  struct TRow {
    // A pointer to member lets one table fill every named button field of the page.
    TECCharButton* TFPiano::*Field;
    const char* Name;
    const char* Letter;
    int Col, Row, Group;
    // The tuplet and tremolo buttons are 13 pixels narrower to leave room for their up-downs; the
    // drum note spans nearly two cells.
    int Width = kCell - 2;
  };
  const TRow rows[] = {
      {&TFPiano::CBNote, "CBNote", "N", 0, 0, 9},
      {&TFPiano::CBPause, "CBPause", "P", 1, 0, 9},
      {&TFPiano::CBChord, "CBChord", "R", 2, 0, 10},
      {&TFPiano::CBBlankNote, "CBBlankNote", "K", 3, 0, 6},
      {&TFPiano::CBDot, "CBDot", "U", 0, 1, 2},
      {&TFPiano::CBDoubleDot, "CBDoubleDot", "U", 1, 1, 2},
      {&TFPiano::CBTreole, "CBTreole", "J", 2, 1, 5, kCell - 13},
      {&TFPiano::CBTremolo, "CBTremolo", "T", 3, 1, 4, kCell - 13},
      {&TFPiano::CBDrumNote, "CBDrumNote", "M", 4, 0, 6, 2 * kCell - 13},
      {&TFPiano::CBDrumStyles, "CBDrumStyles", "", 5, 0, 8, 12},
  };
  for (const TRow& row : rows) {
    // A cell's corner is 2 + 30 per column or row: the tremolo at column 3, row 1 lands at (92,
    // 32).
    auto* b = Make<TECCharButton>(this, PPianoSymbols, row.Name, 2 + row.Col * kCell, 2 + row.Row * kCell, row.Width,
                                  kCell - 2);
    b->SetFlat(true);
    b->SetShowHint(true);
    b->SetExpandText(row.Letter);
    b->SetGroupIndex(row.Group);
    // Group 9 (note and rest) works as a radio pair that keeps one button down; the other groups
    // may all be up.
    b->SetAllowAllUp(row.Group != 9);
    this->*row.Field = b;
  }
  // The arrow follows the drum note's real width (122 + 47 = 169), not column 5, which would put
  // it at 152.
  CBDrumStyles->SetLeft(CBDrumNote->Left() + CBDrumNote->Width());
  // A note is the entry chosen at start.
  CBNote->SetDown(true);
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  const std::pair<TECCharButton*, uint8_t> glyphFaces[] = {
      {CBNote, glyphs::NoteQuarterUp}, {CBPause, glyphs::RestQuarter}, {CBBlankNote, glyphs::NoteheadHalf}};
  for (auto [b, glyph] : glyphFaces) {
    b->SetFont(music);
    b->SetByte(glyph);
    // The notehead glyph sits 2 pixels further left than the note and rest glyphs.
    b->SetPosX(glyph == glyphs::NoteheadHalf ? 6 : 8);
    b->SetPosY(GlyphFaceTop(glyph));
  }
}

void TFPiano::MakeCountUpDowns() {
  // Ranges 2..10 and 1..4 match the limits TPianoSettings::Visit enforces on load.
  UDTreole = MakeButtonUpDown(this, PPianoSymbols, *CBTreole, "UDTreole", 2, 10);
  UDTremolo = MakeButtonUpDown(this, PPianoSymbols, *CBTremolo, "UDTremolo", 1, 4);
  // The face lambda reads values_.Treole when it paints, so the count is stored first and the
  // button then redrawn.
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
}

void TFPiano::MakeModifierFaces() {
  using F = TModifierFace;
  for (auto [b, face] : {std::pair{CBChord, F::Chord}, {CBDot, F::Dot}, {CBDoubleDot, F::DoubleDot}})
    SetModifierFace(*b, face);
  // The counts are read through these lambdas at paint time, not captured now.
  SetModifierFace(*CBTreole, F::Tuplet, [this] { return values_.Treole; });
  SetModifierFace(*CBTremolo, F::Tremolo, [this] { return values_.Tremolo; });
  // The drum note shows the palette's drum style; past the list, the
  // standard head's cross.
  CBDrumNote->SetCustomDraw(true);
  CBDrumNote->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    // A fresh brush replaces whatever the button left on the canvas before the face is drawn.
    c.Brush() = TBrush{};
    TDrumStyles& styles = Styles();
    const int i = values_.DrumStyle;
    // A stored index past the end of the shared list, for example after styles were removed, falls
    // back to the cross.
    if (i >= 0 && i < static_cast<int>(styles.size())) {
      DrawDrumStyle(*CBDrumNote, c, r, styles[static_cast<size_t>(i)].get());
      return;
    }
    toolface::Raised(*CBDrumNote, r, [&](const TRect& f, TColor ink) {
      // The cross is two 2-pixel lines reaching 4 pixels each way from the face's centre.
      const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
      toolface::Line(c, cx - 4, cy - 4, cx + 4, cy + 4, ink, 2);
      toolface::Line(c, cx - 4, cy + 4, cx + 4, cy - 4, ink, 2);
    });
  };
  MakeDrumStylesArrow(*CBDrumStyles, [this] { OpenDrumStyles(); });
}

void TFPiano::Arrange() {
  // Floors of 20 pixels of height and 60 of keyboard width keep the layout usable in a tiny
  // client.
  const int h = std::max(20, PClient->ClientHeight());
  // At a client width of 760 the keyboard gets 760 - 184 - 22 = 554 pixels.
  MKKeyboard->SetBounds(0, 0, std::max(60, PClient->ClientWidth() - kPanelWidth - kArrowRoom), h);
  // The panel starts where the keyboard's drawing ends and is never taller than its two rows.
  PPianoSymbols->SetBounds(MKKeyboard->GetFitWidth(), 0, kPanelWidth + kArrowRoom, std::min(kPanelHeight, h));
}

void TFPiano::OpenDrumStyles() {
  // The drop button springs back up; the chosen style is shown on the drum note instead.
  CBDrumStyles->SetDown(false);
  // Only one picker at a time: picker_ is cleared and its free notification dropped before Close,
  // so closing it reports nothing back through picker_.
  if (picker_) {
    TDropDownPicker* open = picker_;
    picker_ = nullptr;
    open->RemoveFreeNotification(this);
    open->Close();
  }
  picker_ = DropDownDrumStyles(Styles(), *CBDrumStyles, values_.DrumStyle, [this](int index) { DrumStyleChosen(index); });
  // When the picker is freed, Notification clears picker_, so OpenedPicker never returns a dead
  // pointer.
  picker_->FreeNotification(this);
}

void TFPiano::Notification(TComponent* component, TOperation operation) {
  TQSToolPage::Notification(component, operation);
  if (operation == opRemove && component == picker_) picker_ = nullptr;
}

// The list is owned by the Notes palette and shared with it.
TDrumStyles& TFPiano::Styles() { return TFNotes::SharedDrumStyles(); }

void TFPiano::LoadSettings() {
  // Without settings, the defaults already in values_ are used.
  if (appSettings_) appSettings_->Load(values_);
  UDTreole->SetPosition(values_.Treole);
  UDTremolo->SetPosition(values_.Tremolo);
  // Offsets first: the value would scroll the strip by itself.
  MKKeyboard->SetOffsetDuration(values_.OffsetDuration);
  MKKeyboard->SetOffsetOctave(values_.OffsetOctave);
  MKKeyboard->SetDurationPosition(values_.DurationPosition);
}

void TFPiano::Store() {
  // Writes are skipped without settings and while values are being loaded or reset.
  if (!appSettings_ || loading_) return;
  appSettings_->Store(values_);
}

void TFPiano::ApplyTool() {
  if (loading_) return;
  // The page puts no tool cursor on the score views and hands the host an entry duration of 0.
  SetActiveViewCursor(host_, "");
  if (host_) host_->SetEntryDuration(0);
}

void TFPiano::ResetToDefaults() {
  const TPianoSettings d{};
  // loading_ is raised around the keyboard setters so their change callbacks store nothing.
  loading_ = true;
  values_.DrumStyle = d.DrumStyle;
  values_.Treole = d.Treole;
  values_.Tremolo = d.Tremolo;
  UDTreole->SetPosition(d.Treole);
  UDTremolo->SetPosition(d.Tremolo);
  MKKeyboard->SetOffsetDuration(d.OffsetDuration);
  MKKeyboard->SetOffsetOctave(d.OffsetOctave);
  MKKeyboard->SetDurationPosition(d.DurationPosition);
  loading_ = false;
  // The buttons go back to the start state: a plain note, with chord and every modifier up.
  CBChord->SetDown(false);
  CBNote->SetDown(true);
  for (TECCharButton* b : {CBDot, CBDoubleDot, CBBlankNote, CBTreole, CBTremolo, CBDrumNote}) b->SetDown(false);
}

// Position 0 gives 1 << 9 = 512 (whole), 3 gives 64 and 6 gives 8.
int TFPiano::EntryDuration() const { return 1 << (9 - MKKeyboard->DurationPosition()); }

int TFPiano::RegisterDrumStyles(TQSScore& score) {
  // A head code of 0 is returned while the drum note is up.
  if (!CBDrumNote->Down()) return 0;
  return qs::RegisterDrumStyles(score, Styles(), values_.DrumStyle);
}

void TFPiano::SetDrumStyle(int index) {
  // The same index causes no redraw and no store.
  if (index == values_.DrumStyle) return;
  values_.DrumStyle = index;
  CBDrumNote->Invalidate();
  Store();
}

void TFPiano::DrumStyleChosen(int index) {
  SetDrumStyle(index);
  // Choosing a style also presses the drum note, so the next note uses it.
  CBDrumNote->SetDown(true);
  CBDrumNote->Invalidate();
}

void TFPiano::SetKeyNames(const std::string& letters) { MKKeyboard->SetKeys(letters); }

void TFPiano::LightKey(int pitch) { MKKeyboard->LightPitch(pitch); }
void TFPiano::UnlightKey(int pitch) { MKKeyboard->UnlightPitch(pitch); }
void TFPiano::ClearLitKeys() { MKKeyboard->ClearLitKeys(); }
void TFPiano::ShowMidiMessage(uint8_t status, uint8_t key, uint8_t velocity) {
  MKKeyboard->ShowMidiMessage(status, key, velocity);
}

void TFPiano::SetKeyboardCursor(const std::string& name) {
  if (name.empty()) {
    MKKeyboard->SetCursor(crDefault);
    shown_.clear();
  } else {
    // The tool slot holds the score views' cursor too: load it only when
    // another one was loaded last.
    if (name != cursor_ && LoadToolCursor(name)) cursor_ = name;
    MKKeyboard->SetCursor(name == cursor_ ? kToolCursorSlot : crDefault);
    shown_ = name == cursor_ ? name : std::string();
  }
}

// Picks the cursor from the keyboard's value strip while the mouse is over the keys: position 0
// gives KNOTE, and 3 gives KNOTE8 (or KPAUSE8 with the rest down).
void TFPiano::TrackMouse(bool keys) {
  if (!keys) {
    SetKeyboardCursor("");
    return;
  }
  const int p = MKKeyboard->DurationPosition();
  // Positions outside 0..6 leave the current cursor as it is.
  if (p < 0 || p > 6) return;
  const std::string base = CBPause->Down() ? "KPAUSE" : "KNOTE";
  SetKeyboardCursor(p == 0 ? base : base + std::to_string(1 << p));
}

bool TFPiano::KeyClick(int octave, int note, int tone) {
  TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
  TQSWindow* view = ActiveView(host_);
  if (!view) return false;
  std::vector<int> marks;
  // The dot buttons share group 2, so at most one applies; the dot is checked first.
  if (CBDot->Down()) marks.push_back(modifier::Dot);
  else if (CBDoubleDot->Down()) marks.push_back(modifier::DoubleDot);
  // A tuplet mark carries its count added to the base code: 3 gives modifier::Tuplet + 3.
  if (CBTreole->Down()) marks.push_back(modifier::Tuplet + values_.Treole);
  const int ticks = EntryDuration();
  // A key without a note (note -1) enters a rest just as the rest button does.
  if (CBPause->Down() || note < 0) {
    if (!InsertRest(*score, ticks, marks)) return false;
  } else {
    // The key is spelled against the accidental already in force at the cursor for each step.
    const TKeyEntry entry = SpellPianoKey(octave, note, tone, [view](int step) { return view->AccidentalAtCursor(step); });
    // Accidentals come first in the marks, ahead of dots and tuplet.
    marks.insert(marks.begin(), entry.Accidentals.begin(), entry.Accidentals.end());
    if (CBTremolo->Down()) marks.push_back(modifier::Tremolo + values_.Tremolo);
    // The blank note takes the slash head and skips the drum styles.
    const int head = CBBlankNote->Down() ? headstyle::Slash : RegisterDrumStyles(*score);
    const TQSNote* entered = InsertNote(*score, entry.Octave, entry.Step, ticks, marks, 0, head);
    if (!entered) return false;
    // The sounded length is the score's last entered length when it is non-zero, otherwise the
    // chosen value.
    if (host_)
      host_->SoundPitch(std::clamp(PianoKeyPitch(octave, note, tone), 0, 127),
                        score->LastEntryLength ? score->LastEntryLength : ticks, kEntryVelocity, smAlone, TSoundFrom::Piano,
                        entered);
  }
  // In chord mode the cursor stays, so the next key stacks on the same position; rests also
  // advance.
  if (!CBChord->Down()) view->AdvanceCursor(score->LastEntryLength ? score->LastEntryLength : ticks, -1, -1, true);
  return true;
}

bool TFPiano::PageKey(uint16_t key, uint16_t shift, uint16_t prefix) {
  (void)prefix;
  if (shift & ssCtrl) {
    // With Ctrl the cursor keys move the score's cursor.
    TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
    auto* view = score ? dynamic_cast<TQSWindow*>(score->ActiveWindow()) : nullptr;
    // With the view focused, the key is left to the view itself; without an active view nothing
    // happens.
    if (!view || view->Focused()) return false;
    switch (key) {
      case VK_LEFT: view->MoveCursorLeft(false); return true;
      case VK_RIGHT: view->MoveCursorRight(false, false); return true;
      case VK_UP: view->MoveCursorUp(false); return true;
      case VK_DOWN: view->MoveCursorDown(false); return true;
      case VK_HOME: view->MoveCursorLineStart(false); return true;
      case VK_END: view->MoveCursorLineEnd(false); return true;
      default: return false;
    }
  }
  // Alt combinations are not the page's.
  if (shift & ssAlt) return false;
  // R toggles the chord button directly.
  if (key == 'R') {
    CBChord->SetDown(!CBChord->Down());
    return true;
  }
  // The remaining letters press the entry buttons, as EntryButtonKey maps them.
  return EntryButtonKey({CBNote, CBPause, CBDot, CBDoubleDot, CBChord, CBTreole, CBTremolo, CBBlankNote, CBDrumNote}, key);
}

}  // namespace qs
