// The view's context menu, opened by a right click in the view: its
// Duration items show and set the Notes palette's entry value, the edits
// of the selected items show by their kind, and an edit without a dialog
// does nothing. The edits of tempo marks, chord symbols, grace notes,
// barres and harmonics open their dialogs with the item's values, from the
// menu and on a double click; OK writes one undo step, Esc nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/fileeditor.h"
#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "main_window_fixture.h"
#include "chords/chorddialogs.h"
#include "editing/chords.h"
#include "editing/entry.h"
#include "editing/marks.h"
#include "editing/pageobjects.h"
#include "layout/layout.h"
#include "palettes/markproperties.h"
#include "palettes/notes.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/settings.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

class ViewMenuTest : public test::TMainWindowTest {
 protected:
  void SetUp() override {
    StartMainWindow("qs_viewmenu");
    doc_ = main_->NewDocument();
    td::ShowAndWait(*main_);
    for (int i = 0; i < main_->ComponentCount() && !notes_; ++i) notes_ = dynamic_cast<TFNotes*>(main_->Components(i));
  }
  void TearDown() override {
    if (main_->CMWindow) main_->CMWindow->PressOutside();
    TMainWindowTest::TearDown();
  }

  TECMenuItem* Item(const std::string& name) { return dynamic_cast<TECMenuItem*>(main_->FindComponent(name)); }
  // A right click into the view; the menu opens once the press is done.
  void RightClick() {
    TQSWindow& view = *doc_->QSWindow;
    td::Click(view, view.ClientWidth() / 2, view.ClientHeight() / 2, mbRight);
    td::ProcessMessages();
  }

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
  main_->Commands().Service.ADeutschExecute();
  EXPECT_EQ(Item("MINote4")->Caption(), "Viertel");
  EXPECT_EQ(Item("MIPoint")->Caption(), "Zeiger");
  main_->Commands().Service.AEnglishExecute();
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
  // An edit without its dialog is greyed and changes nothing.
  main_->ItemEditors["AEditText"] = nullptr;
  td::Click(view, on.X, on.Y, mbRight);
  td::ProcessMessages();
  EXPECT_TRUE(Item("MIEditText")->Visible());
  EXPECT_FALSE(Item("MIEditText")->Enabled());
  main_->CMWindow->PressOutside();
  const size_t undo = score.UndoList.size();
  main_->Commands().View.RunItemEdit("AEditText");
  EXPECT_EQ(score.UndoList.size(), undo);
  int edited = 0;
  main_->ItemEditors["AEditTempo"] = [&](TQSScore& s) { edited += &s == &score; };
  main_->Commands().View.RunItemEdit("AEditTempo");
  EXPECT_EQ(edited, 1);
}

// Answers the dialog of type T once it is the active form: it opens from
// the menu's click or from a queued call inside whichever message loop
// runs then, so this looks for it from the loop every 20 ms (while armed,
// at most 150 times) instead of waiting in a loop of its own.
template <class T>
void WhenActive(std::function<void(T&)> answer, std::shared_ptr<bool> armed, int tries = 150) {
  td::Later([answer, armed, tries] {
    if (!*armed) return;
    if (auto* dialog = dynamic_cast<T*>(Screen().ActiveForm()); dialog && td::WaitForModal()) {
      *armed = false;
      answer(*dialog);
    } else if (tries > 0) {
      WhenActive<T>(answer, armed, tries - 1);
    }
  }, 20);
}

// The first item of the kind in the first measure or its column (undo
// may have made the items anew); a grace note stands for its group.
TQSItem* FirstOfKind(TQSScore& score, int k) {
  TQSPiece* piece = score.GetPiece(0);
  for (TQSItem* item : piece->GetPart(0)->GetMeasure(0)->Items) {
    if (item->ItemType == k) return item;
    if (auto* group = dynamic_cast<TQSVorschlag*>(item); group && k == kind::Note) return group->GetNote(0);
  }
  if (TQSColumn* column = piece->GetColumn(0))
    for (TQSItem* item : column->Items)
      if (item->ItemType == k) return item;
  return nullptr;
}

// The laid-out element of an item: a note's head, or the element that
// stands for the item in its measure.
const TQSCalcItem* ElementOf(TQSItem* item) {
  if (auto* note = dynamic_cast<TQSNote*>(item)) return note->HeadElement;
  if (item->LayoutLink) return item->LayoutLink;
  auto* slot = item->GetMeasure() ? dynamic_cast<TQSCalcMeasure*>(item->GetMeasure()->MeasureRecord()) : nullptr;
  for (int i = 0; slot && i < slot->ItemCount; ++i)
    if (slot->Items.At(i)->Item == item) return slot->Items.At(i);
  return nullptr;
}

// What the edits change, as one text per kind.
std::string MarkValues(TQSItem* item) {
  auto* mark = dynamic_cast<TQSMark*>(item);
  if (!mark) return "none";
  return std::to_string(mark->Fields.Kind) + " " + std::to_string(mark->Fields.Value) + " " +
         std::to_string(mark->Fields.Style) + " " + std::to_string(mark->LineStyle);
}
std::string ChordValues(TQSItem* item) {
  auto* chord = dynamic_cast<TQSChord*>(item);
  if (!chord) return "none";
  std::string out;
  for (const TQSChordFragment& f : chord->Patterns) out += f.Text + "@" + std::to_string(f.Fields.Level) + " ";
  return out;
}
std::string GraceValues(TQSItem* note) {
  TQSVorschlag* group = note ? static_cast<TQSNote*>(note)->GraceGroup() : nullptr;
  if (!group) return "none";
  return std::to_string(group->Fields.Flags) + " " + std::to_string(group->Fields.Duration) + " " +
         std::to_string(group->Fields.Spacing);
}

// One kind of item: how it is entered at the score's start, the kind its
// element is found by, its menu item, its values, and the dialog's answer
// (OK with new values, or Esc) with what the dialog showed when it opened.
struct TItemEditCase {
  const char* Name;
  int Kind;  // the item's kind (kind::Note: a grace note)
  const char* MenuItem;
  std::function<void(TQSScore&)> Enter;
  std::function<std::string(TQSItem*)> Values;
  // Arms the answer; shown gets what the dialog showed.
  std::function<void(bool ok, std::string& shown, std::shared_ptr<bool> armed)> Answer;
  std::string Before, Shown, After;
};

template <class T>
void AnswerWith(bool ok, std::string& shown, std::shared_ptr<bool> armed, std::function<std::string(T&)> read,
                std::function<void(T&)> change, std::function<TButton*(T&)> okButton) {
  WhenActive<T>([=, &shown](T& dialog) {
    shown = read(dialog);
    if (!ok) {
      td::KeyToModal(VK_ESCAPE);
      if (dialog.ModalResult() == mrNone) {
        ADD_FAILURE() << "Esc left the dialog open";
        dialog.SetModalResult(mrCancel);
      }
      return;
    }
    change(dialog);
    td::Click(*okButton(dialog), 5, 5);
  }, armed);
}

std::vector<TItemEditCase> ItemEditCases() {
  std::vector<TItemEditCase> cases;
  cases.push_back({"tempo", kind::Tempo, "MIEditTempo",
                   [](TQSScore& s) { InsertColumnMark(s, kind::Tempo, 2, 100, 0, 0); }, MarkValues,
                   [](bool ok, std::string& shown, std::shared_ptr<bool> armed) {
                     AnswerWith<TFTempoProperties>(
                         ok, shown, armed,
                         [](TFTempoProperties& d) {
                           return std::to_string(d.GetNoteValue()) + " " + std::to_string(d.GetTempo());
                         },
                         [](TFTempoProperties& d) {
                           td::Click(*d.Notes[3], 5, 5);
                           d.ETempo->SetText("");
                           td::TypeText(*d.ETempo, "132");
                         },
                         [](TFTempoProperties& d) { return d.BBOk; });
                   },
                   "2 100 0 2", "2 100", "3 132 0 2"});
  cases.push_back({"chord", kind::Chord, "MIEditChord",
                   [](TQSScore& s) {
                     std::vector<TQSChordFragment> names(1);
                     names[0].Text = "C";
                     SetChordSymbol(s, {}, &names, 0);
                   },
                   ChordValues,
                   [](bool ok, std::string& shown, std::shared_ptr<bool> armed) {
                     AnswerWith<TFChordEditor>(
                         ok, shown, armed,
                         [](TFChordEditor& d) {
                           std::string out;
                           for (const TQSChordFragment& f : d.GetFragments()) out += f.Text + " ";
                           return out;
                         },
                         [](TFChordEditor& d) {
                           std::vector<TQSChordFragment> names(2);
                           names[0].Text = "G";
                           names[1].Text = "m7";
                           names[1].Fields.Level = -1;
                           d.SetFragments(names);
                         },
                         [](TFChordEditor& d) { return d.BBSave; });
                   },
                   "C@0 ", "C ", "G@0 m7@-1 "});
  cases.push_back({"grace note", kind::Note, "MIEditVorschlag",
                   [](TQSScore& s) {
                     InsertGraceNote(s, 5, 0, 64, 0, 0, 0, false, {}, 0, 0);
                   },
                   GraceValues,
                   [](bool ok, std::string& shown, std::shared_ptr<bool> armed) {
                     AnswerWith<TFVorschlagProperties>(
                         ok, shown, armed,
                         [](TFVorschlagProperties& d) {
                           return std::to_string(d.GetBefore()) + " " + std::to_string(d.GetShort()) + " " +
                                  std::to_string(d.GetDuration()) + " " + std::to_string(d.GetNoteInterval());
                         },
                         [](TFVorschlagProperties& d) {
                           td::Click(*d.RBAfter, 5, 5);
                           td::Click(*d.RBShort, 5, 5);
                           d.SetDuration(32);
                           d.SetNoteInterval(3);
                         },
                         [](TFVorschlagProperties& d) { return d.BBOk; });
                   },
                   "0 0 0", "1 0 0 0", "17 32 3"});
  cases.push_back({"barre", kind::Barre, "MIEditBarre",
                   [](TQSScore& s) { InsertMark(s, kind::Barre, 5, 0, BarreStyle(1, 3, false), 0, 2); },
                   MarkValues,
                   [](bool ok, std::string& shown, std::shared_ptr<bool> armed) {
                     AnswerWith<TFBarreProperties>(
                         ok, shown, armed,
                         [](TFBarreProperties& d) {
                           return std::to_string(d.GetFret()) + " " + std::to_string(d.GetBarreStyle()) + " " +
                                  std::to_string(d.LineStyle);
                         },
                         [](TFBarreProperties& d) {
                           d.SetFret(7);
                           td::Click(*d.RBType[2], 5, 5);
                           td::Click(*d.CBBrackets, 5, 5);
                           d.LineStyle = 4;  // as the line-style chooser does
                         },
                         [](TFBarreProperties& d) { return d.BBOk; });
                   },
                   "5 0 19 2", "5 19 2", "7 0 163 4"});
  cases.push_back({"harmonic", kind::Flageolet, "MIEditFlajolet",
                   [](TQSScore& s) { InsertMark(s, kind::Flageolet, 4, 256, 0, 0, 1); }, MarkValues,
                   [](bool ok, std::string& shown, std::shared_ptr<bool> armed) {
                     AnswerWith<TFFlajoletProperties>(
                         ok, shown, armed,
                         [](TFFlajoletProperties& d) {
                           return std::to_string(d.GetFret()) + " " + std::to_string(d.GetContinue()) + " " +
                                  std::to_string(d.LineStyle);
                         },
                         [](TFFlajoletProperties& d) {
                           td::Click(*d.Frets[11], 5, 5);
                           td::Click(*d.CBContinue, 5, 5);
                         },
                         [](TFFlajoletProperties& d) { return d.BBOk; });
                   },
                   "4 256 0 1", "4 0 1", "11 256 1 1"});
  return cases;
}

TEST_F(ViewMenuTest, TheItemEditsShowTheSelectedItemAndWriteOneUndoStep) {
  for (const TItemEditCase& c : ItemEditCases()) {
    SCOPED_TRACE(c.Name);
    TFFileEditor* doc = main_->NewDocument();
    td::ShowAndWait(*main_);
    TQSScore& score = doc->Score();
    TQSWindow& view = *doc->QSWindow;
    view.GotoScoreStart();
    c.Enter(score);
    InsertNote(score, 5, 2, 256);
    TQSItem* item = FirstOfKind(score, c.Kind);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(c.Values(item), c.Before);
    const TQSCalcItem* element = ElementOf(item);
    ASSERT_NE(element, nullptr);
    const TRect box = view.Geometry().ElementClientBox(*element);
    const TPoint on{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    auto select = [&] {
      td::Click(view, on.X, on.Y);
      td::ProcessMessages();
    };
    // From the menu: Esc leaves everything as it was.
    auto fromMenu = [&](bool ok, std::string& shown) {
      select();
      td::Click(view, on.X, on.Y, mbRight);
      td::ProcessMessages();
      ASSERT_TRUE(main_->CMWindow->Active());
      TECMenuItem* edit = Item(c.MenuItem);
      ASSERT_TRUE(edit->Visible());
      ASSERT_TRUE(edit->Enabled());
      auto armed = std::make_shared<bool>(true);
      c.Answer(ok, shown, armed);
      menus::ItemClick(*edit);
      td::ProcessMessages();
      EXPECT_FALSE(*armed) << "the dialog opened";
      *armed = false;
    };
    const size_t undo = score.UndoList.size();
    std::string shown;
    fromMenu(false, shown);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(c.Values(FirstOfKind(score, c.Kind)), c.Before);
    EXPECT_EQ(score.UndoList.size(), undo);
    // OK: every value written as one undo step; undo brings them back.
    shown.clear();
    fromMenu(true, shown);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(c.Values(FirstOfKind(score, c.Kind)), c.After);
    EXPECT_EQ(score.UndoList.size(), undo + 1);
    score.Undo(1);
    EXPECT_EQ(c.Values(FirstOfKind(score, c.Kind)), c.Before);
    // A double click on the item opens the same dialog.
    select();
    ASSERT_TRUE(view.SelectionHasKind(c.Kind == kind::Note ? kind::Vorschlag : c.Kind));
    shown.clear();
    auto armed = std::make_shared<bool>(true);
    c.Answer(true, shown, armed);
    td::DoubleClick(view, on.X, on.Y);
    td::ProcessMessages();
    *armed = false;
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(c.Values(FirstOfKind(score, c.Kind)), c.After);
    doc->SetModified(false);
  }
}

}  // namespace
