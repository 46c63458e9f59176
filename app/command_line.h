// TindralApp's command line: --help and --instance NAME. Anything else is refused with one
// line, so a mistyped option never starts the program with something the user did not ask.
#pragma once

#include <string>
#include <vector>

namespace Tindral {

inline constexpr const char* kUsageText =
    "Usage: TindralApp [--instance NAME]\n"
    "The Tindral synthesizer as a program of its own: one window, sound through ALSA's\n"
    "\"default\" output, every MIDI keyboard present at the start and the computer keyboard.\n"
    "A second start brings the open window to the front.\n"
    "\n"
    "  --instance NAME  run as the instance NAME instead of the user's own: a start with\n"
    "                   the same NAME brings that window forward (at most 100 bytes)\n"
    "  --help           print this help and end\n";

struct CommandLine {
  enum class Action { kRun, kHelp, kRefuse };
  Action action = Action::kRun;
  std::string instanceName;  // empty: the user's own instance
  std::string error;         // kRefuse: what was wrong, one line without a newline
};

// The arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace Tindral
