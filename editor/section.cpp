// Drawing of a section header.
#include "editor/section.h"

#include "editor/draw_helpers.h"
#include "editor/palette.h"

namespace Tindral {

// Paints a section header from a stored title and lit flag. Both setters return early on an equal
// value, so repeating a state asks for no repaint; a real change invalidates the view, and draw
// then reads the new state.
void Section::setTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  invalid();
}

void Section::setLit(bool lit) {
  if (lit == lit_) return;
  lit_ = lit;
  invalid();
}

void Section::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();

  // Only a lit dot glows: an unlit one is a plain bullet and never reads as a switch.
  if (lit_) {
    context->setFillColor(palette::kCyan.withAlpha(60));
    // Drawn before the dot so that it lies behind it. Both share the centre (left + 5.5, top +
    // 9.5): the halo is 15 wide, the dot 7.
    context->drawEllipse(ui::CRect(r.left - 2, r.top + 2, r.left + 13, r.top + 17), ui::kDrawFilled);
  }
  context->setFillColor(lit_ ? palette::kCyan : palette::kTextDim);
  context->drawEllipse(ui::CRect(r.left + 2, r.top + 6, r.left + 9, r.top + 13), ui::kDrawFilled);

  context->setFont(makeFont(12, ui::kBoldFace));
  context->setFontColor(palette::kText);
  context->drawString(title_, ui::CPoint(r.left + 16, r.top + 14));

  context->setLineWidth(1);
  context->setFrameColor(palette::kLine);
  context->drawLine(ui::CPoint(r.left, r.top + 22), ui::CPoint(r.right, r.top + 22));
  context->setFrameColor(palette::kCyan);
  // The end marks reach 3 above and 3 below the underline at top + 22.
  context->drawLine(ui::CPoint(r.left, r.top + 19), ui::CPoint(r.left, r.top + 25));
  context->drawLine(ui::CPoint(r.right, r.top + 19), ui::CPoint(r.right, r.top + 25));
  setDirty(false);
}

}  // namespace Tindral
