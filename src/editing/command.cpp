/*
 * Ties each editing command at the cursor to one undo record: SaveMeasure and SaveColumn open the
 * record on first use and snapshot each target once, while EnsureMeasureIn and EnsureColumnIn note
 * what they create so that it is recorded as inserted instead. Every step that touches a measure,
 * column or item also lowers FromPage, so the layout pass in Recalculate starts early enough.
 * Inside a TJoined scope, commands on the same score pass their saves and creations to the outer
 * command and share its record. Finish lays out, settles any pending velocities, then raises
 * OnChanged.
 */
#include "editing/command.h"

#include <algorithm>
#include <exception>

#include "base/text.h"
#include "layout/dynamics.h"
#include "score/calcrecords.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/tree.h"
#include "score/undo.h"

namespace qs {

namespace {
// The command that commands opened inside it join (see TJoined).
TQSEditCommand* joining = nullptr;
}  // namespace

// A line that already holds only kept characters is returned unchanged; any other line is replaced
// by its KeptText form.
std::vector<std::string> KeptLines(std::vector<std::string> lines) {
  for (std::string& line : lines)
    if (!IsKeptText(line, true)) line = KeptText(line, true);
  return lines;
}

// Saving the previous joining command and restoring it in the destructor lets TJoined scopes nest.
TQSEditCommand::TJoined::TJoined(TQSEditCommand& outer) : was_(joining) { joining = &outer; }
TQSEditCommand::TJoined::~TJoined() { joining = was_; }

TQSEditCommand::TQSEditCommand(TQSScore& score, uint8_t action)
    : Score(score), View(score.ActiveWindow()), Action(action) {
  // A command joins the open TJoined scope only when both work on the same score; on another score
  // it keeps a record of its own.
  if (joining && &joining->Score == &score) outer_ = joining;
  if (!View) return;
  // The view's page may be one the musician turned to since placing the
  // cursor; the layout must start no later than the cursor's measure, or
  // a page before it would hand on state from measures the command frees.
  FromPage = View->CursorPosition.Page;
  if (const TQSPiece* piece = Score.CurrentPiece()) LowerPageToMeasure(*piece, View->CursorPosition.Measure);
}

TQSEditCommand::~TQSEditCommand() {
  // A command that opened its record, or made nothing, has nothing left to do here.
  if (opened_ || (madeMeasures_.empty() && madeColumns_.empty())) return;
  Open();
  // The measures made are laid out as any change is (the layout writes
  // what it chooses, such as the curves of ties, into the score), and the
  // views hear of them; the command inside a joined one leaves that to it,
  // and one that fails leaves it to its caller.
  if (outer_ || std::uncaught_exceptions() > 0) return;
  // Finish runs inside a destructor, so any exception it throws is dropped.
  try {
    Finish();
  } catch (...) {
  }
}

void TQSEditCommand::Open() {
  if (opened_) return;
  opened_ = true;
  // A joined command opens the outer command's record and writes into it, so the whole group
  // undoes as one step.
  if (outer_) {
    outer_->Open();
    Record = outer_->Record;
    return;
  }
  try {
    Record = Score.BeginUndo(Action, "");
  } catch (...) {
    // When BeginUndo fails, Record stays null and RecordMade records nothing.
    Record = nullptr;
  }
  RecordMade();
}

void TQSEditCommand::RecordMade() {
  if (!Record) return;
  for (TQSMeasure* m : madeMeasures_) Score.SaveUndoMeasureEntry(Record, m, undostructure::Inserted);
  for (TQSColumn* c : madeColumns_) Score.SaveUndoColumnEntry(Record, c, undostructure::Inserted);
  madeMeasures_.clear();
  madeColumns_.clear();
}

void TQSEditCommand::SaveMeasure(TQSMeasure* measure) {
  Open();
  // A measure is skipped when this command made it, or when saved_.insert finds it already there,
  // so each is snapshotted once.
  if (!measure || made_.count(measure) || !saved_.insert(measure).second) return;
  const TQSPiece* piece = measure->Part() ? measure->Part()->Piece() : nullptr;
  const int index = piece ? piece->Index : -2;
  // Example: measures of pieces 0 then 0 leave 0, a later one from piece 1 gives -2, and a measure
  // without a piece gives -2 at once.
  savedPiece_ = savedPiece_ == -1 || savedPiece_ == index ? index : -2;
  lastSaved_ = std::max(lastSaved_, measure->Index);
  if (piece) LowerPageToMeasure(*piece, measure->Index);
  // The outer command keeps its own saved set, so it may still snapshot a measure that this
  // command has already seen.
  if (outer_) {
    outer_->SaveMeasure(measure);
    return;
  }
  // The notes' sound is read before the snapshot and before any change, which KeepSounding
  // compares against later.
  if (!kept_) kept_ = std::make_unique<TKeptSounding>(Score);
  kept_->Read(*measure);
  Score.SaveUndoMeasure(Record, measure, -1);
}

void TQSEditCommand::SaveColumn(TQSColumn* column) {
  Open();
  columnSaved_ = true;
  if (!column || made_.count(column) || !saved_.insert(column).second) return;
  if (const TQSPiece* piece = column->Piece()) LowerPageToMeasure(*piece, column->Index);
  if (outer_) outer_->SaveColumn(column);
  else Score.SaveUndoColumn(Record, column, -1);
}

TQSMeasure* TQSEditCommand::EnsureMeasureIn(TQSPart& part, int index) {
  if (index < 0) return nullptr;
  // The outer command records what is made, and leaves it out of its
  // snapshots.
  if (outer_) return outer_->EnsureMeasureIn(part, index);
  const int before = part.MeasureCount();
  TQSMeasure* measure = EnsureChild(part, part.MeasureList(), index);
  // Every measure between the old count and the new one was created by EnsureChild, not only the
  // one at index.
  for (int i = before; i < part.MeasureCount(); ++i) {
    TQSMeasure* m = part.GetMeasure(i);
    made_.insert(m);
    madeMeasures_.push_back(m);
  }
  // The new measures follow the last one there was, on its page.
  if (part.MeasureCount() > before && part.Piece()) LowerPageToMeasure(*part.Piece(), before - 1);
  // Before the record opens, Open records these creations later through RecordMade.
  if (opened_) RecordMade();
  return measure;
}

TQSColumn* TQSEditCommand::EnsureColumnIn(TQSPiece& piece, int index) {
  if (index < 0) return nullptr;
  if (outer_) return outer_->EnsureColumnIn(piece, index);
  const int before = piece.ColumnCount();
  TQSColumn* column = EnsureChild(piece, piece.ColumnList(), index);
  for (int i = before; i < piece.ColumnCount(); ++i) {
    TQSColumn* c = piece.GetColumn(i);
    made_.insert(c);
    madeColumns_.push_back(c);
  }
  if (piece.ColumnCount() > before) LowerPageToMeasure(piece, before - 1);
  if (opened_) RecordMade();
  return column;
}

TQSMeasure* TQSEditCommand::EnsureMeasure(int index) {
  TQSPart* part = View ? Score.CurrentPart() : nullptr;
  if (!part) return nullptr;
  return EnsureMeasureIn(*part, index < 0 ? Cursor().Measure : index);
}

TQSColumn* TQSEditCommand::EnsureColumn(int index) {
  TQSPiece* piece = View ? Score.CurrentPiece() : nullptr;
  if (!piece) return nullptr;
  return EnsureColumnIn(*piece, index < 0 ? Cursor().Measure : index);
}

void TQSEditCommand::LowerPageToMeasure(const TQSPiece& piece, int index) {
  const int page = piece.MeasurePage(index);
  // Only lowers FromPage, and a negative page for an unlaid-out measure is ignored.
  if (page >= 0 && page < FromPage) FromPage = page;
}

void TQSEditCommand::LowerPageToItem(const TQSItem& item) {
  if (const TQSMeasure* m = item.GetMeasure()) {
    if (const TQSPiece* piece = m->Part() ? m->Part()->Piece() : nullptr) LowerPageToMeasure(*piece, m->Index);
  } else if (const auto* column = dynamic_cast<const TQSColumn*>(item.Owner())) {
    if (const TQSPiece* piece = column->Piece()) LowerPageToMeasure(*piece, column->Index);
  }
}

void TQSEditCommand::WantSounding(const TQSNote& note, int alteration) {
  if (outer_) return outer_->WantSounding(note, alteration);
  if (!kept_) kept_ = std::make_unique<TKeptSounding>(Score);
  kept_->Want(note, alteration);
}

bool TQSEditCommand::KeepSounding() {
  // False for a joined command, because the outer command keeps the sounding.
  return !outer_ && kept_ && kept_->Keep();
}

void TQSEditCommand::Recalculate() {
  KeepSounding();
  // The narrower RecalculateEdited runs only when the command changed items alone, made nothing,
  // saved no column, and its saved measures all lie in one piece.
  if (OnlyMeasureItems && made_.empty() && !columnSaved_ && savedPiece_ >= 0)
    Score.RecalculateEdited(FromPage, savedPiece_, lastSaved_);
  else
    Score.Recalculate(FromPage, -1);
}

void TQSEditCommand::CalcVelocities(TQSPart& part, int measureIndex, int position, bool toEnd) {
  qs::CalcVelocities(part, measureIndex, position, toEnd, [this](TQSMeasure& m) { SaveMeasure(&m); });
}

void TQSEditCommand::SaveEffectsReach(TQSMeasure& measure, int position) {
  SaveMeasure(&measure);
  // A grace group at the position reaches into the neighbouring measures, so those are saved as
  // well.
  const bool grace = std::any_of(measure.Items.begin(), measure.Items.end(), [position](const TQSItem* item) {
    return item->ItemType == kind::Vorschlag && item->TimePosition() == position;
  });
  if (!grace) return;
  SaveMeasure(measure.Previous());
  SaveMeasure(measure.Next());
}

void TQSEditCommand::CalcEffectsAt(TQSMeasure& measure, int position) {
  SaveEffectsReach(measure, position);
  measure.CalcEffectsAt(position);
}

void TQSEditCommand::VelocitiesChangeAt(const TQSItem& mark) {
  const int k = mark.ItemType;
  TQSMeasure* m = mark.GetMeasure();
  if (!Score.AutoVelocity || !m || !m->Part() ||
      !(k == kind::Term || k == kind::Dynamics || k == kind::Arpeggio || k == kind::Accent || k == kind::Staccato))
    return;
  const int tick = mark.TimePosition();
  // Keeps the earliest mark by comparing measure first and then tick: a mark in measure 3 at tick
  // 0 replaces one in measure 5.
  if (!velocityPart_ || m->Index < velocityMeasure_ || (m->Index == velocityMeasure_ && tick < velocityTick_)) {
    velocityPart_ = m->Part();
    velocityMeasure_ = m->Index;
    velocityTick_ = tick;
  }
  // Once a dynamic or term is met, velocityToEnd_ stays set for the rest of the command.
  if (k == kind::Dynamics || k == kind::Term) velocityToEnd_ = true;
}

bool TQSEditCommand::SettleVelocities() {
  if (!velocityPart_) return false;
  TQSPart& part = *velocityPart_;
  // Clearing the part before the calculation makes a second call return false.
  velocityPart_ = nullptr;
  CalcVelocities(part, velocityMeasure_, velocityTick_, velocityToEnd_);
  return true;
}

void TQSEditCommand::Relayout() {
  Recalculate();
  Score.RefreshWindowsFrom(FromPage);
}

void TQSEditCommand::Finish() {
  Relayout();
  const bool settled = SettleVelocities();
  Score.FireChanged(&Score);
  // OnRecalculate fires again only when velocities changed after the layout had already raised it.
  if (settled) Fire(Score.OnRecalculate, &Score);
}

THeldRecalculateEvent::THeldRecalculateEvent(TQSScore& score) : score_(score) {
  // Every constructor increment is matched by exactly one decrement in Release, which released_
  // protects from the destructor's second call.
  ++score_.RecalculateEventSuppressed;
}

void THeldRecalculateEvent::Release() {
  if (released_) return;
  released_ = true;
  --score_.RecalculateEventSuppressed;
  // Release also runs from the destructor, so exceptions from handlers are swallowed.
  try {
    Fire(score_.OnRecalculate, &score_);
  } catch (...) {
  }
}

}  // namespace qs
