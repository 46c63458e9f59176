// The preset browser's file work and search: reading a folder of 1,000 user presets (the
// listing with every file's author, comment and tags, done each time the browser opens;
// target under 50 ms), and one search over the whole list (done at every key typed).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "presets/preset_details.h"
#include "presets/preset_list.h"
#include "presets/preset_search.h"

namespace Tindral {
namespace {

namespace fs = std::filesystem;

// A temporary home with 1,000 saved presets, removed at the end; HOME points at it while
// it lives.
class ThousandPresets {
 public:
  ThousandPresets() {
    std::string pattern = (fs::temp_directory_path() / "tindral-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    root_ = pattern;
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // Written as a save writes them, without the save's own rescan after each file.
    const fs::path folder = root_ / "Documents" / kPresetsFolderName;
    fs::create_directories(folder);
    const NormalizedValues values = defaultNormalizedValues();
    for (int i = 0; i < 1000; ++i) {
      const std::string name = "Bench " + std::to_string(1000 + i);
      std::ofstream(folder / (name + kPresetExtension), std::ios::binary)
          << withPresetDetails(writePresetText(name, values), {"Someone", "a comment", {"pad", "bench"}});
    }
  }
  ~ThousandPresets() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

 private:
  fs::path root_;
};

void BM_RescanThousandPresets(benchmark::State& state) {
  ThousandPresets folder;
  PresetList list;
  for (auto _ : state) {
    list.rescan();
    benchmark::DoNotOptimize(list.entries().data());
  }
  state.counters["entries"] = static_cast<double>(list.entries().size());
}
BENCHMARK(BM_RescanThousandPresets)->Unit(benchmark::kMillisecond);

void BM_SearchThousandPresets(benchmark::State& state) {
  ThousandPresets folder;
  PresetList list;
  list.rescan();
  PresetSearch search;
  search.setEntries(list.entries());
  const PresetFilter all;
  for (auto _ : state) {
    auto found = search.find(list.entries(), "bench 19", all, nullptr);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_SearchThousandPresets)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Tindral
