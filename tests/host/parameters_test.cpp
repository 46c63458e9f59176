// The controller's parameters as a host sees them: information, text conversions both
// ways, value conversions and the MIDI controller mapping.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/params.h"
#include "plugin/meter_params.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "tests/host/host_fixture.h"
#include "tests/support/host_strings.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using Parameters = PluginTest;

TEST_F(Parameters, PublishesEveryRowOfTheTableThenHiddenMidiChannels) {
  IEditController* controller = instance_->controller();
  // The table's rows, the three read-only meters, the program parameter, then the hidden
  // per-channel MIDI parameters and the hidden read-only report of the MPE setting played.
  constexpr int32_t kHidden = 93;
  // The loops below rely on this layout. With 69 rows and three meters, the rows take indexes 0 to
  // 68, the meters 69 to 71, the program 72, the channel parameters 73 to 165 and the reports 166
  // and 167.
  ASSERT_EQ(controller->getParameterCount(), kParamCount + kMeterCount + 1 + kHidden + 2);
  for (int32_t index = kParamCount + kMeterCount + 1; index < kParamCount + kMeterCount + 1 + kHidden;
       ++index) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
    // The flags are compared as a whole, so one extra flag fails the test too.
    EXPECT_EQ(info.flags, ParameterInfo::kIsHidden) << index;  // neither automated nor shown
    // The high ids keep these parameters apart from the table's, whose ids are their indexes.
    EXPECT_GE(info.id, 100000u);
  }
  for (int32_t k = 0; k < 2; ++k) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(kParamCount + kMeterCount + 1 + kHidden + k, info), kResultOk);
    EXPECT_EQ(info.id, static_cast<ParamID>(203 + k));
    EXPECT_EQ(info.flags, ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden);
  }
  for (int32_t index = 0; index < kParamCount; ++index) {
    SCOPED_TRACE(index);
    const ParamSpec& spec = kParamSpecs[index];
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
    // For the table's rows the id is the index. State entries and the MIDI mapping use the same
    // ids, so moving a row changes what they refer to.
    EXPECT_EQ(info.id, static_cast<ParamID>(index));
    EXPECT_EQ(narrow(info.title), spec.name);
    EXPECT_EQ(narrow(info.shortTitle), spec.shortName);
    EXPECT_EQ(narrow(info.units), spec.unit);
    const bool stepped = spec.kind == ParamKind::Integer || spec.kind == ParamKind::Choice;
    // The step count is one less than the number of values: a choice from 0 to 3 has 3 steps. A
    // continuous parameter reports 0.
    EXPECT_EQ(info.stepCount, stepped ? static_cast<int32>(spec.maxValue - spec.minValue) : 0);
    EXPECT_EQ(info.defaultNormalizedValue, toNormalized(spec, spec.defaultValue));
    EXPECT_GT(info.unitId, kRootUnitId);  // in a section's unit
    int32 flags = ParameterInfo::kCanAutomate;
    if (spec.kind == ParamKind::Choice) flags |= ParameterInfo::kIsList;
    // These three ids are the targets of pitch bend, mod wheel and sustain. They stay open to
    // automation but are hidden.
    if (index >= 53 && index <= 55) flags |= ParameterInfo::kIsHidden;
    EXPECT_EQ(info.flags, flags);
    // A new controller already holds the defaults, before anything is set.
    EXPECT_EQ(controller->getParamNormalized(info.id), info.defaultNormalizedValue);
  }
  for (int32_t k = 0; k < kMeterCount; ++k) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(kParamCount + k, info), kResultOk);
    EXPECT_EQ(info.id, static_cast<ParamID>(kFirstMeterId + k));
    EXPECT_EQ(info.flags, ParameterInfo::kIsReadOnly);
  }
  // Indexes out of range are refused (not thrown across the host boundary).
  ParameterInfo none{};
  // The first index past the end equals the parameter count, so this checks the exact boundary.
  EXPECT_NE(controller->getParameterInfo(kParamCount + kMeterCount + 1 + kHidden + 2, none), kResultOk);
  EXPECT_NE(controller->getParameterInfo(-1, none), kResultOk);
  FUnknownPtr<IUnitInfo> units(controller);
  ASSERT_TRUE(units);
  UnitInfo unit{};
  // The unit count is likewise the first index that is not valid.
  EXPECT_NE(units->getUnitInfo(units->getUnitCount(), unit), kResultOk);

  ParameterInfo pedal{};
  controller->getParameterInfo(ParamId::SustainPedal, pedal);
  // The pedal is a choice of two values, hence a single step.
  EXPECT_EQ(pedal.stepCount, 1);
  EXPECT_EQ(pedal.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsHidden);
  ParameterInfo cutoff{};
  controller->getParameterInfo(ParamId::FilterCutoff, cutoff);
  EXPECT_EQ(cutoff.stepCount, 0);
  EXPECT_NEAR(cutoff.defaultNormalizedValue, 0.8257, 1e-4);
}

// The table's own functions are the reference, and the controller has to give exactly the same
// texts and numbers at both ends of the range, between them and at the default.
TEST_F(Parameters, ConvertValuesToTextAndBack) {
  IEditController* controller = instance_->controller();
  for (int32_t id = 0; id < kParamCount; ++id) {
    SCOPED_TRACE(id);
    const ParamSpec& spec = kParamSpecs[id];
    for (double normalized : {0.0, 0.2, 0.5, 0.77, 1.0, toNormalized(spec, spec.defaultValue)}) {
      String128 text{};
      ASSERT_EQ(controller->getParamStringByValue(static_cast<ParamID>(id), normalized, text), kResultOk);
      const double plain = toPlain(spec, normalized);
      EXPECT_EQ(narrow(text), formatParamValue(spec, plain)) << normalized;
      EXPECT_EQ(controller->normalizedParamToPlain(static_cast<ParamID>(id), normalized), plain);
      // The expected value is computed from plain and not taken from the starting value, so a
      // conversion that does not return to its start is still accepted.
      EXPECT_EQ(controller->plainParamToNormalized(static_cast<ParamID>(id), plain),
                toNormalized(spec, plain));

      // The shown text reads back as the table's parser reads it (a few texts, such as
      // Glide's "Off", hold no number and do not read back).
      ParamValue back = -1.0;
      // The parser decides which outcome is right. If it reads a value, the controller must return
      // the same one, and if it reads none, the controller must refuse the text.
      const std::optional<double> parsed = parseParamText(spec, narrow(text));
      const tresult result = controller->getParamValueByString(static_cast<ParamID>(id), text, back);
      if (parsed) {
        EXPECT_EQ(result, kResultOk) << narrow(text);
        EXPECT_EQ(back, *parsed) << narrow(text);
      } else {
        EXPECT_NE(result, kResultOk) << narrow(text);
      }
    }
  }

  struct Typed {
    int32_t id;
    const char* text;
    double normalized;
  };
  // Typed text, as a user would enter it. "Band Pass" is position 2 on a scale of 3 steps, and
  // "-12" lies 36 above the bottom of a range 54 wide, about 0.667 in both cases.
  for (const Typed& t :
       {Typed{ParamId::FilterType, "Band Pass", 2.0 / 3.0}, Typed{ParamId::Volume, "-12", 36.0 / 54.0}}) {
    String128 text{};
    widen(t.text, text);
    // Lies outside the normalized range, so a result that was never written cannot pass.
    ParamValue value = -1.0;
    ASSERT_EQ(controller->getParamValueByString(static_cast<ParamID>(t.id), text, value), kResultOk)
        << t.text;
    EXPECT_NEAR(value, t.normalized, 1e-12) << t.text;
  }
  String128 shown{};
  controller->getParamStringByValue(ParamId::FilterCutoff, 1.0, shown);
  // The top of the range is shown in kHz with two decimals.
  EXPECT_EQ(narrow(shown), "20.00 kHz");

  // Text that reads as nothing leaves the value alone and says so.
  String128 junk{};
  widen("loud please", junk);
  ParamValue untouched = 0.42;
  EXPECT_NE(controller->getParamValueByString(ParamId::FilterType, junk, untouched), kResultOk);
  EXPECT_EQ(untouched, 0.42);
  // The table's ids end at kParamCount - 1, so this id belongs to no parameter and has no text.
  EXPECT_NE(controller->getParamStringByValue(kParamCount, 0.5, shown), kResultOk);
}

TEST_F(Parameters, MapsModWheelSustainAndPitchBendOnTheFirstBus) {
  FUnknownPtr<IMidiMapping> mapping(instance_->controller());
  ASSERT_TRUE(mapping);
  for (int16 channel = 0; channel < 16; ++channel) {
    SCOPED_TRACE(channel);
    struct Row {
      CtrlNumber controller;
      ParamID id;
    };
    // Channels 2..16 have a bend of their own (the global one without MPE).
    const ParamID bend = channel == 0 ? 53 : 100000 + channel;
    // The id starts at 999, which no row expects, so a mapping that reports success without
    // writing an id is caught. On channel index 0 bend goes to 53, on index 1 to 100001 and on
    // index 15 to 100015.
    for (const Row row : {Row{kCtrlModWheel, 54}, Row{kCtrlSustainOnOff, 55}, Row{kPitchBend, bend}}) {
      ParamID id = 999;
      EXPECT_EQ(mapping->getMidiControllerAssignment(0, channel, row.controller, id), kResultOk);
      EXPECT_EQ(id, row.id);
      // The same controllers on bus 1 have no assignment, because only the first event bus is
      // mapped.
      EXPECT_EQ(mapping->getMidiControllerAssignment(1, channel, row.controller, id), kResultFalse);
    }
    ParamID id = 999;
    // Channel volume is left unmapped on all sixteen channels.
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, channel, kCtrlVolume, id), kResultFalse);
    // Aftertouch is the reverse of a shared control: channel index 0 refuses it and the other
    // fifteen accept it.
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, channel, kAfterTouch, id),
              channel == 0 ? kResultFalse : kResultOk);
  }
}

TEST_F(Parameters, PerformanceControlsReachTheSound) {
  // The host turns the mapped controllers into parameter changes: pitch bend moves the pitch.
  instance_->setup(kTestRate, 4096);
  instance_->start();
  auto bent = newInstance();
  bent->setup(kTestRate, 4096);
  bent->start();
  ParameterChanges changes;
  // 1.0 is the upper end of the normalized range, so the bend is as far up as it goes.
  changes.add(ParamId::PitchBend, 0, 1.0);
  std::vector<float> l(256), r(256);
  bent->process(l.data(), r.data(), 256, &changes, nullptr);
  // The unbent instance gets a block of the same length, which leaves the bend as the only
  // difference between the two.
  instance_->process(l.data(), r.data(), 256, nullptr, nullptr);
  const Stereo plain = playNote(*instance_);
  const Stereo up = playNote(*bent);
  // The bend arrived one block before the note, so it must have been kept until the note started.
  EXPECT_GT(maxDifference(plain, up), 1e-2);
}

}  // namespace
}  // namespace Tindral::test
