// Heat stage: block-start settings, the crossover split, the four curves with their
// antiderivatives, and the anti-aliased shaper.
#include "engine/heat.h"

#include <cmath>

#include "engine/fast_exp.h"
#include "engine/fast_log1p.h"
#include "engine/voice_kernels_avx2.h"
#include "model/params.h"

namespace Tindral {

namespace {

constexpr double kLn2 = 0.6931471805599453;
constexpr float kButterworthDamping = 1.4142135f;  // sqrt(2): two sections form a Linkwitz-Riley slope
constexpr double kMidpointThreshold = 0.00001;

// ln cosh u without overflow for large |u|; exp(-2|u|) lies in 0..1, where fastLog1pUnit holds.
inline double lnCosh(double u) {
  const double a = std::fabs(u);
  return a + fastLog1pUnit(fastExpNonPositive(-2.0 * a)) - kLn2;
}

// Tube drives negative half-waves 35 % less.
inline double tubeSlope(double drive, double x) {
  return x > 0.0 ? drive : 0.65 * drive;
}

// f: the curve itself.
inline double curveValue(HeatCurve curve, double d, double x) {
  switch (curve) {
    case HeatCurve::Tube: {
      const double a = tubeSlope(d, x);
      return 0.92 * std::tanh(a * x);
    }
    case HeatCurve::HardClip: {
      const double y = 0.55 * d * x;
      return y < -1.0 ? -1.0 : (y > 1.0 ? 1.0 : y);
    }
    case HeatCurve::Wavefold:
      return std::sin(0.9 * d * x);
    case HeatCurve::Tape:
      break;
  }
  return std::tanh(d * x);
}

// F: the antiderivative of curveValue.
inline double curveIntegral(HeatCurve curve, double d, double x) {
  switch (curve) {
    case HeatCurve::Tube: {
      const double a = tubeSlope(d, x);
      return 0.92 * lnCosh(a * x) / a;
    }
    case HeatCurve::HardClip: {
      const double c = 0.55 * d;
      return std::fabs(c * x) <= 1.0 ? 0.5 * c * (x * x) : std::fabs(x) - 0.5 / c;
    }
    case HeatCurve::Wavefold: {
      const double c = 0.9 * d;
      return -std::cos(c * x) / c;
    }
    case HeatCurve::Tape:
      break;
  }
  return lnCosh(d * x) / d;
}

// f[i] = curveIntegral(kCurve, d, x[i]) for i < n, to the same bits. The ln cosh curves
// split into passes: the arguments, then the exponentials and the logarithms in vector
// lanes, then the sums in curveIntegral's order.
template <HeatCurve kCurve>
void integrals(bool avx2, double d, const double* x, double* f, int32_t n) {
  if constexpr (kCurve == HeatCurve::Tube || kCurve == HeatCurve::Tape) {
    double slope[Heat::kChunk];
    double u[Heat::kChunk];
    double e[Heat::kChunk];
    for (int32_t i = 0; i < n; ++i) {
      slope[i] = kCurve == HeatCurve::Tube ? tubeSlope(d, x[i]) : d;
      u[i] = std::fabs(slope[i] * x[i]);
      e[i] = -2.0 * u[i];
    }
    const int32_t done = avx2 ? voiceKernels::avx2::log1pOfExp(e, n) : 0;
    fastExpNonPositive(e + done, e + done, n - done);
    fastLog1pUnit(e + done, e + done, n - done);
    for (int32_t i = 0; i < n; ++i) {
      const double c = u[i] + e[i] - kLn2;
      f[i] = kCurve == HeatCurve::Tube ? 0.92 * c / slope[i] : c / d;
    }
  } else {
    for (int32_t i = 0; i < n; ++i) f[i] = curveIntegral(kCurve, d, x[i]);
  }
}

// The first-order antiderivative shaper over a run of one band's samples: each output is
// the mean of the curve over the step from the previous input to this one, or the curve at
// the midpoint when the step is too small for the difference quotient to be accurate.
// It runs as separate passes: the antiderivatives do not depend on one another, so their
// transcendental functions overlap instead of waiting on the shaper's memory, and the
// quotients then run in vector lanes; the rare midpoint cases are mended afterwards. Every
// value is computed exactly as a frame-by-frame loop would compute it.
template <HeatCurve kCurve>
void shapeRun(bool avx2, double d, const float* in, float* out, int32_t n, double& x1State, double& f1State) {
  double x[Heat::kChunk + 1];
  double f[Heat::kChunk + 1];
  double y[Heat::kChunk];
  x[0] = x1State;
  f[0] = f1State;
  for (int32_t i = 0; i < n; ++i) x[i + 1] = static_cast<double>(in[i]);
  integrals<kCurve>(avx2, d, x + 1, f + 1, n);
  for (int32_t i = 0; i < n; ++i) y[i] = (f[i + 1] - f[i]) / (x[i + 1] - x[i]);
  for (int32_t i = 0; i < n; ++i) {
    if (!(std::fabs(x[i + 1] - x[i]) > kMidpointThreshold))
      y[i] = curveValue(kCurve, d, (x[i + 1] + x[i]) / 2.0);
  }
  for (int32_t i = 0; i < n; ++i) out[i] = static_cast<float>(y[i]);
  x1State = x[n];
  f1State = f[n];
}

void shape(bool avx2, HeatCurve curve, double d, const float* in, float* out, int32_t n, double& x1,
           double& f1) {
  switch (curve) {
    case HeatCurve::Tube:
      shapeRun<HeatCurve::Tube>(avx2, d, in, out, n, x1, f1);
      break;
    case HeatCurve::HardClip:
      shapeRun<HeatCurve::HardClip>(avx2, d, in, out, n, x1, f1);
      break;
    case HeatCurve::Wavefold:
      shapeRun<HeatCurve::Wavefold>(avx2, d, in, out, n, x1, f1);
      break;
    case HeatCurve::Tape:
      shapeRun<HeatCurve::Tape>(avx2, d, in, out, n, x1, f1);
      break;
  }
}

// Holds v in lo..hi; a value that is not a number goes to lo.
inline double hold(double v, double lo, double hi) {
  return v > lo ? (v < hi ? v : hi) : lo;
}

// Heat's crossovers are tuned with pi cut to 15 significant digits (not the double nearest
// pi that the voice filter uses) and multiply by the reciprocal of the rate rather than
// dividing. Both are deliberate: this exact form fixes the split coefficients, and with
// them every Heat render, to the bit; "tidying" either one moves the output.
constexpr double kSplitPi = 3.14159265358979;

SvfCoefficients splitCoefficients(double hz, double sampleRate) {
  const float g = static_cast<float>(std::tan(hz * kSplitPi * (1.0 / sampleRate)));
  return SvfCoefficients::fromG(g, kButterworthDamping);
}

// The public functions number the curves; any number but 1, 2 or 3 is Tape.
HeatCurve numberedCurve(int32_t curve) {
  return curve >= 1 && curve <= 3 ? static_cast<HeatCurve>(curve) : HeatCurve::Tape;
}

}  // namespace

double heatCurve(int32_t curve, double drive, double x) {
  return curveValue(numberedCurve(curve), drive, x);
}

double heatAntiderivative(int32_t curve, double drive, double x) {
  return curveIntegral(numberedCurve(curve), drive, x);
}

HeatSettings HeatSettings::fromParams(const PlainValues& p) {
  HeatSettings s;
  s.mix = p[ParamId::HeatMix];
  s.splitLowMid = p[ParamId::HeatSplitLowMid];
  s.splitMidHigh = p[ParamId::HeatSplitMidHigh];
  for (int32_t b = 0; b < Heat::kBands; ++b) {
    const int32_t first = ParamId::HeatLowCurve + HeatBandParam::kCount * b;
    s.bands[b] = {heatCurveOf(p[first + HeatBandParam::Curve]), p[first + HeatBandParam::Drive],
                  p[first + HeatBandParam::Level]};
  }
  return s;
}

void Heat::clear() {
  channels_ = {};
  shaperValid_ = false;  // the next block start sets each antiderivative to F(0)
}

void Heat::process(float* left, float* right, int32_t frames, const HeatSettings& settings,
                   double sampleRate) {
  const float mix = static_cast<float>(settings.mix);
  if (!(mix >= 0.001)) {  // also catches a value that is not a number
    active_ = false;
    return;
  }
  if (!active_) {
    clear();
    active_ = true;
  }

  BlockSetup s;
  s.mix = mix;
  s.avx2 = voiceKernels::bestKernelSet() == voiceKernels::KernelSet::Avx2;
  const double nyquistGuard = 0.45 * sampleRate;
  const double lowMid = settings.splitLowMid;
  const double midHigh = settings.splitMidHigh;
  const double f1 = hold(lowMid, 20.0, nyquistGuard);
  const double f2 = hold(1.5 * lowMid > midHigh ? 1.5 * lowMid : midHigh, 20.0, nyquistGuard);
  s.split1 = splitCoefficients(f1, sampleRate);
  s.split2 = splitCoefficients(f2, sampleRate);

  for (int32_t b = 0; b < kBands; ++b) {
    const HeatSettings::Band& band = settings.bands[b];
    s.curve[b] = band.curve;
    s.drive[b] = hold(band.drive, 1.0, 24.0);
    s.gain[b] = static_cast<float>(band.level / (std::log10(s.drive[b] + 1.0) + 0.6));
    // The stored antiderivative must belong to the curve and drive now in use, or the next
    // difference quotient divides their mismatch by one small step: a full-scale click.
    if (!shaperValid_ || s.curve[b] != shaperCurve_[b] || s.drive[b] != shaperDrive_[b]) {
      for (Channel& ch : channels_) ch.f1[b] = curveIntegral(s.curve[b], s.drive[b], ch.x1[b]);
      shaperCurve_[b] = s.curve[b];
      shaperDrive_[b] = s.drive[b];
    }
  }
  shaperValid_ = true;

  for (int32_t start = 0; start < frames; start += kChunk) {
    const int32_t n = frames - start < kChunk ? frames - start : kChunk;
    processChunk(left + start, right + start, n, s);
  }
}

// Both channels go through the crossover side by side (they are independent, so the order of
// the arithmetic within each channel is unchanged), then each band of each channel through
// its shaper, then the bands are summed and mixed with the dry input.
void Heat::processChunk(float* left, float* right, int32_t n, const BlockSetup& s) {
  float bands[2][kBands][kChunk];
  {
    Channel& l = channels_[0];
    Channel& r = channels_[1];
    // Stage lanes: left, right, left, right. Stages 1 and 2 are the low band's low-passes
    // (lanes 0, 1) and the rest's high-passes (lanes 2, 3) at the first split; stages 3 and 4
    // the mid band's low-passes and the high band's high-passes at the second split.
    SvfLanes st[4] = {
        SvfLanes::load(l.low1, r.low1, l.rest1, r.rest1),
        SvfLanes::load(l.low2, r.low2, l.rest2, r.rest2),
        SvfLanes::load(l.mid1, r.mid1, l.high1, r.high1),
        SvfLanes::load(l.mid2, r.mid2, l.high2, r.high2),
    };
    const SvfLaneCoefficients c1 = SvfLaneCoefficients::all(s.split1);
    const SvfLaneCoefficients c2 = SvfLaneCoefficients::all(s.split2);
    for (int32_t i = 0; i < n; ++i) {
      SvfVector low, band, high;
      low = st[0].tick(SvfVector{left[i], right[i], left[i], right[i]}, c1, band, high);
      low = st[1].tick(__builtin_shufflevector(low, high, 0, 1, 6, 7), c1, band, high);
      const SvfVector split = __builtin_shufflevector(low, high, 0, 1, 6, 7);  // low L, low R, rest L, rest R
      low = st[2].tick(__builtin_shufflevector(split, split, 2, 3, 2, 3), c2, band, high);
      low = st[3].tick(__builtin_shufflevector(low, high, 0, 1, 6, 7), c2, band, high);
      bands[0][0][i] = split[0];
      bands[1][0][i] = split[1];
      bands[0][1][i] = low[0];
      bands[1][1][i] = low[1];
      bands[0][2][i] = high[2];
      bands[1][2][i] = high[3];
    }
    st[0].store(l.low1, r.low1, l.rest1, r.rest1);
    st[1].store(l.low2, r.low2, l.rest2, r.rest2);
    st[2].store(l.mid1, r.mid1, l.high1, r.high1);
    st[3].store(l.mid2, r.mid2, l.high2, r.high2);
  }
  float shaped[kBands][kChunk];
  float* io[2] = {left, right};
  const float mix = s.mix;
  const float dry = 1.0f - mix;
  for (int32_t c = 0; c < 2; ++c) {
    Channel& ch = channels_[c];
    for (int32_t b = 0; b < kBands; ++b)
      shape(s.avx2, s.curve[b], s.drive[b], bands[c][b], shaped[b], n, ch.x1[b], ch.f1[b]);
    float* out = io[c];
    for (int32_t i = 0; i < n; ++i) {
      float sum = 0.0f;
      sum += shaped[0][i] * s.gain[0];
      sum += shaped[1][i] * s.gain[1];
      sum += shaped[2][i] * s.gain[2];
      out[i] = sum * 0.9f * mix + dry * out[i];
    }
  }
}

}  // namespace Tindral
