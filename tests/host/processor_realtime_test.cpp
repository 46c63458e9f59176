// The processor linked in directly: process allocates, frees and locks nothing (a counting
// allocator watches it), and a state restored on another thread while process runs is
// handed over whole to the audio thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "base/source/fstreamer.h"
#include "model/factory_presets.h"
#include "model/params.h"
#include "plugin/processor.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/host/plugin_host.h"
#include "tests/support/counting_allocator.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class ProcessorTest : public ::testing::Test {
 protected:
  IPtr<Processor> makeProcessor() {
    auto p = owned(new Processor());
    EXPECT_EQ(p->initialize(&host_), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 4096, 48000.0};
    EXPECT_EQ(p->setupProcessing(setup), kResultOk);
    return p;
  }
  static void start(Processor& p) {
    p.setActive(true);
    p.setProcessing(true);
  }
  static void stop(Processor& p) {
    p.setProcessing(false);
    p.setActive(false);
    p.terminate();
  }

  // One block; `left` and `right` hold at least `frames` samples.
  static tresult process(Processor& p, float* left, float* right, int32 frames,
                         IParameterChanges* changes = nullptr, IEventList* events = nullptr,
                         IParameterChanges* outputs = nullptr) {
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
    data.outputParameterChanges = outputs;
    return p.process(data);
  }

  // A settled second of silence, then a note of 0.3 s in 256-frame blocks.
  static Stereo note(Processor& p) {
    std::vector<float> l(256), r(256);
    for (int i = 0; i < 188; ++i) process(p, l.data(), r.data(), 256);
    Stereo s{std::vector<float>(14400), std::vector<float>(14400)};
    EventList events;
    for (int32 start = 0; start < 14400; start += 256) {
      events.clear();
      if (start == 0) events.noteOn(0, 60, 0.8f);
      if (start == 9472) events.noteOff(128, 60);
      process(p, s.left.data() + start, s.right.data() + start, std::min(256, 14400 - start), nullptr,
              &events);
    }
    return s;
  }

  // The largest difference between the running processor's next note and that of a fresh
  // processor given `values` before it started.
  double differenceFromFresh(Processor& p, const std::array<double, kParamCount>& values) {
    IPtr<Processor> reference = makeProcessor();
    reference->setState(streamOf(fullStateBytes(values)));  // inactive: applied at once
    start(*reference);
    const Stereo expected = note(*reference);
    const Stereo got = note(p);
    stop(*reference);
    double worst = 0.0;
    for (size_t i = 0; i < got.left.size(); ++i) {
      worst = std::max(worst, static_cast<double>(std::fabs(got.left[i] - expected.left[i])));
    }
    return worst;
  }

  HostApplication host_;  // not reference counted: outlives every processor of the test
};

std::array<double, kParamCount> preset(size_t index) {
  auto values = factoryPresetValues(factoryPresets().at(index));
  values[ParamId::ChorusMix] = 0.0;  // a free-running chorus sweep would differ in phase
  return values;
}

TEST_F(ProcessorTest, ProcessAllocatesNothing) {
  IPtr<Processor> p = makeProcessor();
  start(*p);
  std::vector<float> l(4096), r(4096);
  ParameterChanges changes;
  for (int32 id = 0; id < kParamCount; ++id) changes.add(static_cast<ParamID>(id), 0, 0.5);
  changes.add(ParamId::FilterCutoff, 100, 0.7);
  // A curve that moves all through the longest block: the block is rendered chunk by chunk.
  for (int32 t = 0; t < 4096; t += 50) changes.add(ParamId::FilterResonance, t, 0.2 + t / 8192.0);
  EventList events;
  for (int16 k = 0; k < 20; ++k) events.noteOn(k * 10, static_cast<int16>(40 + k), 0.9f);
  events.noteOff(300, 41);
  events.noteOn(310, 50, 0.0f);
  // A restored state and a tuning wait in their hand-over slots for the first counted block.
  p->setState(streamOf(fullStateBytes(preset(9))));
  std::string error;
  ASSERT_TRUE(p->setTuning({"fifths", "fifths\n2\n701.955\n2/1\n", ""}, error)) << error;
  // The host's output list for the meters, its queues made before the count (a host's
  // own allocations are not the plug-in's).
  ParameterChanges outputs;
  {
    IPtr<Processor> warm = makeProcessor();
    start(*warm);
    process(*warm, l.data(), r.data(), 64, nullptr, nullptr, &outputs);
    stop(*warm);
  }
  ASSERT_EQ(outputs.getParameterCount(), 5) << "the first block reports every meter and the MPE setting";

  // The counter sees what it should.
  int64_t probeAllocations = 0;
  {
    AllocationWatch watch;
    std::string probe(100, 'x');
    probeAllocations = watch.allocations();
  }
  ASSERT_EQ(probeAllocations, 1);

  int64_t allocations = 0, frees = 0, locks = 0;
  {
    AllocationWatch watch;
    for (int32 frames : {512, 1, 7, 64, 4096, 0}) {
      outputs.clearPoints();
      process(*p, l.data(), r.data(), frames, &changes, &events, &outputs);
      process(*p, l.data(), r.data(), frames, nullptr, nullptr);
    }
    allocations = watch.allocations();
    frees = watch.frees();
    locks = watch.locks();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(locks, 0);
  stop(*p);
}

TEST_F(ProcessorTest, StateRestoredWhileProcessingIsHandedOverWhole) {
  IPtr<Processor> p = makeProcessor();
  start(*p);
  const auto a = preset(3);
  const auto b = preset(12);
  const std::vector<uint8_t> states[] = {fullStateBytes(a), fullStateBytes(b)};

  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<float> l(128), r(128);
    while (!done.load()) {
      process(*p, l.data(), r.data(), 128);
      blocks.fetch_add(1);
    }
  });
  // The audio thread must be joined before any failure ends the test.
  int wrongReports = 0;
  for (int i = 0; i < 300; ++i) {
    if (p->setState(streamOf(states[i % 2])) != kResultOk) ++wrongReports;
    // What getState reports is always the state just set, never a mixture.
    const auto& expected = i % 2 == 0 ? a : b;
    for (int32 id = 0; id < kParamCount; ++id) {
      if (p->normalizedValue(id) != expected[static_cast<size_t>(id)]) ++wrongReports;
    }
    if (i % 25 == 0) {
      const int seen = blocks.load();
      while (blocks.load() < seen + 2) std::this_thread::yield();
    }
  }
  const auto last = preset(20);
  p->setState(streamOf(fullStateBytes(last)));
  const int seen = blocks.load();
  while (blocks.load() < seen + 2) std::this_thread::yield();
  done = true;
  audio.join();
  EXPECT_EQ(wrongReports, 0);

  for (int32 id = 0; id < kParamCount; ++id) EXPECT_EQ(p->normalizedValue(id), last[static_cast<size_t>(id)]);
  EXPECT_LT(differenceFromFresh(*p, last), 1e-5);
  stop(*p);
}

TEST_F(ProcessorTest, DeactivationAppliesAStateTheAudioThreadNeverTook) {
  IPtr<Processor> p = makeProcessor();
  start(*p);
  const auto values = preset(15);
  p->setState(streamOf(fullStateBytes(values)));  // no block follows
  p->setProcessing(false);
  p->setActive(false);
  start(*p);
  EXPECT_LT(differenceFromFresh(*p, values), 1e-5);
  stop(*p);
}

}  // namespace
}  // namespace Tindral::test
