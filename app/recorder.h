// The capture of a recording: the audio thread appends every block it plays while a
// recording runs; the window thread starts the recording and, on stop, takes the frames
// away to trim and save them. The buffer is reserved for the whole ten-minute limit when a
// recording starts (the system backs only the pages written), so the audio thread never
// allocates. Nor does it lock or wait: it marks itself busy while it appends, and the
// window thread, which touches the buffer only while no recording runs, waits for the mark
// to clear (a block at most) after clearing the flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tindral {

class Recorder {
 public:
  static constexpr int64_t kLimitSeconds = 600;
  // Room beyond the limit for the block that crosses it, which is appended whole.
  static constexpr int64_t kLimitSlackFrames = 16384;

  // --- window thread
  // Empties and reserves the buffer, zeroes the count, then sets the flag. False (and
  // not recording) when the memory for the buffer cannot be had.
  bool start(double sampleRate);
  // Clears the flag, waits for a block being appended to complete, then takes the buffer
  // (interleaved left, right) out.
  std::vector<float> stop();
  bool isRecording() const { return recording_.load(std::memory_order_acquire); }
  // Recorded frames / rate while recording (a rate below 2 counts as 1), else 0.
  double seconds(double sampleRate) const;
  uint64_t recordedFrames() const { return frames_.load(std::memory_order_acquire); }

  // --- audio thread
  // Appends the block when a recording runs and the buffer holds fewer frames than the
  // limit for this rate; never allocates, locks or waits.
  void append(const float* left, const float* right, int32_t frames, double sampleRate);

 private:
  // Returns once the audio thread is inside no append.
  void waitForAppend() const;

  std::atomic<bool> recording_{false};
  std::atomic<bool> appending_{false};
  std::atomic<uint64_t> frames_{0};
  std::vector<float> buffer_;
};

}  // namespace Tindral
