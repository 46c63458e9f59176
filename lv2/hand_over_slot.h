// A value handed from a control thread to the audio thread without a lock: the control
// thread publishes a copy, the audio thread takes it at the start of a block.
//
// Threads: publish on one control thread at a time; it waits (yields) only while a block
// is copying the value out. take on the audio thread only; it never waits, allocates or
// locks: a value being published right then is taken by the next block.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace Tindral::lv2 {

template <typename T>
class HandOverSlot {
 public:
  // Control thread. A value published but not yet taken is replaced.
  void publish(const T& value) {
    uint32_t seen = state_.load(std::memory_order_acquire);
    for (;;) {
      if (seen == kTaking) {
        std::this_thread::yield();
        seen = state_.load(std::memory_order_acquire);
        continue;
      }
      if (state_.compare_exchange_weak(seen, kWriting, std::memory_order_acquire)) break;
    }
    value_ = value;
    state_.store(kReady, std::memory_order_release);
  }

  // Audio thread: calls apply(value) and returns true when a value was waiting.
  template <typename Apply>
  bool take(Apply&& apply) {
    uint32_t expected = kReady;
    if (!state_.compare_exchange_strong(expected, kTaking, std::memory_order_acquire)) return false;
    apply(static_cast<const T&>(value_));
    state_.store(kEmpty, std::memory_order_release);
    return true;
  }

 private:
  // Control thread: Empty/Ready -> Writing -> Ready. Audio thread: Ready -> Taking -> Empty.
  enum : uint32_t { kEmpty, kWriting, kReady, kTaking };
  T value_{};
  std::atomic<uint32_t> state_{kEmpty};
};

}  // namespace Tindral::lv2
