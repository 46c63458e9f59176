// Reading, changing and writing the settings file's lines.
#include "app/app_settings.h"

#include "platform/folders.h"
#include "platform/small_file.h"

namespace Tindral {

namespace {
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// The '=' must follow the key directly, so "mpe" does not match "mpe-bend-range=12"; the size test
// keeps that index inside the line.
bool hasKey(const std::string& line, std::string_view key) {
  return line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=';
}
}  // namespace

AppSettings::AppSettings(std::filesystem::path file) : file_(std::move(file)) {
  const platform::SmallFileResult read = platform::readSmallFile(file_, kMaxSettingsBytes);
  if (!read) return;
  std::string_view text = read.bytes;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    // Without a further line feed, lf is npos and substr takes all that remains, so an
    // unterminated last line still counts.
    std::string line(text.substr(0, lf));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines_.push_back(std::move(line));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
}

std::optional<std::string> AppSettings::get(std::string_view key) const {
  // Searched from the end, so with "a=1" followed by "a=2" the answer is "2".
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (hasKey(*it, key)) return it->substr(key.size() + 1);
  return std::nullopt;
}

void AppSettings::set(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  for (char c : value)
    if (c != '\n' && c != '\r') line += c;
  // Drops every duplicate of the key, so one line remains, moved to the end of the file.
  std::erase_if(lines_, [&](const std::string& l) { return hasKey(l, key); });
  lines_.push_back(std::move(line));
}

platform::WriteResult AppSettings::save() const {
  std::string text;
  for (const std::string& line : lines_) text += line + '\n';
  // The folder may not exist yet; failing to create it shows in the write's result.
  platform::ensureFolder(file_.parent_path());
  return platform::writeFileSafely(file_, text);
}

}  // namespace Tindral
