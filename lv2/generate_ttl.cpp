// tindral-lv2-ttl: writes the bundle's manifest.ttl, Tindral.ttl and presets.ttl into a
// folder at build time. Usage: tindral-lv2-ttl FOLDER BINARY MINOR MICRO. A description
// that would be unusable (see descriptionProblems) fails the build with the reasons.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lv2/description.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "tindral-lv2-ttl: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tindral-lv2-ttl FOLDER BINARY MINOR MICRO\n");
    return 2;
  }
  const std::vector<std::string> problems = Tindral::lv2::descriptionProblems();
  for (const std::string& problem : problems) std::fprintf(stderr, "tindral-lv2-ttl: %s\n", problem.c_str());
  if (!problems.empty()) return 1;
  const std::string folder = argv[1];
  const Tindral::lv2::PluginVersion version{std::atoi(argv[3]), std::atoi(argv[4])};
  const bool ok = writeFile(folder + "/manifest.ttl", Tindral::lv2::manifestTtl(argv[2])) &&
                  writeFile(folder + "/Tindral.ttl", Tindral::lv2::pluginTtl(version)) &&
                  writeFile(folder + "/presets.ttl", Tindral::lv2::presetsTtl());
  return ok ? 0 : 1;
}
