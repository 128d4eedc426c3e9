/*
 * A drop-down list window that highlights a run of lines from the top down to the one pointed at,
 * and reports the chosen index through OnClick. Popup sizes and shows it, makes it the active
 * pop-up, focuses the owner and watches that focus. Keys then arrive through MenuKeyDown and the
 * mouse through MouseMove, MouseDown and MouseUp. Every way out ends in CloseList, which hides and
 * releases the window, and closing_ makes a second close a no-op. When OnGetMessage is set, Paint
 * draws a footer below the lines that acts as a button choosing the whole highlighted run.
 */
#include "uikit/popuplist.h"

#include <algorithm>

#include "platform/bitmap.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/popupwatch.h"
#include "uikit/frames.h"

namespace qs {

namespace {
constexpr TColor kNavy = RGB(0, 0, 128);
}

TECPopupMenu::TECPopupMenu(TWinControl* ownerControl) : TEcPopupWindow(ownerControl), owner_(ownerControl) {
  SetColor(clWindow);
  TFont f;
  f.Color = clBlack;
  SetFont(f);
  // Popup keeps this width of 200 and sets the height from the line count.
  SetBounds(0, 0, 200, 4);
  // A window of the main window: above it, without a task-bar button.
  SetPopupParent(Application().MainForm());
  // Lets Notification hear when the owner is destroyed.
  if (owner_) owner_->FreeNotification(this);
}

// Leaves the focus watch and the active-pop-up slot so that neither calls back into a freed
// window.
TECPopupMenu::~TECPopupMenu() {
  BeginDestroy();
  EndCloseOnFocusLoss(this);
  if (ActivePopup() == this) SetActivePopup(nullptr);
  if (owner_) owner_->RemoveFreeNotification(this);
}

void TECPopupMenu::Notification(TComponent* component, TOperation operation) {
  TEcPopupWindow::Notification(component, operation);
  // The pointer is cleared before CloseList, so the destructor never calls RemoveFreeNotification
  // on a gone owner.
  if (operation == opRemove && component == owner_) {
    owner_ = nullptr;
    CloseList();
  }
}

void TECPopupMenu::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  ItemsChanged();
}

void TECPopupMenu::AddItem(const std::string& line) {
  items_.push_back(line);
  ItemsChanged();
}

// Keeps current_ in range: -1 when empty, 0 when lines arrive and none was current, and otherwise
// cut to the last line (current 5 with 3 lines becomes 2).
void TECPopupMenu::ItemsChanged() {
  if (items_.empty())
    current_ = -1;
  else if (current_ < 0)
    current_ = 0;
  else
    current_ = std::min(current_, int(items_.size()) - 1);
  Invalidate();
}

void TECPopupMenu::SetValue(const TEditValue& value) {
  // Only an int value moves the highlight; other alternatives are ignored.
  if (const int* i = std::get_if<int>(&value)) SetCurrent(std::clamp(*i, 0, int(items_.size()) - 1));
}

// Measured on a scratch 1x1 bitmap with the list's font. It is at least 1, so LineAt never divides
// by zero.
int TECPopupMenu::LineHeight() const {
  TBitmap screen(1, 1);
  screen.Canvas().Font() = Font();
  return std::max(1, screen.Canvas().TextHeight(std::string_view("W")));
}

int TECPopupMenu::LineAt(int y) const {
  const int index = y / LineHeight();
  return index < int(items_.size()) && y >= 0 ? index : -1;
}

// The footer exists only with OnGetMessage: it is the band from the end of the last line down to
// the client bottom.
bool TECPopupMenu::InFooter(int y) const {
  return OnGetMessage && y >= LineHeight() * int(items_.size()) && y < ClientHeight();
}

void TECPopupMenu::SetCurrent(int index) {
  // Negative indexes are ignored, so Home or End on an empty list (last = -1) changes nothing.
  if (index == current_ || index < 0) return;
  current_ = index;
  Invalidate();
}

void TECPopupMenu::Popup(int x, int y) {
  if (items_.empty() && !OnGetMessage) return;
  const int l = LineHeight();
  // For example, 5 lines of 16 give 84 pixels without a footer and 80 + 29 = 109 with one.
  SetBounds(x, y, Width(), l * int(items_.size()) + (OnGetMessage ? l + 13 : 4));
  // One pop-up is open at a time: one still open (an earlier list) closes.
  if (TPopupKeyTarget* other = ActivePopup(); other && other != this) other->PressOutside();
  SetActivePopup(this);
  Show();
  // Opened from a button, the focus may be anywhere: the owner takes it,
  // so that the keys the list leaves alone reach it; the focus leaving
  // it then closes the list.
  if (owner_ && !owner_->Focused() && owner_->CanFocus()) owner_->SetFocus();
  CloseOnFocusLoss(this, owner_);
}

// Esc, a press outside and focus loss can each arrive: only the first close acts, and the handlers
// below check closing_ afterwards.
void TECPopupMenu::CloseList() {
  if (closing_) return;
  closing_ = true;
  EndCloseOnFocusLoss(this);
  if (ActivePopup() == this) SetActivePopup(nullptr);
  Hide();
  ReleaseComponent(this);
}

// An index off the lines (-1 from LineAt) fires nothing but still closes. OnClick runs before the
// close, while the lines and current_ are intact.
void TECPopupMenu::Choose(int index) {
  if (index >= 0 && index < int(items_.size())) Fire(OnClick, this, index);
  CloseList();
}

// True keeps the key in the list; false passes it on to the owner.
bool TECPopupMenu::MenuKeyDown(uint16_t key, TShiftState) {
  if (closing_) return false;
  const int last = int(items_.size()) - 1;
  switch (key) {
    case VK_DOWN: SetCurrent(std::min(current_ + 1, last)); return true;
    case VK_UP: SetCurrent(std::max(current_ - 1, 0)); return true;
    case VK_HOME: SetCurrent(last >= 0 ? 0 : -1); return true;
    case VK_END: SetCurrent(last); return true;
    case VK_RETURN: Choose(current_); return true;
    case VK_ESCAPE: CloseList(); return true;
    // Modifier keys pass on without closing, so a combination can still be typed.
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: return false;
    default:
      // Any other key is the owner's: it may change what the list shows
      // (an undo from the keyboard), so the list closes.
      CloseList();
      return false;
  }
}

// Pointing below the lines or at the footer leaves the highlight as it was.
void TECPopupMenu::MouseMove(TShiftState shift, int x, int y) {
  TEcPopupWindow::MouseMove(shift, x, y);
  const int line = LineAt(y);
  if (line >= 0) SetCurrent(line);
}

void TECPopupMenu::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TEcPopupWindow::MouseDown(button, shift, x, y);
  // Remembered so that only a press and a release both on the footer choose.
  footerPressed_ = button == mbLeft && InFooter(y);
  // The footer is a button: its release chooses the lines marked.
  if ((button == mbLeft || button == mbRight) && LineAt(y) < 0 && !footerPressed_) CloseList();
}

void TECPopupMenu::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TEcPopupWindow::MouseUp(button, shift, x, y);
  // A press that closed the list leaves nothing for its release. A left release chooses the
  // highlighted run after a footer press and release, otherwise the line under the pointer (none
  // when off the lines); a right release only closes.
  if (closing_) return;
  if (button == mbLeft)
    Choose(footerPressed_ && InFooter(y) ? current_ : LineAt(y));
  else if (button == mbRight)
    CloseList();
}

// The footer is drawn first at the bottom, then r shrinks by its l + 9 pixels so the lines fill
// what is left.
void TECPopupMenu::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  c.Font() = Font();
  const int l = LineHeight();
  c.Brush().Style = bsSolid;
  if (OnGetMessage) {
    std::string text;
    OnGetMessage(this, text);
    c.Brush().Color = ColorToRGB(clBtnFace);
    c.FillRect(TRect{r.Left, r.Bottom - l - 9, r.Right, r.Bottom});
    const TRect edge{r.Left + 2, r.Bottom - l - 6, r.Right - 2, r.Bottom - 2};
    DrawEdge(c, edge, TEdgeKind::Sunken);
    c.Brush().Color = ColorToRGB(clBtnFace);
    c.FillRect(TRect{edge.Left + 1, edge.Top + 1, edge.Right - 1, edge.Bottom - 1});
    c.TextOut((r.Left + r.Right - c.TextWidth(text) - 4) / 2, r.Bottom - l - 4, text);
    r.Bottom -= l + 9;
  }
  c.Brush().Style = bsSolid;
  if (current_ < 0) {
    c.Brush().Color = ColorToRGB(Color());
    c.FillRect(r);
  } else {
    // The band ends at the foot of line current_: with current_ = 2 and l = 16 it spans 48 pixels,
    // cut at r.Bottom.
    const int band = std::min(r.Bottom, r.Top + (current_ + 1) * l);
    c.Brush().Color = kNavy;
    c.FillRect(TRect{r.Left, r.Top, r.Right, band});
    c.Brush().Color = ColorToRGB(Color());
    c.FillRect(TRect{r.Left, band, r.Right, r.Bottom});
  }
  c.Brush().Style = bsClear;
  for (int i = 0; i < int(items_.size()); ++i) {
    c.Font().Color = i <= current_ ? clWhite : Font().Color;
    c.TextOut(r.Left + 2, r.Top + i * l, items_[size_t(i)]);
  }
}

}  // namespace qs
