// The default sound output through ALSA's PCM device "default" (which the desktop's sound
// server provides, or which ALSA's configuration points at a card, a file or nothing).
#pragma once

#include "platform/audio_output.h"

#include <string>

namespace Tindral::platform {

class AlsaAudioOutput : public AudioOutput {
 public:
  // pcmName: the ALSA device to open; the program always plays on "default".
  explicit AlsaAudioOutput(std::string pcmName = "default") : pcmName_(std::move(pcmName)) {}
  std::unique_ptr<AudioStream> openDefault() override;

  // About 10 ms of buffer, asked of the device; it may grant more.
  static constexpr unsigned kBufferMicroseconds = 10000;
  // Asked for when the device leaves the rate open (a sound server or a plug-in chain).
  static constexpr unsigned kPreferredRate = 48000;

 private:
  std::string pcmName_;
};

}  // namespace Tindral::platform
