// The audio path allocates nothing and takes no lock: a counting allocator (every global
// operator new and delete, and malloc, calloc, realloc and free) and counting mutex and
// rwlock entry points watch render, noteOn, noteOff, setParam and reset for every factory
// preset at several rates.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "model/factory_presets.h"
#include "model/params.h"
#include "tests/support/counting_allocator.h"

namespace Tindral {
namespace {

using test::AllocationWatch;
using test::kCountsMallocAndLocks;

// The watch must see what it is meant to see, or a pass below proves nothing.
TEST(RealTime, TheCountersSeeAllocationsAndLocks) {
  void* volatile kept = nullptr;
  {
    AllocationWatch w;
    kept = ::operator new(32);
    ::operator delete(kept);
    std::vector<float> v(100);
    EXPECT_EQ(w.allocations(), 2);
    EXPECT_EQ(w.frees(), 1);
  }
  if constexpr (kCountsMallocAndLocks) {
    AllocationWatch w;
    kept = std::malloc(24);
    std::free(kept);
    pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&m);
    pthread_mutex_unlock(&m);
    EXPECT_EQ(w.allocations(), 1);
    EXPECT_EQ(w.frees(), 1);
    EXPECT_EQ(w.locks(), 1);
  }
}

class RealTimeAtRate : public ::testing::TestWithParam<double> {};

// Everything a host or the standalone program does to a running engine, for one sound:
// its parameters arrive, a chord and more notes than there are voices, performance
// controls, note-offs with and without the pedal, blocks of awkward sizes, a reset.
void playThrough(Engine& e, const std::array<double, kParamCount>& normalized, float* l, float* r) {
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (!kParamSpecs[id].performance) e.setParam(id, toPlain(kParamSpecs[id], normalized[id]));
  }
  const int32_t blocks[] = {256, 1, 17, 512, 64, 100};
  for (int32_t note : {48, 55, 60, 64}) e.noteOn(note, 0.9f, -1);
  for (int32_t b : blocks) e.render(l, r, b);
  for (int32_t i = 0; i < 14; ++i) e.noteOn(40 + 3 * i, 0.5f, 100 + i);  // steals
  e.setParam(ParamId::PitchBend, 0.7);
  e.setParam(ParamId::ModWheel, 0.5);
  for (int32_t b : blocks) e.render(l, r, b);
  e.setParam(ParamId::SustainPedal, 1.0);
  e.noteOff(48, -1);
  e.noteOff(0, 103);
  e.render(l, r, 256);
  e.setParam(ParamId::SustainPedal, 0.0);
  for (int32_t i = 0; i < 14; ++i) e.noteOff(0, 100 + i);
  for (int32_t note : {55, 60, 64}) e.noteOff(note, -1);
  for (int32_t i = 0; i < 20; ++i) e.render(l, r, 512);
  e.setParam(200, 1.0);  // ignored id
  e.reset();
  e.render(l, r, 256);
  e.setParam(ParamId::PitchBend, 0.0);
  e.setParam(ParamId::ModWheel, 0.0);
}

TEST_P(RealTimeAtRate, EveryFactoryPresetPlaysWithoutAllocatingOrLocking) {
  Engine engine;
  engine.setSampleRate(GetParam());
  std::vector<float> l(512), r(512);
  for (const FactoryPreset& preset : factoryPresets()) {
    const std::array<double, kParamCount> normalized = factoryPresetValues(preset);
    int64_t allocations = 0, frees = 0, locks = 0;
    {
      AllocationWatch w;
      playThrough(engine, normalized, l.data(), r.data());
      allocations = w.allocations();
      frees = w.frees();
      locks = w.locks();
    }
    EXPECT_EQ(allocations, 0) << preset.name;
    EXPECT_EQ(frees, 0) << preset.name;
    EXPECT_EQ(locks, 0) << preset.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, RealTimeAtRate, ::testing::Values(44100.0, 48000.0, 96000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
}  // namespace Tindral
