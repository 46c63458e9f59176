// The zoom setting: its texts and its line in the settings file.
#include "editor/zoom_setting.h"

#include "platform/settings_file.h"

namespace Tindral {

namespace {
constexpr const char* kZoomKey = "zoom";
}

std::string zoomText(int32_t percent) {
  return std::to_string(percent) + " %";
}

int32_t zoomIndex(int32_t percent) {
  for (size_t i = 0; i < kZoomPercents.size(); ++i)
    if (kZoomPercents[i] == percent) return static_cast<int32_t>(i);
  return -1;
}

int32_t readZoomSetting() {
  const auto value = platform::readSetting(platform::settingsFile(), kZoomKey);
  if (!value) return 100;
  // Only the exact texts we write: "125", nothing else.
  for (const int32_t percent : kZoomPercents)
    if (*value == std::to_string(percent)) return percent;
  return 100;
}

std::string writeZoomSetting(int32_t percent) {
  if (zoomIndex(percent) < 0) return "no such size";
  return platform::writeSetting(platform::settingsFile(), kZoomKey, std::to_string(percent));
}

}  // namespace Tindral
