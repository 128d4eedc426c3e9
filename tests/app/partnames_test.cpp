// A part's name beside its staves, as the musician names the part: in the
// part's properties, opened from the Composition menu or by a double click
// on the part's row of the project tree. The page shows the name the part
// now has; a part added to a piece whose parts show their names shows its
// own once it has one; a piece that shows none still shows none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "app/projecttree.h"
#include "dialogs/objectproperties.h"
#include "layout/layout.h"
#include "main_window_fixture.h"
#include "platform/testdriver.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/language.h"
#include "uikit/propertygrid.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

class PartNamesTest : public test::TMainWindowTest {
 protected:
  void SetUp() override {
    StartMainWindow("qs_partnames");
    td::ShowAndWait(*main_);
  }
  void TearDown() override {
    test::TMainWindowTest::TearDown();
    GlobalLanguage()->SetLanguage(kDefaultLanguage);
  }

  // The duet: a flute and a cello, their names beside their staves.
  TFFileEditor& OpenDuet() {
    TFFileEditor* doc = main_->OpenDocument(std::string(QS_TEST_DATA_DIR) + "/app/duet.xml", false);
    EXPECT_NE(doc, nullptr);
    return *doc;
  }

  // The part's properties, as the musician fills them: the name typed,
  // then OK.
  static std::function<void()> NamedInTheDialog(const std::string& name) {
    return [name] {
      ASSERT_TRUE(td::WaitForModal());
      TFPartProperties* dialog = nullptr;
      for (int i = 0; i < Screen().FormCount() && !dialog; ++i)
        if (auto* f = dynamic_cast<TFPartProperties*>(Screen().Forms(i)); f && f->Visible()) dialog = f;
      ASSERT_NE(dialog, nullptr);
      dialog->EName->SetText(name);
      td::Click(*dialog->BBOk, 3, 3);
    };
  }

  // Composition > Part properties at the cursor's part.
  void NameThroughTheMenu(TFFileEditor& doc, int part, const std::string& name) {
    doc.QSWindow->SetCursor(0, 0, part, 0, 0, 0, 0, 60);
    td::Later(NamedInTheDialog(name));
    ASSERT_TRUE(main_->RunCommand("APartProperties"));
  }

  // A double click on the part's row of the project tree.
  void NameThroughTheTree(TFFileEditor& doc, const TQSPart& part, const std::string& name) {
    TECPropertyView& grid = *doc.Tree().PVTracks;
    TECPropertyNode* node = doc.Tree().NodeOf(&part);
    ASSERT_NE(node, nullptr);
    const TRect r = grid.CellRect(TProjectTree::kName, grid.FixedRows() + node->RowIndex());
    td::Click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    td::Later(NamedInTheDialog(name));
    td::DoubleClick(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
};

// The full names of the part that the page shows beside its first system,
// each as its lines joined by "/", with where they stand: their box right
// of the page's left edge and left of the system, and vertically between
// the part's first staff's top and its last staff's bottom.
struct TShownName {
  std::string Text;
  bool BesideTheStaves = false;
};

std::vector<TShownName> ShownNames(const TQSScore& score, const TQSPart& part) {
  std::vector<TShownName> out;
  const TQSMeasure* first = part.GetMeasure(0);
  if (!first) return out;
  const TQSCalcStaff& top = test::StaffRowAt(*part.Piece(), 0, part.Index, 0);
  const TQSCalcStaff& bottom = test::StaffRowAt(*part.Piece(), 0, part.Index, part.StaffCount() - 1);
  const TQSCalcMeasure& slot = test::MeasureSlot(*part.Piece(), 0);
  for (const TQSItem* item : first->Items) {
    if (item->ItemType != kind::InstrumentName) continue;
    const auto& name = static_cast<const TQSLyric&>(*item);
    if (name.Fields.Flags & TQSLyric::kShortName) continue;
    const TQSCalcItem* e = FindLayoutElement(score, item, -1);
    if (!e) continue;
    TShownName shown;
    for (const std::string& line : name.Lines) shown.Text += (shown.Text.empty() ? "" : "/") + line;
    const int middle = (e->Box.Top + e->Box.Bottom) / 2;
    shown.BesideTheStaves = e->Box.Left >= 0 && e->Box.Right <= slot.Box.Left && middle >= top.TopLine &&
                            middle <= bottom.BottomLine;
    out.push_back(shown);
  }
  return out;
}

std::vector<std::string> Texts(const std::vector<TShownName>& names) {
  std::vector<std::string> out;
  for (const TShownName& n : names) out.push_back(n.Text + (n.BesideTheStaves ? "" : " (astray)"));
  return out;
}

// The imported duet's cello renamed in the German interface, through the
// tree and through the menu: the page shows the new name where the old one
// stood, and one undo step brings the old name back to the part and the
// page.
TEST_F(PartNamesTest, APartRenamedShowsItsNewNameBesideItsStaves) {
  GlobalLanguage()->SetLanguage("DEU");
  TFFileEditor& doc = OpenDuet();
  TQSScore& score = doc.Score();
  TQSPart& cello = *score.GetPiece(0)->GetPart(1);
  ASSERT_EQ(Texts(ShownNames(score, cello)), (std::vector<std::string>{"Cello"}));

  NameThroughTheTree(doc, cello, "Πλήκτρα");
  EXPECT_EQ(cello.Name, "Πλήκτρα");
  EXPECT_EQ(Texts(ShownNames(score, cello)), (std::vector<std::string>{"Πλήκτρα"}));
  EXPECT_EQ(Texts(ShownNames(score, *score.GetPiece(0)->GetPart(0))), (std::vector<std::string>{"Flute"}));

  NameThroughTheMenu(doc, 1, "Violoncello");
  EXPECT_EQ(Texts(ShownNames(score, cello)), (std::vector<std::string>{"Violoncello"}));

  score.Undo(1);
  EXPECT_EQ(cello.Name, "Πλήκτρα");
  EXPECT_EQ(Texts(ShownNames(score, cello)), (std::vector<std::string>{"Πλήκτρα"}));
}

// Composition > Add part, then the new part named in its properties: in
// the duet, whose parts show their names, the new part shows its own in
// its neighbours' letters; renamed to nothing, it shows none again. In a
// new score, whose one part shows no name, naming a part adds none.
TEST_F(PartNamesTest, APartAddedShowsItsNameWhereThePiecesPartsShowTheirs) {
  TFFileEditor& doc = OpenDuet();
  TQSScore& score = doc.Score();
  doc.QSWindow->SetCursor(0, 0, 1, 0, 0, 0, 0, 60);
  ASSERT_TRUE(main_->RunCommand("AAddPart"));
  ASSERT_EQ(score.GetPiece(0)->PartCount(), 3);
  TQSPart& added = *score.GetPiece(0)->GetPart(2);
  EXPECT_TRUE(ShownNames(score, added).empty()) << "a part without a name shows none";

  NameThroughTheMenu(doc, 2, "Tenor");
  EXPECT_EQ(Texts(ShownNames(score, added)), (std::vector<std::string>{"Tenor"}));
  const auto look = [](const TQSPart& part) {
    for (const TQSItem* item : part.GetMeasure(0)->Items)
      if (item->ItemType == kind::InstrumentName) {
        const auto& name = static_cast<const TQSLyric&>(*item);
        return name.FontName + " " + std::to_string(name.Fields.FontSize) + " " +
               std::to_string(name.Fields.FontStyle) + " " + std::to_string(name.Fields.Color);
      }
    return std::string("none");
  };
  EXPECT_EQ(look(added), look(*score.GetPiece(0)->GetPart(1)));

  NameThroughTheMenu(doc, 2, "");
  EXPECT_TRUE(ShownNames(score, added).empty()) << "a part without a name shows none";
  for (const TQSItem* item : added.GetMeasure(0)->Items) EXPECT_NE(item->ItemType, kind::InstrumentName);

  TFFileEditor* fresh = main_->NewDocument();
  ASSERT_NE(fresh, nullptr);
  NameThroughTheMenu(*fresh, 0, "Flute");
  EXPECT_EQ(fresh->Score().GetPiece(0)->GetPart(0)->Name, "Flute");
  EXPECT_TRUE(ShownNames(fresh->Score(), *fresh->Score().GetPiece(0)->GetPart(0)).empty());
}

}  // namespace
