// AlsaAudioOutput: the stream format is the first the device takes of float, 32-, 24-
// (three bytes) and 16-bit integer, at the device's rate near 48 kHz, two channels where
// possible; room is waited for with poll on the device's descriptors, and a device that
// takes frames faster than its rate is held to it.
#include "platform/alsa_audio_output.h"
#include "platform/alsa_quiet.h"

#include <alsa/asoundlib.h>

#include <algorithm>

#include <chrono>
#include <thread>
#include <vector>

namespace Tindral::platform {

namespace {

struct FormatChoice {
  snd_pcm_format_t alsa;
  SampleFormat sample;
};
constexpr FormatChoice kFormats[] = {
    {SND_PCM_FORMAT_FLOAT_LE, SampleFormat::kFloat32},
    {SND_PCM_FORMAT_S32_LE, SampleFormat::kInt32},
    {SND_PCM_FORMAT_S24_3LE, SampleFormat::kInt24Packed},
    {SND_PCM_FORMAT_S16_LE, SampleFormat::kInt16},
};

class AlsaStream : public DeviceStream {
 public:
  ~AlsaStream() override {
    if (pcm_) {
      snd_pcm_drop(pcm_);
      snd_pcm_close(pcm_);
    }
  }

  // Everything that can fail happens here, so a stream that exists can play.
  bool open(const std::string& name, uint32_t askedFrames, uint32_t askedRate) {
    // Non-blocking open: a device held by someone else is "not now", not a hang.
    if (snd_pcm_open(&pcm_, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      pcm_ = nullptr;
      return false;
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm_, hw) < 0) return false;
    if (snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
    bool haveFormat = false;
    for (const FormatChoice& f : kFormats) {
      if (snd_pcm_hw_params_test_format(pcm_, hw, f.alsa) == 0 &&
          snd_pcm_hw_params_set_format(pcm_, hw, f.alsa) == 0) {
        format_.sample = f.sample;
        haveFormat = true;
        break;
      }
    }
    if (!haveFormat) return false;
    unsigned channels = 2;
    if (snd_pcm_hw_params_set_channels_near(pcm_, hw, &channels) < 0 || channels < 1) return false;
    unsigned rate = askedRate > 0 ? askedRate : AlsaAudioOutput::kPreferredRate;
    if (snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr) < 0 || rate < 1) return false;
    if (askedFrames > 0) {
      snd_pcm_uframes_t frames = askedFrames;
      if (snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &frames) < 0) return false;
    } else {
      unsigned bufferTime = AlsaAudioOutput::kBufferMicroseconds;
      if (snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferTime, nullptr) < 0) return false;
    }
    unsigned periods = 2;
    snd_pcm_hw_params_set_periods_near(pcm_, hw, &periods, nullptr);  // a wish, not a need
    if (snd_pcm_hw_params(pcm_, hw) < 0) return false;
    snd_pcm_uframes_t bufferSize = 0;
    snd_pcm_uframes_t periodSize = 0;
    if (snd_pcm_hw_params_get_buffer_size(hw, &bufferSize) < 0 || bufferSize == 0) return false;
    if (snd_pcm_hw_params_get_period_size(hw, &periodSize, nullptr) < 0 || periodSize == 0)
      periodSize = bufferSize / 2 > 0 ? bufferSize / 2 : 1;

    // Wake up once a period has been played; start as soon as the buffer has been filled.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm_, sw) < 0) return false;
    snd_pcm_sw_params_set_avail_min(pcm_, sw, periodSize);
    snd_pcm_sw_params_set_start_threshold(pcm_, sw, bufferSize);
    if (snd_pcm_sw_params(pcm_, sw) < 0) return false;

    format_.channels = static_cast<int32_t>(channels);
    format_.sampleRate = static_cast<int32_t>(rate);
    bufferFrames_ = static_cast<uint32_t>(bufferSize);
    frameBytes_ = static_cast<size_t>(bytesPerSample(format_.sample)) * channels;
    window_.assign(frameBytes_ * bufferFrames_, 0);

    int count = snd_pcm_poll_descriptors_count(pcm_);
    if (count < 1) return false;
    fds_.resize(static_cast<size_t>(count));
    return snd_pcm_poll_descriptors(pcm_, fds_.data(), static_cast<unsigned>(count)) == count;
  }

  StreamFormat format() const override { return format_; }
  uint32_t bufferFrames() const override { return bufferFrames_; }

  bool start() override {
    started_ = Clock::now();
    framesWritten_ = 0;
    return snd_pcm_prepare(pcm_) == 0;
  }

  WaitResult waitForRoom(int timeoutMs) override {
    if (keepPace(timeoutMs)) return WaitResult::kTimeout;
    // Before the first fill there is nothing to wait for: the buffer is empty.
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) return WaitResult::kRoom;
    int n = poll(fds_.data(), static_cast<nfds_t>(fds_.size()), timeoutMs);
    if (n < 0) return errno == EINTR ? WaitResult::kTimeout : WaitResult::kFailed;
    if (n == 0) return WaitResult::kTimeout;
    unsigned short revents = 0;
    if (snd_pcm_poll_descriptors_revents(pcm_, fds_.data(), static_cast<unsigned>(fds_.size()), &revents) < 0)
      return WaitResult::kFailed;
    if (revents & (POLLERR | POLLNVAL)) {
      // An underrun shows as an error here; recover it, and fail only if that is refused.
      return recover(-EPIPE) ? WaitResult::kRoom : WaitResult::kFailed;
    }
    return (revents & POLLOUT) ? WaitResult::kRoom : WaitResult::kTimeout;
  }

  bool framesFree(uint32_t& frames) override {
    snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail < 0) {
      if (!recover(static_cast<int>(avail))) return false;
      avail = snd_pcm_avail(pcm_);
      if (avail < 0) return false;
    }
    frames =
        static_cast<uint32_t>(avail > static_cast<snd_pcm_sframes_t>(bufferFrames_) ? bufferFrames_ : avail);
    return true;
  }

  void* beginWindow(uint32_t frames) override { return frames <= bufferFrames_ ? window_.data() : nullptr; }

  bool commitWindow(uint32_t frames) override {
    const unsigned char* data = window_.data();
    // A device that takes nothing for this long has stalled: failing it lets the loop
    // reopen it (or stop) instead of waiting on it for ever.
    auto stalledAt = Clock::now() + std::chrono::milliseconds(kStallMs);
    while (frames > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, frames);
      if (written == -EAGAIN) {
        if (Clock::now() >= stalledAt) return false;
        if (snd_pcm_wait(pcm_, kStallWaitMs) < 0 && !recover(-EPIPE)) return false;
        continue;
      }
      if (written < 0) {
        // An underrun loses this window's place, not the device: start again from here.
        if (!recover(static_cast<int>(written))) return false;
        continue;
      }
      if (written > 0) stalledAt = Clock::now() + std::chrono::milliseconds(kStallMs);
      frames -= static_cast<uint32_t>(written);
      framesWritten_ += static_cast<uint64_t>(written);
      data += static_cast<size_t>(written) * frameBytes_;
    }
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // How long a write may find no room at all, and the step it waits for room in.
  static constexpr int kStallMs = 400;
  static constexpr int kStallWaitMs = 50;

  // A device that takes frames faster than its rate (ALSA's null device, a file) would
  // let the audio thread spin at real-time priority. Frames written beyond what the clock
  // allows (with 1 % and two buffers to spare, which a real device never reaches) are
  // waited off here. True when it slept.
  bool keepPace(int timeoutMs) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
    const double allowed = elapsed * format_.sampleRate * 1.01 + 2.0 * bufferFrames_;
    const double ahead = static_cast<double>(framesWritten_) - allowed;
    if (ahead <= 0) return false;
    const double ms = std::min(1000.0 * ahead / format_.sampleRate, static_cast<double>(timeoutMs));
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms * 1000) + 1));
    return true;
  }

  // Underruns and suspends are recovered; anything else (a device that vanished) is not.
  bool recover(int error) {
    if (error != -EPIPE && error != -ESTRPIPE && error != -EINTR) return false;
    return snd_pcm_recover(pcm_, error, 1) == 0;
  }

  snd_pcm_t* pcm_ = nullptr;
  StreamFormat format_;
  uint32_t bufferFrames_ = 0;
  size_t frameBytes_ = 0;
  std::vector<unsigned char> window_;
  std::vector<pollfd> fds_;
  Clock::time_point started_;
  uint64_t framesWritten_ = 0;
};

}  // namespace

AlsaAudioOutput::~AlsaAudioOutput() {
  stop();
}

std::unique_ptr<DeviceStream> AlsaAudioOutput::openDefault() {
  silenceAlsaErrors();  // a missing device is retried every 2 s: no message each time
  auto stream = std::make_unique<AlsaStream>();
  // Opening may hang in the system (a file device's pipe that nobody reads), and the loop
  // may then be left behind and destroyed: the open uses nothing of this object.
  const std::string name = pcmName_;
  const uint32_t frames = bufferFrames_;
  const uint32_t rate = sampleRate_;
  if (!stream->open(name, frames, rate)) return nullptr;
  return stream;
}

}  // namespace Tindral::platform
