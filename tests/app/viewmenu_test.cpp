// The view's context menu, opened by a right click in the view: its
// Duration items show and set the Notes palette's entry value, the edits
// of the selected items show by their kind, and an edit whose dialog the
// program does not have does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "editing/pageobjects.h"
#include "layout/layout.h"
#include "palettes/notes.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "score/pageobjects.h"
#include "score/score.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/settings.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

class ViewMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLayout();
    if (!GlobalLanguage()) (new TECLanguage(&languageOwner_))->SetLanguage(kDefaultLanguage);
    GlobalLanguage()->SetLanguage(kDefaultLanguage);
    dir_ = ::testing::TempDir() + "qs_viewmenu_" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    settings_ = std::make_unique<TSettings>(dir_ + "ProgramSetting.ini");
    main_ = std::make_unique<TFProgramModule>(nullptr, settings_.get());
    main_->SetWindowState(TWindowState::wsNormal);
    main_->SetBounds(0, 0, 1000, 800);
    doc_ = main_->NewDocument();
    td::ShowAndWait(*main_);
    for (int i = 0; i < main_->ComponentCount() && !notes_; ++i) notes_ = dynamic_cast<TFNotes*>(main_->Components(i));
  }
  void TearDown() override {
    if (main_->CMWindow) main_->CMWindow->PressOutside();
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->Document(i)->SetModified(false);
    main_.reset();
    settings_.reset();
  }
  TECMenuItem* Item(const std::string& name) { return dynamic_cast<TECMenuItem*>(main_->FindComponent(name)); }
  // A right click into the view; the menu opens once the press is done.
  void RightClick() {
    TQSWindow& view = *doc_->QSWindow;
    td::Click(view, view.ClientWidth() / 2, view.ClientHeight() / 2, mbRight);
    td::ProcessMessages();
  }

  TComponent languageOwner_{nullptr};
  std::string dir_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<TFProgramModule> main_;
  TFFileEditor* doc_ = nullptr;
  TFNotes* notes_ = nullptr;
};

TEST_F(ViewMenuTest, TheDurationItemsShowAndSetTheEntryValue) {
  ASSERT_NE(notes_, nullptr);
  // Without a note value there is no Duration submenu.
  RightClick();
  ASSERT_TRUE(main_->CMWindow->Active());
  EXPECT_FALSE(Item("MIDuration")->Visible());
  main_->CMWindow->PressOutside();
  notes_->SetDuration(128);
  ASSERT_EQ(notes_->GetDuration(), 128);
  RightClick();
  ASSERT_TRUE(Item("MIDuration")->Visible());
  const char* items[] = {"MINote", "MINote2", "MINote4", "MINote8", "MINote16", "MINote32", "MINote64"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Item(items[i])->Checked(), i == 2) << items[i];
  // The eighth chosen: the palette's value, checked at the next opening.
  Item("MINote8")->OnClick(Item("MINote8"));
  main_->CMWindow->PressOutside();
  EXPECT_EQ(notes_->GetDuration(), 64);
  RightClick();
  EXPECT_TRUE(Item("MINote8")->Checked());
  EXPECT_FALSE(Item("MINote4")->Checked());
  // The captions are the interface language's.
  EXPECT_EQ(Item("MINote4")->Caption(), "Quarter");
  main_->CMWindow->PressOutside();
  main_->ADeutschExecute();
  EXPECT_EQ(Item("MINote4")->Caption(), "Viertel");
  EXPECT_EQ(Item("MIPoint")->Caption(), "Zeiger");
  main_->AEnglishExecute();
}

TEST_F(ViewMenuTest, ItemEditsShowByTheSelectionAndAMissingDialogDoesNothing) {
  TQSScore& score = doc_->Score();
  TQSWindow& view = *doc_->QSWindow;
  RightClick();
  EXPECT_FALSE(Item("MIEditText")->Visible());
  EXPECT_FALSE(Item("MIWindowSeparator0")->Visible());
  main_->CMWindow->PressOutside();
  // A page text selected: its edit shows, the others stay hidden.
  TQSItem* text = InsertText(score, 1600, 1200, {"Alt"}, "Arial", 14, 0, 0);
  ASSERT_NE(text, nullptr);
  const TQSCalcItem* element = FindLayoutElement(score, text, -1);
  ASSERT_NE(element, nullptr);
  const TRect box = view.Geometry().ElementClientBox(*element);
  const TPoint on{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
  // As in the view's own tests: edited in place and left, then clicked.
  td::DoubleClick(view, on.X, on.Y);
  td::PressKey(view, VK_ESCAPE);
  td::ProcessMessages();
  td::Click(view, on.X, on.Y);
  ASSERT_TRUE(view.SelectionHasKind(kind::Text));
  td::Click(view, on.X, on.Y, mbRight);
  td::ProcessMessages();
  ASSERT_TRUE(main_->CMWindow->Active());
  EXPECT_TRUE(Item("MIEditText")->Visible());
  EXPECT_TRUE(Item("MIEditText")->Enabled());
  EXPECT_TRUE(Item("MIWindowSeparator0")->Visible());
  EXPECT_FALSE(Item("MIEditTempo")->Visible());
  main_->CMWindow->PressOutside();
  // A tempo mark selected: its edit shows, greyed while no dialog is there,
  // and running it changes nothing.
  ASSERT_TRUE(main_->ItemEditors.find("AEditTempo") == main_->ItemEditors.end());
  main_->ItemEditors["AEditTempo"] = nullptr;
  const size_t undo = score.UndoList.size();
  main_->RunItemEdit("AEditTempo");
  EXPECT_EQ(score.UndoList.size(), undo);
  int edited = 0;
  main_->ItemEditors["AEditTempo"] = [&](TQSScore& s) { edited += &s == &score; };
  main_->RunItemEdit("AEditTempo");
  EXPECT_EQ(edited, 1);
}

}  // namespace
