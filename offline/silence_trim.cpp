// Silence trimming of interleaved stereo frames.
#include "offline/silence_trim.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Tindral {

namespace {

// A NaN sample fails both comparisons and so counts as silence.
bool isSound(const float* frame) {
  return std::fabs(frame[0]) >= kSilenceThreshold || std::fabs(frame[1]) >= kSilenceThreshold;
}

}  // namespace

// Works in whole frames; a lone float at the end is dropped by the erase or the clear.
void trimSilence(std::vector<float>& frames, int32_t sampleRate, bool trimStart) {
  const size_t count = frames.size() / 2;
  size_t first = 0;
  if (trimStart) {
    while (first < count && !isSound(&frames[first * 2])) ++first;
  }
  size_t end = count;
  while (end > first && !isSound(&frames[(end - 1) * 2])) --end;
  // A twentieth of a second: 2400 frames at 48000 Hz, fewer if the sound ends sooner.
  const size_t tail = sampleRate > 0 ? static_cast<size_t>(sampleRate / 20) : 0;
  end = std::min(end + tail, count);
  if (end <= first) {
    frames.clear();
    return;
  }
  // The end goes first, while its index still counts from the original start.
  frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(end * 2), frames.end());
  frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(first * 2));
}

}  // namespace Tindral
