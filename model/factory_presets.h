// The 27 built-in sounds, written as plain-value overrides of the parameter defaults.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/params.h"

namespace Tindral {

struct FactoryPreset {
  const char* category;
  const char* name;
  std::vector<std::pair<int32_t, double>> values;  // (id, plain value), each id at most once
};

// The constant ordered list; built once per process (thread-safe), never changed.
const std::vector<FactoryPreset>& factoryPresets();

// The normalized values (every id) an entry stands for: every default, then the entry's overrides.
std::array<double, kParamCount> factoryPresetValues(const FactoryPreset& preset);

// The normalized default of every parameter.
std::array<double, kParamCount> defaultNormalizedValues();

}  // namespace Tindral
