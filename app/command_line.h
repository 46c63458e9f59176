// TindralApp's command line: --help, --instance NAME and the sound's choice (--audio,
// --device, --buffer, --rate, --no-connect). Anything else is refused with one line, so a
// mistyped option never starts the program with something the user did not ask.
#pragma once

#include "app/audio_choice.h"

#include <optional>
#include <string>
#include <vector>

namespace Tindral {

inline constexpr const char* kUsageText =
    "Usage: TindralApp [--instance NAME] [--audio auto|jack|alsa] [--device NAME]\n"
    "                  [--buffer FRAMES] [--rate HZ] [--no-connect]\n"
    "The Tindral synthesizer as a program of its own: one window, sound through a JACK\n"
    "server (or PipeWire's JACK service) or ALSA, every MIDI keyboard (also those plugged\n"
    "in while it runs) and the computer keyboard. A second start brings the open window to\n"
    "the front.\n"
    "\n"
    "  --instance NAME  run as the instance NAME instead of the user's own: a start with\n"
    "                   the same NAME brings that window forward (at most 100 bytes)\n"
    "  --audio WHICH    auto: JACK when a server runs, else ALSA (the default); jack: a\n"
    "                   JACK server, waited for when none runs; alsa: ALSA only\n"
    "  --device NAME    the ALSA device (default \"default\"; \"hw:1\" for a card itself)\n"
    "  --buffer FRAMES  the ALSA buffer to ask for (the device may give another size)\n"
    "  --rate HZ        the ALSA sample rate to ask for (default: near 48000)\n"
    "  --no-connect     with JACK, leave the ports unpatched for the user to connect\n"
    "                   (this run only)\n"
    "  --help           print this help and end\n"
    "--device, --buffer and --rate choose ALSA unless --audio says otherwise. The sound's\n"
    "choice is kept for the next start in $XDG_CONFIG_HOME/Tindral/settings.txt.\n";

struct CommandLine {
  enum class Action { kRun, kHelp, kRefuse };
  Action action = Action::kRun;
  std::string instanceName;  // empty: the user's own instance
  std::string error;         // kRefuse: what was wrong, one line without a newline
  // What the command line chose of the sound; unset: as kept from the last run.
  std::optional<std::string> audio;
  std::optional<std::string> device;
  std::optional<uint32_t> bufferFrames;
  std::optional<uint32_t> sampleRate;
  bool noConnect = false;

  // `kept` with what the command line chose over it.
  AudioChoice audioChoice(AudioChoice kept) const;
};

// The arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace Tindral
