// The common background of the display views.
#include "editor/displays/display_panel.h"

#include "editor/palette.h"

namespace Tindral {

void drawPanel(ui::CDrawContext* context, const ui::CRect& rect, int32_t columns, int32_t rows) {
  auto outline = context->createGraphicsPath();
  outline->addRoundRect(rect, 4);
  context->setFillColor(palette::kPanel);
  context->drawGraphicsPath(outline, ui::CDrawContext::kPathFilled);

  context->setLineWidth(1);
  context->setFrameColor(palette::kGrid);
  const ui::CCoord w = rect.getWidth();
  const ui::CCoord h = rect.getHeight();
  for (int32_t i = 1; i < columns; ++i) {
    const ui::CCoord x = rect.left + w * i / columns;
    context->drawLine(ui::CPoint(x, rect.top + 2), ui::CPoint(x, rect.bottom - 2));
  }
  for (int32_t i = 1; i < rows; ++i) {
    const ui::CCoord y = rect.top + h * i / rows;
    context->drawLine(ui::CPoint(rect.left + 2, y), ui::CPoint(rect.right - 2, y));
  }

  context->setFrameColor(palette::kLine);
  context->drawGraphicsPath(outline, ui::CDrawContext::kPathStroked);
}

}  // namespace Tindral
