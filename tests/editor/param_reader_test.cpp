// The readers the display views take: over the editor's host (the real edit controller),
// values come from its parameters; over a table, from the parameter table's mapping.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/displays/filter_view.h"
#include "editor/host_reader.h"
#include "editor/param_values.h"
#include "tests/editor/display_test_support.h"
#include "tests/plugin/controller_test_support.h"

namespace Tindral {
namespace {

using ReaderOverHost = test::ControllerTest;

TEST_F(ReaderOverHost, ReadsTheControllersValuesAndPlainValues) {
  const HostReader reader(*controller_);
  for (int32_t id = 0; id < kParamCount; ++id) {
    EXPECT_DOUBLE_EQ(reader.normalized(id), value(id)) << id;
    EXPECT_DOUBLE_EQ(reader.plain(id), paramSpec(id).defaultValue) << id;
  }
  set(ParamId::FilterCutoff, 1);
  set(ParamId::FilterType, 1);
  set(ParamId::OscAWavetable, toNormalized(paramSpec(ParamId::OscAWavetable), 5));
  EXPECT_DOUBLE_EQ(reader.normalized(ParamId::FilterCutoff), 1);
  EXPECT_NEAR(reader.plain(ParamId::FilterCutoff), 20000, 1e-6);
  EXPECT_DOUBLE_EQ(reader.plain(ParamId::FilterType), 3);
  EXPECT_DOUBLE_EQ(reader.plain(ParamId::OscAWavetable), 5);
}

// A view over the host draws what the same values in a table draw: the editor's
// pictures are the ones the tests and the gallery check.
TEST_F(ReaderOverHost, ViewDrawsAsOverTheSameValuesInATable) {
  set(ParamId::FilterType, toNormalized(paramSpec(ParamId::FilterType), 2));
  set(ParamId::FilterResonance, 0.7);
  const HostReader reader(*controller_);
  ParamValues table;
  for (int32_t id = 0; id < kParamCount; ++id) table.setNormalized(id, value(id));
  auto a = test::drawAlone(160, 112, [&](ui::CRect r) { return new FilterView(r, &reader); });
  auto b = test::drawAlone(160, 112, [&](ui::CRect r) { return new FilterView(r, &table); });
  for (int y = 0; y < 152; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(a->at(ui::CPoint(x, y)), b->at(ui::CPoint(x, y))) << x << "," << y;
}

TEST(ParamValues, StartAtDefaultsOrAPresetAndClampWhatIsSet) {
  ParamValues values;
  EXPECT_DOUBLE_EQ(values.plain(ParamId::OscBOn), 0);
  EXPECT_NEAR(values.plain(ParamId::HeatSplitLowMid), 220, 1e-9);
  values.setNormalized(ParamId::DelayMix, 7);
  EXPECT_DOUBLE_EQ(values.normalized(ParamId::DelayMix), 1);
  values.setNormalized(ParamId::DelayMix, std::nan(""));
  EXPECT_DOUBLE_EQ(values.normalized(ParamId::DelayMix), 0);
  values.setPlain(ParamId::FilterCutoff, 1e9);
  EXPECT_DOUBLE_EQ(values.normalized(ParamId::FilterCutoff), 1);

  for (const FactoryPreset& preset : factoryPresets()) {
    if (std::string(preset.name) != "Heat Reese") continue;
    const ParamValues reese(preset);
    EXPECT_NEAR(reese.plain(ParamId::HeatMix), 0.8, 1e-9);
    EXPECT_NEAR(reese.plain(ParamId::FilterCutoff), 1100, 1e-6);
  }
}

}  // namespace
}  // namespace Tindral
