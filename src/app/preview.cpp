/*
 * Print preview form that shows one score in a TQSWindow in preview style. Its tool bar holds
 * buttons for one or two pages per row, a zoom list, and a row of menu buttons for the page
 * commands, printing and closing. The form previews every key, so Esc, +/- and the action
 * shortcuts work while the view has focus. ShowPreview shows it modally on a document's score.
 * RegisterPreviewForms registers a variant that owns a new score of its own. The pages-per-row
 * choice and the bounds are stored in the settings when the form is destroyed.
 */
#include "app/preview.h"

#include <algorithm>
#include <memory>

#include "app/fileeditor.h"
#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "app/pageviewer.h"
#include "app/printing.h"
#include "base/strings.h"
#include "platform/actions.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "score/score.h"
#include "uikit/formparts.h"
#include "uikit/menu.h"
#include "view/window.h"

namespace qs {

namespace {

// Height of the tool bar and of the menu row's buttons.
constexpr int kToolsHeight = 28;
// The +/- keys change the zoom by kZoomStep. A step up applies only below kZoomMax, and a step
// down only above kZoomMin.
constexpr int kZoomStep = 25, kZoomMin = 25, kZoomMax = 1000;
// The zoom list after its two fitted entries.
constexpr int kScales[] = {50, 75, 100, 150, 200};
constexpr uint32_t kYellow = 0x00FFFF;  // $BBGGRR
// Message indexes in FLPreview, and also the indexes of the two fitted entries at the head of
// CBScale.
enum TPreviewMessage { kByWidth = 0, kByHeight = 1 };

}  // namespace

// PageCount is stored as the Down state of the one-page button, so true means one page per row.
void TPreviewSettings::Visit(TSettingsIO& io) { io.Key("PageCount", PageCount, true); }

TFPreviewModule::TFPreviewModule(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetName("FPreviewModule");
  // Most of the screen: a page fitted to the height is then read easily.
  const TRect area = Screen().WorkAreaRect();
  // Example: a 1920 x 1040 work area gives width min(1000, 1728) = 1000 and height max(400, 936) =
  // 936.
  SetBounds(area.Left, area.Top, std::min(1000, area.Width() * 9 / 10), std::max(400, area.Height() * 9 / 10));
  SetPosition(poScreenCenter);
  KeyPreview = true;
  ApplySkinTemplate(*this, skinkind::Normal);
  // MakeMenu attaches the actions, so they come first. FillScales reads FLPreview's messages.
  // Restored bounds override the computed ones.
  MakeActions();
  MakeToolBar();
  MakeMenu();
  MakeView();
  FLPreview = MakeFormLanguage(this, "FLPreview");
  FillScales();
  ConnectHandlers();
  if (settings_) settings_->RestoreBounds(*this, TPreviewSettings::kSection);
}

void TFPreviewModule::MakeActions() {
  ALPreview = new TActionList(this);
  ALPreview->SetName("ALPreview");
  // Each action joins ALPreview. A null run gives an action that does nothing when executed.
  auto action = [this](const char* name, uint16_t shortCut, std::function<void()> run) {
    auto* a = new TAction(this);
    a->SetName(name);
    a->ShortCut = shortCut;
    a->SetActionList(ALPreview);
    a->OnExecute = [run = std::move(run)](TObject*) {
      if (run) run();
    };
    return a;
  };
  APrint = action("APrint", ShortCut('P', ssCtrl), [this] {
    if (score_) PrintScore(*score_, title_);
  });
  // Named for the menu; printing asks its settings in its own dialog.
  APrintSettings = action("APrintSettings", 0, nullptr);
  APrintSettings->SetVisible(false);
  AFirst = action("AFirst", ShortCut(VK_HOME, 0), [this] { FirstPage(); });
  APrev = action("APrev", ShortCut(VK_PRIOR, 0), [this] { PrevPage(); });
  ANext = action("ANext", ShortCut(VK_NEXT, 0), [this] { NextPage(); });
  ALast = action("ALast", ShortCut(VK_END, 0), [this] { LastPage(); });
}

void TFPreviewModule::MakeToolBar() {
  MakeControls(*this, {
      Row(PTools, "PTools", 0, 0, 760, kToolsHeight),
      Row(CBOnePage, "CBOnePage", 2, 2, 90, 24).In(PTools),
      Row(CBTwoPage, "CBTwoPage", 94, 2, 90, 24).In(PTools),
      Row(CBScale, "CBScale", 190, 3, 100, 22).In(PTools),
      Row(MMPreview, "MMPreview", 296, 0, 460, kToolsHeight).In(PTools),
  });
  PTools->SetAlign(alTop);
  PTools->SetBevelOuter(bvNone);
  // Sharing GroupIndex 1 lets only one of the two buttons stay down.
  for (TSpeedButton* b : {CBOnePage, CBTwoPage}) {
    b->GroupIndex = 1;
    b->Flat = true;
  }
  CBScale->SetStyle(csDropDownList);
}

// The page commands as a row of buttons beside the tool bar's own.
void TFPreviewModule::MakeMenu() {
  TECMenuItem* root = MMPreview->Item();
  root->SetOrientation(ioHorizontal);
  root->SetMenuStyle(msToolbar);
  root->SetButtonHeight(kToolsHeight);
  root->SetColor(clBtnFace);
  const std::pair<const char*, TAction*> items[] = {{"MIFirstPage", AFirst}, {"MIPrevPage", APrev},
                                                    {"MINextPage", ANext},   {"MILastPage", ALast},
                                                    {"MIPrint", APrint},     {"MIExit", nullptr}};
  // MIExit has no action, and its click closes the form.
  for (const auto& [name, a] : items) {
    auto* item = new TECMenuItem(this);
    item->SetName(name);
    if (a) item->SetAction(a);
    else item->OnClick = [this](TObject*) { Close(); };
    root->Add(item);
  }
}

void TFPreviewModule::MakeView() {
  QSPreview = new TQSWindow(this);
  QSPreview->SetName("QSPreview");
  QSPreview->SetAlign(alClient);
  QSPreview->SetParent(this);
  QSPreview->Style = wsPreview;
  QSPreview->Rule.Visible = false;
  QSPreview->SetCursorColor(kYellow);
  QSPreview->SetDataStyle(dsAll);
}

// The zoom list: the two fitted entries in the form's language, then the
// percentages.
void TFPreviewModule::FillScales() {
  // Item 0 fits the width and item 1 fits the height. Items 2 onward are kScales in order, and
  // ApplyScale relies on this order.
  TStringList scales{FLPreview->GetMessage(kByWidth), FLPreview->GetMessage(kByHeight)};
  for (int percent : kScales) scales.Add(std::to_string(percent) + "%");
  CBScale->SetItems(scales);
}

void TFPreviewModule::ConnectHandlers() {
  CBOnePage->OnClick = [this](TObject*) { SetPagesPerRow(1); };
  CBTwoPage->OnClick = [this](TObject*) { SetPagesPerRow(2); };
  CBScale->OnChange = [this](TObject*) { ApplyScale(CBScale->ItemIndex()); };
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { KeyDown(key, shift); };
  OnShow = [this](TObject*) {
    TPreviewSettings stored;
    if (settings_) settings_->Load(stored);
    // A stored PageCount shows one page per row, otherwise two.
    SetPagesPerRow(stored.PageCount ? 1 : 2);
  };
}

TFPreviewModule::~TFPreviewModule() {
  if (settings_) {
    settings_->StoreBounds(*this, TPreviewSettings::kSection);
    TPreviewSettings stored;
    // Loading first keeps the other stored values when PageCount is written.
    settings_->Load(stored);
    settings_->Set(stored, &TPreviewSettings::PageCount, CBOnePage->Down());
  }
  // The view goes before the score it shows may go.
  if (score_) QSPreview->SetScore(nullptr);
}

void TFPreviewModule::SetScore(TQSScore* score, const std::string& title) {
  score_ = score;
  title_ = title;
  QSPreview->SetScore(score);
  // With no score, printing and the page actions are disabled.
  APrint->SetEnabled(score != nullptr);
  UpdatePageActions();
}

int TFPreviewModule::PageCount() const { return score_ ? score_->LaidOutPages : 0; }

int TFPreviewModule::CurrentPage() const { return QSPreview->ShownPage(); }

void TFPreviewModule::GotoPage(int index) {
  // Example: with 5 pages, index 7 becomes 4. With no pages the view does not move, but the
  // actions are still updated.
  if (PageCount() > 0) QSPreview->GotoPage(std::clamp(index, 0, PageCount() - 1));
  UpdatePageActions();
}

void TFPreviewModule::FirstPage() { GotoPage(0); }
// Steps by a whole row. Example: two per row from page 2, PrevPage goes to 0.
void TFPreviewModule::PrevPage() { GotoPage(CurrentPage() - QSPreview->Geometry().PagePerHorz()); }
void TFPreviewModule::NextPage() { GotoPage(CurrentPage() + QSPreview->Geometry().PagePerHorz()); }
void TFPreviewModule::LastPage() {
  // The first page of the last row.
  const int perRow = QSPreview->Geometry().PagePerHorz();
  // Example: 5 pages at 2 per row gives 2 * (4 / 2) = 4. 6 pages gives 2 * (5 / 2) = 4, the row
  // holding pages 4 and 5.
  GotoPage(perRow * ((PageCount() - 1) / perRow));
}

void TFPreviewModule::SetPagesPerRow(int pages) {
  (pages == 2 ? CBTwoPage : CBOnePage)->SetDown(true);
  // The current page is taken before the layout changes and shown again afterwards, clamped. The
  // zoom goes back to fitting the height.
  const int page = CurrentPage();
  QSPreview->SetPagePerHorz(pages);
  CBScale->SetItemIndex(1);
  ApplyScale(1);
  GotoPage(page);
}

void TFPreviewModule::ApplyScale(int item) {
  // Any other item, such as -1 with nothing chosen, leaves the zoom as it is.
  if (item == 0) QSPreview->ZoomToPageWidth();
  else if (item == 1) QSPreview->ZoomToPageHeight();
  else if (item >= 2 && item < 2 + static_cast<int>(std::size(kScales))) QSPreview->SetZoom(kScales[item - 2]);
}

void TFPreviewModule::UpdatePageActions() {
  const int page = CurrentPage();
  const bool back = score_ && page > 0, forward = score_ && page < PageCount() - 1;
  AFirst->SetEnabled(back);
  APrev->SetEnabled(back);
  ANext->SetEnabled(forward);
  ALast->SetEnabled(forward);
}

void TFPreviewModule::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    // Setting key to 0 marks the key as handled.
    key = 0;
    Close();
    return;
  }
  if (key == VK_ADD || key == VK_SUBTRACT) {
    const int zoom = QSPreview->Zoom;
    if (key == VK_ADD && zoom < kZoomMax) QSPreview->SetZoom(zoom + kZoomStep);
    if (key == VK_SUBTRACT && zoom > kZoomMin) QSPreview->SetZoom(zoom - kZoomStep);
    key = 0;
    return;
  }
  // Other keys are matched against the actions' shortcuts, so the page keys work wherever the
  // focus is.
  const uint16_t pressed = ShortCut(key, shift);
  for (TAction* a : {APrint, AFirst, APrev, ANext, ALast})
    if (a->ShortCut == pressed) {
      a->Execute();
      key = 0;
      return;
    }
}

void ShowPreview(TQSScore& score, const std::string& title, TSettings* settings) {
  // The form lives on this frame and is destroyed when ShowModal returns, which stores its
  // settings.
  TFPreviewModule preview(nullptr, settings);
  {
    // The busy cursor shows only while the score is set.
    TBusyCursor busy;
    preview.SetScore(&score, title);
  }
  preview.ShowModal();
}

void TFileCommands::APreviewExecute() {
  if (TFFileEditor* doc = main_.ActiveEditor()) ShowPreview(doc->Score(), doc->Title(), main_.settings_);
}

void RegisterPreviewForms() {
  RegisterForm("FPreviewModule", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    // Shows a new score that it owns, with one page per row.
    struct TOwnScorePreview : TFPreviewModule {
      TOwnScorePreview() : TFPreviewModule(nullptr, nullptr), Score(std::make_unique<TQSScore>()) {
        MakeNewScore(*Score);
        SetScore(Score.get(), "");
        SetPagesPerRow(1);
      }
      // The preview lets go of the score before its controls and the score
      // go; the base then finds no score to let go of.
      ~TOwnScorePreview() override {
        SetScore(nullptr, "");
        BeginDestroy();
      }
      std::unique_ptr<TQSScore> Score;
    };
    return std::make_unique<TOwnScorePreview>();
  });
}

}  // namespace qs
