// OutputSwitch: the choices, and a new choice made, kept and turned into an output.
#include "app/output_switch.h"

#include "platform/alsa_devices.h"
#include "platform/jack_audio_output.h"
#include "platform/settings_file.h"

#include <algorithm>

namespace Tindral {

std::vector<std::string> OutputSwitch::choices() const {
  std::vector<std::string> names;
  if (platform::JackAudioOutput::serverAnswers()) names.emplace_back(kJackName);
  for (std::string& device : platform::alsaPlaybackDevices()) names.push_back(std::move(device));
  if (choice_.backEnd == "alsa" && std::find(names.begin(), names.end(), choice_.device) == names.end())
    names.push_back(choice_.device);
  return names;
}

std::string OutputSwitch::chosen() const {
  if (choice_.backEnd == "jack") return kJackName;
  if (choice_.backEnd == "alsa") return choice_.device;
  return {};
}

std::unique_ptr<platform::AudioOutput> OutputSwitch::outputFor(const std::string& name, std::string& note) {
  if (name == kJackName) {
    choice_.backEnd = "jack";
  } else if (!name.empty()) {
    choice_.backEnd = "alsa";
    choice_.device = name;
  }
  std::unique_ptr<platform::AudioOutput> output = makeAudioOutput(choice_, note);
  if (const std::string problem = keep(); !problem.empty() && note.empty())
    note = "Output not kept: " + problem;
  return output;
}

std::string OutputSwitch::keep() const {
  if (settingsPath_.empty()) return {};
  std::string problem;
  platform::SettingsFile settings = platform::SettingsFile::read(settingsPath_, &problem);
  // A refused file is never written over: what it holds may be the user's to mend.
  if (!problem.empty()) return problem;
  storeAudioChoice(choice_, settings);
  return settings.write(settingsPath_);
}

}  // namespace Tindral
