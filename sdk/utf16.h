// UTF-8 to UTF-16 conversion for the fixed-size text fields at the SDK boundary.
#pragma once

#include "pluginterfaces/base/ftypes.h"

namespace Tindral::sdk {

// Converts UTF-8 text (up to its terminator or `textSize` bytes, whichever comes first)
// into `out` (capacity `capacity` units, always zero-terminated when capacity > 0). Ill-formed
// sequences become U+FFFD as utf8::decode reads them; a character that no longer fits is
// dropped whole (a surrogate pair is never split).
void utf8ToUtf16(const char* text, Steinberg::int32 textSize, Steinberg::char16* out,
                 Steinberg::int32 capacity);

}  // namespace Tindral::sdk
