/*
 * Renders a score into a PCM WAVE file by playing it with a player on a virtual clock, while the
 * view's play events are redirected to a private synthesizer. Run advances the clock in StepMs
 * steps; after each step it renders the frames that have fallen due, encodes them to the chosen
 * sample size and channel count, and appends them. A placeholder header goes first and is
 * overwritten with the real sizes at the end. After the run, the view's original handlers are put
 * back.
 */
#include "playback/waveexport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "base/safefile.h"
#include "base/stream.h"
#include "playback/playclock.h"
#include "playback/player.h"
#include "playback/playwalker.h"
#include "playback/synthesizer.h"

namespace qs {

namespace {

// Thrown from inside the save callback to leave it at once; Run turns each one into its own
// result.
struct TStopped {};
struct TNothingPlayed {};

// Little-endian, as RIFF stores its numbers: Put32 of 0x12345678 writes 78 56 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The 44-byte RIFF header of a PCM file of dataBytes bytes of samples.
std::vector<uint8_t> WaveHeader(const TQSWaveFormat& f, uint32_t dataBytes) {
  std::vector<uint8_t> h;
  h.reserve(44);
  auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size counts everything after its own eight bytes: the 44-byte header less 8, plus the
  // samples.
  Put32(h, 36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  Put32(h, 16);
  Put16(h, 1);  // PCM
  Put16(h, uint32_t(f.Channels));
  Put32(h, uint32_t(f.SampleRate));
  Put32(h, uint32_t(f.SampleRate * f.BlockAlign()));
  Put16(h, uint32_t(f.BlockAlign()));
  Put16(h, uint32_t(f.BitsPerSample));
  tag("data");
  Put32(h, dataBytes);
  return h;
}

// The out buffer is cleared first, so it holds only this block's interleaved frames; mono averages
// the two sides.
void Encode(const TQSWaveFormat& f, const float* left, const float* right, int frames, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(size_t(frames) * f.BlockAlign());
  auto put = [&](float x) {
    x = std::clamp(x, -1.0f, 1.0f);
    if (f.BitsPerSample == 8) {
      // Unsigned 8-bit centred on 128: -1 gives 1, 0 gives 128 and 1 gives 255.
      out.push_back(uint8_t(std::lround(x * 127.0f) + 128));
    } else {
      const auto v = int16_t(std::lround(x * 32767.0f));
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(uint16_t(v) >> 8));
    }
  };
  for (int i = 0; i < frames; ++i) {
    if (f.Channels == 1) {
      put((left[i] + right[i]) * 0.5f);
    } else {
      put(left[i]);
      put(right[i]);
    }
  }
}

bool ValidFormat(const TQSWaveFormat& f) {
  return std::find(std::begin(kWaveSampleRates), std::end(kWaveSampleRates), f.SampleRate) !=
             std::end(kWaveSampleRates) &&
         (f.Channels == 1 || f.Channels == 2) && (f.BitsPerSample == 8 || f.BitsPerSample == 16);
}

}  // namespace

TQSWaveExport::TQSWaveExport(TQSWindowLink& view, const TQSWaveFormat& format) : view_(view), format_(format) {}

TQSWaveResult TQSWaveExport::Run(const std::string& fileName) {
  stop_ = false;
  if (!view_.Score) return TQSWaveResult::NoScore;
  if (!ValidFormat(format_)) throw std::invalid_argument("unsupported WAVE format");
  TQSSynthesizer synth(format_.SampleRate);
  if (!synth.Ready()) return TQSWaveResult::NoSynthesizer;
  synth.SetGain(Gain);

  // The view's play events go to this export's synthesizer for the run.
  const auto playShort = view_.OnPlayShort;
  const auto playLong = view_.OnPlayLong;
  const auto stopPlay = view_.OnStopPlay;
  // These handlers capture synth by reference; the originals are restored below, before synth goes
  // out of scope.
  view_.OnPlayShort = [&](TObject*, int status, int data1, int data2) {
    const uint8_t m[3] = {uint8_t(status), uint8_t(data1), uint8_t(data2)};
    synth.Short(m, 3);
  };
  view_.OnPlayLong = [&](TObject*, const uint8_t* data, uint16_t size) {
    // The same split as the output port's, so the file sounds what playback sounds.
    midi::SplitEventBytes(
        data, size, [&](const uint8_t* m, size_t n) { synth.Short(m, n); },
        [&](const uint8_t* m, size_t n) { synth.SysEx(m, n); });
  };
  view_.OnStopPlay = nullptr;

  TQSWaveResult result = TQSWaveResult::Saved;
  {
    TQSVirtualClock clock(false);
    TQSPlayer player(view_, &clock);
    try {
      SafeSaveFile(fileName, [&](TStream& out) {
        // A header with no sample bytes holds the place; the real one is written over it at the
        // end, once the length is known.
        std::vector<uint8_t> header = WaveHeader(format_, 0);
        out.WriteBuffer(header.data(), header.size());
        const double framesPerMs = format_.SampleRate / 1000.0;
        const int stepFrames = std::max(1, int(std::lround(StepMs * framesPerMs)));
        // The buffers hold one frame more than a step, since rounding can make a step one frame
        // longer: at 11025 Hz a 10 ms step is 110.25 frames, so steps come out as 110 or 111.
        std::vector<float> left(size_t(stepFrames) + 1), right(size_t(stepFrames) + 1);
        std::vector<uint8_t> bytes;
        int64_t frames = 0;
        const auto playing = [&] { return player.IsPlaying(); };
        player.Play();
        clock.WaitForSleepers(1, playing);
        // Each step plays what falls due in it, then renders its sound.
        while (player.IsPlaying()) {
          if (stop_) throw TStopped{};
          clock.Advance(StepMs);
          clock.WaitForSleepers(1, playing);
          // The due count comes from the clock's total time rather than a per-step sum, so
          // rounding never builds up: at 11025 Hz the first steps fall due at 110, 221 (220.5
          // rounded) and 331 frames.
          const int64_t due = std::llround(clock.NowMs() * framesPerMs);
          while (frames < due) {
            const int n = int(std::min<int64_t>(due - frames, int64_t(left.size())));
            synth.Render(left.data(), right.data(), n);
            if (OnSound) OnSound(left.data(), right.data(), n);
            Encode(format_, left.data(), right.data(), n, bytes);
            out.WriteBuffer(bytes.data(), bytes.size());
            frames += n;
          }
          if (OnProgress) OnProgress(clock.NowMs());
        }
        if (stop_) throw TStopped{};
        // The player stopped before the first step, so no frame was rendered.
        if (frames == 0) throw TNothingPlayed{};
        const uint64_t dataBytes = uint64_t(frames) * format_.BlockAlign();
        // Both size fields are 32-bit: at 44100 Hz stereo 16-bit (176400 bytes a second) this
        // allows about 24,300 seconds, roughly 6.7 hours. The runtime_error ends as WriteFailed.
        if (dataBytes > 0xFFFFFFFFull - 36) throw std::runtime_error("the score is too long for a WAVE file");
        header = WaveHeader(format_, uint32_t(dataBytes));
        out.SetPosition(0);
        out.WriteBuffer(header.data(), header.size());
      });
    } catch (const TStopped&) {
      result = TQSWaveResult::Stopped;
    } catch (const TNothingPlayed&) {
      result = TQSWaveResult::NothingToPlay;
    } catch (const std::exception&) {
      result = TQSWaveResult::WriteFailed;
    }
    player.StopPlay();
    player.DeliverPending();
  }
  view_.OnPlayShort = playShort;
  view_.OnPlayLong = playLong;
  view_.OnStopPlay = stopPlay;
  return result;
}

}  // namespace qs
