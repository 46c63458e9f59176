// Putting a path or an argument the user gave into a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace Tindral {

// The text as it stands when it is printable; otherwise (a line break, a tab, an escape or
// any other control character) in double quotes with C escapes ("a\nb", "\033"), so a
// message stays one line and shows exactly which name it means.
std::string quotedIfNeeded(std::string_view text);

}  // namespace Tindral
