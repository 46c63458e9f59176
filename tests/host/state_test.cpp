// Component and controller state through the host interfaces (streams that refuse the
// bytes included), and state recall under the call orders real hosts use: the sound and
// the controller's values must both come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "model/factory_presets.h"
#include "model/params.h"
#include "tests/host/host_fixture.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using Values = std::array<double, kParamCount>;

int32_t int32At(const std::vector<uint8_t>& state, size_t offset) {
  int32_t v = 0;
  std::memcpy(&v, state.data() + offset, sizeof v);
  return v;
}
double valueOf(const std::vector<uint8_t>& state, int32_t id) {
  double v = 0.0;
  std::memcpy(&v, state.data() + 12 + 12 * static_cast<size_t>(id), sizeof v);
  return v;
}
Values presetValues(size_t index) {
  return factoryPresetValues(factoryPresets().at(index));
}
// A preset with its chorus off. The chorus sweep runs free while the chorus is on, so its
// phase depends on how long an instance has played; with it off, an instance's sound
// depends only on its parameters and can be compared with a fresh one's.
Values comparable(size_t index) {
  Values values = presetValues(index);
  values[ParamId::ChorusMix] = 0.0;
  return values;
}

using State = PluginTest;

TEST_F(State, FreshStateHoldsEveryDefaultIn872Bytes) {
  const std::vector<uint8_t> state = instance_->componentState();
  ASSERT_EQ(state.size(), 872u);
  EXPECT_EQ(int32At(state, 0), 2);
  EXPECT_EQ(int32At(state, 4), 72);
  for (int32_t id = 0; id < kParamCount; ++id) {
    EXPECT_EQ(int32At(state, 8 + 12 * static_cast<size_t>(id)), id);
    const ParamSpec& spec = paramSpec(id);
    EXPECT_EQ(valueOf(state, id), toNormalized(spec, spec.defaultValue)) << id;
  }
  EXPECT_NEAR(valueOf(state, ParamId::FilterCutoff), 0.8257, 1e-4);
  EXPECT_NEAR(valueOf(state, ParamId::Volume), 42.0 / 54.0, 1e-12);
}

TEST_F(State, RoundTripKeepsEveryValueAsStored) {
  Values values = presetValues(7);
  values[ParamId::PitchBend] = 0.25;    // performance rows travel too
  values[ParamId::OscAPosition] = 1.5;  // stored as it came; the engine sees it clamped
  const std::vector<uint8_t> bytes = fullStateBytes(values);
  instance_->restore(bytes);
  EXPECT_EQ(instance_->componentState(), bytes);
  const Values controller = instance_->controllerValues();
  for (int32_t id = 0; id < kParamCount; ++id) {
    EXPECT_EQ(controller[static_cast<size_t>(id)], std::clamp(values[static_cast<size_t>(id)], 0.0, 1.0))
        << id;
  }
}

TEST_F(State, ReadsDamagedAndForeignStreamsAsFarAsTheyGo) {
  const Values defaults = defaultNormalizedValues();
  std::vector<uint8_t> cut = stateBytes(
      2, 3, {{ParamId::OscASemitone, 0.25}, {ParamId::FilterCutoff, 0.5}, {ParamId::AmpDecay, 0.75}});
  cut.resize(cut.size() - 3);  // the third entry's value is cut off
  std::vector<uint8_t> cutId =
      stateBytes(2, 2, {{ParamId::OscASemitone, 0.25}, {ParamId::FilterCutoff, 0.5}});
  cutId.resize(8 + 12 + 2);  // cut inside the second id

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    tresult result;
    std::vector<std::pair<int32_t, double>> changed;  // expected differences from the defaults
  };
  const Case cases[] = {
      {"empty", {}, kResultFalse, {}},
      {"header cut", {2, 0, 0, 0, 69, 0}, kResultFalse, {}},
      {"no entries", stateBytes(2, 0, {}), kResultOk, {}},
      {"entry cut", cut, kResultFalse, {{ParamId::OscASemitone, 0.25}, {ParamId::FilterCutoff, 0.5}}},
      {"id cut", cutId, kResultFalse, {{ParamId::OscASemitone, 0.25}}},
      {"count beyond the entries",
       stateBytes(2, 5, {{ParamId::OscASemitone, 0.25}}),
       kResultFalse,
       {{ParamId::OscASemitone, 0.25}}},
      {"unknown ids skipped",
       stateBytes(2, 4, {{kParamCount, 0.9}, {-1, 0.9}, {ParamId::OscASemitone, 0.25}, {1000, 0.1}}),
       kResultOk,
       {{ParamId::OscASemitone, 0.25}}},
      {"any order, last wins",
       stateBytes(2, 3, {{ParamId::AmpDecay, 0.1}, {ParamId::OscASemitone, 0.25}, {ParamId::AmpDecay, 0.6}}),
       kResultOk,
       {{ParamId::OscASemitone, 0.25}, {ParamId::AmpDecay, 0.6}}},
      {"version 1 upgrade",
       stateBytes(1, 1, {{ParamId::OscAWavetable, 1.0}}),
       kResultOk,
       {{ParamId::OscAWavetable, 6.0 / 7.0}}},
      {"version 0 upgrade",
       stateBytes(0, 1, {{ParamId::OscBWavetable, 1.0}}),
       kResultOk,
       {{ParamId::OscBWavetable, 6.0 / 7.0}}},
      {"not-a-number kept as 0",
       stateBytes(2, 2, {{ParamId::OscASemitone, std::nan("")}, {ParamId::FilterCutoff, 0.5}}),
       kResultOk,
       {{ParamId::OscASemitone, 0.0}, {ParamId::FilterCutoff, 0.5}}},
      {"future version as written",
       stateBytes(3, 1, {{ParamId::OscAWavetable, 1.0}}),
       kResultOk,
       {{ParamId::OscAWavetable, 1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto instance = newInstance();
    Values expected = defaults;
    for (const auto& [id, value] : c.changed) expected[static_cast<size_t>(id)] = value;

    EXPECT_EQ(instance->component()->setState(streamOf(c.bytes)), c.result);
    EXPECT_EQ(instance->controller()->setComponentState(streamOf(c.bytes)), c.result);
    const std::vector<uint8_t> state = instance->componentState();
    ASSERT_EQ(state.size(), 872u);
    EXPECT_EQ(int32At(state, 0), 2);  // always written as the current version
    for (int32_t id = 0; id < kParamCount; ++id) {
      EXPECT_NEAR(valueOf(state, id), expected[static_cast<size_t>(id)], 1e-12) << id;
      EXPECT_NEAR(instance->controller()->getParamNormalized(static_cast<ParamID>(id)),
                  expected[static_cast<size_t>(id)], 1e-12)
          << id;
    }
  }
  EXPECT_EQ(instance_->component()->setState(nullptr), kResultFalse);
  EXPECT_EQ(instance_->controller()->setComponentState(nullptr), kResultFalse);
}

std::vector<uint8_t> nameState(const std::string& name, int32_t length) {
  std::vector<uint8_t> bytes(4 + name.size());
  std::memcpy(bytes.data(), &length, 4);
  std::copy(name.begin(), name.end(), bytes.begin() + 4);
  return bytes;
}

std::string controllerName(PluginInstance& instance) {
  auto stream = owned(new MemoryStream());
  EXPECT_EQ(instance.controller()->getState(stream), kResultOk);
  const std::vector<uint8_t> bytes = bytesOf(*stream);
  if (bytes.size() < 4) return "<short>";
  const auto length = static_cast<size_t>(int32At(bytes, 0));
  // The name, then the editor's page.
  if (bytes.size() != 4 + length + 4) return "<length mismatch>";
  return std::string(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(length));
}

TEST_F(State, ControllerStateCarriesThePresetName) {
  IEditController* controller = instance_->controller();
  EXPECT_EQ(controllerName(*instance_), "Init");

  const std::string preset = factoryPresets().at(4).name;
  const auto length = static_cast<int32_t>(preset.size());
  EXPECT_EQ(controller->setState(streamOf(nameState(preset, length))), kResultOk);
  EXPECT_EQ(controllerName(*instance_), preset);

  // A name no entry has any more is still shown; the sound is untouched either way.
  const std::vector<uint8_t> soundBefore = instance_->componentState();
  EXPECT_EQ(controller->setState(streamOf(nameState("Gone Preset", 11))), kResultOk);
  EXPECT_EQ(controllerName(*instance_), "Gone Preset");
  EXPECT_EQ(instance_->componentState(), soundBefore);

  // Damaged names change nothing and are no error.
  const std::vector<uint8_t> damaged[] = {
      {}, {1, 0}, nameState(std::string(201, 'x'), 201), nameState("abc", 10), nameState("", -1)};
  for (const auto& bytes : damaged) {
    EXPECT_EQ(controller->setState(streamOf(bytes)), kResultOk);
    EXPECT_EQ(controllerName(*instance_), "Gone Preset");
  }
  EXPECT_EQ(controller->setState(streamOf(nameState("", 0))), kResultOk);
  EXPECT_EQ(controllerName(*instance_), "");
}

// A host stream with room for `capacity` bytes. A write beyond that stores what fits and
// answers `whenFull`: kResultFalse from a stream that refuses, kResultOk from one that
// claims success while it takes nothing.
class LimitedStream : public IBStream {
 public:
  LimitedStream(int32 capacity, tresult whenFull) : capacity_(capacity), whenFull_(whenFull) {}

  const std::vector<uint8_t>& bytes() const { return bytes_; }

  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
    const int32 room = std::max(capacity_ - static_cast<int32>(bytes_.size()), 0);
    const int32 n = std::clamp(numBytes, 0, room);
    const auto* from = static_cast<const uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), from, from + n);
    if (numBytesWritten != nullptr) *numBytesWritten = n;
    return n == numBytes ? kResultOk : whenFull_;
  }
  tresult PLUGIN_API read(void*, int32, int32* numBytesRead) override {
    if (numBytesRead != nullptr) *numBytesRead = 0;
    return kResultFalse;
  }
  tresult PLUGIN_API seek(int64, int32, int64*) override { return kNotImplemented; }
  tresult PLUGIN_API tell(int64* pos) override {
    if (pos == nullptr) return kInvalidArgument;
    *pos = static_cast<int64>(bytes_.size());
    return kResultOk;
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (FUnknownPrivate::iidEqual(iid, IBStream::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  // Owned by the test, which outlives every use.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

 private:
  int32 capacity_;
  tresult whenFull_;
  std::vector<uint8_t> bytes_;
};

// Both halves report a state the host's stream did not take whole, so the host keeps no
// cut state; a stream with room gets the same bytes as a memory stream.
TEST_F(State, AStreamThatRefusesTheBytesIsReported) {
  struct Half {
    const char* name;
    tresult (*getState)(PluginInstance&, IBStream*);
  };
  const Half halves[] = {
      {"processor", [](PluginInstance& i, IBStream* s) { return i.component()->getState(s); }},
      {"controller", [](PluginInstance& i, IBStream* s) { return i.controller()->getState(s); }},
  };
  for (const Half& half : halves) {
    SCOPED_TRACE(half.name);
    auto whole = owned(new MemoryStream());
    ASSERT_EQ(half.getState(*instance_, whole), kResultOk);
    const std::vector<uint8_t> expected = bytesOf(*whole);
    const auto size = static_cast<int32>(expected.size());
    ASSERT_GT(size, 4);

    struct Case {
      const char* name;
      int32 capacity;
      tresult whenFull;
      tresult result;
    };
    const Case cases[] = {
        {"refuses every byte", 0, kResultFalse, kResultFalse},
        {"answers ok but takes nothing", 0, kResultOk, kResultFalse},
        {"full after the first field", 4, kResultFalse, kResultFalse},
        {"one byte short", size - 1, kResultFalse, kResultFalse},
        {"one byte short, answers ok", size - 1, kResultOk, kResultFalse},
        {"exactly large enough", size, kResultFalse, kResultOk},
        {"room to spare", size + 100, kResultFalse, kResultOk},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      LimitedStream stream(c.capacity, c.whenFull);
      EXPECT_EQ(half.getState(*instance_, &stream), c.result);
      if (c.result == kResultOk) {
        EXPECT_EQ(stream.bytes(), expected);
      }
    }
  }
}

// State recall, each order tried with the processor inactive (a project being opened) and
// active (a host restoring during playback).
class Recall : public PluginTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool activeDuringRestore() const { return GetParam(); }

  void SetUp() override {
    PluginTest::SetUp();
    if (HasFatalFailure()) return;
    if (activeDuringRestore()) {
      instance_->setup(kTestRate, 4096);
      instance_->start();
      instance_->render(2048, 512);
    }
  }

  // The instance's controller values, its stored state and its sound are those of a
  // fresh instance that was given the same values directly.
  void expectRecalled(const Values& values) {
    const std::vector<uint8_t> bytes = fullStateBytes(values);
    EXPECT_EQ(instance_->componentState(), bytes);
    const Values controller = instance_->controllerValues();
    for (int32_t id = 0; id < kParamCount; ++id) {
      EXPECT_EQ(controller[static_cast<size_t>(id)], values[static_cast<size_t>(id)]) << id;
    }
    auto reference = newInstance();
    reference->restore(bytes);
    const Stereo expected = playNote(*reference);
    const Stereo got = playNote(*instance_);
    ASSERT_GT(rms(expected.left), 1e-3);
    // The master gain settles to within rounding of its target from wherever it started.
    EXPECT_LT(maxDifference(got, expected), 1e-5);
  }
};

TEST_P(Recall, DistinctStatesSoundDistinct) {
  // Guards the comparisons below against sounds too alike to tell apart.
  auto a = newInstance();
  a->restore(fullStateBytes(comparable(3)));
  auto b = newInstance();
  b->restore(fullStateBytes(comparable(12)));
  EXPECT_GT(maxDifference(playNote(*a), playNote(*b)), 1e-2);
}

TEST_P(Recall, ParametersSetBeforeTheStateArrives) {
  // A host delivers its automation and the user's edits, then opens the project state.
  if (!instance_->running()) {
    instance_->setup(kTestRate, 4096);
    instance_->start();
  }
  ParameterChanges changes;
  for (int32_t id : {ParamId::OscAWavetable, ParamId::OscAPosition, ParamId::OscBOn, ParamId::FilterCutoff,
                     ParamId::FilterResonance, ParamId::ChorusMix, ParamId::Volume, ParamId::ModWheel}) {
    changes.add(static_cast<ParamID>(id), 0, 0.123);
    instance_->controller()->setParamNormalized(static_cast<ParamID>(id), 0.123);
  }
  std::vector<float> l(256), r(256);
  instance_->process(l.data(), r.data(), 256, &changes, nullptr);
  if (!activeDuringRestore()) instance_->stop();

  const Values values = comparable(3);
  instance_->restore(fullStateBytes(values));
  expectRecalled(values);
}

TEST_P(Recall, StateSetTwiceAndPartialStatesOnTop) {
  instance_->restore(fullStateBytes(presetValues(3)));
  instance_->restore(fullStateBytes(comparable(12)));
  Values values = comparable(12);
  const std::vector<std::pair<int32_t, double>> some = {
      {ParamId::FilterCutoff, 0.4}, {ParamId::FilterResonance, 0.6}, {ParamId::ChorusMix, 0.8}};
  instance_->restore(stateBytes(2, 3, some));
  for (const auto& [id, value] : some) values[static_cast<size_t>(id)] = value;
  expectRecalled(values);
}

TEST_P(Recall, ControllerStateBeforeOrAfterTheComponentState) {
  const std::string name = factoryPresets().at(12).name;
  const auto length = static_cast<int32_t>(name.size());
  instance_->controller()->setState(streamOf(nameState(name, length)));
  instance_->restore(fullStateBytes(presetValues(3)));
  EXPECT_EQ(controllerName(*instance_), name);

  instance_->restore(fullStateBytes(comparable(12)));
  instance_->controller()->setState(streamOf(nameState(name, length)));
  EXPECT_EQ(controllerName(*instance_), name);
  expectRecalled(comparable(12));
}

INSTANTIATE_TEST_SUITE_P(InactiveOrActive, Recall, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Active" : "Inactive"; });

TEST_F(State, RestoredWhileProcessingRunsOnAnotherThread) {
  instance_->setup(kTestRate, 4096);
  instance_->start();
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<float> l(256), r(256);
    while (!stop.load()) {
      instance_->process(l.data(), r.data(), 256, nullptr, nullptr);
      blocks.fetch_add(1);
    }
  });
  const std::vector<uint8_t> states[] = {fullStateBytes(presetValues(3)), fullStateBytes(presetValues(12))};
  for (int i = 0; i < 200; ++i) {
    instance_->restore(states[i % 2]);
    if (i % 20 == 0) {
      // Give the audio thread room to take some of them over.
      const int seen = blocks.load();
      while (blocks.load() < seen + 2) std::this_thread::yield();
    }
  }
  const Values last = comparable(20);
  instance_->restore(fullStateBytes(last));
  const int seen = blocks.load();
  while (blocks.load() < seen + 2) std::this_thread::yield();
  stop = true;
  audio.join();

  const std::vector<uint8_t> bytes = fullStateBytes(last);
  EXPECT_EQ(instance_->componentState(), bytes);
  auto reference = newInstance();
  reference->restore(bytes);
  EXPECT_LT(maxDifference(playNote(*instance_), playNote(*reference)), 1e-5);
  EXPECT_EQ(instance_->controllerValues(), last);
}

}  // namespace
}  // namespace Tindral::test
