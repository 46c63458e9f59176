// The user's preset folder and its files: where the folder is, which files are presets,
// and how a typed name becomes a file name (files are written with platform/safe_file.h).
// The preset list (presets/preset_list.h) is built on these; all run on the user-interface
// thread and may block on the file system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tindral {

struct PresetEntry {
  std::string category;  // the factory category, or "My presets" for a user file
  std::string name;      // UTF-8; for a user file its name without the extension
  std::string path;      // UTF-8 full path of a user file; empty for factory presets
  int32_t factoryIndex;  // position in factoryPresets(), or -1 for a user file
  // What the preset says about itself (presets/preset_details.h); a factory preset has
  // kFactoryAuthor and its category as its one tag.
  // (Given defaults, so the four-field form of an entry still reads as before.)
  std::string author = {};
  std::string comment = {};
  std::vector<std::string> tags = {};

  bool isUser() const { return factoryIndex < 0; }
};

inline constexpr const char* kUserPresetCategory = "My presets";
inline constexpr const char* kPresetsFolderName = "Tindral Presets";
inline constexpr const char* kFactoryAuthor = "Brellic";

// "Tindral Presets" in the documents folder (platform/folders.h); without one, in $HOME, or "." when HOME is
// not set. The folder need not exist.
std::string presetsFolder();

// The factory presets in factory order, each as an entry without a path.
std::vector<PresetEntry> factoryPresetEntries();

// The ".tdp" files directly in the folder (subfolders are not searched) that are regular
// files (or links to one) of at most the small-file limit, sorted by name
// comparing bytes as unsigned values, each with the details its file gives. A missing or unreadable folder
// gives none; an error part way through the listing keeps what was found before it.
std::vector<PresetEntry> userPresetEntries(const std::filesystem::path& folder);

// The name a typed text is saved under: only ASCII letters, digits, blank, '-' and '_'
// are kept, then the first 40 characters, then trailing blanks are removed (so a saved
// name never ends in a blank). Empty when nothing usable was typed.
std::string presetNameFromTyped(std::string_view typed);

}  // namespace Tindral
