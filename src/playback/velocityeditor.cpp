/*
 * Shows each note of one staff voice as a vertical bar whose height is its velocity, and lets the
 * user change the velocities with the mouse and keys. Layout places the bars in measure columns to
 * the right of a fixed scale panel, with every bar's bottom 10 pixels above the content's foot,
 * and Paint draws the scale, the bars and the measure ends from those bounds. Clicks and keys go
 * through the base editor's selection methods, which also pass the selection to the score view.
 * Each velocity change goes through SetVelocity, which writes the score field and moves the bar's
 * top together. A drag of a bar's top shows as an XOR outline and is applied on release.
 */
#include "playback/velocityeditor.h"

#include <algorithm>

#include "layout/dynamics.h"
#include "platform/canvas.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "score/calcrecords.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/score.h"
#include "score/windowlink.h"

namespace qs {

// noteWidth_ and panelWidth_ are the bar width and the scale panel width that Layout uses; Resize
// at the end places the scroll bars and lays out, which does nothing while measures_ is empty.
TQSVelocityEditor::TQSVelocityEditor(TComponent* owner) : TQSVoiceEditor(owner) {
  noteHeight_ = 18;
  noteWidth_ = 5;
  panelWidth_ = 24;
  contentHeight_ = kMinHeight;
  Resize();
}

void TQSVelocityEditor::Layout() {
  // While an update is open, LayoutDeferred records a pending layout for EndUpdate, so a run of
  // AddMeasure and AddNote calls costs one layout.
  if (LayoutDeferred() || measures_.empty()) return;
  // Never lower than kMinHeight, so the full 0 to 128 scale keeps its room.
  const int H = std::max(ClientHeight() - HorzBar->Height(), kMinHeight);
  contentHeight_ = H;
  IndexEntries();
  // Measures with no entries keep Left == Right == 0, which Paint skips.
  for (TQSVoiceMeasure& m : measures_) m.Left = m.Right = 0;
  // Each measure with entries: a pixel, then a column for each entry.
  int x = panelWidth_, a = 0, current = -1;
  // Stores the finished measure's span and moves x past it. Example with panelWidth_ 24 and
  // noteWidth_ 5: a measure of two entries starts at x 24 with a 1; its bars get columns 25..29
  // and 30..34, it spans 24..35, and the next measure starts at 35. The first call, with current
  // -1 and a 0, changes nothing.
  auto close = [&] {
    if (current >= 0) {
      measures_[static_cast<size_t>(current)].Left = x;
      measures_[static_cast<size_t>(current)].Right = x + a;
    }
    x += a;
  };
  for (TQSVoiceEntry& e : notes_) {
    if (e.MeasureIndex != current) {
      close();
      a = 1;
      current = e.MeasureIndex;
    }
    a += noteWidth_;
    // Right is the bar's last pixel column, not one past it. Bottom stays at H - 10, so velocity v
    // puts the top v pixels above it.
    e.Bounds = TRect{x + a - noteWidth_, H - 10 - e.Velocity(), x + a - 1, H - 10};
  }
  close();
  contentWidth_ = x;
  UpdateScrollBars();
}

void TQSVelocityEditor::Resize() {
  PlaceScrollBars(ClientWidth() / 2);
  Layout();
  TCustomControl::Resize();
}

int TQSVelocityEditor::HitTest(int x, int y) const {
  // Client to content coordinates. A hit covers the whole column above a bar's bottom, not just
  // the bar, so a click above a low bar still finds it; the first match in notes_ wins.
  const int cx = x + HorzBar->Position(), cy = y + VertBar->Position();
  for (size_t i = 0; i < notes_.size(); ++i) {
    const TRect& b = notes_[i].Bounds;
    if (cx >= b.Left && cx < b.Right + 1 && cy >= 0 && cy < b.Bottom) return static_cast<int>(i);
  }
  return -1;
}

void TQSVelocityEditor::SetVelocity(TQSVoiceEntry& e, int velocity) {
  // Clamped to 0..127 whatever the caller passes; the top moves with the value, so no new layout
  // is needed.
  e.Velocity() = static_cast<uint8_t>(std::clamp(velocity, 0, 127));
  e.Bounds.Top = e.Bounds.Bottom - e.Velocity();
  Invalidate();
}

void TQSVelocityEditor::IncreaseVelocity() {
  // Only selected entries below the limit change. NotifyChanged is sent once, and not at all when
  // every selected entry was already at 127.
  bool changed = false;
  for (TQSVoiceEntry& e : notes_)
    if (e.Selected && e.Velocity() < 127) {
      SetVelocity(e, e.Velocity() + 1);
      changed = true;
    }
  if (changed) NotifyChanged();
}

void TQSVelocityEditor::DecreaseVelocity() {
  // The mirror of IncreaseVelocity, stopping at 0.
  bool changed = false;
  for (TQSVoiceEntry& e : notes_)
    if (e.Selected && e.Velocity() > 0) {
      SetVelocity(e, e.Velocity() - 1);
      changed = true;
    }
  if (changed) NotifyChanged();
}

void TQSVelocityEditor::AlignVelocity() {
  if (!score_ || notes_.empty()) return;
  // f and l become the first and last selected indexes. Every entry strictly between them is then
  // set, whether it is selected or not.
  int f = -1, l = -1;
  for (size_t i = 0; i < notes_.size(); ++i)
    if (notes_[i].Selected) {
      if (f < 0) f = static_cast<int>(i);
      l = static_cast<int>(i);
    }
  if (f < 0 || f == l) return;
  const TQSVoiceEntry& first = notes_[static_cast<size_t>(f)];
  const TQSVoiceEntry& last = notes_[static_cast<size_t>(l)];
  const int Mf = first.MeasureInPart(), Pf = first.Note()->Fields.Time, Vf = first.Note()->Fields.Velocity;
  const int Ml = last.MeasureInPart(), Pl = last.Note()->Fields.Time, Vl = last.Note()->Fields.Velocity;
  // D: ticks from the first entry to the last, counting what TicksBetween gives for measures Mf
  // through Ml - 1.
  const int D = Pl + TicksBetween(*score_, Mf, Ml - 1) - Pf;
  // Both ends at one tick (a chord) draw no line: nothing between changes.
  if (D == 0 || l - f < 2) return;
  const int dv = Vl - Vf;
  for (int i = f + 1; i < l; ++i) {
    TQSVoiceEntry& e = notes_[static_cast<size_t>(i)];
    // An effect note lies on the line at its own position.
    const int p = e.Effect ? e.Effect->Fields.Time : e.Note()->Fields.Time;
    const int offset = TicksBetween(*score_, Mf, e.MeasureInPart() - 1) + p - Pf;
    // A straight line in integer arithmetic: Vf 40, Vl 100, D 960 and offset 480 give 40 + 480 *
    // 60 / 960 = 70. Division truncates toward zero, and SetVelocity clamps.
    SetVelocity(e, Vf + offset * dv / D);
  }
  NotifyChanged();
}

void TQSVelocityEditor::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Focus comes first so that Paint shows the chosen bars in red rather than grey.
  if (!Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  const int hit = HitTest(x, y);
  // A click beside all bars clears the selection; ClearSelection keeps the active entry.
  if (hit < 0) {
    ClearSelection();
    return;
  }
  if (shift & ssShift) {
    SelectRange(hit);
  } else if (shift & ssAlt) {
    // With Ctrl or without: the velocity where the bar was clicked.
    SelectOnly(hit);
    TQSVoiceEntry& e = notes_[static_cast<size_t>(hit)];
    // The velocity is the click's height above the baseline: content height 200 and content y 120
    // give 200 - 10 - 120 = 70. Above 127 it is cut to 127, and below the baseline SetVelocity
    // makes it 0.
    SetVelocity(e, std::min(127, contentHeight_ - 10 - (y + VertBar->Position())));
    NotifyChanged();
  } else if (shift & ssCtrl) {
    GrowSelection(hit);
  } else {
    SelectOnly(hit);
    const int top = notes_[static_cast<size_t>(hit)].Bounds.Top - VertBar->Position();
    // A plain press within 4 pixels of the bar's top, in client coordinates, starts a drag;
    // anchorY_ and currentY_ measure its offset.
    if (std::abs(y - top) < 4) {
      dragging_ = true;
      anchorY_ = currentY_ = y;
    }
  }
  Invalidate();
}

void TQSVelocityEditor::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  const int hit = HitTest(x, y);
  // Off every bar the cursor resets, and a running drag's outline stays where it was.
  if (hit < 0) {
    Screen().SetCursor(crDefault);
    return;
  }
  if (dragging_) {
    // The outline is drawn with XOR: drawing it again at the old place erases it before it is
    // drawn at the new one.
    DrawDragOutline();
    currentY_ = y;
    DrawDragOutline();
  }
  const int top = notes_[static_cast<size_t>(hit)].Bounds.Top - VertBar->Position();
  Screen().SetCursor(std::abs(y - top) < 4 || dragging_ ? crSizeNS : crDefault);
}

void TQSVelocityEditor::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (!dragging_) return;
  // The last outline is erased before the flag is cleared, since DrawDragOutline does nothing once
  // dragging_ is false.
  DrawDragOutline();
  dragging_ = false;
  Screen().SetCursor(crDefault);
  if (active_ < 0 || active_ >= static_cast<int>(notes_.size())) return;
  TQSVoiceEntry& e = notes_[static_cast<size_t>(active_)];
  // Example: bottom 190 and top 120 (velocity 70), dragged 20 pixels up, give top 100 and velocity
  // 90. The clamp keeps the result within 0..127.
  const int top = std::clamp(e.Bounds.Top + (currentY_ - anchorY_), e.Bounds.Bottom - 127, e.Bounds.Bottom);
  SetVelocity(e, e.Bounds.Bottom - top);
  NotifyChanged();
}

void TQSVelocityEditor::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const int count = static_cast<int>(notes_.size());
  const bool valid = active_ >= 0 && active_ < count;
  switch (key) {
    case VK_HOME:
      if (count) SelectOnly(0);
      break;
    case VK_END:
      if (count) SelectOnly(count - 1);
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      if (!count) break;
      const int step = key == VK_LEFT ? -1 : 1;
      // With no valid active entry, Left starts at the last entry and Right at the first.
      if (!valid) SetActiveEntry(step < 0 ? count - 1 : 0);
      else if (const int i = Neighbour(step); i >= 0) SelectOnly(i);
      break;
    }
    case VK_UP:
      // Plain Up and Down do nothing here; with Alt they step the selected velocities by one.
      if (shift & ssAlt) IncreaseVelocity();
      break;
    case VK_DOWN:
      if (shift & ssAlt) DecreaseVelocity();
      break;
    case VK_ADD: IncreaseVelocity(); break;
    case VK_SUBTRACT: DecreaseVelocity(); break;
    default: return;
  }
}

void TQSVelocityEditor::Paint() {
  TCanvas& c = Canvas();
  const int w = ClientWidth(), h = ClientHeight();
  const int dx = -HorzBar->Position(), dy = -VertBar->Position();
  const int H = contentHeight_;
  const TRect area = DrawingArea();
  c.Brush().Style = bsSolid;
  c.Brush().Color = clWhite;
  // The whole client is cleared first, so the bars and scale always draw over white.
  c.FillRect(TRect{0, 0, w, h});
  // The scale: a white strip in the panel, labels at 0, 64 and 128, ticks
  // every 8, grid lines every 16 across the bars.
  int level = c.SaveDC();
  c.IntersectClipRect(area);
  c.Brush().Color = ColorToRGB(clBtnFace);
  c.FillRect(TRect{0, dy, panelWidth_, H + dy});
  c.Brush().Color = clWhite;
  c.FillRect(TRect{4, H - kMinHeight + dy, panelWidth_ - 6, H - 5 + dy});
  c.Font().Name = "Arial";
  c.Font().SetSize(6);
  c.Font().Color = clBlack;
  for (int v = 0; v <= 128; v += 8) {
    // Level v lies v pixels above the baseline H - 10, like a bar of velocity v, so the bar tops
    // line up with the scale.
    const int y = H - 10 - v + dy;
    if (v % 16 == 0) {
      c.Pen().Color = RGB(192, 192, 192);
      c.MoveTo(panelWidth_, y);
      c.LineTo(area.Right, y);
    }
    c.Pen().Color = clBlack;
    if (v == 0 || v == 64 || v == 128) {
      const std::string label = std::to_string(v);
      c.Brush().Style = bsClear;
      // The labels go on a clear brush over the white strip, and the brush is set back for the
      // fills that follow.
      c.TextOut((panelWidth_ - c.TextWidth(label) - 2) / 2, y - c.TextHeight(label) / 2, label);
      c.Brush().Style = bsSolid;
    } else if (v % 16 == 0) {
      c.MoveTo(8, y);
      c.LineTo(panelWidth_ - 10, y);
    } else {
      c.MoveTo(10, y);
      c.LineTo(panelWidth_ - 12, y);
    }
  }
  c.RestoreDC(level);
  // The bars: blue, chosen ones red (grey without the focus), the active
  // one outlined.
  level = c.SaveDC();
  // The bars are clipped to the right of the scale panel, so scrolled bars never cover it.
  c.IntersectClipRect(TRect{panelWidth_, area.Top, area.Right, area.Bottom});
  const bool focused = Focused();
  auto shifted = [&](const TRect& r) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; };
  for (size_t i = 0; i < notes_.size(); ++i) {
    const TQSVoiceEntry& e = notes_[i];
    const bool chosen = e.Selected || static_cast<int>(i) == active_;
    // The active entry counts as chosen even when it is not selected.
    c.Brush().Color = chosen ? (focused ? RGB(255, 0, 0) : RGB(128, 128, 128)) : RGB(0, 0, 255);
    c.FillRect(shifted(e.Bounds));
  }
  if (ValidIndex(active_)) {
    c.Pen().Color = clBlack;
    c.Brush().Style = bsClear;
    c.Rectangle(shifted(notes_[static_cast<size_t>(active_)].Bounds));
  }
  // Measure ends from the 128 level down, the numbers at the top.
  c.Brush().Style = bsClear;
  for (const TQSVoiceMeasure& m : measures_) {
    if (m.Right <= m.Left) continue;
    c.Pen().Color = RGB(128, 128, 128);
    // H - 138 is the 128 level; each line marks a measure's right end.
    c.MoveTo(m.Right + dx, H - 138 + dy);
    c.LineTo(m.Right + dx, H - 10 + dy);
    if (m.Measure)
      c.TextOut(m.Left + 1 + dx, H - kMinHeight,
                std::to_string(ShownMeasureNumber(m.Measure->LaidOutRecord(), m.Measure->Index)));
  }
  c.Brush().Style = bsSolid;
  c.RestoreDC(level);
  PaintBarCorner(c);
  // Painting wiped any XOR outline; drawing it again keeps the next XOR erase in step.
  DrawDragOutline();
}

void TQSVelocityEditor::DrawDragOutline() {
  if (!dragging_ || !ValidIndex(active_)) return;
  const TRect& b = notes_[static_cast<size_t>(active_)].Bounds;
  const int dx = -HorzBar->Position(), dy = -VertBar->Position();
  // The same offset and clamp as MouseUp, so the outline shows exactly the velocity that a release
  // would set.
  const int top = std::clamp(b.Top + currentY_ - anchorY_, b.Bottom - 127, b.Bottom);
  DrawXor(DrawingArea(), TPen{clWhite, 1, psSolid, pmXor},
          [&](TCanvas& c) { c.Rectangle(b.Left + dx, top + dy, b.Right + dx, b.Bottom + dy); });
}

}  // namespace qs
