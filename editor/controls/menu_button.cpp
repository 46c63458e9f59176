// Drawing, clicking and hovering of the drop-down button.
#include "editor/controls/menu_button.h"

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "ui/events.h"

namespace Tindral {

namespace {
constexpr ui::CColor kHoverFill{14, 40, 46, 230};
constexpr ui::CColor kIdleFill{4, 12, 16, 200};
constexpr ui::CCoord kTallButton = 24;  // above this height the text is larger and bold
}  // namespace

void MenuButton::setTextSource(TextSource source) {
  textSource_ = std::move(source);
  invalid();
}

void MenuButton::draw(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();

  auto box = context->createGraphicsPath();
  box->addRoundRect(r, 3);
  context->setFillColor(hovered_ ? kHoverFill : kIdleFill);
  context->drawGraphicsPath(box, ui::CDrawContext::kPathFilled);
  context->setFrameColor(hovered_ ? palette::kCyan.withAlpha(160) : palette::kLine);
  context->setLineWidth(1);
  context->drawGraphicsPath(box, ui::CDrawContext::kPathStroked);

  // The source is called once per draw, so the empty check and the drawing use the same string.
  const std::string text = getText();
  if (!text.empty()) {
    // A button exactly 24 high still gets the small text.
    const bool tall = r.getHeight() > kTallButton;
    context->setFont(tall ? makeFont(13, ui::kBoldFace) : makeFont(11, ui::kNormalFace));
    context->setFontColor(palette::kText);
    // The right 18 are kept for the arrow, which spans right - 14 to right - 6. Centring in what
    // remains puts the text 6 left of the button's middle.
    context->drawString(text, ui::CRect(r.left + 6, r.top, r.right - 18, r.bottom), ui::kCenterText);
  }

  const ui::CCoord cy = r.top + r.getHeight() / 2;
  auto arrow = context->createGraphicsPath();
  // y grows downwards, so the third point, 5 below the other two, makes the arrow point down.
  arrow->beginSubpath(ui::CPoint(r.right - 14, cy - 2));
  arrow->addLine(ui::CPoint(r.right - 6, cy - 2));
  arrow->addLine(ui::CPoint(r.right - 10, cy + 3));
  arrow->closeSubpath();
  context->setFillColor(palette::kCyan);
  context->drawGraphicsPath(arrow, ui::CDrawContext::kPathFilled);
  setDirty(false);
}

void MenuButton::onMouseDownEvent(ui::MouseDownEvent& event) {
  if (!event.buttonState.isLeft()) return;
  event.consumed = true;
  if (!clickHandler_) return;
  // The handler may replace itself (a list reopened with new items); call a copy.
  const ClickHandler handler = clickHandler_;
  // Runs last: neither the members nor the event are touched afterwards, so the handler may change
  // this button's text source or handler.
  handler(this);
}

void MenuButton::onMouseEnterEvent(ui::MouseEnterEvent& event) {
  // Draw picks the fill and outline from this flag, so a change needs the repaint that follows.
  hovered_ = true;
  invalid();
  event.consumed = true;
}

void MenuButton::onMouseExitEvent(ui::MouseExitEvent& event) {
  hovered_ = false;
  invalid();
  event.consumed = true;
}

}  // namespace Tindral
