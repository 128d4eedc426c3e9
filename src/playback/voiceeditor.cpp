/*
 * Keeps the note entries of one staff voice of a part in measure order, and ties their selection
 * and active entry to the score's active view. Fill reads the part through AddMeasure and AddNote
 * between BeginUpdate and EndUpdate, so the Layout of the editor built on it is deferred through
 * LayoutDeferred and run once by the outermost EndUpdate. Each entry points at a note, or at one
 * of the note's effects, and its velocity is edited in place through Velocity(). SetActiveEntry,
 * ClearSelection and SelectInView pass changes to the view, while SyncSelection and SyncWithCursor
 * pull them back. The syncing_ check and the TSyncing guards around these calls keep one direction
 * from echoing the other.
 */
#include "playback/voiceeditor.h"

#include <algorithm>

#include "platform/canvas.h"
#include "platform/stdctrls.h"
#include "score/calcrecords.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/score.h"
#include "score/windowlink.h"

namespace qs {

// Null for an entry without an item; otherwise the laid-out head, which is what the view's
// selection is compared with.
TQSCalcItem* TQSVoiceEntry::Element() const { return Item ? Item->LaidOutHead() : nullptr; }

TQSVorschlag* TQSVoiceEntry::Grace() const {
  const TQSNote* note = Note();
  // A note inside a grace group has the group as its owner; any other owner gives null.
  return note ? dynamic_cast<TQSVorschlag*>(note->Owner()) : nullptr;
}

int TQSVoiceEntry::MeasureInPart() const {
  const TQSMeasure* measure = Note() ? Note()->GetMeasure() : nullptr;
  // An entry without a note or a measure counts as measure 0.
  return measure ? measure->Index : 0;
}

int TQSVoiceEntry::Position() const {
  // Grace notes take the group's tick, so they sort and sync at the group's place.
  if (const TQSVorschlag* grace = Grace()) return grace->Fields.Time;
  return Note()->Fields.Time;
}

// A reference into the score: writing it changes the effect's or the note's stored velocity
// directly.
uint8_t& TQSVoiceEntry::Velocity() const { return Effect ? Effect->Fields.Velocity : Note()->Fields.Velocity; }

void TQSVoiceEditor::EndUpdate() {
  // Counts nested updates. Only the outermost EndUpdate goes on, and an unmatched call at zero
  // does nothing.
  if (updates_ <= 0 || --updates_ > 0) return;
  if (layoutPending_) {
    layoutPending_ = false;
    Layout();
    Invalidate();
  }
  // Scrolls even when no layout was pending.
  ScrollToActive();
}

void TQSVoiceEditor::Fill(TQSPart* part, int staffVoice) {
  // A Fill during an open update is dropped, not queued.
  if (updates_ > 0) return;
  auto add = [&](TQSItem* item) {
    if (item->ItemType == kind::Note) AddNote(static_cast<TQSNote*>(item));
  };
  BeginUpdate();
  try {
    Clear();
    for (int m = 0; part && m < part->MeasureCount(); ++m) {
      TQSMeasure* measure = part->GetMeasure(m);
      AddMeasure(measure);
      for (int i = 0; i < measure->ItemCount(); ++i) {
        TQSItem* item = measure->GetItem(i);
        if (item->StaffVoice() != staffVoice) continue;
        add(item);
        // The group item itself passes through add, which ignores anything that is not a note; its
        // notes are then added one by one.
        if (item->ItemType == kind::Vorschlag) {
          const auto* grace = static_cast<TQSVorschlag*>(item);
          for (int k = 0; k < grace->ItemCount(); ++k) add(grace->GetItem(k));
        }
      }
    }
  } catch (...) {
    // The update is closed and the selection synced before rethrowing, so the update counter stays
    // balanced.
    EndUpdate();
    SyncSelection();
    throw;
  }
  EndUpdate();
  SyncSelection();
}

void TQSVoiceEditor::UpdateScrollBars() {
  SetScrollRanges(ClientWidth() - VertBar->Width() - FixedPanelWidth(), ClientHeight() - HorzBar->Height());
}

void TQSVoiceEditor::ScrollToActive() {
  int h = HorzBar->Position(), v = VertBar->Position();
  const int pageX = HorzBar->PageSize(), pageY = VertBar->PageSize();
  const int P = FixedPanelWidth();
  if (ValidIndex(active_)) {
    const TRect& b = notes_[static_cast<size_t>(active_)].Bounds;
    // Bounds include the fixed panel at the left, and subtracting P compares them with the scroll
    // position. Example: P 24, bar left 300 and position 400 scroll to 276 minus the margin, never
    // below 0.
    if (b.Left - P < h)
      h = std::max(0, b.Left - P - ScrollMarginX());
    else if (h + pageX < b.Right)
      h = b.Right - pageX + ScrollMarginX();
    if (b.Top < v)
      v = std::max(0, b.Top - ScrollMarginY());
    else if (v + pageY < b.Bottom)
      v = b.Bottom - pageY + ScrollMarginY();
  } else if (currentMeasure_ >= 0 && currentMeasure_ < static_cast<int>(measures_.size())) {
    const TQSVoiceMeasure& m = measures_[static_cast<size_t>(currentMeasure_)];
    if (m.Left - P < h)
      h = m.Left - P;
    else if (h + pageX < m.Right)
      h = m.Right - pageX;
  } else {
    return;
  }
  ScrollTo(h, v);
}

bool TQSVoiceEditor::LayoutDeferred() {
  // While this is true, the layout is left for the last EndUpdate.
  if (updates_ > 0) layoutPending_ = true;
  return updates_ > 0;
}

void TQSVoiceEditor::Clear() {
  measures_.clear();
  notes_.clear();
  Invalidate();
}

void TQSVoiceEditor::AddMeasure(TQSMeasure* measure) {
  // score_ comes from the measures, so the view cannot be reached until a measure of a part is
  // added.
  if (measure && measure->Part()) score_ = measure->Part()->Score();
  TQSVoiceMeasure entry;
  entry.Measure = measure;
  measures_.push_back(entry);
  Layout();
}

void TQSVoiceEditor::AddNote(TQSNote* note) {
  if (!note || !note->LaidOutHead()) return;
  TQSVoiceEntry entry;
  entry.Item = note;
  const TQSMeasure* measure = entry.Note()->GetMeasure();
  const int position = entry.Position();
  // After the last entry of another measure or of a note not later.
  size_t at = notes_.size();
  while (at > 0) {
    const TQSVoiceEntry& before = notes_[at - 1];
    // Within one measure the entries stay ordered by Position, and an equal position goes after
    // those already there. Walking back stops at the first entry of another measure.
    if (before.Note()->GetMeasure() != measure || before.Position() <= position) break;
    --at;
  }
  notes_.insert(notes_.begin() + static_cast<std::ptrdiff_t>(at), entry);
  // Keeps active_ on the same entry after the insertion.
  if (active_ >= static_cast<int>(at)) ++active_;
  for (int i = 0; i < note->ItemCount(); ++i)
    if (TQSItem* item = note->GetItem(i); item && item->ItemType == kind::Effect) {
      TQSVoiceEntry effect = entry;
      effect.Effect = static_cast<TQSEffect*>(item);
      // Effect entries copy the note's entry and are appended at the end of notes_.
      notes_.push_back(effect);
    }
  Layout();
  // The note the view's cursor is drawn at becomes active. The editor
  // follows the view here: the musician's place stays where it is, also
  // while the cursor is drawn at the playhead.
  const TQSWindowLink* view = score_ ? score_->ActiveWindow() : nullptr;
  if (view && measure && view->ShownPlace().Measure == measure->Index && view->ShownPlace().Tick == position) {
    // The guard stops SetActiveEntry from pushing the cursor back to the view.
    TSyncing guard(*this);
    SetActiveEntry(static_cast<int>(at));
  }
  Invalidate();
}

int TQSVoiceEditor::MeasureEntryOf(const TQSVoiceEntry& e) const {
  // Example: the shown measures start at part index 4, so an entry in measure 6 gets 2. Results
  // out of range are clamped to the first or last measure, and an empty list gives 0.
  const int first = measures_.empty() || !measures_.front().Measure ? 0 : measures_.front().Measure->Index;
  return std::clamp(e.MeasureInPart() - first, 0, std::max(0, static_cast<int>(measures_.size()) - 1));
}

void TQSVoiceEditor::IndexEntries() {
  // LastNote becomes the highest entry index in each measure, or -1 for a measure with none;
  // SyncWithCursor walks back from it.
  for (TQSVoiceMeasure& m : measures_) m.LastNote = -1;
  if (measures_.empty()) return;
  for (size_t i = 0; i < notes_.size(); ++i) {
    notes_[i].MeasureIndex = MeasureEntryOf(notes_[i]);
    measures_[static_cast<size_t>(notes_[i].MeasureIndex)].LastNote = static_cast<int>(i);
  }
}

void TQSVoiceEditor::SetActiveEntry(int index) {
  // index may be -1 or out of range: the old active entry is then deselected and nothing new is
  // chosen.
  if (index == active_) return;
  if (ValidIndex(active_)) notes_[static_cast<size_t>(active_)].Selected = false;
  active_ = index;
  Invalidate();
  if (!ValidIndex(index)) return;
  TQSVoiceEntry& e = notes_[static_cast<size_t>(index)];
  e.Selected = true;
  currentMeasure_ = e.MeasureIndex;
  ScrollToActive();
  TQSWindowLink* view = score_ ? score_->ActiveWindow() : nullptr;
  // Only a change made here moves the view's cursor; one that comes from the view arrives with
  // syncing_ set.
  if (syncing_ || !view) return;
  TSyncing guard(*this);
  view->SetCursorMeasure(e.MeasureInPart());
  view->SetCursorTick(e.Position());
  view->ValidateCursor(false);
}

void TQSVoiceEditor::ClearSelection() {
  // The active entry stays selected.
  for (size_t i = 0; i < notes_.size(); ++i)
    if (static_cast<int>(i) != active_) notes_[i].Selected = false;
  Invalidate();
  TQSWindowLink* view = score_ ? score_->ActiveWindow() : nullptr;
  if (view && !syncing_) {
    TSyncing guard(*this);
    view->ClearSelection();
  }
}

int TQSVoiceEditor::Neighbour(int step) const {
  if (!ValidIndex(active_)) return -1;
  const int left = notes_[static_cast<size_t>(active_)].Bounds.Left;
  // Finds the next entry whose bar starts strictly further in the step's direction, or -1 past
  // either end.
  for (int i = active_ + step; ValidIndex(i); i += step)
    if (step < 0 ? notes_[static_cast<size_t>(i)].Bounds.Left < left : notes_[static_cast<size_t>(i)].Bounds.Left > left)
      return i;
  return -1;
}

void TQSVoiceEditor::SelectInView(int index) {
  TQSWindowLink* view = score_ ? score_->ActiveWindow() : nullptr;
  if (syncing_ || !view || !ValidIndex(index)) return;
  TSyncing guard(*this);
  view->AddToSelection(notes_[static_cast<size_t>(index)].Element());
}

void TQSVoiceEditor::SelectRange(int hit) {
  const int previous = active_;
  SelectOnly(hit);
  if (!ValidIndex(previous) || previous == hit) return;
  // Example: active entry 2 and a Shift-click on 5 leave entries 2 to 5 selected, and each newly
  // marked one is also added in the view.
  for (int i = std::min(previous, hit); i <= std::max(previous, hit); ++i)
    if (!notes_[static_cast<size_t>(i)].Selected) {
      notes_[static_cast<size_t>(i)].Selected = true;
      SelectInView(i);
    }
}

void TQSVoiceEditor::GrowSelection(int hit) {
  const int previous = active_;
  SetActiveEntry(hit);
  SelectInView(hit);
  // SetActiveEntry deselected the previous active entry, so it is marked again and Ctrl-click adds
  // to the selection.
  if (ValidIndex(previous) && previous != hit) notes_[static_cast<size_t>(previous)].Selected = true;
}

void TQSVoiceEditor::SelectOnly(int hit) {
  // ClearSelection leaves the old active entry selected; SetActiveEntry then deselects it and
  // selects hit.
  ClearSelection();
  SetActiveEntry(hit);
  SelectInView(hit);
}

void TQSVoiceEditor::SyncSelection() {
  const TQSWindowLink* view = score_ ? score_->ActiveWindow() : nullptr;
  if (syncing_ || !view) return;
  const std::vector<TQSCalcItem*> selected = view->SelectedMeasureElements();
  // Effect entries are the editor's own: the view never selects them.
  auto inView = [&](const TQSVoiceEntry& e) {
    return !e.Effect && std::find(selected.begin(), selected.end(), e.Element()) != selected.end();
  };
  for (TQSVoiceEntry& e : notes_) e.Selected = inView(e);
  SyncWithCursor();
  // Moving the active entry deselects the one before; what the view has
  // selected stays selected here, so the editor's changes reach all of it,
  // and so does the active entry, which shows as chosen.
  for (TQSVoiceEntry& e : notes_) e.Selected = e.Selected || inView(e);
  if (ValidIndex(active_)) notes_[static_cast<size_t>(active_)].Selected = true;
  Invalidate();
}

void TQSVoiceEditor::SyncWithCursor() {
  const TQSWindowLink* view = score_ ? score_->ActiveWindow() : nullptr;
  if (syncing_ || measures_.empty() || !view) return;
  // The part index of the first shown measure, used to turn the cursor's measure into an index in
  // measures_.
  const int first = measures_.front().Measure ? measures_.front().Measure->Index : 0;
  // Where the view's cursor is drawn: the playhead while it follows.
  const TQSCursorPosition shown = view->ShownPlace();
  const int m = shown.Measure - first;
  if (m < 0 || m >= static_cast<int>(measures_.size())) return;
  TSyncing guard(*this);
  if (measures_[static_cast<size_t>(m)].Measure)
    for (int i = measures_[static_cast<size_t>(m)].LastNote; i >= 0 && ValidIndex(i); --i) {
      const TQSVoiceEntry& e = notes_[static_cast<size_t>(i)];
      if (e.MeasureIndex != m) break;
      if (e.Position() <= shown.Tick) return SetActiveEntry(i);
    }
  // Nothing at or before the cursor in its measure: the measure is shown.
  currentMeasure_ = m;
  ScrollToActive();
}

}  // namespace qs
