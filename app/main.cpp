// TindralApp: the synthesizer as a program of its own.
#include "app/command_line.h"
#include "app/program.h"

#include <cstdio>

int main(int argc, char** argv) {
  const int first = argc > 0 ? 1 : 0;  // argv[0] is the program's name when there is one
  const Tindral::CommandLine line =
      Tindral::parseCommandLine(std::vector<std::string>(argv + first, argv + (argc > 0 ? argc : 0)));
  switch (line.action) {
    case Tindral::CommandLine::Action::kHelp:
      std::fputs(Tindral::kUsageText, stdout);
      return 0;
    case Tindral::CommandLine::Action::kRefuse:
      std::fprintf(stderr, "TindralApp: %s (TindralApp --help lists the options)\n", line.error.c_str());
      return 2;
    case Tindral::CommandLine::Action::kRun:
      break;
  }
  Tindral::ProgramOptions options;
  options.instanceName = line.instanceName;
  options.commandLine = &line;
  return Tindral::runProgram(options);
}
