// Drawing of the push button.
#include "editor/controls/zel_button.h"

#include "editor/draw_helpers.h"
#include "editor/palette.h"

namespace Tindral {

namespace {
// Draws the push button in layers, fill, outline and then title, reading the hover state once so
// that fill and outline agree within a drawing.
constexpr ui::CColor kIdleFill{4, 12, 16, 180};
}

void ZelButton::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  const bool hovered = isHovered();

  auto box = context->createGraphicsPath();
  box->addRoundRect(r, 3);
  // The pointer changes only the fill and the outline; the title keeps one colour.
  context->setFillColor(hovered ? palette::kCyan.withAlpha(40) : kIdleFill);
  context->drawGraphicsPath(box, ui::CDrawContext::kPathFilled);
  context->setFrameColor(hovered ? palette::kCyan : palette::kLine);
  context->setLineWidth(1);
  context->drawGraphicsPath(box, ui::CDrawContext::kPathStroked);

  context->setFont(makeFont(12, ui::kBoldFace));
  context->setFontColor(palette::kText);
  context->drawString(getTitle(), r, ui::kCenterText);
  // Marks the view as drawn, so it is not repainted until something invalidates it.
  setDirty(false);
}

}  // namespace Tindral
