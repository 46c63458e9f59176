// TindralApp's settings file, settings.txt in the configuration folder: one "key=value"
// per line, each feature owning its keys. Lines it does not know are kept as they are when
// the file is written back. Read with the small-file rules; written safely. Window thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/safe_file.h"

namespace Tindral {

class AppSettings {
 public:
  // The file's lines (none when it is missing or refused).
  explicit AppSettings(std::filesystem::path file);

  // The value of the last line with the key; nothing when there is none.
  std::optional<std::string> get(std::string_view key) const;
  // Replaces the key's line (or adds one); a line break in the value is left out.
  void set(std::string_view key, std::string_view value);
  platform::WriteResult save() const;

 private:
  std::filesystem::path file_;
  std::vector<std::string> lines_;
};

}  // namespace Tindral
