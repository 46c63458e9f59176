// CompareSlots: switching between A and B, and copying A to B.
#include "presets/compare_slots.h"

#include <utility>

namespace Tindral {

CompareSlots::Sound CompareSlots::switchSlots(const Sound& live) {
  Sound next = other_ ? std::move(*other_) : live;
  other_ = live;
  shown_ = 1 - shown_;
  return next;
}

std::optional<CompareSlots::Sound> CompareSlots::copyAToB(const Sound& live) {
  if (shown_ == 0) {
    other_ = live;
    return std::nullopt;
  }
  return other_;  // A; B becomes it once it is played
}

void CompareSlots::restore(int32_t shown, std::optional<Sound> other) {
  shown_ = shown == 1 ? 1 : 0;
  other_ = std::move(other);
}

}  // namespace Tindral
