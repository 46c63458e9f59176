// A parameter's value as its control port carries it: the row's plain value, except that
// percentages are written in percent (0.8 is the port value 80), so a host's generic
// controls and automation lanes show 80 %, as the editor does.
//
// Ports are 32-bit floats, plain values are doubles. A port value is read as the shortest
// decimal that the float stands for (0.003f reads as 0.003, not 0.0030000000260770321), so
// a value a host or a preset gives in decimals reaches the engine exactly as the VST 3
// build and tindral-render give it: the plain value of its normalized value.
#pragma once

#include "model/params.h"

namespace Tindral::lv2 {

// True for the rows whose port is in percent (Percent and BipolarPercent).
bool isPercentPort(const ParamSpec& spec);

// The port value of a plain value, as the description and the presets write it (a double:
// the written decimal is what a host reads into its float).
double portValueOf(const ParamSpec& spec, double plain);

// The plain value the engine is given for a port value: read as its shortest decimal,
// moved from percent, then toPlain(toNormalized()) of it, which clamps it into the row's
// range and rounds whole-number rows. A NaN counts as the row's minimum, as toPlain counts
// it. Audio thread: allocates nothing, takes no lock.
double plainOfPortValue(const ParamSpec& spec, float port);

}  // namespace Tindral::lv2
