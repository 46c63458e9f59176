// Drawing of the small command button.
#include "editor/small_button.h"

#include "editor/draw_helpers.h"
#include "editor/palette.h"

namespace Tindral {

namespace {
// Paints a compact button from its lit and dimmed flags plus the hover state and title it
// inherits. The setters invalidate only on a real change, and draw picks the colours afresh each
// time.
constexpr ui::CColor kIdleFill{4, 12, 16, 180};
}

void SmallButton::setLit(bool lit) {
  if (lit == lit_) return;
  lit_ = lit;
  invalid();
}

void SmallButton::setDimmed(bool dimmed) {
  if (dimmed == dimmed_) return;
  dimmed_ = dimmed;
  invalid();
}

void SmallButton::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  // Dimming suppresses the hover look only; a lit button keeps its lit box while dimmed.
  const bool hovered = isHovered() && !dimmed_;

  auto box = context->createGraphicsPath();
  box->addRoundRect(r, 2);
  // Lit is tested first, so a lit button under the pointer fills at alpha 70, not 40.
  context->setFillColor(lit_      ? palette::kCyan.withAlpha(70)
                        : hovered ? palette::kCyan.withAlpha(40)
                                  : kIdleFill);
  context->drawGraphicsPath(box, ui::CDrawContext::kPathFilled);
  context->setFrameColor(lit_ || hovered ? palette::kCyan : palette::kLine);
  context->setLineWidth(1);
  context->drawGraphicsPath(box, ui::CDrawContext::kPathStroked);

  context->setFont(makeFont(9, ui::kBoldFace));
  context->setFontColor(dimmed_ ? palette::kTextDim.withAlpha(120) : palette::kText);
  context->drawString(getTitle(), r, ui::kCenterText);
  setDirty(false);
}

}  // namespace Tindral
