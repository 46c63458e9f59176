// A control that shows one line of text over an optional background and frame.
#pragma once

#include "ui/color.h"
#include "ui/control.h"
#include "ui/draw_context.h"
#include "ui/font.h"

#include <string>

namespace Tindral::ui {

class CTextLabel : public CControl {
 public:
  enum Style : int32_t {
    kNoFrame = 1 << 1,
    kRoundRectStyle = 1 << 2,
    kNoDrawStyle = 1 << 3,  // background and frame only, no text
  };

  explicit CTextLabel(const CRect& size, std::string text = "");

  // Repaints when the text changes.
  virtual void setText(const std::string& text);
  const std::string& getText() const { return text_; }

  void setFont(SharedPointer<CFontDesc> font);
  const SharedPointer<CFontDesc>& getFont() const { return font_; }
  void setFontColor(const CColor& color);
  CColor getFontColor() const { return fontColor_; }
  void setBackColor(const CColor& color);
  CColor getBackColor() const { return backColor_; }
  void setFrameColor(const CColor& color);
  CColor getFrameColor() const { return frameColor_; }
  void setHoriAlign(CHoriTxtAlign align);
  CHoriTxtAlign getHoriAlign() const { return horiAlign_; }
  void setStyle(int32_t style);
  int32_t getStyle() const { return style_; }
  void setRoundRectRadius(CCoord radius);
  CCoord getRoundRectRadius() const { return roundRectRadius_; }
  void setTextInset(const CPoint& inset);
  CPoint getTextInset() const { return textInset_; }

  // The rectangle the text is aligned in: the view inset by the text inset.
  CRect getTextRect() const;

  void draw(CDrawContext* context) override;
  CView* newCopy() const override;

 protected:
  void drawBack(CDrawContext* context);
  void drawText(CDrawContext* context);

 private:
  std::string text_;
  SharedPointer<CFontDesc> font_;
  CColor fontColor_{kWhiteCColor};
  CColor backColor_{kTransparentCColor};
  CColor frameColor_{kTransparentCColor};
  CHoriTxtAlign horiAlign_ = kCenterText;
  int32_t style_ = 0;
  CCoord roundRectRadius_ = 6;
  CPoint textInset_;
};

}  // namespace Tindral::ui
