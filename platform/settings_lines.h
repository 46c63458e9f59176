// The settings file's lines (SettingsFile) live in settings_file.h; this name stays for
// code that still includes it.
#pragma once

#include "platform/settings_file.h"
