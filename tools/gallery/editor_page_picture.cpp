// The editor over a freshly initialised controller, opened offscreen at its own size.
#include "tools/gallery/editor_page_picture.h"

#include <array>

#include "editor/zel_editor.h"
#include "plugin/controller.h"
#include "ui/offscreen_window.h"

namespace Tindral {

namespace {

// Draws one named editor page to a PNG without a visible window. The name's position in this table
// is the index given to selectTab, so the order must match the editor's tabs. A controller is
// started first, then an editor on top of it, and they are taken down in reverse.
constexpr std::array<const char*, 4> kPageNames = {"osc", "fx", "heat", "global"};

}  // namespace

int writeEditorPage(const std::string& page, const std::string& path, std::ostream& err) {
  int32_t index = -1;
  for (size_t i = 0; i < kPageNames.size(); ++i) {
    if (page == kPageNames[i]) index = static_cast<int32_t>(i);
  }
  if (index < 0) {
    err << "tindral-gallery: unknown page \"" << page << "\" (osc, fx, heat or global)\n";
    return 2;
  }
  auto controller = Steinberg::owned(new Controller());
  if (controller->initialize(nullptr) != Steinberg::kResultOk) {
    err << "tindral-gallery: the controller did not start\n";
    return 1;
  }
  int status = 0;
  {
    // The editor refers to the controller, so this block releases it before terminate() runs.
    auto editor = Steinberg::owned(new ZelEditor(*controller, EditorContext{}));
    ui::OffscreenWindow* window = nullptr;
    if (editor->open(nullptr, ui::PlatformType::kOffscreen))
      window = ui::offscreenWindowOf(*editor->getFrame());
    if (window == nullptr) {
      err << "tindral-gallery: the editor did not open\n";
      status = 1;
    } else {
      // The page is chosen before rendering, so that the picture shows it.
      editor->selectTab(index);
      window->renderAll();
      if (!window->writePng(path)) {
        err << "tindral-gallery: cannot write " << path << "\n";
        status = 1;
      }
    }
    // Also reached after a failed open, when there may be no frame to close.
    if (editor->getFrame()) editor->close();
  }
  controller->terminate();
  return status;
}

}  // namespace Tindral
