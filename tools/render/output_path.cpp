// The output path checks, with the advice each one gives.
#include "tools/render/output_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "tools/render/message_text.h"

namespace Tindral {

namespace {

// The path with a file name added, as an example of what -o should say.
std::string inside(const std::string& folder) {
  return quotedIfNeeded(folder.back() == '/' ? folder + "out.wav" : folder + "/out.wav");
}

}  // namespace

std::optional<std::string> outputPathProblem(const std::string& path) {
  if (path.back() == '/') {
    return "the path names a folder (it ends in '/'); give a file name, such as " + inside(path);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "it is a folder; give a file name, such as " + inside(path);
    if (!S_ISREG(info.st_mode)) {
      return "it is not a regular file (a device, pipe or socket); -o takes the path of a WAV file to "
             "create or replace";
    }
    return std::nullopt;
  }
  if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  struct stat link {};
  if (errno == ENOENT && ::lstat(path.c_str(), &link) == 0)
    return std::nullopt;  // a dangling link: the write follows it

  // The nearest folder up the path that is missing or not a folder.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return std::nullopt;
  std::filesystem::path blocking;
  for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
    if (::stat(at.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) {
        blocking = at;
      } else if (at == folder) {
        return std::nullopt;  // the folder is there: a new file in it
      }
      break;
    }
    if (at == at.parent_path()) break;
  }
  if (!blocking.empty())
    return quotedIfNeeded(blocking.string()) + " is not a folder; -o needs a path in a folder";
  return "the folder " + quotedIfNeeded(folder.string()) +
         " does not exist; create it first, or give a path in a "
         "folder that exists";
}

}  // namespace Tindral
