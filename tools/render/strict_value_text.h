// The values the command line takes for a parameter: a whole text that is a number, a
// number with a unit the row's display writes, or a label; nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/params.h"

namespace Tindral {

// The plain value the whole text stands for, before any range check (so a caller can refuse
// values outside the range instead of clamping them), or nothing when some of the text would
// be left over. Taken forms, by row:
// - a decimal number (optional sign, decimals, exponent) in the row's own unit: every row;
// - Percent rows: the number with "%" (50% is 0.5); the number alone is the plain value;
// - "Hz" rows: with "Hz", "kHz" or "k" (2.5k is 2500); "s" rows: with "s" or "ms";
//   "dB", "x" and "ct" rows, and Integer rows with a unit ("st"), with their unit;
// - Choice rows: a label, exactly; Glide: "Off".
// One blank may stand between the number and its unit, as the display writes "250 ms".
std::optional<double> readStrictValueText(const ParamSpec& spec, std::string_view text);

// What readStrictValueText takes for the row, for an error message: e.g.
// "a number 20..20000, optionally with Hz, kHz or k".
std::string strictValueForms(const ParamSpec& spec);

}  // namespace Tindral
