// The app sound file, Tindral/app-sound.txt in the user's configuration folder: read into
// the controller before the audio starts, written from it after the window has closed.
#pragma once

#include <filesystem>

#include "app/app_sound.h"
#include "platform/safe_file.h"

namespace Tindral {

class Controller;

// The file's path (platform/folders.h configFile); its folder is created on the way (a
// failure shows when the file is written). Empty when the system has no configuration
// folder.
std::filesystem::path appSoundPath();

// The values go to the controller with setParamNormalized, the name to its current preset
// name. When a value was applied, the preset shown becomes the last entry of that name, or
// none. A missing, unreadable or refused file (a folder, a pipe, a device, over 1 MiB)
// leaves the controller as it is. Returns "" when the file was read or is simply missing
// (a first run), else one line for the message line saying which file was skipped and why.
std::string loadAppSound(Controller& controller, const std::filesystem::path& file);
void applyAppSound(Controller& controller, const AppSoundValues& values);

// Writes the controller's name and values through the safe write, so a failed write
// leaves the previous file whole.
platform::WriteResult saveAppSound(Controller& controller, const std::filesystem::path& file);

}  // namespace Tindral
