// The URIs of Tindral's LV2 UI: the plug-in it belongs to and the UI itself.
#pragma once

namespace Tindral::lv2 {

inline constexpr const char* kUiPluginUri = "https://brellic.example/plugins/tindral";
inline constexpr const char* kUiUri = "https://brellic.example/plugins/tindral#ui";

}  // namespace Tindral::lv2
