// The composition properties edit a copy of the page that reaches the score
// only on Apply, and read back the score's encodings; the piece, part,
// staff and voice dialogs give back what they were given, and compute
// transpositions and tunings.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chords/guitar.h"
#include "dialogs/compositionproperties.h"
#include "dialogs/libraries.h"
#include "dialogs/objectproperties.h"
#include "palettes/drummap.h"
#include "palettes/pitchpicker.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "score/page.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/gridstring.h"
#include "uikit/language.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// A score of one piece with one part of one staff and voice.
struct TSmallScore {
  TQSScore Score;
  TQSPiece* Piece = new TQSPiece(&Score);
  TQSPart* Part = new TQSPart(Piece);
  TQSStaff* Staff = Part->NewStaff();
  TQSVoice* Voice = Staff->NewVoice();
};

// A six-string tablature tuned as guitar music is written, E3 to E5.
void MakeGuitarTablature(TQSStaff& staff) {
  staff.Fields.Tablature = 1;
  staff.Fields.LineCount = 6;
  const uint8_t guitar[] = {52, 57, 62, 67, 71, 76};
  std::copy(std::begin(guitar), std::end(guitar), staff.Tuning);
}

const TQSDrumMapEntry* EntryOfKey(const TQSScore& score, int key) {
  for (const TQSDrumMapEntry& e : score.DrumMap)
    if (e.Key == key) return &e;
  return nullptr;
}

void Choose(TComboBox& box, int index) {
  box.SetItemIndex(index);
  if (box.OnChange) box.OnChange(&box);
}
void Click(TRadioButton& button) {
  button.SetChecked(true);
  if (button.OnClick) button.OnClick(&button);
}

// A library of one guitar: a four-string bass of twenty frets, E A D G.
TFStaffProperties::TGuitarList BassGuitarList() {
  TFStaffProperties::TGuitarList guitars;
  auto bass = std::make_unique<TQSGuitarDescription>();
  bass->StringCount = 4;
  bass->FretCount = 20;
  for (int i = 0; i < 4; ++i) bass->SetTuning(i, static_cast<uint8_t>(28 + 5 * i));
  guitars.push_back(std::move(bass));
  return guitars;
}

}  // namespace

TEST(CompositionPropertiesDialog, ThePageReachesTheScoreOnlyOnApply) {
  TSmallScore s;
  s.Score.Page.SetPaperSize(TQSPaperSize::Letter);
  const long double width = s.Score.Page.Width(), height = s.Score.Page.Height();
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    {
      TFCompositionProperties d(nullptr, nullptr);
      d.SetScore(&s.Score);
      Choose(*d.CBPaperSize, static_cast<int>(TQSPaperSize::A4));
      Click(*d.RBLandscape);
      d.TBScale->SetPosition(80);
      // The copy is A4 across; the edits show it.
      EXPECT_EQ(d.Lengths[0]->Text(), "297.0mm");
      EXPECT_EQ(d.Lengths[1]->Text(), "210.0mm");
      EXPECT_FALSE(d.Lengths[0]->Enabled());
      EXPECT_EQ(s.Score.Page.PaperSize(), TQSPaperSize::Letter);
      if (ok) d.Apply();
    }
    if (!ok) {
      EXPECT_EQ(s.Score.Page.PaperSize(), TQSPaperSize::Letter);
      EXPECT_EQ(s.Score.Page.Width(), width);
      EXPECT_EQ(s.Score.Page.Height(), height);
      EXPECT_EQ(s.Score.Scale, 100);
      continue;
    }
    EXPECT_EQ(s.Score.Page.PaperSize(), TQSPaperSize::A4);
    EXPECT_EQ(s.Score.Page.Orientation(), TQSOrientation::poLandscape);
    EXPECT_NEAR(static_cast<double>(s.Score.Page.Tenths(TQSPage::dWidth)), 2970, 0.01);
    EXPECT_NEAR(static_cast<double>(s.Score.Page.Tenths(TQSPage::dHeight)), 2100, 0.01);
    EXPECT_EQ(s.Score.Scale, 80);
  }
}

TEST(CompositionPropertiesDialog, SettingsComeBackInTheScoresEncoding) {
  struct TCase {
    uint8_t Align, AutoJoin;
    int AlignBack, AutoJoinBack;
    const char* Checked;  // E, P, M or - for the note placing shown
  } const cases[] = {
      {25, 5, 25, 5, "E"},   // evenly by 15; in four groups (item 3, count 4)
      {60, 1, 50, 1, "P"},   // proportionally
      {104, 0, 104, 0, "M"}, // four measures a row
      {100, 2, 103, 2, "-"}, // no mode shown: OK takes the measure count's 3
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Align));
    TSmallScore s;
    s.Score.Align = c.Align;
    s.Score.AutoJoin = c.AutoJoin;
    TFCompositionProperties d(nullptr, nullptr);
    d.SetScore(&s.Score);
    const std::string checked = d.RBEvenly->Checked()         ? "E"
                                : d.RBProportional->Checked() ? "P"
                                : d.RBPositional->Checked()   ? "M"
                                                              : "-";
    EXPECT_EQ(checked, c.Checked);
    if (c.AutoJoin == 5) {
      EXPECT_TRUE(d.RGAutoJoin[3]->Checked());
      EXPECT_EQ(d.UDUnionCount->Position(), 4);
    }
    d.Apply();
    EXPECT_EQ(s.Score.Align, c.AlignBack);
    EXPECT_EQ(s.Score.AutoJoin, c.AutoJoinBack);
  }
}

TEST(CompositionPropertiesDialog, TheGridIsTheWholeDrumMap) {
  TSmallScore s;
  s.Score.SetDrumMapEntry(38, "Snare", 255, 66, 1);
  s.Score.SetDrumMapEntry(26, "Low", 2, 60, 0);
  s.Score.SetDrumMapEntry(42, "", 0, 74, 1);  // a name nobody sees
  TFCompositionProperties d(nullptr, nullptr);
  d.SetScore(&s.Score);
  // Pitch 26 has the last row.
  EXPECT_EQ(d.SGDrumMap->Cells(TFDrumMap::kName, 62), "Low");
  d.SGDrumMap->SetCells(TFDrumMap::kPos, TFDrumMap::RowOfKey(38), "x");
  d.SGDrumMap->SetCells(TFDrumMap::kName, TFDrumMap::RowOfKey(50), " Tom ");
  d.Apply();
  ASSERT_EQ(s.Score.DrumMap.size(), 3u);
  const TQSDrumMapEntry* snare = EntryOfKey(s.Score, 38);
  ASSERT_NE(snare, nullptr);
  EXPECT_EQ(snare->Position, 64);  // not a number: the middle line
  EXPECT_EQ(snare->Head, 255);
  EXPECT_EQ(EntryOfKey(s.Score, 42), nullptr);
  const TQSDrumMapEntry* tom = EntryOfKey(s.Score, 50);
  ASSERT_NE(tom, nullptr);
  EXPECT_EQ(tom->Name, "Tom");
}

// Texts typed or pasted into the dialog reach the score with the
// characters a text keeps: no control, invisible character or noncharacter.
TEST(CompositionPropertiesDialog, TextsKeepOnlyTheCharactersATextKeeps) {
  TSmallScore s;
  TFCompositionProperties d(nullptr, nullptr);
  d.SetScore(&s.Score);
  const std::string unkept = "\x07\u200B\u202E\xEF\xBF\xBF";
  d.EComposer->SetText("Clara" + unkept + " Weber");
  d.EPoet->SetText(unkept + "Heine");
  d.ERights->SetText("(c) 2026" + unkept);
  d.MDescription->SetText("first" + unkept + " line\nsecond line");
  d.SGDrumMap->SetCells(TFDrumMap::kName, TFDrumMap::RowOfKey(50), "Tom" + unkept);
  d.Apply();
  EXPECT_EQ(s.Score.Composer, "Clara Weber");
  EXPECT_EQ(s.Score.Poet, "Heine");
  EXPECT_EQ(s.Score.Rights, "(c) 2026");
  EXPECT_EQ(s.Score.Description.Items(), (std::vector<std::string>{"first line", "second line"}));
  const TQSDrumMapEntry* tom = EntryOfKey(s.Score, 50);
  ASSERT_NE(tom, nullptr);
  EXPECT_EQ(tom->Name, "Tom");
}

TEST(CompositionPropertiesDialog, TheUnitAndTheSample) {
  TSmallScore s;
  TFCompositionProperties d(nullptr, nullptr);
  d.SetScore(&s.Score);
  Click(*d.RGMetric[1]);
  EXPECT_EQ(d.Lengths[2]->Text(), "0.394in");
  // The printable area of a 100 x 200 page drawn 70 x 100 (f = 100 / 70).
  const TRect paper{10, 20, 80, 120};
  const TRect area = MarginSampleRect(paper, 100, 200, 10, 20, 30, 40);
  EXPECT_EQ(area.Left, 17);
  EXPECT_EQ(area.Top, 34);
  EXPECT_EQ(area.Right, 59);
  EXPECT_EQ(area.Bottom, 92);
  // Margins as large as the page: the whole sheet.
  const TRect whole = MarginSampleRect(paper, 100, 200, 100, 0, 0, 0);
  EXPECT_EQ(whole.Left, paper.Left);
  EXPECT_EQ(whole.Right, paper.Right);
}

// The sample is drawn in the sheet's own proportion: a custom sheet wider
// than long shows wide although its orientation still says upright.
TEST(CompositionPropertiesDialog, TheSampleHasTheSheetsShape) {
  struct TCase {
    TQSPaperSize Paper;
    TQSOrientation Orientation;
    long double Width, Height;  // millimetres, for the custom sheets
    int SampleWidth, SampleHeight;
  } const cases[] = {
      {TQSPaperSize::A4, TQSOrientation::poPortrait, 0, 0, 71, 100},
      {TQSPaperSize::A4, TQSOrientation::poLandscape, 0, 0, 100, 71},
      {TQSPaperSize::Custom, TQSOrientation::poPortrait, 400, 100, 100, 25},
      {TQSPaperSize::Custom, TQSOrientation::poLandscape, 150, 300, 50, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Paper) * 10 + static_cast<int>(c.Orientation));
    TSmallScore s;
    TQSPage& page = s.Score.Page;
    page.SetMetrix(TQSMetrix::rmMM);
    page.SetPaperSize(c.Paper);
    page.SetOrientation(c.Orientation);
    if (c.Paper == TQSPaperSize::Custom) {
      page.SetWidth(c.Width);
      page.SetHeight(c.Height);
    }
    TFCompositionProperties d(nullptr, nullptr);
    d.SetScore(&s.Score);
    EXPECT_EQ(d.SPaper->Width(), c.SampleWidth);
    EXPECT_EQ(d.SPaper->Height(), c.SampleHeight);
    // The printable area lies on the sheet.
    EXPECT_LE(d.SMargin->Left() + d.SMargin->Width(), c.SampleWidth);
    EXPECT_LE(d.SMargin->Top() + d.SMargin->Height(), c.SampleHeight);
  }
}

// A width or height typed as nothing, or shorter than any sheet, leaves
// the page as it was: a page of no size never reaches the score (it would
// show, print and export nothing). Typed whole, a size is taken.
TEST(CompositionPropertiesDialog, ASizeNoPageHasIsNotTaken) {
  TSmallScore s;
  TQSPage& page = s.Score.Page;
  page.SetMetrix(TQSMetrix::rmMM);
  page.SetPaperSize(TQSPaperSize::Custom);
  page.SetWidth(210);
  page.SetHeight(297);
  TFCompositionProperties d(nullptr, nullptr);
  d.SetScore(&s.Score);
  TEdit& height = *d.Lengths[TQSPage::dHeight];
  for (const char* typed : {"0", "-5", "4"}) {
    SCOPED_TRACE(typed);
    height.SetText(typed);
    if (height.OnExit) height.OnExit(&height);
    EXPECT_EQ(height.Text(), "297.0mm");
    d.Apply();
    EXPECT_EQ(static_cast<double>(page.Tenths(TQSPage::dHeight).Value()), 2970);
  }
  height.SetText("250");
  d.Apply();
  EXPECT_EQ(static_cast<double>(page.Tenths(TQSPage::dHeight).Value()), 2500);
}

TEST(PiecePropertiesDialog, TheUpbeatComesBackAsItWas) {
  struct TCase {
    uint16_t Auftakt;
    bool Checked;
    int Count;
    const char* Unit;
  } const cases[] = {{4, false, 0, "4"}, {0x0208, true, 2, "8"}, {0x0103, true, 1, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Auftakt);
    TSmallScore s;
    s.Piece->Fields.Auftakt = c.Auftakt;
    TFPieceProperties d(nullptr, nullptr);
    d.SetPiece(s.Piece);
    EXPECT_EQ(d.CBAuftakt->Checked(), c.Checked);
    EXPECT_EQ(d.UDAufTaktNotes->Position(), c.Count);
    EXPECT_EQ(d.CBAuftaktSize->Text(), c.Unit);
    // A unit not offered is read as quarters.
    EXPECT_EQ(d.Values().Auftakt, c.Auftakt == 0x0103 ? 0x0104 : c.Auftakt);
  }
}

TEST(PartPropertiesDialog, TranspositionsAndUnsetValues) {
  TQSTransports presets;
  TQSTransportDescription* clarinet = presets.Add();
  clarinet->Name = "B-flat";
  clarinet->Values = {MakeTransportRecord(-2)};
  TQSTransportDescription* horn = presets.Add();
  horn->Name = "F";
  horn->Values = {MakeTransportRecord(-7)};
  struct TCase {
    std::vector<TQSTransportRecord> Own;
    int Shown, Choose;
    std::vector<TQSTransportRecord> Back;
  } const cases[] = {
      {{}, 0, 1, {MakeTransportRecord(-2)}},                     // a clarinet in B-flat
      {{MakeTransportRecord(-7)}, 2, 0, {}},                     // none any more
      {{MakeTransportRecord(-7)}, 2, 2, {MakeTransportRecord(-7)}},
      // No preset matches: shown as none, and kept unless one is chosen.
      {{MakeTransportRecord(5)}, 0, 0, {MakeTransportRecord(5)}},
      {{MakeTransportRecord(5)}, 0, 1, {MakeTransportRecord(-2)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Choose);
    TSmallScore s;
    s.Part->Transports = c.Own;
    TFPartProperties d(nullptr, nullptr, &presets);
    d.SetPart(s.Part);
    EXPECT_EQ(d.CBTransport->ItemIndex(), c.Shown);
    d.CBTransport->SetItemIndex(c.Choose);
    EXPECT_EQ(d.Values().Transports, c.Back);
    // Volume and pan not set: the boxes are off, the bars in the middle.
    EXPECT_FALSE(d.CBVolume->Checked());
    EXPECT_EQ(d.TBVolume->Position(), 63);
    EXPECT_EQ(d.Values().Volume, 255);
    EXPECT_EQ(d.Values().Pan, 255);
  }
}

TEST(StaffPropertiesDialog, TheTuningGrid) {
  TSmallScore s;
  s.Staff->Fields.Scale = 75;
  TFStaffProperties d(nullptr, nullptr, nullptr);
  d.SetStaff(s.Staff);
  EXPECT_TRUE(d.RBCustom->Checked());
  EXPECT_EQ(d.TBScale->Position(), 75);
  EXPECT_FALSE(d.SGTuning->Enabled());
  // Tablature on: six strings of a guitar, string 1 the bottom row, tuned
  // E2 to E4 as they sound in a part that sounds as written.
  d.CBTab->SetChecked(true);
  d.TablatureClicked();
  EXPECT_TRUE(d.SGTuning->Enabled());
  EXPECT_EQ(d.LineCount(), 6);
  EXPECT_EQ(d.UDFretCount->Position(), 24);
  EXPECT_EQ(d.SGTuning->Cells(1, 5), PitchText(40));
  EXPECT_EQ(d.SGTuning->Cells(0, 5), "1");
  EXPECT_EQ(d.SGTuning->Cells(1, 0), PitchText(64));
  TStaffProperties v = d.Values();
  EXPECT_EQ(v.LineCount, 6);
  EXPECT_TRUE(v.Tablature);
  EXPECT_EQ(v.Scale, 75);
  const uint8_t guitar[] = {40, 45, 50, 55, 59, 64};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v.Tuning[size_t(i)], guitar[i]) << i;
  // Twelve strings: the six keep their pitches, the grid has twelve rows.
  d.SetLineCount(12);
  d.SetStringPitch(11, 88);
  v = d.Values();
  EXPECT_EQ(v.LineCount, 12);
  EXPECT_EQ(v.Tuning[0], 40);
  EXPECT_EQ(v.Tuning[11], 88);
  EXPECT_EQ(d.SGTuning->Cells(1, 0), PitchText(88));
  // A guitar of the library takes its strings and frets.
  TFStaffProperties::TGuitarList guitars = BassGuitarList();
  TFStaffProperties g(nullptr, nullptr, &guitars);
  g.SetStaff(s.Staff);
  g.TakeGuitar(0);
  v = g.Values();
  EXPECT_EQ(v.LineCount, 4);
  EXPECT_EQ(v.FretCount, 20);
  EXPECT_EQ(v.Tuning[0], 28);
  EXPECT_EQ(v.Tuning[3], 43);
}

// A string's text typed over with what names no pitch gives back the pitch
// the grid showed, after tablature was switched on, a guitar taken or a
// pitch chosen: never a string tuned to the lowest key.
TEST(StaffPropertiesDialog, ATuningTypedWrongKeepsWhatTheGridShowed) {
  TFStaffProperties::TGuitarList guitars = BassGuitarList();
  struct TCase {
    const char* Name;
    std::function<void(TFStaffProperties&)> Shown;
    int Pitch;  // of the top string
  } const cases[] = {
      {"tablature switched on",
       [](TFStaffProperties& d) {
         d.CBTab->SetChecked(true);
         d.TablatureClicked();
       },
       64},
      {"a guitar taken", [](TFStaffProperties& d) { d.TakeGuitar(0); }, 43},
      {"a pitch set",
       [](TFStaffProperties& d) {
         d.CBTab->SetChecked(true);
         d.TablatureClicked();
         d.SetStringPitch(5, 74);
       },
       74},
  };
  for (const TCase& c : cases) {
    TSmallScore s;
    TFStaffProperties d(nullptr, nullptr, &guitars);
    d.SetStaff(s.Staff);
    c.Shown(d);
    d.SGTuning->SetCells(1, 0, "zz");
    const TStaffProperties v = d.Values();
    EXPECT_EQ(v.Tuning[size_t(v.LineCount - 1)], c.Pitch) << c.Name;
  }
}

// The tuning grid and its pitch chooser name the notes as the interface
// language does: B natural is H in German and Si in French, Italian and
// Russian, B flat is B in German. A note chosen in the chooser shows so in
// the grid and gives the string its pitch.
TEST(StaffPropertiesDialog, TheTuningNamesNotesAsTheLanguageDoes) {
  struct TCase {
    const char* Language;
    const char *TopString, *B, *BFlat;  // the guitar's top string; the chooser's B and B flat
  } const cases[] = {
      {"ENU", "6 E", "B", "Bb"},    {"DEU", "6 E", "H", "B"},     {"FRA", "6 Mi", "Si", "Sib"},
      {"ITA", "6 Mi", "Si", "Sib"}, {"RUS", "6 Ми", "Си", "Сиb"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Language);
    TComponent owner(nullptr);
    auto* engine = new TECLanguage(&owner);
    engine->SetLanguage(c.Language);
    TSmallScore s;
    MakeGuitarTablature(*s.Staff);
    TFStaffProperties d(nullptr, nullptr, nullptr);
    d.SetStaff(s.Staff);
    td::ShowAndWait(d);
    EXPECT_EQ(d.SGTuning->Cells(1, 0), c.TopString);
    EXPECT_EQ(d.SGTuning->Cells(1, 1), std::string("5 ") + c.B);  // 71, the B string
    // The second row's chooser, opened from the cell's editor.
    const TRect cell = d.SGTuning->CellRect(1, 1);
    td::Click(*d.SGTuning, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    td::PressKey(*d.SGTuning, VK_RETURN);
    td::PressKey(*d.SGTuning, VK_RETURN, ssCtrl);
    TFChoosePitch* picker = nullptr;
    for (int i = 0; i < d.ComponentCount(); ++i)
      if (auto* p = dynamic_cast<TFChoosePitch*>(d.Components(i))) picker = p;
    ASSERT_NE(picker, nullptr);
    td::ShowAndWait(*picker);
    EXPECT_EQ(picker->Notes[11]->Caption(), c.B);
    EXPECT_EQ(picker->Notes[10]->Caption(), c.BFlat);
    td::Click(*picker->Notes[10], 4, 4);
    EXPECT_EQ(d.SGTuning->Cells(1, 1), std::string("5 ") + c.BFlat);
    EXPECT_EQ(d.Values().Tuning[4], 70);
    d.Hide();
  }
}

// Return while a string's pitch is typed into the tuning grid ends the
// cell's edit, the pitch is taken and the dialog stays; Return on another
// control presses OK. Keys through the dialog's window, as typed.
TEST(StaffPropertiesDialog, ReturnInTheTuningGridEndsTheCellEdit) {
  struct TCase {
    const char* Typed;
    int Pitch;  // of the top string after it
  } const cases[] = {{"2 E", 28}, {"3 E", 40}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    TSmallScore s;
    MakeGuitarTablature(*s.Staff);
    TFStaffProperties d(nullptr, nullptr, nullptr);
    d.SetStaff(s.Staff);
    bool stayed = false, editing = true;
    td::Later([&] {
      if (!td::WaitForModal()) return;
      const TRect cell = d.SGTuning->CellRect(1, 0);
      td::Click(*d.SGTuning, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
      td::TypeToModal(c.Typed);
      td::KeyToModal(VK_RETURN);
      stayed = d.Visible() && d.ModalResult() == mrNone;
      editing = d.SGTuning->EditorMode();
      if (!stayed) return;
      d.EFretCount->SetFocus();
      td::KeyToModal(VK_RETURN);
      // (A dialog the key left open is closed, so that the test ends.)
      if (d.ModalResult() == mrNone) d.SetModalResult(mrCancel);
    });
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_TRUE(stayed) << "Return in the grid closed the dialog";
    EXPECT_FALSE(editing);
    EXPECT_EQ(d.SGTuning->Cells(1, 0), PitchText(c.Pitch));
    EXPECT_EQ(d.Values().Tuning[5], c.Pitch);
  }
}

TEST(VoicePropertiesDialog, NoInstrumentOfItsOwn) {
  TSmallScore s;
  s.Voice->Fields.Channel = 9;
  TFVoiceProperties d(nullptr, nullptr);
  d.SetVoice(s.Voice);
  EXPECT_EQ(d.EInstrument->Text(), "");
  EXPECT_EQ(d.Values(), (TVoiceProperties{255, 9, false}));
  d.SetProgram(40);
  EXPECT_EQ(d.Values().Instrument, 40);
}

TEST(PitchPicker, PitchesAboveTheMidiRangeCannotBeChosen) {
  TFChoosePitch p(nullptr);
  p.SetPitch(200);
  EXPECT_EQ(p.GetPitch(), 127);
  EXPECT_TRUE(p.Octaves[10]->Down());
  EXPECT_FALSE(p.Notes[8]->Visible());
  p.SetPitch(0);
  EXPECT_EQ(p.GetPitch(), 0);
  EXPECT_TRUE(p.Notes[8]->Visible());
  EXPECT_EQ(PitchOfText(PitchText(64)), 64);
  EXPECT_EQ(PitchOfText("x"), -1);
}
