// Drawing of a page tab.
#include "editor/controls/tab_button.h"

#include "editor/draw_helpers.h"
#include "editor/palette.h"

namespace Tindral {

namespace {
// Draws a page tab as a slanted box with a centred title and keeps the flag that says whether its
// page is shown. setSelected changes the flag and asks for a redraw; draw then picks fill, frame
// and text colours from that flag and the hover state.
constexpr ui::CColor kIdleFill{0, 0, 0, 60};
constexpr ui::CCoord kSlant = 6;
}  // namespace

void TabButton::setSelected(bool selected) {
  // Selecting the tab that is already selected costs no redraw.
  if (selected == selected_) return;
  selected_ = selected;
  invalid();
}

void TabButton::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  ui::CRect inner = getViewSize();
  // Leaves room for the outline, whose stroke straddles the path.
  inner.inset(1, 1);

  auto path = context->createGraphicsPath();
  // For a view from 0, 0 to 80, 20 the corners are (7, 1), (79, 1), (73, 19) and (1, 19).
  path->beginSubpath(ui::CPoint(inner.left + kSlant, inner.top));
  path->addLine(ui::CPoint(inner.right, inner.top));
  path->addLine(ui::CPoint(inner.right - kSlant, inner.bottom));
  path->addLine(ui::CPoint(inner.left, inner.bottom));
  path->closeSubpath();

  // Selection is tested first, so a selected tab looks the same with or without the pointer on it.
  context->setFillColor(selected_     ? palette::kCyan.withAlpha(50)
                        : isHovered() ? palette::kCyan.withAlpha(22)
                                      : kIdleFill);
  context->drawGraphicsPath(path, ui::CDrawContext::kPathFilled);
  context->setFrameColor(selected_ ? palette::kCyan : palette::kLine);
  context->setLineWidth(1);
  context->drawGraphicsPath(path, ui::CDrawContext::kPathStroked);

  context->setFont(makeFont(12, ui::kBoldFace));
  context->setFontColor(selected_ ? palette::kText : palette::kTextDim);
  context->drawString(getTitle(), inner, ui::kCenterText);
  setDirty(false);
}

}  // namespace Tindral
