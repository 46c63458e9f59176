// Repainting the display views: all nine with their values unchanged (a window expose), all
// nine drawn afresh (a preset load), and each kind alone after a change of what it reads.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bench/fixed_iterations.h"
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
    sound_ = values_;
    // Every parameter half its range away: every value a view reads differs.
    for (int32_t id = 0; id < kParamCount; ++id) {
      const double v = sound_.normalized(id) + 0.5;
      other_.setNormalized(id, v >= 1 ? v - 1 : v);
    }
    WavetableBank::instance();
    frame_ = new ui::CFrame(kDisplayBoardSize, nullptr);
    frame_->setBackgroundColor(palette::kBackground);
    addDisplayBoard(*frame_, &values_);
    ui::openOffscreen(*frame_);
    window_ = ui::offscreenWindowOf(*frame_);
    window_->renderAll();  // font families are resolved once per process, not per repaint
  }
  ~DisplayBoard() { frame_->close(); }

  // The chosen views repaint, after nothing changed, or after every parameter moved to
  // other values and back on the next call (two very different sounds in turn).
  enum class Change { None, Every };
  void repaint(size_t first, size_t last, Change change) {
    if (change == Change::Every) {
      flip_ = !flip_;
      values_ = flip_ ? other_ : sound_;
    }
    for (size_t i = first; i < last; ++i) frame_->getView(i)->invalid();
    window_->render();
  }
  // A parameter moves (as a host automating one does); the chosen views repaint.
  void repaintAfterMove(size_t first, size_t last, int32_t id) {
    flip_ = !flip_;
    values_.setNormalized(id, flip_ ? 0.3 : 0.7);
    for (size_t i = first; i < last; ++i) frame_->getView(i)->invalid();
    window_->render();
  }
  size_t viewCount() const { return frame_->getNbViews(); }

 private:
  ParamValues values_;
  ParamValues sound_, other_;
  ui::CFrame* frame_ = nullptr;
  ui::OffscreenWindow* window_ = nullptr;
  bool flip_ = false;
};

void BM_DisplaysRepaint(benchmark::State& state) {
  DisplayBoard board;
  for (auto _ : state) {
    board.repaint(0, board.viewCount(), DisplayBoard::Change::None);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisplaysRepaint)->Unit(benchmark::kMillisecond)->Apply(fixedIterations);

void BM_DisplaysDrawFresh(benchmark::State& state) {
  DisplayBoard board;
  for (auto _ : state) {
    board.repaint(0, board.viewCount(), DisplayBoard::Change::Every);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisplaysDrawFresh)->Unit(benchmark::kMillisecond)->Apply(fixedIterations);

// One view alone after a parameter it reads moved, in the board's order: wave A, wave B,
// reverb, delay, filter, amp envelope, mod envelope, LFO, Heat.
void BM_DisplaysRepaintOne(benchmark::State& state) {
  static constexpr int32_t kMoved[] = {ParamId::OscAPosition,  ParamId::OscBPosition, ParamId::ReverbSize,
                                       ParamId::DelayFeedback, ParamId::FilterCutoff, ParamId::AmpAttack,
                                       ParamId::ModAttack,     ParamId::LfoShape,     ParamId::HeatLowDrive};
  static const char* const kNames[] = {"WaveView A",  "WaveView B",  "ReverbView", "DelayView", "FilterView",
                                       "EnvView amp", "EnvView mod", "LfoView",    "HeatView"};
  DisplayBoard board;
  const auto index = static_cast<size_t>(state.range(0));
  state.SetLabel(kNames[index]);
  for (auto _ : state) {
    board.repaintAfterMove(index, index + 1, kMoved[index]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisplaysRepaintOne)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Tindral::bench
