// The display views by kind. Until the live views exist, each slot is an empty view of the
// display's size, so the pages keep their layout and the refresh repaints the slots.
#include "editor/display_slot.h"

#include "ui/view.h"

namespace Tindral {

ui::CView* makeDisplay(DisplayKind /*kind*/, const ui::CRect& rect, int32_t /*firstId*/,
                       Controller& /*controller*/) {
  return new ui::CView(rect);
}

}  // namespace Tindral
