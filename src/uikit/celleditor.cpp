/*
 * Provides the edit boxes with a button at their right edge, their drop-down list and the grid's
 * cell editor. TEditButtonArea children pass mouse input to TDropDownEdit in the edit's
 * coordinates. A press on the button starts tracking and calls ButtonDown. DropDown places popup_
 * under the edit, and while listVisible_ is set KeyDown and KeyPress send keys to the popup.
 * CloseUp reads the chosen list item, hides the popup, resets listVisible_, pressed_ and
 * tracking_, and only then calls ClosedUp. TInplaceEdit adds grid reporting, cell-moving keys and
 * the repeat timer of a held up-down button.
 */
#include "uikit/celleditor.h"

#include <algorithm>

#include "base/strings.h"
#include "platform/actions.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/timers.h"
#include "uikit/calendar.h"
#include "uikit/frames.h"
#include "uikit/grid.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/picker.h"

namespace qs {

namespace {

// The language record of the pickers' and edit controls' own texts.
constexpr const char* kTextsRecord = "ECPickers";
// Typed characters further apart than this start a new search.
constexpr uint32_t kSearchPause = 2000;
// Once the search text has 32 characters, further typed characters are dropped, and the search
// keeps using the first 32.
constexpr size_t kMaxSearchText = 32;

// Whether a key-down will go on to type a character into the open drop-down. Ctrl or Alt with any
// key gives false; Shift with 'A' gives true. A key already cleared to 0 counts as typing, so the
// caller leaves it at 0 either way.
bool MayTypeCharacter(uint16_t vk, TShiftState shift) {
  if (vk == 0) return true;
  if (shift & (ssCtrl | ssAlt)) return false;
  return vk == VK_SPACE || vk == VK_BACK || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
         (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || vk >= VK_OEM_1;
}

// Draws a one-pixel outline with the current brush, as four filled strips. Right and Bottom are
// exclusive, as in FillRect.
void FrameRect(TCanvas& c, const TRect& r) {
  c.FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 1));
  c.FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
  c.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom));
  c.FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
}

// Pen and brush go back to solid afterwards, so later drawing on the same canvas is not dotted or
// hollow.
void FocusRect(TCanvas& c, const TRect& r) {
  c.Brush().Style = bsClear;
  c.Pen().Style = psDot;
  c.Pen().Color = ColorToRGB(clHighlightText);
  c.Rectangle(r);
  c.Pen().Style = psSolid;
  c.Brush().Style = bsSolid;
}

}  // namespace

std::string PickerText(int index) { return LanguageMessage(kTextsRecord, index); }

// Real and currency share message 1. A string type returns before any box is shown, since every
// text is a valid string.
void RefuseValue(TEditType type, const std::string& text) {
  std::string message;
  switch (type) {
    case etInteger: message = PickerText(0); break;
    case etReal:
    case etCurrency: message = PickerText(1); break;
    case etDate: message = PickerText(2); break;
    case etTime: message = PickerText(3); break;
    case etString: return;
  }
  // The text goes where the message has "%s" (a translation is not a
  // format to trust).
  const size_t at = message.find("%s");
  // Only the first "%s" is replaced; a translation without one is shown unchanged.
  if (at != std::string::npos) message.replace(at, 2, text);
  ShowMessageBlock(Application().Title, message, kMessageWarning, kMessageOk);
}

// The form's language object gets the default language, and Loaded runs, before operator() asks it
// for the form name.
TSampleTexts::TSampleTexts(TCustomForm& form) : lang_(new TECFormLanguage(&form)) {
  lang_->SetExLanguage(kDefaultLanguage);
  lang_->Loaded();
}

// The message index is looked up in the record that carries the form's name.
std::string TSampleTexts::operator()(int index) const { return LanguageMessage(lang_->GetFormName(), index); }

// ------------------------------------------------------------ TPopupListbox

TPopupListbox::TPopupListbox(TComponent* owner) : TCustomForm(owner) {
  // The pop-up is borderless, never activates and stays on top, so the focus stays in the edit box
  // that sends it keys.
  SetBorderStyle(bsNone);
  SetNoActivate(true);
  SetFormStyle(fsStayOnTop);
  SetColor(clWindow);
  SetVisible(false);
  scrollBar_ = new TScrollBar(this);
  scrollBar_->SetKind(sbVertical);
  scrollBar_->SetVisible(false);
  scrollBar_->SetParent(this);
  // UpdateScrollBar sets the flag around its own changes. Without it, SetParams would call back
  // into SetTopIndex.
  scrollBar_->OnChange = [this](TObject*) {
    if (!updatingScrollBar_) SetTopIndex(scrollBar_->Position());
  };
}

// New items leave nothing selected and scroll back to the first row.
void TPopupListbox::SetItems(const TStringList& items) {
  items_ = items;
  itemIndex_ = -1;
  topIndex_ = 0;
  Invalidate();
  UpdateScrollBar();
}

void TPopupListbox::SetTopIndex(int v) {
  // The top row is clamped to 0..Count-VisibleItems. With 10 items and 4 visible rows it can reach
  // 6; with 3 items it stays 0.
  v = std::clamp(v, 0, std::max(0, items_.Count() - VisibleItems()));
  if (v == topIndex_) return;
  topIndex_ = v;
  Invalidate();
  UpdateScrollBar();
}

void TPopupListbox::UpdateScrollBar() {
  const bool show = items_.Count() > VisibleItems();
  updatingScrollBar_ = true;
  if (show) {
    // The bar sits inside the one-pixel frame at the right, and its page is one screen of rows.
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    scrollBar_->SetBounds(ClientWidth() - 1 - w, 1, w, std::max(0, ClientHeight() - 2));
    scrollBar_->SetParams(topIndex_, 0, items_.Count() - 1, VisibleItems());
    scrollBar_->LargeChange = VisibleItems();
  }
  scrollBar_->SetVisible(show);
  updatingScrollBar_ = false;
}

// Items start at x 2 and end 2 pixels short of the client width, or short of a shown scroll bar.
int TPopupListbox::ItemsRight() const {
  return ClientWidth() - 2 - (scrollBar_->Visible() ? scrollBar_->Width() : 0);
}

void TPopupListbox::Resize() {
  TCustomForm::Resize();
  UpdateScrollBar();
}

// The height is measured on a throwaway 1x1 bitmap that uses the form's font: the text height of
// "Wg" plus 2, and never less than 11.
int TPopupListbox::ItemHeight() const {
  // The list shows its items in its font's line height.
  TBitmap probe(1, 1);
  probe.Canvas().Font() = Font();
  return std::max(11, probe.Canvas().TextHeight(std::string_view("Wg")) + 2);
}

// The 4 is the 2-pixel margin at top and bottom. A client height of 100 with 16-pixel items gives
// 6 rows; at least 1 row is always reported.
int TPopupListbox::VisibleItems() const { return std::max(1, (ClientHeight() - 4) / ItemHeight()); }

// Point y=35 with 16-pixel rows and top row 3 gives 3+33/16 = 5. A point in a margin, under the
// scroll bar, below the last shown row or past the items gives -1.
int TPopupListbox::ItemAt(int x, int y) const {
  if (x < 0 || x >= ItemsRight() || y < 2) return -1;
  const int i = topIndex_ + (y - 2) / ItemHeight();
  return i < items_.Count() && i < topIndex_ + VisibleItems() ? i : -1;
}

// Scrolls as little as needed. With top 0 and 6 rows shown, index 8 makes row 3 the top, so 8 is
// the bottom row.
void TPopupListbox::MakeVisible(int index) {
  if (index < 0) return;
  if (index < topIndex_) SetTopIndex(index);
  else if (index >= topIndex_ + VisibleItems()) SetTopIndex(index - VisibleItems() + 1);
}

// An out-of-range value means no selection; MakeVisible then leaves the scroll position as it is.
void TPopupListbox::SetItemIndex(int v) {
  if (v < -1 || v >= items_.Count()) v = -1;
  itemIndex_ = v;
  MakeVisible(v);
  Invalidate();
}

// The outer frame is drawn last, with a clear brush, so item fills never cover it.
void TPopupListbox::Paint() {
  TCanvas& c = Canvas();
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(Color());
  c.FillRect(ClientRect());
  UseFont(c, Font());
  const int h = ItemHeight();
  for (int i = topIndex_; i < items_.Count() && i < topIndex_ + VisibleItems(); ++i) {
    const TRect r = Rect(2, 2 + (i - topIndex_) * h, ItemsRight(), 2 + (i - topIndex_ + 1) * h);
    const bool sel = i == itemIndex_;
    c.Brush().Color = ColorToRGB(sel ? clHighlight : Color());
    c.FillRect(r);
    c.Font().Color = ColorToRGB(sel ? clHighlightText : Font().Color);
    c.Brush().Style = bsClear;
    c.TextOut(r.Left + 2, r.Top + 1, std::string_view(items_[i]));
    c.Brush().Style = bsSolid;
  }
  c.Brush().Style = bsClear;
  c.Pen().Color = ColorToRGB(clWindowFrame);
  c.Pen().Style = psSolid;
  c.Rectangle(ClientRect());
}

void TPopupListbox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // Capturing the mouse keeps MouseMove coming while the drag leaves the list, and the selection
    // follows the pointer.
    SetMouseCapture(true);
    const int i = ItemAt(x, y);
    if (i >= 0) SetItemIndex(i);
  }
  TCustomForm::MouseDown(button, shift, x, y);
}

void TPopupListbox::MouseMove(TShiftState shift, int x, int y) {
  if (shift & ssLeft) {
    const int i = ItemAt(x, y);
    if (i >= 0 && i != itemIndex_) SetItemIndex(i);
  }
  TCustomForm::MouseMove(shift, x, y);
}

// With nothing selected (-1), both Up and Down select row 0. On an empty list the key is still
// consumed, but nothing is selected. Keys other than these go to the form unchanged.
void TPopupListbox::KeyDown(uint16_t& key, TShiftState shift) {
  int i = itemIndex_;
  switch (key) {
    case VK_UP: i = std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(items_.Count() - 1, i + 1); break;
    case VK_PRIOR: i = std::max(0, i - VisibleItems()); break;
    case VK_NEXT: i = std::min(items_.Count() - 1, i + VisibleItems()); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = items_.Count() - 1; break;
    default: TCustomForm::KeyDown(key, shift); return;
  }
  if (items_.Count() > 0) SetItemIndex(i);
  key = 0;
}

void TPopupListbox::KeyPress(char16_t& key) {
  // Backspace (8) and Escape (27) restart the search without searching. Other control characters
  // and characters above 255 are passed on unconsumed.
  if (key == 8 || key == 27) {
    searchText_.clear();
    return;
  }
  if (key < 32 || key > 255) return;
  const uint64_t now = GetTickCount();
  // A pause of more than 2000 ms starts a new search. Typing "b" then "r" within it searches "br"
  // and selects the first item that starts with it. The key is consumed even when nothing matches.
  if (now - lastSearchTick_ > kSearchPause) searchText_.clear();
  lastSearchTick_ = now;
  if (searchText_.size() < kMaxSearchText) searchText_ += static_cast<char>(key);
  for (int i = 0; i < items_.Count(); ++i)
    if (StartsText(searchText_, items_[i])) {
      SetItemIndex(i);
      break;
    }
  key = 0;
}

// Unless the form handles the wheel, each event scrolls exactly one row, up for a positive delta,
// whatever its size.
bool TPopupListbox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  if (TCustomForm::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  SetTopIndex(topIndex_ + (wheelDelta > 0 ? -1 : 1));
  return true;
}

// ---------------------------------------------------------- TEditButtonArea

TEditButtonArea::TEditButtonArea(TDropDownEdit* edit, bool face) : TCustomControl(edit), edit_(edit), face_(face) {
  // Hidden until UpdateEditRect decides whether the button or face is needed.
  SetParent(edit);
  SetVisible(false);
  SetCursor(crArrow);
}

void TEditButtonArea::Paint() {
  TCanvas& c = Canvas();
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(edit_->Color());
  c.FillRect(ClientRect());
  // A read-only box shows only the edit colour there, because ButtonShown is false by default.
  if (!edit_->ButtonShown()) return;
  if (face_) edit_->PaintFace(c, ClientRect());
  else edit_->PaintButton(c, ClientRect());
}

void TEditButtonArea::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // ToEdit adds this control's Left and Top, so the edit's handlers always get its own client
  // coordinates.
  const TPoint p = ToEdit(x, y);
  if (face_) {
    // A press on the face focuses the edit and is treated as a press on the edit itself, which
    // closes an open list.
    if (edit_->CanFocus() && !edit_->Focused()) edit_->SetFocus();
    edit_->MouseDown(button, shift, p.X, p.Y);
  } else if (!(shift & ssDouble)) {
    // A double click on the button is swallowed.
    edit_->ButtonMouseDown(button, shift, p.X, p.Y);
  }
}

void TEditButtonArea::MouseMove(TShiftState shift, int x, int y) {
  const TPoint p = ToEdit(x, y);
  // Only the button strip passes moves and releases on; the face ignores them.
  if (!face_) edit_->ButtonMouseMove(shift, p.X, p.Y);
}

void TEditButtonArea::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const TPoint p = ToEdit(x, y);
  if (!face_) edit_->ButtonMouseUp(button, shift, p.X, p.Y);
}

// ------------------------------------------------------------ TDropDownEdit

TDropDownEdit::TDropDownEdit(TComponent* owner)
    : TEdit(owner), buttonWidth_(GetSystemMetrics(SM_CXVSCROLL)) {
  button_ = new TEditButtonArea(this, false);
  face_ = new TEditButtonArea(this, true);
}

TDropDownEdit::~TDropDownEdit() {
  // The drop-downs go before the edit box they report to.
  if (popup_) popup_->SetVisible(false);
  pickList_.reset();
  picker_.reset();
}

// A track bar without a picker uses the whole client area as its button. Otherwise it is a strip
// at the right: width 120 with button 17 gives x 103..120.
TRect TDropDownEdit::ButtonRect() const {
  if (kind_ == bkTrackBar && !pickerActive_) return ClientRect();
  return Rect(ClientWidth() - buttonWidth_, 0, ClientWidth(), ClientHeight());
}

void TDropDownEdit::Resize() {
  TEdit::Resize();
  UpdateEditRect();
}

void TDropDownEdit::SetButtonWidth(int v) {
  if (v == buttonWidth_) return;
  buttonWidth_ = v;
  UpdateEditRect();
}

TPopupListbox& TDropDownEdit::EnsurePickList() {
  if (!pickList_) {
    // Made on first need with no owner; pickList_ owns it. Its mouse-up closes the drop-down,
    // accepting only when released inside it.
    pickList_ = std::make_unique<TPopupListbox>(nullptr);
    pickList_->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { ListMouseUp(b, x, y); };
  }
  return *pickList_;
}

void TDropDownEdit::UsePicker(TPickerKind kind) {
  // None only deactivates the picker; the adapter is kept for a later call.
  if (kind == TPickerKind::None) {
    pickerActive_ = false;
    return;
  }
  if (!picker_ || pickerKind_ != kind) {
    // An open drop-down closes unaccepted before the adapter is replaced. popup_ is cleared if it
    // still points at the old picker's window.
    if (listVisible_) CloseUp(false);
    if (picker_ && popup_ == picker_->GetPopupWindow()) popup_ = nullptr;
    switch (kind) {
      case TPickerKind::Calculator: picker_ = std::make_unique<TECOverCalculator>(this); break;
      case TPickerKind::Calendar: picker_ = std::make_unique<TECOverCalendar>(this); break;
      case TPickerKind::Time: picker_ = std::make_unique<TECOverTime>(this); break;
      case TPickerKind::None: break;
    }
    pickerKind_ = kind;
    picker_->SetChangeHandler([this](TObject*) { PickerChanged(); });
    picker_->SetResultHandler([this](TObject*, int r) { PickerResult(r); });
  }
  pickerActive_ = true;
}

void TDropDownEdit::SetButtonKind(TButtonKind kind) {
  // Reads pickerActive_, so UsePicker must run first for a picker window to become the popup.
  if (pickerActive_ && picker_) {
    kind_ = kind;
    TEcPopupWindow* window = picker_->GetPopupWindow();
    window->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { ListMouseUp(b, x, y); };
    popup_ = window;
  } else {
    // An open picker window is closed unaccepted before popup_ is switched to the list or to none.
    if (listVisible_ && popup_ && popup_ != pickList_.get()) CloseUp(false);
    kind_ = kind;
    popup_ = kind == bkPickList ? &EnsurePickList() : nullptr;
  }
  UpdateEditRect();
  button_->Invalidate();
}

void TDropDownEdit::UpdateEditRect() {
  const bool button = HasButton();
  const TRect b = ButtonRect();
  button_->SetBounds(b.Left, b.Top, b.Width(), b.Height());
  button_->SetVisible(button);
  int right = Width() - 2;
  // Width 120 with a 17-pixel button leaves text up to x 101; a track bar without a picker takes
  // no strip, since its button covers everything.
  if (button && !(kind_ == bkTrackBar && !pickerActive_)) right -= buttonWidth_;
  SetFormatRect(Rect(2, 1, std::max(2, right), Height()));
  const bool face = DrawsOwnText();
  face_->SetBounds(1, 1, std::max(0, Width() - buttonWidth_ - 2), std::max(0, Height() - 2));
  face_->SetVisible(face);
  if (face) face_->Invalidate();
}

void TDropDownEdit::DropDown() {
  // Does nothing when already open, not allowed, or without a popup. The list takes the edit's
  // width; a picker window keeps its own.
  if (listVisible_ || !CanDropDown() || !popup_) return;
  if (!pickerActive_) popup_->SetWidth(Width());
  // A subclass returning false stops the drop-down before anything is shown.
  if (!PrepareDropDown()) return;
  const TPoint p = ClientToScreen({0, 0});
  const int h = popup_->Height(), w = popup_->Width();
  int y = p.Y + Height();
  // Shown below the edit, or above it when it would pass the screen's bottom. Edit at (500,700),
  // height 21, popup 200 high on a 768 screen: y=721 overflows, so y=500.
  if (y + h > Screen().Height()) y = p.Y - h;
  // Right-aligned with the edit and never left of x 0: a 150-wide popup under a 120-wide edit at x
  // 500 starts at 470.
  const int x = std::max(0, p.X + Width() - w);
  popup_->SetBounds(x, y, w, h);
  popup_->SetVisible(true);
  listVisible_ = true;
  button_->Invalidate();
  face_->Invalidate();
  // The edit keeps the focus, so keys keep arriving at its KeyDown and are forwarded.
  if (CanFocus() && !Focused()) SetFocus();
}

void TDropDownEdit::CloseUp(bool accept) {
  // Ignored while nothing is open, or while inPickerChange_ is set.
  if (!listVisible_ || inPickerChange_) return;
  // A picker holding no value can never be accepted.
  if (pickerActive_ && picker_ && !picker_->PopupHasValue()) accept = false;
  // Cancels any mouse capture, so a drag in progress ends with the drop-down.
  if (TControl* capture = Application().CaptureControl()) capture->CancelMode();
  tracking_ = false;
  std::string item;
  bool hasItem = false;
  // The list item is read before the popup is hidden; only the pick list supplies one.
  if (!pickerActive_ && pickList_ && popup_ == pickList_.get() && pickList_->ItemIndex() >= 0) {
    item = pickList_->Items()[pickList_->ItemIndex()];
    hasItem = true;
  }
  popup_->SetVisible(false);
  listVisible_ = false;
  pressed_ = false;
  button_->Invalidate();
  face_->Invalidate();
  // ClosedUp runs last, after all state is reset, so a subclass may read the new state or drop
  // down again.
  ClosedUp(accept, pickerActive_, item, hasItem);
}

void TDropDownEdit::KeyDown(uint16_t& key, TShiftState shift) {
  if (UsesDropDownKeys()) {
    const bool alt = shift & ssAlt;
    // Return closes and accepts, Escape closes and rejects; with Alt held they do neither.
    if ((key == VK_RETURN || key == VK_ESCAPE) && listVisible_ && !alt) {
      CloseUp(key == VK_RETURN);
      key = 0;
      return;
    }
    if ((key == VK_UP || key == VK_DOWN) && alt) {
      AltArrow();
      key = 0;
      return;
    }
    if (listVisible_ && popup_) {
      popup_->KeyDown(key, shift);
      // A key that types a character goes on to the drop-down as that
      // character; the edit box itself takes no key while it is open.
      if (!MayTypeCharacter(key, shift)) key = 0;
      return;
    }
  }
  // EditKeyDown may consume the key by zeroing it before TEdit sees it.
  EditKeyDown(key, shift);
  if (key == 0) return;
  TEdit::KeyDown(key, shift);
}

void TDropDownEdit::KeyPress(char16_t& key) {
  // While open, every character goes to the popup, so typing searches the list instead of editing
  // the text.
  if (UsesDropDownKeys() && listVisible_ && popup_) {
    popup_->KeyPress(key);
    key = 0;
    return;
  }
  EditKeyPress(key);
  if (key == 0) return;
  TEdit::KeyPress(key);
  // Repainted because list-only boxes draw their text on the face.
  face_->Invalidate();
}

void TDropDownEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && HasButton() && listVisible_) CloseUp(false);
  TEdit::MouseDown(button, shift, x, y);
}

void TDropDownEdit::DoExit() {
  CloseUp(false);
  TEdit::DoExit();
  face_->Invalidate();
}

void TDropDownEdit::CancelMode() {
  // Only the list closes here; an open picker drop-down stays open.
  if (!pickerActive_) CloseUp(false);
  TEdit::CancelMode();
}

void TDropDownEdit::TrackButton(int x, int y) {
  const TRect r = ButtonRect();
  // stepDown_ is set only when the pressed state changes. In a rect 20 high at top 0, y=12 is in
  // the lower half and steps down.
  const bool p = HasButton() && r.Contains({x, y});
  if (p == pressed_) return;
  pressed_ = p;
  stepDown_ = !(y >= r.Top && y < r.Top + r.Height() / 2);
  button_->Invalidate();
}

void TDropDownEdit::StopTracking() {
  if (!tracking_) return;
  // (-1,-1) is never inside the button, so this releases the pressed look.
  TrackButton(-1, -1);
  tracking_ = false;
  if (button_->MouseCapture()) button_->SetMouseCapture(false);
}

void TDropDownEdit::ListMouseUp(TMouseButton button, int x, int y) {
  if (button != mbLeft || !popup_) return;
  if (popup_->MouseCapture()) popup_->SetMouseCapture(false);
  // Releasing inside the popup accepts the item under the pointer; releasing outside rejects.
  CloseUp(popup_->ClientRect().Contains({x, y}));
}

void TDropDownEdit::ButtonMouseDown(TMouseButton button, TShiftState, int x, int y) {
  if (button != mbLeft || !HasButton()) return;
  if (CanFocus() && !Focused()) SetFocus();
  // A press while open only closes, unaccepted.
  if (listVisible_) {
    CloseUp(false);
    return;
  }
  if (!CanDropDown() || !ButtonRect().Contains({x, y})) return;
  // Captures the mouse on the button strip, so moves and the release come back here via
  // ButtonMouseMove and ButtonMouseUp.
  button_->SetMouseCapture(true);
  tracking_ = true;
  TrackButton(x, y);
  ButtonDown();
}

void TDropDownEdit::ButtonMouseMove(TShiftState, int x, int y) {
  if (!tracking_) return;
  TrackButton(x, y);
  if (!listVisible_ || !popup_) return;
  // The button's point is converted through screen coordinates into the popup's client space.
  const TPoint local = popup_->ScreenToClient(ClientToScreen({x, y}));
  if (!popup_->ClientRect().Contains(local)) return;
  // The open list takes the drag over.
  StopTracking();
  popup_->SetMouseCapture(true);
  // Capture passes to the popup, and a left press is given to it there, so the item under the
  // pointer is selected and the later release goes to ListMouseUp.
  popup_->MouseDown(mbLeft, ssLeft, local.X, local.Y);
}

void TDropDownEdit::ButtonMouseUp(TMouseButton button, TShiftState, int, int) {
  // Read before StopTracking clears pressed_, so ButtonUp knows whether the release was over the
  // button.
  const bool wasPressed = pressed_;
  StopTracking();
  ButtonUp(button, wasPressed);
}

void TDropDownEdit::PaintButton(TCanvas& canvas, const TRect& rect) {
  // A picker's glyph wins over the button kind; bkNone and bkTrackBar draw nothing here.
  if (pickerActive_) {
    PaintPickerButton(canvas, rect);
    return;
  }
  switch (kind_) {
    case bkPickList: PaintComboButton(canvas, rect); break;
    case bkEllipsis: PaintEllipsisButton(canvas, rect); break;
    case bkUpDown: PaintUpDownButton(canvas, rect); break;
    default: break;
  }
}

void TDropDownEdit::PaintButtonFace(TCanvas& c, const TRect& r) {
  c.Brush().Color = ColorToRGB(clBtnFace);
  c.FillRect(r);
  if (pressed_) {
    c.Brush().Color = ColorToRGB(clBtnShadow);
    FrameRect(c, r);
  } else {
    DrawEdge(c, r, TEdgeKind::Raised);
  }
}

void TDropDownEdit::PaintPickerButton(TCanvas& c, const TRect& r) {
  PaintButtonFace(c, r);
  const TBitmap* glyph = picker_ ? picker_->GetButtonGlyph() : nullptr;
  if (!glyph) return;
  const int shift = pressed_ ? 1 : 0;
  TRect g = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  // A smaller glyph is centred, otherwise stretched inside a one-pixel inset. A 9x9 glyph in a
  // 17x21 rect gets left 4 and top 6, then moves one pixel down-right while pressed.
  if (glyph->Width() < r.Width() - 2) {
    g.Left = r.Left + (r.Width() - glyph->Width()) / 2;
    g.Right = g.Left + glyph->Width();
  }
  if (glyph->Height() < r.Height() - 2) {
    g.Top = r.Top + (r.Height() - glyph->Height()) / 2;
    g.Bottom = g.Top + glyph->Height();
  }
  g.Offset(shift, shift);
  c.StretchDraw(g, *glyph);
}

void TDropDownEdit::PaintComboButton(TCanvas& c, const TRect& r) {
  const bool hasList = popup_ != nullptr;
  // Without a popup the arrow is greyed and never drawn pressed.
  const TRect inside = DrawButtonFrame(c, r, pressed_ && hasList);
  DrawArrow(c, inside, asDown, hasList ? clBtnText : clGrayText);
}

void TDropDownEdit::PaintEllipsisButton(TCanvas& c, const TRect& r) {
  PaintButtonFace(c, r);
  // Dot size 1 up to width 7, otherwise width/8: 17 gives 2, so three 2-pixel dots stand 4 pixels
  // apart.
  const int s = buttonWidth_ <= 7 ? 1 : buttonWidth_ / 8;
  const int cx = r.Left + r.Width() / 2 - 1 + (pressed_ ? 1 : 0);
  const int cy = r.Top + r.Height() / 2 - 1 + (pressed_ ? 1 : 0);
  c.Brush().Color = ColorToRGB(clBlack);
  for (int x : {cx - 2 * s, cx, cx + 2 * s}) c.FillRect(Rect(x, cy, x + s, cy + s));
}

void TDropDownEdit::PaintUpDownButton(TCanvas& c, const TRect& r) {
  const int mid = r.Top + r.Height() / 2;
  // The pressed look goes to the half chosen by stepDown_.
  DrawScrollArrow(c, Rect(r.Left, r.Top, r.Right, mid), asUp, pressed_ && !stepDown_, true);
  DrawScrollArrow(c, Rect(r.Left, mid, r.Right, r.Bottom), asDown, pressed_ && stepDown_, true);
}

void TDropDownEdit::PaintFace(TCanvas& c, const TRect& r) {
  // Highlighted only while focused with nothing dropped down. An empty text is centred by the
  // height of "W", with the top kept at 1 or more.
  const bool focused = Focused() && !listVisible_;
  UseFont(c, Font());
  c.Brush().Color = ColorToRGB(focused ? clHighlight : Color());
  c.FillRect(r);
  c.Font().Color = ColorToRGB(focused ? clHighlightText : Font().Color);
  c.Brush().Style = bsClear;
  const std::string text = Text();
  c.TextOut(1, std::max(1, (r.Height() - c.TextHeight(std::string_view(text.empty() ? "W" : text))) / 2),
            std::string_view(text));
  c.Brush().Style = bsSolid;
  if (focused) FocusRect(c, r);
}

// ------------------------------------------------------------- TInplaceEdit

TInplaceEdit::TInplaceEdit(TCustomGrid* grid) : TDropDownEdit(grid), grid_(grid) {
  // Each text change goes to the grid's current cell, except changes made through SetTextQuietly.
  SetTabStop(false);
  OnChange = [this](TObject*) {
    if (!settingText_) grid_->SetEditText(grid_->Col(), grid_->Row(), Text());
  };
}

void TInplaceEdit::SetTextQuietly(const std::string& text) {
  settingText_ = true;
  SetText(text);
  settingText_ = false;
  face_->Invalidate();
}

void TInplaceEdit::UpdateContents() {
  SetTextQuietly(grid_->GetEditText(grid_->Col(), grid_->Row()));
  // Read-only whenever the grid reports that the cell may not be modified.
  SetReadOnly(!grid_->CanEditModify());
}

void TInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
  // The drop-down keys first; what they leave moves between cells.
  const bool open = listVisible_;
  // Any key while open, and Alt+Up or Alt+Down, goes to the drop-down handling before the grid
  // sees it.
  if (UsesDropDownKeys() && (open || ((key == VK_UP || key == VK_DOWN) && (shift & ssAlt)))) {
    TDropDownEdit::KeyDown(key, shift);
    return;
  }
  if (key == VK_ESCAPE && !(shift & (ssAlt | ssCtrl))) {
    grid_->CancelEdit();
    // The edit is cancelled, and the editor is hidden unless the grid always shows it.
    if (!(grid_->Options() & goAlwaysShowEditor)) grid_->HideEditor();
    key = 0;
    return;
  }
  if (key == VK_RETURN && !(shift & (ssAlt | ssCtrl))) {
    // The editor is hidden only when CheckEdit passes; Return is consumed either way.
    if (grid_->CheckEdit() && !(grid_->Options() & goAlwaysShowEditor)) grid_->HideEditor();
    key = 0;
    return;
  }
  if (!(shift & ssAlt) && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT)) {
    // Without Alt these keys move between cells, so they go to the grid instead of the text.
    grid_->KeyDown(key, shift);
    return;
  }
  TDropDownEdit::KeyDown(key, shift);
}

void TInplaceEdit::DoExit() {
  TDropDownEdit::DoExit();
  // A value that is not one of the cell's type does not stay behind when
  // the focus goes elsewhere.
  if (grid_->EditorMode()) grid_->CheckEdit();
}

void TInplaceEdit::StartRepeat(int nextMs) {
  // Each call replaces any running timer. The first tick waits the auto-repeat delay, then
  // switches to nextMs before its step.
  repeatTimer_ = std::make_unique<TTimer>(nullptr);
  repeatTimer_->SetInterval(AutoRepeatDelay());
  repeatTimer_->OnTimer = [this, nextMs](TObject*) {
    repeatTimer_->SetInterval(nextMs);
    RepeatStep();
  };
  repeatTimer_->SetEnabled(true);
}

// Freeing the timer is what makes Repeating false and RepeatInterval 0.
void TInplaceEdit::StopRepeat() { repeatTimer_.reset(); }

// Stops repeating on every release, whether or not it ended over the button.
void TInplaceEdit::ButtonUp(TMouseButton, bool) { StopRepeat(); }

}  // namespace qs
