// The project tree of a document, driven with real mouse presses: it shows
// the score's pieces, parts, staves and voices and follows their changes;
// its cells change the score as one undo step each; dragging a part onto
// another moves it once the user agrees; its rows and the view's cursor
// follow each other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "main_window_fixture.h"
#include "app/projecttree.h"
#include "editing/containersettings.h"
#include "editing/structure.h"
#include "layout/layout.h"
#include "palettes/symbolpickers.h"
#include "playback/midiports.h"
#include "playback/noteports.h"
#include "platform/testdriver.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/language.h"
#include "uikit/menuitem.h"
#include "uikit/pagecontrol.h"
#include "uikit/propertygrid.h"
#include "uikit/settings.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// An output port that writes down the messages it is given, as
// "status data1 data2" in hex.
class TRecordingPort : public TMidiOutput {
 public:
  std::string Device() const override { return "recording"; }
  std::vector<std::string> Taken() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  int DoOpen() override { return 0; }
  void DoClose() override {}
  void SendShort(const uint8_t* m, size_t size) override {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", m[0], size > 1 ? m[1] : 0, size > 2 ? m[2] : 0);
    std::lock_guard lock(mutex_);
    lines_.push_back(text);
  }
  void SendSysEx(const uint8_t*, size_t) override {}

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The shown form of a class.
template <class C>
C* ShownForm() {
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (auto* f = dynamic_cast<C*>(Screen().Forms(i)); f && f->Visible()) return f;
  return nullptr;
}

class ProjectTreeTest : public test::TMainWindowTest {
 protected:
  void SetUp() override {
    StartMainWindow("qs_projecttree");
    doc_ = main_->NewDocument();
    td::ShowAndWait(*main_);
  }

  TQSScore& Score() { return doc_->Score(); }
  TProjectTree& Tree() { return doc_->Tree(); }
  TECPropertyView& Grid() { return *doc_->Tree().PVTracks; }
  TQSPart* Part(int index) { return Score().GetPiece(0)->GetPart(index); }

  // The rows as "caption|values" lines, one per row shown.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int r = 0;; ++r) {
      TECPropertyNode* node = Grid().GetRowNode(r);
      if (!node) break;
      std::string line = std::string(node->Level(), ' ') + node->Caption();
      for (int c = TProjectTree::kInstrument; c <= TProjectTree::kPan; ++c) {
        if (!node->GetCellVisible(c)) continue;
        const TPropValue v = node->GetValue(c - 1);
        line += "|" + (std::holds_alternative<bool>(v) ? std::string(std::get<bool>(v) ? "x" : "o") : PropValueToText(v));
      }
      out.push_back(line);
    }
    return out;
  }
  // The centre of a cell of a node's row, in the grid's client coordinates.
  TPoint CellCentre(const TObject* container, int column) {
    TECPropertyNode* node = Tree().NodeOf(container);
    EXPECT_NE(node, nullptr);
    const TRect r = Grid().CellRect(column, Grid().FixedRows() + (node ? node->RowIndex() : 0));
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  // A value typed into a cell of the row, as its in-place editor leaves it.
  void TypeInto(const TObject* container, int column, const std::string& text) {
    // The name first: a column widened by the current cell's button narrows
    // again, and the cell lies where it is drawn.
    const TPoint name = CellCentre(container, TProjectTree::kName);
    td::Click(Grid(), name.X, name.Y);
    const TPoint p = CellCentre(container, column);
    td::Click(Grid(), p.X, p.Y);
    Tree().NodeOf(container)->SetValue(column - 1, text);
  }

  TFFileEditor* doc_ = nullptr;
};

TEST_F(ProjectTreeTest, TheTreeShowsTheScoreAndFollowsItsChanges) {
  Part(0)->SetName("Flute");
  TQSPart* second = Score().AddPart();
  ASSERT_NE(second, nullptr);
  second->SetChannel(9);
  const std::string file = dir_ + "drums.sfd";
  doc_->SaveToFile(file, TDocumentFormat::Native);
  doc_->LoadScore(file);
  // A nameless part read on the drums' channel is the drums.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Piece 1", " Flute|0|0|o|--|--", "  Staff 1|o", "   Voice 1|--|0|o",
                                              " Drums|0|9|o|--|--", "  Staff 1|o", "   Voice 1|--|0|o"}));
  // Its program changed, it is called by its instrument.
  Part(1)->SetInstrument(40);
  EXPECT_EQ(Rows()[4], " Violin|40|9|o|--|--");
  // Staves added and taken back.
  doc_->QSWindow->SetCursor(0, 0, 1, 0, 0, 0, 0, 60);
  AddStaff(Score());
  EXPECT_EQ(Rows().size(), 9u);
  EXPECT_EQ(Rows()[7], "  Staff 2|o");
  Score().Undo(1);
  EXPECT_EQ(Rows().size(), 7u);
  // A piece added: its part's row shows the channel the part plays on.
  for (TQSPart* added : {Score().AddPart(), AddPiece(Score())->GetPart(0)}) {
    ASSERT_NE(Tree().NodeOf(added), nullptr);
    EXPECT_EQ(PropValueToText(Tree().NodeOf(added)->GetValue(TProjectTree::kChannel - 1)),
              std::to_string(added->Channel()));
  }
}

TEST_F(ProjectTreeTest, CellsChangeTheScoreAsOneUndoStepEach) {
  TQSPart* part = Part(0);
  TQSVoice* voice = part->GetStaff(0)->GetVoice(0);
  struct TCase {
    const char* What;
    bool OnVoice;
    int Column;
    const char* Typed;  // nullptr: the mute cell is clicked
    int Expected;       // the setting afterwards; -2: unchanged
    const char* Shown;
  };
  const TCase cases[] = {
      {"part muted by a click", false, TProjectTree::kMute, nullptr, 1, "x"},
      {"volume typed", false, TProjectTree::kVolume, "100", 100, "100"},
      {"pan typed", false, TProjectTree::kPan, "5", 5, "5"},
      {"channel chosen", false, TProjectTree::kChannel, "3", 3, "3"},
      {"not a number", false, TProjectTree::kVolume, "loud", -2, "100"},
      {"voice left to its part's program", true, TProjectTree::kInstrument, "-", -2, "--"},
      {"voice given a program", true, TProjectTree::kInstrument, "73", 73, "73"},
      {"voice muted by a click", true, TProjectTree::kMute, nullptr, 1, "x"},
  };
  auto setting = [](int column) {
    switch (column) {
      case TProjectTree::kInstrument: return TContainerSetting::Instrument;
      case TProjectTree::kChannel: return TContainerSetting::Channel;
      case TProjectTree::kMute: return TContainerSetting::Mute;
      case TProjectTree::kVolume: return TContainerSetting::Volume;
      default: return TContainerSetting::Pan;
    }
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TObject* target = c.OnVoice ? static_cast<TObject*>(voice) : static_cast<TObject*>(part);
    const int before = ContainerSetting(*target, setting(c.Column));
    const size_t undo = Score().UndoList.size();
    if (c.Typed) {
      TypeInto(target, c.Column, c.Typed);
    } else {
      const TPoint p = CellCentre(target, c.Column);
      td::Click(Grid(), p.X, p.Y);
    }
    const int after = ContainerSetting(*target, setting(c.Column));
    const TPropValue shown = Tree().NodeOf(target)->GetValue(c.Column - 1);
    EXPECT_EQ(std::holds_alternative<bool>(shown) ? std::string(std::get<bool>(shown) ? "x" : "o")
                                                   : PropValueToText(shown),
              c.Shown);
    if (c.Expected == -2) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(Score().UndoList.size(), undo);
      continue;
    }
    EXPECT_EQ(after, c.Expected);
    ASSERT_EQ(Score().UndoList.size(), undo + 1);
    Score().Undo(1);
    EXPECT_EQ(ContainerSetting(*target, setting(c.Column)), before);
    EXPECT_EQ(Tree().NodeOf(target)->GetValue(c.Column - 1),
              c.Column == TProjectTree::kMute ? TPropValue(before != 0) : TPropValue(Tree().CellText(target, c.Column)))
        << "the tree shows what undo brought back";
    Score().Redo(1);
    EXPECT_EQ(ContainerSetting(*target, setting(c.Column)), c.Expected);
  }
}

// Keys typed after a click on a part's program, volume or pan cell are
// the cell's new value, digits that are a tool page's keys too.
TEST_F(ProjectTreeTest, KeysTypedIntoAClickedCellAreItsValue) {
  TQSPart* part = Part(0);
  for (const auto& [column, setting] : {std::pair{TProjectTree::kInstrument, TContainerSetting::Instrument},
                                        std::pair{TProjectTree::kVolume, TContainerSetting::Volume},
                                        std::pair{TProjectTree::kPan, TContainerSetting::Pan}}) {
    SCOPED_TRACE(column);
    const TPoint name = CellCentre(part, TProjectTree::kName);
    td::Click(Grid(), name.X, name.Y);
    const TPoint p = CellCentre(part, column);
    td::Click(Grid(), p.X, p.Y);
    td::TypeText(Grid(), "100\r");
    EXPECT_EQ(ContainerSetting(*part, setting), 100);
    EXPECT_EQ(Tree().CellText(part, column), "100");
  }
}

// Two parts; the second's name dragged onto the first's row: the question
// names the first, Yes moves the second above it, No leaves the order.
TEST_F(ProjectTreeTest, APartDraggedOntoAnotherMovesThereOnceTheUserAgrees) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    doc_ = main_->NewDocument();
    td::ProcessMessages();
    Part(0)->SetName("Oboe");
    ASSERT_NE(Score().AddPart(), nullptr);
    Part(1)->SetName("Horn");
    std::vector<std::string> asked;
    Tree().Confirm = [&](const std::string& title, const std::string& question) {
      asked.push_back(title + ": " + question);
      return yes;
    };
    TQSPart* horn = Part(1);
    const TPoint from = CellCentre(horn, TProjectTree::kName);
    const TPoint onto = CellCentre(Part(0), TProjectTree::kName);
    td::MouseDown(Grid(), from.X, from.Y);
    td::MouseMove(Grid(), from.X, from.Y - 6);
    td::MouseMove(Grid(), onto.X, onto.Y);
    td::MouseUp(Grid(), onto.X, onto.Y);
    EXPECT_EQ(asked, std::vector<std::string>{"Move: Move the part to \"Oboe\"?"});
    EXPECT_EQ(Part(0)->Name, yes ? "Horn" : "Oboe");
    EXPECT_EQ(Part(1)->Name, yes ? "Oboe" : "Horn");
    EXPECT_EQ(Rows()[1].substr(0, 5), yes ? " Horn" : " Oboe");
    EXPECT_FALSE(Grid().Dragging());
  }
}

// The tree's own menu moves the row it was opened on; Edit > Move up
// moves the cursor's staff or part. A part of two staves, its second staff
// chosen in the tree: the menu moves the part, not the staff.
TEST_F(ProjectTreeTest, TheTreeMenusMovesTakeTheRowTheMenuWasOpenedOn) {
  Part(0)->SetName("Oboe");
  ASSERT_NE(Score().AddPart(), nullptr);
  Part(1)->SetName("Piano");
  td::ProcessMessages();
  TQSPart* piano = Part(1);
  Grid().SelectNode(Tree().NodeOf(piano));
  ASSERT_NE(AddStaff(Score()), nullptr);
  td::ProcessMessages();
  ASSERT_EQ(piano->StaffCount(), 2);
  Grid().SelectNode(Tree().NodeOf(piano));
  auto* up = dynamic_cast<TECMenuItem*>(main_->FindComponent("CMTracksMoveUp"));
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->Caption(), "Move up");
  up->OnClick(up);
  EXPECT_EQ(Part(0)->Name, "Piano");
  EXPECT_EQ(Part(1)->Name, "Oboe");
  EXPECT_EQ(Part(0)->StaffCount(), 2);
  Score().Undo(1);
  EXPECT_EQ(Part(0)->Name, "Oboe");
}

TEST_F(ProjectTreeTest, DropsAreTakenOnlyWhereTheContainerMayGo) {
  ASSERT_NE(Score().AddPart(), nullptr);
  TQSPiece* piece = Score().GetPiece(0);
  TQSStaff* onlyStaff = Part(0)->GetStaff(0);
  TQSVoice* onlyVoice = onlyStaff->GetVoice(0);
  // The only staff of a part and the only voice of a staff stay; a piece
  // is never dragged; a part goes onto a piece or a part only.
  EXPECT_TRUE(Tree().CanDrop(Part(1), Part(0)));
  EXPECT_TRUE(Tree().CanDrop(Part(1), piece));
  EXPECT_FALSE(Tree().CanDrop(Part(1), onlyStaff));
  EXPECT_FALSE(Tree().CanDrop(onlyStaff, Part(1)));
  EXPECT_FALSE(Tree().CanDrop(onlyVoice, Part(1)->GetStaff(0)));
  EXPECT_FALSE(Tree().CanDrop(piece, Part(0)));
  bool asked = false;
  Tree().Confirm = [&](const std::string&, const std::string&) { return asked = true; };
  EXPECT_FALSE(Tree().Drop(onlyStaff, Part(1)));
  EXPECT_FALSE(asked);
}

TEST_F(ProjectTreeTest, ARowChosenMovesTheCursorAndTheCursorChoosesItsVoiceRow) {
  ASSERT_NE(Score().AddPart(), nullptr);
  TQSWindow& view = *doc_->QSWindow;
  TQSVoice* second = Part(1)->GetStaff(0)->GetVoice(0);
  const TPoint p = CellCentre(second, TProjectTree::kName);
  td::Click(Grid(), p.X, p.Y);
  EXPECT_EQ(view.CursorPosition.Part, 1);
  EXPECT_EQ(Tree().ObjectOf(Grid().GetSelectedNode()), second);
  // The cursor moved in the view: the tree selects that voice's row.
  view.SetCursor(0, 0, 0, 0, 0, 0, 0, view.CursorLine());
  view.DoActiveChanged(Part(0)->GetStaff(0)->GetVoice(0));
  EXPECT_EQ(Tree().ObjectOf(Grid().GetSelectedNode()), Part(0)->GetStaff(0)->GetVoice(0));
}

// A piece or part that goes with the cursor in it takes its rows along; the
// row chosen then is the voice the cursor was put back on, so that the
// tree's menu acts where the tree shows.
TEST_F(ProjectTreeTest, WhenTheCursorsContainerGoesTheTreeChoosesWhereTheCursorLands) {
  const struct {
    const char* what;
    std::function<void()> setUp, remove;
  } cases[] = {
      {"Delete piece", [&] { AddPiece(Score()); }, [&] { main_->RunCommand("ADeletePiece"); }},
      {"undo of Add piece", [&] { AddPiece(Score()); }, [&] { main_->RunCommand("AUndo"); }},
      {"Delete part", [] {}, [&] { main_->RunCommand("ADeletePart"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc_ = main_->NewDocument();
    // Two parts: the row before the going one is not where the cursor lands.
    ASSERT_NE(Score().AddPart(), nullptr);
    c.setUp();
    // The cursor in the last piece's first part, and the tree on its row.
    doc_->QSWindow->SetCursor(0, Score().PieceCount() - 1, 0, 0, 0, 0, 0, 60);
    doc_->QSWindow->DoActiveChanged(Score().CurrentVoice());
    td::ProcessMessages();
    ASSERT_EQ(Tree().ObjectOf(Grid().GetSelectedNode()), Score().CurrentVoice());
    c.remove();
    td::ProcessMessages();
    ASSERT_NE(Score().CurrentVoice(), nullptr);
    EXPECT_EQ(Tree().ObjectOf(Grid().GetSelectedNode()), Score().CurrentVoice());
  }
}

// The instrument cell's picker: Test sends the chosen program and its
// test note (40 for a violin) on the first channel to the program's MIDI
// output; Cancel keeps the part's instrument.
TEST_F(ProjectTreeTest, TheInstrumentPickersTestSoundsOnTheMidiOutput) {
  auto port = std::make_unique<TRecordingPort>();
  TRecordingPort* recording = port.get();
  main_->Ports().Output = std::move(port);
  const TPoint cell = CellCentre(Part(0), TProjectTree::kInstrument);
  td::Click(Grid(), cell.X, cell.Y);
  ASSERT_EQ(Grid().Col(), TProjectTree::kInstrument);
  td::Later([] {
    ASSERT_TRUE(td::WaitForModal());
    TFChooseTembr* chooser = ShownForm<TFChooseTembr>();
    ASSERT_NE(chooser, nullptr);
    chooser->SetTembr(40);
    td::Click(*chooser->BBTest, 5, 5);
    td::Click(*chooser->BBCancel, 5, 5);
  });
  Grid().OnEditButtonClick(&Grid());  // the cell's button
  const std::vector<std::string> sent = recording->Taken();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], "C0 28 00");
  EXPECT_EQ(sent[1], "80 28 40") << "a key still sounding is struck again";
  EXPECT_EQ(sent[2], "90 28 40");
  EXPECT_EQ(Part(0)->Fields.Instrument, 0);
}

// The tree at its first width shows every column whole, its pan column
// last, in every language: with one part and with ten (whose rows need the
// scroll bar), while the current cell is in a column with a button (which
// widens the column for it), and after the tree is made wider.
TEST_F(ProjectTreeTest, ThePanColumnEndsInsideTheTree) {
  const TECPropertyView& grid = Grid();
  auto panEnd = [&](const char* when) {
    const int bar = grid.VertScrollBarControl() && grid.VertScrollBarControl()->Visible()
                        ? grid.VertScrollBarControl()->Width()
                        : 0;
    const TRect pan = grid.CellRect(TProjectTree::kPan, 0);
    EXPECT_GT(pan.Width(), 20) << when;
    EXPECT_LE(pan.Right, grid.ClientWidth() - bar) << when;
  };
  for (int parts : {1, 10}) {
    while (Score().GetPiece(0)->PartCount() < parts) ASSERT_NE(Score().AddPart(), nullptr);
    for (const char* language : {"ENU", "DEU", "FRA", "ITA", "RUS"}) {
      SCOPED_TRACE(std::string(language) + ", parts: " + std::to_string(parts));
      GlobalLanguage()->SetLanguage(language);
      panEnd("at first");
      for (int column : {TProjectTree::kInstrument, TProjectTree::kChannel, TProjectTree::kPan}) {
        const TPoint cell = CellCentre(Part(0), column);
        td::Click(Grid(), cell.X, cell.Y);
        panEnd("with the current cell in a column with a button");
      }
    }
  }
  GlobalLanguage()->SetLanguage(kDefaultLanguage);
  Grid().SetWidth(Grid().Width() + 60);
  panEnd("wider");
  EXPECT_GE(grid.ColWidths(TProjectTree::kName), 114);
}

// With two scores open, the tree shown after the interface language changes
// is the shown score's: a row clicked where the window shows it moves the
// cursor of that score and leaves the other's where it was, whichever score
// is shown, also when the other one was shown just before.
TEST_F(ProjectTreeTest, AfterALanguageChangeTheTreeShownIsTheShownScoresOwn) {
  ASSERT_NE(Score().AddPart(), nullptr);
  TFFileEditor* first = doc_;
  TFFileEditor* second = main_->NewDocument();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->Score().AddPart(), nullptr);
  td::ProcessMessages();
  for (TFFileEditor* shown : {first, second})
    for (bool otherJustShown : {false, true})
      for (const char* command : {"ADeutsch", "ARussian", "AEnglish"}) {
        TFFileEditor* other = shown == first ? second : first;
        SCOPED_TRACE(std::string(command) + (shown == first ? ", first shown" : ", second shown") +
                     (otherJustShown ? ", the other shown before" : ""));
        for (TFFileEditor* d : {first, second}) d->QSWindow->SetCursor(0, 0, 1, 0, 0, 0, 0, 60);
        if (otherJustShown) main_->PCFiles->SetActivePage(other->Sheet);
        main_->PCFiles->SetActivePage(shown->Sheet);
        td::ProcessMessages();
        main_->RunCommand(command);
        td::ProcessMessages();
        ASSERT_EQ(main_->ActiveEditor(), shown);
        // The first part's row as the shown tree lays it out, clicked at
        // that place of the main window.
        TProjectTree& tree = shown->Tree();
        TECPropertyNode* node = tree.NodeOf(shown->Score().GetPiece(0)->GetPart(0));
        ASSERT_NE(node, nullptr);
        const TRect r = tree.PVTracks->CellRect(TProjectTree::kName, tree.PVTracks->FixedRows() + node->RowIndex());
        const TPoint at = main_->ScreenToClient(tree.PVTracks->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
        td::Click(*main_, at.X, at.Y);
        EXPECT_EQ(shown->QSWindow->CursorPosition.Part, 0);
        EXPECT_EQ(other->QSWindow->CursorPosition.Part, 1);
      }
  GlobalLanguage()->SetLanguage(kDefaultLanguage);
}

}  // namespace
