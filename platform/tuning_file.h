// Reading a tuning file the user keeps (.scl or .kbm) by the small-file rules: an open
// that cannot block (a FIFO or device gives no wait), regular files only, at most
// kMaxBytes, no exceptions, a one-line reason on failure. The project's small-file reader
// (readSmallFile) follows the same rules; once it is in platform/, this becomes a call to it.
// Any thread but the audio thread.
#pragma once

#include <cstddef>
#include <string>

namespace Tindral {

struct TuningFileRead {
  static constexpr size_t kMaxBytes = 64 * 1024;  // kMaxTuningFileBytes of model/scala_files.h

  bool ok = false;
  std::string text;   // the whole file when ok
  std::string error;  // the reason when not ok, e.g. "no such file" or "a folder, not a file"
};

TuningFileRead readTuningFile(const std::string& path);

}  // namespace Tindral
