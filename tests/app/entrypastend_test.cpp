// Notes entered at the end of a piece by the Piano page's keys, the cursor
// moving on past the last bar: the bars the entry makes belong to its undo
// step. Undo takes every note and every bar made back, leaving the piece
// as its file has it; redo gives the entry back. In the composition view
// and in part view alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/fileeditor.h"
#include "base/stream.h"
#include "main_window_fixture.h"
#include "palettes/piano.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/musickeyboard.h"
#include "uikit/pagecontrol.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

constexpr int kPianoPage = 7;
constexpr int kQuarter = 128;

class EntryPastTheEnd : public test::TMainWindowTest {
 protected:
  void SetUp() override { StartMainWindow("qs_pastend", 1600, 1000); }

  // A copy of the nocturne with a second piece of six quarter notes: four
  // in bar 1, two and rests in bar 2; saved, and opened as a musician
  // opens it.
  void OpenNocturneWithSecondPiece() {
    const std::string source = dir_ + "nocturne.sfd";
    std::filesystem::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/nocturne.sfd", source,
                               std::filesystem::copy_options::overwrite_existing);
    TFFileEditor* maker = main_->OpenDocument(source, false);
    ASSERT_NE(maker, nullptr);
    td::ShowAndWait(*main_);
    ASSERT_TRUE(main_->RunCommand("AAddPiece"));
    TQSScore& made = maker->Score();
    ASSERT_EQ(made.PieceCount(), 2);
    TQSPart* part = made.GetPiece(1)->GetPart(0);
    while (part->MeasureCount() < 2) part->NewMeasure();
    // Six quarter notes, then quarter rests to the end of bar 2.
    for (int i = 0; i < 8; ++i) {
      TQSMeasure* m = part->GetMeasure(i / 4);
      const uint16_t time = static_cast<uint16_t>(i % 4 * kQuarter);
      if (i < 6) {
        auto* note = static_cast<TQSNote*>(CreateItemByKind(kind::Note, m));
        note->Fields.Time = time;
        note->Fields.Pitch = static_cast<uint8_t>(0x50 | (i % 7));  // octave 5
        note->Fields.Length = note->Fields.RealLength = kQuarter;
      } else {
        auto* rest = static_cast<TQSPause*>(CreateItemByKind(kind::Pause, m));
        rest->Fields.Time = time;
        rest->Fields.Length = rest->Fields.RealLength = kQuarter;
      }
      m->SortItems();
    }
    file_ = dir_ + "twopieces.sfd";
    made.SaveToFile(file_);
    maker->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(maker));
    doc_ = main_->OpenDocument(file_, false);
    ASSERT_NE(doc_, nullptr);
    td::ShowAndWait(*main_);
    ASSERT_EQ(Second().MeasureCount(), 2);
  }
  TQSPart& Second() { return *doc_->Score().GetPiece(1)->GetPart(0); }
  // The second piece as its file holds it.
  std::vector<uint8_t> SecondPieceBytes() {
    TMemoryStream s;
    doc_->Score().GetPiece(1)->SaveToStream(s);
    return s.TakeBytes();
  }
  int NotesIn(int measure) {
    const TQSMeasure* m = Second().GetMeasure(measure);
    int count = 0;
    if (m)
      for (const TQSItem* item : m->Items) count += item->ItemType == kind::Note;
    return count;
  }
  TECMusicKeyboard& PianoKeys() {
    main_->PCTools->SetActivePage(main_->ToolSheets[kPianoPage]);
    td::ProcessMessages();
    auto* piano = dynamic_cast<TFPiano*>(main_->PaletteOf(main_->ToolSheets[kPianoPage]));
    EXPECT_NE(piano, nullptr);
    return *piano->MKKeyboard;
  }

  std::string file_;
  TFFileEditor* doc_ = nullptr;
};

// View > To the end, three keys: the note on bar 2's last rest, then a bar 3
// made with two notes. Undo step by step to the file's state: the bar goes
// with the notes; redo brings both back.
TEST_F(EntryPastTheEnd, UndoTakesBackTheBarsTheEntryMade) {
  for (const bool partView : {false, true}) {
    SCOPED_TRACE(partView ? "part view" : "composition view");
    OpenNocturneWithSecondPiece();
    TQSScore& score = doc_->Score();
    if (partView) {
      auto* button = dynamic_cast<TControl*>(doc_->FindComponent("CBPart"));
      ASSERT_NE(button, nullptr);
      td::Click(*button, button->Width() / 2, button->Height() / 2);
      ASSERT_EQ(score.ViewStyle, TQSViewStyle::vsPart);
    }
    const std::vector<uint8_t> file = SecondPieceBytes();
    const int steps = score.UndoCount();
    ASSERT_TRUE(main_->RunCommand("AGotoEnd"));
    const TQSCursorPosition end = doc_->QSWindow->CursorPosition;
    EXPECT_EQ(end.Piece, 1);
    EXPECT_EQ(end.Measure, 1);
    TECMusicKeyboard& keys = PianoKeys();
    keys.SetDurationPosition(2);  // quarter notes
    keys.SetFocus();
    td::ProcessMessages();
    for (const char key : {'C', 'D', 'E'}) td::PressKey(keys, key);
    EXPECT_EQ(NotesIn(1), 3) << "bar 2 gets a note";
    ASSERT_EQ(Second().MeasureCount(), 3) << "a bar 3 is made";
    EXPECT_EQ(NotesIn(2), 2);
    const std::vector<uint8_t> entered = SecondPieceBytes();

    int undone = 0;
    while (score.UndoCount() > steps) {
      ASSERT_TRUE(main_->RunCommand("AUndo"));
      ++undone;
    }
    EXPECT_EQ(Second().MeasureCount(), 2) << "the bar made goes with the notes";
    EXPECT_TRUE(SecondPieceBytes() == file) << "undo gives the piece back as the file has it";
    for (int i = 0; i < undone; ++i) ASSERT_TRUE(main_->RunCommand("ARedo"));
    EXPECT_EQ(Second().MeasureCount(), 3);
    EXPECT_EQ(NotesIn(2), 2);
    EXPECT_TRUE(SecondPieceBytes() == entered) << "redo gives the entry back";
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
}

}  // namespace
