/*
 * Applies skin templates to forms, finds and opens help pages, and places pop-up forms. Help pages
 * are looked up in the interface language first and then in the default language, and failures are
 * reported in a message box. A process-wide list maps form names to help topics. A single shared
 * helper context keeps the current path, and a freeze flag blocks updates to it. Placement ties a
 * form to the nearest modal form, then keeps it on screen.
 */
#include "uikit/interface.h"

#include <memory>

#include <algorithm>
#include <vector>
#include "base/strings.h"
#include "platform/desktop.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/skin.h"

namespace qs {

// Copies the template's designer component onto a new designer owned by form; the template form is
// freed on return. If assigning fails, the new designer is deleted and the error is re-raised.
TECFormDesigner* ApplySkinTemplate(TCustomForm& form, uint8_t kind) {
  std::unique_ptr<TForm> skin = CreateSkinTemplate(kind);
  if (!skin) return nullptr;
  auto* from = dynamic_cast<TECFormDesigner*>(skin->FindComponent("FormDesigne"));
  if (!from) return nullptr;
  auto* designer = new TECFormDesigner(&form);
  try {
    designer->Assign(*from);
    designer->SetActive(true);
  } catch (...) {
    delete designer;
    throw;
  }
  return designer;
}

// ---------------------------------------------------------------------- help

namespace {

std::string InterfaceLanguage() {
  TECLanguage* engine = GlobalLanguage();
  std::string code = engine ? engine->Language() : std::string();
  // Falls back to the default language when there is no language engine or it reports no code.
  return code.empty() ? std::string(kDefaultLanguage) : code;
}

// The one message about help that could not be shown, in the interface
// language ("Help" messages of the language file): 0 the browser could not
// open the page, 1 there is no such page.
enum : int { kHelpNoBrowser = 0, kHelpNoPage = 1 };

void HelpFailed(int message, const std::string& what) {
  ShowMessageBlock(Application().Title, LanguageMessage("Help", message) + " " + what, kMessageWarning, kMessageOk);
}

}  // namespace

// Rejects empty topics, "..", a leading '/' and backslashes. For "tools/grid" under "de" it tries
// help/de/tools/grid.htm, then the same path under the default language.
std::string HelpPageFile(const std::string& topic) {
  // Topics name pages inside the help folder, in subfolders at most.
  if (topic.empty() || topic.find("..") != std::string::npos || topic.front() == '/' ||
      topic.find('\\') != std::string::npos)
    return {};
  const std::string own = platform::FindResource("help/" + InterfaceLanguage() + "/" + topic + ".htm");
  if (!own.empty()) return own;
  return platform::FindResource(std::string("help/") + kDefaultLanguage + "/" + topic + ".htm");
}

void ShowHelpTopic(const std::string& topic) {
  const std::string file = HelpPageFile(topic);
  if (file.empty()) {
    HelpFailed(kHelpNoPage, topic + ".htm");
    return;
  }
  const std::string url = FileUrl(file);
  // The desktop may find no browser only after the hand-off started.
  const auto later = [url](bool opened) {
    if (!opened) HelpFailed(kHelpNoBrowser, url);
  };
  if (!OpenUrl(url, later)) HelpFailed(kHelpNoBrowser, url);
}

void ShowHelpContents() { ShowHelpTopic(kHelpContentsTopic); }

namespace {
std::vector<std::pair<std::string, std::string>>& FormTopics() {
  static std::vector<std::pair<std::string, std::string>> topics;
  return topics;
}
}  // namespace

// Names match case-insensitively; a form already listed gets its topic replaced instead of a
// second entry.
void SetFormHelpTopic(const std::string& formName, const std::string& topic) {
  for (auto& [name, t] : FormTopics())
    if (SameText(name, formName)) {
      t = topic;
      return;
    }
  FormTopics().emplace_back(formName, topic);
}

namespace {
struct THelperContext {
  std::vector<std::string> Path;
  bool Frozen = false;
  THelperContextView View;
  std::function<void()> Main;
};
THelperContext& Context() {
  static THelperContext context;
  return context;
}
}  // namespace

// top and height are ignored. While frozen, neither the path nor the view changes.
void ShowHelperContext(const std::vector<std::string>& path, bool recreate, int left, int top, int width,
                       int height) {
  (void)top, (void)height;
  THelperContext& c = Context();
  if (c.Frozen) return;
  c.Path = path;
  if (c.View) c.View(recreate, left, width);
}

const std::vector<std::string>& HelperContextPath() { return Context().Path; }
void FreezeHelperContext(bool frozen) { Context().Frozen = frozen; }
void SetHelperContextView(THelperContextView view) { Context().View = std::move(view); }
void SetMainHelperContext(std::function<void()> report) { Context().Main = std::move(report); }
void ReturnHelperContext() {
  if (Context().Main) Context().Main();
}

// A form with no registered topic gets the entrance topic.
std::string FormHelpTopic(const std::string& formName) {
  for (const auto& [name, topic] : FormTopics())
    if (SameText(name, formName)) return topic;
  return kHelpEntranceTopic;
}

// ----------------------------------------------------------------- placing

void JoinModalForm(TCustomForm& form, const TControl& control) {
  // Walks outward through the enclosing forms to the first modal one; the form is never made its
  // own popup parent.
  for (TCustomForm* f = control.ParentForm(); f; f = f->Parent() ? f->Parent()->ParentForm() : nullptr)
    if (f->Modal()) {
      if (f != &form) form.SetPopupParent(f);
      return;
    }
}

void PlaceBelowControl(const TControl& control, TCustomForm& form) {
  JoinModalForm(form, control);
  const TPoint p = control.ClientToScreen({0, control.Height()});
  const int screenW = Screen().Width(), screenH = Screen().Height();
  int left = p.X, top = p.Y;
  if (p.X + form.Width() > screenW) left = screenW - form.Width();
  // Flips above the control when the form would end within 20 px of the screen bottom. On a 1080
  // px screen, a control ending at y=900 with a 200 px form gives 1100 ≥ 1060, so top = 900 −
  // (control height + 200).
  if (p.Y + form.Height() >= screenH - 20) {
    top = p.Y - (control.Height() + form.Height());
  }
  // The position is finally clamped to 0, so a form wider or taller than the room left never
  // starts off-screen at the left or top.
  form.SetBounds(std::max(0, left), std::max(0, top), form.Width(), form.Height());
}

}  // namespace qs
