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
  // touch, so the pixels are the same as long as each corner is put on the device pixel
  // grid as a snapped rectangle fill puts it (which matters at fractional scales and
  // offsets).
  const double scale = context->getScaleFactor();
  const ui::CPoint offset = context->getOffset();
  auto snap = [scale](ui::CCoord v, ui::CCoord origin) {
    return (std::floor(v * scale + origin * scale + 0.5) - origin * scale) / scale;
  };
  auto dots = context->createGraphicsPath();
  for (ui::CCoord y = r.top + kDotStart; y < r.bottom; y += kDotStep) {
    const ui::CCoord top = snap(y, offset.y), bottom = snap(y + 1, offset.y);
    for (ui::CCoord x = r.left + kDotStart; x < r.right; x += kDotStep) {
      dots->addRect(ui::CRect(snap(x, offset.x), top, snap(x + 1, offset.x), bottom));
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
