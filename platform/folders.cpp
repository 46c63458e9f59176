// Folder lookups over the environment and the XDG user-dirs file; making folders.
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include <vector>
#include "platform/small_file.h"

namespace Tindral::platform {

namespace {

// An environment variable, or "" when it is unset or empty (an empty HOME would otherwise
// put folders at the root of the file system).
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool isAbsolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

// An XDG base variable counts only when absolute: relative ones are to be ignored.
std::string absoluteEnvironment(const char* name) {
  std::string value = environment(name);
  return isAbsolute(value) ? value : std::string();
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
  // A relative folder would depend on the current folder: not a documents folder.
  if (!isAbsolute(value)) return std::nullopt;
  return value;
}

// XDG_DOCUMENTS_DIR of a user-dirs.dirs file; the last usable assignment counts, as when
// a shell reads the file. A file that cannot be read, or is refused (a pipe, a device, a
// huge file), has none: a host scanning plug-ins must never wait on it.
std::optional<std::string> documentsFromUserDirs(const std::string& file, const std::string& home) {
  const platform::SmallFileResult read = platform::readSmallFile(file);
  if (!read) return std::nullopt;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::optional<std::string> result;
  std::string_view rest(read.bytes);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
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

}  // namespace

std::string joinPath(std::string_view first, std::string_view second) {
  std::string joined(first);
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined.append(second);
  return joined;
}

std::string homeFolder() {
  std::string home = environment("HOME");
  if (!home.empty()) return home;
  // As other desktop programs do without HOME: the user's entry in the password database.
  passwd entry{};
  passwd* found = nullptr;
  for (size_t size = 4096; size <= (1u << 20); size *= 4) {
    std::vector<char> buffer(size);
    const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) continue;  // an entry longer than the buffer
    if (error != 0 || !found || !found->pw_dir) return {};
    home = found->pw_dir;
    break;
  }
  return isAbsolute(home) ? home : std::string();
}

std::string configFolder() {
  std::string config = absoluteEnvironment("XDG_CONFIG_HOME");
  if (!config.empty()) return config;
  const std::string home = homeFolder();
  return home.empty() ? std::string() : joinPath(home, ".config");
}

std::string dataFolder() {
  std::string data = absoluteEnvironment("XDG_DATA_HOME");
  if (!data.empty()) return data;
  const std::string home = homeFolder();
  return home.empty() ? std::string() : joinPath(home, ".local/share");
}

std::string documentsFolder() {
  const std::string home = homeFolder();
  const std::string config = configFolder();
  if (!config.empty()) {
    if (std::optional<std::string> documents =
            documentsFromUserDirs(joinPath(config, "user-dirs.dirs"), home)) {
      return *documents;
    }
  }
  return home.empty() ? std::string() : joinPath(home, "Documents");
}

std::filesystem::path configFile(std::string_view name) {
  const std::string config = configFolder();
  if (config.empty()) return {};
  return std::filesystem::path(config) / kConfigFolderName / name;
}

std::string ensureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return {};
  return "cannot create the folder " + folder.string() + " (" + error.message() + ")";
}

std::string homeAsTilde(std::string_view path) {
  std::string home = environment("HOME");
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  if (home.empty() || home == "/" || path.substr(0, home.size()) != home) return std::string(path);
  if (path.size() == home.size()) return "~";
  if (path[home.size()] != '/') return std::string(path);
  std::string shortened(1, '~');
  shortened.append(path.substr(home.size()));
  return shortened;
}

std::string runtimeFolder() {
  std::string runtime = absoluteEnvironment("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return runtime;
  std::string temporary = absoluteEnvironment("TMPDIR");
  return temporary.empty() ? std::string("/tmp") : temporary;
}

}  // namespace Tindral::platform
