#pragma once
// The base of the program's tool pages (the palettes, and the Recording
// and Playing pages): a tool window that lives docked in the main window's
// tool notebook or floats on top.
#include <functional>
#include <vector>

#include "base/geometry.h"
#include "platform/forms.h"

namespace qs {

class TSettings;
class TPanel;
class TECCharButton;
class TECScrollPanel;
class TControl;

// What every tool page shares: the tool-window frame whose second caption
// button docks the page, keys typed on it seen first by the main window
// (the form's OnKeyDown), and the place kept in the settings file.
class TQSToolPage : public TForm {
 public:
  ~TQSToolPage() override;

  // The main window docks (true) or floats (false) the page.
  std::function<void(bool attached)> OnSetAttached;
  // The end of a drag of the floating page that began at start and was
  // dropped at drop (screen pixels): within 40 pixels of the start both
  // ways nothing happens; otherwise the page moves, keeping its size, so
  // that its bottom-left corner lies at the drop point, and it no longer
  // counts as docked. True when it moved.
  bool EndDrag(TPoint start, TPoint drop);
  // Whether a drag from start to drop moves a page: more than 40 pixels
  // one way or the other.
  static bool MovedFar(TPoint start, TPoint drop);
  // The floating page was moved by its caption and let go at this screen
  // point (the main window docks it when that lies over its tool notebook).
  std::function<void(TPoint screen)> OnDropped;

  TPanel* PClient = nullptr;

  // The tool area at its first height leaves a page 72 pixels: three rows
  // of buttons 23 pixels high, the top of row 0, 1 or 2 at ToolRowTop.
  static constexpr int kToolRowHeight = 23;
  static constexpr int ToolRowTop(int row) { return 1 + 24 * row; }

 protected:
  // section: where "Bounds" is kept (the form's name).
  TQSToolPage(TComponent* owner, TSettings* settings, const char* section);
  // Frame, translation and the kept place, once the controls are made.
  void Finish();
  // The client panel's button: a flat tool button; its hint comes from the
  // language file.
  TECCharButton* MakeButton(const char* name, int left, int top, int width = 26, int height = 30);
  // Moves the controls of the client panel into a scroll panel made on it
  // at its top-left corner (the controls keep their places): where the
  // page is lower or narrower than they reach, arrows at the panel's edges
  // bring them in. The caller sizes the panel.
  TECScrollPanel* ScrollingPanel(const char* name, const std::vector<TControl*>& controls);

  TSettings* settings_;

 private:
  const char* section_;
};

}  // namespace qs
