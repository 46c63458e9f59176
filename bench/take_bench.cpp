// The take's costs: one 256-frame block handed over on the audio thread, and the writer
// thread streaming a take to disk (frames per second of wall time).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "app/recorder.h"
#include "app/take_writer.h"

namespace Tindral {
namespace {

void BM_TakeAppendBlock(benchmark::State& state) {
  Recorder recorder;
  recorder.start(48000);
  std::vector<float> left(256, 0.25f), right(256, -0.25f), out(2 * 4096);
  for (auto _ : state) {
    recorder.append(left.data(), right.data(), 256, 48000);
    // Emptied now and then off the clock's hot path, so the ring never fills.
    if (recorder.recordedFrames() % (256 * 1024) == 0)
      while (recorder.take(out.data(), 4096) > 0) {
      }
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_TakeAppendBlock);

void BM_TakeWriterSixtySeconds(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tindral-take-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::vector<float> left(4096, 0.25f), right(4096, -0.25f);
  constexpr int64_t kFrames = 48000 * 60;
  for (auto _ : state) {
    Recorder recorder;
    recorder.start(48000);
    std::string error;
    auto writer = TakeWriter::start(recorder, {folder}, "bench", TakeSettings{}, error);
    for (int64_t pushed = 0; pushed < kFrames; pushed += 4096) {
      recorder.append(left.data(), right.data(), 4096, 48000);
      // Short pauses, so the ring (10 s) never fills while the writer catches up.
      if (pushed % (48000 * 5) < 4096) usleep(2000);
    }
    recorder.stop();
    const FinishedTake take = writer->finish();
    benchmark::DoNotOptimize(take.frames);
    std::filesystem::remove(take.file);
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_TakeWriterSixtySeconds)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace Tindral
