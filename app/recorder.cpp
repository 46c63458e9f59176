// Starting, capturing and stopping a take.
#include "app/recorder.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <thread>

namespace Tindral {

void Recorder::waitForAppend() const {
  while (appending_.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

bool Recorder::start(double sampleRate) {
  if (isRecording()) return true;
  // No recording runs, so an append under way touches nothing; none starts meanwhile.
  waitForAppend();
  try {
    ring_.allocate(static_cast<size_t>(std::ceil(std::max(1.0, sampleRate) * kRingSeconds)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  frames_.store(0, std::memory_order_release);
  dropped_.store(0, std::memory_order_release);
  recording_.store(true, std::memory_order_release);
  return true;
}

void Recorder::stop() {
  recording_.store(false, std::memory_order_seq_cst);
  // The audio thread marks itself busy before it reads the flag, so once the mark is
  // clear here it either finished its block or saw the flag down and left the ring.
  waitForAppend();
}

double Recorder::seconds(double sampleRate) const {
  if (!isRecording()) return 0.0;
  return static_cast<double>(recordedFrames()) / (sampleRate < 2 ? 1.0 : sampleRate);
}

void Recorder::append(const float* left, const float* right, int32_t frames, double /*sampleRate*/) {
  if (frames <= 0 || !recording_.load(std::memory_order_relaxed)) return;
  appending_.store(true, std::memory_order_seq_cst);
  // Read again after the mark: a stop that cleared the flag meanwhile is ending the take.
  if (recording_.load(std::memory_order_seq_cst)) {
    const auto count = static_cast<size_t>(frames);
    const size_t pushed = ring_.push(left, right, count);
    if (pushed < count) dropped_.fetch_add(count - pushed, std::memory_order_acq_rel);
    frames_.fetch_add(count, std::memory_order_acq_rel);
  }
  appending_.store(false, std::memory_order_release);
}

}  // namespace Tindral
