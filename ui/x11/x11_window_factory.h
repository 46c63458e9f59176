// The X11 layer's window factory, which frames are opened with (FrameConfig::windowFactory).
#pragma once

#include "ui/platform_window.h"

namespace Tindral::ui {

// kX11EmbedWindowID: an X11ChildWindow inside the X window id given as parent.
const PlatformWindowFactory& x11WindowFactory();

}  // namespace Tindral::ui
