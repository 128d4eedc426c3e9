/*
 * A dialog that picks a WAVE format, exports the score with TQSWaveExport and shows its progress
 * and signal. Each click on a choice stores that group's checked index in the kept settings
 * section at once, and FormCreate checks the stored indices again, measures the score's play
 * length and attaches a hidden view. BBOkClick turns the checked indices into a format and runs
 * the export on the calling thread; its OnProgress pumps messages, so Stop, Cancel and closing can
 * reach the exporter through exporter_. OnSound feeds the meter and level values that the paint
 * handlers draw.
 */
#include "playback/waveexportform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/canvas.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "playback/hiddenview.h"
#include "playback/midiports.h"
#include "playback/playwalker.h"
#include "playback/waveexport.h"
#include "score/score.h"
#include "uikit/formparts.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"

namespace qs {
namespace {

// The choices last made, for the next export (stored as they were chosen).
constexpr int kAnyIndex = 1 << 20;
// The kept choices are radio-button indices, not values. Any index is accepted here, and Check
// ignores one that matches no button; CheckedIndex stores -1 when no button was checked.
struct TWaveExportFormSettings {
  static constexpr const char* kSection = "ExportWaweSettingForm";
  TWaveExportFormSettings() { LoadDefaults(*this); }
  int SampleRate, Channels, Resolution;
  void Visit(TSettingsIO& io) {
    io.Key("SampleRate", SampleRate, 2, -kAnyIndex, kAnyIndex);
    io.Key("Channels", Channels, 1, -kAnyIndex, kAnyIndex);
    io.Key("Resolution", Resolution, 1, -kAnyIndex, kAnyIndex);
  }
};
constexpr int kLevelMax = 65535;
constexpr TColor kSignal = RGB(0, 255, 0);

// Minutes wrap at the hour: 125000 ms gives 02:05, and so does 3725000 ms.
std::string MinutesSeconds(double ms) {
  const long seconds = static_cast<long>(ms / 1000);
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld", (seconds / 60) % 60, seconds % 60);
  return text;
}

// A group of exclusive choices: the frame and one button a line (the
// captions come from the language file).
TGroupBox* MakeChoices(TWinControl* parent, const char* name, int left, int top, int width,
                       std::initializer_list<const char*> items, std::vector<TRadioButton*>& buttons) {
  // The frame grows 22 pixels per choice, so five choices make it 134 high. Each button's top
  // comes from how many buttons the vector already holds, so each group needs its own vector,
  // empty on entry.
  auto* group = Make<TGroupBox>(parent, name, left, top, width, 24 + 22 * static_cast<int>(items.size()));
  for (const char* item : items) {
    // Owned by the form, so that its translation finds them by name.
    auto* button = Make<TRadioButton>(parent, group, item, 10, 20 + 22 * static_cast<int>(buttons.size()),
                                      width - 20, 20);
    button->SetTabStop(true);
    buttons.push_back(button);
  }
  return group;
}

// Returns -1 when no button is checked; callers that need a value clamp that to 0.
int CheckedIndex(const std::vector<TRadioButton*>& buttons) {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->Checked()) return static_cast<int>(i);
  return -1;
}

void Check(const std::vector<TRadioButton*>& buttons, int index) {
  if (index >= 0 && index < static_cast<int>(buttons.size())) buttons[static_cast<size_t>(index)]->SetChecked(true);
}

}  // namespace

TFExportWaveSettings::TFExportWaveSettings(TComponent* owner, TSettings* settings, TQSScore* score,
                                           std::string fileName)
    : TForm(owner), settings_(settings), score_(score), fileName_(std::move(fileName)) {
  SetName("FExportWaveSettings");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(424);
  SetClientHeight(236);
  RGSampleRate = MakeChoices(this, "RGSampleRate", 8, 8, 120,
                             {"RBRate11", "RBRate22", "RBRate32", "RBRate44", "RBRate48"}, SampleRates);
  RGChannels = MakeChoices(this, "RGChannels", 136, 8, 112, {"RBMono", "RBStereo"}, Channels);
  RGResolution = MakeChoices(this, "RGResolution", 136, 78, 112, {"RB8Bit", "RB16Bit"}, Resolutions);
  MakeControls(*this, {
      Row(LInput, "LInput", 258, 8, 158, 16),
      Row(CBInputDevices, "CBInputDevices", 258, 26, 158, 22),
      Row(TBLeftVolume, "TBLeftVolume", 258, 54, 26, 94),
      Row(TBRightVolume, "TBRightVolume", 286, 54, 26, 94),
      Row(PLeftVolume, "PLeftVolume", 316, 56, 10, 90),
      Row(PRightVolume, "PRightVolume", 330, 56, 10, 90),
      Row(PMeter, "PMeter", 346, 56, 70, 90),
      Row(TBPlay, "TBPlay", 8, 156, 408, 28),
      Row(LStartTime, "LStartTime", 12, 184, 60, 16),
      Row(LEndTime, "LEndTime", 356, 184, 60, 16),
  });
  // Save and Stop share one place, and only one of them is shown at a time (see BBOkClick).
  BBOk = MakeOkButton(this, 258, 204);
  MakeControls(*this, {Row(BBStop, "BBStop", 258, 204, 75, 25)});
  BBCancel = MakeCancelButton(this, 341, 204);
  ShapeLevelControls();
  ShapeProgressControls();
  FLExportWave = MakeFormLanguage(this, "FLExportWave");
  CBInputDevices->SetItems(TStringList{BuiltInSynthesizerCaption()});
  CBInputDevices->SetItemIndex(0);
  ConnectHandlers();
  ApplySkinTemplate(*this, skinkind::Normal);
  FormCreate();
}

// Position 0 is full level; BBOkClick reads the gain back as (kLevelMax - position) / kLevelMax.
void TFExportWaveSettings::ShapeLevelControls() {
  CBInputDevices->SetStyle(csDropDownList);
  for (TTrackBar* bar : {TBLeftVolume, TBRightVolume}) {
    bar->SetOrientation(trVertical);
    bar->SetMax(kLevelMax);
    bar->SetFrequency(kLevelMax / 8);
    bar->SetPageSize(kLevelMax / 16);
    bar->SetPosition(0);  // the bar shows the level upside down: the top is full
  }
  // The built-in synthesizer is one source with one level for both sides.
  TBRightVolume->Hide();
}

// The time line of the export, and Stop in Save's place while it runs.
void TFExportWaveSettings::ShapeProgressControls() {
  TBPlay->SetEnabled(false);
  LStartTime->SetCaption("00:00");
  LEndTime->SetAlignment(taRightJustify);
  LEndTime->SetCaption("00:00");
  BBStop->Hide();
}

void TFExportWaveSettings::ConnectHandlers() {
  PLeftVolume->OnPaint = [this](TObject*) { PaintLevel(PLeftVolume, lastLeft_); };
  PRightVolume->OnPaint = [this](TObject*) { PaintLevel(PRightVolume, lastRight_); };
  PMeter->OnPaint = [this](TObject*) { PaintMeter(); };
  // Each click reloads the kept section, so the other two stored choices stay as they are, then
  // writes this group's checked index into it. The buttons reference points to one of the form's
  // own vectors, which live as long as the buttons.
  auto stores = [this](const std::vector<TRadioButton*>& buttons, int TWaveExportFormSettings::*field) {
    for (TRadioButton* button : buttons)
      button->OnClick = [this, &buttons, field](TObject*) {
        if (settings_) {
          auto kept = LoadSection<TWaveExportFormSettings>(settings_);
          kept.*field = CheckedIndex(buttons);
          settings_->StoreField(kept, kept.*field);
        }
        ShowChannels();
      };
  };
  stores(SampleRates, &TWaveExportFormSettings::SampleRate);
  stores(Channels, &TWaveExportFormSettings::Channels);
  stores(Resolutions, &TWaveExportFormSettings::Resolution);
  BBOk->OnClick = [this](TObject*) { BBOkClick(); };
  BBStop->OnClick = [this](TObject*) { BBStopClick(); };
  // Closing while the export runs ends it; its file is not kept.
  OnClose = [this](TObject*, TCloseAction&) { BBStopClick(); };
  // As with closing, Cancel only ends a running export; while none runs, BBStopClick does nothing.
  BBCancel->OnClick = [this](TObject*) { BBStopClick(); };
}

TFExportWaveSettings::~TFExportWaveSettings() {
  FormDestroy();
  // The hidden view exists only when a score was given, and it is detached from that score here.
  if (view_ && score_) score_->DetachWindow(view_.get());
}

int TFExportWaveSettings::SampleRateIndex() const { return CheckedIndex(SampleRates); }
int TFExportWaveSettings::ChannelsIndex() const { return CheckedIndex(Channels); }
int TFExportWaveSettings::ResolutionIndex() const { return CheckedIndex(Resolutions); }

void TFExportWaveSettings::FormCreate() {
  const auto kept = LoadSection<TWaveExportFormSettings>(settings_);
  const int rate = kept.SampleRate, channels = kept.Channels, resolution = kept.Resolution;
  // Only the position comes back: the window keeps its own size.
  RestoreFormPlace(*this, settings_, TWaveExportFormSettings::kSection);
  // A stored index that matches no button leaves that group unchecked; BBOkClick then falls back
  // to the group's first choice.
  Check(SampleRates, rate);
  Check(Channels, channels);
  Check(Resolutions, resolution);
  ShowChannels();
  if (score_) {
    // The length the export writes: the score played through as playback
    // times it, which a tempo mark within a measure or a jump can make
    // differ from the layout's total.
    score_->SettleBeforeReading();
    const double length = LaidOutPlayLengthMs(*score_);
    // The time line counts tenths of a second: 95000 ms gives a range of 950.
    TBPlay->SetMax(static_cast<int>(length) / 100);
    LEndTime->SetCaption(MinutesSeconds(length));
    // This is the view that Save plays through; without a score none is made, and BBOkClick
    // returns at once.
    view_ = std::make_unique<TQSHiddenView>();
    score_->AttachWindow(view_.get());
  } else {
    TBPlay->SetMax(0);
  }
}

void TFExportWaveSettings::FormDestroy() {
  StoreFormBounds(*this, settings_, TWaveExportFormSettings::kSection);
}

// Index 1 of the channel group is stereo, the only case with a right-side level bar.
void TFExportWaveSettings::ShowChannels() { PRightVolume->SetVisible(ChannelsIndex() == 1); }

void TFExportWaveSettings::BBOkClick() {
  // exporter_ stays set for as long as Run runs; because OnProgress pumps messages, this check
  // keeps a second Save from starting an export inside the first.
  if (!view_ || exporter_) return;
  TQSWaveFormat format;
  // Indices become values here: rate index 3 gives 44100 Hz, channel index 0 gives one channel,
  // and resolution index 1 gives 1 × 8 + 8 = 16 bits; bits_ sets PaintMeter's scale.
  format.SampleRate = kWaveSampleRates[std::max(SampleRateIndex(), 0)];
  format.Channels = std::max(ChannelsIndex(), 0) + 1;
  format.BitsPerSample = std::max(ResolutionIndex(), 0) * 8 + 8;
  bits_ = format.BitsPerSample;
  TQSWaveExport exporter(*view_, format);
  // A bar position of 16383 gives a gain of 49152 / 65535, about 0.75.
  exporter.Gain = double(kLevelMax - TBLeftVolume->Position()) / kLevelMax;
  exporter.OnSound = [this](const float* left, const float* right, int frames) { Sound(left, right, frames); };
  // Every tenth of a second of the score the window shows the progress and
  // takes its input (Stop, Cancel).
  double shown = -1;
  exporter.OnProgress = [&](double ms) {
    // OnProgress comes after every step; with 10 ms steps, only the calls at 100, 200, 300 ms and
    // so on redraw the window and take input.
    if (ms - shown < 100) return;
    shown = ms;
    TBPlay->SetPosition(static_cast<int>(ms) / 100);
    LStartTime->SetCaption(MinutesSeconds(ms));
    PMeter->Invalidate();
    PLeftVolume->Invalidate();
    PRightVolume->Invalidate();
    Application().ProcessMessages();
  };
  view_->CursorPosition = TQSCursorPosition{};
  // This points at a local object, so it is cleared again below, before the exporter goes out of
  // scope.
  exporter_ = &exporter;
  BBOk->Hide();
  BBStop->Show();
  TQSWaveResult result = TQSWaveResult::WriteFailed;
  try {
    // Run throws for a format it does not support, and that case ends here as WriteFailed.
    result = exporter.Run(fileName_);
  } catch (const std::exception&) {
  }
  exporter_ = nullptr;
  BBStop->Hide();
  BBOk->Show();
  switch (result) {
    case TQSWaveResult::Saved: SetModalResult(mrOk); break;
    case TQSWaveResult::Stopped:
    // Stopped and NoScore leave the dialog open without a message.
    case TQSWaveResult::NoScore: break;
    case TQSWaveResult::NoSynthesizer:
    case TQSWaveResult::NothingToPlay:
      ShowMessageBlock(Caption(), FLExportWave->GetMessage(result == TQSWaveResult::NoSynthesizer ? 1 : 3),
                       kMessageWarning, kMessageOk);
      break;
    case TQSWaveResult::WriteFailed: {
      std::string text = FLExportWave->GetMessage(2);
      // Only the first %s in the language file's message is replaced by the file name.
      if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, fileName_);
      ShowMessageBlock(Caption(), text, kMessageWarning, kMessageOk);
      break;
    }
  }
}

void TFExportWaveSettings::BBStopClick() {
  if (exporter_) exporter_->Stop();
}

void TFExportWaveSettings::Sound(const float* left, const float* right, int frames) {
  if (frames <= 0) return;
  // Keeps one mixed sample per pixel column: with 441 frames and a 70-pixel meter, only the last
  // 70 frames are appended, and older samples are trimmed so 70 remain. The block's last frame
  // feeds the level bars.
  const int columns = std::max(PMeter->Width(), 1);
  // The newest frames, one per column, in order.
  for (int i = std::max(0, frames - columns); i < frames; ++i) {
    meter_.push_back((left[i] + right[i]) / 2);
  }
  if (meter_.size() > size_t(columns)) meter_.erase(meter_.begin(), meter_.end() - columns);
  lastLeft_ = left[frames - 1];
  lastRight_ = right[frames - 1];
}

void TFExportWaveSettings::PaintLevel(TGraphicControl* bar, float value) {
  TCanvas& c = bar->Canvas();
  const int h = bar->Height(), w = bar->Width();
  // A height of 90 and a value of -0.5 put the top at 45, so the lower half is green; magnitudes
  // above 1 fill the whole bar.
  const int top = h - static_cast<int>(std::lround(std::min(1.0f, std::fabs(value)) * h));
  c.Brush().Color = clWhite;
  c.FillRect(TRect{0, 0, w, top});
  c.Brush().Color = kSignal;
  c.FillRect(TRect{0, top, w, h});
}

void TFExportWaveSettings::PaintMeter() {
  TCanvas& c = PMeter->Canvas();
  const int w = PMeter->Width(), h = PMeter->Height();
  c.Brush().Color = clBlack;
  c.FillRect(TRect{0, 0, w, h});
  if (meter_.empty()) return;
  // The signal as a band around the middle: the upper edge from the left,
  // the lower edge back from the right, at the scale of the sample size.
  const double scale = bits_ == 8 ? 127 * 0.25 : 32767 * 0.001;
  std::vector<TPoint> points(2 * meter_.size());
  for (size_t i = 0; i < meter_.size(); ++i) {
    const int a = static_cast<int>(std::lround(std::fabs(meter_[i]) * scale));
    points[i] = TPoint{static_cast<int>(i) + 1, h / 2 - a};
    points[points.size() - 1 - i] = TPoint{static_cast<int>(i) + 1, h / 2 + a};
  }
  c.Pen().Color = kSignal;
  c.Pen().Width = 1;
  c.Brush().Color = kSignal;
  c.Polygon(points);
}

void RegisterExportWaveForms() {
  RegisterForm("FExportWaveSettings", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    // Made with no owner, settings, score or file name; with no score, FormCreate makes no view,
    // so Save does nothing.
    return std::make_unique<TFExportWaveSettings>(nullptr, nullptr, nullptr, "");
  });
}

}  // namespace qs
