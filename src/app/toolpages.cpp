// The main window's tool pages: each palette docks in its page of the tool
// notebook or floats in a window of its own. Dragging a page's tab out of
// the notebook floats the palette where it is let go; moving a floating
// palette by its caption onto the notebook docks it again, as does its
// frame's dock button. The choice and the floating place are kept.
#include <algorithm>
#include <functional>
#include <string>

#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/helpcommands.h"
#include "app/mainwindow.h"
#include "platform/actions.h"
#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/musicglyphs.h"
#include "palettes/playing.h"
#include "palettes/recording.h"
#include "palettes/toolpage.h"
#include "score/score.h"
#include "uikit/menu.h"
#include "uikit/menuitem.h"
#include "uikit/pagecontrol.h"

namespace qs {

namespace {
// The palettes with a check item in the Windows menu (not recording and
// playing, whose pages come and go with them).
constexpr int kMenuPalettes = kToolPageCount - 2;

// The tool tabs show a picture each; the page's name is the tab's hint.
constexpr int kToolPicture = 32;
// The tab strips: the tools' tabs hold a picture and a margin round it,
// the documents' a line of text across.
constexpr int kToolStrip = kToolPicture + 4;
constexpr int kDocumentStrip = 24;
// The colour the pictures leave transparent.
constexpr TColor kPictureMask = RGB(255, 0, 255);

using TPainter = std::function<void(TCanvas&)>;

TFont PictureFont(const char* name, int height, TFontStyles style = 0) {
  TFont font;
  font.Name = name;
  font.Height = height;
  font.Style = style;
  return font;
}

TPainter Glyphs(std::initializer_list<std::pair<uint8_t, int>> glyphs, int height = -28) {
  std::vector<std::pair<uint8_t, int>> list(glyphs);
  return [list, height](TCanvas& k) {
    k.Font() = PictureFont(MusicFontName, height);
    k.Brush().Style = bsClear;
    for (auto [code, dy] : list) k.TextOut(16, 8 + dy, std::u16string(1, MusicGlyphChar(code)));
  };
}

TPainter Text(const char* text, TFontStyles style, int height = -19) {
  return [text, style, height](TCanvas& k) {
    k.Font() = PictureFont("Liberation Serif", height, style);
    k.Brush().Style = bsClear;
    k.TextOut(12, 12, text);
  };
}

// Each page's picture, drawn on a white sheet larger than the picture; what
// was drawn is then centred in the picture.
TPainter ToolPicture(int page) {
  namespace g = glyphs;
  switch (page) {
    case 0: return Glyphs({{g::NoteQuarterUp, 0}});
    case 1: return Glyphs({{g::FermataAbove, 0}});
    case 2: return Glyphs({{g::Segno, 0}});
    case 3: return Text("rit.", fsItalic | fsBold);
    case 4: return Text("C7", fsBold);
    case 5:
      return [](TCanvas& k) {
        // A third on three staff lines: two heads, one above the other.
        k.Pen().Color = clBlack;
        for (int y : {18, 26, 34}) k.MoveTo(14, y), k.LineTo(46, y);
        k.Brush().Color = clBlack;
        k.Ellipse(24, 23, 34, 30);
        k.Ellipse(24, 15, 34, 22);
      };
    case 6:
      return [](TCanvas& k) {
        // A page with a title line and a frame.
        k.Pen().Color = clBlack;
        k.Brush().Color = RGB(250, 250, 236);
        k.Rectangle(20, 10, 44, 40);
        k.Brush().Color = RGB(40, 90, 170);
        k.FillRect(TRect{24, 14, 40, 18});
        k.Pen().Color = clGray;
        for (int y = 23; y < 38; y += 4) k.MoveTo(24, y), k.LineTo(40, y);
      };
    case 7:
      return [](TCanvas& k) {
        // Four white keys and three black ones.
        k.Pen().Color = clBlack;
        k.Brush().Color = RGB(250, 250, 236);
        for (int i = 0; i < 4; ++i) k.Rectangle(16 + 7 * i, 12, 24 + 7 * i, 40);
        k.Brush().Color = clBlack;
        for (int i : {0, 1, 3}) k.FillRect(TRect{20 + 7 * i, 12, 25 + 7 * i, 29});
      };
    case 8:
      return [](TCanvas& k) {
        // A chord frame: six strings, four frets, two fingers.
        k.Pen().Color = clBlack;
        for (int i = 0; i < 6; ++i) k.MoveTo(18 + 5 * i, 12), k.LineTo(18 + 5 * i, 41);
        k.Pen().Width = 3;
        k.MoveTo(18, 12), k.LineTo(44, 12);
        k.Pen().Width = 1;
        for (int i = 1; i < 5; ++i) k.MoveTo(18, 12 + 7 * i), k.LineTo(44, 12 + 7 * i);
        k.Brush().Color = clBlack;
        k.Ellipse(25, 21, 31, 27);
        k.Ellipse(35, 28, 41, 34);
      };
    case 9:
      return [](TCanvas& k) {
        // A note raised: an arrow up beside a note head.
        k.Pen().Color = RGB(0, 110, 0);
        k.Brush().Color = RGB(0, 150, 0);
        k.Polygon({TPoint{20, 24}, TPoint{27, 12}, TPoint{34, 24}});
        k.FillRect(TRect{25, 24, 30, 40});
        k.Pen().Color = clBlack;
        k.Brush().Color = clBlack;
        k.Ellipse(33, 30, 44, 38);
      };
    case 10:
      return [](TCanvas& k) {
        // A page and the part of it in view.
        k.Pen().Color = clBlack;
        k.Brush().Color = RGB(250, 250, 236);
        k.Rectangle(18, 10, 42, 42);
        k.Pen().Color = clGray;
        for (int y = 15; y < 40; y += 5) k.MoveTo(21, y), k.LineTo(39, y);
        k.Pen().Color = RGB(200, 0, 0);
        k.Pen().Width = 2;
        k.Brush().Style = bsClear;
        k.Rectangle(14, 18, 36, 32);
      };
    case 11:
      return [](TCanvas& k) {
        k.Pen().Color = RGB(150, 0, 0);
        k.Brush().Color = RGB(220, 0, 0);
        k.Ellipse(18, 12, 42, 36);
      };
    default:
      return [](TCanvas& k) {
        k.Pen().Color = RGB(0, 110, 0);
        k.Brush().Color = RGB(0, 170, 0);
        k.Polygon({TPoint{20, 10}, TPoint{42, 23}, TPoint{20, 36}});
      };
  }
}

// The pictures of the tool tabs, one per page in page order.
void AddToolPictures(TImageList& images) {
  TBitmap strip(kToolPicture * kToolPageCount, kToolPicture);
  TCanvas& s = strip.Canvas();
  s.Brush().Color = kPictureMask;
  s.FillRect(TRect{0, 0, strip.Width(), strip.Height()});
  constexpr int kSheet = 64;
  const auto blank = [](TColor c) { return GetRValue(c) >= 246 && GetGValue(c) >= 246 && GetBValue(c) >= 246; };
  for (int page = 0; page < kToolPageCount; ++page) {
    TBitmap sheet(kSheet, kSheet);
    ToolPicture(page)(sheet.Canvas());
    int left = kSheet, top = kSheet, right = 0, bottom = 0;
    for (int y = 0; y < kSheet; ++y)
      for (int x = 0; x < kSheet; ++x)
        if (!blank(sheet.Pixel(x, y))) {
          left = std::min(left, x), top = std::min(top, y);
          right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        }
    if (right <= left) continue;
    const int dx = page * kToolPicture + (kToolPicture - (right - left)) / 2 - left;
    const int dy = (kToolPicture - (bottom - top)) / 2 - top;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const TColor c = sheet.Pixel(x, y);
        const int tx = x + dx, ty = y + dy;
        if (!blank(c) && tx >= page * kToolPicture && tx < (page + 1) * kToolPicture && ty >= 0 &&
            ty < kToolPicture)
          strip.SetPixel(tx, ty, c);
      }
  }
  images.AddMasked(strip, kPictureMask);
}
}  // namespace

void TFProgramModule::ShapeToolNotebook() {
  // Bound at the top, its tabs in a row along the bottom edge.
  PCTools->SetAlign(alBottom);
  PCTools->PageSetting().SetOrientation(poTop);
  PCTools->TabSetting().SetHeight(kToolStrip);
  auto* pictures = new TImageList(this, kToolPicture, kToolPicture);
  pictures->SetName("ILTools");
  AddToolPictures(*pictures);
  PCTools->SetImages(pictures);
  PCTools->SetShowHint(true);
  for (int i = 0; i < kToolPageCount; ++i) ToolSheets[i]->SetImage(i);
}

void TFProgramModule::ShapeDocumentNotebook() {
  // Bound at the right, the documents' tabs in a column at the left.
  PCFiles->PageSetting().SetOrientation(poRight);
  PCFiles->TabSetting().SetHeight(kDocumentStrip);
}

void TWindowCommands::BuildWindowMenu() {
  // One check item per palette page, the side editors of the active
  // document, then the documents.
  for (int i = 0; i < kMenuPalettes; ++i) {
    auto* item = new TECMenuItem(&main_);
    item->SetName(std::string("MI") + kToolPageNames[i]);
    item->SetKind(ikCheckBox);
    item->OnClick = [this, i](TObject* sender) { ShowPalette(i, static_cast<TECMenuItem*>(sender)->Checked()); };
    main_.MIWindow->Add(item);
  }
  // Recording and playing: seen while the program records or plays.
  for (int page : {kToolPageCount - 2, kToolPageCount - 1}) {
    auto* item = new TECMenuItem(&main_);
    item->SetName(std::string("MI") + kToolPageNames[page]);
    item->SetKind(ikCheckBox);
    item->SetVisible(false);
    item->OnClick = [this, page](TObject* sender) { ShowPalette(page, static_cast<TECMenuItem*>(sender)->Checked()); };
    main_.MIWindow->Add(item);
  }
  main_.MIWindow->Add(MenuItemFor("-"));
  main_.Commands().Play.AddSideEditorItems();
  auto* separator = MenuItemFor("-");
  separator->SetName("MIWindowsFiles");
  main_.MIWindow->Add(separator);
  main_.MIWindow->OnMenuShow = [this](TObject*) { WindowMenuShow(); };
}

void TWindowCommands::WindowMenuShow() {
  main_.Commands().Play.UpdateSideEditorItems();
  for (int i = 0; i < kToolPageCount; ++i)
    if (auto* item = dynamic_cast<TECMenuItem*>(main_.FindComponent(std::string("MI") + kToolPageNames[i])))
      item->SetChecked(PaletteShown(i));
  if (auto* separator = dynamic_cast<TECMenuItem*>(main_.FindComponent("MIWindowsFiles")))
    separator->SetVisible(main_.DocumentCount() > 0);
  for (int i = 0; i < main_.DocumentCount(); ++i)
    if (TFFileEditor* editor = main_.Document(i))
      if (editor->WindowItem) editor->WindowItem->SetChecked(editor->Sheet == main_.PCFiles->ActivePage());
}

bool TWindowCommands::PaletteAttached(int page) const {
  return page >= 0 && page < kToolPageCount && main_.mainSettings_.Attached[page];
}

TCustomForm* TFProgramModule::PageForm(int page) const {
  if (page == kToolPageCount - 2) return recordingPage_;
  if (page == kToolPageCount - 1) return playingPage_;
  return page >= 0 && page < kToolPageCount && palettes_[page] ? &palettes_[page]->Form() : nullptr;
}

bool TWindowCommands::PaletteShown(int page) const {
  if (page < 0 || page >= kToolPageCount) return false;
  if (main_.ToolSheets[page] && main_.ToolSheets[page]->TabVisible()) return true;
  const TCustomForm* form = main_.PageForm(page);
  return form && form->Floating() && form->Visible();
}

void TWindowCommands::ShowPalette(int page, bool visible) {
  if (page < 0 || page >= kToolPageCount || !main_.ToolSheets[page]) return;
  TCustomForm* form = main_.PageForm(page);
  if (PaletteAttached(page) || !form) {
    main_.ToolSheets[page]->SetTabVisible(visible);
    if (visible) main_.PCTools->SetActivePage(main_.ToolSheets[page]);
    return;
  }
  form->SetVisible(visible);
}

void TPlayCommands::HidePlayPage(int page) {
  // Only while the program records or plays.
  auto* item = dynamic_cast<TECMenuItem*>(main_.FindComponent(std::string("MI") + kToolPageNames[page]));
  if (!item || !item->Visible()) return;
  item->SetChecked(false);
  main_.Commands().Window.ShowPalette(page, false);
}

void TFProgramModule::SetPaletteAttached(int page, bool attached) {
  if (page < 0 || page >= kToolPageCount || !Palette(page)) return;
  TCustomForm& form = palettes_[page]->Form();
  if (settings_ && mainSettings_.Attached[page] != attached) {
    mainSettings_.Attached[page] = attached;
    settings_->Store(mainSettings_);
  } else {
    mainSettings_.Attached[page] = attached;
  }
  ToolSheets[page]->SetTabVisible(attached);
  if (attached) {
    form.ManualDock(ToolSheets[page]);
    form.Show();
    PCTools->SetActivePage(ToolSheets[page]);
    SetActiveTool(ToolSheets[page]);
  } else {
    // It floats where it was put (a tab dragged out places it first) and
    // stays the current palette.
    if (!form.Floating()) {
      const TRect r = form.BoundsRect();
      form.ManualFloat(&r);
    }
    form.Show();
    SetActiveTool(ToolSheets[page]);
  }
}

bool TWindowCommands::OverTools(TPoint screen) const {
  if (!main_.PCTools || !main_.PCTools->Showing()) return false;
  const TPoint p = main_.PCTools->ScreenToClient(screen);
  return p.X >= 0 && p.Y >= 0 && p.X < main_.PCTools->Width() && p.Y < main_.PCTools->Height();
}

void TFProgramModule::PaletteDropped(const std::string& name, int x, int y) {
  const int page = PaletteIndex(name);
  if (page >= 0 && !Commands().Window.PaletteAttached(page) && Commands().Window.OverTools(TPoint{x, y})) SetPaletteAttached(page, true);
}

void TFProgramModule::DocumentActivated() {
  ApplyActiveTool();
  if (TFFileEditor* doc = ActiveEditor()) {
    TQSScore& score = doc->Score();
    score.SetAutoVelocity(effects_.AutoVelocity);
    score.SetAutoEffect(effects_.AutoEffect);
    score.SetAutoPages(effects_.AutoPages);
  }
  UpdateActionStates();
  // The Helper follows the document in front and its open editors.
  if (help_) help_->ReportContext();
}

void TFProgramModule::HookNotebooks() {
  // The floating palettes come up with the main window, above it.
  TNotifyEvent shown = OnShow;
  OnShow = [this, shown, first = true](TObject* sender) mutable {
    if (shown) shown(sender);
    if (!first) return;
    first = false;
    for (int i = 0; i < kToolPageCount; ++i)
      if (palettes_[i] && !Commands().Window.PaletteAttached(i)) palettes_[i]->Form().Show();
  };
  // A right click on a document's tab: Close, Save, Save as, Print, Preview.
  auto* files = new TECContextMenu(this);
  files->SetName("CMFiles");
  for (const char* name : {"AClose", "ASave", "ASaveAs", "APrint", "APreview"})
    files->Item()->Add(Commands().Window.MenuItemFor(name, "CM"));
  // The context menus of the documents' trees and views.
  Commands().Score.BuildTreeMenu();
  Commands().View.BuildViewMenu();
  PCFiles->OnMouseDown = [this, files](TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbRight || !PCFiles->GetTabAt(x, y)) return;
    const TPoint at = PCFiles->ClientToScreen(TPoint{x, y});
    files->Popup(at.X, at.Y, PCFiles);
  };
  // The submenu of the selection scopes checks the scope in force.
  static constexpr const char* kScopes[] = {"MISelectSymbolsAll", "MISelectSymbolsPiece", "MISelectSymbolsPart",
                                            "MISelectSymbolsStaff", "MISelectSymbolsVoice"};
  for (const char* name : kScopes)
    if (auto* item = dynamic_cast<TECMenuItem*>(FindComponent(name))) item->SetKind(ikCheckBox);
  if (auto* scopes = dynamic_cast<TECMenuItem*>(FindComponent("MISelectSymbols")))
    scopes->OnMenuShow = [this](TObject*) {
      TFFileEditor* doc = ActiveEditor();
      for (int scope = 0; scope < 5; ++scope)
        if (auto* item = dynamic_cast<TECMenuItem*>(FindComponent(kScopes[scope])))
          item->SetChecked(doc && doc->Score().SymbolSelectScope == scope);
    };

  PCTools->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button == mbLeft) Commands().Window.ToolsMouseDown(x, y);
  };
  PCTools->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button == mbLeft) Commands().Window.ToolsMouseUp(x, y);
  };
}

void TWindowCommands::ToolsMouseDown(int x, int y) {
  main_.toolDragPage_ = -1;
  TECTabSheet* sheet = main_.PCTools->GetTabAt(x, y);
  for (int i = 0; i < kToolPageCount; ++i)
    if (sheet && main_.ToolSheets[i] == sheet && main_.Palette(i)) main_.toolDragPage_ = i;
  main_.toolDragStart_ = main_.PCTools->ClientToScreen(TPoint{x, y});
}

void TWindowCommands::ToolsMouseUp(int x, int y) {
  const int page = main_.toolDragPage_;
  main_.toolDragPage_ = -1;
  if (page < 0) return;
  auto* tool = dynamic_cast<TQSToolPage*>(&main_.palettes_[page]->Form());
  const TPoint drop = main_.PCTools->ClientToScreen(TPoint{x, y});
  // Let go over the notebook, or too near where it began, the palette stays
  // in its page.
  if (!tool || OverTools(drop) || !TQSToolPage::MovedFar(main_.toolDragStart_, drop)) return;
  // Out of its page at the size it has as a window of its own; the drag's
  // end then puts its bottom-left corner where it was let go, floats it
  // for good and keeps the place.
  const int width = tool->UndockWidth() > 0 ? tool->UndockWidth() : tool->Width();
  const int height = tool->UndockHeight() > 0 ? tool->UndockHeight() : tool->Height();
  const TRect r = Screen().PlaceInWorkArea(TRect{drop.X, drop.Y - height, drop.X + width, drop.Y});
  tool->ManualFloat(&r);
  tool->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  tool->EndDrag(main_.toolDragStart_, drop);
}

void TWindowCommands::ShowTools(bool show) {
  if (!main_.PCTools) return;
  // The height stays in the settings while the area is hidden; none kept
  // gives the area its first height.
  const int height = main_.mainSettings_.ToolsHeight > 0 ? main_.mainSettings_.ToolsHeight : TMainWindowSettings{}.ToolsHeight;
  // Bound to the window's bottom edge, the area keeps its place there while
  // it has no height and grows upwards again, the documents giving way.
  main_.PCTools->SetHeight(show ? height : 0);
  for (TFFileEditor* editor : main_.Documents()) editor->ToolsShown(main_.PCTools->Height() > 0);
}

}  // namespace qs
