// The form kit: a form made from a table of control rows, its controls bound
// to settings fields, and its texts taken from the English language file
// under the interface language's.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "base/inifile.h"
#include "common/temp_folder.h"
#include "platform/comctrls.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "platform/stdctrls.h"
#include "uikit/formparts.h"
#include "uikit/language.h"
#include "uikit/settings.h"
#include "language_entries.h"

namespace qs {
namespace {

// The settings section "KitForm". The constructor fills every field with its default through
// Visit.
struct TKitSection {
  static constexpr const char* kSection = "KitForm";
  TKitSection() { LoadDefaults(*this); }
  bool PartOnly;
  int Count;
  std::string Name;
  void Visit(TSettingsIO& io) {
    io.Key("PartOnly", PartOnly, true);
    // Count defaults to 4 and is kept within 1 to 100. A stored value outside that range falls
    // back to 4, as 250 does in the last test.
    io.Key("Count", Count, 4, 1, 100);
    io.Key("Name", Name, "Violin");
  }
};

// A form laid out from a table of rows. Each Row gives a pointer, a name and left, top, width and
// height; In sets the parent, and Tab makes a tab stop in row order.
class TKitForm : public TForm {
 public:
  explicit TKitForm(TSettings* settings) : TForm(nullptr), bindings_(settings) {
    SetName("FKit");
    MakeControls(*this, {
                            Row(GBox, "GBox", 8, 8, 200, 120),
                            Row(LCount, "LCount", 8, 20, 100, 16).In(GBox),
                            Row(ECount, "ECount", 8, 40, 60, 21).In(GBox).Tab(),
                            Row(CBPartOnly, "CBPartOnly", 8, 70, 150, 20).In(GBox).Tab(),
                            Row(EName, "EName", 8, 140, 120, 21).Tab(),
                        });
    // The up-down is paired with ECount, has a range of 1 to 100, and sits in the group box.
    UDCount = MakeUpDown(this, GBox, "UDCount", ECount, 1, 100);
    // The language component is named "LKit". The form's texts come from the file's "FKit" record,
    // which is the form's name.
    Language = MakeFormLanguage(this, "LKit");
    // Each binding ties a control to a field of section_. Load shows the stored values, or their
    // defaults, in the controls; with no settings the controls keep their own values.
    bindings_.Check(CBPartOnly, section_, &TKitSection::PartOnly);
    bindings_.Number(UDCount, section_, &TKitSection::Count);
    bindings_.Text(EName, section_, &TKitSection::Name);
    bindings_.Load();
  }
  // Store writes back only the fields whose controls changed, as the last test shows.
  void Keep() { bindings_.Store(); }

  TGroupBox* GBox = nullptr;
  TLabel* LCount = nullptr;
  TEdit* ECount = nullptr;
  TUpDown* UDCount = nullptr;
  TCheckBox* CBPartOnly = nullptr;
  TEdit* EName = nullptr;
  TECFormLanguage* Language = nullptr;

 private:
  TKitSection section_;
  TFormBindings bindings_;
};

// The English file holds three texts and two messages. The German file holds two texts and one
// message, so the missing entries fall back to English.
class FormKit : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramDirForTesting(folder_.Path);
    Write("ENU", {{"FKit", {test::Text("Caption", "Count"), test::Text("LCount.Caption", "Number of staves"),
                            test::Text("CBPartOnly.Caption", "Active part only")},
                   {"Too many", "Saved"}}});
    Write("DEU", {{"FKit", {test::Text("Caption", "Anzahl"), test::Text("LCount.Caption", "Anzahl der Systeme")},
                   {"Zu viele"}}});
  }
  void TearDown() override { platform::SetProgramDirForTesting(""); }
  void Write(const std::string& code, const std::vector<TLanguageFormRecord>& forms) {
    std::vector<uint8_t> bytes = BuildLanguageFile(forms, LanguageCodePage(code));
    std::ofstream(TECLanguage::LanguageFileName(code), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  test::TTempFolder folder_{"qs_formkit_"};
};

TEST_F(FormKit, RowsMakeTheControlsInTheirPlacesAndTabOrder) {
  TKitForm form(nullptr);
  EXPECT_EQ(form.LCount->Parent(), form.GBox);
  EXPECT_EQ(form.EName->Parent(), &form);
  EXPECT_EQ(form.ECount->Owner(), &form);
  EXPECT_EQ(form.ECount->Name(), "ECount");
  // A width of 60 and a height of 21 at 8,40 give right 68 and bottom 61.
  EXPECT_EQ(form.ECount->BoundsRect(), (TRect{8, 40, 68, 61}));
  EXPECT_TRUE(form.CBPartOnly->TabStop());
  EXPECT_LT(form.ECount->TabOrder(), form.CBPartOnly->TabOrder());
}

TEST_F(FormKit, TextsComeFromTheEnglishFileUnderTheLanguage) {
  {
    TKitForm form(nullptr);  // no engine: English
    EXPECT_EQ(form.Caption(), "Count");
    EXPECT_EQ(form.LCount->Caption(), "Number of staves");
    // Message 1 is "Saved" in English. Message 7 exists in neither file and comes back empty.
    EXPECT_EQ(form.Language->GetMessage(1), "Saved");
    EXPECT_EQ(form.Language->GetMessage(7), "");
  }
  TComponent mainWindow(nullptr);
  auto* engine = new TECLanguage(&mainWindow);
  engine->SetLanguage("DEU");
  TKitForm form(nullptr);
  EXPECT_EQ(form.Caption(), "Anzahl");
  EXPECT_EQ(form.LCount->Caption(), "Anzahl der Systeme");
  EXPECT_EQ(form.CBPartOnly->Caption(), "Active part only");  // not in the German file
  EXPECT_EQ(form.Language->GetMessage(0), "Zu viele");
  EXPECT_EQ(form.Language->GetMessage(1), "Saved");
  engine->SetLanguage("ENU");
  EXPECT_EQ(form.LCount->Caption(), "Number of staves");
  // LanguageMessage looks up a message by form name without a form language component.
  EXPECT_EQ(LanguageMessage("FKit", 0), "Too many");
}

TEST_F(FormKit, BoundControlsShowTheSettingsAndKeepOnlyWhatChanged) {
  const std::string file = folder_.File("settings.ini");
  {
    // PartOnly is left out, and Count=250 lies above the range of 1 to 100.
    std::ofstream(file) << "[KitForm]\nCount=250\nName=Cello\n";
  }
  TSettings settings(file);
  {
    TKitForm form(&settings);
    EXPECT_TRUE(form.CBPartOnly->Checked());  // missing: the default
    EXPECT_EQ(form.UDCount->Position(), 4);    // out of bounds: the default
    EXPECT_EQ(form.EName->Text(), "Cello");
    form.CBPartOnly->SetChecked(false);
    form.Keep();
  }
  EXPECT_EQ(settings.Ini().ReadString("KitForm", "PartOnly", ""), "0");
  // Count was shown as its default of 4 and never changed, so Keep does not write it and the file
  // keeps 250.
  EXPECT_EQ(settings.Ini().ReadString("KitForm", "Count", ""), "250");  // unchanged: not written
  EXPECT_EQ(settings.Ini().ReadString("KitForm", "Name", ""), "Cello");

  // With no settings, the check box stays unchecked, its own default, and Keep writes nothing.
  TKitForm unbound(nullptr);  // no settings: the controls keep their own, nothing is kept
  EXPECT_FALSE(unbound.CBPartOnly->Checked());
  unbound.Keep();
}

}  // namespace
}  // namespace qs
