// A feedback comb filter with a one-pole low-pass in its loop, the reverb's building block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Tindral {

class Comb {
 public:
  // Sizes the buffer (not on the audio thread) and clears.
  void resize(int32_t length) {
    buffer_.assign(static_cast<size_t>(length), 0.0f);
    clear();
  }
  void clear() {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    position_ = 0;
    damping_ = 0.0f;
  }

  int32_t length() const { return static_cast<int32_t>(buffer_.size()); }

  // One frame: returns the delayed value and stores the damped feedback plus the input.
  float tick(float in, float feedback) {
    const float y = buffer_[static_cast<size_t>(position_)];
    damping_ = y * 0.75f + damping_ * 0.25f;
    buffer_[static_cast<size_t>(position_)] = damping_ * feedback + in;
    if (++position_ >= length()) position_ = 0;
    return y;
  }

  // n ticks with the inputs in[0..n), each output added to sum[i]: tick's very steps, run
  // over stretches of the buffer that do not wrap. Within a stretch no position repeats,
  // so its reads can all come before its writes; only the damping memory is a chain, and
  // the sums and the stores run in vector lanes.
  void addRun(const float* in, float feedback, float* sum, int32_t n) {
    float* buffer = buffer_.data();
    const int32_t end = length();
    if (end == 0) return;  // not sized yet
    int32_t position = position_;
    float damping = damping_;
    for (int32_t done = 0; done < n;) {
      const int32_t m = std::min({n - done, end - position, kStretch});
      float* at = buffer + position;
      float damped[kStretch];
      for (int32_t i = 0; i < m; ++i) {
        damping = at[i] * 0.75f + damping * 0.25f;
        damped[i] = damping;
      }
      for (int32_t i = 0; i < m; ++i) sum[done + i] += at[i];
      for (int32_t i = 0; i < m; ++i) at[i] = damped[i] * feedback + in[done + i];
      position += m;
      if (position >= end) position = 0;
      done += m;
    }
    position_ = position;
    damping_ = damping;
  }

 private:
  static constexpr int32_t kStretch = 64;  // frames per pass of addRun's loops

  std::vector<float> buffer_;
  int32_t position_ = 0;
  float damping_ = 0.0f;
};

}  // namespace Tindral
