// The 27 factory sounds render to exactly the samples they always have: a digest of every
// sample's bits of a fixed performance (a low note, a chord, overlapping releases, block
// sizes that leave partial chunks) against the digests recorded when these renders were
// last changed on purpose. Any change of a single bit of any sample fails here.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/engine.h"
#include "model/factory_presets.h"
#include "model/params.h"

namespace Tindral {
namespace {

// FNV-1a over the bits of every sample, left and right interleaved.
class Digest {
 public:
  void add(const float* left, const float* right, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      mix(std::bit_cast<uint32_t>(left[i]));
      mix(std::bit_cast<uint32_t>(right[i]));
    }
  }
  uint64_t value() const { return hash_; }

 private:
  void mix(uint32_t bits) {
    for (int32_t b = 0; b < 4; ++b) {
      hash_ ^= (bits >> (8 * b)) & 0xFFu;
      hash_ *= 0x100000001B3ull;
    }
  }
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// One preset's performance at 48 kHz. Blocks alternate between 256 and 100 frames, so
// chunks of 16 and shorter ones both occur.
uint64_t renderDigest(const FactoryPreset& preset) {
  Engine engine;
  engine.setSampleRate(48000.0);
  const std::array<double, kParamCount> normalized = factoryPresetValues(preset);
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (!kParamSpecs[id].performance) engine.setParam(id, toPlain(kParamSpecs[id], normalized[id]));
  }
  struct Step {
    int32_t atBlock;
    int32_t note;
    bool on;
  };
  const Step steps[] = {{0, 36, true},    {20, 60, true},  {20, 64, true},  {30, 67, true},
                        {60, 36, false},  {90, 60, false}, {100, 79, true}, {110, 64, false},
                        {110, 67, false}, {150, 79, false}};
  Digest digest;
  std::vector<float> left(256), right(256);
  size_t next = 0;
  for (int32_t block = 0; block < 260; ++block) {
    for (; next < std::size(steps) && steps[next].atBlock == block; ++next) {
      if (steps[next].on) {
        engine.noteOn(steps[next].note, 0.8f, -1);
      } else {
        engine.noteOff(steps[next].note, -1);
      }
    }
    const int32_t frames = block % 2 == 0 ? 256 : 100;
    engine.render(left.data(), right.data(), frames);
    digest.add(left.data(), right.data(), frames);
  }
  return digest.value();
}

// Recorded from the renders as they stand; in factory preset order.
constexpr uint64_t kDigests[] = {
    0x4C9FCD38A2D7B251, 0xE1602730486C7CB1, 0x2231845D7C01540B, 0x7CB748EC071B99C9, 0x8B1FC2735FB1DB39,
    0xDABE29B4197913F1, 0x26B4DFD940FFCBC4, 0x8A9045885B795885, 0x02B85B5113F64095, 0x4219D8271EA0BD44,
    0x47A607A1B04F2850, 0x5BEA5ABCC136C4EC, 0x284325291CB4E1D4, 0x4437DA69263657D2, 0xAA79E0687C5ABB59,
    0xDCA909E9D0E43983, 0x66FE5F60162FA327, 0xE34ABBA6C36E3A77, 0x370BD315EE1F1B34, 0xE5D6E95594AC2EE2,
    0x2167D4CB039680DB, 0x032E10A685A3F36B, 0xDEB797299DAA26E2, 0xEB183DDF2472E9EA, 0x4CE210B2A5783D30,
    0x8F8B944F69B5CCF5, 0x6D1AD8283A0E1BA8,
};

TEST(FactoryRenders, EverySampleAsRecorded) {
  const std::vector<FactoryPreset>& presets = factoryPresets();
  ASSERT_EQ(presets.size(), std::size(kDigests));
  for (size_t i = 0; i < presets.size(); ++i) {
    const uint64_t digest = renderDigest(presets[i]);
    char shown[32];
    std::snprintf(shown, sizeof shown, "0x%016llX", static_cast<unsigned long long>(digest));
    EXPECT_EQ(digest, kDigests[i]) << presets[i].name << ": " << shown;
  }
}

}  // namespace
}  // namespace Tindral
