// The editor's font family and glowing stroke.
#include "editor/draw_helpers.h"

namespace Tindral {

// Creates the editor's fonts and draws its curves with a layered glow.
ui::SharedPointer<ui::CFontDesc> makeFont(ui::CCoord size, int32_t style) {
  return ui::makeOwned<ui::CFontDesc>("Bahnschrift", size, style);
}

void strokeGlow(ui::CDrawContext* context, ui::CGraphicsPath* path, ui::CColor colour, ui::CCoord width) {
  // Widest and faintest first: a width of 1.6 gives passes 9.4, 6.8 and 4.2 wide with alpha 18, 36
  // and 54.
  for (int n = 3; n >= 1; --n) {
    context->setFrameColor(colour.withAlpha(static_cast<uint8_t>(72 - 18 * n)));
    context->setLineWidth(width + 2.6 * n);
    context->strokeGraphicsPathMasked(path);
  }
  context->setFrameColor(colour);
  context->setLineWidth(width);
  context->drawGraphicsPath(path, ui::CDrawContext::kPathStroked);
}

}  // namespace Tindral
