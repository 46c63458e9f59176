// The standalone program's status line: the MIDI part, then the sound device's state.
#pragma once

#include "platform/audio_output.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tindral {

// U+00B7 between two pairs of spaces joins the parts.
inline constexpr const char* kStatusSeparator = "  \xC2\xB7  ";

// The MIDI part from the names of the devices that opened and of those that were busy.
std::string midiStatusText(const std::vector<std::string>& opened, const std::vector<std::string>& busy);
// "MIDI  ·  sound: 44.1 kHz": whole kHz, a point and the truncated tenth.
std::string soundStatusText(const std::string& midiText, int32_t sampleRate);
std::string noDeviceStatusText(const std::string& midiText);
// A device that opens but fails at once.
std::string failingDeviceStatusText(const std::string& midiText);
// "48.0 kHz": whole kHz, a point and the truncated tenth.
std::string rateText(int32_t sampleRate);
// What plays, as an output describes it: "JACK 48.0 kHz, 256 frames, 10.7 ms" or "ALSA
// default 48.0 kHz, 10.0 ms" (the latency the device gives); "sound: 48.0 kHz" for an
// output that does not name itself.
std::string outputText(const platform::OutputInfo& info);

}  // namespace Tindral
