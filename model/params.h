// The table of the 72 sound parameters and the rules that convert a value between its
// normalized form (0..1, what hosts, presets and state streams carry) and its plain form
// (the parameter's own unit, what the engine sees), and to and from display text.
// Everything here is constant data or a pure function: safe on any thread, the audio
// thread included (toPlain / toNormalized allocate nothing).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tindral {

enum class ParamKind : int32_t {
  Linear = 0,
  Log = 1,
  Integer = 2,
  Choice = 3,
  Percent = 4,
  BipolarPercent = 5,
};

struct ParamSpec {
  int32_t id;
  const char* name;
  const char* shortName;
  const char* unit;  // "" when the parameter has none
  ParamKind kind;
  double minValue;
  double maxValue;
  double defaultValue;
  const char* const* choices;  // nullptr for kinds other than Choice
  int32_t choiceCount;         // 0 for kinds other than Choice
  bool performance;            // Pitch Bend, Mod Wheel, Sustain Pedal
};

inline constexpr int32_t kParamCount = 72;
extern const ParamSpec kParamSpecs[kParamCount];

// Every parameter's value, indexed by id: normalized (0..1, as hosts and presets carry
// them) or plain (each parameter's own unit, what the engine reads). Same shape, two roles.
using NormalizedValues = std::array<double, kParamCount>;
using PlainValues = std::array<double, kParamCount>;

// Ids by name, for code that addresses one parameter. Ids never change.
namespace ParamId {
// clang-format off
enum : int32_t {
  OscAOn = 0, OscAWavetable, OscAPosition, OscALevel, OscAOctave, OscASemitone, OscAFine,
  OscAUnison, OscADetune, OscAStereo,
  OscBOn = 10, OscBWavetable, OscBPosition, OscBLevel, OscBOctave, OscBSemitone, OscBFine,
  OscBUnison, OscBDetune, OscBStereo,
  SubLevel = 20, SubShape, NoiseLevel,
  FilterType = 23, FilterCutoff, FilterResonance, FilterDrive, FilterEnvAmount, FilterKeyTrack,
  AmpAttack = 29, AmpDecay, AmpSustain, AmpRelease,
  ModAttack = 33, ModDecay, ModSustain, ModRelease, ModEnvToPosition,
  LfoShape = 38, LfoRate, LfoToPitch, LfoToCutoff, LfoToPosition,
  Glide = 43, VelocitySensitivity, PitchBendRange,
  ChorusMix = 46, DelayTime, DelayFeedback, DelayMix, ReverbSize, ReverbMix,
  Volume = 52, PitchBend, ModWheel, SustainPedal,
  Fm = 56, HeatMix, HeatSplitLowMid, HeatSplitMidHigh,
  HeatLowCurve = 60, HeatLowDrive, HeatLowLevel,
  HeatMidCurve = 63, HeatMidDrive, HeatMidLevel,
  HeatHighCurve = 66, HeatHighDrive, HeatHighLevel,
  PressureToCutoff = 69, SlideToCutoff, PressureToLevel,
};
// clang-format on
}  // namespace ParamId

// The row of an id; the caller guarantees 0 <= id < kParamCount.
inline const ParamSpec& paramSpec(int32_t id) {
  return kParamSpecs[id];
}

// Host-facing step count: max - min (truncated) for Integer and Choice rows, else 0.
int32_t paramStepCount(const ParamSpec& spec);

double toPlain(const ParamSpec& spec, double normalized);
double toNormalized(const ParamSpec& spec, double plain);

// Plain values indexed by parameter id: what an engine is given, one setParam per id.
using PlainValues = std::array<double, kParamCount>;

// Every row's default plain value.
PlainValues defaultPlainValues();

// Display text of a plain value (at most 63 characters).
std::string formatParamValue(const ParamSpec& spec, double plain);

// Normalized value of text typed by a user, or nothing when it cannot be read.
std::optional<double> parseParamText(const ParamSpec& spec, std::string_view text);

// The plain value typed text stands for, before it is clamped into the row's range (so a
// caller can refuse text outside it): a choice's index plus min, or the number read with
// its percent, "ms" and "k" scaling; nothing when the text cannot be read.
std::optional<double> parseParamPlain(const ParamSpec& spec, std::string_view text);

// Normalized value as the current format reads a value stored by format version 1
// (whose wavetable list had seven entries).
double upgradeLegacyValue(int32_t id, double normalized);

}  // namespace Tindral
