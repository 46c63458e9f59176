// Hands a tuning table from the thread that built it to the thread that owns the engine
// (the audio thread), without a lock: a HandOverSlot of the fixed-size table. A second
// offer before the audio thread took the first simply replaces it; only the newest tuning
// matters.
#pragma once

#include "engine/hand_over_slot.h"
#include "model/tuning.h"

namespace Tindral {

class TuningSlot {
 public:
  // Offering thread (one at a time: the control thread). Waits, yielding, only while the
  // audio thread is copying an earlier table out (a copy of about a kilobyte).
  void offer(const TuningTable& table) { slot_.publish(table); }

  // The engine's thread: copies a table offered since the last take into `into` and returns
  // true; false (and `into` untouched) when there is none or one is being written. Never
  // waits, allocates or locks.
  bool take(TuningTable& into) {
    return slot_.take([&into](const TuningTable& table) { into = table; });
  }

 private:
  HandOverSlot<TuningTable> slot_;
};

}  // namespace Tindral
