// Shows a folder in the desktop's file manager.
#pragma once

#include <string>

namespace Tindral::platform {

// Starts `xdg-open PATH` (found on PATH) directly, without a shell, so no character of
// the path means anything but itself, and reaps it in the background. False when it
// could not be started; what the file manager then does is not reported.
bool openFolder(const std::string& path, const char* opener = "xdg-open");

}  // namespace Tindral::platform
