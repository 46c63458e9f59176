// SettingsFile: reading, editing and writing back the lines.
#include "platform/settings_lines.h"

#include "platform/folders.h"
#include "platform/safe_file.h"
#include "platform/small_file.h"

namespace Tindral::platform {

namespace {

// The key of a line, or nothing for a line without '=' (kept, never matched).
std::optional<std::string_view> keyOf(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Only the first "=" splits the line: "a=b=c" has key "a", and "=x" has an empty key, which is
  // not the same as having none.
  return line.substr(0, equals);
}

}  // namespace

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
    size_t end = text.find('\n');
    // Without a final LF, end is npos and substr takes all the rest, so an unfinished last line
    // still counts.
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) settings.lines_.emplace_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return settings;
}

std::optional<std::string> SettingsFile::get(std::string_view key) const {
  // The search runs from the end, so of "a=1" and "a=2" the later one wins. A match proves that
  // "=" stands at key.size(), so "a=" gives an empty value, not nothing.
  for (auto line = lines_.rbegin(); line != lines_.rend(); ++line)
    if (keyOf(*line) == key) return line->substr(key.size() + 1);
  return std::nullopt;
}

void SettingsFile::set(std::string_view key, std::string_view value) {
  // A line break kept in the value would come back from parse as a further line; "x\ny" is stored
  // as "x".
  value = value.substr(0, value.find_first_of("\r\n"));
  std::string line = std::string(key) + "=" + std::string(value);
  bool replaced = false;
  // Setting a to 9 in a=1, b=2, a=3 leaves a=9, b=2. The loop advances by hand because erase
  // already returns the next line.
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
  // A line without "=" compares unequal to every key, so it stays.
  std::erase_if(lines_, [&](const std::string& line) { return keyOf(line) == key; });
}

std::string SettingsFile::text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

std::string SettingsFile::write(const std::filesystem::path& path) const {
  if (std::string problem = ensureFolder(path.parent_path().string()); !problem.empty()) return problem;
  const WriteResult result = writeFileSafely(path, text());
  return result.ok ? std::string{} : result.error;
}

}  // namespace Tindral::platform
