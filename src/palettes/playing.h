#pragma once
// The Playing page: the elapsed and the total time of playback, and the
// switch of playback's metronome. The page is one window at a time,
// reached through Instance(); it is made when playback starts and freed
// when it ends.
#include <cstdint>
#include <functional>

#include "palettes/palette.h"
#include "palettes/toolpage.h"

namespace qs {

class TECCharButton;
class TLabel;

class TFPlaying : public TQSToolPage, public TPalette {
 public:
  // The metronome as the settings file holds it (off without one).
  TFPlaying(TComponent* owner, const TPaletteContext& context);
  TFPlaying(TComponent* owner, const TPaletteContext& context, bool metronome);
  ~TFPlaying() override;
  const char* ClassName() const override { return "TFPlaying"; }
  static TFPlaying* Instance();

  // The page enters nothing into the score: the view shows no tool.
  TCustomForm& Form() override { return *this; }
  void ApplyTool() override {}
  void ResetToDefaults() override {}
  bool InsertToolItem(TQSWindow&, TInsertFrom) override { return false; }

  // O switches the metronome. True when the key was the page's.
  bool PageKey(uint16_t key);
  bool PageKey(uint16_t key, uint16_t shift, uint16_t prefix) override;

  // Milliseconds as hours, minutes and seconds.
  void ShowFullTime(double ms);
  void ShowPlayTime(double ms);
  std::function<void(bool)> OnSetPlayMetronome;

  TECCharButton* CBMetronome = nullptr;
  TLabel* LPlayTime = nullptr;
  TLabel* LFullTime = nullptr;
};

// The page's form for the form tools.
void RegisterPlayingForms();

}  // namespace qs
