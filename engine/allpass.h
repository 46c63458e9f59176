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

 private:
  std::vector<float> buffer_;
  int32_t position_ = 0;
};

}  // namespace Tindral
