// tindral-gallery OUTDIR: draws every editor control in its states and every display
// view for telling settings to PNG files in OUTDIR; --page draws one page of the editor.
#include <iostream>
#include <string>
#include <vector>

#include "tools/gallery/gallery_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return Tindral::runGallery(args, std::cout, std::cerr);
}
