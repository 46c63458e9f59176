// The freedesktop.org home trash: a free name, the info file first, then the move.
#include "presets/preset_trash.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/folders.h"
#include "platform/safe_file.h"

namespace Tindral {

namespace fs = std::filesystem;

namespace {

// Names tried for one file before giving up: "a.tdp", "a.2.tdp" ... "a.999.tdp".
constexpr int kMaxNameTries = 999;

// Local time without a zone offset. The 19 characters and the closing zero fit the buffer.
std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Explicit ASCII ranges keep the result independent of the locale, and bytes of 0x80 and above are
// encoded one by one.
bool keptInInfoPath(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

}  // namespace

fs::path homeTrashFolder() {
  const std::string data = platform::dataFolder();
  return data.empty() ? fs::path() : fs::path(data) / "Trash";
}

std::string trashInfoPath(const std::string& absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : absolutePath) {
    // Unsigned, since a negative char would give an index outside kHex. A blank, 0x20, becomes
    // "%20"; 0xC3 becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (keptInInfoPath(byte)) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 15]);
    }
  }
  return encoded;
}

TrashResult moveToTrash(const fs::path& file) {
  TrashResult result;
  const fs::path trash = homeTrashFolder();
  if (trash.empty()) {
    result.error = "Couldn't move to the trash: no data folder";
    return result;
  }
  std::error_code error;
  const fs::path absolute = fs::absolute(file, error);
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // present.
  if (error || !fs::exists(fs::symlink_status(absolute, error))) {
    result.error = "Couldn't move to the trash: " + file.string() + " is gone";
    return result;
  }
  // Asked before ensureFolder creates anything, so that the mode is set just on a trash made here
  // and an existing one keeps its own.
  const bool trashExisted = fs::exists(trash, error);
  for (const char* sub : {"files", "info"}) {
    if (std::string problem = platform::ensureFolder(trash / sub); !problem.empty()) {
      result.error = "Couldn't move to the trash: " + problem;
      return result;
    }
  }
  // The trash is the user's alone.
  if (!trashExisted) ::chmod(trash.c_str(), 0700);

  const std::string info =
      "[Trash Info]\nPath=" + trashInfoPath(absolute.string()) + "\nDeletionDate=" + deletionDate() + "\n";
  const std::string stem = absolute.stem().string();
  const std::string extension = absolute.extension().string();
  // Each try needs a name free in both folders: "Pad.tdp" first, then "Pad.2.tdp". The info text
  // stays the same, as it records the original path and not the trashed name.
  for (int n = 1; n <= kMaxNameTries; ++n) {
    const std::string name =
        n == 1 ? absolute.filename().string() : stem + "." + std::to_string(n) + extension;
    const fs::path infoFile = trash / "info" / (name + ".trashinfo");
    const fs::path trashed = trash / "files" / name;
    // Something may lie in files without an info file, so the reservation below cannot replace
    // this check.
    if (fs::exists(fs::symlink_status(trashed, error))) continue;
    // The info file is made first and never replaces one: it reserves the name.
    if (!platform::writeFileSafely(infoFile, info, platform::ExistingFile::Keep)) {
      // Tells a taken name, where the next number may work, from a write failure, which would only
      // repeat.
      if (fs::exists(fs::symlink_status(infoFile, error))) continue;
      result.error = "Couldn't move to the trash: cannot write " + infoFile.string();
      return result;
    }
    if (platform::moveToFreeName(absolute, trashed)) {
      result.ok = true;
      result.trashedAs = trashed;
      return result;
    }
    // Saved at once, because removing the info file may change errno.
    const int moveError = errno;
    fs::remove(infoFile, error);  // our own reservation, nothing of the user's
    // The name was taken between the check above and the move, so the next number is tried.
    if (moveError == EEXIST) continue;
    result.error = "Couldn't move to the trash: " + std::string(std::strerror(moveError));
    return result;
  }
  // Reached when every numbered name was taken; the file is still where it was.
  result.error = "Couldn't move to the trash: no free name in " + trash.string();
  return result;
}

}  // namespace Tindral
