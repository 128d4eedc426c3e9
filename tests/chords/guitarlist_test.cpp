// The guitar library editor on guitars of its own: pitch texts, the rows
// of the tuning grid (the top row is the highest string), string counts
// and tunings changed at once, names refused, guitars and frames deleted
// after asking, the sound and the transposition kept in the library.
#include <gtest/gtest.h>

#include "palettes/pitchpicker.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../common/library_support.h"
#include "chords/guitar.h"
#include "chords/guitarlist.h"
#include "platform/comctrls.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "uikit/gridstring.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/names.h"

namespace qs {
namespace {

class GuitarListTest : public ::testing::Test {
 protected:
  TFGuitarList::TGuitars Guitars;
  std::unique_ptr<TFGuitarList> Dialog;
  std::vector<int> Replies;
  std::vector<std::string> Asked;
  const std::vector<TGuitarTransport> Presets = {{"Capo 2", {MakeTransportRecord(2)}},
                                                 {"Octave down", {MakeTransportRecord(-12)}}};

  void SetUp() override {
    for (const char* name : {"Six", "Bass"}) {
      auto g = std::make_unique<TQSGuitarDescription>();
      g->Name = name;
      g->FileName = std::string(name) + ".gtr";
      g->StringCount = name[0] == 'S' ? 6 : 4;
      for (int s = 0; s < g->StringCount; ++s) g->SetTuning(s, static_cast<uint8_t>(40 + 5 * s));
      Guitars.push_back(std::move(g));
    }
    for (const char* chord : {"\x03\x00\x00\x10", "\x03\x00\x04\x10"}) {  // C, then G
      TQSGuitarFrame* f = Guitars[0]->AddFrame();
      f->Code.assign(chord, chord + 4);
      f->Code[3] = 0x10;
    }
    Dialog = std::make_unique<TFGuitarList>(nullptr, nullptr, Guitars, Presets);
    Dialog->Ask = [this](const std::string&, const std::string& text, uint8_t, uint16_t) {
      Asked.push_back(text);
      if (Replies.empty()) return static_cast<int>(mrOk);
      const int r = Replies.front();
      Replies.erase(Replies.begin());
      return r;
    };
  }
};

TEST_F(GuitarListTest, PitchTexts) {
  EXPECT_EQ(PitchText(64), "5 E");
  EXPECT_EQ(PitchText(0), "0 C");
  for (int p : {0, 40, 64, 127}) EXPECT_EQ(PitchOfText(PitchText(p)), p);
  EXPECT_EQ(PitchOfText("x"), -1);
}

TEST_F(GuitarListTest, TheGridShowsTheStringsFromTheHighestAndChangesAtOnce) {
  ASSERT_EQ(Dialog->SelectedGuitar(), Guitars[0].get());
  EXPECT_EQ(Dialog->SGTuning->RowCount(), 6);
  EXPECT_EQ(Dialog->SGTuning->Cells(0, 0), "6");
  EXPECT_EQ(Dialog->SGTuning->Cells(1, 0), PitchText(65));  // string index 5
  EXPECT_EQ(Dialog->SGTuning->Cells(1, 5), PitchText(40));
  Dialog->TuningChosen(false, 0, 64);
  EXPECT_EQ(Guitars[0]->GetTuning(5), 64);
  EXPECT_EQ(Dialog->SGTuning->Cells(1, 0), "5 E");
  Dialog->SetStringCount(8);
  EXPECT_EQ(Guitars[0]->StringCount, 8);
  EXPECT_EQ(Dialog->SGTuning->RowCount(), 8);
  EXPECT_EQ(Dialog->SGTuning->Cells(0, 0), "8");
  Dialog->SetStringCount(99);
  EXPECT_EQ(Guitars[0]->StringCount, TQSGuitarDescription::kMaxStrings);
  EXPECT_EQ(Dialog->LVChords->ItemCount(), 2);
  EXPECT_EQ(Dialog->LVChords->ItemCaption(0), "C");
  // The second guitar.
  Dialog->LVGuitars->SetItemIndex(1);
  Dialog->ShowGuitar();
  EXPECT_EQ(Dialog->SGTuning->RowCount(), 4);
  EXPECT_EQ(Dialog->LVChords->ItemCount(), 0);
}

// The lists of guitars and chords have no header over their one column:
// their first row starts at the top, where a click picks it.
TEST_F(GuitarListTest, TheListsStartAtTheirTopWithoutAHeader) {
  testdriver::ShowAndWait(*Dialog);
  for (TListView* list : {Dialog->LVGuitars, Dialog->LVChords}) {
    SCOPED_TRACE(list->Name());
    list->SetItemIndex(1);
    testdriver::Click(*list, 30, 4);
    EXPECT_EQ(list->ItemIndex(), 0);
  }
  EXPECT_EQ(Dialog->SelectedGuitar(), Guitars[0].get());
}

// A guitar the program ships is shown by its name in the interface
// language; its file keeps the English name unless the user renames it,
// and a guitar of the user's own is shown as it is named.
TEST_F(GuitarListTest, ShippedGuitarsAreShownInTheInterfaceLanguage) {
  TComponent owner(nullptr);
  auto* engine = new TECLanguage(&owner);
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"DEU", "Guitar (E A D G B E)", "Gitarre (E A D G H E)"},
      {"FRA", "Mandolin (G D A E)", "Mandoline (Sol Ré La Mi)"},
      {"ITA", "Five-string bass (B E A D G)", "Basso 5 corde (Si Mi La Re Sol)"},
      {"RUS", "Ukulele (G C E A)", "Укулеле (G C E A)"},
      {"ENU", "Bass guitar (E A D G)", "Bass guitar (E A D G)"},
      {"DEU", "Bass guitar", "Bass guitar"},  // not quite a shipped name
      {"DEU", "Six", "Six"},
  };
  for (const auto& [language, name, shown] : cases) {
    engine->SetLanguage(language);
    EXPECT_EQ(ShownGuitarName(name), shown) << language << " " << name;
  }
  // Every guitar the program ships is known by its name.
  TGuitarLibraryLoad shipped;
  {
    test::TProgramFolder program(true);
    shipped = LoadGuitarLibrary("ITA");
  }
  engine->SetLanguage("ITA");
  EXPECT_EQ(shipped.Guitars.size(), 8u);
  for (const auto& g : shipped.Guitars) EXPECT_NE(ShownGuitarName(g->Name), g->Name) << g->Name;

  engine->SetLanguage("DEU");
  Guitars[1]->Name = "Bass guitar (E A D G)";
  Dialog = std::make_unique<TFGuitarList>(nullptr, nullptr, Guitars, Presets);
  Dialog->Ask = [](const std::string&, const std::string&, uint8_t, uint16_t) { return static_cast<int>(mrOk); };
  testdriver::ShowAndWait(*Dialog);
  EXPECT_EQ(Dialog->LVGuitars->ItemCaption(0), "Six");
  EXPECT_EQ(Dialog->LVGuitars->ItemCaption(1), "E-Bass (E A D G)");
  EXPECT_FALSE(Dialog->ValidateName("e-bass (e a d g)"));
  // Renamed in place: left as shown, the file keeps its name; changed, it
  // takes the new one.
  Dialog->LVGuitars->SetItemIndex(1);
  Dialog->LVGuitars->SetFocus();
  for (const auto& [typed, kept] : {std::pair{"", "Bass guitar (E A D G)"}, std::pair{"Mein Bass", "Mein Bass"}}) {
    testdriver::PressKey(*Dialog->LVGuitars, VK_F1 + 1);  // F2
    if (*typed) {
      testdriver::PressKey(*Dialog->LVGuitars, 'A', ssCtrl);
      testdriver::TypeText(*Dialog->LVGuitars, typed);
    }
    testdriver::TypeText(*Dialog->LVGuitars, "\r");
    EXPECT_EQ(Guitars[1]->Name, kept);
  }
  EXPECT_EQ(Dialog->LVGuitars->ItemCaption(1), "Mein Bass");
  Dialog.reset();
}

TEST_F(GuitarListTest, NamesThatCannotBeAGuitarsAreRefused) {
  for (const std::string name : {"", "  ", "six", "../Escaped", "a/b", "..", "bad:name"}) {
    SCOPED_TRACE(name);
    Asked.clear();
    EXPECT_FALSE(Dialog->ValidateName(name));
    EXPECT_EQ(Asked.size(), 1u);
  }
  EXPECT_TRUE(Dialog->ValidateName(" Lute "));
  Dialog->AddGuitar("Lute");
  ASSERT_EQ(Guitars.size(), 3u);
  EXPECT_EQ(Guitars[2]->FileName, "Lute.gtr");
  EXPECT_EQ(Dialog->SelectedGuitar(), Guitars[2].get());
}

TEST_F(GuitarListTest, DeletingAsksFirst) {
  Replies = {mrNo};
  EXPECT_FALSE(Dialog->DeleteFrame());
  EXPECT_EQ(Guitars[0]->GetFrameCount(), 2);
  Replies = {mrYes};
  EXPECT_TRUE(Dialog->DeleteFrame());
  EXPECT_EQ(Guitars[0]->GetFrameCount(), 1);
  EXPECT_EQ(Dialog->LVChords->ItemCount(), 1);
  Dialog->LVGuitars->SetItemIndex(1);
  Dialog->ShowGuitar();
  Replies = {mrNo};
  EXPECT_FALSE(Dialog->DeleteGuitar());
  EXPECT_EQ(Guitars.size(), 2u);
  Replies = {mrYes};
  EXPECT_TRUE(Dialog->DeleteGuitar());
  ASSERT_EQ(Guitars.size(), 1u);
  EXPECT_EQ(Dialog->SelectedGuitar(), Guitars[0].get());
}

TEST_F(GuitarListTest, ThePitchChooserOpensUnderTheCellAndTunesItsString) {
  Dialog->Show();
  Dialog->SGTuning->SetRow(1);  // string 5, index 4
  ASSERT_TRUE(Dialog->SGTuning->OnEditButtonClick);
  Dialog->SGTuning->OnEditButtonClick(Dialog->SGTuning);
  TFChoosePitch* chooser = nullptr;
  for (int i = 0; i < Screen().FormCount() && !chooser; ++i) chooser = dynamic_cast<TFChoosePitch*>(Screen().Forms(i));
  ASSERT_NE(chooser, nullptr);
  const TRect cell = Dialog->SGTuning->CellRect(1, 1);
  const TPoint corner = Dialog->SGTuning->ClientToScreen(TPoint{cell.Right, cell.Bottom});
  EXPECT_EQ(chooser->Left() + chooser->Width(), corner.X);
  EXPECT_EQ(chooser->Top(), corner.Y);
  ASSERT_TRUE(chooser->OnChoose);
  chooser->OnChoose(chooser, 62);
  EXPECT_EQ(Guitars[0]->GetTuning(4), 62);
  EXPECT_EQ(Dialog->SGTuning->Cells(1, 1), PitchText(62));
  delete chooser;
}

TEST_F(GuitarListTest, SoundAndTranspositionAreKeptInTheLibraryAndShownAgain) {
  test::TProgramFolder folder;
  EXPECT_EQ(FormHelpTopic("FGuitarList"), "GuitarProp");
  ASSERT_EQ(Dialog->CBTransport->Items().Count(), 3);  // none, then the presets
  EXPECT_EQ(Dialog->CBTransport->Items()[2], "Octave down");
  EXPECT_EQ(Dialog->EInstrument->Text(), InstrumentName(TQSGuitarDescription::kNylonGuitar));
  EXPECT_EQ(Dialog->CBTransport->ItemIndex(), 0);
  Dialog->SetTimbre(25);
  Dialog->SetTransportEntry(2);
  EXPECT_EQ(Dialog->EInstrument->Text(), InstrumentName(25));
  // The second guitar keeps its own.
  Dialog->LVGuitars->SetItemIndex(1);
  Dialog->ShowGuitar();
  EXPECT_EQ(Dialog->EInstrument->Text(), InstrumentName(TQSGuitarDescription::kNylonGuitar));
  EXPECT_EQ(Dialog->CBTransport->ItemIndex(), 0);
  Dialog->SetTransportEntry(1);
  Dialog->SetTransportEntry(0);  // and takes it away again
  EXPECT_TRUE(Guitars[1]->Transports.empty());

  for (const auto& g : Guitars) g->SaveToFile();
  SaveGuitarLibraryIndex(Guitars);
  TFGuitarList::TGuitars back = LoadGuitarLibrary("ENU").Guitars;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->Timbre, 25);
  EXPECT_EQ(back[0]->Transports, Presets[1].Values);
  EXPECT_EQ(back[0]->TransposeSum(), -12);
  EXPECT_EQ(back[1]->Timbre, TQSGuitarDescription::kNylonGuitar);
  EXPECT_TRUE(back[1]->Transports.empty());
  TFGuitarList again(nullptr, nullptr, back, Presets);
  EXPECT_EQ(again.EInstrument->Text(), InstrumentName(25));
  EXPECT_EQ(again.CBTransport->ItemIndex(), 2);
  // A transposition no preset begins with shows as none.
  const TQSTransportRecord odd[] = {MakeTransportRecord(5)};
  back[0]->SetTransport(1, odd);
  EXPECT_EQ(again.TransportEntryOf(*back[0]), 0);
}

}  // namespace
}  // namespace qs
