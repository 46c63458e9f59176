// The preset list: rescanning, selection by name, reading an entry's sound, saving.
#include "presets/preset_list.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "platform/folders.h"
#include "platform/safe_file.h"
#include "platform/small_file.h"
#include "presets/favourites.h"
#include "presets/preset_trash.h"

namespace Tindral {

// Holds the factory entries followed by the user's files, and beside them a selected index and a
// name that a rescan does not touch. Since a rebuilt list can put another entry at the same index,
// rename and remove go through rescanKeepingSelection, which looks the old entry up again, while
// save searches for the file it has just written. These three change the disk first and the list
// afterwards, so a refused step returns with the list and the selection as they were. An index a
// caller took before such a change may no longer fit.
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
  // No early exit, so the last match stays: with a factory "Init" at 0 and a user file "Init" at
  // 40, the index ends as 40.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == currentName_) currentIndex_ = static_cast<int32_t>(i);
  }
}

bool PresetList::readSound(int32_t index, NormalizedValues& values) const {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  const PresetEntry& entry = entries_[static_cast<size_t>(index)];
  // The text reader sets just the parameters a file names, so the defaults have to be in place
  // first. They also remain when a factory index is out of range.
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

bool PresetList::save(std::string_view typedName, const NormalizedValues& values, std::string& message,
                      const PresetDetails& details) {
  const std::string name = presetNameFromTyped(typedName);
  // Checked before the folder is made, so an unusable name leaves nothing on disk.
  if (name.empty()) {
    message = "Type a name first";
    return false;
  }

  const std::filesystem::path folder = presetsFolder();
  if (const std::string problem = platform::ensureFolder(folder); !problem.empty()) {
    message = "Couldn't save there: " + problem;
    return false;
  }

  // The cleaned name holds no '/' or '.', so the file lands directly in the folder and its stem
  // reads back as exactly this name.
  if (!platform::writeFileSafely(folder / (name + kPresetExtension),
                                 withPresetDetails(writePresetText(name, values), details))) {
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

int32_t PresetList::findUser(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].isUser() && entries_[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

void PresetList::rescanKeepingSelection() {
  const bool hadEntry = currentIndex_ >= 0 && static_cast<size_t>(currentIndex_) < entries_.size();
  // A copy, because rescan replaces the elements a reference would point to.
  const PresetEntry current = hadEntry ? entries_[static_cast<size_t>(currentIndex_)] : PresetEntry{};
  rescan();
  if (!hadEntry) return;
  // Factory entries open the list in factory order, so factoryIndex is also the list position. A
  // user entry may have shifted and is found by name, or gives -1 when it is gone.
  currentIndex_ = current.isUser() ? findUser(current.name) : current.factoryIndex;
}

bool PresetList::rename(int32_t index, std::string_view typedName, std::string& message) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size() ||
      !entries_[static_cast<size_t>(index)].isUser()) {
    message = "Only your own presets can be renamed";
    return false;
  }
  const PresetEntry entry = entries_[static_cast<size_t>(index)];
  const std::string name = presetNameFromTyped(typedName);
  if (name.empty()) {
    message = "Type a name first";
    return false;
  }
  // Leaves before the move, which would meet the preset's own file under the target name and
  // report it as taken.
  if (name == entry.name) {
    message.clear();
    return true;
  }
  const std::filesystem::path from(entry.path);
  const std::filesystem::path to = from.parent_path() / (name + kPresetExtension);
  if (!platform::moveToFreeName(from, to)) {
    // errno is tested before the message is built, as later calls may change it.
    message = errno == EEXIST ? "A preset named \"" + name + "\" exists already"
                              : "Couldn't rename \"" + entry.name + "\"";
    return false;
  }
  Favourites favourites;
  std::string starProblem;
  // The star is kept by name and has to follow. If that fails, the rename stands and the problem
  // is added to the message.
  favourites.renameUserPreset(entry.name, name, starProblem);

  const bool wasCurrent = index == currentIndex_;
  if (wasCurrent) currentIndex_ = -1;
  rescanKeepingSelection();
  if (wasCurrent) {
    // The file may sort elsewhere under its new name, so its index is looked up afresh.
    currentIndex_ = findUser(name);
    currentName_ = name;
  }
  message = "Renamed \"" + entry.name + "\" to \"" + name + "\"";
  if (!starProblem.empty()) message += " (" + starProblem + ")";
  return true;
}

bool PresetList::remove(int32_t index, std::string& message) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size() ||
      !entries_[static_cast<size_t>(index)].isUser()) {
    message = "Only your own presets can be deleted";
    return false;
  }
  const PresetEntry entry = entries_[static_cast<size_t>(index)];
  const TrashResult trashed = moveToTrash(entry.path);
  if (!trashed) {
    message = trashed.error;
    return false;
  }
  Favourites favourites;
  std::string starProblem;
  // An empty new name drops the star. This comes after the move, so a preset that could not be
  // moved keeps its star.
  favourites.renameUserPreset(entry.name, "", starProblem);
  // Cleared first so the rescan does not look for the entry just removed.
  if (index == currentIndex_) currentIndex_ = -1;
  rescanKeepingSelection();
  message = "Moved \"" + entry.name + "\" to the trash";
  return true;
}

}  // namespace Tindral
