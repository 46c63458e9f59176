// Processing through the host interfaces: note offsets inside blocks, automation curves
// read at every chunk, odd block shapes, silence flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/params.h"
#include "tests/host/host_fixture.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class Process : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(instance_->setup(kTestRate, 4096), kResultOk);
    instance_->start();
    settle(*instance_);
  }

  // A second instance in the same condition as the fixture's.
  std::unique_ptr<PluginInstance> twin() {
    auto other = newInstance();
    other->setup(kTestRate, 4096);
    other->start();
    settle(*other);
    return other;
  }

  // A second of silence: lets the master gain of a new engine settle.
  static void settle(PluginInstance& instance) { instance.render(static_cast<int32_t>(kTestRate), 512); }

  double stored(int32_t id) {
    const std::vector<uint8_t> state = instance_->componentState();
    double value = 0.0;
    std::memcpy(&value, state.data() + 12 + 12 * id, sizeof(double));
    return value;
  }
};

TEST_F(Process, NoteStartsExactlyAtItsOffset) {
  struct Case {
    int32_t block;
    int32_t offset;
  };
  for (const Case c : {Case{256, 100}, Case{64, 63}, Case{7, 3}, Case{512, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.block << "/" << c.offset);
    auto late = twin();
    auto early = twin();
    std::vector<float> l(static_cast<size_t>(c.block)), r(l.size());
    EventList events;
    events.noteOn(c.offset, 60, 1.0f);
    ASSERT_EQ(late->process(l.data(), r.data(), c.block, nullptr, &events), kResultOk);

    std::vector<float> l0(l.size()), r0(l.size());
    EventList atStart;
    atStart.noteOn(0, 60, 1.0f);
    early->process(l0.data(), r0.data(), c.block, nullptr, &atStart);

    for (int32_t i = 0; i < c.offset; ++i) {
      ASSERT_EQ(l[i], 0.0f) << i;
      ASSERT_EQ(r[i], 0.0f) << i;
    }
    // From the offset on, the block holds the note's beginning, sample for sample.
    bool audible = false;
    for (int32_t i = c.offset; i < c.block; ++i) {
      ASSERT_EQ(l[i], l0[i - c.offset]) << i;
      ASSERT_EQ(r[i], r0[i - c.offset]) << i;
      audible = audible || l[i] != 0.0f;
    }
    if (c.block - c.offset >= 16) {
      EXPECT_TRUE(audible);
    }
  }
}

TEST_F(Process, EventOffsetsOutsideTheBlockAreHeldInside) {
  // An offset past the end plays at the end; one before an earlier event plays at once.
  std::vector<float> l(64), r(64);
  EventList events;
  events.noteOn(40, 60, 1.0f);
  events.noteOn(10, 64, 1.0f);
  events.noteOn(1000, 67, 1.0f);
  ASSERT_EQ(instance_->process(l.data(), r.data(), 64, nullptr, &events), kResultOk);
  for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(l[i], 0.0f) << i;
  const Stereo after = instance_->render(2048, 512);
  EXPECT_GT(rms(after.left), 1e-3);
  for (float v : after.left) ASSERT_TRUE(std::isfinite(v));
}

// A ramp of Filter Cutoff over one 1024-frame block, in the forms a host may send it, sounds
// exactly as the same ramp sent as one value per 16-frame block: the curve is read at every
// chunk the engine renders. The slope is a power of two, so every value on it is exact.
TEST_F(Process, AutomationInsideABlockFollowsTheCurveAtEveryChunk) {
  constexpr double kStart = 0.25;
  constexpr double kSlope = 1.0 / 4096.0;  // per frame
  const auto onRamp = [&](int32_t frame) { return kStart + kSlope * frame; };
  // Every instance first holds the value the ramp has one frame before the block.
  const auto prepared = [&] {
    auto instance = twin();
    std::vector<float> l(16), r(16);
    ParameterChanges before;
    before.add(ParamId::FilterCutoff, 0, onRamp(-1));
    instance->process(l.data(), r.data(), 16, &before, nullptr);
    return instance;
  };

  auto reference = prepared();
  std::vector<float> l0(1024), r0(1024);
  for (int32_t block = 0; block < 64; ++block) {
    ParameterChanges changes;
    changes.add(ParamId::FilterCutoff, 0, onRamp(16 * block));
    EventList note;
    if (block == 0) note.noteOn(0, 48, 1.0f);
    reference->process(l0.data() + 16 * block, r0.data() + 16 * block, 16, &changes, &note);
  }

  struct Form {
    const char* name;
    std::vector<std::pair<int32_t, double>> points;
  };
  std::vector<std::pair<int32_t, double>> everyChunk;
  for (int32_t t = 0; t < 1024; t += 16) everyChunk.emplace_back(t, onRamp(t));
  const Form forms[] = {
      {"two points", {{0, onRamp(0)}, {1023, onRamp(1023)}}},
      {"a point per chunk", everyChunk},
      // The curve starts from the value before the block.
      {"the end point only", {{1023, onRamp(1023)}}},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    auto instance = prepared();
    ParameterChanges changes;
    for (const auto& [offset, value] : form.points) changes.add(ParamId::FilterCutoff, offset, value);
    EventList note;
    note.noteOn(0, 48, 1.0f);
    std::vector<float> l(1024), r(1024);
    ASSERT_EQ(instance->process(l.data(), r.data(), 1024, &changes, &note), kResultOk);
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
    // The block leaves the parameter at the queue's last point.
    const std::vector<uint8_t> state = instance->componentState();
    double last = 0.0;
    std::memcpy(&last, state.data() + 12 + 12 * ParamId::FilterCutoff, sizeof(double));
    EXPECT_EQ(last, form.points.back().second);
  }

  // And the sweep is heard: the block differs from one that holds the first value.
  auto held = prepared();
  std::vector<float> l2(1024), r2(1024);
  ParameterChanges once;
  once.add(ParamId::FilterCutoff, 0, kStart);
  EventList note;
  note.noteOn(0, 48, 1.0f);
  held->process(l2.data(), r2.data(), 1024, &once, &note);
  EXPECT_NE(l2, l0);
}

TEST_F(Process, EveryPointOfAQueueCountsAndTheLastOneStays) {
  // Points past the block's end are not lost: the queue's last value is the one kept.
  ParameterChanges changes;
  changes.add(ParamId::FilterCutoff, 0, 0.1);
  changes.add(ParamId::FilterCutoff, 64, 0.9);
  changes.add(ParamId::FilterCutoff, 128, 0.3);
  changes.add(ParamId::FilterResonance, 300, 0.6);
  std::vector<float> l(256), r(256);
  instance_->process(l.data(), r.data(), 256, &changes, nullptr);
  EXPECT_DOUBLE_EQ(stored(ParamId::FilterCutoff), 0.3);
  EXPECT_DOUBLE_EQ(stored(ParamId::FilterResonance), 0.6);
}

TEST_F(Process, UnknownParameterIdsAreIgnored) {
  const std::vector<uint8_t> before = instance_->componentState();
  ParameterChanges changes;
  changes.add(kParamCount, 0, 0.5);
  changes.add(0xFFFFFFFFu, 0, 0.5);
  changes.add(0x80000000u, 0, 0.5);
  std::vector<float> l(64), r(64);
  EXPECT_EQ(instance_->process(l.data(), r.data(), 64, &changes, nullptr), kResultOk);
  EXPECT_EQ(instance_->componentState(), before);
}

TEST_F(Process, BlocksWithoutSamplesOrOutputsApplyParametersAndDropNotes) {
  for (bool noOutputs : {false, true}) {
    SCOPED_TRACE(noOutputs);
    auto instance = twin();
    ParameterChanges changes;
    changes.add(ParamId::FilterResonance, 0, 0.75);
    EventList events;
    events.noteOn(0, 60, 1.0f);
    std::vector<float> l(64), r(64);
    const tresult result = noOutputs ? instance->process(nullptr, nullptr, 64, &changes, &events)
                                     : instance->process(l.data(), r.data(), 0, &changes, &events);
    EXPECT_EQ(result, kResultOk);
    const std::vector<uint8_t> state = instance->componentState();
    double value = 0.0;
    std::memcpy(&value, state.data() + 12 + 12 * ParamId::FilterResonance, sizeof(double));
    EXPECT_DOUBLE_EQ(value, 0.75);
    const Stereo after = instance->render(4096, 512);
    EXPECT_EQ(rms(after.left), 0.0);  // the note was never started
  }
}

TEST_F(Process, BlockSizesFromOneToFourThousandSoundAlike) {
  const int32_t frames = 12000;
  const std::vector<NoteEvent> notes = {{0, 60, 0.9f, true}, {3000, 64, 0.7f, true}, {7000, 60, 0.0f, false}};
  const Stereo reference = twin()->render(frames, 256, notes);
  const double level = rms(reference.left);
  ASSERT_GT(level, 1e-3);
  for (int32_t block : {1, 7, 64, 512, 4096}) {
    SCOPED_TRACE(block);
    const Stereo s = twin()->render(frames, block, notes);
    for (size_t i = 0; i < s.left.size(); ++i) {
      ASSERT_TRUE(std::isfinite(s.left[i]) && std::isfinite(s.right[i])) << i;
    }
    // The notes land on the same frames whatever the block size; only the voices'
    // control-rate steps fall elsewhere.
    EXPECT_NEAR(rms(s.left) / level, 1.0, 0.02);
    EXPECT_NEAR(rms(s.right) / rms(reference.right), 1.0, 0.02);
  }
}

// An event list that reports a negative count, as a damaged host might.
class NegativeCountEvents : public EventList {
 public:
  int32 PLUGIN_API getEventCount() override { return -1; }
};

TEST_F(Process, RunsWithoutEventListOrParameterChanges) {
  std::vector<float> l(512, 1.0f), r(512, 1.0f);
  EXPECT_EQ(instance_->process(l.data(), r.data(), 512, nullptr, nullptr), kResultOk);
  for (int32_t i = 0; i < 512; ++i) ASSERT_EQ(l[i], 0.0f);  // overwritten with silence

  std::fill(l.begin(), l.end(), 1.0f);
  std::fill(r.begin(), r.end(), 1.0f);
  NegativeCountEvents damaged;
  EXPECT_EQ(instance_->process(l.data(), r.data(), 512, nullptr, &damaged), kResultOk);
  for (int32_t i = 0; i < 512; ++i) ASSERT_EQ(r[i], 0.0f);  // still rendered, not left as it was
}

TEST_F(Process, NoteOnWithZeroVelocityReleasesLikeNoteOff) {
  auto other = twin();
  const Stereo withOff = instance_->render(20000, 256, {{0, 60, 1.0f, true}, {5000, 60, 0.0f, false}});
  std::vector<NoteEvent> zeroVelocity = {{0, 60, 1.0f, true}, {5000, 60, 0.0f, true}};
  const Stereo withZero = other->render(20000, 256, zeroVelocity);
  EXPECT_EQ(withOff.left, withZero.left);
  EXPECT_EQ(withOff.right, withZero.right);
}

TEST_F(Process, FlagsSilenceOnceTheEngineIsIdle) {
  std::vector<float> l(512), r(512);
  EventList events;
  events.noteOn(0, 60, 1.0f);
  uint64_t flags = 99;
  instance_->process(l.data(), r.data(), 512, nullptr, &events, &flags);
  EXPECT_EQ(flags, 0u);
  events.clear();
  events.noteOff(0, 60);
  instance_->process(l.data(), r.data(), 512, nullptr, &events, &flags);
  EXPECT_EQ(flags, 0u);
  // Release, effect tails and a few seconds of silence later the output is flagged.
  int32_t blocks = 0;
  for (; blocks < 4000 && flags != 3; ++blocks)
    instance_->process(l.data(), r.data(), 512, nullptr, nullptr, &flags);
  EXPECT_EQ(flags, 3u);
  EXPECT_GT(blocks * 512, static_cast<int32_t>(4 * kTestRate));
  for (float v : l) ASSERT_EQ(v, 0.0f);
  // A new note clears the flags at once.
  events.clear();
  events.noteOn(0, 60, 1.0f);
  instance_->process(l.data(), r.data(), 512, nullptr, &events, &flags);
  EXPECT_EQ(flags, 0u);
}

}  // namespace
}  // namespace Tindral::test
