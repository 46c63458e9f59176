// writeInterleaved: one loop per format, so the per-sample switch stays out of the loop.
#include "platform/sample_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tindral::platform {

namespace {

float clampUnit(float s) {
  return std::clamp(s, -1.0f, 1.0f);  // NaN passes through std::clamp; handled by callers
}

// The store callable must write exactly sampleBytes bytes, because the output pointer advances by
// that amount after each sample.
template <typename Store>
void writeFrames(const float* left, const float* right, uint32_t frames, int32_t channels, unsigned char* out,
                 size_t sampleBytes, Store store) {
  for (uint32_t i = 0; i < frames; ++i) {
    float l = left[i];
    float r = right[i];
    // Halving the sum keeps two full-scale inputs within range: 1.0 and 0.5 give 0.75.
    if (channels == 1) l = r = (l + r) * 0.5f;
    store(out, l);
    out += sampleBytes;
    if (channels >= 2) {
      store(out, r);
      out += sampleBytes;
    }
    // Zeros go through store as well, so silence is written in the device's format; with 6
    // channels this adds four samples per frame.
    for (int32_t c = 2; c < channels; ++c) {
      store(out, 0.0f);
      out += sampleBytes;
    }
  }
}

}  // namespace

int16_t toInt16Sample(float sample) {
  if (std::isnan(sample)) return 0;
  // The scale is symmetric, so -1 gives -32767 and -32768 is never produced; 0.5 gives 16383.5,
  // which rounds to 16384.
  return static_cast<int16_t>(std::lround(clampUnit(sample) * 32767.0f));
}

int32_t toInt24Sample(float sample) {
  if (std::isnan(sample)) return 0;
  return static_cast<int32_t>(std::lround(clampUnit(sample) * 8388607.0f));
}

int32_t toInt32Sample(float sample) {
  if (std::isnan(sample)) return 0;
  // The product needs double: float would round 2147483647 up to 2147483648, and a full-scale
  // sample would then overflow int32_t.
  return static_cast<int32_t>(std::llround(static_cast<double>(clampUnit(sample)) * 2147483647.0));
}

void writeInterleaved(const float* left, const float* right, uint32_t frames, int32_t channels,
                      SampleFormat format, void* window) {
  if (channels < 1 || !window) return;
  auto* out = static_cast<unsigned char*>(window);
  switch (format) {
    case SampleFormat::kFloat32:
      writeFrames(left, right, frames, channels, out, 4,
                  [](unsigned char* p, float s) { std::memcpy(p, &s, 4); });
      break;
    case SampleFormat::kInt32:
      writeFrames(left, right, frames, channels, out, 4, [](unsigned char* p, float s) {
        int32_t v = toInt32Sample(s);
        std::memcpy(p, &v, 4);
      });
      break;
    case SampleFormat::kInt24Packed:
      writeFrames(left, right, frames, channels, out, 3, [](unsigned char* p, float s) {
        // The low three bytes go out lowest first, whatever the host's byte order. The dropped top
        // byte only repeats the sign: -8388607 is 0xFF800001 and is stored as 01 00 80.
        auto v = static_cast<uint32_t>(toInt24Sample(s));
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
        p[2] = static_cast<unsigned char>(v >> 16);
      });
      break;
    case SampleFormat::kInt16:
      writeFrames(left, right, frames, channels, out, 2, [](unsigned char* p, float s) {
        int16_t v = toInt16Sample(s);
        std::memcpy(p, &v, 2);
      });
      break;
    case SampleFormat::kOther:
      break;
  }
}

}  // namespace Tindral::platform
