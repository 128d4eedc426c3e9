#pragma once
// The undo journal's vocabulary: the action codes the editing commands open
// their records with, the tags of the entries, and the staff/voice
// renumbering that adding and removing voices and staves needs.
//
// How a command records itself:
//   1. TQSUndoRecord* r = score.BeginUndo(action, "");  (nullptr while
//      recording is suspended; every writer accepts nullptr)
//   2. before changing anything: an entry for every object about to change
//      or go (SaveUndoMeasure, SaveUndoColumn, SaveUndoItem, and for a
//      piece, part, staff or voice about to be deleted its entry, which
//      names it by its own place), and a structure entry with
//      action 91 for every measure or column about to be deleted, in
//      ascending index order;
//   3. the change;
//   4. for a part or staff moved to another place its order entry
//      (SaveUndoOrder);
//   5. for every measure or column inserted a structure entry with action
//      80, in ascending order of their final indexes, and for an inserted
//      page object, piece, part, staff or voice its entry.
// Items of measures and columns are recorded through their measure or
// column; SaveUndoItem is for page objects of the score's list, or of the
// cursor's part under vsPart. In-place text editing opens one record (100
// to 102, the text as caption) with one SaveUndoText entry and calls
// ContinueUndo for every further change of the same edit.
// Staves and voices are added and deleted with the items of their part's
// measures renumbered (MapStaffVoices, RemoveStaffItems, RemoveVoiceItems).
// The score's Undo and Redo replay the records newest first.
#include <cstdint>
#include <functional>
#include <vector>

namespace qs {

class TQSItem;
class TQSPart;
class TQSScore;
struct TQSUndoRecord;

namespace undoaction {
constexpr uint8_t NoteEntered = 1, RestEntered = 2, MarkInserted = 3, TieAttached = 4, ChordEntered = 5,
                  TextInserted = 6, LyricInserted = 7, SymbolApplied = 8, ImageInserted = 9,
                  ShapeInserted = 10, InstrumentNameInserted = 13, SelectionDeleted = 16, ItemErased = 17,
                  PropertiesChanged = 18, StemDirectionSet = 19, MovedHorizontally = 20, MovedVertically = 21,
                  DurationsChanged = 22, ValuesStepped = 23, BlockPasted = 25, NotesSplit = 27, NotesJoined = 28,
                  BeamMoved = 29, ItemsAligned = 32, MeasureBeamingSet = 36, MeasurePropertiesSet = 37,
                  PieceAdded = 40, PieceDeleted = 41, PartAdded = 50, PartDeleted = 51, PartMoved = 52,
                  StaffAdded = 60, StaffDeleted = 61, StaffMoved = 62, VoiceAdded = 70, VoiceDeleted = 71,
                  MeasuresInserted = 80,
                  MeasuresDeleted = 91,
                  // The playback settings or names of a part, staff or voice.
                  ContainerSettingsChanged = 38,
                  // In-place text editing; 101 also deletes a text left empty.
                  TextEdit = 100, TextEditDelete = 101, TextEditOther = 102;
}  // namespace undoaction

// Whether the voice entries of a record of the action are voices the
// command added: those of adding a voice, and those of a paste, which
// gives a staff the voices its clip needs within the paste's own step.
constexpr bool AddsVoices(uint8_t action) {
  return action == undoaction::VoiceAdded || action == undoaction::BlockPasted;
}

// The action byte of a structure entry: the object was inserted (the
// replay deletes it) or deleted (the replay makes an empty one).
namespace undostructure {
constexpr uint8_t Inserted = undoaction::MeasuresInserted, Deleted = undoaction::MeasuresDeleted;
}

// Tags of the tagged entries.
namespace undotag {
constexpr uint8_t Piece = 250, Part = 249, Staff = 248, Voice = 247, Measure = 246, Column = 245, Item = 244;
// A structure entry of a part or staff that changed places.
constexpr uint8_t Order = 243;
}

// Records that the part (part -1: the piece's part from) or the staff of
// part moved from place from to place to; the replay moves it back (and
// forward again).
void SaveUndoOrder(TQSUndoRecord* record, int piece, int part, int from, int to);

// Whether an item of a part's measure belongs to the whole part rather than
// to the staff its staff/voice byte names: a key signature (every staff
// reads in it and draws it), an accolade (drawn beside the part, spanning
// parts) and the part's instrument name. Deleting the staff or voice the
// byte names hands such an item on instead of freeing it.
bool IsPartWideItem(const TQSItem& item);

// A text left with nothing in it, which is not kept: a lyric syllable or an
// instrument name without lines or with one empty line, an inscription or
// a free text with one empty line (a free text without any line, a new
// score's title waiting to be typed, is kept).
bool IsEmptiedText(const TQSItem& item);
// Where the in-place editing of a text began: the serial of the newest
// undo step then (TQSScore::LastUndoSerial), the step that made the text
// when the editing began with its making (nullptr for a text that stood
// before), and the text's record as the editing found it.
struct TTextEditingStart {
  uint64_t Serial = 0;
  const TQSUndoRecord* Made = nullptr;
  std::vector<uint8_t> Record;
};
// The text's record as TTextEditingStart keeps it, its lines whole.
std::vector<uint8_t> TextRecordOf(const TQSItem& text);

// Ends an editing that left its text empty (IsEmptiedText) by freeing the
// text: the one place that decides what undo makes of that, for every kind
// of text and every way an editing ends. A text new in this editing goes
// with the step that made it and the editing's own steps, as if it had
// never been: they are taken back (WithdrawSteps), with all they changed
// besides the text, and no step is left. A text that stood before goes by one undo
// step (TextEditDelete) that gives it back whole, as the editing found it:
// the editing's own steps (its typing, the changes of its look) are folded
// into that step when nothing else was recorded among them. True when a
// step was left.
bool DeleteEmptiedText(TQSScore& score, TQSItem& text, const TTextEditingStart& start);

// Takes the newest `count` undo steps back as Undo does, as if they had
// never been taken: no redo step is left for them, and the active view's
// cursor stays where it stands. False, leaving the steps, when there is no
// active view to replay them in or fewer steps.
bool WithdrawSteps(TQSScore& score, int count);

// Gives every item of the part's measures, with the items attached to it,
// the staff/voice byte map returns for its own; an item of the measure
// mapped to -1 is freed. Items without a staff/voice byte stay.
void MapStaffVoices(TQSPart& part, const std::function<int(int staffVoice)>& map);

// The item and everything attached to it take the staff/voice bytes map
// returns for theirs (a tie's end too); a byte mapped to -1 stays.
void RetargetStaffVoices(TQSItem& item, const std::function<int(int staffVoice)>& map);

// Sets the staff/voice byte of an item that has one; false for the others.
bool SetItemStaffVoice(TQSItem& item, uint8_t staffVoice);

}  // namespace qs
