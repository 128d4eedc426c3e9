// What the palettes and the editing commands ask the view about the score
// at its cursor, and the ten bookmarks.
#include <algorithm>

#include "layout/metrics.h"
#include "layout/sounding.h"
#include "layout/spelling.h"
#include "score/accidentals.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/units.h"
#include "view/window.h"

namespace qs {

namespace {

// Returns the laid-out record for a measure index, or null when the piece is null, the index is
// outside Slots, or that slot is not a TQSCalcMeasure.
const TQSCalcMeasure* SlotAt(const TQSPiece* piece, int measure) {
  if (!piece || measure < 0 || measure >= static_cast<int>(piece->Slots.size())) return nullptr;
  return dynamic_cast<const TQSCalcMeasure*>(piece->Slots[static_cast<size_t>(measure)]);
}

// The semitone of each diatonic step above C.
constexpr int kStepSemitone[7] = {0, 2, 4, 5, 7, 9, 11};

}  // namespace

// ---------------------------------------------------------- active objects

TQSPiece* TQSWindow::ActivePiece() const { return Score ? Score->GetPiece(CursorPosition.Piece) : nullptr; }

// Each accessor in this chain returns null as soon as a level above it is missing, so callers only
// need to test the last result.
TQSPart* TQSWindow::ActivePart() const {
  const TQSPiece* piece = ActivePiece();
  return piece ? piece->GetPart(CursorPosition.Part) : nullptr;
}

TQSStaff* TQSWindow::ActiveStaff() const {
  const TQSPart* part = ActivePart();
  return part ? part->GetStaff(CursorPosition.Staff) : nullptr;
}

TQSVoice* TQSWindow::ActiveVoice() const {
  const TQSStaff* staff = ActiveStaff();
  return staff ? staff->GetVoice(CursorPosition.Voice) : nullptr;
}

// Falls back to 60 when there is no active piece.
int TQSWindow::ActivePieceTempo() const {
  const TQSPiece* piece = ActivePiece();
  return piece ? piece->Tempo() : 60;
}

// Falls back to 0 when there is no active part.
int TQSWindow::ActivePartTransposition() const {
  const TQSPart* part = ActivePart();
  return part ? part->TransportShift() : 0;
}

// ------------------------------------------------------------- at cursor

TQSNote* TQSWindow::NoteAtCursor(bool before, bool highest) const {
  // With no active part there is nothing to search, so no note is returned.
  const TQSPart* part = ActivePart();
  if (!part) return nullptr;
  int measure = CursorPosition.Measure, tick = CursorPosition.Tick;
  // Asking for the note before tick 0 of a later measure steps back to the end of the previous
  // measure. For example, cursor at measure 3 tick 0 becomes measure 2 at that measure's length.
  // At measure 0 there is no step back.
  const bool atEnd = before && tick == 0 && measure > 0;
  if (atEnd) {
    --measure;
    const TQSCalcMeasure* slot = SlotAt(ActivePiece(), measure);
    // Without a laid-out slot the end tick cannot be known, and 0 is used.
    tick = slot ? slot->LengthFor(measure) : 0;
  }
  auto qualifies = [&](const TQSNote& n) {
    // A note qualifies if it starts at the tick. When looking backwards, a note whose sounding
    // span ends exactly at the tick also qualifies.
    return n.Fields.Time == tick || (before && n.Fields.Time + n.Fields.RealLength == tick);
  };
  auto better = [&](const TQSNote* found, const TQSNote& n) {
    // Keeps the highest or lowest SoundingKey; on a tie the note met first stays.
    return !found || (highest ? n.SoundingKey > found->SoundingKey : n.SoundingKey < found->SoundingKey);
  };
  TQSNote* found = nullptr;
  // Selected items of that measure are searched first; the part's own items are read only when no
  // selected note qualifies.
  if (const TQSSelPiece* sel = FindSelPiece(ActivePiece()); sel && measure < static_cast<int>(sel->Measures.size()))
    for (TQSCalcItem* e : sel->Measures[static_cast<size_t>(measure)])
      if (auto* n = dynamic_cast<TQSNote*>(e->Item); n && qualifies(*n) && better(found, *n)) found = n;
  if (found) return found;
  if (const TQSMeasure* m = part->GetMeasure(measure))
    for (TQSItem* item : m->Items)
      if (auto* n = dynamic_cast<TQSNote*>(item); n && qualifies(*n) && better(found, *n)) found = n;
  return found;
}

// What a note entered at the cursor would sound with no accidental of its
// own: the alteration in force by the layout's own reading, so that the
// entered note sounds what the user sees.
int TQSWindow::AccidentalAtCursor(int step) const {
  // Returns 0 without a score or a measure under the cursor. The step is clamped to 0..6, so a
  // step of 9 is read as 6.
  const TQSMeasure* measure = CursorMeasure();
  if (!Score || !measure) return 0;
  return AlterationInForce(*measure, std::clamp(step, 0, 6), CursorPosition.Staff, CursorPosition.Tick);
}

// Any negative argument falls back to the matching cursor field, so ClefShiftAtCursor(-1, -1, -1,
// -1) asks about the cursor itself.
int TQSWindow::ClefShiftAtCursor(int part, int staff, int measure, int tick) const {
  const TQSPiece* piece = ActivePiece();
  if (!Score || !piece) return 0;
  if (part < 0) part = CursorPosition.Part;
  if (staff < 0) staff = CursorPosition.Staff;
  if (measure < 0) measure = CursorPosition.Measure;
  if (tick < 0) tick = CursorPosition.Tick;
  // Measures past LastLaidOutMeasure have no clef to consult and give 0.
  if (measure > piece->LastLaidOutMeasure) return 0;
  const TQSCalcMeasure* slot = SlotAt(piece, measure);
  const TQSPart* owner = piece->GetPart(part);
  const TQSStaff* s = owner ? owner->GetStaff(staff) : nullptr;
  if (!slot || !s) return 0;
  // The clef is looked up for voice 0 of the staff, whatever the cursor voice is.
  const auto* clef = dynamic_cast<const TQSMark*>(slot->ClefFor(owner, s->SystemRow, MakeStaffVoice(staff, 0), tick));
  return clef ? ClefKindOffset(clef->Fields.Kind) : 0;
}

namespace {

// Finds the first item of type T, in measure order, on the cursor staff's voice 0 at the cursor
// tick; the cursor voice plays no part.
template <class T>
T* FirstAtCursor(const TQSMeasure* measure, const TQSCursorPosition& c) {
  if (!measure) return nullptr;
  for (TQSItem* item : measure->Items)
    if (auto* found = dynamic_cast<T*>(item);
        found && found->Fields.StaffVoice == MakeStaffVoice(c.Staff, 0) && found->Fields.Time == c.Tick)
      return found;
  return nullptr;
}

}  // namespace

// The flags pointer is left untouched when no chord is found, so the caller must preset it. When
// set, it points into the chord object's own vector.
void TQSWindow::ChordFlagsAtCursor(const std::vector<uint8_t>*& flags) const {
  if (const TQSChord* chord = FirstAtCursor<TQSChord>(CursorMeasure(), CursorPosition)) flags = &chord->Definition;
}

void TQSWindow::FrameFlagsAtCursor(const std::vector<uint8_t>*& flags) const {
  if (const TQSFrame* frame = FirstAtCursor<TQSFrame>(CursorMeasure(), CursorPosition)) flags = &frame->Definition;
}

// Returns false and leaves info unchanged when no frame sits at the cursor.
bool TQSWindow::FrameAtCursor(TQSFrameInfo& info) const {
  const TQSFrame* frame = FirstAtCursor<TQSFrame>(CursorMeasure(), CursorPosition);
  if (!frame) return false;
  info.StringCount = frame->Fields.StringCount;
  info.FretCount = frame->Fields.FretCount;
  info.UsedFretCount = frame->Fields.UsedFretCount;
  info.StartFret = frame->Fields.StartFret;
  // Copies at most as many entries as are stored. With UsedFretCount 5 and only 3 barre entries, 3
  // are copied.
  info.Barre.assign(frame->Barre.begin(),
                    frame->Barre.begin() + std::min<size_t>(frame->Barre.size(), frame->Fields.UsedFretCount));
  info.Strings.assign(frame->Strings.begin(),
                      frame->Strings.begin() + std::min<size_t>(frame->Strings.size(), frame->Fields.StringCount));
  return true;
}

int TQSWindow::NotesAtCursor(std::vector<TQSCursorNote>& notes) const {
  // Only Pitch and Step of the first eight entries are cleared; Octave and Accidental keep what
  // the caller put there.
  for (size_t i = 0; i < notes.size() && i < 8; ++i) {
    notes[i].Pitch = 0;
    notes[i].Step = 0;
  }
  const TQSMeasure* measure = CursorMeasure();
  if (!measure) return 0;
  const uint8_t sv = MakeStaffVoice(CursorPosition.Staff, CursorPosition.Voice);
  // The notes as they sound: their own accidentals, and where they carry
  // none, the key's or an earlier note's of the measure.
  const TAccidentalReading reading(*measure, CursorPosition.Staff);
  size_t n = 0;
  for (const TQSItem* item : measure->Items) {
    // At most notes.size() notes are reported, so the caller sizes the vector to the number it
    // wants.
    if (n >= notes.size()) break;
    const auto* note = dynamic_cast<const TQSNote*>(item);
    if (!note || note->Fields.StaffVoice != sv || note->Fields.Time != CursorPosition.Tick) continue;
    TQSCursorNote& r = notes[n++];
    r.Step = static_cast<uint8_t>(SafeStep(note->Fields.Pitch));
    // The octave is the pitch value's bits above the low four.
    r.Octave = static_cast<uint8_t>(note->Fields.Pitch >> 4);
    const int alteration = reading.Sounding(*note, reading.InForceFor(*note));
    // Worked example: step 2, octave 4 and alteration -1 give 4 + 48 - 1 = 51.
    r.Pitch = static_cast<int16_t>(kStepSemitone[r.Step] + 12 * r.Octave + alteration);
    // Any negative alteration reports ToneFlat and any positive one ToneSharp. With no alteration
    // the entry's Accidental is not written.
    if (alteration) r.Accidental = alteration < 0 ? accidental::ToneFlat : accidental::ToneSharp;
  }
  return static_cast<int>(n);
}

// ------------------------------------------------------------- bookmarks

bool TQSWindow::HasBookmark(int index) const {
  // Only indices 0 to 9 exist; any other index reports no bookmark.
  return index >= 0 && index <= 9 && Bookmarks[static_cast<size_t>(index)].Set;
}

void TQSWindow::SetBookmark(int index) {
  if (index < 0 || index > 9) return;
  TQSBookmark& b = Bookmarks[static_cast<size_t>(index)];
  // The marker rectangle is kept in scrolled document coordinates, so it is shifted by the scroll
  // positions before invalidating the client area.
  auto invalidateMarker = [&] {
    TRect r = b.Marker;
    r.Offset(-geometry_.HorzBar.Position, -geometry_.VertBar.Position);
    InvalidateClient(r, true);
  };
  // The old marker's place is repainted before the bookmark moves, so no stale marker stays on
  // screen.
  if (b.Set) {
    b.Set = false;
    invalidateMarker();
  }
  const TQSCursorPosition& c = CursorPosition;
  b.Set = true;
  b.Page = static_cast<int16_t>(c.Page);
  b.Piece = static_cast<int16_t>(c.Piece);
  b.Part = static_cast<int16_t>(c.Part);
  b.Staff = static_cast<int16_t>(c.Staff);
  b.Voice = static_cast<int16_t>(c.Voice);
  b.Measure = static_cast<int16_t>(c.Measure);
  b.Tick = static_cast<int16_t>(c.Tick);
  // UpdateBookmarkMarker may clear Set again when the position cannot be placed in the layout; the
  // bookmark then stays unset.
  UpdateBookmarkMarker(index);
  invalidateMarker();
}

void TQSWindow::UpdateBookmarkMarker(int index) {
  if (index < 0 || index > 9 || !Score) return;
  TQSBookmark& b = Bookmarks[static_cast<size_t>(index)];
  if (!b.Set) return;
  // Set is cleared first and restored only after every lookup succeeds, so any early return leaves
  // the bookmark unset.
  b.Set = false;
  if (b.Page >= geometry_.PageCount || b.Page >= static_cast<int>(geometry_.PageGrid.size())) return;
  const TQSPiece* piece = Score->GetPiece(b.Piece);
  const TQSCalcMeasure* slot = SlotAt(piece, b.Measure);
  if (!slot || !slot->System) return;
  const TQSCalcSystemPart* sp = slot->System->Parts.At(b.Part);
  if (!sp || sp->System != slot->System) return;
  const TQSCalcPage* page = LayoutPage(b.Page);
  // The staff row is found by counting the bookmark's staff from the part's first row on its page.
  const int rowIndex = sp->FirstRow + b.Staff;
  const TQSCalcStaff* row = page && rowIndex < page->StaffRowCount ? page->StaffRows.At(rowIndex) : nullptr;
  if (!row) return;
  const int r = geometry_.RulerWidth();
  // Worked example: Top 800, Bottom 1600 and Zoom 100 give 2400 * 100 / 200 / 8 = 150 pixels. The
  // page's top and the ruler width are then added.
  const int c =
      (row->Top + row->Bottom) * Zoom / 200 / 8 + geometry_.PageGrid[static_cast<size_t>(b.Page)].Rect.Top + r;
  // The marker is 9 pixels wide and ends one pixel inside the ruler width, centred vertically on
  // c. With a width of 20 it spans x 10 to 19 and y c-7 to c+7.
  b.Marker = {r - 10, c - 7, r - 1, c + 7};
  b.Set = true;
}

void TQSWindow::GotoBookmark(int index) {
  if (index < 0 || index > 9) return;
  const TQSBookmark& b = Bookmarks[static_cast<size_t>(index)];
  // The stored fields go to SetCursor in its own order, with Measure before Staff, and the current
  // cursor line.
  SetCursor(b.Page, b.Piece, b.Part, b.Measure, b.Staff, b.Voice, b.Tick, cursorLine_);
}

}  // namespace qs
