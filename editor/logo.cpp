// Drawing of the product mark.
#include "editor/logo.h"

#include "editor/draw_helpers.h"
#include "editor/palette.h"

namespace Tindral {

void Logo::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  const ui::CCoord cx = r.left + 22;
  const ui::CCoord cy = r.top + r.getHeight() / 2;

  // 300 degrees of ring from the upper right round to the upper left: open at the top.
  auto ring = context->createGraphicsPath();
  ring->addArc(ui::CRect(cx - 10, cy - 10, cx + 10, cy + 10), 300, 600, true);
  strokeGlow(context, ring, palette::kOrange, 2);

  context->setFrameColor(palette::kOrange);
  context->setLineWidth(2);
  context->drawLine(ui::CPoint(cx, cy - 12), ui::CPoint(cx, cy - 2));

  context->setFont(makeFont(24, ui::kNormalFace));
  context->setFontColor(palette::kText);
  context->drawString("T I N D R A L", ui::CPoint(r.left + 44, cy + 8));
  setDirty(false);
}

}  // namespace Tindral
