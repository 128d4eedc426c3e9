/*
 * Shows a month as a 7 x 7 grid, offers it as a drop-down with navigation buttons and a title, and
 * lets a date edit open that drop-down. TECCalendar takes every date, weekday and cell-to-day
 * mapping from model_; when the model changes it moves the grid cursor to the model's cell and
 * then fires OnChange. TECLocCalendar adds a frame around today and leaves focus with the edit.
 * TECPopupCalendar places one TECLocCalendar under a bar of four buttons and a title; the
 * calendar's OnChange refreshes the title, and a plain left click on a day closes the popup with
 * acceptance. TECOverCalendar builds an edit mask from the short date format and moves date text
 * between its edit and the popup.
 */
#include "uikit/calendar.h"

#include <algorithm>

#include "base/strings.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "uikit/celleditor.h"
#include "uikit/frames.h"
#include "uikit/localeformats.h"

namespace qs {

// ------------------------------------------------------------- TECCalendar

TECCalendar::TECCalendar(TComponent* owner) : TCustomGrid(owner) {
  // A fixed shape: row 0 holds the weekday names and rows 1 to 6 the weeks. Removing goRangeSelect
  // keeps the selection to a single day.
  SetVertScrollBar(false);
  SetHorzScrollBar(false);
  SetColCount(7);
  SetRowCount(7);
  SetFixedCols(0);
  SetFixedRows(1);
  SetOptions((Options() & ~goRangeSelect) | goDrawFocusSelected);
  // The cursor is re-synced before OnChange fires, so listeners already see the grid on the
  // model's day.
  model_.OnChange = [this] {
    UpdateCalendar();
    Change();
  };
  // Puts the cursor on the model's current cell before the first paint.
  UpdateCalendar();
}

// A new start of week changes which weekday each column holds, so the cursor has to move as well.
void TECCalendar::SetStartOfWeek(TDayOfWeekName v) {
  model_.SetStartOfWeek(v);
  UpdateCalendar();
}

// Weekends only change colouring, so a repaint is enough.
void TECCalendar::SetWeekends(TDaysOfWeek v) {
  model_.SetWeekends(v);
  Invalidate();
}

// updating_ lets SelectCell accept this move even when ReadOnly is set; it is cleared right after,
// so user moves stay blocked.
void TECCalendar::UpdateCalendar() {
  updating_ = true;
  MoveColRow(model_.CurrentCol(), model_.CurrentRow(), false);
  updating_ = false;
  Invalidate();
}

void TECCalendar::Change() { Fire(OnChange, this); }

// The codes used here: 1 from Enter or a double click, 2 from Escape; TECPopupCalendar::CloseUp
// sends the same pair.
void TECCalendar::Result(int result) { Fire(OnResultClick, this, result); }

// CellDay returns 0 for a cell outside the shown month, and such a cell shows no text.
std::string TECCalendar::CellText(int col, int row) const {
  if (row == 0) return FormatSettings().ShortDayNames[model_.ColumnWeekday(col)];
  const int d = model_.CellDay(col, row);
  return d ? std::to_string(d) : std::string();
}

bool TECCalendar::SelectCell(int col, int row) {
  // Blank cells can never be selected, and ReadOnly blocks every selection except those made
  // inside UpdateCalendar.
  if ((ReadOnly && !updating_) || model_.CellDay(col, row) == 0) return false;
  return TCustomGrid::SelectCell(col, row);
}

void TECCalendar::Click() {
  TCustomGrid::Click();
  // A click on a blank cell leaves the day unchanged.
  if (const int d = model_.CellDay(Col(), Row())) SetDay(d);
}

void TECCalendar::DblClick() {
  TCustomGrid::DblClick();
  Result(1);
}

void TECCalendar::KeyDown(uint16_t& key, TShiftState shift) {
  // Only unmodified keys are handled here. Left/minus and Right/plus step the model by a day,
  // which may cross into another month; clearing key stops the grid from moving its cursor as
  // well. Enter and Escape still pass on to the grid after sending their result.
  if (shift == 0) {
    switch (key) {
      case VK_RETURN: Result(1); break;
      case VK_ESCAPE: Result(2); break;
      case VK_LEFT:
      case VK_SUBTRACT:
        model_.PrevDay();
        key = 0;
        return;
      case VK_RIGHT:
      case VK_ADD:
        model_.NextDay();
        key = 0;
        return;
      default: break;
    }
  }
  // The old position is kept so the grid's own navigation (up, down and the like) can be detected.
  const int col = Col(), row = Row();
  TCustomGrid::KeyDown(key, shift);
  // Moving within the month chooses the day moved to.
  if (Col() != col || Row() != row)
    if (const int d = model_.CellDay(Col(), Row())) SetDay(d);
}

void TECCalendar::KeyPress(char16_t& key) {
  // T in either case jumps to today and is swallowed.
  if (key == 'T' || key == 't') {
    SetCalendarDate(Today());
    key = 0;
    return;
  }
  TCustomGrid::KeyPress(key);
}

void TECCalendar::Resize() {
  // Six grid lines lie between seven columns or rows. Example: width 150 with vertical lines and
  // line width 1 gives (150 - 6) / 7 = 20; height 134 gives 18. A size of 0 or less is skipped, so
  // a collapsed control keeps its last sizes.
  const bool vert = Options() & (goVertLine | goFixedVertLine);
  const int w = (Width() - (vert ? 6 * GridLineWidth() : 0)) / 7;
  const int h = (Height() - 6 * GridLineWidth()) / 7;
  if (w > 0) SetDefaultColWidth(w);
  if (h > 0) SetDefaultRowHeight(h);
  TCustomGrid::Resize();
}

void TECCalendar::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  TCanvas& c = Canvas();
  // The highlight is shown only on day rows; the header always uses FixedColor.
  const bool selected = (state & gdSelected) && row > 0;
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(selected ? clHighlight : (row == 0 ? FixedColor() : Color()));
  c.FillRect(rect);
  UseFont(c, Font());
  // A selected cell's highlight text colour takes precedence over the weekend colour.
  if (selected) c.Font().Color = ColorToRGB(clHighlightText);
  else if (model_.IsWeekendColumn(col)) c.Font().Color = ColorToRGB(WeekendColor);
  const std::string text = CellText(col, row);
  if (text.empty()) return;
  // A clear brush stops TextOut from filling a box behind the text. The brush is set back to solid
  // afterwards.
  c.Brush().Style = bsClear;
  // Centred by measured size, e.g. rect width 20 and text width 12 give x = Left + 4.
  const int x = rect.Left + (rect.Width() - c.TextWidth(std::string_view(text))) / 2;
  const int y = rect.Top + (rect.Height() - c.TextHeight(std::string_view(text))) / 2;
  c.TextOut(x, y, std::string_view(text));
  c.Brush().Style = bsSolid;
}

// ---------------------------------------------------------- TECLocCalendar

TECLocCalendar::TECLocCalendar(TComponent* owner) : TECCalendar(owner) {
  SetTabStop(false);
  // Only the header's lower line is drawn, and the header takes the body's colour.
  SetOptions(goFixedHorzLine);
  SetFixedColor(Color());
  SetUseCurrentDate(false);
  SetCalendarDate(Today());
}

void TECLocCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The edit control under the drop-down keeps the focus.
  int col = 0, row = 0;
  // The cell is focused directly, and the handler called next is TCustomControl's rather than the
  // grid's.
  if (button == mbLeft && MouseToCell(x, y, col, row)) FocusCell(col, row);
  TCustomControl::MouseDown(button, shift, x, y);
}

void TECLocCalendar::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  TECCalendar::DrawCell(col, row, rect, state);
  if (row == 0) return;
  int y = 0, m = 0, d = 0;
  DecodeDate(Today(), y, m, d);
  // The frame appears only when the shown year and month contain today, and only on today's cell.
  if (y != Year() || m != Month() || model_.CellDay(col, row) != d) return;
  TCanvas& c = Canvas();
  // Shadow on the top and left edges and highlight on the bottom and right give a one-pixel sunken
  // frame.
  c.Brush().Color = ColorToRGB(clBtnShadow);
  c.FillRect(Rect(rect.Left, rect.Top, rect.Right, rect.Top + 1));
  c.FillRect(Rect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom));
  c.Brush().Color = ColorToRGB(clBtnHighlight);
  c.FillRect(Rect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom));
  c.FillRect(Rect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom));
}

// -------------------------------------------------------- TECPopupCalendar

namespace {

TFont PickerFont() {
  TFont f;
  f.Name = "MS Sans Serif";
  f.Height = -11;
  f.Color = clWindowText;
  return f;
}

// An 8 x 6 arrow glyph: one or two triangles pointing left or right.
void DrawNavGlyph(TBitmap& glyph, bool right, bool twice) {
  // For two triangles the bases sit at x 0 and 4; a single one starts at x 2. Column i covers rows
  // i to 5 - i, which gives heights 6, 4 and 2, so the tip lies at the column farthest toward the
  // arrow's direction.
  glyph.SetSize(8, 6);
  TCanvas& c = glyph.Canvas();
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(clWhite);
  c.FillRect(Rect(0, 0, 8, 6));
  const int tips = twice ? 2 : 1;
  for (int t = 0; t < tips; ++t) {
    const int base = twice ? t * 4 : 2;
    for (int i = 0; i < 3; ++i) {
      // Column i of the triangle is 2 * (3 - i) - 1 pixels high.
      const int x = right ? base + i : base + 2 - i;
      for (int y = i; y < 6 - i; ++y) glyph.SetPixel(x, y, clBlack);
    }
  }
  // The white background turns transparent, and only the black pixels remain.
  glyph.Transparent = true;
  glyph.SetTransparentColor(clWhite);
}

}  // namespace

TECCalendarTitle::TECCalendarTitle(TComponent* owner) : TCustomControl(owner) {}

void TECCalendarTitle::Paint() {
  TCanvas& c = Canvas();
  c.Brush().Style = bsSolid;
  c.Brush().Color = ColorToRGB(Color());
  c.FillRect(ClientRect());
  UseFont(c, Font());
  c.Brush().Style = bsClear;
  const int w = c.TextWidth(std::string_view(Caption()));
  // The vertical position comes from the height of "W", so it stays the same whatever the caption
  // holds.
  c.TextOut((Width() - w) / 2, (Height() - c.TextHeight(std::string_view("W"))) / 2, std::string_view(Caption()));
}

TECPopupCalendar::TECPopupCalendar(TControl* ownerControl) : TEcPopupWindow(ownerControl) {
  // A raised inner panel fills the window. An 18-pixel bar on top holds the buttons and the title,
  // and the calendar takes the rest.
  SetBounds(0, 0, 187, 124);
  SetColor(clBtnFace);
  SetFont(PickerFont());
  auto* inner = new TPanel(this);
  inner->SetParent(this);
  inner->SetAlign(alClient);
  inner->SetBevelOuter(bvRaised);
  auto* top = new TPanel(this);
  top->SetParent(inner);
  top->SetAlign(alTop);
  top->SetHeight(18);
  top->SetBevelOuter(bvNone);
  calendar_ = new TECLocCalendar(this);
  calendar_->SetParent(inner);
  calendar_->SetAlign(alClient);
  calendar_->SetParentFont(true);
  // With the width of 187 this gives pw = 183.
  const int pw = Width() - 4;
  // The hints: the pickers' messages 4 to 7.
  struct TNav {
    int x;
    bool right, twice;
    int hint;
  };
  // With pw = 183 the buttons sit at x -1, 12, 157 and 170, each 14 wide. Entry i pairs with
  // actions[i]: previous year, previous month, next month, next year.
  const TNav navs[4] = {
      {-1, false, true, 4}, {12, false, false, 5}, {pw - 26, true, false, 6}, {pw - 13, true, true, 7}};
  const std::function<void()> actions[4] = {[this] { calendar_->PrevYear(); }, [this] { calendar_->PrevMonth(); },
                                            [this] { calendar_->NextMonth(); }, [this] { calendar_->NextYear(); }};
  for (int i = 0; i < 4; ++i) {
    auto* b = new TECTimerSpeedButton(this);
    b->SetParent(top);
    b->SetBounds(navs[i].x, -1, 14, 14);
    b->Flat = true;
    DrawNavGlyph(b->Glyph(), navs[i].right, navs[i].twice);
    b->SetHint(PickerText(navs[i].hint));
    // Each handler gets its own copy of the action, because the local array ends with the
    // constructor.
    std::function<void()> act = actions[i];
    b->OnClick = [act](TObject*) { act(); };
    buttons_[i] = b;
  }
  title_ = new TECCalendarTitle(this);
  title_->SetParent(top);
  title_->SetBounds(29, 1, pw - 58, 14);
  title_->SetParentFont(true);
  title_->SetParentColor(true);
  // A click on the title returns to today.
  title_->OnClick = [this](TObject*) { calendar_->SetCalendarDate(Today()); };
  calendar_->OnChange = [this](TObject*) { UpdateTitle(); };
  // The popup accepts only an unmodified left release on a cell that has a day; header and blank
  // cells leave it open.
  calendar_->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    int col = 0, row = 0;
    if (button == mbLeft && (shift & (ssShift | ssCtrl | ssAlt)) == 0 && calendar_->MouseToCell(x, y, col, row) &&
        row >= 1 && calendar_->Model().CellDay(col, row) != 0)
      CloseUp(true);
  };
  UpdateTitle();
}

void TECPopupCalendar::UpdateTitle() {
  // Month() counts from 1 while LongMonthNames is indexed from 0. The caption is the month name, a
  // comma and the year.
  const std::string& month = FormatSettings().LongMonthNames[calendar_->Month() - 1];
  title_->SetCaption(month + ", " + std::to_string(calendar_->Year()));
  title_->Invalidate();
}

void TECPopupCalendar::SetValue(const TEditValue& value) {
  // Today is the default. A date is taken as it is, and a string is parsed, falling back to today
  // when it is empty or fails. An int or double is taken as a date serial, and any other
  // alternative leaves today.
  TDateTime d = Today();
  if (const auto* dt = std::get_if<TDateValue>(&value)) {
    d = dt->Value;
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    if (s->empty() || !TryTextToDate(*s, d)) d = Today();
  } else if (const auto* i = std::get_if<int>(&value)) {
    d = *i;
  } else if (const auto* f = std::get_if<double>(&value)) {
    d = *f;
  }
  calendar_->SetCalendarDate(d);
  UpdateTitle();
}

void TECPopupCalendar::CloseUp(bool accept) {
  // The calendar's OnResultClick fires first, with 1 on accept and 2 on cancel, and only then does
  // the base close run.
  Fire(calendar_->OnResultClick, calendar_, accept ? 1 : 2);
  TEcPopupWindow::CloseUp(accept);
}

void TECPopupCalendar::KeyDown(uint16_t& key, TShiftState shift) {
  // The window gets the key first, and a key it clears goes no further.
  TEcPopupWindow::KeyDown(key, shift);
  if (key == 0) return;
  const bool ctrl = shift & ssCtrl;
  // Page Up and Page Down step by a month, or by a year with Ctrl. Every other key is passed to
  // the calendar, so arrows and Enter work while the popup holds the focus.
  if (key == VK_PRIOR) {
    if (ctrl) calendar_->PrevYear();
    else calendar_->PrevMonth();
    key = 0;
  } else if (key == VK_NEXT) {
    if (ctrl) calendar_->NextYear();
    else calendar_->NextMonth();
    key = 0;
  } else {
    calendar_->KeyDown(key, shift);
  }
}

// Each character goes to the calendar and is swallowed here.
void TECPopupCalendar::KeyPress(char16_t& key) {
  calendar_->KeyPress(key);
  key = 0;
}

// --------------------------------------------------------- TECOverCalendar

TECOverCalendar::TECOverCalendar(TComponent* owner) : TECOverPopupEditor(owner) {
  ValidChars = "0123456789";
  std::string mask;
  // Day and month letters become '9', hour and year letters '0', and everything else stays
  // literal. Example: "dd/mm/yyyy" gives "99/99/0000" and editMask_ "!99/99/0000;1; ".
  for (char ch : FormatSettings().ShortDateFormat) {
    if (ch == 'D' || ch == 'M' || ch == 'd' || ch == 'm') mask += '9';
    else if (ch == 'H' || ch == 'Y' || ch == 'h' || ch == 'y') mask += '0';
    else mask += ch;
  }
  editMask_ = "!" + mask + ";1; ";
}

const TBitmap* TECOverCalendar::GetButtonGlyph() {
  // The bitmap is drawn on the first request and the same one is returned afterwards.
  if (!glyph_) {
    // A leaf of a wall calendar, 14 x 12: a dark head and a grid of days.
    glyph_ = std::make_unique<TBitmap>(14, 12);
    TCanvas& c = glyph_->Canvas();
    c.Brush().Style = bsSolid;
    c.Brush().Color = ColorToRGB(clBtnFace);
    c.FillRect(Rect(0, 0, 14, 12));
    c.Brush().Color = ColorToRGB(clWhite);
    c.Pen().Color = ColorToRGB(clBlack);
    c.Rectangle(1, 1, 13, 12);
    c.Brush().Color = ColorToRGB(0x800000);  // navy
    c.FillRect(Rect(1, 1, 13, 4));
    // Twelve dots, three rows of four, spaced every second pixel from (3, 5).
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) glyph_->SetPixel(3 + col * 2, 5 + row * 2, clBlack);
  }
  return glyph_.get();
}

TEcPopupWindow* TECOverCalendar::GetPopupWindow() {
  // Whether popup_ existed is checked before the base call, so the colours are set only on the
  // call that creates it.
  const bool fresh = !popup_;
  TEcPopupWindow* window = TECOverPopupEditor::GetPopupWindow();
  if (fresh) {
    popup_->Calendar().SetColor(clBtnFace);
    popup_->Calendar().SetFixedColor(clBtnFace);
  }
  return window;
}

void TECOverCalendar::ConnectHandlers() {
  // Without a result handler the calendar's OnResultClick stays as it is. With one, the calendar's
  // result code is passed on with the popup as sender.
  if (resultHandler_)
    popup_->Calendar().OnResultClick = [this](TObject*, int r) { resultHandler_(popup_.get(), r); };
}

void TECOverCalendar::GetPopupText(std::string& text) {
  // Empty when no popup exists yet.
  text = popup_ ? DateToText(popup_->Calendar().CalendarDate()) : std::string();
}

void TECOverCalendar::SetPopupText(const std::string& text) {
  TDateTime d = 0;
  // Text that fails to parse, or a missing popup, leaves the popup's date untouched.
  if (popup_ && TryTextToDate(text, d)) popup_->SetValue(TDateValue{d});
}

void RegisterCalendarForms() {
  // The factory builds a popup with no owner control and sets it to a fixed encoded date.
  RegisterForm("ECPopupCalendar", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto popup = std::make_unique<TECPopupCalendar>(nullptr);
    TDateTime d = 0;
    TryEncodeDate(2024, 2, 29, d);
    popup->SetValue(TDateValue{d});
    return popup;
  });
}

}  // namespace qs
