// Reading TindralApp's arguments.
#include "app/command_line.h"

namespace Tindral {

namespace {

constexpr size_t kLongestInstanceName = 100;

CommandLine refuse(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kRefuse;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    std::string name;
    if (argument == "--instance") {
      if (i + 1 >= arguments.size()) return refuse("--instance needs a name");
      name = arguments[++i];
    } else if (argument.starts_with("--instance=")) {
      name = argument.substr(sizeof "--instance=" - 1);
    } else if (argument.starts_with("-")) {
      return refuse("unknown option \"" + argument + "\"");
    } else {
      return refuse("unexpected argument \"" + argument + "\"");
    }
    if (name.empty()) return refuse("--instance needs a name");
    if (name.size() > kLongestInstanceName) return refuse("the instance name is longer than 100 bytes");
    line.instanceName = name;
  }
  return line;
}

}  // namespace Tindral
