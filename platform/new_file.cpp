// A new file written in pieces: hidden temporary, sync, then a free name.
#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>

#include "platform/safe_file.h"

namespace Tindral::platform {

namespace fs = std::filesystem;

NewFile::NewFile(int fd, fs::path temporary, fs::path folder)
    : fd_(fd), temporary_(std::move(temporary)), folder_(std::move(folder)) {}

std::unique_ptr<NewFile> NewFile::create(const fs::path& folder, int& error) {
  static std::atomic<uint32_t> counter{0};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint32_t bits = random() ^ (counter.fetch_add(1) * 2654435761u);
    // The short hidden name of the safe write's temporary files.
    std::string name = ".tdw-";
    for (int i = 0; i < 6; ++i, bits /= 36) name.push_back(kLetters[bits % 36]);
    fs::path path = folder.empty() ? fs::path(name) : folder / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::unique_ptr<NewFile>(new NewFile(fd, std::move(path), folder));
    if (errno != EEXIST) break;
  }
  error = errno;
  return nullptr;
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_) ::unlink(temporary_.c_str());
}

bool NewFile::finish() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const bool synced = ::fsync(fd_) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!synced) errno = syncError;
  return synced && closed;
}

bool NewFile::placeAt(const fs::path& target) {
  if (placed_ || fd_ >= 0) {
    errno = EINVAL;
    return false;
  }
  if (!moveToFreeName(temporary_, target)) return false;
  placed_ = true;
  // Makes the new name durable.
  const int dir = ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace Tindral::platform
