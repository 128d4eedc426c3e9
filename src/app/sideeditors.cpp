// The side editors of a document window: the velocity editor, the piano
// roll, the MIDI events and a second view of the score, docked below the
// view (only the last one opened stays) or floating in windows of their
// own; their buttons, refilled from the score and following the cursor.
#include <algorithm>

#include "app/fileeditor.h"
#include "editing/drags.h"
#include "editing/entry.h"
#include "editing/pageobjects.h"
#include "editing/rulers.h"
#include "editing/viewcommands.h"
#include "playback/eventeditor.h"
#include "playback/eventproperties.h"
#include "playback/playbackeditor.h"
#include "playback/samplescore.h"
#include "playback/velocityeditor.h"
#include "platform/extctrls.h"
#include "platform/timers.h"
#include "score/part.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/messagebox.h"
#include "uikit/settings.h"
#include "view/window.h"

namespace qs {

namespace {

// The document window's messages of the side editors.
enum TSideEditorMessage {
  // Indexes passed to LFileEditor->GetMessage. The question is formatted with the document's
  // title.
  kDeleteEventTitle = 7,
  kDeleteEventQuestion = 8,  // delete the selected MIDI events?
};

// The window of a floating second view.
class TFWindow : public TQSEditorHost {
 public:
  // A floating host that shows a second TQSWindow, set through SetEditor by whoever creates it.
  TFWindow(TComponent* owner, TSettings* settings) : TQSEditorHost(owner, settings) {
    Build("FWindow", 640, 320, "PWindow", 0, 304, 0);
    Finish();
  }
  const char* ClassName() const override { return "TFWindow"; }
};

// ProgramSettings may return null; every use here either tests for that or hands the pointer to a
// dialog.
TSettings* SettingsFile() { return ProgramSettings(); }

// Without a settings file the defaults of TSideEditorSettings are returned.
TSideEditorSettings LoadSideEditorSettings() {
  TSideEditorSettings s;
  if (ProgramSettings()) ProgramSettings()->Load(s);
  return s;
}

// Each kind maps to the settings field holding its docked height; the second view uses
// SplitHeight.
int TSideEditorSettings::*HeightOf(TSideEditorKind kind) {
  switch (kind) {
    case TSideEditorKind::Velocity: return &TSideEditorSettings::VelocityHeight;
    case TSideEditorKind::Playback: return &TSideEditorSettings::PlaybackHeight;
    case TSideEditorKind::Events: return &TSideEditorSettings::EventHeight;
    case TSideEditorKind::SecondView: break;
  }
  return &TSideEditorSettings::SplitHeight;
}

// Heights of 0 or less are never stored, and nothing is stored without a settings file. The
// current group is loaded first and handed to Set along with the field to change.
void StoreHeight(TSideEditorKind kind, int height) {
  if (!ProgramSettings() || height <= 0) return;
  TSideEditorSettings s = LoadSideEditorSettings();
  ProgramSettings()->Set(s, HeightOf(kind), height);
}

// The buttons of each docked editor's panel, left to right: name, face and
// whether holding it repeats.
struct TPanelButton {
  const char* Name;
  const char* Face;
  bool Repeats;
};
// The tables are built once and returned by reference, in the left-to-right order of the buttons.
// Only the two velocity step buttons repeat.
const std::vector<TPanelButton>& PanelButtons(TSideEditorKind kind) {
  static const std::vector<TPanelButton> velocity = {{"SBIncVelocity", "+", true},
                                                     {"SBDecVelocity", "\xE2\x88\x92", true},
                                                     {"SBAlignVelocity", "/", false},
                                                     {"SBUnttachVelocity", "\xE2\x96\xA1", false},
                                                     {"SBCloseVelocity", "\xC3\x97", false}};
  static const std::vector<TPanelButton> playback = {{"SBIncSize", "+", false},
                                                     {"SBDecSize", "\xE2\x88\x92", false},
                                                     {"SBShiftRight", "\xE2\x86\x92", false},
                                                     {"SBUnttachPlayback", "\xE2\x96\xA1", false},
                                                     {"SBShiftLeft", "\xE2\x86\x90", false},
                                                     {"SBClosePlayback", "\xC3\x97", false}};
  static const std::vector<TPanelButton> events = {{"CBAddEvent", "+", false},
                                                   {"CBDeleteEvent", "\xC3\x97", false},
                                                   {"SBUnttachEvent", "\xE2\x96\xA1", false},
                                                   {"SBCloseEvent", "\xE2\x9C\x95", false},
                                                   {"CBEditEvent", "\xE2\x80\xA6", false}};
  static const std::vector<TPanelButton> split = {{"SBUnttachSplit", "\xE2\x96\xA1", false},
                                                  {"CBCloseSplit", "\xC3\x97", false}};
  switch (kind) {
    case TSideEditorKind::Velocity: return velocity;
    case TSideEditorKind::Playback: return playback;
    case TSideEditorKind::Events: return events;
    case TSideEditorKind::SecondView: break;
  }
  return split;
}

// The panel's component name for each kind; the second view gets "PSplit".
const char* PanelName(TSideEditorKind kind) {
  switch (kind) {
    case TSideEditorKind::Velocity: return "PVelocity";
    case TSideEditorKind::Playback: return "PPlayback";
    case TSideEditorKind::Events: return "PEvent";
    case TSideEditorKind::SecondView: break;
  }
  return "PSplit";
}

// The parts of the key of pitch within its octave: the step, and whether
// it is a black key (entered as the sharp of the step below).
constexpr int kStepOfSemitone[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
// Used by PlaybackInsertNote. A true entry adds a modifier to the entered note.
constexpr bool kBlackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

}  // namespace

// The factory ignores its string argument. It makes a floating second-view window with no settings
// file, showing a sample score owned by the form.
void RegisterSideEditorForms() {
  // The second view's window over a short melody.
  RegisterForm("FWindow", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFWindow>(nullptr, nullptr);
    auto* sample = new TQSSampleScore(form.get());
    auto* view = new TQSWindow(form.get());
    view->SetName("QSWindow2");
    form->SetEditor(view);
    view->SetScore(&sample->Score());
    return form;
  });
}

// ------------------------------------------------------------------ panels

void TFFileEditor::BuildSideEditorPanels() {
  // The splitter stays hidden until an editor docks. Moving it stores the height of the docked
  // editor.
  auto* splitter = new TSplitter(this);
  splitter->SetName("SEditor");
  splitter->SetParent(PClient);
  splitter->SetAlign(alBottom);
  splitter->SetHeight(4);
  splitter->SetVisible(false);
  splitter->OnMoved = [this](TObject*) {
    // Only in docked mode, and only for the last editor, which is the one DockSideEditor placed.
    if (!editors_.empty() && attachedEditors_) StoreHeight(editors_.back().Kind, editors_.back().Editor->Height());
  };
  SEditor = splitter;
  for (TSideEditorKind kind :
       {TSideEditorKind::Velocity, TSideEditorKind::Playback, TSideEditorKind::Events, TSideEditorKind::SecondView}) {
    // Each panel starts at 16 by 16 and is then widened to fit its buttons.
    auto* panel = Make<TPanel>(this, PClient, PanelName(kind), 0, 0, 16, 16);
    panel->SetBevelOuter(bvNone);
    panel->SetVisible(false);
    int left = 0;
    for (const TPanelButton& b : PanelButtons(kind)) {
      auto* button = Make<TECCharButton>(this, panel, b.Name, left, 0, 16, 16);
      // Buttons are 16 pixels apart. Example: the velocity panel's five buttons make it 80 wide.
      left += 16;
      button->SetFlat(true);
      button->SetCaption(b.Face);
      button->SetShowHint(true);
      // The name is copied into a std::string so the lambdas keep their own copy.
      const std::string name = b.Name;
      button->OnClick = [this, name](TObject* sender) { EditorButtonClick(sender, name.c_str()); };
      // Repeating buttons also get press and release handlers, which start and stop the TClick
      // timer.
      if (b.Repeats) {
        button->OnMouseDown = [this, name](TObject* sender, TMouseButton mb, TShiftState shift, int, int) {
          EditorButtonMouse(sender, name.c_str(), true, mb, shift);
        };
        button->OnMouseUp = [this, name](TObject* sender, TMouseButton mb, TShiftState shift, int, int) {
          EditorButtonMouse(sender, name.c_str(), false, mb, shift);
        };
      }
    }
    panel->SetWidth(left);
    // Panels are stored at the integer value of their kind, the 0 to 3 range PlaceEditorPanels
    // walks.
    editorPanels_[static_cast<int>(kind)] = panel;
  }
  // Edit and delete stay off until EventSelectionChanged sees an event selected.
  if (auto* edit = dynamic_cast<TECCharButton*>(FindComponent("CBEditEvent"))) edit->SetEnabled(false);
  if (auto* del = dynamic_cast<TECCharButton*>(FindComponent("CBDeleteEvent"))) del->SetEnabled(false);
  TClick = new TTimer(this);
  TClick->SetName("TClick");
  // The first repeat waits for the platform's auto-repeat delay. RepeatTick then shortens the
  // interval.
  TClick->SetInterval(AutoRepeatDelay());
  TClick->SetEnabled(false);
  TClick->OnTimer = [this](TObject*) { RepeatTick(); };
  // Docked or floating mode carries over from the settings.
  attachedEditors_ = LoadSideEditorSettings().AttachedEditors;
  PClient->OnResize = [this](TObject*) { PlaceEditorPanels(); };
}

void TFFileEditor::PlaceEditorPanels() {
  // Over the view's corners: the tree's buttons at the top left, at the
  // bottom left the view's own, then the editor's, the second view's a
  // little further right.
  const int left = QSWindow->Left() + 4, top = PClient->Height() - 16;
  if (PLeftHide) {
    PLeftHide->SetBounds(left, 4, PLeftHide->Width(), 16);
    PLeftHide->BringToFront();
  }
  int edge = left;
  if (PBottomHide) {
    PBottomHide->SetBounds(left, top, PBottomHide->Width(), 16);
    PBottomHide->BringToFront();
    // When there is a bottom hide panel, the editor panels start right of it.
    edge = left + PBottomHide->Width();
    // The page bar's buttons begin right of these, not under them.
    QSWindow->SetButtonsOffset(edge - QSWindow->Left());
  }
  for (int i = 0; i < 4; ++i)
    if (editorPanels_[i]) {
      // The panel at index 3 stands 124 pixels past the edge and the others 4 pixels past it.
      // Panels that are shown overlap, since only one is visible when docked.
      editorPanels_[i]->SetBounds(edge + (i == 3 ? 124 : 4), top, editorPanels_[i]->Width(), 16);
      editorPanels_[i]->BringToFront();
    }
}

// ------------------------------------------------------------------ opening

bool TFFileEditor::HasSideEditor(TSideEditorKind kind) const { return SideEditor(kind) != nullptr; }

// Returns the first entry of that kind. ToggleSideEditor closes an open one before making another,
// so there is one per kind.
TControl* TFFileEditor::SideEditor(TSideEditorKind kind) const {
  for (const TSideEditor& e : editors_)
    if (e.Kind == kind) return e.Editor;
  return nullptr;
}

TCustomForm* TFFileEditor::SideEditorHost(TSideEditorKind kind) const {
  for (const TSideEditor& e : editors_)
    if (e.Kind == kind) return e.Host;
  return nullptr;
}

// The entry is copied before it is erased so its fields stay usable. A docked editor stores its
// height, and a second view is detached and the main view made active again before deletion.
void TFFileEditor::CloseSideEditor(size_t index) {
  const TSideEditor e = editors_[index];
  editors_.erase(editors_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!e.Host) StoreHeight(e.Kind, e.Editor->Height());
  if (e.Kind == TSideEditorKind::SecondView) {
    auto* view = static_cast<TQSWindow*>(e.Editor);
    view->SetScore(nullptr);
    score_->SetActiveWindow(QSWindow);
  }
  // While switching_ is set, RemoveEditor ignores the editors and hosts being deleted here, so the
  // list is not edited twice.
  switching_ = true;
  delete e.Editor;
  if (e.Host) {
    // The host's Document is cleared so the host no longer points back at this document while it
    // is deleted.
    e.Host->Document = nullptr;
    delete e.Host;
  }
  switching_ = false;
  editorPanels_[static_cast<int>(e.Kind)]->SetVisible(false);
  // The splitter hides only when no docked editor is left.
  if (std::none_of(editors_.begin(), editors_.end(), [](const TSideEditor& x) { return !x.Host; }))
    SEditor->SetVisible(false);
}

void TFFileEditor::DockSideEditor(TControl* editor, TSideEditorKind kind) {
  editor->SetParent(PClient);
  editor->SetAlign(alBottom);
  // The height comes from that kind's field in the settings.
  editor->SetHeight(LoadSideEditorSettings().*HeightOf(kind));
  SEditor->SetVisible(true);
  // Places the splitter just above the editor, between the view and the editor.
  SEditor->SetTop(editor->Top() - SEditor->Height());
  editorPanels_[static_cast<int>(kind)]->SetVisible(true);
  PlaceEditorPanels();
}

// The TTell destructor sends OnSideEditorsChanged on every way out, including the early return
// after a close.
void TFFileEditor::ToggleSideEditor(TSideEditorKind kind) {
  // Whichever way it ends, the main window hears of it (the Helper shows
  // the open editors' topics).
  struct TTell {
    TFFileEditor& Self;
    ~TTell() {
      if (Self.OnSideEditorsChanged) Self.OnSideEditorsChanged(Self);
    }
  } tell{*this};
  // If that kind is open already, the toggle only closes it.
  for (size_t i = 0; i < editors_.size(); ++i)
    if (editors_[i].Kind == kind) {
      CloseSideEditor(i);
      return;
    }
  // Docked there is room for one; a second view also gives way to the
  // other editors when they float.
  for (size_t i = editors_.size(); i-- > 0;)
    if (attachedEditors_ || (editors_[i].Kind == TSideEditorKind::SecondView && kind != TSideEditorKind::SecondView))
      CloseSideEditor(i);

  TControl* editor = nullptr;
  TQSEditorHost* host = nullptr;
  // Floating mode makes the host before the editor. MakeEditorHost positions it against the
  // floating hosts still open.
  if (!attachedEditors_) host = MakeEditorHost(kind);
  // The document owns the editor, docked or floating: a host window that
  // goes leaves it behind.
  TComponent* owner = this;
  switch (kind) {
    case TSideEditorKind::Velocity: {
      auto* velocity = new TQSVelocityEditor(owner);
      velocity->SetName("QSVelocityEditor");
      editor = velocity;
      break;
    }
    case TSideEditorKind::Playback: {
      auto* roll = new TQSPlaybackEditor(owner);
      roll->SetName("QSPlaybackEditor");
      roll->OnPlaybackNote = [this](TObject*, int measure, int tick, uint8_t key) { PlaybackInsertNote(measure, tick, key); };
      editor = roll;
      break;
    }
    case TSideEditorKind::Events: {
      auto* events = new TQSEventEditor(owner);
      events->SetName("QSEventEditor");
      events->OnAddEvent = [this](TObject*) { CBAddEventClick(); };
      events->OnEditEvent = [this](TObject*) { CBEditEventClick(); };
      events->OnDeleteEvent = [this](TObject*) { CBDeleteEventClick(); };
      events->OnFocusChanged = [this](TObject*) { EventSelectionChanged(); };
      editor = events;
      break;
    }
    case TSideEditorKind::SecondView: {
      auto* view = new TQSWindow(owner);
      view->SetName("QSWindow2");
      editor = view;
      break;
    }
  }
  if (host) {
    host->SetEditor(editor);
    host->Show();
  } else {
    DockSideEditor(editor, kind);
  }
  // Recorded before filling, because the Refill methods work through editors_.
  editors_.push_back({kind, editor, host});
  switch (kind) {
    case TSideEditorKind::Velocity: RefillVelocityEditors(); break;
    case TSideEditorKind::Playback:
      RefillPlaybackEditors();
      // A new piano roll starts with the current entry duration when a provider is set.
      if (EntryDuration) SetEntryDuration(EntryDuration());
      break;
    case TSideEditorKind::Events: static_cast<TQSEventEditor*>(editor)->SetScore(score_.get()); break;
    case TSideEditorKind::SecondView: {
      auto* view = static_cast<TQSWindow*>(editor);
      view->SetScore(score_.get());
      view->SetCursorColor(QSWindow->CursorColor());
      ConnectViewCommands(*view, *score_);
      ConnectDragCommands(*view);
      ConnectToolCommands(*view);
      ConnectRulerSpacing(*view);
      view->OnScoreClick = [this, view](TObject*) {
        if (OnScoreClick) OnScoreClick(*view);
      };
      view->OnItemClick = [this, view](TObject*, TQSCalcItem* item) {
        if (OnItemClick) OnItemClick(*view, item);
      };
      view->OnCursorChanged = [this, view](TObject*, bool visible) {
        if (visible && OnCursorMoved) OnCursorMoved(*view);
      };
      // A second view plays through the document's own PlayShort, and its stop ends playback as
      // the main view's would.
      view->OnPlayShort = [this](TObject*, int status, int data1, int data2) { PlayShort(status, data1, data2); };
      view->OnStopPlay = [this](TObject*) { PlaybackEnded(); };
      // The main view stays where clicks and commands go until the second
      // is used.
      score_->SetActiveWindow(QSWindow);
      break;
    }
  }
}

// The host is owned by the document. Unless it kept a place of its own, it opens at the screen
// position of the main view's bottom-left corner, stacked above any floating host with the same
// left edge.
TQSEditorHost* TFFileEditor::MakeEditorHost(TSideEditorKind kind) {
  TQSEditorHost* host = nullptr;
  switch (kind) {
    case TSideEditorKind::Velocity: host = new TFVelocity(this, SettingsFile()); break;
    case TSideEditorKind::Playback: host = new TFPlayback(this, SettingsFile()); break;
    case TSideEditorKind::Events: host = new TFEvent(this, SettingsFile()); break;
    case TSideEditorKind::SecondView: host = new TFWindow(this, SettingsFile()); break;
  }
  host->Document = this;
  if (!host->KeptPlace() && QSWindow) {
    // Where the docked editors would stand, not over the menus.
    const TPoint corner = QSWindow->ClientToScreen({0, QSWindow->ClientHeight()});
    int bottom = corner.Y;
    for (const TSideEditor& e : editors_)
      if (e.Host && e.Host->Left() == corner.X) bottom = std::min(bottom, e.Host->Top());
    // Example: corner Y 700, host height 200, and another host at that X with its top at 500 give
    // a top of 300. The top is never below 0.
    host->SetBounds(corner.X, std::max(0, bottom - host->Height()), host->Width(), host->Height());
  }
  return host;
}

// Does nothing when the mode is unchanged. Otherwise it switches every open editor, then stores
// the new mode in the settings.
void TFFileEditor::SetAttachedEditors(bool value) {
  if (value == attachedEditors_) return;
  attachedEditors_ = value;
  bool docked = false;
  // Walks backward, so when docking the newest editor is the one kept and the older ones close.
  for (size_t i = editors_.size(); i-- > 0;) {
    TSideEditor& e = editors_[i];
    if (!value) {
      if (!e.Host) {
        e.Host = MakeEditorHost(e.Kind);
        // The height is stored while the editor still has its docked height, before the host takes
        // it.
        StoreHeight(e.Kind, e.Editor->Height());
        e.Host->SetEditor(e.Editor);
        e.Host->Show();
      }
      editorPanels_[static_cast<int>(e.Kind)]->SetVisible(false);
      // The splitter hides because no editor stays docked in floating mode.
      SEditor->SetVisible(false);
    } else if (!docked) {
      TQSEditorHost* host = e.Host;
      e.Host = nullptr;
      DockSideEditor(e.Editor, e.Kind);
      if (host) {
        // The old host is deleted after its editor has moved out of it. While switching_ is set,
        // RemoveEditor ignores that deletion.
        switching_ = true;
        host->Document = nullptr;
        delete host;
        switching_ = false;
      }
      docked = true;
    } else {
      CloseSideEditor(i);
    }
  }
  if (ProgramSettings()) {
    TSideEditorSettings s = LoadSideEditorSettings();
    ProgramSettings()->Set(s, &TSideEditorSettings::AttachedEditors, value);
  }
}

// Does nothing for an editor that is not in the list.
void TFFileEditor::MoveEditorToEnd(TControl* editor) {
  const auto it = std::find_if(editors_.begin(), editors_.end(), [&](const TSideEditor& e) { return e.Editor == editor; });
  if (it == editors_.end()) return;
  const TSideEditor e = *it;
  editors_.erase(it);
  editors_.push_back(e);
}

// Moving the editor to the end makes it the one SetAttachedEditors keeps when it docks. When
// editors are already docked, only the move takes place.
void TFFileEditor::DockEditor(TControl* editor) {
  MoveEditorToEnd(editor);
  SetAttachedEditors(true);
}

// Drops an editor from the list without deleting it; the owner is taking it away. While switching_
// is set, this file's own closing code has already handled the list.
void TFFileEditor::RemoveEditor(TControl* editor) {
  if (switching_) return;
  const auto it = std::find_if(editors_.begin(), editors_.end(), [&](const TSideEditor& e) { return e.Editor == editor; });
  if (it == editors_.end()) return;
  if (it->Kind == TSideEditorKind::SecondView) {
    static_cast<TQSWindow*>(editor)->SetScore(nullptr);
    score_->SetActiveWindow(QSWindow);
  }
  editors_.erase(it);
  if (OnSideEditorsChanged) OnSideEditorsChanged(*this);
}

// Keys pressed in the document window go to whoever set OnEditorKey; with none set they are
// ignored.
void TFFileEditor::FormKeyDown(TObject*, uint16_t& key, TShiftState shift) {
  if (OnEditorKey) OnEditorKey(key, shift);
}

// ------------------------------------------------------------------ buttons

void TFFileEditor::EditorButtonClick(TObject*, const char* name) {
  // Dispatches by button name. Piano-roll and velocity buttons act only while that editor is open;
  // otherwise the name matches nothing below and the click is ignored.
  const std::string n = name;
  const auto first = [this](TSideEditorKind kind) { return SideEditor(kind); };
  if (auto* roll = dynamic_cast<TQSPlaybackEditor*>(first(TSideEditorKind::Playback))) {
    if (n == "SBIncSize") return roll->IncreaseSize();
    if (n == "SBDecSize") return roll->DecreaseSize();
    if (n == "SBShiftRight") return roll->ShiftRight();
    if (n == "SBShiftLeft") return roll->ShiftLeft();
  }
  if (auto* velocity = dynamic_cast<TQSVelocityEditor*>(first(TSideEditorKind::Velocity))) {
    if (n == "SBIncVelocity") return velocity->IncreaseVelocity();
    if (n == "SBDecVelocity") return velocity->DecreaseVelocity();
    if (n == "SBAlignVelocity") return velocity->AlignVelocity();
  }
  // Any detach button makes every open editor float.
  if (n == "SBUnttachVelocity" || n == "SBUnttachPlayback" || n == "SBUnttachEvent" || n == "SBUnttachSplit")
    return SetAttachedEditors(false);
  if (n == "SBCloseVelocity") return ToggleVelocityEditor();
  if (n == "SBClosePlayback") return TogglePlaybackEditor();
  if (n == "SBCloseEvent") return ToggleEventEditor();
  if (n == "CBCloseSplit") return ToggleSecondWindow();
  if (n == "CBAddEvent") return CBAddEventClick();
  if (n == "CBEditEvent") return CBEditEventClick();
  if (n == "CBDeleteEvent") return CBDeleteEventClick();
}

// Press arms the timer and marks no repeat yet. On release, a press that never repeated forgets
// its button, and the timer stops either way. The single action comes from OnClick.
void TFFileEditor::EditorButtonMouse(TObject*, const char* name, bool down, TMouseButton, TShiftState) {
  if (down) {
    repeatButton_ = name;
    repeatArmed_ = false;
    TClick->SetEnabled(false);
    TClick->SetInterval(AutoRepeatDelay());
    TClick->SetEnabled(true);
    return;
  }
  if (!repeatArmed_) repeatButton_.clear();
  TClick->SetEnabled(false);
  repeatArmed_ = false;
}

void TFFileEditor::RepeatTick() {
  // The click itself acts once; a button still held after the platform's
  // auto-repeat delay repeats, every 100 milliseconds after that.
  if (repeatButton_.empty()) return;
  // Marks that the repeat has fired, so the release does not clear repeatButton_. From here on the
  // timer fires every 100 milliseconds.
  repeatArmed_ = true;
  TClick->SetInterval(100);
  EditorButtonClick(nullptr, repeatButton_.c_str());
}

// ------------------------------------------------------------------ contents

void TFFileEditor::RefillVelocityEditors() {
  // With no current part, the velocity editors keep what they showed.
  TQSPart* part = score_->CurrentPart();
  if (!part) return;
  const TQSCursorPosition& c = QSWindow->CursorPosition;
  for (const TSideEditor& e : editors_)
    if (auto* velocity = dynamic_cast<TQSVelocityEditor*>(e.Editor)) velocity->Fill(part, c.Staff * 16 + c.Voice);
}

void TFFileEditor::RefillPlaybackEditors() {
  TQSPart* part = score_->CurrentPart();
  if (!part) return;
  const TQSCursorPosition& c = QSWindow->CursorPosition;
  for (const TSideEditor& e : editors_)
    if (auto* roll = dynamic_cast<TQSPlaybackEditor*>(e.Editor)) roll->Fill(part, c.Staff * 16 + c.Voice);
}

void TFFileEditor::SyncSideEditors() {
  for (const TSideEditor& e : editors_) {
    // Velocity and piano-roll editors, as voice editors, follow the cursor here, as does the event
    // editor.
    if (auto* voice = dynamic_cast<TQSVoiceEditor*>(e.Editor)) voice->SyncWithCursor();
    if (auto* events = dynamic_cast<TQSEventEditor*>(e.Editor)) events->SyncWithCursor();
  }
}

// Every piano roll gets the entry duration used for the notes it inserts.
void TFFileEditor::SetEntryDuration(int ticks) {
  for (const TSideEditor& e : editors_)
    if (auto* roll = dynamic_cast<TQSPlaybackEditor*>(e.Editor)) roll->SetInsertDuration(ticks);
}

// Moves the main view's cursor to the clicked measure and tick, then enters the key at the current
// entry duration.
void TFFileEditor::PlaybackInsertNote(int measure, int tick, int pitch) {
  if (!QSWindow) return;
  QSWindow->CursorPosition.Measure = measure;
  QSWindow->CursorPosition.Tick = tick;
  // Keeps the semitone within 0 to 11. Example: pitch 61 gives semitone 1 and octave 5.
  // kStepOfSemitone[1] is 0 and kBlackKey[1] is true, so a modifier is added.
  const int semitone = ((pitch % 12) + 12) % 12;
  const int octave = pitch / 12, step = kStepOfSemitone[semitone];
  TQSModifiers modifiers;
  if (kBlackKey[semitone]) modifiers.push_back(52);
  const int duration = EntryDuration ? EntryDuration() : 0;
  // Without a positive entry duration nothing is entered, though the cursor has already moved.
  if (duration <= 0) return;
  const TQSNote* entered = InsertNote(*score_, octave, step, duration, modifiers);
  // Sounds the note only when a note was entered, mouse play is on in the effects, and a ports
  // getter is set.
  if (entered && PlayHost.Effects && PlayHost.Effects->PlayMouse && PlayHost.Ports)
    // A group of one: the output closes a while after it.
    if (TMidiPorts* ports = PlayHost.Ports()) SoundPitch(*ports, pitch, 16, 3, entered);
}

// ------------------------------------------------------------------ events

void TFFileEditor::EventSelectionChanged() {
  // Updates the buttons on the docked panel and those on the floating event host, if there is one,
  // together.
  auto* events = dynamic_cast<TQSEventEditor*>(SideEditor(TSideEditorKind::Events));
  const bool chosen = events && events->HasSelection();
  for (const char* name : {"CBEditEvent", "CBDeleteEvent"}) {
    if (auto* b = dynamic_cast<TECCharButton*>(FindComponent(name))) b->SetEnabled(chosen);
    if (TCustomForm* host = SideEditorHost(TSideEditorKind::Events))
      if (auto* b = dynamic_cast<TECCharButton*>(host->FindComponent(name))) b->SetEnabled(chosen);
  }
}

// Does nothing unless the event editor is open and the dialog ends with OK and some bytes.
void TFFileEditor::CBAddEventClick() {
  auto* events = dynamic_cast<TQSEventEditor*>(SideEditor(TSideEditorKind::Events));
  if (!events) return;
  TFEventProperties dialog(nullptr, SettingsFile());
  if (dialog.ShowModal() != mrOk) return;
  // The dialog takes only whole messages of valid hexadecimal digits.
  const std::vector<uint8_t>& bytes = dialog.EventBytes();
  if (bytes.empty()) return;
  // At the musician's place, where the editor's marker stands unless it
  // follows playback.
  InsertMIDIEvent(*score_, QSWindow->CursorPosition.Tick, bytes.data(), static_cast<int>(bytes.size()));
  // The editor reloads so the new event shows.
  events->Reload();
}

void TFFileEditor::CBEditEventClick() {
  auto* events = dynamic_cast<TQSEventEditor*>(SideEditor(TSideEditorKind::Events));
  if (!events || !events->HasSelection()) return;
  TFEventProperties dialog(nullptr, SettingsFile());
  // The dialog starts from the selected event's text, and the new bytes replace that event's data.
  dialog.SetEventText(events->GetSelectedEventText());
  if (dialog.ShowModal() != mrOk) return;
  const std::vector<uint8_t>& bytes = dialog.EventBytes();
  if (bytes.empty()) return;
  events->SetSelectedEventData(bytes.data(), bytes.size());
  // Raises the score's OnChanged, if set, for the edited data.
  if (score_->OnChanged) score_->OnChanged(score_.get());
}

void TFFileEditor::CBDeleteEventClick() {
  auto* events = dynamic_cast<TQSEventEditor*>(SideEditor(TSideEditorKind::Events));
  if (!events || !events->HasSelection()) return;
  // Asks first, naming the document's title. Only Yes deletes.
  if (ShowMessageBlock(LFileEditor->GetMessage(kDeleteEventTitle),
                       Format(LFileEditor->GetMessage(kDeleteEventQuestion).c_str(), Title().c_str()),
                       kMessageQuestion, kMessageYes | kMessageNo) != mrYes)
    return;
  events->DeleteSelected();
  // The selection is gone after deleting, so edit and delete turn off again.
  EventSelectionChanged();
}

}  // namespace qs
