// The favourites file: reading, toggling, following a renamed user preset.
#include "presets/favourites.h"

#include <algorithm>

#include "platform/folders.h"
#include "platform/safe_file.h"
#include "platform/small_file.h"

namespace Tindral {

namespace {

constexpr std::string_view kHeader = "Tindral favourites 1";
constexpr std::string_view kFactoryKey = "factory=";
constexpr std::string_view kUserKey = "user=";
// A few thousand names at most; anything larger is not this file.
constexpr size_t kMaxFileBytes = 256 * 1024;

}  // namespace

std::filesystem::path Favourites::defaultFile() {
  return platform::configFile("favourites.txt");
}

Favourites::Favourites(std::filesystem::path file) : file_(std::move(file)) {
  reload();
}

std::string Favourites::lineFor(const PresetEntry& entry) {
  return std::string(entry.factoryIndex >= 0 ? kFactoryKey : kUserKey) + entry.name;
}

void Favourites::reload() {
  lines_.clear();
  if (file_.empty()) return;
  unreadable_.clear();
  const platform::SmallFileResult read = platform::readSmallFile(file_, kMaxFileBytes);
  if (!read) {
    if (!read.missing()) unreadable_ = read.error;
    return;
  }
  std::string_view text(read.bytes);
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // Every carriage return at the end goes: kept, one would be read as the line's end
    // after the next write, and a star could then appear that no toggle removes.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line != kHeader) lines_.emplace_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
}

bool Favourites::contains(const PresetEntry& entry) const {
  return std::find(lines_.begin(), lines_.end(), lineFor(entry)) != lines_.end();
}

bool Favourites::write(std::string& error) {
  if (file_.empty()) {
    error = "Couldn't keep favourites: no configuration folder";
    return false;
  }
  if (std::string problem = platform::ensureFolder(file_.parent_path()); !problem.empty()) {
    error = "Couldn't keep favourites: " + problem;
    return false;
  }
  // A file that is there but could not be read holds stars this copy does not know: writing
  // would replace them with only the one just changed.
  if (!unreadable_.empty()) {
    error = "Couldn't keep favourites: " + unreadable_;
    return false;
  }
  std::string text(kHeader);
  text += '\n';
  for (const std::string& line : lines_) text.append(line).append("\n");
  const platform::WriteResult written = platform::writeFileSafely(file_, text);
  if (!written) {
    error = "Couldn't keep favourites: " + written.error;
    return false;
  }
  return true;
}

bool Favourites::toggle(const PresetEntry& entry, std::string& error) {
  reload();  // another instance may have changed the file since
  const std::string line = lineFor(entry);
  const auto found = std::find(lines_.begin(), lines_.end(), line);
  if (found == lines_.end())
    lines_.push_back(line);
  else
    lines_.erase(found);
  if (write(error)) return true;
  reload();
  return false;
}

bool Favourites::renameUserPreset(std::string_view oldName, std::string_view newName, std::string& error) {
  reload();
  const std::string oldLine = std::string(kUserKey) + std::string(oldName);
  const auto found = std::find(lines_.begin(), lines_.end(), oldLine);
  if (found == lines_.end()) return true;
  if (newName.empty())
    lines_.erase(found);
  else
    *found = std::string(kUserKey) + std::string(newName);
  if (write(error)) return true;
  reload();
  return false;
}

}  // namespace Tindral
