// The groups a host shows the parameters in (VST 3 units), the same sections the editor
// draws: each parameter belongs to one unit below the root unit, which holds the preset
// program list. Constant tables; any thread.
#pragma once

#include <cstdint>

namespace Tindral {

struct ParamUnit {
  int32_t id;  // 1..12; 0 is the root unit
  const char* name;
};

inline constexpr ParamUnit kParamUnits[] = {
    {1, "OSC A"}, {2, "OSC B"}, {3, "SUB / NOISE / FM"}, {4, "FILTER"}, {5, "AMP ENV"}, {6, "MOD ENV"},
    {7, "LFO"},   {8, "HEAT"},  {9, "CHORUS"},           {10, "DELAY"}, {11, "REVERB"}, {12, "GLOBAL"},
};

// The unit parameter id belongs to (0 <= id < kParamCount).
int32_t unitOfParam(int32_t id);

}  // namespace Tindral
