// Note names as the editor and the saved samples show them: 60 is C3.
#pragma once

#include <cstdint>
#include <string>

namespace Tindral {

// The pitch class name (C, C#, D ... B) and the octave note / 12 - 2 (integer division),
// so 0 is C-2, 48 is C2 and 127 is G8. Any int32 gives a name.
std::string noteName(int32_t note);

}  // namespace Tindral
