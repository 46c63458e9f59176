// The safe file write: an unnamed (else hidden) temporary file, flush, sync, then the
// target's name (a rename, or a refusing final step), all relative to the open folder.
#include "platform/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>

namespace Tindral::platform {

namespace fs = std::filesystem;

namespace {

// Links followed at most, as the kernel does, before a chain counts as a loop.
constexpr int kMaxLinks = 40;

// Temporary names: the prefix and this many of the letters. Short, so that a target name
// of up to 255 bytes still leaves room, and hidden, so no listing of presets or samples
// picks one up. A writer holds a lock (flock) on its temporary file from its creation, so a
// later save can tell one whose writer was killed (the lock is free) from one in use.
constexpr std::string_view kTemporaryPrefix = ".tdw-";
constexpr size_t kTemporaryLetters = 8;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
// Earlier builds used six letters and held no lock, so their files are judged by age only.
constexpr size_t kUnlockedTemporaryLetters = 6;

// A temporary file of either kind this old was left by a writer that died: no live save
// pauses this long between two writes or between its last write and the rename.
constexpr std::time_t kStaleAfterSeconds = 10 * 60;

std::atomic<bool> unnamedAllowed{true};

WriteResult failed(const fs::path& target, int error) {
  WriteResult result;
  result.error = target.string() + ": " + std::strerror(error);
  return result;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and says whether the system reported the close as done.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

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

std::string newTemporaryName() {
  static std::atomic<uint32_t> counter{0};
  std::random_device random;
  uint32_t bits = random() ^ (counter.fetch_add(1) * 2654435761u);
  std::string name(kTemporaryPrefix);
  for (size_t i = 0; i < kTemporaryLetters; ++i, bits /= kLetters.size())
    name.push_back(kLetters[bits % kLetters.size()]);
  return name;
}

enum class TemporaryKind { None, Locked, Unlocked };

TemporaryKind temporaryKindOf(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return TemporaryKind::None;
  const std::string_view letters = name.substr(kTemporaryPrefix.size());
  if (letters.find_first_not_of(kLetters) != std::string_view::npos) return TemporaryKind::None;
  if (letters.size() == kTemporaryLetters) return TemporaryKind::Locked;
  if (letters.size() == kUnlockedTemporaryLetters) return TemporaryKind::Unlocked;
  return TemporaryKind::None;
}

enum class LockState { Held, Free, Unknown };

// Takes the writer's lock on an open temporary file without waiting. Unknown where the file
// system keeps no such locks.
LockState takeLock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockState::Free;
  return errno == EWOULDBLOCK ? LockState::Held : LockState::Unknown;
}

// Removes a temporary file of a writer that is gone: its lock is free (or, where locks are
// unknown, it is old). The lock is held while the name goes, so a writer that created the
// file just now and has not locked it yet sees that and picks another name.
void removeIfAbandoned(int folder, const char* name, const struct stat& seen, bool old) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (old) ::unlinkat(folder, name, 0);
    return;
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && info.st_dev == seen.st_dev && info.st_ino == seen.st_ino) {
    const LockState lock = takeLock(fd);
    if (lock == LockState::Free || (lock == LockState::Unknown && old)) ::unlinkat(folder, name, 0);
  }
  ::close(fd);
}

// Removes what killed writers left in the folder: regular files of exactly our temporary
// pattern, owned by this user, that no live writer holds. Anything else stays. Best
// effort: a folder that cannot be listed is left as it is.
void removeStaleTemporaries(int folder) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  const std::time_t now = std::time(nullptr);
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(entries)) {
    const TemporaryKind kind = temporaryKindOf(entry->d_name);
    if (kind == TemporaryKind::None) continue;
    struct stat info;
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != user) continue;
    const bool old = now - info.st_mtime >= kStaleAfterSeconds;
    if (kind == TemporaryKind::Locked) {
      removeIfAbandoned(folder, entry->d_name, info, old);
    } else if (old) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// The name under which the system lets this process link an open file (linkat with
// AT_EMPTY_PATH would need a capability).
std::string linkablePath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed regular file in the folder (mode 0666 less the umask, as any new file), or -1
// when the file system or the system cannot make one that can be named later; `refused`
// tells an unsupported request (use a named file) from a real failure (errno).
int createUnnamed(int folder, bool& refused) {
  refused = false;
  if (!unnamedAllowed.load(std::memory_order_relaxed)) {
    refused = true;
    return -1;
  }
  const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Not offered by this file system (EOPNOTSUPP), or a kernel that does not know the flag
    // and sees only its O_DIRECTORY part (EISDIR, EINVAL).
    refused = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return -1;
  }
  struct stat info;
  if (::stat(linkablePath(fd).c_str(), &info) != 0) {
    // No /proc: the file could never be given its name.
    ::close(fd);
    refused = true;
    return -1;
  }
  // Nobody else can reach the file before it is named, so the lock cannot be taken.
  takeLock(fd);
  return fd;
}

// A new file of a fresh temporary name in the folder; the name goes to `name`.
int createNamed(int folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = newTemporaryName();
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno != EEXIST) break;
      continue;
    }
    // Between the creation and the lock another save's sweep may have taken the file for
    // abandoned: then it holds the lock, or the name is gone, and this file is left to it.
    struct stat mine;
    struct stat named;
    if (takeLock(fd) != LockState::Held && ::fstat(fd, &mine) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_ino == named.st_ino &&
        mine.st_dev == named.st_dev) {
      return fd;
    }
    ::close(fd);
    errno = EEXIST;
  }
  // After 100 taken names errno still says EEXIST.
  name.clear();
  return -1;
}

// The temporary file: unnamed where the folder allows it, else named (its name goes to
// `name`). -1 with errno on failure.
int createTemporary(int folder, std::string& name) {
  bool refused = false;
  const int fd = createUnnamed(folder, refused);
  if (fd >= 0 || !refused) return fd;
  return createNamed(folder, name);
}

// Links the unnamed file to a fresh temporary name in the folder; the name goes to `name`
// (empty when none was made).
bool linkToTemporaryName(int fd, int folder, std::string& name) {
  const std::string from = linkablePath(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = newTemporaryName();
    if (::linkat(AT_FDCWD, from.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

bool moveToFreeNameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return true;
  // File systems without the refusing mode: a hard link fails on an existing name too.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (::linkat(fromFolder, from, toFolder, to, 0) != 0) return false;
  ::unlinkat(fromFolder, from, 0);
  return true;
}

// The folder a write goes into, open for the *at calls. Read access lets it be listed and
// synced; a folder the user may write but not read is still written into.
int openFolder(const fs::path& folder) {
  const char* path = folder.empty() ? "." : folder.c_str();
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

void allowUnnamedTemporaries(bool allowed) {
  unnamedAllowed.store(allowed, std::memory_order_relaxed);
}

int createTemporaryFile(const fs::path& folder, fs::path& path) {
  const int folderFd = openFolder(folder);
  if (folderFd < 0) return -1;
  std::string name;
  const int fd = createNamed(folderFd, name);
  const int error = errno;
  ::close(folderFd);
  if (fd < 0) {
    errno = error;
    return -1;
  }
  path = folder.empty() ? fs::path(name) : folder / name;
  return fd;
}

bool moveToFreeName(const fs::path& from, const fs::path& to) {
  return moveToFreeNameAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

WriteResult writeFileSafely(const fs::path& target, std::span<const std::string_view> parts,
                            ExistingFile existing) {
  return writeFileSafely(
      target,
      [parts](const ContentSink& put) {
        for (const std::string_view part : parts) {
          if (!put(part)) return false;
        }
        return true;
      },
      existing);
}

WriteResult writeFileSafely(const fs::path& target, const ContentSource& fill, ExistingFile existing) {
  if (target.empty() || !target.has_filename()) return failed(target, EISDIR);

  int linkError = 0;
  // A name that must stay free is taken by a link as much as by a file: never followed.
  const fs::path destination = existing == ExistingFile::Replace ? followLinks(target, linkError) : target;
  if (linkError != 0) return failed(target, linkError);

  // Everything below works on the open folder and the bare name, so a target path of any
  // length the system accepts still leaves room for the temporary name.
  const Descriptor folder(openFolder(destination.parent_path()));
  if (folder.get() < 0) return failed(target, errno);
  const std::string name = destination.filename().string();

  struct stat old;
  const bool replacing = ::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing) {
    if (existing == ExistingFile::Keep) return failed(target, EEXIST);
    if (S_ISDIR(old.st_mode)) return failed(target, EISDIR);
    if (!S_ISREG(old.st_mode)) return failed(target, EINVAL);
    // Read-only by the user's choice: not replaced, even by a user (root) whom the system
    // would let write it.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::faccessat(folder.get(), name.c_str(), W_OK, 0) != 0) {
      return failed(target, EACCES);
    }
  } else if (errno != ENOENT) {
    return failed(target, errno);
  }

  removeStaleTemporaries(folder.get());

  std::string temporary;  // the temporary's name while it has one
  Descriptor file(createTemporary(folder.get(), temporary));
  if (file.get() < 0) return failed(target, errno);
  const bool unnamed = temporary.empty();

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
    check(::fchmod(file.get(), old.st_mode & 07777) == 0);
    if (ok && ::fchown(file.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) check(false);
  }
  if (ok) {
    const bool filled = fill([&](std::string_view piece) {
      check(writeAll(file.get(), piece));
      return ok;
    });
    // A source that gave up says why through errno, unless the write itself failed first.
    if (!filled) check(false);
  }
  // fsync makes a full disk or a failing device show up here rather than after the rename.
  check(::fsync(file.get()) == 0);

  if (ok && unnamed) {
    // The file gets a name only now that it is whole. A new file takes its final name
    // directly, and an existing name refuses it; a replacement takes a temporary name until
    // the rename (a later save's sweep removes it when the writer is killed in between).
    if (existing == ExistingFile::Keep) {
      check(::linkat(AT_FDCWD, linkablePath(file.get()).c_str(), folder.get(), name.c_str(),
                     AT_SYMLINK_FOLLOW) == 0);
    } else {
      check(linkToTemporaryName(file.get(), folder.get(), temporary));
      if (ok) check(::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0);
    }
    // Synced already: what is on the disk is whole whatever close says.
    file.close();
  } else if (ok) {
    // Some file systems report a failed write only at close, so it counts before the rename.
    // A second descriptor keeps the lock until then, so no other save's sweep takes the
    // file for abandoned.
    const Descriptor lock(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    check(file.close());
    if (ok && existing == ExistingFile::Replace) {
      check(::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0);
    } else if (ok) {
      check(moveToFreeNameAt(folder.get(), temporary.c_str(), folder.get(), name.c_str()));
    }
  }
  if (!ok) {
    if (!temporary.empty()) ::unlinkat(folder.get(), temporary.c_str(), 0);
    return failed(target, error);
  }
  // Makes the new name itself durable; a folder that cannot be synced costs nothing but that.
  ::fsync(folder.get());
  return WriteResult{true, std::string()};
}

}  // namespace Tindral::platform
