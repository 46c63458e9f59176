// The A/B part of the controller's state, written after the preset name: which slot is
// shown and the other slot's sound and name. It is one tagged block (tag, byte count,
// payload) so that readers skip blocks they do not know and later blocks may follow.
#pragma once

#include "base/source/fstreamer.h"
#include "presets/compare_slots.h"

namespace Tindral {

// Nothing while the slots are untouched (A shown, B the same sound); false when the
// stream refused a write.
bool writeCompareState(Steinberg::IBStreamer& streamer, const CompareSlots& slots);
// Reads the blocks that follow; without an A/B block (a state from before A/B, or a
// damaged one) the slots are reset: A shown, B the same sound.
void readCompareState(Steinberg::IBStreamer& streamer, CompareSlots& slots);

}  // namespace Tindral
