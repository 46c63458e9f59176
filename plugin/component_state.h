// The component state stream, shared by the processor (which writes and reads it) and the
// controller (which reads it): int32 version, int32 count, then count pairs of int32
// parameter id and double normalized value, all little-endian.
#pragma once

#include <array>
#include <cstdint>

#include "model/params.h"
#include "pluginterfaces/base/ibstream.h"

namespace Tindral {

inline constexpr int32_t kComponentStateVersion = 2;

// Values for some of the parameter ids, as decoded from one stream.
struct ComponentStateValues {
  std::array<double, kParamCount> values{};
  std::array<bool, kParamCount> present{};
};

// Writes version 2, count 72 and every id with its value (872 bytes).
bool writeComponentState(Steinberg::IBStream* stream, const std::array<double, kParamCount>& normalized);

// Decodes as far as the stream is usable: unknown ids (negative ones too) are skipped and
// values of version 1 and below are upgraded. False when the header or an entry is cut
// short; the entries before the cut are in `decoded` all the same.
bool readComponentState(Steinberg::IBStream* stream, ComponentStateValues& decoded);

}  // namespace Tindral
