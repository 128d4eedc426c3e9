/*
 * Tests of the score's undo and redo. TUndoFixture attaches a recording view to the rich score so
 * that commands are recorded. Each command opens a record with BeginUndo, writes entries such as
 * measure, column, item, text and structure snapshots, and changes the score. The parameterized
 * test checks that Undo and Redo bring back the saved bytes from before and after the command,
 * twice in a row. The remaining tests cover several steps at once, replay counts, code pages,
 * redo-list rules, entries that no longer match the score, list limits, suspended recording, and
 * damaged or oversized entries.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/text.h"
#include "score/calcrecords.h"
#include "score/tree.h"
#include "score/undo.h"
#include "score/undoentries.h"
#include "score_fixture.h"

using namespace qs;
using namespace qs::test;

namespace {

// A view that also follows text editing, the cursor and the focus.
class TUndoView : public TLockedView {
 public:
  // Hiding adds one and showing takes one away. Every test expects zero at the end, so each replay
  // must show the cursor again after hiding it, even when the replay raises.
  int Hidden = 0;  // hides not yet shown again
  // Counts focus, scroll and selection-clearing requests. The several-step test expects no focus
  // changes, one clear per Undo call and one scroll per replayed step.
  int Focused = 0, Scrolled = 0, SelectionsCleared = 0;
  // Each element handed to EditItemText is kept here. The text tests expect the list to stay
  // empty, meaning a replay never restarts typing.
  std::vector<TQSCalcItem*> Edited;
  void ShowCursor(bool show) override { Hidden += show ? -1 : 1; }
  void SetFocus() override { ++Focused; }
  void ScrollToCursor() override { ++Scrolled; }
  void ClearSelection() override { ++SelectionsCleared; }
  void EditItemText(TQSCalcItem* element) override { Edited.push_back(element); }
};

// Insertions at an index, the way the commands make them.
template <class T, class Owner>
T* InsertChild(Owner* owner, std::vector<T*>& list, int index) {
  // The flag is raised only around the constructor, and the child is then placed by hand with
  // InsertAt. The child therefore lands at the given index; Renumber then runs over the shifted
  // list.
  owner->RegistrationSuspended = true;
  auto* child = new T(owner);
  owner->RegistrationSuspended = false;
  InsertAt(list, child, index);
  Renumber(list);
  return child;
}
// Places a new measure at the given index of the part's measure list, for structure entries of
// inserted measures.
TQSMeasure* InsertMeasure(TQSPart* part, int index) { return InsertChild(part, part->MeasureList(), index); }
// Places a new column at the given index of the piece's column list, paired with the measure
// insertions.
TQSColumn* InsertColumn(TQSPiece* piece, int index) { return InsertChild(piece, piece->ColumnList(), index); }
template <class T>
T* InsertItem(TQSItemOwner* owner, TQSItemList& list, TQSItemType k, int index) {
  owner->RegistrationSuspended = true;
  auto* item = static_cast<T*>(CreateItemByKind(k, owner));
  owner->RegistrationSuspended = false;
  list.Insert(index, item);
  return item;
}
// Returns the first item of kind k in the measure's item order, or nullptr when the measure holds
// none.
TQSItem* FirstOfKind(TQSMeasure* m, TQSItemType k) {
  for (TQSItem* item : m->Items)
    if (item->ItemType == k) return item;
  return nullptr;
}

// The rich score with a recording view attached. Without a view only structure entries are
// recorded, as the view-less test shows.
class TUndoFixture : public TRichScoreFixture {
 public:
  TUndoView View;
  int UndoChanged = 0;

  TUndoFixture() {
    // Attached before any command runs, so every record the tests open can hold snapshots.
    Score.AttachWindow(&View);
    // Counts each undo-change notification. A record is opened or dropped once per replayed step,
    // giving six for three steps.
    Score.OnUndoChanged = [this](TObject*) { ++UndoChanged; };
  }
  // The view is a member of this class, while the score lives in the base. The view is therefore
  // destroyed first, and detaching here keeps the score from pointing at it afterwards.
  ~TUndoFixture() { Score.DetachWindow(&View); }

  TQSPiece* PieceAt(int i) { return Score.GetPiece(i); }
  TQSPart* PartAt(int piece, int part) { return PieceAt(piece)->GetPart(part); }
  // Fills the view's cursor with piece, part, measure, staff and voice, with the first and last
  // fields zero. The order of the arguments differs from the order of the fields.
  void CursorAt(int piece, int part, int staff = 0, int voice = 0, int measure = 0) {
    View.CursorPosition = {0, piece, part, measure, staff, voice, 0};
  }

};

// ---------------------------------------------------------------- one change of each kind

struct TChange {
  // Becomes the suffix of the generated test name, so it must use only letters, digits and
  // underscores.
  const char* Name;
  std::function<void(TUndoFixture&)> Command;
  // Runs before the "before" bytes are taken, so its changes are not part of the recorded step.
  std::function<void(TUndoFixture&)> Setup = nullptr;  // what the command finds
};

class UndoChangeTest : public ::testing::TestWithParam<TChange>, public TUndoFixture {};

// Each command opens its record, writes its entries and changes the score,
// as an editing command does.
const TChange kChanges[] = {
    {"NoteEntered",
     [](TUndoFixture& f) {
       TQSMeasure* m = f.PartAt(0, 1)->GetMeasure(2);
       // The measure is saved before the note goes in, so undo has the old contents to restore.
       f.Score.SaveUndoMeasure(f.Score.BeginUndo(undoaction::NoteEntered, ""), m, -1);
       f.Note(256, 128, 0x53, 0, -1, m);
     }},
    {"ItemErased",
     [](TUndoFixture& f) {
       TQSMeasure* m = f.PartAt(0, 0)->GetMeasure(0);
       f.Score.SaveUndoMeasure(f.Score.BeginUndo(undoaction::ItemErased, ""), m, -1);
       // Item 1 is deleted after the snapshot; undo must recreate it at that index.
       delete m->GetItem(1);
     }},
    {"ColumnMarkAndBreak",
     [](TUndoFixture& f) {
       TQSColumn* c = f.PieceAt(0)->GetColumn(1);
       f.Score.SaveUndoColumn(f.Score.BeginUndo(undoaction::MarkInserted, ""), c, -1);
       // A segno and a system break in the same column are both covered by the one column
       // snapshot.
       CreateItemByKind(kind::Segno, c);
       c->Fields.SystemBreak = 1;
     }},
    {"TextInserted",
     [](TUndoFixture& f) {
       // Here the item is inserted first and saved afterwards. The entry names an item absent from
       // the "before" bytes, so undo must remove it and redo must put it back.
       auto* text = InsertItem<TQSText>(&f.Score, f.Score.Items, kind::Text, 0);
       text->Lines = {"new"};
       f.Score.SaveUndoItem(f.Score.BeginUndo(undoaction::TextInserted, ""), text);
     }},
    {"PageMarkInserted",
     [](TUndoFixture& f) {
       auto* mark = InsertItem<TQSPageMark>(&f.Score, f.Score.Items, kind::PageMark, 3);
       f.Score.SaveUndoItem(f.Score.BeginUndo(undoaction::MarkInserted, ""), mark);
     }},
    {"ImageInsertedInPartView",
     [](TUndoFixture& f) {
       TQSPart* part = f.PartAt(1, 0);
       // The image is appended at the end of the part's items. The setup switches to the part view
       // with the cursor in piece 1.
       auto* image = InsertItem<TQSImage>(part, part->Items, kind::Image, part->ItemCount());
       image->Picture.LoadFromBytes(TQSGraphicType::Bitmap, {'B', 'M', 9});
       f.Score.SaveUndoItem(f.Score.BeginUndo(undoaction::ImageInserted, ""), image);
     },
     [](TUndoFixture& f) {
       f.Score.ViewStyle = TQSViewStyle::vsPart;
       f.CursorAt(1, 0);
     }},
    {"BlockPasted",
     [](TUndoFixture& f) {
       // One record holds a measure snapshot and two new score items. Index 5 for the text counts
       // the line already inserted at 1, and undo must take all three changes back.
       TQSUndoRecord* r = f.Score.BeginUndo(undoaction::BlockPasted, "");
       TQSMeasure* m = f.PartAt(1, 0)->GetMeasure(0);
       f.Score.SaveUndoMeasure(r, m, -1);
       f.Note(384, 128, 0x44, 0, -1, m);
       auto* first = InsertItem<TQSLine>(&f.Score, f.Score.Items, kind::Line, 1);
       auto* second = InsertItem<TQSText>(&f.Score, f.Score.Items, kind::Text, 5);
       second->Lines = {"pasted"};
       f.Score.SaveUndoItem(r, first);
       f.Score.SaveUndoItem(r, second);
     }},
    {"SelectionDeleted",
     [](TUndoFixture& f) {
       TQSUndoRecord* r = f.Score.BeginUndo(undoaction::SelectionDeleted, "");
       TQSMeasure* m = f.PartAt(0, 0)->GetMeasure(1);
       // Both items are saved before anything is deleted. Index 4 goes first: deleting index 2
       // first would shift the old item 4 to index 3, and GetItem(4) would then name another item.
       f.Score.SaveUndoItem(r, f.Score.GetItem(2));
       f.Score.SaveUndoItem(r, f.Score.GetItem(4));
       f.Score.SaveUndoMeasure(r, m, -1);
       delete f.Score.GetItem(4);
       delete f.Score.GetItem(2);
       // The measure is emptied after its snapshot, so undo must refill it.
       m->Clear();
     }},
    {"TextPropertiesChanged",
     [](TUndoFixture& f) {
       auto* text = static_cast<TQSText*>(f.Score.GetItem(0));
       f.Score.SaveUndoItem(f.Score.BeginUndo(undoaction::PropertiesChanged, ""), text);
       text->Lines = {"other", "lines", "now"};
       text->Fields.Color = 0xFF;
     }},
    {"LineMovedVertically",
     [](TUndoFixture& f) {
       auto* line = static_cast<TQSLine*>(f.Score.GetItem(2));
       f.Score.SaveUndoItem(f.Score.BeginUndo(undoaction::MovedVertically, ""), line);
       line->Fields.Y1 = 77;
       line->Fields.Y2 = 99;
     }},
    {"MeasuresInsertedInTwoParts",
     [](TUndoFixture& f) {
       // Two measures at indexes 1 and 2 in each of two parts, each filled with a whole-bar note
       // before its Inserted entry is written, then two columns at the same indexes.
       TQSUndoRecord* r = f.Score.BeginUndo(undoaction::MeasuresInserted, "");
       for (int p = 0; p < 2; ++p) {
         TQSPart* part = f.PartAt(0, p);
         for (int i = 1; i <= 2; ++i) {
           TQSMeasure* m = InsertMeasure(part, i);
           f.Note(0, 512, 0x50, 0, -1, m);
           f.Score.SaveUndoMeasureEntry(r, m, undostructure::Inserted);
         }
       }
       for (int i = 1; i <= 2; ++i)
         f.Score.SaveUndoColumnEntry(r, InsertColumn(f.PieceAt(0), i), undostructure::Inserted);
     }},
    {"MeasuresDeletedInTwoParts",
     [](TUndoFixture& f) {
       TQSUndoRecord* r = f.Score.BeginUndo(undoaction::MeasuresDeleted, "");
       for (int p = 0; p < 2; ++p)
         for (int i = 0; i <= 1; ++i) {
           // For each part, measures 0 and 1 get a Deleted structure entry plus a content
           // snapshot, so undo can rebuild them with their items.
           TQSMeasure* m = f.PartAt(0, p)->GetMeasure(i);
           f.Score.SaveUndoMeasureEntry(r, m, undostructure::Deleted);
           f.Score.SaveUndoMeasure(r, m, -1);
         }
       for (int i = 0; i <= 1; ++i) {
         TQSColumn* c = f.PieceAt(0)->GetColumn(i);
         f.Score.SaveUndoColumnEntry(r, c, undostructure::Deleted);
         f.Score.SaveUndoColumn(r, c, -1);
       }
       // A measure and a column after the deleted ones change too.
       TQSMeasure* later = f.PartAt(0, 0)->GetMeasure(2);
       // The old measure 2 and column 2 move to index 0 once the deletions are done. They are
       // saved now because the note and the system break below change them.
       f.Score.SaveUndoMeasure(r, later, -1);
       f.Score.SaveUndoColumn(r, f.PieceAt(0)->GetColumn(2), -1);
       for (int p = 0; p < 2; ++p)
         for (int i = 0; i <= 1; ++i) delete f.PartAt(0, p)->GetMeasure(0);
       for (int i = 0; i <= 1; ++i) delete f.PieceAt(0)->GetColumn(0);
       f.Note(0, 128, 0x57, 0, -1, later);
       f.PieceAt(0)->GetColumn(0)->Fields.SystemBreak = 1;
     }},
    {"TextEdited",
     [](TUndoFixture& f) {
       // Static because the text's LayoutLink keeps the address of the element after the lambda
       // returns; a local would be gone by then.
       static TQSCalcItem element;
       auto* text = static_cast<TQSText*>(f.Score.GetItem(0));
       element.Item = text;
       text->LayoutLink = &element;
       f.View.EditSelection = {0, 1, 0, 3, 0, 3};
       // The caption "Sonata" is stored with the record; the later text test reads it back.
       f.Score.SaveUndoText(f.Score.BeginUndo(undoaction::TextEdit, "Sonata"), &element);
       text->Lines[0] = "Sonate";
       // ContinueUndo comes between two edits of the same text. The test still expects a single
       // record whose undo reverts both the changed line and the added one.
       f.Score.ContinueUndo();
       text->Lines.push_back("!");
     }},
    {"LyricEdited",
     [](TUndoFixture& f) {
       static TQSCalcItem element;
       auto* lyric = static_cast<TQSLyric*>(FirstOfKind(f.PartAt(0, 1)->GetMeasure(1), kind::Lyric));
       element.Item = lyric;
       f.Score.SaveUndoText(f.Score.BeginUndo(undoaction::TextEdit, "la"), &element);
       lyric->Lines = {"lala"};
     }},
    {"InscriptionChangedInPartView",
     [](TUndoFixture& f) {
       TQSItem* term = f.PartAt(0, 0)->GetItem(0);
       f.Score.SaveUndoItem(f.Score.BeginUndo(undoaction::PropertiesChanged, ""), term);
       static_cast<TQSLyric*>(term)->Lines = {"dolce", "e cantabile"};
     },
     [](TUndoFixture& f) {
       f.Score.ViewStyle = TQSViewStyle::vsPart;
       f.CursorAt(0, 0);
     }},
    {"LyricEmptiedAndDeleted",
     [](TUndoFixture& f) {
       static TQSCalcItem element;
       TQSMeasure* m = f.PartAt(0, 0)->GetMeasure(1);
       auto* lyric = static_cast<TQSLyric*>(FirstOfKind(m, kind::Lyric));
       element.Item = lyric;
       // The text is saved while it still has its lines, then the measure is saved after the lines
       // are emptied but before the lyric is deleted. Undo must bring back the lyric with its
       // original lines.
       TQSUndoRecord* r = f.Score.BeginUndo(undoaction::TextEditDelete, "la");
       f.Score.SaveUndoText(r, &element);
       lyric->Lines.clear();
       f.Score.SaveUndoMeasure(r, m, -1);
       delete lyric;
     }},
    {"PieceAdded",
     [](TUndoFixture& f) {
       f.Score.RegistrationSuspended = true;
       auto* piece = new TQSPiece(&f.Score);
       f.Score.RegistrationSuspended = false;
       // The piece is placed by hand at index 1 and renumbered, then named and filled. It is saved
       // only after all of that, so undo must remove the whole new piece.
       InsertAt(f.Score.PieceList(), piece, 1);
       f.Score.RenumberPieces();
       piece->SetName("Scherzo");
       f.FillPart(piece->AddPart());
       f.CursorAt(1, 0);
       f.Score.SaveUndoPiece(f.Score.BeginUndo(undoaction::PieceAdded, ""), piece);
     }},
    {"PieceDeleted",
     [](TUndoFixture& f) {
       f.CursorAt(0, 0);
       // The piece is saved whole before it goes, and the remaining pieces are then renumbered to
       // close the gap.
       f.Score.SaveUndoPiece(f.Score.BeginUndo(undoaction::PieceDeleted, ""), f.PieceAt(0));
       delete f.PieceAt(0);
       f.Score.RenumberPieces();
     }},
    {"PartAdded",
     [](TUndoFixture& f) {
       TQSPiece* piece = f.PieceAt(0);
       piece->RegistrationSuspended = true;
       auto* part = new TQSPart(piece);
       piece->RegistrationSuspended = false;
       // The new part goes in at index 1 with registration suspended, so it does not end up
       // wherever construction would have put it.
       piece->InsertPart(part, 1);
       f.FillPart(part);
       part->Name = "Flute";
       f.CursorAt(0, 1);
       f.Score.SaveUndoPart(f.Score.BeginUndo(undoaction::PartAdded, ""), part);
     }},
    {"PartDeleted",
     [](TUndoFixture& f) {
       f.CursorAt(0, 0);
       f.Score.SaveUndoPart(f.Score.BeginUndo(undoaction::PartDeleted, ""), f.PartAt(0, 0));
       delete f.PartAt(0, 0);
     }},
    {"StaffAddedBetween",
     [](TUndoFixture& f) {
       TQSPart* part = f.PartAt(0, 0);
       // Adds 0x10 to every staff/voice byte whose staff is 1 or more; for example 0x10 becomes
       // 0x20. This frees index 1 for the new staff before it is registered there.
       MapStaffVoices(*part, [](int sv) { return StaffOf(uint8_t(sv)) >= 1 ? sv + 0x10 : sv; });
       part->RegistrationSuspended = true;
       auto* staff = new TQSStaff(part);
       part->RegistrationSuspended = false;
       part->RegisterStaff(staff, 1);
       staff->NewVoice();
       staff->Fields.LineCount = 4;
       // A note on the new staff's byte 0x10, so the snapshot covers content as well as the staff.
       f.Note(128, 128, 0x55, 0x10, -1, part->GetMeasure(2));
       f.CursorAt(0, 0, 1);
       f.Score.SaveUndoStaff(f.Score.BeginUndo(undoaction::StaffAdded, ""), staff);
     }},
    {"StaffDeleted",
     [](TUndoFixture& f) {
       f.CursorAt(0, 1, 0);
       TQSStaff* staff = f.PartAt(0, 1)->GetStaff(0);
       f.Score.SaveUndoStaff(f.Score.BeginUndo(undoaction::StaffDeleted, ""), staff);
       // The staff's items are removed from the score before the staff itself is deleted.
       f.Score.RemoveStaffItems(staff);
       delete staff;
     }},
    {"VoiceAddedBetween",
     [](TUndoFixture& f) {
       TQSPart* part = f.PartAt(0, 0);
       // On staff 0 only, voice bytes of 1 or more move up by one; for example 0x01 becomes 0x02.
       // This frees voice 1 for the new voice.
       MapStaffVoices(*part, [](int sv) { return StaffOf(uint8_t(sv)) == 0 && VoiceOf(uint8_t(sv)) >= 1 ? sv + 1 : sv; });
       TQSStaff* staff = part->GetStaff(0);
       staff->RegistrationSuspended = true;
       auto* voice = new TQSVoice(staff);
       staff->RegistrationSuspended = false;
       staff->RegisterVoice(voice, 1);
       voice->Fields.Instrument = 40;
       f.Note(0, 256, 0x56, 0x01, -1, part->GetMeasure(0));
       f.CursorAt(0, 0, 0, 1);
       f.Score.SaveUndoVoice(f.Score.BeginUndo(undoaction::VoiceAdded, ""), voice);
     }},
    {"VoiceDeleted",
     [](TUndoFixture& f) {
       f.CursorAt(0, 0, 0, 0);
       TQSVoice* voice = f.PartAt(0, 0)->GetStaff(0)->GetVoice(0);
       f.Score.SaveUndoVoice(f.Score.BeginUndo(undoaction::VoiceDeleted, ""), voice);
       // The voice's items go before the voice itself.
       f.Score.RemoveVoiceItems(voice);
       delete voice;
     }},
    // The entries name the object by its own place, wherever the view's
    // cursor stands.
    {"PartAddedAfterTheCursorsPart",
     [](TUndoFixture& f) {
       // AddPart appends the part at the end, while the cursor stays on part 0.
       TQSPart* part = f.PieceAt(0)->AddPart();
       f.FillPart(part);
       f.CursorAt(0, 0);
       f.Score.SaveUndoPart(f.Score.BeginUndo(undoaction::PartAdded, ""), part);
     }},
    {"VoiceAddedWithTheCursorInAnotherPiece",
     [](TUndoFixture& f) {
       TQSVoice* voice = f.PartAt(0, 1)->GetStaff(0)->NewVoice();
       voice->Fields.Instrument = 40;
       // The cursor is in piece 1, but the voice belongs to piece 0.
       f.CursorAt(1, 0);
       f.Score.SaveUndoVoice(f.Score.BeginUndo(undoaction::VoiceAdded, ""), voice);
     }},
    {"StaffDeletedWithTheCursorInAnotherPart",
     [](TUndoFixture& f) {
       f.CursorAt(0, 0, 0);
       TQSStaff* staff = f.PartAt(0, 1)->GetStaff(0);
       f.Score.SaveUndoStaff(f.Score.BeginUndo(undoaction::StaffDeleted, ""), staff);
       f.Score.RemoveStaffItems(staff);
       delete staff;
     }},
    // Lists longer than older files held come back whole: a chord of more
    // than 10,000 notes, a measure past the 10,000th, a part of more than
    // 10,000 measures.
    {"NoteEnteredIntoAChordOfMoreThanTenThousandNotes",
     [](TUndoFixture& f) {
       TQSMeasure* m = f.PartAt(0, 1)->GetMeasure(2);
       f.Score.SaveUndoMeasure(f.Score.BeginUndo(undoaction::NoteEntered, ""), m, -1);
       f.Note(256, 128, 0x53, 0, -1, m);
     },
     [](TUndoFixture& f) {
       f.CursorAt(0, 1, 0, 0, 2);
       TQSMeasure* m = f.PartAt(0, 1)->GetMeasure(2);
       while (m->ItemCount() <= 10000) f.Note(0, 512, 0x40 + m->ItemCount() % 7, 0, -1, m);
     }},
    {"NoteEnteredPastTheTenThousandthMeasure",
     [](TUndoFixture& f) {
       // The setup has grown the part to 10,002 measures, so index 10001 is the last one.
       TQSMeasure* m = f.PartAt(0, 0)->GetMeasure(10001);
       f.Score.SaveUndoMeasure(f.Score.BeginUndo(undoaction::NoteEntered, ""), m, -1);
       f.Note(0, 128, 0x53, 0, -1, m);
     },
     [](TUndoFixture& f) {
       TQSPart* part = f.PartAt(0, 0);
       while (part->MeasureCount() <= 10001) part->NewMeasure();
       f.CursorAt(0, 0, 0, 0, 10001);
     }},
    {"StaffDeletedFromAPartOfMoreThanTenThousandMeasures",
     [](TUndoFixture& f) {
       TQSStaff* staff = f.PartAt(0, 1)->GetStaff(0);
       f.Score.SaveUndoStaff(f.Score.BeginUndo(undoaction::StaffDeleted, ""), staff);
       f.Score.RemoveStaffItems(staff);
       delete staff;
     },
     [](TUndoFixture& f) {
       TQSPart* part = f.PartAt(0, 1);
       while (part->MeasureCount() <= 10000) f.Note(0, 128, 0x50, 0, -1, part->NewMeasure());
       f.CursorAt(0, 1, 0);
     }},
};

TEST_P(UndoChangeTest, UndoRestoresTheBytesBeforeAndRedoTheBytesAfter) {
  // The setup runs first, so the baseline bytes already include it.
  if (GetParam().Setup) GetParam().Setup(*this);
  const std::vector<uint8_t> before = SavedScore();
  GetParam().Command(*this);
  const std::vector<uint8_t> after = SavedScore();
  // Guards the comparisons below: a command that changed nothing would pass them trivially.
  ASSERT_NE(before, after);
  // The whole command, whatever entries it wrote, must form exactly one record.
  ASSERT_EQ(Score.UndoCount(), 1);

  Score.Undo(1);
  EXPECT_EQ(SavedScore(), before);
  EXPECT_EQ(Score.UndoCount(), 0);
  EXPECT_EQ(Score.RedoCount(), 1);
  Score.Redo(1);
  EXPECT_EQ(SavedScore(), after);
  // The records written by the replays replay again.
  Score.Undo(1);
  EXPECT_EQ(SavedScore(), before);
  Score.Redo(1);
  EXPECT_EQ(SavedScore(), after);
  // Four replays must leave every cursor hide matched by a show.
  EXPECT_EQ(View.Hidden, 0);
}

// The name generator takes each case's Name, giving one named test per change kind.
INSTANTIATE_TEST_SUITE_P(EveryKind, UndoChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<TChange>& info) { return info.param.Name; });

// ---------------------------------------------------------------- several steps

class UndoTest : public ::testing::Test, public TUndoFixture {};

TEST_F(UndoTest, SeveralRecordsAtOnceEachKeepTheirOwnMeasureShift) {
  // Two insertions into the same part, then a deletion: undoing them in one
  // call must take out exactly the measures each inserted.
  const std::vector<uint8_t> before = SavedScore();
  TQSPart* part = PartAt(0, 0);
  // Three records are opened in turn: measure 1 inserted, measures 3 and 4 inserted, and measure 0
  // deleted. Each record's indexes hold only in the state it was recorded in, so Undo must replay
  // newest first.
  TQSMeasure* first = InsertMeasure(part, 1);
  Note(0, 512, 0x51, 0, -1, first);
  Score.SaveUndoMeasureEntry(Score.BeginUndo(undoaction::MeasuresInserted, ""), first, undostructure::Inserted);
  TQSUndoRecord* r = Score.BeginUndo(undoaction::MeasuresInserted, "");
  for (int i = 3; i <= 4; ++i) Score.SaveUndoMeasureEntry(r, InsertMeasure(part, i), undostructure::Inserted);
  r = Score.BeginUndo(undoaction::MeasuresDeleted, "");
  Score.SaveUndoMeasureEntry(r, part->GetMeasure(0), undostructure::Deleted);
  Score.SaveUndoMeasure(r, part->GetMeasure(0), -1);
  delete part->GetMeasure(0);
  const std::vector<uint8_t> after = SavedScore();

  UndoChanged = 0;
  Score.Undo(3);
  EXPECT_EQ(SavedScore(), before);
  EXPECT_EQ(Score.RedoCount(), 3);
  EXPECT_EQ(UndoChanged, 6);  // a mirror opened and a record dropped per step
  EXPECT_EQ(View.Focused, 0) << "the focus stays with the keys that undid";
  // One clear for the single Undo call, but three scrolls, one per step replayed.
  EXPECT_EQ(View.SelectionsCleared, 1);
  EXPECT_EQ(View.Scrolled, 3);
  Score.Redo(3);
  EXPECT_EQ(SavedScore(), after);
}

TEST_F(UndoTest, ACountBeyondTheRecordsReplaysThemAll) {
  TQSText* text = static_cast<TQSText*>(Score.GetItem(0));
  const std::vector<uint8_t> before = SavedScore();
  for (int i = 0; i < 2; ++i) {
    Score.SaveUndoItem(Score.BeginUndo(undoaction::PropertiesChanged, ""), text);
    text->Fields.X = static_cast<int16_t>(text->Fields.X + 10);
  }
  // A count of three with only two records replays both and stops.
  Score.Undo(3);
  EXPECT_EQ(SavedScore(), before);
  EXPECT_FALSE(Score.CanUndo());
  EXPECT_EQ(Score.RedoCount(), 2);
  // With nothing left to undo, the redo list is untouched.
  Score.Undo(1);  // nothing left
  EXPECT_EQ(Score.RedoCount(), 2);
}

// The steps stay in memory: a name comes back whole, whatever letters the
// files' code page holds and also when it changes between the command and
// its undo (the interface switched to another language).
TEST_F(UndoTest, NamesComeBackWholeWhateverTheCodePageOfTheFiles) {
  struct TRestore {
    // The destructor puts the global default code page back when the test ends, even after a
    // failed assertion.
    CodePage Saved = DefaultCodePage();
    ~TRestore() { SetDefaultCodePage(Saved); }
  } restore;
  PartAt(0, 0)->Name = "Скрипка";
  PieceAt(0)->SetName("Élégie");  // no single code page holds both
  // One code page is set while recording and another while replaying, so names stored through a
  // code page would not survive.
  SetDefaultCodePage(CodePage::Windows1252);
  CursorAt(0, 0);
  Score.SaveUndoProperties(Score.BeginUndo(undoaction::PropertiesChanged, ""), PieceAt(0));
  PieceAt(0)->SetName("Scherzo");
  Score.SaveUndoPart(Score.BeginUndo(undoaction::PartDeleted, ""), PartAt(0, 0));
  delete PartAt(0, 0);
  SetDefaultCodePage(CodePage::Windows1251);
  Score.Undo(2);
  EXPECT_EQ(PartAt(0, 0)->Name, "Скрипка");
  EXPECT_EQ(PieceAt(0)->Name, "Élégie");
  Score.Redo(2);
  EXPECT_EQ(PieceAt(0)->Name, "Scherzo");
  Score.Undo(2);
  EXPECT_EQ(PartAt(0, 0)->Name, "Скрипка");
}

// The redo list holds the states before the undone steps: a new command
// after an undo makes them stale, so they go, and Redo cannot bring an old
// state back over the new one. Redo itself keeps the rest of its list.
TEST_F(UndoTest, ANewCommandAfterAnUndoDropsTheRedoList) {
  TQSText* text = static_cast<TQSText*>(Score.GetItem(0));
  for (int x : {1, 2}) {
    Score.SaveUndoItem(Score.BeginUndo(undoaction::PropertiesChanged, ""), text);
    text->Fields.X = static_cast<int16_t>(x);
  }
  Score.Undo(2);
  Score.Redo(1);
  EXPECT_EQ(static_cast<TQSText*>(Score.GetItem(0))->Fields.X, 1);
  EXPECT_EQ(Score.RedoCount(), 1);
  // The pointer is fetched again after the replays, which may no longer have left the earlier
  // object at index 0.
  text = static_cast<TQSText*>(Score.GetItem(0));
  Score.SaveUndoItem(Score.BeginUndo(undoaction::PropertiesChanged, ""), text);
  text->Fields.X = 5;
  EXPECT_FALSE(Score.CanRedo());
  EXPECT_TRUE(Score.CanUndo());
  // With an empty redo list, Redo changes nothing and X stays 5.
  Score.Redo(1);
  EXPECT_EQ(static_cast<TQSText*>(Score.GetItem(0))->Fields.X, 5);
}

TEST_F(UndoTest, RedoOfDeletedPageObjectRemovesItAgainAndUndoPutsItBack) {
  const std::vector<uint8_t> before = SavedScore();
  TQSItem* image = Score.GetItem(1);
  Score.SaveUndoItem(Score.BeginUndo(undoaction::SelectionDeleted, ""), image);
  delete image;
  const std::vector<uint8_t> after = SavedScore();
  // Two full rounds check that the records written by the replays delete and restore the image
  // again.
  for (int round = 0; round < 2; ++round) {
    Score.Undo(1);
    EXPECT_EQ(Score.GetItem(1)->ItemType, kind::Image);
    EXPECT_EQ(SavedScore(), before);
    Score.Redo(1);
    EXPECT_EQ(SavedScore(), after);
  }
}

// Undo and redo of a typed text bring its lines back and end the typing:
// no text is edited afterwards, so the keys reach the commands again.
TEST_F(UndoTest, UndoOfATypedTextBringsItBackWithoutEditingIt) {
  TQSCalcItem element;
  auto* text = static_cast<TQSText*>(Score.GetItem(0));
  element.Item = text;
  text->LayoutLink = &element;
  // The selection at save time differs from the one set after the change.
  View.EditSelection = {1, 2, 3, 4, 5, 6};
  Score.SaveUndoText(Score.BeginUndo(undoaction::TextEdit, "Sonata"), &element);
  EXPECT_EQ(Score.GetUndoRecord(0)->Caption, "Sonata");
  text->Lines = {"x"};
  View.EditSelection = {9, 9, 9, 9, 9, 9};

  Score.Undo(1);
  EXPECT_EQ(text->Lines, (std::vector<std::string>{"Sonata", "für Klavier"}));
  EXPECT_TRUE(View.Edited.empty());
  // The redo record carries an empty caption, unlike the undo record's "Sonata".
  EXPECT_EQ(Score.GetRedoRecord(0)->Caption, "");
  Score.Redo(1);
  EXPECT_EQ(text->Lines, std::vector<std::string>{"x"});
  EXPECT_TRUE(View.Edited.empty());
  EXPECT_EQ(View.Hidden, 0);
}

TEST_F(UndoTest, AnEntryFindingAnotherKindAtItsPlaceIsPassedOver) {
  // The entries name index 0, where a picture stands by now.
  TQSCalcItem element;
  element.Item = Score.GetItem(0);
  // Both entries name index 0. After the delete below, that index holds another kind, so neither
  // entry may apply and the score stays as it is.
  Score.SaveUndoText(Score.BeginUndo(undoaction::TextEdit, ""), &element);
  Score.SaveUndoItem(Score.BeginUndo(undoaction::PropertiesChanged, ""), Score.GetItem(0));
  delete Score.GetItem(0);
  const std::vector<uint8_t> now = SavedScore();
  Score.Undo(2);
  EXPECT_EQ(SavedScore(), now);
  EXPECT_TRUE(View.Edited.empty());
}

TEST_F(UndoTest, AMissingTargetEndsTheReplayAndKeepsTheOlderRecords) {
  Score.BeginUndo(undoaction::PropertiesChanged, "older");
  CursorAt(0, 0);
  // Both records name part 0. Once both parts are deleted, neither has a target, and the replay
  // ends before reaching the "older" record.
  Score.SaveUndoPart(Score.BeginUndo(undoaction::PartAdded, ""), PartAt(0, 0));
  Score.SaveUndoPart(Score.BeginUndo(undoaction::PartAdded, ""), PartAt(0, 0));
  delete PartAt(0, 0);
  delete PartAt(0, 0);  // the piece has no part left
  Score.Undo(1);        // the part entry has nothing at the cursor
  // Even a count of five stops at the missing target and keeps "older".
  Score.Undo(5);
  EXPECT_EQ(Score.UndoCount(), 1);
  EXPECT_EQ(Score.GetUndoRecord(0)->Caption, "older");
  EXPECT_EQ(View.Hidden, 0);
}

TEST_F(UndoTest, WithoutAViewNothingIsRecordedButStructureAndNothingReplayed) {
  Score.DetachWindow(&View);
  TQSUndoRecord* r = Score.BeginUndo(undoaction::MeasuresDeleted, "");
  ASSERT_NE(r, nullptr);
  // Only the structure entry is counted; the snapshot and the item entry write nothing without a
  // view.
  Score.SaveUndoMeasure(r, Measure, -1);
  Score.SaveUndoItem(r, Score.GetItem(0));
  Score.SaveUndoMeasureEntry(r, Measure, undostructure::Deleted);
  EXPECT_EQ(r->EntryCount, 0);
  EXPECT_EQ(r->Snapshot.Size(), 0);
  EXPECT_EQ(r->StructureCount, 1);
  // The record stays on the list because nothing was replayed.
  Score.Undo(1);
  EXPECT_EQ(Score.UndoCount(), 1);
  // Reattached so that the fixture's destructor detaches a view that is actually attached.
  Score.AttachWindow(&View);
}

// ---------------------------------------------------------------- lists

TEST_F(UndoTest, TheListsKeepTheirNewestRecordsWithinMaxUndo) {
  // Twenty records are opened but only the newest fifteen remain, "5" to "19". Indexes outside
  // that range give nullptr.
  for (int i = 0; i < 20; ++i) Score.BeginUndo(undoaction::PropertiesChanged, std::to_string(i));
  ASSERT_EQ(Score.UndoCount(), 15);
  EXPECT_EQ(Score.GetUndoRecord(0)->Caption, "5");
  EXPECT_EQ(Score.GetUndoRecord(14)->Caption, "19");
  EXPECT_EQ(Score.GetUndoRecord(15), nullptr);
  EXPECT_EQ(Score.GetUndoRecord(-1), nullptr);
  // Twenty undo calls against fifteen records move all fifteen to the redo list.
  for (int i = 0; i < 20; ++i) Score.Undo(1);
  EXPECT_EQ(Score.RedoCount(), 15);

  // Twenty more redo records leave sixteen: the newest run, "4" to "19".
  for (int i = 0; i < 20; ++i) Score.BeginRedo(undoaction::PropertiesChanged, std::to_string(i));
  ASSERT_EQ(Score.RedoCount(), 16);
  EXPECT_EQ(Score.GetRedoRecord(0)->Caption, "4");

  // The record just opened stays even when MaxUndo leaves no room.
  Score.SetMaxUndo(1);
  // With room for one, opening "kept" drops "gone". The open record still takes entries.
  Score.BeginUndo(undoaction::PropertiesChanged, "gone");
  TQSUndoRecord* r = Score.BeginUndo(undoaction::PropertiesChanged, "kept");
  ASSERT_EQ(Score.UndoCount(), 1);
  EXPECT_EQ(Score.GetUndoRecord(0), r);
  Score.SaveUndoItem(r, Score.GetItem(0));
  EXPECT_EQ(r->EntryCount, 1);
}

TEST_F(UndoTest, SuspendedRecordingOpensNoRecord) {
  Score.SuspendUndo(true);
  // Suspension nests: two raises and one release leave recording off.
  Score.SuspendUndo(true);
  Score.SuspendUndo(false);
  TQSUndoRecord* r = Score.BeginUndo(undoaction::NoteEntered, "");
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(UndoChanged, 0);
  // Saves given a null record do nothing, and the undo list stays empty.
  Score.SaveUndoMeasure(r, Measure, -1);
  Score.SaveUndoMeasureEntry(r, Measure, undostructure::Inserted);
  Score.SaveUndoText(r, nullptr);
  EXPECT_EQ(Score.UndoCount(), 0);
  Score.SuspendUndo(false);
  // The second release turns recording back on. The notification counter moves only when a record
  // actually opens.
  EXPECT_NE(Score.BeginUndo(undoaction::NoteEntered, ""), nullptr);
  EXPECT_EQ(UndoChanged, 1);
}

// ---------------------------------------------------------------- failures

TEST_F(UndoTest, AnEntryThatCannotBeWrittenIsCutOffAndTheRestStaysUsable) {
  auto* huge = static_cast<TQSText*>(Score.GetItem(0));
  auto* line = static_cast<TQSLine*>(Score.GetItem(2));
  // A 70,000-character line; the comment gives the reason it cannot be stored.
  huge->Lines = {std::string(70000, 'x')};  // more than a stored line can hold
  const std::vector<uint8_t> lineBefore = Saved(*line);
  TQSUndoRecord* r = Score.BeginUndo(undoaction::PropertiesChanged, "");
  Score.SaveUndoItem(r, line);
  const int64_t size = r->Snapshot.Size();
  Score.SaveUndoItem(r, huge);
  // The failed entry leaves the stream at its old size and the entry count at one, so the line's
  // entry still replays.
  EXPECT_EQ(r->Snapshot.Size(), size);
  EXPECT_EQ(r->EntryCount, 1);
  line->Fields.X1 = 500;
  Score.Undo(1);
  EXPECT_EQ(Saved(*line), lineBefore);
}

TEST_F(UndoTest, ADamagedRecordRaisesChangesNothingAndIsDropped) {
  Score.BeginUndo(undoaction::PropertiesChanged, "older");
  auto* text = static_cast<TQSText*>(Score.GetItem(0));
  struct TDamage {
    const char* Name;
    size_t Offset;  // from the start of the entry
    int32_t Value;
  };
  // The entry's end field, and the length of the item's record (after the
  // entry's header, the item's index and its kind).
  const size_t recordAt = undoentry::kTaggedHeaderSize + 5;
  for (const TDamage& d : {TDamage{"end beyond the stream", 1, 100000}, TDamage{"end inside its header", 1, 3},
                           TDamage{"record longer than the entry", recordAt, 5000},
                           TDamage{"negative record length", recordAt, -8}}) {
    SCOPED_TRACE(d.Name);
    TQSUndoRecord* r = Score.BeginUndo(undoaction::PropertiesChanged, "");
    Score.SaveUndoItem(r, text);
    text->Lines = {"changed"};
    const std::vector<uint8_t> now = SavedScore();
    std::vector<uint8_t> bytes = r->Snapshot.Bytes();
    // Writes Value in little-endian order; for example 100000 (0x000186A0) becomes A0 86 01 00,
    // and -8 becomes F8 FF FF FF.
    for (int i = 0; i < 4; ++i) bytes[d.Offset + i] = static_cast<uint8_t>(uint32_t(d.Value) >> (8 * i));
    r->Snapshot.Clear();
    // The stream is replaced with the damaged bytes, so the record is otherwise intact.
    r->Snapshot.WriteBytes(bytes);
    // The damaged record raises EReadError. The score keeps its bytes, the record is dropped so
    // only "older" is left, and the cursor is shown again.
    EXPECT_THROW(Score.Undo(1), EReadError);
    EXPECT_EQ(SavedScore(), now);
    EXPECT_EQ(Score.UndoCount(), 1);
    EXPECT_EQ(Score.GetUndoRecord(0)->Caption, "older");
    EXPECT_EQ(View.Hidden, 0);
  }
}

}  // namespace
