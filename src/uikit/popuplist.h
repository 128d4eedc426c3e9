#pragma once
// A one-shot drop-down list (the undo and redo histories): pointing at
// line k highlights lines 0 .. k, a click chooses; an optional footer
// shows a text the owner supplies. The window closes and frees itself.
#include <functional>
#include <string>
#include <vector>

#include "uikit/popupwindow.h"

namespace qs {

using TECGetMessageEvent = std::function<void(TObject* sender, std::string& text)>;
using TECOnClickEvent = std::function<void(TObject* sender, int index)>;

// The list never takes the focus: while it is open, the owner control
// has it (the list gives it to it). The list is the program's open pop-up:
// its arrow keys, Enter and Esc work in the list, other keys go on to the
// owner and close it, and a press outside it or the program's window
// losing the activation closes it. It changes nothing of the owner's.
class TECPopupMenu : public TEcPopupWindow, public TPopupKeyTarget {
 public:
  explicit TECPopupMenu(TWinControl* ownerControl = nullptr);
  ~TECPopupMenu() override;
  const char* ClassName() const override { return "TECPopupMenu"; }

  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(const std::vector<std::string>& items);
  void AddItem(const std::string& line);
  // The last highlighted line; -1 when there is none.
  int CurrentIndex() const { return current_; }
  // The height of a line: of "W" in the font.
  int LineHeight() const;

  TECGetMessageEvent OnGetMessage;
  TECOnClickEvent OnClick;

  // Shows the list at a screen point; nothing without lines or footer.
  void Popup(int x, int y);
  // Hides the list and frees it after the current message.
  void CloseList();
  bool Closing() const { return closing_; }

  TEditValue GetValue() override { return current_; }
  void SetValue(const TEditValue& value) override;
  void Paint() override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  bool MenuKeyDown(uint16_t key, TShiftState shift) override;
  bool MenuKeyUp(uint16_t, TShiftState) override { return false; }
  void PressOutside() override { CloseList(); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  int LineAt(int y) const;
  bool InFooter(int y) const;
  void ItemsChanged();
  void SetCurrent(int index);
  void Choose(int index);

  std::vector<std::string> items_;
  int current_ = -1;
  bool closing_ = false;
  TWinControl* owner_ = nullptr;
  // The left button went down on the footer (a release there chooses).
  bool footerPressed_ = false;
};

}  // namespace qs
