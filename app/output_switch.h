// OutputSwitch: the play panel's choice of sound output while the program runs: what may
// be chosen (JACK when a server answers, the ALSA playback devices), the choice in force,
// and the output made for a new choice, which is kept in the settings file as the command
// line's --audio and --device keep it. Window thread only.
#pragma once

#include "app/audio_choice.h"
#include "platform/audio_output.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tindral {

class OutputSwitch {
 public:
  // The name the menu gives the JACK server.
  static constexpr const char* kJackName = "JACK";

  // `choice`: what the program started with. `settingsPath`: where a new choice is kept
  // (empty: nowhere).
  OutputSwitch(AudioChoice choice, std::filesystem::path settingsPath)
      : choice_(std::move(choice)), settingsPath_(std::move(settingsPath)) {}

  // "JACK" when a server answers now, then "default" and ALSA's other playback devices;
  // the ALSA device chosen is among them even when ALSA does not announce it. Asks the
  // server and reads ALSA's configuration: a few milliseconds.
  std::vector<std::string> choices() const;
  // The menu's name of the choice in force ("JACK", an ALSA device), empty for the
  // automatic choice (which plays whatever answers).
  std::string chosen() const;
  const AudioChoice& choice() const { return choice_; }

  // The stopped output for `name` ("JACK" or an ALSA device), which becomes the choice and
  // is kept; the buffer, rate and patching asked for before stay. `note` receives the line
  // for the message line when the choice could not be followed or kept (else empty).
  std::unique_ptr<platform::AudioOutput> outputFor(const std::string& name, std::string& note);

 private:
  // Writes the choice into the settings file, keeping the other keys; the problem, or "".
  std::string keep() const;

  AudioChoice choice_;
  std::filesystem::path settingsPath_;
};

}  // namespace Tindral
