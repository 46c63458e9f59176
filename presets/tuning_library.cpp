// The tunings folder and its Scala files.
#include "presets/tuning_library.h"

#include <algorithm>
#include <system_error>

#include "model/scala_files.h"
#include "platform/small_file.h"
#include "presets/preset_library.h"

namespace Tindral {

namespace fs = std::filesystem;

// Finds the Scala scales in one folder and turns a chosen one into a TuningSource. tuningFiles
// gives name and path pairs; readTuningFile takes such a pair, loads the scale text and the
// mapping beside it, and has buildTuning accept both before the caller's object is written.
// Nothing is cached, so a later call sees the files as they are then.
std::string tuningsFolder() {
  return (fs::path(presetsFolder()).parent_path() / kTuningsFolderName).string();
}

std::vector<TuningFile> tuningFiles(const fs::path& folder) {
  std::vector<TuningFile> files;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  // A failed step ends the loop without an exception, and the entries found so far are kept.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    if (path.extension() != ".scl") continue;
    std::error_code statError;
    if (!fs::is_regular_file(path, statError)) continue;  // follows links
    files.push_back({path.stem().string(), path});
  }
  std::sort(files.begin(), files.end(), [](const TuningFile& a, const TuningFile& b) {
    return std::lexicographical_compare(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  return files;
}

bool readTuningFile(const TuningFile& file, TuningSource& out, std::string& message) {
  const platform::SmallFileResult scale = platform::readSmallFile(file.path, kMaxTuningFileBytes);
  if (!scale) {
    message = file.name + ".scl: " + scale.reason;
    return false;
  }
  // An empty text would stand for the standard tuning: an empty file is no scale.
  if (scale.bytes.empty()) {
    message = file.name + ".scl: an empty file, not a scale";
    return false;
  }
  TuningSource read{file.name, scale.bytes, {}};
  fs::path mapPath = file.path;
  mapPath.replace_extension(".kbm");
  const platform::SmallFileResult map = platform::readSmallFile(mapPath, kMaxTuningFileBytes);
  // A missing mapping leaves mapText empty; one that exists but can't be read refuses the whole
  // tuning.
  if (map) {
    read.mapText = map.bytes;
  } else if (!map.missing()) {
    message = file.name + ".kbm: " + map.reason;
    return false;
  }
  // Built as a check and then dropped: out gets the texts, not the table.
  TuningTable table;
  std::string error;
  if (!buildTuning(read, table, error)) {
    message = file.name + ": " + error;
    return false;
  }
  out = std::move(read);
  return true;
}

}  // namespace Tindral
