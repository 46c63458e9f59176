// Fuzz target: the small-file reader over files of every size and limit, and the preset
// text it hands on. The first two bytes choose the limit (0 to 65535 bytes), the rest is
// the file, written to a private temporary folder and read back through the reader,
// sometimes through a link. A file within the limit must come back byte for byte; one
// beyond it must be refused as too large, with nothing read. What was read is then parsed
// as preset text, whose values must all stay finite normalized values, and for the
// browser's author, comment and tags, which must stay valid one-line fields.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/preset_format.h"
#include "model/utf8.h"
#include "platform/small_file.h"
#include "presets/preset_details.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

namespace fs = std::filesystem;

// The run's folder, with "link" in it leading to "file".
const fs::path& folder() {
  static const fs::path& path = []() -> const fs::path& {
    const fs::path& made = Tindral::fuzz::fuzzFolder("tindral-small-file-fuzz");
    fs::create_symlink("file", made / "link");
    return made;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tindral;
  if (size < 2) return 0;
  const size_t limit = data[0] | size_t{data[1]} << 8;
  const std::string_view content(reinterpret_cast<const char*>(data + 2), size - 2);
  {
    std::ofstream out(folder() / "file", std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) std::abort();
  }
  const bool viaLink = (data[0] & 1) != 0;
  const platform::SmallFileResult read =
      platform::readSmallFile(folder() / (viaLink ? "link" : "file"), limit);
  if (content.size() <= limit) {
    if (!read.ok() || read.bytes != content || !read.reason.empty() || !read.error.empty()) std::abort();
  } else {
    if (read.problem != platform::SmallFileProblem::kTooLarge || !read.bytes.empty()) std::abort();
    if (read.reason != "larger than " + platform::sizeText(limit)) std::abort();
    if (read.error.find('\n') != std::string::npos) std::abort();
    return 0;
  }

  std::array<double, kParamCount> values{};
  values.fill(0.5);
  readPresetText(std::string_view(read.bytes), values);
  for (const double v : values)
    if (!(std::isfinite(v) && v >= 0.0 && v <= 1.0)) std::abort();

  // The browser's details of the same text: each a valid one-line field within its limit.
  const PresetDetails details = readPresetDetails(read.bytes);
  std::vector<std::string_view> fields{details.author, details.comment};
  for (const std::string& tag : details.tags) fields.push_back(tag);
  for (const std::string_view field : fields) {
    if (field.size() > kMaxDetailBytes || !utf8::isValid(field)) std::abort();
    for (const char c : field)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
  }
  return 0;
}
