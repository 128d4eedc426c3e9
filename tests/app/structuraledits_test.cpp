// Deleting a piece, a part, a staff or measures from the main window while
// the view's cursor and selection stand in what goes: the view lets go of
// its selection, the clipboard keys and the command states that follow read
// nothing freed (the sanitizer build reports any such read), and undo and
// redo of the deletion leave nothing behind either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/fileeditor.h"
#include "dialogs/newscore.h"
#include "export_readback.h"
#include "interchange/musicxml.h"
#include "main_window_fixture.h"
#include "platform/actions.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/partrows.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/undo.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// A note of the score: part, measure, staff/voice byte, pitch.
using TNoteAt = std::tuple<int, int, int, int>;

class StructuralEdits : public test::TMainWindowTest {
 protected:
  void SetUp() override { StartMainWindow("qs_structural", 1600, 1000); }

  // A score as the wizard makes it, of two measures, with quarter notes at
  // the start of their measures, shaped further by more, saved and opened;
  // the view takes the keys.
  void OpenNew(const std::string& name, const TScoreSetup& setup, const std::vector<TNoteAt>& notes,
               const std::function<void(TQSScore&)>& more = {}) {
    TQSScore score;
    BuildSetupScore(score, setup, 2);
    FinishScore(score);
    for (const auto& [part, m, sv, pitch] : notes) {
      TQSMeasure* measure = score.GetPiece(0)->GetPart(part)->GetMeasure(m);
      auto* note = static_cast<TQSNote*>(CreateItemByKind(kind::Note, measure));
      note->Fields.StaffVoice = static_cast<uint8_t>(sv);
      note->Fields.Pitch = static_cast<uint8_t>(pitch);
      note->Fields.Length = note->Fields.RealLength = 128;
      measure->SortItems();
    }
    if (more) more(score);
    const std::string file = dir_ + name + ".sfd";
    score.SaveToFile(file);
    doc_ = main_->OpenDocument(file, false);
    ASSERT_NE(doc_, nullptr);
    td::ShowAndWait(*main_);
    view_ = doc_->QSWindow;
    view_->SetFocus();
    td::ProcessMessages();
  }
  // A file of the test data, opened as the musician opens it.
  void OpenFixture(const std::string& path) {
    doc_ = main_->OpenDocument(std::string(QS_TEST_DATA_DIR) + path, false);
    ASSERT_NE(doc_, nullptr);
    td::ShowAndWait(*main_);
    view_ = doc_->QSWindow;
    view_->SetFocus();
    td::ProcessMessages();
  }
  // A click on the head of a note of a part's measure (the last of its
  // staff/voice there, or the first): the cursor goes there and the note
  // alone is selected.
  void ClickNote(int part, int m, int sv, bool first = false) {
    TQSMeasure* measure = doc_->Score().GetPiece(0)->GetPart(part)->GetMeasure(m);
    const TQSNote* note = nullptr;
    for (const TQSItem* item : measure->Items)
      if (item->ItemType == kind::Note && item->StaffVoice() == sv && !(first && note))
        note = static_cast<const TQSNote*>(item);
    const TQSCalcItem* head = note ? note->HeadElement : nullptr;
    ASSERT_NE(head, nullptr);
    const TRect box = view_->Geometry().ElementClientBox(*head);
    td::Click(*view_, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    ASSERT_TRUE(view_->SelectionHasKind(kind::Note));
  }
  // Runs a command of the main window; the window it asks in (asks) is
  // closed by Enter.
  void Run(const char* command, bool asks = false) {
    if (asks)
      td::Later([] {
        if (td::WaitForModal(10000)) td::KeyToModal(VK_RETURN);
      });
    ASSERT_TRUE(main_->RunCommand(command)) << command;
    td::ProcessMessages();
  }
  bool Enabled(const char* action) const { return main_->FindAction(action)->Enabled(); }
  void ShowToolPage(const std::string& name) {
    for (int page = 0; page < kToolPageCount; ++page)
      if (kToolPageNames[page] == name) main_->SetActiveTool(main_->ToolSheets[page]);
    td::ProcessMessages();
  }
  // What the view holds of the score's objects through its selection.
  bool HoldsSelection() const {
    return view_->HasSelection() || !view_->SelPieces.empty() || !view_->SelectedMeasureElements().empty();
  }
  // The clipboard keys, which write the selection as a notes block.
  void CopyAndCut() {
    td::PressKey(*view_, 'C', ssCtrl);
    td::PressKey(*view_, 'X', ssCtrl);
    td::ProcessMessages();
  }

  TFFileEditor* doc_ = nullptr;
  TQSWindow* view_ = nullptr;
};

TScoreSetup Parts(int count, int staves) {
  TScoreSetup setup;
  setup.Parts.assign(static_cast<size_t>(count), TSetupPart{});
  for (TSetupPart& part : setup.Parts) part.Staves.assign(static_cast<size_t>(staves), TSetupStaff{});
  return setup;
}

constexpr int kC5 = 0x60, kE5 = 0x62, kF5 = 0x63, kG5 = 0x64;

std::vector<uint8_t> NativeBytes(TQSScore& score) {
  TMemoryStream s;
  score.SaveToStream(s);
  return s.TakeBytes();
}

// The key the MusicXML export puts in force at each measure of its first
// part, in fifths.
std::vector<int> FifthsByMeasure(TQSScore& score) {
  TMemoryStream out;
  ExportMusicXml(score, out);
  const std::string xml(out.Bytes().begin(), out.Bytes().end());
  std::vector<int> fifths;
  int inForce = 0;
  const size_t end = xml.find("</part>");
  for (size_t at = xml.find("<measure "); at < end; at = xml.find("<measure ", at + 1)) {
    const size_t next = std::min(xml.find("<measure ", at + 1), end);
    for (size_t k = xml.find("<fifths>", at); k < next; k = xml.find("<fifths>", k + 1))
      inForce = std::stoi(xml.substr(k + 8));
    fifths.push_back(inForce);
  }
  return fifths;
}

}  // namespace

// The selected note goes with what is deleted around it; the piece, part,
// staff and measure left are what the musician expects, and undo brings
// the deleted one back with no selection left pointing into the old one.
TEST_F(StructuralEdits, DeletingWhatHoldsTheSelectedNoteLeavesNothingPointingIntoIt) {
  struct TCase {
    const char* Name;
    TScoreSetup Setup;
    std::vector<TNoteAt> Notes;
    const char* Before;  // a command that shapes the score first, or null
    int Part, Measure, StaffVoice;  // the note clicked
    const char* Command;
    // What is left: pieces, parts of the first piece, staves of its first
    // part, measures of its first part.
    std::vector<int> Left;
  };
  const TCase cases[] = {
      {"a piece added after it, the first piece", Parts(1, 1), {{0, 0, 0x00, kC5}}, "AAddPiece", 0, 0, 0x00, "ADeletePiece",
       {1, 1, 1, 1}},
      {"a part before others", Parts(4, 1), {{0, 0, 0x00, kC5}, {1, 0, 0x00, kE5}}, nullptr, 0, 0, 0x00, "ADeletePart",
       {1, 3, 1, 2}},
      {"the lower staff", Parts(1, 2), {{0, 0, 0x00, kC5}, {0, 0, 0x10, kE5}}, nullptr, 0, 0, 0x10, "ADeleteStaff",
       {1, 1, 1, 2}},
      {"a measure", Parts(2, 1), {{0, 1, 0x00, kC5}}, nullptr, 0, 1, 0x00, "ADeleteMeasure", {1, 2, 1, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenNew(c.Command, c.Setup, c.Notes);
    if (c.Before) Run(c.Before);
    ClickNote(c.Part, c.Measure, c.StaffVoice);
    // Deleting measures asks how many: one.
    Run(c.Command, std::string(c.Command) == "ADeleteMeasure");
    TQSScore& score = doc_->Score();
    const TQSPart* first = score.GetPiece(0)->GetPart(0);
    EXPECT_EQ((std::vector<int>{score.PieceCount(), score.GetPiece(0)->PartCount(), first->StaffCount(),
                                first->MeasureCount()}),
              c.Left);
    EXPECT_FALSE(HoldsSelection());
    EXPECT_FALSE(Enabled("ACopy"));
    CopyAndCut();
    Run("AUndo");
    EXPECT_FALSE(HoldsSelection());
    CopyAndCut();
    Run("ARedo");
    CopyAndCut();
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}

// The erase tool's click on a selected mark, then the second press of that
// double click: the selection held the mark that went, and the double click
// asks the selection which edit to open. A clef is a measure's, a meter
// its column's: each owner tells the score what goes.
TEST_F(StructuralEdits, ErasingASelectedMarkTakesItOutOfTheSelection) {
  struct TCase {
    const char* Name;
    TQSItemType Kind;
    const TQSItemList& (*Owner)(const TQSScore&);
  };
  const TCase cases[] = {
      {"a measure's clef", kind::Clef,
       [](const TQSScore& s) -> const TQSItemList& { return s.GetPiece(0)->GetPart(0)->GetMeasure(0)->Items; }},
      {"a column's meter", kind::Meter,
       [](const TQSScore& s) -> const TQSItemList& { return s.GetPiece(0)->GetColumn(0)->Items; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenNew("erase", Parts(1, 1), {});
    auto mark = [&]() -> const TQSItem* {
      for (const TQSItem* item : c.Owner(doc_->Score()))
        if (item->ItemType == c.Kind) return item;
      return nullptr;
    };
    const TQSItem* item = mark();
    ASSERT_NE(item, nullptr);
    // The element made first, in the first system.
    const TQSCalcItem* shown = item->LayoutLink;
    while (shown && shown->Next) shown = shown->Next;
    ASSERT_NE(shown, nullptr);
    const TRect box = view_->Geometry().ElementClientBox(*shown);
    const int x = (box.Left + box.Right) / 2, y = (box.Top + box.Bottom) / 2;
    td::Click(*view_, x, y);
    ASSERT_TRUE(view_->SelectionHasKind(c.Kind));
    ShowToolPage("Symbols");
    td::PressKey(*view_, 'E');
    td::DoubleClick(*view_, x, y);
    td::ProcessMessages();
    EXPECT_EQ(mark(), nullptr) << "the erase tool took it";
    // Compared as addresses only: what they named is gone.
    std::vector<TQSCalcItem*> held = view_->SelectedMeasureElements();
    for (TQSCalcItem* e : {view_->LastAddedElement, view_->GrabbedElement, view_->EditedElement})
      if (e) held.push_back(e);
    for (const TQSCalcItem* e : held) EXPECT_NE(e->Item, item);
    EXPECT_FALSE(HoldsSelection());
    EXPECT_FALSE(Enabled("ACopy"));
    CopyAndCut();
    // The pointer again for the next case's click.
    td::PressKey(*view_, 'Q');
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}

// The Design page's eraser on what stands on the page: the click erases
// the object, selected before or not, in one undo step, and the view
// holds nothing of it.
TEST_F(StructuralEdits, TheDesignEraserErasesPageObjects) {
  struct TCase {
    const char* Name;
    TQSItemType Kind;
    bool Selected;  // by a click with the pointer first
    bool OnHandle;  // the eraser's click on its top-left grab handle, else on its middle
  };
  const TCase cases[] = {{"a text", kind::Text, false, false},
                         {"a selected text", kind::Text, true, false},
                         {"a selected text's grab handle", kind::Text, true, true},
                         {"a line", kind::Line, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenNew("eraser", Parts(1, 1), {}, [](TQSScore& score) {
      auto* text = static_cast<TQSText*>(CreateItemByKind(kind::Text, &score));
      text->Lines = {"Andante con moto"};
      text->Fields.Page = 1;
      text->Fields.X = 800;
      text->Fields.Y = 2400;
      auto* line = static_cast<TQSLine*>(CreateItemByKind(kind::Line, &score));
      line->Fields = {.X1 = 800, .Y1 = 3200, .X2 = 2400, .Y2 = 3200, .Page = 1, .LineWidth = 2};
    });
    TQSScore& score = doc_->Score();
    // The texts include the title and author lines of the new score.
    auto objects = [&] {
      std::vector<const TQSItem*> out;
      for (const TQSItem* item : score.Items)
        if (item->ItemType == c.Kind) out.push_back(item);
      return out;
    };
    const size_t count = objects().size();
    const TQSItem* item = objects().back();
    const TQSCalcPage& page = *score.LayoutPages.At(0);
    const TQSCalcItem* shown = nullptr;
    for (int i = 0; i < page.PageItemCount && !shown; ++i)
      if (page.PageItems.At(i)->Item == item) shown = page.PageItems.At(i);
    ASSERT_NE(shown, nullptr);
    const TRect box = view_->Geometry().ElementClientBox(*shown);
    const int x = (box.Left + box.Right) / 2, y = (box.Top + box.Bottom) / 2;
    ShowToolPage("Design");
    if (c.Selected) {
      td::Click(*view_, x, y);
      ASSERT_TRUE(view_->SelectionHasKind(c.Kind));
    }
    td::PressKey(*view_, 'E');
    if (c.OnHandle) {
      ASSERT_NE(view_->HitTestHandles({box.Left + 1, box.Top + 1}), 0);
      td::Click(*view_, box.Left + 1, box.Top + 1);
    } else {
      td::Click(*view_, x, y);
    }
    td::ProcessMessages();
    EXPECT_EQ(objects().size(), count - 1) << "the eraser took it";
    // Compared as addresses only: what they named is gone.
    std::vector<TQSCalcItem*> held = view_->SelectedPageObjects;
    for (TQSCalcItem* e : {view_->LastAddedElement, view_->GrabbedElement, view_->EditedElement})
      if (e) held.push_back(e);
    for (const TQSCalcItem* e : held) EXPECT_NE(e->Item, item);
    EXPECT_FALSE(HoldsSelection());
    Run("AUndo");
    EXPECT_EQ(objects().size(), count) << "one undo step brings it back";
    td::PressKey(*view_, 'Q');
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}

// Adding a staff, a part or measures, or moving a part, lays the measures
// out again in another order: the selection names no item it did not name
// before (Cut would take and delete that one, or read one freed since).
TEST_F(StructuralEdits, AddingOrMovingRowsKeepsTheSelectionToWhatWasSelected) {
  struct TCase {
    const char* Command;
    int Part;        // the part whose note is clicked, where the cursor goes
    bool SelectAll;  // then everything selected, else that note alone
  };
  const TCase cases[] = {
      {"AAddStaff", 0, true}, {"AAddPart", 0, true}, {"AAddMeasure", 0, true}, {"AMoveUp", 1, false}};
  for (const auto& [command, part, all] : cases) {
    SCOPED_TRACE(command);
    OpenNew(command, Parts(2, 1), {{0, 0, 0x00, kC5}, {1, 0, 0x00, kE5}, {1, 1, 0x00, kC5}});
    ClickNote(part, 0, 0x00);
    if (all) Run("ASelectSymbolsAll");
    const auto named = [&] {
      std::set<const TQSItem*> items;
      for (const TQSCalcItem* e : view_->SelectedMeasureElements()) items.insert(e->Item);
      return items;
    };
    const std::set<const TQSItem*> before = named();
    ASSERT_FALSE(before.empty());
    // Adding measures asks how many: one.
    Run(command, std::string(command) == "AAddMeasure");
    for (const TQSItem* item : named()) EXPECT_TRUE(before.count(item)) << "a selected element names another item";
    // Nor do the elements the click took or grabbed.
    for (const TQSCalcItem* e : {view_->LastAddedElement, view_->GrabbedElement})
      if (e) EXPECT_TRUE(before.count(e->Item)) << "a held element names another item";
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}

// D major over two staves (or two voices), A major from the second measure,
// with a brace and the part's name: deleting the staff or voice those were
// entered on leaves them to the one that takes its place. The staff left
// reads in the part's keys (its F sounds F sharp, its G in the second
// measure G sharp) and writes them to MusicXML; undo and redo give the
// file back to the byte.
TEST_F(StructuralEdits, DeletingAStaffOrVoiceKeepsWhatBelongsToThePart) {
  struct TCase {
    const char* Name;
    int Staves, Voices;
    int On;        // the staff/voice byte the part's items were entered on
    bool Twice;    // the opening key entered on the other staff as well
    int Clicked;   // the note clicked, on the staff or voice that goes
    int Kept;      // the staff/voice byte of the notes left
    const char* Command;
    std::vector<int> Counts;  // keys, accolades, names left
  };
  const TCase cases[] = {
      {"the first of two staves", 2, 1, 0x00, false, 0x00, 0x10, "ADeleteStaff", {2, 1, 1}},
      {"the last of two staves, the items entered there", 2, 1, 0x10, false, 0x10, 0x00, "ADeleteStaff", {2, 1, 1}},
      {"the first staff, the key also on the second", 2, 1, 0x00, true, 0x00, 0x10, "ADeleteStaff", {2, 1, 1}},
      {"the first of two voices", 1, 2, 0x00, false, 0x00, 0x01, "ADeleteVoice", {2, 1, 1}},
  };
  const TQSItemType kinds[] = {kind::Key, kind::Accolade, kind::InstrumentName};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScoreSetup setup = Parts(1, c.Staves);
    setup.Parts[0].Key = 2;
    setup.Parts[0].Accolades = {{TQSMark::kAccoladeBrace, 0}};
    for (TSetupStaff& staff : setup.Parts[0].Staves) staff.Voices = c.Voices;
    OpenNew(c.Command, setup, {{0, 0, c.Clicked, kC5}, {0, 0, c.Kept, kF5}, {0, 1, c.Kept, kG5}}, [&](TQSScore& score) {
      TQSPart* part = score.GetPiece(0)->GetPart(0);
      TQSMeasure* first = part->GetMeasure(0);
      auto* name = static_cast<TQSLyric*>(CreateItemByKind(kind::InstrumentName, first));
      name->Lines = {"Piano"};
      for (TQSItem* item : first->Items)
        if (std::find(std::begin(kinds), std::end(kinds), item->ItemType) != std::end(kinds))
          SetItemStaffVoice(*item, static_cast<uint8_t>(c.On));
      if (c.Twice) {
        const TQSMark* key = nullptr;
        for (TQSItem* item : first->Items)
          if (item->ItemType == kind::Key) key = static_cast<const TQSMark*>(item);
        auto* again = static_cast<TQSMark*>(CreateItemByKind(kind::Key, first));
        again->Assign(*key);
        again->Fields.StaffVoice = static_cast<uint8_t>(c.Kept);
      }
      auto* change = static_cast<TQSMark*>(CreateItemByKind(kind::Key, part->GetMeasure(1)));
      change->Fields.Kind = 3;
      change->Fields.StaffVoice = static_cast<uint8_t>(c.On);
      // Key signatures stand before the notes of their tick, where the
      // editor enters them.
      for (TQSMeasure* m : part->MeasureList())
        std::stable_partition(m->Items.Raw().begin(), m->Items.Raw().end(),
                              [](const TQSItem* item) { return item->ItemType == kind::Key; });
    });
    TQSScore& score = doc_->Score();
    const std::vector<uint8_t> before = NativeBytes(score);
    ClickNote(0, 0, c.Clicked);
    Run(c.Command);
    TQSPart* part = score.GetPiece(0)->GetPart(0);
    ASSERT_EQ(part->StaffCount() * part->GetStaff(0)->VoiceCount(), 1);
    std::vector<int> counts;
    for (TQSItemType k : kinds) {
      int n = 0;
      for (const TQSMeasure* m : part->MeasureList())
        n += static_cast<int>(std::count_if(m->Items.begin(), m->Items.end(),
                                            [&](const TQSItem* item) { return item->ItemType == k; }));
      counts.push_back(n);
    }
    EXPECT_EQ(counts, c.Counts);
    EXPECT_EQ(FifthsByMeasure(score), (std::vector<int>{2, 3}));
    std::vector<int> keys;
    for (const test::TStruck& s : test::StruckKeys(score)) keys.push_back(s.Key);
    EXPECT_EQ(keys, (std::vector<int>{78, 80})) << "F sharp, then G sharp";
    const std::vector<uint8_t> after = NativeBytes(score);
    Run("AUndo");
    EXPECT_TRUE(NativeBytes(score) == before) << "undo gives the file back";
    Run("ARedo");
    EXPECT_TRUE(NativeBytes(score) == after) << "redo deletes it again alike";
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}

// The commands that delete a part, a staff or a voice are offered for
// where the cursor stands now: a click on an empty place of another part's
// staff, or the arrow keys, take the menu's entries with the cursor (they
// kept those of the part before, so Delete staff stayed greyed in a piano's
// staff after a click there).
TEST_F(StructuralEdits, TheDeleteCommandsFollowTheCursor) {
  TScoreSetup setup = Parts(2, 1);
  setup.Parts[1].Staves.assign(2, TSetupStaff{});
  setup.Parts[1].Staves[0].Voices = 2;
  OpenNew("follow", setup, {});
  const TQSPiece& piece = *doc_->Score().GetPiece(0);
  struct TStep {
    const char* Name;
    uint16_t Key;         // the key pressed, or 0: a click on an empty place
    int Part, Staff;      // where the cursor goes
    bool Staves, Voices;  // Delete staff, Delete voice offered
  };
  const TStep steps[] = {
      {"a click in the piano's upper staff", 0, 1, 0, true, true},
      {"a click in the one-staff part", 0, 0, 0, false, false},
      {"Down into the piano's upper staff", VK_DOWN, 1, 0, true, true},
      {"Down into its second voice", VK_DOWN, 1, 0, true, true},
      {"Down into its lower staff", VK_DOWN, 1, 1, true, false},
      {"Up into the upper staff's second voice", VK_UP, 1, 0, true, true},
      {"a click in the one-staff part again", 0, 0, 0, false, false},
      {"a click in the piano's lower staff", 0, 1, 1, true, false},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Name);
    if (s.Key) {
      td::PressKey(*view_, s.Key);
    } else {
      const TQSCalcStaff& row = test::StaffRowAt(piece, 1, s.Part, s.Staff);
      const TQSCalcMeasure& slot = test::MeasureSlot(piece, 1);
      const TPoint at = view_->Geometry().PageToScreen(
          {(slot.Box.Left + slot.Box.Right) / 2, (row.TopLine + row.BottomLine) / 2}, slot.System->Page);
      td::Click(*view_, at.X, at.Y);
    }
    td::ProcessMessages();
    ASSERT_EQ((std::pair{view_->CursorPosition.Part, view_->CursorPosition.Staff}), (std::pair{s.Part, s.Staff}));
    EXPECT_EQ(Enabled("ADeleteStaff"), s.Staves);
    EXPECT_EQ(Enabled("ADeleteVoice"), s.Voices);
    EXPECT_TRUE(Enabled("ADeletePart"));
  }
}

// A piano's marks stand by their notes after Delete staff: those of the
// staff left under the one that goes were placed from the part's top and
// stood as far below the staff as it had been below the staff deleted.
// Undo gives the file back; redo deletes it alike.
TEST_F(StructuralEdits, MarksOfTheStaffLeftStayByItsNotes) {
  ASSERT_NO_FATAL_FAILURE(OpenFixture("/app/piano_marks.xml"));
  TQSScore& score = doc_->Score();
  // Each mark of a staff as how far its top stands from the staff's top.
  auto heights = [&](int staff) {
    std::vector<std::pair<int, int>> out;
    const TQSPiece& piece = *score.GetPiece(0);
    for (int m = 0; m < 2; ++m) {
      const TQSCalcMeasure& slot = test::MeasureSlot(piece, m);
      for (int i = 0; i < slot.ItemCount; ++i) {
        const TQSCalcItem& e = *slot.Items.At(i);
        if (e.ElementType == element::Item && e.Item && MeasuredFromPartTop(e.Item->ItemType) &&
            StaffOf(static_cast<uint8_t>(e.Item->StaffVoice())) == staff)
          out.emplace_back(e.Item->ItemType, e.Box.Top - test::StaffRowAt(piece, m, 0, staff).TopLine);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto lower = heights(1);
  ASSERT_EQ(lower.size(), 3u);
  const std::vector<uint8_t> before = NativeBytes(score);
  ClickNote(0, 0, 0x00);
  Run("ADeleteStaff");
  ASSERT_EQ(score.GetPiece(0)->GetPart(0)->StaffCount(), 1);
  EXPECT_EQ(heights(0), lower);
  const std::vector<uint8_t> after = NativeBytes(score);
  Run("AUndo");
  EXPECT_TRUE(NativeBytes(score) == before) << "undo gives the file back";
  Run("ARedo");
  EXPECT_TRUE(NativeBytes(score) == after) << "redo deletes it again alike";
  EXPECT_EQ(heights(0), lower);
}

// A part's name that an imported file leaves to the program stands
// centred on the part's staves; when a staff goes or comes it is centred
// on the staves there are then (not left beside the middle of the staves
// there were), and undo and redo give the file back as before.
TEST_F(StructuralEdits, APartsNameStaysCentredWhenItsStavesChange) {
  struct TCase {
    const char* Name;
    int Clicked;  // the staff/voice byte of the first note clicked
    const char* Command;
    int Staves;
  } cases[] = {
      {"the lower staff deleted", 0x10, "ADeleteStaff", 1},
      {"the upper staff deleted", 0x00, "ADeleteStaff", 1},
      {"a staff added", 0x00, "AAddStaff", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(OpenFixture("/musicxml/piano.xml"));
    TQSScore& score = doc_->Score();
    TQSPiece& piece = *score.GetPiece(0);
    // How far the middle of the name stands from the middle of the part's
    // staves, from the top line of the first to the bottom line of the last.
    auto offCentre = [&] {
      const TQSCalcMeasure& slot = test::MeasureSlot(piece, 0);
      const TQSPart& part = *piece.GetPart(0);
      const int middle = (test::StaffRowAt(piece, 0, 0, 0).TopLine +
                          test::StaffRowAt(piece, 0, 0, part.StaffCount() - 1).BottomLine) / 2;
      for (int i = 0; i < slot.ItemCount; ++i)
        if (const TQSCalcItem* e = slot.Items.At(i); e->Item && e->Item->ItemType == kind::InstrumentName)
          return (e->Box.Top + e->Box.Bottom) / 2 - middle;
      ADD_FAILURE() << "no name drawn";
      return 0;
    };
    const int space = (test::StaffRowAt(piece, 0, 0, 0).BottomLine - test::StaffRowAt(piece, 0, 0, 0).TopLine) / 4;
    ASSERT_LE(std::abs(offCentre()), space / 2) << "imported centred";
    const std::vector<uint8_t> before = NativeBytes(score);
    ClickNote(0, 0, c.Clicked, true);
    Run(c.Command);
    ASSERT_EQ(piece.GetPart(0)->StaffCount(), c.Staves);
    EXPECT_LE(std::abs(offCentre()), space / 2);
    const std::vector<uint8_t> after = NativeBytes(score);
    Run("AUndo");
    EXPECT_TRUE(NativeBytes(score) == before) << "undo gives the file back";
    EXPECT_LE(std::abs(offCentre()), space / 2);
    Run("ARedo");
    EXPECT_TRUE(NativeBytes(score) == after) << "redo changes it again alike";
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}

// Redo of Delete part in part view, with the cursor on the part that goes:
// the view shows a part that is there, and no page of the layout names a
// staff of the part that went (painting it read freed memory).
TEST_F(StructuralEdits, RedoingDeletePartInPartViewShowsAPartThatIsThere) {
  OpenNew("partview", Parts(2, 1), {{0, 0, 0x00, kC5}, {1, 0, 0x00, kE5}});
  ClickNote(1, 0, 0x00);
  auto* partView = dynamic_cast<TControl*>(doc_->FindComponent("CBPart"));
  ASSERT_NE(partView, nullptr);
  td::Click(*partView, partView->Width() / 2, partView->Height() / 2);
  TQSScore& score = doc_->Score();
  ASSERT_EQ(score.ViewStyle, TQSViewStyle::vsPart);
  const auto staves = [&] {
    std::set<const TQSStaff*> live;
    for (TQSPart* part : score.GetPiece(0)->PartList())
      for (TQSStaff* staff : part->StaffList()) live.insert(staff);
    return live;
  };
  // The staves the laid-out pages' systems lead to, and whether each is
  // one of the score's.
  const auto shown = [&] {
    const std::set<const TQSStaff*> live = staves();
    std::vector<bool> rows;
    for (int p = 0; p < score.LaidOutPages; ++p) {
      const TQSCalcPage* page = score.LayoutPages.At(p);
      for (int s = 0; page && s < page->SystemCount; ++s) {
        const TQSCalcSystem* sys = page->Systems.At(static_cast<size_t>(s));
        for (int r = sys->FirstRow; r <= sys->LastRow; ++r)
          if (const TQSCalcStaff* row = page->StaffRows.At(r); row && row->Staff) rows.push_back(live.count(row->Staff) > 0);
      }
    }
    return rows;
  };
  Run("ADeletePart");
  Run("AUndo");
  ASSERT_EQ(score.GetPiece(0)->PartCount(), 2);
  Run("ARedo");
  ASSERT_EQ(score.GetPiece(0)->PartCount(), 1);
  EXPECT_EQ(view_->CursorPosition.Part, 0);
  const std::vector<bool> rows = shown();
  EXPECT_FALSE(rows.empty()) << "the part left is shown";
  EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](bool live) { return live; }));
  view_->Repaint();
  td::ProcessMessages();
  doc_->SetModified(false);
  ASSERT_TRUE(main_->CloseEditor(doc_));
}

// In part view the pages show the part of the view the musician works in:
// the second view taking the focus, its cursor in another part, lays that
// part out for both views (and the print and exports), and the main view
// taking it back its own part again.
TEST_F(StructuralEdits, InPartViewTheViewClickedIntoShowsItsPart) {
  OpenNew("partviews", Parts(2, 1), {{0, 0, 0x00, kC5}, {1, 0, 0x00, kE5}});
  auto* partView = dynamic_cast<TControl*>(doc_->FindComponent("CBPart"));
  ASSERT_NE(partView, nullptr);
  td::Click(*partView, partView->Width() / 2, partView->Height() / 2);
  TQSScore& score = doc_->Score();
  ASSERT_EQ(score.ViewStyle, TQSViewStyle::vsPart);
  doc_->ToggleSideEditor(TSideEditorKind::SecondView);
  auto* second = dynamic_cast<TQSWindow*>(doc_->SideEditor(TSideEditorKind::SecondView));
  ASSERT_NE(second, nullptr);
  td::ProcessMessages();
  ASSERT_TRUE(second->Visible());
  second->SetCursor(0, 0, 1, 0, 0, 0, 0, 60);
  ASSERT_EQ(score.ActiveWindow(), view_);
  ASSERT_EQ(score.GetPiece(0)->LaidOutPart, 0);
  // The staff the first system's row shows.
  const auto shownStaff = [&] { return score.LayoutPages.At(0)->StaffRows.At(0)->Staff; };
  for (TQSWindow* into : {second, view_}) {
    SCOPED_TRACE(into == second ? "the second view" : "the main view again");
    into->SetFocus();
    td::ProcessMessages();
    ASSERT_EQ(score.ActiveWindow(), into);
    const int part = into == second ? 1 : 0;
    EXPECT_EQ(score.GetPiece(0)->LaidOutPart, part);
    EXPECT_EQ(shownStaff(), score.GetPiece(0)->GetPart(part)->GetStaff(0));
  }
  doc_->SetModified(false);
  ASSERT_TRUE(main_->CloseEditor(doc_));
}

// A second view (Window > Split) stands far along the piece while the main
// view deletes what made the piece that long, or another structure: the
// main view turns to the page its cursor is left on, which repaints the
// window and the second view in it before the second view has heard of
// the new layout. Whatever measure its cursor still names, the layout
// keeps no record of a measure it no longer lays out (such a record names
// the rows of a staff that went, and the second view's cursor was drawn
// by it); every record kept names the score's own staves.
TEST_F(StructuralEdits, ASecondViewFarAlongThePieceReadsNothingTheMainViewsDeletionFreed) {
  const auto longPart = [](int part, int measures) {
    return [part, measures](TQSScore& score) {
      TQSPart* p = score.GetPiece(0)->GetPart(part);
      while (p->MeasureCount() < measures) p->NewMeasure()->FillRests(false, 0, false, -1);
      p->UpdateMeasureIndexes();
    };
  };
  TScoreSetup piano = Parts(2, 1);
  piano.Parts[1].Staves.assign(2, TSetupStaff{});
  piano.Parts[1].Staves[0].Voices = 2;
  struct TCase {
    const char* Name;
    TScoreSetup Setup;
    std::function<void(TQSScore&)> More;
    const char* Before;               // a command that shapes the score first, or null
    // Where the main view's cursor stands, and the second view's in the
    // first piece; measure -1 is the last measure laid out.
    int Piece, Part, Measure, Staff, Voice;
    int SecondPart, SecondMeasure;
    const char* Command;
  };
  const TCase cases[] = {
      {"Delete part: the long part goes", Parts(2, 1), longPart(0, 300), nullptr, 0, 0, -1, 0, 0, 0, -1, "ADeletePart"},
      {"Delete measure: the last measure goes", Parts(1, 1), longPart(0, 60), nullptr, 0, 0, 59, 0, 0, 0, 59,
       "ADeleteMeasure"},
      {"Delete piece: the piece added after it", Parts(2, 1), longPart(1, 60), "AAddPiece", 1, 0, 0, 0, 0, 1, 50,
       "ADeletePiece"},
      {"Delete staff: the piano's lower staff", piano, longPart(1, 60), nullptr, 0, 1, 40, 1, 0, 1, 50, "ADeleteStaff"},
      {"Delete voice: the piano's second voice", piano, longPart(1, 60), nullptr, 0, 1, 40, 0, 1, 1, 50,
       "ADeleteVoice"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenNew("second", c.Setup, {}, c.More);
    if (c.Before) Run(c.Before);
    doc_->ToggleSideEditor(TSideEditorKind::SecondView);
    auto* second = dynamic_cast<TQSWindow*>(doc_->SideEditor(TSideEditorKind::SecondView));
    ASSERT_NE(second, nullptr);
    td::ProcessMessages();
    ASSERT_TRUE(second->Visible());
    // -1: the last measure laid out.
    const auto measure = [&](int piece, int m) {
      return m >= 0 ? m : doc_->Score().GetPiece(piece)->LastLaidOutMeasure;
    };
    second->SetCursor(0, 0, c.SecondPart, measure(0, c.SecondMeasure), 0, 0, 0, 60);
    view_->SetCursor(0, c.Piece, c.Part, measure(c.Piece, c.Measure), c.Staff, c.Voice, 0, 60);
    ASSERT_EQ(doc_->Score().ActiveWindow(), view_);
    td::ProcessMessages();
    // Deleting measures asks how many: one.
    Run(c.Command, std::string(c.Command) == "ADeleteMeasure");
    TQSScore& score = doc_->Score();
    std::set<const TQSStaff*> staves;
    for (int i = 0; i < score.PieceCount(); ++i)
      for (TQSPart* part : score.GetPiece(i)->PartList())
        for (int s = 0; s < part->StaffCount(); ++s) staves.insert(part->GetStaff(s));
    for (int i = 0; i < score.PieceCount(); ++i) {
      const TQSPiece& piece = *score.GetPiece(i);
      ASSERT_LE(static_cast<int>(piece.Slots.size()), piece.LastLaidOutMeasure + 1) << "piece " << i;
      for (const TQSMeasureSlot* s : piece.Slots) {
        const auto* slot = dynamic_cast<const TQSCalcMeasure*>(s);
        const TQSCalcPage* page = slot && slot->System ? slot->System->PageRecord : nullptr;
        for (int r = 0; page && r < page->StaffRowCount; ++r)
          if (const TQSCalcStaff* row = page->StaffRows.At(r); row && row->Staff)
            EXPECT_EQ(staves.count(row->Staff), 1u) << "piece " << i << " measure " << slot->MeasureIndex;
      }
    }
    // The second view stands where it can, and draws its cursor on a
    // staff of the score.
    const TQSCalcSystem* system = second->CursorSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_LE(second->CursorPosition.Measure, score.GetPiece(second->CursorPosition.Piece)->LastLaidOutMeasure);
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}
