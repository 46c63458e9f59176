// The user's favourite presets: one file in the configuration folder (favourites.txt beside
// settings.txt), shared by every instance of the plug-in and the standalone program. Each
// change reads the file again first and writes it back with the safe write, so two
// instances that star different presets keep both. User-interface thread only; every
// operation may block on the file system.
//
// The file: "Tindral favourites 1", then one line per favourite, "factory=NAME" or
// "user=NAME"; lines of any other kind are kept as they are when the file is written back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "presets/preset_library.h"

namespace Tindral {

class Favourites {
 public:
  // platform::configFile("favourites.txt"); empty without a configuration folder.
  static std::filesystem::path defaultFile();

  explicit Favourites(std::filesystem::path file = defaultFile());

  // Reads the file afresh; a missing or unreadable file holds no favourites, and an
  // unreadable one is never written over (a change then fails and says why).
  void reload();
  bool contains(const PresetEntry& entry) const;

  // Stars or unstars the entry. False, with one line for the user, when the file could not
  // be written; the favourites then stay as the file has them.
  bool toggle(const PresetEntry& entry, std::string& error);
  // A user preset changed its name (renamed) or went away (newName empty): its star
  // follows it. Nothing is written when it had none.
  bool renameUserPreset(std::string_view oldName, std::string_view newName, std::string& error);

 private:
  static std::string lineFor(const PresetEntry& entry);
  bool write(std::string& error);

  std::filesystem::path file_;
  std::vector<std::string> lines_;  // the file's lines after the header, as read
  std::string unreadable_;          // why the file, though there, could not be read
};

}  // namespace Tindral
