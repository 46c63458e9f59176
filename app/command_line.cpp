// Reading TindralApp's arguments.
#include "app/command_line.h"

#include <charconv>

namespace Tindral {

namespace {

constexpr size_t kLongestInstanceName = 100;
constexpr size_t kLongestDeviceName = 200;

// The refusal is a fresh line, so options read before the mistake are dropped with it.
CommandLine refuse(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kRefuse;
  line.error = std::move(error);
  return line;
}

// A whole number in first..last, or nothing.
std::optional<uint32_t> number(const std::string& text, uint32_t first, uint32_t last) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // For an unsigned type from_chars takes no sign or leading space and reports overflow; requiring
  // `end` to reach the end of the text turns away trailing characters. "48000" gives 48000, "48k"
  // stops at the k and gives nothing.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < first ||
      value > last)
    return std::nullopt;
  return value;
}

}  // namespace

// Each option given replaces its field in the copy; the other fields stay as kept. With "jack"
// kept, --rate 44100 alone ends on "alsa", while --audio jack --rate 44100 stays on "jack".
AudioChoice CommandLine::audioChoice(AudioChoice kept) const {
  if (audio) kept.backEnd = *audio;
  if (device) kept.device = *device;
  if (bufferFrames) kept.bufferFrames = *bufferFrames;
  if (sampleRate) kept.sampleRate = *sampleRate;
  if (noConnect) kept.connect = false;
  // A device, buffer or rate asked for is ALSA's: auto would not play on it with a server.
  if ((device || bufferFrames || sampleRate) && !audio) kept.backEnd = "alsa";
  return kept;
}

// Reads left to right until the first --help or mistake, so a wrong argument after --help goes
// unnoticed. An option given twice keeps its last valid value.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (argument == "--no-connect") {
      line.noConnect = true;
      continue;
    }
    // "--name VALUE" or "--name=VALUE" for the options that take a value.
    std::string option = argument;
    std::optional<std::string> value;
    // Only the first '=' splits, so "--device=hw:CARD=1" gives the value "hw:CARD=1".
    if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    static const char* const kWithValue[] = {"--instance", "--audio", "--device", "--buffer", "--rate"};
    bool known = false;
    for (const char* name : kWithValue) known = known || option == name;
    if (!known) {
      if (argument.starts_with("-")) return refuse("unknown option \"" + argument + "\"");
      return refuse("unexpected argument \"" + argument + "\"");
    }
    // Without '=' the next argument is consumed as the value, even one that starts with dashes.
    // When none is left the value becomes empty, which every option below refuses with its own
    // message.
    if (!value) {
      if (i + 1 >= arguments.size())
        value = "";
      else
        value = arguments[++i];
    }
    if (option == "--instance") {
      if (value->empty()) return refuse("--instance needs a name");
      if (value->size() > kLongestInstanceName) return refuse("the instance name is longer than 100 bytes");
      line.instanceName = *value;
    } else if (option == "--audio") {
      if (*value != "auto" && *value != "jack" && *value != "alsa")
        return refuse("--audio takes auto, jack or alsa");
      line.audio = *value;
    } else if (option == "--device") {
      if (value->empty()) return refuse("--device needs an ALSA device name");
      if (value->size() > kLongestDeviceName || value->find_first_of("\r\n") != std::string::npos)
        return refuse("the device name is longer than 200 bytes or spans lines");
      line.device = *value;
    } else if (option == "--buffer") {
      // The test is whether a number came back, not whether it is nonzero; a refusal discards the
      // line, so the cleared field is never seen.
      if (!(line.bufferFrames = number(*value, 16, 65536)))
        return refuse("--buffer takes 16 to 65536 frames");
    } else {
      if (!(line.sampleRate = number(*value, 8000, 768000))) return refuse("--rate takes 8000 to 768000 Hz");
    }
  }
  return line;
}

}  // namespace Tindral
