/*
 * Keeps a tree of menu entries in which each list lays out its shown children, paints them into
 * its window and feeds click and hover state back into their looks. Children join through Add or
 * InsertItem and leave through Detach, which the destructor also calls; every join hands the
 * list's menu_ down the whole subtree and triggers Layout. Setters change one field and then
 * relayout or repaint the owning list, the entry's own list or only its area, according to what
 * the field affects. Between BeginUpdate and EndUpdate, layouts wait and invalidations gather into
 * dirty_, so a batch of changes ends in one layout and one repaint. Painting always goes through
 * the window: PaintWindow draws into an off-screen bitmap, and each child paints its background,
 * hot look, image, caption and marks in that order.
 */
#include "uikit/menuitem.h"

#include <algorithm>

#include "base/strings.h"
#include "platform/bitmap.h"
#include "platform/timers.h"
#include "uikit/charbutton.h"
#include "uikit/frames.h"
#include "uikit/pictures.h"

namespace qs {

namespace {

constexpr TColor kBorderColor = 0xAAB2B8;
constexpr TColor kHotPen = 0xC56743;
constexpr TColor kHotBrush = 0xD6BEB5;
constexpr TColor kPressedBrush = 0xB59284;
// Starts with Left above Right, so the first rect merged in InvalidateRect replaces it outright,
// and EndUpdate's Left < Right test sends nothing while no rect was merged.
constexpr TRect kNoDirt{1000, 1000, 0, 0};

// Texts are measured on a screen-resolution canvas, whatever window shows them.
TCanvas& MeasureCanvas(const TFont& font) {
  // One shared canvas for all measuring: its font is replaced on every call, so a returned canvas
  // measures with the last font asked for.
  static TBitmap bitmap(1, 1);
  bitmap.Canvas().Font() = font;
  return bitmap.Canvas();
}

}  // namespace

TECMenuItem::TECMenuItem(TComponent* owner) : TComponent(owner) {}

TECMenuItem::~TECMenuItem() {
  // Children get a null parent_ before they are deleted, so their own destructors skip Detach and
  // never relayout a list that is going away.
  BeginDestroy();
  while (!items_.empty()) {
    TECMenuItem* child = items_.back();
    items_.pop_back();
    child->parent_ = nullptr;
    delete child;
  }
  if (parent_) {
    // An open list goes with its item rather than keep pointing at it.
    if (TControl* w = window_) {
      window_ = nullptr;
      delete w;
    }
    TECMenuItem* p = parent_;
    // Detach takes this entry out of the parent's list and clears the parent's hot and open
    // pointers if they point here.
    p->Detach(this);
  }
}

const TPropTable& TECMenuItem::Published() const {
  using C = TECMenuItem;
  static const TPropTable table(
      &TComponent::Published(),
      {StringProp<C>("Caption", [](const C& c) { return c.Caption(); }, [](C& c, const std::string& v) { c.SetCaption(v); }),
       StringProp<C>("ShortCutText", [](const C& c) { return c.ShortCutText(); },
                     [](C& c, const std::string& v) { c.SetShortCutText(v); }),
       BoolProp<C>("Checked", [](const C& c) { return c.Checked(); }, [](C& c, bool v) { c.SetChecked(v); }),
       IntProp<C>("Image", [](const C& c) { return c.Image(); }, [](C& c, int v) { c.SetImage(v); }),
       IntProp<C>("OverImage", [](const C& c) { return c.OverImage(); }, [](C& c, int v) { c.SetOverImage(v); }),
       IntProp<C>("PressImage", [](const C& c) { return c.PressImage(); }, [](C& c, int v) { c.SetPressImage(v); }),
       IntProp<C>("DisableImage", [](const C& c) { return c.DisableImage(); }, [](C& c, int v) { c.SetDisableImage(v); }),
       IntProp<C>("Height", [](const C& c) { return c.Height(); }, [](C& c, int v) { c.SetHeight(v); }),
       IntProp<C>("ButtonHeight", [](const C& c) { return c.ButtonHeight(); }, [](C& c, int v) { c.SetButtonHeight(v); }),
       IntProp<C>("ButtonWidth", [](const C& c) { return c.ButtonWidth(); }, [](C& c, int v) { c.SetButtonWidth(v); }),
       BoolProp<C>("Transparent", [](const C& c) { return c.Transparent(); }, [](C& c, bool v) { c.SetTransparent(v); }),
       IntProp<C>("Offset", [](const C& c) { return c.Offset(); }, [](C& c, int v) { c.SetOffset(v); }),
       BoolProp<C>("Visible", [](const C& c) { return c.Visible(); }, [](C& c, bool v) { c.SetVisible(v); }),
       BoolProp<C>("ShowHint", [](const C& c) { return c.ShowHint(); }, [](C& c, bool v) { c.SetShowHint(v); }),
       BoolProp<C>("Hide", [](const C& c) { return c.Hide(); }, [](C& c, bool v) { c.SetHide(v); }),
       BoolProp<C>("Flat", [](const C& c) { return c.Flat(); }, [](C& c, bool v) { c.SetFlat(v); }),
       IntProp<C>("TextOffset", [](const C& c) { return c.TextOffset(); }, [](C& c, int v) { c.SetTextOffset(v); }),
       IntProp<C>("Margin", [](const C& c) { return c.Margin(); }, [](C& c, int v) { c.SetMargin(v); }),
       BoolProp<C>("AutoMenu", [](const C& c) { return c.AutoMenu(); }, [](C& c, bool v) { c.SetAutoMenu(v); }),
       BoolProp<C>("MenuArrow", [](const C& c) { return c.MenuArrow(); }, [](C& c, bool v) { c.SetMenuArrow(v); }),
       FontProp<C>("Font", [](const C& c) { return c.Font(); }, [](C& c, const TFont& v) { c.SetFont(v); })});
  return table;
}

// --- tree ---

TECMenuItem* TECMenuItem::Items(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TECMenuItem::Attach(TECMenuItem* item) {
  item->parent_ = this;
  // A list built before it was added (a submenu with its entries) belongs
  // to this menu down to its last entry: clicks in a cascade find the bar
  // through it.
  std::vector<TECMenuItem*> pending{item};
  while (!pending.empty()) {
    TECMenuItem* e = pending.back();
    pending.pop_back();
    e->menu_ = menu_;
    pending.insert(pending.end(), e->items_.begin(), e->items_.end());
  }
  Layout();
  // Repaints from the new entry's top-left corner down to the bottom of the list, since every
  // entry after it may have moved.
  InvalidateRect(TRect{item->rect_.Left, item->rect_.Top, item->rect_.Right, area_.Bottom});
}

void TECMenuItem::Add(TECMenuItem* item) {
  // Adding an entry a second time to its own list does nothing; an entry from another list is
  // first detached from that list.
  if (!item || item->parent_ == this) return;
  if (item->parent_) item->parent_->Detach(item);
  items_.push_back(item);
  Attach(item);
}

TECMenuItem* TECMenuItem::InsertItem(int index, const std::string& caption) {
  // Out-of-range indexes go to the nearest end: with four children, -3 inserts first and 99
  // appends.
  index = std::clamp(index, 0, Count());
  auto* item = new TECMenuItem(this);
  item->caption_ = caption;
  items_.insert(items_.begin() + index, item);
  Attach(item);
  return item;
}

void TECMenuItem::DeleteItem(int index) {
  // Deletion alone empties the slot: the destructor detaches the entry from this list.
  if (TECMenuItem* item = Items(index)) delete item;
}

void TECMenuItem::Detach(TECMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  if (hot_ == item) hot_ = nullptr;
  if (open_ == item) open_ = nullptr;
  item->parent_ = nullptr;
  if (!Destroying()) {
    Layout();
    InvalidateArea();
  }
}

int TECMenuItem::IndexOf() const {
  if (!parent_) return -1;
  auto& v = parent_->items_;
  // Yields -1 only without a parent; a parented entry is always found, because Add and InsertItem
  // put it in the parent's list.
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TECMenuItem::SetIndex(int newIndex) {
  if (!parent_ || newIndex < 0 || newIndex >= parent_->Count()) return;
  int old = IndexOf();
  if (old == newIndex) return;
  auto& v = parent_->items_;
  // The entry is taken out before it is inserted again, so newIndex counts in the shortened list:
  // moving a from 0 to 2 in [a, b, c] gives [b, c, a].
  v.erase(v.begin() + old);
  v.insert(v.begin() + newIndex, this);
  parent_->Layout();
  parent_->InvalidateArea();
}

TECMenuItem* TECMenuItem::FindItem(const std::string& text) const {
  for (TECMenuItem* c : items_)
    if (SameText(c->Name(), text) || SameText(c->caption_, text)) return c;
  return nullptr;
}

void TECMenuItem::Assign(const TECMenuItem& s) {
  // The update lock turns the Layout calls made by Detach and Attach below into one pending
  // layout, which runs in EndUpdate.
  BeginUpdate();
  SetCaption(s.caption_);
  SetImage(s.image_);
  SetOverImage(s.overImage_);
  SetPressImage(s.pressImage_);
  SetDisableImage(s.disableImage_);
  SetKind(s.kind_);
  SetOrientation(s.orientation_);
  SetStyle(s.style_);
  SetVisible(s.visible_);
  SetEnabled(s.enabled_);
  SetHide(s.hide_);
  SetMargin(s.margin_);
  SetColor(s.color_);
  SetPanelColor(s.panelColor_);
  SetFont(s.font_);
  while (!items_.empty()) delete items_.back();
  for (TECMenuItem* sc : s.items_) {
    auto* c = new TECMenuItem(this);
    // menu_ is set before the recursive Assign, so the copy's own children inherit it when they
    // are attached to the copy.
    c->menu_ = menu_;
    c->Assign(*sc);
    items_.push_back(c);
    Attach(c);
  }
  Layout();
  EndUpdate();
}

bool TECMenuItem::HasVisibleChildren() const {
  return std::any_of(items_.begin(), items_.end(), [](const TECMenuItem* c) { return c->Shown(); });
}

// --- setters ---

void TECMenuItem::ParentChanged(bool alsoGrandparent) {
  // Only a list that has an open window is laid out again; a closed list is laid out when it
  // opens.
  if (parent_ && parent_->window_) {
    parent_->Layout();
    parent_->InvalidateArea();
  }
  // Settings such as Visible also change how the parent's own entry looks in the grandparent's
  // list, because the submenu arrow depends on HasVisibleChildren, so that entry is repainted
  // there too.
  if (alsoGrandparent && parent_ && parent_->parent_ && parent_->parent_->window_)
    parent_->parent_->InvalidateRect(parent_->rect_);
}

void TECMenuItem::OwnChanged() {
  // For settings that shape this entry's own list of children rather than its place in its
  // parent's list.
  if (window_) {
    Layout();
    InvalidateArea();
  }
}

// Each setter does nothing when the value is unchanged, so calling one again with the same value
// costs no layout or repaint.
#define QS_ITEM_SETTER(Name, Type, field, refresh) \
  void TECMenuItem::Set##Name(Type v) {            \
    if (field == v) return;                        \
    field = v;                                     \
    refresh;                                       \
  }

QS_ITEM_SETTER(Caption, const std::string&, caption_, ParentChanged(false))
QS_ITEM_SETTER(ShortCutText, const std::string&, shortCutText_, ParentChanged(false))
QS_ITEM_SETTER(Alignment, TAlignment, alignment_, ParentChanged(false))
QS_ITEM_SETTER(Image, int, image_, ParentChanged(false))
QS_ITEM_SETTER(OverImage, int, overImage_, ParentChanged(false))
QS_ITEM_SETTER(PressImage, int, pressImage_, ParentChanged(false))
QS_ITEM_SETTER(DisableImage, int, disableImage_, ParentChanged(false))
QS_ITEM_SETTER(Kind, TECItemKind, kind_, ParentChanged(false))
QS_ITEM_SETTER(Style, TECItemStyle, style_, ParentChanged(false))
QS_ITEM_SETTER(Height, int, height_, ParentChanged(false))
QS_ITEM_SETTER(TextOffset, int, textOffset_, ParentChanged(false))
QS_ITEM_SETTER(Control, TControl*, control_, ParentChanged(false))
QS_ITEM_SETTER(Font, const TFont&, font_, ParentChanged(false))
QS_ITEM_SETTER(ButtonWidth, int, buttonWidth_, ParentChanged(true))
QS_ITEM_SETTER(Transparent, bool, transparent_, ParentChanged(true))
QS_ITEM_SETTER(Offset, int, offset_, ParentChanged(true))
QS_ITEM_SETTER(Visible, bool, visible_, ParentChanged(true))
QS_ITEM_SETTER(Orientation, TECItemOrientation, orientation_, OwnChanged())
QS_ITEM_SETTER(MenuStyle, TECMenuStyle, menuStyle_, OwnChanged())
QS_ITEM_SETTER(ButtonHeight, int, buttonHeight_, OwnChanged())
QS_ITEM_SETTER(Margin, int, margin_, (Layout(), InvalidateArea()))
QS_ITEM_SETTER(MenuArrow, bool, menuArrow_, InvalidateArea())
QS_ITEM_SETTER(Color, TColor, color_, InvalidateArea())
QS_ITEM_SETTER(PanelColor, TColor, panelColor_, InvalidateArea())

#undef QS_ITEM_SETTER

void TECMenuItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  // The check is drawn by the parent's list, so that list is laid out and repainted.
  ParentChanged(false);
  // A check item the user toggles tells its action, unless the action is
  // the one telling.
  if (Action() && !settingChecked_) Action()->SetChecked(v);
}

void TECMenuItem::SetPicture(const TBitmap* v) {
  // A zero-sized bitmap counts as no picture, so clearing and passing an empty bitmap do the same
  // thing.
  if (v && (v->Width() == 0 || v->Height() == 0)) v = nullptr;
  if (!v && !picture_) return;
  // Keeps what CopyPicture returns, not the pointer given, so the caller's bitmap can go after the
  // call.
  picture_ = v ? CopyPicture(*v) : nullptr;
  OwnChanged();
  // The texture is tiled across the whole window width, past the entries' area, so the whole
  // window is invalidated.
  if (window_) window_->Invalidate();  // the texture reaches past the entries
}

void TECMenuItem::SetHide(bool v) {
  if (hide_ == v) return;
  hide_ = v;
  // Hiding changes the parent's layout even when its list is closed; Layout itself waits while
  // loading or locked.
  if (parent_) {
    parent_->Layout();
    parent_->InvalidateArea();
  }
}

void TECMenuItem::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  if (parent_ && parent_->window_) parent_->InvalidateArea();
  RepaintItem();
}

// --- action link ---

void TECMenuItem::SetAction(TAction* v) {
  // The action's state is copied only when the link really changed and a new action is set; while
  // the action is still loading, only fields left at their defaults are filled.
  if (actionLink_.SetAction(v) && v) ActionChange((v->ComponentState() & csLoading) != 0);
}

void TECMenuItem::ActionChange(bool checkDefaults) {
  TAction* a = Action();
  // With checkDefaults, only fields still at their defaults are taken: a caption that is empty or
  // equals the name, an unchecked box, enabled, an empty hint, visible, or no OnClick.
  if (!checkDefaults || caption_.empty() || caption_ == Name()) SetCaption(a->Caption());
  if (!checkDefaults || !checked_) {
    settingChecked_ = true;
    SetChecked(a->Checked());
    settingChecked_ = false;
  }
  if (!checkDefaults || enabled_) SetEnabled(a->Enabled());
  if (!checkDefaults || hint_.empty()) hint_ = a->Hint();
  if (!checkDefaults || visible_) SetVisible(a->Visible());
  if (!checkDefaults || !OnClick) OnClick = [a](TObject*) { a->Execute(); };
}

void TECMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // A freed action leaves no dangling link behind.
  actionLink_.Notification(component, operation);
}

// --- update lock and invalidation ---

void TECMenuItem::EndUpdate() {
  // A surplus EndUpdate without a matching BeginUpdate is ignored, so lock_ never goes below zero.
  if (lock_ == 0) return;
  // Nested locks count down, and only the outermost EndUpdate lays out and repaints.
  if (--lock_ > 0) return;
  if (layoutPending_) {
    layoutPending_ = false;
    Layout();
    // After a deferred layout with a zero-width dirty rect, everything inside the margin is marked
    // for repainting.
    if (dirty_.Left == dirty_.Right)
      dirty_ = TRect{area_.Left + margin_, area_.Top + margin_, area_.Right - margin_, area_.Bottom - margin_};
  }
  TRect r = dirty_;
  dirty_ = kNoDirt;
  if (window_ && r.Left < r.Right) window_->InvalidateRect(r, false);
}

void TECMenuItem::InvalidateArea() {
  // The margin strips are left out; PaintChildren draws them around the area.
  InvalidateRect(TRect{area_.Left + margin_, area_.Top + margin_, area_.Right - margin_, area_.Bottom - margin_});
}

void TECMenuItem::InvalidateRect(const TRect& r) {
  // Under the update lock, rects grow one bounding box instead of reaching the window.
  if (lock_ > 0) {
    dirty_.Left = std::min(dirty_.Left, r.Left);
    dirty_.Top = std::min(dirty_.Top, r.Top);
    dirty_.Right = std::max(dirty_.Right, r.Right);
    dirty_.Bottom = std::max(dirty_.Bottom, r.Bottom);
    return;
  }
  if (window_) window_->InvalidateRect(r, false);
}

void TECMenuItem::RepaintItem() {
  // The entry is painted in its parent's window, so without a parent or an open parent list there
  // is nothing to repaint.
  if (!parent_ || !parent_->window_) return;
  // Painting stays in the window's paint handler: the entry is invalidated.
  parent_->window_->InvalidateRect(rect_, transparent_);
}

// --- layout ---

void TECMenuItem::Layout() {
  // No layout while the host component is loading, because properties may still be arriving.
  if (menu_ && (menu_->HostComponent()->ComponentState() & csLoading)) return;
  if (lock_ > 0) {
    // Remembered for EndUpdate, which lays out once when the lock is released.
    layoutPending_ = true;
    return;
  }
  // Entries that became narrower leave their old place to be painted over.
  const TRect before = area_;
  const int m = margin_;
  const bool horizontal = orientation_ == ioHorizontal;
  int x = horizontal ? m : 0;
  // A horizontal toolbar starts at its button height, so its bar is never shorter than one button;
  // the other styles grow from the entries.
  int y = horizontal ? (menuStyle_ == msToolbar ? buttonHeight_ : 0) : m;
  panelWidth_ = 0;
  for (TECMenuItem* c : items_) {
    if (!c->Shown()) continue;
    if (c->control_) {
      TControl* ctl = c->control_;
      if (horizontal) {
        // A drop-down hosting a control keeps 12 more pixels to the right for its arrow; Top and
        // Bottom are both m until the second pass sets the row height.
        int w = ctl->Width() + (c->kind_ == ikDropDown ? 12 : 0);
        c->rect_ = TRect{x, m, x + w + 2 * c->textOffset_, m};
        ctl->SetBounds(x + c->textOffset_, m, ctl->Width(), ctl->Height());
        x += w;
      } else {
        c->rect_ = TRect{m, y, m, y + ctl->Height()};
        ctl->SetBounds(m + c->textOffset_, y, ctl->Width(), ctl->Height());
        y += ctl->Height();
      }
      continue;
    }
    if (menuStyle_ == msMenu) {
      // Any entry with a check box or an image reserves a 24-pixel panel for the marks, for the
      // whole list.
      const bool marked = c->kind_ == ikCheckBox || c->GetImageIndex() >= 0;
      if (marked) panelWidth_ = 24;
      TCanvas& k = MeasureCanvas(c->font_);
      const int tw = k.TextWidth(StripAccelerator(c->caption_));
      if (horizontal) {
        // Uses this list's textOffset_ but the child's offset_. For example, a text 40 wide with
        // offset 2 and textOffset 0 gives 40 + 0 + 4 + 4 = 48, plus 24 if marked.
        int w = tw + textOffset_ + 2 * offset_ + 4 + (marked ? 24 : 0);
        y = std::max(y, c->buttonHeight_);
        c->rect_ = TRect{x, m, x + w, m};
        x += w;
      } else {
        // For example, a text 40 wide with offset 2 gives 40 + 0 + 8 + 4 = 52; a shortcut 30 wide
        // adds 32 for 84, and the widest entry sets the list width.
        int w = tw + textOffset_ + 4 * c->offset_ + 4;
        if (!c->shortCutText_.empty()) w += k.TextWidth(c->shortCutText_) + c->offset_;
        x = std::max(x, w);
        // A negative height means the list's button height.
        int h = c->height_ < 0 ? buttonHeight_ : c->height_;
        c->rect_ = TRect{m, y, m, y + h};
        y += h;
      }
    } else if (horizontal) {
      int w;
      // A positive height_ serves as a fixed button width. Otherwise, with buttonWidth 22, a
      // drop-down with an image takes 22 + 12 = 34, and one with no image takes only its 12-pixel
      // arrow part.
      if (c->height_ >= 1)
        w = c->height_;
      else if (c->kind_ == ikDropDown || (c->kind_ == ikButton && c->HasVisibleChildren()))
        w = c->image_ < 0 ? 12 : c->buttonWidth_ + 12;
      else
        w = c->buttonWidth_;
      // A tool button without a picture shows its caption whole, and its
      // arrow part beside it.
      if (c->image_ < 0 && !c->caption_.empty() && c->height_ < 1)
        w = std::max(w, MeasureCanvas(c->font_).TextWidth(StripAccelerator(c->caption_)) + 2 * c->offset_ + 8 +
                            (c->kind_ == ikDropDown ? 12 : 0));
      c->rect_ = TRect{x, m, x + w, m};
      x += w;
    } else {
      int h = c->height_ < 0 ? buttonHeight_ : c->height_;
      // A drop-down or a button with children sets the panel to 36; later plain entries keep the
      // wider panel, because they take the larger of it and 24.
      if (c->kind_ == ikDropDown || (c->kind_ == ikButton && c->HasVisibleChildren()))
        panelWidth_ = 36;
      else
        panelWidth_ = std::max(panelWidth_, 24);
      x = panelWidth_;
      c->rect_ = TRect{m, y, m, y + h};
      y += h;
    }
  }
  if (horizontal) {
    // Whatever the entries, a horizontal list is at least 10 pixels high.
    y = std::max(y, 10);
    area_ = TRect{0, 0, m + x, m + y};
    for (TECMenuItem* c : items_) {
      if (!c->Shown()) continue;
      // Second pass: now the row height is known, every shown entry gets the same bottom and each
      // hosted control is centred in the row.
      c->rect_.Bottom = y - m;
      if (c->control_) c->control_->SetTop((y - c->control_->Height()) / 2);
    }
  } else {
    if (menuStyle_ == msMenu) x += panelWidth_;
    // A top-level list with a sized window is stretched to the window: with margin 0, entries 100
    // wide in a window 120 wide get 120.
    if (!parent_ && window_ && window_->ClientWidth() != 0) {
      if (m / 2 + x < window_->ClientWidth())
        x = window_->ClientWidth();
      else
        x += m / 2;
    } else {
      x += m / 2;
    }
    area_ = TRect{0, 0, x, m + y};
    if (menuStyle_ == msToolbar) panelWidth_ = x;
    for (TECMenuItem* c : items_)
      if (c->Shown()) c->rect_.Right = x - m;
  }
  // Submenu lists and context menus resize their window to fit the area plus a one-pixel border on
  // each side; a bar keeps the size its form gives it.
  if ((parent_ || (menu_ && menu_->IsContextMenu())) && window_)
    window_->SetBounds(window_->Left(), window_->Top(), area_.Width() + 2, area_.Height() + 2);
  // When the area shrank, the old rect is invalidated so the space it gave up is painted over.
  if (before.Right > area_.Right || before.Bottom > area_.Bottom) InvalidateRect(before);
}

// --- images and painting ---

int TECMenuItem::GetImageIndex() const {
  TImageList* images = Images();
  if (!images) return -1;
  int r;
  // Priority: a disabled entry's own image first; then a checked check box under the mouse outside
  // context menus shows its press image; then the over image, then the press image, then the plain
  // image.
  if (!enabled_ && disableImage_ >= 0) {
    r = disableImage_;
  } else {
    const bool pressed = mouseState_ == 3 || mouseState_ == 4;
    const bool over = mouseState_ == 1 || mouseState_ == 2;
    if (!menu_->IsContextMenu() && kind_ == ikCheckBox && checked_ && mouseState_ >= 1 && pressImage_ >= 0)
      r = pressImage_;
    else if (over && overImage_ >= 0)
      r = overImage_;
    else if (pressed && pressImage_ >= 0)
      r = pressImage_;
    else
      r = image_;
  }
  // An index past the image list gives -1, which every painter reads as no image.
  return r >= images->Count() ? -1 : r;
}

void TECMenuItem::Blink(bool reset) {
  const int interval = menu_ ? menu_->TickInterval() : 0;
  const uint64_t now = GetTickCount();
  // Calls closer together than the menu's tick interval are dropped; a blinkTime_ of zero means no
  // blink yet, and a negative interval counts as zero.
  if (blinkTime_ != 0 && now - blinkTime_ < static_cast<uint64_t>(std::max(interval, 0))) return;
  blinkTime_ = now;
  // The phase runs 0, 1, 2 and back to 0; images and caption-only tool buttons are drawn only in
  // phase 0.
  blinkPhase_ = (reset || blinkPhase_ > 1) ? 0 : blinkPhase_ + 1;
  if (parent_ && parent_->window_) {
    parent_->Layout();
    parent_->InvalidateArea();
  }
}

void TECMenuItem::PaintWindow(TCanvas& canvas) {
  if (!window_) return;
  const int w = window_->ClientWidth(), h = window_->ClientHeight();
  if (w <= 0 || h <= 0) return;
  // Painting into an off-screen bitmap and copying it once keeps the window from showing
  // half-drawn entries.
  TBitmap buffer(w, h);
  PaintChildren(buffer.Canvas(), w, h);
  canvas.Draw(0, 0, buffer);
}

void TECMenuItem::PaintChildren(TCanvas& k, int width, int height) {
  const TRect a = area_;
  k.Pen().Style = psClear;
  // With a picture, nothing is filled below or to the right of the area; the tiles, or nothing at
  // all for a vertical list, stand there.
  if (picture_) {
    // A texture lies under the entries of a horizontal window; a vertical
    // one with a picture fills nothing.
    if (orientation_ == ioHorizontal)
      for (int x = 0; x < width; x += picture_->Width()) k.Draw(x, 0, *picture_);
  } else if (a.Bottom < height) {
    // Below the last entry the panel column and the rest are filled separately, so the panel runs
    // the full height of the list.
    if (panelWidth_ > 0) {
      k.Brush().Color = ColorToRGB(panelColor_);
      k.FillRect(TRect{0, a.Bottom, panelWidth_, height});
    }
    k.Brush().Color = ColorToRGB(color_);
    k.FillRect(TRect{panelWidth_, a.Bottom, width, height});
  }
  if (!picture_ && a.Right < width) {
    k.Brush().Color = ColorToRGB(color_);
    k.FillRect(TRect{a.Right, 0, width, height});
  }
  for (TECMenuItem* c : items_) c->PaintItem(k);
  if (margin_ > 0) {
    const int m = margin_;
    k.Brush().Color = kBorderColor;
    // The four strips frame the area; the right-hand strip is one pixel wide whatever the margin.
    k.FillRect(TRect{0, 0, m, a.Bottom});
    k.FillRect(TRect{0, 0, a.Right, m});
    k.FillRect(TRect{a.Right - 1, 0, a.Right, a.Bottom});
    k.FillRect(TRect{0, a.Bottom - m, a.Right, a.Bottom});
  }
}

void TECMenuItem::PaintItem(TCanvas& k) {
  // The entry is drawn with its parent's list settings, so a root entry is never painted here.
  if (!Shown() || !parent_) return;
  const TECMenuItem& p = *parent_;
  const int image = GetImageIndex();
  // The room kept at the right edge for a drop-down arrow or submenu mark.
  const int arrowInset = p.menuStyle_ == msToolbar ? 3 : offset_;
  const bool hot = p.hot_ == this && kind_ != ikSeparator;
  PaintBackground(k);
  if (hot && style_ == isMenuItem) PaintHotLook(k, image, arrowInset);
  // Skipped in blink phases 1 and 2, so an entry with an image blinks by losing its image.
  if (image >= 0 && blinkPhase_ == 0 && Images()) PaintImage(k, image, hot);
  k.Brush().Style = bsClear;
  k.Pen().Style = psSolid;
  // A tool button without a picture blinks with its caption.
  if (p.menuStyle_ == msToolbar) {
    // A caption is only drawn when there is no image, so a picture-less tool button shows its
    // caption only in phase 0 and blinks with it.
    if (image >= 0 || blinkPhase_ == 0) PaintToolbarCaption(k, image);
  } else {
    PaintMenuCaption(k, hot);
  }
  PaintMarks(k, image, arrowInset, hot);
}

void TECMenuItem::PaintBackground(TCanvas& k) {
  const TECMenuItem& p = *parent_;
  const TRect r = rect_;
  const int panel = p.panelWidth_;
  // A transparent entry leaves what lies beneath (such as the bar's texture) and still gets its
  // frame unless flat.
  if (!transparent_) {
    k.Brush().Style = bsSolid;
    k.Brush().Color = ColorToRGB(p.color_);
    k.FillRect(r);
    if (panel >= 1) {
      k.Brush().Color = ColorToRGB(p.panelColor_);
      k.FillRect(TRect{r.Left, r.Top, std::min(r.Right, r.Left + panel), r.Bottom});
    }
  }
  if (!flat_) DrawButtonFrame(k, TRect{r.Left + panel, r.Top, r.Right, r.Bottom}, mouseState_ == 3);
}

void TECMenuItem::PaintHotLook(TCanvas& k, int image, int arrowInset) {
  const TRect r = rect_;
  k.Pen().Style = psSolid;
  k.Pen().Color = kHotPen;
  k.Brush().Style = bsSolid;
  // The split sits 10 to 11 pixels plus the inset left of the right edge; the button part lights
  // up only when there is something in it, an image or a control.
  if (kind_ == ikDropDown) {
    // The button part and the arrow part light up apart.
    if (image >= 0 || control_) {
      // mouseState_ 3 presses the button part and 4 the arrow part, each shown in the darker
      // brush.
      k.Brush().Color = mouseState_ == 3 ? kPressedBrush : kHotBrush;
      k.Rectangle(r.Left, r.Top, r.Right - arrowInset - 11, r.Bottom);
    }
    k.Brush().Color = mouseState_ == 4 ? kPressedBrush : kHotBrush;
    k.Rectangle(r.Right - arrowInset - 10, r.Top, r.Right, r.Bottom);
  } else {
    k.Brush().Color = mouseState_ == 3 ? kPressedBrush : kHotBrush;
    k.Rectangle(r);
  }
}

void TECMenuItem::PaintImage(TCanvas& k, int image, bool hot) {
  const TECMenuItem& p = *parent_;
  const TRect r = rect_;
  TImageList* images = Images();
  // For toolbars, the default keeps the image at the left offset; right alignment leaves 4 pixels
  // plus a 16-pixel image from the right edge.
  const int y = (r.Top + r.Bottom - images->Height()) / 2;
  int x = r.Left + offset_;
  if (p.menuStyle_ == msToolbar && alignment_ == taRightJustify) x = r.Right - offset_ - 4 - 16;
  if (p.menuStyle_ == msToolbar && alignment_ == taCenter)
    x = (r.Right + r.Left - (kind_ == ikDropDown ? 28 : 16) - offset_) / 2;
  const bool grayed = !enabled_ && disableImage_ < 0;
  // The raised look only shows while hovering with no over image of its own.
  if (hot && mouseState_ == 1 && overImage_ < 0) {
    // A raised look: the image lifted off its own gray silhouette.
    if (auto pic = images->GetBitmap(image)) {
      k.Brush().Color = 0x808080;
      for (int sy = 0; sy < std::min(16, pic->Height()); ++sy)
        for (int sx = 0; sx < std::min(16, pic->Width()); ++sx)
          if (pic->Pixel(sx, sy) != clWhite) k.FillRect(Bounds(x + 1 + sx, y + 1 + sy, 1, 1));
    }
    images->Draw(k, x - 1, y - 1, image, !grayed);
  } else {
    images->Draw(k, x, y, image, !grayed);
  }
}

void TECMenuItem::PaintToolbarCaption(TCanvas& k, int image) {
  const TECMenuItem& p = *parent_;
  const TRect r = rect_;
  if (kind_ == ikSeparator) {
    k.Pen().Color = kBorderColor;
    if (p.orientation_ == ioHorizontal) {
      // A separator is a line across the middle, upright in a horizontal toolbar and level in a
      // vertical one.
      const int middleX = (r.Left + r.Right) / 2;
      k.MoveTo(middleX, r.Top);
      k.LineTo(middleX, r.Bottom);
    } else {
      const int middleY = (r.Top + r.Bottom) / 2;
      k.MoveTo(r.Left + offset_, middleY);
      k.LineTo(r.Right - offset_, middleY);
    }
  } else if (image < 0) {
    const std::string caption = StripAccelerator(caption_);
    k.Font() = font_;
    if (!enabled_) k.Font().Color = 0xC0C0C0;
    const int textWidth = k.TextWidth(caption);
    const int y = (r.Top + r.Bottom - k.TextHeight("A")) / 2;
    // The default position is offset after the list's panel, like menu captions.
    int x = r.Left + p.panelWidth_ + offset_ + textOffset_;
    if (alignment_ == taRightJustify) x = r.Right - offset_ - 4 - textWidth - textOffset_;
    if (alignment_ == taCenter) x = (r.Right + r.Left - textWidth) / 2;
    k.TextOut(x, y, caption);
  }
}

void TECMenuItem::PaintMenuCaption(TCanvas& k, bool hot) {
  const TECMenuItem& p = *parent_;
  const TRect r = rect_;
  const int panel = p.panelWidth_;
  const std::string caption = StripAccelerator(caption_);
  k.Font() = font_;
  if (hot && style_ == isHotKey) k.Font().Style |= fsUnderline;
  if (!enabled_) k.Font().Color = 0xC0C0C0;
  const int textHeight = k.TextHeight("A");
  if (kind_ == ikSeparator) {
    // A captioned separator moves its line down by half a text height: rect 0 to 8 with text 14
    // high gives (8 + 14) / 2 = 11.
    const int y = (r.Top + r.Bottom + (caption_.empty() ? 0 : textHeight)) / 2;
    k.Pen().Color = kBorderColor;
    k.MoveTo(r.Left + panel + offset_, y);
    k.LineTo(r.Right - offset_, y);
  }
  const int textWidth = k.TextWidth(caption);
  int x = r.Left + panel + offset_ + textOffset_;
  // Alignment only applies without a shortcut; with one, the caption stays left and the shortcut
  // goes flush right.
  if (shortCutText_.empty()) {
    if (alignment_ == taRightJustify) x = r.Right - offset_ - 4 - textWidth - textOffset_;
    if (alignment_ == taCenter) x = (r.Right + r.Left + panel - textWidth - 2 * offset_) / 2;
  }
  const int y = (r.Top + r.Bottom - textHeight) / 2;
  PaintAcceleratedText(k, x, y);
  if (!shortCutText_.empty()) k.TextOut(r.Right - offset_ - k.TextWidth(shortCutText_), y, shortCutText_);
}

void TECMenuItem::PaintAcceleratedText(TCanvas& k, int x, int y) {
  const size_t amp = caption_.find('&');
  // A missing '&', or one as the last byte, leaves no hot character, so the stripped caption is
  // drawn in one piece.
  if (amp == std::string::npos || amp + 1 >= caption_.size()) {
    k.TextOut(x, y, StripAccelerator(caption_));
    return;
  }
  const std::string before = caption_.substr(0, amp);
  k.TextOut(x, y, before);
  x += k.TextWidth(before);
  const TFontStyles style = k.Font().Style;
  k.Font().Style |= fsUnderline;
  // Whole characters, not bytes: the caption is UTF-8.
  auto charEnd = [this](size_t i) {
    // Steps over UTF-8 continuation bytes (10xxxxxx), so the underlined hot character is a whole
    // code point: in "Sa&ve" the pieces are "Sa", "v" and "e".
    do ++i;
    while (i < caption_.size() && (static_cast<unsigned char>(caption_[i]) & 0xC0) == 0x80);
    return i;
  };
  const size_t hotEnd = charEnd(amp + 1);
  const std::string hotChar = caption_.substr(amp + 1, hotEnd - amp - 1);
  k.TextOut(x, y, hotChar);
  x += k.TextWidth(hotChar);
  k.Font().Style = style;
  size_t restEnd = hotEnd;
  // The rest of the caption is drawn up to 100 more characters after the hot one.
  for (int n = 0; n < 100 && restEnd < caption_.size(); ++n) restEnd = charEnd(restEnd);
  k.TextOut(x, y, caption_.substr(hotEnd, restEnd - hotEnd));
}

void TECMenuItem::PaintMarks(TCanvas& k, int image, int arrowInset, bool hot) {
  const TECMenuItem& p = *parent_;
  const TRect r = rect_;
  const int middleY = (r.Top + r.Bottom) / 2;
  // Marks follow the enabled state: black when enabled, gray when not.
  const TColor markColor = enabled_ ? clBlack : TColor(0x808080);
  k.Pen().Style = psClear;
  k.Brush().Style = bsSolid;
  // The submenu arrow is a small triangle pointing right, only for a plain button with the arrow
  // enabled and at least one shown child.
  if (kind_ == ikButton && menuArrow_ && HasVisibleChildren()) {
    const int x = r.Right - 4 - arrowInset;
    k.Brush().Color = markColor;
    k.Polygon({TPoint{x, middleY}, TPoint{x - 4, middleY - 4}, TPoint{x - 4, middleY + 4}});
  } else if (kind_ == ikDropDown) {
    auto arrow = [&](int x, int y, TColor color) {
      k.Brush().Color = color;
      if (p.orientation_ == ioHorizontal)
        k.Polygon({TPoint{x + 2, y - 1}, TPoint{x - 2, y - 1}, TPoint{x, y + 1}});
      else
        k.Polygon({TPoint{x + 2, y - 2}, TPoint{x - 6, y - 2}, TPoint{x - 2, y + 2}});
    };
    int x = r.Right - 4 - arrowInset, y = middleY;
    if (!enabled_) {
      arrow(x, y, 0x808080);
    } else {
      // When hot in mouse state 2, the arrow is drawn twice, a gray one and a black one a pixel up
      // and left of it.
      if (hot && mouseState_ == 2) {
        // Pressed: a gray shadow with the arrow up and to the left of it.
        arrow(x, y, 0x808080);
        --x;
        --y;
      }
      arrow(x, y, clBlack);
    }
  } else if (kind_ == ikCheckBox && checked_ && image < 0) {
    const int x = r.Left + arrowInset + 2;
    k.Brush().Color = clBlack;
    k.Polygon({TPoint{x, middleY}, TPoint{x, middleY + 1}, TPoint{x + 2, middleY + 3}, TPoint{x + 7, middleY - 2},
               TPoint{x + 7, middleY - 3}, TPoint{x + 2, middleY + 2}});
  }
}

}  // namespace qs
