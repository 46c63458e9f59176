// The standalone program from start to end: the single-instance test, the SDK module, the
// App and controller, the engine brought in line, MIDI, the audio thread, the window with
// the editor, the loop, and the shutdown in reverse. main() runs it with the real devices;
// benchmarks and tests may hand in their own.
#pragma once

#include "platform/audio_output.h"
#include "platform/midi_input.h"

#include <functional>
#include <string>

namespace Tindral {

class App;
struct CommandLine;

struct ProgramOptions {
  platform::AudioOutput* audioOutput = nullptr;  // null: the default back end (ALSA)
  platform::MidiInputs* midiInputs = nullptr;    // null: the ALSA sequencer
  std::string instanceName;                      // empty: the user's own instance
  // The sound's choice asked for on the command line (null: as kept from the last run);
  // used when audioOutput is null. What it asks for is kept for the next run.
  const CommandLine* commandLine = nullptr;
  // Called once, with the program's App, when the window has been painted the first time;
  // the program ends right after it when quitAfterFirstPaint is set.
  std::function<void(App& app)> onFirstPaint;
  bool quitAfterFirstPaint = false;
};

// Exit status: 0 after the window was closed, its display went away or SIGINT, SIGTERM
// or SIGHUP asked the program to end (or another instance was asked to come forward), 1
// when there is no X display or no window could be made.
int runProgram(const ProgramOptions& options = {});

}  // namespace Tindral
