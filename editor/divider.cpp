// Drawing of a divider.
#include "editor/divider.h"

#include "editor/palette.h"
#include "ui/draw_context.h"

namespace Tindral {

// Draws a single line down the left edge of the view, so a wider rectangle does not thicken it.
void Divider::draw(ui::CDrawContext* context) {
  const ui::CRect r = getViewSize();
  context->setFrameColor(palette::kLine);
  context->setLineWidth(1);
  context->drawLine(ui::CPoint(r.left, r.top), ui::CPoint(r.left, r.bottom));
  setDirty(false);
}

}  // namespace Tindral
