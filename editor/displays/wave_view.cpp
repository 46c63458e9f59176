// Drawing of the wavetable picture with the engine's own table reads.
#include "editor/displays/wave_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/draw_helpers.h"
#include "editor/palette.h"
#include "engine/wavetable_bank.h"

namespace Tindral {

namespace {

// Draws an oscillator's wavetable as a stack of faint frames with the current one glowing on top.
// drawPicture reads the switch, table and position, framePath samples the shared bank for one
// frame at a time, and ghostAlpha sets how strongly each faint frame shows. caption reads the same
// parameters again, so it also works without a draw.
constexpr int32_t kPoints = 141;

// One frame of the table as a path across the inner rectangle (band level 0: the full
// wave, as the lowest notes play it).
ui::SharedPointer<ui::CGraphicsPath> framePath(ui::CDrawContext* context, const WavetableBank& bank,
                                               int32_t table, float position, const ui::CRect& inner) {
  const ui::CCoord w = inner.getWidth();
  const ui::CCoord h = inner.getHeight();
  const ui::CCoord m = inner.top + h / 2;
  auto path = context->createGraphicsPath();
  for (int32_t j = 0; j < kPoints; ++j) {
    // The 140 is kPoints - 1, so the path ends on the right edge at phase 1.
    const double phase = j / 140.0;
    const float s = bank.read(table, position, phase, 0);
    // A sample of 1 reaches 46% of the height above the middle, leaving a 4% margin.
    const ui::CPoint p(inner.left + w * j / 140.0, m - s * h * 0.46);
    if (j == 0)
      path->beginSubpath(p);
    else
      path->addLine(p);
  }
  return path;
}

}  // namespace

uint8_t WaveView::ghostAlpha(float e, float pos, bool on) {
  if (!on) return 14;
  // Brightness falls linearly with distance: 82 at the position itself, 64 at a distance of 0.1,
  // and 22 from a third of the table onwards.
  return static_cast<uint8_t>(22 + 60 * (1 - std::min(3 * std::fabs(e - pos), 1.0f)));
}

std::string WaveView::caption() const {
  const bool on = plain(osc_.on) > 0.5;
  const ParamSpec& tableSpec = paramSpec(osc_.wavetable);
  // The choice list limits the index here, while drawPicture limits it by the bank's table count.
  const int32_t table = std::clamp(static_cast<int32_t>(plain(osc_.wavetable)), 0, tableSpec.choiceCount - 1);
  const float pos = static_cast<float>(plain(osc_.position));
  char text[96];
  // Adding 0.5 before the cast rounds to the nearest percent: 0.426 gives 43. Text beyond 95
  // characters is cut off.
  std::snprintf(text, sizeof text, "%s   POS %d%%", on ? tableSpec.choices[table] : "OFF",
                static_cast<int>(pos * 100 + 0.5));
  return text;
}

void WaveView::drawPicture(ui::CDrawContext* context) {
  setSmoothDrawing(context);
  const ui::CRect r = getViewSize();
  drawPanel(context, r, 8, 4);
  const ui::CRect inner = ui::CRect(r).inset(10, 12);

  const bool on = plain(osc_.on) > 0.5;
  const int32_t table =
      std::clamp(static_cast<int32_t>(plain(osc_.wavetable)), 0, WavetableBank::kTables - 1);
  const float pos = static_cast<float>(plain(osc_.position));
  const WavetableBank& bank = WavetableBank::instance();

  context->setLineWidth(1);
  for (int32_t i = 0; i <= 30; i += 2) {
    // Even steps give sixteen frames from 0 to 30/31, so the last is just short of the table's
    // end. The colour changes between i = 14 (0.45) and i = 16 (0.52).
    const float e = static_cast<float>(i) * (1.0f / 31.0f);
    const ui::CColor colour = e >= 0.5f ? palette::kMagenta : palette::kCyan;
    context->setFrameColor(colour.withAlpha(ghostAlpha(e, pos, on)));
    auto path = framePath(context, bank, table, e, inner);
    context->drawGraphicsPath(path, ui::CDrawContext::kPathStroked);
  }

  if (on) {
    auto current = framePath(context, bank, table, pos, inner);
    strokeGlow(context, current, palette::kCyan, 2);
  }

  context->setFont(makeFont(10, ui::kBoldFace));
  context->setFontColor(on ? palette::kCyan : palette::kTextDim);
  context->drawString(caption(), ui::CRect(r.left + 8, r.bottom - 16, r.right - 8, r.bottom - 3),
                      ui::kLeftText);
  setDirty(false);
}

}  // namespace Tindral
