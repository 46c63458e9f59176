// The status texts.
#include "app/status_text.h"

namespace Tindral {

// Joins strings without shared state: the sound texts take the MIDI part ready-made and append the
// device's state, and every rate passes through rateText, so it reads alike everywhere.
std::string midiStatusText(const std::vector<std::string>& opened, const std::vector<std::string>& busy) {
  // Busy devices matter only when none opened; one open keyboard hides them.
  if (opened.empty())
    return busy.empty() ? "no MIDI keyboard (use the keys)" : "MIDI keyboard busy (close Ableton?)";
  std::string text = "MIDI: " + opened.front();
  if (opened.size() > 1) text += " +" + std::to_string(opened.size() - 1);
  return text;
}

std::string rateText(int32_t sampleRate) {
  // Without the clamp, -44100 would read "-44.-1", since the remainder keeps the sign.
  const int32_t rate = sampleRate < 0 ? 0 : sampleRate;
  return std::to_string(rate / 1000) + "." + std::to_string((rate / 100) % 10) + " kHz";
}

std::string soundStatusText(const std::string& midiText, int32_t sampleRate) {
  return midiText + kStatusSeparator + "sound: " + rateText(sampleRate);
}

std::string outputText(const platform::OutputInfo& info) {
  // Without a back end name, the device and latency are left out too.
  if (info.backEnd.empty()) return "sound: " + rateText(info.sampleRate);
  std::string text = info.backEnd;
  if (!info.device.empty()) text += " " + info.device;
  text += " " + rateText(info.sampleRate);
  if (info.backEnd == "JACK") text.append(", ").append(std::to_string(info.bufferFrames)).append(" frames");
  // An unknown (zero) latency is omitted, and the rate is a divisor below. 512 frames at 48000
  // give (5120000 + 24000) / 48000 = 107, shown as "10.7 ms".
  if (info.latencyFrames > 0 && info.sampleRate > 0) {
    // Tenths of a millisecond, rounded.
    const uint64_t tenths =
        (uint64_t{info.latencyFrames} * 10000 + static_cast<uint64_t>(info.sampleRate) / 2) /
        static_cast<uint64_t>(info.sampleRate);
    text.append(", ").append(std::to_string(tenths / 10)).append(".").append(std::to_string(tenths % 10));
    text.append(" ms");
  }
  return text;
}

std::string noDeviceStatusText(const std::string& midiText) {
  return midiText + kStatusSeparator + "no sound device found (retrying)";
}

std::string failingDeviceStatusText(const std::string& midiText) {
  return midiText + kStatusSeparator + "sound device fails, no sound plays (retrying)";
}

}  // namespace Tindral
