// Starting, capturing and stopping a recording.
#include "app/recorder.h"

#include <algorithm>
#include <new>
#include <thread>

namespace Tindral {

namespace {

int64_t limitFrames(double sampleRate) {
  return static_cast<int64_t>(std::max(1.0, sampleRate)) * Recorder::kLimitSeconds;
}

}  // namespace

void Recorder::waitForAppend() const {
  while (appending_.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

bool Recorder::start(double sampleRate) {
  if (isRecording()) return true;
  // No recording runs, so an append under way touches nothing; none starts meanwhile.
  waitForAppend();
  buffer_.clear();
  try {
    buffer_.reserve(static_cast<size_t>(limitFrames(sampleRate) + kLimitSlackFrames) * 2);
  } catch (const std::bad_alloc&) {
    buffer_ = std::vector<float>();
    return false;
  }
  frames_.store(0, std::memory_order_release);
  recording_.store(true, std::memory_order_release);
  return true;
}

std::vector<float> Recorder::stop() {
  recording_.store(false, std::memory_order_seq_cst);
  // The audio thread marks itself busy before it reads the flag, so once the mark is
  // clear here it either finished its block or saw the flag down and left the buffer.
  waitForAppend();
  std::vector<float> frames;
  frames.swap(buffer_);
  return frames;
}

double Recorder::seconds(double sampleRate) const {
  if (!isRecording()) return 0.0;
  return static_cast<double>(recordedFrames()) / (sampleRate < 2 ? 1.0 : sampleRate);
}

void Recorder::append(const float* left, const float* right, int32_t frames, double sampleRate) {
  if (frames <= 0 || !recording_.load(std::memory_order_relaxed)) return;
  appending_.store(true, std::memory_order_seq_cst);
  // Read again after the mark: a stop that cleared the flag meanwhile may be taking the
  // buffer away.
  if (recording_.load(std::memory_order_seq_cst) &&
      static_cast<int64_t>(buffer_.size() / 2) < limitFrames(sampleRate)) {
    // Never past the reserved room, so the vector never reallocates here.
    const size_t room = (buffer_.capacity() - buffer_.size()) / 2;
    const size_t count = std::min(static_cast<size_t>(frames), room);
    for (size_t i = 0; i < count; ++i) {
      buffer_.push_back(left[i]);
      buffer_.push_back(right[i]);
    }
    frames_.fetch_add(count, std::memory_order_acq_rel);
  }
  appending_.store(false, std::memory_order_release);
}

}  // namespace Tindral
