// The preset list: rescanning, selection by name, reading an entry's sound, saving.
#include "presets/preset_list.h"

#include <filesystem>
#include <system_error>

#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "platform/folders.h"
#include "platform/safe_file.h"
#include "platform/small_file.h"

namespace Tindral {

void PresetList::rescan() {
  entries_ = factoryPresetEntries();
  std::vector<PresetEntry> user = userPresetEntries(presetsFolder());
  entries_.insert(entries_.end(), std::make_move_iterator(user.begin()), std::make_move_iterator(user.end()));
}

void PresetList::setCurrent(int32_t index, std::string name) {
  currentIndex_ = index;
  currentName_ = std::move(name);
}

void PresetList::selectByName(std::string name) {
  currentName_ = std::move(name);
  currentIndex_ = -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == currentName_) currentIndex_ = static_cast<int32_t>(i);
  }
}

bool PresetList::readSound(int32_t index, NormalizedValues& values) const {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  const PresetEntry& entry = entries_[static_cast<size_t>(index)];
  values = defaultNormalizedValues();
  if (entry.factoryIndex >= 0) {
    const std::vector<FactoryPreset>& factory = factoryPresets();
    if (static_cast<size_t>(entry.factoryIndex) < factory.size()) {
      values = factoryPresetValues(factory[static_cast<size_t>(entry.factoryIndex)]);
    }
  } else {
    // A file that cannot be read, or is refused (no longer a file, grown huge), loads as
    // the defaults.
    const platform::SmallFileResult read = platform::readSmallFile(entry.path);
    if (read) readPresetText(std::string_view(read.bytes), values);
  }
  return true;
}

bool PresetList::save(std::string_view typedName, const NormalizedValues& values, std::string& message) {
  const std::string name = presetNameFromTyped(typedName);
  if (name.empty()) {
    message = "Type a name first";
    return false;
  }

  const std::filesystem::path folder = presetsFolder();
  if (const std::string problem = platform::ensureFolder(folder); !problem.empty()) {
    message = "Couldn't save there: " + problem;
    return false;
  }

  if (!platform::writeFileSafely(folder / (name + kPresetExtension), writePresetText(name, values))) {
    message = "Couldn't save there";
    return false;
  }

  rescan();
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].factoryIndex == -1 && entries_[i].name == name) currentIndex_ = static_cast<int32_t>(i);
  }
  currentName_ = name;
  message = "Saved \"" + name + "\"";
  return true;
}

}  // namespace Tindral
