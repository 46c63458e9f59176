// 24-bit stereo WAV writing and silence trimming.
#include "app/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Tindral {

namespace {

constexpr float kSilenceThreshold = 0.0005f;
constexpr size_t kHeaderSize = 44;

bool isSound(const float* frame) {
  return std::fabs(frame[0]) >= kSilenceThreshold || std::fabs(frame[1]) >= kSilenceThreshold;
}

void putU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void putU32(uint8_t* at, uint32_t value) {
  putU16(at, value & 0xFFFF);
  putU16(at + 2, value >> 16);
}

// One float as a 24-bit sample: clamped, scaled in float, rounded half away from zero.
// A NaN (which no clamp can place) is written as silence rather than as undefined bits.
void putSample(uint8_t* at, float value) {
  float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
  const auto scaled = static_cast<int32_t>(std::round(clamped * 8388607.0f));
  const auto bits = static_cast<uint32_t>(scaled) & 0xFFFFFFu;
  at[0] = static_cast<uint8_t>(bits & 0xFF);
  at[1] = static_cast<uint8_t>((bits >> 8) & 0xFF);
  at[2] = static_cast<uint8_t>((bits >> 16) & 0xFF);
}

}  // namespace

void trimSilence(std::vector<float>& frames, int32_t sampleRate, bool trimStart) {
  const size_t count = frames.size() / 2;
  size_t first = 0;
  if (trimStart) {
    while (first < count && !isSound(&frames[first * 2])) ++first;
  }
  size_t end = count;
  while (end > first && !isSound(&frames[(end - 1) * 2])) --end;
  const size_t tail = sampleRate > 0 ? static_cast<size_t>(sampleRate / 20) : 0;
  end = std::min(end + tail, count);
  if (end <= first) {
    frames.clear();
    return;
  }
  frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(end * 2), frames.end());
  frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(first * 2));
}

bool writeWav(const std::filesystem::path& path, const std::vector<float>& frames, int32_t sampleRate,
              ExistingFile existing) {
  // Whole frames only: a trailing lone float would make the data disagree with its size.
  const uint64_t frameCount = frames.size() / 2;
  const uint64_t dataSize = frameCount * 6;
  if (sampleRate <= 0 || dataSize + 36 > std::numeric_limits<uint32_t>::max() ||
      static_cast<uint64_t>(sampleRate) * 6 > std::numeric_limits<uint32_t>::max()) {
    return false;  // the header's 32-bit fields cannot describe this file
  }
  const auto rate = static_cast<uint32_t>(sampleRate);

  uint8_t header[kHeaderSize];
  std::memcpy(header + 0, "RIFF", 4);
  putU32(header + 4, static_cast<uint32_t>(dataSize + 36));
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  putU32(header + 16, 16);
  putU16(header + 20, 1);
  putU16(header + 22, 2);
  putU32(header + 24, rate);
  putU32(header + 28, rate * 6);
  putU16(header + 32, 6);
  putU16(header + 34, 24);
  std::memcpy(header + 36, "data", 4);
  putU32(header + 40, static_cast<uint32_t>(dataSize));

  std::vector<uint8_t> samples(static_cast<size_t>(dataSize));
  for (size_t i = 0; i < frameCount * 2; ++i) putSample(&samples[i * 3], frames[i]);

  const std::string_view parts[] = {
      std::string_view(reinterpret_cast<const char*>(header), kHeaderSize),
      std::string_view(reinterpret_cast<const char*>(samples.data()), samples.size())};
  return writeFileSafely(path, parts, existing).ok;
}

}  // namespace Tindral
