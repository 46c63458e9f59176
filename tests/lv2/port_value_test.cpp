// Port values and symbols: a value written into the description or a preset reaches the
// engine as the plain value the VST 3 build gives it; symbols are valid, unique and stable.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lv2/description.h"
#include "lv2/port_layout.h"
#include "lv2/port_symbol.h"
#include "lv2/port_value.h"
#include "model/factory_presets.h"
#include "model/params.h"

namespace Tindral::lv2 {
namespace {

// What a host makes of the description's number: the decimal read as a double, then held
// in its float port.
float hostPort(const ParamSpec& spec, double plain) {
  return static_cast<float>(portValueOf(spec, plain));
}

TEST(Lv2PortValue, EveryDefaultAndPresetValueReachesTheEngineAsTheVst3BuildGivesIt) {
  int checked = 0;
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    for (double plain : {spec.defaultValue, spec.minValue, spec.maxValue}) {
      EXPECT_EQ(plainOfPortValue(spec, hostPort(spec, plain)), toPlain(spec, toNormalized(spec, plain)))
          << spec.name << " " << plain;
      ++checked;
    }
  }
  for (const FactoryPreset& preset : factoryPresets()) {
    for (const auto& [id, plain] : preset.values) {
      const ParamSpec& spec = paramSpec(id);
      if (spec.performance) continue;
      EXPECT_EQ(plainOfPortValue(spec, hostPort(spec, plain)), toPlain(spec, toNormalized(spec, plain)))
          << preset.name << " " << spec.name;
      ++checked;
    }
  }
  EXPECT_GT(checked, 400);
}

TEST(Lv2PortValue, PortValuesAreSafeForTheEngine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t id;
    float port;
    double plain;
  };
  const Case cases[] = {
      {ParamId::OscALevel, 80.0f, 0.8},           // percent in, fraction out
      {ParamId::FilterEnvAmount, -100.0f, -1.0},  // bipolar percent
      {ParamId::HeatLowLevel, 150.0f, 1.5},
      {ParamId::HeatLowLevel, 400.0f, 1.5},  // clamped
      {ParamId::OscAWavetable, 2.6f, 3.0},   // choices round
      {ParamId::OscAWavetable, -9.0f, 0.0},
      {ParamId::OscAWavetable, static_cast<float>(nan), 0.0},  // NaN is the minimum
      {ParamId::OscAUnison, inf, 8.0},
      {ParamId::OscAUnison, -inf, 1.0},
      {ParamId::FilterCutoff, 1.0f, 20.0},
      {ParamId::FilterCutoff, 6000.0f,
       toPlain(paramSpec(ParamId::FilterCutoff), toNormalized(paramSpec(24), 6000))},
      {ParamId::AmpAttack, 0.003f,
       toPlain(paramSpec(ParamId::AmpAttack), toNormalized(paramSpec(29), 0.003))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plainOfPortValue(paramSpec(c.id), c.port), c.plain) << paramSpec(c.id).name << " " << c.port;
  }
}

TEST(Lv2PortSymbol, SymbolsAreValidUniqueAndStable) {
  EXPECT_TRUE(descriptionProblems().empty());
  const struct {
    int32_t id;
    const char* symbol;
  } pinned[] = {{0, "osc_a_on"},      {24, "filter_cutoff"},      {37, "mod_env_to_position"},
                {56, "fm_b_bends_a"}, {58, "heat_split_low_mid"}, {68, "heat_high_level"}};
  for (const auto& p : pinned) EXPECT_EQ(portSymbol(paramSpec(p.id)), p.symbol);
  EXPECT_EQ(uriSlug("Zel Sub Bass"), "zel-sub-bass");
  EXPECT_TRUE(isValidSymbol("a_1"));
  for (const char* bad : {"", "1a", "a-b", "a b"}) EXPECT_FALSE(isValidSymbol(bad)) << bad;
}

TEST(Lv2PortLayout, ControlPortsFollowTheTableWithoutThePerformanceControls) {
  const ControlPorts& ports = controlPorts();
  ASSERT_EQ(ports.count, kParamCount - 3);
  for (int32_t k = 1; k < ports.count; ++k) EXPECT_LT(ports.ids[k - 1], ports.ids[k]);
  for (int32_t k = 0; k < ports.count; ++k) EXPECT_FALSE(paramSpec(ports.ids[k]).performance);
}

}  // namespace
}  // namespace Tindral::lv2
