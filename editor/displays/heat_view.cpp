// Drawing of the Heat curves and band split with the engine's own curve function.
#include "editor/displays/heat_view.h"

#include <algorithm>
#include <cmath>

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "engine/heat.h"

namespace Tindral {

namespace {

constexpr int32_t kPoints = 121;

struct Band {
  int32_t curveId, driveId, levelId;
  ui::CColor colour;
};

// Drawn high first, so the low band lies on top.
constexpr Band kBands[] = {
    {ParamId::HeatHighCurve, ParamId::HeatHighDrive, ParamId::HeatHighLevel, palette::kCyan},
    {ParamId::HeatMidCurve, ParamId::HeatMidDrive, ParamId::HeatMidLevel, palette::kMagenta},
    {ParamId::HeatLowCurve, ParamId::HeatLowDrive, ParamId::HeatLowLevel, palette::kOrange},
};

}  // namespace

void HeatView::drawPicture(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  drawPanel(context, r, 8, 4);
  const ui::CRect plot(r.left + 14, r.top + 12, r.right - 14, r.bottom - 46);
  const ui::CCoord pw = plot.getWidth();
  const ui::CCoord ph = plot.getHeight();
  const ui::CCoord pm = plot.top + ph / 2;

  const bool on = plainAbove(ParamId::HeatMix, 0.001);
  context->setLineWidth(1);
  context->setFrameColor(palette::kText.withAlpha(40));
  context->drawLine(ui::CPoint(plot.left, plot.bottom), ui::CPoint(plot.right, plot.top));

  // With Heat mixed out the curves stay visible, dimmed, so the bands can be set up first.
  const uint8_t alpha = on ? 255 : 110;
  for (const Band& band : kBands) {
    const int32_t curve = static_cast<int32_t>(plain(band.curveId));
    const double drive = plain(band.driveId);
    const double level = std::min(plain(band.levelId), 1.0);
    auto path = context->createGraphicsPath();
    for (int32_t i = 0; i < kPoints; ++i) {
      const double x = i / 60.0 - 1;
      const ui::CPoint p(plot.left + (x + 1) / 2 * pw, pm - heatCurve(curve, drive, x) * ph * level * 0.48);
      if (i == 0)
        path->beginSubpath(p);
      else
        path->addLine(p);
    }
    strokeGlow(context, path, band.colour.withAlpha(alpha), 1.4);
  }

  // The split bar, 20 Hz to 20 kHz on a logarithmic axis; the mid/high boundary is drawn
  // at least 1.5 times above the low/mid one.
  const ui::CCoord x0 = r.left + 14;
  const ui::CCoord x3 = r.right - 14;
  const auto position = [&](double f) { return x0 + std::log(f / 20) / std::log(1000.0) * (x3 - x0); };
  const double split1 = plain(ParamId::HeatSplitLowMid);
  const ui::CCoord x1 = position(split1);
  const ui::CCoord x2 = position(std::max(plain(ParamId::HeatSplitMidHigh), 1.5 * split1));
  const ui::CCoord barTop = r.bottom - 26;
  const ui::CCoord barBottom = r.bottom - 12;
  context->setFillColor(palette::kOrange.withAlpha(70));
  context->drawRect(ui::CRect(x0, barTop, x1, barBottom), ui::kDrawFilled);
  context->setFillColor(palette::kMagenta.withAlpha(70));
  context->drawRect(ui::CRect(x1, barTop, x2, barBottom), ui::kDrawFilled);
  context->setFillColor(palette::kCyan.withAlpha(70));
  context->drawRect(ui::CRect(x2, barTop, x3, barBottom), ui::kDrawFilled);

  context->setFont(makeFont(9, ui::kNormalFace));
  context->setFontColor(palette::kTextDim);
  context->drawString("20 Hz", ui::CPoint(x0, r.bottom - 29));
  context->drawString("20 kHz", ui::CPoint(x3 - 34, r.bottom - 29));
  context->setFontColor(palette::kText);
  context->drawString(on ? "HEAT ON" : "HEAT OFF  (turn up Heat mix)", ui::CPoint(r.left + 14, r.top + 22));
  setDirty(false);
}

}  // namespace Tindral
