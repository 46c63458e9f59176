// A new file written in pieces: a locked hidden temporary, sync, then a free name.
#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/safe_file.h"

namespace Tindral::platform {

namespace fs = std::filesystem;

NewFile::NewFile(int fd, fs::path temporary, fs::path folder)
    : fd_(fd), temporary_(std::move(temporary)), folder_(std::move(folder)) {}

std::unique_ptr<NewFile> NewFile::create(const fs::path& folder, int& error) {
  fs::path temporary;
  const int fd = createTemporaryFile(folder, temporary);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::unique_ptr<NewFile>(new NewFile(fd, std::move(temporary), folder));
}

NewFile::~NewFile() {
  // The name goes while the lock is still held, so no sweep meets a half-removed file.
  if (!placed_) ::unlink(temporary_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

bool NewFile::finish() {
  if (fd_ < 0 || finished_) {
    errno = EBADF;
    return false;
  }
  if (::fsync(fd_) != 0) return false;
  finished_ = true;
  return true;
}

bool NewFile::placeAt(const fs::path& target) {
  if (placed_ || !finished_) {
    errno = EINVAL;
    return false;
  }
  if (!moveToFreeName(temporary_, target)) return false;
  placed_ = true;
  // The bytes are synced, so the close can no longer lose any; it releases the lock.
  ::close(fd_);
  fd_ = -1;
  // Makes the new name durable.
  const int dir = ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace Tindral::platform
