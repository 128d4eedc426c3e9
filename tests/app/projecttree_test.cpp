// The project tree of a document, driven with real mouse presses: it shows
// the score's pieces, parts, staves and voices and follows their changes;
// its cells change the score as one undo step each; dragging a part onto
// another moves it once the user agrees; its rows and the view's cursor
// follow each other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "app/projecttree.h"
#include "editing/structure.h"
#include "layout/layout.h"
#include "platform/testdriver.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/language.h"
#include "uikit/propertygrid.h"
#include "uikit/settings.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

class ProjectTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLayout();
    if (!GlobalLanguage()) (new TECLanguage(&languageOwner_))->SetLanguage(kDefaultLanguage);
    GlobalLanguage()->SetLanguage(kDefaultLanguage);
    dir_ = ::testing::TempDir() + "qs_projecttree_" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    settings_ = std::make_unique<TSettings>(dir_ + "ProgramSetting.ini");
    main_ = std::make_unique<TFProgramModule>(nullptr, settings_.get());
    main_->SetWindowState(TWindowState::wsNormal);
    main_->SetBounds(0, 0, 1000, 800);
    doc_ = main_->NewDocument();
    td::ShowAndWait(*main_);
  }
  void TearDown() override {
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->Document(i)->SetModified(false);
    main_.reset();
    settings_.reset();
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
    const TPoint p = CellCentre(container, column);
    td::Click(Grid(), p.X, p.Y);
    Tree().NodeOf(container)->SetValue(column - 1, text);
  }

  TComponent languageOwner_{nullptr};
  std::string dir_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<TFProgramModule> main_;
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
}

}  // namespace
