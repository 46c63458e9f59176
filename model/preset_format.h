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

// The whole file text: header, "name=" line, one "id=value" line per non-performance id in
// ascending order (68 lines), values with 10 significant digits and a full stop whatever the
// process locale; every line ends in "\n". Line breaks in the name are dropped.
std::string writePresetText(std::string_view name, const std::array<double, kParamCount>& normalized);

// Reads preset text over the given starting values (normally the defaults): every usable
// "id=value" line (id 0..71 written as a whole decimal number, value 0..1) replaces the
// value of its id, a later line winning
// over an earlier one; everything else is skipped line by line. Text without a
// "Tindral preset N" header is version 1, whose wavetable values are upgraded. Lines may end
// in LF or CR LF. Performance ids found in the text are stored like any other; leaving them
// out when a preset is applied is the caller's business.
void readPresetText(std::istream& in, std::array<double, kParamCount>& normalized);
void readPresetText(std::string_view text, std::array<double, kParamCount>& normalized);

}  // namespace Tindral
