// The "author=" key of settings.txt.
#include "presets/saved_author.h"

#include <vector>

#include "platform/folders.h"
#include "platform/safe_file.h"
#include "platform/small_file.h"
#include "presets/preset_details.h"

namespace Tindral {

namespace {

constexpr std::string_view kAuthorKey = "author=";

std::vector<std::string> settingsLines() {
  std::vector<std::string> lines;
  const std::filesystem::path file = platform::configFile("settings.txt");
  if (file.empty()) return lines;
  const platform::SmallFileResult read = platform::readSmallFile(file);
  if (!read) return lines;
  std::string_view text(read.bytes);
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

}  // namespace

std::string savedAuthor() {
  for (const std::string& line : settingsLines())
    if (line.compare(0, kAuthorKey.size(), kAuthorKey) == 0)
      return cleanDetailText(line.substr(kAuthorKey.size()));
  return {};
}

bool rememberAuthor(std::string_view author) {
  const std::string cleaned = cleanDetailText(author);
  const std::filesystem::path file = platform::configFile("settings.txt");
  if (file.empty() || cleaned == savedAuthor()) return !file.empty();
  std::string text;
  bool written = false;
  for (const std::string& line : settingsLines()) {
    if (line.compare(0, kAuthorKey.size(), kAuthorKey) == 0) {
      if (written) continue;
      written = true;
      text.append(kAuthorKey).append(cleaned).append("\n");
    } else {
      text.append(line).append("\n");
    }
  }
  if (!written) text.append(kAuthorKey).append(cleaned).append("\n");
  if (!platform::ensureFolder(file.parent_path()).empty()) return false;
  return static_cast<bool>(platform::writeFileSafely(file, text));
}

}  // namespace Tindral
