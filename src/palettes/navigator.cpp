/*
 * Hosts a navigator panel that fills the page and shows the timeline of the host's active view.
 * The panel re-reads the active view before each paint and each mouse press. ApplyTool and
 * CursorMoved point it at a view explicitly. Following a new view releases the old one's score, if
 * that score drew into this panel. A free notification clears the panel's pointer when its view is
 * destroyed.
 */
#include "palettes/navigator.h"

#include "platform/extctrls.h"
#include "score/score.h"
#include "view/navigator.h"
#include "view/window.h"

namespace qs {

namespace {

constexpr int kClientWidth = 420, kClientHeight = 64;

// The navigator panel of the palette: it shows whichever view is active,
// and lets go of a view that goes away.
class TNavigatorPane : public TQSNavigatorPanel {
 public:
  TNavigatorPane(TComponent* owner, TPaletteHost* host) : TQSNavigatorPanel(owner), host_(host) {}
  // Following null releases the last view's score and removes the free notification before the
  // panel goes.
  ~TNavigatorPane() override { Follow(nullptr); }

  // Shows view's timeline from now on; the score of the view shown before
  // no longer draws its marker here.
  void Follow(TQSWindow* view) {
    // Same view: nothing changes and nothing is repainted.
    if (view == View) return;
    if (View) {
      // The score is cleared only if it still points at this panel, so a score shown elsewhere
      // keeps its own panel.
      if (View->Score && View->Score->NavigatorPanel == this) {
        View->Score->NavigatorPanel = nullptr;
        View->Score->NavigatorMarkerDrawn = false;
      }
      View->RemoveFreeNotification(this);
    }
    View = view;
    // Registers for the view's destruction, which Notification below handles.
    if (View) View->FreeNotification(this);
    Invalidate();
  }

 protected:
  void Paint() override {
    // The panel shows the active view even when no CursorMoved call has arrived.
    if (host_) Follow(ActiveView(host_));
    TQSNavigatorPanel::Paint();
  }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    if (host_) Follow(ActiveView(host_));
    TQSNavigatorPanel::MouseDown(button, shift, x, y);
  }
  void Notification(TComponent* component, TOperation operation) override {
    TQSNavigatorPanel::Notification(component, operation);
    // The view is going away, so only the pointer is dropped; nothing of its score is touched.
    if (operation == opRemove && component == View) View = nullptr;
  }

 private:
  TPaletteHost* host_;
};

}  // namespace

TFNavigator::TFNavigator(TComponent* owner, const TPaletteContext& context)
    : TQSToolPage(owner, context.Settings, "FNavigator"), host_(context.Host) {
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  auto* pane = new TNavigatorPane(this, host_);
  pane->SetName("PNavigator");
  pane->SetParent(PClient);
  pane->SetBounds(1, 1, kClientWidth - 2, kClientHeight - 2);
  pane->SetAlign(alClient);
  PNavigator = pane;
  ReportToHost(*this, host_, "Navigator");
  Finish();
}

TQSWindow* TFNavigator::ShownView() const { return PNavigator->View; }

void TFNavigator::ApplyTool() {
  // Without a host the panel follows nothing and lets go of its view.
  static_cast<TNavigatorPane*>(PNavigator)->Follow(host_ ? ActiveView(host_) : nullptr);
  PNavigator->Invalidate();
}

void TFNavigator::CursorMoved(TQSWindow& view) {
  // Follows the view whose cursor moved, which may differ from the active view.
  static_cast<TNavigatorPane*>(PNavigator)->Follow(&view);
}

}  // namespace qs
