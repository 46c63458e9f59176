// Checking -o before the render: a path that can never take the WAV file is refused with
// advice on what to change, rather than the system's bare reason after the work is done.
#pragma once

#include <optional>
#include <string>

namespace Tindral {

// What is wrong with the output path, as the end of "cannot write PATH: ...": it names a
// folder (ends in '/', or is one), it is not a regular file (/dev/null, a FIFO), or its
// folder does not exist or is not a folder. Nothing when the write may go ahead; other
// failures (permissions, a full disk) are the write's to report.
std::optional<std::string> outputPathProblem(const std::string& path);

}  // namespace Tindral
