// The control gallery: renders every editor control in its states to PNG files, so their
// drawing can be reviewed without opening the editor.
#pragma once

#include <ostream>
#include <string>

namespace Tindral {

// Writes one PNG per group of controls into folder, which must exist. Prints each file
// written to out. Returns 0, or 1 with a message on err when a file cannot be written.
int writeControlGallery(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace Tindral
