/*
 * Builds the design palette: a row of tool buttons for texts, staff texts, page marks, shapes and
 * pictures, then a row with the font fields and the attribute buttons. The tables kTools and
 * kAttributes give each button its name, letter, cursor and drop-down part. A drop-down opens one
 * chooser at a time, and SetValue keeps the choice in values_, stores it and applies it to the
 * active score. ApplyTool sets the views' cursor and arms them, and the views then call
 * ViewMouseDown, ViewMouseUp and ItemClick to draw shapes or insert items.
 */
#include "palettes/design.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "editing/appearance.h"
#include "editing/palette.h"
#include "editing/pageobjects.h"
#include "palettes/colors.h"
#include "palettes/designchoosers.h"
#include "palettes/imageproperties.h"
#include "palettes/textproperties.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "score/calcrecords.h"
#include "score/item.h"
#include "score/part.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/interface.h"
#include "uikit/scrollpanel.h"
#include "uikit/settings.h"
#include "uikit/toolfaces.h"
#include "view/texteditor.h"
#include "view/tools.h"
#include "view/window.h"

namespace qs {

namespace {

using T = TFDesign::TTool;
using A = TFDesign::TAttribute;

// The figure a tool button shows.
enum class TShape : uint8_t { Text, Inscription, Lyric, Name, PageNumber, PageDate, Line, Arrow, Rectangle, Ellipse,
                              Picture, Arc, Pie, Segment };

struct TToolRow {
  T Id;
  const char* Name;
  const char* Letter;
  const char* Cursor;
  TShape Shape;
  bool Filled;
  bool Split;  // with a drop-down part (page number, date)
};

// clang-format off
constexpr TToolRow kTools[] = {
    {T::tText, "CBText", "T", "TEXT", TShape::Text, false, false},
    {T::tInscription, "CBInscription", "N", "INSCRIPTION", TShape::Inscription, false, false},
    {T::tLyric, "CBLyric", "K", "LYRIC", TShape::Lyric, false, false},
    {T::tInstrumentName, "CBInstrumentName", "", "INSTRUMENTNAME", TShape::Name, false, false},
    {T::tPageNumber, "CBPageNumber", "", "PAGENUMBER", TShape::PageNumber, false, true},
    {T::tPageDate, "CBPageDate", "", "PAGEDATE", TShape::PageDate, false, true},
    {T::tLine, "CBLine", "L", "LINE", TShape::Line, false, false},
    {T::tPointLine, "CBPointLine", "L", "POINT", TShape::Arrow, false, false},
    {T::tRectangle, "CBRectangle", "R", "RECTANGLE", TShape::Rectangle, false, false},
    {T::tFillRectangle, "CBFillRectangle", "R", "FILLRECTANGLE", TShape::Rectangle, true, false},
    {T::tEllipse, "CBEllipse", "C", "ELLIPSE", TShape::Ellipse, false, false},
    {T::tFillEllipse, "CBFillEllipse", "C", "FILLELLIPSE", TShape::Ellipse, true, false},
    {T::tImage, "CBImage", "I", "IMAGE", TShape::Picture, false, false},
    {T::tArc, "CBArc", "A", "ARC", TShape::Arc, false, false},
    {T::tPie, "CBPie", "P", "PIE", TShape::Pie, false, false},
    {T::tFillPie, "CBFillPie", "P", "FILLPIE", TShape::Pie, true, false},
    {T::tSegment, "CBSegment", "S", "SEGMENT", TShape::Segment, false, false},
    {T::tFillSegment, "CBFillSegment", "S", "FILLSEGMENT", TShape::Segment, true, false},
};

struct TAttributeRow {
  A Id;
  const char* Name;
  bool Split;
};
// The order here is the buttons' order from left to right; aTextName's row is skipped in that
// loop, because its button is made in the font row.
constexpr TAttributeRow kAttributes[] = {
    {A::aTextName, "CBTextName", false}, {A::aTextStyle, "CBTextStyle", true}, {A::aTextColor, "CBTextColor", true},
    {A::aAlignLeft, "CBAlignLeft", false}, {A::aAlignCenter, "CBAlignCenter", false},
    {A::aAlignRight, "CBAlignRight", false}, {A::aAlignFull, "CBAlignFull", false},
    {A::aTextRotate, "CBTextRotate", true},
    {A::aBrushColor, "CBBrushColor", true}, {A::aBrushStyle, "CBBrushStyle", true},
    {A::aLineColor, "CBLineColor", true}, {A::aLineStyle, "CBLineStyle", true},
    {A::aLineWidth, "CBLineWidth", true}, {A::aPointStyles, "CBPointStyles", true},
    {A::aAllPages, "CBAllPages", false}, {A::aCurrentPage, "CBCurrentPage", false},
};
// clang-format on

// One row of tools, and below it the font and the attribute buttons.
constexpr int kCell = 30, kPanelLeft = 64, kToolCols = 18, kAttrTop = kCell + 2, kAttrLeft = 176;
constexpr TColor kNavy = RGB(0, 0, 128);

// The shapes the keys cycle through, each ending at Point.
struct TKeyCycle {
  uint16_t Key;
  std::vector<T> Tools;
};
const std::vector<TKeyCycle>& KeyCycles() {
  // Each press of a key moves to the next tool in its list, and from the last one back to Point;
  // PageKey walks these lists.
  static const std::vector<TKeyCycle> cycles = {
      {'T', {T::tText}}, {'N', {T::tInscription}}, {'K', {T::tLyric}}, {'A', {T::tArc}}, {'I', {T::tImage}},
      {'L', {T::tLine, T::tPointLine}}, {'R', {T::tRectangle, T::tFillRectangle}},
      {'C', {T::tEllipse, T::tFillEllipse}}, {'P', {T::tPie, T::tFillPie}}, {'S', {T::tSegment, T::tFillSegment}}};
  return cycles;
}

}  // namespace

// ------------------------------------------------------------------ making

TFDesign::TFDesign(TComponent* owner, const TPaletteContext& context)
    : TQSToolPage(owner, context.Settings, "FDesign"), host_(context.Host), appSettings_(context.Settings) {
  // 760 pixels wide: 64 for the mode buttons, 176 for the font row, room for fifteen attribute
  // cells, and a margin.
  SetClientWidth(kPanelLeft + kAttrLeft + 15 * kCell + 70);
  SetClientHeight(kAttrTop + kCell + 8);
  MakeButtons();
  MakeAttributes();
  OnSetAttached = [this](bool attached) {
    if (host_) host_->SetPaletteAttached(TDesignSettings::kSection, attached);
  };
  // A floating palette's window chooses its page when activated; docked,
  // its tab does (the font field taking the focus must not).
  OnActivate = [this](TObject*) {
    if (host_ && Floating()) host_->PaletteActivated(TDesignSettings::kSection);
  };
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
    // Typing a font name or size is not a tool key.
    if (ActiveControl() == ETextName || ActiveControl() == ETextSize) return;
    if (host_) host_->PaletteKeyDown(key, shift);
  };
  // ApplyTool does nothing while loading_ is set, and it is cleared only after the settings are
  // loaded and Point is pressed.
  Finish();
  LoadSettings();
  CBPointDesign->SetDown(true);
  loading_ = false;
}

TFDesign::~TFDesign() {
  // A chooser still open after the palette goes must not clear chooser_ in a freed palette.
  if (chooser_) chooser_->OnDestroy = nullptr;
}

namespace {
// The figure of a tool's button, on its face f in ink.
void PaintToolShape(TCanvas& c, const TRect& f, TColor ink, const TToolRow& row) {
  const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
  c.Pen() = TPen{};
  c.Pen().Color = ink;
  c.Brush() = TBrush{};
  // Only the filled variants get a white brush; the others draw outlines over the face.
  if (row.Filled) c.Brush().Color = clWhite;
  else c.Brush().Style = bsClear;
  // A 16 by 12 box centred on the face holds each shape.
  const TRect box{cx - 8, cy - 6, cx + 8, cy + 6};
  auto label = [&](const char* text, int size, uint8_t style) {
    TFont font;
    font.Name = "Times New Roman";
    font.SetSize(size);
    font.Style = style;
    font.Color = ink;
    c.Font() = font;
    // The text is drawn without a background, whatever the shape's brush.
    c.Brush().Style = bsClear;
    const std::string t = text;
    c.TextOut(cx - c.TextWidth(t) / 2, cy - c.TextHeight(t) / 2, t);
  };
  switch (row.Shape) {
    case TShape::Text: label("T", 14, fsBold); break;
    case TShape::Inscription: label("Ins", 9, fsItalic); break;
    case TShape::Lyric: label("la", 11, 0); break;
    case TShape::Name: label("Vl.", 10, 0); break;
    case TShape::PageNumber: label("#1", 10, 0); break;
    case TShape::PageDate: label("1.1", 9, 0); break;
    case TShape::Line: c.MoveTo(cx - 8, cy + 6); c.LineTo(cx + 8, cy - 6); break;
    case TShape::Arrow:
      c.Brush() = TBrush{};
      c.Brush().Color = ink;
      // The arrow is a line from cx-9 to cx+9 whose ends DrawLineEnds draws with an ink brush.
      DrawLineEnds(c, cx - 9, cx + 9, cy, 0x01);
      break;
    case TShape::Rectangle: c.Rectangle(box); break;
    case TShape::Ellipse: c.Ellipse(box); break;
    case TShape::Picture:
      c.Rectangle(box);
      c.Polyline({TPoint{box.Left, box.Bottom - 2}, TPoint{cx - 2, cy - 1}, TPoint{cx + 2, cy + 2},
                  TPoint{box.Right - 1, cy - 3}});
      break;
    case TShape::Arc: c.Arc(box.Left, box.Top, box.Right, box.Bottom, box.Right, cy, box.Left, cy); break;
    case TShape::Pie: c.Pie(box.Left, box.Top, box.Right, box.Bottom, box.Right, cy, cx, box.Top); break;
    case TShape::Segment:
      c.Chord(box.Left, box.Top, box.Right, box.Bottom, box.Right, cy, box.Left, box.Top);
      break;
  }
}
}  // namespace

void TFDesign::MakeButtons() {
  MakeModeButtons();
  MakeScrollPanel();
  MakeToolButtons();
}

void TFDesign::MakeModeButtons() {
  CBPointDesign = MakeButton("CBPointDesign", 4, 2);
  CBEraseDesign = MakeButton("CBEraseDesign", 4, 34);
  CBSingleDesign = MakeButton("CBSingleDesign", 32, 2);
  // The three regime buttons share one place at 32,2 and one letter, W.
  CBMultiplyDesign = MakeButton("CBMultiplyDesign", 32, 2);
  CBQuickDesign = MakeButton("CBQuickDesign", 32, 2);
  const std::pair<TECCharButton*, const char*> letters[] = {{CBPointDesign, "Q"}, {CBEraseDesign, "E"},
                                                            {CBSingleDesign, "W"}, {CBMultiplyDesign, "W"},
                                                            {CBQuickDesign, "W"}};
  for (auto [b, letter] : letters) b->SetExpandText(letter);
  CBSingleDesign->SetCaption("1");
  CBMultiplyDesign->SetCaption("1+");
  CBQuickDesign->SetCaption("!");
  SetUpPointAndErase(*CBPointDesign, *CBEraseDesign);
  CBPointDesign->OnClick = [this](TObject*) { PointClick(); };
  CBEraseDesign->OnClick = [this](TObject*) {
    // Erase takes the place of any tool.
    ReleaseAll();
    CBEraseDesign->SetDown(true);
    ApplyTool();
  };
  for (TECCharButton* b : {CBSingleDesign, CBMultiplyDesign, CBQuickDesign})
    b->OnClick = [this](TObject*) { RegimeClick(); };
}

void TFDesign::MakeScrollPanel() {
  // All tool, font and attribute controls lie on this panel, which scrolls vertically.
  SPDesign = new TECScrollPanel(this);
  SPDesign->SetName("SPDesign");
  SPDesign->SetParent(PClient);
  SPDesign->SetBevelOuter(bvNone);
  SPDesign->SetVertScroll(true);
  SPDesign->TimeOut = 200;
  SPDesign->SetBounds(kPanelLeft, 2, kAttrLeft + 15 * kCell + 66, kAttrTop + kCell);
  PClient->OnResize = [this](TObject*) {
    // Never narrower or lower than one cell, however small the client.
    SPDesign->SetBounds(kPanelLeft, 2, std::max(kCell, PClient->ClientWidth() - kPanelLeft - 2),
                        std::max(kCell, PClient->ClientHeight() - 2));
  };
}

void TFDesign::MakeToolButtons() {
  for (size_t i = 0; i < std::size(kTools); ++i) {
    const TToolRow& row = kTools[i];
    auto* b = new TECCharButton(this);
    b->SetName(row.Name);
    b->SetParent(SPDesign);
    // Eighteen columns hold all eighteen tools in one row, 30 pixels apart: tool i starts at 1 +
    // 30i.
    b->SetBounds(1 + static_cast<int>(i % kToolCols) * kCell, 2 + static_cast<int>(i / kToolCols) * kCell,
                 kCell - 2, kCell - 2);
    b->SetFlat(true);
    b->SetShowHint(true);
    b->SetExpandText(row.Letter);
    b->SetGroupIndex(1);
    // Group 1 with all up allowed means at most one tool is down, or none while Point or Erase is.
    b->SetAllowAllUp(true);
    if (row.Split) b->SetDropWidth(9);
    b->SetCustomDraw(true);
    b->OnDrawCharButton = [this, b, row](TObject*, TCanvas& c, TRect r) {
      // The 9-pixel drop-down part is left out of the face the figure is centred in.
      if (row.Split) r.Right -= 9;
      // toolface::Raised gives the face and the ink to draw the figure in.
      toolface::Raised(*b, r, [&](const TRect& f, TColor ink) {
        PaintToolShape(c, f, ink, row);
      });
    };
    const T id = row.Id;
    b->OnClick = [this, id](TObject*) { ToolClick(id); };
    if (row.Split)
      b->OnButtonClick = [this, id](TObject*) {
        // The list is told whether it holds date styles or page-number styles, and it starts at
        // the stored style.
        auto* chooser = new TFChooseList(nullptr, id == T::tPageDate);
        chooser->SetIndex(id == T::tPageDate ? values_.PageDate : values_.PageNumber);
        chooser->OnChoose = [this, id](TObject*, int index) {
          // Through SetValue, choosing a style also presses its tool.
          SetValue(id == T::tPageDate ? TValue::PageDate : TValue::PageNumber, index);
        };
        ShowChooser(chooser, tools_[id]);
      };
    tools_[id] = b;
  }
}

void TFDesign::MakeAttributes() {
  // The font row: name, its list, size and up-down.
  ETextName = Make<TEdit>(this, SPDesign, "ETextName", 1, kAttrTop + 3, 110, 22);
  // The name's arrow button stands in the attribute table but is made here, beside the field.
  attributes_[A::aTextName] = Make<TECCharButton>(this, SPDesign, "CBTextName", 111, kAttrTop + 3, 12, 22);
  attributes_[A::aTextName]->SetCaption("v");
  CBTextSize = Make<TECCharButton>(this, SPDesign, "CBTextSize", 127, kAttrTop + 3, 34, 22);
  // The size edit lies on the same bounds as CBTextSize.
  ETextSize = Make<TEdit>(this, SPDesign, "ETextSize", 127, kAttrTop + 3, 34, 22);
  UDTextSize = Make<TUpDown>(this, SPDesign, "UDTextSize", 161, kAttrTop + 3, 11, 22);
  UDTextSize->Min = 1;
  UDTextSize->Max = 100;
  UDTextSize->SetAssociate(ETextSize);
  // The fields take the focus when clicked, never by themselves when the
  // main window comes to the front.
  for (TEdit* e : {ETextName, ETextSize}) e->SetTabStop(false);
  ETextName->OnExit = [this](TObject*) {
    // Leaving the field applies the name only when the trimmed text differs from what was last
    // shown.
    if (Trim(ETextName->Text()) != shownName_) ApplyFontName();
  };
  ETextName->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RETURN) {
      // Zeroing the key keeps Enter from going any further.
      key = 0;
      ApplyFontName();
    }
  };
  UDTextSize->OnClick = [this](TObject*, TUDBtnType) {
    // Only the up-down's click writes the size to values_ and the settings; a typed size reaches
    // the score alone.
    values_.TextSize = UDTextSize->Position();
    ApplyFontSize();
    Store();
  };
  ETextSize->OnExit = [this](TObject*) {
    if (Trim(ETextSize->Text()) != shownSize_) ApplyFontSize();
  };
  ETextSize->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RETURN) {
      key = 0;
      ApplyFontSize();
    }
  };
  attributes_[A::aTextName]->OnClick = [this](TObject*) { OpenChooser(A::aTextName); };

  // The attribute buttons, six to a row.
  int x = kAttrLeft;
  for (const TAttributeRow& row : kAttributes) {
    if (row.Id == A::aTextName) continue;
    auto* b = new TECCharButton(this);
    b->SetName(row.Name);
    b->SetParent(SPDesign);
    // Split buttons are 36 pixels wide and plain ones 26, each followed by 2 pixels.
    const int width = row.Split ? kCell + 6 : kCell - 4;
    b->SetBounds(x, kAttrTop, width, kCell - 2);
    b->SetFlat(true);
    b->SetShowHint(true);
    if (row.Split) b->SetDropWidth(9);
    b->SetCustomDraw(true);
    const A id = row.Id;
    b->OnDrawCharButton = [this, id, split = row.Split](TObject*, TCanvas& c, TRect r) {
      if (split) r.Right -= 9;
      DrawAttributeFace(id, c, r);
    };
    // Clicking the face applies the current value again, while the arrow part opens the chooser.
    b->OnClick = [this, id](TObject*) {
      switch (id) {
        case A::aTextStyle: ApplyValue(TValue::FontStyle); break;
        case A::aTextColor: ApplyValue(TValue::TextColor); break;
        case A::aBrushColor: ApplyValue(TValue::BrushColor); break;
        case A::aLineColor: ApplyValue(TValue::LineColor); break;
        case A::aBrushStyle: ApplyValue(TValue::BrushStyle); break;
        case A::aLineStyle: ApplyValue(TValue::LineStyle); break;
        case A::aLineWidth: ApplyValue(TValue::LineWidth); break;
        case A::aPointStyles: ApplyValue(TValue::PointStyle); break;
        case A::aTextRotate: ApplyValue(TValue::TextRotate); break;
        case A::aAlignLeft: case A::aAlignCenter: case A::aAlignRight: case A::aAlignFull:
          // The value is 16 times the distance from aAlignLeft in the enum: left gives 0 and the
          // next value 16.
          if (TQSScore* score = host_ ? host_->ActiveScore() : nullptr)
            SetTextAlignment(*score, static_cast<uint8_t>(16 * (id - A::aAlignLeft)));
          break;
        case A::aAllPages: case A::aCurrentPage:
          // 1 means all pages and 0 the current page.
          if (TQSScore* score = host_ ? host_->ActiveScore() : nullptr)
            SetOnAllPages(*score, id == A::aAllPages ? 1 : 0);
          break;
        default: break;
      }
    };
    if (row.Split) b->OnButtonClick = [this, id](TObject*) { OpenChooser(id); };
    attributes_[id] = b;
    // aAlignFull is made but hidden and takes no room. So from 176 the buttons sit at 176, 214,
    // 252, 280 and 308, and aTextRotate sits at 336, where the hidden one also lies.
    if (id != A::aAlignFull) x += width + 2;
    else b->SetVisible(false);
  }
}

// ---------------------------------------------------------------- settings

void TFDesign::LoadSettings() {
  if (appSettings_) appSettings_->Load(values_);
  // ShowRegime shows the stored regime on the buttons without storing it again.
  ShowRegime(RegimeFromValue(values_.DesignRegime));
  ETextName->SetText(values_.TextName);
  // shownName_ and shownSize_ hold what the fields show, so leaving a field unchanged applies
  // nothing.
  shownName_ = Trim(values_.TextName);
  TFont f = ETextName->Font();
  // The field shows the name in its own face.
  f.Name = values_.TextName;
  ETextName->SetFont(f);
  UDTextSize->SetPosition(values_.TextSize);
  ETextSize->SetText(std::to_string(values_.TextSize));
  shownSize_ = std::to_string(values_.TextSize);
}

void TFDesign::Store() {
  if (!appSettings_) return;
  appSettings_->Store(values_);
}

// ----------------------------------------------------------------- regime

TInputRegime TFDesign::Regime() const { return ShownRegime(*CBSingleDesign, *CBQuickDesign); }

void TFDesign::ShowRegime(TInputRegime regime) {
  ShowRegimeButtons(*CBSingleDesign, *CBMultiplyDesign, *CBQuickDesign, regime);
}

void TFDesign::RegimeClick() {
  // The regime steps on from the one the buttons show, and the new one is stored at once.
  const TInputRegime next = NextRegime(Regime());
  ShowRegime(next);
  values_.DesignRegime = static_cast<int>(next);
  Store();
}

void TFDesign::ResetToDefaults() {
  // Multiply and Point are shown, and PointClick applies the cursor.
  ShowRegime(TInputRegime::Multiply);
  CBPointDesign->SetDown(true);
  PointClick();
  // Nothing is written and nothing applied: the next start restores the
  // user's own values. The page-number and date styles stay.
  const TDesignSettings d{};
  values_.TextName = d.TextName;
  values_.TextSize = d.TextSize;
  values_.TextColor = d.TextColor;
  values_.SetFontStyle(0);
  values_.BrushColor = d.BrushColor;
  values_.BrushStyle = d.BrushStyle;
  values_.LineColor = d.LineColor;
  values_.LineStyle = d.LineStyle;
  values_.PointStyle = d.PointStyle;
  values_.LineWidth = d.LineWidth;
  values_.TextRotate = d.TextRotate;
  ETextName->SetText(d.TextName);
  shownName_ = Trim(d.TextName);
  UDTextSize->SetPosition(d.TextSize);
  ETextSize->SetText(std::to_string(d.TextSize));
  shownSize_ = std::to_string(d.TextSize);
  for (TECCharButton* b : attributes_)
    if (b) b->Invalidate();
}

// ------------------------------------------------------------------ tools

bool TFDesign::IsDown(TTool t) const { return tools_[t] && tools_[t]->Down(); }

// The name as typed, untrimmed; insertions use this rather than values_.TextName.
std::string TFDesign::GetTextName() const { return ETextName->Text(); }

// The up-down's position, which a typed size reaches only through ApplyFontSize.
int TFDesign::GetTextSize() const { return UDTextSize->Position(); }

std::string TFDesign::ToolCursorName() const {
  // Erase wins over any tool. Otherwise the first tool down in table order gives the cursor, and
  // with no tool down the name is empty.
  if (CBEraseDesign->Down()) return kEraseCursor;
  for (const TToolRow& row : kTools)
    if (IsDown(row.Id)) return row.Cursor;
  return "";
}

int TFDesign::ItemCode() const {
  if (IsDown(T::tLyric) || IsDown(T::tInscription)) return paletteitem::StaffMark;
  // Lyrics and inscriptions arm the views for staff marks, names for instrument names, and every
  // other tool for nothing.
  if (IsDown(T::tInstrumentName)) return paletteitem::InstrumentName;
  return paletteitem::None;
}

void TFDesign::ReleaseAll() {
  for (TECCharButton* b : tools_)
    if (b->Down()) b->SetDown(false);
}

void TFDesign::PointClick() {
  CBPointDesign->SetDown(true);
  ReleaseAll();
  ApplyTool();
}

void TFDesign::PressTool(TTool t) {
  // Unlike PointClick, this releases no other tool; SetValue calls ReleaseAll first.
  tools_[t]->SetDown(true);
  CBPointDesign->SetDown(false);
  CBEraseDesign->SetDown(false);
  ApplyTool();
}

void TFDesign::ToolClick(TTool t) {
  // Lyrics, inscriptions and instrument names are the staff texts.
  const bool staffText = t == T::tLyric || t == T::tInscription || t == T::tInstrumentName;
  // In the Quick regime, a staff-text button inserts at the view's cursor at once and springs back
  // up, and the view gets the focus back.
  if (staffText && Regime() == TInputRegime::Quick) {
    // Quick: the text goes in at the cursor at once.
    tools_[t]->SetDown(true);
    if (TQSWindow* view = ActiveView(host_)) {
      InsertToolItem(*view, TInsertFrom::QuickButton);
      if (view->CanFocus()) view->SetFocus();
    }
    tools_[t]->SetDown(false);
    return;
  }
  // The click has already toggled the button: down means the tool is taken, and up means a return
  // to Point.
  if (tools_[t]->Down()) {
    CBPointDesign->SetDown(false);
    CBEraseDesign->SetDown(false);
  } else {
    CBPointDesign->SetDown(true);
    ReleaseAll();
  }
  ApplyTool();
}

void TFDesign::ApplyTool() {
  if (loading_) return;
  const std::string cursor = ToolCursorName();
  // Point (an empty name) and Erase set the active view's cursor only; a tool's cursor goes
  // through SetToolCursor.
  if (cursor == kEraseCursor || cursor.empty()) SetActiveViewCursor(host_, cursor);
  else SetToolCursor(host_, cursor);
  if (!host_ || !host_->ActiveScore()) return;
  // With a score open, the views are armed with the tool's item code and whether lyrics are
  // entered, and the entry duration is cleared.
  ArmViews(host_, ItemCode(), IsDown(T::tLyric));
  host_->SetEntryDuration(0);
}

bool TFDesign::PageKey(uint16_t key, uint16_t shift, uint16_t prefix) {
  (void)shift, (void)prefix;
  // With a text tool chosen, letters are words: typed where no text takes
  // them (no caret shows), they change nothing, not the tool either.
  if (key >= 'A' && key <= 'Z' &&
      (IsDown(T::tText) || IsDown(T::tInscription) || IsDown(T::tLyric) || IsDown(T::tInstrumentName)))
    return true;
  // The letter check above comes first, so with a text tool down even Q, W and E are swallowed;
  // Escape still returns to Point.
  if (key == VK_ESCAPE || key == 'Q') {
    PointClick();
    return true;
  }
  if (key == 'W') {
    RegimeClick();
    return true;
  }
  if (key == 'E') {
    CBEraseDesign->Click();
    return true;
  }
  for (const TKeyCycle& cycle : KeyCycles()) {
    if (cycle.Key != key) continue;
    // The next tool of the cycle after the one down; Point after the last.
    size_t next = 0;
    for (size_t i = 0; i < cycle.Tools.size(); ++i)
      if (IsDown(cycle.Tools[i])) next = i + 1;
    // With R, nothing down takes Rectangle, Rectangle down takes Fill rectangle, and Fill
    // rectangle down goes back to Point.
    if (next >= cycle.Tools.size() && IsDown(cycle.Tools.back())) {
      PointClick();
    } else {
      // A tool from another cycle is released first; ToolClick then finds the new one down and
      // clears Point and Erase.
      ReleaseAll();
      tools_[cycle.Tools[next]]->SetDown(true);
      ToolClick(cycle.Tools[next]);
    }
    return true;
  }
  return false;
}

// -------------------------------------------------------------- attributes

void TFDesign::ApplyFontName() {
  TFont f = ETextName->Font();
  f.Name = Trim(ETextName->Text());
  shownName_ = f.Name;
  ETextName->SetFont(f);
  // With no score open, the name changes only the field's face.
  if (TQSScore* score = host_ ? host_->ActiveScore() : nullptr) SetFontName(*score, f.Name);
}

void TFDesign::ApplyFontSize() {
  const int typed = StrToIntSafe(Trim(ETextSize->Text()), UDTextSize->Position());
  // A size outside 1..100 is clamped, so "250" gives 100.
  UDTextSize->SetPosition(std::clamp(typed, UDTextSize->Min, UDTextSize->Max));
  shownSize_ = Trim(ETextSize->Text());
  if (TQSScore* score = host_ ? host_->ActiveScore() : nullptr) SetFontSize(*score, UDTextSize->Position());
}

void TFDesign::SetTextName(const std::string& name) {
  ETextName->SetText(name);
  // values_ takes the name untrimmed, while ApplyFontName trims it for the field and the score.
  values_.TextName = name;
  ApplyFontName();
  Store();
}

void TFDesign::SetValue(TValue which, int value) {
  switch (which) {
    case TValue::TextColor: values_.TextColor = value; break;
    case TValue::BrushColor: values_.BrushColor = value; break;
    case TValue::LineColor: values_.LineColor = value; break;
    case TValue::FontStyle: values_.SetFontStyle(value); break;
    case TValue::BrushStyle: values_.BrushStyle = value; break;
    case TValue::LineStyle: values_.LineStyle = value; break;
    case TValue::LineWidth: values_.LineWidth = value; break;
    case TValue::PointStyle: values_.PointStyle = value; break;
    case TValue::TextRotate: values_.TextRotate = value; break;
    case TValue::PageNumber: values_.PageNumber = value; break;
    case TValue::PageDate: values_.PageDate = value; break;
  }
  // The faces draw from values_, so all of them are repainted.
  for (TECCharButton* b : attributes_)
    if (b) b->Invalidate();
  ApplyValue(which);
  Store();
  if (which == TValue::PageNumber || which == TValue::PageDate) {
    // Choosing a style takes up its tool.
    ReleaseAll();
    PressTool(which == TValue::PageDate ? T::tPageDate : T::tPageNumber);
  }
}

void TFDesign::ApplyValue(TValue which) {
  TQSScore* score = host_ ? host_->ActiveScore() : nullptr;
  // Nothing is applied without an active score; the value stays in values_ for the next insertion.
  if (!score) return;
  const TDesignSettings& v = values_;
  switch (which) {
    case TValue::TextColor: SetTextColor(*score, static_cast<TColor>(v.TextColor)); break;
    case TValue::BrushColor: SetBrushColor(*score, static_cast<TColor>(v.BrushColor)); break;
    case TValue::LineColor: SetLineColor(*score, static_cast<TColor>(v.LineColor)); break;
    case TValue::FontStyle: SetTextStyle(*score, v.FontStyle()); break;
    case TValue::BrushStyle: SetBrushStyle(*score, static_cast<uint8_t>(v.BrushStyle)); break;
    case TValue::LineStyle: SetLineStyle(*score, static_cast<uint8_t>(v.LineStyle)); break;
    case TValue::LineWidth: SetLineWidth(*score, v.LineWidth); break;
    case TValue::PointStyle: SetPointStyles(*score, v.PointStyle); break;
    case TValue::TextRotate: SetTextRotation(*score, v.TextRotate); break;
    // Page styles are used only when a page mark is inserted, in ViewMouseUp.
    case TValue::PageNumber: case TValue::PageDate: break;
  }
}

void TFDesign::ShowChooser(TCustomForm* chooser, TControl* below) {
  // Only one chooser is followed: the previous one, if still open, no longer clears chooser_ when
  // it is freed.
  if (chooser_) chooser_->OnDestroy = nullptr;
  chooser_ = chooser;
  chooser->OnDestroy = [this](TObject*) { chooser_ = nullptr; };
  PlaceBelowControl(*below, *chooser);
  chooser->ShowForm();
}

void TFDesign::OpenColorChooser(TAttribute a) {
  // The target is kept in ColorTarget and read when a colour is chosen.
  ColorTarget = a;
  auto* chooser = new TFColors(nullptr);
  // Brush and line colours come from their own values; any other attribute takes the text colour.
  const int colour = a == A::aBrushColor ? values_.BrushColor : a == A::aLineColor ? values_.LineColor
                                                                                     : values_.TextColor;
  chooser->SetColor(static_cast<TColor>(colour));
  chooser->OnChoose = [this](TObject*, TColor chosen) {
    SetValue(ColorTarget == A::aBrushColor  ? TValue::BrushColor
             : ColorTarget == A::aLineColor ? TValue::LineColor
                                            : TValue::TextColor,
             static_cast<int>(chosen));
  };
  ShowChooser(chooser, attributes_[a]);
}

void TFDesign::OpenChooser(TAttribute a) {
  using K = TFValueChooser::TKind;
  // The shared chooser for brush style, line style, line width and line ends, placed below the
  // attribute's button.
  auto valueChooser = [&](K kind, int value, TValue which) {
    auto* chooser = new TFValueChooser(nullptr, kind);
    chooser->SetValue(value);
    chooser->OnChoose = [this, which](TObject*, int chosen) { SetValue(which, chosen); };
    ShowChooser(chooser, attributes_[a]);
  };
  switch (a) {
    case A::aTextName: {
      auto* chooser = new TFTextName(nullptr);
      chooser->SetFaceName(ETextName->Text());
      chooser->OnChooseName = [this](TObject*, const std::string& name) { SetTextName(name); };
      // The font list opens below the name field rather than below its arrow button.
      ShowChooser(chooser, ETextName);
      break;
    }
    case A::aTextStyle: {
      auto* chooser = new TFFontStyles(nullptr);
      chooser->SetStyles(values_.FontStyle());
      chooser->OnChoose = [this](TObject*, int styles) { SetValue(TValue::FontStyle, styles); };
      ShowChooser(chooser, attributes_[a]);
      break;
    }
    case A::aTextRotate: {
      auto* chooser = new TFTextRotate(nullptr);
      chooser->SetAngle(values_.TextRotate);
      chooser->OnChoose = [this](TObject*, int angle) { SetValue(TValue::TextRotate, angle); };
      ShowChooser(chooser, attributes_[a]);
      break;
    }
    case A::aTextColor: case A::aBrushColor: case A::aLineColor: OpenColorChooser(a); break;
    case A::aBrushStyle: valueChooser(K::BrushStyles, values_.BrushStyle, TValue::BrushStyle); break;
    case A::aLineStyle: valueChooser(K::LineStyles, values_.LineStyle, TValue::LineStyle); break;
    case A::aLineWidth: valueChooser(K::LineWidth, values_.LineWidth, TValue::LineWidth); break;
    case A::aPointStyles: valueChooser(K::PointStyles, values_.PointStyle, TValue::PointStyle); break;
    default: break;
  }
}

void TFDesign::DrawAttributeFace(TAttribute a, TCanvas& c, const TRect& r) {
  TECCharButton* b = attributes_[a];
  toolface::Raised(*b, r, [&](const TRect& f, TColor ink) {
    // Any ink but black draws every part in that ink instead of its own colour.
    const bool grey = ink != clBlack;
    const TColor navy = grey ? ink : kNavy;
    const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
    c.Pen() = TPen{};
    c.Pen().Color = ink;
    c.Brush() = TBrush{};
    auto colourBar = [&](int colour, const char* glyph) {
      TFont font;
      font.Name = "Times New Roman";
      font.SetSize(10);
      font.Style = fsBold;
      font.Color = ink;
      c.Font() = font;
      c.Brush().Style = bsClear;
      c.TextOut(cx - c.TextWidth(std::string(glyph)) / 2, f.Top + 2, std::string(glyph));
      c.Brush() = TBrush{};
      c.Brush().Color = grey ? ink : static_cast<TColor>(colour);
      c.Pen().Color = c.Brush().Color;
      // The glyph sits at the top, and a 4-pixel bar in the colour runs along the bottom.
      c.Rectangle(f.Left + 2, f.Bottom - 8, f.Right - 3, f.Bottom - 4);
    };
    switch (a) {
      case A::aTextColor: colourBar(values_.TextColor, "A"); break;
      case A::aBrushColor: colourBar(values_.BrushColor, "\xE2\x96\xA0"); break;
      case A::aLineColor: colourBar(values_.LineColor, "/"); break;
      case A::aTextStyle: {
        TFont font;
        font.Name = "Times New Roman";
        font.SetSize(12);
        // The letter shows the chosen styles themselves.
        font.Style = values_.FontStyle();
        font.Color = ink;
        c.Font() = font;
        c.Brush().Style = bsClear;
        c.TextOut(cx - c.TextWidth(std::string("A")) / 2, cy - c.TextHeight(std::string("A")) / 2, std::string("A"));
        break;
      }
      case A::aBrushStyle:
        c.Pen().Color = navy;
        c.Brush().Color = navy;
        // The stored style is clamped into 0..7 before the cast, and the line style below into
        // 0..4.
        c.Brush().Style = static_cast<TBrushStyle>(std::clamp(values_.BrushStyle, 0, 7));
        c.Rectangle(f.Left + 4, f.Top + 5, f.Right - 4, f.Bottom - 5);
        break;
      case A::aLineStyle:
        c.Pen().Color = navy;
        c.Pen().Style = static_cast<TPenStyle>(std::clamp(values_.LineStyle, 0, 4));
        for (int dy = 0; dy < 2; ++dy) {
          c.MoveTo(f.Left + 3, cy + dy);
          c.LineTo(f.Right - 3, cy + dy);
        }
        break;
      case A::aLineWidth:
        c.Pen().Color = navy;
        for (int k = 0; k < values_.LineWidth; ++k) {
          // Width w draws w one-pixel lines centred on cy: 3 gives lines from cy-1 to cy+1.
          c.MoveTo(f.Left + 4, cy - values_.LineWidth / 2 + k);
          c.LineTo(f.Right - 4, cy - values_.LineWidth / 2 + k);
        }
        break;
      case A::aPointStyles:
        c.Brush().Color = ink;
        // The chosen line ends are drawn with an ink brush between the face's edges.
        DrawLineEnds(c, f.Left + 3, f.Right - 4, cy, values_.PointStyle);
        break;
      case A::aAlignLeft: case A::aAlignCenter: case A::aAlignRight: case A::aAlignFull:
        for (int k = 0; k < 6; ++k) {
          // Six lines alternate 14 and 8 pixels. Left starts them at cx-7, centre centres them,
          // right ends them at cx+7, and full runs every one to cx+7.
          const int len = k % 2 ? 8 : 14;
          int x1 = cx - 7;
          if (a == A::aAlignCenter) x1 = cx - len / 2;
          if (a == A::aAlignRight) x1 = cx + 7 - len;
          c.MoveTo(x1, cy - 6 + 2 * k);
          c.LineTo(a == A::aAlignFull ? cx + 7 : x1 + len, cy - 6 + 2 * k);
        }
        break;
      case A::aTextRotate: {
        const int radius = 8;
        for (int k = 0; k < 8; ++k) {
          const double rad = k * M_PI / 4;
          const int x = cx + static_cast<int>(std::lround(radius * std::cos(rad)));
          const int y = cy - static_cast<int>(std::lround(radius * std::sin(rad)));
          // Eight dots at 45-degree steps on a circle of 8 pixels; the four at 0, 90, 180 and 270
          // degrees are larger, and red when the ink is black.
          c.Brush().Color = k % 2 == 0 && !grey ? RGB(255, 0, 0) : ink;
          if (k % 2 == 0) c.FillRect({x - 1, y - 1, x + 2, y + 2});
          else c.FillRect({x, y, x + 1, y + 1});
        }
        // The pointer turns TextRotate degrees counterclockwise from the right, since y is
        // subtracted: 90 puts the tip at cx, cy-6.
        const double rad = values_.TextRotate * M_PI / 180.0;
        const TPoint tip{cx + static_cast<int>(std::lround(6 * std::cos(rad))),
                         cy - static_cast<int>(std::lround(6 * std::sin(rad)))};
        const TPoint side1{cx + static_cast<int>(std::lround(2 * std::cos(rad + M_PI / 2))),
                           cy - static_cast<int>(std::lround(2 * std::sin(rad + M_PI / 2)))};
        // The second base corner mirrors the first through the centre.
        const TPoint side2{2 * cx - side1.X, 2 * cy - side1.Y};
        c.Brush().Color = ink;
        c.Polygon({side1, tip, side2});
        break;
      }
      case A::aAllPages: case A::aCurrentPage: {
        c.Brush().Color = clWhite;
        // All pages shows a second sheet behind the first, which is drawn last and covers it.
        if (a == A::aAllPages) c.Rectangle(cx - 4, cy - 8, cx + 6, cy + 4);
        c.Rectangle(cx - 7, cy - 5, cx + 3, cy + 7);
        break;
      }
      default: break;
    }
  });
}

// -------------------------------------------------------------- inserting

bool TFDesign::InsertToolItem(TQSWindow& view, TInsertFrom from) {
  TQSScore* score = view.Score;
  if (!score) return false;
  // Lyrics and inscriptions from a click go in at mouse-up; the Quick
  // regime's buttons put them at the cursor here.
  if (from == TInsertFrom::Click) return false;
  const TDesignSettings& v = values_;
  bool entered = false;
  if (IsDown(T::tLyric) || IsDown(T::tInscription)) {
    const bool lyric = IsDown(T::tLyric);
    // An empty syllable goes in; lyrics take the negated staff click offset, and inscriptions take
    // the part click offset less 128.
    entered = InsertLyric(*score, lyric ? kind::Lyric : kind::Term, {""}, GetTextName(),
                          lyric ? -view.StaffClickOffset : view.PartClickOffset - 128, kLyricSyllables,
                          GetTextSize(), v.FontStyle(), static_cast<uint32_t>(v.TextColor), true) != nullptr;
    // A lyric the score refuses is reported by RefuseSyllable.
    if (lyric && !entered) RefuseSyllable();
  } else if (IsDown(T::tInstrumentName)) {
    // The name dialog starts from the palette's font, size, styles and text colour, with its help
    // button hidden.
    TFNameProperties dialog(nullptr, settings_);
    dialog.BBHelp->SetVisible(false);
    dialog.SetTextFont(GetTextName(), GetTextSize(), v.FontStyle(), static_cast<TColor>(v.TextColor));
    if (dialog.ShowModal() == mrOk) {
      // The full lines go in as name 0 and, when given, the brief lines as name 1, both at the
      // part offset less 80.
      InsertInstrumentName(*score, dialog.Lines(), dialog.FontName(), view.PartClickOffset - 80, 0,
                           dialog.FontSize(), dialog.FontStyle(), dialog.FontColor());
      if (!dialog.BriefLines().empty())
        InsertInstrumentName(*score, dialog.BriefLines(), dialog.FontName(), view.PartClickOffset - 80, 1,
                             dialog.FontSize(), dialog.FontStyle(), dialog.FontColor());
      // OK counts as entered, whatever the insertions return.
      entered = true;
    }
  }
  return entered;
}

bool TFDesign::ItemClick(TQSWindow& view, TQSCalcItem& element) {
  // In Erase mode the clicked item is erased, provided there is a score and an item.
  if (CBEraseDesign->Down()) {
    if (!view.Score || !element.Item) return false;
    EraseItem(*view.Score, element.Item);
    return true;
  }
  // InsertToolItem refuses a click, so outside Erase mode the click is left to the mouse-up.
  return InsertToolItem(view, TInsertFrom::Click);
}

bool TFDesign::ViewMouseDown(TQSWindow& view, int x, int y) {
  if (!view.Score) return false;
  struct TDrawTool {
    T Tool;
    uint8_t Code;
    bool Filled;
  };
  static constexpr TDrawTool kDrawTools[] = {
      {T::tLine, kToolLine, false}, {T::tPointLine, kToolLine, false}, {T::tRectangle, kToolRectangle, false},
      {T::tEllipse, kToolEllipse, false}, {T::tFillRectangle, kToolRectangle, true},
      {T::tFillEllipse, kToolEllipse, true}, {T::tArc, kToolArc, false}, {T::tPie, kToolPie, false},
      {T::tFillPie, kToolPie, true}, {T::tSegment, kToolChordSegment, false},
      {T::tFillSegment, kToolChordSegment, true}};
  // The first drawing tool down sets the view's pen and brush from values_ and starts the shape.
  // Text, picture and page tools return false here and wait for the mouse-up.
  for (const TDrawTool& d : kDrawTools) {
    if (!IsDown(d.Tool)) continue;
    const TDesignSettings& v = values_;
    view.ToolPenColor = static_cast<uint32_t>(v.LineColor);
    view.ToolPenStyle = static_cast<uint8_t>(v.LineStyle);
    view.ToolPenWidth = v.LineWidth;
    // Only the arrow line takes line ends.
    view.ToolLineEnds = d.Tool == T::tPointLine ? v.PointStyle : 0;
    // The plain shapes are drawn with a clear brush.
    view.ToolBrushColor = static_cast<uint32_t>(v.BrushColor);
    view.ToolBrushStyle = d.Filled ? static_cast<uint8_t>(v.BrushStyle) : static_cast<uint8_t>(bsClear);
    view.StartTool(d.Code, x, y);
    return true;
  }
  return false;
}

bool TFDesign::ViewMouseUp(TQSWindow& view, int x, int y) {
  TQSScore* score = view.Score;
  if (!score) return false;
  const TDesignSettings& v = values_;
  // The mouse point becomes page units on the page of the view's cursor.
  const TPoint p = view.Geometry().ClientToPageUnits({x, y}, view.CursorPosition.Page);
  const uint32_t colour = static_cast<uint32_t>(v.TextColor);
  bool entered = false;
  if (IsDown(T::tText)) {
    entered = InsertText(*score, p.X, p.Y, {""}, GetTextName(), GetTextSize(), v.FontStyle(), colour) != nullptr;
    // A text is entered empty, and the palette goes back to Point whatever the regime.
    PointClick();
  } else if (IsDown(T::tImage)) {
    TFImageProperties dialog(nullptr, settings_);
    // A cancelled dialog or an empty picture enters nothing.
    if (dialog.ShowModal() == mrOk && !dialog.Picture().Empty()) {
      const uint8_t flags = dialog.Flags();
      // The picture's size is multiplied by 8, and three flag bits are passed on as they are.
      entered = InsertImage(*score, p.X, p.Y, dialog.PictureWidth() * 8, dialog.PictureHeight() * 8, dialog.Picture(),
                            flags & 0x80, flags & 0x40, flags & 0x20) != nullptr;
    }
  } else if (IsDown(T::tLyric) || IsDown(T::tInscription) || IsDown(T::tInstrumentName)) {
    // In Quick, the button has already inserted the text, so the click is not taken.
    if (Regime() == TInputRegime::Quick) return false;
    entered = InsertToolItem(view, TInsertFrom::QuickButton);
    // A text refused where clicked (or a name not given) leaves the tool
    // chosen for the next click: the letters typed next are no tool keys.
    if (!entered) return false;
    PointClick();
  } else if (IsDown(T::tPageNumber) || IsDown(T::tPageDate)) {
    const bool date = IsDown(T::tPageDate);
    // The date mark is kind 1 with the date style, and the page number is kind 0 with its own
    // style.
    entered = InsertPageMark(*score, date ? 1 : 0, date ? v.PageDate : v.PageNumber, p.X, p.Y, GetTextName(),
                             GetTextSize(), v.FontStyle(), colour) != nullptr;
  } else {
    return false;
  }
  // Single returns to Point after each try, a cancelled picture included, except for the lyric
  // tool, which stays down.
  if (Regime() == TInputRegime::Single && !IsDown(T::tLyric)) PointClick();
  return entered;
}

}  // namespace qs
