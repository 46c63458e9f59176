// The settings file: reading one key, and writing one key back among the others.
#include "platform/settings_file.h"

#include <vector>

#include "platform/folders.h"
#include "platform/safe_file.h"
#include "platform/small_file.h"

namespace Tindral::platform {

namespace {

// Settings are a handful of short lines.
constexpr std::size_t kSettingsLimit = std::size_t{64} << 10;

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    lines.push_back(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

bool isKeyLine(std::string_view line, std::string_view key) {
  return line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=';
}

}  // namespace

std::filesystem::path settingsFile() {
  return configFile("settings.txt");
}

std::optional<std::string> readSetting(const std::filesystem::path& file, std::string_view key) {
  if (file.empty() || key.empty()) return std::nullopt;
  const SmallFileResult read = readSmallFile(file, kSettingsLimit);
  if (!read) return std::nullopt;
  std::optional<std::string> value;
  for (std::string_view line : linesOf(read.bytes)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isKeyLine(line, key)) value = std::string(line.substr(key.size() + 1));
  }
  return value;
}

std::string writeSetting(const std::filesystem::path& file, std::string_view key, std::string_view value) {
  if (file.empty()) return "no configuration folder for the settings";
  const SmallFileResult read = readSmallFile(file, kSettingsLimit);
  if (!read && !read.missing()) return read.error;  // never replace what we could not read
  if (std::string problem = ensureFolder(file.parent_path()); !problem.empty()) return problem;

  std::string text;
  bool written = false;
  for (std::string_view line : linesOf(read.bytes)) {
    std::string_view bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.remove_suffix(1);
    if (isKeyLine(bare, key)) {
      if (written) continue;  // one line per key from now on
      text.append(key).append("=").append(value).append("\n");
      written = true;
    } else {
      text.append(line).append("\n");
    }
  }
  if (!written) text.append(key).append("=").append(value).append("\n");
  const WriteResult result = writeFileSafely(file, text);
  return result ? std::string() : result.error;
}

}  // namespace Tindral::platform
