/*
 * Lists and opens MIDI devices through RtMidi's ALSA sequencer backend, alongside the built-in
 * synthesizer and two test devices. CreateMidiOutput picks a TMidiOutput subclass by device name.
 * The base class's Open, Close, PutShort and PutLong take its lock and call the subclass's DoOpen,
 * DoClose, SendShort and SendSysEx. Volume is applied as the synthesizer's gain or, where
 * ScalesLevels holds, by rescaling channel volume messages. TMidiInput opens a sequencer port
 * whose callback queues timed channel messages after Start, for TakeEvent to take.
 */
#include "playback/midiports.h"

#include <algorithm>
#include <cstdio>

#include <rtmidi/RtMidi.h>

#include <filesystem>

#include "platform/paths.h"
#include "playback/messages.h"
#include "playback/playwalker.h"
#include "playback/synthesizer.h"
#include "uikit/language.h"

namespace qs {

// The built-in synthesizer's device name stays in English whatever the language: device names are
// compared with it, and BuiltInSynthesizerCaption gives the caption that is shown.
const char* const kBuiltInSynthesizer = "Built-in synthesizer";

std::string BuiltInSynthesizerCaption() {
  // The WAVE export's language file holds the name (its first message).
  return LanguageMessage("FExportWaveSettings", 0, kBuiltInSynthesizer);
}
const char* const kTestMidiInput = "Test input";
const char* const kTestMidiOutput = "Test output";

namespace {

// Names the program's ALSA client. Its own ports' names begin with this name, which is how
// PortNames and FindPort tell them apart.
constexpr const char* kClientName = platform::kProgramTitle;

// Without the ALSA sequencer device there are no ports; asking RtMidi
// would only fill the console with the libraries' complaints.
bool SequencerPresent() {
  std::error_code error;
  return std::filesystem::exists("/dev/snd/seq", error);
}

// RtMidi reports warnings on the console unless told where to.
void QuietErrors(RtMidi& midi) {
  midi.setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
}

template <class T>
std::vector<std::string> PortNames() {
  std::vector<std::string> names;
  if (!SequencerPresent()) return names;
  try {
    T midi(RtMidi::LINUX_ALSA, kClientName);
    QuietErrors(midi);
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      std::string name = midi.getPortName(i);
      // The program's own ports are no devices to play to or record from.
      if (!name.empty() && name.rfind(kClientName, 0) != 0) names.push_back(std::move(name));
    }
  } catch (...) {
    // No ALSA sequencer: no ports.
  }
  return names;
}

template <class T>
int FindPort(T& midi, const std::string& device) {
  // An empty device name takes the first port not belonging to the program's own client, and any
  // other name needs an exact match; -1 when none fits.
  const unsigned count = midi.getPortCount();
  for (unsigned i = 0; i < count; ++i)
    if (device.empty() ? midi.getPortName(i).rfind(kClientName, 0) != 0 : midi.getPortName(i) == device)
      return static_cast<int>(i);
  return -1;
}

// The results of DoOpen and Open, where 0 means success, which Open tests for.
enum TPortError { kNoError = 0, kNoDevice = 1, kOpenFailed = 2, kNoSound = 3 };

class TSynthOutput : public TMidiOutput {
 public:
  std::string Device() const override { return kBuiltInSynthesizer; }

 protected:
  int DoOpen() override {
    TQSSynthesizer& synth = TQSSynthesizer::Shared();
    // Without a loaded synthesizer there is no sound, and nothing is reported here.
    if (!synth.Ready()) return kNoSound;
    std::string error;
    if (!synth.StartAudio(error)) {
      ReportPlaybackProblem(TPlaybackMessage::NoAudioOutput, error);
      return kNoSound;
    }
    return kNoError;
  }
  // The synthesizer stays loaded (the port closes after every pause, and
  // loading the sound font takes long), but its audio output closes with
  // the port: open, it renders silence for as long as the program runs.
  void DoClose() override {
    TQSSynthesizer& synth = TQSSynthesizer::Shared();
    synth.AllNotesOff();
    synth.StopAudio();
  }
  void SendShort(const uint8_t* message, size_t size) override { TQSSynthesizer::Shared().Short(message, size); }
  void SendSysEx(const uint8_t* data, size_t size) override { TQSSynthesizer::Shared().SysEx(data, size); }
  // The gain scales linearly with the volume: 65535 gives kOwnGain, and 32768 gives about half of
  // it.
  void ApplyVolume(int volume) override { TQSSynthesizer::Shared().SetGain(TQSSynthesizer::kOwnGain * volume / 65535); }
  // The gain already carries the volume, so channel volume messages pass through unscaled.
  bool ScalesLevels() const override { return false; }
};

class TSequencerOutput : public TMidiOutput {
 public:
  explicit TSequencerOutput(std::string device) : device_(std::move(device)) {}
  std::string Device() const override { return device_; }

 protected:
  int DoOpen() override {
    // Without the sequencer device no port can be found, so this is reported in the same way as a
    // port that fails to open.
    if (!SequencerPresent()) {
      ReportPlaybackProblem(TPlaybackMessage::OutputPortFailed, device_);
      return kNoDevice;
    }
    try {
      out_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
      QuietErrors(*out_);
      const int port = FindPort(*out_, device_);
      if (port < 0) {
        out_.reset();
        ReportPlaybackProblem(TPlaybackMessage::OutputPortFailed, device_);
        return kNoDevice;
      }
      // The program's side of the connection is named with the client name followed by " out".
      out_->openPort(static_cast<unsigned>(port), std::string(kClientName) + " out");
      if (out_->isPortOpen()) return kNoError;
    } catch (...) {
    }
    // Reached when the port did not open or RtMidi threw; the partly made client is dropped.
    out_.reset();
    ReportPlaybackProblem(TPlaybackMessage::OutputPortFailed, device_);
    return kOpenFailed;
  }
  void DoClose() override {
    if (!out_) return;
    // Notes still sounding on the device end with the port.
    for (uint8_t channel = 0; channel < 16; ++channel) {
      // All Notes Off goes to each of the 16 channels while out_ still exists, because Send skips
      // when it is null.
      const uint8_t off[] = {static_cast<uint8_t>(midi::Controller | channel), midi::CtlAllNotesOff, 0};
      Send(off, sizeof off);
    }
    out_.reset();
  }
  void SendShort(const uint8_t* message, size_t size) override { Send(message, size); }
  void SendSysEx(const uint8_t* data, size_t size) override { Send(data, size); }

 private:
  void Send(const uint8_t* data, size_t size) {
    try {
      if (out_) out_->sendMessage(data, size);
    } catch (...) {
      // A device that went away loses the message.
    }
  }
  std::string device_;
  std::unique_ptr<RtMidiOut> out_;
};

class TTestOutput : public TMidiOutput {
 public:
  std::string Device() const override { return kTestMidiOutput; }

 protected:
  int DoOpen() override { return kNoError; }
  void DoClose() override {}
  void SendShort(const uint8_t* message, size_t size) override { Write(message, size); }
  void SendSysEx(const uint8_t* data, size_t size) override { Write(data, size); }

 private:
  static void Write(const uint8_t* data, size_t size) {
    std::string line = "MIDI out:";
    char byte[4];
    for (size_t i = 0; i < size; ++i) {
      std::snprintf(byte, sizeof byte, " %02X", data[i]);
      line += byte;
    }
    line += '\n';
    // One write a line, so that lines of several threads stay whole.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
};

}  // namespace

std::vector<std::string> MidiOutputDevices() {
  // The built-in synthesizer always comes first, even when no sequencer is present.
  std::vector<std::string> names{kBuiltInSynthesizer};
  for (std::string& name : PortNames<RtMidiOut>()) names.push_back(std::move(name));
  return names;
}

std::vector<std::string> MidiInputDevices() { return PortNames<RtMidiIn>(); }

std::unique_ptr<TMidiOutput> CreateMidiOutput(const std::string& device) {
  // An empty name means the built-in synthesizer. Any unknown name becomes a sequencer output,
  // whose Open reports the device if it is missing.
  if (device.empty() || device == kBuiltInSynthesizer) return std::make_unique<TSynthOutput>();
  if (device == kTestMidiOutput) return std::make_unique<TTestOutput>();
  return std::make_unique<TSequencerOutput>(device);
}

// ---------------------------------------------------------------- output

int TMidiOutput::Open() {
  std::lock_guard lock(lock_);
  // Opening an output that is already open returns 0 without calling DoOpen again.
  if (open_) return 0;
  error_ = DoOpen();
  open_ = error_ == 0;
  // A volume set while the output was closed reaches the device on opening; full volume (65535)
  // needs no messages.
  if (open_ && volume_ != 65535) ApplyVolume(volume_);
  return error_;
}

void TMidiOutput::SetVolume(int volume) {
  std::lock_guard lock(lock_);
  volume = std::clamp(volume, 0, 65535);
  if (volume == volume_) return;
  volume_ = volume;
  if (open_) ApplyVolume(volume_);
}

namespace {

// Rounds to nearest: level 100 at volume 32768 gives (3276800 + 32767) / 65535 = 50, and at volume
// 65535 every level stays the same.
uint8_t ScaledLevel(uint8_t level, int volume) { return static_cast<uint8_t>((level * volume + 32767) / 65535); }

}  // namespace

void TMidiOutput::ApplyVolume(int volume) {
  // Few devices take the General MIDI master volume; every one takes the
  // channel volume.
  for (uint8_t channel = 0; channel < 16; ++channel) {
    // Each channel gets its last unscaled level, as SendChannel stored it, scaled to the new
    // volume.
    const uint8_t message[] = {static_cast<uint8_t>(midi::Controller | channel), midi::CtlVolume,
                               ScaledLevel(levels_[channel], volume)};
    SendShort(message, sizeof message);
  }
}

void TMidiOutput::SendChannel(const uint8_t* message, size_t size) {
  // Only a three-byte channel volume message on an output that scales levels is rewritten. The
  // unscaled level is kept so that a later SetVolume can rescale it.
  if (size == 3 && (message[0] & 0xF0) == midi::Controller && message[1] == midi::CtlVolume && ScalesLevels()) {
    levels_[message[0] & 0x0F] = message[2];
    const uint8_t scaled[] = {message[0], message[1], ScaledLevel(message[2], volume_)};
    SendShort(scaled, sizeof scaled);
    return;
  }
  SendShort(message, size);
}

void TMidiOutput::Close() {
  std::lock_guard lock(lock_);
  if (!open_) return;
  DoClose();
  open_ = false;
}

bool TMidiPortState::IsOpen() const {
  std::lock_guard lock(lock_);
  return open_;
}

int TMidiPortState::ErrorCode() const {
  std::lock_guard lock(lock_);
  return error_;
}

void TMidiOutput::PutShort(uint8_t status, uint8_t data1, uint8_t data2) {
  // Only channel statuses (80..EF) are sent; data bytes and system statuses are dropped.
  if (status < 0x80 || status >= 0xF0) return;
  // Data bytes are masked to seven bits, and the size sent depends on the status's kind, so a kind
  // that has one data byte does not send data2.
  const uint8_t message[] = {status, static_cast<uint8_t>(data1 & 0x7F), static_cast<uint8_t>(data2 & 0x7F)};
  std::lock_guard lock(lock_);
  if (open_) SendChannel(message, 1 + static_cast<size_t>(midi::ChannelDataBytes(status)));
}

void TMidiOutput::PutLong(const uint8_t* data, size_t size) {
  std::lock_guard lock(lock_);
  if (!open_) return;
  // The bytes are split into messages. Channel messages go through SendChannel, so their volume is
  // scaled, and system-exclusive ones go to SendSysEx.
  midi::SplitEventBytes(
      data, size, [&](const uint8_t* m, size_t n) { SendChannel(m, n); },
      [&](const uint8_t* m, size_t n) { SendSysEx(m, n); });
}

// ----------------------------------------------------------------- input

struct TMidiInput::TPort {
  std::unique_ptr<RtMidiIn> In;
};

TMidiInput::TMidiInput(std::string device) : Device(std::move(device)), port_(std::make_unique<TPort>()) {}

// Closing stops RtMidi's callback, which holds a pointer to this object.
TMidiInput::~TMidiInput() { Close(); }

namespace {

// Opens the sequencer input port of the device (the first one for an
// empty name) with its messages going to input.
int OpenSequencerInput(TMidiInput& input, std::unique_ptr<RtMidiIn>& result) {
  if (!SequencerPresent()) return kNoDevice;
  try {
    auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
    QuietErrors(*in);
    const int port = FindPort(*in, input.Device);
    if (port < 0) return kNoDevice;
    // System-exclusive, timing clock and active sensing never arrive.
    in->ignoreTypes(true, true, true);
    in->setCallback(
        [](double delta, std::vector<unsigned char>* message, void* self) {
          if (message && !message->empty())
            static_cast<TMidiInput*>(self)->Receive(message->data(), message->size(), delta);
        },
        &input);
    in->openPort(static_cast<unsigned>(port), std::string(kClientName) + " in");
    if (!in->isPortOpen()) return kOpenFailed;
    result = std::move(in);
    return kNoError;
  } catch (...) {
    return kOpenFailed;
  }
}

}  // namespace

int TMidiInput::Open() {
  {
    std::lock_guard lock(lock_);
    // The lock is held only for the checks and the state updates; the port is opened without it.
    if (open_) return 0;
  }
  const int error = Device == kTestMidiInput ? kNoError : OpenSequencerInput(*this, port_->In);
  // An empty device name with no port means there is nothing to record from; any other failure
  // names the device.
  if (error == kNoDevice && Device.empty())
    ReportPlaybackProblem(TPlaybackMessage::NoInputPort);
  else if (error != kNoError)
    ReportPlaybackProblem(TPlaybackMessage::InputPortFailed, Device);
  std::lock_guard lock(lock_);
  error_ = error;
  open_ = error == kNoError;
  // Messages are dropped until Start, and events from an earlier session are cleared.
  started_ = false;
  events_.clear();
  return error;
}

void TMidiInput::Start() {
  std::lock_guard lock(lock_);
  started_ = true;
  // Times count from 0 at Start by summing RtMidi's deltas.
  clockMs_ = 0;
}

void TMidiInput::Close() {
  // Closing waits for RtMidi's thread, which may be in Receive: not under
  // the lock.
  if (port_->In) {
    try {
      // A failure while closing is ignored, and the port is freed regardless.
      port_->In->closePort();
    } catch (...) {
    }
    port_->In.reset();
  }
  std::lock_guard lock(lock_);
  open_ = started_ = false;
  events_.clear();
}

void TMidiInput::Receive(const uint8_t* message, size_t size, double deltaSeconds) {
  // Empty messages, messages that begin with a data byte, and system messages are dropped.
  if (size == 0 || message[0] < 0x80 || message[0] >= 0xF0) return;
  {
    std::lock_guard lock(lock_);
    if (!started_) return;
    if (deltaSeconds > 0) clockMs_ += deltaSeconds * 1000;
    TMidiInputEvent e;
    e.Status = message[0];
    e.Data1 = size > 1 ? message[1] : 0;
    e.Data2 = size > 2 ? message[2] : 0;
    e.Time = static_cast<uint32_t>(clockMs_);
    events_.push_back(e);
  }
  // The notification comes after the lock is released, so a handler may call TakeEvent. When Post
  // is set, the notification is handed to it instead of being run on RtMidi's thread.
  if (!OnMidiInput) return;
  if (Post)
    Post(OnMidiInput);
  else
    OnMidiInput();
}

bool TMidiInput::TakeEvent(TMidiInputEvent& event) {
  std::lock_guard lock(lock_);
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

}  // namespace qs
