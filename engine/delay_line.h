// A fixed-length float delay memory read at fractional positions with linear interpolation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Tindral {

class DelayLine {
 public:
  // Sizes the memory (not on the audio thread) and zeroes it.
  void resize(int32_t length) { buffer_.assign(static_cast<size_t>(length), 0.0f); }
  void clear() { std::fill(buffer_.begin(), buffer_.end(), 0.0f); }

  int32_t length() const { return static_cast<int32_t>(buffer_.size()); }
  float* data() { return buffer_.data(); }

  void write(int32_t index, float value) { buffer_[static_cast<size_t>(index)] = value; }

  // The value at position p (below the length; negative positions wrap once per length),
  // interpolated between the two neighbouring samples.
  float read(double p) const {
    const int32_t n = length();
    while (p < 0.0) p += n;
    // A tiny negative p rounds up to exactly n when the length is added: that is sample 0.
    if (p >= n) p -= n;
    const int32_t i = static_cast<int32_t>(p);
    const int32_t j = i + 1 < n ? i + 1 : 0;
    const float a = buffer_[static_cast<size_t>(i)];
    return a + (buffer_[static_cast<size_t>(j)] - a) * static_cast<float>(p - i);
  }

 private:
  std::vector<float> buffer_;
};

}  // namespace Tindral
