// The standard controls, actions, image lists and common dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <vector>

#include "common/temp_folder.h"
#include "platform/actions.h"
#include "platform/bitmap.h"
#include "platform/comctrls.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/printer.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

class StdCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetName("Form1");
    form->SetBounds(50, 50, 400, 300);
  }
  void TearDown() override {
    form.reset();
    td::ProcessMessages();
  }
  template <class T>
  T* Add(const std::string& name, TWinControl* parent = nullptr) {
    auto* c = new T(form.get());
    c->SetName(name);
    c->SetParent(parent ? parent : form.get());
    return c;
  }
  std::unique_ptr<TForm> form;
};

TEST_F(StdCtrlsTest, TranslationsReachListsColumnsAndPanelsByPath) {
  auto* list = Add<TListBox>("List");
  auto* combo = Add<TComboBox>("Combo");
  combo->SetStyle(csDropDownList);
  auto* memo = Add<TMemo>("Memo");
  auto* view = Add<TListView>("View");
  auto* status = Add<TStatusBar>("Status");
  view->Columns.Add();
  view->Columns.Add();
  status->Panels.Add();
  list->SetItems({"one", "two", "three"});
  list->SetItemIndex(1);
  combo->SetItems({"Whole", "Half"});
  combo->SetItemIndex(1);

  EXPECT_TRUE(SetStringsProp(*form, "List.Items", TStringList{"eins", "zwei", "drei"}));
  EXPECT_TRUE(SetStringsProp(*form, "Combo.Items", TStringList{"Ganze", "Halbe"}));
  EXPECT_TRUE(SetStringsProp(*form, "Memo.Lines", TStringList{"Zeile 1", "Zeile 2"}));
  EXPECT_TRUE(SetStrProp(*form, "View.Columns[1].Caption", "Tonhöhe"));
  EXPECT_TRUE(SetStrProp(*form, "Status.Panels[0].Text", "Bereit"));
  EXPECT_EQ(list->Items(), (TStringList{"eins", "zwei", "drei"}));
  // A translated list keeps what was chosen in it.
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "Halbe");
  EXPECT_EQ(memo->Lines(), (TStringList{"Zeile 1", "Zeile 2"}));
  EXPECT_EQ(static_cast<TListColumn*>(view->Columns.Items(1))->Caption, "Tonhöhe");
  EXPECT_EQ(static_cast<TStatusPanel*>(status->Panels.Items(0))->Text, "Bereit");
}

// The first row of a report starts under its column headers, or at the top
// when they are hidden: a click near the top picks it only then.
TEST_F(StdCtrlsTest, AReportShowsItsColumnHeadersUnlessTheyAreHidden) {
  struct TCase {
    TViewStyle Style;
    bool Headers;
    int Picked;  // by a click 4 pixels below the top
  };
  for (const TCase& c : {TCase{vsReport, true, -1}, TCase{vsReport, false, 0}, TCase{vsList, true, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.Style) << " " << c.Headers);
    auto* view = Add<TListView>("View");
    view->SetBounds(10, 10, 200, 150);
    static_cast<TListColumn*>(view->Columns.Add())->Caption = "Name";
    view->ColumnsChanged();
    view->SetShowColumnHeaders(c.Headers);
    view->SetViewStyle(c.Style);
    view->SetReadOnly(true);
    for (const char* item : {"one", "two", "three"}) view->AddItem(item);
    td::ShowAndWait(*form);
    view->SetItemIndex(-1);  // the focus coming in makes the first row current
    td::Click(*view, 30, 4);
    EXPECT_EQ(view->ItemIndex(), c.Picked);
    delete view;
  }
}

TEST_F(StdCtrlsTest, ClicksCheckBoxesRadiosAndGroupedSpeedButtons) {
  auto* check = Add<TCheckBox>("Check");
  check->SetBounds(10, 10, 100, 20);
  auto* r1 = Add<TRadioButton>("R1");
  r1->SetBounds(10, 40, 100, 20);
  auto* r2 = Add<TRadioButton>("R2");
  r2->SetBounds(10, 70, 100, 20);
  auto* panel = Add<TPanel>("Panel");
  panel->SetBounds(150, 10, 200, 40);
  TSpeedButton* b[3];
  for (int i = 0; i < 3; ++i) {
    b[i] = new TSpeedButton(form.get());
    b[i]->GroupIndex = 1;
    b[i]->SetBounds(5 + 30 * i, 5, 25, 25);
    b[i]->SetParent(panel);
  }
  int clicks = 0;
  check->OnClick = [&](TObject*) { ++clicks; };
  td::ShowAndWait(*form);
  td::Click(*check, 5, 10);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(clicks, 1);
  check->SetChecked(false);  // from code: no click
  EXPECT_EQ(clicks, 1);
  td::Click(*r1, 5, 10);
  td::Click(*r2, 5, 10);
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(r2->Checked());
  // Code may leave a group with no button checked; a click checks again.
  r2->SetChecked(false);
  EXPECT_FALSE(r1->Checked());
  EXPECT_FALSE(r2->Checked());
  td::Click(*r1, 5, 10);
  EXPECT_TRUE(r1->Checked());
  td::Click(*r2, 5, 10);
  EXPECT_FALSE(r1->Checked());
  td::Click(*b[0], 10, 10);
  td::Click(*b[2], 10, 10);
  EXPECT_FALSE(b[0]->Down());
  EXPECT_TRUE(b[2]->Down());
  td::Click(*b[2], 10, 10);  // the last one down stays down
  EXPECT_TRUE(b[2]->Down());
}

// One button at a time is marked as the default, and it is the one Enter
// presses: the focused button while a button has the focus, the form's own
// default again once the focus is on a control that is no button.
TEST_F(StdCtrlsTest, TheButtonEnterPressesIsTheOneMarkedAsTheDefault) {
  auto* edit = Add<TEdit>("Edit");
  edit->SetBounds(10, 10, 120, 21);
  auto* ok = Add<TButton>("Ok");
  ok->SetBounds(10, 50, 75, 25);
  ok->SetDefault(true);
  auto* cancel = Add<TButton>("Cancel");
  cancel->SetBounds(100, 50, 75, 25);
  std::vector<TButton*> pressed;
  for (TButton* b : {ok, cancel}) b->OnClick = [&pressed, b](TObject*) { pressed.push_back(b); };
  td::ShowAndWait(*form);
  struct TCase {
    const char* Name;
    TShiftState Shift;  // of the Tab that comes first
    TWinControl* Focused;
    TButton* Marked;
  } const steps[] = {
      {"Tab to OK", 0, ok, ok},
      {"Tab to Cancel", 0, cancel, cancel},
      {"Tab back to the edit", 0, edit, ok},
      {"Shift+Tab to Cancel", ssShift, cancel, cancel},
  };
  ASSERT_TRUE(edit->Focused());
  for (const TCase& c : steps) {
    td::PressKey(*form, VK_TAB, c.Shift);
    ASSERT_TRUE(c.Focused->Focused()) << c.Name;
    std::vector<TButton*> marked;
    for (TButton* b : {ok, cancel})
      if (td::ShownAsDefault(*b)) marked.push_back(b);
    EXPECT_EQ(marked, std::vector<TButton*>{c.Marked}) << c.Name;
    pressed.clear();
    td::PressKey(*form, VK_RETURN);
    EXPECT_EQ(pressed, std::vector<TButton*>{c.Marked}) << c.Name;
    EXPECT_TRUE(ok->Default()) << c.Name << ": the form's own default stays";
  }
}

TEST_F(StdCtrlsTest, UpDownStepsWrapsAndShowsItsPositionInTheEdit) {
  auto* edit = Add<TEdit>("Edit");
  edit->SetBounds(10, 10, 60, 21);
  auto* updown = Add<TUpDown>("UpDown");
  updown->SetBounds(70, 10, 17, 22);
  updown->Min = 1;
  updown->Max = 3;
  updown->Wrap = true;
  updown->SetAssociate(edit);
  updown->SetPosition(2);
  td::ShowAndWait(*form);
  td::Click(*updown, 8, 3);  // upper half
  EXPECT_EQ(updown->Position(), 3);
  td::Click(*updown, 8, 3);
  EXPECT_EQ(updown->Position(), 1);  // round to the start
  EXPECT_EQ(edit->Text(), "1");
  td::Click(*updown, 8, 19);
  EXPECT_EQ(updown->Position(), 3);
  delete edit;  // the up-down forgets a freed edit
  EXPECT_EQ(updown->Associate(), nullptr);
  updown->Step(btPrev);
  EXPECT_EQ(updown->Position(), 2);
}

TEST_F(StdCtrlsTest, DraggingASplitterResizesItsNeighbour) {
  auto* left = Add<TPanel>("Left");
  left->SetBounds(0, 0, 100, 100);
  left->SetAlign(alLeft);
  auto* splitter = Add<TSplitter>("Splitter");
  splitter->SetBounds(100, 0, 4, 100);
  splitter->SetAlign(alLeft);
  auto* rest = Add<TPanel>("Rest");
  rest->SetAlign(alClient);
  td::ShowAndWait(*form);
  td::MouseDown(*splitter, 1, 50);
  td::MouseMove(*splitter, 41, 50);
  td::MouseUp(*splitter, 1, 50);  // where the splitter is now
  EXPECT_EQ(left->Width(), 140);
  EXPECT_EQ(splitter->Left(), 140);
  EXPECT_EQ(rest->Left(), 144);
}

TEST_F(StdCtrlsTest, ScrollBoxScrollsControlsThatDoNotFit) {
  auto* box = Add<TScrollBox>("Box");
  box->SetBounds(0, 0, 200, 150);
  auto* far = Add<TPanel>("Far", box);
  far->SetBounds(10, 400, 50, 50);
  box->UpdateScrollBars();
  td::ShowAndWait(*form);
  EXPECT_LT(box->ClientWidth(), 200);  // a vertical bar appeared
  td::Wheel(*box, 50, 50, -WHEEL_DELTA * 2);
  EXPECT_EQ(box->VertPosition(), 120);
  EXPECT_EQ(far->Top(), 280);
  box->SetPositions(0, 10000);
  EXPECT_EQ(far->BoundsRect().Bottom, box->ClientHeight());
}

TEST(Actions, ExecuteUpdateGroupsAndShortcuts) {
  TActionList list(nullptr);
  TAction* a = new TAction(&list);
  TAction* b = new TAction(&list);
  a->SetActionList(&list);
  b->SetActionList(&list);
  a->GroupIndex = b->GroupIndex = 2;
  a->ShortCut = ShortCut('S', ssCtrl);
  int runs = 0, changes = 0;
  a->OnExecute = [&](TObject*) { ++runs; };
  a->OnUpdate = [&](TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(runs < 1); };
  const int id = a->AddChangeListener([&](TObject*) { ++changes; });
  EXPECT_EQ(list.FindShortCut(ShortCut('S', ssCtrl)), a);
  EXPECT_TRUE(a->Execute());
  EXPECT_FALSE(a->Execute());  // OnUpdate disabled it
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(list.FindShortCut(ShortCut('S', ssCtrl)), nullptr);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  a->RemoveChangeListener(id);
  const int before = changes;
  a->SetCaption("&Save");
  EXPECT_EQ(changes, before);
  delete a;
  EXPECT_EQ(list.ActionCount(), 1);
}

TEST(ImageLists, DrawsTransparentAndGreyed) {
  TBitmap strip(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) strip.SetPixel(x, y, clLime);  // the mask colour
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) strip.SetPixel(x, y, clBlack);
  for (int y = 4; y < 12; ++y)
    for (int x = 20; x < 28; ++x) strip.SetPixel(x, y, clRed);
  TImageList images(nullptr, 16, 16);
  EXPECT_EQ(images.AddMasked(strip), 0);
  EXPECT_EQ(images.Count(), 2);
  TBitmap target(40, 20);
  images.Draw(target.Canvas(), 0, 0, 0);
  images.Draw(target.Canvas(), 20, 0, 0, false);
  EXPECT_EQ(target.Pixel(1, 1), clWhite);  // transparent
  EXPECT_EQ(target.Pixel(5, 5), clBlack);
  EXPECT_EQ(target.Pixel(21, 1), clWhite);
  EXPECT_NE(target.Pixel(25, 5), clBlack);  // greyed
  EXPECT_NE(target.Pixel(25, 5), clWhite);
  EXPECT_EQ(images.GetBitmap(1)->Pixel(5, 5), clRed);
}

TEST(ImageList, LinksHearEveryChangeOfTheListTheyFollow) {
  TImageList first(nullptr, 4, 4), second(nullptr, 4, 4);
  std::vector<TObject*> told;
  {
    TImageChangeLink link(nullptr, [&](TObject* sender) { told.push_back(sender); });
    link.SetImages(&first);
    TBitmap picture(8, 4);
    first.AddMasked(picture, clRed);
    first.Delete(1);
    first.Clear();
    EXPECT_EQ(told, (std::vector<TObject*>{&first, &first, &first}));
    told.clear();
    link.SetImages(&second);
    first.AddMasked(picture, clRed);
    second.AddMasked(picture, clRed);
    EXPECT_EQ(told, (std::vector<TObject*>{&second}));
    told.clear();
  }
  second.Clear();  // the link has ended with its client
  EXPECT_TRUE(told.empty());
}

TEST(Dialogs, SaveNamesGetTheFiltersExtension) {
  const std::string filter = "Bitmap|*.bmp|GIF|*.gif;*.GIF|Any file|*.*";
  struct TCase {
    const char* Name;
    int Index;
    const char* DefaultExt;
    const char* Expected;
  } cases[] = {
      {"page", 1, "", "page.bmp"},       {"page", 2, "", "page.gif"},     {"page", 3, "jpg", "page.jpg"},
      {"page", 3, "", "page"},           {"page.png", 1, "", "page.png"}, {"page", 9, "sfd", "page.sfd"},
      {"dir.v2/page", 1, "", "dir.v2/page.bmp"}, {"", 1, "bmp", ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AddDefaultExtension(c.Name, filter, c.Index, c.DefaultExt), c.Expected) << c.Name << " " << c.Index;
}

// The file dialog's own words (labels, buttons, column headers, title)
// come from the program's texts when it has them.
TEST(Dialogs, TheFileDialogSpeaksTheProgramsLanguage) {
  SetToolkitTextSource([](const std::string& context, const std::string& english) -> std::string {
    static const std::map<std::pair<std::string, std::string>, std::string> german = {
        {{"QFileDialog", "Look in:"}, "Suchen in:"},     {{"QFileDialog", "File &name:"}, "Datei&name:"},
        {{"QFileDialog", "&Save"}, "&Speichern"},        {{"QFileDialog", "Save As"}, "Speichern unter"},
        {{"QPlatformTheme", "Cancel"}, "Abbrechen"},     {{"QFileSystemModel", "Size"}, "Größe"}};
    const auto it = german.find({context, english});
    return it == german.end() ? std::string() : it->second;
  });
  TSaveDialog save(nullptr);
  save.Filter = "Scores|*.sfd";
  save.InitialDir = std::filesystem::temp_directory_path().string();
  std::vector<std::string> texts;
  td::Later([&texts] {
    texts = td::ModalTexts();
    td::KeyToModal(VK_ESCAPE);
  });
  EXPECT_FALSE(save.Execute());
  SetToolkitTextSource(nullptr);
  for (const char* german : {"Speichern unter", "Suchen in:", "Datei&name:", "&Speichern", "Abbrechen", "Größe"})
    EXPECT_TRUE(std::find(texts.begin(), texts.end(), german) != texts.end()) << german;
  // What the program does not say stays the toolkit's.
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "Files of type:") != texts.end());
}

// In a language the program sets, the file list names the months and the
// file types in it, and the dialog's words the program does not hold come
// from the toolkit's own translations.
TEST(Dialogs, TheFileListNamesMonthsAndTypesInTheProgramsLanguage) {
  // The toolkit's words come from its translations package (make deps).
  if (!std::filesystem::exists("/usr/share/qt6/translations/qtbase_ru.qm"))
    GTEST_SKIP() << "the toolkit's Russian translations are not installed";
  qs::test::TTempFolder folder("qs_dialog_dates_");
  const std::filesystem::path dir = std::filesystem::path(folder.Path).parent_path();
  const std::filesystem::path take = dir / "take";  // no name or bytes of a known type
  std::ofstream(take, std::ios::binary) << std::string("\x01\x02\x03\x04", 4);
  // Changed in another month than this one, which the system's English
  // would shorten as well.
  std::filesystem::last_write_time(take, std::filesystem::last_write_time(take) - std::chrono::hours(24 * 300));
  SetToolkitLanguage("ru_RU");
  TOpenDialog open(nullptr);
  open.Filter = "All files|*";
  open.InitialDir = dir.string();
  std::vector<std::string> row, texts;
  td::Later([&] {
    row = td::ModalListRow("take");
    texts = td::ModalTexts();
    td::KeyToModal(VK_ESCAPE);
  });
  EXPECT_FALSE(open.Execute());
  SetToolkitLanguage("");
  ASSERT_EQ(row.size(), 4u) << "the file is listed";
  EXPECT_EQ(row[2], "\u041D\u0435\u0438\u0437\u0432\u0435\u0441\u0442\u043D\u043E") << "Unknown";
  for (const char* month : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
    EXPECT_EQ(row[3].find(month), std::string::npos) << row[3];
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "Files of type:") == texts.end()) << ::testing::PrintToString(texts);
}

// The file list writes sizes with the decimal separator and units of the
// program's language, and names the program's own files as it does.
TEST(Dialogs, TheFileListWritesSizesAndOwnTypesInTheProgramsLanguage) {
  SetPlatformTextSource([](TPlatformText text, const std::string&) -> std::string {
    switch (text) {
      case TPlatformText::DecimalSeparator: return ",";
      case TPlatformText::SizeUnitByte: return "Byte";
      case TPlatformText::SizeUnitBytes: return "Bytes";
      case TPlatformText::SizeUnitKiB: return "KiB";
      case TPlatformText::SizeUnitMiB: return "MiB";
      case TPlatformText::SizeUnitGiB: return "GiB";
      default: return {};
    }
  });
  SetFileTypeSource([](const std::string& extension) -> std::string {
    return extension == ".sfd" || extension == ".SFD" ? "Quillstave-Partitur" : "";
  });
  const struct {
    int64_t Bytes;
    const char* Shown;
  } sizes[] = {{0, "0 Bytes"},          {1, "1 Byte"},           {455, "455 Bytes"},
               {1023, "1023 Bytes"},    {1024, "1,00 KiB"},      {3140, "3,07 KiB"},
               {1048575, "1,00 MiB"},   {5368709120, "5,00 GiB"}};
  for (const auto& c : sizes) EXPECT_EQ(FileSizeText(c.Bytes), c.Shown) << c.Bytes;

  qs::test::TTempFolder folder("qs_dialog_sizes_");
  const std::filesystem::path dir = std::filesystem::path(folder.Path).parent_path();
  std::ofstream(dir / "nocturne.sfd", std::ios::binary) << std::string(3140, 'x');
  std::ofstream(dir / "OLD.SFD", std::ios::binary) << "x";
  std::ofstream(dir / "take.txt", std::ios::binary) << "notes";
  TOpenDialog open(nullptr);
  open.Filter = "All files|*";
  open.InitialDir = dir.string();
  std::map<std::string, std::vector<std::string>> rows;
  td::Later([&] {
    for (const char* name : {"nocturne.sfd", "OLD.SFD", "take.txt"}) rows[name] = td::ModalListRow(name);
    td::KeyToModal(VK_ESCAPE);
  });
  EXPECT_FALSE(open.Execute());
  SetPlatformTextSource(nullptr);
  SetFileTypeSource(nullptr);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"nocturne.sfd", {"3,07 KiB", "Quillstave-Partitur"}},
      {"OLD.SFD", {"1 Byte", "Quillstave-Partitur"}},
      {"take.txt", {"5 Bytes"}}};
  for (const auto& [name, shown] : expected) {
    ASSERT_EQ(rows[name].size(), 4u) << name << " is listed";
    EXPECT_EQ(rows[name][1], shown[0]) << name;
    if (shown.size() > 1) {
      EXPECT_EQ(rows[name][2], shown[1]) << name;
    } else {
      EXPECT_NE(rows[name][2], "Quillstave-Partitur") << name << ": the system names it";
    }
  }
}

// A name typed into the open dialog that names no file is answered in the
// program's language too.
TEST(Dialogs, TheOpenDialogSaysAFileIsMissingInTheProgramsLanguage) {
  SetToolkitTextSource([](const std::string& context, const std::string& english) -> std::string {
    if (context == "QFileDialog" && english == "%1\nFile not found.\nPlease verify the correct file name was given.")
      return "%1\nDatei nicht gefunden.";
    return {};
  });
  qs::test::TTempFolder folder("qs_open_dialog_");
  TOpenDialog open(nullptr);
  open.Filter = "Scores|*.sfd";
  open.InitialDir = std::filesystem::path(folder.Path).parent_path().string();
  std::vector<std::string> texts;
  td::Later([&texts] {
    td::TypeToModal("missing.sfd");
    // The answer comes while the key is handled: what follows it is sent
    // from the answer's own loop.
    td::Later([&texts] {
      texts = td::ModalTexts();
      td::KeyToModal(VK_RETURN);
      td::Later([] { td::KeyToModal(VK_ESCAPE); }, 20);
    }, 20);
    td::KeyToModal(VK_RETURN);
  });
  EXPECT_FALSE(open.Execute());
  SetToolkitTextSource(nullptr);
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "missing.sfd\nDatei nicht gefunden.") != texts.end())
      << ::testing::PrintToString(texts);
}

TEST(Dialogs, SaveDialogAsksBeforeReplacingAFile) {
  qs::test::TTempFolder folder("qs_save_dialog_");
  const std::filesystem::path dir = std::filesystem::path(folder.Path).parent_path();
  std::ofstream(dir / "score.sfd") << "old";
  TSaveDialog save(nullptr);
  save.Filter = "Scores|*.sfd|All files|*";
  save.InitialDir = dir.string();
  save.FileName = "score";

  // Answering No to the question goes back to the dialog; cancelling it
  // then chooses nothing. Each answer is given once the window before it
  // has closed.
  td::Later([] {
    td::KeyToModal(VK_RETURN);  // the dialog: save as "score"
    td::Later([] {
      td::KeyToModal(VK_ESCAPE);  // the question: no
      td::Later([] { td::KeyToModal(VK_ESCAPE); }, 20);  // the dialog again: cancel
    }, 20);
  });
  EXPECT_FALSE(save.Execute());

  save.FileName = "score";
  td::Later([] {
    td::KeyToModal(VK_RETURN);
    td::Later([] { td::KeyToModal('Y', ssAlt); }, 20);
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, (dir / "score.sfd").string());
  EXPECT_EQ(save.FilterIndex, 1);
}

// Every dialog of the toolkit, run as the program runs it: the answer is
// false when the user cancels or the dialog goes. (The printer set-up
// dialog shows only for a printer of the system, which a test machine may
// not have; it is run the same way.)
struct TDialogRunner {
  const char* Name;
  std::function<bool()> Run;
};
std::vector<TDialogRunner> DialogRunners() {
  const std::string tmp = std::filesystem::temp_directory_path().string();
  return {
      {"open", [tmp] { TOpenDialog d(nullptr); d.InitialDir = tmp; return d.Execute(); }},
      {"save", [tmp] { TSaveDialog d(nullptr); d.InitialDir = tmp; return d.Execute(); }},
      {"colour", [] { TColorDialog d(nullptr); return d.Execute(); }},
      {"font", [] { TFontDialog d(nullptr); return d.Execute(); }},
      {"folder", [tmp] { std::string dir = tmp; return SelectDirectory("Folder", dir); }},
      {"print", [] { TPrintDialog d; d.MaxPage = 3; return ExecutePrintDialog(d); }},
      {"message", [] { ShowMessage("Done"); return false; }},
  };
}

// A side window that closes while a dialog is open (as the news window
// does when it loses the focus) leaves the dialog open; when the main
// window itself goes, the dialog ends as cancelled.
TEST(Dialogs, ADialogOutlivesTheSideWindowItWasOpenedFrom) {
  for (const TDialogRunner& runner : DialogRunners()) {
    for (const bool ownerGoes : {false, true}) {
      SCOPED_TRACE(std::string(runner.Name) + (ownerGoes ? ", the main window goes" : ", the side window goes"));
      auto* main = new TForm(nullptr);
      main->SetBounds(40, 40, 500, 400);
      Application().SetMainForm(main);
      td::ShowAndWait(*main);
      auto* side = new TForm(nullptr);
      side->SetBounds(100, 100, 200, 150);
      td::ShowAndWait(*side);
      ASSERT_EQ(Screen().ActiveForm(), side);
      bool openAfter = false;
      td::Later([&] {
        if (!td::WaitForModal()) return;
        // From the dialog's own loop, as a queued event would.
        if (ownerGoes)
          delete std::exchange(main, nullptr);
        else
          delete std::exchange(side, nullptr);
        td::ProcessMessages();
        openAfter = td::WaitForModal(300);
        if (openAfter) td::KeyToModal(VK_ESCAPE);
      });
      EXPECT_FALSE(runner.Run());
      EXPECT_EQ(openAfter, !ownerGoes);
      delete side;
      delete main;
      EXPECT_EQ(Application().MainForm(), nullptr);
      td::ProcessMessages();
    }
  }
}

// Each filter shows its patterns once, whether its name names them or not,
// and the patterns the dialog filters by are the real ones.
TEST(Dialogs, FiltersShowTheirPatternsOnce) {
  EXPECT_EQ(ShownFilters("Scores and music files|*.sfd;*.mid|Quillstave scores (*.sfd)|*.sfd|"
                         "MIDI files (*.mid, *.kar)|*.mid;*.midi;*.kar|All (*)|*|Notes (draft)|*.txt"),
            (std::vector<std::string>{"Scores and music files (*.sfd *.mid)", "Quillstave scores (*.sfd)",
                                      "MIDI files (*.mid *.midi *.kar)", "All (*)", "Notes (draft) (*.txt)"}));
}

}  // namespace
