// The author name the save entry offers: the one given at the last save, kept as the
// "author=" key of the user's settings file (settings.txt in the configuration folder;
// other keys of that file are kept as they are). User-interface thread; blocks on the disk.
#pragma once

#include <string>
#include <string_view>

namespace Tindral {

// The remembered author, or empty.
std::string savedAuthor();
// Remembers author for the next save; false when the settings file could not be written.
bool rememberAuthor(std::string_view author);

}  // namespace Tindral
