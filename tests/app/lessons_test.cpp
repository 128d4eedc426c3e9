// Lessons run on the program as built: a lesson's pointer clicks the real
// palette and the real score view, its callouts wait for Next, and the
// score it leaves behind holds what it entered; Esc stops a lesson.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/fileeditor.h"
#include "app/commandareas.h"
#include "chords/chordname.h"
#include "chords/chordspalette.h"
#include "app/mainwindow.h"
#include "common/temp_folder.h"
#include "help/callout.h"
#include "help/helpcontent.h"
#include "help/helperwindow.h"
#include "help/helpview.h"
#include "help/lessonplayer.h"
#include "help/lessonscript.h"
#include "help/xmlhelp.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "platform/timers.h"
#include "platform/forms.h"
#include "score/chordcode.h"
#include "score/item.h"
#include "score/measure.h"
#include "score/pageobjects.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/catalogue.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/pagecontrol.h"
#include "uikit/settings.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    td::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class LessonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLayout();
    if (!GlobalLanguage()) (new TECLanguage(&languageOwner_))->SetLanguage(kDefaultLanguage);
    dir_ = folder_.Path;
    settings_ = std::make_unique<TSettings>(dir_ + "ProgramSetting.ini");
    SetProgramSettings(settings_.get());
    main_ = std::make_unique<TFProgramModule>(nullptr, settings_.get());
    main_->SetWindowState(TWindowState::wsNormal);
    main_->SetBounds(0, 0, 1100, 800);
    td::ShowAndWait(*main_);
    TLessonPlayer::SetSpeedForTesting(20);
  }
  void TearDown() override {
    TLessonPlayer::SetSpeedForTesting(1);
    if (!main_) return;
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->Document(i)->SetModified(false);
    main_.reset();
    SetProgramSettings(nullptr);
  }
  // Runs the lesson to its end, answering each callout that waits with
  // Next (its stop callout with Stop). The answers come from a timer, so
  // that they come also while a modal window the lesson opened runs its
  // own loop; a window the lesson left open fails the lesson and is closed,
  // and so does a callout without its text.
  // How the stop callout at a lesson's end is answered.
  enum class TLastAnswer { StopButton, EscInTheCallout, EscInTheMainWindow };
  bool RunLesson(const std::string& name, TLastAnswer last = TLastAnswer::StopButton) {
    main_->Commands().Help.StartLesson(name);
    if (!main_->LessonRunning()) return false;
    bool leftOpen = false, mute = false;
    TTimer answer(nullptr);
    answer.SetInterval(20);
    answer.OnTimer = [&](TObject*) {
      TLessonPlayer* lesson = main_->Lesson();
      if (!lesson || !lesson->Running()) {
        if (TCustomForm* f = Screen().ActiveForm(); f && f->Modal()) {
          leftOpen = true;
          f->SetModalResult(mrCancel);
        }
        return;
      }
      TFShowModule* callout = lesson->Callout();
      if (callout && callout->Visible() && callout->HShow->ContentHeight() == 0) mute = true;
      if (!callout || !callout->Visible() || callout->Mode() == TFShowModule::TMode::Timed || callout->Answer() != 0)
        return;
      if (callout->Mode() == TFShowModule::TMode::Modal || last == TLastAnswer::StopButton)
        td::Click(callout->Mode() == TFShowModule::TMode::Modal ? *callout->BBNext : *callout->BBStop, 10, 10);
      else if (last == TLastAnswer::EscInTheCallout)
        td::PressKey(*callout, VK_ESCAPE);
      else {
        // The keyboard stays with the main window (a window manager may keep
        // it there when the callout comes).
        main_->SetFocus();
        td::PressKey(*main_, VK_ESCAPE);
      }
    };
    answer.SetEnabled(true);
    const bool ended = PumpUntil([&] { return !main_->LessonRunning(); }, 60000);
    EXPECT_FALSE(mute) << name << ": a callout showed no text";
    return ended && !leftOpen && !mute;
  }
  TFFileEditor* Sample() {
    for (int i = 0; i < main_->DocumentCount(); ++i)
      if (main_->Document(i)->Name() == "SampleForm") return main_->Document(i);
    return nullptr;
  }
  // The names of the chord symbols of the first part, each followed by a
  // space.
  static std::string Chords(TQSScore& score) {
    std::string names;
    for (int m = 0; m < score.GetPiece(0)->GetPart(0)->MeasureCount(); ++m)
      for (const TQSItem* item : score.GetPiece(0)->GetPart(0)->GetMeasure(m)->Items)
        if (const auto* chord = dynamic_cast<const TQSChord*>(item)) {
          std::vector<TQSChordFragment> fragments;
          BuildChordName(chord->Definition, fragments);
          for (const TQSChordFragment& f : fragments) names += f.Text;
          names += " ";
        }
    return names;
  }
  // "tick:key" of the notes of the first measure of the first part.
  static std::vector<std::string> Notes(TQSScore& score) {
    std::vector<std::string> out;
    TQSMeasure* m = score.GetPiece(0)->GetPart(0)->GetMeasure(0);
    for (const TQSItem* item : m->Items)
      if (const auto* n = dynamic_cast<const TQSNote*>(item))
        out.push_back(std::to_string(n->Fields.Time) + ":" + std::to_string(n->SoundingKey));
    return out;
  }
  TComponent languageOwner_{nullptr};
  test::TTempFolder folder_{"qs_lessons_"};
  std::string dir_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<TFProgramModule> main_;
};

TEST_F(LessonTest, Notes) {
  ASSERT_TRUE(RunLesson("Notes"));
  TFFileEditor* sample = Sample();
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(Notes(sample->Score()), (std::vector<std::string>{"0:72", "128:74", "256:76", "384:72"}));
}

// The lesson's score saved under a name of its own keeps its work: the
// next lesson starts a sample score of its own.
TEST_F(LessonTest, ASampleSavedUnderItsOwnNameKeepsItsWork) {
  ASSERT_TRUE(RunLesson("Notes"));
  TFFileEditor* mine = Sample();
  ASSERT_NE(mine, nullptr);
  mine->SetFileName(dir_ + "mine.sfd");
  ASSERT_TRUE(RunLesson("Symbols"));
  EXPECT_EQ(main_->DocumentCount(), 2);
  ASSERT_NE(Sample(), nullptr);
  EXPECT_NE(Sample(), mine);
  EXPECT_EQ(Notes(mine->Score()), (std::vector<std::string>{"0:72", "128:74", "256:76", "384:72"}));
}

// The sample keeps its name through a change of the interface language
// (only a document of no name is "Untitled" in each language): the next
// lesson goes on in it instead of opening a second one.
TEST_F(LessonTest, TheSampleKeepsItsNameWhenTheLanguageChanges) {
  ASSERT_TRUE(RunLesson("Notes"));
  TFFileEditor* sample = Sample();
  ASSERT_NE(sample, nullptr);
  const std::string name = sample->FileName();
  ASSERT_TRUE(main_->RunCommand("ADeutsch"));
  const std::string after = sample->FileName();
  const bool next = RunLesson("Symbols");
  main_->RunCommand("AEnglish");
  EXPECT_EQ(after, name);
  ASSERT_TRUE(next);
  EXPECT_EQ(main_->DocumentCount(), 1);
  EXPECT_EQ(Sample(), sample);
}

// Esc in the middle of a lesson takes back what the lesson did in the
// sample: the next lesson finds the sample as it was, and enters its notes
// alone. Stopped once what it entered stands in the score (the chords
// lesson's note; the symbols lesson's notes and dynamics).
TEST_F(LessonTest, ALessonStoppedWithEscLeavesNothingInTheSample) {
  const struct {
    const char* Lesson;
    TQSItemType Kind;
    int Count;
  } kCases[] = {{"Chords", kind::Note, 1}, {"Symbols", kind::Dynamics, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Lesson);
    main_->Commands().Help.StartLesson(c.Lesson);
    ASSERT_TRUE(main_->LessonRunning());
    auto count = [this](TQSItemType k) {
      int n = 0;
      if (TFFileEditor* sample = Sample())
        for (int m = 0; m < sample->Score().GetPiece(0)->GetPart(0)->MeasureCount(); ++m)
          for (const TQSItem* item : sample->Score().GetPiece(0)->GetPart(0)->GetMeasure(m)->Items)
            n += item->ItemType == k;
      return n;
    };
    // Its first callout answered; Esc once what it enters stands.
    ASSERT_TRUE(PumpUntil([&] {
      if (TFShowModule* callout = main_->Lesson() ? main_->Lesson()->Callout() : nullptr;
          callout && callout->Visible() && callout->Mode() == TFShowModule::TMode::Modal && callout->Answer() == 0)
        td::Click(*callout->BBNext, 10, 10);
      return count(c.Kind) >= c.Count;
    }));
    td::PressKey(*main_, VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !main_->Lesson(); }));
    EXPECT_EQ(count(kind::Note), 0);
    EXPECT_EQ(count(c.Kind), 0);
    EXPECT_FALSE(Sample()->Modified());
  }
  ASSERT_TRUE(RunLesson("Notes"));
  // Its four notes, the last tied over the bar line: five.
  EXPECT_EQ(Notes(Sample()->Score()), (std::vector<std::string>{"0:72", "128:74", "256:76", "384:72"}));
  int notes = 0;
  for (int m = 0; m < Sample()->Score().GetPiece(0)->GetPart(0)->MeasureCount(); ++m)
    for (const TQSItem* item : Sample()->Score().GetPiece(0)->GetPart(0)->GetMeasure(m)->Items)
      notes += item->ItemType == kind::Note;
  EXPECT_EQ(notes, 5);
}

// The stop callout, a lesson's last words, is answered alike by its Stop
// button and by Esc, wherever the key lands: the lesson has come to its
// end and its work stays in the sample.
TEST_F(LessonTest, EscAtTheLastCalloutKeepsTheLessonsWorkAsStopDoes) {
  const struct {
    const char* How;
    TLastAnswer Last;
  } kAnswers[] = {{"Stop", TLastAnswer::StopButton},
                  {"Esc in the callout", TLastAnswer::EscInTheCallout},
                  {"Esc in the main window", TLastAnswer::EscInTheMainWindow}};
  for (const auto& a : kAnswers) {
    SCOPED_TRACE(a.How);
    ASSERT_TRUE(RunLesson("Notes", a.Last));
    // What a lesson leaves is settled once the program has let it go.
    ASSERT_TRUE(PumpUntil([&] { return !main_->Lesson(); }));
    TFFileEditor* sample = Sample();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(Notes(sample->Score()), (std::vector<std::string>{"0:72", "128:74", "256:76", "384:72"}));
    EXPECT_TRUE(sample->Modified());
    // The next answer works on a sample of its own.
    sample->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(sample));
  }
}

// A callout answered with Next gives the keyboard back to the main
// window also when no window was active as it came (the Helper the lesson
// was started from had just closed): Esc typed next stops the lesson.
TEST_F(LessonTest, AfterACalloutTheKeysGoToTheMainWindow) {
  const std::string text = "<xml><help>Notes</help><createnew>SampleForm</createnew>"
                           "<show>Welcome<state>modal</state></show><wait><time>20000</time></wait></xml>";
  TMemoryStream in(std::vector<uint8_t>(text.begin(), text.end()));
  TLessonScript script = ReadLessonScript(in);
  // A window active before the lesson, gone as the callout comes.
  auto other = std::make_unique<TForm>(nullptr);
  td::ShowAndWait(*other);
  main_->Commands().Help.StartLessonScript(script);
  other.reset();
  TFShowModule* callout = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    callout = main_->Lesson() ? main_->Lesson()->Callout() : nullptr;
    return callout && callout->Visible();
  }));
  td::Click(*callout->BBNext, 10, 10);
  EXPECT_TRUE(PumpUntil([&] { return Screen().ActiveForm() == main_.get(); }));
  main_->Commands().Help.StopLesson();
  ASSERT_TRUE(PumpUntil([&] { return !main_->LessonRunning(); }));
}

// The wizard makes the new score with the title typed into it.
TEST_F(LessonTest, FirstScore) {
  ASSERT_TRUE(RunLesson("FirstScore"));
  ASSERT_EQ(main_->DocumentCount(), 1);
  TQSScore& score = main_->Document(0)->Score();
  bool titled = false;
  for (int i = 0; i < score.ItemCount(); ++i)
    if (auto* text = dynamic_cast<TQSText*>(score.Items.Get(i)); text && !text->Lines.empty())
      titled = titled || text->Lines[0] == "My first song";
  EXPECT_TRUE(titled);
}

// Each lesson runs to its end and leaves in the sample score what it
// showed how to enter.
TEST_F(LessonTest, EveryLessonLeavesItsWork) {
  const struct {
    const char* Name;
    TQSItemType Kind;
    int Measure;  // -1: a page object
  } kLessons[] = {
      {"Symbols", kind::Dynamics, 1}, {"Texts", kind::Lyric, 2},
      {"Chords", kind::Chord, 3},     {"Design", kind::Rectangle, -1}, {"Playing", kind::Note, 0},
      {"Printing", 0, 0},
  };
  std::string last;
  for (const auto& l : kLessons) {
    SCOPED_TRACE(l.Name);
    if (l.Name != last) {
      ASSERT_TRUE(RunLesson(l.Name));
      EXPECT_FALSE(main_->LessonRunning());
      last = l.Name;
    }
    TFFileEditor* sample = Sample();
    ASSERT_NE(sample, nullptr);
    if (l.Kind == 0) continue;
    TQSScore& score = sample->Score();
    int count = 0;
    if (l.Measure < 0) {
      for (int i = 0; i < score.ItemCount(); ++i) count += score.Items.Get(i)->ItemType == l.Kind;
    } else {
      for (int m = l.Measure; m < score.GetPiece(0)->GetPart(0)->MeasureCount(); ++m)
        for (const TQSItem* item : score.GetPiece(0)->GetPart(0)->GetMeasure(m)->Items) count += item->ItemType == l.Kind;
    }
    std::string kinds;
    for (int m = 0; m < 4; ++m) {
      kinds += " |";
      for (const TQSItem* item : score.GetPiece(0)->GetPart(0)->GetMeasure(m)->Items)
        kinds += " " + std::to_string(item->ItemType) + "@" + std::to_string(item->TimePosition());
    }
    for (int i = 0; i < score.ItemCount(); ++i) kinds += " p" + std::to_string(score.Items.Get(i)->ItemType);
    EXPECT_GT(count, 0) << "kind " << int(l.Kind) << kinds;
  }
}

// The chords lesson shows what each of its callouts says: the minor
// chord, then its seventh, whatever the palette kept from before: another
// root, quality style and base in the settings, or the very root, style
// and base the lesson chooses (whose entries its pickers show pressed
// already); and it works on its own sample score, never on the score the
// user has open.
TEST_F(LessonTest, ChordsLessonDoesWhatItSaysOnItsOwnScore) {
  const struct {
    const char* Kept;
    int Note, Minor, Base;
  } kCases[] = {{"D, min, 11", 1, 2, 4}, {"C, m, 5 (the first start's)", 0, 0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Kept);
    TChordsSettings kept;
    kept.ChordNote = c.Note;
    kept.ChordMinor = c.Minor;
    kept.ChordBase = c.Base;
    settings_->Store(kept);
    main_.reset();
    main_ = std::make_unique<TFProgramModule>(nullptr, settings_.get());
    main_->SetWindowState(TWindowState::wsNormal);
    main_->SetBounds(0, 0, 1100, 800);
    td::ShowAndWait(*main_);
    TFFileEditor* mine = main_->NewDocument();
    ASSERT_NE(mine, nullptr);
    // The chords the sample holds, one after the other, as the lesson goes.
    std::vector<std::string> held;
    TTimer watch(nullptr);
    watch.SetInterval(5);
    watch.OnTimer = [&](TObject*) {
      TFFileEditor* sample = main_->LessonRunning() ? Sample() : nullptr;
      if (!sample || sample == mine) return;
      if (std::string now = Chords(sample->Score()); held.empty() || held.back() != now) held.push_back(now);
    };
    watch.SetEnabled(true);
    ASSERT_TRUE(RunLesson("Chords"));
    // The minor chord, then its seventh, and no other chord on the way.
    held.erase(std::remove(held.begin(), held.end(), std::string()), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"Cm ", "Cm7 "}));
    EXPECT_EQ(Chords(Sample()->Score()), "Cm7 ");
    EXPECT_NE(Sample(), mine);
    EXPECT_EQ(Chords(mine->Score()), "");
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->Document(i)->SetModified(false);
  }
}

// The chords lesson run again on the sample its first run finished (the
// note of measure 3 holding its Cm7 already) shows what its callouts say
// again: Cm at "the chord becomes Cm", Cm7 at the seventh; and so does a
// third run after the user changed that chord to C13.
TEST_F(LessonTest, TheChordsLessonShowsWhatItSaysWhateverTheSampleHolds) {
  for (const char* run : {"first run", "second run", "after C13"}) {
    SCOPED_TRACE(run);
    if (std::string(run) == "after C13") {
      TFFileEditor* sample = Sample();
      ASSERT_NE(sample, nullptr);
      TQSPart& part = *sample->Score().GetPiece(0)->GetPart(0);
      for (int m = 0; m < part.MeasureCount(); ++m)
        for (TQSItem* item : part.GetMeasure(m)->Items)
          if (auto* chord = dynamic_cast<TQSChord*>(item))
            chord->Definition = {2, 0, chordcode::kNatural, chordcode::kBase + chordcode::kThirteenth};
      sample->Score().Recalculate(0);
      ASSERT_EQ(Chords(sample->Score()), "C13 ");
    }
    // The chords in the sample as each callout that names one comes.
    std::map<std::string, std::string> shown;
    TTimer watch(nullptr);
    watch.SetInterval(5);
    watch.OnTimer = [&](TObject*) {
      TLessonPlayer* lesson = main_->Lesson();
      TFShowModule* callout = lesson ? lesson->Callout() : nullptr;
      if (!lesson || !lesson->Running() || !callout || !callout->Visible() || !Sample()) return;
      // The callout shown is that of the last callout step up to the one
      // running (a timed callout stays while the lesson goes on).
      const std::vector<TLessonStep>& steps = lesson->Script().Steps;
      int step = std::min(lesson->StepIndex(), static_cast<int>(steps.size()) - 1);
      while (step >= 0 && steps[static_cast<size_t>(step)].Action != lesson::TAction::Callout) --step;
      if (step < 0) return;
      const std::string& topic = steps[static_cast<size_t>(step)].Topic;
      if ((topic == "Minor" || topic == "Seventh") && !shown.count(topic)) shown[topic] = Chords(Sample()->Score());
    };
    watch.SetEnabled(true);
    ASSERT_TRUE(RunLesson("Chords"));
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"Minor", "Cm "}, {"Seventh", "Cm7 "}}));
    EXPECT_EQ(Chords(Sample()->Score()), "Cm7 ");
  }
}

// A control the lesson cannot find ends it, after a short wait, with a
// message naming the control; the program is left as it was: the next
// lesson runs, its clicks reach the tool notebook.
TEST_F(LessonTest, MissingControlEndsTheLessonWithAMessage) {
  auto script = [](const std::string& target) {
    const std::string text = "<xml><moveto><control><name>FProgramModule.PCTools</name><page>TSNotes</page>"
                             "</control><time>100</time></moveto><click/>"
                             "<moveto><control><name>" + target + "</name></control><time>100</time></moveto>"
                             "<click/></xml>";
    TMemoryStream s(std::vector<uint8_t>(text.begin(), text.end()));
    return ReadLessonScript(s);
  };
  std::vector<std::string> said;
  TTimer answer(nullptr);
  answer.SetInterval(20);
  answer.OnTimer = [&](TObject*) {
    if (auto* box = dynamic_cast<TFMessageBlock*>(Screen().ActiveForm()); box && box->Modal()) {
      std::string text = box->MMessageBlock->Caption();  // wrapped to the box's width
      std::replace(text.begin(), text.end(), '\n', ' ');
      said.push_back(text);
      box->SetModalResult(mrOk);
    }
  };
  answer.SetEnabled(true);
  main_->Commands().Help.StartLessonScript(script("FNotes.CBNoSuchButton"));
  ASSERT_TRUE(main_->LessonRunning());
  ASSERT_TRUE(PumpUntil([&] { return !said.empty() && !main_->Lesson(); }));
  EXPECT_EQ(said, std::vector<std::string>{CatalogueText(TMessageId::LessonTargetMissing, "", "FNotes.CBNoSuchButton")});
  EXPECT_NE(said[0].find("\"FNotes.CBNoSuchButton\""), std::string::npos) << said[0];

  main_->PCTools->SetActivePage(main_->PCTools->GetVisiblePage(main_->PCTools->GetVisiblePageCount() - 1));
  ASSERT_NE(main_->PCTools->ActivePage()->Name(), "TSNotes");
  main_->Commands().Help.StartLessonScript(script("FNotes.CBNote4"));
  ASSERT_TRUE(main_->LessonRunning());
  ASSERT_TRUE(PumpUntil([&] { return !main_->Lesson(); }));
  EXPECT_EQ(said.size(), 1u);
  EXPECT_EQ(main_->PCTools->ActivePage()->Name(), "TSNotes");
}

}  // namespace

namespace {

// Frees nothing itself: notes when the component it watches is freed.
class TFreeWatch : public TComponent {
 public:
  explicit TFreeWatch(TComponent& watched) : TComponent(nullptr) { watched.FreeNotification(this); }
  bool Freed = false;

 protected:
  void Notification(TComponent*, TOperation op) override {
    if (op == opRemove) Freed = true;
  }
};

// A lesson's link clicked in the Helper starts the lesson and closes the
// Helper, whose own click is still being handled then: the window goes at
// once, but is freed only after the message being handled.
TEST_F(LessonTest, ALinkInTheHelperStartsItsLessonAndTheHelperIsFreedAfterTheClick) {
  main_->Commands().Help.AQuickTourExecute();
  TFHelperModule* helper = HelperModule();
  ASSERT_NE(helper, nullptr);
  td::ShowAndWait(*helper);
  const TECHelpRun* link = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (const TECHelpRun& run : helper->HHelper->Runs())
      if (run.Item && run.Item->LinkKind != helplink::None && !run.Text.empty()) return (link = &run) != nullptr;
    return false;
  }));
  TFreeWatch clicked(*helper);
  td::Click(*helper->HHelper, link->Rect.Left + link->Rect.Width() / 2 - helper->HHelper->ScrollX(),
            link->Rect.Top + link->Rect.Height() / 2 - helper->HHelper->ScrollY());
  EXPECT_TRUE(main_->LessonRunning());
  EXPECT_EQ(HelperModule(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return clicked.Freed; }));
  main_->Lesson()->RequestStop();
  ASSERT_TRUE(PumpUntil([&] { return !main_->Lesson(); }));

  TFreeWatch closed(*OpenHelper());
  CloseHelper();
  EXPECT_EQ(HelperModule(), nullptr);
  EXPECT_FALSE(closed.Freed) << "the Helper was freed inside the message that closed it";
  EXPECT_TRUE(PumpUntil([&] { return closed.Freed; }));
}

}  // namespace
