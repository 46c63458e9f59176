// The user's tunings: the "Tindral Tunings" folder beside the presets folder, its Scala
// scales (".scl", each with an optional keyboard mapping of the same name, ".kbm"), and
// reading one into a tuning an instance can take. Knows no plug-in format. Runs on the
// user-interface thread (it reads the file system); never on the audio thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/tuning.h"

namespace Tindral {

inline constexpr const char* kTuningsFolderName = "Tindral Tunings";

// "Tindral Tunings" in the folder that holds the presets folder. The folder need not exist.
std::string tuningsFolder();

struct TuningFile {
  std::string name;  // the file name without ".scl", as the list shows it
  std::filesystem::path path;
};

// The ".scl" files directly in the folder that are regular files (or links to one),
// sorted by name comparing bytes as unsigned values. A missing or unreadable folder gives none.
std::vector<TuningFile> tuningFiles(const std::filesystem::path& folder);

// The scale of `file` and, when a ".kbm" of the same name lies beside it, its mapping, read
// with the small-file rules and checked by building the table; false with a one-line
// message naming the file, and `out` untouched, when either is refused.
bool readTuningFile(const TuningFile& file, TuningSource& out, std::string& message);

}  // namespace Tindral
