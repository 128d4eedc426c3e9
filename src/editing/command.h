#pragma once
// What every editing command at the cursor shares: it finds its target from
// the active view's cursor, opens one undo record before its first change,
// snapshots each measure or column once before changing it, notes measures
// and columns it makes so that undo removes them again, and ends with one
// layout pass from the first page that can have changed, a repaint of every
// view and OnChanged.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "layout/spelling.h"
#include "score/score.h"
#include "score/tree.h"

namespace qs {

class TQSPiece;
class TQSPart;
class TQSMeasure;
class TQSColumn;
class TQSNote;

// Makes an item of kind k (a measure or column of its owner) with the
// owner's registration suspended, so that it stays out of the owner's list
// until the caller puts it in place.
class TRegistrationSuspended : public TFlagScope {
 public:
  explicit TRegistrationSuspended(bool& flag) : TFlagScope(flag, true) {}
};
template <class T>
T* NewUnregisteredItem(TQSItemOwner& owner, TQSItemType k) {
  TRegistrationSuspended suspended(owner.RegistrationSuspended);
  return static_cast<T*>(CreateItemByKind(k, &owner));
}
template <class T, class Owner>
T* NewUnregisteredChild(Owner& owner) {
  TRegistrationSuspended suspended(owner.RegistrationSuspended);
  return new T(&owner);
}

// The lines a command writes into a text, lyric or name, each with the
// characters a text keeps (base/text.h): what a dialog or palette hands on
// may hold any character typed or pasted into it.
std::vector<std::string> KeptLines(std::vector<std::string> lines);

// Hides the view's cursor for a change of the score's structure; however
// the change ends, the view scrolls to the cursor, refreshes its ruler
// markers and shows the cursor again.
class TCursorHidden {
 public:
  explicit TCursorHidden(TQSWindowLink& view) : view_(view) { view_.ShowCursor(false); }
  ~TCursorHidden() {
    view_.ScrollToCursor();
    view_.RefreshRulerMarkers();
    view_.ShowCursor(true);
  }
  TCursorHidden(const TCursorHidden&) = delete;
  TCursorHidden& operator=(const TCursorHidden&) = delete;

 private:
  TQSWindowLink& view_;
};

// Holds back the layout pass's own OnRecalculate while a command lays out
// and works on what the layout made (velocities, effects), and raises it
// once when released or at the end of the scope, also when the command
// fails.
class THeldRecalculateEvent {
 public:
  explicit THeldRecalculateEvent(TQSScore& score);
  ~THeldRecalculateEvent() { Release(); }
  void Release();
  THeldRecalculateEvent(const THeldRecalculateEvent&) = delete;
  THeldRecalculateEvent& operator=(const THeldRecalculateEvent&) = delete;

 private:
  TQSScore& score_;
  bool released_ = false;
};

class TQSEditCommand {
 public:
  // Takes the active view (nullptr: the command has nothing to work on),
  // whose cursor is the musician's place also while the score plays, and
  // starts the relayout at the cursor's page.
  TQSEditCommand(TQSScore& score, uint8_t action);
  // Measures or columns made by a command that changed nothing else are
  // still a change: they get their undo step, their layout and OnChanged
  // here.
  ~TQSEditCommand();
  TQSEditCommand(const TQSEditCommand&) = delete;
  TQSEditCommand& operator=(const TQSEditCommand&) = delete;

  TQSScore& Score;
  TQSWindowLink* View;
  const uint8_t Action;
  TQSUndoRecord* Record = nullptr;
  // The first layout page to lay out again.
  int FromPage = 0;

  bool HasView() const { return View != nullptr; }
  const TQSCursorPosition& Cursor() const { return View->CursorPosition; }

  // Opens the undo record once; a failure (or suspended recording) leaves
  // the command unrecorded. Measures and columns made before it opened are
  // then recorded as inserted.
  void Open();
  // Opens the record when needed and snapshots the measure or column once;
  // ones this command made are not snapshotted (undo removes them). What
  // the notes of a measure sound is read with its snapshot.
  void SaveMeasure(TQSMeasure* measure);
  void SaveColumn(TQSColumn* column);
  // The measure (column) at index of the cursor's part (piece), made with
  // the missing ones before it, which are recorded as inserted; index < 0
  // is the cursor's measure.
  TQSMeasure* EnsureMeasure(int index);
  TQSColumn* EnsureColumn(int index);
  // The same in a given part or piece.
  TQSMeasure* EnsureMeasureIn(TQSPart& part, int index);
  TQSColumn* EnsureColumnIn(TQSPiece& piece, int index);

  // Lowers the start of the relayout to the page of measure index.
  void LowerPageToMeasure(const TQSPiece& piece, int index);
  // Lowers it to the page of the measure or column that holds the item
  // (the view may show a clef or key where a later system starts).
  void LowerPageToItem(const TQSItem& item);
  // Set by a command that changes nothing but the items of the measures
  // it saves: its layout may then keep the pages after them.
  bool OnlyMeasureItems = false;
  // The notes of the saved measures that the command left alone (its
  // written pitch and accidentals as they were) get the accidentals that
  // keep them sounding as they did before its first change, wherever the
  // command changed what is in force for their steps (see TKeptSounding);
  // true when any was written. Recalculate asks it first; a command that
  // lays out otherwise asks it before. A command joined to an outer one
  // leaves it to the outer one.
  bool KeepSounding();
  // The note, in a measure saved, is to sound `alteration` in semitones
  // where it stands once the command is done: KeepSounding writes the
  // accidentals it needs, and the notes left alone after it follow.
  void WantSounding(const TQSNote& note, int alteration);
  // Recalculate from FromPage (told which measures changed when the
  // command changed only items of saved measures of one piece), once the
  // notes left alone keep sounding (KeepSounding).
  void Recalculate();
  // The velocities of the part's notes from the dynamics in force (see
  // qs::CalcVelocities), each measure recorded before the first of its
  // notes changes.
  void CalcVelocities(TQSPart& part, int measureIndex, int position, bool toEnd);
  // Records the measures the playback effects at a place of the measure
  // may change: the measure, and where a grace group stands there the
  // measures on either side (one before the beat cuts what sounds in the
  // measure before, one after it delays what follows in the next).
  void SaveEffectsReach(TQSMeasure& measure, int position);
  // The playback effects of the notes at the place (TQSMeasure::
  // CalcEffectsAt), each measure they change recorded first.
  void CalcEffectsAt(TQSMeasure& measure, int position);
  // A mark that sets how its notes sound loud (a dynamic, a term, an
  // accent, a staccato, an arpeggio) is about to be taken away: with the
  // score's AutoVelocity the notes from the earliest such mark on (to the
  // part's end after a dynamic or a term) get their velocities again once
  // the layout has the marks that are left. Call before the mark goes.
  void VelocitiesChangeAt(const TQSItem& mark);
  // The velocities of VelocitiesChangeAt, on the current layout; true when
  // there were any to settle. Finish does it after its layout pass.
  bool SettleVelocities();
  // Recalculate from FromPage and repaint every view.
  void Relayout();
  // Relayout and the velocities to settle, then OnChanged with the score
  // as sender (and OnRecalculate again when velocities were settled).
  void Finish();

  // While it lives, the edit commands run on the same score inside the
  // outer one (the tones of a chord, each entered as a note) write what
  // they change into the outer command's record: one undo step that keeps
  // every measure any of them changed or made.
  class TJoined {
   public:
    explicit TJoined(TQSEditCommand& outer);
    ~TJoined();
    TJoined(const TJoined&) = delete;
    TJoined& operator=(const TJoined&) = delete;

   private:
    TQSEditCommand* was_;
  };

 private:
  void RecordMade();
  // The command whose record this one writes into (see TJoined).
  TQSEditCommand* outer_ = nullptr;
  std::set<const void*> saved_;
  std::set<const void*> made_;
  // What the notes of the saved measures sounded (see KeepSounding).
  std::unique_ptr<TKeptSounding> kept_;
  std::vector<TQSMeasure*> madeMeasures_;
  std::vector<TQSColumn*> madeColumns_;
  bool opened_ = false;
  // The saved measures: their piece (-1 none yet, -2 several) and the last.
  int savedPiece_ = -1;
  int lastSaved_ = -1;
  bool columnSaved_ = false;
  // Where VelocitiesChangeAt met its earliest mark.
  TQSPart* velocityPart_ = nullptr;
  int velocityMeasure_ = -1, velocityTick_ = 0;
  bool velocityToEnd_ = false;
};

}  // namespace qs
