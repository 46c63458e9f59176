// tindral-gallery OUTDIR: draws every editor control in its states and every display
// view for telling settings to PNG files in OUTDIR.
#include <iostream>
#include <string>
#include <vector>

#include "editor/control_gallery.h"
#include "editor/displays/display_gallery.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = Tindral::runGallery(args, std::cout, std::cerr);
  return status != 0 ? status : Tindral::writeDisplayGallery(args[0], std::cout, std::cerr);
}
