// The safe file write: temporary file, flush, sync, rename (or a refusing final step).
#include "platform/safe_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

namespace Tindral {

namespace fs = std::filesystem;

namespace {

// Links followed at most, as the kernel does, before a chain counts as a loop.
constexpr int kMaxLinks = 40;

WriteResult failed(const fs::path& target, int error) {
  WriteResult result;
  result.error = target.string() + ": " + std::strerror(error);
  return result;
}

// Where a write to `target` lands: the file at the end of its chain of symbolic links (a
// relative link counts from the link's own folder), which need not exist yet. Sets
// `error` to ELOOP for a chain that does not end.
fs::path followLinks(const fs::path& target, int& error) {
  fs::path path = target;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string destination(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), destination.data(), destination.size());
    if (length < 0) {
      error = errno;
      return path;
    }
    destination.resize(static_cast<size_t>(length));
    const fs::path next(destination);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  error = ELOOP;
  return path;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Creates a new file of a short hidden name in the folder (mode 0666 less the umask, as any
// new file), so a target name of up to 255 bytes still leaves room for it and no listing of
// presets or samples picks it up. The path goes to `path`; -1 with errno on failure.
int createTemporary(const fs::path& folder, std::string& path) {
  static std::atomic<uint32_t> counter{0};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint32_t bits = random() ^ (counter.fetch_add(1) * 2654435761u);
    std::string name = ".tdw-";
    for (int i = 0; i < 6; ++i, bits /= 36) name.push_back(kLetters[bits % 36]);
    path = folder.empty() ? name : (folder / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Makes the rename itself durable; a folder that cannot be synced costs nothing but that.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool moveToFreeName(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // File systems without the refusing mode: a hard link fails on an existing name too.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

WriteResult writeFileSafely(const fs::path& target, std::span<const std::string_view> parts,
                            ExistingFile existing) {
  if (target.empty() || !target.has_filename()) return failed(target, EISDIR);

  int linkError = 0;
  // A name that must stay free is taken by a link as much as by a file: never followed.
  const fs::path destination = existing == ExistingFile::Replace ? followLinks(target, linkError) : target;
  if (linkError != 0) return failed(target, linkError);

  struct stat old;
  const bool replacing = ::lstat(destination.c_str(), &old) == 0;
  if (replacing) {
    if (existing == ExistingFile::Keep) return failed(target, EEXIST);
    if (S_ISDIR(old.st_mode)) return failed(target, EISDIR);
    if (!S_ISREG(old.st_mode)) return failed(target, EINVAL);
    // Read-only by the user's choice: not replaced, even by a user (root) whom the system
    // would let write it.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(destination.c_str(), W_OK) != 0) {
      return failed(target, EACCES);
    }
  }

  const fs::path folder = destination.parent_path();
  std::string temporary;
  const int fd = createTemporary(folder, temporary);
  if (fd < 0) return failed(target, errno);

  bool ok = true;
  int error = 0;
  auto check = [&](bool step) {
    if (ok && !step) {
      ok = false;
      error = errno;
    }
  };
  // A replacement gets the old file's permission bits (and owner, where the system allows);
  // a new file keeps those of its creation, as any file this user makes.
  if (replacing) {
    check(::fchmod(fd, old.st_mode & 07777) == 0);
    if (ok && ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) check(false);
  }
  for (const std::string_view part : parts) check(writeAll(fd, part));
  // fsync makes a full disk or a failing device show up here rather than after the rename.
  check(::fsync(fd) == 0);
  check(::close(fd) == 0);
  if (ok) {
    if (existing == ExistingFile::Replace) {
      check(::rename(temporary.c_str(), destination.c_str()) == 0);
    } else {
      check(moveToFreeName(temporary, destination));
    }
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return failed(target, error);
  }
  syncFolder(folder);
  return WriteResult{true, std::string()};
}

}  // namespace Tindral
