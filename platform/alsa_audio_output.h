// The default sound output through ALSA's PCM device "default" (which the desktop's sound
// server provides, or which ALSA's configuration points at a card, a file or nothing). The
// device loop (device_loop.h) runs it on a thread of its own: event-driven, about 10 ms of
// buffer, the 2 s retry without a device and the reopening after a failure.
#pragma once

#include "platform/device_loop.h"

#include <string>

namespace Tindral::platform {

class AlsaAudioOutput : public DeviceLoop {
 public:
  // pcmName: the ALSA device to open ("default", or a card such as "hw:1"); bufferFrames
  // and sampleRate: what to ask the device for (0: about 10 ms, near 48 kHz). The device
  // may grant others; the status line shows what it gave.
  explicit AlsaAudioOutput(std::string pcmName = "default", uint32_t bufferFrames = 0,
                           uint32_t sampleRate = 0)
      : pcmName_(std::move(pcmName)), bufferFrames_(bufferFrames), sampleRate_(sampleRate) {}
  ~AlsaAudioOutput() override;

  // The loop's thread (and the tests): opens pcmName for playback, or null.
  std::unique_ptr<DeviceStream> openDefault() override;
  // "ALSA" on pcmName, the buffer being the latency.
  OutputInfo describeOpening(const StreamFormat& format, uint32_t bufferFrames) const override {
    return {.backEnd = "ALSA",
            .device = pcmName_,
            .sampleRate = format.sampleRate,
            .bufferFrames = bufferFrames,
            .latencyFrames = bufferFrames};
  }

  // About 10 ms of buffer, asked of the device; it may grant more.
  static constexpr unsigned kBufferMicroseconds = 10000;
  // Asked for when the device leaves the rate open (a sound server or a plug-in chain).
  static constexpr unsigned kPreferredRate = 48000;

 private:
  std::string pcmName_;
  uint32_t bufferFrames_ = 0;
  uint32_t sampleRate_ = 0;
};

}  // namespace Tindral::platform
