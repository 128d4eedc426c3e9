// A form's place kept in the settings file comes back: the place alone, or
// with the kept size too; without a settings file or a kept place nothing
// moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/inifile.h"
#include "common/temp_folder.h"
#include "platform/forms.h"
#include "uikit/formparts.h"
#include "uikit/settings.h"

namespace qs {
namespace {

// Stores a place of 40,50 with a size of 500 by 400 under "Kept". RestoreFormPlace moves the form
// and keeps its own 300 by 200 size; RestoreFormBounds also applies the kept size.
TEST(FormPlace, TheKeptPlaceComesBackWithOrWithoutItsSize) {
  test::TTempFolder folder("qs_formplace_");
  const std::string file = folder.File("settings.ini");
  TSettings settings(file);
  WriteFormBounds(settings.Ini(), "Kept", TRect{40, 50, 40 + 500, 50 + 400});
  TSettings* const ini = &settings;
  struct TCase {
    const char* What;
    bool Bounds;  // RestoreFormBounds rather than RestoreFormPlace
    TSettings* Settings;
    const char* Section;
    bool Restored;
    TRect Expected;
  };
  const TRect own{100, 100, 100 + 300, 100 + 200};
  // An unknown section or a null settings pointer makes both calls return false, and the form
  // stays at its own bounds.
  const TCase cases[] = {
      {"the place alone", false, ini, "Kept", true, TRect{40, 50, 40 + 300, 50 + 200}},
      {"the place and the size", true, ini, "Kept", true, TRect{40, 50, 40 + 500, 50 + 400}},
      {"no kept place", false, ini, "Other", false, own},
      {"no kept place and size", true, ini, "Other", false, own},
      {"no settings file", false, nullptr, "Kept", false, own},
      {"no settings file for the size", true, nullptr, "Kept", false, own},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto form = std::make_unique<TForm>(nullptr);
    // SetBounds takes left, top, width and height, while TRect holds right and bottom, so the size
    // is passed through Width and Height.
    form->SetBounds(own.Left, own.Top, own.Width(), own.Height());
    const bool restored = c.Bounds ? RestoreFormBounds(*form, c.Settings, c.Section)
                                   : RestoreFormPlace(*form, c.Settings, c.Section);
    EXPECT_EQ(restored, c.Restored);
    const TRect now = form->BoundsRect();
    EXPECT_EQ(now.Left, c.Expected.Left);
    EXPECT_EQ(now.Top, c.Expected.Top);
    EXPECT_EQ(now.Width(), c.Expected.Width());
    EXPECT_EQ(now.Height(), c.Expected.Height());
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace qs
