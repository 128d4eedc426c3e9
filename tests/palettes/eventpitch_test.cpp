// The MIDI event dialog picks its note with the pitch chooser: the button
// beside the note field opens it below the field, preset to the note, and
// a click on a note writes that note into the field and the event text.
#include <gtest/gtest.h>

#include "palettes/pitchpicker.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "playback/eventproperties.h"
#include "uikit/charbutton.h"

namespace qs {
namespace {

namespace td = testdriver;

// The open pitch chooser, or null.
TFChoosePitch* OpenChooser() {
  td::ProcessMessages();
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (auto* chooser = dynamic_cast<TFChoosePitch*>(Screen().Forms(i)); chooser && chooser->Visible()) return chooser;
  return nullptr;
}

class EventPitch : public ::testing::Test {
 protected:
  void SetUp() override { InstallEventPitchChooser(); }
  void TearDown() override {
    SetEventPitchChooser(nullptr);
    td::ProcessMessages();
  }
};

TEST_F(EventPitch, TheChooserSetsTheNoteUnderItsField) {
  TFEventProperties dialog(nullptr, nullptr);
  td::ShowAndWait(dialog);
  dialog.EEvent->SetFocus();
  td::TypeText(*dialog.EEvent, "923C40");
  ASSERT_TRUE(dialog.SBNote->Visible());
  td::Click(*dialog.SBNote, 5, 5);
  TFChoosePitch* chooser = OpenChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->GetPitch(), 60);
  const TPoint corner = dialog.ENote->ClientToScreen(TPoint{dialog.ENote->Width(), dialog.ENote->Height()});
  EXPECT_EQ(chooser->Left() + chooser->Width(), corner.X);
  EXPECT_EQ(chooser->Top(), corner.Y);

  td::Click(*chooser->Octaves[4], 5, 5);
  td::Click(*chooser->Notes[4], 5, 5);
  EXPECT_EQ(OpenChooser(), nullptr) << "a choice closes it";
  EXPECT_EQ(dialog.ENote->ItemIndex(), 52);
  EXPECT_EQ(dialog.EventText(), "923440");
}

// The button shows only for the kinds with a note, and only where the
// program has a chooser.
TEST_F(EventPitch, TheButtonGoesWithTheNoteField) {
  TFEventProperties dialog(nullptr, nullptr);
  td::ShowAndWait(dialog);
  for (const auto& [text, shown] : {std::pair{"80", true}, std::pair{"A0", true}, std::pair{"C0", false},
                                    std::pair{"", false}}) {
    dialog.SetEventText(text);
    EXPECT_EQ(dialog.SBNote->Visible(), shown) << text;
  }
  SetEventPitchChooser(nullptr);
  TFEventProperties without(nullptr, nullptr);
  td::ShowAndWait(without);
  without.SetEventText("90");
  EXPECT_TRUE(without.ENote->Visible());
  EXPECT_FALSE(without.SBNote->Visible());
}

// A chooser still open when the dialog has gone changes nothing.
TEST_F(EventPitch, AChoiceAfterTheDialogHasGoneIsIgnored) {
  auto dialog = std::make_unique<TFEventProperties>(nullptr, nullptr);
  td::ShowAndWait(*dialog);
  dialog->SetEventText("90");
  td::Click(*dialog->SBNote, 5, 5);
  TFChoosePitch* chooser = OpenChooser();
  ASSERT_NE(chooser, nullptr);
  dialog.reset();
  td::Click(*chooser->Notes[2], 5, 5);
  EXPECT_EQ(OpenChooser(), nullptr);
}

}  // namespace
}  // namespace qs
