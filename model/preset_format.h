// The preset file's text format: writing a sound, and reading one back as far as the
// text is usable (damaged lines are skipped one by one).
#pragma once

#include <array>
#include <istream>
#include <string>
#include <string_view>

#include "model/params.h"

namespace Tindral {

inline constexpr const char* kPresetHeader = "Tindral preset 2";
inline constexpr const char* kPresetExtension = ".tdp";

// The whole file text: header, "name=" line, one "id=value" line per non-performance id,
// values with 10 significant digits; every line ends in "\n".
std::string writePresetText(std::string_view name, const std::array<double, kParamCount>& normalized);

// Reads preset text over the given starting values (normally the defaults): every usable
// "id=value" line replaces the value of its id; version 1 values are upgraded. Lines may
// end in LF or CR LF.
void readPresetText(std::istream& in, std::array<double, kParamCount>& normalized);
void readPresetText(std::string_view text, std::array<double, kParamCount>& normalized);

}  // namespace Tindral
