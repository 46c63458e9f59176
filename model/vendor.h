// The maker's name and web address: announced by the plug-in factory, shown in the
// editor's about text.
#pragma once

namespace Tindral {

inline constexpr const char* kVendorName = "Brellic Studios";
inline constexpr const char* kVendorUrl = "https://brellic.example";

}  // namespace Tindral
