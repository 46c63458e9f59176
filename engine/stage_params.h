// Names for the parameter values the engine's stages read: the offsets of an oscillator's
// and a Heat band's parameters from the first of them, and the choices of the filter type,
// the LFO shape and the Heat curves, each with the rule that makes any stored value safe.
#pragma once

#include <cstdint>

#include "model/params.h"

namespace Tindral {

// An oscillator's parameters, from its first (ParamId::OscAOn or ParamId::OscBOn).
namespace OscParam {
inline constexpr int32_t On = 0, Wavetable = 1, Position = 2, Level = 3, Octave = 4, Semitone = 5, Fine = 6,
                         Unison = 7, Detune = 8, Stereo = 9, kCount = 10;
}  // namespace OscParam
static_assert(ParamId::OscAOn + OscParam::Wavetable == ParamId::OscAWavetable &&
              ParamId::OscAOn + OscParam::Stereo == ParamId::OscAStereo);
static_assert(ParamId::OscBOn + OscParam::Wavetable == ParamId::OscBWavetable &&
              ParamId::OscBOn + OscParam::Stereo == ParamId::OscBStereo);
static_assert(ParamId::OscBOn - ParamId::OscAOn == OscParam::kCount);

// A Heat band's parameters, from its curve (ParamId::HeatLowCurve + band x kCount).
namespace HeatBandParam {
inline constexpr int32_t Curve = 0, Drive = 1, Level = 2, kCount = 3;
}  // namespace HeatBandParam
static_assert(ParamId::HeatLowCurve + HeatBandParam::Level == ParamId::HeatLowLevel);
static_assert(ParamId::HeatLowCurve + HeatBandParam::kCount == ParamId::HeatMidCurve &&
              ParamId::HeatMidCurve + HeatBandParam::kCount == ParamId::HeatHighCurve &&
              ParamId::HeatHighCurve + HeatBandParam::Level == ParamId::HeatHighLevel);

enum class FilterMode : int32_t { LowPass12 = 0, LowPass24 = 1, BandPass = 2, HighPass = 3 };
enum class LfoWaveform : int32_t { Sine = 0, Triangle = 1, SawDown = 2, Square = 3, Random = 4 };
enum class HeatCurve : int32_t { Tape = 0, Tube = 1, HardClip = 2, Wavefold = 3 };

// A stored value truncated towards zero. setParam never clamps, so the value may be
// anything: NaN gives 0, and the range is held well inside int32 first (a plain cast of
// NaN or of a value beyond the range is undefined).
inline int32_t truncatedValue(double v) {
  if (v != v) return 0;
  return static_cast<int32_t>(v < -1.0e9 ? -1.0e9 : (v > 1.0e9 ? 1.0e9 : v));
}

// Any truncated value other than 1, 2 or 3 is the 12 dB low-pass.
inline FilterMode filterModeOf(double stored) {
  const int32_t t = truncatedValue(stored);
  return t >= 1 && t <= 3 ? static_cast<FilterMode>(t) : FilterMode::LowPass12;
}

// Any truncated value other than 1 to 4 is the sine.
inline LfoWaveform lfoWaveformOf(double stored) {
  const int32_t s = truncatedValue(stored);
  return s >= 1 && s <= 4 ? static_cast<LfoWaveform>(s) : LfoWaveform::Sine;
}

// Held to 0..3 (Wavefold from 3 up, Tape below 1 and for NaN).
inline HeatCurve heatCurveOf(double stored) {
  return stored >= 3.0
             ? HeatCurve::Wavefold
             : (stored >= 1.0 ? static_cast<HeatCurve>(static_cast<int32_t>(stored)) : HeatCurve::Tape);
}

}  // namespace Tindral
