// The URIs of Tindral's LV2 UI: the plug-in it belongs to and the UI itself, as the
// bundle's description names them.
#pragma once

#include "lv2/lv2_uris.h"

namespace Tindral::lv2 {

inline constexpr const char* kUiPluginUri = kPluginUri;

}  // namespace Tindral::lv2
