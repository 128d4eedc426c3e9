// Play, Stop and Record from the main window's commands: a short score
// heard through a port that writes down what it sends, and phrases played
// on the test MIDI input entered into the score step by step and in real
// time with the metronome.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "app/projecttree.h"
#include "export_readback.h"
#include "main_window_fixture.h"
#include "app/mididevices.h"
#include "dialogs/measureproperties.h"
#include "dialogs/objectproperties.h"
#include "editing/chords.h"
#include "editing/entry.h"
#include "editing/marks.h"
#include "editing/measureprops.h"
#include "editing/move.h"
#include "editing/spacing.h"
#include "editing/structure.h"
#include "palettes/barunion.h"
#include "palettes/countdialog.h"
#include "common/temp_folder.h"
#include "interchange/musicxml.h"
#include "palettes/piano.h"
#include "palettes/playing.h"
#include "palettes/recording.h"
#include "layout/layout.h"
#include "playback/midiports.h"
#include "playback/noteports.h"
#include "playback/playclock.h"
#include "playback/player.h"
#include "playback/playwalker.h"
#include "playback/velocityeditor.h"
#include "playback/editorhosts.h"
#include "playback/hiddenview.h"
#include "playback/synthesizer.h"
#include "playback/waveexport.h"
#include "platform/timers.h"
#include "platform/extctrls.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "platform/actions.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "score/calcrecords.h"
#include "score/item.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/helpers.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/musickeyboard.h"
#include "uikit/pagecontrol.h"
#include "uikit/propertygrid.h"
#include "uikit/settings.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

using Clock = std::chrono::steady_clock;

// An output port that writes down each message with the time of a play
// clock, the one the document's player runs on (0 without one).
class TClockedPort : public TMidiOutput {
 public:
  struct TMessage {
    double Ms;
    uint8_t Status, Data1, Data2;
  };
  std::atomic<TQSPlayClock*> Clock = nullptr;
  std::string Device() const override { return "clocked"; }
  std::vector<TMessage> Taken() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<TMessage> NoteOns() {
    std::vector<TMessage> ons;
    for (const TMessage& m : Taken())
      if ((m.Status & 0xF0) == 0x90 && m.Data2 > 0 && m.Status != 0x99) ons.push_back(m);
    return ons;
  }
  // The messages of a status (its high four bits with any channel, or
  // exactly) as "ms key", in whole milliseconds from `from`.
  std::vector<std::string> Lines(uint8_t status, double from = 0) {
    std::vector<std::string> lines;
    for (const TMessage& m : Taken())
      if (m.Status == status || ((status & 0x0F) == 0 && (m.Status & 0xF0) == status && m.Status != 0x99 &&
                                 m.Status != 0x89))
        lines.push_back(std::to_string(std::lround(m.Ms - from)) + " " + std::to_string(m.Data1));
    return lines;
  }

 protected:
  int DoOpen() override { return 0; }
  void DoClose() override {}
  void SendShort(const uint8_t* message, size_t size) override {
    std::lock_guard lock(mutex_);
    TQSPlayClock* clock = Clock.load();
    messages_.push_back({clock ? clock->NowMs() : 0.0, message[0], size > 1 ? message[1] : uint8_t(0),
                         size > 2 ? message[2] : uint8_t(0)});
  }
  void SendSysEx(const uint8_t*, size_t) override {}

 private:
  std::mutex mutex_;
  std::vector<TMessage> messages_;
};

// Runs the message loop until done() or the time is up (which only ends
// a failing test: a busy machine takes longer, nothing is measured).
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    td::ProcessMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

// Moves a stepped clock on a millisecond at a time, each time until the
// player's thread sleeps again, so that what it sends is written at the
// millisecond it was due in (rounded up); stops where the thread ends.
void Step(TQSVirtualClock& clock, TQSPlayer& player, int ms) {
  const auto busy = [&] { return player.IsPlaying() || player.IsRecording(); };
  for (int i = 0; i < ms && busy(); ++i) {
    clock.Advance(1);
    while (clock.Sleepers() < 1 && busy()) std::this_thread::yield();
  }
}

// The notes of a measure of the first part as "tick:key", with lengths
// "tick:key/length".
std::vector<std::string> NotesOf(TQSScore& score, int measure, bool lengths = false) {
  std::vector<std::string> out;
  TQSMeasure* m = score.GetPiece(0)->GetPart(0)->GetMeasure(measure);
  if (!m) return out;
  for (const TQSItem* item : m->Items)
    if (const auto* n = dynamic_cast<const TQSNote*>(item))
      out.push_back(std::to_string(n->Fields.Time) + ":" + std::to_string(n->SoundingKey) +
                    (lengths ? "/" + std::to_string(n->Fields.Length) : ""));
  return out;
}

// Every note that sounded was ended.
int OpenNotes(const std::vector<TClockedPort::TMessage>& messages) {
  int open = 0;
  for (const auto& m : messages) {
    if ((m.Status & 0xF0) == 0x90 && m.Data2 > 0) ++open;
    if ((m.Status & 0xF0) == 0x80 || ((m.Status & 0xF0) == 0x90 && m.Data2 == 0)) --open;
  }
  return open;
}

// The musician turns to the page of a piece's measure and clicks into it,
// on its first staff near its start.
void ClickMeasure(TQSWindow& view, int piece, int m) {
  const TQSPiece& p = *view.Score->GetPiece(piece);
  const TQSCalcMeasure& slot = test::MeasureSlot(p, m);
  const TQSCalcStaff& row = test::StaffRowAt(p, m, 0, 0);
  const int page = slot.System->Page;
  view.GotoPage(page);
  td::ProcessMessages();
  const TPoint at = view.Geometry().PageToScreen(
      {slot.Box.Left + (slot.Box.Right - slot.Box.Left) / 8, (row.TopLine + row.BottomLine) / 2}, page);
  ASSERT_TRUE(at.X > 0 && at.X < view.ClientWidth() && at.Y > 0 && at.Y < view.ClientHeight())
      << "the measure shows " << at.X << "," << at.Y << " in " << view.ClientWidth() << "x" << view.ClientHeight();
  td::Click(view, at.X, at.Y);
}

class PlayRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLayout();
    InstallMusicXmlImporter();
    if (!GlobalLanguage()) (new TECLanguage(&languageOwner_))->SetLanguage(kDefaultLanguage);
    dir_ = folder_.Path;
    settings_ = std::make_unique<TSettings>(dir_ + "ProgramSetting.ini");
    auto port = std::make_unique<TClockedPort>();
    port_ = port.get();
    // The keys played here arrive at once, in the order played.
    main_ = test::MakeMainWindow(settings_.get(), std::move(port));
    doc_ = main_->OpenDocument(std::string(QS_TEST_DATA_DIR) + "/app/phrase.xml", false);
    ASSERT_NE(doc_, nullptr);
    td::ShowAndWait(*main_);
  }
  void TearDown() override {
    if (!main_) return;
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->Document(i)->SetModified(false);
    main_.reset();
    SetProgramSettings(nullptr);
  }
  // The document plays and records on a clock of the test's own.
  void UseClock(TQSVirtualClock& clock) {
    doc_->SetPlayClock(&clock);
    port_->Clock = &clock;
  }
  // A copy of a score of the test data's app folder, opened; it plays on
  // the stepped clock, whose playhead stays where it is until moved on.
  void OpenCopy(const std::string& name) {
    const std::string file = dir_ + name;
    std::filesystem::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/" + name, file);
    doc_ = main_->OpenDocument(file, false);
    ASSERT_NE(doc_, nullptr);
    UseClock(stepped_);
  }
  void Send(uint8_t status, uint8_t key, uint8_t velocity) {
    const uint8_t message[] = {status, key, velocity};
    main_->Ports().Input.Receive(message, 3, 0);
  }
  TComponent languageOwner_{nullptr};
  // A clock the test moves on; it outlives the document.
  TQSVirtualClock stepped_{false};
  test::TTempFolder folder_{"qs_play_"};
  std::string dir_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<TFProgramModule> main_;
  TFFileEditor* doc_ = nullptr;
  TClockedPort* port_ = nullptr;
};

// At 240 quarters a minute the notes come every 250 ms of the play clock
// in the order of the score, each ended as the next begins (the last is a
// half note); at the end the program stops by itself: the Playing page
// goes, Play is enabled again.
TEST_F(PlayRecordTest, PlayingSendsTheScoreInOrderAtItsTimesAndStopsAtTheEnd) {
  UseClock(stepped_);
  doc_->QSWindow->GotoScoreStart();
  EXPECT_FALSE(main_->FindAction("AStop")->Enabled());
  ASSERT_TRUE(main_->RunCommand("APlay"));
  EXPECT_TRUE(main_->IsPlaying());
  EXPECT_NE(TFPlaying::Instance(), nullptr);
  EXPECT_TRUE(main_->FindAction("AStop")->Enabled());
  EXPECT_FALSE(main_->FindAction("APlay")->Enabled());
  EXPECT_FALSE(main_->FindAction("ARecord")->Enabled());
  stepped_.WaitForSleepers(1);
  Step(stepped_, doc_->Player(), 5000);
  ASSERT_TRUE(PumpUntil([&] { return !main_->IsPlaying(); }));
  EXPECT_EQ(TFPlaying::Instance(), nullptr);
  EXPECT_TRUE(main_->FindAction("APlay")->Enabled());

  const auto ons = port_->NoteOns();
  ASSERT_FALSE(ons.empty());
  const double start = ons[0].Ms;
  EXPECT_EQ(port_->Lines(0x90, start), (std::vector<std::string>{"0 60", "250 62", "500 64", "750 65", "1000 67"}));
  EXPECT_EQ(port_->Lines(0x80, start), (std::vector<std::string>{"250 60", "500 62", "750 64", "1000 65", "1500 67"}));
  // The piano's program went out before the first note.
  const auto all = port_->Taken();
  const auto firstOn = std::find_if(all.begin(), all.end(), [](const auto& m) { return (m.Status & 0xF0) == 0x90; });
  EXPECT_TRUE(std::any_of(all.begin(), firstOn, [](const auto& m) { return m.Status == 0xC0; }));
  EXPECT_EQ(OpenNotes(all), 0) << "every note ended";
}

// The end of the score stops the program as the player hands it over,
// with no tick of a timer after it: the Playing page goes at once.
TEST_F(PlayRecordTest, TheEndStopsAsItIsHandedOver) {
  UseClock(stepped_);
  doc_->QSWindow->GotoScoreStart();
  ASSERT_TRUE(main_->RunCommand("APlay"));
  TQSPlayer& player = doc_->Player();
  player.Post = nullptr;  // the end waits for WaitUntilPlayed, no message runs
  stepped_.WaitForSleepers(1);
  Step(stepped_, player, 5000);
  player.WaitUntilPlayed();
  EXPECT_FALSE(main_->IsPlaying());
  EXPECT_EQ(TFPlaying::Instance(), nullptr);
}

// The end a stopped playback hands over comes after Stop: Play given at
// once, in the same document or another, plays on.
TEST_F(PlayRecordTest, PlayRightAfterStopPlaysOn) {
  for (const bool other : {false, true}) {
    SCOPED_TRACE(other ? "another document" : "the same document");
    UseClock(stepped_);
    doc_->QSWindow->GotoScoreStart();
    ASSERT_TRUE(main_->RunCommand("APlay"));
    stepped_.WaitForSleepers(1);
    ASSERT_TRUE(main_->RunCommand("AStop"));
    TFFileEditor* next = doc_;
    if (other) {
      next = main_->OpenDocument(std::string(QS_TEST_DATA_DIR) + "/app/duet.xml", false);
      ASSERT_NE(next, nullptr);
      next->SetPlayClock(&stepped_);
      next->QSWindow->GotoScoreStart();
    }
    ASSERT_TRUE(main_->RunCommand("APlay"));
    stepped_.WaitForSleepers(1);
    td::ProcessMessages();
    EXPECT_TRUE(main_->IsPlaying());
    EXPECT_TRUE(next->Busy());
    ASSERT_TRUE(main_->RunCommand("AStop"));
  }
}

// The tempo bar scales the playing score's tempo: the Playing page shows
// the new total time; another document shows its own scale on the bar.
TEST_F(PlayRecordTest, TheTempoBarScalesThePlayAndItsTotalTime) {
  UseClock(stepped_);
  doc_->QSWindow->GotoScoreStart();
  ASSERT_TRUE(main_->RunCommand("APlay"));
  const std::string atFull = TFPlaying::Instance()->LFullTime->Caption();
  main_->TBTempo->SetPosition(50);
  EXPECT_EQ(doc_->QSWindow->TempoScale, 50);
  EXPECT_NE(TFPlaying::Instance()->LFullTime->Caption(), atFull);
  ASSERT_TRUE(main_->RunCommand("AStop"));
  main_->NewDocument();
  EXPECT_EQ(main_->TBTempo->Position(), 100);
}

// The Playing page and the navigator show the length the score plays for,
// which a tempo mark inside the first measure makes shorter than the
// layout's total; a quarter of the tempo makes the second between them
// show.
TEST_F(PlayRecordTest, TheTotalTimeShownIsTheLengthPlayed) {
  doc_ = main_->OpenDocument(std::string(QS_TEST_DATA_DIR) + "/musicxml/tuplet_offsets.xml", false);
  ASSERT_NE(doc_, nullptr);
  UseClock(stepped_);
  TQSScore& score = doc_->Score();
  const double played = PlayLengthMs(score);
  ASSERT_LT(std::floor(played * 4 / 1000), std::floor(score.TotalMs * 4 / 1000));
  EXPECT_DOUBLE_EQ(score.PlayLengthMs, played);  // what the navigator shows
  doc_->QSWindow->GotoScoreStart();
  ASSERT_TRUE(main_->RunCommand("APlay"));
  main_->TBTempo->SetPosition(25);
  EXPECT_EQ(TFPlaying::Instance()->LFullTime->Caption(), MsToTimeStr(static_cast<int64_t>(played * 4)));
  ASSERT_TRUE(main_->RunCommand("AStop"));
}

// Two end repeats, a Fine and a D.C. al Fine (1 2 :| 3 Fine 4 5 :| 6 D.C.
// al Fine; a whole note of a pitch of its own a bar, a bar a second):
// playback, the place it shows, the Playing page's times, the MIDI and
// karaoke files and the WAVE export go through the bars in the one order a
// musician plays them: 1 2 1 2 3 4 5 3 4 5 6 1 2 3, fourteen seconds.
TEST_F(PlayRecordTest, RepeatsAndAJumpBackSoundInOneOrderEverywhere) {
  OpenCopy("repeats_da_capo.xml");
  const std::vector<int> bars = {1, 2, 1, 2, 3, 4, 5, 3, 4, 5, 6, 1, 2, 3};
  const int keyOfBar[] = {0, 60, 62, 64, 65, 67, 69};
  constexpr double kBar = 1000;
  std::vector<std::string> heard;
  for (size_t i = 0; i < bars.size(); ++i)
    heard.push_back(std::to_string(std::lround(i * kBar)) + " " + std::to_string(keyOfBar[bars[i]]));
  // The files, as File > Save As writes them: each key struck at its time.
  for (const char* name : {"heard.mid", "heard.kar"}) {
    SCOPED_TRACE(name);
    const std::string file = dir_ + name;
    doc_->SaveToFile(file, FormatOfExtension(file));
    TMemoryStream in;
    in.LoadFromFile(file);
    // A bar's whole note lasts a second.
    std::vector<std::string> written;
    for (const test::TStruck& s : test::StruckKeysOf(in))
      written.push_back(std::to_string(std::lround(s.Start * kBar / s.Length)) + " " + std::to_string(s.Key));
    EXPECT_EQ(written, heard);
  }
  // The WAVE export sounds as long as the bars played.
  if (!GeneralMidiSoundFont().empty()) {
    TQSHiddenView hidden;
    doc_->Score().AttachWindow(&hidden);
    TQSWaveExport wave(hidden, {11025, 1, 8});
    double rendered = 0;
    wave.OnProgress = [&](double ms) { rendered = ms; };
    EXPECT_EQ(wave.Run(dir_ + "heard.wav"), TQSWaveResult::Saved);
    doc_->Score().DetachWindow(&hidden);
    EXPECT_NEAR(rendered, bars.size() * kBar, wave.StepMs);
    EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(dir_ + "heard.wav") - 44) * 1000 / 11025,
                bars.size() * kBar, wave.StepMs + 1);
  }
  // Playback: in the middle of each bar the view shows the bar that
  // sounds, and the Playing page the time played.
  doc_->QSWindow->GotoScoreStart();
  ASSERT_TRUE(main_->RunCommand("APlay"));
  ASSERT_NE(TFPlaying::Instance(), nullptr);
  EXPECT_EQ(TFPlaying::Instance()->LFullTime->Caption(), MsToTimeStr(static_cast<int64_t>(bars.size() * kBar)));
  TQSPlayer& player = doc_->Player();
  stepped_.WaitForSleepers(1);
  std::vector<int> shown;
  for (size_t i = 0; i < bars.size(); ++i) {
    Step(stepped_, player, i == 0 ? 500 : 1000);
    doc_->TFileEditor->OnTimer(doc_->TFileEditor);  // the document's timer ticks
    shown.push_back(doc_->QSWindow->ShownPlace().Measure + 1);
    EXPECT_NEAR(player.GetPlayTime(), i * kBar + 500, 5) << "bar " << i + 1 << " played";
    EXPECT_EQ(TFPlaying::Instance()->LPlayTime->Caption(), MsToTimeStr(static_cast<int64_t>(player.GetPlayTime())));
  }
  EXPECT_EQ(shown, bars);
  Step(stepped_, player, 1000);
  ASSERT_TRUE(PumpUntil([&] { return !main_->IsPlaying(); }));
  const auto ons = port_->NoteOns();
  ASSERT_FALSE(ons.empty());
  EXPECT_EQ(port_->Lines(0x90, ons[0].Ms), heard);
}

// Stop in the middle ends what sounds and nothing follows, however long
// the clock runs on.
TEST_F(PlayRecordTest, StopEndsPlaybackAndWhatSounds) {
  UseClock(stepped_);
  doc_->QSWindow->GotoScoreStart();
  ASSERT_TRUE(main_->RunCommand("APlay"));
  stepped_.WaitForSleepers(1);
  Step(stepped_, doc_->Player(), 600);  // the third note sounds
  ASSERT_TRUE(main_->RunCommand("AStop"));
  EXPECT_FALSE(main_->IsPlaying());
  EXPECT_FALSE(doc_->Busy());
  EXPECT_EQ(port_->Lines(0x90), (std::vector<std::string>{"0 60", "250 62", "500 64"}));
  EXPECT_EQ(port_->Lines(0x80), (std::vector<std::string>{"250 60", "500 62", "600 64"}));
  const size_t heard = port_->Taken().size();
  stepped_.Advance(2000);
  PumpFor(100);
  EXPECT_EQ(port_->Taken().size(), heard) << "nothing after Stop";
  EXPECT_EQ(doc_->QSWindow->CursorType(), TQSCursorType::ctStaff);
}

// While the Piano page is current the keys of the played notes light and
// go out again, a note-on of velocity 0 as a note-off; Stop and the end
// of the score put out every key. On another page, or with the lighting
// off in the settings, nothing lights.
TEST_F(PlayRecordTest, ThePianoPageLightsThePlayedKeys) {
  constexpr int kPiano = 7, kGuitar = 8;
  auto choose = [&](int page) {
    main_->PCTools->SetActivePage(main_->ToolSheets[page]);
    main_->SetActiveTool(main_->ToolSheets[page]);
  };
  auto* piano = dynamic_cast<TFPiano*>(main_->PaletteOf(main_->ToolSheets[kPiano]));
  ASSERT_NE(piano, nullptr);
  const TECMusicKeyboard& keys = *piano->MKKeyboard;
  auto lit = [&] {
    std::vector<int> pitches;
    static constexpr int kPitchOfSlot[7] = {0, 2, 4, 5, 7, 9, 11};
    for (int i = 0; i < TECMusicKeyboard::kWhiteKeys; ++i)
      for (bool black : {false, true})
        if (keys.KeyState(i, black) == TECMusicKeyboard::ksLit)
          pitches.push_back((i + 12) / 7 * 12 + kPitchOfSlot[(i + 12) % 7] + (black ? 1 : 0));
    return pitches;
  };
  // The score played: its notes light their keys, and at its end, which
  // stops playback by itself, none is lit.
  doc_->QSWindow->GotoScoreStart();
  ASSERT_TRUE(main_->RunCommand("APlay"));
  choose(kPiano);
  EXPECT_TRUE(PumpUntil([&] {
    const std::vector<int> now = lit();
    return now.size() == 1 && now[0] >= 60 && now[0] <= 67;
  }));
  ASSERT_TRUE(PumpUntil([&] { return !main_->IsPlaying(); }));
  EXPECT_EQ(lit(), std::vector<int>{});

  // Recording step by step plays nothing by itself: only these messages.
  main_->Commands().Play.SetRecordRealTime(false);
  main_->Commands().Play.SetRecordMetronome(false);
  ASSERT_TRUE(main_->RunCommand("ARecord"));
  // The Recording page came up: the user turns to the Piano page.
  choose(kPiano);
  const struct {
    uint8_t Status, Key, Velocity;
    std::vector<int> Lit;
  } steps[] = {
      {0x90, 61, 90, {61}},       // C sharp 4 on
      {0x90, 70, 90, {61, 70}},   // B flat 4 on
      {0x80, 61, 64, {70}},       // a note-off
      {0x91, 48, 90, {48, 70}},   // another channel
      {0x91, 48, 0, {70}},        // a note-on of velocity 0
      {0xB0, 70, 0, {70}},        // a controller changes nothing
      {0x99, 36, 100, {36, 70}},  // the drums light their keys too
  };
  for (const auto& step : steps) {
    main_->Commands().Play.ShowPlayedNote(step.Status, step.Key, step.Velocity);
    EXPECT_EQ(lit(), step.Lit) << std::hex << int(step.Status) << std::dec << " " << int(step.Key);
  }
  ASSERT_TRUE(main_->RunCommand("AStop"));
  EXPECT_EQ(lit(), std::vector<int>{}) << "Stop puts out every key";
  // A message queued before the stop lights nothing after it.
  choose(kPiano);
  main_->Commands().Play.ShowPlayedNote(0x90, 61, 90);
  EXPECT_EQ(lit(), std::vector<int>{});
  ASSERT_TRUE(main_->RunCommand("ARecord"));
  choose(kPiano);
  main_->Settings.Effects.ShowPianoNote = false;
  main_->Commands().Play.ShowPlayedNote(0x90, 61, 90);
  EXPECT_EQ(lit(), std::vector<int>{}) << "lighting off";
  main_->Settings.Effects.ShowPianoNote = true;
  choose(kGuitar);
  main_->Commands().Play.ShowPlayedNote(0x90, 61, 90);
  EXPECT_EQ(lit(), std::vector<int>{}) << "the Guitar page is current";
  ASSERT_TRUE(main_->RunCommand("AStop"));
}

// A note entered sounds when the setting of where it came from says so:
// the piano's keys, the fretboard and the other pages each have their own.
TEST_F(PlayRecordTest, EachWayOfEnteringSoundsByItsOwnSetting) {
  TEffectsSettings& effects = main_->Settings.Effects;
  const struct {
    bool PlayMouse, PlayPiano, PlayGuitar;
    TSoundFrom From;
    bool Sounds;
  } cases[] = {
      {true, false, false, TSoundFrom::Entry, true},   {false, true, true, TSoundFrom::Entry, false},
      {false, true, false, TSoundFrom::Piano, true},   {true, false, true, TSoundFrom::Piano, false},
      {false, false, true, TSoundFrom::Guitar, true},  {true, true, false, TSoundFrom::Guitar, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    effects.PlayMouse = c.PlayMouse;
    effects.PlayPiano = c.PlayPiano;
    effects.PlayGuitar = c.PlayGuitar;
    const size_t before = port_->NoteOns().size();
    main_->SoundPitch(61, 64, 3, smAlone, c.From);
    EXPECT_EQ(port_->NoteOns().size(), before + (c.Sounds ? 1 : 0));
  }
}

// Step by step: each key let go becomes a note of the quantum at the
// cursor, and the cursor moves on; the keys are echoed to the output.
TEST_F(PlayRecordTest, StepRecordingEntersThePlayedKeysAtTheCursor) {
  main_->Commands().Play.SetRecordQuantize(128);
  main_->Commands().Play.SetRecordRealTime(false);
  main_->Commands().Play.SetRecordMetronome(false);
  // Into the empty third measure.
  doc_->QSWindow->GotoScoreStart();
  doc_->QSWindow->AdvanceCursor(0, 2, 0);
  ASSERT_EQ(doc_->QSWindow->CursorPosition.Measure, 2);
  ASSERT_TRUE(main_->RunCommand("ARecord"));
  ASSERT_TRUE(main_->IsRecording());
  ASSERT_NE(TFRecording::Instance(), nullptr);
  EXPECT_TRUE(main_->FindAction("AStop")->Enabled());
  for (uint8_t key : {67, 69, 71}) {
    Send(0x90, key, 90);
    Send(0x90, key, 0);  // a note-on of velocity 0 lets the key go
    ASSERT_TRUE(PumpUntil([&] { return doc_->RecordedNotes.empty(); }));
  }
  EXPECT_EQ(NotesOf(doc_->Score(), 2), (std::vector<std::string>{"0:67", "128:69", "256:71"}));
  EXPECT_EQ(doc_->QSWindow->CursorPosition.Tick, 384);
  EXPECT_EQ(doc_->QSWindow->ShownPlace(), doc_->QSWindow->CursorPosition) << "drawn where the next note goes";
  // The keys played were heard.
  std::vector<int> echoed;
  for (const auto& m : port_->NoteOns()) echoed.push_back(m.Data1);
  EXPECT_EQ(echoed, (std::vector<int>{67, 69, 71}));
  ASSERT_TRUE(main_->RunCommand("AStop"));
  EXPECT_FALSE(main_->IsRecording());
  EXPECT_EQ(TFRecording::Instance(), nullptr);

  // Played back, the recorded notes sound with the rest of the score.
  UseClock(stepped_);
  const size_t echoes = port_->NoteOns().size();
  doc_->QSWindow->GotoScoreStart();
  ASSERT_TRUE(main_->RunCommand("APlay"));
  stepped_.WaitForSleepers(1);
  Step(stepped_, doc_->Player(), 8000);
  ASSERT_TRUE(PumpUntil([&] { return !main_->IsPlaying(); }));
  std::vector<int> played;
  for (const auto& m : port_->NoteOns()) played.push_back(m.Data1);
  played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(echoes));
  EXPECT_EQ(played, (std::vector<int>{60, 62, 64, 65, 67, 67, 69, 71}));
}

// In real time with the metronome the clock counts in one measure (keys
// played meanwhile are ignored), clicks every beat for the click length of
// the settings, and each key lands where the clock stood when it was
// struck, as long as it was held.
TEST_F(PlayRecordTest, RealTimeRecordingWithTheMetronomePlacesTheNotesByTheClock) {
  UseClock(stepped_);
  main_->Settings.Record.MetrDuration = 64;  // an eighth: 125 ms here
  main_->Commands().Play.SetRecordQuantize(128);
  main_->Commands().Play.SetRecordRealTime(true);
  main_->Commands().Play.SetRecordMetronome(true);
  // Into the empty third measure.
  doc_->QSWindow->GotoScoreStart();
  doc_->QSWindow->AdvanceCursor(0, 2, 0);
  ASSERT_TRUE(main_->RunCommand("ARecord"));
  stepped_.WaitForSleepers(1);
  Send(0x90, 50, 90);
  Send(0x80, 50, 0);
  EXPECT_TRUE(doc_->RecordedNotes.empty()) << "ignored in the count-in";
  // The count-in's measure (1000 ms), then one beat.
  Step(stepped_, doc_->Player(), 1250);
  const TQSPlayer::TRecordPosition at = doc_->Player().RecordPosition();
  EXPECT_FALSE(at.CountIn);
  EXPECT_EQ(at.Measure, 2);
  EXPECT_EQ(at.Tick, 129);
  Send(0x90, 72, 100);
  Step(stepped_, doc_->Player(), 250);
  Send(0x80, 72, 0);
  Send(0x90, 74, 100);
  Step(stepped_, doc_->Player(), 500);
  Send(0x80, 74, 0);
  ASSERT_TRUE(PumpUntil([&] { return doc_->RecordedNotes.empty(); }));
  // Step by step from here on: the cursor no longer follows the clock; it
  // is drawn where the next note goes.
  doc_->Player().FollowPlayPosition();
  ASSERT_NE(doc_->QSWindow->ShownPlace(), doc_->QSWindow->CursorPosition) << "the cursor follows the clock";
  main_->Commands().Play.SetRecordRealTime(false);
  EXPECT_FALSE(doc_->QSWindow->Following());
  EXPECT_EQ(doc_->QSWindow->ShownPlace(), doc_->QSWindow->CursorPosition);
  ASSERT_TRUE(main_->RunCommand("AStop"));
  EXPECT_EQ(NotesOf(doc_->Score(), 2, true), (std::vector<std::string>{"128:72/128", "256:74/256"}));
  EXPECT_EQ(port_->Lines(0x99), (std::vector<std::string>{"0 33", "250 33", "500 33", "750 33", "1000 33", "1250 33",
                                                            "1500 33", "1750 33", "2000 33"}));
  EXPECT_EQ(port_->Lines(0x89), (std::vector<std::string>{"125 33", "375 33", "625 33", "875 33", "1125 33",
                                                            "1375 33", "1625 33", "1875 33", "2000 33"}));
}

}  // namespace

// A stored device that is gone plays through the built-in synthesizer; an
// empty name is the built-in synthesizer; an input that is gone gives the
// first one. The test devices are never listed and always there.
TEST(MidiDevices, AStoredDeviceThatIsGoneFallsBackToTheBuiltInSynthesizer) {
  EXPECT_EQ(OutputPortFor("", {kBuiltInSynthesizer})->Device(), kBuiltInSynthesizer);
  EXPECT_EQ(OutputPortFor(kTestMidiOutput, {kBuiltInSynthesizer})->Device(), kTestMidiOutput);
  EXPECT_EQ(InputDeviceFor(kTestMidiInput, {}), kTestMidiInput);
  EXPECT_EQ(OutputPortFor("USB Keys 20:0", {kBuiltInSynthesizer})->Device(), kBuiltInSynthesizer);
  EXPECT_EQ(OutputPortFor("USB Keys 20:0", {kBuiltInSynthesizer, "USB Keys 20:0"})->Device(), "USB Keys 20:0");
  EXPECT_EQ(InputDeviceFor("Gone 24:0", {"Keys 20:0", "Pads 28:0"}), "Keys 20:0");
  EXPECT_EQ(InputDeviceFor("Pads 28:0", {"Keys 20:0", "Pads 28:0"}), "Pads 28:0");
  EXPECT_EQ(InputDeviceFor("", {}), "");
}

// Recorded keys are spelt with sharps except D sharp and A sharp; the
// accidental follows what is in force at the cursor.
TEST(RecordedNotes, SpellingAndAccidentalsAgainstTheKey) {
  const struct {
    int Key, Octave, Step, Alteration;
  } spellings[] = {{60, 5, 0, 0}, {61, 5, 0, 1}, {63, 5, 2, -1}, {66, 5, 3, 1}, {70, 5, 6, -1}, {71, 5, 6, 0}};
  for (const auto& s : spellings) {
    const TRecordedSpelling got = SpellRecordedKey(s.Key);
    EXPECT_EQ(got.Octave, s.Octave) << s.Key;
    EXPECT_EQ(got.Step, s.Step) << s.Key;
    EXPECT_EQ(got.Alteration, s.Alteration) << s.Key;
  }
  EXPECT_EQ(AccidentalModifiers(1, 0), (std::vector<int>{52}));   // F sharp against F
  EXPECT_EQ(AccidentalModifiers(1, 1), (std::vector<int>{}));     // F sharp against F sharp
  EXPECT_EQ(AccidentalModifiers(0, 1), (std::vector<int>{54}));   // F against F sharp
  EXPECT_EQ(AccidentalModifiers(-1, 1), (std::vector<int>{54, 50}));
  EXPECT_EQ(AccidentalModifiers(-1, 0), (std::vector<int>{50}));
}

namespace {

// Each side editor opens docked below the view with its button panel,
// another one docked takes its place, and all of them float in windows of
// their own and dock back, the one docked last staying.
TEST_F(PlayRecordTest, SideEditorsOpenDockedAndFloating) {
  const TSideEditorKind kinds[] = {TSideEditorKind::Velocity, TSideEditorKind::Playback, TSideEditorKind::Events,
                                   TSideEditorKind::SecondView};
  const char* panels[] = {"PVelocity", "PPlayback", "PEvent", "PSplit"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(panels[i]);
    doc_->ToggleSideEditor(kinds[i]);
    td::ProcessMessages();
    ASSERT_TRUE(doc_->HasSideEditor(kinds[i]));
    TControl* editor = doc_->SideEditor(kinds[i]);
    EXPECT_EQ(editor->Parent(), static_cast<TWinControl*>(doc_->PClient));
    EXPECT_GT(editor->Height(), 100);
    EXPECT_EQ(doc_->SideEditorHost(kinds[i]), nullptr);
    EXPECT_TRUE(dynamic_cast<TControl*>(doc_->FindComponent(panels[i]))->Visible());
    for (int j = 0; j < 4; ++j)
      if (j != i) EXPECT_FALSE(doc_->HasSideEditor(kinds[j])) << "docked, one editor at a time";
  }
  EXPECT_EQ(doc_->Score().ActiveWindow(), doc_->QSWindow);
  doc_->ToggleSecondWindow();
  EXPECT_FALSE(doc_->HasSideEditor(TSideEditorKind::SecondView));
  EXPECT_FALSE(dynamic_cast<TControl*>(doc_->FindComponent("PSplit"))->Visible());

  // Floating: each in its window, side by side.
  doc_->SetAttachedEditors(false);
  for (TSideEditorKind kind : {TSideEditorKind::Velocity, TSideEditorKind::Playback, TSideEditorKind::Events})
    doc_->ToggleSideEditor(kind);
  td::ProcessMessages();
  // Never kept a place, they stand at the score view's bottom left, one
  // above the other, not over the menus.
  const TPoint corner = doc_->QSWindow->ClientToScreen({0, doc_->QSWindow->ClientHeight()});
  int bottom = corner.Y;
  for (TSideEditorKind kind : {TSideEditorKind::Velocity, TSideEditorKind::Playback, TSideEditorKind::Events}) {
    TCustomForm* host = doc_->SideEditorHost(kind);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->Visible());
    EXPECT_EQ(doc_->SideEditor(kind)->Parent(), static_cast<TWinControl*>(host));
    EXPECT_EQ(host->Left(), corner.X);
    EXPECT_EQ(host->Top() + host->Height(), bottom);
    bottom = host->Top();
  }
  TSideEditorSettings stored;
  settings_->Load(stored);
  EXPECT_FALSE(stored.AttachedEditors);
  // The piano roll's window docks it: it stays, the others close.
  auto* rollHost = dynamic_cast<TQSEditorHost*>(doc_->SideEditorHost(TSideEditorKind::Playback));
  rollHost->DockClick();
  td::ProcessMessages();
  EXPECT_TRUE(doc_->AttachedEditors());
  EXPECT_TRUE(doc_->HasSideEditor(TSideEditorKind::Playback));
  EXPECT_EQ(doc_->SideEditor(TSideEditorKind::Playback)->Parent(), static_cast<TWinControl*>(doc_->PClient));
  EXPECT_FALSE(doc_->HasSideEditor(TSideEditorKind::Velocity));
  EXPECT_FALSE(doc_->HasSideEditor(TSideEditorKind::Events));
  // The panel's window button floats it again.
  td::Click(*dynamic_cast<TControl*>(doc_->FindComponent("SBUnttachPlayback")), 8, 8);
  EXPECT_FALSE(doc_->AttachedEditors());
  EXPECT_NE(doc_->SideEditorHost(TSideEditorKind::Playback), nullptr);
}

// Holding a velocity button repeats its click at every tick of the repeat
// timer, the first after the platform's auto-repeat delay, and releasing
// it clicks once more.
TEST_F(PlayRecordTest, HeldVelocityButtonRepeatsAfterItsFirstPause) {
  doc_->ToggleVelocityEditor();
  int clicks = 0;
  auto* velocity = dynamic_cast<TQSVelocityEditor*>(doc_->SideEditor(TSideEditorKind::Velocity));
  ASSERT_NE(velocity, nullptr);
  doc_->QSWindow->GotoScoreStart();
  doc_->SyncSideEditors();
  const TQSNote* first = nullptr;
  for (const TQSItem* item : doc_->Score().GetPiece(0)->GetPart(0)->GetMeasure(0)->Items)
    if ((first = dynamic_cast<const TQSNote*>(item))) break;
  ASSERT_NE(first, nullptr);
  doc_->EditorButtonMouse(nullptr, "SBIncVelocity", true, mbLeft, 0);
  EXPECT_EQ(doc_->TClick->Interval(), AutoRepeatDelay());
  const int before = first->Fields.Velocity;
  for (int tick = 0; tick < 10; ++tick) doc_->TClick->OnTimer(doc_->TClick);
  const int held = first->Fields.Velocity;
  doc_->EditorButtonMouse(nullptr, "SBIncVelocity", false, mbLeft, 0);
  doc_->EditorButtonClick(nullptr, "SBIncVelocity");  // the click of the release
  clicks = first->Fields.Velocity - before;
  EXPECT_GT(held, before);
  const int step = (held - before) / 10;
  EXPECT_EQ(held - before, 10 * step) << "a repeat at each tick";
  EXPECT_EQ(clicks, 11 * step);
  EXPECT_FALSE(doc_->TClick->Enabled());
}

}  // namespace

namespace {

// Devices chosen in a dialog reach the settings file at once, so that the
// next start opens them; the ports are made again on them.
// The notes of a piece, all its parts.
int NotesIn(TQSPiece& piece) {
  int count = 0;
  for (TQSPart* part : piece.PartList())
    for (TQSMeasure* measure : part->MeasureList())
      for (const TQSItem* item : measure->Items) count += item->ItemType == kind::Note;
  return count;
}

// Commands that change the score's shape, given while it plays, act on the
// piece the musician chose, not on the one the playhead stands in: Add
// piece takes the cursor into the new piece, playback brings it back to
// the first; Add staff and Delete piece then take the new piece. Undo
// gives the piece back.
TEST_F(PlayRecordTest, StructuralCommandsWhilePlayingActWhereTheMusicianChose) {
  ASSERT_NO_FATAL_FAILURE(OpenCopy("nocturne.sfd"));  // the playhead stays at the start of piece 1
  TQSScore& score = doc_->Score();
  TQSWindow& view = *doc_->QSWindow;
  view.SetFocus();
  td::ProcessMessages();
  const int notes = NotesIn(*score.GetPiece(0));
  ASSERT_GT(notes, 0);
  const int staves = score.GetPiece(0)->GetPart(0)->StaffCount();
  td::PressKey(view, 'L', ssCtrl);
  ASSERT_TRUE(main_->IsPlaying());
  const auto cursorInFirstPiece = [&] { return view.ShownPlace().Piece == 0; };
  ASSERT_TRUE(main_->RunCommand("AAddPiece"));
  ASSERT_EQ(score.PieceCount(), 2);
  ASSERT_TRUE(PumpUntil(cursorInFirstPiece)) << "the cursor follows the playhead";
  ASSERT_TRUE(main_->RunCommand("AAddStaff"));
  ASSERT_TRUE(PumpUntil(cursorInFirstPiece));
  EXPECT_EQ(score.GetPiece(1)->GetPart(0)->StaffCount(), 2) << "the new piece has the staff";
  EXPECT_EQ(score.GetPiece(0)->GetPart(0)->StaffCount(), staves);
  ASSERT_TRUE(main_->RunCommand("ADeletePiece"));
  ASSERT_EQ(score.PieceCount(), 1);
  EXPECT_EQ(NotesIn(*score.GetPiece(0)), notes) << "the piece played stays";
  EXPECT_TRUE(main_->IsPlaying());
  ASSERT_TRUE(main_->RunCommand("AUndo"));
  ASSERT_EQ(score.PieceCount(), 2);
  EXPECT_EQ(NotesIn(*score.GetPiece(0)), notes);
  EXPECT_EQ(score.GetPiece(1)->GetPart(0)->StaffCount(), 2);
  main_->RunCommand("AStop");
}

// Every command that acts on a place, given while the score plays, acts at
// the bar the musician clicked (bar 3 of piece 2), not at the one the
// playhead stands in (bar 1 of piece 1), which the cursor follows again
// between the click and the command. Each is taken back before the next.
TEST_F(PlayRecordTest, CommandsWhilePlayingActAtTheMusiciansBar) {
  ASSERT_NO_FATAL_FAILURE(OpenCopy("nocturne.sfd"));  // the playhead stays at the start of piece 1
  TQSScore& score = doc_->Score();
  TQSWindow& view = *doc_->QSWindow;
  // Piece 2 of four bars, a note at the start of its bar 3.
  ASSERT_TRUE(main_->RunCommand("AAddPiece"));
  InsertMeasures(score, 3, false);
  view.SetCursor(view.CursorPosition.Page, 1, 0, 2, 0, 0, 0, 60);
  ASSERT_NE(InsertNote(score, 5, 0, 128, {}, 0, 0), nullptr);
  // On the clipboard: the first notes of piece 1.
  view.GotoScoreStart();
  view.SetFocus();
  td::PressKey(view, VK_RIGHT, ssShift);
  ASSERT_TRUE(view.CanCopy());
  td::PressKey(view, 'C', ssCtrl);
  view.ClearSelection();
  const int steps = score.UndoCount();
  // Zoomed out, the measure clicked shows on its page.
  view.SetZoom(40);
  view.GotoScoreStart();
  td::ProcessMessages();
  td::PressKey(view, 'L', ssCtrl);
  ASSERT_TRUE(main_->IsPlaying());

  constexpr int kPlayed = 0, kChosen = 1, kBar = 2, kPiano = 7;
  const auto column = [&](int piece, int m) { return score.GetPiece(piece)->GetColumn(m); };
  const auto measure = [&](int piece, int m) { return score.GetPiece(piece)->GetPart(0)->GetMeasure(m); };
  const auto firstNote = [&](int piece, int m) -> const TQSNote* {
    for (const TQSItem* item : measure(piece, m)->Items)
      if (const auto* note = dynamic_cast<const TQSNote*>(item)) return note;
    return nullptr;
  };
  // Answers the modal dialog the command opens: fill sets it and ends it.
  const auto answered = [](const std::function<void(TCustomForm&)>& fill) {
    td::Later([fill] {
      if (!td::WaitForModal(10000)) return;
      if (TCustomForm* shown = Screen().ActiveForm()) fill(*shown);
    });
  };
  const auto notesOf = [&](int piece, int m) {
    std::string notes;
    for (const TQSItem* item : measure(piece, m)->Items)
      if (const auto* note = dynamic_cast<const TQSNote*>(item))
        notes += std::to_string(note->Fields.Time) + ":" + std::to_string(note->Fields.Pitch) + " ";
    return notes;
  };
  struct TCase {
    const char* What;
    std::function<void()> Run;
    // What the command changes, read at bar kBar of the chosen piece and
    // at bar 0 of the one played.
    std::function<std::string(int piece, int m)> Read;
    bool Undone = true;  // an undo step (else Again puts it back)
    std::function<void()> Again = {};
  };
  const TCase cases[] = {
      {"Composition > Measure properties: New system after the measure",
       [&] {
         answered([](TCustomForm& form) {
           auto& dialog = dynamic_cast<TFMeasureProperties&>(form);
           dialog.CBLineBreak->SetChecked(true);
           td::Click(*dialog.BBOk, 3, 3);
         });
         ASSERT_TRUE(main_->RunCommand("AMeasureProperties"));
       },
       [&](int p, int m) { return column(p, m) ? std::to_string(column(p, m)->Fields.SystemBreak) : "none"; }},
      {"Composition > Measure properties: its own beam grouping",
       [&] {
         answered([](TCustomForm& form) {
           auto& dialog = dynamic_cast<TFMeasureProperties&>(form);
           dialog.SetJoinActive(true);
           dialog.SetJoinStyle(3);
           td::Click(*dialog.BBOk, 3, 3);
         });
         ASSERT_TRUE(main_->RunCommand("AMeasureProperties"));
       },
       [&](int p, int m) { return std::to_string(measure(p, m)->Fields.OwnBeaming * 16 + measure(p, m)->Fields.Beaming); }},
      {"Composition > Join notes style",
       [&] {
         answered([](TCustomForm& form) {
           auto& dialog = dynamic_cast<TFBarUnion&>(form);
           dialog.SetActive(true);
           dialog.SetUnionStyle(4);
           td::Click(*dialog.BBOk, 3, 3);
         });
         ASSERT_TRUE(main_->RunCommand("AMeasureUnion"));
       },
       [&](int p, int m) { return std::to_string(measure(p, m)->Fields.OwnBeaming * 16 + measure(p, m)->Fields.Beaming); }},
      {"Modify: system break", [&] { SetStaveBreak(score, 1); },
       [&](int p, int m) { return column(p, m) ? std::to_string(column(p, m)->Fields.SystemBreak) : "none"; }},
      {"Modify: page break", [&] { SetPageBreak(score, 1); },
       [&](int p, int m) { return column(p, m) ? std::to_string(column(p, m)->Fields.PageBreak) : "none"; }},
      {"Modify: beam grouping", [&] { SetMeasureJoinStyle(score, 1, 2); },
       [&](int p, int m) { return std::to_string(measure(p, m)->Fields.OwnBeaming * 16 + measure(p, m)->Fields.Beaming); }},
      {"Modify: space after the measure", [&] { ChangeSpaceAfterMeasure(score, 1); },
       [&](int p, int m) {
         const auto& after = score.GetPiece(p)->Spacing.SpaceAfter;
         return std::to_string(m < static_cast<int>(after.size()) ? after[static_cast<size_t>(m)] : 0);
       },
       false, [&] { ChangeSpaceAfterMeasure(score, -1); }},
      {"Modify: a step down of the note at the cursor", [&] { MoveVertical(score, 1); },
       [&](int p, int m) {
         const TQSNote* note = firstNote(p, m);
         return note ? std::to_string(note->Fields.Pitch) : "none";
       }},
      {"Piano page: a key enters a note",
       [&] {
         main_->SetActiveTool(main_->ToolSheets[kPiano]);
         auto* piano = dynamic_cast<TFPiano*>(main_->PaletteOf(main_->ToolSheets[kPiano]));
         ASSERT_NE(piano, nullptr);
         piano->MKKeyboard->SetFocus();
         td::ProcessMessages();
         td::PressKey(*piano->MKKeyboard, 'E');
       },
       notesOf},
      {"Edit > Paste into the active staff", [&] { ASSERT_TRUE(main_->RunCommand("AToActiveStaff")); }, notesOf},
      {"Edit > Select symbols of the piece", [&] { ASSERT_TRUE(main_->RunCommand("ASelectSymbolsPiece")); },
       [&](int p, int) {
         int selected = 0;
         for (const TQSCalcItem* e : view.SelectedMeasureElements())
           if (const TQSMeasure* m = e && e->Item ? e->Item->GetMeasure() : nullptr)
             selected += m->Part()->Piece()->Index == p;
         return std::to_string(selected);
       },
       false, [&] { view.ClearSelection(); }},
      {"Symbols: a dynamic at the cursor", [&] { InsertMark(score, kind::Dynamics, 3, 0, 0, 0, 2); },
       [&](int p, int m) {
         int marks = 0;
         for (const TQSItem* item : measure(p, m)->Items) marks += item->ItemType == kind::Dynamics;
         return std::to_string(marks);
       }},
      {"Composition > Piece properties",
       [&] {
         answered([](TCustomForm& form) {
           auto& dialog = dynamic_cast<TFPieceProperties&>(form);
           dialog.EName->SetText("Chosen");
           td::Click(*dialog.BBOk, 3, 3);
         });
         ASSERT_TRUE(main_->RunCommand("APieceProperties"));
       },
       [&](int p, int) { return score.GetPiece(p)->Name; }},
      {"Composition > Part properties",
       [&] {
         answered([](TCustomForm& form) {
           auto& dialog = dynamic_cast<TFPartProperties&>(form);
           dialog.EName->SetText("Chosen");
           td::Click(*dialog.BBOk, 3, 3);
         });
         ASSERT_TRUE(main_->RunCommand("APartProperties"));
       },
       [&](int p, int) { return score.GetPiece(p)->GetPart(0)->Name; }},
      {"Composition > Staff properties",
       [&] {
         answered([](TCustomForm& form) {
           auto& dialog = dynamic_cast<TFStaffProperties&>(form);
           dialog.CBMute->SetChecked(true);
           td::Click(*dialog.BBOk, 3, 3);
         });
         ASSERT_TRUE(main_->RunCommand("AStaffProperties"));
       },
       [&](int p, int) { return std::to_string(score.GetPiece(p)->GetPart(0)->GetStaff(0)->Fields.Mute); }},
      {"Composition > Voice properties",
       [&] {
         answered([](TCustomForm& form) {
           auto& dialog = dynamic_cast<TFVoiceProperties&>(form);
           dialog.CBMute->SetChecked(true);
           td::Click(*dialog.BBOk, 3, 3);
         });
         ASSERT_TRUE(main_->RunCommand("AVoiceProperties"));
       },
       [&](int p, int) { return std::to_string(score.GetPiece(p)->GetPart(0)->GetStaff(0)->GetVoice(0)->Fields.Mute); }},
  };
  // The menu offers what the musician's place allows, also once the
  // playhead has moved on: piece 2 has one staff, the piece played two.
  ClickMeasure(view, kChosen, kBar);
  stepped_.WaitForSleepers(1);
  Step(stepped_, doc_->Player(), 1000);
  ASSERT_TRUE(PumpUntil([&] { return view.ShownPlace().Piece == kPlayed && view.ShownPlace().Tick > 0; }));
  EXPECT_FALSE(main_->FindAction("ADeleteStaff")->Enabled()) << "offered for the piece played";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The musician clicks bar 3 of piece 2; the cursor follows the
    // playhead back into piece 1 before the command comes.
    ClickMeasure(view, kChosen, kBar);
    ASSERT_EQ(view.CursorPosition.Piece, kChosen);
    ASSERT_EQ(view.CursorPosition.Measure, kBar);
    ASSERT_TRUE(PumpUntil([&] { return view.ShownPlace().Piece == kPlayed; })) << "the cursor follows the playhead";
    const std::string chosen = c.Read(kChosen, kBar), played = c.Read(kPlayed, 0);
    const int before = score.UndoCount();
    c.Run();
    td::ProcessMessages();
    EXPECT_NE(c.Read(kChosen, kBar), chosen) << "acts at the musician's bar";
    EXPECT_EQ(c.Read(kPlayed, 0), played) << "not at the playhead's";
    EXPECT_TRUE(main_->IsPlaying());
    if (c.Undone) {
      ASSERT_EQ(score.UndoCount(), before + 1);
      ASSERT_TRUE(main_->RunCommand("AUndo"));
    } else {
      c.Again();
    }
    EXPECT_EQ(c.Read(kChosen, kBar), chosen) << "taken back";
  }
  EXPECT_EQ(score.UndoCount(), steps);
  main_->RunCommand("AStop");
}

namespace {

// The chorale: soprano, alto, tenor and bass of 16 bars of quarter notes at
// a quarter = 72, each note with its syllable (the soprano's with two).
constexpr const char* kChorale = "chorale.xml";
// Where playback stands after the clock ran on this far from the start:
// bar 1, between its third and fourth beat; in bar 3.
constexpr int kBar1Beat3Ms = 2000, kBar3Ms = 7000;

// The notes, rests and syllables of a piece, part by part and bar by bar,
// as "part bar tick kind pitch/text".
std::string MusicOf(TQSPiece& piece) {
  std::string out;
  for (TQSPart* part : piece.PartList())
    for (TQSMeasure* m : part->MeasureList())
      for (const TQSItem* item : m->Items) {
        std::string what;
        if (const auto* note = dynamic_cast<const TQSNote*>(item))
          what = "note " + std::to_string(note->Fields.Pitch);
        else if (item->ItemType == kind::Pause)
          what = "rest";
        else if (const auto* lyric = dynamic_cast<const TQSLyric*>(item))
          what = "syllable " + (lyric->Lines.empty() ? std::string() : lyric->Lines[0]);
        else
          continue;
        out += std::to_string(part->Index) + " " + std::to_string(m->Index) + " " +
               std::to_string(item->TimePosition()) + " " + what + "\n";
      }
  return out;
}

// What one text holds that the other lacks, line by line: "- " what went,
// "+ " what came.
std::string Changes(const std::string& from, const std::string& to) {
  std::multiset<std::string> gone, come;
  std::istringstream a(from), b(to);
  for (std::string line; std::getline(a, line);) gone.insert(line);
  for (std::string line; std::getline(b, line);)
    if (const auto it = gone.find(line); it != gone.end()) gone.erase(it);
    else come.insert(line);
  std::string out;
  for (const std::string& line : gone) out += "- " + line + "\n";
  for (const std::string& line : come) out += "+ " + line + "\n";
  return out;
}

// The selected elements as "piece bar part tick kind", in order.
std::vector<std::string> SelectedOf(const TQSWindow& view) {
  std::vector<std::string> out;
  for (const TQSCalcItem* e : view.SelectedMeasureElements()) {
    const TQSMeasure* m = e && e->Item ? e->Item->GetMeasure() : nullptr;
    if (!m) continue;
    out.push_back(std::to_string(m->Part()->Piece()->Index) + " " + std::to_string(m->Index) + " " +
                  std::to_string(m->Part()->Index) + " " + std::to_string(e->Item->TimePosition()) + " " +
                  std::to_string(e->Item->ItemType));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The lines of MusicOf that belong to a bar.
std::string BarOf(const std::string& music, int bar) {
  std::istringstream lines(music);
  std::string out, line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int part = 0, m = -1;
    fields >> part >> m;
    if (m == bar) out += line + "\n";
  }
  return out;
}

std::string PlaceText(const TQSCursorPosition& c) {
  return "page " + std::to_string(c.Page) + " piece " + std::to_string(c.Piece) + " part " + std::to_string(c.Part) +
         " bar " + std::to_string(c.Measure) + " staff " + std::to_string(c.Staff) + " voice " +
         std::to_string(c.Voice) + " tick " + std::to_string(c.Tick);
}

// The musician clicks a note (on its head's middle).
void ClickNote(TQSWindow& view, const TQSNote& note) {
  const TQSCalcItem* e = note.HeadElement;
  ASSERT_NE(e, nullptr);
  const TRect box = view.Geometry().ElementClientBox(*e);
  const TPoint at{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
  ASSERT_TRUE(at.X > 0 && at.X < view.ClientWidth() && at.Y > 0 && at.Y < view.ClientHeight()) << "the note shows";
  td::Click(view, at.X, at.Y);
}

const TQSNote* NoteAt(TQSPiece& piece, int part, int m, int tick) {
  for (const TQSItem* item : piece.GetPart(part)->GetMeasure(m)->Items)
    if (const auto* note = dynamic_cast<const TQSNote*>(item); note && note->TimePosition() == tick) return note;
  return nullptr;
}

// A second piece of two bars added after the first; nullptr when none was.
TQSPiece* AddPieceOfTwoBars(TQSScore& score) {
  if (!AddPiece(score)) return nullptr;
  InsertMeasures(score, 1, false);
  return score.GetPiece(1);
}

}  // namespace

// Every key that moves the cursor or extends the selection, pressed while
// the score plays, moves from the place the musician clicked (the
// soprano's E4 in bar 4), not from the playhead's in bar 1, to which the
// cursor follows back before each key: the place every command then acts
// at, the selection and the notes after Delete are those the same keys
// give when nothing plays.
TEST_F(PlayRecordTest, KeysWhilePlayingMoveFromTheMusiciansPlace) {
  ASSERT_NO_FATAL_FAILURE(OpenCopy(kChorale));
  TQSScore& score = doc_->Score();
  TQSWindow& view = *doc_->QSWindow;
  TQSPiece& piece = *score.GetPiece(0);
  ASSERT_EQ(piece.PartCount(), 4);
  // Undo gives the notes back as new ones: looked up each time.
  constexpr int kBar4 = 3, kBeat3 = 256;
  const auto e4 = [&] { return NoteAt(piece, 0, kBar4, kBeat3); };
  ASSERT_NE(e4(), nullptr);
  ASSERT_EQ(e4()->Fields.Pitch, NoteAt(piece, 0, kBar4, 0)->Fields.Pitch - 3) << "A4 G4 E4 F4";
  view.SetFocus();
  const int steps = score.UndoCount();

  struct TKey {
    uint16_t Key;
    TShiftState Shift = 0;
  };
  struct TCase {
    const char* What;
    std::vector<TKey> Keys;
  };
  const TCase cases[] = {
      {"Left", {{VK_LEFT}}},
      {"Right", {{VK_RIGHT}}},
      {"Shift+Left", {{VK_LEFT, ssShift}}},
      {"Shift+Right", {{VK_RIGHT, ssShift}}},
      {"Shift+Right twice", {{VK_RIGHT, ssShift}, {VK_RIGHT, ssShift}}},
      {"Shift+Right, Shift+Left", {{VK_RIGHT, ssShift}, {VK_LEFT, ssShift}}},
      {"Up", {{VK_UP}}},
      {"Down", {{VK_DOWN}}},
      {"Down, Right", {{VK_DOWN}, {VK_RIGHT}}},
      {"Home", {{VK_HOME}}},
      {"End", {{VK_END}}},
      {"Shift+Home", {{VK_HOME, ssShift}}},
      {"Shift+End", {{VK_END, ssShift}}},
      {"Ctrl+Home", {{VK_HOME, ssCtrl}}},
      {"Ctrl+End", {{VK_END, ssCtrl}}},
      {"Ctrl+Shift+Home", {{VK_HOME, ssCtrl | ssShift}}},
      {"Ctrl+Shift+End", {{VK_END, ssCtrl | ssShift}}},
      {"PgDn", {{VK_NEXT}}},
      {"PgDn, PgUp", {{VK_NEXT}, {VK_PRIOR}}},
      {"Ctrl+PgDn", {{VK_NEXT, ssCtrl}}},
      {"Backspace", {{VK_BACK}}},
      {"Shift+Right, Delete", {{VK_RIGHT, ssShift}, {VK_DELETE}}},
      {"Shift+Left, Backspace", {{VK_LEFT, ssShift}, {VK_BACK}}},
      {"Shift+End, Ctrl+X", {{VK_END, ssShift}, {'X', ssCtrl}}},
      {"Ctrl+Right: the selected note moves on", {{VK_RIGHT, ssCtrl}}},
      {"Ctrl+Up: the selected note a step up", {{VK_UP, ssCtrl}}},
  };
  struct TChoice {
    TQSCursorPosition Place;
    std::vector<std::string> Selected;
    std::string Music;
  };
  // The musician clicks the E4 and types the keys; while the score plays
  // the cursor has followed the playhead back before each key.
  const auto choose = [&](const TCase& c, bool playing) {
    view.GotoScoreStart();
    view.ClearSelection();
    TQSCursorPosition played;
    const auto followed = [&] {
      const TQSCursorPosition now = view.ShownPlace();
      return now.Piece == played.Piece && now.Measure == played.Measure && now.Tick == played.Tick;
    };
    if (playing) {
      td::PressKey(view, 'L', ssCtrl);
      EXPECT_TRUE(main_->IsPlaying());
      stepped_.WaitForSleepers(1);
      Step(stepped_, doc_->Player(), kBar1Beat3Ms);
      EXPECT_TRUE(PumpUntil([&] { return view.ShownPlace().Tick > 0; })) << "the cursor follows the playhead";
      played = view.ShownPlace();
      EXPECT_EQ(played.Measure, 0);
    }
    ClickNote(view, *e4());
    for (const TKey& k : c.Keys) {
      if (playing) {
        EXPECT_TRUE(PumpUntil(followed)) << "the cursor follows the playhead back";
      }
      td::PressKey(view, k.Key, k.Shift);
    }
    td::ProcessMessages();
    TChoice chosen{view.CursorPosition, SelectedOf(view), MusicOf(piece)};
    if (playing) {
      EXPECT_TRUE(followed() || PumpUntil(followed)) << "the cursor follows the playhead back";
      EXPECT_TRUE(main_->IsPlaying());
      main_->RunCommand("AStop");
    }
    while (score.UndoCount() > steps) main_->RunCommand("AUndo");
    return chosen;
  };
  const std::string music = MusicOf(piece);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TChoice still = choose(c, false), played = choose(c, true);
    EXPECT_EQ(PlaceText(played.Place), PlaceText(still.Place));
    EXPECT_EQ(played.Selected, still.Selected);
    EXPECT_EQ(played.Music, still.Music);
    ASSERT_EQ(MusicOf(piece), music) << "taken back";
  }
  // The keys of the fault as the musician met it: bar 1 stays whole in
  // all four parts, the E4 and the F4 after it are gone.
  const TChoice deleted = choose({"Shift+Right, Delete", {{VK_RIGHT, ssShift}, {VK_DELETE}}}, true);
  EXPECT_NE(deleted.Music.find("0 3 256 rest"), std::string::npos) << deleted.Music;
  EXPECT_EQ(BarOf(deleted.Music, 0), BarOf(music, 0));
}

// While the score plays from bar 1 of piece 1 and has reached bar 3, a row
// of piece 2 chosen in the project tree takes the cursor into piece 2 at
// the bar the musician chose (bar 1), not at the playhead's bar number:
// Composition > Measure properties' "New system after the measure" breaks
// the system after piece 2's bar 1 and adds no bar to it, and Delete
// measures deletes that bar; as when nothing plays.
TEST_F(PlayRecordTest, TheProjectTreeWhilePlayingChoosesAtTheMusiciansBar) {
  ASSERT_NO_FATAL_FAILURE(OpenCopy(kChorale));
  TQSScore& score = doc_->Score();
  TQSWindow& view = *doc_->QSWindow;
  ASSERT_NE(AddPieceOfTwoBars(score), nullptr);
  TQSPiece& second = *score.GetPiece(1);
  ASSERT_EQ(second.GetPart(0)->MeasureCount(), 2);
  const int steps = score.UndoCount();
  TProjectTree& tree = doc_->Tree();
  TECPropertyView& grid = *tree.PVTracks;
  ASSERT_TRUE(grid.Visible());

  const auto answered = [](const std::function<void(TCustomForm&)>& fill) {
    td::Later([fill] {
      if (!td::WaitForModal(10000)) return;
      if (TCustomForm* shown = Screen().ActiveForm()) fill(*shown);
    });
  };
  // The breaks of both pieces and the bars of piece 2.
  const auto shape = [&] {
    std::string out;
    for (int p = 0; p < score.PieceCount(); ++p) {
      TQSPiece& piece = *score.GetPiece(p);
      out += "piece " + std::to_string(p + 1) + ": " + std::to_string(piece.GetPart(0)->MeasureCount()) + " bars, breaks";
      for (int m = 0; m < piece.GetPart(0)->MeasureCount(); ++m)
        if (const TQSColumn* column = piece.GetColumn(m); column && column->Fields.SystemBreak) out += " " + std::to_string(m + 1);
      out += "\n";
    }
    return out;
  };
  const std::string before = shape();
  const std::string first = before.substr(0, before.find('\n') + 1);
  TObject* rows[] = {second.GetPart(0)->GetStaff(0)->GetVoice(0), second.GetPart(0)->GetStaff(0), second.GetPart(0),
                     &second};
  for (TObject* row : rows) {
    for (const bool playing : {false, true}) {
      SCOPED_TRACE(std::string(tree.NodeOf(row)->Caption()) + (playing ? " while playing" : ""));
      // Bar 1 of piece 1 clicked, the score played (to bar 3).
      view.GotoScoreStart();
      ClickMeasure(view, 0, 0);
      if (playing) {
        td::PressKey(view, 'L', ssCtrl);
        ASSERT_TRUE(main_->IsPlaying());
        stepped_.WaitForSleepers(1);
        Step(stepped_, doc_->Player(), kBar3Ms);
        ASSERT_TRUE(PumpUntil([&] { return view.ShownPlace().Measure == 2; })) << "the cursor follows the playhead";
      }
      const TRect cell = grid.CellRect(TProjectTree::kName, grid.FixedRows() + tree.NodeOf(row)->RowIndex());
      td::Click(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
      EXPECT_EQ(view.CursorPosition.Piece, 1);
      EXPECT_EQ(view.CursorPosition.Measure, 0);
      if (playing) {
        ASSERT_TRUE(PumpUntil([&] { return view.ShownPlace().Piece == 0; })) << "the cursor follows the playhead back";
      }
      answered([](TCustomForm& form) {
        auto& dialog = dynamic_cast<TFMeasureProperties&>(form);
        dialog.CBLineBreak->SetChecked(true);
        td::Click(*dialog.BBOk, 3, 3);
      });
      ASSERT_TRUE(main_->RunCommand("AMeasureProperties"));
      EXPECT_EQ(shape(), first + "piece 2: 2 bars, breaks 1\n");
      if (playing) {
        ASSERT_TRUE(PumpUntil([&] { return view.ShownPlace().Piece == 0; })) << "the cursor follows the playhead back";
      }
      answered([](TCustomForm& form) {
        auto& dialog = dynamic_cast<TFCountDialog&>(form);
        dialog.ECount->SetText("1");
        td::Click(*dialog.BBOk, 3, 3);
      });
      ASSERT_TRUE(main_->RunCommand("ADeleteMeasure"));
      EXPECT_EQ(shape(), first + "piece 2: 1 bars, breaks\n");
      EXPECT_EQ(main_->IsPlaying(), playing);
      main_->RunCommand("AStop");
      while (score.UndoCount() > steps) main_->RunCommand("AUndo");
      ASSERT_EQ(shape(), before);
    }
  }
}

// The piano roll and the velocity editor are filled anew after every layout
// pass, and each makes active the note the view's cursor is drawn at: the
// playhead's while the score plays. Filling them follows the view and
// moves no place the musician chose. Each path runs with nothing playing,
// and then while the score plays from bar 1 of piece 1, the player's tick
// forced between the musician's event and the keys: the clock moved on to
// the third beat of bar 1 (a note of the soprano) and the view following
// it. The place, the selection and the notes come out the same:
//  - in part view, piece 2's voice chosen in the project tree, then Left
//    (into piece 1's last bar) and Shift+Right (back into piece 2): each
//    lays out the part of the piece it enters, and piece 2's first bar
//    holds a note on its third beat;
//  - the soprano's E4 on the third beat of bar 4 clicked, then Ctrl+Up (the
//    note a step up, laid out anew), Shift+Right and Delete.
TEST_F(PlayRecordTest, KeysWhilePlayingBesideAVoiceEditorActAtTheMusiciansPlace) {
  ASSERT_NO_FATAL_FAILURE(OpenCopy(kChorale));
  TQSScore& score = doc_->Score();
  TQSWindow& view = *doc_->QSWindow;
  // Notes on the first and the third beat of piece 2's first bar.
  ASSERT_NE(AddPieceOfTwoBars(score), nullptr);
  TQSPiece& second = *score.GetPiece(1);
  for (const int tick : {0, 256}) {
    view.SetCursor(view.CursorPosition.Page, 1, 0, 0, 0, 0, tick, view.CursorLine());
    ASSERT_NE(InsertNote(score, 5, 1, 128), nullptr);
    ASSERT_NE(NoteAt(second, 0, 0, tick), nullptr);
  }
  const int steps = score.UndoCount();
  TProjectTree& tree = doc_->Tree();
  TECPropertyView& grid = *tree.PVTracks;
  ASSERT_TRUE(grid.Visible());
  const auto viewStyle = [&](const char* button) {
    auto* control = dynamic_cast<TControl*>(doc_->FindComponent(button));
    ASSERT_NE(control, nullptr);
    td::Click(*control, control->Width() / 2, control->Height() / 2);
  };
  const auto press = [&](uint16_t key, TShiftState shift) {
    view.SetFocus();
    td::PressKey(view, key, shift);
  };

  struct TPath {
    const char* What;
    bool PartView;
    std::function<void()> Choose, Act;
  };
  const TPath paths[] = {
      {"part view: piece 2's voice in the project tree, Left, Shift+Right", true,
       [&] {
         TObject* voice = second.GetPart(0)->GetStaff(0)->GetVoice(0);
         const TRect cell = grid.CellRect(TProjectTree::kName, grid.FixedRows() + tree.NodeOf(voice)->RowIndex());
         td::Click(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
         ASSERT_EQ(view.CursorPosition.Piece, 1);
       },
       [&] {
         press(VK_LEFT, 0);
         press(VK_RIGHT, ssShift);
       }},
      {"the soprano's E4 in bar 4 clicked, Ctrl+Up, Shift+Right, Delete", false,
       [&] { ClickNote(view, *NoteAt(*score.GetPiece(0), 0, 3, 256)); },
       [&] {
         press(VK_UP, ssCtrl);
         press(VK_RIGHT, ssShift);
         press(VK_DELETE, 0);
       }},
  };
  struct TChoice {
    std::string Place;
    std::vector<std::string> Selected;
    // What the keys changed of the notes.
    std::string Changed;
  };
  const auto music = [&] { return MusicOf(*score.GetPiece(0)) + MusicOf(second); };
  const std::string before = music();
  for (const TSideEditorKind editor : {TSideEditorKind::Playback, TSideEditorKind::Velocity}) {
    doc_->ToggleSideEditor(editor);
    td::ProcessMessages();
    ASSERT_TRUE(doc_->HasSideEditor(editor));
    for (const TPath& path : paths) {
      SCOPED_TRACE(std::string(editor == TSideEditorKind::Playback ? "piano roll, " : "velocity editor, ") +
                   path.What);
      const auto choose = [&](bool playing) {
        TChoice out;
        view.ClearSelection();
        view.GotoScoreStart();
        view.SetFocus();
        td::ProcessMessages();
        if (path.PartView) viewStyle("CBPart");
        if (playing) {
          td::PressKey(view, 'L', ssCtrl);
          EXPECT_TRUE(main_->IsPlaying());
          stepped_.WaitForSleepers(1);
        }
        path.Choose();
        if (playing) {
          // The player's tick, and the view following the playhead.
          Step(stepped_, doc_->Player(), kBar1Beat3Ms);
          doc_->Player().FollowPlayPosition();
          const TQSCursorPosition played = view.ShownPlace();
          EXPECT_TRUE(played.Measure == 0 && played.Tick == 256)
              << "the playhead on the third beat of bar 1: " << PlaceText(played);
        }
        path.Act();
        td::ProcessMessages();
        out = {PlaceText(view.CursorPosition), SelectedOf(view), Changes(before, music())};
        if (playing) {
          EXPECT_TRUE(main_->IsPlaying());
          main_->RunCommand("AStop");
        }
        while (score.UndoCount() > steps) main_->RunCommand("AUndo");
        EXPECT_EQ(music(), before) << "taken back";
        if (path.PartView) viewStyle("CBPiece");
        return out;
      };
      const TChoice still = choose(false), played = choose(true);
      EXPECT_EQ(played.Place, still.Place);
      EXPECT_EQ(played.Selected, still.Selected);
      EXPECT_EQ(played.Changed, still.Changed);
    }
    doc_->ToggleSideEditor(editor);
    td::ProcessMessages();
  }
}

// Where a choice the musician makes while the score plays leads never
// depends on when the view follows the playhead. Each choice and command
// (a note clicked, Shift+Right and Delete; a note clicked and Ctrl+V; a
// bar clicked and Composition > Delete measures by the menu's keys, its
// count answered; piece 2's voice chosen in the project tree and
// Composition > Measure properties' new system) runs once with nothing
// playing, and then while the score plays, the playhead moved on and
// followed at one point between the musician's event and the command's
// change: within the event (as it reports the place chosen), after it,
// with the menu open, while the dialog stands, at its OK, as the change
// opens its undo step, and at every redraw of the cursor (the event's,
// the command's own). The score comes out the same each time.
TEST_F(PlayRecordTest, AFollowMoveAtAnyPointLeavesWhereTheCommandActs) {
  ASSERT_NO_FATAL_FAILURE(OpenCopy(kChorale));
  TQSScore& score = doc_->Score();
  TQSWindow& view = *doc_->QSWindow;
  TQSPiece& piece = *score.GetPiece(0);
  ASSERT_NE(AddPieceOfTwoBars(score), nullptr);
  // On the clipboard: the soprano's first note.
  view.GotoScoreStart();
  view.SetFocus();
  td::ProcessMessages();
  td::PressKey(view, VK_RIGHT, ssShift);
  td::PressKey(view, 'C', ssCtrl);
  view.ClearSelection();
  const int steps = score.UndoCount();
  TProjectTree& tree = doc_->Tree();
  TECPropertyView& grid = *tree.PVTracks;
  ASSERT_TRUE(grid.Visible());

  enum TFollowPoint { kWithin, kAfter, kMenuOpen, kDialog, kAtOk, kUndoStep, kRedraw };
  const char* const kPointNames[] = {"within the musician's event", "after it", "with the menu open",
                                     "while the dialog stands", "at OK", "as the change opens its undo step",
                                     "at every redraw of the cursor"};
  int armed = -1, follows = 0;
  bool following = false;
  // The playhead moves on by a beat and the view follows it, at once.
  const auto follow = [&](int point) {
    if (point != armed || following) return;
    following = true;
    Step(stepped_, doc_->Player(), 900);
    doc_->Player().FollowPlayPosition();
    ++follows;
    following = false;
  };
  const TNotifyEvent activeChanged = view.OnActiveChanged;
  view.OnActiveChanged = [&](TObject* sender) {
    if (activeChanged) activeChanged(sender);
    follow(kWithin);
  };
  const TOnCursorChangedEvent cursorChanged = view.OnCursorChanged;
  view.OnCursorChanged = [&](TObject* sender, bool visible) {
    if (cursorChanged) cursorChanged(sender, visible);
    follow(kRedraw);
  };
  const TNotifyEvent undoChanged = score.OnUndoChanged;
  score.OnUndoChanged = [&](TObject* sender) {
    if (undoChanged) undoChanged(sender);
    follow(kUndoStep);
  };
  // Answers the modal dialog the command opens: fill sets it, and OK ends it.
  const auto answered = [&](std::function<void(TCustomForm&)> fill, std::function<TButton*(TCustomForm&)> ok) {
    td::Later([&, fill, ok] {
      if (!td::WaitForModal(10000)) return;
      TCustomForm* shown = Screen().ActiveForm();
      if (!shown) return;
      fill(*shown);
      follow(kDialog);
      TButton* button = ok(*shown);
      const TNotifyEvent clicked = button->OnClick;
      button->OnClick = [&, clicked](TObject* sender) {
        follow(kAtOk);
        if (clicked) clicked(sender);
      };
      td::Click(*button, 3, 3);
    });
  };
  const auto e4 = [&] { return NoteAt(piece, 0, 3, 256); };

  struct TPath {
    const char* What;
    std::vector<int> Points;
    std::function<void()> Run;
  };
  const TPath paths[] = {
      {"the soprano's E4 in bar 4 clicked, Shift+Right, Delete",
       {kWithin, kAfter, kUndoStep, kRedraw},
       [&] {
         ClickNote(view, *e4());
         follow(kAfter);
         td::PressKey(view, VK_RIGHT, ssShift);
         follow(kAfter);
         td::PressKey(view, VK_DELETE);
       }},
      {"the soprano's E4 in bar 4 clicked, Ctrl+V",
       {kWithin, kAfter, kUndoStep, kRedraw},
       [&] {
         ClickNote(view, *e4());
         follow(kAfter);
         td::PressKey(view, 'V', ssCtrl);
       }},
      {"bar 4 clicked, Composition > Delete measures by the menu's keys, one",
       {kWithin, kAfter, kMenuOpen, kDialog, kAtOk, kUndoStep, kRedraw},
       [&] {
         ClickNote(view, *e4());
         follow(kAfter);
         td::PressKey(view, 'O', ssAlt);
         follow(kMenuOpen);
         answered([](TCustomForm& form) { dynamic_cast<TFCountDialog&>(form).ECount->SetText("1"); },
                  [](TCustomForm& form) { return dynamic_cast<TFCountDialog&>(form).BBOk; });
         td::PressKey(*main_->MMProgramModule, 'U');
       }},
      {"piece 2's voice in the project tree, Composition > Measure properties, a new system after the bar",
       {kWithin, kAfter, kDialog, kAtOk, kUndoStep, kRedraw},
       [&] {
         TObject* voice = score.GetPiece(1)->GetPart(0)->GetStaff(0)->GetVoice(0);
         const TRect cell = grid.CellRect(TProjectTree::kName, grid.FixedRows() + tree.NodeOf(voice)->RowIndex());
         td::Click(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
         follow(kAfter);
         answered([](TCustomForm& form) { dynamic_cast<TFMeasureProperties&>(form).CBLineBreak->SetChecked(true); },
                  [](TCustomForm& form) { return dynamic_cast<TFMeasureProperties&>(form).BBOk; });
         ASSERT_TRUE(main_->RunCommand("AMeasureProperties"));
       }},
  };
  // The music of both pieces, their bars and their system breaks.
  const auto shape = [&] {
    std::string out;
    for (int p = 0; p < score.PieceCount(); ++p) {
      TQSPiece& each = *score.GetPiece(p);
      out += "piece " + std::to_string(p + 1) + ": " + std::to_string(each.GetPart(0)->MeasureCount()) +
             " bars, breaks";
      for (int m = 0; m < each.GetPart(0)->MeasureCount(); ++m)
        if (const TQSColumn* column = each.GetColumn(m); column && column->Fields.SystemBreak)
          out += " " + std::to_string(m + 1);
      out += "\n" + MusicOf(each);
    }
    return out;
  };
  const std::string before = shape();
  const auto takeBack = [&] {
    if (main_->IsPlaying()) main_->RunCommand("AStop");
    while (score.UndoCount() > steps) main_->RunCommand("AUndo");
    ASSERT_EQ(Changes(before, shape()), "") << "taken back";
  };
  for (const TPath& path : paths) {
    SCOPED_TRACE(path.What);
    view.ClearSelection();
    view.GotoScoreStart();
    view.SetFocus();
    td::ProcessMessages();
    path.Run();
    td::ProcessMessages();
    const std::string still = shape();
    ASSERT_NE(Changes(before, still), "") << "the command changes the score";
    ASSERT_NO_FATAL_FAILURE(takeBack());
    for (const int point : path.Points) {
      SCOPED_TRACE(std::string("followed ") + kPointNames[point]);
      view.ClearSelection();
      view.GotoScoreStart();
      view.SetFocus();
      td::ProcessMessages();
      td::PressKey(view, 'L', ssCtrl);
      ASSERT_TRUE(main_->IsPlaying());
      stepped_.WaitForSleepers(1);
      Step(stepped_, doc_->Player(), kBar1Beat3Ms);
      doc_->Player().FollowPlayPosition();
      armed = point;
      follows = 0;
      path.Run();
      td::ProcessMessages();
      armed = -1;
      EXPECT_GT(follows, 0) << "the playhead was followed there";
      EXPECT_TRUE(main_->IsPlaying());
      EXPECT_EQ(Changes(still, shape()), "") << "the command acts elsewhere than with nothing playing";
      ASSERT_NO_FATAL_FAILURE(takeBack());
    }
  }
  view.OnActiveChanged = activeChanged;
  view.OnCursorChanged = cursorChanged;
  score.OnUndoChanged = undoChanged;
}

// Where the musician left the place as it was when playback began, the
// cursor stays where playback stops: Play plays on from there. Not while a
// command's dialog stands, though: the score played to its end meanwhile,
// Composition > Measure properties' new system comes after the bar the
// dialog was opened at (bar 15, where playback began), not after the last.
TEST_F(PlayRecordTest, TheEndOfPlaybackMovesNoPlaceADialogShows) {
  ASSERT_NO_FATAL_FAILURE(OpenCopy(kChorale));
  TQSScore& score = doc_->Score();
  TQSWindow& view = *doc_->QSWindow;
  TQSPiece& piece = *score.GetPiece(0);
  constexpr int kBar15 = 14, kLast = 15;
  const auto breaks = [&] {
    std::string out;
    for (int m = 0; m < piece.GetPart(0)->MeasureCount(); ++m)
      if (const TQSColumn* column = piece.GetColumn(m); column && column->Fields.SystemBreak)
        out += " " + std::to_string(m + 1);
    return out;
  };
  const std::string before = breaks();
  // The clock runs on a second at a time, the view following, until
  // playback ends by itself.
  const auto playToTheEnd = [&] {
    for (int s = 0; s < 60 && doc_->Player().IsPlaying(); ++s) {
      Step(stepped_, doc_->Player(), 1000);
      doc_->Player().FollowPlayPosition();
    }
    ASSERT_TRUE(PumpUntil([&] { return !main_->IsPlaying(); })) << "playback ends by itself";
  };
  for (const bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "a dialog stands" : "no dialog");
    view.SetCursor(test::MeasureSlot(piece, kBar15).System->Page, 0, 0, kBar15, 0, 0, 0, 60);
    view.SetFocus();
    td::PressKey(view, 'L', ssCtrl);
    ASSERT_TRUE(main_->IsPlaying());
    stepped_.WaitForSleepers(1);
    Step(stepped_, doc_->Player(), 2000);
    doc_->Player().FollowPlayPosition();
    if (!dialog) {
      ASSERT_NO_FATAL_FAILURE(playToTheEnd());
      EXPECT_EQ(view.CursorPosition.Measure, kLast) << "the cursor stays where playback stopped";
      continue;
    }
    td::Later([&] {
      if (!td::WaitForModal(10000)) return;
      auto* shown = dynamic_cast<TFMeasureProperties*>(Screen().ActiveForm());
      if (!shown) return;
      playToTheEnd();
      shown->CBLineBreak->SetChecked(true);
      td::Click(*shown->BBOk, 3, 3);
    });
    ASSERT_TRUE(main_->RunCommand("AMeasureProperties"));
    EXPECT_FALSE(main_->IsPlaying());
    EXPECT_EQ(breaks(), before + " " + std::to_string(kBar15 + 1));
    EXPECT_EQ(view.CursorPosition.Measure, kBar15);
  }
}

TEST_F(PlayRecordTest, ChosenDevicesAreWrittenAtOnce) {
  main_->SetMidiDevices("Keys 20:0", "Pads 28:0");
  TSettings again(dir_ + "ProgramSetting.ini");
  TDevicesSettings devices;
  again.Load(devices);
  EXPECT_EQ(devices.OutputDevice, "Keys 20:0");
  EXPECT_EQ(devices.InputDevice, "Pads 28:0");
  // Keys 20:0 is not there: the built-in synthesizer plays instead.
  EXPECT_EQ(main_->Ports().Output->Device(), kBuiltInSynthesizer);
}

}  // namespace

#include "app/settingscommands.h"
#include "interchange/midi_import.h"

namespace {

// The settings' test play: the shipped test file plays through the
// program's MIDI output and its end closes the output and says so.
TEST_F(PlayRecordTest, TheTestPlayGoesThroughTheProgramsOutput) {
  InstallMidiImporter();
  TProgramDeviceHost host(*main_, settings_.get());
  ASSERT_TRUE(host.HasTestFile());
  bool ended = false;
  ASSERT_TRUE(host.StartTestPlay([&] { ended = true; }));
  ASSERT_TRUE(PumpUntil([&] { return ended; }, 15000));
  std::vector<int> keys;
  for (const auto& m : port_->NoteOns()) keys.push_back(m.Data1);
  EXPECT_EQ(keys, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
  EXPECT_FALSE(main_->Ports().OutputOpen());
  // Stopped early, nothing more comes.
  ASSERT_TRUE(host.StartTestPlay([] {}));
  ASSERT_TRUE(PumpUntil([&] { return port_->NoteOns().size() > 8; }));
  host.StopTestPlay();
  const size_t heard = port_->Taken().size();
  PumpFor(400);
  EXPECT_EQ(port_->Taken().size(), heard);
}

}  // namespace

#include "playback/eventeditor.h"
#include "playback/eventproperties.h"
#include "playback/playbackeditor.h"
#include "score/marks.h"

namespace {

// The MIDI events of the first piece as "measure:tick:bytes".
std::vector<std::string> EventsOf(TQSScore& score) {
  std::vector<std::string> out;
  TQSPiece* piece = score.GetPiece(0);
  for (int i = 0; i < piece->ColumnCount(); ++i)
    for (const TQSItem* item : piece->GetColumn(i)->Items)
      if (const auto* e = dynamic_cast<const TQSMIDIEvent*>(item)) {
        std::string text = std::to_string(i) + ":" + std::to_string(e->Fields.Time) + ":";
        for (uint8_t byte : e->Data) {
          char hex[3];
          std::snprintf(hex, sizeof hex, "%02X", byte);
          text += hex;
        }
        out.push_back(text);
      }
  return out;
}

// Answers the event properties dialog, once it shows, with a text; what it
// held first is kept in `shown`.
void AnswerEventDialog(std::string text, std::string* shown) {
  td::Later([text, shown] {
    auto* dialog = td::WaitForModal() ? dynamic_cast<TFEventProperties*>(Screen().ActiveForm()) : nullptr;
    if (!dialog) {
      ADD_FAILURE() << "no event properties dialog";
      td::KeyToModal(VK_ESCAPE);
      return;
    }
    if (shown) *shown = dialog->EventText();
    dialog->SetEventText(text);
    td::Click(*dialog->BBOk, 5, 5);
  });
}

// Answers the question that shows with the button of a result.
void AnswerQuestion(int result) {
  td::Later([result] {
    TCustomForm* box = td::WaitForModal() ? Screen().ActiveForm() : nullptr;
    for (int i = 0; box && i < box->ComponentCount(); ++i)
      if (auto* button = dynamic_cast<TButton*>(box->Components(i)); button && button->ModalResult == result)
        return td::Click(*button, 5, 5);
    ADD_FAILURE() << "no question with that answer";
    td::KeyToModal(VK_ESCAPE);
  });
}

// One score plays while a second records; then one way of ending: every
// way leaves the window saying what the scores play and record now (its
// flags, the Playing and Recording pages and their menu items, the input
// port and the output port), not what it remembers having started.
TEST_F(PlayRecordTest, TheWindowSaysWhatPlaysAfterEveryWayOfEnding) {
  main_->Commands().Play.SetRecordRealTime(false);
  main_->Commands().Play.SetRecordMetronome(false);
  enum TWay {
    kStop,               // Stop
    kClosePlaying,       // the playing score closed
    kCloseRecording,     // the recording score closed
    kCloseIdle,          // a third score, idle, closed
    kPlaybackEnds,       // the playing score reaches its end
    kRecordingEnds,      // the recording ends by itself (its thread ends)
    kEndedThenClosed,    // the playing score ends and is closed before
                         // its end reaches the window
    kRecordWhilePlaying  // Record in the playing score itself
  };
  const struct {
    TWay Way;
    bool Records;      // the second score records
    bool RecordFirst;  // and began before the first played
    bool Playing, Recording;
  } cases[] = {
      {kStop, true, false, false, false},           {kStop, true, true, false, false},
      {kClosePlaying, true, false, false, false},   {kCloseRecording, true, false, false, false},
      {kCloseRecording, true, true, false, false},  {kCloseIdle, true, false, true, true},
      {kCloseIdle, false, false, true, false},      {kPlaybackEnds, true, false, false, false},
      {kRecordingEnds, true, false, false, false},  {kRecordingEnds, true, true, false, false},
      {kEndedThenClosed, false, false, false, false}, {kEndedThenClosed, true, false, false, true},
      {kRecordWhilePlaying, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("way " + std::to_string(c.Way) + (c.Records ? ", the second score recording" : "") +
                 (c.RecordFirst ? " from before" : ""));
    // Each its own clocks: the player's steps move the one score alone,
    // the other's thread sleeps at its first pass.
    TQSVirtualClock playClock(false), recordClock(false);
    const auto open = [&](const char* name) {
      const std::string file = dir_ + std::to_string(&c - cases) + "_" + name;
      std::filesystem::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/" + name, file);
      TFFileEditor* doc = main_->OpenDocument(file, false);
      if (doc) doc->SetPlayClock(&recordClock);
      return doc;
    };
    const auto activate = [&](TFFileEditor* doc) {
      main_->PCFiles->SetActivePage(doc->Sheet);
      main_->UpdateActionStates();
    };
    TFFileEditor* playing = open("phrase.xml");
    TFFileEditor* recording = open("duet.xml");
    TFFileEditor* idle = open("entry.xml");
    ASSERT_TRUE(playing && recording && idle);
    playing->SetPlayClock(&playClock);
    const auto record = [&] {
      activate(recording);
      ASSERT_TRUE(main_->RunCommand("ARecord"));
      ASSERT_TRUE(recording->Player().IsRecording());
      recordClock.WaitForSleepers(1);
    };
    if (c.Records && c.RecordFirst) record();
    activate(playing);
    playing->QSWindow->GotoScoreStart();
    ASSERT_TRUE(main_->RunCommand("APlay"));
    playClock.WaitForSleepers(1);
    if (c.Records && !c.RecordFirst) record();
    ASSERT_TRUE(main_->IsPlaying());
    ASSERT_EQ(main_->IsRecording(), c.Records);
    switch (c.Way) {
      case kStop: ASSERT_TRUE(main_->RunCommand("AStop")); break;
      case kClosePlaying: ASSERT_TRUE(main_->CloseEditor(playing)); break;
      case kCloseRecording: ASSERT_TRUE(main_->CloseEditor(recording)); break;
      case kCloseIdle: ASSERT_TRUE(main_->CloseEditor(idle)); break;
      case kPlaybackEnds: Step(playClock, playing->Player(), 5000); break;
      case kRecordingEnds: recording->Player().StopPlay(); break;
      case kEndedThenClosed:
        // The end waits where the test can close the score before it.
        playing->Player().Post = nullptr;
        Step(playClock, playing->Player(), 5000);
        ASSERT_FALSE(playing->Busy());
        ASSERT_TRUE(main_->CloseEditor(playing));
        break;
      case kRecordWhilePlaying:
        // The command is greyed there: its handler, as a queued click
        // would run it.
        activate(playing);
        main_->Commands().Play.ARecordExecute();
        break;
    }
    const auto says = [&](const char* when) {
      SCOPED_TRACE(when);
      bool plays = false, records = false;
      for (int i = 0; i < main_->DocumentCount(); ++i) {
        plays = plays || main_->Document(i)->Player().IsPlaying();
        records = records || main_->Document(i)->Player().IsRecording();
      }
      EXPECT_EQ(plays, c.Playing);
      EXPECT_EQ(records, c.Recording);
      EXPECT_EQ(main_->IsPlaying(), plays);
      EXPECT_EQ(main_->IsRecording(), records);
      EXPECT_EQ(TFPlaying::Instance() != nullptr, plays);
      EXPECT_EQ(TFRecording::Instance() != nullptr, records);
      for (const auto& [name, shown] : {std::pair{"MIPlaying", plays}, std::pair{"MIRecording", records}}) {
        auto* item = dynamic_cast<TECMenuItem*>(main_->FindComponent(name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Visible(), shown) << name;
      }
      EXPECT_EQ(main_->Ports().InputOpen(), records);
      EXPECT_EQ(main_->Ports().OutputOpen(), plays || records);
    };
    // A command and a close have done their work when they return.
    if (c.Way != kPlaybackEnds && c.Way != kRecordingEnds) says("as the way returns");
    // Whatever the way handed over to the window has reached it: every
    // score stopped has left its playing look.
    const auto settled = [&] {
      for (int i = 0; i < main_->DocumentCount(); ++i)
        if (TFFileEditor* doc = main_->Document(i); !doc->Busy() && doc->QSWindow->CursorType() != TQSCursorType::ctStaff)
          return false;
      return true;
    };
    ASSERT_TRUE(PumpUntil(settled));
    says("once what it handed over has come");
    main_->Commands().Play.StopPlayAndRecord();
    main_->Commands().Play.StopPlayAndRecord();
    for (TFFileEditor* doc : {playing, recording, idle})
      for (int i = 0; i < main_->DocumentCount(); ++i)
        if (main_->Document(i) == doc) main_->CloseEditor(doc);
    EXPECT_FALSE(main_->IsPlaying() || main_->IsRecording());
  }
}

// Whichever way a note is sounded alone (entered, struck on the piano
// roll, dragged, the last tone of a chord), the output closes a while
// after it: the close timer is armed; the first tones of a chord leave it
// to the last.
TEST_F(PlayRecordTest, ANoteSoundedAloneLetsTheOutputClose) {
  TEffectsSettings& effects = main_->Settings.Effects;
  effects.PlayMouse = effects.PlayDrag = true;
  main_->SetEntryDuration(256);
  doc_->ToggleSideEditor(TSideEditorKind::Playback);
  auto* roll = dynamic_cast<TQSPlaybackEditor*>(doc_->SideEditor(TSideEditorKind::Playback));
  ASSERT_NE(roll, nullptr);
  const struct {
    const char* Way;
    std::function<void()> Sound;
    bool Armed;
  } cases[] = {
      {"an entered note", [&] { main_->SoundPitch(61, 64, 3, smAlone, TSoundFrom::Entry); }, true},
      {"a chord's first tone", [&] { main_->SoundPitch(61, 64, 3, smFirst, TSoundFrom::Entry); }, false},
      {"a chord's last tone", [&] { main_->SoundPitch(65, 64, 3, smLast, TSoundFrom::Entry); }, true},
      {"a key of the piano roll", [&] { roll->OnPlaybackNote(roll, 2, 128, 61); }, true},
      {"a dragged note", [&] { doc_->QSWindow->OnPlayNote(*doc_->QSWindow, 0, 0, 60, 16, 64); }, true},
      {"a chord played", [&] { main_->PlayNotes(0, {60, 64, 67}, 64); }, true},
  };
  for (const auto& c : cases) {
    main_->Ports().DisableCloseTimer();
    const size_t before = port_->NoteOns().size();
    c.Sound();
    EXPECT_GT(port_->NoteOns().size(), before) << c.Way << " sounds";
    EXPECT_EQ(main_->Ports().CloseTimerArmed(), c.Armed) << c.Way;
  }
}

// The side editors change the score through the document: a key struck on
// the piano roll becomes a note of the entry duration where it was struck;
// the event editor adds an event at its cursor from the properties dialog,
// changes the chosen event's bytes and deletes it after asking.
TEST_F(PlayRecordTest, SideEditorActionsChangeTheScore) {
  main_->SetEntryDuration(256);
  doc_->ToggleSideEditor(TSideEditorKind::Playback);
  auto* roll = dynamic_cast<TQSPlaybackEditor*>(doc_->SideEditor(TSideEditorKind::Playback));
  ASSERT_NE(roll, nullptr);
  roll->OnPlaybackNote(roll, 2, 128, 61);
  EXPECT_EQ(NotesOf(doc_->Score(), 2, true), (std::vector<std::string>{"128:61/256"}));

  doc_->QSWindow->GotoScoreStart();
  doc_->QSWindow->AdvanceCursor(0, 3, 0);
  doc_->ToggleSideEditor(TSideEditorKind::Events);
  auto* events = dynamic_cast<TQSEventEditor*>(doc_->SideEditor(TSideEditorKind::Events));
  ASSERT_NE(events, nullptr);
  doc_->SyncSideEditors();
  td::ProcessMessages();
  AnswerEventDialog("B0 07 40", nullptr);
  events->OnAddEvent(events);
  ASSERT_EQ(EventsOf(doc_->Score()), (std::vector<std::string>{"3:0:B00740"}));

  // Chosen with the mouse, the event is edited and then deleted.
  const TRect label = events->Measures().at(3).Events.at(0).Label;
  td::Click(*events, (label.Left + label.Right) / 2 - events->HorzBar->Position(),
            (label.Top + label.Bottom) / 2 - events->VertBar->Position());
  ASSERT_TRUE(events->HasSelection()) << label.Left << "," << label.Top;
  std::string shown;
  AnswerEventDialog("B0 07 20", &shown);
  events->OnEditEvent(events);
  EXPECT_EQ(shown, "B00740");
  EXPECT_EQ(EventsOf(doc_->Score()), (std::vector<std::string>{"3:0:B00720"}));
  AnswerQuestion(mrNo);
  events->OnDeleteEvent(events);
  EXPECT_EQ(EventsOf(doc_->Score()).size(), 1u) << "kept when the answer is no";
  AnswerQuestion(mrYes);
  events->OnDeleteEvent(events);
  EXPECT_EQ(EventsOf(doc_->Score()), (std::vector<std::string>{}));
}

}  // namespace
