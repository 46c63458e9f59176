// The tuning file read: open without blocking, check, read to the limit.
#include "platform/tuning_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Tindral {

TuningFileRead readTuningFile(const std::string& path) {
  TuningFileRead result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno == ENOENT ? "no such file" : std::strerror(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    result.error = "a folder, not a file";
  } else if (!S_ISREG(info.st_mode)) {
    result.error = "not a regular file";
  } else if (static_cast<size_t>(info.st_size) > TuningFileRead::kMaxBytes) {
    result.error = "larger than " + std::to_string(TuningFileRead::kMaxBytes / 1024) + " KB";
  } else {
    // One byte past the limit is asked for, so a file that grew since fstat is still held to it.
    std::string text(TuningFileRead::kMaxBytes + 1, '\0');
    size_t filled = 0;
    for (;;) {
      const ssize_t count = ::read(fd, text.data() + filled, text.size() - filled);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        result.error = std::strerror(errno);
        break;
      }
      if (count == 0) break;
      filled += static_cast<size_t>(count);
      if (filled == text.size()) {
        result.error = "larger than " + std::to_string(TuningFileRead::kMaxBytes / 1024) + " KB";
        break;
      }
    }
    if (result.error.empty()) {
      text.resize(filled);
      result.text = std::move(text);
      result.ok = true;
    }
  }
  ::close(fd);
  return result;
}

}  // namespace Tindral
