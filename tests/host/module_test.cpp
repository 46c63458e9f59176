// The module's life in a host process: instances side by side, the entry count, and
// unloading and loading the module again.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "model/factory_presets.h"
#include "model/params.h"
#include "tests/host/host_fixture.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Builds the complete state of one factory preset, ready for restore(). An index past the last
// preset throws from at().
std::vector<uint8_t> presetState(size_t index) {
  std::array<double, kParamCount> values = factoryPresetValues(factoryPresets().at(index));
  values[ParamId::ChorusMix] = 0.0;  // see the state tests: keeps sounds comparable
  return fullStateBytes(values);
}

using Module = PluginTest;

// The comparisons at the end are exact, float for float, so anything that leaks from one instance
// to the other fails the test. A plays a preset and B its initial state, at different pitches.
TEST_F(Module, TwoInstancesSoundIndependently) {
  // Each alone first, then both played block by block in turn.
  auto aloneA = newInstance();
  aloneA->restore(presetState(2));
  const Stereo expectedA = playNote(*aloneA, 48);
  auto aloneB = newInstance();
  const Stereo expectedB = playNote(*aloneB, 67);

  auto a = newInstance();
  auto b = newInstance();
  a->restore(presetState(2));
  // Both are running before either renders, so their lifetimes overlap throughout.
  for (PluginInstance* p : {a.get(), b.get()}) {
    p->setup(kTestRate, 4096);
    p->start();
  }
  const auto settle = static_cast<int32_t>(kTestRate);
  const auto frames = static_cast<int32_t>(0.3 * kTestRate);
  const auto off = static_cast<int32_t>(0.2 * kTestRate);
  Stereo gotA{std::vector<float>(static_cast<size_t>(frames)),
              std::vector<float>(static_cast<size_t>(frames))};
  Stereo gotB = gotA;
  EventList events;
  std::vector<float> l(256), r(256);
  // One second of blocks without events, whose output is overwritten and never compared.
  for (int32_t done = 0; done < settle; done += 256) {
    a->process(l.data(), r.data(), std::min(256, settle - done));
    b->process(l.data(), r.data(), std::min(256, settle - done));
  }
  for (int32_t start = 0; start < frames; start += 256) {
    const int32_t n = std::min(256, frames - start);
    for (auto [p, got, pitch] :
         {std::tuple{a.get(), &gotA, int16_t{48}}, std::tuple{b.get(), &gotB, int16_t{67}}}) {
      // Both instances share this list, so it is emptied before each call. Otherwise B would also
      // get A's note.
      events.clear();
      if (start == 0) events.noteOn(0, pitch, 0.8f);
      // The offset counts from the start of the block. At 48000 Hz the note-off falls on frame
      // 9600, which is offset 128 of the block starting at 9472.
      if (off >= start && off < start + n) events.noteOff(off - start, pitch);
      p->process(got->left.data() + start, got->right.data() + start, n, nullptr, &events);
    }
  }
  EXPECT_EQ(gotA.left, expectedA.left);
  EXPECT_EQ(gotA.right, expectedA.right);
  EXPECT_EQ(gotB.left, expectedB.left);
  EXPECT_EQ(gotB.right, expectedB.right);
}

// The count starts at 1, because the PluginModule constructor has already called ModuleEntry.
TEST(ModuleEntry, CountsEntriesAndExits) {
  PluginModule module;
  ASSERT_TRUE(module.loaded()) << module.error();
  auto entry = reinterpret_cast<bool (*)(void*)>(module.symbol("ModuleEntry"));
  auto exit = reinterpret_cast<bool (*)()>(module.symbol("ModuleExit"));
  EXPECT_TRUE(entry(module.handle()));  // count 2
  EXPECT_TRUE(exit());                  // 1
  EXPECT_TRUE(exit());                  // 0: terminators ran
  EXPECT_FALSE(exit());                 // unmatched
  EXPECT_TRUE(entry(module.handle()));  // back to 1 for the module's own exit
  // The factory was fetched before the count fell to 0 and must still create working instances
  // after the module is entered again.
  PluginInstance instance(module.factory());
  EXPECT_TRUE(instance.valid()) << instance.error();
}

TEST(ModuleEntry, UnloadsAndLoadsAgain) {
  Stereo first;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      // The inner scope ends the instance first and the module after it, so the check below sees
      // the library already closed.
      PluginModule module;
      ASSERT_TRUE(module.loaded()) << module.error();
      PluginInstance instance(module.factory());
      ASSERT_TRUE(instance.valid()) << instance.error();
      instance.restore(presetState(5));
      const Stereo s = playNote(instance);
      // Two silent renders would also compare equal, so the sound has to be there first.
      ASSERT_GT(rms(s.left), 1e-3);
      if (round == 0) {
        // The samples are copied out and so outlive the module that made them.
        first = s;
      } else {
        EXPECT_EQ(s.left, first.left);
        EXPECT_EQ(s.right, first.right);
      }
    }
    // Nothing keeps the module mapped once the host has closed it.
    EXPECT_EQ(dlopen(bundleBinaryPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

}  // namespace
}  // namespace Tindral::test
