// The instance's tuning in the component state stream: an optional part after the
// parameter entries, so that a reader that knows only the entries stops before it and
// ignores it. The standard tuning writes nothing, so such a stream is byte for byte what
// it was before tunings existed. The part: int32 tag "TTUN", int32 version 1, then the
// name, the .scl text and the .kbm text, each as int32 byte count and the bytes.
// Pure stream work on the calling thread (the control thread).
#pragma once

#include "model/tuning.h"
#include "pluginterfaces/base/ibstream.h"

namespace Tindral {

// Appends the tuning part at the stream's position; nothing for the standard tuning.
bool writeTuningState(Steinberg::IBStream* stream, const TuningSource& tuning);

enum class TuningStateRead {
  Absent,   // the stream ends after the entries, or holds something else there
  Read,     // `out` holds the stored tuning
  Damaged,  // the part is there but cut short or oversized; `out` untouched
};

// Reads the tuning part at the stream's position (right after the parameter entries).
TuningStateRead readTuningState(Steinberg::IBStream* stream, TuningSource& out);

}  // namespace Tindral
