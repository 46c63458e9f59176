// The editor over a real controller, offscreen: opening it up to its first complete paint,
// one refresh in which one parameter changed (its knob, its value text and the displays
// repainted), and a full repaint of the 1000 x 640 window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/source/fobject.h"
#include "bench/fixed_iterations.h"
#include "editor/editor_context.h"
#include "editor/zel_editor.h"
#include "model/params.h"
#include "plugin/controller.h"
#include "ui/frame.h"
#include "ui/offscreen_window.h"

namespace Tindral::bench {
namespace {

using namespace Steinberg;

// A controller as a host has it after start, with presets looked up in an empty home
// folder so the machine's own presets do not change the figures.
class EditorBench {
 public:
  EditorBench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tindral-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
      home_ = pattern;
      ::setenv("HOME", home_.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    }
    controller_ = owned(new Controller());
    controller_->initialize(nullptr);
    controller_->loadPreset(5);  // a sound with more on screen than Init
  }
  ~EditorBench() {
    controller_->terminate();
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
  }

  Controller& controller() { return *controller_; }
  IPtr<ZelEditor> newEditor() {
    return owned(new ZelEditor(*controller_, EditorContext{}, controller_.get()));
  }

 private:
  std::string home_;
  IPtr<Controller> controller_;
};

ui::OffscreenWindow* openOffscreen(ZelEditor& editor) {
  if (!editor.open(nullptr, ui::PlatformType::kOffscreen)) return nullptr;
  return ui::offscreenWindowOf(*editor.getFrame());
}

void BM_EditorOpen(benchmark::State& state) {
  EditorBench bench;
  auto editor = bench.newEditor();
  for (auto _ : state) {
    ui::OffscreenWindow* window = openOffscreen(*editor);
    if (!window) {
      state.SkipWithError("the editor did not open");
      break;
    }
    window->render();  // the first complete paint: everything is invalid after opening
    benchmark::DoNotOptimize(window->pixel(500, 320));
    state.PauseTiming();
    editor->close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->Apply(fixedIterations);

// The argument is the page shown; one of its knobs is automated. The displays of the page
// repaint with it: page 0 shows six of them, page 1 two, page 2 one, page 3 none.
void BM_EditorRefresh(benchmark::State& state) {
  constexpr int32_t kAutomated[] = {ParamId::FilterCutoff, ParamId::DelayFeedback, ParamId::HeatMix,
                                    ParamId::Glide};
  const auto page = static_cast<int32_t>(state.range(0));
  EditorBench bench;
  auto editor = bench.newEditor();
  ui::OffscreenWindow* window = openOffscreen(*editor);
  if (!window) return state.SkipWithError("the editor did not open");
  editor->selectTab(page);
  window->renderAll();
  const auto id = static_cast<Vst::ParamID>(kAutomated[page]);
  double value = 0.3;
  for (auto _ : state) {
    // Host automation of one parameter: its notice, then the repaint of what it changed.
    value = value == 0.3 ? 0.7 : 0.3;
    bench.controller().setParamNormalized(id, value);
    window->render();
  }
  editor->close();
}
BENCHMARK(BM_EditorRefresh)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Apply(fixedIterations);

// The argument is the page shown.
void BM_EditorRepaint(benchmark::State& state) {
  EditorBench bench;
  auto editor = bench.newEditor();
  ui::OffscreenWindow* window = openOffscreen(*editor);
  if (!window) return state.SkipWithError("the editor did not open");
  editor->selectTab(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    window->renderAll();
    benchmark::DoNotOptimize(window->pixel(500, 320));
  }
  editor->close();
}
BENCHMARK(BM_EditorRepaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Apply(fixedIterations);

}  // namespace
}  // namespace Tindral::bench
