// Controls and forms driven through the window system.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/synthinput.h"
#include "platform/testdriver.h"
#include "platform/timers.h"


using namespace qs;
namespace td = qs::testdriver;

namespace {

// A custom control that writes down its input.
class TProbe : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Each override appends one line here, and the tests compare whole vectors, so both the wording
  // and the order of entries matter.
  std::vector<std::string> Log;
  // The canvas clip rectangle at the start of each Paint call, checked by the partial-invalidation
  // test.
  std::vector<TRect> PaintClips;
  // The colour Paint fills the client area with; the XOR test sets a light colour so that XOR with
  // white visibly changes it.
  TColor Fill = clWhite;
  // Logs the button as its number, so the left button shows as "down 0 x,y" in the expected logs.
  // Calling the base keeps OnMouseDown handlers working, which the drag test needs.
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    Log.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y) +
                  ((s & ssDouble) ? " double" : ""));
    TCustomControl::MouseDown(b, s, x, y);
  }
  // Only moves with the left button held are logged, so hovering adds nothing and the enter/leave
  // test sees only enter and leave entries.
  void MouseMove(TShiftState s, int x, int y) override {
    if (s & ssLeft) Log.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
  }
  // Calls the base so that OnMouseUp handlers still run, as the drag test's "A up" needs.
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    Log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    TCustomControl::MouseUp(b, s, x, y);
  }
  // The base call runs the OnClick handler, which the drag test records as "A click".
  void Click() override {
    Log.push_back("click");
    TCustomControl::Click();
  }
  void DblClick() override { Log.push_back("dblclick"); }
  // The name in the entry shows which probe the pointer crossed.
  void MouseEnter() override { Log.push_back("enter " + Name()); }
  void MouseLeave() override { Log.push_back("leave " + Name()); }
  // Logged when this control loses the mouse to another one that takes capture.
  void CancelMode() override {
    Log.push_back("cancel");
    TCustomControl::CancelMode();
  }
  // Returning true marks the wheel as handled; the delta is logged unscaled, so one notch toward
  // the user reads "wheel -120".
  bool DoMouseWheel(TShiftState, int delta, TPoint) override {
    Log.push_back("wheel " + std::to_string(delta));
    return true;
  }
  // The modifiers are appended in a fixed order, shift then ctrl, which the key cases rely on.
  void KeyDown(uint16_t& key, TShiftState shift) override {
    Log.push_back("key " + std::to_string(key) + ((shift & ssShift) ? " shift" : "") + ((shift & ssCtrl) ? " ctrl" : ""));
    TCustomControl::KeyDown(key, shift);
  }
  // The clip is recorded before filling; FillRect covers the whole client, but only the clipped
  // part is drawn.
  void Paint() override {
    PaintClips.push_back(Canvas().ClipRect());
    Canvas().Brush().Color = Fill;
    Canvas().Brush().Style = bsSolid;
    Canvas().FillRect(ClientRect());
  }
  // Messages at or above WM_USER are logged by their offset and WParam, so WM_USER + 2 with 20
  // reads "message 2 20"; every message still goes to the base.
  void WndProc(TMessage& m) override {
    if (m.Msg >= WM_USER) Log.push_back("message " + std::to_string(m.Msg - WM_USER) + " " + std::to_string(m.WParam));
    TCustomControl::WndProc(m);
  }
};

// Each test gets a new form at (100, 100), 300 by 200, which owns and parents every probe added.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    form->SetName("Form1");
    form->SetBounds(100, 100, 300, 200);
  }
  // Deleting the form frees the controls it owns. OnMessage is cleared so a handler capturing a
  // test's locals is not called after they are gone, then pending messages are drained.
  void TearDown() override {
    delete form;
    Application().OnMessage = nullptr;
    td::ProcessMessages();
  }
  // The form is both owner and parent, so the test never deletes a probe unless it needs one gone
  // early.
  TProbe* AddProbe(const std::string& name, int left, int top, int width = 80, int height = 60) {
    auto* p = new TProbe(form);
    p->SetName(name);
    p->SetBounds(left, top, width, height);
    p->SetParent(form);
    return p;
  }
  TForm* form = nullptr;
};

// Input the program posts itself (a lesson's clicks) reaches the point of
// the control it was posted for, even when work handled before it moves
// the control: here the control is moved after the click was posted.
TEST_F(ControlsTest, PostedClickReachesItsControlMovedBeforeItIsHandled) {
  // A occupies (10, 10) and B (150, 100); the moves below put B exactly where A was.
  TProbe* a = AddProbe("A", 10, 10);
  TProbe* b = AddProbe("B", 150, 100);
  td::ShowAndWait(*form);
  // Press then release at A's client point (5, 6), only queued; nothing is delivered until
  // ProcessMessages.
  platform::PostMouseButton(*a, 5, 6, true);
  platform::PostMouseButton(*a, 5, 6, false);
  // After these two moves, a click resolved by its screen position at delivery would land on B,
  // which now covers A's old spot.
  a->SetBounds(150, 10, 80, 60);
  b->SetBounds(10, 10, 80, 60);
  td::ProcessMessages();
  // A hears the whole click at its own client coordinates, and B hears nothing.
  EXPECT_EQ(a->Log, (std::vector<std::string>{"down 0 5,6", "up 0 5,6", "click"}));
  EXPECT_TRUE(b->Log.empty());
}

TEST_F(ControlsTest, MouseCaptureHoldsThroughADragOutsideTheControl) {
  TProbe* a = AddProbe("A", 10, 10);
  TProbe* b = AddProbe("B", 150, 10);
  td::ShowAndWait(*form);
  // Pressing in A captures the mouse for A.
  td::MouseDown(*a, 5, 5);
  // Over B and beyond it, the moves and the release still go to A.
  td::MouseMove(*b, 10, 10);
  // B's client (10, 10) is form (160, 20), or A's (150, 10); B's (200, 30) is form (350, 40), or
  // A's (340, 30), as the drag entries show.
  td::MouseMove(*b, 200, 30);
  // The release at B's (10, 10) comes with a third "drag 150,10" in A's log before the "up".
  td::MouseUp(*b, 10, 10);
  // The pointer leaves A, and enters B, when the button is let go.
  EXPECT_EQ(a->Log, (std::vector<std::string>{"enter A", "down 0 5,5", "drag 150,10", "drag 340,30", "drag 150,10",
                                              "up 0 150,10", "leave A"}));
  // B logs only its enter: the pointer reaches it after the button is released, and unpressed
  // moves are not logged.
  EXPECT_EQ(b->Log, std::vector<std::string>{"enter B"});
}

// Dragging from A: A starts the drag from its mouse-down (after 4 pixels);
// B takes drops only in its left half, C takes none.
TEST_F(ControlsTest, DragAndDropBetweenControlsAsksTheTargetAndDropsOnlyWhereTaken) {
  // One drag scenario: where the pointer is released, whether Esc comes first, and the events
  // expected.
  struct TCase {
    const char* What;
    int DropX;            // in B, or beyond B's right edge (-1: in A, 2 px from the press)
    bool Escape;          // Esc before the release
    const char* Expected; // what B and A heard, in order
  };
  // B is 80 pixels wide and accepts x < 40. So a drop at 10 is taken and reported at the last
  // move's y of 20, while one at 60 ends with no target.
  const TCase cases[] = {
      {"dropped in the left half", 10, false, "B enter B move B drop 10,20 A end B"},
      {"dropped in the right half", 60, false, "B enter B move B leave A end -"},
      {"left below the threshold", -1, false, "A up A click"},
      {"cancelled by Esc", 10, true, "B enter B move B leave A end - A up"},
  };
  // Each case builds fresh probes and handlers, since the lambdas capture a and b by reference,
  // and deletes them at the end.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TProbe* a = AddProbe("A", 10, 10);
    TProbe* b = AddProbe("B", 150, 10);
    std::vector<std::string> heard;
    // BeginDrag(false, 4) starts no drag at once; it waits for the pointer to move 4 pixels from
    // the press.
    a->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { a->BeginDrag(false, 4); };
    a->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { heard.push_back("A up"); };
    a->OnClick = [&](TObject*) { heard.push_back("A click"); };
    // A null target means no control took the drop, which is logged as "-".
    a->OnEndDrag = [&](TObject*, TObject* target, int, int) {
      heard.push_back(std::string("A end ") + (target ? static_cast<TComponent*>(target)->Name() : "-"));
    };
    // Records the state of each drag-over call: enter on the first move over B, move on later
    // ones, leave when the drag leaves or ends without a drop.
    b->OnDragOver = [&](TObject*, TObject* source, int x, int, TDragState state, bool& accept) {
      EXPECT_EQ(source, a);
      heard.push_back(state == dsDragEnter ? "B enter" : state == dsDragLeave ? "B leave" : "B move");
      accept = x < 40;
    };
    b->OnDragDrop = [&](TObject*, TObject* source, int x, int y) {
      EXPECT_EQ(source, a);
      heard.push_back("B drop " + std::to_string(x) + "," + std::to_string(y));
    };
    td::ShowAndWait(*form);
    td::MouseDown(*a, 5, 5);
    // The -1 case moves only 2 pixels, under the threshold, so it stays an ordinary click: "A up A
    // click" and no drag events.
    if (c.DropX < 0) {
      td::MouseMove(*a, 7, 5);
      td::MouseUp(*a, 7, 5);
    } else {
      td::MouseMove(*b, c.DropX, 15);
      td::MouseMove(*b, c.DropX, 20);
      // After Esc the drag ends with no target and the release reaches A as a plain mouse-up, with
      // no click after it.
      if (c.Escape) td::KeyDown(*a, VK_ESCAPE);
      td::MouseUp(*b, c.DropX, 20);
    }
    std::string joined;
    // Joins the entries with single spaces and no leading space, to compare against Expected.
    for (const std::string& h : heard) joined += (joined.empty() ? "" : " ") + h;
    EXPECT_EQ(joined, c.Expected);
    // Whatever the outcome, the drag state and the capture are released.
    EXPECT_FALSE(a->Dragging());
    EXPECT_FALSE(a->MouseCapture());
    // Hidden so that the next case's ShowAndWait shows the form again.
    form->Hide();
    delete a;
    delete b;
  }
}

TEST_F(ControlsTest, ClickDoubleClickAndWheelArriveAsTheControlExpects) {
  TProbe* a = AddProbe("A", 10, 10);
  td::ShowAndWait(*form);
  // A right click is sent too; the log is then cleared, dropping it and the enter entry.
  td::Click(*a, 4, 6);
  td::Click(*a, 4, 6, mbRight);
  a->Log.clear();
  // The first click of a double click arrives as a plain click. The second press carries ssDouble
  // and brings DblClick before its release, with no second "click".
  td::DoubleClick(*a, 7, 8);
  td::Wheel(*a, 3, 3, -WHEEL_DELTA);
  EXPECT_EQ(a->Log, (std::vector<std::string>{"down 0 7,8", "up 0 7,8", "click", "down 0 7,8 double", "dblclick",
                                              "up 0 7,8", "wheel -120"}));
}

TEST_F(ControlsTest, EnterAndLeaveFollowThePointer) {
  TProbe* a = AddProbe("A", 10, 10);
  TProbe* b = AddProbe("B", 150, 10);
  td::ShowAndWait(*form);
  // Two moves inside A bring one "enter A".
  td::MouseMove(*a, 5, 5);
  td::MouseMove(*a, 6, 6);
  // Moving onto B makes A leave, then B enter.
  td::MouseMove(*b, 5, 5);
  EXPECT_EQ(a->Log, (std::vector<std::string>{"enter A", "leave A"}));
  EXPECT_EQ(b->Log, (std::vector<std::string>{"enter B"}));
  EXPECT_TRUE(b->MouseInside());
  EXPECT_FALSE(a->MouseInside());
}

TEST_F(ControlsTest, AnotherControlTakingTheMouseCancelsTheFirstOnesMode) {
  TProbe* a = AddProbe("A", 10, 10);
  TProbe* b = AddProbe("B", 150, 10);
  td::ShowAndWait(*form);
  // Only one control holds the capture at a time.
  a->SetMouseCapture(true);
  EXPECT_TRUE(a->MouseCapture());
  // B taking the capture sends A a CancelMode, logged as "cancel", and A loses it.
  b->SetMouseCapture(true);
  EXPECT_EQ(a->Log, std::vector<std::string>{"cancel"});
  EXPECT_FALSE(a->MouseCapture());
  // Releasing B's capture leaves no capture control at all.
  b->SetMouseCapture(false);
  EXPECT_EQ(Application().CaptureControl(), nullptr);
}

// The edits get tab orders 0 to 3 in creation order.
TEST_F(ControlsTest, TabMovesTheFocusInTabOrderSkippingWhatCannotTakeIt) {
  auto* e1 = new TEdit(form);
  e1->SetName("E1");
  e1->SetParent(form);
  auto* e2 = new TEdit(form);
  e2->SetName("E2");
  e2->SetParent(form);
  auto* e3 = new TEdit(form);
  e3->SetName("E3");
  e3->SetParent(form);
  auto* e4 = new TEdit(form);
  e4->SetName("E4");
  e4->SetParent(form);
  // Moving E3 to 0 shifts the others up, which is why E1 now reports 1.
  e3->SetTabOrder(0);  // E3, E1, E2, E4
  // A disabled E2 is skipped both ways by Tab.
  e2->SetEnabled(false);
  EXPECT_EQ(e1->TabOrder(), 1);
  td::ShowAndWait(*form);
  EXPECT_TRUE(e3->Focused());  // the first in Tab order
  // E3, then E1 and E4, skipping E2, then back round to E3.
  td::PressKey(*form, VK_TAB);
  EXPECT_TRUE(e1->Focused());
  td::PressKey(*form, VK_TAB);
  EXPECT_TRUE(e4->Focused());
  td::PressKey(*form, VK_TAB);
  EXPECT_TRUE(e3->Focused());
  // Shift+Tab from E3 goes backwards, wrapping to E4 and again passing over the disabled E2.
  td::PressKey(*form, VK_TAB, ssShift);
  EXPECT_TRUE(e4->Focused());
  EXPECT_EQ(form->ActiveControl(), e4);
  EXPECT_EQ(Screen().ActiveControl(), e4);
  e2->SetEnabled(true);
  e2->SetFocus();
  EXPECT_TRUE(e2->Focused());
  // A hidden control cannot take the focus; SetFocus throws rather than leaving the focus
  // unchanged.
  e1->SetVisible(false);
  EXPECT_THROW(e1->SetFocus(), EInvalidOperation);
}

TEST_F(ControlsTest, KeysArriveAsVirtualKeysWithTheFormSeeingThemFirst) {
  TProbe* a = AddProbe("A", 10, 10);
  a->SetTabStop(true);
  std::vector<std::string> seen;
  // With KeyPreview set, the form's OnKeyDown runs before the focused control's KeyDown.
  form->KeyPreview = true;
  form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    seen.push_back("form " + std::to_string(key));
    // Setting the key to 0 in the form handler keeps the control from seeing it.
    if (key == VK_F1) key = 0;  // the form keeps F1 to itself
  };
  td::ShowAndWait(*form);
  a->SetFocus();
  td::ProcessMessages();
  struct TCase {
    int Vk;
    TShiftState Shift;
    std::string Expected;
  } cases[] = {
      {'A', 0, "key 65"},
      {'A', ssShift | ssCtrl, "key 65 shift ctrl"},
      {'7', 0, "key 55"},
      {VK_ADD, 0, "key 107"},          // the numeric pad's plus
      {VK_OEM_PLUS, 0, "key 187"},     // the main keyboard's
      {VK_SUBTRACT, 0, "key 109"},
      {VK_NUMPAD0 + 3, 0, "key 99"},
      {VK_INSERT, 0, "key 45"},
      {VK_PRIOR, 0, "key 33"},
      {VK_NEXT, ssShift, "key 34 shift"},
      {VK_ESCAPE, 0, "key 27"},
      {VK_F1 + 4, 0, "key 116"},
      {VK_LEFT, 0, "key 37"},
  };
  // Each key case starts with empty logs, so back() is this press's main key, not a leftover.
  for (const TCase& c : cases) {
    a->Log.clear();
    seen.clear();
    td::PressKey(*a, static_cast<uint16_t>(c.Vk), c.Shift);
    // The modifier keys come down first, as on a keyboard.
    ASSERT_FALSE(a->Log.empty());
    EXPECT_EQ(a->Log.back(), c.Expected) << c.Vk;
    // The form also saw the main key last, with the same virtual-key number.
    EXPECT_EQ(seen.back(), "form " + std::to_string(c.Vk)) << c.Vk;
  }
  a->Log.clear();
  // F1 was zeroed by the form, so A logs nothing, not even a zero key.
  td::PressKey(*a, VK_F1);
  EXPECT_TRUE(a->Log.empty());
  // The application sees every key before both.
  Application().OnMessage = [](TMessage& m, bool& handled) { handled = m.Msg == WM_KEYDOWN && m.WParam == 'Q'; };
  // When OnMessage marks Q's key-down as handled, neither the form nor A gets it.
  seen.clear();
  td::PressKey(*a, 'Q');
  EXPECT_TRUE(a->Log.empty());
  EXPECT_TRUE(seen.empty());
}

// VirtualKeyFromQt takes a toolkit key code and a keypad flag. The same character gives a
// different virtual key on the numeric pad: '+' is VK_ADD there and VK_OEM_PLUS otherwise.
TEST(Keys, TheNumericPadIsToldFromTheMainKeyboard) {
  // The toolkit's codes: printable keys are their characters.
  constexpr int kInsert = 0x01000006, kPageUp = 0x01000016, kEnter = 0x01000005;
  struct TCase {
    int Key;
    bool Keypad;
    int Vk;
  } cases[] = {
      {'+', true, VK_ADD},        {'+', false, VK_OEM_PLUS},   {'=', false, VK_OEM_PLUS},
      {'-', true, VK_SUBTRACT},   {'-', false, VK_OEM_MINUS},  {'*', true, VK_MULTIPLY},
      {'7', true, VK_NUMPAD0 + 7}, {'7', false, '7'},          {'!', false, '1'},
      {'a' - 32, false, 'A'},     {kInsert, true, VK_INSERT},  {kPageUp, false, VK_PRIOR},
      {kEnter, true, VK_RETURN},  {'/', true, VK_DIVIDE},      {'/', false, VK_OEM_2},
  };
  // Shifted characters map to the key that produces them: '=' and '+' share VK_OEM_PLUS, and '!'
  // gives '1'.
  for (const TCase& c : cases) EXPECT_EQ(VirtualKeyFromQt(c.Key, c.Keypad), c.Vk) << c.Key << " " << c.Keypad;
  // QtKeyFromVirtualKey also reports, through the pointer, whether the key is on the numeric pad.
  bool keypad = false;
  EXPECT_EQ(QtKeyFromVirtualKey(VK_ADD, &keypad), '+');
  EXPECT_TRUE(keypad);
  // The main keyboard's plus key comes back as its unshifted '=' character.
  EXPECT_EQ(QtKeyFromVirtualKey(VK_OEM_PLUS, &keypad), '=');
  EXPECT_FALSE(keypad);
}

// The OK button carries mrOk, so clicking it should end ShowModal with that result.
TEST_F(ControlsTest, ShowModalReturnsTheModalResultOfTheButtonClicked) {
  auto* ok = new TButton(form);
  ok->SetName("OK");
  ok->SetCaption("OK");
  ok->ModalResult = mrOk;
  ok->SetBounds(10, 10, 75, 25);
  ok->SetParent(form);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  bool wasModal = false;
  // The queued callback runs inside ShowModal's own message loop, which is why it sees the form
  // modal and visible and can click the button.
  TThread::Queue([&] {
    wasModal = form->Modal() && form->Visible();
    td::ShowAndWait(*form);
    td::Click(*ok, 5, 5);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(clicks, 1);
  // Ending the modal loop hides the form and leaves no modal level open.
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(Application().ModalLevel(), 0);

  // Esc presses the cancel button, wherever the focus is.
  auto* cancel = new TButton(form);
  cancel->SetCaption("Cancel");
  cancel->ModalResult = mrCancel;
  cancel->Cancel = true;
  cancel->SetBounds(100, 10, 75, 25);
  cancel->SetParent(form);
  auto* edit = new TEdit(form);
  edit->SetBounds(10, 50, 100, 21);
  edit->SetParent(form);
  // The focus is put in the edit so that Esc is shown to press the cancel button from another
  // control.
  TThread::Queue([&] {
    td::ShowAndWait(*form);
    edit->SetFocus();
    td::PressKey(*edit, VK_ESCAPE);
  });
  // Should Esc do nothing, the test ends with another result.
  TTimer guard(nullptr);
  // If Esc did nothing, after 3 seconds the timer ends the dialog with mrAbort, so the comparison
  // fails rather than the test hanging.
  guard.SetInterval(3000);
  guard.OnTimer = [&](TObject*) { form->SetModalResult(mrAbort); };
  // The cancel button's mrCancel ends the loop; clicks stays 1 because the OK button was not
  // pressed.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  guard.SetEnabled(false);
  EXPECT_EQ(clicks, 1);

  // Closing the window cancels; a refusing close query keeps it open.
  int asked = 0;
  // The first query refuses (asked becomes 1) and queues another Close. The second allows it
  // (asked 2), so Close runs twice in all.
  form->OnCloseQuery = [&](TObject*, bool& canClose) {
    canClose = ++asked > 1;
    if (!canClose) TThread::Queue([&] { form->Close(); });
  };
  // Closing with no button pressed makes ShowModal return mrCancel.
  TThread::Queue([&] { form->Close(); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
}

TEST_F(ControlsTest, CloseActionsHideOrFreeTheForm) {
  td::ShowAndWait(*form);
  // caNone keeps the form open.
  form->OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
  form->Close();
  EXPECT_TRUE(form->Visible());
  form->OnClose = nullptr;
  // With no OnClose handler, Close only hides the form.
  form->Close();
  EXPECT_FALSE(form->Visible());

  auto* other = new TForm(nullptr);
  bool destroyed = false;
  other->OnDestroy = [&](TObject*) { destroyed = true; };
  // caFree frees the form after Close, so the test never deletes it.
  other->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  other->Show();
  // Destruction is deferred to the message queue, so OnDestroy has not run when Close returns.
  other->Close();
  EXPECT_FALSE(destroyed);  // not while its own handler may still run
  td::ProcessMessages();
  EXPECT_TRUE(destroyed);
}

TEST_F(ControlsTest, PostedMessagesComeAfterTheCurrentOneInOrder) {
  TProbe* a = AddProbe("A", 10, 10);
  td::ShowAndWait(*form);
  a->OnClick = nullptr;
  std::vector<uint32_t> previewed;
  Application().OnMessage = [&](TMessage& m, bool&) {
    if (m.Msg >= WM_USER) previewed.push_back(m.Msg);
  };
  // Messages posted from inside this callback are held until it returns, then delivered in posting
  // order.
  TThread::Queue([&] {
    PostMessage(a, WM_USER + 1, 10);
    PostMessage(a, WM_USER + 2, 20);
    PostMessage(a, WM_USER + 3, 30);
    a->Log.push_back("handler done");
  });
  // Drains the queued callback and then the three posted messages.
  td::ProcessMessages();
  EXPECT_EQ(a->Log, (std::vector<std::string>{"handler done", "message 1 10", "message 2 20", "message 3 30"}));
  // OnMessage sees each posted message, in the same order as WndProc.
  EXPECT_EQ(previewed, (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  // A message to a control freed before delivery is dropped.
  PostMessage(a, WM_USER + 4);
  delete a;
  td::ProcessMessages();
}

// A's OnKeyDown throws on every key; Application().OnException collects the messages.
TEST_F(ControlsTest, AnErrorInAHandlerIsReportedAndTheProgramGoesOn) {
  TProbe* a = AddProbe("A", 10, 10);
  std::vector<std::string> errors;
  Application().OnException = [&](TObject*, const std::exception& e) { errors.push_back(e.what()); };
  a->OnKeyDown = [](TObject*, uint16_t&, TShiftState) { throw EInvalidOperation("No room for the note"); };
  a->SetTabStop(true);
  td::ShowAndWait(*form);
  a->SetFocus();
  // The second press still reaches the handler, so the first exception did not stop input.
  td::PressKey(*a, 'N');
  td::PressKey(*a, 'M');
  // Cleared here because TearDown resets only OnMessage.
  Application().OnException = nullptr;
  EXPECT_EQ(errors, (std::vector<std::string>{"No room for the note", "No room for the note"}));
}

TEST_F(ControlsTest, AHintShowsAtOnceAndGoesWhenCancelled) {
  td::ShowAndWait(*form);
  // The hint is placed at the form's client point (20, 20), turned into screen coordinates.
  Application().ActivateHint(form->ClientToScreen({20, 20}), "C4");
  td::ProcessMessages();
  EXPECT_TRUE(Application().HintShowing());
  // CancelHint takes effect once pending messages are processed.
  Application().CancelHint();
  td::ProcessMessages();
  EXPECT_FALSE(Application().HintShowing());
}

TEST_F(ControlsTest, TimerFiresOnTheWindowThread) {
  TTimer timer(nullptr);
  // A 5 ms interval lets the timer fire twice well within the 5-second limit below.
  timer.SetInterval(5);
  int fired = 0;
  bool onWindowThread = false;
  timer.OnTimer = [&](TObject* sender) {
    onWindowThread = TThread::IsMainThread() && sender == &timer;
    // Disabling after the second tick keeps the count at exactly 2.
    if (++fired == 2) timer.SetEnabled(false);
  };
  // GetTickCount counts milliseconds; the loop pumps messages until two ticks arrive or 5 seconds
  // pass.
  const uint64_t start = GetTickCount();
  while (fired < 2 && GetTickCount() - start < 5000) Application().HandleMessage();
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(onWindowThread);
}

TEST_F(ControlsTest, SynchronizeWaitsForTheWindowThread) {
  struct TWorker : TThread {
    // Atomic because the window thread and the worker both write and read it.
    std::atomic<int> Value{0};
    bool RanOnWindowThread = false;
    int SeenAfter = -1;
    void Execute() override {
      // Synchronize blocks the worker until the window thread has run the lambda.
      Synchronize([this] {
        RanOnWindowThread = IsMainThread();
        Value = 42;
      });
      SeenAfter = Value;  // Synchronize returned: the window thread has run it
      // Queue returns at once; the value becomes 7 only when the window thread processes its
      // queue.
      Queue([this] { Value = 7; });
    }
  } worker;
  worker.Start();
  // While the worker waits in Synchronize, WaitFor must let the window thread run that call, or
  // each thread would wait on the other.
  worker.WaitFor();
  EXPECT_TRUE(worker.RanOnWindowThread);
  EXPECT_EQ(worker.SeenAfter, 42);
  // The queued lambda runs only here, which is why Value is checked after it.
  td::ProcessMessages();
  EXPECT_EQ(worker.Value, 7);
}

TEST_F(ControlsTest, XorDrawingTwiceRestoresThePixels) {
  TProbe* a = AddProbe("A", 10, 10, 60, 40);
  a->Fill = RGB(200, 220, 240);
  td::ShowAndWait(*form);
  auto before = GrabControl(*a);
  TCanvas& c = a->Canvas();
  // XOR with white inverts each bit, so drawing the same outline twice gives back the original
  // pixels.
  c.Pen().Mode = pmXor;
  c.Pen().Color = clWhite;
  // A clear brush draws only the outline; (5, 5) is its corner, on the line.
  c.Brush().Style = bsClear;
  c.Rectangle(5, 5, 40, 30);
  td::ProcessMessages();
  auto drawn = GrabControl(*a);
  EXPECT_NE(drawn->Pixel(5, 5), before->Pixel(5, 5));
  // The second, identical rectangle undoes the first.
  c.Rectangle(5, 5, 40, 30);
  td::ProcessMessages();
  auto after = GrabControl(*a);
  // Every pixel is checked, not just the corner.
  for (int y = 0; y < after->Height(); ++y)
    for (int x = 0; x < after->Width(); ++x) ASSERT_EQ(after->Pixel(x, y), before->Pixel(x, y)) << x << "," << y;
  // The overlay is not painted over when the window is shown again, only
  // when the control is invalidated.
  c.Rectangle(5, 5, 40, 30);
  // With nothing invalidated, Update paints nothing, so the overlay stays.
  a->Update();
  EXPECT_NE(GrabControl(*a)->Pixel(5, 5), before->Pixel(5, 5));
  // Invalidating makes Update call Paint, which fills over the overlay with Fill.
  a->Invalidate();
  a->Update();
  EXPECT_EQ(GrabControl(*a)->Pixel(5, 5), before->Pixel(5, 5));
}

TEST_F(ControlsTest, PartialInvalidationPaintsOnlyThatPart) {
  TProbe* a = AddProbe("A", 10, 10, 60, 40);
  td::ShowAndWait(*form);
  // Cleared to drop the clip of the paint done when the form was shown.
  a->PaintClips.clear();
  // Rect takes left, top, right and bottom, so this is a 10 by 10 area.
  a->InvalidateRect(Rect(5, 6, 15, 16));
  a->Update();
  // One Paint call, clipped to the invalid rectangle only.
  ASSERT_EQ(a->PaintClips.size(), 1u);
  EXPECT_EQ(a->PaintClips[0], Rect(5, 6, 15, 16));
}

// A graphic control is painted by its parent and gets its mouse input
// through it.
class TSwatch : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  std::vector<std::string> Log;
  // Fills the whole client red; the parent's paint draws it.
  void Paint() override {
    Canvas().Brush().Color = clRed;
    Canvas().FillRect(ClientRect());
  }
  // Logs only the client point, without the button.
  void MouseDown(TMouseButton, TShiftState, int x, int y) override {
    Log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseEnter() override { Log.push_back("enter"); }
  void MouseLeave() override { Log.push_back("leave"); }
};

// A 200 by 150 probe acts as the swatch's parent, filled white by its default Fill.
TEST_F(ControlsTest, GraphicControlsArePaintedAndFedByTheirParent) {
  TProbe* panel = AddProbe("Panel", 0, 0, 200, 150);
  auto* swatch = new TSwatch(form);
  // The swatch covers panel pixels 20 to 29 across and 30 to 39 down.
  swatch->SetBounds(20, 30, 10, 10);
  swatch->SetParent(panel);
  td::ShowAndWait(*form);
  auto shot = GrabControl(*panel);
  EXPECT_EQ(shot->Pixel(20, 30), clRed);
  EXPECT_EQ(shot->Pixel(29, 39), clRed);
  // (30, 40) is one past the swatch's bottom-right corner, so it shows the panel's white.
  EXPECT_EQ(shot->Pixel(30, 40), clWhite);
  // Starting off the swatch makes the next move an entry.
  td::MouseMove(*panel, 100, 100);
  td::MouseMove(*swatch, 2, 3);
  td::Click(*swatch, 4, 5);
  td::MouseMove(*panel, 100, 100);
  // The click reaches the swatch at its own client coordinates, (4, 5), and moving back to the
  // panel makes it leave.
  EXPECT_EQ(swatch->Log, (std::vector<std::string>{"enter", "down 4,5", "leave"}));
  // The parent does not see what went to the child.
  EXPECT_TRUE(std::none_of(panel->Log.begin(), panel->Log.end(), [](const std::string& s) { return s.rfind("down", 0) == 0; }));
}

// Aligned controls are laid out in the order they were added: Top, then Left, then Client in what
// is left.
TEST_F(ControlsTest, AlignAnchorsAndTheParentFont) {
  TProbe* top = AddProbe("Top", 0, 0, 10, 20);
  top->SetAlign(alTop);
  TProbe* left = AddProbe("Left", 0, 0, 30, 10);
  left->SetAlign(alLeft);
  TProbe* client = AddProbe("Client", 0, 0, 10, 10);
  client->SetAlign(alClient);
  // The expected rectangles show a 300 by 200 client area. Top keeps its 20-pixel height at full
  // width, Left takes 30 pixels below it, and Client fills the rest.
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 20));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 20, 30, 200));
  EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 300, 200));

  auto* dialog = new TForm(nullptr);
  dialog->SetBounds(0, 0, 200, 100);
  auto* ok = new TButton(dialog);
  ok->SetBounds(110, 60, 80, 30);
  ok->SetAnchors(akRight | akBottom);
  ok->SetParent(dialog);
  auto* edit = new TEdit(dialog);
  edit->SetBounds(10, 10, 180, 20);
  edit->SetAnchors(akLeft | akTop | akRight);
  edit->SetParent(dialog);
  // The dialog grows by 60 across and 40 down.
  dialog->SetBounds(0, 0, 260, 140);
  // Anchored right and bottom, OK moves by the growth: 110 + 60 = 170 and 60 + 40 = 100.
  EXPECT_EQ(ok->BoundsRect(), Rect(170, 100, 250, 130));
  EXPECT_EQ(edit->BoundsRect(), Rect(10, 10, 250, 30));

  // Children take their parent's font until they are given their own.
  TFont big = dialog->Font();
  big.Name = "Arial";
  big.SetSize(14);
  dialog->SetFont(big);
  // OK has no font of its own, so it takes the dialog's.
  EXPECT_EQ(ok->Font(), big);
  TFont own = big;
  own.Style = fsBold;
  edit->SetFont(own);
  // Changing the parent's font again shows that only controls without their own font follow it.
  big.SetSize(9);
  dialog->SetFont(big);
  EXPECT_EQ(ok->Font(), big);
  // The edit keeps the font given to it.
  EXPECT_EQ(edit->Font(), own);
  delete dialog;
}

TEST_F(ControlsTest, APopupClickedDoesNotTakeTheFocusFromTheEditThatOpenedIt) {
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  td::ShowAndWait(*form);
  // The edit is the form's only control, so it takes the focus when the form is shown.
  ASSERT_TRUE(edit->Focused());
  TForm popup(nullptr);
  popup.SetBorderStyle(bsNone);
  // A popup that does not activate leaves the main form active while it is clicked.
  popup.SetNoActivate(true);
  popup.SetBounds(120, 140, 150, 100);
  auto* item = new TProbe(&popup);
  item->SetBounds(0, 0, 150, 50);
  item->SetParent(&popup);
  auto* field = new TEdit(&popup);
  field->SetBounds(0, 60, 150, 20);
  field->SetParent(&popup);
  td::ShowAndWait(popup);
  // The item still gets mouse input and its click.
  td::Click(*item, 10, 10);
  EXPECT_EQ(item->Log.back(), "click");
  // Clicking an edit in the popup does not move the focus into it.
  td::Click(*field, 10, 5);
  EXPECT_TRUE(edit->Focused());
  EXPECT_FALSE(field->Focused());
  EXPECT_EQ(Screen().ActiveForm(), form);
  EXPECT_FALSE(popup.Active());
}

TEST_F(ControlsTest, ADockedFormFloatsAgainWithItsOwnSize) {
  TProbe* site = AddProbe("Site", 0, 0, 300, 200);
  TForm palette(nullptr);
  palette.SetBounds(400, 300, 120, 90);
  palette.Show();
  std::vector<TWinControl*> docked;
  palette.OnEndDock = [&](TObject*, TWinControl* target) { docked.push_back(target); };
  td::ShowAndWait(*form);
  // Docking makes the site the host and the palette a child shown in it.
  palette.ManualDock(site);
  EXPECT_EQ(palette.HostDockSite(), site);
  EXPECT_FALSE(palette.Floating());
  // Docked, the palette fills the site's 300 by 200.
  EXPECT_EQ(palette.BoundsRect(), Rect(0, 0, 300, 200));  // filling the site
  EXPECT_TRUE(palette.Showing());
  // Floating again restores the 120 by 90 size it had before docking.
  palette.ManualFloat();
  EXPECT_TRUE(palette.Floating());
  EXPECT_EQ(palette.Width(), 120);
  EXPECT_EQ(palette.Height(), 90);
  EXPECT_TRUE(palette.Visible());
  // OnEndDock fired once for the dock with the site and once for the float with null.
  EXPECT_EQ(docked, (std::vector<TWinControl*>{site, nullptr}));
  EXPECT_EQ(site->ControlCount(), 0);
}

TEST(Clipboard, RoundTripsAPrivateFormatAndUnicodeText) {
  const TClipboardFormat notes = RegisterClipboardFormat("QSNotes");
  // Registering the same name again gives the same format number.
  EXPECT_EQ(RegisterClipboardFormat("QSNotes"), notes);
  // Registered formats are numbered from 0xC000 up, above the standard formats.
  EXPECT_GE(notes, 0xC000u);
  // Zero and high bytes make sure the buffer is kept as bytes, not text.
  const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0, 0x80};
  const std::u16string text = u"Notes \u00E9\u0416\u266A";
  TClipboard& clip = Clipboard();
  clip.Open();
  // Between Open and Close, the private buffer and the Unicode text are kept side by side.
  clip.SetBuffer(notes, bytes);
  clip.SetAsUnicodeText(text);
  clip.Close();
  EXPECT_TRUE(clip.HasFormat(notes));
  EXPECT_TRUE(clip.HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(clip.GetBuffer(notes), bytes);
  EXPECT_EQ(clip.AsUnicodeText(), text);
  // Outside Open and Close, setting text replaces the private data.
  clip.SetAsText("plain");
  // The private format is gone, and reading it gives an empty buffer.
  EXPECT_FALSE(clip.HasFormat(notes));
  EXPECT_TRUE(clip.GetBuffer(notes).empty());
  EXPECT_EQ(clip.AsText(), "plain");
}

}  // namespace
