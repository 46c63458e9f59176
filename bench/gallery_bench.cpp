// A full offscreen repaint of an editor-sized frame full of controls (backdrop, 60 knobs
// with their labels, drop-down and tab buttons, sections and dividers).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "editor/backdrop.h"
#include "editor/controls/choice_button.h"
#include "editor/controls/menu_button.h"
#include "editor/controls/ring_knob.h"
#include "editor/controls/tab_button.h"
#include "editor/divider.h"
#include "editor/draw_helpers.h"
#include "editor/logo.h"
#include "editor/palette.h"
#include "editor/section.h"
#include "model/params.h"
#include "ui/frame.h"
#include "ui/offscreen_window.h"
#include "ui/text_label.h"

namespace Tindral::bench {
namespace {

using ui::CRect;

// Both the background and the frame are transparent, so the text blends over whatever lies beneath
// it. The label is returned raw, for the caller to pass to addView.
ui::CTextLabel* label(const CRect& r, const std::string& text, ui::CCoord size, ui::CColor colour) {
  auto* l = new ui::CTextLabel(r, text);
  l->setFont(makeFont(size, ui::kNormalFace));
  l->setFontColor(colour);
  l->setBackColor(ui::kTransparentCColor);
  l->setFrameColor(ui::kTransparentCColor);
  l->setStyle(ui::CTextLabel::kNoFrame);
  l->setMouseEnabled(false);
  return l;
}

// Builds the whole tree with null listeners and fixed values, so each run paints the same picture.
// The caller opens the returned frame and must end with close().
ui::CFrame* buildFrame() {
  auto* frame = new ui::CFrame(CRect(0, 0, 1000, 640), nullptr);
  frame->setBackgroundColor(palette::kBackground);
  // Spans the whole frame, so it goes in before the controls that lie over it.
  frame->addView(new Backdrop(frame->getViewSize()));
  frame->addView(new Logo(CRect(10, 4, 250, 48)));

  const char* tabs[] = {"OSC", "FX", "HEAT", "GLOBAL"};
  // Tabs are 66 wide at a pitch of 72: the first spans 232 to 298, the last 448 to 514. Only the
  // first is selected, so both looks are drawn.
  for (int i = 0; i < 4; ++i) {
    auto* tab = new TabButton(CRect(232 + 72 * i, 14, 298 + 72 * i, 38), nullptr, 1010 + i, tabs[i]);
    tab->setSelected(i == 0);
    frame->addView(tab);
  }

  auto* preset = new MenuButton(CRect(552, 13, 824, 39), nullptr, 1003);
  preset->setTextSource([] { return std::string("Zel Dreams"); });
  frame->addView(preset);
  const int32_t choiceIds[] = {ParamId::OscAWavetable, ParamId::OscBWavetable, ParamId::SubShape,
                               ParamId::FilterType,    ParamId::LfoShape,      ParamId::HeatLowCurve,
                               ParamId::HeatMidCurve,  ParamId::HeatHighCurve, ParamId::OscAWavetable};
  for (int i = 0; i < 9; ++i) {
    auto* button = new MenuButton(CRect(14 + 108 * i, 62, 114 + 108 * i, 84), nullptr, choiceIds[i]);
    // Cycles through 0, 1/3, 2/3 and 1, so the buttons don't all show the same position.
    button->setValue(static_cast<float>(i % 4) / 3.f);
    bindChoiceButton(*button, choiceIds[i]);
    frame->addView(button);
  }

  const char* sections[] = {"OSC A", "FILTER", "AMP ENV"};
  for (int i = 0; i < 3; ++i)
    frame->addView(new Section(CRect(14 + 330 * i, 92, 320 + 330 * i, 118), sections[i]));
  // Each divider stands mid-gap between two sections: the first ends at 320 and the second starts
  // at 344, hence 332.
  frame->addView(new Divider(CRect(332, 124, 333, 630)));
  frame->addView(new Divider(CRect(662, 124, 663, 630)));

  // 60 knobs in five rows of twelve, sizes 30 to 70, every fourth one bipolar.
  const ui::CCoord sizes[] = {30, 34, 38, 40, 50, 56, 60, 70};
  // Each knob is centred in a 70-unit cell. For k = 17: row 1, column 5, size 34, so x = 14 + 410
  // + 18 = 442 and y = 128 + 102 + 18 = 248.
  for (int k = 0; k < 60; ++k) {
    const int row = k / 12, col = k % 12;
    const ui::CCoord size = sizes[k % 8];
    const ui::CCoord x = 14 + 82 * col + (70 - size) / 2;
    const ui::CCoord y = 128 + 102 * row + (70 - size) / 2;
    auto* knob = new RingKnob(CRect(x, y, x + size, y + size), nullptr, k, k % 4 == 0);
    // 101 is prime, so the 60 knobs get 60 different values within 0 to 1; k = 17 gives 629 % 101
    // = 23, so 0.23.
    knob->setValue(static_cast<float>((k * 37) % 101) / 100.f);
    frame->addView(knob);
    // Overhang on each side that makes the labels at least 58 wide: 14 for size 30, 11 from size
    // 38 up.
    const ui::CCoord m = (std::max(size + 22, 58.0) - size) / 2;
    frame->addView(label(CRect(x - m, y + size + 1, x + size + m, y + size + 14),
                         std::to_string(k * 7) + " %", 10, palette::kText));
    frame->addView(label(CRect(x - m, y + size + 14, x + size + m, y + size + 27),
                         "KNOB " + std::to_string(k), 9, palette::kTextDim));
  }
  return frame;
}

void BM_GalleryRepaint(benchmark::State& state) {
  ui::CFrame* frame = buildFrame();
  ui::openOffscreen(*frame);
  ui::OffscreenWindow* window = ui::offscreenWindowOf(*frame);
  window->renderAll();  // font families are resolved once per process, not per repaint
  for (auto _ : state) {
    // Nothing changes between passes, so renderAll is what forces the full redraw.
    window->renderAll();
    benchmark::ClobberMemory();
  }
  frame->close();
}
BENCHMARK(BM_GalleryRepaint)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) {
  // As in the editor benchmarks: a fixed count for counting instructions by difference.
  const char* n = std::getenv("TINDRAL_BENCH_ITERATIONS");
  // Unset, non-numeric or non-positive values leave the count to the library.
  if (n && std::atoll(n) > 0) b->Iterations(std::atoll(n));
});

}  // namespace
}  // namespace Tindral::bench
