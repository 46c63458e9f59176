// A Schroeder allpass with a fixed coefficient of 0.5, the reverb's diffuser.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Tindral {

class Allpass {
 public:
  // Sizes the buffer (not on the audio thread) and clears.
  void resize(int32_t length) {
    buffer_.assign(static_cast<size_t>(length), 0.0f);
    clear();
  }
  void clear() {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    position_ = 0;
  }

  int32_t length() const { return static_cast<int32_t>(buffer_.size()); }

  float tick(float x) {
    const float y = buffer_[static_cast<size_t>(position_)];
    buffer_[static_cast<size_t>(position_)] = y * 0.5f + x;
    if (++position_ >= length()) position_ = 0;
    return y - x;
  }

  // tick over x[0..n) in place, the position kept in a register.
  void run(float* x, int32_t n) {
    float* buffer = buffer_.data();
    const int32_t end = length();
    if (end == 0) return;  // not sized yet
    int32_t position = position_;
    // Over stretches of the buffer that do not wrap: no position repeats within one, so
    // each frame's steps are independent of the others' and run in vector lanes.
    for (int32_t done = 0; done < n;) {
      const int32_t m = std::min(n - done, end - position);
      float* at = buffer + position;
      float* io = x + done;
      for (int32_t i = 0; i < m; ++i) {
        const float y = at[i];
        at[i] = y * 0.5f + io[i];
        io[i] = y - io[i];
      }
      position += m;
      if (position >= end) position = 0;
      done += m;
    }
    position_ = position;
  }

 private:
  std::vector<float> buffer_;
  int32_t position_ = 0;
};

}  // namespace Tindral
