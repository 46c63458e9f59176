// Moving a file to the desktop's trash as the freedesktop.org trash layout has it: the file
// goes to $XDG_DATA_HOME/Trash/files under a free name, and Trash/info/NAME.trashinfo says
// where it came from and when, so a file manager can put it back. Nothing is ever unlinked:
// when the move cannot be made (the trash on another file system, no data folder) the file
// stays where it is and the call says why. User-interface thread; blocks on the file system.
#pragma once

#include <filesystem>
#include <string>

namespace Tindral {

struct TrashResult {
  bool ok = false;
  std::filesystem::path trashedAs;  // the file's new path in Trash/files when ok
  std::string error;                // one line for the user when not ok
  explicit operator bool() const { return ok; }
};

// The home trash: dataFolder()/Trash; empty without a data folder.
std::filesystem::path homeTrashFolder();

TrashResult moveToTrash(const std::filesystem::path& file);

// The path as the trash info file writes it: bytes other than letters, digits, '/' and
// "-_.~" percent-encoded.
std::string trashInfoPath(const std::string& absolutePath);

}  // namespace Tindral
