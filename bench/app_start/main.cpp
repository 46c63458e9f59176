// tindral-app-start: the standalone program from its entry to the first painted window, in
// a fresh process, with the real devices (ALSA's default and the sequencer). Prints the
// nanoseconds from entry to first paint and ends there, through the usual shutdown.
// Usage: tindral-app-start INSTANCE_NAME (needs DISPLAY).
#include "app/program.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  const auto entry = std::chrono::steady_clock::now();
  if (argc != 2) return 2;
  long long painted = -1;
  Tindral::ProgramOptions options;
  options.instanceName = argv[1];
  options.quitAfterFirstPaint = true;
  options.onFirstPaint = [&](Tindral::App&) {
    painted = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - entry)
                  .count();
  };
  int status = Tindral::runProgram(options);
  if (status != 0 || painted < 0) return 1;
  std::printf("%lld\n", painted);
  return 0;
}
