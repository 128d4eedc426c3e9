/*
 * Builds the chord palette page, a set of buttons whose pressed states and the styles kept in
 * values_ spell a chord code. GetChordCode assembles that code, and BuildChordName shows it in the
 * name editor. Clicks on the chord buttons reach ChordButtonClick, which acts by the mode in
 * values_.ChordAddition: it writes the code as a symbol, inserts its tones as notes, or refills
 * the row of guitar frames that match it. When the cursor moves, ShowChordCode reads the chord
 * there back onto the buttons; shownChord_ remembers what was last shown, so the buttons reload
 * only when something changes. Library chords, named in an index file, fill a second row of
 * buttons, and inserting one moves its notes or its name onto the palette's root. The setters keep
 * each value in range and store it in the settings as it changes.
 */
#include "chords/chordspalette.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "base/safefile.h"
#include "base/strings.h"
#include "chords/chorddialogs.h"
#include "chords/chordeditor.h"
#include "chords/chordname.h"
#include "chords/choosers.h"
#include "chords/framedialogs.h"
#include "chords/frameeditor.h"
#include "chords/guitarpalette.h"
#include "editing/chords.h"
#include "palettes/notepickers.h"
#include "palettes/libraryfile.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/paths.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "score/accidentals.h"
#include "score/chordcode.h"
#include "score/marks.h"
#include "score/notes.h"
#include "score/score.h"
#include "uikit/scrollpanel.h"
#include "uikit/catalogue.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/names.h"
#include "uikit/settings.h"
#include "uikit/toolfaces.h"
#include "view/window.h"

namespace qs {

namespace {
// The face of the mode button while it enters chord symbols: a symbol as
// the score writes it, the same in every language.
constexpr const char* kSymbolFace = "Cm7";
}  // namespace

using namespace chordcode;

namespace {

// The three rows of buttons and the name fit the tool area at its first
// height.
constexpr int kRow0 = TQSToolPage::ToolRowTop(0), kRow1 = TQSToolPage::ToolRowTop(1), kRow2 = TQSToolPage::ToolRowTop(2);
// The numbers of the five alteration buttons, in button order. Index i here, in kAlterKinds, in
// values_.ChordAdd and in CBChordAdds all belong to the same number, so 2 is the ninth everywhere.
constexpr int kAlterNumbers[5] = {5, 7, 9, 11, 13};
// The code kind of each alteration, by the same index. GetChordCode adds the direction-and-style
// value to it, and ShowChordCode compares an element's high nibble with it.
constexpr uint8_t kAlterKinds[5] = {kAlter5, kAlter7, kAlter9, kAlter11, kAlter13};
// Captions by style index. The length of each list is one more than the high its setter clamps to
// (base 5, minor 2, major 1, sus 2, omit 3), and CaptionOf clamps again, so a stored value out of
// range shows the last caption.
constexpr const char* kBaseCaptions[6] = {"5", "6", "7", "9", "11", "13"};
constexpr const char* kMinorCaptions[3] = {"m", "mi", "min"};
constexpr const char* kMajorCaptions[2] = {"maj", "M"};
constexpr const char* kSusCaptions[3] = {"sus", "sus2", "sus4"};
constexpr const char* kOmitCaptions[4] = {"omit3", "omit5", "no3", "no5"};
// Where a symbol stands: above the staff, or below it.
constexpr int kSymbolAbove = -128, kSymbolBelow = 300;
// Vertical offsets for a guitar frame above or below the staff, passed to SetGuitarFrame just as
// the symbol offsets are passed to SetChordSymbol.
constexpr int kFrameAbove = -300, kFrameBelow = 280;
// The size of one frame button, and the pixels between strings and between frets when a frame is
// drawn on it.
constexpr int kFrameButtonWidth = 57, kFrameButtonHeight = 56, kFrameCell = 6;

// The faces of the mode and guitar buttons, and of the value button.
TFont ArialFont() {
  TFont arial;
  arial.Name = "Arial";
  arial.SetSize(8);
  return arial;
}
TFont MusicFont() {
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  return music;
}

// Picks a caption by index, clamped to the array whose length N the template takes from its
// argument: -1 gives the first caption and any index past the end gives the last.
template <size_t N>
const char* CaptionOf(const char* const (&captions)[N], int index) {
  return captions[std::clamp(index, 0, static_cast<int>(N) - 1)];
}

}  // namespace

// Builds the page in a fixed order. The buttons exist before HookChoosers gives them drop-downs,
// and every row exists before they are gathered into the scrolling panel. Settings load after
// Finish and the library. The captions, mode and name are then shown from the loaded values.
TFChords::TFChords(TComponent* owner, const TPaletteContext& context)
    : TQSToolPage(owner, context.Settings, "FChords"), host_(context.Host) {
  SetClientWidth(773);
  // Three tool rows tall: the top of the third row, plus one row, plus a 2-pixel margin.
  SetClientHeight(kRow2 + kToolRowHeight + 2);
  MakeModeButtons();
  MakeOptionButtons();
  MakeChordButtons();
  HookChoosers();
  MakeNameAndLists();
  MakeLibraryButtons();

  // Where the page is lower than its rows, they scroll.
  std::vector<TControl*> rows;
  // Gathers every control made so far on PClient for the scrolling panel, so every row must be
  // made before this point.
  for (int i = 0; i < PClient->ControlCount(); ++i) rows.push_back(PClient->Controls(i));
  SPChords = ScrollingPanel("SPChords", rows);
  // The scrolling panel follows the client area's size on each resize.
  PClient->OnResize = [this](TObject*) { SPChords->SetBounds(0, 0, PClient->ClientWidth(), PClient->ClientHeight()); };

  ReportToHost(*this, host_, TChordsSettings::kSection);
  Finish();
  // The page keeps its own guitars, loaded from the guitar library of the interface language.
  // UseGuitars clears these when it is handed another list.
  ownGuitars_ = LoadGuitarLibrary(InterfaceLanguage()).Guitars;
  LoadChords();
  // Without settings, the defaults of values_ stand. With them, the bracket and add buttons also
  // take their pressed state from the stored values.
  if (settings_) {
    settings_->Load(values_);
    CBChordBracket->SetDown(values_.ChordBracket);
    CBChordAdd->SetDown(values_.ChordAddDown);
  }
  // The faces and the name are shown only after the settings are loaded, so they show the stored
  // values.
  ShowDuration();
  ShowMode();
  RefreshCaptions();
  RefreshName();
}

// The mode button and the faces of its three modes.
void TFChords::MakeModeButtons() {
  // The mode buttons share one place; the one of the current mode shows.
  CBChordAddition = MakeButton("CBChordAddition", 2, kRow0, 35, 23);
  CBFrameAddition = MakeButton("CBFrameAddition", 2, kRow0, 35, 23);
  CBDefChordAddition = MakeButton("CBDefChordAddition", 2, kRow0, 35, 23);
  // All three faces step to the next mode. ShowMode makes only the face of the current mode
  // visible.
  for (TECCharButton* b : {CBChordAddition, CBFrameAddition, CBDefChordAddition}) {
    b->SetFlat(false);
    b->SetFont(ArialFont());
    b->OnClick = [this](TObject*) { NextMode(); };
  }
  // Each face shows what a click enters now: a symbol, notes, a frame.
  CBChordAddition->SetCaption(kSymbolFace);
  // Notes-mode face: three filled note heads stacked on one stem, drawn in the ink that
  // toolface::Raised passes in.
  CBFrameAddition->SetCustomDraw(true);
  CBFrameAddition->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    toolface::Raised(*CBFrameAddition, r, [&](const TRect& f, TColor ink) {
      const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
      c.Pen() = TPen{};
      c.Pen().Color = ink;
      c.Brush() = TBrush{};
      c.Brush().Color = ink;
      // The heads are 4 pixels apart, going upward from cy + 3. The stem at cx + 2 runs from the
      // lowest head to 10 pixels above the centre.
      for (int i = 0; i < 3; ++i) c.Ellipse(cx - 4, cy + 3 - 4 * i, cx + 3, cy + 6 - 4 * i);
      c.MoveTo(cx + 2, cy + 4);
      c.LineTo(cx + 2, cy - 10);
    });
  };
  // Frame-mode face: a grid of four strings and four frets, 5 pixels apart, around the centre.
  CBDefChordAddition->SetCustomDraw(true);
  CBDefChordAddition->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    toolface::Raised(*CBDefChordAddition, r, [&](const TRect& f, TColor ink) {
      const int left = (f.Left + f.Right) / 2 - 7, top = (f.Top + f.Bottom) / 2 - 7;
      c.Pen() = TPen{};
      c.Pen().Color = ink;
      for (int i = 0; i < 4; ++i) {
        c.MoveTo(left + 5 * i, top);
        c.LineTo(left + 5 * i, top + 15);
        c.MoveTo(left, top + 5 * i);
        c.LineTo(left + 16, top + 5 * i);
      }
    });
  };
}

// Above or below, the value, no chord and the guitar.
void TFChords::MakeOptionButtons() {
  // Toggles where new symbols and frames go. Its face draws a five-line staff with a sample symbol
  // above or below it, following values_.ChordAbove.
  CBChordAbove = MakeButton("CBChordAbove", 2, kRow1, 35, 23);
  CBChordAbove->SetFlat(false);
  CBChordAbove->SetCustomDraw(true);
  CBChordAbove->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    // A small staff with a sample symbol above or below it.
    const int left = r.Left + 3, right = r.Right - 3;
    // Above: the staff moves down 10 pixels to leave room for the text at the top. Below: the text
    // sits 9 pixels under the staff's top line.
    const int top = values_.ChordAbove ? r.Top + 10 : r.Top + 3;
    c.Pen() = TPen{};
    c.Pen().Color = clBlack;
    for (int i = 0; i < 5; ++i) {
      c.MoveTo(left, top + 2 * i);
      c.LineTo(right, top + 2 * i);
    }
    TFont small;
    small.Name = "Arial";
    small.SetSize(6);
    c.Font() = small;
    c.Brush().Style = bsClear;
    const std::string sample = values_.ChordAbove ? "Cm7+" : "Cm5+";
    const int y = values_.ChordAbove ? r.Top + 1 : top + 9;
    c.TextOut((r.Left + r.Right - c.TextWidth(sample)) / 2, y, sample);
  };
  // The handler does not touch the score. Only symbols and frames entered later use the new place.
  CBChordAbove->OnClick = [this](TObject*) {
    values_.ChordAbove = !values_.ChordAbove;
    CBChordAbove->Invalidate();
    Store(&values_.ChordAbove);
  };

  // The note value for notes mode. A click steps it shorter, and the drop part opens a duration
  // picker whose choice goes through SetDuration's clamp to 8..512.
  CBChordDuration = MakeButton("CBChordDuration", 2, kRow1, 35, 23);
  CBChordDuration->SetFont(MusicFont());
  CBChordDuration->SetDropWidth(12);
  CBChordDuration->SetFlat(false);
  CBChordDuration->OnClick = [this](TObject*) { StepDuration(false); };
  CBChordDuration->OnButtonClick = [this](TObject*) {
    // A new picker is made with no owner on every opening; the page keeps no pointer to it.
    auto* picker = new TFDuration(nullptr);
    picker->SetDuration(values_.ChordDuration);
    picker->OnChoose = [this](TObject*, int ticks) { SetDuration(ticks); };
    picker->DropDownBelow(*CBChordDuration);
  };

  // N.C. is alone in group 13, has no drop arrow, and is shown in symbol mode only.
  CBNoChord = ChordButton("CBNoChord", 2, kRow2, 35, 13, false);
  CBNoChord->SetCaption("N.C.");
  CBNoChord->OnClick = [this](TObject*) {
    // The pressed state is read before ClearChordButtons releases every button, N.C. included, and
    // is then put back. Pressing N.C. writes the empty code {0, 0}. Releasing it writes just the
    // root and base, since every other button is now released.
    const bool down = CBNoChord->Down();
    ClearChordButtons();
    CBNoChord->SetDown(down);
    RefreshName();
    TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
    if (score) SetChordSymbol(*score, GetChordCode(), nullptr, values_.ChordAbove ? kSymbolAbove : kSymbolBelow);
  };

  // A click steps to the next guitar; the drop part opens a name chooser with the shown names of
  // the guitar list.
  CBGuitarKind = MakeButton("CBGuitarKind", 2, kRow2, 35, 23);
  CBGuitarKind->SetFlat(false);
  CBGuitarKind->SetFont(ArialFont());
  CBGuitarKind->SetDropWidth(12);
  CBGuitarKind->SetCustomDraw(true);
  CBGuitarKind->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    const TQSGuitarDescription* g = CurrentGuitar();
    // With no current guitar, six strings are drawn.
    const int n = g ? g->StringCount : 6;
    // The height, less 4 pixels, is shared among the strings, at least 2 pixels each. For example,
    // a 23-pixel button with 6 strings gives (23 - 4) / 6 = 3 pixels.
    const int h = r.Bottom - r.Top, spacing = std::max(2, (h - 4) / std::max(1, n));
    c.Pen() = TPen{};
    c.Pen().Color = RGB(128, 128, 128);
    // The first line is placed so the block of strings is centred. Drawing stops at the bottom
    // edge when the strings do not fit.
    for (int i = 0, y = r.Top + (h - spacing * n) / 2 + 1; i < n && y < r.Bottom; ++i, y += spacing) {
      c.MoveTo(r.Left + 4, y);
      c.LineTo(r.Right - 4, y);
    }
    const std::string count = std::to_string(n);
    c.Font() = CBGuitarKind->Font();
    c.Brush().Style = bsClear;
    c.Font().Color = clBlack;
    c.TextOut((r.Left + r.Right - c.TextWidth(count)) / 2, (r.Top + r.Bottom - c.TextHeight(count)) / 2, count);
  };
  CBGuitarKind->OnClick = [this](TObject*) {
    // Wraps by modulo, so from the last guitar the next is index 0. An empty list does nothing.
    if (!guitars_->empty()) GuitarChosen((values_.GuitarKind + 1) % static_cast<int>(guitars_->size()));
  };
  CBGuitarKind->OnButtonClick = [this](TObject*) {
    auto* chooser = new TFGuitarName(nullptr);
    chooser->SetNames(ShownGuitarNames(*guitars_));
    chooser->SetGuitarIndex(values_.GuitarKind);
    chooser->HideDirections();
    // The chooser's third argument is not used here.
    chooser->OnChosen = [this](TFGuitarName*, int index, int) { GuitarChosen(index); };
    PlaceBelowControl(*CBGuitarKind, *chooser);
    chooser->Show();
  };
}

// The buttons that build a chord symbol, and the one that removes it.
void TFChords::MakeChordButtons() {
  // The chord buttons: root and its sign, base, "add" and the five
  // alterations on the first row; the quality words, bracket, raised
  // marker, bass and removal on the second.
  CBChordNote = ChordButton("CBChordNote", 42, kRow0, 34, 0, true);
  // Sharp and flat share group 1. Where both are down, GetChordCode and the library code take the
  // flat.
  CBChordDiesis = ChordButton("CBChordDiesis", 90, kRow0, 20, 1, false);
  CBChordBemol = ChordButton("CBChordBemol", 112, kRow0, 20, 1, false);
  CBChordDiesis->SetCaption("#");
  CBChordBemol->SetCaption("b");
  // The base button is in no group, like the root, so its click enters the chord without toggling
  // a group.
  CBChordBase = ChordButton("CBChordBase", 134, kRow0, 34, 0, true);
  CBChordAdd = ChordButton("CBChordAdd", 182, kRow0, 30, 3, false);
  CBChordAdd->SetCaption(kAddedTonesWord);
  // The alteration buttons get groups 4 to 8, one each, and are named by their number, e.g.
  // CBChordAdd9 for i = 2. They stand 58 pixels apart from x = 214.
  for (int i = 0; i < 5; ++i)
    CBChordAdds[static_cast<size_t>(i)] =
        ChordButton(("CBChordAdd" + std::to_string(kAlterNumbers[i])).c_str(), 214 + 58 * i, 2, 44, 4 + i, true);
  // Minor, major, sus and omit share group 2. GetChordCode takes minor before major and sus before
  // omit, so each pair makes at most one element.
  CBChordMinor = ChordButton("CBChordMinor", 42, kRow1, 34, 2, true);
  CBChordMajor = ChordButton("CBChordMajor", 90, kRow1, 34, 2, true);
  CBChordSus = ChordButton("CBChordSus", 138, kRow1, 40, 2, true);
  CBChordOmit = ChordButton("CBChordOmit", 192, kRow1, 46, 2, true);
  // The bracket (group 9) and the raised marker (group 10), together with add, are enabled only in
  // symbol mode, as ShowMode sets them.
  CBChordBracket = ChordButton("CBChordBracket", 252, kRow1, 28, 9, false);
  CBChordBracket->SetCaption("( )");
  CBChordPlace = ChordButton("CBChordPlace", 282, kRow1, 24, 10, false);
  CBChordPlace->SetCaption("^");
  // The bass letter and its signs, in groups 11 and 12, laid out like the root's.
  CBChordNote1 = ChordButton("CBChordNote1", 308, kRow1, 34, 11, true);
  CBChordDiesis1 = ChordButton("CBChordDiesis1", 356, kRow1, 20, 12, false);
  CBChordBemol1 = ChordButton("CBChordBemol1", 378, kRow1, 20, 12, false);
  CBChordDiesis1->SetCaption("#");
  CBChordBemol1->SetCaption("b");

  CBRemoveChord = MakeButton("CBRemoveChord", 404, kRow1, 26, 23);
  CBRemoveChord->SetFlat(false);
  CBRemoveChord->SetCustomDraw(true);
  CBRemoveChord->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    toolface::Raised(*CBRemoveChord, r, [&](const TRect& f, TColor ink) {
      const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
      c.Pen() = TPen{};
      c.Pen().Color = ink;
      c.Pen().Width = 2;
      c.MoveTo(cx - 5, cy - 5);
      c.LineTo(cx + 5, cy + 5);
      c.MoveTo(cx + 5, cy - 5);
      c.LineTo(cx - 5, cy + 5);
      c.Pen().Width = 1;
    });
  };
  // In notes mode the entry duration is passed to RemoveChord; in the other modes it passes 0.
  CBRemoveChord->OnClick = [this](TObject*) {
    TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
    if (score) RemoveChord(*score, Mode() == mNotes ? values_.ChordDuration : 0);
  };
}

// The drop-downs of the chord buttons.
void TFChords::HookChoosers() {
  // A root chosen is the palette's choice for the next chord entered (a
  // click on a chord button); it leaves the symbol at the cursor as it is.
  DropChooser<TFChooseChordNote>(CBChordNote, values_.ChordNote, &TFChords::SetChordNote, false, false);
  // The bass chooser presses the bass button when a letter is chosen, so the bass joins the code.
  DropChooser<TFChooseChordNote>(CBChordNote1, values_.ChordNote1, &TFChords::SetChordNote1, true);
  DropChooser<TFChooseChordBase>(CBChordBase, values_.ChordBase, &TFChords::SetChordBase, false);
  // A quality chosen from its drop-down goes down with that style.
  DropChooser<TFChooseChordMinor>(CBChordMinor, values_.ChordMinor, &TFChords::SetChordMinor, true);
  DropChooser<TFChooseChordMajor>(CBChordMajor, values_.ChordMajor, &TFChords::SetChordMajor, true);
  DropChooser<TFChooseChordSus>(CBChordSus, values_.ChordSus, &TFChords::SetChordSus, true);
  DropChooser<TFChooseChordOmit>(CBChordOmit, values_.ChordOmit, &TFChords::SetChordOmit, true);
  // Each alteration drop-down opens a TFChooseChordAdd set to that button's number, the current
  // shared style and the button's own direction.
  for (int i = 0; i < 5; ++i) {
    TECCharButton* b = CBChordAdds[static_cast<size_t>(i)];
    b->OnButtonClick = [this, b, i](TObject*) {
      auto* c = new TFChooseChordAdd(nullptr);
      c->SetNumber(kAlterNumbers[i]);
      c->SetStyle(values_.ChordAddStyle);
      c->SetValue(values_.ChordAdd[static_cast<size_t>(i)]);
      // A style change in the chooser sets the one style that all five alterations share, and
      // enters the chord again at once.
      c->OnStyleChanged = [this](TFChooseChordAdd* chooser) {
        SetAlterationStyle(chooser->Style());
        ChordButtonClick();
      };
      // Choosing a direction stores it and presses the button; OpenChooser then either enters the
      // chord or only names it.
      OpenChooser(b, c, [this, b, i](int v) {
        SetAlteration(i, v);
        b->SetDown(true);
      });
    };
  }
}

// The name the buttons spell, and the rows of frames and library chords.
void TFChords::MakeNameAndLists() {
  // The name is shown in a disabled chord editor, which RefreshName fills with fragments after
  // every change.
  ECChordName = new TECChordEditor(this);
  ECChordName->SetName("ECChordName");
  ECChordName->SetParent(PClient);
  ECChordName->SetBounds(42, kRow2, 388, kToolRowHeight);
  ECChordName->SetEnabled(false);
  TFont nameFont = ECChordName->Font();
  nameFont.Name = "Arial";
  nameFont.SetSize(11);
  ECChordName->SetFont(nameFont);

  // Frame mode: the frames the current guitar keeps for the chord.
  PFrames = new TPanel(this);
  PFrames->SetName("PFrames");
  PFrames->SetParent(PClient);
  PFrames->SetBevelOuter(bvNone);
  // Both rows start with width 0. FillFrameButtons and FillChordButtons size them to the buttons
  // they hold.
  PFrames->SetBounds(510, 4, 0, kFrameButtonHeight);

  // Modes symbol and notes: the library chords.
  PChords = new TPanel(this);
  PChords->SetName("PChords");
  PChords->SetParent(PClient);
  PChords->SetBevelOuter(bvNone);
  PChords->SetBounds(508, 4, 0, 56);
}

// Saving a chord or a frame, and the list of every chord.
void TFChords::MakeLibraryButtons() {
  CBSaveChord = MakeButton("CBSaveChord", 432, kRow1, 26, 23);
  CBSaveChord->SetFlat(false);
  CBSaveChord->SetCustomDraw(true);
  CBSaveChord->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    // A frame with a plus: the frame at the cursor joins the guitar.
    toolface::Raised(*CBSaveChord, r, [&](const TRect& f, TColor ink) {
      const int left = (f.Left + f.Right) / 2 - 8, top = (f.Top + f.Bottom) / 2 - 6;
      c.Pen() = TPen{};
      c.Pen().Color = ink;
      for (int i = 0; i < 3; ++i) {
        c.MoveTo(left + 4 * i, top);
        c.LineTo(left + 4 * i, top + 12);
        c.MoveTo(left, top + 4 * i);
        c.LineTo(left + 9, top + 4 * i);
      }
      c.MoveTo(left + 13, top + 2);
      c.LineTo(left + 13, top + 9);
      c.MoveTo(left + 10, top + 5);
      c.LineTo(left + 17, top + 5);
    });
  };
  // In frame mode the frame at the cursor is edited and added to the current guitar. Otherwise the
  // OnSaveChord handler runs, if one is set.
  CBSaveChord->OnClick = [this](TObject*) {
    if (Mode() == mFrame) EditCursorFrame();
    else if (OnSaveChord) OnSaveChord();
  };

  CBChords = MakeButton("CBChords", 432, kRow2, 26, 23);
  CBChords->SetFlat(false);
  CBChords->SetCustomDraw(true);
  CBChords->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    toolface::Raised(*CBChords, r, [&](const TRect& f, TColor ink) {
      const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
      c.Pen() = TPen{};
      c.Pen().Color = ink;
      c.Brush() = TBrush{};
      c.Brush().Color = ink;
      c.Polygon({TPoint{cx - 4, cy - 2}, TPoint{cx + 4, cy - 2}, TPoint{cx, cy + 3}});
    });
  };
  // In frame mode this opens the free frame editor. Otherwise it opens the list of every chord,
  // built with a reference to this page.
  CBChords->OnClick = [this](TObject*) {
    if (Mode() == mFrame) {
      OpenUserFrame();
      return;
    }
    auto* all = new TFAllChords(nullptr, *this);
    PlaceBelowControl(*CBChords, *all);
    all->Show();
  };
}

TFChords::~TFChords() = default;

// Adds 12 pixels to the width for a drop arrow. A nonzero group puts the button in that group and
// lets every button of the group be up. Its click enters the chord; callers that need something
// else replace OnClick afterwards, as N.C. does.
TECCharButton* TFChords::ChordButton(const char* name, int left, int top, int width, int group, bool arrow) {
  TECCharButton* b = MakeButton(name, left, top, width + (arrow ? 12 : 0), kToolRowHeight);
  if (arrow) b->SetDropWidth(12);
  b->SetFlat(false);
  TFont font = b->Font();
  font.Name = "Arial";
  font.SetSize(9);
  b->SetFont(font);
  if (group) {
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
  }
  b->OnClick = [this](TObject*) { ChordButtonClick(); };
  return b;
}

// Places the chooser under the button and shows it. On a choice, the value goes to chosen. The
// chord is then entered when enters is set or the page is in frame mode, where entering refills
// the frames; otherwise only the name is refreshed.
void TFChords::OpenChooser(TECCharButton* below, TFChooser* chooser, std::function<void(int)> chosen, bool enters) {
  PlaceBelowControl(*below, *chooser);
  chooser->OnChosen = [this, chosen, enters](TFChooser* c) {
    chosen(c->GetValue());
    if (enters || Mode() == mFrame) ChordButtonClick();
    else RefreshName();
  };
  chooser->Show();
}

// Gives a button a drop-down of type TChooser that opens with the current value. value is captured
// by reference, so each opening reads the field as it is then; it has to live as long as the
// button, as the fields of values_ do.
template <class TChooser>
void TFChords::DropChooser(TECCharButton* button, const int& value, void (TFChords::*set)(int), bool press,
                           bool enters) {
  button->OnButtonClick = [this, button, &value, set, press, enters](TObject*) {
    auto* c = new TChooser(nullptr);
    c->SetValue(value);
    OpenChooser(
        button, c,
        [this, button, set, press](int v) {
          (this->*set)(v);
          if (press) button->SetDown(true);
        },
        enters);
  };
}

// Writes one field of values_ to the settings, found by its address. Without settings nothing is
// stored.
void TFChords::Store(const void* field) {
  if (settings_) settings_->StoreFieldAt(values_, field);
}

// ------------------------------------------------------------------ the code

std::vector<uint8_t> TFChords::GetChordCode() const {
  // N.C. gives the empty code {0, 0}: a count of zero and no bass.
  if (CBNoChord->Down()) return {0, 0};
  // Two header bytes lead the code. The count is written once the elements are in, and the
  // has-bass flag once the bass is known.
  std::vector<uint8_t> code = {0, 0};
  const uint8_t sign = CBChordBemol->Down() ? kFlat : CBChordDiesis->Down() ? kSharp : kNatural;
  // The root: the sign in the high nibble and the letter 0..6 in the low one. For example, a flat
  // E is kFlat | 2.
  code.push_back(static_cast<uint8_t>(sign | values_.ChordNote));
  if (CBChordMinor->Down()) code.push_back(static_cast<uint8_t>(kMinor + values_.ChordMinor));
  else if (CBChordMajor->Down()) code.push_back(static_cast<uint8_t>(kMajor + values_.ChordMajor));
  // The base element is always there, its kind plus the base index 0..5, so every code from here
  // has at least root and base.
  code.push_back(static_cast<uint8_t>(kBase + values_.ChordBase));
  if (CBChordSus->Down()) code.push_back(static_cast<uint8_t>(kSus + values_.ChordSus));
  else if (CBChordOmit->Down()) code.push_back(static_cast<uint8_t>(kOmit + values_.ChordOmit));
  if (CBChordBracket->Down()) code.push_back(kBracket);
  if (CBChordPlace->Down()) code.push_back(kRaisedMarker);
  if (CBChordAdd->Down()) code.push_back(kAdd);
  // Each pressed alteration adds its kind plus the value Alteration gives for the shared style and
  // its direction. Direction 0 adds the bare kind.
  for (size_t i = 0; i < 5; ++i) {
    if (!CBChordAdds[i]->Down()) continue;
    const int d = values_.ChordAdd[i];
    code.push_back(static_cast<uint8_t>(
        kAlterKinds[i] + (d == 0 ? 0 : Alteration(static_cast<uint8_t>(values_.ChordAddStyle), static_cast<uint8_t>(d)))));
  }
  // The count covers every element from the root on. Root, base and one alteration give 3. The
  // bass is appended after them and is not counted.
  code[kCountOffset] = static_cast<uint8_t>(code.size() - 2);
  // The bass follows the counted elements and is flagged in the header; its sign is chosen the
  // same way as the root's.
  if (CBChordNote1->Down()) {
    code[kHasBassOffset] = 1;
    const uint8_t bassSign = CBChordBemol1->Down() ? kFlat : CBChordDiesis1->Down() ? kSharp : kNatural;
    code.push_back(static_cast<uint8_t>(bassSign | values_.ChordNote1));
  }
  return code;
}

// Enters the chord the buttons spell. In frame mode it only refills the matching frames. Otherwise
// it releases N.C., writes a symbol or inserts notes into the active score, and records the result
// as the chord shown at the cursor.
void TFChords::ChordButtonClick() {
  RefreshName();
  if (Mode() == mFrame) {
    FillFrameButtons();
    return;
  }
  // N.C. is released before the code is read, so GetChordCode does not return the empty code on
  // this path.
  CBNoChord->SetDown(false);
  RefreshName();
  TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
  if (!score) return;
  const std::vector<uint8_t> code = GetChordCode();
  if (Mode() == mNotes) {
    TQSChordTones tones{};
    const int count = ChordCodeToTones(code, tones);
    TQSWindow* view = ActiveView(host_);
    // The chord stands in the octave of the cursor's line.
    const int octave = 5 + (view ? (view->CursorLine() - 60) / 7 : 0);
    std::vector<TQSChordTone> list(tones.begin(), tones.end());
    for (TQSChordTone& t : list) {
      // Each tone's octave is offset by the cursor's octave and kept within 0..10; frets are set
      // to 0.
      t.Octave = static_cast<uint8_t>(std::clamp(t.Octave + octave, 0, 10));
      t.Fret = 0;
    }
    // All eight entries go in with the count from ChordCodeToTones, which says how many are used;
    // entries below it may be empty.
    InsertChordNotes(*score, count, list, values_.ChordDuration, true);
  } else {
    SetChordSymbol(*score, code, nullptr, values_.ChordAbove ? kSymbolAbove : kSymbolBelow);
  }
  ChordEntered();
}

// Releases every toggle, N.C. included. The stored letters and styles stay, so the name falls back
// to the root and base.
void TFChords::ClearChordButtons() {
  for (TECCharButton* b : {CBChordDiesis, CBChordBemol, CBChordMinor, CBChordMajor, CBChordSus, CBChordOmit,
                           CBChordAdd, CBChordBracket, CBChordPlace, CBChordNote1, CBChordDiesis1, CBChordBemol1,
                           CBNoChord})
    b->SetDown(false);
  for (TECCharButton* b : CBChordAdds) b->SetDown(false);
  RefreshName();
}

// Puts a code back on the buttons. A null code, or one shorter than the header, leaves everything
// released. A zero count, or a code with no root byte, presses N.C.
void TFChords::ShowChordCode(const std::vector<uint8_t>* code) {
  ClearChordButtons();
  if (!code || code->size() < 2) return;
  const std::vector<uint8_t>& c = *code;
  const int count = c[kCountOffset];
  if (count == 0 || c.size() <= kRootOffset) {
    CBNoChord->SetDown(true);
    RefreshName();
    return;
  }
  // Letters past 6 show as the last letter, and the root's sign decides between sharp and flat.
  SetChordNote(std::min<int>(LowNibble(c[kRootOffset]), 6));
  CBChordDiesis->SetDown(HighNibble(c[kRootOffset]) == kSharp);
  CBChordBemol->SetDown(HighNibble(c[kRootOffset]) == kFlat);
  // A code that claims more elements than it holds shows those it has.
  const int last = std::min(count + 1, static_cast<int>(c.size()) - 1);
  for (int i = kFirstElementOffset; i <= last; ++i) {
    const uint8_t b = c[static_cast<size_t>(i)], kind = HighNibble(b), low = LowNibble(b);
    // Bytes at kIgnored or above are skipped, whatever their nibbles.
    if (b >= kIgnored) continue;
    switch (kind) {
      case kBase: SetChordBase(low); break;
      // The comma operator runs the setter first, then presses the button.
      case kMinor: SetChordMinor(low), CBChordMinor->SetDown(true); break;
      case kMajor: SetChordMajor(low), CBChordMajor->SetDown(true); break;
      case kSus: SetChordSus(low), CBChordSus->SetDown(true); break;
      case kOmit: SetChordOmit(low), CBChordOmit->SetDown(true); break;
      case kRaisedMarker: CBChordPlace->SetDown(true); break;
      case kBracket: CBChordBracket->SetDown(true); break;
      case kAdd: CBChordAdd->SetDown(true); break;
      default:
        for (size_t a = 0; a < 5; ++a) {
          if (kind != kAlterKinds[a]) continue;
          // The low nibble holds the direction and the style: 0 is none, odd is direction 1, and
          // even nonzero is direction 2. The style is (low - direction) / 2, so low 5 reads as
          // direction 1, style 2.
          const int d = low == 0 ? 0 : (low & 1) ? 1 : 2;
          SetAlteration(static_cast<int>(a), d);
          // Only an altered element sets the style. All five share it, so the last altered element
          // read wins.
          if (d != 0) SetAlterationStyle((low - d) / 2);
          CBChordAdds[a]->SetDown(true);
        }
        break;
    }
  }
  // The bass sits right after the counted elements, at count + 2. It is read only when the header
  // flags it and the byte is present.
  const size_t bassAt = static_cast<size_t>(count) + 2;
  if (c[kHasBassOffset] == 1 && c.size() > bassAt) {
    SetChordNote1(std::min<int>(LowNibble(c[bassAt]), 6));
    CBChordNote1->SetDown(true);
    CBChordDiesis1->SetDown(HighNibble(c[bassAt]) == kSharp);
    CBChordBemol1->SetDown(HighNibble(c[bassAt]) == kFlat);
  }
  RefreshName();
}

// The code of the chord at the cursor as the mode shows it: the symbol
// there, or the chord the notes there make; empty where there is none.
std::vector<uint8_t> TFChords::CursorChordCode(TQSWindow& view) const {
  // In symbol mode this is the code stored with the symbol at the cursor. Otherwise up to 11 notes
  // at the cursor are recognised as a chord in the palette's minor and major styles.
  if (Mode() == mSymbol) {
    const std::vector<uint8_t>* flags = nullptr;
    view.ChordFlagsAtCursor(flags);
    return flags ? *flags : std::vector<uint8_t>();
  }
  std::vector<TQSCursorNote> found(11);
  // The list is cut to the count the view reports; a negative count leaves it empty.
  found.resize(static_cast<size_t>(std::max(0, view.NotesAtCursor(found))));
  std::vector<TSoundingNote> notes;
  for (const TQSCursorNote& n : found) notes.push_back({n.Pitch, n.Step});
  return RecogniseChord(notes, values_.ChordMinor, values_.ChordMajor);
}

// A snapshot of the cursor's place, the mode and the code there. CursorMoved compares it with
// shownChord_ to decide whether the buttons must reload.
TFChords::TShownChord TFChords::ChordShownAt(TQSWindow& view) const {
  const TQSCursorPosition& at = view.CursorPosition;
  return {&view, at.Piece, at.Part, at.Measure, at.Staff, at.Voice, at.Tick, Mode(), CursorChordCode(view)};
}

void TFChords::ShowCursorChord(TQSWindow* view) {
  // Nothing is loaded in frame mode, or while the host runs a lesson.
  if (!view || Mode() == mFrame || (host_ && host_->LessonRunning())) return;
  shownChord_ = ChordShownAt(*view);
  const std::vector<uint8_t>& code = shownChord_.Code;
  // An empty code only releases the buttons; it does not press N.C.
  ShowChordCode(code.empty() ? nullptr : &code);
}

void TFChords::CursorMoved(TQSWindow& view) {
  // The buttons reload only when the snapshot differs, so an event at the same place with the same
  // chord leaves the buttons as the user set them.
  if (Mode() != mFrame && ChordShownAt(view) != shownChord_) ShowCursorChord(&view);
}

// A chord the buttons entered is what they show at the cursor.
void TFChords::ChordEntered() {
  // Recording the entered chord as shown keeps the next CursorMoved from reloading the same chord
  // onto the buttons.
  if (TQSWindow* view = ActiveView(host_); view && Mode() != mFrame) shownChord_ = ChordShownAt(*view);
}

// ------------------------------------------------------------------ values

void TFChords::SetChordNote(int letter) {
  // Letters outside 0..6 become 0. An unchanged letter neither redraws the captions nor stores
  // anything.
  if (letter < 0 || letter > 6) letter = 0;
  if (letter == values_.ChordNote) return;
  values_.ChordNote = letter;
  RefreshCaptions();
  Store(&values_.ChordNote);
}

void TFChords::SetChordNote1(int letter) {
  if (letter < 0 || letter > 6) letter = 0;
  if (letter == values_.ChordNote1) return;
  values_.ChordNote1 = letter;
  RefreshCaptions();
  Store(&values_.ChordNote1);
}

// A chord part's style, kept within what its chooser offers (0..high);
// the captions and the settings follow a change.
void TFChords::SetPart(int& field, int value, int high) {
  // SetPart does the same for the styles, clamping instead of resetting, and the thin setters
  // below pass it each chooser's high.
  value = std::clamp(value, 0, high);
  if (value == field) return;
  field = value;
  RefreshCaptions();
  Store(&field);
}

void TFChords::SetChordBase(int base) { SetPart(values_.ChordBase, base, 5); }

void TFChords::SetChordMinor(int style) { SetPart(values_.ChordMinor, style, 2); }

void TFChords::SetChordMajor(int style) { SetPart(values_.ChordMajor, style, 1); }

void TFChords::SetChordSus(int style) { SetPart(values_.ChordSus, style, 2); }

void TFChords::SetChordOmit(int style) { SetPart(values_.ChordOmit, style, 3); }

void TFChords::SetAlteration(int index, int direction) {
  // Indexes outside 0..4 are ignored. The direction is kept within 0..2, and all five directions
  // are stored again.
  if (index < 0 || index > 4) return;
  values_.ChordAdd[static_cast<size_t>(index)] = std::clamp(direction, 0, 2);
  RefreshCaptions();
  for (const int& d : values_.ChordAdd) Store(&d);
}

void TFChords::SetAlterationStyle(int style) {
  // One style, 0..3, shared by all five alterations.
  values_.ChordAddStyle = std::clamp(style, 0, 3);
  RefreshCaptions();
  Store(&values_.ChordAddStyle);
}

void TFChords::SetDuration(int ticks) {
  // Durations stay within 8..512 ticks, whatever the picker or the step gives.
  values_.ChordDuration = std::clamp(ticks, 8, 512);
  ShowDuration();
  Store(&values_.ChordDuration);
}

void TFChords::StepChordNote() {
  // Steps through the letters 0..6, wrapping from the last back to 0, and enters the chord.
  SetChordNote(values_.ChordNote >= 6 ? 0 : values_.ChordNote + 1);
  ChordButtonClick();
}

void TFChords::StepChordBase() {
  // Steps through the six bases, wrapping from 13 back to 5, and enters the chord.
  SetChordBase(values_.ChordBase >= 5 ? 0 : values_.ChordBase + 1);
  ChordButtonClick();
}

bool TFChords::PageKey(uint16_t key, uint16_t shift, uint16_t) {
  // Keys with Ctrl or Alt pass through. Each key handled returns true so the page consumes it, and
  // the rest return false.
  if (shift & (ssCtrl | ssAlt)) return false;
  auto toggle = [this](TECCharButton* b) {
    b->SetDown(!b->Down());
    ChordButtonClick();
  };
  switch (key) {
    // Escape releases the buttons without writing anything to the score.
    case VK_ESCAPE: ClearChordButtons(); return true;
    case 'R': NextMode(); return true;
    case 'U': CBChordAbove->Click(); return true;
    // The plus key lengthens the note value and the minus key shortens it.
    case VK_ADD: case VK_SUBTRACT: StepDuration(key == VK_ADD); return true;
    case 'N': StepChordNote(); return true;
    case 'M': StepChordBase(); return true;
    case 'D': toggle(CBChordDiesis); return true;
    case 'B': toggle(CBChordBemol); return true;
    case 'I': toggle(CBChordMinor); return true;
    case 'J': toggle(CBChordMajor); return true;
    case 'S': toggle(CBChordSus); return true;
    case 'O': toggle(CBChordOmit); return true;
    case 'A':
      // "add" belongs to symbols only, as its button does.
      if (!CBChordAdd->Enabled()) return false;
      toggle(CBChordAdd);
      return true;
    default: return false;
  }
}

// StepEntryDuration gives the next longer or shorter value, and SetDuration then clamps and stores
// it.
void TFChords::StepDuration(bool longer) { SetDuration(StepEntryDuration(values_.ChordDuration, longer)); }

// ------------------------------------------------------------------ showing

void TFChords::ShowDuration() {
  toolface::NoteValueFace(*CBChordDuration, values_.ChordDuration);
}

void TFChords::ShowMode() {
  // Shows the controls of the current mode: the duration only with notes, the place button in
  // every mode but notes, the guitar and frames only with frames, and N.C., add, bracket and
  // raised marker only with symbols.
  const int mode = Mode();
  CBChordAddition->SetVisible(mode == mSymbol);
  CBFrameAddition->SetVisible(mode == mNotes);
  CBDefChordAddition->SetVisible(mode == mFrame);
  CBChordDuration->SetVisible(mode == mNotes);
  CBChordAbove->SetVisible(mode != mNotes);
  CBGuitarKind->SetVisible(mode == mFrame);
  CBNoChord->SetVisible(mode == mSymbol);
  for (TECCharButton* b : {CBChordAdd, CBChordBracket, CBChordPlace}) b->SetEnabled(mode == mSymbol);
  PFrames->SetVisible(mode == mFrame);
  PChords->SetVisible(mode != mFrame);
  ShowModeHints();
  // The frames are refilled on every entry into frame mode. The library row is built here only
  // while it is empty.
  if (mode == mFrame) FillFrameButtons();
  else if (ChordButtons.empty()) FillChordButtons();
}

void TFChords::ShowModeHints() {
  // The two buttons serve the frames in frame mode, the library otherwise.
  const bool frames = Mode() == mFrame;
  // Frame mode uses the page's messages 7 and 8 as hints; the other modes use 5 and 6.
  CBSaveChord->SetHint(Message(frames ? 7 : 5));
  CBChords->SetHint(Message(frames ? 8 : 6));
}

void TFChords::NextMode() {
  // The mode index cycles 0, 1, 2 and back to 0.
  values_.ChordAddition = (values_.ChordAddition + 1) % 3;
  ShowMode();
  Store(&values_.ChordAddition);
  // A new mode keeps the chord on the buttons (the musician passes through
  // the notes mode on the way to frames): the cursor is read again when it
  // moves or what stands there changes, not when it is only drawn again (the
  // view taking the focus back from a hint or a dialog).
  ChordEntered();
}

void TFChords::RefreshCaptions() {
  // The root caption is its letter, and the bass caption is its letter after a slash.
  CBChordNote->SetCaption(std::string(1, NoteLetter(values_.ChordNote)));
  CBChordNote1->SetCaption("/" + std::string(1, NoteLetter(values_.ChordNote1)));
  CBChordBase->SetCaption(CaptionOf(kBaseCaptions, values_.ChordBase));
  CBChordMinor->SetCaption(CaptionOf(kMinorCaptions, values_.ChordMinor));
  CBChordMajor->SetCaption(CaptionOf(kMajorCaptions, values_.ChordMajor));
  CBChordSus->SetCaption(CaptionOf(kSusCaptions, values_.ChordSus));
  CBChordOmit->SetCaption(CaptionOf(kOmitCaptions, values_.ChordOmit));
  // The alteration captions come from the chooser, built from each number, its direction and the
  // shared style.
  for (size_t i = 0; i < 5; ++i)
    CBChordAdds[i]->SetCaption(
        TFChooseChordAdd::Caption(kAlterNumbers[i], values_.ChordAdd[i], values_.ChordAddStyle));
}

void TFChords::RefreshName() {
  // The name always comes from GetChordCode, so it follows the buttons, not the score.
  std::vector<TQSChordFragment> fragments;
  BuildChordName(GetChordCode(), fragments);
  ECChordName->SetChordFragments(fragments);
  ECChordName->Invalidate();
}

// ------------------------------------------------------------------ frames

TQSGuitarDescription* TFChords::CurrentGuitar() const {
  const int i = values_.GuitarKind;
  // Null when the kind lies past the list; every caller reads null as no guitar.
  return i >= 0 && i < static_cast<int>(guitars_->size()) ? (*guitars_)[static_cast<size_t>(i)].get() : nullptr;
}

void TFChords::GuitarChosen(int index) {
  // Negative indexes become 0. Indexes that are too large are kept and read as no guitar.
  values_.GuitarKind = std::max(0, index);
  CBGuitarKind->Invalidate();
  Store(&values_.GuitarKind);
  if (Mode() == mFrame) FillFrameButtons();
}

std::vector<TQSGuitarFrame*> TFChords::MatchingFrames() const {
  std::vector<TQSGuitarFrame*> frames;
  const TQSGuitarDescription* g = CurrentGuitar();
  if (!g) return frames;
  const std::vector<uint8_t> code = GetChordCode();
  for (const auto& f : g->Frames) {
    // A frame matches when its code, over the length CodeLength gives, equals the buttons' code
    // byte for byte. A stored code with bytes past that length still matches on its first bytes.
    const int length = CodeLength(f->Code);
    if (length == static_cast<int>(code.size()) && length <= static_cast<int>(f->Code.size()) &&
        std::equal(code.begin(), code.end(), f->Code.begin()))
      frames.push_back(f.get());
  }
  return frames;
}

void TFChords::FillFrameButtons() {
  // A guitar kind past the library keeps the row as it was.
  if (!CurrentGuitar()) return;
  shownFrames_ = MatchingFrames();
  // Frames are shown up to 160 pixels short of the screen's right edge. Buttons are made only as
  // needed, and any extra ones are deleted below.
  const int screenRight = Screen().Width() - 160;
  size_t shown = 0;
  for (; shown < shownFrames_.size(); ++shown) {
    const int left = 2 + (kFrameButtonWidth + 1) * static_cast<int>(shown);
    if (PFrames->Left() + left >= screenRight) break;
    if (shown >= FrameButtons.size()) {
      auto* b = new TECCharButton(this);
      b->SetName("CBFrame" + std::to_string(shown));
      b->SetParent(PFrames);
      b->SetFlat(true);
      b->SetBlackBorder(true);
      b->SetCustomDraw(true);
      // The button captures its position, not a frame. It draws and inserts whatever shownFrames_
      // holds at that position now, and does nothing when the list is shorter.
      b->OnDrawCharButton = [this, b, shown](TObject*, TCanvas& c, TRect r) {
        if (shown < shownFrames_.size()) DrawFrameButton(*b, *shownFrames_[shown], c, r);
      };
      b->OnClick = [this, shown](TObject*) {
        if (shown < shownFrames_.size()) InsertFrame(*shownFrames_[shown]);
      };
      FrameButtons.push_back(b);
    }
    FrameButtons[shown]->SetBounds(left, 0, kFrameButtonWidth, kFrameButtonHeight);
    FrameButtons[shown]->Invalidate();
  }
  // Buttons past the shown count are deleted from the end of the list.
  while (FrameButtons.size() > shown) {
    delete FrameButtons.back();
    FrameButtons.pop_back();
  }
  // shownFrames_ is cut to what is shown, so frames cut off at the screen edge have no button.
  shownFrames_.resize(shown);
  // The row is 2 pixels plus 58 for each button, so 3 frames give 176 pixels.
  PFrames->SetBounds(PFrames->Left(), PFrames->Top(), 2 + (kFrameButtonWidth + 1) * static_cast<int>(shown), kFrameButtonHeight);
}

// Draws one vertical line per string and UsedFretCount fret spaces, 6 pixels apart, centred and 4
// pixels low. 6 strings and 4 frets make a 30 by 24 grid.
void TFChords::DrawFrameButton(TECCharButton&, const TQSGuitarFrame& frame, TCanvas& c, TRect r) const {
  const TQSGuitarDescription* g = frame.Guitar();
  // The string count comes from the frame's guitar, otherwise from its own strings, and is at
  // least 1.
  const int strings = std::max(1, g ? static_cast<int>(g->StringCount) : static_cast<int>(frame.Strings.size()));
  const int frets = std::max(1, static_cast<int>(frame.UsedFretCount));
  const int width = kFrameCell * (strings - 1), height = kFrameCell * frets;
  const int left = (r.Left + r.Right - width) / 2, top = (r.Top + r.Bottom - height) / 2 + 4;
  c.Pen() = TPen{};
  c.Pen().Color = clBlack;
  for (int s = 0; s < strings; ++s) {
    c.MoveTo(left + kFrameCell * s, top);
    c.LineTo(left + kFrameCell * s, top + height);
  }
  for (int f = 0; f <= frets; ++f) {
    c.MoveTo(left, top + kFrameCell * f);
    c.LineTo(left + width + 1, top + kFrameCell * f);
  }
  TFont small;
  small.Name = "Arial";
  small.SetSize(6);
  c.Font() = small;
  c.Brush().Style = bsClear;
  // At the open position a second line thickens the nut. At any other position, the number of the
  // first fret, StartFret + 1, stands left of the grid.
  if (frame.StartFret == 0) {
    c.MoveTo(left, top - 1);
    c.LineTo(left + width + 1, top - 1);
  } else {
    const std::string n = std::to_string(frame.StartFret + 1);
    c.TextOut(left - 2 - c.TextWidth(n), top, n);
  }
  c.Brush() = TBrush{};
  c.Brush().Color = clBlack;
  for (int s = 0; s < strings; ++s) {
    const TQSFrameString* e = frame.GetString(s);
    const int x = left + kFrameCell * s;
    std::string mark;
    // Above each string: "0" for no string or finger 0, "X" for finger 255, and otherwise the
    // finger number.
    if (!e || e->Finger == 0) mark = "0";
    else if (e->Finger == 255) mark = "X";
    else mark = std::to_string(e->Finger);
    // A dot is drawn in the fret's cell for a fretted string that is not marked X; fret 1 is the
    // top cell.
    if (e && e->Fret > 0 && e->Finger != 255) {
      const int y = top + kFrameCell * (e->Fret - 1) + 1;
      c.RoundRect(x - 2, y, x + 2, y + 4, 2, 2);
    }
    // The mark's text is drawn with a clear brush, and the solid brush is restored for the next
    // dot.
    c.Brush().Style = bsClear;
    c.TextOut(x - c.TextWidth(mark) / 2, top - 10, mark);
    c.Brush().Style = bsSolid;
  }
}

void TFChords::InsertFrame(const TQSGuitarFrame& frame) {
  TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
  const TQSGuitarDescription* g = CurrentGuitar();
  // Without a score or a current guitar, the frame is not inserted.
  if (!score || !g) return;
  SetGuitarFrame(*score, GetChordCode(), frame.Barre, frame.Strings, g->StringCount, g->FretCount,
                 frame.UsedFretCount, frame.StartFret, values_.ChordAbove ? kFrameAbove : kFrameBelow);
}

// Points the page at a list of guitars held by the caller for as long as the page uses it. It
// drops the page's own guitars and the frames shown from them.
void TFChords::UseGuitars(std::vector<std::unique_ptr<TQSGuitarDescription>>& guitars) {
  guitars_ = &guitars;
  ownGuitars_.clear();
  // shownFrames_ points into the guitars, so it is emptied before a frame button can draw from it
  // again.
  shownFrames_.clear();
  CBGuitarKind->Invalidate();
  if (Mode() == mFrame) FillFrameButtons();
}

// Opens a free frame editor, filled from the frame at the cursor, else from the current guitar's
// strings at their tuning, else with six strings and 24 frets. Every change writes the frame into
// the active score at once, with the buttons' code.
void TFChords::OpenUserFrame() {
  auto* form = new TFUserFrame(nullptr);
  TECFrameEditor& fe = *form->FEFrame;
  TQSFrameInfo info;
  TQSWindow* view = ActiveView(host_);
  const TQSGuitarDescription* g = CurrentGuitar();
  if (view && view->FrameAtCursor(info)) {
    fe.SetStringCount(info.StringCount);
    fe.SetFretCount(info.FretCount);
    fe.SetUsedFretCount(info.UsedFretCount);
    fe.SetStartFret(info.StartFret);
    for (int i = 0; i < static_cast<int>(info.Strings.size()); ++i) fe.SetString(i, info.Strings[static_cast<size_t>(i)]);
    for (int i = 0; i < static_cast<int>(info.Barre.size()); ++i) fe.SetBarre(i, info.Barre[static_cast<size_t>(i)]);
  } else if (g) {
    fe.SetStringCount(g->StringCount);
    fe.SetFretCount(g->FretCount);
    for (int i = 0; i < g->StringCount; ++i) fe.SetString(i, TQSFrameString{g->GetTuning(i), 0, 0});
  } else {
    fe.SetStringCount(6);
    fe.SetFretCount(24);
  }
  form->OnFrameChanged = [this](TFUserFrame* f) {
    TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
    if (!score) return;
    const TECFrameEditor& e = *f->FEFrame;
    SetGuitarFrame(*score, GetChordCode(), e.Barres(), e.Strings(), e.StringCount(), e.FretCount(),
                   e.UsedFretCount(), e.StartFret(), values_.ChordAbove ? kFrameAbove : kFrameBelow);
  };
  PlaceBelowControl(*CBChords, *form);
  form->Show();
}

bool TFChords::EditCursorFrame() {
  TQSWindow* view = ActiveView(host_);
  TQSGuitarDescription* g = CurrentGuitar();
  TQSFrameInfo info;
  // Returns false when there is no view, no guitar or no frame at the cursor, and also when the
  // editor is cancelled.
  if (!view || !g || !view->FrameAtCursor(info)) return false;
  TFFrameEditor editor(nullptr, settings_);
  TECFrameEditor& fe = *editor.FEFrame;
  fe.SetStringCount(info.StringCount);
  fe.SetFretCount(info.FretCount);
  fe.SetUsedFretCount(info.UsedFretCount);
  fe.SetStartFret(info.StartFret);
  for (int i = 0; i < static_cast<int>(info.Strings.size()); ++i) fe.SetString(i, info.Strings[static_cast<size_t>(i)]);
  for (int i = 0; i < static_cast<int>(info.Barre.size()); ++i) fe.SetBarre(i, info.Barre[static_cast<size_t>(i)]);
  const std::vector<uint8_t>* flags = nullptr;
  view->FrameFlagsAtCursor(flags);
  // The editor's code starts from the one stored with the frame at the cursor, else from the
  // buttons' code.
  editor.SetCode(flags ? *flags : GetChordCode());
  if (editor.ShowModal() != mrOk) return false;
  // An accepted frame is always added as a new frame of the current guitar; the frame at the
  // cursor stays as it is.
  TQSGuitarFrame* frame = g->AddFrame();
  frame->Code = editor.Code();
  frame->StartFret = static_cast<uint8_t>(fe.StartFret());
  frame->SetUsedFretCount(static_cast<uint8_t>(fe.UsedFretCount()));
  frame->Barre = fe.Barres();
  frame->Strings = fe.Strings();
  g->Modified = true;
  // Kept at once: nothing else writes the guitar's file.
  if (!g->FileName.empty()) g->SaveToFile();
  // The new frame shows at once when its code matches the buttons.
  FillFrameButtons();
  return true;
}


// ------------------------------------------------------------------ library

namespace {

// The size of a library chord button; three of them, with 1-pixel gaps, fill the 56-pixel row.
constexpr int kChordButtonWidth = 57, kChordButtonHeight = 18;

// The semitone of each step from C.
constexpr int kStepSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

// The accidental a library note carries: -2 .. 2 semitones.
int NoteAlteration(const TQSNote& note) {
  // The first accidental item decides. An accidental of any other kind gives 0, as does a note
  // with none.
  for (const TQSItem* item : note.Items) {
    if (item->ItemType != kind::Accidental) continue;
    switch (static_cast<const TQSMark*>(item)->Fields.Kind) {
      case accidental::Flat: return -1;
      case accidental::DoubleFlat: return -2;
      case accidental::Sharp: return 1;
      case accidental::DoubleSharp: return 2;
      default: return 0;
    }
  }
  return 0;
}

std::string UserChordFile(const std::string& name) {
  // A user chord's path: the templates folder, the entry's name and the index's extension.
  return platform::TemplatesDir() + name + kChordIndex.Extension;
}

}  // namespace

std::string TFChords::Message(int index) const { return LanguageMessage("FChords", index); }

void TFChords::EnsureLoaded(TQSChordDescription& chord) {
  // A chord's file is read on its first use only.
  if (chord.Loaded) return;
  try {
    chord.LoadFromFile();
  } catch (const std::exception&) {
    // An unreadable file keeps its place and is not read again.
  }
  chord.Loaded = true;
}

void TFChords::LoadChords() {
  // Fills the library with entries that are not yet loaded, named by the index. Their files are
  // read when they are first shown or used.
  library_.clear();
  for (const std::string& name : ReadLibraryIndex(kChordIndex, nullptr)) {
    auto chord = std::make_unique<TQSChordDescription>();
    chord->FileName = name;
    library_.push_back(std::move(chord));
  }
}

void TFChords::SaveChords() {
  // Writes the library's names back to the index, in their current order.
  std::vector<std::string> names;
  for (const auto& c : library_) names.push_back(c->FileName);
  WriteLibraryIndex(kChordIndex, names);
}

void TFChords::AddChord(std::unique_ptr<TQSChordDescription> chord) {
  // A null chord is ignored. A new chord goes to the head, already marked loaded; the row is
  // rebuilt and the index written.
  if (!chord) return;
  chord->Loaded = true;
  library_.insert(library_.begin(), std::move(chord));
  FillChordButtons();
  SaveChords();
}

int TFChords::RemoveChordsByName(const std::string& fileName, const TQSChordDescription* keep) {
  const auto before = library_.size();
  // Drops every entry whose file name matches by SameText, except keep, and returns how many went.
  // The index is not written here.
  std::erase_if(library_, [&](const auto& c) { return c.get() != keep && SameText(c->FileName, fileName); });
  if (library_.size() != before) FillChordButtons();
  return static_cast<int>(before - library_.size());
}

void TFChords::RemoveLibraryChord(const TQSChordDescription* chord, bool deleteFile) {
  auto it = std::find_if(library_.begin(), library_.end(), [&](const auto& c) { return c.get() == chord; });
  if (it == library_.end()) return;
  // Only a plain name is a file of the user's library folder.
  if (deleteFile && IsLibraryEntryName((*it)->FileName)) {
    std::error_code ec;
    // Errors go into ec, so a missing file does not throw, and the entry leaves the list anyway.
    std::filesystem::remove(UserChordFile((*it)->FileName), ec);
  }
  library_.erase(it);
  FillChordButtons();
  // Written at once, so that the chord does not come back at the next start.
  SaveChords();
}

void TFChords::MoveChordToHead(const TQSChordDescription* chord) {
  auto it = std::find_if(library_.begin(), library_.end(), [&](const auto& c) { return c.get() == chord; });
  if (it == library_.end() || it == library_.begin()) return;
  // rotate brings the chord to the front and moves those before it down one place: A B C D with C
  // gives C A B D.
  std::rotate(library_.begin(), it, it + 1);
  FillChordButtons();
  SaveChords();
}

bool TFChords::ImportChord() {
  TOpenDialog dialog(nullptr);
  dialog.Filter = Message(0);
  dialog.Options |= ofAllowMultiSelect | ofFileMustExist;
  dialog.Language = InterfaceLanguage();
  if (!dialog.Execute()) return false;
  std::vector<std::string> files = dialog.Files;
  // A multiple selection fills Files. When it is empty, the single FileName is taken instead.
  if (files.empty() && !dialog.FileName.empty()) files.push_back(dialog.FileName);
  return ImportChordFiles(files);
}

bool TFChords::ImportChordFiles(const std::vector<std::string>& paths) {
  // Files are taken in order. Importing stops at the first file that is missing, cannot be read,
  // has no plain library name, or whose replacement is declined. Questions go through Ask when it
  // is set, otherwise through a message block.
  auto ask = [this](const std::string& text, uint8_t icon, uint16_t buttons) {
    return Ask ? Ask(Message(1), text, icon, buttons) : ShowMessageBlock(Message(1), text, icon, buttons);
  };
  bool taken = false;
  for (const std::string& path : paths) {
    if (!FileExists(path)) {
      ask(Format(Message(2).c_str(), path.c_str()), kMessageWarning, kMessageOk);
      break;
    }
    auto chord = std::make_unique<TQSChordDescription>();
    try {
      chord->ImportFromFile(path);
    } catch (const std::exception&) {
      ask(Format(Message(3).c_str(), path.c_str()), kMessageWarning, kMessageOk);
      break;
    }
    if (!IsLibraryEntryName(chord->FileName)) {
      ask(Format(Message(3).c_str(), path.c_str()), kMessageWarning, kMessageOk);
      break;
    }
    const std::string target = UserChordFile(chord->FileName);
    // A file that is already the library's own file is only listed, not copied onto itself.
    const bool sameFile = FileExists(target) && SameFile(target, path);
    const bool known = std::any_of(library_.begin(), library_.end(),
                                   [&](const auto& c) { return SameText(c->FileName, chord->FileName); });
    if (sameFile) {
      if (!known) AddChord(std::move(chord));
    } else {
      // A name the library knows, or a file already in the folder, asks before replacing. On yes,
      // the old entry leaves the list and the file is overwritten.
      if (known || FileExists(target)) {
        if (ask(Format(Message(4).c_str(), chord->GetName().c_str()), kMessageQuestion, kMessageYes | kMessageNo) !=
            mrYes)
          break;
        auto it = std::find_if(library_.begin(), library_.end(),
                               [&](const auto& c) { return SameText(c->FileName, chord->FileName); });
        if (it != library_.end()) library_.erase(it);
      }
      // The library keeps its own copy: the chosen file may go away.
      const std::string bytes = ReadFileText(path);
      SafeSaveText(target, bytes);
      AddChord(std::move(chord));
    }
    // The result is true when any file was taken, even if a later one stopped the loop.
    taken = true;
  }
  return taken;
}

void TFChords::FillChordButtons() {
  // Rebuilds the row from scratch: three buttons per column and 58 pixels between columns, up to
  // 160 pixels short of the screen's right edge. Chord 7 is column 2, row 1, at x = 118.
  for (TECCharButton* b : ChordButtons) delete b;
  ChordButtons.clear();
  const int screenRight = Screen().Width() - 160;
  int width = 0;
  for (size_t i = 0; i < library_.size(); ++i) {
    const int column = static_cast<int>(i / 3), row = static_cast<int>(i % 3);
    const int left = 2 + (kChordButtonWidth + 1) * column;
    if (PChords->Left() + left >= screenRight) break;
    TQSChordDescription* chord = library_[i].get();
    // Each chord shown is loaded first, since its button shows the chord's name and description.
    EnsureLoaded(*chord);
    auto* b = new TECCharButton(this);
    b->SetName("CBLibraryChord" + std::to_string(i));
    b->SetParent(PChords);
    b->SetFlat(true);
    b->SetBlackBorder(true);
    TFont font = b->Font();
    font.Name = "Arial";
    font.SetSize(8);
    b->SetFont(font);
    b->SetCaption(chord->GetName());
    b->SetHint(chord->Description);
    b->SetShowHint(true);
    b->SetBounds(left, (kChordButtonHeight + 1) * row, kChordButtonWidth, kChordButtonHeight);
    // The button captures a pointer to the chord, so any change to library_ must rebuild the row,
    // as each library method here does. In frame mode a click only refills the frames.
    b->OnClick = [this, chord](TObject*) {
      if (Mode() == mFrame) {
        FillFrameButtons();
        return;
      }
      InsertLibraryChord(*chord);
    };
    ChordButtons.push_back(b);
    width = left + kChordButtonWidth;
  }
  // The width is the right edge of the last button plus 2, so an empty library leaves it 2 pixels
  // wide.
  PChords->SetBounds(PChords->Left(), PChords->Top(), width + 2, 56);
}

std::vector<TQSChordTone> TFChords::LibraryChordTones(const TQSChordDescription& chord) const {
  // The notes are moved from C to the root by their interval, so that the
  // chord keeps its sound on every root (E on C is a major third, and so is
  // F sharp on D).
  const int rootStep = values_.ChordNote;
  const int rootShift = CBChordBemol->Down() ? -1 : CBChordDiesis->Down() ? 1 : 0;
  std::vector<TQSChordTone> tones;
  for (const TQSItem* item : chord.Notes) {
    // At most 49 tones are taken from a library chord.
    if (tones.size() >= 49) break;
    const auto* note = dynamic_cast<const TQSNote*>(item);
    if (!note) continue;
    const int step = std::clamp<int>(PitchStep(note->Fields.Pitch), 0, 6);
    int octave = PitchOctave(note->Fields.Pitch);
    // With root D (step 1, no sign), a library E (step 2) goes to target 3, F. wanted is 4 + 2 = 6
    // and F is 5, so the alteration is +1: F sharp.
    int target = step + rootStep;
    int wrap = 0;
    // Steps past B wrap into the next octave, and 12 semitones are added to the written step so
    // the alteration is still measured right. B on root D: target 7 becomes 0 with wrap 12, wanted
    // is 11 + 2 = 13, and 13 - 12 gives C sharp.
    if (target > 6) target -= 7, wrap = 12, ++octave;
    const int wanted = kStepSemitones[step] + NoteAlteration(*note) + kStepSemitones[rootStep] + rootShift;
    const int alteration = wanted - (kStepSemitones[target] + wrap);
    TQSChordTone t;
    // Tone steps count from 1 for C to 7 for B; 0 is left for an empty tone.
    t.Step = static_cast<uint8_t>(target + 1);
    t.Octave = static_cast<uint8_t>(std::clamp(octave, 0, 10));
    // An alteration beyond two semitones either way is written without an accidental.
    switch (alteration) {
      case -2: t.Accidental = kToneDoubleFlat; break;
      case -1: t.Accidental = kToneFlat; break;
      case 1: t.Accidental = kToneSharp; break;
      case 2: t.Accidental = kToneDoubleSharp; break;
      default: t.Accidental = 0; break;
    }
    tones.push_back(t);
  }
  return tones;
}

namespace {

// The sounding notes of tones written by step (the steps 1..7 above C).
std::vector<TSoundingNote> SoundingTones(const TQSChordTone* tones, int count) {
  std::vector<TSoundingNote> notes;
  for (int i = 0; i < count; ++i) {
    const TQSChordTone& t = tones[i];
    if (t.Step < 1 || t.Step > 7) continue;
    notes.push_back({12 * t.Octave + kStepSemitones[t.Step - 1] + ToneSign(t.Accidental), t.Step - 1});
  }
  return notes;
}

uint16_t PitchClasses(const std::vector<TSoundingNote>& notes) {
  // One bit per pitch class, 0..11. The double modulo keeps negative pitches in range: C flat in
  // octave 0 is -1 and sets bit 11.
  uint16_t classes = 0;
  for (const TSoundingNote& n : notes) classes = static_cast<uint16_t>(classes | (1u << (((n.Pitch % 12) + 12) % 12)));
  return classes;
}

}  // namespace

// Gives a library chord's code on the palette's root. The name fragments, read on C, are used when
// the notes match them. Otherwise the chord recognised from the notes is used, if it stands on C
// natural with no bass; failing both, the empty code {0, 0}.
std::vector<uint8_t> TFChords::LibraryChordCode(TQSChordDescription& chord) const {
  EnsureLoaded(chord);
  // The chord is judged on C, where its notes are written, and then moved
  // to the palette's root.
  std::vector<TSoundingNote> notes;
  for (const TQSItem* item : chord.Notes)
    if (const auto* note = dynamic_cast<const TQSNote*>(item)) {
      const int step = std::clamp<int>(PitchStep(note->Fields.Pitch), 0, 6);
      notes.push_back({12 * PitchOctave(note->Fields.Pitch) + kStepSemitones[step] + NoteAlteration(*note), step});
    }
  std::vector<uint8_t> code = ChordCodeOfName(kNatural, chord.Fragments);
  if (!code.empty() && !notes.empty()) {
    // A name is taken at its word only when the chord's notes are the ones
    // the name asks for.
    TQSChordTones tones{};
    // Only the first 7 entries are compared, leaving out the bass, and only as pitch classes, so
    // voicing and doubling do not matter.
    const int count = std::min(ChordCodeToTones(code, tones), 7);
    if (PitchClasses(SoundingTones(tones.data(), count)) != PitchClasses(notes)) code.clear();
  }
  if (code.empty()) {
    code = RecogniseChord(notes, values_.ChordMinor, values_.ChordMajor);
    // The notes are voiced above the root: a chord they make on another
    // root is not the one named.
    if (!code.empty() && (code[kHasBassOffset] || code[kRootOffset] != kNatural)) code.clear();
  }
  if (code.empty()) return {0, 0};
  // The root is replaced with the palette's letter and sign, with the flat taking precedence as in
  // GetChordCode.
  code[kRootOffset] = static_cast<uint8_t>(values_.ChordNote | (CBChordBemol->Down()    ? kFlat
                                                                : CBChordDiesis->Down() ? kSharp
                                                                                        : kNatural));
  return code;
}

// In notes mode the library notes go in, moved to the palette's root. Otherwise a symbol is
// written whose name is the root's letter and sign followed by the chord's own fragments, next to
// the code LibraryChordCode finds.
void TFChords::InsertLibraryChord(TQSChordDescription& chord) {
  TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
  if (!score) return;
  EnsureLoaded(chord);
  if (Mode() == mNotes) {
    const std::vector<TQSChordTone> tones = LibraryChordTones(chord);
    if (!tones.empty()) InsertChordNotes(*score, static_cast<int>(tones.size()), tones, values_.ChordDuration, true);
    return;
  }
  // The root fragment comes first: the letter, then "b" for a flat root or "#" for a sharp one.
  std::vector<TQSChordFragment> names(1);
  names[0].Text = std::string(1, NoteLetter(values_.ChordNote));
  if (CBChordBemol->Down()) names[0].Text += "b";
  else if (CBChordDiesis->Down()) names[0].Text += "#";
  names.insert(names.end(), chord.Fragments.begin(), chord.Fragments.end());
  SetChordSymbol(*score, LibraryChordCode(chord), &names, values_.ChordAbove ? kSymbolAbove : kSymbolBelow);
  ChordEntered();
}

// ------------------------------------------------------------------ palette

void TFChords::ApplyTool() {
  // Taking up the page disarms any palette item and clears the entry duration, then loads the
  // chord at the cursor onto the buttons.
  if (TQSWindow* view = ActiveView(host_)) view->ArmPaletteItem(paletteitem::None);
  if (host_) host_->SetEntryDuration(0);
  ShowCursorChord(ActiveView(host_));
}

// The page inserts nothing through the view's tool entry; it always returns false.
bool TFChords::InsertToolItem(TQSWindow&, TInsertFrom) { return false; }

void TFChords::ResetToDefaults() {
  // Defaults: symbol mode, 64 ticks, symbols below the staff.
  values_.ChordAddition = mSymbol;
  values_.ChordDuration = 64;
  values_.ChordAbove = false;
  CBChordAbove->Invalidate();
  ShowDuration();
  ShowMode();
  FillChordButtons();
  ClearChordButtons();
  // A lesson names the chords it enters: it starts from the root C, the
  // triad and the minor written "m". A picker's entry that is pressed
  // already would let go when the lesson clicks it.
  SetChordNote(0);
  SetChordBase(0);
  SetChordMinor(0);
  // The setters return early when a value is unchanged, so the captions are refreshed here in any
  // case.
  RefreshCaptions();
}

// ------------------------------------------------------------------ registry

void RegisterChordsPalette() {
  // Registers once, however often it is called.
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterChordDialogForms();
  AddPaletteEntry({"Chords", "TSChords", "ChordsAttached",
                   [](TComponent* owner, const TPaletteContext& context) -> TPalette* {
                     return new TFChords(owner, context);
                   },
                   true});
  RegisterForm("FChords", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    // A form for the form registry, with no host or settings. Without a host, no score is found,
    // so building the chord here writes nothing to a score.
    auto form = std::make_unique<TFChords>(nullptr, TPaletteContext{});
    // Cmaj7 with a raised eleventh over E, as while building it.
    form->SetChordBase(2);
    form->SetAlteration(3, 1);
    form->CBChordMajor->SetDown(true);
    form->CBChordAdds[3]->SetDown(true);
    form->CBChordNote1->SetDown(true);
    form->SetChordNote1(2);
    form->ChordButtonClick();
    return form;
  });
}

}  // namespace qs
