// The two class ids of the plug-in (hosts store them in their projects to find the plug-in
// again: they must never change), and the maker's name and web address (model/vendor.h)
// that the factory announces.
#pragma once

#include "model/vendor.h"
#include "pluginterfaces/base/funknown.h"

namespace Tindral {

inline const Steinberg::FUID kProcessorUID(0xA38D9BA3, 0xDC5C420C, 0xB04CD7CA, 0x80FFC36C);
inline const Steinberg::FUID kControllerUID(0x54928234, 0x2F1A4267, 0xB0686BEB, 0x9811DC4C);

}  // namespace Tindral
