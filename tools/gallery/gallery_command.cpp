// tindral-gallery's arguments and folder; the pictures come from the editor's galleries.
#include "tools/gallery/gallery_command.h"

#include <filesystem>
#include <system_error>

#include "editor/controls/control_gallery.h"
#include "editor/displays/display_gallery.h"

namespace Tindral {

namespace {

constexpr const char* kUsage = "usage: tindral-gallery OUTDIR";

// Each writes its pictures into an existing folder: 0, or 1 with a message on err.
using GalleryWriter = int (*)(const std::string& folder, std::ostream& out, std::ostream& err);
constexpr GalleryWriter kGalleries[] = {writeControlGallery, writeDisplayGallery};

}  // namespace

int runGallery(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    err << kUsage << "\n";
    return 2;
  }
  const std::filesystem::path folder = args[0];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    err << "tindral-gallery: cannot create the folder " << folder.string()
        << (ec ? ": " + ec.message() : std::string(": not a folder")) << "\n";
    return 1;
  }
  for (GalleryWriter write : kGalleries) {
    if (const int status = write(folder.string(), out, err)) return status;
  }
  return 0;
}

}  // namespace Tindral
