// A parameter reader over a table of its own: every default to begin with, or a factory
// preset's sound, changed value by value. For pictures drawn without a controller (the
// gallery, tests, benchmarks).
#pragma once

#include <array>

#include "editor/param_reader.h"
#include "model/factory_presets.h"

namespace Tindral {

class ParamValues final : public ParamReader {
 public:
  ParamValues() : values_(defaultNormalizedValues()) {}
  explicit ParamValues(const FactoryPreset& preset) : values_(factoryPresetValues(preset)) {}

  double normalized(int32_t id) const override { return values_[id]; }

  // 0 <= id < kParamCount is the caller's guarantee; values outside 0..1 are clamped.
  void setNormalized(int32_t id, double normalized) {
    values_[id] = !(normalized > 0) ? 0 : (normalized > 1 ? 1 : normalized);  // NaN reads as 0
  }
  // A plain value in the parameter's unit, stored as the table maps it.
  void setPlain(int32_t id, double plain) { setNormalized(id, toNormalized(paramSpec(id), plain)); }

 private:
  std::array<double, kParamCount> values_;
};

}  // namespace Tindral
