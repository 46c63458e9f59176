// Drawing in frame coordinates over a cairo context: colours, lines, rectangles, ellipses,
// paths, gradients and text, with a nestable state stack.
#pragma once

#include "ui/color.h"
#include "ui/font.h"
#include "ui/geometry.h"
#include "ui/gradient.h"
#include "ui/graphics_path.h"
#include "ui/line_style.h"
#include "ui/shared_pointer.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace Tindral::ui {

enum CDrawModeFlags : uint32_t {
  kAliasing = 0,
  kAntiAliasing = 1,
  // Coordinates are used as they are instead of being snapped to the pixel grid.
  kNonIntegralMode = 0xF000000,
};

struct CDrawMode {
  constexpr CDrawMode(uint32_t mode = kAliasing) : mode_(mode) {}

  constexpr uint32_t getMode() const { return mode_; }
  constexpr uint32_t modeIgnoringIntegralMode() const { return mode_ & ~uint32_t(kNonIntegralMode); }
  constexpr bool antiAliasing() const { return (mode_ & kAntiAliasing) != 0; }
  constexpr bool integralMode() const { return (mode_ & kNonIntegralMode) == 0; }
  friend constexpr bool operator==(const CDrawMode& a, const CDrawMode& b) = default;

 private:
  uint32_t mode_;
};

enum CDrawStyle { kDrawStroked, kDrawFilled, kDrawFilledAndStroked };
enum CHoriTxtAlign { kLeftText, kCenterText, kRightText };

class CDrawContext {
 public:
  enum PathDrawMode { kPathFilled, kPathFilledEvenOdd, kPathStroked };

  // cr must be valid and outlive the context. The caller has already scaled it by
  // scaleFactor; the context draws in frame coordinates. Its clip at this moment bounds
  // every clip rectangle set later. Whatever the context changes in cr is undone when it
  // is destroyed.
  explicit CDrawContext(cairo_t* cr, double scaleFactor = 1.0);
  ~CDrawContext();
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  cairo_t* cairo() const { return cr_; }
  double getScaleFactor() const { return scaleFactor_; }

  // State, all saved and restored by saveGlobalState / restoreGlobalState.
  void setDrawMode(CDrawMode mode);
  CDrawMode getDrawMode() const { return state_.drawMode; }
  void setFrameColor(const CColor& c) { state_.frameColor = c; }
  CColor getFrameColor() const { return state_.frameColor; }
  void setFillColor(const CColor& c) { state_.fillColor = c; }
  CColor getFillColor() const { return state_.fillColor; }
  void setFontColor(const CColor& c) { state_.fontColor = c; }
  CColor getFontColor() const { return state_.fontColor; }
  void setLineWidth(CCoord width);
  CCoord getLineWidth() const { return state_.lineWidth; }
  void setLineStyle(const CLineStyle& style);
  const CLineStyle& getLineStyle() const { return state_.lineStyle; }
  void setFont(const SharedPointer<CFontDesc>& font) { state_.font = font; }
  void setFont(const CFontDesc* font) {
    state_.font = SharedPointer<CFontDesc>(const_cast<CFontDesc*>(font));
  }
  // Null until a font is set; text is then drawn in the fallback family at 12 points.
  CFontDesc* getFont() const { return state_.font.get(); }
  // Multiplies the alpha of everything drawn (0..1).
  void setGlobalAlpha(float alpha);
  float getGlobalAlpha() const { return state_.globalAlpha; }

  void saveGlobalState();
  // Without a matching save this does nothing.
  void restoreGlobalState();

  // Replaces the clip (within the clip the context started with); in current coordinates.
  void setClipRect(const CRect& clip);
  CRect getClipRect() const;
  // Moves the origin; containers do this inside save/restore.
  void translate(const CPoint& offset);
  // The sum of all translations in force.
  CPoint getOffset() const { return state_.offset; }

  // Lines and outlines in the frame colour and line width, fills in the fill colour.
  void drawLine(const CPoint& a, const CPoint& b);
  void drawRect(const CRect& r, CDrawStyle style = kDrawStroked);
  void drawEllipse(const CRect& r, CDrawStyle style = kDrawStroked);
  // Fills the one pixel whose top-left corner is p.
  void drawPoint(const CPoint& p, const CColor& color);

  SharedPointer<CGraphicsPath> createGraphicsPath();
  // Fills (fill colour) or strokes (frame colour, line width and style) a path.
  void drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode = kPathFilled);
  // Strokes a path as drawGraphicsPath(path, kPathStroked) does, within one level per pixel.
  // A translucent colour goes through an alpha mask: the stroke's coverage is rasterised
  // into it at full strength and the colour laid through it in one composite, where cairo
  // would composite a translucent stroke span by span. Opaque colours are stroked directly.
  void strokeGraphicsPathMasked(CGraphicsPath* path);
  // Off: strokeGraphicsPathMasked strokes every colour directly (each shape on its own, the
  // reference the masked drawing is checked against). On by default.
  void setStrokeMasks(bool on) { strokeMasks_ = on; }
  bool strokeMasks() const { return strokeMasks_; }
  // Fills a path with the gradient laid along the line from startPoint (offset 0) to
  // endPoint (offset 1).
  void fillLinearGradient(CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
                          const CPoint& endPoint, bool evenOdd = false);

  // Text in the font colour; invalid UTF-8 is drawn with replacement characters.
  // The baseline starts at the point.
  void drawString(const std::string& utf8, const CPoint& baselineStart);
  // Vertically centred in r, aligned horizontally, clipped to r.
  void drawString(const std::string& utf8, const CRect& r, CHoriTxtAlign align = kCenterText);
  CCoord getStringWidth(const std::string& utf8);

 private:
  struct State {
    CDrawMode drawMode{kAliasing};
    CColor frameColor{kBlackCColor};
    CColor fillColor{kWhiteCColor};
    CColor fontColor{kWhiteCColor};
    CCoord lineWidth = 1;
    CLineStyle lineStyle{kLineSolid};
    SharedPointer<CFontDesc> font;
    float globalAlpha = 1;
    CRect clip;  // in the coordinates the context started with
    CPoint offset;
  };

  void setSource(const CColor& c);
  bool selectFont();
  void appendPath(const CGraphicsPath& path);
  CPoint alignToPixel(const CPoint& p) const;
  CRect alignToPixel(const CRect& r) const;
  bool strokeOnPixelCentres() const;
  void rectPath(const CRect& r, CDrawStyle style);
  void ellipsePath(const CRect& r);
  void paint(CDrawStyle style);

  cairo_t* cr_;
  bool strokeMasks_ = true;
  double scaleFactor_;
  CRect baseClip_;
  State state_;
  std::vector<State> stack_;
};

}  // namespace Tindral::ui
