// A command on some notes of a bar leaves every other note of it sounding
// as it did. A note moved (by the Modify page, by Ctrl+Up and Ctrl+Down, by
// a drag), deleted, cut, pasted over, entered over or before another, given
// a sign or stripped of one, transposed, united with the next or made
// longer over another changes what is in force for its step; the notes
// after it that the command did not touch get the accidental that keeps
// their sound, in the same undo step. What sounds is read from the MIDI
// export.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/fileeditor.h"
#include "dialogs/newscore.h"
#include "editing/chords.h"
#include "editing/entry.h"
#include "editing/palette.h"
#include "export_readback.h"
#include "common/layout_boxes.h"
#include "interchange/midi_export.h"
#include "main_window_fixture.h"
#include "palettes/modify.h"
#include "palettes/toolpage.h"
#include "uikit/charbutton.h"
#include "uikit/settings.h"
#include "app/commandareas.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "score/accidentals.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/undo.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// Pitch bytes of the fourth octave and two above it.
constexpr uint8_t kF4 = 0x53, kG4 = 0x54, kA4 = 0x55, kB4 = 0x56, kD5 = 0x61;
constexpr int kQuarter = 128, kEighth = 64;
constexpr int kNoSign = -1;

// A note of a fixture bar: tick, pitch, written length and the accidental
// written at it (an accidental kind, or kNoSign); chord members share a
// tick.
struct TBarNote {
  int Tick;
  uint8_t Pitch;
  int Length;
  int Sign = kNoSign;
};
using TBar = std::vector<TBarNote>;

// G major: F natural (with its sign), G, A, F (natural by the bar's sign).
const TBar kNaturalFirst = {{0, kF4, kQuarter, accidental::Natural},
                            {128, kG4, kQuarter},
                            {256, kA4, kQuarter},
                            {384, kF4, kQuarter}};
// G, F natural, A, F: the note moved or made longer over the natural.
const TBar kNaturalSecond = {{0, kG4, kQuarter},
                             {128, kF4, kQuarter, accidental::Natural},
                             {256, kA4, kQuarter},
                             {384, kF4, kQuarter}};
// F (sharp by the key), F natural, A, F: the first united with the second.
const TBar kTwoFs = {{0, kF4, kQuarter},
                     {128, kF4, kQuarter, accidental::Natural},
                     {256, kA4, kQuarter},
                     {384, kF4, kQuarter}};
// A chord of F natural and D, then G, A, F.
const TBar kNaturalInAChord = {{0, kF4, kQuarter, accidental::Natural},
                               {0, kD5, kQuarter},
                               {128, kG4, kQuarter},
                               {256, kA4, kQuarter},
                               {384, kF4, kQuarter}};
// Eighths: F natural, G, A, F, and rests.
const TBar kEighths = {{0, kF4, kEighth, accidental::Natural},
                       {64, kG4, kEighth},
                       {128, kA4, kEighth},
                       {192, kF4, kEighth}};

// A half F sharp (with its sign), A, B: what the pastes copy.
const TBar kSecondBar = {{0, kF4, 2 * kQuarter, accidental::Sharp}, {256, kA4, kQuarter}, {384, kB4, kQuarter}};

class UntouchedNotes : public test::TMainWindowTest {
 public:
  TFFileEditor* doc_ = nullptr;
  TQSWindow* view_ = nullptr;

  void SetUp() override { StartMainWindow("qs_untouchednotes", 1600, 1000); }

 public:
  TQSScore& Score() const { return doc_->Score(); }
  TQSMeasure& Bar(int m = 0) const { return *Score().CurrentPiece()->GetPart(0)->GetMeasure(m); }

  // A new document of one treble staff in G major, 4/4, two bars: the
  // first holds `bar`, the second a half F sharp (with its sign), A and B;
  // rests fill the rest. Shown, the view taking keys.
  void Open(const TBar& bar) {
    TScoreSetup setup = BuiltInSetup();
    for (TSetupPart& part : setup.Parts) part.Key = 1;
    auto editor = std::make_unique<TFFileEditor>(main_.get());
    TQSScore& score = editor->Score();
    BuildSetupScore(score, setup, 2);
    FinishScore(score);
    TQSPart& part = *score.GetPiece(0)->GetPart(0);
    auto add = [&](TQSMeasure& m, const TBarNote& n) {
      auto* note = static_cast<TQSNote*>(CreateItemByKind(kind::Note, &m));
      note->Fields.Time = static_cast<uint16_t>(n.Tick);
      note->Fields.Pitch = n.Pitch;
      note->Fields.Length = note->Fields.RealLength = static_cast<uint16_t>(n.Length);
      note->Fields.StemLength = static_cast<uint8_t>(score.StemLength);
      if (n.Sign != kNoSign) static_cast<TQSMark*>(CreateItemByKind(kind::Accidental, note))->Fields.Kind = uint8_t(n.Sign);
    };
    for (const TBarNote& n : bar) add(*part.GetMeasure(0), n);
    for (const TBarNote& n : kSecondBar) add(*part.GetMeasure(1), n);
    for (int i = 0; i < 2; ++i) {
      TQSMeasure& m = *part.GetMeasure(i);
      for (TQSItem* item : m.Items)
        if (auto* note = dynamic_cast<TQSNote*>(item))
          for (TQSItem* other : m.Items)
            if (other != item && other->ItemType == kind::Note && other->TimePosition() == note->Fields.Time)
              note->SetChordMember(true);
      m.SortItems();
      m.FillRests(true, 0, false, -1);
    }
    score.Recalculate(0);
    doc_ = main_->AddNewDocument(std::move(editor));
    td::ShowAndWait(*main_);
    view_ = doc_->QSWindow;
    view_->SetFocus();
    td::PressKey(*view_, VK_ESCAPE);
  }

  // The index-th note of bar m at the tick (in list order).
  TQSNote* NoteAt(int tick, int index = 0, int m = 0) const {
    for (TQSItem* item : Bar(m).Items)
      if (auto* note = dynamic_cast<TQSNote*>(item); note && note->Fields.Time == tick && index-- == 0) return note;
    return nullptr;
  }
  TQSMark* SignOf(const TQSNote& note) const {
    for (TQSItem* item : note.Items)
      if (item->ItemType == kind::Accidental) return static_cast<TQSMark*>(item);
    return nullptr;
  }
  TPoint Centre(const TQSCalcItem& e) const {
    const TRect r = view_->Geometry().ElementClientBox(e);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  // A point of a note's head clear of its accidental, whose box reaches
  // over the head's left: at its right edge.
  TPoint Head(int tick, int index = 0, int m = 0) const {
    const TQSNote* note = NoteAt(tick, index, m);
    EXPECT_TRUE(note && note->HeadElement);
    if (!note || !note->HeadElement) return {};
    const TRect r = view_->Geometry().ElementClientBox(*note->HeadElement);
    return {r.Right - 1, (r.Top + r.Bottom) / 2};
  }
  // A click on a note's head: the note selected, the cursor at it.
  void ClickNote(int tick, int index = 0, int m = 0) {
    const TPoint p = Head(tick, index, m);
    td::Click(*view_, p.X, p.Y);
    ASSERT_TRUE(view_->SelectionHasKind(kind::Note));
  }
  // The element the layout drew for an item (a note's sign).
  const TQSCalcItem* Drawn(const TQSItem& item) const {
    const TQSCalcItem* found = nullptr;
    test::ForEachPageElement(Score(), 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
      if (!found && e.Item == &item) found = &e;
    });
    return found;
  }
  // A click on the sign of the note at the tick: the sign selected.
  void ClickSign(int tick) {
    const TQSMark* sign = SignOf(*NoteAt(tick));
    const TQSCalcItem* e = sign ? Drawn(*sign) : nullptr;
    ASSERT_NE(e, nullptr);
    const TRect r = view_->Geometry().ElementClientBox(*e);
    td::Click(*view_, r.Left + 1, (r.Top + r.Bottom) / 2);
    ASSERT_TRUE(view_->SelectionHasKind(kind::Accidental));
  }
  // The first note of bar 2 copied by Ctrl+C and pasted by Ctrl+V at the
  // note of bar 1 at the tick.
  void PasteSecondBarsFirstNoteAt(int tick) {
    ClickNote(0, 0, 1);
    td::PressKey(*view_, 'C', ssCtrl);
    ClickNote(tick);
    td::PressKey(*view_, 'V', ssCtrl);
  }
  TFModify& Modify() const {
    int page = 0;
    while (std::string(kToolPageNames[page]) != "Modify") ++page;
    main_->Commands().Window.ShowPalette(page, true);
    td::ProcessMessages();
    return *dynamic_cast<TFModify*>(main_->PaletteOf(main_->ToolSheets[page]));
  }
  void Press(TFModify::TButton b) { td::Click(*Modify().Button(b), 8, 8); }
  // The note's head dragged by `lines` staff lines and spaces (down
  // positive).
  void Drag(int tick, int lines) {
    const TPoint p = Head(tick);
    const TQSStaff& staff = *Score().CurrentPiece()->GetPart(0)->GetStaff(0);
    const int step = std::max(1, view_->Geometry().StaffSpacePixels(staff) / 2);
    td::Click(*view_, p.X, p.Y);
    td::MouseDown(*view_, p.X, p.Y);
    td::MouseMove(*view_, p.X, p.Y + lines * step / 2);
    td::MouseMove(*view_, p.X, p.Y + lines * step);
    td::MouseUp(*view_, p.X, p.Y + lines * step);
  }

  // The keys the MIDI export strikes in the first bar, by onset (a chord
  // from its lowest key).
  std::vector<int> Keys() const {
    std::vector<int> keys;
    for (const test::TStruck& s : test::StruckKeys(Score()))
      if (s.Start < 4 * kMidiExportDivision) keys.push_back(s.Key);
    return keys;
  }
  std::vector<uint8_t> Saved() const {
    TMemoryStream s;
    Score().SaveToStream(s);
    return s.Bytes();
  }
};

struct TCommandCase {
  const char* Command;
  const TBar* Bar;
  std::function<void(UntouchedNotes&)> Run;
  // The keys of the first bar after the command, by onset: the untouched
  // notes' as before it.
  std::vector<int> Keys;
};

}  // namespace

// Each command on the notes of a bar in G major: the notes it did not
// touch sound as before, the ones it touched as it asked; Ctrl+Z takes the
// whole command back in one step and Shift+Ctrl+Z brings it again.
TEST_F(UntouchedNotes, EveryCommandLeavesTheOtherNotesSoundingAsTheyDid) {
  using M = TFModify;
  using F = UntouchedNotes;
  const TCommandCase cases[] = {
      // F natural, G, A, F: 65 67 69 65.
      {"Modify: Move down a step", &kNaturalFirst, [](F& f) { f.ClickNote(0); f.Press(M::bMoveDown); },
       {64, 67, 69, 65}},
      {"Modify: Move up a step", &kNaturalFirst, [](F& f) { f.ClickNote(0); f.Press(M::bMoveUp); },
       {67, 67, 69, 65}},
      {"Ctrl+Down", &kNaturalFirst, [](F& f) { f.ClickNote(0); td::PressKey(*f.view_, VK_DOWN, ssCtrl); },
       {64, 67, 69, 65}},
      {"Ctrl+Up", &kNaturalFirst, [](F& f) { f.ClickNote(0); td::PressKey(*f.view_, VK_UP, ssCtrl); },
       {67, 67, 69, 65}},
      {"a drag a step down", &kNaturalFirst, [](F& f) { f.Drag(0, 1); }, {64, 67, 69, 65}},
      {"a drag two steps up", &kNaturalFirst, [](F& f) { f.Drag(0, -2); }, {69, 67, 69, 65}},
      {"Modify: transpose up a semitone", &kNaturalFirst, [](F& f) { f.ClickNote(0); f.Press(M::bPitchUp); },
       {66, 67, 69, 65}},
      {"Delete", &kNaturalFirst, [](F& f) { f.ClickNote(0); td::PressKey(*f.view_, VK_DELETE); }, {67, 69, 65}},
      {"Cut", &kNaturalFirst, [](F& f) { f.ClickNote(0); td::PressKey(*f.view_, 'X', ssCtrl); }, {67, 69, 65}},
      {"the eraser on the note", &kNaturalFirst, [](F& f) { EraseItem(f.Score(), f.NoteAt(0)); }, {67, 69, 65}},
      {"the natural deleted", &kNaturalFirst, [](F& f) { f.ClickSign(0); td::PressKey(*f.view_, VK_DELETE); },
       {66, 67, 69, 65}},
      {"the eraser on the natural", &kNaturalFirst, [](F& f) { EraseItem(f.Score(), f.SignOf(*f.NoteAt(0))); },
       {66, 67, 69, 65}},
      {"a sharp from the note palette", &kNaturalFirst,
       [](F& f) { ApplySymbolToItem(f.Score(), f.NoteAt(0), palettesymbol::Accidental, accidental::Sharp, 0, 0); },
       {66, 67, 69, 65}},
      {"bar 2's half F sharp pasted over the F natural and the G", &kNaturalFirst,
       [](F& f) { f.PasteSecondBarsFirstNoteAt(0); }, {66, 69, 65}},
      {"bar 2's half F sharp pasted over the G and the A", &kNaturalFirst,
       [](F& f) { f.PasteSecondBarsFirstNoteAt(128); }, {65, 66, 65}},
      {"an F sharp entered at the G (a chord)", &kNaturalFirst,
       [](F& f) {
         f.ClickNote(128);
         InsertNote(f.Score(), 5, 3, kQuarter, {modifier::Sharp});
       },
       {65, 66, 67, 69, 65}},
      {"a chord with an F sharp entered over the G", &kNaturalFirst,
       [](F& f) {
         f.ClickNote(128);
         // G and F sharp, by step (G = 5, F = 4) in the fourth octave.
         TQSChordTone g, fSharp;
         g.Step = 5, g.Octave = 5;
         fSharp.Step = 4, fSharp.Octave = 5, fSharp.Accidental = modifier::Sharp;
         InsertChordNotes(f.Score(), 2, {g, fSharp}, kQuarter, false);
       },
       {65, 66, 67, 69, 65}},
      // G, F natural, A, F: 67 65 69 65.
      {"Modify: Move right over the natural", &kNaturalSecond, [](F& f) { f.ClickNote(0); f.Press(M::bMoveRight); },
       {67, 69, 65}},
      {"Modify: Longer over the natural", &kNaturalSecond, [](F& f) { f.ClickNote(0); f.Press(M::bSizeIncrease); },
       {67, 69, 65}},
      // F, F natural, A, F: 66 65 69 65.
      {"Modify: unite with the next note", &kTwoFs, [](F& f) { f.ClickNote(0); f.Press(M::bUnionNote); },
       {66, 69, 65}},
      // F natural and D, G, A, F: 65 74 67 69 65.
      {"a chord's F natural deleted", &kNaturalInAChord,
       [](F& f) { f.ClickNote(0, f.NoteAt(0)->Fields.Pitch == kF4 ? 0 : 1); td::PressKey(*f.view_, VK_DELETE); },
       {74, 67, 69, 65}},
      // Eighths F natural, G, A, F: 65 67 69 65.
      {"an F sharp inserted before the G", &kEighths,
       [](F& f) {
         f.ClickNote(64);
         f.Score().SetAddState(TQSAddState::asInsert);
         InsertNote(f.Score(), 5, 3, kEighth, {modifier::Sharp});
         f.Score().SetAddState(TQSAddState::asOverwrite);
       },
       {65, 66, 67, 69, 65}},
  };
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE(c.Command);
    Open(*c.Bar);
    const std::vector<uint8_t> before = Saved();
    const size_t undo = Score().UndoList.size();
    c.Run(*this);
    EXPECT_EQ(Keys(), c.Keys);
    EXPECT_EQ(Score().UndoList.size(), undo + 1) << "one undo step";
    const std::vector<uint8_t> after = Saved();
    td::PressKey(*view_, 'Z', ssCtrl);
    EXPECT_EQ(Saved(), before) << "undo";
    td::PressKey(*view_, 'Z', ssCtrl | ssShift);
    EXPECT_EQ(Saved(), after) << "redo";
    EXPECT_EQ(Keys(), c.Keys) << "redo";
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}
