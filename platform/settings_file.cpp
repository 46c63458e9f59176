// The settings file: its lines, one key read, and a feature's keys written back among the
// others under the file's lock.
#include "platform/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/folders.h"
#include "platform/safe_file.h"
#include "platform/small_file.h"

namespace Tindral::platform {

namespace {

// The key of a line, or nothing for a line without '=' (kept, never matched).
std::optional<std::string_view> keyOf(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return line.substr(0, equals);
}

bool usableKey(std::string_view key) {
  return !key.empty() && key.find_first_of("=\r\n") == std::string_view::npos;
}

// flock on "<file>.lock", held for one read-modify-write. The side file stays: removing it
// would let a third writer lock a fresh file while the second still holds the old one.
// Settings writes are rare and short, so a lock not had within about two seconds belongs
// to a writer that hangs; the write then goes ahead without it rather than wait forever.
class SettingsLock {
 public:
  explicit SettingsLock(const std::filesystem::path& file) {
    const std::string name = file.string() + ".lock";
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) return;
    constexpr int kTries = 200;
    for (int i = 0; i < kTries; ++i) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locks on this file system
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd_);
    fd_ = -1;
  }
  ~SettingsLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::filesystem::path settingsFile() {
  return configFile("settings.txt");
}

SettingsFile SettingsFile::read(const std::filesystem::path& path, std::string* problem) {
  const SmallFileResult file = readSmallFile(path, kLimit);
  if (!file.ok()) {
    if (problem && !file.missing()) *problem = file.error;
    return {};
  }
  return parse(file.bytes);
}

SettingsFile SettingsFile::parse(std::string_view text) {
  SettingsFile settings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // CRs before the LF go (of a file edited elsewhere), all of them, so a line reads the
    // same after any number of writes.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    settings.lines_.emplace_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return settings;
}

std::optional<std::string> SettingsFile::get(std::string_view key) const {
  if (!usableKey(key)) return std::nullopt;
  for (auto line = lines_.rbegin(); line != lines_.rend(); ++line)
    if (keyOf(*line) == key) return line->substr(key.size() + 1);
  return std::nullopt;
}

void SettingsFile::set(std::string_view key, std::string_view value) {
  if (!usableKey(key)) return;
  value = value.substr(0, value.find_first_of("\r\n"));
  changes_.emplace_back(key, std::string(value));
  std::string line = std::string(key) + "=" + std::string(value);
  bool replaced = false;
  for (auto it = lines_.begin(); it != lines_.end();) {
    if (keyOf(*it) != key) {
      ++it;
    } else if (!replaced) {
      *it++ = line;
      replaced = true;
    } else {
      it = lines_.erase(it);  // a repeated key: only its first place stays
    }
  }
  if (!replaced) lines_.push_back(std::move(line));
}

void SettingsFile::erase(std::string_view key) {
  if (!usableKey(key)) return;
  changes_.emplace_back(key, std::nullopt);
  std::erase_if(lines_, [&](const std::string& line) { return keyOf(line) == key; });
}

std::string SettingsFile::text() const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).append("\n");
  return text;
}

std::string SettingsFile::write(const std::filesystem::path& path) const {
  return updateSettings(path, [this](SettingsFile& now) {
    for (const auto& [key, value] : changes_) {
      if (value) {
        now.set(key, *value);
      } else {
        now.erase(key);
      }
    }
  });
}

std::string updateSettings(const std::filesystem::path& path,
                           const std::function<void(SettingsFile&)>& change) {
  if (path.empty()) return "no configuration folder for the settings";
  if (std::string problem = ensureFolder(path.parent_path()); !problem.empty()) return problem;
  const SettingsLock lock(path);
  const SmallFileResult read = readSmallFile(path, SettingsFile::kLimit);
  if (!read.ok() && !read.missing()) return read.error;  // never replace what we could not read
  SettingsFile settings = SettingsFile::parse(read.bytes);
  change(settings);
  const std::string text = settings.text();
  if (text == read.bytes) return {};  // unchanged (or still nothing to keep)
  // A file the reader would refuse could never be read or written again.
  if (text.size() > SettingsFile::kLimit)
    return path.string() + ": the settings would be larger than " + sizeText(SettingsFile::kLimit);
  const WriteResult result = writeFileSafely(path, text);
  return result.ok ? std::string{} : result.error;
}

std::optional<std::string> readSetting(const std::filesystem::path& path, std::string_view key) {
  if (path.empty()) return std::nullopt;
  return SettingsFile::read(path).get(key);
}

std::string writeSetting(const std::filesystem::path& path, std::string_view key, std::string_view value) {
  return updateSettings(path, [&](SettingsFile& settings) { settings.set(key, value); });
}

}  // namespace Tindral::platform
