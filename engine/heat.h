// Heat: a three-band saturation stage between the voices and the effects. Fourth-order
// crossovers split the signal, each band runs through its own curve with first-order
// antiderivative anti-aliasing, and the shaped sum is mixed with the dry signal.
#pragma once

#include <array>
#include <cstdint>

#include "engine/stage_params.h"
#include "engine/svf.h"
#include "model/params.h"

namespace Tindral {

// The static transfer curve of a band (no anti-aliasing, no memory), for displays.
// curve: 0 Tape, 1 Tube, 2 Hard clip, 3 Wavefold; any other value is Tape.
double heatCurve(int32_t curve, double drive, double x);

// The antiderivative of heatCurve (same curve numbering), the shaper's other half.
double heatAntiderivative(int32_t curve, double drive, double x);

// What Heat reads from the parameters, once per block.
struct HeatSettings {
  struct Band {
    HeatCurve curve = HeatCurve::Tape;
    double drive = 1.0;  // held to 1..24 where used
    double level = 1.0;
  };
  double mix = 0.0;  // below 0.001 (or not a number) Heat is bypassed
  double splitLowMid = 220.0;
  double splitMidHigh = 3200.0;
  std::array<Band, 3> bands{};  // low, mid, high

  static HeatSettings fromParams(const PlainValues& p);
};

class Heat {
 public:
  static constexpr int32_t kBands = 3;
  static constexpr int32_t kChunk = 64;  // frames per pass of the inner loops

  // In place, once per engine block. Audio thread only; allocates nothing. The two channels are independent;
  // each sample comes out exactly as a frame-by-frame pass over the left, then the right channel would give
  // it, whatever the inner loops' arrangement.
  void process(float* left, float* right, int32_t frames, const HeatSettings& settings, double sampleRate);

  // Zeroes every filter section and the shaper memory; the active flag is kept.
  void clear();

  bool active() const { return active_; }

 private:
  // The eight crossover sections of one channel and its three band shapers.
  struct Channel {
    Svf low1, low2;                   // low-pass twice at the low/mid split: the low band
    Svf rest1, rest2;                 // high-pass twice at the low/mid split: mid and high together
    Svf mid1, mid2;                   // low-pass twice at the mid/high split, on the rest
    Svf high1, high2;                 // high-pass twice at the mid/high split, on the rest
    std::array<double, kBands> x1{};  // previous shaper input
    std::array<double, kBands> f1{};  // antiderivative at x1, for the band's curve and drive
  };

  // Everything a block's frames read, computed once at the block start.
  struct BlockSetup {
    SvfCoefficients split1;
    SvfCoefficients split2;
    std::array<HeatCurve, kBands> curve{};
    std::array<double, kBands> drive{};
    std::array<float, kBands> gain{};
    float mix = 0.0f;
    bool avx2 = false;  // the ln cosh curves' exponentials and logarithms in AVX2 lanes
  };

  void processChunk(float* left, float* right, int32_t n, const BlockSetup& s);

  std::array<Channel, 2> channels_{};
  // Curve and drive the stored antiderivatives belong to; shaperValid_ false after a clear.
  std::array<HeatCurve, kBands> shaperCurve_{};
  std::array<double, kBands> shaperDrive_{};
  bool shaperValid_ = false;
  bool active_ = false;
};

}  // namespace Tindral
