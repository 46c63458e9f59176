// Reading and writing the app sound file.
#include "app/app_sound_file.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/folders.h"
#include "plugin/controller.h"

namespace Tindral {

namespace fs = std::filesystem;

fs::path appSoundPath() {
  const std::string config = configFolder();
  if (config.empty()) return {};
  const fs::path folder = fs::path(config) / kAppSoundFolderName;
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder / kAppSoundFileName;
}

void applyAppSound(Controller& controller, const AppSoundValues& values) {
  PresetList& presets = controller.presets();
  if (values.name) presets.setCurrent(presets.currentIndex(), *values.name);
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (const auto& value = values.normalized[static_cast<size_t>(id)])
      controller.setParamNormalized(static_cast<Steinberg::Vst::ParamID>(id), *value);
  }
  // Only a file with values names the sound it holds; a name alone leaves the selection.
  if (values.anyValue()) presets.selectByName(presets.currentName());
  controller.notifyPresetsChanged();
}

void loadAppSound(Controller& controller, const fs::path& file) {
  if (file.empty()) return;
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return;
  applyAppSound(controller, parseAppSound(text));
}

WriteResult saveAppSound(Controller& controller, const fs::path& file) {
  if (file.empty()) {
    WriteResult result;
    result.error = "no configuration folder for the app sound";
    return result;
  }
  std::array<double, kParamCount> normalized{};
  for (int32_t id = 0; id < kParamCount; ++id)
    normalized[static_cast<size_t>(id)] =
        controller.getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id));
  return writeFileSafely(file, formatAppSound(controller.currentPresetName(), normalized));
}

}  // namespace Tindral
