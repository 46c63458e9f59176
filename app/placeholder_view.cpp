// PlaceholderView: a frame holding the backdrop.
#include "app/placeholder_view.h"

#include "editor/backdrop.h"
#include "editor/palette.h"

namespace Tindral {

namespace {
// Makes a fixed-size view whose frame is built with its backdrop in open and dropped in close,
// which a failed open also runs.
Steinberg::ViewRect placeholderRect() {
  return Steinberg::ViewRect(0, 0, PlaceholderView::kWidth, PlaceholderView::kHeight);
}
}  // namespace

PlaceholderView::PlaceholderView(Steinberg::Vst::EditController* controller)
    : VSTGUIEditor(controller, nullptr) {
  Steinberg::ViewRect r = placeholderRect();
  setRect(r);
}

bool PlaceholderView::open(void* parent, const ui::PlatformType& platformType) {
  const ui::CRect size(0, 0, kWidth, kHeight);
  frame = new ui::CFrame(size, this);
  frame->setBackgroundColor(palette::kBackground);
  frame->addView(new Backdrop(size));
  if (frame->open(parent, platformType, frameConfig())) return true;
  // Drops the frame that did not open, so frame is null again and a later open starts afresh.
  close();
  return false;
}

void PlaceholderView::close() {
  // A repeated close, or one after a failed open, ends here.
  if (!frame) return;
  frame->close();  // the frame forgets itself
  frame = nullptr;
}

}  // namespace Tindral
