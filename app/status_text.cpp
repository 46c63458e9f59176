// The status texts.
#include "app/status_text.h"

namespace Tindral {

std::string midiStatusText(const std::vector<std::string>& opened, const std::vector<std::string>& busy) {
  if (opened.empty())
    return busy.empty() ? "no MIDI keyboard (use the keys)" : "MIDI keyboard busy (close Ableton?)";
  std::string text = "MIDI: " + opened.front();
  if (opened.size() > 1) text += " +" + std::to_string(opened.size() - 1);
  return text;
}

std::string soundStatusText(const std::string& midiText, int32_t sampleRate) {
  const int32_t rate = sampleRate < 0 ? 0 : sampleRate;
  return midiText + kStatusSeparator + "sound: " + std::to_string(rate / 1000) + "." +
         std::to_string((rate / 100) % 10) + " kHz";
}

std::string noDeviceStatusText(const std::string& midiText) {
  return midiText + kStatusSeparator + "no sound device found (retrying)";
}

std::string failingDeviceStatusText(const std::string& midiText) {
  return midiText + kStatusSeparator + "sound device fails, no sound plays (retrying)";
}

}  // namespace Tindral
