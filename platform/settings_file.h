// The user's settings file: one key=value per line in a small text file (settings.txt in
// the configuration folder). Each feature owns its keys; writing one key keeps every other
// line as it was, so a program that knows fewer keys never drops another's.
//
// Any thread but an audio thread; it reads and writes files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings_lines.h"  // the whole file as lines, for features with several keys

namespace Tindral::platform {

// configFile("settings.txt"); empty without a configuration folder.
std::filesystem::path settingsFile();

// The value of key (the text after the first "=" of its last line, without a trailing CR),
// or none when the file or the key is missing or the file is refused (small-file rules).
std::optional<std::string> readSetting(const std::filesystem::path& file, std::string_view key);

// Sets key to value and writes the file back safely (creating its folder), keeping every
// other line; a refused or unreadable existing file is not replaced. Empty when written,
// else one line for the user.
std::string writeSetting(const std::filesystem::path& file, std::string_view key, std::string_view value);

}  // namespace Tindral::platform
