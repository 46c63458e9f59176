// The parameter table and its value mapping, display and parsing rules.
#include "model/params.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "model/c_number.h"

namespace Tindral {

namespace {

constexpr const char* kOnOff[] = {"Off", "On"};
constexpr const char* kWavetables[] = {"Basic Shapes", "Harmonic Sweep", "Pulse Width",    "Zel Vowels",
                                       "Growl",        "Digital",        "Supersaw Stack", "Vespra"};
constexpr const char* kSubShapes[] = {"Sine", "Square"};
constexpr const char* kFilterTypes[] = {"Low Pass 12", "Low Pass 24", "Band Pass", "High Pass"};
constexpr const char* kLfoShapes[] = {"Sine", "Triangle", "Saw Down", "Square", "Random"};
constexpr const char* kHeatCurves[] = {"Tape", "Tube", "Hard clip", "Wavefold"};

constexpr ParamSpec value(int32_t id, const char* name, const char* shortName, const char* unit,
                          ParamKind kind, double minValue, double maxValue, double defaultValue,
                          bool performance = false) {
  return {id, name, shortName, unit, kind, minValue, maxValue, defaultValue, nullptr, 0, performance};
}

template <size_t N>
constexpr ParamSpec choice(int32_t id, const char* name, const char* shortName,
                           const char* const (&labels)[N], double defaultValue, bool performance = false) {
  return {id,
          name,
          shortName,
          "",
          ParamKind::Choice,
          0.0,
          static_cast<double>(N - 1),
          defaultValue,
          labels,
          static_cast<int32_t>(N),
          performance};
}

constexpr ParamKind kLin = ParamKind::Linear;
constexpr ParamKind kLog = ParamKind::Log;
constexpr ParamKind kInt = ParamKind::Integer;
constexpr ParamKind kPct = ParamKind::Percent;
constexpr ParamKind kBip = ParamKind::BipolarPercent;

}  // namespace

constexpr ParamSpec kParamSpecs[kParamCount] = {
    choice(0, "Osc A On", "A On", kOnOff, 1),
    choice(1, "Osc A Wavetable", "A Table", kWavetables, 0),
    value(2, "Osc A Position", "A Pos", "%", kPct, 0, 1, 0),
    value(3, "Osc A Level", "A Lvl", "%", kPct, 0, 1, 0.8),
    value(4, "Osc A Octave", "A Oct", "", kInt, -3, 3, 0),
    value(5, "Osc A Semitone", "A Semi", "st", kInt, -12, 12, 0),
    value(6, "Osc A Fine", "A Fine", "ct", kLin, -100, 100, 0),
    value(7, "Osc A Unison", "A Uni", "", kInt, 1, 8, 1),
    value(8, "Osc A Detune", "A Det", "%", kPct, 0, 1, 0.25),
    value(9, "Osc A Stereo", "A Wide", "%", kPct, 0, 1, 0.6),
    choice(10, "Osc B On", "B On", kOnOff, 0),
    choice(11, "Osc B Wavetable", "B Table", kWavetables, 1),
    value(12, "Osc B Position", "B Pos", "%", kPct, 0, 1, 0.3),
    value(13, "Osc B Level", "B Lvl", "%", kPct, 0, 1, 0.6),
    value(14, "Osc B Octave", "B Oct", "", kInt, -3, 3, 0),
    value(15, "Osc B Semitone", "B Semi", "st", kInt, -12, 12, 7),
    value(16, "Osc B Fine", "B Fine", "ct", kLin, -100, 100, 0),
    value(17, "Osc B Unison", "B Uni", "", kInt, 1, 8, 1),
    value(18, "Osc B Detune", "B Det", "%", kPct, 0, 1, 0.25),
    value(19, "Osc B Stereo", "B Wide", "%", kPct, 0, 1, 0.6),
    value(20, "Sub Level", "Sub", "%", kPct, 0, 1, 0),
    choice(21, "Sub Shape", "Sub Wave", kSubShapes, 0),
    value(22, "Noise Level", "Noise", "%", kPct, 0, 1, 0),
    choice(23, "Filter Type", "Flt Type", kFilterTypes, 0),
    value(24, "Filter Cutoff", "Cutoff", "Hz", kLog, 20, 20000, 6000),
    value(25, "Filter Resonance", "Reso", "%", kPct, 0, 1, 0.15),
    value(26, "Filter Drive", "Drive", "%", kPct, 0, 1, 0),
    value(27, "Filter Env Amount", "Flt Env", "%", kBip, -1, 1, 0),
    value(28, "Filter Key Track", "Key Trk", "%", kPct, 0, 1, 0.3),
    value(29, "Amp Attack", "Amp A", "s", kLog, 0.001, 10, 0.003),
    value(30, "Amp Decay", "Amp D", "s", kLog, 0.005, 10, 0.4),
    value(31, "Amp Sustain", "Amp S", "%", kPct, 0, 1, 0.8),
    value(32, "Amp Release", "Amp R", "s", kLog, 0.005, 15, 0.25),
    value(33, "Mod Env Attack", "Mod A", "s", kLog, 0.001, 10, 0.005),
    value(34, "Mod Env Decay", "Mod D", "s", kLog, 0.005, 10, 0.5),
    value(35, "Mod Env Sustain", "Mod S", "%", kPct, 0, 1, 0),
    value(36, "Mod Env Release", "Mod R", "s", kLog, 0.005, 15, 0.3),
    value(37, "Mod Env to Position", "Env>Pos", "%", kBip, -1, 1, 0),
    choice(38, "LFO Shape", "LFO Wave", kLfoShapes, 0),
    value(39, "LFO Rate", "LFO Rate", "Hz", kLog, 0.05, 30, 2),
    value(40, "LFO to Pitch", "LFO>Pitch", "%", kPct, 0, 1, 0),
    value(41, "LFO to Cutoff", "LFO>Cut", "%", kPct, 0, 1, 0),
    value(42, "LFO to Position", "LFO>Pos", "%", kPct, 0, 1, 0),
    value(43, "Glide", "Glide", "s", kLog, 0.0005, 2, 0.0005),
    value(44, "Velocity Sensitivity", "Vel", "%", kPct, 0, 1, 0.6),
    value(45, "Pitch Bend Range", "Bend", "st", kInt, 1, 24, 2),
    value(46, "Chorus Mix", "Chorus", "%", kPct, 0, 1, 0),
    value(47, "Delay Time", "Dly Time", "s", kLog, 0.02, 1.5, 0.375),
    value(48, "Delay Feedback", "Dly FB", "%", kPct, 0, 0.95, 0.35),
    value(49, "Delay Mix", "Delay", "%", kPct, 0, 1, 0),
    value(50, "Reverb Size", "Rev Size", "%", kPct, 0, 1, 0.6),
    value(51, "Reverb Mix", "Reverb", "%", kPct, 0, 1, 0),
    value(52, "Volume", "Vol", "dB", kLin, -48, 6, -6),
    value(53, "Pitch Bend", "Bend", "", kLin, -1, 1, 0, true),
    value(54, "Mod Wheel", "Mod", "%", kPct, 0, 1, 0, true),
    choice(55, "Sustain Pedal", "Sus", kOnOff, 0, true),
    value(56, "FM (B bends A)", "FM", "%", kPct, 0, 1, 0),
    value(57, "Heat Mix", "Heat", "%", kPct, 0, 1, 0),
    value(58, "Heat Split Low/Mid", "Split 1", "Hz", kLog, 80, 800, 220),
    value(59, "Heat Split Mid/High", "Split 2", "Hz", kLog, 1000, 9000, 3200),
    choice(60, "Heat Low Curve", "Low Crv", kHeatCurves, 0),
    value(61, "Heat Low Drive", "Low Drv", "x", kLog, 1, 24, 4),
    value(62, "Heat Low Level", "Low Lvl", "%", kPct, 0, 1.5, 1),
    choice(63, "Heat Mid Curve", "Mid Crv", kHeatCurves, 1),
    value(64, "Heat Mid Drive", "Mid Drv", "x", kLog, 1, 24, 6),
    value(65, "Heat Mid Level", "Mid Lvl", "%", kPct, 0, 1.5, 1),
    choice(66, "Heat High Curve", "Hi Crv", kHeatCurves, 0),
    value(67, "Heat High Drive", "Hi Drv", "x", kLog, 1, 24, 3),
    value(68, "Heat High Level", "Hi Lvl", "%", kPct, 0, 1.5, 0.9),
    // Per-note expression (channel pressure and slide of an MPE controller, and the
    // host's note expression): at 0 they leave every sound as it was before they existed.
    value(69, "Pressure > Cutoff", "Prs>Cut", "%", kBip, -1, 1, 0),
    value(70, "Slide > Cutoff", "Sld>Cut", "%", kBip, -1, 1, 0),
    value(71, "Pressure > Level", "Prs>Lvl", "%", kPct, 0, 1, 0),
};

// Everything else addresses rows by id, so a row out of place would be a silent fault.
static_assert([] {
  for (int32_t i = 0; i < kParamCount; ++i)
    if (kParamSpecs[i].id != i) return false;
  return true;
}());

int32_t paramStepCount(const ParamSpec& spec) {
  if (spec.kind == ParamKind::Integer || spec.kind == ParamKind::Choice)
    return static_cast<int32_t>(spec.maxValue - spec.minValue);
  return 0;
}

double toPlain(const ParamSpec& spec, double normalized) {
  const double n = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
  const double lo = spec.minValue;
  const double hi = spec.maxValue;
  switch (spec.kind) {
    case ParamKind::Log:
      return lo * std::pow(hi / lo, n);
    case ParamKind::Integer:
    case ParamKind::Choice:
      return std::round(lo + (hi - lo) * n);  // halves away from zero
    default:
      return lo + (hi - lo) * n;
  }
}

double toNormalized(const ParamSpec& spec, double plain) {
  const double lo = spec.minValue;
  const double hi = spec.maxValue;
  if (lo == hi) return 0.0;
  // A value that is not a number would survive the clamp; it stands for the lowest value,
  // as a NaN normalized value does in toPlain.
  const double x = std::isnan(plain) ? lo : std::clamp(plain, lo, hi);
  if (spec.kind == ParamKind::Log) return std::log(x * (1.0 / lo)) / std::log(hi * (1.0 / lo));
  return (x - lo) / (hi - lo);
}

PlainValues defaultPlainValues() {
  PlainValues plain{};
  for (const ParamSpec& spec : kParamSpecs) plain[static_cast<size_t>(spec.id)] = spec.defaultValue;
  return plain;
}

namespace {

// printf's "%.<precision>f" (with "%+" when plusSign), independent of the C locale:
// to_chars with a precision formats exactly as printf does in the "C" locale.
std::string fixed(double v, int precision, bool plusSign = false) {
  char buf[400];  // the longest double in fixed notation with two decimals is 312 characters
  char* out = buf;
  const auto [end, ec] = std::to_chars(out, buf + sizeof buf, v, std::chars_format::fixed, precision);
  if (ec != std::errc()) return "?";
  std::string text(buf, end);
  // A value that rounds to zero shows as zero does: "-0.00" and "-0" lose their sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  if (plusSign && text[0] != '-') text.insert(text.begin(), '+');
  return text;
}

// Truncation toward zero that stays defined for values beyond int and for NaN.
int truncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Typed text reaches the display through toNormalized and toPlain, which give back the
// typed value only to within a few units in the last place ("1 kHz" comes back as
// 999.99999999999989 Hz). A value that close below a threshold where the display changes
// its form is shown as the threshold is, so the text typed is the text shown. The margin
// is hundreds of times that error (at most about 2e-15 of the value) and far below
// anything the display prints.
constexpr double kThresholdMargin = 1e-12;

// v >= threshold, allowing for that error (false for NaN, as the plain comparison is).
bool reaches(double v, double threshold) {
  return v >= threshold * (1 - kThresholdMargin);
}

std::string formatUnbounded(const ParamSpec& spec, double v) {
  switch (spec.kind) {
    case ParamKind::Integer: {
      const int i = truncToInt(v);
      std::string text = std::to_string(i);
      if (spec.minValue < 0 && v > 0) text.insert(text.begin(), '+');
      return text;
    }
    case ParamKind::Choice: {
      if (spec.choiceCount <= 0 || !spec.choices) return "";
      const int i = std::clamp(truncToInt(v - spec.minValue), 0, spec.choiceCount - 1);
      return spec.choices[i];
    }
    case ParamKind::Percent:
      return fixed(v * 100, 0) + "%";
    case ParamKind::BipolarPercent:
      return fixed(v * 100, 0, true) + "%";
    default:
      break;
  }
  // Glide's lowest values mean "no glide" to the voice, and say so (NaN is not one of them).
  if (spec.id == ParamId::Glide && v < 0.002 * (1 - kThresholdMargin)) return "Off";
  const std::string_view unit = spec.unit;
  if (unit == "Hz") {
    if (reaches(v, 1000)) return fixed(v * 0.001, 2) + " kHz";
    if (reaches(v, 10)) return fixed(v, 0) + " Hz";
    return fixed(v, 2) + " Hz";
  }
  if (unit == "s") {
    if (reaches(v, 1)) return fixed(v, 2) + " s";
    return fixed(v * 1000, 0) + " ms";
  }
  if (unit == "dB") return fixed(v, 1) + " dB";
  if (unit == "x") return fixed(v, 1) + "x";
  if (unit == "ct") return fixed(v, 0, true) + " ct";
  return fixed(v, 2);
}

constexpr size_t kMaxText = 63;

}  // namespace

std::string formatParamValue(const ParamSpec& spec, double plain) {
  std::string text = formatUnbounded(spec, plain);
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

std::optional<double> parseParamText(const ParamSpec& spec, std::string_view text) {
  const std::optional<double> plain = parseParamPlain(spec, text);
  if (!plain) return std::nullopt;
  return toNormalized(spec, *plain);
}

std::optional<double> parseParamPlain(const ParamSpec& spec, std::string_view text) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);

  if (spec.kind == ParamKind::Choice) {
    if (spec.choiceCount <= 0 || !spec.choices) return std::nullopt;
    for (int32_t i = 0; i < spec.choiceCount; ++i)
      if (text == spec.choices[i]) return spec.minValue + i;
    return std::nullopt;  // a typed number does not select a choice
  }
  // What Glide shows at its lowest values reads back as no glide.
  if (spec.id == ParamId::Glide && text == "Off") return spec.minValue;

  char buf[kMaxText + 1];
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = '\0';
  const char* end = buf;
  double v = cStrtod(buf, &end);
  // "nan" reads as a number but names no value.
  if (end == buf || std::isnan(v)) return std::nullopt;

  if (spec.kind == ParamKind::Percent || spec.kind == ParamKind::BipolarPercent) v *= 0.01;
  const std::string_view unit = spec.unit;
  if (unit == "s" && text.find("ms") != std::string_view::npos) v *= 0.001;
  if (unit == "Hz" && text.find('k') != std::string_view::npos) v *= 1000;
  return v;
}

double upgradeLegacyValue(int32_t id, double normalized) {
  if (id != ParamId::OscAWavetable && id != ParamId::OscBWavetable) return normalized;
  // Index over the seven old entries -> the same index over eight. The input is clamped
  // first so that no old value, however damaged, can reach the eighth entry.
  const double n = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
  return std::round(n * 6) * 0.14285714285714285;
}

}  // namespace Tindral
