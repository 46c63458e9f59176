// AudioChoice: which sound back end and device TindralApp plays on, as the command line,
// the settings file ("audio.*" keys) and the fallbacks decide it, and the output made
// from it.
#pragma once

#include "platform/audio_output.h"
#include "platform/settings_file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tindral {

struct AudioChoice {
  std::string backEnd = "auto";    // "auto" (JACK when a server answers, else ALSA), "jack", "alsa"
  std::string device = "default";  // the ALSA device
  uint32_t bufferFrames = 0;       // 0: the back end's own (ALSA about 10 ms; JACK the server's)
  uint32_t sampleRate = 0;         // 0: the device's own near 48 kHz (ALSA only)
  bool connect = true;             // JACK: patch to the physical ports (this run only, not kept)
};

// The settings' keys this feature owns.
inline constexpr const char* kAudioBackEndKey = "audio.backend";
inline constexpr const char* kAudioDeviceKey = "audio.device";
inline constexpr const char* kAudioBufferKey = "audio.buffer";
inline constexpr const char* kAudioRateKey = "audio.rate";

// The choice kept in `settings`; keys with values this build cannot use keep the default.
AudioChoice audioChoiceFrom(const platform::SettingsFile& settings);
void storeAudioChoice(const AudioChoice& choice, platform::SettingsFile& settings);

// The output for `choice`. `note` receives one line for standard error when the choice
// could not be followed ("JACK is not used (libjack.so.0 is not installed); playing
// through ALSA"), else stays empty.
std::unique_ptr<platform::AudioOutput> makeAudioOutput(const AudioChoice& choice, std::string& note);

}  // namespace Tindral
