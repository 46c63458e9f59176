// Reading and writing the app sound file.
#include "app/app_sound_file.h"

#include <string>

#include "platform/folders.h"
#include "platform/small_file.h"
#include "plugin/controller.h"

namespace Tindral {

namespace fs = std::filesystem;

fs::path appSoundPath() {
  fs::path file = platform::configFile(kAppSoundFileName);
  // Nothing to say at start: without the folder there is no file to read yet.
  if (!file.empty()) (void)platform::ensureFolder(file.parent_path());
  return file;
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

std::string loadAppSound(Controller& controller, const fs::path& file) {
  if (file.empty()) return {};
  const platform::SmallFileResult read = platform::readSmallFile(file);
  if (read.missing()) return {};  // the first run
  if (!read) return "Skipped " + platform::homeAsTilde(file.string()) + ": " + read.reason;
  applyAppSound(controller, parseAppSound(read.bytes));
  return {};
}

platform::WriteResult saveAppSound(Controller& controller, const fs::path& file) {
  if (file.empty()) {
    platform::WriteResult result;
    result.error = "no configuration folder for the app sound";
    return result;
  }
  std::array<double, kParamCount> normalized{};
  for (int32_t id = 0; id < kParamCount; ++id)
    normalized[static_cast<size_t>(id)] =
        controller.getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id));
  return platform::writeFileSafely(file, formatAppSound(controller.currentPresetName(), normalized));
}

}  // namespace Tindral
