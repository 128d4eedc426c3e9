/*
 * Shows playback's elapsed and total times and a metronome toggle whose clicks are passed on to
 * OnSetPlayMetronome. The two-argument constructor reads the metronome from the stored play
 * settings and delegates to the full one. The pointer each constructor sets is what Instance
 * returns until that page is destroyed.
 */
#include "palettes/playing.h"

#include "platform/extctrls.h"
#include "platform/stdctrls.h"
#include "score/helpers.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/settings.h"

namespace qs {
namespace {

TFPlaying* playingPage = nullptr;

}  // namespace

TFPlaying::TFPlaying(TComponent* owner, const TPaletteContext& context)
    : TFPlaying(owner, context, LoadSection<TPlaySettings>(context.Settings).PlayMetronome) {}

TFPlaying::TFPlaying(TComponent* owner, const TPaletteContext& context, bool metronome)
    : TQSToolPage(owner, context.Settings, "FPlaying") {
  playingPage = this;
  SetClientWidth(180);
  SetClientHeight(40);
  CBMetronome = MakeButton("CBMetronome", 4, 5);
  CBMetronome->SetCaption("O");
  CBMetronome->SetGroupIndex(12);
  CBMetronome->SetAllowAllUp(true);
  // The handler is attached only after Finish, so setting the start state here reports nothing.
  CBMetronome->SetDown(metronome);
  LPlayTime = Make<TLabel>(PClient, "LPlayTime", 40, 4, 64, 16);
  LPlayTime->SetCaption("00:00:00");
  LFullTime = Make<TLabel>(PClient, "LFullTime", 40, 22, 64, 16);
  LFullTime->SetCaption("00:00:00");
  Finish();
  CBMetronome->OnClick = [this](TObject*) {
    if (OnSetPlayMetronome) OnSetPlayMetronome(CBMetronome->Down());
  };
}

TFPlaying::~TFPlaying() {
  // A newer page may already hold the pointer; it is cleared only when it is still this page.
  if (playingPage == this) playingPage = nullptr;
}

TFPlaying* TFPlaying::Instance() { return playingPage; }

bool TFPlaying::PageKey(uint16_t key, uint16_t shift, uint16_t prefix) {
  (void)shift, (void)prefix;
  return PageKey(key);
}

bool TFPlaying::PageKey(uint16_t key) {
  if (key != 'O') return false;
  // The key runs the same click handler as the mouse, so the listener hears the change.
  CBMetronome->SetDown(!CBMetronome->Down());
  if (CBMetronome->OnClick) CBMetronome->OnClick(CBMetronome);
  return true;
}

// The fractional part of the milliseconds is dropped before formatting.
void TFPlaying::ShowFullTime(double ms) { LFullTime->SetCaption(MsToTimeStr(static_cast<int64_t>(ms))); }
void TFPlaying::ShowPlayTime(double ms) { LPlayTime->SetCaption(MsToTimeStr(static_cast<int64_t>(ms))); }

void RegisterPlayingForms() {
  RegisterForm("FPlaying", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    // Sample times give the registered form something to show.
    auto form = std::make_unique<TFPlaying>(nullptr, TPaletteContext{}, true);
    form->ShowFullTime(185000);
    form->ShowPlayTime(62000);
    return form;
  });
}

}  // namespace qs
