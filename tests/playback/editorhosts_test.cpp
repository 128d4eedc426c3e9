// The side editors' own windows: buttons, keys and closing reach the
// document window, the bounds come back by the settings file's rules, and
// the button row stays in the bottom-left corner.
#include <gtest/gtest.h>

#include "uikit/settings.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/inifile.h"
#include "common/temp_folder.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "playback/editorhosts.h"
#include "uikit/charbutton.h"

namespace qs::test {
namespace {

namespace td = testdriver;

// Records each call from the editor windows as one string, so a test can check the whole order of
// calls with a single comparison.
struct TDocument : TQSEditorHostOwner {
  std::vector<std::string> Said;
  void EditorButtonClick(TObject*, const char* name) override { Said.push_back(std::string("click ") + name); }
  void EditorButtonMouse(TObject*, const char* name, bool down, TMouseButton, TShiftState) override {
    Said.push_back(std::string(down ? "down " : "up ") + name);
  }
  void DockEditor(TControl*) override { Said.push_back("dock"); }
  void RemoveEditor(TControl* editor) override { Said.push_back(editor ? "remove " + editor->Name() : "remove"); }
  void FormKeyDown(TObject*, uint16_t& key, TShiftState) override {
    Said.push_back("key " + std::to_string(key));
    // Zeroing the key marks it as handled, and the test then expects the editor's own KeyDown to
    // see no presses.
    key = 0;
  }
};

// An editor that notes the keys that reach it.
struct TEditorStandIn : TCustomControl {
  // The name is what RemoveEditor records ("remove Editor"), and the tab stop lets SetFocus give
  // the editor the keys.
  explicit TEditorStandIn(TComponent* owner) : TCustomControl(owner) {
    SetName("Editor");
    SetTabStop(true);
  }
  int Keys = 0;
  // Counts every key that reaches the editor before the base class handles it.
  void KeyDown(uint16_t& key, TShiftState shift) override {
    ++Keys;
    TCustomControl::KeyDown(key, shift);
  }
};

TEST(EditorHosts, ButtonsKeysAndClosingReachTheDocument) {
  TDocument document;
  TFVelocity velocity(nullptr, nullptr);
  velocity.Document = &document;
  auto* editor = new TEditorStandIn(&velocity);
  velocity.SetEditor(editor);
  td::ShowAndWait(velocity);
  td::Click(*velocity.SBIncVelocity, 8, 8);
  td::Click(*velocity.SBAlignVelocity, 8, 8);
  // The frame's second button docks the editor.
  const TRect frame = velocity.FrameInsets();
  // Click coordinates are client-relative: 22 pixels in from the outer right edge and 8 down from
  // the outer top, minus the frame insets, lands on the frame's title area, above and outside the
  // client area.
  td::Click(velocity, velocity.Width() - 15 - 7 - frame.Left, 8 - frame.Top);
  editor->SetFocus();
  td::PressKey(*editor, VK_RIGHT);
  EXPECT_EQ(editor->Keys, 0);
  // Closing hands the editor to RemoveEditor, which records it by name.
  velocity.Close();
  EXPECT_EQ(document.Said, (std::vector<std::string>{"down SBIncVelocity", "up SBIncVelocity", "click SBIncVelocity",
                                                     "click SBAlignVelocity", "dock", "key 39", "remove Editor"}));

  // Before any document is set, the edit and delete buttons start disabled, and a click on add
  // reaches nobody.
  TFEvent events(nullptr, nullptr);
  EXPECT_FALSE(events.CBEditEvent->Enabled());
  EXPECT_FALSE(events.CBDeleteEvent->Enabled());
  td::ShowAndWait(events);
  td::Click(*events.CBAddEvent, 8, 8);  // no document: nothing happens
  events.Document = &document;
  td::Click(*events.CBAddEvent, 8, 8);
  EXPECT_EQ(document.Said.back(), "click CBAddEvent");
}

TEST(EditorHosts, BoundsAndTheButtonRow) {
  TTempFolder folder("qs_hosts_");
  const std::string file = folder.File("settings.ini");
  TSettings kept(file);
  TIniFile& settings = kept.Ini();
  struct TCase {
    const char* Saved;
    int Left, Top, Width, Height;  // -1: as designed
  };
  // "10,20" sets only Left and Height, and Top and Width stay as designed; a Left of -800 comes
  // back as 0, while -600 is kept.
  const TCase cases[] = {{"10,20", 10, -1, -1, 20}, {"-800,5,649,193", 0, 5, 649, 193}, {"-600,5,649,193", -600, 5, 649, 193}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Saved);
    // Built without settings, this form gives the designed Top and Width to compare against.
    TFPlayback designed(nullptr, nullptr);
    // The setting is written before the form is built, because the checks read the bounds straight
    // after construction.
    settings.WriteString("FPlayback", "Bounds", c.Saved);
    TFPlayback form(nullptr, &kept);
    EXPECT_EQ(form.Left(), c.Left);
    EXPECT_EQ(form.Top(), c.Top < 0 ? designed.Top() : c.Top);
    EXPECT_EQ(form.Width(), c.Width < 0 ? designed.Width() : c.Width);
    EXPECT_EQ(form.Height(), c.Height);
  }
  TDocument document;
  TFPlayback form(nullptr, &kept);
  form.Document = &document;
  td::ShowAndWait(form);
  form.SetBounds(40, 50, form.Width(), form.Height());
  // Lets the move and the re-layout finish before the button row is measured.
  td::ProcessMessages();
  // The panel's bottom meets the client bottom and its left stays at 24, so it keeps to the
  // bottom-left corner.
  EXPECT_EQ(form.ButtonPanel()->Top() + form.ButtonPanel()->Height(), form.ClientHeight());
  EXPECT_EQ(form.ButtonPanel()->Left(), 24);
  form.Close();
  // Closing saves the bounds as "Left,Top,Width,Height", here "40,50," followed by the current
  // width and height.
  EXPECT_EQ(settings.ReadString("FPlayback", "Bounds", ""),
            "40,50," + std::to_string(form.Width()) + "," + std::to_string(form.Height()));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace qs::test
