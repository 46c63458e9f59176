// Reading a small file the user keeps: open without blocking, regular files only, a size
// limit checked before and while reading, no exceptions.
#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace Tindral::platform {

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

const char* kindReason(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

void refuse(SmallFileResult& result, const std::filesystem::path& path, SmallFileProblem problem,
            std::string reason) {
  result.bytes.clear();
  result.problem = problem;
  result.reason = std::move(reason);
  result.error = path.string() + ": " + result.reason;
}

std::string tooLargeReason(std::size_t maxBytes) {
  return "larger than " + sizeText(maxBytes);
}

// The system's text for an error number (strerror's, but safe on any thread).
std::string systemReason(int error) {
  return std::generic_category().message(error);
}

int openForReading(const char* path) {
  int fd;
  do {
    // O_NONBLOCK: opening a pipe without a writer (or some devices) must not wait; for the
    // regular files that are read it changes nothing.
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void readInto(SmallFileResult& result, const std::filesystem::path& path, std::size_t maxBytes) {
  const FileDescriptor file(openForReading(path.c_str()));
  if (file.get() < 0) {
    const int error = errno;
    refuse(result, path, error == ENOENT ? SmallFileProblem::kMissing : SmallFileProblem::kSystem,
           systemReason(error));
    return;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    refuse(result, path, SmallFileProblem::kSystem, systemReason(errno));
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    refuse(result, path, SmallFileProblem::kNotRegular, kindReason(info.st_mode));
    return;
  }
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    refuse(result, path, SmallFileProblem::kTooLarge, tooLargeReason(maxBytes));
    return;
  }

  // The size said is a hint only: the file may grow or shrink while it is read, and some
  // files (those of /proc) say 0. One byte past the limit tells a file that is too large.
  std::string& bytes = result.bytes;
  const std::size_t want = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
  bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, want));
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (have >= want) break;
      bytes.resize(std::min(want, std::max<std::size_t>(have * 2, 4096)));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + have, bytes.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      refuse(result, path, SmallFileProblem::kSystem, systemReason(errno));
      return;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have > maxBytes) {
    refuse(result, path, SmallFileProblem::kTooLarge, tooLargeReason(maxBytes));
    return;
  }
  bytes.resize(have);
}

}  // namespace

std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024;
  if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0)
    return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

SmallFileResult readSmallFile(const std::filesystem::path& path, std::size_t maxBytes) noexcept {
  SmallFileResult result;
  try {
    readInto(result, path, maxBytes);
  } catch (...) {
    // Only an allocation can fail here. Both texts are short enough to need no memory.
    result.bytes = std::string();
    result.problem = SmallFileProblem::kSystem;
    result.reason = "out of memory";
    result.error = std::string();
  }
  return result;
}

}  // namespace Tindral::platform
