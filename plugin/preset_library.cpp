// The user's preset folder: locating it, listing its files, naming and writing them.
#include "plugin/preset_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>

#include "model/factory_presets.h"
#include "model/preset_format.h"

namespace Tindral {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPresetNameLength = 40;

// An environment variable, or "" when it is unset or empty (an empty HOME would otherwise
// put the folder at the root of the file system).
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Puts one separator between the parts unless the first already ends in one.
std::string joinPath(const std::string& first, const std::string& second) {
  if (!first.empty() && first.back() == '/') return first + second;
  return first + "/" + second;
}

bool isAbsolute(const std::string& path) {
  return !path.empty() && path.front() == '/';
}

// The value of one assignment line of user-dirs.dirs, with the shell's quoting undone and
// a leading $HOME or ${HOME} expanded. Nothing when the line is not usable.
std::optional<std::string> userDirsValue(std::string_view text, const std::string& home) {
  std::string value;
  if (!text.empty() && text.front() == '"') {
    size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      value.push_back(text[i]);
    }
    if (i >= text.size()) return std::nullopt;  // no closing quote
  } else {
    const size_t end = text.find_last_not_of(" \t\r");
    value = end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
  }
  for (const std::string_view prefix : {std::string_view("$HOME"), std::string_view("${HOME}")}) {
    if (value.compare(0, prefix.size(), prefix) == 0 &&
        (value.size() == prefix.size() || value[prefix.size()] == '/')) {
      if (home.empty()) return std::nullopt;
      value = home + value.substr(prefix.size());
      break;
    }
  }
  // A relative folder would depend on the host's current folder: not a documents folder.
  if (!isAbsolute(value)) return std::nullopt;
  return value;
}

// XDG_DOCUMENTS_DIR of a user-dirs.dirs file; the last usable assignment counts, as when
// a shell reads the file.
std::optional<std::string> documentsFromUserDirs(const std::string& file, const std::string& home) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::optional<std::string> result;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view text(line);
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    text.remove_prefix(start);
    if (text.front() == '#' || text.substr(0, kKey.size()) != kKey) continue;
    if (std::optional<std::string> value = userDirsValue(text.substr(kKey.size()), home)) {
      result = std::move(value);
    }
  }
  return result;
}

bool keptInPresetName(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_';
}

bool lessByUnsignedBytes(const PresetEntry& a, const PresetEntry& b) {
  return std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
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

}  // namespace

std::string documentsFolder() {
  const std::string home = environment("HOME");
  std::string config = environment("XDG_CONFIG_HOME");
  // Relative XDG base folders are to be ignored.
  if (!isAbsolute(config)) config = home.empty() ? std::string() : joinPath(home, ".config");
  if (!config.empty()) {
    if (std::optional<std::string> documents =
            documentsFromUserDirs(joinPath(config, "user-dirs.dirs"), home)) {
      return *documents;
    }
  }
  if (home.empty()) return {};
  return joinPath(home, "Documents");
}

std::string presetsFolder() {
  std::string base = documentsFolder();
  if (base.empty()) base = environment("HOME");
  return joinPath(base.empty() ? std::string(".") : base, kPresetsFolderName);
}

std::vector<PresetEntry> factoryPresetEntries() {
  std::vector<PresetEntry> entries;
  const std::vector<FactoryPreset>& factory = factoryPresets();
  entries.reserve(factory.size());
  for (size_t i = 0; i < factory.size(); ++i) {
    entries.push_back({factory[i].category, factory[i].name, std::string(), static_cast<int32_t>(i)});
  }
  return entries;
}

std::vector<PresetEntry> userPresetEntries(const fs::path& folder) {
  std::vector<PresetEntry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (path.filename().extension().native() != kPresetExtension) continue;
    // Links to preset files count; folders and broken links do not.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    entries.push_back({kUserPresetCategory, path.stem().string(), path.string(), -1});
  }
  std::sort(entries.begin(), entries.end(), lessByUnsignedBytes);
  return entries;
}

std::string presetNameFromTyped(std::string_view typed) {
  std::string name;
  for (const char c : typed) {
    if (keptInPresetName(static_cast<unsigned char>(c))) name.push_back(c);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() > kMaxPresetNameLength) name.resize(kMaxPresetNameLength);
  return name;
}

bool writeFileReplacing(const fs::path& target, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = target.parent_path();
  // Hidden, and not ending in the preset extension, so a leftover is never listed.
  std::string stem(".");
  stem.append(target.filename().string()).append(".tmp-").append(std::to_string(::getpid())).append("-");
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder / (stem + std::to_string(counter.fetch_add(1)));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // fsync makes a full disk show up here rather than after the rename.
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace Tindral
