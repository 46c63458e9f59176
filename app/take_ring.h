// The lock-free hand-over of a take's frames from the audio thread (the one producer) to the
// take's writer thread (the one consumer): a ring of interleaved stereo floats whose two
// positions only ever grow, each written by one side alone. The producer publishes frames
// with a release store of its position after copying them, the consumer frees room the same
// way, so neither ever waits for the other; a full ring refuses what does not fit.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tindral {

class TakeRing {
 public:
  // --- either thread while neither side runs (the window thread between takes)
  // Room for at least `frames` frames (a power of two); may throw std::bad_alloc.
  void allocate(size_t frames) {
    const size_t capacity = std::bit_ceil(std::max<size_t>(frames, 2));
    if (capacity != capacity_) {
      std::vector<float>(capacity * 2).swap(buffer_);
      capacity_ = capacity;
    }
    clear();
  }
  void clear() {
    write_.store(0, std::memory_order_relaxed);
    read_.store(0, std::memory_order_relaxed);
  }
  size_t capacityFrames() const { return capacity_; }
  // Frames pushed and not yet popped; either side (or a test) may ask, and the answer may
  // be stale by the time it is read.
  size_t waitingFrames() const {
    return static_cast<size_t>(write_.load(std::memory_order_acquire) -
                               read_.load(std::memory_order_acquire));
  }

  // --- audio thread: never allocates, locks or waits
  // Copies as many frames as there is room for; returns how many.
  size_t push(const float* left, const float* right, size_t frames) {
    const uint64_t write = write_.load(std::memory_order_relaxed);
    const uint64_t read = read_.load(std::memory_order_acquire);
    const size_t count = std::min<size_t>(frames, capacity_ - static_cast<size_t>(write - read));
    const size_t mask = capacity_ - 1;
    for (size_t i = 0; i < count; ++i) {
      const size_t at = static_cast<size_t>((write + i) & mask) * 2;
      buffer_[at] = left[i];
      buffer_[at + 1] = right[i];
    }
    write_.store(write + count, std::memory_order_release);
    return count;
  }

  // --- writer thread
  // Moves up to maxFrames frames (interleaved) into `out`; returns how many.
  size_t pop(float* out, size_t maxFrames) {
    const uint64_t read = read_.load(std::memory_order_relaxed);
    const uint64_t write = write_.load(std::memory_order_acquire);
    const size_t count = std::min<size_t>(maxFrames, static_cast<size_t>(write - read));
    const size_t mask = capacity_ - 1;
    for (size_t i = 0; i < count;) {
      // In at most two runs: up to the end of the storage, then from its start.
      const size_t at = static_cast<size_t>((read + i) & mask);
      const size_t run = std::min(count - i, capacity_ - at);
      std::copy_n(buffer_.data() + at * 2, run * 2, out + i * 2);
      i += run;
    }
    read_.store(read + count, std::memory_order_release);
    return count;
  }

 private:
  std::vector<float> buffer_;
  size_t capacity_ = 0;
  alignas(64) std::atomic<uint64_t> write_{0};
  alignas(64) std::atomic<uint64_t> read_{0};
};

}  // namespace Tindral
