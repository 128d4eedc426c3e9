/*
 * Builds the program's splash window and its About box. Both are borderless forms that show the
 * same picture and are cut to the same outline. LoadAboutPicture looks for the picture beside the
 * program first, then among its resources. AboutOutline turns a window size into a polygon of four
 * rounded corners plus an arch on the top edge, and ApplyOutline sets it as the window region
 * where the platform can shape windows. The splash ignores keys, clicks and deactivation until
 * TLogoSplash::SetClosable marks it closable and arms a short timer that closes it, while
 * InstallAboutSplash and RegisterAboutForms hand factories for both forms to the rest of the
 * program.
 */
#include "app/about.h"

#include <cmath>

#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "platform/bitmap.h"
#include "platform/extctrls.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/stdctrls.h"
#include "platform/timers.h"
#include "uikit/formparts.h"
#include "uikit/pictures.h"

namespace qs {

namespace {

constexpr int kBodyTop = 79;       // the rounded body begins here
constexpr int kCornerRadius = 20;  // corner ellipses of 40 x 40
// The ornament on the body's top edge, left to right: a pointed arch.
constexpr TPoint kOrnament[] = {{431, 79}, {431, 44}, {440, 30}, {452, 18}, {466, 1},
                                {480, 18}, {493, 30}, {502, 44}, {502, 79}};
// Index of the form language's message that formats the version caption.
enum TAboutMessage { kVersion = 0 };
// How long the splash stays once the main window shows.
constexpr int kSplashAfterMainMs = 250;

// A quarter circle of corner points from angle a0 to a1 (degrees, y down).
void Arc(std::vector<TPoint>& points, int cx, int cy, int a0, int a1) {
  // Seven points per quarter circle, 15 degrees apart. For the top-left corner, centre (20, 99)
  // from 180 to 270 degrees runs from (0, 99) to (20, 79), since y grows downward and 270 degrees
  // points up.
  constexpr int kSteps = 6;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = (a0 + (a1 - a0) * i / static_cast<double>(kSteps)) * M_PI / 180;
    points.push_back({cx + static_cast<int>(std::lround(kCornerRadius * std::cos(a))),
                      cy + static_cast<int>(std::lround(kCornerRadius * std::sin(a)))});
  }
}

// Without shaping, the form keeps its plain rectangle.
void ApplyOutline(TCustomForm& form) {
  if (WindowShapingAvailable()) form.SetWindowRegion(AboutOutline(form.Width(), form.Height()));
}

}  // namespace

// Points run clockwise on screen: the top-left corner ending on the body top, the arch, then the
// other three corners, so everything above kBodyTop except the arch is cut away. The arch is added
// only when width is at least 502 + 20 = 522, so the top-right corner, which starts at width - 20,
// never begins left of the arch's last point.
std::vector<TPoint> AboutOutline(int width, int height) {
  const int r = kCornerRadius;
  std::vector<TPoint> points;
  Arc(points, r, kBodyTop + r, 180, 270);  // top-left corner
  // The ornament only where the window is wide enough for it.
  if (width >= kOrnament[std::size(kOrnament) - 1].X + r)
    for (const TPoint& p : kOrnament) points.push_back(p);
  // Runs from (width - 20, 79) down to (width, 99).
  Arc(points, width - r, kBodyTop + r, 270, 360);
  Arc(points, width - r, height - r, 0, 90);
  Arc(points, r, height - r, 90, 180);
  return points;
}

// An empty result from the resource search means no picture, and the caller gets null.
std::unique_ptr<TBitmap> LoadAboutPicture() {
  // Beside the program first, where a user may have put a picture of
  // their own, then among the program's resources.
  std::string path = platform::ProgramDir() + kAboutPicture;
  if (!FileExists(path)) path = platform::FindResource(kAboutPicture);
  return path.empty() ? nullptr : LoadPictureFile(path);
}

// ------------------------------------------------------------ splash

TFLogoModule::TFLogoModule(TComponent* owner, const std::string& picture)
    : TForm(owner), picture_(picture.empty() ? LoadAboutPicture() : LoadPictureFile(picture)) {
  // An empty picture name loads the default About picture; any other name loads that file.
  SetName("FLogoModule");
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  // The default size holds only when no picture loaded; with a picture, the form takes the
  // picture's size, which the centring below reads back through Width() and Height(). Example: a
  // 1920 x 1040 work area at the origin and a 600 x 400 picture put the form at (660, 280).
  SetBounds(0, 0, kAboutWidth, kAboutHeight);
  if (picture_) SetBounds(0, 0, picture_->Width(), picture_->Height());
  // Centred, a little above the middle.
  const TRect area = Screen().WorkAreaRect();
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2 - 40, Width(),
            Height());
  DefaultCloseAction = caHide;
  ApplyOutline(*this);
  // All three handlers go through CloseIfClosable, so the splash stays up during start-up and
  // answers only once TLogoSplash::SetClosable has run.
  OnKeyDown = [this](TObject*, uint16_t&, TShiftState) { CloseIfClosable(); };
  OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { CloseIfClosable(); };
  OnDeactivate = [this](TObject*) { CloseIfClosable(); };
}

TFLogoModule::~TFLogoModule() = default;

void TFLogoModule::CloseIfClosable() {
  if (Closable) Close();
}

void TFLogoModule::Paint() {
  if (picture_) Canvas().Draw(0, 0, *picture_);
}

TLogoSplash::TLogoSplash(std::unique_ptr<TFLogoModule> form) : form_(std::move(form)) {
  // It never takes the keyboard from the windows being made.
  form_->SetNoActivate(true);
  // The splash shows as soon as it is constructed and lives as long as form_.
  form_->Show();
}

TLogoSplash::~TLogoSplash() = default;

void TLogoSplash::SetClosable() {
  // A second call returns here, so only one timer is ever made.
  if (form_->Closable) return;
  form_->Closable = true;
  timer_ = std::make_unique<TTimer>(nullptr);
  timer_->SetInterval(kSplashAfterMainMs);
  timer_->OnTimer = [this](TObject*) {
    // Disabling the timer first makes the close happen on one tick only.
    timer_->SetEnabled(false);
    form_->Close();
  };
}

bool TLogoSplash::Visible() const { return form_->Visible(); }

void TLogoSplash::Close() { form_->Close(); }

void InstallAboutSplash() {
  SetSplashFactory([](const std::string& picture) -> std::unique_ptr<TSplash> {
    auto form = std::make_unique<TFLogoModule>(nullptr, picture);
    // When no picture loaded there is no splash at all: the factory returns null and the form is
    // dropped.
    if (!form->HasPicture()) return nullptr;
    return std::make_unique<TLogoSplash>(std::move(form));
  });
}

// ------------------------------------------------------------ About

TFAboutModule::TFAboutModule(TComponent* owner) : TForm(owner) {
  SetName("FAboutModule");
  SetBorderStyle(bsNone);
  SetPosition(poScreenCenter);
  SetClientWidth(kAboutWidth);
  SetClientHeight(kAboutHeight);
  KeyPreview = true;
  Image = Make<TImage>(this, "Image", 0, 0, kAboutWidth, kAboutHeight);
  // The picture's pixels are copied row by row into the image, and the client area and the image
  // both take the picture's size, replacing the defaults set above.
  if (std::unique_ptr<TBitmap> picture = LoadAboutPicture()) {
    Image->Picture().SetSize(picture->Width(), picture->Height());
    for (int y = 0; y < picture->Height(); ++y)
      std::copy_n(picture->ScanLine(y), picture->Width(), Image->Picture().ScanLine(y));
    SetClientWidth(picture->Width());
    SetClientHeight(picture->Height());
    Image->SetBounds(0, 0, picture->Width(), picture->Height());
  }
  LVersion = Make<TLabel>(this, "LVersion", 40, ClientHeight() - 64, 300, 18);
  LCopyright = Make<TLabel>(this, "LCopyright", 40, ClientHeight() - 42, 420, 18);
  for (TLabel* label : {LVersion, LCopyright}) label->SetColor(RGB(250, 247, 238));
  FLAboutModule = MakeFormLanguage(this, "FLAboutModule");
#ifdef QS_VERSION
  // A build can define QS_VERSION; otherwise the caption shows the fallback version.
  const char* version = QS_VERSION;
#else
  const char* version = "4";
#endif
  LVersion->SetCaption(Format(FLAboutModule->GetMessage(kVersion).c_str(), version));
  // Any key and any click close it.
  auto close = [this](TObject*, TMouseButton, TShiftState, int, int) { Close(); };
  OnMouseDown = close;
  Image->OnMouseDown = close;
  LVersion->OnMouseDown = close;
  LCopyright->OnMouseDown = close;
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    key = 0;
    Close();
  };
  // The outline is applied last, once the size is final, because it is computed from Width() and
  // Height().
  ApplyOutline(*this);
}

void THelpCommands::AAboutExecute() {
  // The form is local and shown modally, so the command returns only after the box closes.
  TFAboutModule about(nullptr);
  about.InfoMode = true;
  about.ShowModal();
}

void RegisterAboutForms() {
  // The factory ignores its string argument and always builds a fresh About box.
  RegisterForm("FAboutModule", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFAboutModule>(nullptr);
  });
}

}  // namespace qs
