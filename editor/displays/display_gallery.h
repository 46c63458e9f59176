// Pictures of every display view for settings that show what each one draws, and for a
// few factory sounds, as PNG files for review by eye.
#pragma once

#include <ostream>
#include <string>

namespace Tindral {

// Writes one PNG per setting into folder, which must exist. Prints each file written to
// out. Returns 0, or 1 with a message on err when a file cannot be written.
int writeDisplayGallery(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace Tindral
