// Fuzz target: the settings file's reader and its one-key write, over arbitrary bytes. The
// first byte chooses a key (its low bits) and whether it is set or erased (its top bit);
// the rest is the file, written to a private temporary folder. Besides the sanitizers: the
// file reads as its text parses, the parsed text reads back unchanged, and a write changes
// the chosen key alone (every other line stays, in order) and reads back as written, or is
// refused, leaving the file, when the result would be too large to read.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_file.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

namespace fs = std::filesystem;
using Tindral::platform::SettingsFile;

// The lines of a text without those of `key`.
std::vector<std::string> linesWithout(std::string_view text, std::string_view key) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!(line.starts_with(key) && line.size() > key.size() && line[key.size()] == '='))
      lines.emplace_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr std::array<std::string_view, 4> kKeys = {"zoom", "author", "mpe", "audio.device"};
  const std::string_view key = kKeys[data[0] % kKeys.size()];
  const bool erase = (data[0] & 0x80) != 0;
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  const fs::path file = Tindral::fuzz::fuzzFolder("tindral-settings-fuzz") / "settings.txt";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) std::abort();
  }

  std::string problem;
  const SettingsFile read = SettingsFile::read(file, &problem);
  const SettingsFile parsed = SettingsFile::parse(content);
  if (content.size() > SettingsFile::kLimit) {
    if (problem.empty() || problem.find('\n') != std::string::npos || !read.text().empty()) std::abort();
    return 0;
  }
  if (!problem.empty() || read.text() != parsed.text()) std::abort();
  const std::string text = parsed.text();
  if (SettingsFile::parse(text).text() != text) std::abort();

  // The value: the first bytes of the file, up to a line break.
  const std::string_view asked = content.substr(0, std::min<size_t>(content.size(), 12));
  const std::string_view value = asked.substr(0, asked.find_first_of("\r\n"));
  const std::string failed = Tindral::platform::updateSettings(file, [&](SettingsFile& settings) {
    if (erase) {
      settings.erase(key);
    } else {
      settings.set(key, asked);
    }
  });
  if (!failed.empty()) {
    // Only a result the reader would refuse is not written, and the file stays.
    if (failed.find("would be larger than") == std::string::npos) std::abort();
    if (SettingsFile::read(file).text() != text) std::abort();
    return 0;
  }
  const SettingsFile after = SettingsFile::read(file, &problem);
  if (!problem.empty()) std::abort();
  const std::optional<std::string> now = after.get(key);
  if (erase ? now.has_value() : now != std::string(value)) std::abort();
  if (linesWithout(after.text(), key) != linesWithout(text, key)) std::abort();
  return 0;
}
