// The recording and playback tool pages through clicks: the quantisation
// value handed on, the buttons that step recording alone allows, the
// counts kept in the settings file, and the times shown.
#include <gtest/gtest.h>

#include "uikit/settings.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/inifile.h"
#include "common/temp_folder.h"
#include "palettes/playing.h"
#include "palettes/recording.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/comctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "uikit/charbutton.h"

namespace qs::test {
namespace {

namespace td = testdriver;

TEST(RecordingPage, DurationButtonsHandOnTheQuantizeValue) {
  TRecordingSettings record;
  record.RecordQuantize = 128;
  TFRecording page(nullptr, {}, record);
  EXPECT_TRUE(page.CBNote4->Down());
  td::ShowAndWait(page);
  std::vector<int> told;
  page.OnSetRecordQuantize = [&](int ticks) { told.push_back(ticks); };
  td::Click(*page.CBNote8, 10, 10);
  td::Click(*page.CBWholeNote, 10, 10);
  // Released, no button is down and nothing is told.
  td::Click(*page.CBWholeNote, 10, 10);
  EXPECT_FALSE(page.CBWholeNote->Down());
  EXPECT_EQ(told, (std::vector<int>{64, 512}));
}

TEST(RecordingPage, StepRecordingAloneAllowsChordsRestsAndDots) {
  struct TCase {
    bool RealTime, Metronome;
    bool ChordAndRest, Dots;
  };
  const TCase cases[] = {{false, false, true, true}, {true, false, false, false}, {false, true, true, false}};
  for (const TCase& c : cases) {
    TRecordingSettings record;
    record.RecordRealTime = !c.RealTime;
    record.RecordMetronome = !c.Metronome;
    TFRecording page(nullptr, {}, record);
    td::ShowAndWait(page);
    bool realTime = !c.RealTime, metronome = !c.Metronome;
    page.OnSetRecordRealTime = [&](bool v) { realTime = v; };
    page.OnSetRecordMetronome = [&](bool v) { metronome = v; };
    td::Click(*page.CBRealTime, 10, 10);
    td::Click(*page.CBMetronome, 10, 10);
    EXPECT_EQ(realTime, c.RealTime);
    EXPECT_EQ(metronome, c.Metronome);
    EXPECT_EQ(page.CBChord->Enabled(), c.ChordAndRest);
    EXPECT_EQ(page.CBPause->Enabled(), c.ChordAndRest);
    EXPECT_EQ(page.CBDot->Enabled(), c.Dots);
    EXPECT_EQ(page.CBDoubleDot->Enabled(), c.Dots);
  }
}

TEST(RecordingPage, CountsAreShownAndKept) {
  TTempFolder folder("qs_recording_");
  const std::string file = folder.File("settings.ini");
  {
    TSettings kept(file);
    TIniFile& settings = kept.Ini();
    settings.WriteInteger("Record", "Tremolo", 3);
    TFRecording page(nullptr, TPaletteContext{nullptr, &kept});
    EXPECT_EQ(page.UDTremolo->Position(), 3);
    td::ShowAndWait(page);
    td::Click(*page.UDTreole, 8, 4);  // the upper arrow
    EXPECT_EQ(page.UDTreole->Position(), 3);
    EXPECT_EQ(settings.ReadInteger("Record", "Treole", 0), 3);
  }
}

// The drum style drop button asks the main window for the chooser; a
// chosen style is kept and puts the drum note down, and the button shows
// the style where the drum styles have it, else its plain face.
TEST(RecordingPage, DrumStylesAreChosenAndShown) {
  TTempFolder folder("qs_drums_");
  const std::string file = folder.File("settings.ini");
  TFRecording::DrumStylePainter = [](TCanvas& c, const TRect& face, int index) {
    if (index != 3) return false;
    c.Brush().Color = RGB(200, 0, 0);
    c.FillRect(face);
    return true;
  };
  {
    TSettings kept(file);
    TIniFile& settings = kept.Ini();
    TFRecording page(nullptr, TPaletteContext{nullptr, &kept});
    EXPECT_EQ(TFRecording::Instance(), &page);
    td::ShowAndWait(page);
    TECCharButton* asked = nullptr;
    page.OnChooseDrumStyle = [&](TECCharButton* below) { asked = below; };
    td::Click(*page.CBDrumStyles, page.CBDrumStyles->Width() - 4, 10);
    EXPECT_EQ(asked, page.CBDrumStyles);
    auto middle = [&] {
      td::ProcessMessages();
      const TRect frame = page.FrameInsets();
      return GrabControl(page)->Pixel(frame.Left + page.CBDrumNote->Left() + 13,
                                      frame.Top + page.CBDrumNote->Top() + 15);
    };
    EXPECT_NE(middle(), RGB(200, 0, 0));
    page.SetDrumStyle(3);
    EXPECT_TRUE(page.CBDrumNote->Down());
    EXPECT_FALSE(page.CBBlankNote->Down());
    EXPECT_EQ(settings.ReadInteger("Record", "DrumStyle", -1), 3);
    EXPECT_EQ(middle(), RGB(200, 0, 0));
    page.SetDrumStyle(7);  // not among the drum styles: the plain face
    EXPECT_NE(middle(), RGB(200, 0, 0));
  }
  EXPECT_EQ(TFRecording::Instance(), nullptr);
  TFRecording::DrumStylePainter = nullptr;
}

// The second button of the frame docks the page; a drag of the floating
// page by 40 pixels or less leaves it, a longer one puts its bottom-left
// corner at the drop point and floats it.
TEST(PlayingPage, DockButtonAndDrags) {
  TFPlaying page(nullptr, {}, true);
  std::vector<bool> attached;
  page.OnSetAttached = [&](bool v) { attached.push_back(v); };
  page.SetBounds(300, 200, page.Width(), page.Height());
  td::ShowAndWait(page);
  const TRect frame = page.FrameInsets();
  td::Click(page, page.Width() - 15 - 7 - frame.Left, 8 - frame.Top);
  EXPECT_EQ(attached, std::vector<bool>{true});
  const int width = page.Width(), height = page.Height();
  struct TCase {
    TPoint Start, Drop;
    bool Moves;
  };
  const TCase cases[] = {{{100, 100}, {140, 60}, false}, {{100, 100}, {141, 100}, true}, {{100, 100}, {100, 59}, true}};
  for (const TCase& c : cases) {
    page.SetBounds(300, 200, width, height);
    attached.clear();
    EXPECT_EQ(page.EndDrag(c.Start, c.Drop), c.Moves);
    const TRect expected = c.Moves ? TRect{c.Drop.X, c.Drop.Y - height, c.Drop.X + width, c.Drop.Y}
                                   : TRect{300, 200, 300 + width, 200 + height};
    EXPECT_EQ(page.BoundsRect(), expected);
    EXPECT_EQ(attached, c.Moves ? std::vector<bool>{false} : std::vector<bool>{});
  }
}

TEST(PlayingPage, TimesAndMetronome) {
  TFPlaying page(nullptr, {}, true);
  page.ShowFullTime(90061999);
  page.ShowPlayTime(3723000);
  EXPECT_EQ(page.LFullTime->Caption(), "25:01:01");
  EXPECT_EQ(page.LPlayTime->Caption(), "01:02:03");
  td::ShowAndWait(page);
  bool metronome = true;
  page.OnSetPlayMetronome = [&](bool v) { metronome = v; };
  td::Click(*page.CBMetronome, 10, 10);
  EXPECT_FALSE(metronome);
}

}  // namespace
}  // namespace qs::test

namespace qs::test {
namespace {

// The Recording page's letters and digits do what its buttons do; the
// numeric + and - step the note value round.
TEST(RecordingPage, KeysWorkTheButtons) {
  TRecordingSettings record;
  record.RecordQuantize = 128;
  record.RecordMetronome = true;
  TFRecording page(nullptr, {}, record);
  std::vector<int> told;
  bool realTime = false;
  page.OnSetRecordQuantize = [&](int ticks) { told.push_back(ticks); };
  page.OnSetRecordRealTime = [&](bool v) { realTime = v; };
  page.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    if (page.PageKey(key)) key = 0;
  };
  td::ShowAndWait(page);
  td::PressKey(page, '6');
  td::PressKey(page, VK_ADD);       // 1/32 -> 1/16
  td::PressKey(page, '7');
  td::PressKey(page, VK_ADD);       // 1/64 -> 1/32
  td::PressKey(page, '1');
  td::PressKey(page, VK_ADD);       // the whole -> 1/64
  td::PressKey(page, VK_SUBTRACT);  // 1/64 -> the whole
  EXPECT_EQ(told, (std::vector<int>{16, 32, 8, 16, 512, 8, 512}));
  td::PressKey(page, 'E');
  EXPECT_TRUE(realTime);
  EXPECT_FALSE(page.CBChord->Enabled()) << "the handler ran";
  td::PressKey(page, 'E');
  EXPECT_FALSE(realTime);
  td::PressKey(page, 'U');
  EXPECT_TRUE(page.CBDot->Down());
  td::PressKey(page, 'U');
  EXPECT_TRUE(page.CBDoubleDot->Down());
  EXPECT_FALSE(page.CBDot->Down());
  td::PressKey(page, 'U');
  EXPECT_FALSE(page.CBDoubleDot->Down());
  td::PressKey(page, 'P');
  EXPECT_TRUE(page.CBPause->Down());
  td::PressKey(page, 'N');
  EXPECT_TRUE(page.CBNote->Down());
  td::PressKey(page, 'T');
  td::PressKey(page, 'M');
  td::PressKey(page, 'R');
  EXPECT_TRUE(page.CBTremolo->Down());
  EXPECT_TRUE(page.CBDrumNote->Down());
  EXPECT_TRUE(page.CBChord->Down());
  td::PressKey(page, VK_ESCAPE);
  EXPECT_FALSE(page.CBTremolo->Down() || page.CBDrumNote->Down() || page.CBChord->Down());
}

TEST(PlayingPage, OSwitchesTheMetronome) {
  TFPlaying page(nullptr, {}, false);
  bool metronome = false;
  page.OnSetPlayMetronome = [&](bool v) { metronome = v; };
  page.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    if (page.PageKey(key)) key = 0;
  };
  td::ShowAndWait(page);
  td::PressKey(page, 'O');
  EXPECT_TRUE(metronome);
  td::PressKey(page, 'O');
  EXPECT_FALSE(metronome);
}

}  // namespace
}  // namespace qs::test

namespace qs::test {
namespace {

// The palette registry makes the Recording and Playing pages as it makes
// every palette, but only while the program plays or records.
TEST(ToolPages, TheRegistryMakesTheRecordingAndPlayingPages) {
  for (const char* name : {"Recording", "Playing"}) {
    const TPaletteEntry* entry = FindPaletteEntry(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_TRUE(entry->WhilePlaying) << name;
    std::unique_ptr<TPalette> page(entry->Create(nullptr, TPaletteContext{}));
    EXPECT_EQ(page->Form().Name(), std::string("F") + name);
  }
  EXPECT_EQ(TFRecording::Instance(), nullptr);
  EXPECT_EQ(TFPlaying::Instance(), nullptr);
}

// The Recording page made by the registry shows the "Record" section of
// the settings file; a fresh file shows what the program always showed.
TEST(RecordingPage, ShowsTheRecordSection) {
  struct TCase {
    std::vector<std::pair<const char*, int>> Keys;
    TECCharButton* TFRecording::*Value;
    bool RealTime, Metronome, TwoHands;
    int Treole, Tremolo;
  };
  const TCase cases[] = {
      {{}, &TFRecording::CBNote16, false, false, true, 2, 1},
      {{{"RecordQuantize", 64}, {"RecordRealTime", 1}, {"RecordMetronome", 1}, {"TwoHands", 0}, {"Treole", 5},
        {"Tremolo", 3}},
       &TFRecording::CBNote8, true, true, false, 5, 3},
  };
  for (const TCase& c : cases) {
    TTempFolder folder("qs_record_");
    TSettings kept(folder.File("settings.ini"));
    TIniFile& settings = kept.Ini();
    for (const auto& [key, value] : c.Keys) settings.WriteInteger("Record", key, value);
    std::unique_ptr<TPalette> made(FindPaletteEntry("Recording")->Create(nullptr, TPaletteContext{nullptr, &kept}));
    auto& page = dynamic_cast<TFRecording&>(made->Form());
    EXPECT_TRUE((page.*c.Value)->Down());
    EXPECT_EQ(page.CBRealTime->Down(), c.RealTime);
    EXPECT_EQ(page.CBMetronome->Down(), c.Metronome);
    EXPECT_EQ(page.CBTwoHands->Down(), c.TwoHands);
    EXPECT_EQ(page.UDTreole->Position(), c.Treole);
    EXPECT_EQ(page.UDTremolo->Position(), c.Tremolo);
  }
}

}  // namespace
}  // namespace qs::test
