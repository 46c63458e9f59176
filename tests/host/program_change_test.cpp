// The presets as a host sees them through the bundle: the program list of the root unit
// with every preset by name, the section units, and a program change (the host sets the
// program parameter, as it does for a MIDI program change or its own program menu) that
// loads the preset of that number and reaches the sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/source/fobject.h"
#include "model/factory_presets.h"
#include "model/params.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "tests/host/host_fixture.h"
#include "tests/host/host_objects.h"
#include "tests/support/host_strings.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Keeps the last performed value of every parameter, for handing to the processor.
class ForwardingHandler : public FObject, public IComponentHandler {
 public:
  std::vector<std::pair<ParamID, ParamValue>> performed;
  tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
    performed.emplace_back(id, value);
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
  OBJ_METHODS(ForwardingHandler, FObject)
  DEFINE_INTERFACES
  DEF_INTERFACE(IComponentHandler)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)
};

using ProgramChange = PluginTest;

TEST_F(ProgramChange, TheRootUnitListsEveryPresetByNameAndTheSectionsAreUnits) {
  FUnknownPtr<IUnitInfo> units(instance_->controller());
  ASSERT_TRUE(units);
  ASSERT_EQ(units->getUnitCount(), 13);  // found: no "no units" for this controller
  UnitInfo root{};
  ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
  ASSERT_EQ(units->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(root.programListId, list.id);
  const std::vector<FactoryPreset>& factory = factoryPresets();
  ASSERT_GE(list.programCount, static_cast<int32>(factory.size()));
  for (size_t i = 0; i < factory.size(); ++i) {
    String128 name{};
    ASSERT_EQ(units->getProgramName(list.id, static_cast<int32>(i), name), kResultOk);
    EXPECT_EQ(narrow(name), factory[i].name);
  }
  String128 none{};
  EXPECT_NE(units->getProgramName(list.id, list.programCount, none), kResultOk);

  // Every published parameter names a unit the controller reports.
  IEditController* controller = instance_->controller();
  for (int32 i = 0; i < controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
    bool known = false;
    for (int32 u = 0; u < units->getUnitCount(); ++u) {
      UnitInfo unit{};
      units->getUnitInfo(u, unit);
      known = known || unit.id == info.unitId;
    }
    EXPECT_TRUE(known) << narrow(info.title);
  }
}

TEST_F(ProgramChange, SettingTheProgramParameterLoadsThatPresetIntoTheSound) {
  IEditController* controller = instance_->controller();
  // The program parameter, wherever the controller lists it.
  ParameterInfo program{};
  for (int32 i = 0; i < controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    if (controller->getParameterInfo(i, info) == kResultOk &&
        (info.flags & ParameterInfo::kIsProgramChange) != 0)
      program = info;
  }
  ASSERT_NE(program.flags & ParameterInfo::kIsProgramChange, 0);
  auto handler = owned(new ForwardingHandler());
  controller->setComponentHandler(handler);

  // MIDI program change 3: the host sets the program parameter on both halves.
  const double value = 3.0 / program.stepCount;
  ASSERT_EQ(controller->setParamNormalized(program.id, value), kResultOk);
  const NormalizedValues expected = factoryPresetValues(factoryPresets()[3]);
  const std::array<double, kParamCount> values = instance_->controllerValues();
  for (const ParamSpec& spec : kParamSpecs) {
    if (!spec.performance) {
      EXPECT_DOUBLE_EQ(values[spec.id], expected[spec.id]) << spec.name;
    }
  }
  ASSERT_FALSE(handler->performed.empty());

  // The edits and the program change itself reach the processor in one block: it takes the
  // edits and passes over the program parameter.
  instance_->setup(kTestRate, 4096);
  instance_->start();
  ParameterChanges changes;
  for (const auto& [id, v] : handler->performed) changes.add(id, 0, v);
  changes.add(program.id, 0, value);
  std::vector<float> left(256), right(256);
  EXPECT_EQ(instance_->process(left.data(), right.data(), 256, &changes), kResultOk);
  const std::vector<uint8_t> state = instance_->componentState();
  auto other = newInstance();
  other->restore(fullStateBytes(expected));
  EXPECT_EQ(state, other->componentState());
  controller->setComponentHandler(nullptr);
}

}  // namespace
}  // namespace Tindral::test
