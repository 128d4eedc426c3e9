/*
 * Two small stay-on-top windows share the file-scope pointers host, helper and news: the Helper
 * shows the XML help topics of the context path the program reports and moves beside the calling
 * form, and the news window shows an RSS feed taken from the cache or from the shipped resources.
 * Link clicks in either window go through ResolveHelpLink, which rejects hidden or invalid
 * characters and then picks an action by scheme and by where the click came from. FollowHelpLink
 * then opens the browser or a help page, or asks the host to start a lesson or run a command. Each
 * window clears its global pointer in its destructor, and only the window that pointer names frees
 * itself on close. OpenHelper registers ShowContextInHelper so that reported contexts reach the
 * open Helper.
 */
#include "help/helperwindow.h"

#include <algorithm>
#include <memory>

#include "base/safefile.h"
#include "base/strings.h"
#include "base/text.h"
#include "help/rssreader.h"
#include "help/xmlhelp.h"
#include "platform/desktop.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/stdctrls.h"
#include "uikit/catalogue.h"
#include "uikit/formparts.h"
#include "uikit/settings.h"

namespace qs {

namespace {

constexpr TColor kPaletteGrey = 0xF1EEEC;  // red 236, green 238, blue 241
constexpr TColor kNavy = 0x800000;
constexpr const char* kHelperSection = "HelperModule";
constexpr const char* kNewsSection = "NewsModule";
constexpr const char* kFeedStem = "music_notation_software";
constexpr size_t kMaxLinkArgument = 100;
// A callerLeft at or below this value means "do not move the window"; the constructor passes it so
// the restored place is kept.
constexpr int kNoPlacement = -1000;

// The one host and the one window of each kind, or null; a destructor resets its pointer only when
// the pointer names that window.
THelperHost* host = nullptr;
TFHelperModule* helper = nullptr;
TFNewsModule* news = nullptr;

// Case-insensitive prefix test; a string shorter than the prefix never matches.
bool StartsWithText(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// Bottom row shared by both windows: the viewer fills the window above
// a separator and the check box.
void LayOutChildren(TForm& form, TControl* viewer, TControl* separator, TControl* check) {
  // Example for the Helper's 224×261 client area: viewer at (4,2) sized 216×237, separator at y
  // 241 with width 214, check box at y 244. These are the values the constructor uses. std::max
  // keeps sizes from going negative in tiny windows.
  const int w = form.ClientWidth(), h = form.ClientHeight();
  if (viewer) viewer->SetBounds(4, 2, std::max(w - 8, 0), std::max(h - 24, 0));
  if (separator) separator->SetBounds(5, h - 20, std::max(w - 10, 0), 2);
  // The check box keeps its left edge and size here; only its top follows the height.
  if (check) check->SetBounds(check->Left(), h - 17, check->Width(), check->Height());
}

// Declared here because SetHelperHost, above the definition, hands it on as the context view.
void ShowContextInHelper(bool recreate, int left, int width);

// The check box below the page, in navy.
TCheckBox* MakeBottomCheck(TForm* form, int top, int width) {
  // The fixed height of 17 matches the h - 17 top that LayOutChildren gives it.
  TCheckBox* check = Make<TCheckBox>(form, "CBCancel", 4, top, width, 17);
  TFont f = check->Font();
  f.Color = kNavy;
  check->SetFont(f);
  return check;
}

}  // namespace

void SetHelperHost(THelperHost* h) {
  host = h;
  // A null host also clears the context view, so reported contexts no longer reach the Helper.
  SetHelperContextView(h ? THelperContextView(ShowContextInHelper) : THelperContextView());
}

// ------------------------------------------------------------------ links

TLinkTarget ResolveHelpLink(const std::string& ref, TLinkSource source) {
  const std::string r = Trim(ref);
  // A link is one plain line of what it shows: a line break, a separator
  // or another control character inside it, one that turns the direction
  // of what follows (from a feed anyone may write, to hand the browser a
  // second line or show one address and open another) or bytes that are no
  // UTF-8 never reach the browser.
  for (size_t i = 0; i < r.size();) {
    const size_t at = i;
    const char32_t cp = NextCodePoint(r, i);
    // NextCodePoint advances i. A U+FFFD whose source bytes are not its own UTF-8 encoding marks
    // bytes that failed to decode, while a literal U+FFFD in the text passes.
    const bool replaced = cp == 0xFFFD && r.compare(at, i - at, "\xEF\xBF\xBD") != 0;
    if (replaced || IsInvisibleControl(cp)) return {};
  }
  // Web links are allowed from both sources, and the argument is the whole trimmed link.
  if (StartsWithText(r, "http://") || StartsWithText(r, "https://")) return {TLinkAction::Web, r};
  // Feed links end here, so a feed can never open help pages, lessons or commands.
  if (source != TLinkSource::Help) return {};
  auto rest = [&](size_t n) { return Trim(r.substr(n, kMaxLinkArgument)); };
  if (StartsWithText(r, "chm://")) return {TLinkAction::HelpPage, rest(6)};
  if (StartsWithText(r, "tich://")) return {TLinkAction::Lesson, rest(7)};
  if (StartsWithText(r, "cmd://")) {
    const std::string command = rest(6);
    for (const char* name : {"New", "Open", "Print", "Preview", "Play", "Record"})
      if (SameText(command, name)) return {TLinkAction::Command, std::string("A") + name};
  }
  return {};
}

void FollowHelpLink(const std::string& ref, TLinkSource source) {
  const TLinkTarget t = ResolveHelpLink(ref, source);
  switch (t.Action) {
    case TLinkAction::Web: OpenUrl(t.Argument); break;
    case TLinkAction::HelpPage: ShowHelpTopic(t.Argument); break;
    // Lessons and commands need a host; without one the click does nothing.
    case TLinkAction::Lesson:
      if (host) host->StartLesson(t.Argument);
      break;
    case TLinkAction::Command:
      if (host) host->RunHelpCommand(t.Argument);
      break;
    case TLinkAction::None: break;
  }
}

// ------------------------------------------------------------------ Helper

int EdgeOnScreen(int edge, int size, int screenSize) {
  // Example: edge -300 with size 224 ends at -76, wholly off the screen, so 0. Edge 1900 on a 1920
  // screen is kept, and edge 1920 gives 0.
  return edge + size <= 0 || edge >= screenSize ? 0 : edge;
}

int PlaceHelperBeside(int helperLeft, int helperWidth, int callerLeft, int callerWidth, int screenWidth) {
  if (callerLeft <= kNoPlacement) return helperLeft;
  const int right = callerLeft + callerWidth;
  // Example: caller spans 100..500 and the helper's left edge is 200, so left = 484 with 16 pixels
  // of overlap. A 224-wide helper on a 1920 screen stays there, because 708 < 1920.
  if (helperLeft > callerLeft && helperLeft < right) {
    // It covers the caller from inside: move it to the caller's right edge.
    int left = right - 16;
    if (left + helperWidth >= screenWidth) left = screenWidth - helperWidth;
    return left;
  }
  // The helper starts left of the caller and reaches into it. Its right edge goes 16 pixels into
  // the caller, clamped at 0: a caller at 100 with a helper 224 wide gives -108, so 0.
  if (helperLeft < callerLeft && helperLeft + helperWidth > callerLeft) {
    const int left = callerLeft - helperWidth + 16;
    return left > 0 ? left : 0;
  }
  return helperLeft;
}

std::string HelpContainerFile(const std::string& language) {
  const std::string code = language.empty() ? InterfaceLanguage() : language;
  const std::string own = platform::FindResource("Quillstave4." + code + ".xcf");
  if (!own.empty()) return own;
  const std::string english = std::string("Quillstave4.") + kDefaultLanguage + ".xcf";
  const std::string found = platform::FindResource(english);
  // When neither container is found, the path in the program folder is returned whether or not the
  // file exists.
  return found.empty() ? platform::ProgramDir() + english : found;
}

TFHelperModule::TFHelperModule(TComponent* owner) : TForm(owner) {
  SetName("FHelperModule");
  SetFormStyle(fsStayOnTop);
  SetColor(kPaletteGrey);
  SetClientWidth(224);
  SetClientHeight(261);
  FDHelper = ApplySkinTemplate(*this, skinkind::Small);
  // Without a skin designer there is no shaped outline and there are no forward or back buttons.
  if (FDHelper) ShapeFrame();

  HHelper = new TECXMLHelp(this);
  HHelper->SetName("HHelper");
  HHelper->SetParent(this);
  HHelper->SetParagraph(16);
  HHelper->SetColor(kPaletteGrey);
  SHelper = Make<TBevel>(this, "SHelper", 5, 241, 214, 2);
  CBCancel = MakeBottomCheck(this, 244, 216);
  FLHelperModule = MakeFormLanguage(this, "FLHelperModule");

  PlaceOnScreen();
  // The box means "do not show at start", so it holds the inverse of the host setting; with no
  // host it is unchecked.
  CBCancel->SetChecked(host && !host->HelperAtStart());
  CBCancel->OnClick = [](TObject* sender) {
    if (host) host->SetHelperAtStart(!static_cast<TCheckBox*>(sender)->Checked());
  };
  HHelper->OnClickRef = [](TObject*, const std::string& ref) { FollowHelpLink(ref, TLinkSource::Help); };
  // The program's one Helper goes when it is closed.
  OnClose = [this](TObject*, TCloseAction& action) {
    // The form made by RegisterHelperForms is not the registered Helper, so closing it only hides
    // it and its unique_ptr keeps ownership.
    if (helper == this) action = caFree;
  };
  // kNoPlacement keeps the place PlaceOnScreen just set.
  ShowTopics(kNoPlacement, 0);
  OpenContentFile();
  Resize();
}

// The frame's outline and its forward and back buttons.
void TFHelperModule::ShapeFrame() {
  // The window's outline: a one-pixel step at the top-right and
  // bottom-left corners.
  FDHelper->OnCreateRgn = [this](TObject*, std::vector<TPoint>& region) {
    const int w = Width(), h = Height();
    region = {{0, 0}, {w - 1, 0}, {w - 1, 4}, {w, 4}, {w, h}, {4, h}, {4, h - 1}, {0, h - 1}};
  };
  FDHelper->UpdateRegion();
  // Forward and back stand left of the close button.
  const TECFormButton* close = FDHelper->Buttons().Count() > 0 ? FDHelper->Buttons().Items(0) : nullptr;
  int left = close ? close->Left + close->Width + 1 : 3;
  for (const char* picture : {"Small-Forward", "Small-Back"}) {
    TECFormButton* b = FDHelper->Buttons().Add();
    b->Style = TECButtonStyle::bsCustom;
    b->RightAlign = true;
    b->Left = left;
    b->Top = close ? close->Top : 1;
    b->Width = close ? close->Width : 14;
    b->Height = close ? close->Height : 14;
    b->Picture = LoadSkinPicture(picture);
    // Each new button starts one pixel past the previous one.
    left += b->Width + 1;
  }
  // Forward is added first, so it is second to last and back is last.
  FDHelper->Buttons().Items(FDHelper->Buttons().Count() - 2)->OnClick = [this](TObject*) { HHelper->GoForward(); };
  FDHelper->Buttons().Items(FDHelper->Buttons().Count() - 1)->OnClick = [this](TObject*) { HHelper->GoBack(); };
}

// The kept place, on this screen; the first time beside the work.
void TFHelperModule::PlaceOnScreen() {
  if (RestoreFormBounds(*this, ProgramSettings(), kHelperSection)) {
    // A place stored on a larger or another screen is not kept.
    SetBounds(EdgeOnScreen(Left(), Width(), Screen().Width()), EdgeOnScreen(Top(), Height(), Screen().Height()),
              Width(), Height());
  } else {
    // The first time at the left edge of the work area, half way down:
    // beside the work, never over the menus.
    const TRect area = Screen().WorkAreaRect();
    // First use: left edge of the work area, vertically centred for the window's own height.
    const TRect r = Screen().PlaceInWorkArea(
        Bounds(area.Left, area.Top + (area.Height() - Height()) / 2, Width(), Height()));
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

TFHelperModule::~TFHelperModule() {
  // Saved on every destruction, including the delete in ShowContextInHelper, so the next Helper
  // comes back in the same place.
  StoreFormBounds(*this, ProgramSettings(), kHelperSection);
  if (helper == this) helper = nullptr;
}

void TFHelperModule::Resize() {
  TForm::Resize();
  LayOutChildren(*this, HHelper, SHelper, CBCancel);
  // This overrides the width from LayOutChildren with the full client width minus 8, at least 20.
  if (CBCancel) CBCancel->SetBounds(4, ClientHeight() - 17, std::max(ClientWidth() - 8, 20), 17);
}

void TFHelperModule::ShowTopics(int callerLeft, int callerWidth) {
  HHelper->BeginUpdate();
  HHelper->ClearTopics();
  // Each context name becomes a "<name>.xml" topic. BeginUpdate and EndUpdate wrap the whole
  // refill.
  for (const std::string& name : HelperContextPath()) HHelper->AddTopic(name + ".xml");
  HHelper->EndUpdate();
  const int left = PlaceHelperBeside(Left(), Width(), callerLeft, callerWidth, Screen().Width());
  // The window moves only when the left edge changes; top and size stay.
  if (left != Left()) SetBounds(left, Top(), Width(), Height());
}

void TFHelperModule::OpenContentFile() { HHelper->SetFileName(HelpContainerFile()); }

const std::vector<std::string>& HelperContextNames() {
  // Built once, on the first call: Main, Opened, the tool pages, then the editors and dialogs.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"Main", "Opened"};
    n.insert(n.end(), std::begin(kHelperToolPages), std::end(kHelperToolPages));
    for (const char* name : {"VelocityEditor", "PlaybackEditor", "EventEditor", "Lessons", "NewComposition",
                             "NewFileData", "NewFileGeneral", "NewFilePage", "Settings", "CompositionProperties",
                             "PartProperties", "StaffProperties", "VoiceProperties", "Vorschlag", "DrumStyle",
                             "MeasureUnion", "AlignMeasure"})
      n.push_back(name);
    return n;
  }();
  return names;
}

const std::vector<std::string>& HelpPageTopics() {
  static const std::vector<std::string> topics = {
      kHelpContentsTopic, kHelpEntranceTopic,      "References/NewComposition", "ProgSettings",
      "NewInstrument",    "ChooseInstrument", "InstrumentProp",          "CompositionProp",
      "MeasureProp",      "PartProp",      "StaffProp",                 "TextProp",
      "GraceNoteProp",    "GuitarProp"};
  return topics;
}

TFHelperModule* HelperModule() { return helper; }

namespace {
// A reported context shows in the Helper when there is one.
void ShowContextInHelper(bool recreate, int left, int width) {
  // Reports are ignored while no Helper is open.
  if (!helper) return;
  if (recreate) {
    // The destructor saves the place and nulls helper, so OpenHelper builds a fresh window that
    // restores that place.
    delete helper;
    OpenHelper();
  }
  helper->ShowTopics(left, width);
}
}  // namespace

TFHelperModule* OpenHelper() {
  SetHelperContextView(ShowContextInHelper);
  // Owned by the main form.
  if (!helper) helper = new TFHelperModule(Application().MainForm());
  helper->Show();
  return helper;
}

void CloseHelper() {
  if (!helper) return;
  // A link in the Helper itself may close it (a lesson starting): the
  // window goes away at once, but is freed only after the click is over.
  TFHelperModule* closing = helper;
  // helper is nulled first, so OnClose does not free the window under the click, the destructor
  // leaves the pointer alone, and a later OpenHelper builds a new Helper.
  helper = nullptr;
  closing->Hide();
  closing->Release();
}

void ReloadHelperContent() {
  if (helper) helper->OpenContentFile();
}

// ------------------------------------------------------------------ news

std::string NewsCacheFile() { return platform::CacheDir() + "News/" + kFeedStem + ".rss"; }

std::string NewsFeedFile(const std::string& language) {
  const std::string folder = platform::CacheDir() + "News/";
  // Example: language "de" gives "music_notation_software_de.rss".
  const std::string own = std::string(kFeedStem) + "_" + (language.empty() ? InterfaceLanguage() : language) + ".rss";
  // The cache wins: first the language's feed, then the plain one.
  for (const std::string& f : {folder + own, folder + kFeedStem + ".rss"})
    if (FileExists(f)) return f;
  for (const std::string& name : {"News/" + own, std::string("News/") + kFeedStem + ".rss"}) {
    const std::string shipped = platform::FindResource(name);
    // A found resource counts only when its file name equals the one asked for.
    if (!shipped.empty() && ExtractFileName(shipped) == ExtractFileName(name)) return shipped;
  }
  return {};
}

TFNewsModule::TFNewsModule(TComponent* owner) : TForm(owner) {
  SetName("FNewsModule");
  SetFormStyle(fsStayOnTop);
  SetColor(kPaletteGrey);
  SetClientWidth(351);
  SetClientHeight(284);
  ApplySkinTemplate(*this, skinkind::Small);
  HNews = new TECRssReader(this);
  HNews->SetName("HNews");
  HNews->SetParent(this);
  HNews->SetColor(kPaletteGrey);
  SNews = Make<TBevel>(this, "SNews", 5, 264, 341, 2);
  CBCancel = MakeBottomCheck(this, 267, 300);
  FLNews = MakeFormLanguage(this, "FLNews");
  // Unlike the Helper, there is no first-time placement when nothing is stored.
  RestoreFormBounds(*this, ProgramSettings(), kNewsSection);
  // Here checked means enabled, not inverted.
  CBCancel->SetChecked(host && host->NewsEnabled());
  CBCancel->OnClick = [](TObject* sender) {
    if (host) host->SetNewsEnabled(static_cast<TCheckBox*>(sender)->Checked());
  };
  HNews->OnClickRef = [](TObject*, const std::string& ref) { FollowHelpLink(ref, TLinkSource::Feed); };
  OnClose = [this](TObject*, TCloseAction& action) {
    if (news == this) action = caFree;
  };
  OnDeactivate = [this](TObject*) {
    // The window closes as soon as it loses focus.
    if (news == this) Close();
  };
  // KeyPreview makes Escape reach the form even while the reader has focus.
  KeyPreview = true;
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_ESCAPE) Close();
  };
  Resize();
}

TFNewsModule::~TFNewsModule() {
  StoreFormBounds(*this, ProgramSettings(), kNewsSection);
  if (news == this) news = nullptr;
}

void TFNewsModule::Resize() {
  TForm::Resize();
  LayOutChildren(*this, HNews, SNews, CBCancel);
}

bool TFNewsModule::OpenFeedFile() {
  const std::string file = NewsFeedFile();
  if (file.empty()) return false;
  HNews->SetFileName(file);
  return true;
}

bool ShowNewsWindow() {
  // The destructor nulls news, so the check below starts clean.
  if (news) delete news;
  auto* window = new TFNewsModule(Application().MainForm());
  // Without a feed the new window is deleted and news stays null.
  if (!window->OpenFeedFile()) {
    delete window;
    return false;
  }
  // news is set only once the feed is loaded, so OnClose and OnDeactivate treat the window as the
  // registered one only from here on.
  news = window;
  news->Show();
  return true;
}

TFNewsModule* NewsModule() { return news; }

void RegisterHelperForms() {
  RegisterForm("FHelperModule", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    // The owner is null and the unique_ptr owns the form; its topics are replaced with Main.xml
    // alone, whatever context path the program holds.
    auto f = std::make_unique<TFHelperModule>(nullptr);
    f->HHelper->BeginUpdate();
    f->HHelper->ClearTopics();
    f->HHelper->AddTopic("Main.xml");
    f->HHelper->EndUpdate();
    return f;
  });
  RegisterForm("FNewsModule", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto f = std::make_unique<TFNewsModule>(nullptr);
    // The result is ignored: the form is returned even with no feed loaded.
    f->OpenFeedFile();
    return f;
  });
}

}  // namespace qs
