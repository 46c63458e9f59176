// The capture of a take: while a recording runs, the audio thread hands every block it
// plays to the take's writer thread through a lock-free ring (TakeRing) sized for seconds,
// so a disk that stalls for a moment loses nothing; what does not fit is counted as lost,
// never waited for. The window thread starts and stops the capture. The audio thread never
// allocates, locks or waits: it marks itself busy while it appends, and the window thread,
// which touches the ring only while no recording runs, waits for the mark to clear (a
// block at most) after clearing the flag.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/take_ring.h"

namespace Tindral {

class Recorder {
 public:
  // Seconds of frames the ring holds for a writer that falls behind.
  static constexpr double kRingSeconds = 10;

  // --- window thread
  // Sizes and empties the ring (allocated only when the rate needs more room than it has),
  // zeroes the counts, then sets the flag. False (and not recording) when the memory for
  // the ring cannot be had.
  bool start(double sampleRate);
  // Clears the flag and waits for a block being appended to complete; the writer then
  // finds every frame of the take in the ring.
  void stop();
  bool isRecording() const { return recording_.load(std::memory_order_acquire); }
  // Frames played since the start / rate while recording (a rate below 2 counts as 1),
  // else 0.
  double seconds(double sampleRate) const;
  // Frames played while recording, those the ring had no room for included.
  uint64_t recordedFrames() const { return frames_.load(std::memory_order_acquire); }
  uint64_t droppedFrames() const { return dropped_.load(std::memory_order_acquire); }
  size_t ringCapacityFrames() const { return ring_.capacityFrames(); }
  size_t framesWaiting() const { return ring_.waitingFrames(); }

  // --- writer thread
  // Up to maxFrames frames of the take (interleaved left, right); 0 when none are waiting.
  size_t take(float* interleaved, size_t maxFrames) { return ring_.pop(interleaved, maxFrames); }

  // --- audio thread
  // Hands the block over when a recording runs; never allocates, locks or waits. The
  // rate is the device's; the take keeps the rate it started with.
  void append(const float* left, const float* right, int32_t frames, double sampleRate);

 private:
  // Returns once the audio thread is inside no append.
  void waitForAppend() const;

  std::atomic<bool> recording_{false};
  std::atomic<bool> appending_{false};
  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> dropped_{0};
  TakeRing ring_;
};

}  // namespace Tindral
