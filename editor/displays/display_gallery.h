// Pictures of every display view for settings that show what each one draws, and for a
// few factory sounds, as PNG files for review by eye.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "editor/param_values.h"
#include "ui/frame.h"

namespace Tindral {

// One picture of the gallery: its file name, its title and the values it shows.
struct DisplayGalleryBoard {
  std::string file, title;
  ParamValues values;
};

// Every board the gallery draws, in order.
std::vector<DisplayGalleryBoard> displayGalleryBoards();
// A frame of the board's size holding board's title and the nine views over values, which
// must outlive it; the caller opens and closes it.
ui::CFrame* makeDisplayGalleryFrame(const ParamValues& values, const std::string& title);

// Writes one PNG per setting into folder, which must exist. Prints each file written to
// out. Returns 0, or 1 with a message on err when a file cannot be written.
int writeDisplayGallery(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace Tindral
