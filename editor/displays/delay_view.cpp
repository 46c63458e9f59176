// Drawing of the echo train.
#include "editor/displays/delay_view.h"

#include <algorithm>

#include "editor/draw_helpers.h"
#include "editor/palette.h"

namespace Tindral {

void DelayView::drawPicture(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  drawPanel(context, r, 8, 3);
  const ui::CRect inner = ui::CRect(r).inset(10, 10);

  const double spacing = 0.08 + 0.3 * norm(ParamId::DelayTime);  // of the inner width
  const double feedback = plain(ParamId::DelayFeedback);
  const double mix = plain(ParamId::DelayMix);

  // The first echo is drawn at the mix level but never below 0.15, so a dry setting still
  // shows where the echoes would fall; further echoes fall by the feedback. At most 16.
  double amplitude = 1;
  double x = 0;
  for (int32_t n = 0; x <= 1 && amplitude > 0.02; ++n) {
    const ui::CColor colour = n % 2 == 0 ? palette::kCyan : palette::kMagenta;  // ping, pong
    const ui::CCoord bx = inner.left + inner.getWidth() * x;
    const ui::CCoord top = inner.bottom - inner.getHeight() * amplitude;
    context->setFillColor(colour.withAlpha(60));
    context->drawRect(ui::CRect(bx - 4, top, bx + 4, inner.bottom), ui::kDrawFilled);
    context->setFillColor(colour);
    context->drawRect(ui::CRect(bx - 1.5, top, bx + 1.5, inner.bottom), ui::kDrawFilled);

    x += spacing;
    if (n == 0)
      amplitude *= std::max(mix, 0.15);
    else if (n >= 15)
      break;
    else
      amplitude *= feedback;
  }
  setDirty(false);
}

}  // namespace Tindral
