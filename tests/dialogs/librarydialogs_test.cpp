// The transposition and instrument lists: Close writes a changed library
// once, Esc leaves the library as its file holds it; the properties
// dialogs write what they show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/libraries.h"
#include "dialogs/librarydialogs.h"
#include "platform/comctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// The names of a transposition library's presets in the library's order, so a test can compare the
// whole list in one check.
std::vector<std::string> Names(const TQSTransports& library) {
  std::vector<std::string> out;
  for (const auto& preset : library.Items) out.push_back(preset->Name);
  return out;
}

std::vector<std::string> Names(const TQSInstruments& library) {
  std::vector<std::string> out;
  for (const auto& instrument : library.Items) out.push_back(instrument->Name);
  return out;
}

// Each case: what the user does in the list, how it is closed, and what
// the library and its file hold afterwards.
TEST(LibraryDialogs, CloseWritesAChangedLibraryAndEscLeavesItAsItsFileHoldsIt) {
  // What the user does in the list before closing it; kNothing opens and closes it untouched.
  enum TDo { kAdd, kDelete, kNothing };
  // Writes is how often Save is called, and After is the names the library holds once the dialog
  // is gone.
  struct TCase {
    const char* What;
    TDo Do;
    bool Escape;
    int Writes;
    std::vector<std::string> After;
  } const cases[] = {
      {"added, Close", kAdd, false, 1, {"B-flat", "E-flat", "New"}},
      {"added, Esc", kAdd, true, 0, {"B-flat", "E-flat"}},
      {"deleted, Close", kDelete, false, 1, {"E-flat"}},
      {"deleted, Esc", kDelete, true, 0, {"B-flat", "E-flat"}},
      {"nothing, Close", kNothing, false, 0, {"B-flat", "E-flat"}},
  };
  // Each case starts from its own two-preset library, so no case sees another's changes.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TQSTransports library;
    library.Add()->Name = "B-flat";
    library.Add()->Name = "E-flat";
    int writes = 0;
    auto list = std::make_unique<TFTransportList>(nullptr, library);
    // Save is counted: Close after a change must call it exactly once, and Esc or an unchanged
    // list never.
    list->Save = [&] { ++writes; };
    // EditPreset answers for the properties dialog: the added preset is named "New" and true is
    // returned, as an OK would.
    list->EditPreset = [](TQSTransportDescription& preset) {
      preset.Name = "New";
      return true;
    };
    // Confirm says yes to the delete question without showing a box; the expected lists show that
    // the delete takes "B-flat".
    list->Confirm = [](const std::string&, const std::string&) { return true; };
    td::ShowAndWait(*list);
    if (c.Do == kAdd) td::Click(*list->BBAdd, 5, 5);
    if (c.Do == kDelete) td::Click(*list->BBDelete, 5, 5);
    if (c.Escape) {
      // Esc goes to the list view itself; after an add or a delete, the library must still hold
      // both names.
      td::PressKey(*list->LVNames, VK_ESCAPE);
      EXPECT_EQ(list->ModalResult(), mrCancel);
    } else {
      td::Click(*list->BBOk, 5, 5);
      EXPECT_EQ(list->ModalResult(), mrOk);
    }
    // The dialog is destroyed before the checks, so the counts and names are read once it is gone.
    list.reset();
    EXPECT_EQ(writes, c.Writes);
    EXPECT_EQ(Names(library), c.After);
  }
}

TEST(LibraryDialogs, InstrumentsGoInAfterTheSelectedOneAndDeletingNothingDoesNothing) {
  TQSInstruments library;
  library.Add()->Name = "Flute";
  library.Add()->Name = "Oboe";
  TFInstrumentList list(nullptr, library, nullptr);
  // Nothing is written here; only the library in memory is checked.
  list.Save = [] {};
  int asked = 0;
  // Each question is counted, and the comma makes every answer true.
  list.Confirm = [&](const std::string&, const std::string&) { return ++asked, true; };
  int made = 0;
  list.EditInstrument = [&](TQSInstrumentDescription& instrument) {
    // Numbered names (New 1, New 2) show where each added instrument went.
    instrument.Name = "New " + std::to_string(++made);
    return true;
  };
  // With Flute at index 0 selected, the new entry goes after it: Flute, New 1, Oboe.
  list.LVNames->SetItemIndex(0);
  list.AddEntry();
  EXPECT_EQ(Names(library), (std::vector<std::string>{"Flute", "New 1", "Oboe"}));
  // With nothing selected, the next entry goes first.
  for (int i = 0; i < list.LVNames->ItemCount(); ++i) list.LVNames->SetSelected(i, false);
  list.AddEntry();
  EXPECT_EQ(Names(library), (std::vector<std::string>{"New 2", "Flute", "New 1", "Oboe"}));
  for (int i = 0; i < list.LVNames->ItemCount(); ++i) list.LVNames->SetSelected(i, false);
  // With nothing selected, nothing is asked and all four instruments stay.
  list.DeleteEntries();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(library.Count(), 4);
  list.CloseList();
}

TEST(LibraryDialogs, PropertiesDialogsWriteWhatTheyShow) {
  // A transposition of three records keeps one: the whole shift.
  TQSTransportDescription preset;
  preset.Name = "Old";
  // The dialog shows the first record's shift (-2); OK then stores a single record of the shift
  // set.
  preset.Values = {MakeTransportRecord(-2), MakeTransportRecord(5), MakeTransportRecord(1)};
  {
    TFTransportProperties dialog(nullptr);
    dialog.SetTransport(&preset);
    EXPECT_EQ(dialog.EAll->Text(), "-2");
    dialog.EName->SetText("Clarinet in A");
    dialog.UDAll->SetPosition(-3);
    dialog.BBOk->Click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
  }
  EXPECT_EQ(preset.Name, "Clarinet in A");
  ASSERT_EQ(preset.Values.size(), 1u);
  EXPECT_EQ(preset.Values[0], MakeTransportRecord(-3));

  // An instrument needs its name and its group; with them it takes the
  // program, staves, clefs and the chosen transposition.
  TQSTransports transports;
  transports.Add()->Name = "B-flat";
  // A one-record preset, which the instrument dialog lists at index 1.
  transports.Items[0]->Values = {MakeTransportRecord(-2)};
  TQSInstruments library;
  TQSInstrumentDescription instrument;
  TFInstrumentProperties dialog(nullptr, &library, &transports);
  dialog.SetInstrument(&instrument);
  // Each missing field gets its own line, joined by "\n"; the text is empty once both are given.
  EXPECT_EQ(dialog.MissingText(), "The name is missing\nThe group is missing");
  dialog.EName->SetText("Clarinet");
  EXPECT_EQ(dialog.MissingText(), "The group is missing");
  dialog.CBGroup->SetText("Woodwinds");
  EXPECT_EQ(dialog.MissingText(), "");
  dialog.SetProgram(71);
  dialog.UDStaffCount->SetPosition(2);
  dialog.CBTransport->SetItemIndex(1);
  dialog.RGAccoladeGroup->SetChecked(true);
  // Store succeeds only when MissingText is empty, which holds here.
  ASSERT_TRUE(dialog.Store());
  EXPECT_EQ(instrument.Name, "Clarinet");
  EXPECT_EQ(instrument.Group, "Woodwinds");
  EXPECT_EQ(instrument.Fields.Program, 71);
  EXPECT_EQ(instrument.Fields.StaffCount, 2);
  // One clef for each of the two staves.
  EXPECT_EQ(instrument.Clefs, (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(instrument.Transports, std::vector<TQSTransportRecord>{MakeTransportRecord(-2)});
  EXPECT_EQ(instrument.Fields.AccoladeScope, 2);
  // Shown again, the transposition is the preset's entry.
  TFInstrumentProperties again(nullptr, &library, &transports);
  again.SetInstrument(&instrument);
  EXPECT_EQ(again.CBTransport->ItemIndex(), 1);
  EXPECT_EQ(again.EInstrument->Text(), "Clarinet");
}

}  // namespace
