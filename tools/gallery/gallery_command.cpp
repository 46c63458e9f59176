// tindral-gallery's arguments and folder; the pictures come from the editor's galleries.
#include "tools/gallery/gallery_command.h"

#include <filesystem>
#include <system_error>

#include "editor/controls/control_gallery.h"
#include "editor/displays/display_gallery.h"
#include "tools/gallery/editor_page_picture.h"

namespace Tindral {

namespace {

constexpr const char* kUsage =
    "usage: tindral-gallery OUTDIR\n"
    "       tindral-gallery --page osc|fx|heat|global FILE.png\n"
    "Writes every control in its states and the display views as PNG files into OUTDIR,\n"
    "or one page of the whole editor with the default sound into FILE.png.";

// Each writes its pictures into an existing folder: 0, or 1 with a message on err.
using GalleryWriter = int (*)(const std::string& folder, std::ostream& out, std::ostream& err);
constexpr GalleryWriter kGalleries[] = {writeControlGallery, writeDisplayGallery};

}  // namespace

int runGallery(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage << "\n";
    return 0;
  }
  if (args.size() == 3 && args[0] == "--page" && !args[2].empty() && !args[1].empty()) {
    const int status = writeEditorPage(args[1], args[2], err);
    if (status == 0) out << args[2] << "\n";
    return status;
  }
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
