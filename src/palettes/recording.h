#pragma once
// The Recording page: what recorded notes become (the quantisation value,
// notes or rests, chords, blank and drum notes, tuplets, tremolos, dots)
// and how recording runs (real time, metronome, two hands). The program's
// main window keeps the recording settings: the page tells it through its
// events. The page is one window at a time, reached through Instance(); it
// is made when recording starts and freed when it ends.
#include <cstdint>
#include <functional>

#include "palettes/palette.h"
#include "palettes/toolpage.h"
#include "uikit/settings.h"

namespace qs {

class TCanvas;
class TECCharButton;
class TUpDown;

class TFRecording : public TQSToolPage, public TPalette {
 public:
  // The recording settings as the settings file holds them (the
  // defaults without one).
  TFRecording(TComponent* owner, const TPaletteContext& context);
  // record: the settings shown; the drum style and the counts are kept in
  // context's settings file (nothing is kept without one).
  TFRecording(TComponent* owner, const TPaletteContext& context, const TRecordingSettings& record);
  ~TFRecording() override;
  const char* ClassName() const override { return "TFRecording"; }
  // The page while it exists, else null.
  static TFRecording* Instance();

  // The page enters nothing into the score: the view shows no tool.
  TCustomForm& Form() override { return *this; }
  void ApplyTool() override {}
  void ResetToDefaults() override {}
  bool InsertToolItem(TQSWindow&, TInsertFrom) override { return false; }

  // The page's keys, as its buttons show them: Esc, 1-7, E O H R, N P, U,
  // T J K M and the numeric + and -. True when the key was the page's.
  bool PageKey(uint16_t key);
  bool PageKey(uint16_t key, uint16_t shift, uint16_t prefix) override;

  int DrumStyle() const { return record_.DrumStyle; }
  // A drum style chosen in the drum style chooser: kept, and the drum note
  // button goes down.
  void SetDrumStyle(int index);

  std::function<void(int ticks)> OnSetRecordQuantize;
  std::function<void(bool)> OnSetRecordRealTime;
  std::function<void(bool)> OnSetRecordMetronome;
  std::function<void(bool)> OnSetTwoHands;
  std::function<void()> OnEndRecordChord;
  // The drop button beside the drum note: the main window opens the drum
  // style chooser below it, marks DrumStyle() and hands the choice to
  // SetDrumStyle.
  std::function<void(TECCharButton* below)> OnChooseDrumStyle;
  // Draws drum style index on the drum note button's face; answers false
  // for an index the drum styles do not have (the button then shows its
  // plain face). Set by the program once the Notes palette's drum styles
  // are known.
  static std::function<bool(TCanvas& canvas, const TRect& face, int index)> DrumStylePainter;

  TECCharButton *CBWholeNote = nullptr, *CBNote2 = nullptr, *CBNote4 = nullptr, *CBNote8 = nullptr,
                *CBNote16 = nullptr, *CBNote32 = nullptr, *CBNote64 = nullptr;
  TECCharButton *CBChord = nullptr, *CBNote = nullptr, *CBPause = nullptr, *CBBlankNote = nullptr,
                *CBDrumNote = nullptr, *CBDrumStyles = nullptr, *CBTreole = nullptr, *CBTremolo = nullptr,
                *CBDot = nullptr, *CBDoubleDot = nullptr, *CBMetronome = nullptr, *CBRealTime = nullptr,
                *CBTwoHands = nullptr;
  TUpDown* UDTreole = nullptr;
  TUpDown* UDTremolo = nullptr;

 private:
  void MakeButtons();
  void MakeFaces();
  void ShowSettings();
  void HookHandlers();
  void CBNote4Click();
  void UpdateEnabled();
  // Writes one field of the section to the settings file.
  void Keep(int& field, int value);
  TRecordingSettings record_;
};

// The page's form for the form tools.
void RegisterRecordingForms();

}  // namespace qs
