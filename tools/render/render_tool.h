// The tindral-render program as a function: arguments in, text and files out, exit status back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Tindral {

// Exit status 0 when done, 1 when a file could not be read or written, 2 for bad
// arguments; every failure is one line on `err` starting with "tindral-render: ". Without
// arguments the usage goes to `err` (status 2).
int runRenderTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Tindral
