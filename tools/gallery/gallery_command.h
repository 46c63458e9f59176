// The command line of tindral-gallery: PNG pictures of the editor's controls and displays.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Tindral {

// Runs the gallery for the command-line arguments after the program name (one: the output
// folder, created when missing). Prints each file written to out. Returns 0 on success,
// 2 with a usage line on err for bad arguments, 1 with a message when a file or the folder
// cannot be written.
int runGallery(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Tindral
