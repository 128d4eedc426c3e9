// The count the program asks for a multi-measure rest or an accolade: the
// count dialog's pause-count form with the caller's caption (or its own),
// counting from the caller's minimum up to 20 from the caller's position;
// a typed number outside the range stands for the nearer end, and Esc
// gives 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "palettes/countdialog.h"
#include "platform/comctrls.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"

namespace qs::test {
namespace {

namespace td = qs::testdriver;

TEST(CountDialog, AsksACountWithTheCallersCaptionFromItsMinimum) {
  struct TCase {
    const char* Caption;  // "": the form's own
    int Minimum, Position;
    const char* Typed;  // null: Esc
    const char* Shown;
    int ShownPosition, Result;
  } const cases[] = {
      {"", 2, 2, "7", "Count", 2, 7},
      {"Staves", 3, 1, "12", "Staves", 3, 12},
      {"Measures", 1, 30, "25", "Measures", 20, 20},
      {"Measures", 4, 5, "1", "Measures", 5, 4},
      {"", 2, 9, nullptr, "Count", 9, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Caption) + " " + (c.Typed ? c.Typed : "Esc"));
    struct TSeen {
      std::string Form, Caption;
      int Position = -1, Width = 0;
    };
    auto seen = std::make_shared<TSeen>();
    td::Later([c, seen] {
      if (!td::WaitForModal()) return;
      auto* dialog = dynamic_cast<TFCountDialog*>(Screen().ActiveForm());
      if (!dialog) return td::KeyToModal(VK_ESCAPE);
      *seen = {dialog->Name(), dialog->LCount->Caption(), dialog->UDCount->Position(), dialog->ClientWidth()};
      if (!c.Typed) return td::KeyToModal(VK_ESCAPE);
      dialog->ECount->SetText(c.Typed);
      td::KeyToModal(VK_RETURN);
    });
    EXPECT_EQ(AskCountDialog(nullptr, c.Caption, c.Minimum, c.Position), c.Result);
    EXPECT_EQ(seen->Form, "FPauseCount");
    EXPECT_EQ(seen->Width, kPauseCountForm.Width);
    EXPECT_EQ(seen->Caption, c.Shown);
    EXPECT_EQ(seen->Position, c.ShownPosition);
  }
}

}  // namespace
}  // namespace qs::test
