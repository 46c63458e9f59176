// The "author" key of settings.txt.
#include "presets/saved_author.h"

#include "platform/settings_file.h"
#include "presets/preset_details.h"

namespace Tindral {

namespace {
// Reads and writes one settings key, cleaning the text in both directions, so a value edited by
// hand comes back in the same form as a typed one.
constexpr const char* kAuthorKey = "author";
}

std::string savedAuthor() {
  return cleanDetailText(platform::readSetting(platform::settingsFile(), kAuthorKey).value_or(""));
}

bool rememberAuthor(std::string_view author) {
  const std::filesystem::path file = platform::settingsFile();
  if (file.empty()) return false;
  const std::string cleaned = cleanDetailText(author);
  // An unchanged name needs no write.
  if (cleaned == savedAuthor()) return true;
  return platform::writeSetting(file, kAuthorKey, cleaned).empty();
}

}  // namespace Tindral
