// One page of the whole editor (OSC, FX, HEAT or GLOBAL) with the default sound, as a PNG
// file: the picture the README shows.
#pragma once

#include <ostream>
#include <string>

namespace Tindral {

// page is "osc", "fx", "heat" or "global". Returns 0, 2 for an unknown page, 1 when the
// editor cannot be opened or the file cannot be written (with a message on err).
int writeEditorPage(const std::string& page, const std::string& path, std::ostream& err);

}  // namespace Tindral
