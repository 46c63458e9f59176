// Fuzz target: the favourites file, fed arbitrary bytes as its content. Besides the
// sanitizers: every favourite line read is starred, and starring and unstarring a preset
// writes back a file that keeps every other line in its order.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "presets/favourites.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, in memory where the system has it, removed at exit.
const fs::path& folder() {
  static const fs::path* path = [] {
    std::string pattern =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
        "/tindral-favourites-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return new fs::path(pattern);
  }();
  static const int removeAtExit = std::atexit([] {
    std::error_code ignored;
    fs::remove_all(*path, ignored);
  });
  (void)removeAtExit;
  return *path;
}

// The lines a reader keeps: split at line feeds, the carriage returns before one dropped,
// empty lines and the header left out.
std::vector<std::string> keptLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line != "Tindral favourites 1") lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tindral;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const fs::path file = folder() / "favourites.txt";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) std::abort();
  }
  Favourites favourites(file);
  const std::vector<std::string> lines = keptLines(content);
  for (const std::string& line : lines) {
    for (const bool factory : {true, false}) {
      const std::string_view key = factory ? "factory=" : "user=";
      if (!line.starts_with(key)) continue;
      const PresetEntry entry{"", line.substr(key.size()), "", factory ? 0 : -1};
      if (!favourites.contains(entry)) std::abort();
    }
  }

  // Starred and unstarred: a preset the file did not star before.
  const PresetEntry star{"", "Fuzz Star", "", -1};
  if (favourites.contains(star)) return 0;
  std::string error;
  if (!favourites.toggle(star, error) || !favourites.contains(star)) std::abort();
  if (!favourites.toggle(star, error) || favourites.contains(star)) std::abort();
  const std::string written = fileText(file);
  if (!written.starts_with("Tindral favourites 1\n") || keptLines(written) != lines) std::abort();
  return 0;
}
