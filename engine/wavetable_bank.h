// The eight built-in wavetables, generated once per process by additive synthesis at
// eleven band limits, and read with two-dimensional linear interpolation.
// Built under a one-time initialisation on first use; immutable afterwards, so the audio
// thread and the editor read it without locks.
#pragma once

#include <cstdint>
#include <memory>

namespace Tindral {

class WavetableBank {
 public:
  static constexpr int32_t kTables = 8;
  static constexpr int32_t kLevels = 11;
  static constexpr int32_t kFrames = 32;
  static constexpr int32_t kRowLength = 2048;
  static constexpr int32_t kRowStride = kRowLength + 1;  // plus a guard sample equal to sample 0
  static constexpr int64_t kTotalFloats = int64_t(kTables) * kLevels * kFrames * kRowStride;  // 5,769,984

  // The process-wide bank; the first call builds it, concurrent first calls wait for it.
  static const WavetableBank& instance();

  // Builds a private bank from nothing (for measuring the build; engines use instance()).
  // Up to four threads share the work and are joined before it returns.
  static std::unique_ptr<WavetableBank> build();

  // One sample. table 0..7 and level 0..10 are the caller's guarantee; position 0..1;
  // phase >= 0, normally below 1 (exactly 1 reads sample 0).
  float read(int32_t table, float position, double phase, int32_t level) const {
    const FramePair frames = framePair(position);
    const double s = phase * 2048.0;
    const int64_t si = static_cast<int64_t>(s);
    const float sf = static_cast<float>(s - static_cast<double>(si));
    const int32_t n = static_cast<int32_t>(si & 2047);
    const float* ra = row(table, level, frames.first) + n;
    const float* rb = row(table, level, frames.second) + n;
    const float va = ra[0] + (ra[1] - ra[0]) * sf;
    const float vb = rb[0] + (rb[1] - rb[0]) * sf;
    return va + (vb - va) * frames.part;
  }

  // The two frames a position reads between (frame j sits at position j/31) and the
  // weight of the second. The voice takes these once per chunk for its own reads.
  struct FramePair {
    int32_t first;
    int32_t second;
    float part;
  };
  static FramePair framePair(float position) {
    const float p = position * 31.0f;
    int32_t fa = static_cast<int32_t>(p);
    fa = fa < 0 ? 0 : (fa > 31 ? 31 : fa);
    return {fa, fa + 1 < 31 ? fa + 1 : 31, p - static_cast<float>(fa)};
  }

  // The 2049 samples of (table, level, frame).
  const float* row(int32_t table, int32_t level, int32_t frame) const {
    return data_.get() + ((int64_t(table) * kLevels + level) * kFrames + frame) * kRowStride;
  }

  WavetableBank(const WavetableBank&) = delete;
  WavetableBank& operator=(const WavetableBank&) = delete;

 private:
  WavetableBank();
  struct FreeMemory {
    void operator()(float* p) const;
  };
  std::unique_ptr<float[], FreeMemory> data_;
};

}  // namespace Tindral
