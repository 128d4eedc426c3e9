// A mark or a text clicked into the score from a palette belongs to the
// staff it is drawn beside: in the space between two systems, to the staff
// nearer the click, however far the music of either system reaches into
// that space. What the exports write and play is that staff's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../common/layout_boxes.h"
#include "../common/library_support.h"
#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "base/stream.h"
#include "dialogs/newscore.h"
#include "dialogs/scoretemplate.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "layout/sounding.h"
#include "main_window_fixture.h"
#include "mark_beside.h"
#include "palettes/design.h"
#include "palettes/expanded.h"
#include "palettes/notes.h"
#include "palettes/symbols.h"
#include "palettes/terms.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/pageobjects.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// Where a click falls: so many screen pixels below the lowest staff of the
// first system (the piano's bass staff) or above the highest staff of the
// second (the voice's), under the first note of bar 1.
enum class TEdge { BelowTheBass, AboveTheVoice };
struct TClickCase {
  TEdge Edge;
  int Pixels;
};
void PrintTo(const TClickCase& c, std::ostream* os) {
  *os << c.Pixels << " px " << (c.Edge == TEdge::BelowTheBass ? "below the bass staff" : "above the voice staff");
}

// The window the score is shown in: the default one, and maximised on a
// screen of 1600 x 1000.
struct TWindowSize {
  int Width, Height;
};

// The part (from 0) and the measure number of the first pedal mark of a
// MusicXML export; {-1, -1} when there is none.
std::pair<int, int> PedalInMusicXml(TQSScore& score) {
  TMemoryStream out;
  ExportMusicXml(score, out);
  const std::string xml(out.Bytes().begin(), out.Bytes().end());
  const size_t pedal = xml.find("<pedal ");
  if (pedal == std::string::npos) return {-1, -1};
  const size_t part = xml.rfind("<part id=\"P", pedal), measure = xml.rfind("<measure number=\"", pedal);
  if (part == std::string::npos || measure == std::string::npos) return {-1, -1};
  return {std::atoi(xml.c_str() + part + 11) - 1, std::atoi(xml.c_str() + measure + 17)};
}

// The channels on which the MIDI export presses the sustain pedal.
std::vector<int> PedalPressChannels(const TQSScore& score) {
  TMemoryStream out;
  ExportMidiFile(score, out);
  TMemoryStream in(out.Bytes());
  std::vector<int> channels;
  for (const auto& track : ReadMidiFile(in).Tracks)
    for (const TMidiEvent& e : track)
      if (!e.IsMeta() && e.Command() == 0xB0 && e.Data1 == 64 && e.Data2 == 127) channels.push_back(e.Channel());
  return channels;
}

// An item a click added: where the score keeps it (part -1 for a mark of
// every part, kept with the measure's column) and the box it is drawn in.
struct TAdded {
  const TQSItem* Item = nullptr;
  int Part = -1, Measure = -1;
  TRect Box;
};

class MarkPlace : public test::TMainWindowTest, public ::testing::WithParamInterface<TWindowSize> {
 protected:
  test::TProgramFolder program_{true};
  TFFileEditor* doc_ = nullptr;
  TQSWindow* view_ = nullptr;

  void SetUp() override { StartMainWindow("qs_markplace", GetParam().Width, GetParam().Height); }

  // A song for voice and piano as File > New makes it from the shipped
  // template, of more bars than a system holds: a whole note high in the
  // voice in bar 1 and in the first bar of the second system (its ledger
  // lines reach up towards the first system), a whole note in bar 1 of
  // the piano's bass.
  void NewSong() {
    TScoreSetup setup;
    LoadScoreTemplate(program_.Dir() + "resources/Templates/Voice and piano.ctf", setup);
    doc_ = test::AddSetupDocument(*main_, setup, 16);
    td::ShowAndWait(*main_);
    view_ = doc_->QSWindow;
    view_->SetFocus();
    WholeNote(0, 0, 0, -3);
    WholeNote(0, 1, 1, 4);
    ASSERT_GE(Page().SystemCount, 2);
    WholeNote(Page().Systems.At(1)->Measures.At(0)->MeasureIndex, 0, 0, -6);
    ASSERT_GE(Page().SystemCount, 2);
    ASSERT_EQ(Bass().Staff, Piece().GetPart(1)->GetStaff(1));
    ASSERT_EQ(Voice().Staff, Piece().GetPart(0)->GetStaff(0));
    ASSERT_GT(X(), Below().Box.Left);
    ASSERT_LT(X(), Below().Box.Right);
  }
  TQSScore& Score() const { return doc_->Score(); }
  TQSPiece& Piece() const { return *Score().CurrentPiece(); }
  const TQSCalcPage& Page() const { return *Score().LayoutPages.At(0); }
  // The staves at the edge between the first two systems, and the bars
  // under the click.
  const TQSCalcStaff& Bass() const { return *Page().StaffRows.At(Page().Systems.At(0)->LastRow); }
  const TQSCalcStaff& Voice() const { return *Page().StaffRows.At(Page().Systems.At(1)->FirstRow); }
  const TQSCalcMeasure& Bar1() const { return *Page().Systems.At(0)->Measures.At(0); }
  const TQSCalcMeasure& Below() const { return *Page().Systems.At(1)->Measures.At(0); }
  int X() const { return Bar1().Box.Left + Bar1().Positions.at(0); }
  // The space between the two staves in screen pixels.
  int Gap() const { return (Voice().TopLine - Bass().BottomLine) * view_->Zoom / 800; }
  // The palette of a tool page.
  template <class T>
  T& PaletteAt(int page) const {
    return *dynamic_cast<T*>(main_->PaletteOf(main_->ToolSheets[page]));
  }
  // A page's key pressed in the score until its tool is down.
  void PressUntil(int page, char key, const std::function<bool()>& down) {
    main_->Commands().Window.ShowPalette(page, true);
    td::ProcessMessages();
    for (int i = 0; i < 5 && !down(); ++i) td::PressKey(*view_, static_cast<uint16_t>(key));
    ASSERT_TRUE(down());
  }
  void ChooseSymbol(char key, TFSymbols::TButton tool) {
    PressUntil(1, key, [this, tool] { return PaletteAt<TFSymbols>(1).DownTool() == tool; });
  }
  // A click at page point (x, y) of the first page, the view scrolled so
  // that it shows the point well inside.
  void ClickPage(int x, int y) {
    TPoint p = view_->Geometry().PageToScreen({x, y}, 0);
    if (p.Y < 60 || p.Y > view_->ClientHeight() - 60) {
      view_->ScrollBoth(view_->Geometry().HorzBar.Position, view_->Geometry().VertBar.Position + p.Y - 200);
      td::ProcessMessages();
      p = view_->Geometry().PageToScreen({x, y}, 0);
    }
    view_->SetFocus();
    td::Click(*view_, p.X, p.Y);
  }
  void ClickAt(const TClickCase& c) {
    const int units = c.Pixels * 800 / view_->Zoom;
    ClickPage(X(), c.Edge == TEdge::BelowTheBass ? Bass().BottomLine + units : Voice().TopLine - units);
  }
  // A whole note entered from the Notes page in measure m of a part's
  // staff, `steps` staff steps below its top line (negative: above).
  void WholeNote(int m, int part, int staff, int steps) {
    PressUntil(0, 'N', [this] { return PaletteAt<TFNotes>(0).IsDown(TFNotes::bNote8); });
    PressUntil(0, '1', [this] { return PaletteAt<TFNotes>(0).IsDown(TFNotes::bNote); });
    const TQSCalcStaff& row = test::StaffRowAt(Piece(), m, part, staff);
    const TQSCalcMeasure& slot = test::MeasureSlot(Piece(), m);
    ClickPage(slot.Box.Left + slot.Positions.at(0), row.TopLine + steps * (row.BottomLine - row.TopLine) / 8);
  }
  // What the score holds in its measures and columns.
  std::set<const TQSItem*> Items() const {
    std::set<const TQSItem*> items;
    for (TQSPart* p : Piece().PartList())
      for (TQSMeasure* m : p->MeasureList()) items.insert(m->Items.begin(), m->Items.end());
    for (TQSColumn* col : Piece().ColumnList()) items.insert(col->Items.begin(), col->Items.end());
    return items;
  }
  // The one item the score holds beyond those before, where it is kept
  // and drawn.
  TAdded AddedSince(const std::set<const TQSItem*>& before) const {
    std::vector<TAdded> added;
    for (TQSPart* p : Piece().PartList())
      for (TQSMeasure* m : p->MeasureList())
        for (const TQSItem* item : m->Items)
          if (!before.count(item)) added.push_back({item, p->Index, m->Index, {}});
    for (TQSColumn* col : Piece().ColumnList())
      for (const TQSItem* item : col->Items)
        if (!before.count(item)) added.push_back({item, -1, col->Index, {}});
    EXPECT_EQ(added.size(), 1u);
    if (added.size() != 1) return {};
    TAdded& a = added[0];
    test::ForEachPageElement(Score(), 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.Item == a.Item && e.ElementType == element::Item) a.Box = e.Box;
    });
    if (const TQSCalcItem* e = a.Box.Bottom > a.Box.Top ? nullptr : FindLayoutElement(Score(), a.Item, 0))
      a.Box = e->Box;
    return a;
  }
  // The staff the item is drawn beside is the one it belongs to: in the
  // system of its measure, its own staff (any staff of that system for a
  // mark of every part).
  void ExpectDrawnBeside(const TAdded& a) {
    ASSERT_GT(a.Box.Bottom, a.Box.Top) << "not drawn";
    const int y = test::StandingHeight(a.Item->ItemType, a.Box);
    const TQSCalcStaff* row = test::NearestStaffRow(Page(), y);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->System, test::MeasureSlot(Piece(), a.Measure).System) << "drawn at " << y << " beside another system";
    if (a.Part >= 0)
      EXPECT_EQ(row->Staff, Piece().GetPart(a.Part)->GetStaff(StaffOf(uint8_t(a.Item->StaffVoice()))))
          << "drawn at " << y << " beside another staff";
  }
};

// The pedal pressed from the Symbols page beside a grand staff at a
// system's edge: below the bass staff under bar 1, or above the voice staff
// of the next system under the same point, in the space between. The
// MusicXML export writes the pedal in the part and measure of the staff
// nearer the click, the MIDI export presses it on that part's channel, and
// the layout draws it beside that staff.
TEST_P(MarkPlace, APedalPressedBetweenSystemsBelongsToTheStaffItIsDrawnBeside) {
  NewSong();
  const TQSPart &voice = *Piece().GetPart(0), &piano = *Piece().GetPart(1);
  const int voiceChannel = VoiceSound(nullptr, &voice).Channel, pianoChannel = VoiceSound(nullptr, &piano).Channel;
  ASSERT_NE(voiceChannel, pianoChannel);
  struct TCase {
    TClickCase Click;
    int Part, Bar;  // the bar counted from 1, 0 for the first of the second system
  };
  const TCase cases[] = {
      {{TEdge::BelowTheBass, 4}, 1, 1},   {{TEdge::BelowTheBass, 9}, 1, 1},   {{TEdge::BelowTheBass, 13}, 1, 1},
      {{TEdge::BelowTheBass, 19}, 1, 1},  {{TEdge::BelowTheBass, 22}, 1, 1},  {{TEdge::BelowTheBass, 26}, 1, 1},
      {{TEdge::AboveTheVoice, 26}, 0, 0}, {{TEdge::AboveTheVoice, 22}, 0, 0}, {{TEdge::AboveTheVoice, 13}, 0, 0},
      {{TEdge::AboveTheVoice, 4}, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Click));
    ASSERT_LT(c.Click.Pixels * 2 + 2, Gap()) << "the click is nearer the staff it is measured from";
    const int bar = c.Bar > 0 ? c.Bar : Below().MeasureIndex + 1;
    const std::set<const TQSItem*> before = Items();
    ChooseSymbol('L', TFSymbols::bPedalDown);
    ClickAt(c.Click);
    EXPECT_EQ(PedalInMusicXml(Score()), std::make_pair(c.Part, bar)) << "the MusicXML export's part and bar";
    EXPECT_EQ(PedalPressChannels(Score()), std::vector<int>{c.Part == 1 ? pianoChannel : voiceChannel})
        << "the MIDI export's channel";
    const TAdded added = AddedSince(before);
    ASSERT_NE(added.Item, nullptr);
    EXPECT_EQ(std::make_pair(added.Part, added.Measure + 1), std::make_pair(c.Part, bar));
    ExpectDrawnBeside(added);
    ASSERT_TRUE(main_->RunCommand("AUndo"));
  }
}

// Every palette's way of putting a mark or a text where the score is
// clicked, in the space between two systems nearer the one or the other:
// the item belongs to the nearer staff's part and bar (a mark of every
// part to the nearer system's bar) and is drawn beside that staff. A
// syllable is sung under its staff: it is the bass staff's on either side
// of the middle.
TEST_P(MarkPlace, EveryPalettesMarkClickedBetweenSystemsBelongsToTheStaffItIsDrawnBeside) {
  NewSong();
  struct TTool {
    const char* Name;
    std::function<void()> Choose;
    std::function<void()> Finish;  // after the click: the text typed
    bool EveryPart = false;        // a mark of the system, of every part
    bool Syllable = false;
  };
  const auto symbol = [this](char key, TFSymbols::TButton tool) {
    return [this, key, tool] { ChooseSymbol(key, tool); };
  };
  // A mark of the Notes page alone, without a note value.
  const auto notesMark = [this](char key, TFNotes::TButton tool) {
    return [this, key, tool] {
      PressUntil(0, 'Q', [this] { return !PaletteAt<TFNotes>(0).IsDown(TFNotes::bNote); });
      PressUntil(0, key, [this, tool] { return PaletteAt<TFNotes>(0).IsDown(tool); });
    };
  };
  const auto design = [this](char key, TFDesign::TTool tool) {
    return [this, key, tool] { PressUntil(6, key, [this, tool] { return PaletteAt<TFDesign>(6).IsDown(tool); }); };
  };
  const auto type = [this](const char* text) {
    return [this, text] {
      td::TypeText(*view_, text);
      td::KeyDown(*view_, VK_ESCAPE);
    };
  };
  const TTool tools[] = {
      {"a forte from the Symbols page", symbol('F', TFSymbols::bForte)},
      {"a fermata from the Symbols page", symbol('R', TFSymbols::bFermataUp)},
      {"an arpeggio from the Symbols page", symbol('I', TFSymbols::bArpeggio)},
      {"a trill from the Symbols page", symbol('T', TFSymbols::bTrill)},
      {"a coda from the Symbols page", symbol('K', TFSymbols::bBeginCoda), {}, true},
      {"a staccato from the Notes page", notesMark('S', TFNotes::bStaccato)},
      {"a portamento from the Notes page", notesMark('O', TFNotes::bPortamento)},
      {"a tremolo from the Notes page", notesMark('T', TFNotes::bTremolo)},
      {"an open hi-hat from the Notes page", notesMark('H', TFNotes::bOpenHat)},
      {"a tempo from the Notes page", notesMark('I', TFNotes::bTempo), {}, true},
      {"a user symbol from its page",
       [this] {
         main_->Commands().Window.ShowPalette(2, true);
         td::ProcessMessages();
         TFExpanded& symbols = PaletteAt<TFExpanded>(2);
         if (symbols.Library().empty()) {
           // A template of one stroke, as if saved from the page.
           auto symbol = std::make_unique<TQSSymbolDescription>();
           symbol->Description = symbol->FileName = "stroke";
           symbol->Width = 160;
           symbol->Height = 80;
           symbol->Loaded = true;
           auto* line = static_cast<TQSLine*>(CreateItemByKind(kind::Line, symbol.get()));
           symbol->Items.Add(line);
           line->Fields.X2 = 160;
           line->Fields.Y2 = 80;
           symbols.AddSymbol(std::move(symbol), false);
         }
         if (!symbols.Chosen()) symbols.ChooseFromAll(symbols.Library()[0].get());
         ASSERT_NE(symbols.Chosen(), nullptr);
       }},
      {"an expression from its page",
       [this] {
         main_->Commands().Window.ShowPalette(3, true);
         td::ProcessMessages();
         TFTerms& terms = PaletteAt<TFTerms>(3);
         ASSERT_FALSE(terms.TermButtons().empty());
         terms.TermButtons()[0]->SetDown(true);
         terms.TermClick(terms.TermButtons()[0]);
       }},
      {"an inscription from the Design page", design('N', TFDesign::tInscription), type("dolce")},
      {"a syllable from the Design page", design('K', TFDesign::tLyric), type("la"), false, true},
  };
  const int middle = Gap() / 2;
  const TClickCase places[] = {{TEdge::BelowTheBass, 9},
                               {TEdge::BelowTheBass, middle - 3},
                               {TEdge::AboveTheVoice, middle - 3},
                               {TEdge::AboveTheVoice, 9}};
  for (const TTool& tool : tools)
    for (const TClickCase& c : places) {
      SCOPED_TRACE(std::string(tool.Name) + ", " + ::testing::PrintToString(c));
      const bool bass = c.Edge == TEdge::BelowTheBass || tool.Syllable;
      const int bar = bass ? Bar1().MeasureIndex : Below().MeasureIndex;
      const std::set<const TQSItem*> before = Items();
      tool.Choose();
      ClickAt(c);
      if (tool.Finish) tool.Finish();
      const TAdded added = AddedSince(before);
      ASSERT_NE(added.Item, nullptr);
      EXPECT_EQ(std::make_pair(added.Part, added.Measure), std::make_pair(tool.EveryPart ? -1 : bass ? 1 : 0, bar))
          << "part and bar";
      if (!tool.EveryPart) EXPECT_EQ(StaffOf(uint8_t(added.Item->StaffVoice())), bass ? 1 : 0) << "staff";
      if (!tool.Syllable) ExpectDrawnBeside(added);
      ASSERT_TRUE(main_->RunCommand("AUndo"));
    }
}

// A mark of the system (a coda, a segno, a tempo) clicked below a staff
// drawn smaller than the others stands where it was clicked, beside that
// staff's system: the system's marks are drawn at the score's scale, not
// at the size of the staff clicked beside.
TEST_P(MarkPlace, ASystemsMarkClickedBesideASmallStaffStandsWhereClicked) {
  NewSong();
  Piece().GetPart(1)->GetStaff(1)->SetScale(60);
  Score().Recalculate(0);
  td::ProcessMessages();
  struct TTool {
    const char* Name;
    std::function<void()> Choose;
    int Above;  // how far the sign's middle stands above the click, in units at 100 %
  };
  const TTool tools[] = {
      {"a coda", [this] { ChooseSymbol('K', TFSymbols::bBeginCoda); }, 0},
      {"a tempo",
       [this] {
         PressUntil(0, 'Q', [this] { return !PaletteAt<TFNotes>(0).IsDown(TFNotes::bNote); });
         PressUntil(0, 'I', [this] { return PaletteAt<TFNotes>(0).IsDown(TFNotes::bTempo); });
       },
       24},
  };
  for (const TTool& tool : tools) {
    SCOPED_TRACE(tool.Name);
    const std::set<const TQSItem*> before = Items();
    tool.Choose();
    const int y = Bass().BottomLine + 9 * 800 / view_->Zoom;
    ClickPage(X(), y);
    const TAdded added = AddedSince(before);
    ASSERT_NE(added.Item, nullptr);
    EXPECT_EQ(std::make_pair(added.Part, added.Measure), std::make_pair(-1, int(Bar1().MeasureIndex)));
    ExpectDrawnBeside(added);
    const int standing = test::StandingHeight(added.Item->ItemType, added.Box) + tool.Above * Score().Scale / 100;
    EXPECT_LE(std::abs(standing - y), (Bass().BottomLine - Bass().TopLine) / 4)
        << "within a staff space: drawn at " << standing << ", clicked at " << y;
    ASSERT_TRUE(main_->RunCommand("AUndo"));
  }
}

// A click at the foot of the page, below the band of its last system, is
// the last staff's, in the bar under it, as a click a few pixels below
// that staff is; it does not leave the mark where the cursor stood before.
TEST_P(MarkPlace, AMarkClickedAtThePagesFootBelongsToItsLastStaff) {
  NewSong();
  for (const int pixels : {4, 95, 110}) {
    SCOPED_TRACE(std::to_string(pixels) + " px below the last staff");
    const TQSCalcSystem& last = *Page().Systems.At(Page().SystemCount - 1);
    const TQSCalcStaff& staff = *Page().StaffRows.At(last.LastRow);
    ASSERT_EQ(staff.Staff, Piece().GetPart(1)->GetStaff(1));
    const TQSCalcMeasure& bar = *last.Measures.At(1);
    const int x = (bar.Box.Left + bar.Box.Right) / 2, measure = bar.MeasureIndex;
    const int y = staff.BottomLine + pixels * 800 / view_->Zoom;
    const TRect& paper = view_->Geometry().PageGrid.at(0).Rect;
    ASSERT_LT(y * view_->Zoom / 800, paper.Bottom - paper.Top) << "on the page";
    if (pixels > 4) ASSERT_GT(y, last.LowerBound) << "below the band of the last system";
    // The cursor elsewhere first: bar 1 of the voice.
    ClickPage(X(), Voice().TopLine);
    ASSERT_EQ(view_->CursorPosition.Part, 0);
    const std::set<const TQSItem*> before = Items();
    ChooseSymbol('F', TFSymbols::bForte);
    ClickPage(x, y);
    const TAdded added = AddedSince(before);
    ASSERT_NE(added.Item, nullptr);
    EXPECT_EQ(std::make_pair(added.Part, added.Measure), std::make_pair(1, measure)) << "part and bar";
    EXPECT_EQ(StaffOf(uint8_t(added.Item->StaffVoice())), 1) << "staff";
    // A mark in a bar after the music makes the empty bars before it
    // music, spaced closer: its bar may move up into a system with another
    // below it, which one far below its staff then stands nearer.
    if (pixels == 4) ExpectDrawnBeside(added);
    ASSERT_TRUE(main_->RunCommand("AUndo"));
    PressUntil(1, 'Q', [this] { return PaletteAt<TFSymbols>(1).DownTool() == TFSymbols::kButtonCount; });
  }
}

// With a second view of the score, where the cursor was last placed, and
// another window active (a floating palette's, say), a mark pressed into
// the main view goes where it was pressed there, not to the second view's
// cursor: the view pressed is the one the command acts in, before its
// focus comes.
TEST_P(MarkPlace, AMarkPressedIntoAViewGoesWhereItWasPressedThere) {
  NewSong();
  doc_->ToggleSecondWindow();
  td::ProcessMessages();
  auto* second = dynamic_cast<TQSWindow*>(doc_->SideEditor(TSideEditorKind::SecondView));
  ASSERT_NE(second, nullptr);
  second->SetFocus();
  td::ProcessMessages();
  ASSERT_EQ(Score().ActiveWindow(), static_cast<TQSWindowLink*>(second));
  ChooseSymbol('F', TFSymbols::bForte);
  TForm other(nullptr);
  other.SetBounds(GetParam().Width + 100, 100, 200, 200);
  td::ShowAndWait(other);
  const std::set<const TQSItem*> before = Items();
  const TPoint p = view_->Geometry().PageToScreen({X(), Bass().BottomLine + 9 * 800 / view_->Zoom}, 0);
  td::Click(*view_, p.X, p.Y);
  const TAdded added = AddedSince(before);
  ASSERT_NE(added.Item, nullptr);
  EXPECT_EQ(std::make_pair(added.Part, added.Measure), std::make_pair(1, int(Bar1().MeasureIndex))) << "part and bar";
  EXPECT_EQ(StaffOf(uint8_t(added.Item->StaffVoice())), 1) << "staff";
}

INSTANTIATE_TEST_SUITE_P(Windows, MarkPlace, ::testing::Values(TWindowSize{1000, 800}, TWindowSize{1600, 1000}),
                         [](const auto& info) {
                           return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

}  // namespace
