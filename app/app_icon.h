// The program's window icon, drawn as vectors at the sizes desktops ask for.
#pragma once

#include "ui/x11/x11_top_level_window.h"

#include <string>
#include <vector>

namespace Tindral {

inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// One image per size of kIconSizes, 32-bit with alpha.
std::vector<ui::X11Icon> appIcons();

// The same picture at `size` pixels as a PNG file (the desktop's icon theme); false when
// the file cannot be written.
bool writeIconPng(int size, const std::string& path);

}  // namespace Tindral
