// The control gallery: renders every editor control in its states to PNG files, so their
// drawing can be reviewed without opening the editor.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/frame.h"
#include "ui/offscreen_window.h"

namespace Tindral {

// One picture of the gallery: its file, its size, and what builds its views into an open
// frame of that size (it may move the pointer to show hovering).
struct ControlGalleryScene {
  const char* file;
  ui::CRect size;
  std::function<void(ui::CFrame&, ui::OffscreenWindow&)> build;
};

// Every picture the gallery draws, in order.
std::vector<ControlGalleryScene> controlGalleryScenes();

// Writes one PNG per group of controls into folder, which must exist. Prints each file
// written to out. Returns 0, or 1 with a message on err when a file cannot be written.
int writeControlGallery(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace Tindral
