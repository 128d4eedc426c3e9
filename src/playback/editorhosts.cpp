/*
 * Builds the floating windows that each hold one side editor. Each subclass constructor calls
 * Build for the size and the bottom panel, AddButton once per button, and then Finish, which
 * translates the window, skins it and restores its bounds. Buttons, keys, docking and closing are
 * all forwarded to Document, the owning TQSEditorHostOwner, with the button's name, so the windows
 * hold no editing logic of their own. RegisterEditorHostForms registers a factory for each form
 * name. Each factory builds the window with no document and no settings, over a sample score and
 * its editor.
 */
#include "playback/editorhosts.h"

#include "platform/extctrls.h"
#include "platform/stdctrls.h"
#include "playback/eventeditor.h"
#include "uikit/formparts.h"
#include "playback/hiddenview.h"
#include "playback/playbackeditor.h"
#include "playback/samplescore.h"
#include "playback/velocityeditor.h"
#include "uikit/charbutton.h"
#include "uikit/language.h"

namespace qs {

TQSEditorHost::TQSEditorHost(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  // KeyPreview lets the form see a key before the focused editor does; Document->FormKeyDown may
  // change the key it is given.
  KeyPreview = true;
  SetBorderStyle(bsSizeToolWin);
  OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
    if (Document) Document->FormKeyDown(sender, key, shift);
  };
  OnShow = [this](TObject*) {
    // The editor fills the client area, so the panel is raised to stay drawn over it.
    if (panel_) panel_->BringToFront();
  };
  OnResize = [this](TObject*) {
    // This keeps the panel at the bottom edge: with a client height of 193, the 16-pixel panel
    // goes to 177.
    if (panel_) panel_->SetTop(ClientHeight() - panel_->Height());
  };
  OnClose = [this](TObject*, TCloseAction&) {
    // Without a Document, closing neither unregisters the editor nor stores the bounds.
    if (!Document) return;
    Document->RemoveEditor(editor_);
    // The bounds are stored under the form's name, the same key Finish reads back.
    StoreFormBounds(*this, settings_, Name());
  };
}

TQSEditorHost::~TQSEditorHost() = default;

void TQSEditorHost::Build(const char* name, int clientWidth, int clientHeight, const char* panelName, int panelLeft,
                          int panelTop, int panelWidth) {
  SetName(name);
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
  // The form owns the panel, and the panel is 16 high to match the buttons.
  panel_ = new TPanel(this);
  panel_->SetName(panelName);
  panel_->SetParent(this);
  panel_->SetBevelOuter(bvNone);
  panel_->SetBounds(panelLeft, panelTop, panelWidth, 16);
  panel_->SetAnchors(akLeft | akBottom);
}

TECCharButton* TQSEditorHost::AddButton(const char* name, const char* face, bool repeats) {
  auto* b = new TECCharButton(this);
  b->SetName(name);
  b->SetParent(panel_);
  // Buttons go left to right, 16 pixels each, so the third one starts at x 32.
  b->SetBounds(nextButton_, 0, 16, 16);
  nextButton_ += 16;
  b->SetFlat(true);
  b->SetCaption(face);
  b->SetShowHint(true);
  // Only the pointer to name is kept, so it must outlive the button; the subclasses pass string
  // literals.
  b->OnClick = [this, name](TObject*) {
    if (Document) Document->EditorButtonClick(this, name);
  };
  if (repeats) {
    // Repeating buttons also report press and release, so the owner can repeat while a button is
    // held; the click is still reported too.
    b->OnMouseDown = [this, name](TObject*, TMouseButton button, TShiftState shift, int, int) {
      if (Document) Document->EditorButtonMouse(this, name, true, button, shift);
    };
    b->OnMouseUp = [this, name](TObject*, TMouseButton button, TShiftState shift, int, int) {
      if (Document) Document->EditorButtonMouse(this, name, false, button, shift);
    };
  }
  return b;
}

void TQSEditorHost::Finish() {
  // The language section is "FL" plus the form name without its first letter, so "FVelocity" gives
  // "FLVelocity".
  language_ = MakeFormLanguage(this, (std::string("FL") + (Name().c_str() + 1)).c_str());
  // The frame first: the bounds kept are those of the framed window.
  ApplyToolSkin(*this, [this] { DockClick(); });
  // keptPlace_ records whether stored bounds were found and applied.
  keptPlace_ = RestoreFormBounds(*this, settings_, Name());
}

void TQSEditorHost::SetEditor(TControl* editor) {
  editor_ = editor;
  // A null editor only clears the pointer; nothing is reparented.
  if (!editor) return;
  editor->SetParent(this);
  editor->SetAlign(alClient);
  // The newly parented editor would otherwise cover the button panel.
  if (panel_) panel_->BringToFront();
}

void TQSEditorHost::DockClick() {
  if (Document) Document->DockEditor(editor_);
}

TFVelocity::TFVelocity(TComponent* owner, TSettings* settings) : TQSEditorHost(owner, settings) {
  Build("FVelocity", 649, 193, "PVelocity", 24, 176, 50);
  SetFormStyle(fsStayOnTop);
  SetColor(RGB(210, 216, 238));
  // Only the two velocity step buttons repeat while held.
  SBIncVelocity = AddButton("SBIncVelocity", "+", true);
  SBDecVelocity = AddButton("SBDecVelocity", "\xE2\x88\x92", true);
  SBAlignVelocity = AddButton("SBAlignVelocity", "/");
  Finish();
}

TFPlayback::TFPlayback(TComponent* owner, TSettings* settings) : TQSEditorHost(owner, settings) {
  Build("FPlayback", 656, 185, "PPlayback", 24, 169, 66);
  SetFormStyle(fsStayOnTop);
  SBIncSize = AddButton("SBIncSize", "+");
  SBDecSize = AddButton("SBDecSize", "\xE2\x88\x92");
  SBShiftRight = AddButton("SBShiftRight", "\xE2\x86\x92");
  SBShiftLeft = AddButton("SBShiftLeft", "\xE2\x86\x90");
  Finish();
}

TFEvent::TFEvent(TComponent* owner, TSettings* settings) : TQSEditorHost(owner, settings) {
  Build("FEvent", 705, 167, "PEvent", 63, 151, 58);
  CBAddEvent = AddButton("CBAddEvent", "+");
  CBEditEvent = AddButton("CBEditEvent", "\xE2\x80\xA6");
  CBDeleteEvent = AddButton("CBDeleteEvent", "\xC3\x97");
  CBEditEvent->SetEnabled(false);
  // Edit and delete start disabled; at first, add is the only event button enabled.
  CBDeleteEvent->SetEnabled(false);
  Finish();
}

void RegisterEditorHostForms() {
  // Each window with its editor over a short melody.
  RegisterForm("FVelocity", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    // With no owner and no settings, the window has no Document and never reads or writes its
    // bounds; the form owns the sample and the editor.
    auto form = std::make_unique<TFVelocity>(nullptr, nullptr);
    auto* sample = new TQSSampleScore(form.get());
    auto* editor = new TQSVelocityEditor(form.get());
    form->SetEditor(editor);
    editor->Fill(sample->Part(), 0);
    return form;
  });
  RegisterForm("FPlayback", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFPlayback>(nullptr, nullptr);
    auto* sample = new TQSSampleScore(form.get());
    auto* editor = new TQSPlaybackEditor(form.get());
    form->SetEditor(editor);
    editor->Fill(sample->Part(), 0);
    // The melody's keys in the middle of the window.
    editor->VertBar->SetPosition(editor->RowTop(77));
    return form;
  });
  RegisterForm("FEvent", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFEvent>(nullptr, nullptr);
    auto* sample = new TQSSampleScore(form.get());
    auto* editor = new TQSEventEditor(form.get());
    form->SetEditor(editor);
    // At the start, where two events share a tick.
    sample->View().CursorPosition.Measure = 0;
    sample->View().CursorPosition.Tick = 0;
    editor->SetScore(&sample->Score());
    return form;
  });
}

}  // namespace qs
