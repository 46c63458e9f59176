// The processor linked in directly against an engine driven by hand: a static value sent as
// one point at offset 0 renders each block in one piece exactly as before, and a moving
// curve sets the engine at every chunk start, the chunks counted afresh from each note event.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/flush_denormals.h"
#include "model/params.h"
#include "plugin/processor.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/host/host_objects.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 48000.0;

class ProcessorAutomation : public ::testing::Test {
 protected:
  void SetUp() override {
    processor_ = owned(new Processor());
    ASSERT_EQ(processor_->initialize(&host_), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 4096, kRate};
    ASSERT_EQ(processor_->setupProcessing(setup), kResultOk);
    processor_->setActive(true);
    processor_->setProcessing(true);
    engine_.setSampleRate(kRate);
  }
  void TearDown() override {
    processor_->setProcessing(false);
    processor_->setActive(false);
    processor_->terminate();
  }

  void process(float* left, float* right, int32 frames, IParameterChanges* changes, IEventList* events) {
    float* channels[2] = {left, right};
    AudioBusBuffers out;
    out.numChannels = 2;
    out.channelBuffers32 = channels;
    ProcessData data;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputParameterChanges = changes;
    data.inputEvents = events;
    processor_->process(data);
  }

  void set(int32_t id, double normalized) { engine_.setParam(id, toPlain(paramSpec(id), normalized)); }

  HostApplication host_;  // not reference counted: outlives the processor
  IPtr<Processor> processor_;
  Engine engine_;
};

TEST_F(ProcessorAutomation, StaticValuesAtOffsetZeroRenderEachBlockInOnePiece) {
  const ScopedFlushDenormals flush;  // as process sets it on this thread
  std::vector<float> l(1000), r(1000), l0(1000), r0(1000);
  for (int32_t block = 0; block < 12; ++block) {
    const double cutoff = 0.3 + 0.05 * block;
    const double drive = 0.1 * (block % 4);
    ParameterChanges changes;
    changes.add(ParamId::FilterCutoff, 0, cutoff);
    changes.add(ParamId::FilterDrive, 0, drive);
    changes.add(ParamId::Volume, 0, 0.7);
    EventList events;
    if (block == 1) events.noteOn(300, 57, 0.9f);
    process(l.data(), r.data(), 1000, &changes, &events);

    set(ParamId::FilterCutoff, cutoff);
    set(ParamId::FilterDrive, drive);
    set(ParamId::Volume, 0.7);
    if (block == 1) {
      engine_.render(l0.data(), r0.data(), 300);
      engine_.noteOn(57, 0.9f, -1);
      engine_.render(l0.data() + 300, r0.data() + 300, 700);
    } else {
      engine_.render(l0.data(), r0.data(), 1000);
    }
    ASSERT_EQ(l, l0) << "block " << block;
    ASSERT_EQ(r, r0) << "block " << block;
  }
}

TEST_F(ProcessorAutomation, ACurveSetsTheEngineAtEveryChunkCountedFromTheLastNoteEvent) {
  const ScopedFlushDenormals flush;
  constexpr double kSlope = 1.0 / 8192.0;  // per frame: exact values all along
  const auto onRamp = [&](int32_t t) { return 0.5 + kSlope * t; };
  // Held at 0.5 - kSlope before, a ramp to the block's last frame, a note-on at 100.
  ParameterChanges first;
  first.add(ParamId::FilterResonance, 0, onRamp(-1));
  std::vector<float> l(512), r(512), l0(512), r0(512);
  EventList earlier;
  earlier.noteOn(0, 45, 1.0f);
  process(l.data(), r.data(), 64, &first, &earlier);
  set(ParamId::FilterResonance, onRamp(-1));
  engine_.noteOn(45, 1.0f, -1);
  engine_.render(l0.data(), r0.data(), 64);

  ParameterChanges ramp;
  ramp.add(ParamId::FilterResonance, 511, onRamp(511));
  EventList events;
  events.noteOn(100, 52, 0.8f);
  process(l.data(), r.data(), 512, &ramp, &events);
  // By hand: chunks at 0, 16, ..., 96, then 100, 116, ..., each with the curve's value.
  std::vector<int32_t> starts;
  for (int32_t t = 0; t < 100; t += 16) starts.push_back(t);
  for (int32_t t = 100; t < 512; t += 16) starts.push_back(t);
  starts.push_back(512);
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    if (starts[i] == 100) engine_.noteOn(52, 0.8f, -1);
    set(ParamId::FilterResonance, onRamp(starts[i]));
    engine_.render(l0.data() + starts[i], r0.data() + starts[i], starts[i + 1] - starts[i]);
  }
  EXPECT_EQ(l, l0);
  EXPECT_EQ(r, r0);
  EXPECT_EQ(processor_->normalizedValue(ParamId::FilterResonance), onRamp(511));
}

}  // namespace
}  // namespace Tindral::test
