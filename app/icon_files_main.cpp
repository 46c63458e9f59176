// tindral-icon-files DIR: the build step that draws the program's icon for the desktop's
// icon theme, DIR/SIZExSIZE/apps/tindral.png for every size of kIconSizes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tindral-icon-files DIR\n");
    return 2;
  }
  for (const int size : Tindral::kIconSizes) {
    const std::string side = std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string file = (folder / "tindral.png").string();
    if (error || !Tindral::writeIconPng(size, file)) {
      std::fprintf(stderr, "tindral-icon-files: %s could not be written\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
