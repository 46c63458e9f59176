// Text labels: background, frame and one aligned line of text.
#include "ui/text_label.h"

namespace Tindral::ui {

// Holds a label's text and look and paints them in two steps, background with frame first and text
// second. Setters return early when nothing changes and otherwise repaint, so setting the same
// value again costs no redraw. The two steps are separate so that CTextEdit can paint its
// selection between them.
CTextLabel::CTextLabel(const CRect& size, std::string text)
    : CControl(size), text_(std::move(text)), font_(makeOwned<CFontDesc>("Bahnschrift", 12, kNormalFace)) {}

CView* CTextLabel::newCopy() const {
  return new CTextLabel(*this);
}

void CTextLabel::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  invalid();
}

void CTextLabel::setFont(SharedPointer<CFontDesc> font) {
  // Null is ignored, so the constructor's font stays until a real one replaces it;
  // CTextEdit::draw() dereferences getFont() without a check.
  if (!font) return;
  font_ = std::move(font);
  invalid();
}

void CTextLabel::setFontColor(const CColor& color) {
  if (color == fontColor_) return;
  fontColor_ = color;
  invalid();
}

void CTextLabel::setBackColor(const CColor& color) {
  if (color == backColor_) return;
  backColor_ = color;
  invalid();
}

void CTextLabel::setFrameColor(const CColor& color) {
  if (color == frameColor_) return;
  frameColor_ = color;
  invalid();
}

void CTextLabel::setHoriAlign(CHoriTxtAlign align) {
  if (align == horiAlign_) return;
  horiAlign_ = align;
  invalid();
}

void CTextLabel::setStyle(int32_t style) {
  if (style == style_) return;
  style_ = style;
  invalid();
}

void CTextLabel::setRoundRectRadius(CCoord radius) {
  if (radius == roundRectRadius_) return;
  roundRectRadius_ = radius;
  invalid();
}

void CTextLabel::setTextInset(const CPoint& inset) {
  if (inset == textInset_) return;
  textInset_ = inset;
  invalid();
}

CRect CTextLabel::getTextRect() const {
  // A copy, because inset() changes the rectangle it is called on.
  CRect r = getViewSize();
  return r.inset(textInset_.x, textInset_.y);
}

void CTextLabel::drawBack(CDrawContext* context) {
  const CRect r = getViewSize();
  const bool withFrame = !(style_ & kNoFrame) && frameColor_.alpha > 0;
  context->setLineWidth(1);
  context->setFillColor(backColor_);
  context->setFrameColor(frameColor_);
  if (style_ & kRoundRectStyle) {
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    SharedPointer<CGraphicsPath> path = context->createGraphicsPath();
    if (!path) return;
    // Half a pixel in, so the 1-pixel outline lies on whole pixels.
    CRect outline = r;
    // A view from 0 to 100 gets an outline from 0.5 to 99.5, whose 1-wide stroke covers 0 to 1 and
    // 99 to 100, inside the view.
    path->addRoundRect(outline.inset(0.5, 0.5), roundRectRadius_);
    if (backColor_.alpha > 0) context->drawGraphicsPath(path, CDrawContext::kPathFilled);
    if (withFrame) context->drawGraphicsPath(path, CDrawContext::kPathStroked);
    return;
  }
  context->setDrawMode(kAliasing);
  // Filled before stroked, so the frame stays visible on top of the background.
  if (backColor_.alpha > 0) context->drawRect(r, kDrawFilled);
  if (withFrame) context->drawRect(r, kDrawStroked);
}

void CTextLabel::drawText(CDrawContext* context) {
  if ((style_ & kNoDrawStyle) || text_.empty()) return;
  // Mode, font and colour are set again here, since drawBack() or a subclass may have left others
  // in the context.
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  context->setFont(font_);
  context->setFontColor(fontColor_);
  context->drawString(text_, getTextRect(), horiAlign_);
}

void CTextLabel::draw(CDrawContext* context) {
  drawBack(context);
  drawText(context);
  setDirty(false);
}

}  // namespace Tindral::ui
