// Repainting the display views after a parameter change, as the editor does on every
// change it sees: all of them together, and each kind alone for its share.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/displays/display_layout.h"
#include "editor/palette.h"
#include "editor/param_values.h"
#include "engine/wavetable_bank.h"
#include "model/factory_presets.h"
#include "ui/frame.h"
#include "ui/offscreen_window.h"

namespace Tindral::bench {
namespace {

// The nine views of the board at the editor's sizes, over a busy sound (both oscillators
// on, Heat on) so that every picture draws all it can.
class DisplayBoard {
 public:
  DisplayBoard() {
    for (const FactoryPreset& preset : factoryPresets())
      if (std::string_view(preset.name) == "Heat Reese") values_ = ParamValues(preset);
    WavetableBank::instance();
    frame_ = new ui::CFrame(kDisplayBoardSize, nullptr);
    frame_->setBackgroundColor(palette::kBackground);
    addDisplayBoard(*frame_, &values_);
    ui::openOffscreen(*frame_);
    window_ = ui::offscreenWindowOf(*frame_);
    window_->renderAll();  // font families are resolved once per process, not per repaint
  }
  ~DisplayBoard() { frame_->close(); }

  // A parameter moves (as a host automating the cutoff does); the chosen views repaint.
  void repaint(size_t first, size_t last) {
    flip_ = !flip_;
    values_.setNormalized(ParamId::FilterCutoff, flip_ ? 0.6 : 0.62);
    for (size_t i = first; i < last; ++i) frame_->getView(i)->invalid();
    window_->render();
  }
  size_t viewCount() const { return frame_->getNbViews(); }

 private:
  ParamValues values_;
  ui::CFrame* frame_ = nullptr;
  ui::OffscreenWindow* window_ = nullptr;
  bool flip_ = false;
};

void BM_DisplaysRepaint(benchmark::State& state) {
  DisplayBoard board;
  for (auto _ : state) {
    board.repaint(0, board.viewCount());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisplaysRepaint)->Unit(benchmark::kMillisecond);

// One view alone, in the board's order: wave A, wave B, reverb, delay, filter, amp
// envelope, mod envelope, LFO, Heat.
void BM_DisplaysRepaintOne(benchmark::State& state) {
  static const char* const kNames[] = {"WaveView A",  "WaveView B",  "ReverbView", "DelayView", "FilterView",
                                       "EnvView amp", "EnvView mod", "LfoView",    "HeatView"};
  DisplayBoard board;
  const auto index = static_cast<size_t>(state.range(0));
  state.SetLabel(kNames[index]);
  for (auto _ : state) {
    board.repaint(index, index + 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisplaysRepaintOne)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Tindral::bench
