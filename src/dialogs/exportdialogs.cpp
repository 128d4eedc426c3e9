/*
 * Builds, in code, the page-picture and PDF export option dialogs and the drop-down volume or pan
 * control. Each export dialog loads its saved options in its constructor and applies them to its
 * controls. Its destructor stores the controls' state back, so the values survive a cancelled
 * dialog too. Both export dialogs embed a TPageRangeChoice, whose up-downs bound the page numbers
 * until SetPageCount narrows them to the document. TFVolumeBalance raises a flag during its own
 * changes so they do not fire OnChange.
 */
#include "dialogs/exportdialogs.h"

#include <algorithm>

#include "base/strings.h"
#include "platform/comctrls.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "uikit/catalogue.h"
#include "uikit/formparts.h"
#include "uikit/messagebox.h"
#include "uikit/pictures.h"

namespace qs {

namespace {

// Upper bound for any page number until SetPageCount lowers it; it is also the settings' limit for
// FromPage and ToPage.
constexpr int kMaxPageNumber = 9999;

TRadioButton* MakeRadio(TCustomForm* form, TWinControl* parent, const char* name, int left, int top, int width) {
  // Owned by the form, so that its translation finds it by name.
  auto* button = Make<TRadioButton>(form, parent, name, left, top, width, 20);
  button->SetTabStop(true);
  return button;
}

// A track bar with its caption above and its value ("100%") beside it.
TTrackBar* MakeScale(TCustomForm* form, int left, int top, int width, int maximum, TLabel*& caption, TLabel*& value) {
  // The caption and the bar take the width less 60 pixels, which leaves room for the 52-pixel
  // value label at the right.
  caption = Make<TLabel>(form, "LScale", left, top, width - 60, 16);
  auto* bar = Make<TTrackBar>(form, "TBScale", left, top + 18, width - 60, 28);
  // Steps of 25 from 25 percent up to the given maximum (300 for pictures, 200 for PDF), starting
  // at 100.
  bar->SetMin(25);
  bar->SetMax(maximum);
  bar->SetFrequency(25);
  bar->SetPageSize(25);
  bar->SetPosition(100);
  bar->SetTabStop(true);
  value = Make<TLabel>(form, "LScalePerCent", left + width - 52, top + 22, 52, 16);
  value->SetCaption("100%");
  // The value label follows every move of the bar; position 150 shows "150%".
  bar->OnChange = [bar, value](TObject*) { value->SetCaption(std::to_string(bar->Position()) + "%"); };
  return bar;
}

}  // namespace

void TExportImageSettings::Visit(TSettingsIO& io) {
  // Each key gives its default and, for numbers, the allowed range that the header's comments
  // state; for example, Quality defaults to 30 within 20..100.
  io.Key("DoublePage", DoublePage, false);
  io.Key("PageRange", PageRange, 0, 0, 1);
  io.Key("FromPage", FromPage, 1, 1, kMaxPageNumber);
  io.Key("ToPage", ToPage, 1, 1, kMaxPageNumber);
  io.Key("PixelFormat", PixelFormat, 0, 0, 1);
  io.Key("Quality", Quality, 30, 20, 100);
  io.Key("Scale", Scale, 100, 25, 300);
}

void TPDFSettings::Visit(TSettingsIO& io) {
  io.Key("PageRange", PageRange, 0, 0, 1);
  io.Key("FromPage", FromPage, 1, 1, kMaxPageNumber);
  io.Key("ToPage", ToPage, 1, 1, kMaxPageNumber);
  // The PDF scale stops at 200, the same maximum as the PDF dialog's track bar.
  io.Key("Scale", Scale, 100, 25, 200);
  io.Key("ImagesAsJpeg", ImagesAsJpeg, true);
  io.Key("Compressed", Compressed, true);
}

// ------------------------------------------------------------ page range

TPageRangeChoice::TPageRangeChoice(TCustomForm* form, int left, int top, int width) {
  // The 74-pixel group holds both radio buttons and both edit/up-down pairs, so the dialogs place
  // their other controls below it.
  RGPageRange = Make<TGroupBox>(form, form, "RGPageRange", left, top, width, 74);
  RBAllPages = MakeRadio(form, RGPageRange, "RBAllPages", 10, 20, width - 20);
  RBPageRange = MakeRadio(form, RGPageRange, "RBPageRange", 10, 44, 82);
  LFrom = Make<TLabel>(form, RGPageRange, "LFrom", 94, 46, 27, 16);
  EFrom = Make<TEdit>(form, RGPageRange, "EFrom", 122, 43, 40, 21);
  UDFromPage = Make<TUpDown>(form, RGPageRange, "UDFromPage", 162, 43, 17, 21);
  LTo = Make<TLabel>(form, RGPageRange, "LTo", 186, 46, 24, 16);
  ETo = Make<TEdit>(form, RGPageRange, "ETo", 212, 43, 40, 21);
  UDToPage = Make<TUpDown>(form, RGPageRange, "UDToPage", 252, 43, 17, 21);
  // Both up-downs allow any page up to kMaxPageNumber until SetPageCount gives the document's
  // count.
  for (TUpDown* ud : {UDFromPage, UDToPage}) {
    ud->Min = 1;
    ud->Max = kMaxPageNumber;
  }
  UDFromPage->SetAssociate(EFrom);
  UDToPage->SetAssociate(ETo);
  UDFromPage->SetPosition(1);
  UDToPage->SetPosition(1);
  for (TEdit* e : {EFrom, ETo}) e->SetTabStop(true);
  RBAllPages->SetChecked(true);
  // Using To's arrows selects "Pages from .. to ..". If To drops below From, From follows it: From
  // 5 with To stepped down to 4 makes From 4.
  UDToPage->OnClick = [this](TObject*, TUDBtnType) {
    if (ToPage() < FromPage()) UDFromPage->SetPosition(ToPage());
    RBPageRange->SetChecked(true);
  };
  // The mirror of To's handler: if From passes To, To is raised to it.
  UDFromPage->OnClick = [this](TObject*, TUDBtnType) {
    if (ToPage() < FromPage()) UDToPage->SetPosition(FromPage());
    RBPageRange->SetChecked(true);
  };
}

void TPageRangeChoice::SetPageCount(int n) {
  // Every page of the score may begin and end the range; with all pages
  // chosen the range shows them all, to start from when a range is chosen.
  UDFromPage->Max = std::max(1, n);
  UDToPage->Max = std::max(1, n);
  // With All pages chosen, the range is reset to the whole document; 12 pages give 1 to 12.
  if (PageRange() == 0) {
    UDFromPage->SetPosition(1);
    UDToPage->SetPosition(UDToPage->Max);
  }
  // A saved range beyond the new count is pulled in: To 20 with 12 pages becomes 12.
  UDFromPage->SetPosition(std::min(FromPage(), UDFromPage->Max));
  UDToPage->SetPosition(std::min(ToPage(), UDToPage->Max));
}

int TPageRangeChoice::PageRange() const { return RBPageRange->Checked() ? 1 : 0; }

void TPageRangeChoice::SetPageRange(int range) { (range == 1 ? RBPageRange : RBAllPages)->SetChecked(true); }

int TPageRangeChoice::FromPage() const {
  // Reads the typed text, not the up-down, so an edited number counts; the up-down's position is
  // passed to StrToIntSafe as the fallback, and the result is clamped to the bounds, so "0" gives
  // 1.
  return std::clamp(StrToIntSafe(Trim(EFrom->Text()), UDFromPage->Position()), UDFromPage->Min, UDFromPage->Max);
}

int TPageRangeChoice::ToPage() const {
  return std::clamp(StrToIntSafe(Trim(ETo->Text()), UDToPage->Position()), UDToPage->Min, UDToPage->Max);
}

void TPageRangeChoice::SetPages(int from, int to) {
  // Called from the constructors before SetPageCount, when the bounds are still 1..kMaxPageNumber.
  UDFromPage->SetPosition(std::clamp(from, UDFromPage->Min, UDFromPage->Max));
  UDToPage->SetPosition(std::clamp(to, UDToPage->Min, UDToPage->Max));
}

// ------------------------------------------------------------ TFExportSetting

namespace {
// Settings keys under which each dialog's position and size are kept.
constexpr const char* kExportPlace = "ExportSettingForm";
constexpr const char* kPDFPlace = "PDFSettingForm";
}  // namespace

TFExportSetting::TFExportSetting(TComponent* owner, TSettings* settings)
    : TForm(owner), Range(this, 8, 8, 288), settings_(settings) {
  SetName("FExportSetting");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(304);
  SetClientHeight(316);
  CBDoublePage = Make<TCheckBox>(this, "CBDoublePage", 16, 88, 280, 20);
  CBDoublePage->SetTabStop(true);
  RGFormat = Make<TGroupBox>(this, "RGFormat", 8, 114, 288, 48);
  RB8Bit = MakeRadio(this, RGFormat, "RB8Bit", 10, 20, 130);
  RB24Bit = MakeRadio(this, RGFormat, "RB24Bit", 146, 20, 130);
  LQuality = Make<TLabel>(this, "LQuality", 8, 170, 288, 16);
  TBQuality = Make<TTrackBar>(this, "TBQuality", 8, 188, 288, 28);
  TBQuality->SetMin(20);
  TBQuality->SetMax(100);
  TBQuality->SetFrequency(10);
  TBQuality->SetPageSize(10);
  TBQuality->SetTabStop(true);
  TBQuality->OnChange = [this](TObject*) { ShowQuality(); };
  TBScale = MakeScale(this, 8, 224, 288, 300, LScale, LScalePerCent);
  BBOk = MakeOkButton(this, 140, 282);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 221, 282);
  ApplySkinTemplate(*this, skinkind::Normal);
  FLExportSetting = MakeFormLanguage(this, "FLExportSetting");

  TExportImageSettings options;
  // Without settings, options keep the defaults set by their constructor.
  if (settings_) settings_->Load(options);
  CBDoublePage->SetChecked(options.DoublePage);
  Range.SetPageRange(options.PageRange);
  Range.SetPages(options.FromPage, options.ToPage);
  (options.PixelFormat == 1 ? RB24Bit : RB8Bit)->SetChecked(true);
  TBQuality->SetPosition(options.Quality);
  TBScale->SetPosition(options.Scale);
  // The percent label is written directly so it shows the loaded scale, for example "150%".
  LScalePerCent->SetCaption(std::to_string(options.Scale) + "%");
  // The quality caption must show the loaded position, not the track bar's starting one.
  ShowQuality();
  RestoreFormPlace(*this, settings_, kExportPlace);
}

TFExportSetting::~TFExportSetting() {
  // Kept also after Cancel, for the next export.
  if (settings_) {
    TExportImageSettings options;
    options.DoublePage = GetDoublePage();
    options.PageRange = GetPageRange();
    options.FromPage = GetFromPage();
    options.ToPage = GetToPage();
    options.PixelFormat = GetPixelFormat();
    options.Quality = GetQuality();
    options.Scale = GetScale();
    settings_->Store(options);
    // Stored together with the options, so the next dialog opens where this one was closed.
    StoreFormBounds(*this, settings_, kExportPlace);
  }
}

void TFExportSetting::ShowQuality() {
  // Message 0 is the caption's format, with one string placeholder for the quality; without a form
  // language, the global catalogue's message for the form is used.
  const std::string format = FLExportSetting ? FLExportSetting->GetMessage(0) : LanguageMessage("FExportSetting", 0);
  LQuality->SetCaption(Format(format.c_str(), std::to_string(TBQuality->Position()).c_str()));
}

void TFExportSetting::SetOptionsVisible(int flags) {
  // Flags 3 show both groups, 2 only the quality, 1 only the format, and 0 neither.
  LQuality->SetVisible((flags & 2) != 0);
  TBQuality->SetVisible((flags & 2) != 0);
  RGFormat->SetVisible((flags & 1) != 0);
}

// 0 is 8 bits and 1 is 24 bits, matching the stored PixelFormat.
int TFExportSetting::GetPixelFormat() const { return RB24Bit->Checked() ? 1 : 0; }
int TFExportSetting::GetQuality() const { return TBQuality->Position(); }
int TFExportSetting::GetScale() const { return TBScale->Position(); }
bool TFExportSetting::GetDoublePage() const { return CBDoublePage->Checked(); }

// ------------------------------------------------------------ TFPDFSetting

TFPDFSetting::TFPDFSetting(TComponent* owner, TSettings* settings)
    : TForm(owner), Range(this, 8, 8, 288), settings_(settings) {
  SetName("FPDFSetting");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(304);
  SetClientHeight(220);
  // The scale sits right below the page range group; the PDF dialog has no format or quality.
  TBScale = MakeScale(this, 8, 88, 288, 200, LScale, LScalePerCent);
  CBImagesAsJpeg = Make<TCheckBox>(this, "CBImagesAsJpeg", 16, 140, 280, 20);
  CBCompressed = Make<TCheckBox>(this, "CBCompressed", 16, 162, 280, 20);
  for (TCheckBox* box : {CBImagesAsJpeg, CBCompressed}) box->SetTabStop(true);
  BBOk = MakeOkButton(this, 140, 188);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 221, 188);
  ApplySkinTemplate(*this, skinkind::Normal);
  FLPDFSetting = MakeFormLanguage(this, "FLPDFSetting");

  TPDFSettings options;
  if (settings_) settings_->Load(options);
  Range.SetPageRange(options.PageRange);
  Range.SetPages(options.FromPage, options.ToPage);
  TBScale->SetPosition(options.Scale);
  LScalePerCent->SetCaption(std::to_string(options.Scale) + "%");
  CBImagesAsJpeg->SetChecked(options.ImagesAsJpeg);
  CBCompressed->SetChecked(options.Compressed);
  RestoreFormPlace(*this, settings_, kPDFPlace);
}

TFPDFSetting::~TFPDFSetting() {
  // As in the picture dialog, the options are kept even after Cancel.
  if (settings_) {
    TPDFSettings options;
    options.PageRange = GetPageRange();
    options.FromPage = GetFromPage();
    options.ToPage = GetToPage();
    options.Scale = GetScale();
    options.ImagesAsJpeg = GetImagesAsJpeg();
    options.Compressed = GetCompressed();
    settings_->Store(options);
    StoreFormBounds(*this, settings_, kPDFPlace);
  }
}

int TFPDFSetting::GetScale() const { return TBScale->Position(); }
bool TFPDFSetting::GetImagesAsJpeg() const { return CBImagesAsJpeg->Checked(); }
bool TFPDFSetting::GetCompressed() const { return CBCompressed->Checked(); }

// ------------------------------------------------------------ TFVolumeBalance

TFVolumeBalance::TFVolumeBalance(TComponent* owner) : TForm(owner) {
  SetName("FVolumeBalance");
  SetBorderStyle(bsNone);
  SetClientWidth(86);
  SetClientHeight(54);
  // KeyPreview lets the form's OnKeyDown see Escape before the focused control does.
  KeyPreview = true;
  // The controls stand 2 pixels inside the edge.
  TBValue = Make<TTrackBar>(this, "TBValue", 2, 2, 82, 26);
  TBValue->SetMin(0);
  // MIDI values run 0..127; the bar starts in the middle at 63.
  TBValue->SetMax(127);
  TBValue->SetFrequency(16);
  TBValue->SetPageSize(8);
  TBValue->SetPosition(63);
  CBLock = Make<TCheckBox>(this, "CBLock", 4, 30, 80, 20);
  FLVolumeBalance = MakeFormLanguage(this, "FLVolumeBalance");
  // Moving the bar by hand checks the lock box, so the value counts as set. setting_ stops the
  // box's OnClick from adding a second OnChange, so one move gives one notification.
  TBValue->OnChange = [this](TObject*) {
    // Ignores moves made by SetValue or by this handler itself.
    if (setting_) return;
    setting_ = true;
    CBLock->SetChecked(true);
    setting_ = false;
    if (OnChange) OnChange(this, Value());
  };
  CBLock->OnClick = [this](TObject*) {
    // Checking or clearing the box by hand reports the value, which is -1 when cleared.
    if (!setting_ && OnChange) OnChange(this, Value());
  };
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_ESCAPE) {
      key = 0;
      Close();
    }
  };
  // Clicking outside the drop-down closes it.
  OnDeactivate = [this](TObject*) { Close(); };
}

void TFVolumeBalance::SetValue(int value) {
  setting_ = true;
  // For example, -1 gives track 63 with the box cleared, and 200 gives 127 with the box checked.
  TBValue->SetPosition(value < 0 ? 63 : std::min(value, 127));
  CBLock->SetChecked(value >= 0);
  setting_ = false;
}

int TFVolumeBalance::Value() const { return CBLock->Checked() ? TBValue->Position() : -1; }

void RegisterExportDialogForms() {
  RegisterForm("FExportSetting", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFExportSetting>(nullptr, nullptr);
    // A sample with five pages and both option groups shown.
    form->SetPageCount(5);
    form->SetOptionsVisible(3);
    return form;
  });
  RegisterForm("FPDFSetting", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFPDFSetting>(nullptr, nullptr);
    form->SetPageCount(5);
    return form;
  });
  RegisterForm("FVolumeBalance", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFVolumeBalance>(nullptr);
    // 100 checks the box with the track at 100.
    form->SetValue(100);
    return form;
  });
}

}  // namespace qs
