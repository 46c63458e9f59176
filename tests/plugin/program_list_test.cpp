// The presets as the host's program list: one program per entry in list order, the program
// parameter that a program change sets, the list following rescans and saves, the units.
#include <gtest/gtest.h>

#include "plugin/meter_params.h"
#include "plugin/param_units.h"
#include "plugin/preset_program_list.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "tests/plugin/controller_test_support.h"
#include "tests/support/host_strings.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A component handler that also hears of program list changes, as hosts with units do.
class UnitHandler : public RecordingHandler, public IUnitHandler {
 public:
  // Goes up only for notifications that name the preset list, while restarts counts each
  // restartComponent call whatever its flags say.
  int listChanges = 0;
  int restarts = 0;
  tresult PLUGIN_API notifyUnitSelection(UnitID) override { return kResultOk; }
  tresult PLUGIN_API notifyProgramListChange(ProgramListID id, int32) override {
    // The comparison adds 1 or 0, so a notification about another list leaves the count as it was.
    listChanges += id == kPresetProgramListId;
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32) override {
    ++restarts;
    return kResultOk;
  }
  // The SDK macros build one queryInterface that answers for IUnitHandler and passes other
  // requests to RecordingHandler, and they send addRef and release to that base too. Both bases
  // come from FUnknown, so without this the object would have no single reference count and could
  // not be found as an IUnitHandler.
  OBJ_METHODS(UnitHandler, RecordingHandler)
  DEFINE_INTERFACES
  DEF_INTERFACE(IUnitHandler)
  END_DEFINE_INTERFACES(RecordingHandler)
  REFCOUNT_METHODS(RecordingHandler)
};

class ProgramList : public ControllerTest {
 protected:
  // Reads the list the way a host does: the info of list 0 first, then one name for each index
  // below programCount. The checks are EXPECT, so a name that fails to load is still added, as the
  // empty text it was initialised to.
  std::vector<std::string> programNames() {
    ProgramListInfo info{};
    EXPECT_EQ(controller_->getProgramListInfo(0, info), kResultOk);
    EXPECT_EQ(info.id, kPresetProgramListId);
    std::vector<std::string> names;
    for (int32 i = 0; i < info.programCount; ++i) {
      String128 name{};
      EXPECT_EQ(controller_->getProgramName(info.id, i, name), kResultOk);
      names.push_back(narrow(name));
    }
    return names;
  }
  // Normalised value of a program number: n entries make n - 1 steps, so with 11 entries program 5
  // becomes 5 / 10 = 0.5. The cast comes before the division to keep it from being an integer one.
  // The list needs at least two entries, or the divisor is 0.
  double programValue(int32_t program) {
    const int32 steps = static_cast<int32>(controller_->presetEntries().size()) - 1;
    return static_cast<double>(program) / steps;
  }
};

TEST_F(ProgramList, ProgramsAreTheEntriesInListOrderInTheRootUnit) {
  // Adds one user preset, which the test expects after the entries that were there already.
  writeFile(presetDir() / "Mine.tdp", "5=0.5\n");
  controller_->rescanPresets();
  const std::vector<std::string> names = programNames();
  // Has to stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(names.size(), controller_->presetEntries().size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], controller_->presetEntries()[i].name);
  EXPECT_EQ(names.back(), "Mine");

  UnitInfo root{};
  ASSERT_EQ(controller_->getUnitInfo(0, root), kResultOk);
  EXPECT_EQ(root.id, kRootUnitId);
  EXPECT_EQ(root.programListId, kPresetProgramListId);
  ParameterInfo program{};
  // Parameter indices start at 0, so this sum is the first index after the parameters and the
  // meters.
  ASSERT_EQ(controller_->getParameterInfo(kParamCount + kMeterCount, program), kResultOk);
  EXPECT_EQ(program.id, kProgramParamId);
  EXPECT_EQ(program.unitId, kRootUnitId);
  EXPECT_NE(program.flags & ParameterInfo::kIsProgramChange, 0);
  EXPECT_EQ(program.stepCount, static_cast<int32>(names.size()) - 1);
  String128 text{};
  // The text for a program's value must be that program's name, so a host shows the same wording
  // in its parameter view and its program list.
  ASSERT_EQ(controller_->getParamStringByValue(kProgramParamId, programValue(1), text), kResultOk);
  EXPECT_EQ(narrow(text), names[1]);
}

TEST_F(ProgramList, AProgramChangeLoadsThatPresetAsEditsAndTheSameOneAgainChangesNothing) {
  // owned() takes over the reference that new created, without adding another, so the handler is
  // released when this pointer goes.
  auto handler = owned(new UnitHandler());
  controller_->setComponentHandler(handler);
  // The test uses programs 5 and 7, so the list must hold at least eight entries.
  ASSERT_EQ(controller_->setParamNormalized(kProgramParamId, programValue(5)), kResultOk);
  EXPECT_EQ(controller_->currentPreset(), 5);
  EXPECT_EQ(controller_->currentPresetName(), controller_->presetEntries()[5].name);
  EXPECT_FALSE(handler->edits.empty());
  // Values restored afterwards stay: the same program number again loads nothing.
  set(ParamId::FilterCutoff, 0.123);
  // Drops what has been recorded so far, so that the check below sees only the repeated program
  // change.
  handler->edits.clear();
  controller_->setParamNormalized(kProgramParamId, programValue(5));
  EXPECT_TRUE(handler->edits.empty());
  EXPECT_DOUBLE_EQ(value(ParamId::FilterCutoff), 0.123);
  // Loading from the editor moves the program parameter with it, loading nothing more.
  controller_->loadPreset(7);
  // The exact comparison works because both sides are expected to be 7 divided by the same step
  // count.
  EXPECT_DOUBLE_EQ(controller_->getParamNormalized(kProgramParamId), programValue(7));
  // Detaches the handler while the local pointer still keeps it alive.
  controller_->setComponentHandler(nullptr);
}

TEST_F(ProgramList, TheListFollowsSavesAndTellsTheHost) {
  auto handler = owned(new UnitHandler());
  controller_->setComponentHandler(handler);
  std::string message;
  ASSERT_TRUE(controller_->savePreset("Zz Top", message));
  EXPECT_EQ(programNames().back(), "Zz Top");
  // One save must lead to exactly one notification; the rescan below must leave the count there.
  EXPECT_EQ(handler->listChanges, 1);
  EXPECT_EQ(handler->restarts, 1);  // one more program: the step count changed
  controller_->rescanPresets();     // nothing new: nothing to tell
  EXPECT_EQ(handler->listChanges, 1);
  controller_->setComponentHandler(nullptr);
}

TEST_F(ProgramList, EveryParameterSitsInANamedSectionUnit) {
  // The root unit and the twelve sections named below.
  ASSERT_EQ(controller_->getUnitCount(), 13);
  std::vector<std::string> names;
  // Starts at 1 because unit 0 is the root, the only unit expected to carry the preset list.
  for (int32 i = 1; i < controller_->getUnitCount(); ++i) {
    UnitInfo unit{};
    ASSERT_EQ(controller_->getUnitInfo(i, unit), kResultOk);
    EXPECT_EQ(unit.parentUnitId, kRootUnitId);
    EXPECT_EQ(unit.programListId, kNoProgramListId);
    names.push_back(narrow(unit.name));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"OSC A", "OSC B", "SUB / NOISE / FM", "FILTER", "AMP ENV", "MOD ENV",
                                      "LFO", "HEAT", "CHORUS", "DELAY", "REVERB", "GLOBAL"}));
  // A parameter and the title of the unit it must belong to.
  struct Case {
    int32_t id;
    const char* unit;
  };
  const Case cases[] = {{ParamId::OscAStereo, "OSC A"},
                        {ParamId::Fm, "SUB / NOISE / FM"},
                        {ParamId::NoiseLevel, "SUB / NOISE / FM"},
                        {ParamId::FilterKeyTrack, "FILTER"},
                        {ParamId::HeatMix, "HEAT"},
                        {ParamId::DelayMix, "DELAY"},
                        {ParamId::Volume, "GLOBAL"},
                        {ParamId::Glide, "GLOBAL"}};
  for (const Case& c : cases) {
    ParameterInfo info{};
    // getParameterInfo takes an index, so passing the id relies on these parameters being listed
    // in id order from 0.
    controller_->getParameterInfo(c.id, info);
    // names leaves out the root, so unit id 4 is found at names[3], "FILTER". This relies on
    // section ids following the unit order from 1.
    EXPECT_EQ(names[static_cast<size_t>(info.unitId - 1)], c.unit) << c.id;
  }
}

}  // namespace
}  // namespace Tindral::test
