/*
 * Draws and drives an on-screen piano of 52 white keys (A0 to C8) beside a vertical strip of note
 * values. UpdateLayout derives the key width and the visible key count from the client width and
 * the style bits. KeyOrigin, the rectangles and HitTest all build on those, so each setter that
 * changes geometry calls it before repainting. A mouse or typed press marks a key ksPressed and is
 * reported through OnKeyClick only on release, while lit keys are set from outside by pitch or
 * MIDI message. The white_ and black_ arrays share one index, and a black slot means the black key
 * after that white key.
 */
#include "uikit/musickeyboard.h"

#include <algorithm>

#include "platform/canvas.h"
#include "platform/keys.h"
#include "uikit/names.h"

namespace qs {

namespace {

constexpr int kOctaveButton = 16;  // the octave buttons' width
constexpr int kLabelRow = 14;      // the height of a key letter's row
// The white keys' colours by octave 1 .. 9.
constexpr TColor kOctaveColors[9] = {0xEAEAFF, 0xEAFFFF, 0xEAFFED, 0xFFFFEA, 0xFFFFFF,
                                     0xFFEAEB, 0xFFEAFF, 0xECEAFF, 0xEAFAFF};
constexpr TColor kLitWhite = 0x0000FF, kLitBlack = 0x0000DF, kDarkRed = 0x000080, kLightGrey = 0xC0C0C0;

// Rounds the quotient toward negative infinity, where C++ division truncates toward zero:
// FloorDiv(-3, 15) is -1, while -3 / 15 is 0. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

TECMusicKeyboard::TECMusicKeyboard(TComponent* owner) : TCustomControl(owner) {
  color_ = clWhite;
  WantArrows = true;
  SetTabStop(true);
  SetBounds(0, 0, 600, 90);
  // The key width depends on the bounds set just above, so the layout is computed here before any
  // paint or hit test.
  UpdateLayout();
}

// ------------------------------------------------------------ properties

void TECMusicKeyboard::SetStyle(int v) {
  if (v == style_) return;
  style_ = v;
  // The style bits decide whether octave buttons take room and how many keys show, so the key
  // width is recomputed.
  UpdateLayout();
  Invalidate();
}

void TECMusicKeyboard::SetSettingWidth(int v) {
  // Negative widths are refused; a width of zero leaves no strip to draw or hit.
  if (v == settingWidth_ || v < 0) return;
  settingWidth_ = v;
  UpdateLayout();
  Invalidate();
}

void TECMusicKeyboard::SetMaxDuration(int v) {
  if (v == maxDuration_ || v < 2 || v > 7) return;
  maxDuration_ = v;
  // Keeps maxOffsetDuration_ below maxDuration_, the offset at most maxOffsetDuration_ and the
  // position below maxDuration_. Lowering the maximum from 6 to 2 forces each of them to at most
  // 1. The fields are assigned directly, so no events fire.
  maxOffsetDuration_ = std::min(maxOffsetDuration_, v - 1);
  offsetDuration_ = std::min(offsetDuration_, maxOffsetDuration_);
  durationPosition_ = std::min(durationPosition_, v - 1);
  Invalidate();
}

void TECMusicKeyboard::SetDurationPosition(int v) {
  if (v == durationPosition_ || v < 0 || v >= maxDuration_) return;
  // The strip shows rows offsetDuration_ .. offsetDuration_ + maxDuration_ − maxOffsetDuration_ −
  // 1. A value below that window moves the window to start at the value, and one above it moves
  // the window so the value is the last row. With 6 values and a maximum offset of 3, offset 0 and
  // v = 4 give 4 + 3 − 6 + 1 = 2, so rows 2 .. 4 show.
  durationPosition_ = v;
  // The strip scrolls to show it (quietly: the value's event says enough).
  if (v < offsetDuration_) offsetDuration_ = v;
  else if (v >= maxDuration_ + offsetDuration_ - maxOffsetDuration_)
    offsetDuration_ = v + maxOffsetDuration_ - maxDuration_ + 1;
  // Only the strip shows the value, so only its rectangle is repainted.
  InvalidateRect(StripRect());
  if (OnDurationChanged) OnDurationChanged(this);
}

void TECMusicKeyboard::SetOffsetDuration(int v) {
  // The offset only moves which rows the strip shows, so no layout is needed and only the strip is
  // repainted.
  if (v == offsetDuration_ || v < 0 || v > maxOffsetDuration_) return;
  offsetDuration_ = v;
  InvalidateRect(StripRect());
  if (OnOffsetChanged) OnOffsetChanged(this);
}

void TECMusicKeyboard::SetMaxOffsetDuration(int v) {
  // The upper bound keeps at least one row visible, because a scrolling strip shows maxDuration_ −
  // v rows.
  if (v == maxOffsetDuration_ || v < 1 || v > maxDuration_ - 1) return;
  maxOffsetDuration_ = v;
  offsetDuration_ = std::min(offsetDuration_, v);
  Invalidate();
}

void TECMusicKeyboard::SetOctave(int v) {
  if (v == octave_ || v < 1 || v > 9) return;
  octave_ = v;
  // Without marks the current octave is not drawn, so nothing is repainted and the keyboard does
  // not scroll to it.
  if (!(style_ & msShowMarks)) return;
  Invalidate();
  // Offset o shows keys from the C of octave o + 1 (see KeyOrigin). An octave at or left of the
  // first visible one therefore scrolls to offset v − 1; octave 3 with offset 3 gives offset 2.
  if (offsetOctave_ >= v) SetOffsetOctave(v - 1);
  // The window holds 9 − maxOffsetOttave_ octaves, and an octave at or past its right end becomes
  // the last one shown. With a maximum offset of 4, offset 0 and octave 6, the offset becomes 6 +
  // 4 − 9 = 1.
  if (v - offsetOctave_ >= 9 - maxOffsetOttave_) SetOffsetOctave(v + maxOffsetOttave_ - 9);
}

void TECMusicKeyboard::SetOffsetOctave(int v) {
  if (v == offsetOctave_ || v < 0 || v > maxOffsetOttave_) return;
  offsetOctave_ = v;
  // Every key shifts, so the whole control is repainted; the same OnOffsetChanged event as the
  // strip offset fires.
  Invalidate();
  if (OnOffsetChanged) OnOffsetChanged(this);
}

void TECMusicKeyboard::SetMaxOffsetOttave(int v) {
  if (v == maxOffsetOttave_ || v < 1 || v > 8) return;
  maxOffsetOttave_ = v;
  offsetOctave_ = std::min(offsetOctave_, v);
  // visible_ depends on the maximum offset (63 − 7·v keys), so the layout is redone.
  UpdateLayout();
  Invalidate();
}

void TECMusicKeyboard::SetKeys(const std::string& v) {
  if (v == keys_) return;
  keys_ = v;
  // The names drawn on the keys change. LetterOf reads keys_ directly on the next key press.
  Invalidate();
}

// -------------------------------------------------------------- lighting

namespace {
// The slot of a lit key: Octave·7 + Step − 12 (middle C, octave 5, is 23).
int LitIndex(int octave, int step) { return octave * 7 + step - 12; }
// Whether each pitch class, 0 (C) .. 11 (B), is played on a black key.
constexpr bool kBlackPitch[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
// A black pitch takes the step of the white key below it: C# (1) shares C's step 0 and Eb (3)
// shares D's step 1, which matches the black slot after that white key.
constexpr int kPitchStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
}  // namespace

void TECMusicKeyboard::LightKey(int octave, int step, bool black) {
  // Octave 5, step 0 (middle C) gives slot 23. Slots outside 0 .. 51 are off the keyboard and are
  // ignored.
  const int i = LitIndex(octave, step);
  if (i < 0 || i >= kWhiteKeys) return;
  uint8_t& s = black ? black_[static_cast<size_t>(i)] : white_[static_cast<size_t>(i)];
  // A key that is already lit asks for no repaint.
  if (s == ksLit) return;
  s = ksLit;
  InvalidateKey(i, black);
}

void TECMusicKeyboard::UnlightKey(int octave, int step, bool black) {
  const int i = LitIndex(octave, step);
  if (i < 0 || i >= kWhiteKeys) return;
  uint8_t& s = black ? black_[static_cast<size_t>(i)] : white_[static_cast<size_t>(i)];
  // Only a lit key is darkened; a key held pressed keeps that state.
  if (s != ksLit) return;
  s = ksNormal;
  InvalidateKey(i, black);
}

void TECMusicKeyboard::ClearLitKeys() {
  // Pressed keys keep their state and only lit ones return to normal. One full repaint replaces a
  // repaint per key.
  for (auto* keys : {&white_, &black_})
    for (uint8_t& s : *keys)
      if (s == ksLit) s = ksNormal;
  Invalidate();
}

void TECMusicKeyboard::LightPitch(int pitch) {
  if (pitch < 0 || pitch > 127) return;
  // Pitch 61 gives octave 5, step 0, black: the black slot 23 after middle C. Pitch 21 gives
  // octave 1, step 5, white: slot 0, the lowest key. Pitches below 21 fall below slot 0.
  LightKey(pitch / 12, kPitchStep[pitch % 12], kBlackPitch[pitch % 12]);
}

void TECMusicKeyboard::UnlightPitch(int pitch) {
  if (pitch < 0 || pitch > 127) return;
  UnlightKey(pitch / 12, kPitchStep[pitch % 12], kBlackPitch[pitch % 12]);
}

void TECMusicKeyboard::ShowMidiMessage(uint8_t status, uint8_t key, uint8_t velocity) {
  // The low nibble (the MIDI channel) is dropped, so messages on every channel act alike.
  const uint8_t kind = status & 0xF0;
  if (kind == 0x90 && velocity > 0) LightPitch(key);
  else if (kind == 0x80 || kind == 0x90) UnlightPitch(key);
}

uint8_t TECMusicKeyboard::KeyState(int index, bool black) const {
  // Indices off the keyboard read as ksNormal instead of indexing past the arrays.
  if (index < 0 || index >= kWhiteKeys) return ksNormal;
  return black ? black_[static_cast<size_t>(index)] : white_[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- layout

bool TECMusicKeyboard::BlackKeyExists(int index) {
  // Slot 0 is A (step 5), so a black key follows it; slot 1 is B, so none does. Slot 51 is the
  // last key.
  if (index < 0 || index >= kWhiteKeys - 1) return false;
  const int step = WhiteStep(index);
  return step != 2 && step != 6;
}

void TECMusicKeyboard::BlackNote(int index, int& note, int& tone) {
  // Slot 3 is D (step 1) and is reported as note 3, tone −1 (E flat). Slot 2 is C and is reported
  // as note 1, tone +1 (C sharp).
  const int step = WhiteStep(index);
  // D and A: the flat of the letter above; C, F, G: the sharp of their own.
  if (step == 1 || step == 5) note = step + 2, tone = -1;
  else note = step + 1, tone = 1;
}

void TECMusicKeyboard::UpdateLayout() {
  // The width never falls to 0, however narrow the control: the hit test
  // divides by it.
  if (style_ & msScrollOctave) {
    // With scrolling, 9 − maxOffsetOttave_ octaves show, which is 7 keys per octave, capped at all
    // 52. A maximum offset of 4 gives 35 keys; a maximum offset of 1 gives 52.
    visible_ = std::min(kWhiteKeys, 63 - 7 * maxOffsetOttave_);
    // A client width of 600 with a 30-pixel strip gives (600 − 30 − 32) / 35 = 15 pixels per key.
    keyWidth_ = std::max(1, (ClientWidth() - settingWidth_ - 2 * kOctaveButton) / visible_);
  } else {
    visible_ = kWhiteKeys;
    // Without scrolling, all 52 keys share the width left of the strip.
    keyWidth_ = std::max(1, (ClientWidth() - settingWidth_) / kWhiteKeys);
  }
}

int TECMusicKeyboard::KeyOrigin() const {
  if (!(style_ & msScrollOctave)) return 0;
  // Offset o puts white key 7·o − 5, the C of octave o + 1, right after the left button; offset 0
  // starts at the lowest A. With offset 1 and 15-pixel keys the origin is 16 − 15·2 = −14, which
  // hides keys 0 and 1 left of and under the button.
  return kOctaveButton - (offsetOctave_ ? keyWidth_ * (7 * offsetOctave_ - 5) : 0);
}

int TECMusicKeyboard::KeyAreaEnd() const {
  // The extra pixel holds the last key's right border, since WhiteRect is one pixel wider than a
  // key. With scrolling, both 16-pixel octave buttons lie inside this span.
  return style_ & msScrollOctave ? visible_ * keyWidth_ + 2 * kOctaveButton + 1 : kWhiteKeys * keyWidth_ + 1;
}

int TECMusicKeyboard::GetFitWidth() const { return KeyAreaEnd() + settingWidth_; }

int TECMusicKeyboard::RowCount() const {
  // With scrolling, the strip shows a window of maxDuration_ − maxOffsetDuration_ rows, for
  // example 6 − 3 = 3.
  return style_ & msScrollDuration ? maxDuration_ - maxOffsetDuration_ : maxDuration_;
}

int TECMusicKeyboard::RowHeight() const {
  // Scrolling reserves settingWidth_ / 2 pixels at the bottom for the arrow buttons. The height is
  // never below 1, so RowAt never divides by zero.
  const int h = style_ & msScrollDuration ? ClientHeight() - settingWidth_ / 2 : ClientHeight();
  return std::max(1, h / RowCount());
}

int TECMusicKeyboard::RowAt(int y) const {
  const int bottom = RowCount() * RowHeight();
  if (y >= bottom) return 0;
  // Rows count upward from the bottom. With 3 rows of 25 pixels the bottom is 75: y 74 is row 0
  // and y 0 is row 2. Only y < 0 gives 3, which is returned as −1. The rows never exceed the
  // client height, and the pixels left below them fall to row 0.
  const int r = (bottom - 1 - y) / RowHeight();
  return r < RowCount() ? r : -1;
}

TRect TECMusicKeyboard::StripRect() const {
  // The strip spans the full height, including the arrow buttons at its bottom.
  return TRect{KeyAreaEnd(), 0, KeyAreaEnd() + settingWidth_, ClientHeight()};
}

TRect TECMusicKeyboard::WhiteRect(int index) const {
  const int x = KeyOrigin() + index * keyWidth_;
  // The rectangle is one pixel wider than a key, so neighbouring white keys share a border line.
  return TRect{x, 0, x + keyWidth_ + 1, ClientHeight()};
}

TRect TECMusicKeyboard::BlackRect(int index) const {
  const int boundary = KeyOrigin() + (index + 1) * keyWidth_;
  const int half = std::max(1, keyWidth_ / 4);
  // The key is centred on the line between white keys index and index + 1. It is 2·(keyWidth_/4) +
  // 1 wide and four fifths of the height tall, so 15-pixel keys give 7 pixels.
  return TRect{boundary - half, 0, boundary + half + 1, ClientHeight() * 4 / 5};
}

TECMusicKeyboard::TNames TECMusicKeyboard::NameLayout(TCanvas& c) const {
  // The font set here stays on the canvas; NameRect sets only the size and relies on this name.
  c.Font().Name = "Liberation Sans";
  c.Font().SetSize(8);
  int widest = 0;
  // At most seven names are measured, and fewer when keys_ is shorter. With an empty keys_ nothing
  // is measured and widest stays 0.
  for (int step = 0; step < 7 && step < static_cast<int>(keys_.size()); ++step)
    widest = std::max(widest, c.TextWidth(StepName(step, keys_)));
  // With 15-pixel keys and a height of 90, Below needs names up to 13 pixels wide and a text
  // height below 90 − 72 = 18; Between needs names up to 15 − 6 − 2 = 7 pixels.
  const int w = keyWidth_, h = ClientHeight(), half = std::max(1, w / 4);
  // Below the black keys a name may take the key's width; between them,
  // the part of the key they leave free.
  if (widest <= w - 2 && h - h * 4 / 5 >= c.TextHeight("Ag") + 1) return TNames::Below;
  if (widest <= w - 2 * half - 2) return TNames::Between;
  return TNames::Upright;
}

TRect TECMusicKeyboard::NameRect(TCanvas& c, TNames layout, int index) const {
  const int x = KeyOrigin() + index * keyWidth_, w = keyWidth_, h = ClientHeight();
  const std::string name = StepName(WhiteStep(index), keys_);
  // The size set here stays on the canvas, so PaintKeys draws the name at the size its box was
  // measured in.
  c.Font().SetSize(layout == TNames::Upright ? 7 : 8);
  const int tw = c.TextWidth(name), th = c.TextHeight(name);
  switch (layout) {
    case TNames::Below: {
      // The name is centred in the band under the black keys: height 90 with 12-pixel text gives a
      // top of 72 + (18 − 12) / 2 = 75.
      const int top = h * 4 / 5 + (h - h * 4 / 5 - th) / 2;
      return TRect{x + (w - tw) / 2, top, x + (w - tw) / 2 + tw, top + th};
    }
    case TNames::Between: {
      // The top sits at a fixed height above the lower edge, whatever the text height.
      const int top = h - 16 - kLabelRow / 2;
      return TRect{x + (w - tw) / 2, top, x + (w - tw) / 2 + tw, top + th};
    }
    case TNames::Upright:
    default: {
      // The rotated text's height runs across the key, so th centres it; its width runs up from 3
      // pixels above the lower edge.
      const int left = x + (w - th) / 2 + 1;
      return TRect{left, h - 3 - tw, left + th, h - 3};
    }
  }
}

TRect TECMusicKeyboard::KeyNameRect(int index) {
  // The box is empty without marks, for a slot off the keyboard, or with fewer than seven letters.
  // It measures on the control's own canvas and changes that canvas's font.
  if (!(style_ & msShowMarks) || index < 0 || index >= kWhiteKeys || keys_.size() < 7) return TRect{};
  TCanvas& c = Canvas();
  return NameRect(c, NameLayout(c), index);
}

bool TECMusicKeyboard::GetKeyPoint(int octave, int step, bool black, int row, TPoint& point) const {
  const int i = LitIndex(octave, step);
  if (i < 0 || i >= kWhiteKeys) return false;
  // A black key's centre lies on the line after its white key, and a white key's centre lies half
  // a key to the left of that line. With slot 23, origin 0 and 15-pixel keys, black gives 360 and
  // white gives 353.
  point.X = KeyOrigin() + (i + 1) * keyWidth_ - (black ? 0 : keyWidth_ / 2);
  // With 3 rows of 25 pixels, row 0 is at y 63 and row 2 at y 13.
  point.Y = RowCount() * RowHeight() - row * RowHeight() - RowHeight() / 2;
  return true;
}

TECMusicKeyboard::THit TECMusicKeyboard::HitTest(int x, int y) const {
  THit hit;
  const bool scroll = style_ & msScrollOctave;
  if (x < KeyAreaEnd()) {
    // The octave buttons lie over the keys' span, so they are tested before any key. The right
    // button's edge matches the span that PaintKeys draws into.
    if (scroll && x < kOctaveButton) return {THitKind::OctaveLeft, -1};
    if (scroll && x >= KeyAreaEnd() - kOctaveButton - 1) return {THitKind::OctaveRight, -1};
    const int x0 = KeyOrigin(), w = keyWidth_;
    // Floor division keeps points left of KeyOrigin negative, so a point just left of key 0 is not
    // taken as key 0.
    const int k = FloorDiv(x - x0, w);
    if (k < 0 || k >= kWhiteKeys) return hit;
    // Black keys cover only the upper four fifths; below that, a point always hits a white key.
    if (y < ClientHeight() * 4 / 5) {
      // The reach is one pixel more than BlackRect's half width. A point that near the line after
      // k hits the black key after k; one that near the line before k hits the black key after k −
      // 1.
      const int reach = w / 4 + 1;
      if (BlackKeyExists(k) && x >= x0 + (k + 1) * w - reach) return {THitKind::Black, k};
      if (BlackKeyExists(k - 1) && x <= x0 + k * w + reach) return {THitKind::Black, k - 1};
    }
    return {THitKind::White, k};
  }
  if (x >= KeyAreaEnd() + settingWidth_) return hit;
  // The two arrow buttons lie below the rows of a scrolling strip, split at the strip's middle.
  if ((style_ & msScrollDuration) && y >= RowCount() * RowHeight())
    return {x < KeyAreaEnd() + settingWidth_ / 2 ? THitKind::ArrowLeft : THitKind::ArrowRight, -1};
  const int row = RowAt(y);
  if (row < 0) return hit;
  // Adding the offset turns a row of the visible window into a value for SetDurationPosition.
  return {THitKind::Row, row + (style_ & msScrollDuration ? offsetDuration_ : 0)};
}

void TECMusicKeyboard::Resize() {
  UpdateLayout();
  // The layout is updated before the base class handles the resize, so the key width matches the
  // new client width.
  TCustomControl::Resize();
}

void TECMusicKeyboard::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  // The key width comes from ClientWidth, so it is recomputed once the base class has attached the
  // control.
  UpdateLayout();
}

void TECMusicKeyboard::InvalidateKey(int index, bool black) {
  // A white key's repaint also covers one key width on each side.
  InvalidateRect(black ? BlackRect(index) : TRect{WhiteRect(index).Left - keyWidth_, 0, WhiteRect(index).Right + keyWidth_, ClientHeight()});
}

// ----------------------------------------------------------------- mouse

void TECMusicKeyboard::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Focus changes the colours that PaintKeys and PaintStrip choose through Focused().
  if (CanFocus()) SetFocus();
  const THit hit = HitTest(x, y);
  switch (hit.Kind) {
    case THitKind::OctaveLeft: case THitKind::OctaveRight: case THitKind::ArrowLeft: case THitKind::ArrowRight:
      // Buttons and arrows are only drawn pushed here; their action runs in MouseUp.
      pushed_ = hit.Kind;
      Invalidate();
      break;
    case THitKind::Black:
      // Nothing is reported until ReleasePressed runs on the button's release.
      black_[static_cast<size_t>(hit.Index)] = ksPressed;
      // The pressed key's octave becomes current, which scrolls the keyboard when marks are shown.
      SetOctave(WhiteOctave(hit.Index));
      InvalidateKey(hit.Index, true);
      break;
    case THitKind::White:
      white_[static_cast<size_t>(hit.Index)] = ksPressed;
      SetOctave(WhiteOctave(hit.Index));
      InvalidateKey(hit.Index, false);
      break;
    case THitKind::Row: SetDurationPosition(hit.Index); break;
    case THitKind::None: break;
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TECMusicKeyboard::MouseMove(TShiftState shift, int x, int y) {
  // With MouseTrack, the value follows the pointer's height over keys and strip rows alike.
  if (MouseTrack) {
    const THit hit = HitTest(x, y);
    bool taken = false;
    if (hit.Kind == THitKind::White || hit.Kind == THitKind::Black || hit.Kind == THitKind::Row) {
      const int row = RowAt(y);
      // Above the rows (row −1), the top visible row is taken.
      SetDurationPosition((row < 0 ? RowCount() - 1 : row) + (style_ & msScrollDuration ? offsetDuration_ : 0));
      taken = true;
      if (OnTrackMouse) OnTrackMouse(this, true);
    } else if (hit.Kind != THitKind::None) {
      SetCursor(crDefault);
    }
    // OnTrackMouse(false) fires only right of the key area when nothing was taken there.
    if (!taken && x >= KeyAreaEnd() && OnTrackMouse) OnTrackMouse(this, false);
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TECMusicKeyboard::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  switch (pushed_) {
    // ArrowLeft raises the strip offset, showing later and shorter values; ArrowRight lowers it.
    // Each setter refuses a step past its range.
    case THitKind::OctaveLeft: SetOffsetOctave(offsetOctave_ - 1); break;
    case THitKind::OctaveRight: SetOffsetOctave(offsetOctave_ + 1); break;
    case THitKind::ArrowLeft: SetOffsetDuration(offsetDuration_ + 1); break;
    case THitKind::ArrowRight: SetOffsetDuration(offsetDuration_ - 1); break;
    default: break;
  }
  if (pushed_ != THitKind::None) Invalidate();
  pushed_ = THitKind::None;
  // Pressed keys are reported after the buttons act, wherever the pointer is on release.
  ReleasePressed();
  TCustomControl::MouseUp(button, shift, x, y);
}

void TECMusicKeyboard::ReleasePressed() {
  // White keys first, then black ones, each in index order.
  for (int i = 0; i < kWhiteKeys; ++i)
    if (white_[static_cast<size_t>(i)] == ksPressed) {
      // A key held from the computer keyboard is also ksPressed, so it is released and reported
      // here. KeyUp then finds it normal and reports nothing more.
      white_[static_cast<size_t>(i)] = ksNormal;
      InvalidateKey(i, false);
      // A white key is reported as its step plus one, so notes run from 1 (C) to 7 (B), natural.
      if (OnKeyClick) OnKeyClick(this, WhiteOctave(i), WhiteStep(i) + 1, 0);
    }
  for (int i = 0; i < kWhiteKeys; ++i)
    if (black_[static_cast<size_t>(i)] == ksPressed) {
      black_[static_cast<size_t>(i)] = ksNormal;
      InvalidateKey(i, true);
      int note = 0, tone = 0;
      // Slot 23 is reported as octave 5, note 1, tone +1.
      BlackNote(i, note, tone);
      if (OnKeyClick) OnKeyClick(this, WhiteOctave(i), note, tone);
    }
}

// ----------------------------------------------------------------- keys

int TECMusicKeyboard::LetterOf(uint16_t key) const {
  // Only key codes A .. Z are compared, against upper-cased letters.
  if (key < 'A' || key > 'Z') return 0;
  // Only the first seven letters count, and the first match wins: keys_ "CDEFGAH" makes 'H' give
  // 7.
  for (size_t i = 0; i < keys_.size() && i < 7; ++i)
    if (static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(keys_[i]))) == key)
      return static_cast<int>(i) + 1;
  return 0;
}

void TECMusicKeyboard::KeyDown(uint16_t& key, TShiftState shift) {
  // With CtrlMove set, navigation keys without Ctrl fall through to the digit and letter tests,
  // and they match neither.
  const bool move = !CtrlMove || (shift & ssCtrl);
  const int letter = LetterOf(key);
  if (key == VK_SPACE) {
    // Space reports a rest: octave 0, note −1.
    if (OnKeyClick) OnKeyClick(this, 0, -1, 0);
  } else if (move && key == VK_END) {
    SetOctave(8);
  } else if (move && (key == VK_LEFT || key == VK_RIGHT)) {
    // SetOctave refuses 0 and 10, so the arrows stop at octaves 1 and 9.
    SetOctave(octave_ + (key == VK_LEFT ? -1 : 1));
  } else if (move && (key == VK_UP || key == VK_DOWN)) {
    // Up moves one row toward shorter values; steps outside 0 .. MaxDuration − 1 are refused.
    SetDurationPosition(durationPosition_ + (key == VK_UP ? 1 : -1));
  } else if (key >= '1' && key <= '9') {
    // A digit chooses the octave labelled with it on the keys.
    SetOctave(key - '0');
  } else if (letter) {
    // The letter's white key in the current octave; with Shift the black
    // key below it, reported as the letter's flat (C and F have none). A
    // slot off the keyboard is ignored.
    const bool black = shift & ssShift;
    // Since letter − 1 is the step, this is the key's LitIndex, one slot lower for Shift. Octave 5
    // with D (letter 2) gives slot 24; with Shift it gives slot 23, the black key after C.
    const int index = octave_ * 7 + letter - 13 - (black ? 1 : 0);
    // Only one typed key is held at a time, so further letters and auto-repeats press nothing
    // while typedSlot_ is set.
    if (index >= 0 && index < kWhiteKeys && (!black || BlackKeyExists(index)) && typedSlot_ < 0) {
      (black ? black_ : white_)[static_cast<size_t>(index)] = ksPressed;
      typedSlot_ = index, typedBlack_ = black, typedLetter_ = letter;
      InvalidateKey(index, black);
    }
  }
  TCustomControl::KeyDown(key, shift);
}

void TECMusicKeyboard::KeyUp(uint16_t& key, TShiftState shift) {
  const int letter = LetterOf(key);
  // Releasing any letter from keys_ ends the typed key, not only the letter that pressed it.
  if (letter && typedSlot_ >= 0) {
    auto& slots = typedBlack_ ? black_ : white_;
    const int index = typedSlot_;
    const bool black = typedBlack_;
    typedSlot_ = -1;
    // The slot is already normal if a mouse release reported it, so it is not reported twice.
    if (slots[static_cast<size_t>(index)] == ksPressed) {
      slots[static_cast<size_t>(index)] = ksNormal;
      InvalidateKey(index, black);
      // The report uses the saved letter and the octave current at release; a Shift press is
      // reported with tone −1.
      if (OnKeyClick) OnKeyClick(this, octave_, typedLetter_, black ? -1 : 0);
    }
  }
  TCustomControl::KeyUp(key, shift);
}

void TECMusicKeyboard::DoEnter() {
  // Focus changes the name and strip colours, so everything is repainted.
  Invalidate();
  TCustomControl::DoEnter();
}

void TECMusicKeyboard::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

// -------------------------------------------------------------- painting

void TECMusicKeyboard::Paint() {
  TCanvas& c = Canvas();
  c.Brush().Style = bsSolid;
  c.Brush().Color = color_;
  // The background fill lies under the strip as well; the keys and strip are drawn over it.
  c.FillRect(ClientRect());
  PaintKeys(c);
  PaintStrip(c);
}

void TECMusicKeyboard::PaintKeys(TCanvas& c) {
  const bool scroll = style_ & msScrollOctave;
  const int h = ClientHeight(), w = keyWidth_, x0 = KeyOrigin();
  // The keys are clipped to the span between the octave buttons; without scrolling they start at
  // 0.
  const int left = scroll ? kOctaveButton : 0, right = scroll ? KeyAreaEnd() - kOctaveButton - 1 : KeyAreaEnd();
  const bool focused = Focused();
  // The space right of the last key.
  c.Brush().Color = style_ & msColorOctave ? kOctaveColors[8] : color_;
  c.FillRect(TRect{left, 0, right, h});
  // Names too wide to stand across a key clear of the black keys
  // (syllables such as "Sol" on narrow keys) stand upright in every key.
  const TNames names = NameLayout(c);
  for (int i = 0; i < kWhiteKeys; ++i) {
    const int x = x0 + i * w;
    // Keys wholly outside the span are skipped, and partly hidden ones are cut at the buttons by
    // the max and min below.
    if (x + w < left || x > right) continue;
    const uint8_t s = white_[static_cast<size_t>(i)];
    // A lit face wins over the octave colour, which wins over the plain colour. Octave n takes
    // kOctaveColors[n − 1].
    const TColor face = s == ksLit ? kLitWhite
                        : style_ & msColorOctave ? kOctaveColors[WhiteOctave(i) - 1]
                                                 : color_;
    c.Pen().Color = clBlack;
    c.Brush().Color = face;
    c.Rectangle(std::max(x, left), 0, std::min(x + w + 1, right), h);
    // A pressed key keeps its face and gains an inner grey frame.
    if (s == ksPressed) {
      c.Pen().Color = clGray;
      c.Brush().Style = bsClear;
      c.Rectangle(std::max(x + 2, left), 2, std::min(x + w - 1, right), h - 2);
      c.Brush().Style = bsSolid;
    }
    // Names are drawn only on keys wholly between the buttons.
    if (!(style_ & msShowMarks) || x < left || x + w > right) continue;
    c.Brush().Style = bsClear;
    const bool current = WhiteOctave(i) == octave_;
    // The current octave's names are dark red while focused and grey otherwise; other octaves are
    // light grey.
    c.Font().Color = current ? (focused ? kDarkRed : clGray) : kLightGrey;
    c.Font().SetSize(8);
    const size_t step = static_cast<size_t>(WhiteStep(i));
    // Named as the interface language names notes (Do .. Si in Italian).
    const std::string letter = step < keys_.size() ? StepName(static_cast<int>(step), keys_) : std::string();
    // NameRect sets the font size for this layout, and TextOut below uses it.
    const TRect box = NameRect(c, names, i);
    if (names != TNames::Upright) {
      c.TextOut(box.Left, box.Top, letter);
    } else {
      // The text is drawn from the box's lower end so it reads upwards. The escapement is reset
      // afterwards so later text stays level.
      c.Font().Escapement = 900;
      c.TextOut(box.Left, box.Bottom, letter);
      c.Font().Escapement = 0;
    }
    // The C keys of octaves 2 .. 8 carry their octave number, the same digit that selects that
    // octave in KeyDown.
    if (step == 0 && i < kWhiteKeys - 1 && WhiteOctave(i) >= 2 && WhiteOctave(i) <= 8) {
      c.Font().SetSize(7);
      c.Font().Color = clBlack;
      c.TextOut(x + 2, 1, std::to_string(WhiteOctave(i)));
    }
    c.Brush().Style = bsSolid;
  }
  for (int i = 0; i < kWhiteKeys; ++i) {
    // Black keys are painted after all white ones so they lie on top.
    if (!BlackKeyExists(i)) continue;
    const TRect r = BlackRect(i);
    if (r.Right < left || r.Left > right) continue;
    const uint8_t s = black_[static_cast<size_t>(i)];
    c.Brush().Color = s == ksLit ? kLitBlack : clBlack;
    c.Pen().Color = s == ksPressed ? clGray : clBlack;
    c.Rectangle(std::max(r.Left, left), r.Top, std::min(r.Right, right), r.Bottom);
  }
  if (!scroll) return;
  // The octave buttons, pushed while held.
  const TRect buttons[2] = {{0, 0, kOctaveButton, h}, {right, 0, right + kOctaveButton, h}};
  for (int b = 0; b < 2; ++b) {
    const bool down = pushed_ == (b ? THitKind::OctaveRight : THitKind::OctaveLeft);
    const TRect& r = buttons[b];
    c.Brush().Color = down ? kLightGrey : 0xE0E0E0;
    c.Pen().Color = clGray;
    c.Rectangle(r);
    const int cx = (r.Left + r.Right) / 2, cy = h / 2;
    c.Brush().Color = clBlack;
    c.Pen().Color = clBlack;
    if (b == 0) c.Polygon({TPoint{cx + 3, cy - 5}, TPoint{cx - 3, cy}, TPoint{cx + 3, cy + 5}});
    else c.Polygon({TPoint{cx - 3, cy - 5}, TPoint{cx + 3, cy}, TPoint{cx - 3, cy + 5}});
  }
}

void TECMusicKeyboard::PaintStrip(TCanvas& c) {
  const TRect strip = StripRect();
  const bool scroll = style_ & msScrollDuration;
  const int rows = RowCount(), rh = RowHeight(), offset = scroll ? offsetDuration_ : 0;
  c.Font().Name = "Liberation Sans";
  c.Font().SetSize(8);
  c.Font().Color = Focused() ? clBlack : clGray;
  for (int r = 0; r < rows; ++r) {
    const int p = r + offset;
    // Row r is drawn r rows up from the bottom, so values grow upwards, as RowAt expects.
    const TRect cell{strip.Left, rows * rh - (r + 1) * rh, strip.Right, rows * rh - r * rh};
    const bool down = p == durationPosition_;
    c.Brush().Style = bsSolid;
    c.Brush().Color = down ? kLightGrey : 0xF0F0F0;
    c.Pen().Color = down ? clGray : clWhite;
    c.Rectangle(cell);
    c.Brush().Style = bsClear;
    // Value p ≥ 1 is labelled 1/2^p: p = 3 gives "1/8".
    const std::string label = p == 0 ? "c" : "1/" + std::to_string(1 << p);
    c.TextOut(cell.Left + (cell.Width() - c.TextWidth(label)) / 2, cell.Top + (rh - c.TextHeight(label)) / 2, label);
  }
  c.Brush().Style = bsSolid;
  if (!scroll) return;
  // The arrow buttons fill the space below the rows, each half the strip wide, matching HitTest's
  // split.
  const int top = rows * rh, half = settingWidth_ / 2;
  for (int b = 0; b < 2; ++b) {
    const TRect r{strip.Left + b * half, top, strip.Left + (b + 1) * half, strip.Bottom};
    const bool down = pushed_ == (b ? THitKind::ArrowRight : THitKind::ArrowLeft);
    c.Brush().Color = down ? kLightGrey : 0xE0E0E0;
    c.Pen().Color = clGray;
    c.Rectangle(r);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    c.Brush().Color = clBlack;
    c.Pen().Color = clBlack;
    // Left: one row further (shorter values), right: back.
    if (b == 0) c.Polygon({TPoint{cx + 3, cy - 4}, TPoint{cx - 3, cy}, TPoint{cx + 3, cy + 4}});
    else c.Polygon({TPoint{cx - 3, cy - 4}, TPoint{cx + 3, cy}, TPoint{cx - 3, cy + 4}});
  }
}

}  // namespace qs
