#pragma once
// The lesson player: runs a lesson script on the program as built. A
// pointer drawn over the windows moves to the named controls, clicks,
// presses and types (posted to the controls as the window system posts a
// user's input), and callouts explain each step. Everything runs on the
// window thread, one small piece per timer tick: no window is ever touched
// from another thread, and a modal window opened by a step does not hold
// the lesson (the ticks go on inside its loop).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "help/lessonscript.h"

namespace qs {

class TComponent;
class TControl;
class TCustomForm;
class TECPageControl;
class TFShowModule;
class TTimer;
namespace platform {
class TDrawnPointer;
}

// What the lesson needs of the main window.
class TLessonHost {
 public:
  virtual ~TLessonHost() = default;
  // A form by its component name: the document windows, the tool pages'
  // forms, then every form of the screen; null when none.
  virtual TCustomForm* FindFormByName(const std::string& name) = 0;
  // Opens (or builds) the lesson's sample score in a document window of
  // that form name; kind as lesson::kNormalSample ...
  virtual void OpenLessonSample(const std::string& formName, int kind) = 0;
  // Modal callouts shown as timed ones.
  virtual bool ContinueWithoutStop() const = 0;
  virtual void SetContinueWithoutStop(bool on) = 0;
  // The lesson is over (its last step, "exit", Stop or Esc); the player may
  // be freed from here on. finished: it ran to its last step or its "exit"
  // (not stopped by the user, nor ended by a control it could not find).
  // problem says why it ended early ("" when it did not): the host shows
  // it once the player is gone.
  virtual void LessonEnded(bool finished, const std::string& problem) = 0;
};

class TLessonPlayer {
 public:
  // languageCode picks the callout texts ("DEU" ...); folder is where the
  // callout containers are found.
  TLessonPlayer(TLessonHost& host, TLessonScript script, std::string languageCode);
  ~TLessonPlayer();
  TLessonPlayer(const TLessonPlayer&) = delete;
  TLessonPlayer& operator=(const TLessonPlayer&) = delete;

  void Start();
  // Ends the lesson at the next tick (the program closing).
  void RequestStop() { stopRequested_ = true; }
  // Esc, wherever it lands: at a callout that waits for its answer it is
  // that callout's Stop (a modal callout then stops the lesson, a stop
  // callout, the lesson's last words, only closes); anywhere else it stops
  // the lesson.
  void Escape();
  bool Running() const { return running_; }
  const TLessonScript& Script() const { return script_; }
  // The step being run, from 0.
  int StepIndex() const { return index_; }
  // Closes a timed callout whose time is up.
  void CheckCalloutTimeout();
  TFShowModule* Callout() const { return callout_.get(); }

  // Lesson times are divided by this (tests run lessons quickly); 1 and
  // above.
  static void SetSpeedForTesting(int factor);

  // Where a step's target stands on the screen, for the control and the
  // step's values (offsets included); the fallback when nothing else
  // applies is the control's centre. False while the control cannot say
  // yet: a place in the score not laid out, a note not entered yet.
  static bool TargetPoint(TControl& control, const TLessonStep& step, TPoint& screen);

 private:
  enum class TPhase : uint8_t {
    Next, Moving, Clicking, Typing, AwaitAnswer, Sleeping, AwaitWindow, AwaitTarget, HoldScroll, Done
  };
  void Tick();
  void BeginStep();
  void FinishStep();
  void End(const std::string& problem = {});
  // Whether the step's control can be reached now; false when it waits
  // for it (or, after the wait, has ended the lesson).
  bool TargetReady(const TLessonStep& step);
  bool NeedsTarget(const TLessonStep& step) const;
  TComponent* FindTarget(const std::string& name) const;
  TControl* Target() const;
  // Where the pointer goes for a step aimed at the current target, from
  // where the target stands now; false while it cannot be reached.
  bool ControlAim(const TLessonStep& step, TPoint& aim) const;
  // The aim kept on the control the pointer was moved to, wherever that
  // control has moved since; false when the pointer was moved to no
  // control (or the control cannot be reached).
  bool FollowTarget();
  void BeginMove(const TLessonStep& step);
  void MoveOnce();
  void BeginClick(const TLessonStep& step);
  void ShowCallout(const TLessonStep& step);
  TPoint PointerInClient(TControl& control) const;
  void SleepFor(int ms);
  int Scaled(int ms) const;

  TLessonHost& host_;
  TLessonScript script_;
  std::string language_;
  std::unique_ptr<TTimer> timer_;
  std::unique_ptr<platform::TDrawnPointer> pointer_;
  std::unique_ptr<TFShowModule> callout_;
  int index_ = -1;
  TPhase phase_ = TPhase::Next;
  bool running_ = false, stopRequested_ = false;
  // The script came to its end or to its "exit" step.
  bool finished_ = false;
  // The target that later steps act on until another is named.
  std::string targetName_;
  lesson::TTarget lastTarget_ = lesson::TTarget::None;
  std::string captionTarget_;  // "Close" or "Move" on a form caption
  std::string captionForm_;
  // Moving: the point aimed at and the moves left.
  TPoint aim_;
  // The step that moved the pointer to the current control (whose clicks
  // follow it there); none after a move to anything else.
  std::optional<TLessonStep> aimStep_;
  int movesLeft_ = 0;
  // A form dragged by its caption: 1 armed, 2 dragging; the pointer's
  // offset from the form's corner.
  int drag_ = 0;
  TPoint dragOffset_;
  // Clicking and typing.
  // What a move does when it arrives (a tab strip scrolled), and how
  // often the strip was scrolled for this step.
  std::function<void()> afterMove_;
  int tabScrolls_ = 0;
  // A notebook's scroll button held down until a tab comes into its strip.
  TControl* holdButton_ = nullptr;
  TECPageControl* holdPages_ = nullptr;
  TLessonStep holdStep_;
  uint64_t holdUntil_ = 0;
  int clickStage_ = 0;
  bool buttonHeld_ = false;
  size_t typed_ = 0;
  // When the current wait ends (tick count), and the callout's deadline.
  uint64_t resumeAt_ = 0;
  int64_t calloutDeadline_ = -1;
  int windowPolls_ = 0;
  // How often a step has looked for its control in vain.
  int targetLooks_ = 0;
  std::string activeFormName_;
};

}  // namespace qs
