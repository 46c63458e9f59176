// Factory presets: the list's shape, its values and the values an entry loads.
#include "model/factory_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace Tindral {
namespace {

// Names are pinned to their positions because other tests address entries by index. The category
// counts must add up to the size: 1 + 7 + 6 + 5 + 5 + 3 = 27.
TEST(FactoryPresets, ListShape) {
  const auto& presets = factoryPresets();
  ASSERT_EQ(presets.size(), 27u);
  EXPECT_EQ(&presets, &factoryPresets());  // built once, references stay valid

  std::map<std::string, int> perCategory;
  std::set<std::string> names;
  for (const FactoryPreset& p : presets) {
    ++perCategory[p.category];
    names.insert(p.name);
  }
  const std::map<std::string, int> expected = {{"Init", 1}, {"Bass", 7},  {"Lead", 6},
                                               {"Pad", 5},  {"Pluck", 5}, {"FX", 3}};
  EXPECT_EQ(perCategory, expected);
  // A set drops repeats, so equal sizes mean that no two presets share a name.
  EXPECT_EQ(names.size(), presets.size());

  EXPECT_STREQ(presets[0].name, "Init");
  EXPECT_TRUE(presets[0].values.empty());
  EXPECT_STREQ(presets[1].name, "Zel Sub Bass");
  EXPECT_STREQ(presets[13].name, "Vowel Talker");
  EXPECT_STREQ(presets[13].category, "Lead");
  EXPECT_STREQ(presets[26].name, "Wobble Chord");
  EXPECT_STREQ(presets[26].category, "FX");
}

TEST(FactoryPresets, EveryValueIsAUsablePlainValue) {
  for (const FactoryPreset& p : factoryPresets()) {
    SCOPED_TRACE(p.name);
    std::set<int32_t> seen;
    for (const auto& [id, plain] : p.values) {
      // These two checks must stop the test, since paramSpec(id) right after needs an id in the
      // table; the checks further down merely record a failure.
      ASSERT_GE(id, 0);
      ASSERT_LT(id, kParamCount);
      const ParamSpec& spec = paramSpec(id);
      EXPECT_FALSE(spec.performance) << spec.name;
      EXPECT_TRUE(seen.insert(id).second) << "listed twice: " << spec.name;
      EXPECT_GE(plain, spec.minValue) << spec.name;
      EXPECT_LE(plain, spec.maxValue) << spec.name;
      if (spec.kind == ParamKind::Integer || spec.kind == ParamKind::Choice) {
        EXPECT_EQ(plain, std::trunc(plain)) << spec.name;
      }
    }
  }
}

// Collects an index once for each oscillator set to wavetable choice 7, so the exact comparison
// also fails if one preset used it on both.
TEST(FactoryPresets, VespraOnlyInItsThreeSounds) {
  std::vector<size_t> users;
  const auto& presets = factoryPresets();
  for (size_t i = 0; i < presets.size(); ++i)
    for (const auto& [id, plain] : presets[i].values)
      if ((id == ParamId::OscAWavetable || id == ParamId::OscBWavetable) && plain == 7) users.push_back(i);
  EXPECT_EQ(users, (std::vector<size_t>{8, 9, 11}));
  EXPECT_STREQ(presets[8].name, "Vespra Fang");
  EXPECT_STREQ(presets[9].name, "Glass Heat Pad");
  EXPECT_STREQ(presets[11].name, "Fold Siren");
}

TEST(FactoryPresets, InitLoadsEveryDefault) {
  const auto values = factoryPresetValues(factoryPresets()[0]);
  EXPECT_EQ(values, defaultNormalizedValues());
  // The default cutoff is 6000: log(6000 / 20) / log(1000) is about 0.8257. Volume runs from -48
  // to 6, so its default of -6 becomes 42 / 54.
  EXPECT_NEAR(values[ParamId::FilterCutoff], 0.8257, 5e-5);
  EXPECT_EQ(values[ParamId::OscAOn], 1.0);
  EXPECT_DOUBLE_EQ(values[ParamId::Volume], 42.0 / 54.0);
}

TEST(FactoryPresets, EntryOverridesDefaultsAndLeavesTheRest) {
  const auto values = factoryPresetValues(factoryPresets()[1]);  // Zel Sub Bass
  const auto defaults = defaultNormalizedValues();
  // The entry's cutoff is 420, and 420 / 20 gives the 21 here; volume -5.4 becomes 42.6 / 54,
  // about 0.789.
  EXPECT_NEAR(values[ParamId::FilterCutoff], std::log(21.0) / std::log(1000.0), 1e-12);
  EXPECT_NEAR(values[ParamId::Volume], (-5.4 + 48) / 54, 1e-12);
  EXPECT_DOUBLE_EQ(values[ParamId::SubLevel], 0.55);
  EXPECT_EQ(values[ParamId::OscBOn], 0.0);
  const std::set<int32_t> listed = {ParamId::OscAPosition, ParamId::OscALevel,       ParamId::SubLevel,
                                    ParamId::FilterCutoff, ParamId::FilterResonance, ParamId::FilterKeyTrack,
                                    ParamId::AmpAttack,    ParamId::AmpDecay,        ParamId::AmpSustain,
                                    ParamId::AmpRelease,   ParamId::Volume};
  // Ids outside the set must equal the defaults exactly, so giving this preset another value means
  // adding its id above.
  for (int32_t id = 0; id < kParamCount; ++id)
    if (!listed.count(id)) {
      EXPECT_EQ(values[id], defaults[id]) << paramSpec(id).name;
    }
}

TEST(FactoryPresets, PlainValuesOutsideTheRangeAreClamped) {
  // Cutoff 5 lies below the minimum of 20 and gives 0.0; octave 9 lies above the maximum and gives
  // 1.0. Id 200 belongs to no parameter, and the rest of the entry must still load.
  const FactoryPreset odd{"Test", "Odd", {{ParamId::FilterCutoff, 5}, {ParamId::OscAOctave, 9}, {200, 1}}};
  const auto values = factoryPresetValues(odd);
  EXPECT_EQ(values[ParamId::FilterCutoff], 0.0);
  EXPECT_EQ(values[ParamId::OscAOctave], 1.0);
}

}  // namespace
}  // namespace Tindral
