/*
 * A piano-roll editor for one voice: each entry of notes_ is drawn as a blue notated bar and a
 * green played bar beside a keyboard of the 88 keys 21 .. 108, and the user changes how the notes
 * are played. Layout gives each measure its x span from its laid-out record, then CalcPlayedSpan
 * turns each entry's fields into rectangles in content pixels. Every edit (key steps, edge drags)
 * changes the fields, recomputes those rectangles, repaints and calls NotifyChanged. While
 * insertDuration_ is at least 1, a click instead reports a measure, tick and key through
 * OnPlaybackNote. Drag outlines and the insert marker are XOR drawings: each draw toggles them, so
 * every change erases first and draws again after.
 */
#include "playback/playbackeditor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "score/calcrecords.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/score.h"
#include "score/slot.h"
#include "score/windowlink.h"
#include "uikit/names.h"

namespace qs {
namespace {

// A key outside this range is drawn on the nearest end row, and no row exists for it.
constexpr int kLowestKey = 21, kHighestKey = 108;
// Indexed by key / 12 less one, so key 21 (21 / 12 = 1) takes the first colour and key 108 (108 /
// 12 = 9) the last.
constexpr TColor kOctaveColours[9] = {RGB(255, 234, 234), RGB(255, 255, 234), RGB(237, 255, 234),
                                      RGB(234, 255, 255), RGB(255, 255, 255), RGB(235, 234, 255),
                                      RGB(255, 234, 255), RGB(255, 234, 236), RGB(255, 250, 234)};

}  // namespace

TQSPlaybackEditor::TQSPlaybackEditor(TComponent* owner) : TQSVoiceEditor(owner) {
  // 59 note heights hold the 88 rows of two thirds of a note height each (88 * 2/3 is about 58.7).
  contentHeight_ = 59 * noteHeight_;
  Resize();
  // The roll opens a little below the top C.
  VertBar->SetPosition(100);
}

// Rows stack upwards from the bottom of the content, r pixels each. With noteHeight_ 12 (r 8), key
// 21 lies at 700 .. 708 and key 108 at 4 .. 12.
int TQSPlaybackEditor::RowTop(int key) const {
  const int r = noteHeight_ * 2 / 3;
  return 59 * noteHeight_ - (key - kLowestKey) * r - r;
}

void TQSPlaybackEditor::Layout() {
  if (LayoutDeferred()) return;
  // The roll starts right of the keyboard, which takes two panel widths.
  int x = 2 * panelWidth_;
  for (TQSVoiceMeasure& m : measures_) {
    const TQSMeasureSlot* slot = m.Measure ? m.Measure->LaidOutRecord() : nullptr;
    if (!slot) {
      // A measure without a laid-out record gets no width, so later measures close up to it and
      // painting skips it.
      m.Left = m.Right = x;
      continue;
    }
    m.Left = x;
    m.Right = x + slot->LengthFor(m.Measure->Index);
    // The beat count comes from the meter's upper byte and is at least 1, because PaintMeasures
    // divides by it.
    m.Beats = std::max(1, slot->MeterFor(m.Measure->Index) >> 8);
    x = m.Right;
  }
  // With no measures there is nothing for CalcPlayedSpan to index, so entries and scroll bars keep
  // what they had.
  if (measures_.empty()) return;
  contentHeight_ = 59 * noteHeight_;
  IndexEntries();
  for (TQSVoiceEntry& e : notes_) CalcPlayedSpan(e);
  contentWidth_ = x;
  UpdateScrollBars();
}

// Needs the entry's measure already laid out, since every x derives from that measure's Left.
void TQSPlaybackEditor::CalcPlayedSpan(TQSVoiceEntry& e) {
  const TQSNote* note = e.Note();
  const int L = measures_[static_cast<size_t>(e.MeasureIndex)].Left;
  // A row is split in two: a third of a note height for the notated bar, then the played bar below
  // it down to the row's end.
  const int t = noteHeight_ / 3;
  const int r = noteHeight_ * 2 / 3;
  const int top = RowTop(std::clamp<int>(e.Effect ? e.Effect->SoundingKey : note->SoundingKey, kLowestKey, kHighestKey));
  // Effect notes and grace notes are played bars only.
  if (e.Effect) {
    const int left = L + 1 + e.Effect->Fields.Time;
    // Effects have no notation, so Notated stays empty and Paint draws only the played bar.
    e.Played = e.Bounds = TRect{left, top, left + e.Effect->Fields.Length, top + r + 1};
    e.Notated = TRect{};
    return;
  }
  if (const TQSVorschlag* grace = e.Grace()) {
    const int left = L + 1 + grace->Fields.Time + note->Fields.PlayOffset;
    // A grace note's played length is taken from the first of these that is not 0.
    const int length = note->Fields.PlayLength  ? note->Fields.PlayLength
                       : grace->Fields.Duration ? grace->Fields.Duration
                                                : note->Fields.RealLength;
    e.Played = e.Bounds = TRect{left, top, left + length, top + r + 1};
    e.Notated = TRect{};
    return;
  }
  const int left = L + 1 + note->Fields.Time;
  e.Notated = TRect{left, top, left + note->Fields.RealLength, top + t};
  // PlayLength 0 means the note plays its notated length. Example: Time 96, Left 100, RealLength
  // 48, PlayLength 40, PlayOffset 4 gives notated 197 .. 245 and played 201 .. 241.
  const int stretch = note->Fields.PlayLength ? note->Fields.PlayLength - note->Fields.RealLength : 0;
  e.Played = TRect{e.Notated.Left + note->Fields.PlayOffset, top + t + 1,
                   e.Notated.Right + note->Fields.PlayOffset + stretch, top + r + 1};
  // Bounds covers both bars; HitTest, RowNeighbour and the active outline use it.
  e.Bounds = TRect{std::min(e.Notated.Left, e.Played.Left), top, std::max(e.Notated.Right, e.Played.Right),
                   top + r + 1};
}

void TQSPlaybackEditor::Resize() {
  PlaceScrollBars(ClientWidth() / 2);
  UpdateScrollBars();
  TCustomControl::Resize();
}

// Takes the first entry in notes_ order whose bounds hold the point, after turning client into
// content pixels; -1 when none does.
int TQSPlaybackEditor::HitTest(int x, int y) const {
  const int cx = x + HorzBar->Position(), cy = y + VertBar->Position();
  for (size_t i = 0; i < notes_.size(); ++i) {
    const TRect& b = notes_[i].Bounds;
    if (cx >= b.Left && cx < b.Right && cy >= b.Top && cy < b.Bottom) return static_cast<int>(i);
  }
  return -1;
}

// Applies a change to each selected entry: noteChange to a note's or
// grace note's fields, effectChange to an effect's; each answers whether
// it changed anything.
template <class Change>
void TQSPlaybackEditor::ChangeSelected(Change change) {
  bool changed = false;
  {
    // The guard's scope closes before Invalidate and NotifyChanged run. Each selected entry's
    // spans are recomputed even when its change reported nothing.
    TSyncing guard(*this);
    for (TQSVoiceEntry& e : notes_) {
      if (!e.Selected) continue;
      changed |= e.Effect ? change(e.Effect->Fields) : change(e.Note()->Fields);
      CalcPlayedSpan(e);
    }
  }
  Invalidate();
  if (changed) NotifyChanged();
}

namespace {

// One-tick changes of a note's played length (0 = its sounding length).
bool LongerPlayed(TQSNote::TFields& f) {
  // Example with RealLength 10: PlayLength 0 becomes 11, and 9 becomes 0, which again means 10.
  if (f.PlayLength == 0)
    f.PlayLength = static_cast<uint16_t>(f.RealLength + 1);
  else if (f.PlayLength + 1 == f.RealLength)
    f.PlayLength = 0;
  else
    ++f.PlayLength;
  return true;
}

// Example with RealLength 10: PlayLength 0 becomes 9, and 11 becomes 0.
bool ShorterPlayed(TQSNote::TFields& f) {
  if (f.PlayLength == 0) {
    // A note of one tick plays at least that tick.
    if (f.RealLength <= 1) return false;
    f.PlayLength = static_cast<uint16_t>(f.RealLength - 1);
  } else if (f.PlayLength - 1 == f.RealLength || f.PlayLength == 1) {
    f.PlayLength = 0;
  } else {
    --f.PlayLength;
  }
  return true;
}

// An effect note's length stays within 8 .. 256 ticks and its position
// within 0 .. 512 under the keys and buttons.
template <int kDelta, int kBound>
bool StepWithin(uint16_t& v) {
  // At the bound the step is refused and reports no change. Example: StepWithin<1, 256> leaves 256
  // and turns 255 into 256.
  if (kDelta > 0 ? v >= kBound : v <= kBound) return false;
  v = static_cast<uint16_t>(v + kDelta);
  return true;
}

// One callable for ChangeSelected that picks OnNote or OnEffect by the field type it is given.
template <class NoteStep, class EffectStep>
struct TStep {
  NoteStep OnNote;
  EffectStep OnEffect;
  bool operator()(TQSNote::TFields& f) const { return OnNote(f); }
  bool operator()(TQSEffect::TFields& f) const { return OnEffect(f); }
};
// Lets TStep{function, lambda} deduce its types; a plain function deduces to a function pointer.
template <class N, class E>
TStep(N, E) -> TStep<N, E>;

}  // namespace

void TQSPlaybackEditor::IncreaseSize() {
  // Note offsets in ShiftRight and ShiftLeft have no bound and always report a change; effect
  // times stay within 0 .. 512.
  ChangeSelected(TStep{LongerPlayed, [](TQSEffect::TFields& f) { return StepWithin<1, 256>(f.Length); }});
}

void TQSPlaybackEditor::DecreaseSize() {
  ChangeSelected(TStep{ShorterPlayed, [](TQSEffect::TFields& f) { return StepWithin<-1, 8>(f.Length); }});
}

void TQSPlaybackEditor::ShiftRight() {
  ChangeSelected(TStep{[](TQSNote::TFields& f) { return ++f.PlayOffset, true; },
                       [](TQSEffect::TFields& f) { return StepWithin<1, 512>(f.Time); }});
}

void TQSPlaybackEditor::ShiftLeft() {
  ChangeSelected(TStep{[](TQSNote::TFields& f) { return --f.PlayOffset, true; },
                       [](TQSEffect::TFields& f) { return StepWithin<-1, 0>(f.Time); }});
}

void TQSPlaybackEditor::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // Insert mode: the click puts a note rather than selecting.
  if (insertDuration_ >= 1) {
    if (measures_.empty()) return;
    // The tick snaps down to a multiple of 8 in content pixels and never lies left of the roll.
    // Example: x 205 with no scrolling gives 200.
    const int a = std::max((x + HorzBar->Position() - 4) / 8 * 8, 2 * panelWidth_);
    // The measure is the last one that begins at or before the tick.
    int m = 0;
    for (size_t i = 0; i < measures_.size(); ++i)
      if (measures_[i].Left <= a) m = static_cast<int>(i);
    const TQSVoiceMeasure& me = measures_[static_cast<size_t>(m)];
    // Right of the last measure there is no tick to put a note on.
    if (a >= me.Right) return;
    // The key counts rows down from key 108 and is clamped to the keyboard's range.
    const int r = noteHeight_ * 2 / 3;
    // Below and above the piano the lowest and highest key.
    const int key = std::clamp(kHighestKey - (y + VertBar->Position() - 4) / r, kLowestKey, kHighestKey);
    // The callback gets the measure's index, the tick within it and the key.
    if (OnPlaybackNote) OnPlaybackNote(this, m, a - me.Left, static_cast<uint8_t>(key));
    return;
  }
  const int hit = HitTest(x, y);
  if (hit < 0) {
    ClearSelection();
    return;
  }
  if (shift & ssShift) {
    SelectRange(hit);
  } else if (shift & ssCtrl) {
    GrowSelection(hit);
  } else {
    SelectOnly(hit);
    // A press within 4 pixels of the played bar's left edge drags its start, and one within the
    // last 4 pixels up to the right edge drags its end. The start wins when both apply, as on a
    // short bar.
    const TRect& p = notes_[static_cast<size_t>(hit)].Played;
    const int left = p.Left - HorzBar->Position(), right = p.Right - HorzBar->Position();
    if (x <= left + 4)
      startDrag_ = true;
    else if (x >= right - 4 && x <= right)
      endDrag_ = true;
    // MouseUp's move is measured from here.
    anchorX_ = currentX_ = x;
  }
  Invalidate();
}

void TQSPlaybackEditor::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (startDrag_ || endDrag_) {
    // Drawing the XOR outline at the old position erases it before it is drawn at the new one.
    DrawDragOutline();
    currentX_ = x;
    DrawDragOutline();
  }
  if (insertDuration_ >= 1) {
    DrawInsertMarker();
    PlaceMarker(x, y);
    DrawInsertMarker();
    Screen().SetCursor(crDefault);
    return;
  }
  const int hit = HitTest(x, y);
  bool edge = false;
  if (hit >= 0) {
    const TRect& p = notes_[static_cast<size_t>(hit)].Played;
    const int left = p.Left - HorzBar->Position(), right = p.Right - HorzBar->Position();
    edge = x <= left + 4 || (x >= right - 4 && x <= right);
  }
  // The resize cursor shows over a bar's edge and for the whole of a drag.
  Screen().SetCursor(edge || startDrag_ || endDrag_ ? crSizeWE : crDefault);
}

void TQSPlaybackEditor::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (!startDrag_ && !endDrag_) return;
  DrawDragOutline();
  const int dx = x - anchorX_;
  const bool start = startDrag_;
  startDrag_ = endDrag_ = false;
  Screen().SetCursor(crDefault);
  // The drag applies to the active entry, which SelectOnly set at the press.
  if (active_ < 0 || active_ >= static_cast<int>(notes_.size()) || dx == 0) return;
  TQSVoiceEntry& e = notes_[static_cast<size_t>(active_)];
  if (e.Effect) {
    TQSEffect::TFields& f = e.Effect->Fields;
    if (start)
      f.Time = static_cast<uint16_t>(f.Time + dx);
    else
      f.Length = static_cast<uint16_t>(f.Length + dx > 0 ? f.Length + dx : 0);
  } else {
    TQSNote::TFields& f = e.Note()->Fields;
    if (start) {
      f.PlayOffset = static_cast<int16_t>(f.PlayOffset + dx);
    } else {
      // A PlayLength of 0 is made explicit before the move, the move is skipped if it would leave
      // nothing, and a result equal to RealLength goes back to 0. Example: RealLength 48,
      // PlayLength 40, dx 8 gives 0.
      if (f.PlayLength == 0) f.PlayLength = f.RealLength;
      if (f.PlayLength + dx > 0) f.PlayLength = static_cast<uint16_t>(f.PlayLength + dx);
      // This keeps the rule that 0, not RealLength, marks a note played as notated.
      if (f.PlayLength == f.RealLength) f.PlayLength = 0;
    }
  }
  CalcPlayedSpan(e);
  Invalidate();
  NotifyChanged();
}

// Finds the nearest entry of the same measure in the row direction of step: -1 for smaller Top
// (up), 1 for larger (down); -1 when there is none.
int TQSPlaybackEditor::RowNeighbour(int step) const {
  if (!ValidIndex(active_)) return -1;
  const TQSVoiceEntry& active = notes_[static_cast<size_t>(active_)];
  const int m = active.MeasureIndex;
  int best = -1, nearest = 0;
  // Backwards from the measure's last entry: at equal distance the later
  // entry wins.
  for (int i = measures_[static_cast<size_t>(m)].LastNote; ValidIndex(i); --i) {
    const TQSVoiceEntry& e = notes_[static_cast<size_t>(i)];
    if (e.MeasureIndex != m) break;
    // Only entries on the side of step give a positive distance, which is why the sign of step
    // picks the direction.
    const int distance = (e.Bounds.Top - active.Bounds.Top) * step;
    if (distance > 0 && (best < 0 || distance < nearest)) {
      best = i;
      nearest = distance;
    }
  }
  return best;
}

void TQSPlaybackEditor::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const int count = static_cast<int>(notes_.size());
  if (count == 0) return;
  // Up and Left step backwards; all other keys step forwards.
  const int step = key == VK_LEFT || key == VK_UP ? -1 : 1;
  switch (key) {
    case VK_HOME: SelectOnly(0); break;
    case VK_END: SelectOnly(count - 1); break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      const bool sideways = key == VK_LEFT || key == VK_RIGHT;
      // With no active entry, an arrow picks the last or the first. Alt with Left or Right
      // resizes, Ctrl with them shifts, and anything else moves the selection.
      if (!ValidIndex(active_))
        SetActiveEntry(step < 0 ? count - 1 : 0);
      else if (sideways && (shift & ssAlt))
        step < 0 ? DecreaseSize() : IncreaseSize();
      else if (sideways && (shift & ssCtrl))
        step < 0 ? ShiftLeft() : ShiftRight();
      else if (const int i = sideways ? Neighbour(step) : RowNeighbour(step); i >= 0)
        SelectOnly(i);
      break;
    }
    default: return;
  }
  Invalidate();
}

void TQSPlaybackEditor::Paint() {
  TCanvas& c = Canvas();
  const int w = ClientWidth(), h = ClientHeight();
  const int dx = -HorzBar->Position(), dy = -VertBar->Position();
  const TRect area = DrawingArea();
  c.Brush().Style = bsSolid;
  c.Brush().Color = clWhite;
  c.FillRect(TRect{0, 0, w, h});
  // Each clip region is saved and restored, so the keyboard's clip does not limit the roll, and
  // the roll's clip does not limit the bar corner.
  int level = c.SaveDC();
  c.IntersectClipRect(area);
  PaintKeyboard(c, area.Right, dy);
  c.RestoreDC(level);
  level = c.SaveDC();
  // The roll's clip starts at the keyboard's edge, so entries scrolled left vanish under the keys.
  c.IntersectClipRect(TRect{2 * panelWidth_, area.Top, area.Right, area.Bottom});
  PaintMeasures(c, dx);
  // Entries: notated blue, played green, chosen red (grey without focus).
  const bool focused = Focused();
  const TColor chosenColour = focused ? RGB(255, 0, 0) : RGB(128, 128, 128);
  auto shifted = [&](const TRect& r) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; };
  for (size_t i = 0; i < notes_.size(); ++i) {
    const TQSVoiceEntry& e = notes_[i];
    const bool chosen = e.Selected || static_cast<int>(i) == active_;
    auto fill = [&](const TRect& rc, TColor colour) {
      const TRect r = shifted(rc);
      // Rectangles wholly outside the drawing area are skipped.
      if (r.Right <= area.Left || r.Left >= area.Right || r.Bottom <= area.Top || r.Top >= area.Bottom) return;
      c.Brush().Color = chosen ? chosenColour : colour;
      c.FillRect(r);
      c.Pen().Color = clBlack;
      c.MoveTo(r.Left, r.Top);
      c.LineTo(r.Left, r.Bottom);
      c.MoveTo(r.Right - 1, r.Top);
      c.LineTo(r.Right - 1, r.Bottom);
    };
    // Grace notes and effects have an empty Notated, so only their played bar is filled.
    if (!e.Effect && !e.Grace()) fill(e.Notated, RGB(0, 0, 255));
    fill(e.Played, RGB(0, 128, 0));
  }
  if (ValidIndex(active_)) {
    c.Pen().Color = clBlack;
    c.Brush().Style = bsClear;
    c.Rectangle(shifted(notes_[static_cast<size_t>(active_)].Bounds));
    c.Brush().Style = bsSolid;
  }
  // The measure numbers stay at the top of what is shown.
  c.Font().Name = "Arial";
  c.Font().SetSize(8);
  c.Font().Color = clBlack;
  c.Brush().Style = bsClear;
  // Drawn at y 0 without the vertical shift, so the numbers stay in view at any scroll position.
  for (const TQSVoiceMeasure& m : measures_)
    if (m.Measure && m.Right > m.Left)
      c.TextOut(m.Left + 1 + dx, 0, std::to_string(ShownMeasureNumber(m.Measure->LaidOutRecord(), m.Measure->Index)));
  c.Brush().Style = bsSolid;
  c.RestoreDC(level);
  PaintBarCorner(c);
  // Paint has overdrawn any XOR drawings, so these draw them again. The next toggle then erases
  // them as the mouse handlers expect.
  DrawDragOutline();
  DrawInsertMarker();
}

void TQSPlaybackEditor::PaintKeyboard(TCanvas& c, int width, int dy) {
  // White keys take a note height each, and D, G and A a third more. That gives 8 note heights per
  // octave, matching 12 rows of two thirds each.
  const int NH = noteHeight_, t = NH / 3, P = 2 * panelWidth_, PW = panelWidth_;
  // The white keys are named with the score's letters (B or H for the
  // seventh), or the syllables of a language that names notes by them.
  std::string letters = score_ ? score_->NoteNames : std::string();
  if (letters.size() < 7) letters = "CDEFGAB";
  // The letter index of each pitch class; sharps take the letter below.
  static constexpr int kStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  const TColor lightGrey = RGB(192, 192, 192), grey = RGB(128, 128, 128);
  c.Font().Name = "Arial";
  c.Font().Color = clBlack;
  c.Font().SetSize(8);
  std::vector<int> blackKeys;  // the boundaries black keys sit on
  // The white keys from the lowest A upwards: D, G and A take a third
  // more than the others, so that each black key lies on a boundary.
  int bottom = 59 * NH + dy;
  // The key steps over white keys: +2 usually, +1 from E to F and from B to C.
  for (int key = kLowestKey; key <= kHighestKey; key += key % 12 == 4 || key % 12 == 11 ? 1 : 2) {
    const int pc = key % 12;
    // The lowest A is not tall, which puts its top boundary where key 22's row centres. With
    // noteHeight_ 12, A spans 696 .. 708 and the black key 692 .. 699, the row of key 22 being 692
    // .. 700.
    const bool tall = key != kLowestKey && (pc == 2 || pc == 7 || pc == 9);
    const int top = bottom - (tall ? NH + t : NH);
    // The roll's rows in the colour of the octave, split at the semitones.
    c.Brush().Style = bsSolid;
    // The octave's colour is the one given by key / 12.
    c.Brush().Color = kOctaveColours[std::clamp(key / 12, 1, 9) - 1];
    c.FillRect(TRect{P, top, width, bottom});
    c.Pen().Color = lightGrey;
    auto across = [&](int y) {
      c.MoveTo(P, y);
      c.LineTo(width, y);
    };
    // The lines fall between the semitone rows that share this white key's height.
    if (pc == 0 || pc == 5) {
      across(top + t);
      across(bottom - 1);
    } else if (pc == 4 || pc == 11) {
      across(top + 2 * t);
    } else {
      across(top + t);
      across(top + 3 * t);
    }
    // The key: white, its right corners cut, a grey edge towards the roll.
    c.Brush().Color = clWhite;
    c.FillRect(TRect{0, top, P, bottom});
    c.Pen().Color = clBlack;
    c.Polyline({TPoint{0, top}, TPoint{P - 3, top}, TPoint{P - 2, top + 1}, TPoint{P - 2, bottom - 1},
                TPoint{P - 3, bottom}});
    c.Pen().Color = grey;
    c.MoveTo(P - 1, top);
    c.LineTo(P - 1, bottom + 1);
    c.Brush().Style = bsClear;
    // A syllable wider than the key's free part takes a smaller size.
    const std::string name = StepName(kStep[pc], letters);
    // The name shrinks from size 8 down to no less than 5 until it fits the width right of the
    // black keys.
    int size = 8;
    c.Font().SetSize(size);
    while (size > 5 && c.TextWidth(name) > P - PW - 4) c.Font().SetSize(--size);
    c.TextOut(PW + 2, top + (bottom - top - c.TextHeight(name)) / 2, name);
    // Numbers are shown on C keys whose key / 12 lies in 2 .. 8.
    if (pc == 0 && key / 12 >= 2 && key / 12 <= 8) {
      c.Font().SetSize(6);
      c.TextOut(2, bottom - c.TextHeight("8"), std::to_string(key / 12));
    }
    // The black key sits on this key's top boundary. E and B have none above, and key 108 is past
    // 105, so none is drawn over it.
    if (pc != 4 && pc != 11 && key <= 105) blackKeys.push_back(top);
    bottom = top;
  }
  // The black keys over the boundaries, bevelled at their right end.
  for (const int y : blackKeys) {
    // A black key spans a third of a note height on each side of its boundary.
    const int top = y - t, low = y + t - 1;
    c.Pen().Color = clBlack;
    c.Brush().Style = bsSolid;
    c.Brush().Color = clBlack;
    c.Polygon({TPoint{0, top}, TPoint{PW - 4, top}, TPoint{PW - 1, top + 3}, TPoint{PW - 1, low}, TPoint{0, low}});
    c.Pen().Color = lightGrey;
    c.MoveTo(4, low - 2);
    c.LineTo(PW - 4, low - 2);
    c.Pen().Color = grey;
    c.Polyline({TPoint{PW - 2, top + 3}, TPoint{PW - 2, low - 1}, TPoint{4, low - 1}});
  }
  c.Brush().Style = bsSolid;
}

// Example: Left 100, Right 292, Beats 3 gives dotted beat lines at 164 and 228, and dot columns at
// 132, 196 and 260.
void TQSPlaybackEditor::PaintMeasures(TCanvas& c, int dx) {
  const int dy = -VertBar->Position();
  const int top = dy, bottom = contentHeight_ + dy;
  const TColor lightGrey = RGB(192, 192, 192);
  for (const TQSVoiceMeasure& m : measures_) {
    if (m.Right <= m.Left) continue;
    c.Pen().Style = psSolid;
    c.Pen().Color = RGB(128, 128, 128);
    c.MoveTo(m.Right + dx, top);
    c.LineTo(m.Right + dx, bottom);
    c.Brush().Style = bsSolid;
    c.Brush().Color = lightGrey;
    int before = m.Left;
    // The last beat ends on the barline already drawn, so it gets no dotted line.
    for (int j = 1; j <= m.Beats; ++j) {
      const int x = m.Left + (m.Right - m.Left) * j / m.Beats;
      if (j < m.Beats) {
        c.Pen().Style = psDot;
        c.Pen().Color = lightGrey;
        c.MoveTo(x + dx, top);
        c.LineTo(x + dx, bottom);
      }
      // Half a beat: a column of dots.
      if (m.Right - m.Left > 16) {
        // Measures of 16 pixels or less get no half-beat dots.
        const int mid = (before + x) / 2 + dx;
        for (int y = top; y < bottom; y += 4) c.FillRect(TRect{mid, y, mid + 1, y + 1});
      }
      before = x;
    }
  }
  c.Pen().Style = psSolid;
}

void TQSPlaybackEditor::SetInsertDuration(int ticks) {
  if (ticks == insertDuration_) return;
  // The marker is erased at its old width before the width changes and drawn again at the new one.
  // Swapping the steps would leave a stale rectangle.
  DrawInsertMarker();
  insertDuration_ = ticks;
  // The marker shows once the mouse has moved over the roll.
  if (ticks <= 0) markerPlaced_ = false;
  DrawInsertMarker();
}

void TQSPlaybackEditor::PlaceMarker(int x, int y) {
  const int r = noteHeight_ * 2 / 3, t = noteHeight_ / 3;
  const int v = VertBar->Position();
  // The x snaps to even pixels and to no less than the keyboard's width; DrawInsertMarker snaps it
  // further to 8.
  markerX_ = std::max((x - 4) / 2 * 2, 2 * panelWidth_);
  // The y snaps to the row grid in content pixels, then returns to client pixels, a third of a
  // note height lower.
  markerY_ = r * ((y + v - 4) / r) - v + t;
  markerPlaced_ = true;
}

void TQSPlaybackEditor::DrawInsertMarker() {
  if (insertDuration_ < 1 || !markerPlaced_) return;
  // The rectangle is insertDuration_ pixels wide and one row high.
  const int left = markerX_ / 8 * 8 + 1;
  const int r = noteHeight_ * 2 / 3;
  DrawXor(DrawingArea(), TPen{clWhite, 2, psSolid, pmXor},
          [&](TCanvas& c) { c.Rectangle(left, markerY_ + 1, left + insertDuration_, markerY_ + r); });
}

// Draws the outline at the drag's current offset; calling it again at the same offset erases it.
void TQSPlaybackEditor::DrawDragOutline() {
  if ((!startDrag_ && !endDrag_) || !ValidIndex(active_)) return;
  const TQSVoiceEntry& e = notes_[static_cast<size_t>(active_)];
  const int dx = -HorzBar->Position(), dy = -VertBar->Position();
  const int move = currentX_ - anchorX_;
  const int right = e.Played.Right + dx + move;
  // The left edge never passes the right edge, so the outline collapses rather than turning inside
  // out.
  const int left = std::min(e.Played.Left + dx + (startDrag_ ? move : 0), right);
  TRect clip = DrawingArea();
  // The outline is clipped at the keyboard's edge, like the entries.
  clip.Left = 2 * panelWidth_;
  DrawXor(clip, TPen{clWhite, 1, psSolid, pmXor},
          [&](TCanvas& c) { c.Rectangle(left, e.Bounds.Top + dy, right, e.Bounds.Bottom + dy); });
}

}  // namespace qs
