// The command line of tindral-render, read into a plain struct by a pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "offline/note_render.h"

namespace Tindral {

struct ParamSetting {
  int32_t id = 0;
  double plain = 0.0;
};

struct RenderOptions {
  int32_t sampleRate = 48000;
  int32_t blockSize = 512;
  std::vector<ParamSetting> settings;  // applied after the preset, in command-line order
  std::vector<NoteRequest> notes;      // played together; never empty after parsing
  double holdSeconds = 2.0;
  double tailSeconds = 8.0;
  std::string preset;      // factory name or preset file path; empty for the defaults
  std::string midiPath;    // when set, the notes and the hold are not used
  std::string tuningPath;  // a Scala scale (.scl); empty for the standard tuning
  std::string mapPath;     // its keyboard mapping (.kbm); empty for the standard mapping
  std::string outputPath;
  bool append = false;
  bool listParams = false;
  bool listPresets = false;
  bool help = false;
};

struct ParseResult {
  std::optional<RenderOptions> options;
  std::string error;  // one line naming the argument, when options is empty
};

// Reads the arguments after the program name. Bad arguments give an error, never a throw.
ParseResult parseArguments(const std::vector<std::string>& args);

// The --help text.
std::string usageText();

// Longest render, in frames, that the tool accepts (keeps memory and the WAV's 32-bit
// size field in bounds for any note, hold or MIDI file).
inline constexpr int64_t kMaxRenderFrames = int64_t{48000} * 60 * 20;

}  // namespace Tindral
