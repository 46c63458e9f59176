// The two class ids of the plug-in (hosts store them in their projects to find the plug-in
// again: they must never change), and the maker's name and web address that the factory
// announces and the editor's about text shows.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Tindral {

inline const Steinberg::FUID kProcessorUID(0xA38D9BA3, 0xDC5C420C, 0xB04CD7CA, 0x80FFC36C);
inline const Steinberg::FUID kControllerUID(0x54928234, 0x2F1A4267, 0xB0686BEB, 0x9811DC4C);

inline constexpr const char* kVendorName = "Brellic Studios";
inline constexpr const char* kVendorUrl = "https://brellic.example";

}  // namespace Tindral
