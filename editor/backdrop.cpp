// Drawing of the frame-wide background.
#include "editor/backdrop.h"

#include <cmath>

#include "editor/palette.h"
#include "ui/draw_context.h"
#include "ui/gradient.h"

namespace Tindral {

namespace {
constexpr ui::CColor kDotColour{160, 240, 235, 20};
constexpr ui::CColor kHeaderBand{4, 10, 14, 150};
constexpr ui::CCoord kHeaderHeight = 52;
constexpr ui::CCoord kDotStart = 10;
constexpr ui::CCoord kDotStep = 14;
}  // namespace

void Backdrop::draw(ui::CDrawContext* context) {
  // Snapped coordinates keep the 1-pixel dots and the header line crisp.
  context->setDrawMode(ui::CDrawMode(ui::kAntiAliasing));
  const ui::CRect r = getViewSize();

  auto path = context->createGraphicsPath();
  path->addRect(r);
  auto gradient = ui::CGradient::create(0, 1, palette::kBackground, palette::kBackgroundLow);
  context->fillLinearGradient(path, *gradient, r.getTopLeft(), r.getBottomRight());

  // Thousands of dots: one path filled once instead of a fill per dot. The dots never
  // touch, so the pixels are the same; they are put on whole pixels as a snapped
  // rectangle fill would put them.
  auto dots = context->createGraphicsPath();
  for (ui::CCoord y = r.top + kDotStart; y < r.bottom; y += kDotStep) {
    const ui::CCoord py = std::floor(y + 0.5);
    for (ui::CCoord x = r.left + kDotStart; x < r.right; x += kDotStep) {
      const ui::CCoord px = std::floor(x + 0.5);
      dots->addRect(ui::CRect(px, py, px + 1, py + 1));
    }
  }
  context->setFillColor(kDotColour);
  context->drawGraphicsPath(dots, ui::CDrawContext::kPathFilled);

  context->setFillColor(kHeaderBand);
  context->drawRect(ui::CRect(r.left, r.top, r.right, r.top + kHeaderHeight), ui::kDrawFilled);

  context->setFrameColor(palette::kLine);
  context->setLineWidth(1);
  context->drawLine(ui::CPoint(r.left, r.top + kHeaderHeight), ui::CPoint(r.right, r.top + kHeaderHeight));
  setDirty(false);
}

}  // namespace Tindral
