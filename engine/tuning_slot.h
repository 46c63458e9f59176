// Hands a tuning table from the thread that built it to the thread that owns the engine
// (the audio thread), without a lock. The table is plain data of fixed size, so the slot
// holds one copy: the offering thread fills it and marks it ready, the audio thread copies
// it out at a block start. A second offer before the audio thread took the first simply
// replaces it; only the newest tuning matters.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "model/tuning.h"

namespace Tindral {

class TuningSlot {
 public:
  // Offering thread (one at a time: the control thread). Waits, yielding, only while the
  // audio thread is copying an earlier table out (a copy of about a kilobyte).
  void offer(const TuningTable& table) {
    uint32_t seen = state_.load(std::memory_order_acquire);
    for (;;) {
      if (seen == kTaking) {
        std::this_thread::yield();
        seen = state_.load(std::memory_order_acquire);
        continue;
      }
      if (state_.compare_exchange_weak(seen, kWriting, std::memory_order_acquire)) break;
    }
    table_ = table;
    state_.store(kReady, std::memory_order_release);
  }

  // The engine's thread: copies a table offered since the last take into `into` and returns
  // true; false (and `into` untouched) when there is none or one is being written. Never
  // waits, allocates or locks.
  bool take(TuningTable& into) {
    uint32_t expected = kReady;
    if (!state_.compare_exchange_strong(expected, kTaking, std::memory_order_acquire)) return false;
    into = table_;
    state_.store(kEmpty, std::memory_order_release);
    return true;
  }

 private:
  // Offering thread: Empty/Ready -> Writing -> Ready. Engine's thread: Ready -> Taking -> Empty.
  enum State : uint32_t { kEmpty, kWriting, kReady, kTaking };

  TuningTable table_;
  std::atomic<uint32_t> state_{kEmpty};
};

}  // namespace Tindral
