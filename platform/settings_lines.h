// SettingsFile: the user's settings file held as lines, for features that read and write several keys;
// key=value per line. Each feature owns its keys; lines this build does not know (another
// feature's, a newer version's) are kept as they stand when the file is written back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindral::platform {

class SettingsFile {
 public:
  // The file's keys are kept short; a file above this size is refused as unreadable.
  static constexpr size_t kLimit = 64 * 1024;

  // The settings in `path`, read with the small-file rules; missing or refused: none
  // (`problem`, when given, receives the one-line reason of a refused file).
  static SettingsFile read(const std::filesystem::path& path, std::string* problem = nullptr);
  static SettingsFile parse(std::string_view text);

  // The value of the last line with `key`; nothing when there is none.
  std::optional<std::string> get(std::string_view key) const;
  // Replaces the key's value where it stands (appended when new). A value is one line:
  // line breaks in it end it.
  void set(std::string_view key, std::string_view value);
  void erase(std::string_view key);
  std::string text() const;
  // Through the safe write, the folder made first; the one-line reason when it failed.
  std::string write(const std::filesystem::path& path) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace Tindral::platform
