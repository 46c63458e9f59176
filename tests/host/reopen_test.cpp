// A saved session reopened the way hosts restore a plug-in: the host's program change (its
// "last preset") and the saved state come in either order, and the state's sound must win
// in the processor, in the controller and in the host's own controls.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/source/fobject.h"
#include "model/factory_presets.h"
#include "model/params.h"
#include "tests/host/host_fixture.h"
#include "tests/host/host_objects.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using Values = std::array<double, kParamCount>;

// A host's component handler: every performed edit is queued for the processor's next
// block (after the host's own program change, when it sent one) and set on the host's
// control for that parameter.
class QueuingHandler : public FObject, public IComponentHandler {
 public:
  ParameterChanges queued;
  std::map<ParamID, double> controls;

  tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
    queued.add(id, 0, value);
    controls[id] = value;
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
  OBJ_METHODS(QueuingHandler, FObject)
  DEFINE_INTERFACES
  DEF_INTERFACE(IComponentHandler)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)
};

size_t glassPadIndex() {
  const std::vector<FactoryPreset>& presets = factoryPresets();
  for (size_t i = 0; i < presets.size(); ++i)
    if (std::string(presets[i].name) == "Glass Pad") return i;
  ADD_FAILURE() << "no factory preset Glass Pad";
  return 0;
}

// The program parameter, found by its flag as a host finds it.
ParameterInfo programParameter(IEditController& controller) {
  for (int32 i = 0; i < controller.getParameterCount(); ++i) {
    ParameterInfo info{};
    if (controller.getParameterInfo(i, info) == kResultOk &&
        (info.flags & ParameterInfo::kIsProgramChange) != 0 && info.stepCount > 0)
      return info;
  }
  ADD_FAILURE() << "no program parameter";
  return {};
}

// The controller state a host saved with the sound: the preset's name, then the page.
std::vector<uint8_t> controllerStateNaming(const std::string& name) {
  std::vector<uint8_t> bytes(4 + name.size() + 4, 0);
  const auto length = static_cast<int32_t>(name.size());
  std::memcpy(bytes.data(), &length, 4);
  std::memcpy(bytes.data() + 4, name.data(), name.size());
  return bytes;
}

enum class Order { kProgramThenState, kStateThenProgram, kProgramOnly };

struct ReopenCase {
  const char* name;
  Order order;
};
void PrintTo(const ReopenCase& c, std::ostream* os) {
  *os << c.name;
}

class Reopen : public PluginTest, public ::testing::WithParamInterface<ReopenCase> {};

// Glass Pad with the volume turned to -3.5 dB and the cutoff moved, as the user saved it;
// the host restores it into a fresh instance, whose current preset is Init.
TEST_P(Reopen, TheSavedSoundWinsOverTheHostsLastPreset) {
  const size_t glassPad = glassPadIndex();
  const Values preset = factoryPresetValues(factoryPresets()[glassPad]);
  Values edited = preset;
  edited[ParamId::Volume] = toNormalized(paramSpec(ParamId::Volume), -3.5);
  edited[ParamId::FilterCutoff] = preset[ParamId::FilterCutoff] > 0.5 ? 0.25 : 0.75;
  ASSERT_NE(edited[ParamId::Volume], preset[ParamId::Volume]);
  const std::vector<uint8_t> saved = fullStateBytes(edited);

  IEditController& controller = *instance_->controller();
  auto handler = owned(new QueuingHandler());
  controller.setComponentHandler(handler);
  instance_->setup(kTestRate, 4096);
  instance_->start();
  const ParameterInfo programInfo = programParameter(controller);
  const double program = static_cast<double>(glassPad) / programInfo.stepCount;
  const auto changeProgram = [&] {
    handler->queued.add(programInfo.id, 0, program);  // the host queues it as well
    ASSERT_EQ(controller.setParamNormalized(programInfo.id, program), kResultOk);
  };
  const auto restoreState = [&] {
    ASSERT_EQ(instance_->component()->setState(streamOf(saved)), kResultOk);
    ASSERT_EQ(controller.setComponentState(streamOf(saved)), kResultOk);
    ASSERT_EQ(controller.setState(streamOf(controllerStateNaming("Glass Pad"))), kResultOk);
  };
  switch (GetParam().order) {
    case Order::kProgramThenState:
      changeProgram();
      restoreState();
      break;
    case Order::kStateThenProgram:
      restoreState();
      changeProgram();
      break;
    case Order::kProgramOnly:
      changeProgram();
      break;
  }
  std::vector<float> left(256), right(256);
  ASSERT_EQ(instance_->process(left.data(), right.data(), 256, &handler->queued), kResultOk);

  const Values& expected = GetParam().order == Order::kProgramOnly ? preset : edited;
  const Values controllerValues = instance_->controllerValues();
  for (const ParamSpec& spec : kParamSpecs) {
    if (spec.performance) continue;
    const auto id = static_cast<size_t>(spec.id);
    EXPECT_DOUBLE_EQ(controllerValues[id], expected[id]) << spec.name;
    // The host's control: the last edit it was sent, else what it read from the controller.
    const auto control = handler->controls.find(static_cast<ParamID>(spec.id));
    const double shown = control != handler->controls.end() ? control->second : controllerValues[id];
    EXPECT_DOUBLE_EQ(shown, expected[id]) << spec.name;
  }
  // The processor plays (and would save again) exactly the expected sound.
  const std::vector<uint8_t> played = instance_->componentState();
  ASSERT_EQ(played.size(), saved.size());
  for (const ParamSpec& spec : kParamSpecs) {
    double value = 0.0;
    std::memcpy(&value, played.data() + 12 + 12 * static_cast<size_t>(spec.id), sizeof value);
    EXPECT_DOUBLE_EQ(value, expected[static_cast<size_t>(spec.id)]) << "processor: " << spec.name;
  }
  controller.setComponentHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(HostOrders, Reopen,
                         ::testing::Values(ReopenCase{"ProgramThenState", Order::kProgramThenState},
                                           ReopenCase{"StateThenProgram", Order::kStateThenProgram},
                                           ReopenCase{"ProgramOnlyLoadsThePreset", Order::kProgramOnly}),
                         [](const ::testing::TestParamInfo<ReopenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Tindral::test
