#include "palettes/toolpage.h"

#include <cstdlib>
#include <string>

#include "platform/extctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/language.h"
#include "uikit/scrollpanel.h"

namespace qs {
namespace {

// A tool page's scroll panel moves its controls by half a tool button at
// an arrow's press, and again as long as the arrow is held.
constexpr int kToolScrollStep = 12, kToolScrollRepeat = 150;

}  // namespace

// ------------------------------------------------------------ tool page

TQSToolPage::TQSToolPage(TComponent* owner, TSettings* settings, const char* section)
    : TForm(owner), settings_(settings), section_(section) {
  SetName(section);
  SetBorderStyle(bsToolWindow);
  SetFormStyle(fsStayOnTop);
  // The main window's key handler sees the keys first (OnKeyDown).
  KeyPreview = true;
  PClient = new TPanel(this);
  PClient->SetName("PClient");
  PClient->SetParent(this);
  PClient->SetAlign(alClient);
  PClient->SetBevelOuter(bvNone);
}

TQSToolPage::~TQSToolPage() {
  // Only a floating page has a place of its own to keep.
  if (Floating()) StoreFormBounds(*this, settings_, section_);
}

void TQSToolPage::Finish() {
  MakeFormLanguage(this, (std::string("FL") + (section_ + 1)).c_str());
  // The frame first: the bounds kept are those of the framed window.
  if (TECFormDesigner* skin = ApplyToolSkin(*this, [this] {
        if (OnSetAttached) OnSetAttached(true);
      }))
    skin->OnMoveEnd = [this](TPoint screen) {
      if (OnDropped) OnDropped(screen);
    };
  RestoreFormPlace(*this, settings_, section_);
}

TECCharButton* TQSToolPage::MakeButton(const char* name, int left, int top, int width, int height) {
  auto* b = new TECCharButton(this);
  b->SetName(name);
  b->SetParent(PClient);
  b->SetBounds(left, top, width, height);
  b->SetFlat(true);
  b->SetShowHint(true);
  return b;
}

TECScrollPanel* TQSToolPage::ScrollingPanel(const char* name, const std::vector<TControl*>& controls) {
  auto* panel = new TECScrollPanel(this);
  panel->SetName(name);
  panel->SetParent(PClient);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption("");
  panel->SetStep(kToolScrollStep);
  panel->TimeOut = kToolScrollRepeat;
  panel->SetBounds(0, 0, PClient->ClientWidth(), PClient->ClientHeight());
  for (TControl* c : controls) c->SetParent(panel);
  return panel;
}

bool TQSToolPage::MovedFar(TPoint start, TPoint drop) {
  return std::abs(drop.X - start.X) > 40 || std::abs(drop.Y - start.Y) > 40;
}

bool TQSToolPage::EndDrag(TPoint start, TPoint drop) {
  if (!MovedFar(start, drop)) return false;
  // Its bottom-left corner where it was let go, inside the work area.
  const TRect r = Screen().PlaceInWorkArea(Bounds(drop.X, drop.Y - Height(), Width(), Height()));
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (OnSetAttached) OnSetAttached(false);
  StoreFormBounds(*this, settings_, section_);
  return true;
}

}  // namespace qs
