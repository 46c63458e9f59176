// The app sound text: the sound the standalone program had at its last exit, read back at
// the next start. A header with the format version, the sound's name, then one "id=value"
// line per parameter of the sound (normalized, 6 significant digits).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/params.h"

namespace Tindral {

inline constexpr const char* kAppSoundHeader = "Tindral app sound 2";
inline constexpr const char* kAppSoundFileName = "app-sound.txt";

// What a text yields: the last name line, and for each id the last usable value line.
struct AppSoundValues {
  std::optional<std::string> name;
  std::array<std::optional<double>, kParamCount> normalized;
  // True when at least one value line was used.
  bool anyValue() const;
};

// Header, "name=" line and the lines of every non-performance id in ascending order, each
// ending in "\n". Line breaks in the name are dropped, so the name stays one line.
std::string formatAppSound(std::string_view name, const std::array<double, kParamCount>& normalized);

// Reads what is usable line by line. Text without a "Tindral app sound N" header is version
// 1, whose wavetable values are upgraded. A value line counts only when its key is a whole
// decimal id 0..71 of a non-performance row; its value is read as a number (0 when it is
// none, also for NaN) and clamped to 0..1. Other lines are ignored. LF or CR LF line ends.
AppSoundValues parseAppSound(std::string_view text);

// One value as the file writes it: %g with 6 significant digits in the "C" locale
// (0.8, 0.333333, 1e-05, 1, 0).
std::string formatAppSoundValue(double normalized);

}  // namespace Tindral
