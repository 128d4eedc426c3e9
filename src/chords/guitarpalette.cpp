/*
 * Builds the Guitar palette page, which is a column of buttons (guitar kind, entry duration, play)
 * beside a fretboard control, along with the drop-down chooser of guitar and string direction, and
 * registers the forms. Changing a fret enters the held chord into the active score through
 * FretboardChord and InsertChordNotes. Cursor moves and incoming MIDI notes go the other way,
 * showing notes on the fretboard through PlaceOnStrings and PlaceOneNote. The updating_ flag marks
 * frets set by the code itself, so those changes enter nothing. values_ holds the guitar index,
 * direction and duration, and most changes store the changed field to the settings.
 */
#include "chords/guitarpalette.h"
#include "chords/guitarlist.h"

#include <algorithm>

#include "chords/choosers.h"
#include "chords/framedialogs.h"
#include "chords/guitarnotes.h"
#include "editing/chords.h"
#include "palettes/notepickers.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "platform/stdctrls.h"
#include "score/score.h"
#include "uikit/scrollpanel.h"
#include "uikit/catalogue.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/fretboard.h"
#include "uikit/interface.h"
#include "uikit/names.h"
#include "uikit/settings.h"
#include "uikit/toolfaces.h"
#include "view/window.h"

namespace qs {

namespace {

constexpr int kButtonsWidth = 40;
// The velocity step of entered notes, as the other palettes sound theirs.
constexpr int kGuitarEntryVelocity = 3;

// The note-value glyph of the duration button: character, x and y.
}  // namespace


// ------------------------------------------------------------------ palette

TFGuitar::TFGuitar(TComponent* owner, const TPaletteContext& context)
    : TQSToolPage(owner, context.Settings, "FGuitar"), host_(context.Host) {
  SetClientWidth(773);
  SetClientHeight(85);
  MakeKindButton();
  MakeValueAndPlayButtons();
  MakeFretboard();

  ReportToHost(*this, host_, TGuitarSettings::kSection);
  Finish();
  // The library loads before the settings, and ApplyGuitar comes last because CurrentGuitar
  // indexes guitars_ with the loaded GuitarKind.
  LoadGuitars();
  if (settings_) settings_->Load(values_);
  GGuitar->SetDirection(static_cast<TECGuitarDirection>(values_.GuitarDirection));
  ShowDuration();
  ApplyGuitar();
}

// The guitar button: a click takes the next guitar, its drop-down
// chooses one and the direction of the strings.
void TFGuitar::MakeKindButton() {
  TFont arial;
  arial.Name = "Arial";
  arial.SetSize(8);
  CBGuitarKind = MakeButton("CBGuitarKind", 2, ToolRowTop(0), 35, kToolRowHeight);
  CBGuitarKind->SetDropWidth(12);
  CBGuitarKind->SetFont(arial);
  CBGuitarKind->SetFlat(false);
  CBGuitarKind->SetCustomDraw(true);
  CBGuitarKind->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    // The strings of the guitar as grey lines, and their number over them.
    const TQSGuitarDescription* g = CurrentGuitar();
    const int n = g ? g->StringCount : kDefaultGuitarStrings;
    const int h = r.Bottom - r.Top;
    // The button height is shared among the strings, at least 2 pixels each. Height 24 with 6
    // strings gives (24 - 4) / 6 = 3, and the first line sits 4 pixels below the top.
    const int spacing = std::max(2, (h - 4) / std::max(1, n));
    c.Pen() = TPen{};
    c.Pen().Color = RGB(128, 128, 128);
    for (int i = 0, y = r.Top + (h - spacing * n) / 2 + 1; i < n && y < r.Bottom; ++i, y += spacing) {
      c.MoveTo(r.Left + 4, y);
      c.LineTo(r.Right - 4, y);
    }
    // A paired guitar shows twice its string count, so 6 paired strings show 12.
    const std::string count = std::to_string(g && g->Paired ? 2 * n : n);
    c.Font() = CBGuitarKind->Font();
    c.Brush().Style = bsClear;
    const int x = (r.Left + r.Right - c.TextWidth(count)) / 2, y = (r.Top + r.Bottom - c.TextHeight(count)) / 2;
    // While the button is down, the count is drawn twice: grey one pixel down-right, then black
    // one pixel up-left.
    if (CBGuitarKind->Down()) {
      c.Font().Color = RGB(128, 128, 128);
      c.TextOut(x + 1, y + 1, count);
      c.Font().Color = clBlack;
      c.TextOut(x - 1, y - 1, count);
    } else {
      c.Font().Color = clBlack;
      c.TextOut(x, y, count);
    }
  };
  CBGuitarKind->OnClick = [this](TObject*) {
    if (guitars_.empty()) return;
    // Steps through the library and wraps, so with three guitars index 2 goes back to 0. An empty
    // library leaves the index alone.
    values_.GuitarKind = values_.GuitarKind + 1 >= static_cast<int>(guitars_.size()) ? 0 : values_.GuitarKind + 1;
    ApplyGuitar();
    Store(values_.GuitarKind);
  };
  CBGuitarKind->OnButtonClick = [this](TObject*) {
    // The chooser opens on the current index and direction, and its choice comes back through
    // GuitarChosen.
    auto* chooser = new TFGuitarName(nullptr);
    chooser->SetNames(ShownGuitarNames(guitars_));
    chooser->SetGuitarIndex(values_.GuitarKind);
    chooser->SetDirection(GGuitar->Direction());
    chooser->OnChosen = [this](TFGuitarName*, int index, int direction) { GuitarChosen(index, direction); };
    PlaceBelowControl(*CBGuitarKind, *chooser);
    chooser->Show();
  };
}

// The value of entered frames and the button that sounds the chord held.
void TFGuitar::MakeValueAndPlayButtons() {
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  CBGuitarDuration = MakeButton("CBGuitarDuration", 2, ToolRowTop(1), 35, kToolRowHeight);
  CBGuitarDuration->SetFont(music);
  CBGuitarDuration->SetDropWidth(12);
  CBGuitarDuration->SetFlat(false);
  CBGuitarDuration->OnClick = [this](TObject*) {
    // A click steps the duration shorter but does not store it, unlike StepDuration and
    // DurationChosen.
    values_.GuitarDuration = StepEntryDuration(values_.GuitarDuration, false);
    ShowDuration();
  };
  CBGuitarDuration->OnButtonClick = [this](TObject*) {
    auto* picker = new TFDuration(nullptr);
    picker->SetDuration(values_.GuitarDuration);
    picker->OnChoose = [this](TObject*, int ticks) { DurationChosen(ticks); };
    picker->DropDownBelow(*CBGuitarDuration);
  };

  CBPlay = MakeButton("CBPlay", 8, ToolRowTop(2), 23, kToolRowHeight);
  CBPlay->SetFlat(false);
  CBPlay->SetCustomDraw(true);
  CBPlay->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    // Raised hands over the face rectangle and ink colour. The triangle points right and spans 7
    // by 10 pixels around the centre.
    toolface::Raised(*CBPlay, r, [&](const TRect& f, TColor ink) {
      const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
      c.Pen() = TPen{};
      c.Pen().Color = ink;
      c.Brush() = TBrush{};
      c.Brush().Color = ink;
      c.Polygon({TPoint{cx - 3, cy - 5}, TPoint{cx + 4, cy}, TPoint{cx - 3, cy + 5}});
    });
  };
  CBPlay->OnClick = [this](TObject*) { PlayHeldChord(); };
}

// The fretboard beside the column of buttons.
void TFGuitar::MakeFretboard() {
  TFont arial;
  arial.Name = "Arial";
  arial.SetSize(8);
  GGuitar = new TECGuitar(this);
  GGuitar->SetName("GGuitar");
  GGuitar->SetParent(PClient);
  GGuitar->SetFont(arial);
  // The width is the constructor's client width less the button column.
  GGuitar->SetBounds(kButtonsWidth, 0, 773 - kButtonsWidth, 85);
  GGuitar->OnGetNoteName = [this](TObject*, int fret, int string) { return NoteName(fret, string); };
  GGuitar->OnFretChanged = [this](TObject*, int, int, int) {
    // Only frets the user changes are entered; frets set while updating_ is true are not.
    if (!updating_) EnterHeldChord();
  };
  // Where the page is lower than the column of buttons, they scroll.
  SPGuitarButtons = ScrollingPanel("SPGuitarButtons", {CBGuitarKind, CBGuitarDuration, CBPlay});
  SPGuitarButtons->SetHorzScroll(false);
  // On resize the button column keeps kButtonsWidth and the full height, and the fretboard takes
  // the rest, at least 1 pixel wide.
  PClient->OnResize = [this](TObject*) {
    SPGuitarButtons->SetBounds(0, 0, kButtonsWidth, PClient->ClientHeight());
    GGuitar->SetBounds(kButtonsWidth, 0, std::max(1, PClient->Width() - kButtonsWidth), PClient->ClientHeight());
  };
  SPGuitarButtons->SetBounds(0, 0, kButtonsWidth, PClient->ClientHeight());
}

TFGuitar::~TFGuitar() = default;

TQSGuitarDescription* TFGuitar::CurrentGuitar() const {
  const int i = values_.GuitarKind;
  // Null when the index lies outside the library, as with an empty one. Callers then fall back to
  // six strings and 24 frets.
  return i >= 0 && i < static_cast<int>(guitars_.size()) ? guitars_[static_cast<size_t>(i)].get() : nullptr;
}

void TFGuitar::Store(const int& field) {
  // Without settings, a change lasts only while the page lives.
  if (settings_) settings_->StoreField(values_, field);
}

void TFGuitar::LoadGuitars() {
  TGuitarLibraryLoad load = LoadGuitarLibrary(InterfaceLanguage());
  guitars_ = std::move(load.Guitars);
}

void TFGuitar::SaveGuitars() {
  // Writes each guitar's own file, then the library index.
  for (const auto& g : guitars_) g->SaveToFile();
  SaveGuitarLibraryIndex(guitars_);
}

void TFGuitar::ApplyGuitar() {
  const TQSGuitarDescription* g = CurrentGuitar();
  // Saves and restores updating_, so a caller that already set it (ResetToDefaults) keeps it.
  // Resizing the fretboard must not enter a chord.
  const bool was = updating_;
  updating_ = true;
  GGuitar->SetStringCount(g ? g->StringCount : kDefaultGuitarStrings);
  GGuitar->SetFretCount(g ? g->FretCount : kDefaultGuitarFrets);
  updating_ = was;
  CBGuitarKind->Invalidate();
}

void TFGuitar::GuitarChosen(int index, int direction) {
  values_.GuitarKind = std::max(0, index);
  // Direction is clamped to the four chooser buttons (0..3); the index is bounded only from below.
  values_.GuitarDirection = std::clamp(direction, 0, 3);
  ApplyGuitar();
  GGuitar->SetDirection(static_cast<TECGuitarDirection>(values_.GuitarDirection));
  Store(values_.GuitarKind);
  Store(values_.GuitarDirection);
}

void TFGuitar::ShowDuration() {
  toolface::NoteValueFace(*CBGuitarDuration, values_.GuitarDuration);
  // Every shown duration is also passed to the host as the entry duration.
  if (host_) host_->SetEntryDuration(values_.GuitarDuration);
}

void TFGuitar::DurationChosen(int ticks) {
  // A chosen duration is clamped to 8..512 ticks before it is shown and stored.
  values_.GuitarDuration = std::clamp(ticks, 8, 512);
  ShowDuration();
  Store(values_.GuitarDuration);
}

void TFGuitar::StepDuration(bool longer) {
  values_.GuitarDuration = StepEntryDuration(values_.GuitarDuration, longer);
  ShowDuration();
  Store(values_.GuitarDuration);
}

void TFGuitar::ResetToDefaults() {
  updating_ = true;
  // updating_ stays true throughout, so neither the resize nor ShowFrets({}), which releases every
  // held string, enters a chord.
  values_ = TGuitarSettings{};
  GGuitar->SetDirection(gdLeftTop);
  ShowDuration();
  ApplyGuitar();
  ShowFrets({});
  updating_ = false;
}

void TFGuitar::ApplyTool() {
  // Disarms the active view's palette item and then shows the cursor's notes on the fretboard.
  if (TQSWindow* view = ActiveView(host_)) view->ArmPaletteItem(paletteitem::None);
  ShowCursorNotes();
}

bool TFGuitar::InsertToolItem(TQSWindow&, TInsertFrom) {
  ShowCursorNotes();
  // Inserts nothing itself and answers false; it only refreshes the fretboard.
  return false;
}

bool TFGuitar::PageKey(uint16_t key, uint16_t shift, uint16_t) {
  // Keypad plus and minus step the duration, whatever modifiers are held.
  if (key == VK_ADD || key == VK_SUBTRACT) {
    StepDuration(key == VK_ADD);
    return true;
  }
  TQSWindow* view = ActiveView(host_);
  // Other keys count only with Ctrl held and an active view that lacks focus. They move that
  // view's cursor, then refresh the fretboard.
  if (!(shift & ssCtrl) || !view || view->Focused()) return false;
  switch (key) {
    case VK_LEFT: view->MoveCursorLeft(false); break;
    case VK_RIGHT: view->MoveCursorRight(false, false); break;
    case VK_UP: view->MoveCursorUp(false); break;
    case VK_DOWN: view->MoveCursorDown(false); break;
    case VK_HOME: view->MoveCursorLineStart(false); break;
    case VK_END: view->MoveCursorLineEnd(false); break;
    default: return false;
  }
  ShowCursorNotes();
  return true;
}

std::string TFGuitar::NoteName(int fret, int string) const {
  const int open = FretboardOpenPitch(CurrentGuitar(), values_.GuitarKind, GGuitar->StringCount(), string);
  // Adding 1200 keeps the sum non-negative before taking the pitch class.
  return PitchName((open + fret + 1 + 1200) % 12);
}

std::vector<int> TFGuitar::HeldFrets() const {
  // One value per fretboard string in fretboard order (string 0 highest), which is the order
  // FretboardChord expects.
  std::vector<int> frets(static_cast<size_t>(GGuitar->StringCount()));
  for (size_t i = 0; i < frets.size(); ++i) frets[i] = GGuitar->GetFret(static_cast<int>(i));
  return frets;
}

void TFGuitar::ShowFrets(const std::vector<int>& frets) {
  const bool was = updating_;
  updating_ = true;
  for (int i = 0; i < GGuitar->StringCount(); ++i) {
    // Strings past the vector get 0. A 0 for a held string sets its current value again, which
    // releases it.
    const int f = i < static_cast<int>(frets.size()) ? frets[static_cast<size_t>(i)] : 0;
    // Setting the value held already would release it.
    if (GGuitar->GetFret(i) != f) GGuitar->SetFret(i, f == 0 ? GGuitar->GetFret(i) : f);
  }
  updating_ = was;
}

void TFGuitar::EnterHeldChord() {
  TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
  if (!score) return;
  // Written for the cursor's part so that it sounds as the fretboard does;
  // a part with strings of its own writes them as its strings play.
  const TQSWindow* view = ActiveView(host_);
  // FretboardChord subtracts this shift so the written notes sound in the part as the fretboard
  // does. ShowCursorNotes adds it back.
  const int partShift = view ? view->ActivePartTransposition() : 0;
  const std::vector<TQSChordTone> tones =
      FretboardChord(CurrentGuitar(), values_.GuitarKind, HeldFrets(), false, partShift);
  // InsertChordNotes answers the pitches to sound, and each goes to the host with its place in the
  // group.
  const std::vector<int> sounding =
      InsertChordNotes(*score, static_cast<int>(tones.size()), tones, values_.GuitarDuration, true);
  // The notes entered sound, as one group: the output closes after the
  // last.
  for (size_t i = 0; i < sounding.size(); ++i)
    host_->SoundPitch(sounding[i], values_.GuitarDuration, kGuitarEntryVelocity,
                      SoundModeOf(static_cast<int>(i), static_cast<int>(sounding.size())), TSoundFrom::Guitar);
}

void TFGuitar::PlayHeldChord() {
  if (!host_ || !host_->ActiveScore()) return;
  const TQSGuitarDescription* g = CurrentGuitar();
  std::vector<int> pitches;
  // Strings not held give pitch 0 and are left out. The chord plays with the guitar's program, or
  // program 24 when there is no library guitar.
  for (const TQSChordTone& t : FretboardChord(g, values_.GuitarKind, HeldFrets(), true))
    if (t.Pitch != 0) pitches.push_back(t.Pitch);
  host_->PlayNotes(g ? g->Timbre : kDefaultGuitarProgram, pitches, values_.GuitarDuration);
}

void TFGuitar::ShowMidiNote(int status, int pitch) {
  const TQSGuitarDescription* g = CurrentGuitar();
  if (!g) return;
  // Only the status's high nibble counts: 0x9n holds the fret and 0x8n clears that string, while
  // other messages are ignored.
  const bool on = (status & 0xF0) == 0x90, off = (status & 0xF0) == 0x80;
  if (!on && !off) return;
  const TFretPlace place = PlaceOneNote(*g, GGuitar->StringCount(), GGuitar->FretCount(), pitch);
  // String -1 means the pitch lies outside the guitar, so the fretboard is left unchanged.
  if (place.String < 0) return;
  std::vector<int> frets = HeldFrets();
  // Only that one string changes; the others keep what they hold.
  frets[static_cast<size_t>(place.String)] = on ? place.Fret : 0;
  ShowFrets(frets);
}

void TFGuitar::CursorMoved(TQSWindow& view) { ShowCursorNotes(&view); }

void TFGuitar::ShowCursorNotes() { ShowCursorNotes(ActiveView(host_)); }

void TFGuitar::ShowCursorNotes(TQSWindow* view) {
  const TQSGuitarDescription* g = CurrentGuitar();
  if (!view || !g) return;
  std::vector<TQSCursorNote> notes(11);
  // Reads up to 11 notes at the cursor; a negative count becomes an empty list.
  notes.resize(static_cast<size_t>(std::max(0, view->NotesAtCursor(notes))));
  std::vector<int> pitches;
  // The notes are written; the strings are tuned as they sound: a note is
  // shown where it sounds in its part.
  const int partShift = view->ActivePartTransposition();
  // Pitch 0 is not shifted, so it stays the marker PlaceOnStrings tests.
  for (const TQSCursorNote& n : notes) pitches.push_back(n.Pitch == 0 ? 0 : n.Pitch + partShift);
  ShowFrets(PlaceOnStrings(*g, GGuitar->StringCount(), GGuitar->FretCount(), pitches));
}

// ------------------------------------------------------------------ chooser

TFGuitarName::TFGuitarName(TComponent* owner) : TForm(owner) {
  SetName("FGuitarName");
  SetClientWidth(265);
  SetClientHeight(140);
  MakeDropDown(*this);
  ApplySkinTemplate(*this, skinkind::Small);

  const char* names[] = {"CBLeftTop", "CBRightTop", "CBLeftBottom", "CBRightBottom"};
  TECCharButton** buttons[] = {&CBLeftTop, &CBRightTop, &CBLeftBottom, &CBRightBottom};
  // The four direction buttons form a 2 by 2 grid: i % 2 picks the column and i / 2 the row, in
  // the order GetDirection answers.
  for (int i = 0; i < 4; ++i) {
    auto* b = new TECCharButton(this);
    b->SetName(names[i]);
    b->SetParent(this);
    b->SetBounds(4 + 28 * (i % 2), 4 + 28 * (i / 2), 26, 26);
    b->SetGroupIndex(1);
    b->SetShowHint(true);
    b->SetCustomDraw(true);
    // A small neck: the nut on the side and string 0 at the edge the
    // direction names.
    b->OnDrawCharButton = [b, i](TObject*, TCanvas& c, TRect r) {
      const bool nutLeft = i == 0 || i == 2, top = i < 2;
      c.Pen() = TPen{};
      c.Pen().Color = clBlack;
      for (int s = 0; s < 4; ++s) {
        const int y = r.Top + 7 + 4 * s;
        c.Pen().Width = (top ? s == 0 : s == 3) ? 2 : 1;
        c.MoveTo(r.Left + 5, y);
        c.LineTo(r.Right - 5, y);
      }
      c.Pen().Width = 3;
      const int x = nutLeft ? r.Left + 5 : r.Right - 6;
      c.MoveTo(x, r.Top + 6);
      c.LineTo(x, r.Top + 20);
      c.Pen().Width = 1;
      (void)b;
    };
    b->OnClick = [this](TObject*) { Choose(); };
    *buttons[i] = b;
  }
  // Left-top starts down, matching direction 0.
  CBLeftTop->SetDown(true);
  LBList = Make<TListBox>(this, "LBList", 60, 4, 201, 132);
  LBList->OnClick = [this](TObject*) { Choose(); };
  MakeFormLanguage(this, "LGuitarName");
}

void TFGuitarName::SetNames(const std::vector<std::string>& names) {
  TStringList items;
  for (const std::string& n : names) items.Add(n);
  LBList->SetItems(items);
}

int TFGuitarName::GetGuitarIndex() const { return LBList->ItemIndex(); }
void TFGuitarName::SetGuitarIndex(int index) { LBList->SetItemIndex(index); }

int TFGuitarName::GetDirection() const {
  const TECCharButton* buttons[] = {CBLeftTop, CBRightTop, CBLeftBottom, CBRightBottom};
  for (int i = 0; i < 4; ++i)
    if (buttons[i]->Down()) return i;
  // With no button down, the answer is direction 0.
  return 0;
}

void TFGuitarName::SetDirection(int direction) {
  TECCharButton* buttons[] = {CBLeftTop, CBRightTop, CBLeftBottom, CBRightBottom};
  buttons[std::clamp(direction, 0, 3)]->SetDown(true);
}

void TFGuitarName::SetDirectionsVisible(bool visible) {
  // Acts once: a call asking for visible, or made with the buttons already hidden, does nothing.
  if (visible || !CBLeftTop->Visible()) return;
  for (TECCharButton* b : {CBLeftTop, CBRightTop, CBLeftBottom, CBRightBottom}) b->SetVisible(false);
  LBList->SetBounds(CBRightBottom->Left(), LBList->Top(), LBList->Width(), LBList->Height());
  SetClientWidth(ClientWidth() - 56);
}

void TFGuitarName::HideDirections() {
  if (!CBLeftTop->Visible()) return;
  for (TECCharButton* b : {CBLeftTop, CBRightTop, CBLeftBottom, CBRightBottom}) b->SetVisible(false);
  LBList->SetBounds(CBRightBottom->Left(), LBList->Top(), 197, LBList->Height());
  SetClientWidth(ClientWidth() - 60);
}

void TFGuitarName::Choose() {
  // Reports the listed index and direction, then closes the chooser whether or not anyone listens.
  if (OnChosen) OnChosen(this, GetGuitarIndex(), GetDirection());
  Close();
}

// ------------------------------------------------------------------ registry

void RegisterGuitarPalette() {
  static bool registered = false;
  // The static flag lets only the first call register anything.
  if (registered) return;
  registered = true;
  RegisterChooserForms();
  RegisterFrameDialogForms();
  RegisterGuitarListForms();
  AddPaletteEntry({"Guitar", "TSGuitar", "GuitarAttached",
                   [](TComponent* owner, const TPaletteContext& context) -> TPalette* {
                     return new TFGuitar(owner, context);
                   },
                   true});
  RegisterForm("FGuitar", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFGuitar>(nullptr, TPaletteContext{});
    // A G major chord held, as while entering it.
    form->GGuitar->SetFret(0, 4);
    // Fret values count the open string as 1. Here strings 1 to 3 ring open, strings 0 and 5 stop
    // at fret 3, and string 4 at fret 2.
    form->GGuitar->SetFret(1, 1);
    form->GGuitar->SetFret(2, 1);
    form->GGuitar->SetFret(3, 1);
    form->GGuitar->SetFret(4, 3);
    form->GGuitar->SetFret(5, 4);
    return form;
  });
  RegisterForm("FGuitarName", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFGuitarName>(nullptr);
    // Shown alone: the form tools own it and close it themselves.
    form->OnDeactivate = nullptr;
    form->OnClose = nullptr;
    form->SetNames({"Classical guitar", "Twelve-string guitar", "Bass guitar"});
    form->SetGuitarIndex(1);
    return form;
  });
}

}  // namespace qs
